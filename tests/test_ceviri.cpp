/*
 * Tests for the translation module: the fixed language table, choosing the active language,
 * mapping a system locale to a language code, looking up texts with fallback, filling named
 * placeholders, and the language files shipped with the program. The fixture writes two small JSON
 * files into a temporary folder and points the module at it with test_icin_dizin, and TearDown
 * points it back with an empty path. The module is expected to print a line on the error stream
 * only when a file cannot be read, and only once for each file. Tests without the fixture read the
 * shipped files, so their results depend on the module being pointed back.
 */
#include "vesk/ceviri.h"

#include "vesk/yol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

namespace cv = vesk::ceviri;
using cv::D;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Every key the program uses, with the names of the values it fills in.
const std::map<QString, QStringList>& ANAHTARLAR() {
    // Built once on first call. Each key maps to the placeholder names its text must contain, in
    // any order. AnahtarlarVeYerTutucular checks every shipped file against this table in both
    // directions: it may hold no other keys, it must hold all of them, and each text must use
    // exactly these placeholders.
    static const std::map<QString, QStringList> tablo{
    {"acil.aciklama", {"sayi"}},
    {"acil.baslik", {}},
    {"acil.ilerleme", {"dogru", "toplam"}},
    {"ayarlar.adres_yok", {}},
    {"ayarlar.baslik", {}},
    {"ayarlar.bildirim_acik", {}},
    {"ayarlar.bildirimler", {}},
    {"ayarlar.guncel", {}},
    {"ayarlar.guncelleme", {}},
    {"ayarlar.guncelleme_acik", {}},
    {"ayarlar.guncelleme_aciklama", {}},
    {"ayarlar.istatistik_sifirla", {}},
    {"ayarlar.kaydetme_hata", {"hata"}},
    {"ayarlar.kontrol_ediliyor", {}},
    {"ayarlar.kontrol_hata", {"hata"}},
    {"ayarlar.ozet_acik", {}},
    {"ayarlar.sifirla_soru", {}},
    {"ayarlar.sifirlama_hata", {"hata"}},
    {"ayarlar.simdi_kontrol", {}},
    {"ayarlar.surum", {"ad", "surum"}},
    {"ayarlar.veri", {}},
    {"baslangic.acildi", {}},
    {"baslangic.kapatildi", {}},
    {"baslangic.olusturulamadi", {"ayrinti"}},
    {"baslangic.silinemedi", {"ayrinti"}},
    {"baslangic.zaten_kapali", {}},
    {"baslangic.klasor_yok", {}},
    {"baslangic.yabanci", {"yol"}},
    {"baslangic.okunamadi", {"yol", "hata"}},
    {"baslangic.yazilamadi", {"yol", "hata"}},
    {"baslangic.kaldirilamadi", {"yol", "hata"}},
    {"baslangic.yonetici", {"ad"}},
    {"bicim.dk", {"dk"}},
    {"bicim.gun", {"sayi"}},
    {"bicim.sa_dk", {"sa", "dk"}},
    {"bicim.yuzde", {"oran"}},
    {"bildirim.baslik", {}},
    {"bildirim.engellendi", {"ad", "kalan"}},
    {"eris.dil", {}},
    {"eris.mola", {}},
    {"eris.ozel_sure", {}},
    {"eris.pomodoro_dongu", {}},
    {"eris.profil", {}},
    {"eris.programlar", {}},
    {"eris.site_girdisi", {}},
    {"eris.siteler", {}},
    {"eris.zamanlama", {}},
    {"guncelleme.baslik", {}},
    {"guncelleme.indir_soru", {"surum"}},
    {"guncelleme.var", {"surum"}},
    {"hakkinda.baslik", {}},
    {"hakkinda.destek", {"eposta"}},
    {"hakkinda.gizlilik", {}},
    {"hakkinda.log_ac", {}},
    {"hakkinda.site", {}},
    {"hakkinda.surum", {"surum"}},
    {"hakkinda.telif", {"sirket"}},
    {"hakkinda.ucuncu_taraf", {}},
    {"hazir.sosyal", {}},
    {"hazir.video", {}},
    {"hazir.oyun", {}},
    {"hazir.sohbet", {}},
    {"istatistik.bugun", {}},
    {"istatistik.hafta", {}},
    {"istatistik.seri", {}},
    {"kurulum.baslat", {}},
    {"kurulum.calisanlardan", {}},
    {"kurulum.dk", {"dk"}},
    {"kurulum.dk_sonek", {}},
    {"kurulum.exe_filtre", {}},
    {"kurulum.exe_sec", {}},
    {"kurulum.izin_ipucu", {}},
    {"kurulum.izin_modu", {}},
    {"kurulum.kaldir", {}},
    {"kurulum.korunan", {"ad"}},
    {"kurulum.ne_engellensin", {}},
    {"kurulum.ozel", {}},
    {"kurulum.pomodoro", {}},
    {"kurulum.pomodoro_aciklama", {"toplam"}},
    {"kurulum.pomodoro_sonek", {}},
    {"kurulum.program_filtre", {}},
    {"kurulum.program_yok", {}},
    {"kurulum.sekme_izin", {"sayi"}},
    {"kurulum.sekme_program", {"sayi"}},
    {"kurulum.sekme_site", {"sayi"}},
    {"kurulum.site_gecersiz", {"ad"}},
    {"kurulum.site_ip", {"ad"}},
    {"kurulum.site_ornek", {}},
    {"kurulum.sure", {}},
    {"kurulum.yonetici_gerekli", {}},
    {"kurulum.yonetici_soru", {}},
    {"kurulum.zamanlama", {"sayi"}},
    {"kurulum.zorlu", {}},
    {"kurulum.zorlu_ipucu", {}},
    {"kurulum.zorlu_soru", {"dk"}},
    {"main.qt_yok", {"hata"}},
    {"main.veri_dizini_yabanci", {"ad", "yol"}},
    {"main.zaten_calisiyor", {"ad"}},
    {"menu.araclar", {}},
    {"menu.destek", {}},
    {"menu.dosya", {}},
    {"menu.kilavuz", {}},
    {"menu.sss", {}},
    {"menu.yardim", {}},
    {"oturum.acil_cikis", {}},
    {"oturum.bitir", {}},
    {"oturum.bitir_soru", {"kalan"}},
    {"oturum.bitis", {"saat"}},
    {"oturum.deneme_kisa", {}},
    {"oturum.erisilemeyen", {"liste"}},
    {"oturum.gozcu_hata", {"hata"}},
    {"oturum.kapsam", {"program", "site"}},
    {"oturum.kapsam_izin", {"program", "site"}},
    {"oturum.kayit_hata", {"hata"}},
    {"oturum.mola", {"hak"}},
    {"oturum.mola_bitti", {}},
    {"oturum.molada", {"kalan"}},
    {"oturum.molada_ust", {}},
    {"oturum.pomodoro_alt", {"no", "toplam", "bitis"}},
    {"oturum.pomodoro_mola", {}},
    {"oturum.pomodoro_mola_bildirim", {}},
    {"oturum.pomodoro_vesk", {}},
    {"oturum.program_hata", {"hata"}},
    {"oturum.site_hata", {"hata"}},
    {"oturum.son_kisa", {}},
    {"oturum.tamamlandi", {"dk", "sayi"}},
    {"oturum.tamamlandi_baslik", {}},
    {"oturum.ust", {}},
    {"oturum.zorlu_acik", {}},
    {"ozet.bitti", {}},
    {"ozet.bitti_alt", {}},
    {"ozet.en_cok", {"ad", "sayi"}},
    {"ozet.pencere", {}},
    {"ozet.sure", {}},
    {"ozet.tamamlandi", {}},
    {"ozet.tamamlandi_alt", {}},
    {"profil.ad_sor", {}},
    {"profil.etiket", {}},
    {"profil.kaydet", {}},
    {"profil.sil", {}},
    {"profil.sil_soru", {"ad"}},
    {"profil.yok", {}},
    {"rapor.baslik", {}},
    {"rapor.bos", {}},
    {"rapor.deneme", {"sayi"}},
    {"rapor.dugme", {}},
    {"rapor.en_cok", {}},
    {"rapor.engellenen", {}},
    {"rapor.gunluk", {}},
    {"rapor.oturum", {}},
    {"rapor.tamamlanan", {}},
    {"rapor.toplam", {}},
    {"rehber.adim", {"no", "toplam"}},
    {"rehber.bir_baslik", {}},
    {"rehber.bir_metin", {}},
    {"rehber.bitir", {}},
    {"rehber.geri", {}},
    {"rehber.iki_baslik", {}},
    {"rehber.iki_metin", {}},
    {"rehber.ileri", {}},
    {"rehber.pencere", {}},
    {"rehber.uc_baslik", {}},
    {"rehber.uc_metin", {}},
    {"secici.baslik", {}},
    {"secici.ekle", {}},
    {"secici.hata", {"hata"}},
    {"secici.yukleniyor", {}},
    {"site_engelleyici.bilinmeyen_hata", {}},
    {"site_engelleyici.kanal_yok", {}},
    {"site_engelleyici.yetki_gerekli", {}},
    {"site_engelleyici.arac_yok", {"arac"}},
    {"site_engelleyici.kural_hatasi", {"hata"}},
    {"site_engelleyici.kuyruk_hatasi", {"hata"}},
    {"site_engelleyici.filtre_desteklenmiyor", {}},
    {"site_engelleyici.kanal_kapali", {}},
    {"site_engelleyici.alma_hatasi", {"hata"}},
    {"site_engelleyici.gonderme_hatasi", {"hata"}},
    {"site_engelleyici.gonderme_durdu", {"hata"}},
    {"site_engelleyici.enjekte_hatasi", {"hata"}},
    {"tepsi.arka_planda", {"ad"}},
    {"tepsi.cik", {}},
    {"tepsi.cik_soru", {}},
    {"tepsi.goster", {}},
    {"tepsi.ipucu_bos", {"ad"}},
    {"tepsi.ipucu_oturum", {"ad", "kalan"}},
    {"tepsi.sistemle", {}},
    {"tepsi.windows_ile", {}},
    {"zamanlama.aciklama", {}},
    {"zamanlama.basladi", {"saat"}},
    {"zamanlama.basladi_baslik", {}},
    {"zamanlama.baslatilamadi", {"hata"}},
    {"zamanlama.baslik", {}},
    {"zamanlama.gecersiz", {}},
    {"zamanlama.hafta_ici", {}},
    {"zamanlama.her_gun", {}},
    {"zamanlama.mevcut_liste", {}},
    {"zamanlama.ozet", {"gunler", "bas", "bit"}},
    {"zamanlama.saat", {}},
    {"zamanlama.windows_ile_soru", {}},
    {"zamanlama.sistemle_soru", {}},
    {"zamanlama.yeni", {}},
    {"zamanlama.zorlu", {}},
    };
    return tablo;
}

