/*
 * Tests the saved session: yeni builds a record from a duration and lists, writes it to the
 * session file and returns it, kaydet rewrites the file from a record, and yukle reads it back.
 * The exact bytes of the file are pinned down, as are the load outcomes for many malformed inputs:
 * a record, the file left alone, the file deleted because the session is over, or the file moved
 * aside to a ".bozuk" name, while the read-only mode of yukle only reads. Time left, focused
 * seconds, break allowance and Pomodoro phases are computed against a SahteSaat that the fixture
 * starts at T and tests move with duvar_ayarla or ilerle. Failing writes and deletes are provoked
 * by putting a non-empty folder where a file must go.
 */
#include "vesk/oturum.h"

#include "destek/dosya_bayragi.h"
#include "destek/test_destek.h"
#include "sahte/sahte_saat.h"
#include "vesk/ayarlar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <climits>
#include <functional>
#include <ostream>

// Readable QString values in failure messages.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using vesk::DosyaHatasi;
using vesk::oturum::Adlar;
using vesk::oturum::Kip;
using vesk::oturum::Oturum;
using vesk::test::SahteSaat;
namespace ay = vesk::ayarlar;
namespace ot = vesk::oturum;
using namespace vesk::test;

namespace {

// With this "now", a 1500 s session written by yeni shows bitis 1700001500.0 and baslangic
// 1700000000.0 in the file.
constexpr double T = 1700000000.0;  // the fixed "now" of most tests

// The path comes from the settings, so every test reads and writes the same place.
const QString& dosya() { return ay::OTURUM_DOSYASI(); }
// Where a malformed file is moved; when that name is taken, the next copy gets ".2" appended to
// it.
QString bozuk_dosya() { return ay::OTURUM_DOSYASI() + ".bozuk"; }
bool var_mi(const QString& yol) { return QFile::exists(yol); }

// Each test gets a clock at T; duvar_ayarla sets it to a given instant and ilerle moves it
// forward.
class OturumTesti : public VeriDiziniTesti {
protected:
    SahteSaat saat{T};
};

// Compares each saved field one by one, so a mismatch after a reload names the field.
void ayni_kayit(const Oturum& a, const Oturum& b) {
    EXPECT_EQ(a.bitis, b.bitis);
    EXPECT_EQ(a.programlar, b.programlar);
    EXPECT_EQ(a.siteler, b.siteler);
    EXPECT_EQ(a.zorlu, b.zorlu);
    EXPECT_EQ(a.kaynak, b.kaynak);
    EXPECT_EQ(a.mola_bitis, b.mola_bitis);
    EXPECT_EQ(a.kullanilan_mola, b.kullanilan_mola);
    EXPECT_EQ(a.pomodoro, b.pomodoro);
    EXPECT_EQ(a.adlar, b.adlar);
    EXPECT_EQ(a.izin_modu, b.izin_modu);
    EXPECT_EQ(a.baslangic, b.baslangic);
    EXPECT_EQ(a.engellenen, b.engellenen);
}

// A folder with something in it where a file should go: neither unlink nor
// rename can remove it, even for root.
void dolu_klasor(const QString& yol) { dosya_yaz(yol + "/engel", "x"); }

}  // namespace

// --- The file's exact form --------------------------------------------------------------

TEST_F(OturumTesti, YeniVarsayilanlarlaAltinDosya) {
    // yeni at T with 1500 s and all defaults also writes the file, whose bytes are checked exactly
    // below.
    ot::yeni(1500, {}, {}, false, {}, false, false, saat);
    // Lines end in CRLF with two-space indentation, the keys keep this fixed order, instants carry
    // a decimal part even when whole, empty lists and the empty map stay inline, and there is no
    // final newline.
    EXPECT_EQ(dosya_oku(dosya()),
              QByteArray("{\r\n"
                         "  \"bitis\": 1700001500.0,\r\n"
                         "  \"programlar\": [],\r\n"
                         "  \"siteler\": [],\r\n"
                         "  \"zorlu\": false,\r\n"
                         "  \"kaynak\": \"\",\r\n"
                         "  \"mola_bitis\": 0.0,\r\n"
                         "  \"kullanilan_mola\": 0,\r\n"
                         "  \"pomodoro\": false,\r\n"
                         "  \"adlar\": {},\r\n"
                         "  \"izin_modu\": false,\r\n"
                         "  \"baslangic\": 1700000000.0,\r\n"
                         "  \"engellenen\": 0\r\n"
                         "}"));
}

TEST_F(OturumTesti, DoluKayitAltinDosyaVeGeriYukleme) {
    // A quarter second past T shows fractional instants: bitis is T + 0.25 + 3000.5 =
    // 1700003000.75 and baslangic 1700000000.25.
    saat.duvar_ayarla(T + 0.25);
    // The program list loses its duplicate and comes out sorted, discord before steam; sites sort
    // by code point, so "youtube.com" (y, 0x79) precedes "çiçek.com" (ç, 0xE7).
    Oturum o = ot::yeni(3000.5, {"steam.exe", "discord.exe", "steam.exe"}, {"youtube.com", "çiçek.com"}, true,
                        "3|2024-05-06", true, true, saat);
    // The break starts ten seconds later and lasts 300 s: mola_bitis = T + 0.25 + 10 + 300 =
    // 1700000310.25, with one break used.
    saat.ilerle(10);
    ASSERT_TRUE(o.molaya_cik(saat));
    o.engellenen = 5;
    o.adlar = {{"discord.exe", 3}, {"şarkı.com", 2}};
    // The fields changed after the break reach the file only through this explicit save.
    o.kaydet();

    EXPECT_EQ(dosya_oku(dosya()),
              QByteArray("{\r\n"
                         "  \"bitis\": 1700003000.75,\r\n"
                         "  \"programlar\": [\r\n"
                         "    \"discord.exe\",\r\n"
                         "    \"steam.exe\"\r\n"
                         "  ],\r\n"
                         "  \"siteler\": [\r\n"
                         "    \"youtube.com\",\r\n"
                         "    \"çiçek.com\"\r\n"
                         "  ],\r\n"
                         "  \"zorlu\": true,\r\n"
                         "  \"kaynak\": \"3|2024-05-06\",\r\n"
                         "  \"mola_bitis\": 1700000310.25,\r\n"
                         "  \"kullanilan_mola\": 1,\r\n"
                         "  \"pomodoro\": true,\r\n"
                         "  \"adlar\": {\r\n"
                         "    \"discord.exe\": 3,\r\n"
                         "    \"şarkı.com\": 2\r\n"
                         "  },\r\n"
                         "  \"izin_modu\": true,\r\n"
                         "  \"baslangic\": 1700000000.25,\r\n"
                         "  \"engellenen\": 5\r\n"
                         "}"));

    // Reading back gives the same record field by field and leaves the file in place.
    const auto yuklenen = ot::yukle(saat);
    ASSERT_TRUE(yuklenen.has_value());
    ayni_kayit(*yuklenen, o);
    EXPECT_TRUE(var_mi(dosya()));
}

