/*
 * Exercises the session history in vesk::istatistik: kaydet appends a row to the history file,
 * sifirla deletes it, and haftalik and ozet read it back into a seven-day report and a summary.
 * Each Gecmis test starts from VeriDiziniTesti's data directory with the zone set three hours east
 * of UTC. It then fills the file through kaydet, or directly through gecmis_yaz, and checks either
 * the exact bytes or the parsed result. Table-driven tests clear the data directory before each
 * case so that earlier rows cannot add to later totals. The YerelTakvim test checks that a
 * calendar built once per pass gives the same local dates as Qt across several zones.
 */
#include "vesk/istatistik.h"

#include "destek/test_destek.h"
#include "sahte/sahte_saat.h"
#include "vesk/ayarlar.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>

using vesk::Json;
namespace ay = vesk::ayarlar;
namespace ist = vesk::istatistik;
using namespace vesk::test;

namespace {

// The instant of a local date and time, with an optional fraction of a second.
double an(int yil, int ay_no, int gun, int saat, int dakika, double saniye = 0.0) {
    // QTime takes whole seconds only, so the fraction is added after conversion; for 59.6 the
    // QTime gets 59 and 0.6 is added, which puts the instant 0.4 s before midnight.
    const double tam = std::floor(saniye);
    return vesk::zaman::epoch(QDateTime(QDate(yil, ay_no, gun), QTime(saat, dakika, static_cast<int>(tam)))) +
           (saniye - tam);
}

// Writes a document holding only the "oturumlar" key and bypasses kaydet, so a test can plant rows
// that kaydet would never produce.
void gecmis_yaz(const Json& oturumlar) {
    Json belge = Json::object();
    belge["oturumlar"] = oturumlar;
    dosya_yaz(ay::GECMIS_DOSYASI(), QByteArray::fromStdString(belge.dump()));
}

// Every field is a Json value, so a case can put text, a fraction or a flag where kaydet would
// write an integer.
Json satir(double baslangic, Json sure_sn, bool tamamlandi = false, Json engellenen = 0,
           Json adlar = Json::object()) {
    Json s = Json::object();
    s["baslangic"] = baslangic;
    s["sure_sn"] = std::move(sure_sn);
    s["tamamlandi"] = tamamlandi;
    s["engellenen"] = std::move(engellenen);
    s["adlar"] = std::move(adlar);
    return s;
}

Json degistir(Json s, const char* anahtar, Json deger) {
    s[anahtar] = std::move(deger);
    return s;
}

Json cikar(Json s, const char* anahtar) {
    s.erase(anahtar);
    return s;
}

// Yields a null Json when the key is absent, which a caller sees as size 0.
Json oturumlar() { return ay::json_oku(ay::GECMIS_DOSYASI()).value("oturumlar", Json()); }

// Keeps only the seconds, in gunler order: oldest day first, today last.
std::vector<qint64> gun_degerleri(const ist::Haftalik& h) {
    std::vector<qint64> sonuc;
    for (const auto& [gun, sn] : h.gunler) sonuc.push_back(sn);
    return sonuc;
}

}  // namespace

// Fixture for the history tests; simdi is the reference "now" that most reports are taken at.
class Gecmis : public VeriDiziniTesti {
protected:
    void SetUp() override {
        VeriDiziniTesti::SetUp();
        // POSIX zone string: a negative offset means east of UTC, so local time is UTC+3.
        saat_dilimi("<+03>-3");
    }
    // Wednesday 4 March 2026, noon.
    const double simdi = an(2026, 3, 4, 12, 0);
};

// --- Appending a row -------------------------------------------------------------

TEST_F(Gecmis, IlkKayitDosyayiTekSatirlaKurar) {
    Json adlar = Json::object();
    adlar["x.com"] = 2;
    adlar["discord.exe"] = 1;  // insertion order, not sorted
    // The start 1000.4 rounds to 1000, and the length 60.2 (taken from the unrounded instants)
    // rounds to 60.
    ist::kaydet(1000.4, 1060.6, true, 3, adlar);
    // The expected bytes pin the key order of a row, two-space indentation, CRLF line ends, no
    // final newline and the names kept in insertion order.
    EXPECT_EQ(dosya_oku(ay::GECMIS_DOSYASI()),
              QByteArray("{\r\n  \"oturumlar\": [\r\n    {\r\n      \"baslangic\": 1000,\r\n"
                         "      \"sure_sn\": 60,\r\n      \"tamamlandi\": true,\r\n"
                         "      \"engellenen\": 3,\r\n      \"adlar\": {\r\n        \"x.com\": 2,\r\n"
                         "        \"discord.exe\": 1\r\n      }\r\n    }\r\n  ]\r\n}"));
}

