/*
 * Tests the logging module: escaping of outside text, building messages from %s placeholders, the
 * record line format in local time with CR LF endings, size-based rotation into numbered
 * generations, the once-per-process set-up with kur, level filtering, concurrent writers and the
 * handling of uncaught errors. GunlukTesti resets the module with test_icin_sifirla before and
 * after every test, because kur's state would otherwise carry over from one test to the next. Most
 * checks read the log file back and split it with satirlar, which also proves every line ends in
 * CR LF.
 */
#include "vesk/gunluk.h"

#include "destek/test_destek.h"
#include "vesk/ayarlar.h"
#include "vesk/json_dosya.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <stdexcept>
#include <thread>
#include <vector>

namespace gl = vesk::gunluk;
namespace ay = vesk::ayarlar;
using namespace vesk::test;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// The start line: time stamp, INFO, the logger, the start text, CR LF.
const QRegularExpression BASLANGIC_SATIRI(
    QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2},\\d{3} INFO vesk\\.gunluk: Varnoquill 1\\.1\\.2 "
                   "başladı\\r\\n"));
// Matches the 24-character prefix of a record: the 23-character time stamp and its trailing blank.
// Tests cut it off with mid(24).
const QRegularExpression KAYIT_BASI(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2},\\d{3} "));

// The file's lines without their CR LF; fails the test on a bare LF.
QStringList satirlar(const QString& metin) {
    // For a\r\nb\r\n the split gives a, b and an empty last part. Removing that empty part proves
    // the text ended in CR LF, and any CR or LF left inside a line is a bare line end.
    QStringList sonuc = metin.split(QStringLiteral("\r\n"));
    EXPECT_EQ(sonuc.takeLast(), QString()) << "the last line has no CR LF";
    for (const QString& s : sonuc) EXPECT_FALSE(s.contains(u'\n') || s.contains(u'\r')) << s.toStdString();
    return sonuc;
}

// Name of rotated generation no: the log file's name with .1, .2 and so on appended.
QString kusak(int no) { return gl::DOSYA() + u'.' + QString::number(no); }

class GunlukTesti : public VeriDiziniTesti {
protected:
    void SetUp() override {
        VeriDiziniTesti::SetUp();
        // Clears the set-up state so that each test may call kur again.
        gl::test_icin_sifirla();
    }
    void TearDown() override {
        gl::test_icin_sifirla();
        QFile::remove(ay::VERI_DIZINI());  // a test may leave a file in the folder's place
    }
};

}  // namespace

// --- Escaping outside text ----------------------------------------------------

TEST(GuvenliMetin, KontrolKarakterleriGorunurKacisOlur) {
    const struct {
        QString girdi;
        qsizetype sinir;
        QString beklenen;
    } durumlar[] = {
        {QStringLiteral("düz metin: şğüİ"), 500, QStringLiteral("düz metin: şğüİ")},
        {QStringLiteral("a\r\n2024-01-01 00:00:00,000 ERROR sahte"), 500,
         QStringLiteral("a\\r\\n2024-01-01 00:00:00,000 ERROR sahte")},
        {QStringLiteral("\t\x1b[31mkirmizi"), 500, QStringLiteral("\\t\\x1B[31mkirmizi")},
        {QString(QChar(0x7F)) + QChar(0x85) + QChar(0x00), 500, QStringLiteral("\\x7F\\x85\\x00")},
        {QString(QChar(0x2028)) + u'x' + QChar(0x2029), 500, QStringLiteral("\\u2028x\\u2029")},
        {QString(QChar(0x202E)) + QStringLiteral("gpj.exe") + QChar(0x2066), 500,
         QStringLiteral("\\u202Egpj.exe\\u2066")},
        {QString(QChar(0xD800)) + u'a', 500, QStringLiteral("\\uD800a")},
        {QString(600, u'a'), 500, QString(500, u'a') + QChar(0x2026)},
        {QString(500, u'a'), 500, QString(500, u'a')},
        // A character is a code point: the cut keeps the pair whole.
        {QStringLiteral("a\U0001F600b"), 2, QStringLiteral("a\U0001F600") + QChar(0x2026)},
        {QString(600, u'a'), -1, QString(600, u'a')},
    };
    for (const auto& d : durumlar) {
        EXPECT_EQ(gl::guvenli(d.girdi, d.sinir), d.beklenen) << d.girdi.toStdString();
    }
}