// The unknown key "fazla" is read past and not written back; the whole number bitis is written as
// 1700003600.0, and keys come out in the program's order, bitis first and engellenen last,
// whatever their order in the file.
TEST_F(OturumTesti, ElleEklenenAnahtarYoksayilirVeKaydetmedeSilinir) {
    dosya_yaz(dosya(), R"({"fazla": 1, "programlar": ["a"], "bitis": 1700003600, "engellenen": 2})");
    auto o = ot::yukle(saat);
    ASSERT_TRUE(o.has_value());
    o->kaydet();
    const QByteArray icerik = dosya_oku(dosya());
    EXPECT_FALSE(icerik.contains("fazla"));
    EXPECT_TRUE(icerik.startsWith("{\r\n  \"bitis\": 1700003600.0,\r\n  \"programlar\": [\r\n    \"a\"\r\n  ],"));
    EXPECT_TRUE(icerik.endsWith("\"engellenen\": 2\r\n}"));
}

// --- Creating a session -------------------------------------------------------------------

TEST_F(OturumTesti, YeniListeleriKodNoktasiSirasindaTeklestirir) {
    const QString ust_duzlem = QString::fromUcs4(U"\U0001F600.exe");  // a surrogate pair in UTF-16
    const QString genis_a = QString::fromUcs4(U"\uFF21.exe");          // U+FF21, above every surrogate
    // Sorting is by code point, not by UTF-16 unit: U+FF21 comes before U+1F600, although the
    // latter's first UTF-16 unit, 0xD83D, is below 0xFF21; upper case precedes lower ("A" 0x41,
    // "a" 0x61), and "z" (0x7A) precedes "ç" (0xE7) and "ş" (0x15F).
    const struct {
        const char* ad;
        QStringList girdi;
        QStringList beklenen;
    } tablo[] = {
        {"tekrar", {"b.exe", "a.exe", "b.exe"}, {"a.exe", "b.exe"}},
        {"buyuk_kucuk_ayri", {"a.exe", "A.exe", "a.exe"}, {"A.exe", "a.exe"}},
        {"ust_duzlem_sonra", {ust_duzlem, genis_a, "z.exe", ust_duzlem}, {"z.exe", genis_a, ust_duzlem}},
        {"turkce", {"şahin.exe", "zil.exe", "çay.exe"}, {"zil.exe", "çay.exe", "şahin.exe"}},
        {"bos", {}, {}},
    };
    for (const auto& satir : tablo) {
        SCOPED_TRACE(satir.ad);
        // The same input feeds both lists, so programs and sites are held to one rule.
        const Oturum o = ot::yeni(60, satir.girdi, satir.girdi, false, {}, false, false, saat);
        EXPECT_EQ(o.programlar, satir.beklenen);
        EXPECT_EQ(o.siteler, satir.beklenen);
        // The file keeps the sorted order, so a reload gives it back.
        const auto yuklenen = ot::yukle(saat);
        ASSERT_TRUE(yuklenen.has_value());
        EXPECT_EQ(yuklenen->programlar, satir.beklenen);
    }
}

TEST_F(OturumTesti, SifirSureliOturumHemenBiterVeSonrakiYuklemeSiler) {
    // A zero-length session ends the instant it starts: bitis equals now, which already counts as
    // over, with 0 s left.
    const Oturum o = ot::yeni(0, {"a.exe"}, {}, false, {}, false, false, saat);
    EXPECT_TRUE(o.bitti_mi(saat));
    EXPECT_EQ(o.kalan_sn(saat), 0.0);
    // yeni still writes the file; the next ordinary load deletes it as over rather than moving it
    // aside.
    EXPECT_TRUE(var_mi(dosya()));
    EXPECT_FALSE(ot::yukle(saat).has_value());
    EXPECT_FALSE(var_mi(dosya()));
    EXPECT_FALSE(var_mi(bozuk_dosya()));
}

TEST_F(OturumTesti, YeniEskiBozukDosyaninYerineYazar) {
    // A half-written file in the way does not stop yeni; it is replaced by a readable record.
    dosya_yaz(dosya(), "{ yarim");
    ot::yeni(600, {"a.exe"}, {}, false, {}, false, false, saat);
    EXPECT_TRUE(ot::yukle(saat).has_value());
}

TEST_F(OturumTesti, YazilamayincaYeniHataVerirVeDosyaOlusmaz) {
    ay::veri_dizinini_hazirla();
    dolu_klasor(dosya() + ".yeni");
    EXPECT_THROW(ot::yeni(600, {"a.exe"}, {}, false, {}, false, false, saat), DosyaHatasi);
    EXPECT_FALSE(var_mi(dosya()));
}

TEST_F(OturumTesti, KaydetHatasindaKayitVeEskiDosyaKorunur) {
    Oturum o = ot::yeni(600, {"a.exe"}, {}, false, {}, false, false, saat);
    const QByteArray once = dosya_oku(dosya());
    dolu_klasor(dosya() + ".yeni");
    o.engellenen = 7;
    EXPECT_THROW(o.kaydet(), DosyaHatasi);
    EXPECT_EQ(o.engellenen, 7);
    EXPECT_EQ(dosya_oku(dosya()), once);
}