// Both the start and the length round half to even; a negative length is stored as 0.
TEST_F(Gecmis, YuvarlamaYarimlardaCifteGider) {
    const struct {
        double baslangic, bitis;
        qint64 bas, sure;
    } tablo[] = {
        {1000.5, 1000.5, 1000, 0},   // even N: N + 0.5 -> N
        {1001.5, 1001.5, 1002, 0},   // odd N: N + 0.5 -> N + 1
        {2000.0, 2000.5, 2000, 0},   // 0.5 s -> 0
        {2000.0, 2001.5, 2000, 2},   // 1.5 s -> 2
        {2000.0, 2002.5, 2000, 2},   // 2.5 s -> 2
        {2000.25, 2003.0, 2000, 3},  // the length comes from the unrounded instants
        {3000.0, 2990.0, 3000, 0},   // an end before the start
        {3000.0, 2999.7, 3000, 0},   // rounds to -0
    };
    for (const auto& s : tablo) {
        // Without this each kaydet would append to the previous case's file and the size check
        // would fail.
        veri_dizinini_temizle();
        ist::kaydet(s.baslangic, s.bitis, false, 0);
        const Json satirlar = oturumlar();
        ASSERT_EQ(satirlar.size(), 1u);
        EXPECT_EQ(satirlar[0]["baslangic"], s.bas) << s.baslangic;
        EXPECT_EQ(satirlar[0]["sure_sn"], s.sure) << s.baslangic << " " << s.bitis;
        // A length that rounds to -0 must still be written as the integer 0.
        EXPECT_TRUE(satirlar[0]["sure_sn"].is_number_integer());
        // Leaving out the names argument writes an empty object.
        EXPECT_EQ(satirlar[0]["adlar"], Json::object());
    }
}

TEST_F(Gecmis, EkSatirlariOlduguGibiKorurDigerAnahtarlariAtar) {
    // A parseable file with an unknown top-level key and malformed rows: existing rows are copied
    // through as they are, any key other than "oturumlar" is dropped, and no ".bozuk" copy is
    // made.
    const QByteArray eski = R"({"surum": 2, "oturumlar": ["bozuk satir", {"baslangic": "x", "ek": [1, 2.5]}]})";
    dosya_yaz(ay::GECMIS_DOSYASI(), eski);
    ist::kaydet(5000.0, 5100.0, false, 0, Json::object());
    const Json belge = ay::json_oku(ay::GECMIS_DOSYASI());
    ASSERT_EQ(belge.size(), 1u);
    const Json& satirlar = belge["oturumlar"];
    ASSERT_EQ(satirlar.size(), 3u);
    EXPECT_EQ(satirlar[0], "bozuk satir");
    EXPECT_EQ(satirlar[1], Json::parse(R"({"baslangic": "x", "ek": [1, 2.5]})"));
    EXPECT_EQ(satirlar[2]["baslangic"], 5000);
    EXPECT_FALSE(QFileInfo::exists(ay::GECMIS_DOSYASI() + ".bozuk"));
}

TEST_F(Gecmis, BozukDosyaSilinmedenKenaraAlinir) {
    // Any of these contents makes kaydet move the file aside to ".bozuk" byte for byte and start a
    // fresh list that holds only the new row; a leading byte-order mark counts as broken too.
    const QByteArray bozuklar[] = {
        "{\"oturumlar\": [{\"baslangic\": 1",    // cut short
        "[1, 2]",                                // not an object
        "\xEF\xBB\xBF{\"oturumlar\": []}",       // byte-order mark
        "{\"oturumlar\": {\"baslangic\": 1}}",   // rows not a list
        "{\"oturumlar\": \"yok\"}",
    };
    for (const QByteArray& bozuk : bozuklar) {
        veri_dizinini_temizle();
        dosya_yaz(ay::GECMIS_DOSYASI(), bozuk);
        ist::kaydet(7000.0, 7060.0, true, 1);
        EXPECT_EQ(dosya_oku(ay::GECMIS_DOSYASI() + ".bozuk"), bozuk);
        const Json satirlar = oturumlar();
        ASSERT_EQ(satirlar.size(), 1u) << bozuk.toStdString();
        EXPECT_EQ(satirlar[0]["sure_sn"], 60);
    }
}