// Returns an empty array when the file cannot be opened, so an unreadable file and an empty one
// look alike here. The only caller asserts that the file exists first.
QByteArray dosya_icerigi(const QString& yol) {
    QFile dosya(yol);
    if (!dosya.open(QIODevice::ReadOnly)) return {};
    return dosya.readAll();
}

// The ASSERTs here return only from this helper, not from the calling test. The failure is still
// recorded and the caller carries on.
void yaz(const QString& yol, const QByteArray& icerik) {
    QFile dosya(yol);
    ASSERT_TRUE(dosya.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(dosya.write(icerik), icerik.size());
}

// Counts newline characters. One message line that ends in a newline counts as 1, and a last line
// with no newline is not counted.
int satir_sayisi(const std::string& metin) { return static_cast<int>(std::count(metin.begin(), metin.end(), '\n')); }

// English fixture. The t.parantez to t.iki entries each hold one placeholder shape, and
// GeriDusmeVeDoldurma expects doldur to replace only the well-formed {name} ones.
const char* const INGILIZCE = R"({
  "t.yalniz_en": "Only English",
  "t.ikisi": "English both",
  "t.null": "English for null",
  "t.bos": "English for empty",
  "t.sayi": "English for number",
  "t.ad": "Hello {ad}",
  "t.parantez": "{{literal}} {ad}",
  "t.sifir": "Item {0}",
  "t.bos_alan": "Empty {} field",
  "t.acik": "Open {ad",
  "t.kapanis": "Close } {ad}",
  "t.bicim": "Padded {ad:>5}",
  "t.nokta": "Dotted {ad.x}",
  "t.ic_ice": "Nested {a{ad}}",
  "t.iki": "{ad} and {kalan}"
})";