// --- Time left ----------------------------------------------------------------------------------

TEST_F(OturumTesti, KalanSureSaatiIzler) {
    // Time left is bitis minus now, never below 0, and the session is over from bitis on; with the
    // clock set 600 s back, the 3600 s session has 4200 s left.
    const Oturum o = ot::yeni(3600, {}, {}, false, {}, false, false, saat);
    const struct {
        double kayma;
        double kalan;
        bool bitti;
    } tablo[] = {
        {0, 3600, false},      {3599.5, 0.5, false}, {3600, 0, true},
        {5000, 0, true},       {-600, 4200, false},  // the clock set back lengthens the session
    };
    for (const auto& satir : tablo) {
        saat.duvar_ayarla(T + satir.kayma);
        EXPECT_DOUBLE_EQ(o.kalan_sn(saat), satir.kalan) << satir.kayma;
        EXPECT_EQ(o.bitti_mi(saat), satir.bitti) << satir.kayma;
    }
}

// Focused seconds are whole, cut at the end and never negative.
TEST_F(OturumTesti, OdakSuresiTamSaniyedir) {
    // Built directly with an end 120 s after T; each row sets its own start and now.
    Oturum o(T + 120, {}, saat);
    const struct {
        double baslangic;  // after T
        double simdi;      // after T
        double odak;
    } tablo[] = {
        {1e-4, 300, 120},     // ran to its end: a hair under, given back
        {0.4, 120, 120},      // joined late, 119.6 s
        {0, 59.4, 59},        {0, 59.6, 60},
        {0, 0.5, 0},          {0, 2.5, 2},   {0, 3.5, 4},  // half to even
        {0, -30, 0},          // the clock set back before the start
    };
    // Focus is min(now, bitis) minus baslangic, rounded half to even and never negative: start 0.4
    // with now 120 gives 119.6, which rounds to 120; now 300 is cut at T + 120, so 120 - 0.0001
    // also rounds to 120.
    for (const auto& satir : tablo) {
        o.baslangic = T + satir.baslangic;
        saat.duvar_ayarla(T + satir.simdi);
        EXPECT_EQ(o.odak_sn(saat), satir.odak) << satir.baslangic << " " << satir.simdi;
    }
}

// --- Loading ----------------------------------------------------------------------------------