// Each %s takes the next value. Missing values leave %s standing, extra values are dropped, and
// values pass through the same escaping and 500-character cap as guvenli. %% becomes % when values
// are given, but with no values the format comes back unchanged.
TEST(GunlukMesaji, YuzdeSDegerleriSirayla) {
    const QString uzun(800, u'x');
    const struct {
        QString bicim;
        std::vector<QString> degerler;
        QString beklenen;
    } durumlar[] = {
        {QStringLiteral("Varnoquill %s başladı"), {QStringLiteral("1.1.2")}, QStringLiteral("Varnoquill 1.1.2 başladı")},
        {QStringLiteral("%s ve %s"), {QStringLiteral("bir")}, QStringLiteral("bir ve %s")},
        {QStringLiteral("%s"), {QStringLiteral("bir"), QStringLiteral("iki")}, QStringLiteral("bir")},
        {QStringLiteral("%%100 %s"), {QStringLiteral("x")}, QStringLiteral("%100 x")},
        {QStringLiteral("%%100"), {}, QStringLiteral("%%100")},
        {QStringLiteral("Guncelleme kontrolu basarisiz: %s"), {QStringLiteral("503\r\nsahte satir")},
         QStringLiteral("Guncelleme kontrolu basarisiz: 503\\r\\nsahte satir")},
        {QStringLiteral("cevap: %s"), {uzun}, QStringLiteral("cevap: ") + QString(500, u'x') + QChar(0x2026)},
    };
    for (const auto& d : durumlar) {
        std::vector<gl::Deger> degerler(d.degerler.begin(), d.degerler.end());
        // The switch builds a braced list of the right length for each row; no row has more than
        // two values.
        const auto liste = [&]() -> QString {
            switch (degerler.size()) {
                case 0:
                    return gl::mesaj_olustur(d.bicim, {});
                case 1:
                    return gl::mesaj_olustur(d.bicim, {degerler[0]});
                default:
                    return gl::mesaj_olustur(d.bicim, {degerler[0], degerler[1]});
            }
        }();
        EXPECT_EQ(liste, d.beklenen) << d.bicim.toStdString();
    }
    // Numbers and errors as values.
    EXPECT_EQ(gl::mesaj_olustur(QStringLiteral("%s/%s: %s"), {42, -7LL, std::runtime_error("disk dolu")}),
              QStringLiteral("42/-7: disk dolu"));
}

// --- Record format ------------------------------------------------------------

TEST(GunlukKaydi, SatirBicimi) {
    // Pins the time zone, because the stamp in a record is local time.
    saat_dilimi("UTC0");
    // 2024-03-05 07:08:09.045 UTC
    const double an = 1709622489.045;
    EXPECT_EQ(gl::kayit_olustur(an, gl::Seviye::Bilgi, QStringLiteral("vesk.gunluk"),
                                QStringLiteral("Varnoquill 1.1.2 başladı")),
              QStringLiteral("2024-03-05 07:08:09,045 INFO vesk.gunluk: Varnoquill 1.1.2 başladı\r\n").toUtf8());
    // Extra lines follow the header line, each with its own CR LF, and a LF inside one is escaped
    // so it cannot start a line of its own.
    EXPECT_EQ(gl::kayit_olustur(an, gl::Seviye::Hata, QStringLiteral("vesk.gunluk"),
                                QStringLiteral("Yakalanmayan hata"),
                                {QStringLiteral("std::runtime_error: a\nb"), QStringLiteral("ikinci")}),
              QByteArray("2024-03-05 07:08:09,045 ERROR vesk.gunluk: Yakalanmayan hata\r\n"
                         "std::runtime_error: a\\nb\r\nikinci\r\n"));
    // A message that imitates a record stays on its own line after escaping.
    EXPECT_EQ(gl::kayit_olustur(an, gl::Seviye::Uyari, QStringLiteral("vesk.arayuz.ana_pencere"),
                                QStringLiteral("x\r\n2024-03-05 07:08:09,045 INFO vesk.gunluk: sahte")),
              QByteArray("2024-03-05 07:08:09,045 WARNING vesk.arayuz.ana_pencere: "
                         "x\\r\\n2024-03-05 07:08:09,045 INFO vesk.gunluk: sahte\r\n"));

    // Local time, and the milliseconds of whole and nearly whole seconds.
    saat_dilimi("<+03>-3");
    // Under a zone three hours east of UTC, 07:08:09 UTC is shown as 10:08:09.
    EXPECT_TRUE(gl::kayit_olustur(1709622489.0, gl::Seviye::Kritik, QStringLiteral("a"), QStringLiteral("b"))
                    .startsWith("2024-03-05 10:08:09,000 CRITICAL a: b"));
    // 0.9995 s shows as 999 ms and is not carried over into second 10.
    EXPECT_TRUE(gl::kayit_olustur(1709622489.9995, gl::Seviye::Bilgi, QStringLiteral("a"), QStringLiteral("b"))
                    .startsWith("2024-03-05 10:08:09,999 INFO"));
    // Restores UTC so that later tests do not inherit the shifted zone.
    saat_dilimi("UTC0");
}

