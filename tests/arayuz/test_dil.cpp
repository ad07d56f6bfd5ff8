#include "vesk/arayuz/dil.h"

#include "destek/arayuz_destek.h"

#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"

#include "destek/test_destek.h"

#include "vesk/arayuz/bilesenler.h"
#include "vesk/yol.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QTranslator>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace dil = vesk::arayuz::dil;
namespace ay = vesk::ayarlar;
using vesk::Json;

using vesk::test::uygulama;

namespace {

// A standard button's text as the toolkit shows it.
QString iptal() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

class DilTesti : public vesk::test::VeriDiziniTesti {
protected:
    void TearDown() override {
        dil::qt_ceviri_dizinini_ayarla({});
        dil::uygula(uygulama(), "en");
    }
};

}  // namespace

TEST_F(DilTesti, ArapcaSagdanSolaSonraTurkceSoldanSaga) {
    EXPECT_EQ(dil::uygula(uygulama(), "ar"), "ar");
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(QLocale().name(), "ar_SA");
    EXPECT_EQ(vesk::ceviri::aktif_dil(), "ar");

    EXPECT_EQ(dil::uygula(uygulama(), "tr"), "tr");
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(QLocale().name(), "tr_TR");
    EXPECT_EQ(vesk::ceviri::aktif_dil(), "tr");
}

TEST_F(DilTesti, ToolkitCevirisiYuklenirVeTekCevirmenKalir) {
    ASSERT_TRUE(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"));
    dil::uygula(uygulama(), "de");
    QTranslator* ilk = dil::etkin_cevirmen();
    ASSERT_NE(ilk, nullptr);
    EXPECT_NE(iptal(), "Cancel");

    dil::uygula(uygulama(), "de");
    QTranslator* ikinci = dil::etkin_cevirmen();
    ASSERT_NE(ikinci, nullptr);
    EXPECT_NE(ikinci, ilk);
    // The first is no longer installed; the second is.
    EXPECT_FALSE(QCoreApplication::removeTranslator(ilk));
    EXPECT_TRUE(QCoreApplication::removeTranslator(ikinci));
    EXPECT_EQ(iptal(), "Cancel");
    QCoreApplication::installTranslator(ikinci);
}

// A mark before an Arabic letter goes: its underline would break the word's
// joined letters. Every other mark, a doubled ampersand and entities of rich
// text stay.
TEST(KisayolIsaretsiz, YalnizcaArapHarfindekiIsaretGider) {
    const struct {
        const char* girdi;
        const char* beklenen;
    } durumlar[] = {
        {"&نعم", "نعم"},
        {"&لا", "لا"},
        {"أ&غلق", "أغلق"},
        {"ن&عم لل&كلّ", "نعم للكلّ"},
        {"&Yes", "&Yes"},
        {"是(&Y)", "是(&Y)"},
        {"&Да", "&Да"},
        {"A&&B", "A&&B"},
        {"&&نعم", "&&نعم"},
        {"تطبيقات&nbsp;Qt", "تطبيقات&nbsp;Qt"},
        {"نعم&", "نعم&"},
        {"&", "&"},
        {"", ""},
    };
    for (const auto& d : durumlar) {
        EXPECT_EQ(dil::_kisayol_isaretsiz(QString::fromUtf8(d.girdi)), QString::fromUtf8(d.beklenen)) << d.girdi;
    }
    // "Not found" stays apart from "translated as empty".
    EXPECT_TRUE(dil::_kisayol_isaretsiz(QString()).isNull());
    EXPECT_FALSE(dil::_kisayol_isaretsiz(QStringLiteral("")).isNull());
}

// The Yes and No buttons of every question box in Arabic, and the other
// languages' marks as the toolkit's translation has them.
TEST_F(DilTesti, ToolkitMetinleriArapcadaIsaretsiz) {
    const auto evet = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
    const auto hayir = [] { return QCoreApplication::translate("QPlatformTheme", "&No"); };
    dil::uygula(uygulama(), "ar");
    EXPECT_EQ(evet(), QString::fromUtf8("نعم"));
    EXPECT_EQ(hayir(), QString::fromUtf8("لا"));
    dil::uygula(uygulama(), "tr");
    EXPECT_EQ(evet(), "&Evet");
    EXPECT_EQ(hayir(), QString::fromUtf8("&Hayır"));
}

TEST_F(DilTesti, BilinmeyenKodIngilizceOlurVeSatirYazilmaz) {
    QTemporaryDir bos;
    dil::qt_ceviri_dizinini_ayarla(bos.path());
    testing::internal::CaptureStderr();
    EXPECT_EQ(dil::uygula(uygulama(), "xx"), "en");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(QLocale().name(), "en_US");
    EXPECT_EQ(vesk::ceviri::aktif_dil(), "en");
    EXPECT_EQ(vesk::ceviri::D("acil.baslik"), "Emergency exit");
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(dil::etkin_cevirmen(), nullptr);
}

TEST_F(DilTesti, CevirisiBulunamayanDilTekSatirYazarOncekiniKaldirir) {
    dil::uygula(uygulama(), "de");
    QTranslator* onceki = dil::etkin_cevirmen();
    ASSERT_NE(onceki, nullptr);

    QTemporaryDir bos;
    dil::qt_ceviri_dizinini_ayarla(bos.path());
    testing::internal::CaptureStderr();
    EXPECT_EQ(dil::uygula(uygulama(), "tr"), "tr");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              ("Qt cevirisi yuklenemedi (tr): " + QDir::toNativeSeparators(bos.path()) + "\n").toStdString());
    // The program's own texts are Turkish all the same.
    EXPECT_EQ(vesk::ceviri::aktif_dil(), "tr");
    EXPECT_EQ(vesk::ceviri::D("acil.baslik"), QString::fromUtf8("Acil çıkış"));
    EXPECT_EQ(QLocale().name(), "tr_TR");
    EXPECT_EQ(dil::etkin_cevirmen(), nullptr);
    EXPECT_FALSE(QCoreApplication::removeTranslator(onceki));
    EXPECT_EQ(iptal(), "Cancel");
}