namespace {

// Each load row names one of these outcomes; the read-only test uses only whether a record comes
// back.
enum class Sonuc {
    Kayit,       // a record comes back, the file stays
    DosyaKalir,  // no record, the file is left as it is
    Silinir,     // no record, the file is deleted (session over)
    KenaraAlinir // no record, the file is moved to "oturum.json.bozuk"
};

// denetle, when given, runs extra checks on a returned record and is skipped otherwise.
struct YuklemeSatiri {
    const char* ad;
    QByteArray icerik;
    Sonuc sonuc;
    std::function<void(const Oturum&)> denetle = {};
};

// A session file one hour ahead of T with the given extra members.
QByteArray ileride(const QByteArray& ek = {}) {
    // bitis one hour after T and an empty program list are the two members every loadable row
    // needs; ek must start with its own comma.
    return QByteArray(R"({"bitis": 1700003600.0, "programlar": [])") + ek + "}";
}

// A session file whose end is the given instant.
QByteArray sayili(const char* ad, double bitis) {
    // The instant is printed with one decimal, which lets the limit rows give values such as T +
    // EN_UZUN_OTURUM_SN exactly.
    return "{\"" + QByteArray(ad) + "\": " + QByteArray::number(bitis, 'f', 1) + ", \"programlar\": []}";
}

// bitis and programlar must be present and not null, and programlar must be a list; integers are
// cut toward zero (2.9 gives 2, -2.9 gives -2), accept text with spaces and a plus sign, and read
// true as 1, while a fractional or doubly signed text, null, a list or anything outside the signed
// 64-bit range sends the file aside.
std::vector<YuklemeSatiri> yukleme_tablosu() {
    // Instants accept text with spaces, a plus sign, an exponent or a trailing dot; nan, inf,
    // overflow, hexadecimal and a decimal comma are refused, and "1e-400" reads as 0. An end more
    // than EN_UZUN_OTURUM_SN after now, or a start that far before the end, is refused; an end at
    // or before now, true counting as 1, deletes the file; "{}" leaves it with no record.
    return {
        {"yalniz_zorunlu_alanlar", ileride(), Sonuc::Kayit,
         [](const Oturum& o) {
             // With every optional member absent, each takes its default.
             EXPECT_EQ(o.bitis, 1700003600.0);
             // Loaded lists keep the file's order and duplicates; only yeni sorts and merges, as
             // the siteler row shows.
             EXPECT_TRUE(o.programlar.isEmpty());
             EXPECT_TRUE(o.siteler.isEmpty());
             EXPECT_FALSE(o.zorlu);
             // Absent gives an empty text, as null does; other values are turned to text, 7 as
             // "7", and list items likewise, an object as compact JSON.
             EXPECT_EQ(o.kaynak, "");
             EXPECT_EQ(o.mola_bitis, 0.0);
             EXPECT_EQ(o.kullanilan_mola, 0);
             EXPECT_FALSE(o.pomodoro);
             // Map values are read like the counters: "3" gives 3 and 1.5 gives 1, while a
             // non-numeric value, or a list or null for the map, sends the file aside.
             EXPECT_TRUE(o.adlar.empty());
             EXPECT_FALSE(o.izin_modu);
             // A missing start defaults to the clock's now, T.
             EXPECT_EQ(o.baslangic, T);
             EXPECT_EQ(o.engellenen, 0);
         }},
        {"programlar_yok", R"({"bitis": 1700003600.0})", Sonuc::KenaraAlinir},
        {"bitis_yok", R"({"programlar": []})", Sonuc::KenaraAlinir},
        {"bitis_null", R"({"bitis": null, "programlar": []})", Sonuc::KenaraAlinir},
        {"siteler_null", ileride(R"(, "siteler": null)"), Sonuc::KenaraAlinir},
        {"siteler_dosya_sirasinda", ileride(R"(, "siteler": ["z.com", "a.com", "z.com"])"), Sonuc::Kayit,
         [](const Oturum& o) { EXPECT_EQ(o.siteler, (QStringList{"z.com", "a.com", "z.com"})); }},
        // Integers
        {"mola_2_9", ileride(R"(, "kullanilan_mola": 2.9)"), Sonuc::Kayit,
         [](const Oturum& o) { EXPECT_EQ(o.kullanilan_mola, 2); }},
        {"mola_eksi_2_9", ileride(R"(, "kullanilan_mola": -2.9)"), Sonuc::Kayit,
         [](const Oturum& o) { EXPECT_EQ(o.kullanilan_mola, -2); }},
        {"mola_metin_2", ileride(R"(, "kullanilan_mola": "2")"), Sonuc::Kayit,
         [](const Oturum& o) { EXPECT_EQ(o.kullanilan_mola, 2); }},
        {"mola_metin_bosluk_arti", ileride(R"(, "kullanilan_mola": " +2 ")"), Sonuc::Kayit,
         [](const Oturum& o) { EXPECT_EQ(o.kullanilan_mola, 2); }},
        {"mola_true", ileride(R"(, "kullanilan_mola": true)"), Sonuc::Kayit,
         [](const Oturum& o) { EXPECT_EQ(o.kullanilan_mola, 1); }},
        {"mola_metin_2_5", ileride(R"(, "kullanilan_mola": "2.5")"), Sonuc::KenaraAlinir},
        {"mola_metin_arti_eksi", ileride(R"(, "kullanilan_mola": "+-2")"), Sonuc::KenaraAlinir},
        {"mola_null", ileride(R"(, "kullanilan_mola": null)"), Sonuc::KenaraAlinir},
        {"mola_dizi", ileride(R"(, "kullanilan_mola": [1])"), Sonuc::KenaraAlinir},
        {"mola_cok_buyuk_sayi", ileride(R"(, "kullanilan_mola": 1e19)"), Sonuc::KenaraAlinir},
        {"mola_cok_buyuk_metin", ileride(R"(, "kullanilan_mola": "9223372036854775808")"), Sonuc::KenaraAlinir},
        {"mola_isaretsiz_tasma", ileride(R"(, "kullanilan_mola": 18446744073709551615)"), Sonuc::KenaraAlinir},
        {"engellenen_en_buyuk", ileride(R"(, "engellenen": "9223372036854775807")"), Sonuc::Kayit,
         [](const Oturum& o) { EXPECT_EQ(o.engellenen, INT64_MAX); }},
        // Flags
        {"zorlu_metin_false", ileride(R"(, "zorlu": "false")"), Sonuc::Kayit,
         [](const Oturum& o) { EXPECT_TRUE(o.zorlu); }},
        {"zorlu_null", ileride(R"(, "zorlu": null)"), Sonuc::Kayit, [](const Oturum& o) { EXPECT_FALSE(o.zorlu); }},
        {"bayraklar_bos_degerler", ileride(R"(, "zorlu": "", "pomodoro": [], "izin_modu": 0.0)"), Sonuc::Kayit,
         [](const Oturum& o) {
             // Flags follow truthiness: an empty text, an empty list, 0.0 and null all read as
             // false.
             EXPECT_FALSE(o.zorlu);
             EXPECT_FALSE(o.pomodoro);
             EXPECT_FALSE(o.izin_modu);
         }},
        {"bayraklar_dolu_degerler", ileride(R"(, "zorlu": [0], "pomodoro": "0", "izin_modu": {"a": 0})"),
         Sonuc::Kayit,
         [](const Oturum& o) {
             // Any non-empty value reads as true, even [0], "0", an object, or the text "false".
             EXPECT_TRUE(o.zorlu);
             EXPECT_TRUE(o.pomodoro);
             EXPECT_TRUE(o.izin_modu);
         }},
        // Texts
        {"kaynak_null", ileride(R"(, "kaynak": null)"), Sonuc::Kayit, [](const Oturum& o) { EXPECT_EQ(o.kaynak, ""); }},
        {"kaynak_sayi", ileride(R"(, "kaynak": 7)"), Sonuc::Kayit, [](const Oturum& o) { EXPECT_EQ(o.kaynak, "7"); }},
        {"liste_ogeleri_metne", R"({"bitis": 1700003600.0, "programlar": [1, null, true, "a.exe", {"x": 1}]})",
         Sonuc::Kayit,
         [](const Oturum& o) { EXPECT_EQ(o.programlar, (QStringList{"1", "", "true", "a.exe", R"({"x":1})"})); }},
        {"programlar_metin", R"({"bitis": 1700003600.0, "programlar": "a.exe"})", Sonuc::KenaraAlinir},
        {"programlar_nesne", R"({"bitis": 1700003600.0, "programlar": {}})", Sonuc::KenaraAlinir},
        {"programlar_null", R"({"bitis": 1700003600.0, "programlar": null})", Sonuc::KenaraAlinir},
        // Numbers
        {"bitis_metin", R"({"bitis": " +1.7000036e9 ", "programlar": []})", Sonuc::Kayit,
         [](const Oturum& o) { EXPECT_EQ(o.bitis, 1700003600.0); }},
        {"bitis_metin_noktayla_biter", R"({"bitis": "1700003600.", "programlar": []})", Sonuc::Kayit,
         [](const Oturum& o) { EXPECT_EQ(o.bitis, 1700003600.0); }},
        {"bitis_metin_sayi_degil", R"({"bitis": "yarin", "programlar": []})", Sonuc::KenaraAlinir},
        {"bitis_metin_nan", R"({"bitis": "nan", "programlar": []})", Sonuc::KenaraAlinir},
        {"bitis_metin_sonsuz", R"({"bitis": "inf", "programlar": []})", Sonuc::KenaraAlinir},
        {"bitis_metin_tasma", R"({"bitis": "1e400", "programlar": []})", Sonuc::KenaraAlinir},
        {"bitis_metin_onaltilik", R"({"bitis": "0x7fffffff", "programlar": []})", Sonuc::KenaraAlinir},
        {"bitis_metin_virgul", R"({"bitis": "1700003600,5", "programlar": []})", Sonuc::KenaraAlinir},
        {"bitis_sayi_tasma", R"({"bitis": 1e400, "programlar": []})", Sonuc::KenaraAlinir},
        {"mola_bitis_kucuk_metin_sifir", ileride(R"(, "mola_bitis": "1e-400")"), Sonuc::Kayit,
         [](const Oturum& o) { EXPECT_EQ(o.mola_bitis, 0.0); }},
        {"mola_bitis_bitisten_sonra", ileride(R"(, "mola_bitis": 1700009999.5)"), Sonuc::Kayit,
         [](const Oturum& o) { EXPECT_EQ(o.mola_bitis, 1700009999.5); }},
        {"mola_bitis_null", ileride(R"(, "mola_bitis": null)"), Sonuc::KenaraAlinir},
        {"baslangic_metin", ileride(R"(, "baslangic": "1699999000")"), Sonuc::Kayit,
         [](const Oturum& o) { EXPECT_EQ(o.baslangic, 1699999000.0); }},
        {"baslangic_null", ileride(R"(, "baslangic": null)"), Sonuc::KenaraAlinir},
        // The map of names
        {"adlar_donusur", ileride(R"(, "adlar": {"b": 2, "a": "3", "c": 1.5})"), Sonuc::Kayit,
         [](const Oturum& o) { EXPECT_EQ(o.adlar, (Adlar{{"b", 2}, {"a", 3}, {"c", 1}})); }},
        {"adlar_deger_metin", ileride(R"(, "adlar": {"a": "x"})"), Sonuc::KenaraAlinir},
        {"adlar_dizi", ileride(R"(, "adlar": [])"), Sonuc::KenaraAlinir},
        {"adlar_null", ileride(R"(, "adlar": null)"), Sonuc::KenaraAlinir},
        // Ends the program could never have written
        {"bitis_cok_uzak", R"({"bitis": 1e308, "programlar": []})", Sonuc::KenaraAlinir},
        {"bitis_sinirda", sayili("bitis", T + ot::EN_UZUN_OTURUM_SN), Sonuc::Kayit},
        {"bitis_siniri_asar", sayili("bitis", T + ot::EN_UZUN_OTURUM_SN + 1), Sonuc::KenaraAlinir},
        {"baslangic_bitisten_cok_once", ileride(R"(, "baslangic": -1e308)"), Sonuc::KenaraAlinir},
        {"baslangic_bitisten_sinirda_once",
         ileride(", \"baslangic\": " + QByteArray::number(T + 3600 - ot::EN_UZUN_OTURUM_SN, 'f', 1)),
         Sonuc::Kayit},
        {"baslangic_bitisten_siniri_asan_once",
         ileride(", \"baslangic\": " + QByteArray::number(T + 3600 - ot::EN_UZUN_OTURUM_SN - 1, 'f', 1)),
         Sonuc::KenaraAlinir},
        // Over
        {"bitis_simdi", R"({"bitis": 1700000000.0, "programlar": []})", Sonuc::Silinir},
        {"bitis_gecmis", R"({"bitis": 1699999999.9, "programlar": ["a"]})", Sonuc::Silinir},
        {"bitis_true_yani_1", R"({"bitis": true, "programlar": []})", Sonuc::Silinir},
        // Nothing to read
        {"bos_nesne", "{}", Sonuc::DosyaKalir},
        {"gecersiz_json", "{\"bitis\": ", Sonuc::KenaraAlinir},
        {"bos_dosya", "", Sonuc::KenaraAlinir},
        {"nesne_degil", "[1, 2]", Sonuc::KenaraAlinir},
    };
}

}  // namespace