// A second broken file goes to ".bozuk.2", so the earlier ".bozuk" copy survives.
TEST_F(Gecmis, IkinciBozulmaIlkKopyayiSilmez) {
    // The first broken copy may hold the whole history.
    dosya_yaz(ay::GECMIS_DOSYASI(), "{\"oturumlar\": [{\"baslangic\": 1, \"sure_sn\": 9");
    ist::kaydet(7000.0, 7060.0, true, 1);
    const QByteArray ilk = dosya_oku(ay::GECMIS_DOSYASI() + ".bozuk");
    dosya_yaz(ay::GECMIS_DOSYASI(), "{\"oturumlar\": 3}");
    ist::kaydet(8000.0, 8060.0, true, 1);
    EXPECT_EQ(dosya_oku(ay::GECMIS_DOSYASI() + ".bozuk"), ilk);
    EXPECT_EQ(dosya_oku(ay::GECMIS_DOSYASI() + ".bozuk.2"), QByteArray("{\"oturumlar\": 3}"));
    ASSERT_EQ(oturumlar().size(), 1u);
}

TEST_F(Gecmis, KaydetHatasindaEskiDosyaKalir) {
    ist::kaydet(1000.0, 1100.0, true, 0);
    const QByteArray once = dosya_oku(ay::GECMIS_DOSYASI());

    Json nan_adlar = Json::object();
    nan_adlar["a"] = std::numeric_limits<double>::quiet_NaN();
    // A NaN count fails as a file error, while names given as an array fail as an invalid
    // argument.
    EXPECT_THROW(ist::kaydet(2000.0, 2100.0, true, 1, nan_adlar), vesk::DosyaHatasi);
    EXPECT_THROW(ist::kaydet(2000.0, 2100.0, true, 1, Json::array({1})), std::invalid_argument);
    // A NaN or infinite instant, a start of 1e300 and a start of -1e19 are each rejected before
    // anything is written.
    for (const auto& [bas, bit] : std::initializer_list<std::pair<double, double>>{
             {std::nan(""), 1.0}, {1.0, std::numeric_limits<double>::infinity()}, {1e300, 1e300 + 5}, {-1e19, 0}}) {
        EXPECT_THROW(ist::kaydet(bas, bit, false, 0), std::invalid_argument) << bas << " " << bit;
    }
    // None of the failed calls may change the bytes left by the first kaydet.
    EXPECT_EQ(dosya_oku(ay::GECMIS_DOSYASI()), once);
}

TEST_F(Gecmis, OkunamayanDosyaninUzerineYazilmaz) {
    // A folder in the file's place stands for a file that cannot be read now.
    QDir().mkpath(ay::GECMIS_DOSYASI());
    EXPECT_THROW(ist::kaydet(1000.0, 1100.0, true, 0), vesk::DosyaHatasi);
    EXPECT_TRUE(QFileInfo(ay::GECMIS_DOSYASI()).isDir());
}

// --- Deleting --------------------------------------------------------------------

TEST_F(Gecmis, SifirlaYalnizGecmisiSiler) {
    // Creates the settings file so the test can show that sifirla leaves it alone.
    ay::ayar_yaz("profiller", Json::object());
    ist::kaydet(1000.0, 1100.0, true, 0);
    ist::sifirla();
    EXPECT_FALSE(QFileInfo::exists(ay::GECMIS_DOSYASI()));
    EXPECT_TRUE(QFileInfo::exists(ay::AYARLAR_DOSYASI()));
    EXPECT_NO_THROW(ist::sifirla());  // nothing to delete is no error
    // The first append after a reset starts a new file.
    ist::kaydet(2000.0, 2100.0, true, 0);
    EXPECT_EQ(oturumlar().size(), 1u);
}