TEST(GunlukKaydi, SeviyeAdlari) {
    EXPECT_STREQ(gl::seviye_adi(gl::Seviye::Ayiklama), "DEBUG");
    EXPECT_STREQ(gl::seviye_adi(gl::Seviye::Bilgi), "INFO");
    EXPECT_STREQ(gl::seviye_adi(gl::Seviye::Uyari), "WARNING");
    EXPECT_STREQ(gl::seviye_adi(gl::Seviye::Hata), "ERROR");
    EXPECT_STREQ(gl::seviye_adi(gl::Seviye::Kritik), "CRITICAL");
}

// --- Rotation -------------------------------------------------------------------

TEST_F(GunlukTesti, DondurmeSiniri) {
    // A write rotates when the bytes on disk plus the record would reach SINIR_BAYT, but never
    // when the file is empty or missing. SINIR_BAYT - 288 plus 287 bytes ends one byte short and
    // stays; plus 288 reaches the limit exactly and rotates. An oversized record written into a
    // 10-byte file rotates first.
    const struct {
        const char* ad;
        qint64 mevcut;  // bytes already in the file; -1: no file
        qint64 kayit;   // bytes of the record, line end included
        bool doner;
    } durumlar[] = {
        {"88 bytes short, a 200-byte record", gl::SINIR_BAYT - 88, 200, true},
        {"stays one byte under the limit", gl::SINIR_BAYT - 288, 287, false},
        {"would reach the limit exactly", gl::SINIR_BAYT - 288, 288, true},
        {"oversized record into an empty file", 0, gl::SINIR_BAYT + 1000, false},
        {"oversized record, no file yet", -1, gl::SINIR_BAYT + 1000, false},
        {"small file, oversized record", 10, gl::SINIR_BAYT + 1000, true},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        veri_dizinini_temizle();
        ay::veri_dizinini_hazirla();
        // -1 means no file, so the content size is clamped to 0.
        const QByteArray eski(d.mevcut > 0 ? d.mevcut : 0, 'e');
        if (d.mevcut >= 0) dosya_yaz(gl::DOSYA(), eski);
        // The record size includes CR LF, so two of its bytes are the line end.
        const QByteArray kayit = QByteArray(d.kayit - 2, 'k') + "\r\n";

        gl::DonerDosya dosya(gl::DOSYA());
        dosya.ac();
        dosya.yaz(kayit);

        if (d.doner) {
            EXPECT_EQ(dosya_oku(kusak(1)), eski);
            EXPECT_EQ(dosya_oku(gl::DOSYA()), kayit);
        } else {
            EXPECT_FALSE(QFile::exists(kusak(1)));
            EXPECT_EQ(dosya_oku(gl::DOSYA()), eski + kayit);
        }
    }
}

// An oversized record is written whole into the empty file, and the next write rotates, since the
// file is already over the limit.
TEST_F(GunlukTesti, BuyukKayittanSonrakiKayitDondurur) {
    ay::veri_dizinini_hazirla();
    gl::DonerDosya dosya(gl::DOSYA());
    dosya.ac();
    const QByteArray buyuk = QByteArray(gl::SINIR_BAYT + 10, 'b') + "\r\n";
    dosya.yaz(buyuk);
    dosya.yaz("sonraki\r\n");
    EXPECT_EQ(dosya_oku(kusak(1)), buyuk);
    EXPECT_EQ(dosya_oku(gl::DOSYA()), QByteArray("sonraki\r\n"));
}