// Each row starts from an emptied data folder, so a file or copy from one row cannot affect the
// next.
TEST_F(OturumTesti, YuklemeTablosu) {
    for (const YuklemeSatiri& satir : yukleme_tablosu()) {
        SCOPED_TRACE(satir.ad);
        veri_dizinini_temizle();
        dosya_yaz(dosya(), satir.icerik);
        const auto o = ot::yukle(saat);
        EXPECT_EQ(o.has_value(), satir.sonuc == Sonuc::Kayit);
        switch (satir.sonuc) {
            case Sonuc::Kayit:
                // A returned record falls through to the kept-file checks: loading must neither
                // rewrite the file nor leave a copy.
                if (o && satir.denetle) satir.denetle(*o);
                [[fallthrough]];
            case Sonuc::DosyaKalir:
                EXPECT_EQ(dosya_oku(dosya()), satir.icerik);
                EXPECT_FALSE(var_mi(bozuk_dosya()));
                break;
            case Sonuc::Silinir:
                EXPECT_FALSE(var_mi(dosya()));
                EXPECT_FALSE(var_mi(bozuk_dosya()));
                break;
            case Sonuc::KenaraAlinir:
                EXPECT_FALSE(var_mi(dosya()));
                // The moved copy holds the original bytes.
                EXPECT_EQ(dosya_oku(bozuk_dosya()), satir.icerik);
                break;
        }
    }
}

// The same rows in read-only mode: the same records come back, but the file is never deleted or
// moved, even for rows whose session is over or malformed.
TEST_F(OturumTesti, SaltOkunurYuklemeDosyayaDokunmaz) {
    for (const YuklemeSatiri& satir : yukleme_tablosu()) {
        SCOPED_TRACE(satir.ad);
        veri_dizinini_temizle();
        dosya_yaz(dosya(), satir.icerik);
        const auto o = ot::yukle(Kip::SaltOkunur, saat);
        EXPECT_EQ(o.has_value(), satir.sonuc == Sonuc::Kayit);
        if (o && satir.denetle) satir.denetle(*o);
        EXPECT_EQ(dosya_oku(dosya()), satir.icerik);
        EXPECT_FALSE(var_mi(bozuk_dosya()));
    }
}