TEST_F(Gecmis, SilinemeyenDosyaHataVerirVeKalir) {
    // A non-empty folder at the history path cannot be removed, so sifirla throws and leaves it.
    QDir().mkpath(ay::GECMIS_DOSYASI() + "/ic");
    EXPECT_THROW(ist::sifirla(), vesk::DosyaHatasi);
    EXPECT_TRUE(QFileInfo(ay::GECMIS_DOSYASI()).isDir());
}

// --- Seven-day report ------------------------------------------------------------------

TEST_F(Gecmis, DosyaYokkenYediSifirGun) {
    // With no file there are still seven days ending today: February 2026 has 28 days, so they run
    // from 26 February to 4 March.
    const ist::Haftalik h = ist::haftalik(simdi);
    ASSERT_EQ(h.gunler.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(h.gunler[i].first, QDate(2026, 2, 26).addDays(i));
        EXPECT_EQ(h.gunler[i].second, 0);
    }
    EXPECT_EQ(h.toplam_sn, 0);
    EXPECT_EQ(h.oturum, 0);
    EXPECT_EQ(h.tamamlanan, 0);
    EXPECT_EQ(h.engellenen, 0);
    EXPECT_TRUE(h.en_cok.empty());
}

// A row with an unusable start or length counts nowhere, not even as a session. Attempts and
// completion fall back to 0 and false instead. Whole-number fields are read from integers,
// fractions (truncated toward zero), numeric text with spaces and flags.
TEST_F(Gecmis, SatirOkumaKurallari) {
    // 09:00 on 4 March, so these rows fall on index 6, the last day.
    const double bugun = an(2026, 3, 4, 9, 0);
    Json adlar_yarim = Json::object();
    adlar_yarim["b.exe"] = 3;
    adlar_yarim["a.exe"] = "yok";
    adlar_yarim["z"] = 9;
    Json adlar_tam = Json::object();
    adlar_tam["b.exe"] = "4";
    adlar_tam["c"] = 2.9;

    const struct {
        const char* ne;
        Json satir;
        // Index 6 is today (4 March) and 0 is 26 February.
        int gun;  // index in gunler, -1: counts in no day
        qint64 sn, oturum, tamamlanan, engellenen;
        std::vector<std::pair<QString, qint64>> en_cok;
    } tablo[] = {
        {"full row", satir(bugun, 1500, true, 4, adlar_tam), 6, 1500, 1, 1, 4, {{"b.exe", 4}, {"c", 2}}},
        {"first of the seven days", satir(an(2026, 2, 26, 0, 0), 600), 0, 600, 1, 0, 0, {}},
        {"seven days ago", satir(an(2026, 2, 25, 23, 59, 59), 600, true, 2), -1, 0, 0, 0, 0, {}},
        {"tomorrow", satir(an(2026, 3, 5, 0, 0), 600, true, 2), -1, 0, 0, 0, 0, {}},
        {"not an object", Json::array({bugun, 100}), -1, 0, 0, 0, 0, {}},
        {"start not a number", degistir(satir(0, 100, true, 1), "baslangic", "dun"), -1, 0, 0, 0, 0, {}},
        {"start out of range", satir(1e300, 100, true, 1), -1, 0, 0, 0, 0, {}},
        {"no length", cikar(satir(bugun, 100, true, 5), "sure_sn"), -1, 0, 0, 0, 0, {}},
        {"length unreadable", satir(bugun, "on", true, 1), -1, 0, 0, 0, 0, {}},
        {"attempts unreadable", satir(bugun, 300, true, "cok", adlar_tam), 6, 300, 1, 1, 0, {}},
        {"attempts absent", cikar(cikar(satir(bugun, 100, true), "engellenen"), "adlar"), 6, 100, 1, 1, 0, {}},
        {"names stop at a bad count", satir(bugun, 60, false, 3, adlar_yarim), 6, 60, 1, 0, 3, {{"b.exe", 3}}},
        {"names not a map", satir(bugun, 60, false, 3, Json::array({"a"})), 6, 60, 1, 0, 3, {}},
        {"completion absent", cikar(satir(bugun, 100), "tamamlandi"), 6, 100, 1, 0, 0, {}},
        {"completion as text", degistir(satir(bugun, 100), "tamamlandi", "evet"), 6, 100, 1, 1, 0, {}},
        {"numbers as text, fraction and flag", satir(bugun, " 120 ", false, true), 6, 120, 1, 0, 1, {}},
        {"length with a fraction", satir(bugun, 60.9, false, -2.5), 6, 60, 1, 0, -2, {}},
    };
    for (const auto& s : tablo) {
        veri_dizinini_temizle();
        // Each case rewrites the file with just its own row.
        gecmis_yaz(Json::array({s.satir}));
        const ist::Haftalik h = ist::haftalik(simdi);
        std::vector<qint64> gunler(7, 0);
        // Seven zeros with the case's seconds at its own index, or all zeros for a row that counts
        // nowhere.
        if (s.gun >= 0) gunler[s.gun] = s.sn;
        EXPECT_EQ(gun_degerleri(h), gunler) << s.ne;
        EXPECT_EQ(h.toplam_sn, s.sn) << s.ne;
        EXPECT_EQ(h.oturum, s.oturum) << s.ne;
        EXPECT_EQ(h.tamamlanan, s.tamamlanan) << s.ne;
        EXPECT_EQ(h.engellenen, s.engellenen) << s.ne;
        EXPECT_EQ(h.en_cok, s.en_cok) << s.ne;
    }
}