// Turkish fixture, with few keys and some values that are not texts. A null or a number makes that
// key fall back to English, but an empty string is kept as the Turkish text.
const char* const TURKCE = R"({
  "t.ikisi": "Türkçe ikisi",
  "t.null": null,
  "t.bos": "",
  "t.sayi": 5,
  "t.ad": "Merhaba {ad}"
})";

// Language files of our own in a temporary folder; English active.
class CeviriTesti : public ::testing::Test {
protected:
    // Both files are written before the module is pointed at the folder. The captured error stream
    // must stay empty, so pointing at readable files prints nothing.
    void SetUp() override {
        ASSERT_TRUE(dizin_.isValid());
        yaz(dosya("en"), INGILIZCE);
        yaz(dosya("tr"), TURKCE);
        CaptureStderr();
        cv::test_icin_dizin(dizin_.path());
        EXPECT_EQ(GetCapturedStderr(), "");
    }
    // An empty path sends the module back to its default folder, where later tests without the
    // fixture find the shipped files.
    void TearDown() override { cv::test_icin_dizin({}); }
    // dosya("tr") gives "<temporary folder>/tr.json".
    QString dosya(const char* kod) const { return dizin_.path() + u'/' + QLatin1String(kod) + ".json"; }

    // Checked with isValid in SetUp. The folder and its files go away when the fixture object is
    // destroyed.
    QTemporaryDir dizin_;
};

}  // namespace