TEST_F(OturumTesti, GeriAlinanSaatteIzleyiciOturumuBirakmaz) {
    // An hour's session whose clock was then set three days back: its end
    // lies far ahead of now, but not of its start. The watcher keeps to it;
    // the application's next start takes it for a file it never wrote.
    const double bitis = T + 3 * 24 * 3600.0;
    // bitis is T + 259200 s, three days ahead, with baslangic one hour before it.
    const QByteArray icerik = "{\"bitis\": " + QByteArray::number(bitis, 'f', 1) +
                              ", \"programlar\": [], \"baslangic\": " + QByteArray::number(bitis - 3600, 'f', 1) +
                              ", \"zorlu\": true}";
    dosya_yaz(dosya(), icerik);
    const auto izleyicinin = ot::yukle(Kip::SaltOkunur, saat);
    ASSERT_TRUE(izleyicinin.has_value());
    EXPECT_TRUE(izleyicinin->zorlu);
    EXPECT_EQ(dosya_oku(dosya()), icerik);

    // Ordinary loading refuses the same bytes and moves them aside unchanged.
    EXPECT_FALSE(ot::yukle(saat).has_value());
    EXPECT_EQ(dosya_oku(bozuk_dosya()), icerik);
}

TEST_F(OturumTesti, DosyaYokkenYuklemeBosDoner) {
    // With no file both modes return nothing and create nothing.
    EXPECT_FALSE(ot::yukle(saat).has_value());
    EXPECT_FALSE(ot::yukle(Kip::SaltOkunur, saat).has_value());
    EXPECT_FALSE(var_mi(dosya()));
}

TEST_F(OturumTesti, OkunamayanDosyaOlduguGibiKalir) {
    // A folder stands where the file should be: loading returns nothing without throwing, leaves
    // the folder and makes no copy.
    dolu_klasor(dosya());
    EXPECT_FALSE(ot::yukle(saat).has_value());
    EXPECT_TRUE(QFileInfo(dosya()).isDir());
    EXPECT_FALSE(var_mi(bozuk_dosya()));
}

TEST_F(OturumTesti, BozukKopyaninYeriDoluysaBirSonrakiAdaTasinir) {
    // Something in the first copy's place is no reason to keep a broken
    // session file: it goes to the next free name.
    dosya_yaz(dosya(), "{ bozuk");
    dolu_klasor(bozuk_dosya());
    EXPECT_FALSE(ot::yukle(saat).has_value());
    EXPECT_FALSE(var_mi(dosya()));
    EXPECT_TRUE(QFileInfo(bozuk_dosya()).isDir());
    EXPECT_EQ(dosya_oku(bozuk_dosya() + ".2"), QByteArray("{ bozuk"));
}

TEST_F(OturumTesti, DahaEskiBozukKopyaKorunur) {
    dosya_yaz(bozuk_dosya(), "eski");
    dosya_yaz(dosya(), "yeni bozuk");
    EXPECT_FALSE(ot::yukle(saat).has_value());
    // The older copy keeps the first name; the new one takes ".2".
    EXPECT_EQ(dosya_oku(bozuk_dosya()), QByteArray("eski"));
    EXPECT_EQ(dosya_oku(bozuk_dosya() + ".2"), QByteArray("yeni bozuk"));
}

TEST_F(OturumTesti, GozcuOkurkenUygulamaninYeniOturumuSilinmez) {
    // The watcher still holds an old, expired view of the world; the
    // application has meanwhile written a fresh session.
    ot::yeni(60, {"a.exe"}, {}, true, {}, false, false, saat);
    saat.ilerle(120);
    // At T + 120 the 60 s session is over; read-only loading says so but leaves the file, so the
    // session yeni writes next is what the watcher then reads.
    EXPECT_FALSE(ot::yukle(Kip::SaltOkunur, saat).has_value());
    EXPECT_TRUE(var_mi(dosya()));
    ot::yeni(600, {"b.exe"}, {}, true, {}, false, false, saat);
    const auto o = ot::yukle(Kip::SaltOkunur, saat);
    ASSERT_TRUE(o.has_value());
    EXPECT_TRUE(o->zorlu);
    EXPECT_EQ(o->programlar, QStringList{"b.exe"});
}

// --- Deleting ----------------------------------------------------------------------------------

TEST_F(OturumTesti, Sil) {
    EXPECT_NO_THROW(ot::sil());  // no file is not an error
    ot::yeni(600, {}, {}, false, {}, false, false, saat);
    ot::sil();
    EXPECT_FALSE(var_mi(dosya()));
    // A non-empty folder in the file's place cannot be removed, and sil reports that with
    // DosyaHatasi.
    dolu_klasor(dosya());
    EXPECT_THROW(ot::sil(), DosyaHatasi);
}

TEST_F(OturumTesti, SilinemeyenDosyadakiOturumBirDahaYuklenmez) {
    // A folder that may not change keeps the file; a file that may only grow
    // cannot be emptied either. Both hold for root as well.
    const struct {
        const char* ad;
        bool klasor;    // the flag on the folder, else on the file
        int bayrak;
    } durumlar[] = {
        {"degismez_klasor", true, FS_IMMUTABLE_FL},
        {"yalniz_eklenen_dosya", false, FS_APPEND_FL},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        veri_dizinini_temizle();
        ot::yeni(600, {"a.exe"}, {}, true, {}, false, false, saat);
        // The flag goes on the data folder or on the file; where it cannot be set the test is
        // skipped.
        DosyaBayragi bayrak(d.klasor ? ay::VERI_DIZINI() : dosya(), d.bayrak);
        if (!bayrak.tamam()) GTEST_SKIP() << "the file system or the rights allow no inode flags here";
        // Proves the flag holds: the file cannot be unlinked.
        ASSERT_NE(::unlink(QFile::encodeName(dosya()).constData()), 0);

        // sil returns without throwing although the file stays.
        EXPECT_NO_THROW(ot::sil());
        EXPECT_TRUE(var_mi(dosya()));
        // Neither the watcher nor the next start finds the session again;
        // the start may fail to move the file aside, which start-up survives.
        EXPECT_FALSE(ot::yukle(Kip::SaltOkunur, saat).has_value());
        std::optional<Oturum> sonraki;
        try {
            sonraki = ot::yukle(saat);
        } catch (const DosyaHatasi&) {
        }
        EXPECT_FALSE(sonraki.has_value());
        if (d.klasor) {
            // With the folder unchangeable the file afterwards holds "{}", which the load table
            // treats as no record with the file left in place.
            EXPECT_EQ(dosya_oku(dosya()), QByteArray("{}"));
        }
    }
}