TEST_F(Gecmis, MetinOlarakBaslangicOkunur) {
    // The start is given as text with a leading space and a fraction; 10:00 on 3 March lands on
    // index 5.
    const std::string metin = " " + std::to_string(static_cast<qint64>(an(2026, 3, 3, 10, 0))) + ".25";
    gecmis_yaz(Json::array({degistir(satir(0, 100, true, 1), "baslangic", metin)}));
    const ist::Haftalik h = ist::haftalik(simdi);
    EXPECT_EQ(h.gunler[5].second, 100);
    EXPECT_EQ(h.oturum, 1);
}

TEST_F(Gecmis, GeceYarisiniGecenOturumBasladigiGuneSayilir) {
    // 23:50 + 40 minutes: all 2400 s belong to the day it started.
    const double gece = an(2026, 3, 2, 23, 50);
    // 23:50 on 2 March is index 4 of the week from 26 February.
    ist::kaydet(gece, gece + 2400.0, true, 0);
    // 23:59:59.6 rounds up to midnight and so belongs to the next day.
    ist::kaydet(an(2026, 3, 3, 23, 59, 59.6), an(2026, 3, 4, 0, 10), false, 0);
    // The stored start is the rounded instant, midnight of 4 March.
    EXPECT_EQ(oturumlar()[1]["baslangic"], static_cast<qint64>(an(2026, 3, 4, 0, 0)));

    const ist::Haftalik h = ist::haftalik(simdi);
    // The second row's ten minutes (600 s) land on index 6, 4 March.
    EXPECT_EQ(gun_degerleri(h), (std::vector<qint64>{0, 0, 0, 0, 2400, 0, 600}));
    EXPECT_EQ(h.oturum, 2);
    EXPECT_EQ(h.tamamlanan, 1);
    EXPECT_EQ(ist::ozet(simdi).bugun_sn, 600);
}

// Counts per name are summed over rows: b.exe gives 2 + 1 = 3, c gives 5 and a.exe gives 3. Higher
// counts come first, and the tie between a.exe and b.exe is broken by name.
TEST_F(Gecmis, EnCokSirasiVeBesteKesim) {
    auto adlar = [](std::initializer_list<std::pair<const char*, int>> ciftler) {
        Json a = Json::object();
        for (const auto& [ad, sayi] : ciftler) a[ad] = sayi;
        return a;
    };
    const double bugun = an(2026, 3, 4, 8, 0);
    gecmis_yaz(Json::array({
        satir(bugun, 60, false, 6, adlar({{"b.exe", 2}, {"c", 5}})),
        satir(bugun, 60, false, 2, adlar({{"a.exe", 3}, {"b.exe", 1}})),
    }));
    EXPECT_EQ(ist::haftalik(simdi).en_cok,
              (std::vector<std::pair<QString, qint64>>{{"c", 5}, {"a.exe", 3}, {"b.exe", 3}}));

    // Six names: the one that sorts last is left out. Names sort by code
    // point: U+FF5E comes before U+1F600, though its UTF-16 unit is larger.
    const QString genis = QString::fromUtf8("\xEF\xBD\x9E");       // U+FF5E
    const QString yuz = QString::fromUtf8("\xF0\x9F\x98\x80");     // U+1F600
    const QString aksanli = QString::fromUtf8("\xC3\xA9");         // U+00E9
    Json alti = Json::object();
    // Each name has count 1, so the order comes from the names alone, and only five are kept.
    for (const QString& ad : {yuz, genis, aksanli, QString("z"), QString("Z"), QString("a")}) {
        alti[vesk::utf8(ad)] = 1;
    }
    gecmis_yaz(Json::array({satir(bugun, 60, false, 6, alti)}));
    EXPECT_EQ(ist::haftalik(simdi).en_cok,
              (std::vector<std::pair<QString, qint64>>{{"Z", 1}, {"a", 1}, {"z", 1}, {aksanli, 1}, {genis, 1}}));
}