// --- Languages --------------------------------------------------------------

TEST(Diller, TabloSirasiVeAdlar) {
    // Expected table order, with code, display name and Qt locale in each row. Codes, names and
    // locales are compared position by position, so reordering the table fails this test.
    const std::vector<std::array<QString, 3>> beklenen{
        {"tr", "Türkçe", "tr_TR"},
        {"en", "English", "en_US"},
        {"zh", QStringLiteral("中文") + QChar(0xFF08) + QStringLiteral("简体") + QChar(0xFF09), "zh_CN"},
        {"es", "Español", "es_ES"},
        {"ar", "العربية", "ar_SA"},
        {"pt", "Português (Brasil)", "pt_BR"},
        {"fr", "Français", "fr_FR"},
        {"ru", "Русский", "ru_RU"},
        {"de", "Deutsch", "de_DE"},
        {"hi", "हिन्दी", "hi_IN"},
    };
    // The size is asserted first so that indexing DILLER() with i cannot run past its end.
    ASSERT_EQ(cv::DILLER().size(), beklenen.size());
    QStringList kodlar;
    for (size_t i = 0; i < beklenen.size(); ++i) {
        EXPECT_EQ(cv::DILLER()[i].kod, beklenen[i][0]);
        EXPECT_EQ(cv::DILLER()[i].ad, beklenen[i][1]);
        EXPECT_EQ(cv::DILLER()[i].qt_yerel, beklenen[i][2]);
        EXPECT_EQ(cv::dil_adi(beklenen[i][0]), beklenen[i][1]);
        EXPECT_EQ(cv::yerel_ayar(beklenen[i][0]), beklenen[i][2]);
        kodlar << beklenen[i][0];
    }
    // KODLAR must hold the same codes in the same order as the table.
    EXPECT_EQ(cv::KODLAR(), kodlar);
    EXPECT_EQ(cv::SAGDAN_SOLA(), QSet<QString>{"ar"});
    EXPECT_STREQ(cv::YEDEK, "en");
    // For an unknown code, dil_adi returns the code itself and yerel_ayar returns en_US.
    EXPECT_EQ(cv::dil_adi("xx"), "xx");
    EXPECT_EQ(cv::yerel_ayar("xx"), "en_US");
}

TEST_F(CeviriTesti, DiliAyarlamak) {
    EXPECT_EQ(cv::aktif_dil(), "en");
    const struct {
        QString kod;
        QString etkin;
    } durumlar[] = {{"tr", "tr"}, {"en", "en"}, {"xx", "en"}, {"", "en"}, {"TR", "en"}, {"tr_TR", "en"}};
    for (const auto& d : durumlar) {
        // Setting tr before each case shows that a rejected code switches to English rather than
        // keeping the previous language.
        cv::dili_ayarla("tr");
        EXPECT_EQ(cv::dili_ayarla(d.kod), d.etkin) << d.kod.toStdString();
        EXPECT_EQ(cv::aktif_dil(), d.etkin);
    }
}

TEST_F(CeviriTesti, EtkinDilinYerelAyariVeYonu) {
    cv::dili_ayarla("ar");  // no Arabic file here: one line, English texts
    // With no argument or an empty string, yerel_ayar and sagdan_sola use the active language.
    EXPECT_EQ(cv::yerel_ayar(), "ar_SA");
    EXPECT_EQ(cv::yerel_ayar(""), "ar_SA");
    EXPECT_TRUE(cv::sagdan_sola());
    EXPECT_FALSE(cv::sagdan_sola("tr"));
    EXPECT_TRUE(cv::sagdan_sola("ar"));
    cv::dili_ayarla("tr");
    EXPECT_EQ(cv::yerel_ayar(), "tr_TR");
    EXPECT_FALSE(cv::sagdan_sola());
}