TEST_F(DilTesti, AyarlardakiDilYalnizcaBilinenKodsaKabul) {
    EXPECT_EQ(dil::ayarlar_dili(), std::nullopt);  // no settings file
    struct Durum {
        Json deger;
        std::optional<QString> beklenen;
    } durumlar[] = {
        {"de", QString("de")}, {"ar", QString("ar")}, {"DE", std::nullopt}, {"", std::nullopt},
        {" de", std::nullopt}, {5, std::nullopt},      {nullptr, std::nullopt}, {Json::array({"de"}), std::nullopt},
    };
    for (const Durum& d : durumlar) {
        SCOPED_TRACE(d.deger.dump());
        ay::ayar_yaz("dil", d.deger);
        EXPECT_EQ(dil::ayarlar_dili(), d.beklenen);
        EXPECT_EQ(dil::baslangic_dili(), d.beklenen.value_or(vesk::ceviri::sistem_dili()));
    }
}

TEST_F(DilTesti, BozukAyarDosyasindaSistemDili) {
    vesk::test::dosya_yaz(ay::AYARLAR_DOSYASI(), "{\"dil\": \"de\"");
    EXPECT_EQ(dil::ayarlar_dili(), std::nullopt);
    EXPECT_EQ(dil::baslangic_dili(), vesk::ceviri::sistem_dili());
    const QStringList& kodlar = vesk::ceviri::KODLAR();
    EXPECT_TRUE(kodlar.contains(dil::baslangic_dili()));
}