// Under this rule 29 March 2026, the last Sunday of March, has 23 hours.
TEST_F(Gecmis, YazSaatineGecisteGunlerTakvimGunudur) {
    // The week that holds a 23-hour day: the days are calendar days, not
    // blocks of 86400 s.
    saat_dilimi("CET-1CEST,M3.5.0,M10.5.0/3");
    Json satirlar = Json::array();
    // Each row carries its day number as its seconds. The report ending 31 March holds 25 to 31,
    // so the 24th drops out.
    for (int gun = 24; gun <= 31; ++gun) satirlar.push_back(satir(an(2026, 3, gun, 0, 30), gun));
    gecmis_yaz(satirlar);
    const ist::Haftalik h = ist::haftalik(an(2026, 3, 31, 23, 30));
    ASSERT_EQ(h.gunler.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(h.gunler[i].first, QDate(2026, 3, 25 + i));
        EXPECT_EQ(h.gunler[i].second, 25 + i);
    }
}

// --- Summary --------------------------------------------------------------------------

TEST_F(Gecmis, OzetDosyaYokkenSifir) {
    const ist::Ozet o = ist::ozet(simdi);
    EXPECT_EQ(o.bugun_sn, 0);
    EXPECT_EQ(o.hafta_sn, 0);
    EXPECT_EQ(o.seri_gun, 0);
}

// The streak counts back over days whose summed seconds reach 600. Today falling short does not
// end it, because counting then starts from yesterday. The first earlier day that falls short ends
// it, so 700, 599, 3000 gives 1.
TEST_F(Gecmis, SeriTablosu) {
    // Seconds per day, today first, then going back.
    const struct {
        std::vector<std::vector<int>> gunler;  // sessions of each day
        qint64 seri;
    } tablo[] = {
        {{{599}, {600}, {1200}, {0}}, 2},
        {{{600}, {0}}, 1},
        {{{700}, {599}, {3000}}, 1},
        {{{0}, {0}}, 0},
        {{{}, {300, 300}, {600}}, 2},     // two short sessions make a day count
        {{{100}, {}, {900}, {900}}, 0},   // a gap yesterday breaks it
        {{{600}, {600}, {600}, {600}, {600}, {599}, {600}}, 5},
    };
    const QDate bugun(2026, 3, 4);
    for (const auto& s : tablo) {
        veri_dizinini_temizle();
        Json satirlar = Json::array();
        for (size_t geri = 0; geri < s.gunler.size(); ++geri) {
            const QDate gun = bugun.addDays(-static_cast<qint64>(geri));
            for (const int sn : s.gunler[geri]) {
                // Every session starts at 10:00 on its day.
                satirlar.push_back(satir(an(gun.year(), gun.month(), gun.day(), 10, 0), sn));
            }
        }
        gecmis_yaz(satirlar);
        EXPECT_EQ(ist::ozet(simdi).seri_gun, s.seri) << satirlar.dump();
    }
}