// Only the part before the underscore counts: de_AT gives de, pt_PT gives pt and zh_TW gives zh.
// Codes outside the table, "C" and the empty string give en. Matching is case-sensitive, so TR_tr
// gives en. sistem_dili itself is only checked to return a supported code, because it depends on
// the machine.
TEST(SistemDili, YerelAddanDil) {
    const struct {
        QString yerel;
        QString dil;
    } durumlar[] = {
        {"de_AT", "de"}, {"ja_JP", "en"}, {"C", "en"},   {"pt_PT", "pt"}, {"zh_TW", "zh"},
        {"tr", "tr"},    {"", "en"},      {"ar_EG", "ar"}, {"en_GB", "en"}, {"TR_tr", "en"},
    };
    for (const auto& d : durumlar) EXPECT_EQ(cv::yerel_addan_dil(d.yerel), d.dil) << d.yerel.toStdString();
    EXPECT_TRUE(cv::KODLAR().contains(cv::sistem_dili()));
}

// The toolkit reads the system locale once per process, so each locale is
// tried in a copy of this test binary started with it.
TEST(SistemDili, SistemYerelAyarindan) {
    // Child branch. A copy started with this variable set only prints its result and returns, so
    // it never starts copies of its own.
    if (qEnvironmentVariableIsSet("VESK_TEST_SISTEM_DILI")) {
        std::printf("sistem_dili=%s\n", qPrintable(cv::sistem_dili()));
        return;
    }
    const struct {
        const char* yerel;
        const char* dil;
    } durumlar[] = {{"de_AT.UTF-8", "de"}, {"ja_JP.UTF-8", "en"}, {"C", "en"}, {"pt_PT.UTF-8", "pt"}};
    // For each locale, LC_ALL is set and the filter runs just this test in the child. The parent
    // waits up to 30 seconds and then looks for "sistem_dili=" followed by the expected code in
    // the child's standard output.
    for (const auto& d : durumlar) {
        QProcess surec;
        QProcessEnvironment ortam = QProcessEnvironment::systemEnvironment();
        ortam.insert("LC_ALL", d.yerel);
        ortam.insert("VESK_TEST_SISTEM_DILI", "1");
        surec.setProcessEnvironment(ortam);
        surec.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=SistemDili.SistemYerelAyarindan")});
        ASSERT_TRUE(surec.waitForFinished(30000));
        const QString cikti = QString::fromUtf8(surec.readAllStandardOutput());
        EXPECT_TRUE(cikti.contains(QStringLiteral("sistem_dili=") + d.dil)) << d.yerel << "\n" << cikti.toStdString();
    }
}

// --- Looking up and filling ------------------------------------------------------------