// --- Break allowance -------------------------------------------------------------------------

TEST_F(OturumTesti, MolaHakki) {
    // In these rows the allowance is one break plus one per whole hour since the start, minus
    // those used, never below 0: at 7199.999 s one hour has passed, giving 2; at 3 h with 5 used,
    // 1 + 3 - 5 = -1 becomes 0; a negative elapsed time counts as none.
    const struct {
        double gecen;
        std::int64_t kullanilan;
        int hak;
    } tablo[] = {
        {0, 0, 1},           {0, 1, 0},          {3599.9, 1, 0},      {3600, 1, 1},
        {7199.999, 0, 2},    {3 * 3600, 0, 4},   {3 * 3600, 5, 0},
        {-100, 0, 1},        {-100, 2, 0},  // clock set back before the start: no time has passed
    };
    // Ends five hours after T, so the session is running in every row.
    Oturum o(T + 5 * 3600, {}, saat);
    for (const auto& satir : tablo) {
        o.kullanilan_mola = satir.kullanilan;
        saat.duvar_ayarla(T + satir.gecen);
        EXPECT_EQ(o.mola_hakki(saat), satir.hak) << satir.gecen << " / " << satir.kullanilan;
    }
}

TEST_F(OturumTesti, MolayaCikmakMolaBaslatirVeKaydeder) {
    Oturum o = ot::yeni(2 * 3600, {"a.exe"}, {}, false, {}, false, false, saat);
    saat.ilerle(60);
    ASSERT_TRUE(o.molaya_cik(saat));
    // The break lasts 300 s from now: T + 60 + 300.
    EXPECT_EQ(o.mola_bitis, T + 60 + 300);
    EXPECT_EQ(o.kullanilan_mola, 1);
    EXPECT_TRUE(o.molada_mi(saat));
    EXPECT_EQ(o.mola_hakki(saat), 0);
    // molaya_cik already saved the break, as the reload shows.
    const auto yuklenen = ot::yukle(saat);
    ASSERT_TRUE(yuklenen.has_value());
    EXPECT_EQ(yuklenen->mola_bitis, T + 360);
    EXPECT_EQ(yuklenen->kullanilan_mola, 1);

    // A break not taken waits: after the next full hour another one is there.
    saat.duvar_ayarla(T + 3600);
    EXPECT_FALSE(o.molada_mi(saat));
    ASSERT_TRUE(o.molaya_cik(saat));
    EXPECT_EQ(o.kullanilan_mola, 2);
}

TEST_F(OturumTesti, MolaOturumSonunuGecmez) {
    Oturum o = ot::yeni(1000, {}, {}, false, {}, false, false, saat);
    saat.duvar_ayarla(T + 900);  // 100 s left
    // With 100 s left, the 300 s break is cut to the session end.
    ASSERT_TRUE(o.molaya_cik(saat));
    EXPECT_EQ(o.mola_bitis, o.bitis);
    saat.duvar_ayarla(o.bitis);
    // At bitis itself the break is over.
    EXPECT_FALSE(o.molada_mi(saat));
}

TEST_F(OturumTesti, ReddedilenMolaHicbirSeyiDegistirmez) {
    // Each row is one reason to refuse: a break still running (ends T + 200, now T + 100), the
    // Pomodoro break phase at 1600 s, a break already used within the first hour, and now equal to
    // the end.
    const struct {
        const char* ad;
        bool pomodoro;
        double mola_bitis_farki;  // relative to T; 0: no break taken
        std::int64_t kullanilan;
        double gecen;
    } tablo[] = {
        {"mola_suruyor", false, 200, 0, 100},
        {"pomodoro_mola_evresi", true, 0, 0, 1600},
        {"hak_yok", false, 0, 1, 100},
        {"oturum_bitti", false, 0, 0, 6900},
    };
    for (const auto& satir : tablo) {
        SCOPED_TRACE(satir.ad);
        saat.duvar_ayarla(T);
        Oturum o(T + 6900, {"a.exe"}, saat);
        o.pomodoro = satir.pomodoro;
        o.mola_bitis = satir.mola_bitis_farki == 0 ? 0.0 : T + satir.mola_bitis_farki;
        o.kullanilan_mola = satir.kullanilan;
        // A marker in the file shows whether anything was saved.
        dosya_yaz(dosya(), "dokunulmamali");
        saat.duvar_ayarla(T + satir.gecen);
        const double mola_bitis = o.mola_bitis;
        EXPECT_FALSE(o.molaya_cik(saat));
        EXPECT_EQ(o.mola_bitis, mola_bitis);
        EXPECT_EQ(o.kullanilan_mola, satir.kullanilan);
        EXPECT_EQ(dosya_oku(dosya()), QByteArray("dokunulmamali"));
    }
}

TEST_F(OturumTesti, MolaKaydedilemezseHataGecerAmaMolaBaslamistir) {
    Oturum o = ot::yeni(3600, {}, {}, false, {}, false, false, saat);
    const QByteArray once = dosya_oku(dosya());
    dolu_klasor(dosya() + ".yeni");
    // The break starts in memory before the save fails, so the exception reaches the caller with
    // the break under way and the old file untouched.
    EXPECT_THROW(o.molaya_cik(saat), DosyaHatasi);
    EXPECT_EQ(o.kullanilan_mola, 1);
    EXPECT_TRUE(o.molada_mi(saat));
    EXPECT_EQ(dosya_oku(dosya()), once);
}

// --- Break state ------------------------------------------------------------------------------