// The week starts on the Monday on or before now and has no upper limit, so rows later than now
// are still summed.
TEST_F(Gecmis, HaftaPazartesiBaslar) {
    // Monday 2 March to Sunday 8 March 2026, with rows on the Sunday before
    // and the Monday after.
    Json satirlar = Json::array();
    satirlar.push_back(satir(an(2026, 3, 1, 20, 0), 1000));  // previous Sunday
    for (int gun = 2; gun <= 8; ++gun) satirlar.push_back(satir(an(2026, 3, gun, 20, 0), gun));
    satirlar.push_back(satir(an(2026, 3, 9, 20, 0), 10000));  // next Monday
    gecmis_yaz(satirlar);

    const struct {
        int gun;
        qint64 bugun_sn, hafta_sn;
    } tablo[] = {
        // On Monday the week holds today and every later row, even next week's.
        {2, 2, 2 + 3 + 4 + 5 + 6 + 7 + 8 + 10000},
        {4, 4, 2 + 3 + 4 + 5 + 6 + 7 + 8 + 10000},
        // On Sunday it covers Monday to Sunday (and the row after it).
        {8, 8, 2 + 3 + 4 + 5 + 6 + 7 + 8 + 10000},
        {9, 10000, 10000},
    };
    for (const auto& s : tablo) {
        // 23:59:59 so that every row of that day, all at 20:00, is already behind now.
        const ist::Ozet o = ist::ozet(an(2026, 3, s.gun, 23, 59, 59));
        EXPECT_EQ(o.bugun_sn, s.bugun_sn) << s.gun;
        EXPECT_EQ(o.hafta_sn, s.hafta_sn) << s.gun;
    }
    // Only today's rows: on a Monday the week equals today.
    gecmis_yaz(Json::array({satirlar[0], satirlar[1]}));
    const ist::Ozet pazartesi = ist::ozet(an(2026, 3, 2, 8, 0));
    EXPECT_EQ(pazartesi.hafta_sn, pazartesi.bugun_sn);
}

// ozet needs only a readable start and length, so unreadable attempts and names keep the 300 s
// row. Rows with no length, a text length or no object are skipped.
TEST_F(Gecmis, OzetYalnizGunVeSureyeBakar) {
    const double bugun = an(2026, 3, 4, 9, 0);
    gecmis_yaz(Json::array({
        satir(bugun, 300, false, "okunamaz", Json::array()),  // attempts and names unreadable
        cikar(satir(bugun, 0), "sure_sn"),
        Json("satir degil"),
        satir(bugun, "x"),
    }));
    const ist::Ozet o = ist::ozet(simdi);
    EXPECT_EQ(o.bugun_sn, 300);
    EXPECT_EQ(o.hafta_sn, 300);
}

// Sums saturate at the largest qint64 instead of wrapping. A length of 1e30 and one of 2^64 - 1
// have no 64-bit signed value, so those two rows do not count as sessions.
TEST_F(Gecmis, UcDegerlerTasmaz) {
    const double bugun = an(2026, 3, 4, 9, 0);
    const qint64 en_buyuk = std::numeric_limits<qint64>::max();
    Json adlar = Json::object();
    adlar["a"] = en_buyuk;
    gecmis_yaz(Json::array({
        satir(bugun, en_buyuk, true, en_buyuk, adlar),
        satir(bugun, en_buyuk, true, en_buyuk, adlar),
        satir(bugun, 1e30, true, 1),                      // cannot be a whole number: skipped
        satir(bugun, Json(18446744073709551615ull), true),  // beyond 64-bit signed: skipped
    }));
    const ist::Haftalik h = ist::haftalik(simdi);
    EXPECT_EQ(h.gunler[6].second, en_buyuk);
    EXPECT_EQ(h.toplam_sn, en_buyuk);
    EXPECT_EQ(h.engellenen, en_buyuk);
    EXPECT_EQ(h.oturum, 2);
    EXPECT_EQ(h.en_cok, (std::vector<std::pair<QString, qint64>>{{"a", en_buyuk}}));
    EXPECT_EQ(ist::ozet(simdi).hafta_sn, en_buyuk);
}

TEST_F(Gecmis, SimdiVerilmezseSaatOkunur) {
    // The fake clock stands where the instant would go; the calls below then take now from it.
    SahteSaat saat(an(2026, 3, 4, 18, 0));
    gecmis_yaz(Json::array({satir(an(2026, 3, 4, 7, 0), 700), satir(an(2026, 3, 3, 7, 0), 800)}));
    EXPECT_EQ(ist::ozet(saat).bugun_sn, 700);
    // 0.0 together with the clock still gives the clock's day: 700 s today and 800 s yesterday
    // make a streak of 2.
    EXPECT_EQ(ist::ozet(0.0, saat).seri_gun, 2);
    EXPECT_EQ(ist::haftalik(saat).gunler.back(), std::make_pair(QDate(2026, 3, 4), qint64{700}));
    // One day later today is 5 March with no rows. The streak stays 2 because a short today is
    // skipped.
    saat.ilerle(86400.0);
    EXPECT_EQ(ist::ozet(saat).bugun_sn, 0);
    EXPECT_EQ(ist::ozet(saat).seri_gun, 2);
    EXPECT_EQ(ist::haftalik(saat).gunler.back().first, QDate(2026, 3, 5));
}