TEST_F(CeviriTesti, GeriDusmeVeDoldurma) {
    // With tr active, lookup tries the Turkish table, then the English one, then returns the key
    // itself. Filling replaces only {name} where name matches a given value exactly. Extra values
    // are ignored, a missing value leaves the placeholder, and inserted text is not scanned again
    // ("a{b}c" stays as it is). An exception value inserts its what() text, and numbers are
    // written in decimal, as in -7.
    cv::dili_ayarla("tr");
    const std::runtime_error hata("zaman asimi");
    const struct {
        const char* anahtar;
        std::vector<cv::Deger> degerler;
        QString beklenen;
    } durumlar[] = {
        {"t.ikisi", {}, "Türkçe ikisi"},
        {"t.yalniz_en", {}, "Only English"},
        {"t.hic_yok", {}, "t.hic_yok"},
        {"t.hic_yok", {{"ad", "x"}}, "t.hic_yok"},
        {"t.null", {}, "English for null"},
        {"t.bos", {}, ""},
        {"t.sayi", {}, "English for number"},
        {"t.ad", {{"ad", "Varnoquill"}}, "Merhaba Varnoquill"},
        {"t.ad", {}, "Merhaba {ad}"},
        {"t.ad", {{"ad", "Varnoquill"}, {"kalan", "5 dk"}}, "Merhaba Varnoquill"},
        {"t.ad", {{"sayi", 3}}, "Merhaba {ad}"},
        {"t.ad", {{"ad", 42}}, "Merhaba 42"},
        {"t.ad", {{"ad", -7LL}}, "Merhaba -7"},
        {"t.ad", {{"ad", hata}}, "Merhaba zaman asimi"},
        {"t.ad", {{"ad", std::string("a{b}c")}}, "Merhaba a{b}c"},
        {"t.parantez", {}, "{{literal}} {ad}"},
        {"t.parantez", {{"ad", "x"}}, "{literal} x"},
        {"t.sifir", {{"ad", "x"}}, "Item {0}"},
        {"t.bos_alan", {{"ad", "x"}}, "Empty {} field"},
        {"t.acik", {{"ad", "x"}}, "Open {ad"},
        {"t.kapanis", {{"ad", "x"}}, "Close } {ad}"},
        {"t.bicim", {{"ad", "x"}}, "Padded {ad:>5}"},
        {"t.nokta", {{"ad", "x"}}, "Dotted {ad.x}"},
        {"t.ic_ice", {{"ad", "x"}, {"a", "y"}}, "Nested {a{ad}}"},
        {"t.iki", {{"kalan", "5"}, {"ad", "x"}}, "x and 5"},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.anahtar);
        // Without values the case uses D alone, which does no filling, so "{{literal}}" comes back
        // unchanged. With values, doldur turns doubled braces into single ones.
        if (d.degerler.empty()) {
            EXPECT_EQ(D(d.anahtar), d.beklenen);
        } else {
            // doldur returns an optional. value_or falls back to the unfilled text, so each case
            // that expects the text unchanged passes whether doldur leaves it as is or returns
            // nothing.
            EXPECT_EQ(cv::doldur(D(d.anahtar), d.degerler).value_or(D(d.anahtar)), d.beklenen);
        }
    }
    // The convenient form callers use.
    EXPECT_EQ(D("t.iki", {{"ad", "x"}, {"kalan", 5}}), "x and 5");
    // An empty value list gives the same result as a plain lookup, with the placeholder left in
    // place.
    EXPECT_EQ(D("t.ad", {}), "Merhaba {ad}");

    // Back in English, t.bos gives the English text. This shows that the empty result above came
    // from the Turkish file and not from a fallback.
    cv::dili_ayarla("en");
    EXPECT_EQ(D("t.ikisi"), "English both");
    EXPECT_EQ(D("t.bos"), "English for empty");
}

// fr is a supported code with no file in this folder. It still becomes active, one line with the
// given prefix is printed, and its texts fall back to English. Choosing fr again after tr prints
// nothing, so a failed file is reported only once.
TEST_F(CeviriTesti, EksikDosyaBirKezBildirilir) {
    CaptureStderr();
    EXPECT_EQ(cv::dili_ayarla("fr"), "fr");
    const std::string ilk = GetCapturedStderr();
    EXPECT_EQ(satir_sayisi(ilk), 1) << ilk;
    EXPECT_EQ(ilk.rfind("Dil dosyasi okunamadi (fr): ", 0), 0u) << ilk;
    EXPECT_EQ(D("t.ikisi"), "English both");

    CaptureStderr();
    cv::dili_ayarla("tr");
    cv::dili_ayarla("fr");
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(cv::aktif_dil(), "fr");
    EXPECT_EQ(D("t.yalniz_en"), "Only English");
}

// Each case rewrites tr.json and then points the module at the folder again, so the file is read
// anew. A byte-order mark, broken JSON, invalid UTF-8 or a folder in place of the file gives one
// error line. Valid JSON that is not an object gives none. In every case tr stays active with no
// texts of its own.
TEST_F(CeviriTesti, BozukDosyaBosTablodur) {
    const struct {
        const char* ad;
        QByteArray icerik;
        bool satir;  // whether one error-stream line is expected
    } durumlar[] = {
        {"byte-order mark", QByteArray("\xEF\xBB\xBF") + TURKCE, true},
        {"not JSON", "{\"t.ikisi\": ", true},
        {"invalid UTF-8", "{\"t.ikisi\": \"T\xFCrk\"}", true},
        {"a folder", {}, true},
        {"not an object", "[\"t.ikisi\"]", false},
        {"a text", "\"t.ikisi\"", false},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        QFile::remove(dosya("tr"));
        // Empty content marks the folder case: tr.json is created as a directory.
        if (d.icerik.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(dosya("tr")));
        } else {
            yaz(dosya("tr"), d.icerik);
        }
        cv::test_icin_dizin(dizin_.path());
        CaptureStderr();
        EXPECT_EQ(cv::dili_ayarla("tr"), "tr");
        const std::string akis = GetCapturedStderr();
        EXPECT_EQ(satir_sayisi(akis), d.satir ? 1 : 0) << akis;
        if (d.satir) {
            EXPECT_EQ(akis.rfind("Dil dosyasi okunamadi (tr): ", 0), 0u) << akis;
        }
        // Every key falls back to English.
        EXPECT_EQ(D("t.ikisi"), "English both");
        EXPECT_EQ(D("t.bos"), "English for empty");
        // Removes the folder case recursively, and QFile::remove at the top of the loop removes a
        // plain file, so each case starts without a tr.json.
        QDir(dosya("tr")).removeRecursively();
    }
}