TEST_F(OturumTesti, MoladaMi) {
    // A break lasts while now is before mola_bitis; with pomodoro set, the break phase of each
    // 1800 s cycle, from 1500 s to 1800 s, counts too. The 6900 s session is 4 × 1800 - 300, so
    // its last cycle, from 5400 s, is all focus.
    Oturum o(T + 6900, {}, saat);
    o.mola_bitis = T + 300;
    const struct {
        bool pomodoro;
        double gecen;
        bool molada;
    } tablo[] = {
        {false, 299.999, true},  {false, 300, false},  // the instant mola_bitis is no longer a break
        {false, 1500, false},    {false, 1799, false},  // without Pomodoro the cycles play no part
        {true, 1000, false},     {true, 1500, true},   {true, 1799.5, true}, {true, 1800, false},
        {true, 6500, false},  // the last cycle has no break phase
    };
    for (const auto& satir : tablo) {
        o.pomodoro = satir.pomodoro;
        saat.duvar_ayarla(T + satir.gecen);
        EXPECT_EQ(o.molada_mi(saat), satir.molada) << satir.pomodoro << " @ " << satir.gecen;
    }
}

// --- Pomodoro cycles --------------------------------------------------------------------------

TEST_F(OturumTesti, PomodoroEvreleri) {
    // In these rows the cycle count is (length + 300) / 1800 rounded half to even, at least 1:
    // 6900 gives 4, 3000 gives 1.83 so 2, 60 gives 0.2 so 1. Each cycle is 1500 s of focus then
    // 300 s of break, and the cycle number follows elapsed time, clipped at 0 and capped at the
    // count.
    const struct {
        double uzunluk;
        double gecen;
        int no, toplam;
        bool molada;
        double evre_kalan, evre_uzunluk;
    } tablo[] = {
        // Four cycles: 4 x 1800 - 300 s.
        {6900, 0, 1, 4, false, 1500, 1500},
        {6900, 1499, 1, 4, false, 1, 1500},
        {6900, 1500, 1, 4, true, 300, 300},
        {6900, 1799, 1, 4, true, 1, 300},
        {6900, 1800, 2, 4, false, 1500, 1500},
        {6900, 5399.5, 3, 4, true, 0.5, 300},
        {6900, 5400, 4, 4, false, 1500, 1500},
        {6900, 6900, 4, 4, false, 0, 1500},
        {6900, 9999, 4, 4, false, 0, 1500},
        {6900, -100, 1, 4, false, 1500, 1500},  // clock set back before the start
        // One cycle: never a break phase, focus with nothing left after its end.
        {1500, 0, 1, 1, false, 1500, 1500},
        {1500, 1500, 1, 1, false, 0, 1500},
        {1500, 1700, 1, 1, false, 0, 1500},
        // The focus phase is capped by the session's time left.
        {3000, 1500, 1, 2, true, 300, 300},
        {3000, 1800, 2, 2, false, 1200, 1500},
        {60, 0, 1, 1, false, 60, 1500},
        // Halfway quotients round to even: 2.5 -> 2, 3.5 -> 4.
        {4200, 0, 1, 2, false, 1500, 1500},
        {6000, 0, 1, 4, false, 1500, 1500},
        {0, 0, 1, 1, false, 0, 1500},
    };
    for (const auto& satir : tablo) {
        // A fresh SahteSaat at T sets the start, since the fixture's clock has been moved by
        // earlier rows.
        Oturum o(T + satir.uzunluk, {}, SahteSaat(T));
        o.pomodoro = true;
        saat.duvar_ayarla(T + satir.gecen);
        // The binding takes the result's members in their declaration order.
        const auto [no, toplam, molada, evre_kalan, evre_uzunluk] = o.pomodoro_durumu(saat);
        const std::string iz = std::to_string(satir.uzunluk) + " @ " + std::to_string(satir.gecen);
        EXPECT_EQ(no, satir.no) << iz;
        EXPECT_EQ(toplam, satir.toplam) << iz;
        EXPECT_EQ(molada, satir.molada) << iz;
        // Time left in a focus phase is also capped by the session's time left: at 1800 s of 3000
        // s only 1200 s remain, though the phase is 1500 s long.
        EXPECT_DOUBLE_EQ(evre_kalan, satir.evre_kalan) << iz;
        EXPECT_DOUBLE_EQ(evre_uzunluk, satir.evre_uzunluk) << iz;
    }
}

TEST_F(OturumTesti, UcDegerlerdeSayilarTasmaz) {
    // Instants and counts at the edges of what a double and the counter can
    // hold (a file with such instants is malformed, but the arithmetic must
    // not overflow whatever the record holds).
    std::optional<Oturum> o = Oturum(1e308, {}, saat);
    o->baslangic = -1e308;
    o->kullanilan_mola = INT64_MIN;
    o->pomodoro = true;
    // bitis minus baslangic is 2e308, beyond the largest double, so the cycle count must saturate
    // at INT_MAX rather than overflow.
    const auto durum = o->pomodoro_durumu(saat);
    EXPECT_EQ(durum.toplam, INT_MAX);
    EXPECT_EQ(durum.no, INT_MAX);
    EXPECT_GE(durum.evre_kalan, 0.0);
    EXPECT_LE(durum.evre_kalan, 1500.0);
    // The allowance 1 + hours - INT64_MIN would overflow; it is capped at INT_MAX.
    EXPECT_EQ(o->mola_hakki(saat), INT_MAX);
    o->baslangic = T - 7200;
    o->kullanilan_mola = INT64_MAX;
    // With INT64_MAX used and two hours passed, the allowance is 0, not a wrapped value.
    EXPECT_EQ(o->mola_hakki(saat), 0);

    o->baslangic = 1e308;  // a start far in the future: no time has passed
    const auto ileri = o->pomodoro_durumu(saat);
    // Elapsed time clips to 0, and with bitis - baslangic = 0 the count is (0 + 300) / 1800, which
    // rounds to 0 and is raised to 1.
    EXPECT_EQ(ileri.no, 1);
    EXPECT_EQ(ileri.toplam, 1);
    EXPECT_FALSE(ileri.molada);
}