// Readers treat a file they cannot use as an empty history instead of throwing.
TEST_F(Gecmis, BozukDosyaOkurlaraBosGorunur) {
    for (const QByteArray& icerik : {QByteArray("{bozuk"), QByteArray(R"({"oturumlar": {"a": 1}})"),
                                     QByteArray(R"({"diger": []})")}) {
        dosya_yaz(ay::GECMIS_DOSYASI(), icerik);
        EXPECT_EQ(ist::haftalik(simdi).oturum, 0);
        EXPECT_EQ(ist::ozet(simdi).hafta_sn, 0);
        // Reading never moves or changes the file.
        EXPECT_EQ(dosya_oku(ay::GECMIS_DOSYASI()), icerik);
    }
}

// --- Local days of many rows -----------------------------------------------------------

TEST(YerelTakvim, GunlerYerelSaatinGunleriyleAyni) {
    // The zone is read once for a whole pass: the days must still be those
    // Qt's local time gives, around the changes of summer time, before the
    // epoch, on fractions of a second and at the ends of the calendar.
    const char* bolgeler[] = {"UTC0", "<+03>-3", "CET-1CEST,M3.5.0,M10.5.0/3", "<-0930>9:30"};
    const double anlar[] = {0.0,           -0.5,          -86400.5,       1.7e9,         1.7e9 + 0.999,
                            1774742400.0,  1774746000.0,  1774749599.0,   1774749600.0,  1792882800.0,
                            1792886399.0,  1792886400.0,  1792889999.999, -62135596800.0, 253402300799.0};
    for (const char* bolge : bolgeler) {
        saat_dilimi(bolge);
        // Built after the zone is set, because the zone is read once when the calendar is made.
        const vesk::zaman::YerelTakvim takvim;
        for (double an_ : anlar) {
            // Qt's local conversion is the expected value for each instant.
            const QDateTime beklenen = vesk::zaman::yerel(an_);
            ASSERT_TRUE(beklenen.isValid()) << bolge << " " << an_;
            EXPECT_EQ(takvim.gun(an_), std::optional<QDate>(beklenen.date())) << bolge << " " << std::fixed << an_;
        }
        // NaN, infinity, -1e300 and the instant one second past the largest in anlar give no date.
        for (double disari : {std::nan(""), std::numeric_limits<double>::infinity(), -1e300, 253402300800.0}) {
            EXPECT_EQ(takvim.gun(disari), std::nullopt) << bolge << " " << disari;
        }
    }
    // Leaves the zone as the Gecmis fixture sets it.
    saat_dilimi("<+03>-3");
}

TEST_F(Gecmis, HerCagriSaatDilimineYenidenBakar) {
    // 22:30 UTC on 3 March is the 4th three hours east and the 3rd three
    // hours west; the reference noon is the 4th in both: a zone change
    // between two calls moves the row.
    const double gece = an(2026, 3, 4, 1, 30);
    gecmis_yaz(Json::array({satir(gece, 3600)}));
    EXPECT_EQ(gun_degerleri(ist::haftalik(simdi)), (std::vector<qint64>{0, 0, 0, 0, 0, 0, 3600}));
    EXPECT_EQ(ist::ozet(simdi).bugun_sn, 3600);
    // Three hours west of UTC the same row falls on 3 March, index 5, so today's total drops to 0.
    saat_dilimi("<-03>3");
    EXPECT_EQ(gun_degerleri(ist::haftalik(simdi)), (std::vector<qint64>{0, 0, 0, 0, 0, 3600, 0}));
    EXPECT_EQ(ist::ozet(simdi).bugun_sn, 0);
    // Restores the fixture's zone after the west-of-UTC check.
    saat_dilimi("<+03>-3");
}