TEST_F(CeviriTesti, IngilizceYoksaAnahtarinKendisi) {
    // English is removed before pointing at the folder, so its failure is reported on the first
    // language switch. Turkish texts still resolve, and an English-only key falls back to the key
    // itself.
    ASSERT_TRUE(QFile::remove(dosya("en")));
    CaptureStderr();
    cv::test_icin_dizin(dizin_.path());
    cv::dili_ayarla("tr");
    const std::string akis = GetCapturedStderr();
    EXPECT_EQ(satir_sayisi(akis), 1);
    EXPECT_EQ(akis.rfind("Dil dosyasi okunamadi (en): ", 0), 0u) << akis;
    EXPECT_EQ(D("t.ikisi"), "Türkçe ikisi");
    EXPECT_EQ(D("t.yalniz_en"), "t.yalniz_en");
}

TEST_F(CeviriTesti, DilDegisirkenOkumaTutarli) {
    std::atomic<bool> dur{false};
    std::atomic<int> yanlis{0};
    std::vector<std::thread> okuyucular;
    // Four readers loop while the main thread switches languages 2000 times. Each plain and filled
    // text must come whole from one language, and the active code must always be a supported one.
    // Any other result raises the atomic counter, which must end at zero.
    for (int i = 0; i < 4; ++i) {
        okuyucular.emplace_back([&] {
            while (!dur.load()) {
                const QString metin = D("t.ikisi");
                const QString dolu = D("t.ad", {{"ad", "x"}});
                if (metin != "Türkçe ikisi" && metin != "English both") ++yanlis;
                if (dolu != "Merhaba x" && dolu != "Hello x") ++yanlis;
                if (!cv::KODLAR().contains(cv::aktif_dil())) ++yanlis;
            }
        });
    }
    for (int i = 0; i < 2000; ++i) cv::dili_ayarla(i % 2 == 0 ? "tr" : "en");
    dur = true;
    for (auto& t : okuyucular) t.join();
    EXPECT_EQ(yanlis.load(), 0);
}

// --- The shipped language files ---------------------------------------------------------