// With a 100-byte limit, two 62-byte records would exceed it, so each write from B on rotates. The
// generations shift by one each time, and the oldest beyond .2 is dropped, as the file list shows.
TEST_F(GunlukTesti, UcDondurmeUcDosyaBirakir) {
    ay::veri_dizinini_hazirla();
    gl::DonerDosya dosya(gl::DOSYA(), 100, gl::ESKI_KUSAK);
    dosya.ac();
    for (const char harf : {'A', 'B', 'C', 'D'}) dosya.yaz(QByteArray(60, harf) + "\r\n");

    const QStringList dosyalar = QDir(ay::VERI_DIZINI()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(dosyalar, (QStringList{"gunluk.log", "gunluk.log.1", "gunluk.log.2"}));
    EXPECT_EQ(dosya_oku(gl::DOSYA()), QByteArray(60, 'D') + "\r\n");
    EXPECT_EQ(dosya_oku(kusak(1)), QByteArray(60, 'C') + "\r\n");
    EXPECT_EQ(dosya_oku(kusak(2)), QByteArray(60, 'B') + "\r\n");  // A is gone
}

// The writer notices a rename by another process and opens a new file under the name, rather than
// appending to the renamed one.
TEST_F(GunlukTesti, BaskaSurecDondurunceAdlaDevamEder) {
    ay::veri_dizinini_hazirla();
    gl::DonerDosya dosya(gl::DOSYA());
    dosya.ac();
    dosya.yaz("bir\r\n");
    // Another copy of the program rotated meanwhile.
    ASSERT_TRUE(QFile::rename(gl::DOSYA(), kusak(1)));
    dosya.yaz("iki\r\n");
    EXPECT_EQ(dosya_oku(kusak(1)), QByteArray("bir\r\n"));
    EXPECT_EQ(dosya_oku(gl::DOSYA()), QByteArray("iki\r\n"));

    // Without its folder the record cannot be written: an error, not a crash.
    veri_dizinini_temizle();
    EXPECT_THROW(dosya.yaz("uc\r\n"), vesk::DosyaHatasi);
}

// --- Set-up and loggers ------------------------------------------------------------

TEST_F(GunlukTesti, IlkKurulumBaslangicSatiriYazar) {
    // The data folder must not exist yet, so the set-up has to create it.
    ASSERT_FALSE(QFileInfo::exists(ay::VERI_DIZINI()));
    EXPECT_EQ(gl::klasor(), ay::VERI_DIZINI());
    EXPECT_EQ(gl::DOSYA(), ay::VERI_DIZINI() + QStringLiteral("/gunluk.log"));

    gl::kur();
    EXPECT_TRUE(gl::acik_mi());
    const QByteArray icerik = dosya_oku(gl::DOSYA());
    // No UTF-8 byte order mark at the start of the file.
    EXPECT_FALSE(icerik.startsWith("\xEF\xBB\xBF"));
    const QString metin = QString::fromUtf8(icerik);
    EXPECT_TRUE(BASLANGIC_SATIRI.match(metin).hasMatch()) << metin.toStdString();
    // Exactly one line: the start line.
    EXPECT_EQ(satirlar(metin).size(), 1);

    // A second call writes nothing and opens nothing.
    gl::kur();
    EXPECT_EQ(dosya_oku(gl::DOSYA()), icerik);
}

TEST_F(GunlukTesti, KlasorYapilamazsaGunluksuzDevam) {
    // A file where the data folder should be: the folder cannot be made.
    dosya_yaz(ay::VERI_DIZINI(), "dosya");
    gl::kur();
    EXPECT_FALSE(gl::acik_mi());
    EXPECT_FALSE(QFileInfo(ay::VERI_DIZINI()).isDir());

    // No second attempt in the same process, even once it would work.
    ASSERT_TRUE(QFile::remove(ay::VERI_DIZINI()));
    // kur remembers its failure for the rest of the process, so the folder is not made even now
    // that it could be.
    gl::kur();
    EXPECT_FALSE(gl::acik_mi());
    EXPECT_FALSE(QFileInfo::exists(gl::DOSYA()));

    // An uncaught error still reaches the error stream.
    CaptureStderr();
    // korumali still reports to the error stream when there is no log file.
    gl::korumali([] { throw std::runtime_error("gunluksuz hata"); });
    const std::string akis = GetCapturedStderr();
    EXPECT_NE(akis.find("Yakalanmayan hata"), std::string::npos);
    EXPECT_NE(akis.find("gunluksuz hata"), std::string::npos);
    EXPECT_FALSE(QFileInfo::exists(gl::DOSYA()));
}

// A record made before kur is dropped. After kur, debug records are filtered out for every logger,
// while INFO and above reach the file.
TEST_F(GunlukTesti, AyiklamaDosyayaUlasmaz) {
    const gl::Gunlukcu gunluk(QStringLiteral("vesk.arayuz.ana_pencere"));
    gunluk.uyari("kurulmadan once");  // before kur: nowhere, and no file appears
    EXPECT_FALSE(QFileInfo::exists(gl::DOSYA()));

    gl::kur();
    gunluk.ayikla("ayiklama %s", 1);
    gunluk.bilgi("bilgi %s", 2);
    gunluk.uyari("Guncelleme kontrolu basarisiz: %s", std::runtime_error("zaman asimi"));
    gunluk.hata("hata");
    gunluk.kritik("kritik");
    gl::Gunlukcu(QStringLiteral("baska.modul")).ayikla("baska ayiklama");

    const QStringList s = satirlar(gunluk_metni());
    // The start line plus the four records at INFO and above.
    ASSERT_EQ(s.size(), 5);
    const QString beklenen[] = {
        QStringLiteral("INFO vesk.arayuz.ana_pencere: bilgi 2"),
        QStringLiteral("WARNING vesk.arayuz.ana_pencere: Guncelleme kontrolu basarisiz: zaman asimi"),
        QStringLiteral("ERROR vesk.arayuz.ana_pencere: hata"),
        QStringLiteral("CRITICAL vesk.arayuz.ana_pencere: kritik"),
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(KAYIT_BASI.match(s[i + 1]).hasMatch()) << s[i + 1].toStdString();
        // mid(24) drops the time stamp prefix matched above.
        EXPECT_EQ(s[i + 1].mid(24), beklenen[i]);
    }
    EXPECT_FALSE(gunluk_metni().contains(QStringLiteral("DEBUG")));
    EXPECT_FALSE(gl::Gunlukcu::etkin_mi(gl::Seviye::Ayiklama));
}

// A failed write is reported on the error stream instead of being thrown.
TEST_F(GunlukTesti, YazilamayanKayitHataAkisinaGider) {
    gl::kur();
    const gl::Gunlukcu gunluk(QStringLiteral("vesk.test"));
    veri_dizinini_temizle();
    CaptureStderr();
    gunluk.uyari("kaybolan kayit");
    const std::string akis = GetCapturedStderr();
    EXPECT_NE(akis.find("Gunluk yazilamadi: "), std::string::npos) << akis;

    // Once the folder is back, the log goes on in a new file.
    ay::veri_dizinini_hazirla();
    gunluk.uyari("geri geldi");
    // The new file holds only the new record; no start line is written again.
    const QStringList s = satirlar(gunluk_metni());
    ASSERT_EQ(s.size(), 1);
    EXPECT_TRUE(s[0].endsWith(QStringLiteral("WARNING vesk.test: geri geldi")));
}

// Eight threads write 100 records each, and every line must be one whole record. So the thread
// digit in the logger name must match the letter repeated in its text: thread 3 writes 40 of d,
// and d - a is 3.
TEST_F(GunlukTesti, EszamanliKayitlarBolunmez) {
    gl::kur();
    constexpr int IPLIK = 8;
    constexpr int KAYIT = 100;
    std::vector<std::thread> iplikler;
    for (int i = 0; i < IPLIK; ++i) {
        iplikler.emplace_back([i] {
            const gl::Gunlukcu gunluk(QStringLiteral("vesk.iplik%1").arg(i));
            for (int k = 0; k < KAYIT; ++k) gunluk.bilgi("kayit %s %s", k, QString(40, QChar(char16_t(u'a' + i))));
        });
    }
    for (auto& iplik : iplikler) iplik.join();

    const QStringList s = satirlar(gunluk_metni());
    // The start line plus every record, none lost.
    ASSERT_EQ(s.size(), 1 + IPLIK * KAYIT);
    const QRegularExpression desen(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2},\\d{3} INFO vesk\\.iplik(\\d): kayit \\d+ ([a-h])\\2{39}$"));
    for (qsizetype i = 1; i < s.size(); ++i) {
        const auto eslesme = desen.match(s[i]);
        ASSERT_TRUE(eslesme.hasMatch()) << s[i].toStdString();
        EXPECT_EQ(eslesme.captured(1).toInt(), eslesme.captured(2)[0].unicode() - u'a');
    }
}

// --- Uncaught errors ------------------------------------------------------------------

TEST_F(GunlukTesti, KorumaliHatayiBirKezYazarVeDevamEder) {
    gl::kur();
    int sonra = 0;
    CaptureStderr();
    // korumali catches the error, returns false and lets the caller go on.
    const bool bitti = gl::korumali([] { throw std::runtime_error("disk dolu"); });
    ++sonra;  // the caller goes on
    const std::string akis = GetCapturedStderr();

    EXPECT_FALSE(bitti);
    EXPECT_EQ(sonra, 1);
    const QStringList s = satirlar(gunluk_metni());
    // The start line, the ERROR record, and a line naming the exception's type and text.
    ASSERT_EQ(s.size(), 3);
    EXPECT_TRUE(KAYIT_BASI.match(s[1]).hasMatch());
    EXPECT_TRUE(s[1].endsWith(QStringLiteral(" ERROR vesk.gunluk: Yakalanmayan hata")));
    EXPECT_EQ(s[2], QStringLiteral("std::runtime_error: disk dolu"));
    // The error stream gets the same two lines, ending in LF instead of CR LF.
    EXPECT_EQ(akis, "Yakalanmayan hata\nstd::runtime_error: disk dolu\n");

    // A callable that does not throw runs once and logs nothing.
    int calisma = 0;
    EXPECT_TRUE(gl::korumali([&] { ++calisma; }));
    EXPECT_EQ(calisma, 1);
    EXPECT_EQ(satirlar(gunluk_metni()).size(), 3);
}

TEST_F(GunlukTesti, HataAciklamasiTurunuAdlandirir) {
    gl::kur();
    CaptureStderr();
    // A thrown value that is not a std::exception is named by its type alone.
    gl::korumali([] { throw 42; });
    gl::korumali([] { throw std::out_of_range("satir\r\n2024-01-01 00:00:00,000 INFO vesk.gunluk: sahte"); });
    // The wrapper for signal connections passes the signal's arguments on.
    int alinan = 0;
    // korunan wraps a callable and forwards its arguments, here 7 and at, logging whatever it
    // throws in the same way.
    auto yuva = gl::korunan([&](int sayi, const QString& ad) {
        alinan = sayi;
        if (ad == QStringLiteral("at")) throw std::logic_error("yuvada hata");
    });
    yuva(7, QStringLiteral("at"));
    GetCapturedStderr();
    EXPECT_EQ(alinan, 7);

    const QStringList s = satirlar(gunluk_metni());
    // The start line plus two lines for each of the three errors.
    ASSERT_EQ(s.size(), 7);
    EXPECT_EQ(s[2], QStringLiteral("int"));
    EXPECT_EQ(s[4], QStringLiteral("std::out_of_range: satir\\r\\n2024-01-01 00:00:00,000 INFO vesk.gunluk: sahte"));
    EXPECT_EQ(s[6], QStringLiteral("std::logic_error: yuvada hata"));
    for (int i : {1, 3, 5}) EXPECT_TRUE(s[i].endsWith(QStringLiteral("ERROR vesk.gunluk: Yakalanmayan hata")));

    // A module that handles an error itself can log it with its description.
    try {
        throw std::invalid_argument("bozuk kayit");
    } catch (...) {
        // istisna is called inside the catch block so that it can describe the exception being
        // handled.
        gl::Gunlukcu(QStringLiteral("vesk.test")).istisna(QStringLiteral("Kayit okunamadi"));
    }
    const QStringList son = satirlar(gunluk_metni());
    ASSERT_EQ(son.size(), 9);
    EXPECT_TRUE(son[7].endsWith(QStringLiteral("ERROR vesk.test: Kayit okunamadi")));
    EXPECT_EQ(son[8], QStringLiteral("std::invalid_argument: bozuk kayit"));
}

TEST_F(GunlukTesti, SonlanmaKancasiYazdiktanSonraSonlandirir) {
    // The fast style forks without running the binary again. The child does the set-up and dies,
    // and the parent then reads the file the child wrote.
    GTEST_FLAG_SET(death_test_style, "fast");
    // An error that leaves a thread reaches std::terminate: it is logged with
    // its call trace, then the standard handling names it and aborts.
    EXPECT_DEATH(
        {
            gl::kur();
            std::thread([] { throw std::runtime_error("iplikte kacan hata"); }).join();
        },
        "iplikte kacan hata");
    // The log file was written by the dying child process; the parent never called kur.
    const QString metin = gunluk_metni();
    EXPECT_TRUE(BASLANGIC_SATIRI.match(metin).hasMatch()) << metin.toStdString();
    EXPECT_TRUE(metin.contains(QStringLiteral(
        " ERROR vesk.gunluk: Yakalanmayan hata\r\nstd::runtime_error: iplikte kacan hata\r\nCagri izi:\r\n")))
        << metin.toStdString();
}