TEST_F(DilTesti, HerDilinYereliVeYonu) {
    for (const QString& kod : vesk::ceviri::KODLAR()) {
        SCOPED_TRACE(kod.toStdString());
        testing::internal::CaptureStderr();
        EXPECT_EQ(dil::uygula(uygulama(), kod), kod);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(QLocale().name(), vesk::ceviri::yerel_ayar(kod));
        EXPECT_EQ(QGuiApplication::layoutDirection(), kod == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    }
}

// --- The shipped texts on screen ---------------------------------------------

namespace {

// The keys of the English file, in its order: every text the program shows.
std::vector<QString> ingilizce_anahtarlar() {
    QFile dosya(vesk::yol::program_klasoru() + QStringLiteral("/vesk/diller/en.json"));
    if (!dosya.open(QIODevice::ReadOnly)) return {};
    const QByteArray icerik = dosya.readAll();
    const auto tablo = nlohmann::ordered_json::parse(icerik.cbegin(), icerik.cend(), nullptr, false);
    std::vector<QString> anahtarlar;
    if (!tablo.is_object()) return anahtarlar;
    for (const auto& [anahtar, deger] : tablo.items()) anahtarlar.push_back(QString::fromStdString(anahtar));
    return anahtarlar;
}

// The writing system a language's texts need beyond Latin.
QFontDatabase::WritingSystem yazi_sistemi(const QString& kod) {
    if (kod == "zh") return QFontDatabase::SimplifiedChinese;
    if (kod == "ar") return QFontDatabase::Arabic;
    if (kod == "hi") return QFontDatabase::Devanagari;
    if (kod == "ru") return QFontDatabase::Cyrillic;
    return QFontDatabase::Latin;
}

// Glyph 0 is every font's missing-glyph box. The text is laid out exactly as
// a label lays it out, fallback fonts and shaping included, and each run's
// glyphs come from the font that would really draw them.
bool kutu_var(const QString& metin, const QFont& yazi) {
    QTextLayout duzen(metin, yazi);
    duzen.beginLayout();
    for (QTextLine satir = duzen.createLine(); satir.isValid(); satir = duzen.createLine()) satir.setLineWidth(100000);
    duzen.endLayout();
    for (const QGlyphRun& parca : duzen.glyphRuns()) {
        for (const quint32 glif : parca.glyphIndexes()) {
            if (glif == 0) return true;
        }
    }
    return false;
}

// The characters of metin that come out as boxes on their own, for the report.
void kutulu_karakterler(const QString& metin, const QFont& yazi, QSet<uint>& kutulular) {
    for (const uint k : metin.toUcs4()) {
        if (kutulular.contains(k)) continue;
        const auto tek = static_cast<char32_t>(k);
        if (kutu_var(QString::fromUcs4(&tek, 1), yazi)) kutulular.insert(k);
    }
}

class DilYazisi : public testing::TestWithParam<const char*> {
protected:
    void TearDown() override { dil::uygula(uygulama(), "en"); }
};

}  // namespace

// Every text of every language is drawn without a missing-glyph box, in the
// normal and the bold weight the windows use. A machine without any font for
// the script cannot pass this honestly: the test then says so and skips.
TEST_P(DilYazisi, HerMetinGliflerleCizilir) {
    const QString kod = QString::fromLatin1(GetParam());
    const std::vector<QString> anahtarlar = ingilizce_anahtarlar();
    ASSERT_GT(anahtarlar.size(), 100u);

    testing::internal::CaptureStderr();
    vesk::ceviri::test_icin_dizin({});
    ASSERT_EQ(dil::uygula(uygulama(), kod), kod);
    testing::internal::GetCapturedStderr();

    QLabel etiket;
    QFont kalin = etiket.font();
    kalin.setWeight(QFont::DemiBold);
    QStringList kutulu_metinler;
    QSet<uint> kutulular;
    for (const QString& anahtar : anahtarlar) {
        const QString metin = vesk::ceviri::D(anahtar);
        for (const QFont& yazi : {etiket.font(), kalin}) {
            if (!kutu_var(metin, yazi)) continue;
            kutulu_metinler << anahtar + (yazi.bold() ? QStringLiteral(" (bold)") : QString());
            kutulu_karakterler(metin, yazi, kutulular);
        }
    }
    if (kutulu_metinler.isEmpty()) return;
    if (QFontDatabase::families(yazi_sistemi(kod)).isEmpty()) {
        GTEST_SKIP() << "no font for the script of \"" << kod.toStdString()
                     << "\" is installed on this machine (see .ci/paketler); its texts would show boxes";
    }
    QList<uint> sirali(kutulular.begin(), kutulular.end());
    std::sort(sirali.begin(), sirali.end());
    QString karakterler;
    for (const uint k : sirali) karakterler += QStringLiteral(" U+%1").arg(k, 4, 16, QChar(u'0'));
    ADD_FAILURE() << kutulu_metinler.size() << " texts show missing-glyph boxes: "
                  << kutulu_metinler.join(QStringLiteral(", ")).toStdString()
                  << "\nboxes for:" << karakterler.toStdString();
}

// One page of each language's texts, in its own direction, saved for a
// person to look at: the shaping of Devanagari and Arabic, the right-to-left
// order and the Chinese punctuation are judged by eye.
TEST_P(DilYazisi, OrnekSayfa) {
    const QString kod = QString::fromLatin1(GetParam());
    vesk::ceviri::test_icin_dizin({});
    testing::internal::CaptureStderr();
    dil::uygula(uygulama(), kod);
    testing::internal::GetCapturedStderr();
    namespace b = vesk::arayuz::bilesenler;
    using vesk::ceviri::D;

    QWidget sayfa;
    auto* duzen = new QVBoxLayout(&sayfa);
    auto* baslik = new QLabel(D("rehber.bir_baslik"));
    baslik->setFont(b::yazi_tipi(*baslik, 1.4, true));
    duzen->addWidget(baslik);
    const char* const anahtarlar[] = {"rehber.bir_metin", "kurulum.ne_engellensin", "kurulum.zorlu_ipucu",
                                      "oturum.pomodoro_mola_bildirim", "tepsi.cik_soru"};
    for (const char* anahtar : anahtarlar) {
        auto* etiket = new QLabel(D(anahtar));
        etiket->setWordWrap(true);
        duzen->addWidget(etiket);
    }
    for (const QString& metin : {D("oturum.kapsam", {{"program", 4}, {"site", 12}}),
                                 D("oturum.tamamlandi", {{"dk", 50}, {"sayi", 7}}),
                                 D("bicim.sa_dk", {{"sa", 1}, {"dk", 55}}) + " · " + D("bicim.gun", {{"sayi", 6}}) +
                                     " · " + D("bicim.yuzde", {{"oran", 80}})}) {
        auto* etiket = new QLabel(metin);
        etiket->setWordWrap(true);
        duzen->addWidget(etiket);
    }
    sayfa.resize(520, sayfa.heightForWidth(520) > 0 ? sayfa.heightForWidth(520) : sayfa.sizeHint().height());
    EXPECT_EQ(sayfa.layoutDirection(), kod == "ar" ? Qt::RightToLeft : Qt::LeftToRight);

    const QString klasor = vesk::yol::program_klasoru() + "/ekran_goruntuleri";
    ASSERT_TRUE(QDir().mkpath(klasor));
    const QImage goruntu = sayfa.grab().toImage();
    const QString yol = klasor + "/dil_" + kod + ".png";
    ASSERT_TRUE(goruntu.save(yol, "PNG")) << yol.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Diller, DilYazisi,
                         testing::Values("tr", "en", "zh", "es", "ar", "pt", "fr", "ru", "de", "hi"),
                         [](const testing::TestParamInfo<const char*>& bilgi) { return std::string(bilgi.param); });