TEST(DilDosyalari, AnahtarlarVeYerTutucular) {
    // The shipped files are read from vesk/diller under the program folder.
    const QString dizin = vesk::yol::program_klasoru() + QStringLiteral("/vesk/diller");
    // Pins the table size, so adding a key to the program also means adding it here.
    ASSERT_EQ(ANAHTARLAR().size(), 202u);
    // Keys are two groups of lowercase letters and underscores joined by exactly one dot.
    const QRegularExpression anahtar_deseni(QStringLiteral("^[a-z_]+\\.[a-z_]+$"));
    // Captures the inside of each brace pair that has no brace within it.
    const QRegularExpression yer_tutucu(QStringLiteral("\\{([^{}]*)\\}"));
    // Every supported language ships its own file, so none of them falls
    // back to English and the set-up screen can offer all of them.
    for (const QString& kod : cv::KODLAR()) {
        const QString yol = dizin + u'/' + kod + QStringLiteral(".json");
        SCOPED_TRACE(kod.toStdString());
        ASSERT_TRUE(QFile::exists(yol)) << "no language file for " << kod.toStdString();
        const QByteArray icerik = dosya_icerigi(yol);
        // Files must not start with a byte-order mark, which the corrupt-file test shows makes a
        // file unreadable.
        ASSERT_FALSE(icerik.startsWith("\xEF\xBB\xBF"));
        nlohmann::json tablo;
        ASSERT_NO_THROW(tablo = nlohmann::json::parse(icerik.cbegin(), icerik.cend()));
        ASSERT_TRUE(tablo.is_object());

        for (const auto& [ham_anahtar, deger] : tablo.items()) {
            const QString anahtar = QString::fromStdString(ham_anahtar);
            SCOPED_TRACE(ham_anahtar);
            EXPECT_TRUE(anahtar_deseni.match(anahtar).hasMatch());
            const auto bulunan = ANAHTARLAR().find(anahtar);
            // A stray key is reported and then skipped, so the lookup result is never dereferenced
            // when it is end().
            if (bulunan == ANAHTARLAR().end()) {
                ADD_FAILURE() << "stray key";
                continue;
            }
            ASSERT_TRUE(deger.is_string());
            const QString metin = QString::fromStdString(deger.get<std::string>());
            EXPECT_FALSE(metin.trimmed().isEmpty());

            // The placeholders are exactly the key's names ...
            QString duz = metin;
            // Doubled braces are removed before matching so that they are not counted as
            // placeholders: "{{x}} {ad}" becomes "x {ad}", which captures only "ad".
            duz.replace(QStringLiteral("{{"), QString()).replace(QStringLiteral("}}"), QString());
            QStringList bulunanlar;
            for (const auto& e : yer_tutucu.globalMatch(duz)) bulunanlar << e.captured(1);
            bulunanlar.sort();
            QStringList beklenen = bulunan->second;
            beklenen.sort();
            EXPECT_EQ(bulunanlar, beklenen) << metin.toStdString();

            // ... and the text fills with them.
            std::vector<cv::Deger> degerler;
            // Each name is filled with «name», and no brace may remain. Because doldur turns "{{"
            // into "{", this also means shipped texts cannot contain escaped braces.
            for (const QString& ad : bulunan->second) degerler.emplace_back(ad, QStringLiteral("«%1»").arg(ad));
            const auto dolu = cv::doldur(metin, degerler);
            ASSERT_TRUE(dolu.has_value()) << metin.toStdString();
            EXPECT_FALSE(dolu->contains(u'{') || dolu->contains(u'}')) << dolu->toStdString();
        }
        // Every file holds every key: a translator's gap would otherwise
        // show English in the middle of a translated window.
        for (const auto& [anahtar, adlar] : ANAHTARLAR()) {
            // Checks the other direction: every key in the table must appear in the file.
            EXPECT_TRUE(tablo.contains(anahtar.toStdString())) << "missing " << anahtar.toStdString();
        }
    }
}

// With the shipped files, no language falls back: choosing one reads its own
// file without a line on the error stream, and its texts are its own.
TEST(DilDosyalari, HerDilKendiDosyasindan) {
    // Uses the shipped files. The reference text is read with whatever language is active when the
    // test starts.
    cv::test_icin_dizin({});
    const QString ingilizce = D("kurulum.zorlu");
    for (const QString& kod : cv::KODLAR()) {
        SCOPED_TRACE(kod.toStdString());
        CaptureStderr();
        // Each code must become active without an error line, and every language other than
        // English must give a text for this key that differs from the reference.
        EXPECT_EQ(cv::dili_ayarla(kod), kod);
        EXPECT_EQ(GetCapturedStderr(), "");
        if (kod != "en") {
            EXPECT_NE(D("kurulum.zorlu"), ingilizce);
        }
    }
    // Leaves English active for the tests that follow.
    cv::dili_ayarla("en");
}

TEST(DilDosyalari, GercekDosyalarlaCeviri) {
    // With the shipped files, a lookup without values returns the raw "{ad}" placeholder. Number
    // values are written as decimals: sa=1 and dk=55 fill "1 sa 55 dk".
    cv::test_icin_dizin({});
    EXPECT_EQ(D("main.zaten_calisiyor", {{"ad", "Varnoquill"}}), "Varnoquill is already running.");
    EXPECT_EQ(cv::dili_ayarla("tr"), "tr");
    EXPECT_EQ(D("main.zaten_calisiyor", {{"ad", "Varnoquill"}}), "Varnoquill zaten çalışıyor.");
    EXPECT_EQ(D("main.zaten_calisiyor"), "{ad} zaten çalışıyor.");
    EXPECT_EQ(D("bicim.sa_dk", {{"sa", 1}, {"dk", 55}}), "1 sa 55 dk");
    // The key is put together at run time, which shows that D accepts any QString key and not only
    // a literal.
    EXPECT_EQ(D("hazir." + QStringLiteral("oyun")), "Oyunlar");
    cv::dili_ayarla("en");
}
