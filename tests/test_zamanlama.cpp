/*
 * Tests the schedule module. It checks how "H:MM" time texts are parsed, how new entries get
 * random ids, the validity rule and the day-set reader, and storing the list through the settings
 * file. It also checks finding the occurrence active at a moment and the bounded skip list. Table
 * tests run each row through the function under test and stream the row's input, so a failure
 * names its case. Tests that touch settings use a fixture that gives each test its own data
 * directory and pins a fixed-offset zone, so every local time in a table maps to exactly one
 * instant. Occurrence keys are the entry id, a bar, and the ISO date the occurrence started on.
 */
#include "vesk/zamanlama.h"

#include "destek/test_destek.h"
#include "vesk/ayarlar.h"
#include "vesk/saat.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

using vesk::Json;
namespace ay = vesk::ayarlar;
namespace zm = vesk::zamanlama;
using namespace vesk::test;

namespace {

// The seconds default to zero, so most table rows give only the hour and minute.
QDateTime yerel(int yil, int ay_no, int gun, int saat, int dakika, int saniye = 0) {
    return QDateTime(QDate(yil, ay_no, gun), QTime(saat, dakika, saniye));
}

// Members are added in the same order as in entries from zm::yeni, so whole objects can be
// compared. gunler is taken as any JSON value, so rows can pass strings, numbers or null to reach
// the invalid branches.
Json giris(const char* id, Json gunler, const char* bas, const char* bit) {
    Json z = Json::object();
    z["id"] = id;
    z["gunler"] = std::move(gunler);
    z["baslangic"] = bas;
    z["bitis"] = bit;
    z["zorlu"] = false;
    z["profil"] = "";
    return z;
}

}  // namespace

class Zamanlama : public VeriDiziniTesti {
protected:
    void SetUp() override {
        VeriDiziniTesti::SetUp();
        // "<+03>-3" is a POSIX TZ string for a constant UTC+3 with no daylight saving, so no table
        // time falls into a skipped or repeated hour.
        saat_dilimi("<+03>-3");
    }
};

// --- Time texts ----------------------------------------------------------------------

TEST(SaatMetni, Tablo) {
    const struct {
        const char* metin;
        int saat, dakika;  // -1: not a time
    } tablo[] = {
        {"09:05", 9, 5},  {" 9:05", 9, 5},  {"9:5", 9, 5},   {"09:5", 9, 5},    {"00:00", 0, 0},
        {"23:59", 23, 59}, {"0:0", 0, 0},
        {"24:00", -1, -1}, {"09:60", -1, -1}, {"09:00 ", -1, -1}, {" 09:00", -1, -1}, {"  9:00", -1, -1},
        {"9", -1, -1},     {"09:", -1, -1},   {":30", -1, -1},    {"09:00:00", -1, -1}, {"9 :00", -1, -1},
        {"09: 5", -1, -1}, {"+9:05", -1, -1}, {"099:00", -1, -1}, {"", -1, -1},       {"ab:cd", -1, -1},
        {"\xD9\xA9:05", -1, -1},  // Arabic-Indic nine is not one of our digits
    };
    // Rows marked -1 must throw std::invalid_argument. The table shows that one leading space and
    // single-digit hours or minutes are accepted, while trailing spaces, two leading spaces,
    // seconds, a sign or a third hour digit are rejected.
    for (const auto& s : tablo) {
        const QString metin = QString::fromUtf8(s.metin);
        if (s.saat < 0) {
            EXPECT_THROW(zm::_saat(metin), std::invalid_argument) << '"' << s.metin << '"';
        } else {
            EXPECT_EQ(zm::_saat(metin), QTime(s.saat, s.dakika)) << '"' << s.metin << '"';
        }
    }
}

// --- New entries -------------------------------------------------------------------------

TEST(YeniZamanlama, UyeleriVeRastgeleKimlik) {
    // The day list {4, 0, 4} comes back as [0, 4], sorted with the duplicate removed.
    const Json z = zm::yeni({4, 0, 4}, "23:00", "07:00", true, QString::fromUtf8("Gece İşi"));
    std::vector<std::string> uyeler;
    for (auto it = z.begin(); it != z.end(); ++it) uyeler.push_back(it.key());
    // The expected order is not alphabetical, so this also checks that the Json type keeps
    // insertion order.
    EXPECT_EQ(uyeler, (std::vector<std::string>{"id", "gunler", "baslangic", "bitis", "zorlu", "profil"}));
    EXPECT_EQ(z["gunler"], Json::array({0, 4}));
    EXPECT_EQ(z["baslangic"], "23:00");
    EXPECT_EQ(z["bitis"], "07:00");
    EXPECT_EQ(z["zorlu"], true);
    EXPECT_EQ(z["profil"], "Gece İşi");
    EXPECT_EQ(zm::yeni({0}, "a", "a", false)["profil"], "");  // nothing is checked here

    // Eight lower-case hex digits, drawn anew each time.
    const QRegularExpression desen(QStringLiteral("^[0-9a-f]{8}$"));
    QSet<QString> kimlikler;
    // The ids carry 32 random bits, so a collision among 64 draws is very unlikely. Requiring more
    // than 60 distinct ids allows for chance but catches a fixed or barely varying generator.
    for (int i = 0; i < 64; ++i) {
        const QString id = vesk::metin(zm::yeni({1}, "09:00", "10:00", false)["id"].get<std::string>());
        EXPECT_TRUE(desen.match(id).hasMatch()) << id.toStdString();
        kimlikler.insert(id);
    }
    EXPECT_GT(kimlikler.size(), 60);
}

// --- Validity and the stored list -------------------------------------------------------------

TEST(GunKumesi, Tablo) {
    using Kume = std::array<bool, 7>;
    // Index 0 is Monday and index 2 is Wednesday, matching the weekday numbering used by the
    // occurrence tests below.
    const Kume pzt_car{true, false, true, false, false, false, false};
    const struct {
        Json z;
        std::optional<Kume> beklenen;
    } durumlar[] = {
        {giris("a", {2, 0}, "09:00", "10:00"), pzt_car},
        {giris("a", {0, 2, 2, 0}, "09:00", "10:00"), pzt_car},
        {giris("a", {0, 2, 7, -1, 2.5, "3", true, nullptr}, "09:00", "10:00"), pzt_car},
        {giris("a", {0.0, 2.0}, "09:00", "10:00"), pzt_car},
        {giris("a", Json::array(), "09:00", "10:00"), Kume{}},
        {giris("a", "0,2", "09:00", "10:00"), std::nullopt},
        {Json::object(), std::nullopt},
        {Json::array({0, 2}), std::nullopt},
    };
    // Duplicates collapse. Out-of-range, fractional, string, bool and null elements are dropped,
    // while 0.0 and 2.0 count as whole days. An empty array gives an all-false set rather than
    // nullopt. A non-array gunler, or a value that is not an object, gives nullopt.
    for (const auto& d : durumlar) EXPECT_EQ(zm::gun_kumesi(d.z), d.beklenen) << d.z.dump();
}

// Start and end are compared as texts, not as times. So "9:00" to "09:00" passes and means a full
// 24 hours, while identical texts are rejected.
TEST(GecerliZamanlama, Tablo) {
    const Json iyi = giris("0a1b2c3d", Json::array({0}), "09:00", "12:00");
    // ile copies the valid entry and replaces one member; eksik copies it and removes one member.
    // Each row therefore differs from the valid entry in exactly one place.
    auto ile = [&](const char* uye, Json deger) {
        Json z = iyi;
        z[uye] = std::move(deger);
        return z;
    };
    auto eksik = [&](const char* uye) {
        Json z = iyi;
        z.erase(uye);
        return z;
    };
    const struct {
        Json z;
        bool gecerli;
    } tablo[] = {
        {iyi, true},
        {ile("bitis", "07:00"), true},           // overnight
        {ile("bitis", "9:00"), true},            // same time, other text: 24 hours
        {ile("bitis", "09:00"), false},          // same text
        {ile("gunler", Json::array()), false},
        {ile("gunler", ""), false},
        {ile("gunler", 0), false},
        {ile("gunler", false), false},
        {ile("gunler", nullptr), false},
        {ile("gunler", "pzt"), true},            // the type is not examined
        {ile("gunler", Json::array({9})), true},
        {eksik("gunler"), false},
        {eksik("baslangic"), false},
        {eksik("bitis"), false},
        {ile("baslangic", 900), false},          // not a text
        {ile("baslangic", "24:00"), false},
        {ile("bitis", "12:00 "), false},
        {eksik("id"), true},                     // id, zorlu and profil are not examined
        {ile("zorlu", "evet"), true},
        {Json::array({1}), false},
        {Json("09:00"), false},
    };
    for (const auto& s : tablo) {
        EXPECT_EQ(zm::_gecerli(s.z), s.gecerli) << s.z.dump();
    }
}

// Neither a missing key nor a value of the wrong shape is an error. An object where a list belongs
// and a plain string where the skip list belongs both read as empty.
TEST_F(Zamanlama, AnahtarYokkenListelerBos) {
    EXPECT_TRUE(zm::hepsi().empty());
    EXPECT_TRUE(zm::atlananlar().isEmpty());
    ay::ayar_yaz("zamanlamalar", Json::object());
    ay::ayar_yaz("zamanlama_atlanan", "a|2026-03-02");
    EXPECT_TRUE(zm::hepsi().empty());
    EXPECT_TRUE(zm::atlananlar().isEmpty());
}

// Of eight stored items, five are dropped: a plain string, an entry without a start, a "24:00"
// start, empty days, and identical start and end texts. The survivors keep their stored order.
TEST_F(Zamanlama, HepsiGecersizleriAtarSirayiKorur) {
    Json fazla = giris("bbbbbbbb", Json::array({6, 6, 1}), "9:5", "22:00");
    fazla["not"] = "elle eklendi";
    Json baslangicsiz = giris("x", Json::array({0}), "09:00", "10:00");
    baslangicsiz.erase("baslangic");
    const Json saklanan = Json::array({
        giris("aaaaaaaa", Json::array({0, 1}), "09:00", "12:00"),
        "metin",
        baslangicsiz,
        giris("x", Json::array({0}), "24:00", "10:00"),
        fazla,
        giris("x", Json::array(), "09:00", "10:00"),
        giris("x", Json::array({0}), "10:00", "10:00"),
        giris("cccccccc", Json::array({2}), "23:00", "07:00"),
    });
    ay::ayar_yaz("zamanlamalar", saklanan);
    const std::vector<Json> liste = zm::hepsi();
    ASSERT_EQ(liste.size(), 3u);
    EXPECT_EQ(liste[0], saklanan[0]);
    EXPECT_EQ(liste[1], fazla);  // members neither normalised nor removed
    EXPECT_EQ(liste[2], saklanan[7]);
    // Reading leaves the stored value as it was.
    EXPECT_EQ(ay::ayarlari_oku()["zamanlamalar"], saklanan);
}

// kaydet writes entries without validating them; the second entry has empty days and unparsable
// times and is still stored as given. It replaces the old list and leaves other keys such as "dil"
// untouched.
TEST_F(Zamanlama, KaydetListeyiOlduguGibiYazar) {
    ay::ayar_yaz("dil", "tr");
    ay::ayar_yaz("zamanlamalar", Json::array({giris("eski0000", Json::array({0}), "09:00", "10:00")}));
    const std::vector<Json> yeni_liste{giris("b", Json::array({3}), "08:00", "09:00"),
                                       giris("a", Json::array(), "x", "y")};
    zm::kaydet(yeni_liste);
    const Json ayarlar = ay::ayarlari_oku();
    EXPECT_EQ(ayarlar["zamanlamalar"], Json(yeni_liste));
    EXPECT_EQ(ayarlar["dil"], "tr");
    // An empty vector stores an empty array rather than removing the key.
    zm::kaydet({});
    EXPECT_EQ(ay::ayarlari_oku()["zamanlamalar"], Json::array());
}

// --- Active occurrence ------------------------------------------------------------------------

TEST_F(Zamanlama, AktifAralikTablosu) {
    // 2 March 2026 is a Monday.
    const Json hafta_ici = giris("0a1b2c3d", Json::array({0, 1, 2, 3, 4}), "09:00", "12:00");
    const Json pazartesi_gecesi = giris("9e8f7a6b", Json::array({0}), "23:00", "07:00");
    const Json gece_yarisina = giris("22002200", Json::array({0, 1, 2, 3, 4, 5, 6}), "22:00", "00:00");
    const Json tam_gun = giris("24242424", Json::array({2}), "9:00", "09:00");  // Wednesdays only
    // Each row gives a moment and either the expected key and end, or no match. Occurrences are
    // half-open: the start moment matches and the end moment does not. An overnight occurrence
    // keeps the date of the day it started, and it starts only on listed days, so the Monday-only
    // night entry does not match on Tuesday night. An end of "00:00" after a 22:00 start means the
    // following midnight.
    const struct {
        const char* ne;
        Json z;
        QDateTime simdi;
        const char* anahtar;  // nullptr: none
        QDateTime bitis;
    } tablo[] = {
        {"weekday start", hafta_ici, yerel(2026, 3, 2, 9, 0), "0a1b2c3d|2026-03-02", yerel(2026, 3, 2, 12, 0)},
        {"weekday last second", hafta_ici, yerel(2026, 3, 6, 11, 59, 59), "0a1b2c3d|2026-03-06", yerel(2026, 3, 6, 12, 0)},
        {"weekday end", hafta_ici, yerel(2026, 3, 2, 12, 0), nullptr, {}},
        {"weekday before", hafta_ici, yerel(2026, 3, 2, 8, 59, 59), nullptr, {}},
        {"Saturday", hafta_ici, yerel(2026, 3, 7, 10, 0), nullptr, {}},
        {"Monday night", pazartesi_gecesi, yerel(2026, 3, 2, 23, 30), "9e8f7a6b|2026-03-02", yerel(2026, 3, 3, 7, 0)},
        {"after midnight", pazartesi_gecesi, yerel(2026, 3, 3, 3, 0), "9e8f7a6b|2026-03-02", yerel(2026, 3, 3, 7, 0)},
        {"Monday early", pazartesi_gecesi, yerel(2026, 3, 2, 3, 0), nullptr, {}},
        {"Tuesday end", pazartesi_gecesi, yerel(2026, 3, 3, 7, 0), nullptr, {}},
        {"Tuesday night", pazartesi_gecesi, yerel(2026, 3, 3, 23, 30), nullptr, {}},
        {"to midnight", gece_yarisina, yerel(2026, 3, 4, 22, 0), "22002200|2026-03-04", yerel(2026, 3, 5, 0, 0)},
        {"to midnight late", gece_yarisina, yerel(2026, 3, 4, 23, 59, 59), "22002200|2026-03-04", yerel(2026, 3, 5, 0, 0)},
        {"midnight", gece_yarisina, yerel(2026, 3, 5, 0, 0), nullptr, {}},
        {"24 hours start", tam_gun, yerel(2026, 3, 4, 9, 0), "24242424|2026-03-04", yerel(2026, 3, 5, 9, 0)},
        {"24 hours next day", tam_gun, yerel(2026, 3, 5, 8, 59, 59), "24242424|2026-03-04", yerel(2026, 3, 5, 9, 0)},
        {"24 hours over", tam_gun, yerel(2026, 3, 5, 9, 0), nullptr, {}},
        {"24 hours before", tam_gun, yerel(2026, 3, 4, 8, 59), nullptr, {}},
    };
    // Each row passes a one-entry list, so only this entry's timing decides the result.
    for (const auto& s : tablo) {
        const auto sonuc = zm::aktif_aralik({s.z}, s.simdi);
        if (s.anahtar == nullptr) {
            EXPECT_FALSE(sonuc.has_value()) << s.ne;
            continue;
        }
        ASSERT_TRUE(sonuc.has_value()) << s.ne;
        EXPECT_EQ(sonuc->anahtar, s.anahtar) << s.ne;
        EXPECT_EQ(sonuc->bitis, s.bitis) << s.ne;
        // The result carries the matched entry itself, so callers can read its other members.
        EXPECT_EQ(sonuc->zamanlama, s.z) << s.ne;
    }
}

// On the night the clocks go forward, an end inside the skipped hour is the
// first instant after it: a valid time, not one that no clock shows.
TEST_F(Zamanlama, IleriAlinanSaatteBitisAtlanandanSonrakiIlkAndir) {
    // 29 March 2026 is a Sunday; at 02:00 the clocks go to 03:00.
    const Json gece = giris("0dd0dd0d", Json::array({6}), "01:00", "02:30");
    // This entry's end of 02:00 is the first instant of the skipped hour; gece's end of 02:30 lies
    // inside it.
    const Json tam_bosluk = giris("0ee0ee0e", Json::array({6}), "00:30", "02:00");
    // The same rule is given once as a POSIX TZ rule string and once as a tz database name, and
    // both must give the same result.
    for (const char* tz : {"CET-1CEST,M3.5.0,M10.5.0/3", "Europe/Berlin"}) {
        SCOPED_TRACE(tz);
        saat_dilimi(tz);
        for (const Json& z : {gece, tam_bosluk}) {
            // Both moments fall before the gap: one at the occurrence start and one at the last
            // second before the clocks jump.
            for (const QDateTime& simdi : {yerel(2026, 3, 29, 1, 0), yerel(2026, 3, 29, 1, 59, 59)}) {
                const auto sonuc = zm::aktif_aralik({z}, simdi);
                ASSERT_TRUE(sonuc.has_value()) << simdi.toString(Qt::ISODate).toStdString();
                EXPECT_TRUE(sonuc->bitis.isValid());
                EXPECT_EQ(sonuc->bitis.toString(QStringLiteral("HH:mm")), QStringLiteral("03:00"));
                // 01:00 UTC, one second after 01:59:59 CET.
                EXPECT_EQ(vesk::zaman::epoch(sonuc->bitis), 1774746000.0);
            }
            // Once the clocks show 03:00 the occurrence is over.
            EXPECT_FALSE(zm::aktif_aralik({z}, yerel(2026, 3, 29, 3, 0)).has_value());
        }
        // An ordinary Sunday: the end as written.
        const auto sonuc = zm::aktif_aralik({gece}, yerel(2026, 3, 22, 1, 30));
        ASSERT_TRUE(sonuc.has_value());
        EXPECT_EQ(sonuc->bitis, yerel(2026, 3, 22, 2, 30));
    }
    // Restores the fixture's fixed zone, so code running later in this process does not see the
    // clock-change zone.
    saat_dilimi("<+03>-3");
}

// Entries that cannot form a key are skipped rather than matched: no id, a numeric id, days given
// as text, or an entry that is not an object. The remaining entries are checked in list order and
// the first match wins.
TEST_F(Zamanlama, ListedeIlkUyanKazanirDegerlendirilemeyenAtlanir) {
    Json kimliksiz = giris("", Json::array({0}), "08:00", "18:00");
    kimliksiz.erase("id");
    const Json gunler_metin = giris("11111111", "0123456", "08:00", "18:00");
    const Json sayisal_kimlik = [] {
        Json z = giris("", Json::array({0}), "08:00", "18:00");
        z["id"] = 42;
        return z;
    }();
    const Json ilk = giris("aaaaaaaa", Json::array({0}), "09:00", "11:00");
    const Json ikinci = giris("bbbbbbbb", Json::array({0, 1}), "08:00", "12:00");
    // A hand-edited entry passes the validity rule but cannot make a key.
    ASSERT_TRUE(zm::_gecerli(kimliksiz));
    ASSERT_TRUE(zm::_gecerli(gunler_metin));

    const std::vector<Json> liste{kimliksiz, gunler_metin, sayisal_kimlik, "metin", ilk, ikinci};
    // At 10:00 both ilk and ikinci cover the moment; ilk comes first, so its key is returned.
    auto sonuc = zm::aktif_aralik(liste, yerel(2026, 3, 2, 10, 0));
    ASSERT_TRUE(sonuc.has_value());
    EXPECT_EQ(sonuc->anahtar, "aaaaaaaa|2026-03-02");
    // At 11:30 ilk has ended at 11:00, so ikinci is found, with its own end of 12:00.
    sonuc = zm::aktif_aralik(liste, yerel(2026, 3, 2, 11, 30));
    ASSERT_TRUE(sonuc.has_value());
    EXPECT_EQ(sonuc->anahtar, "bbbbbbbb|2026-03-02");
    EXPECT_EQ(sonuc->bitis, yerel(2026, 3, 2, 12, 0));
    EXPECT_FALSE(zm::aktif_aralik(liste, yerel(2026, 3, 2, 13, 0)).has_value());
    // An empty list and an invalid QDateTime both give no result instead of throwing.
    EXPECT_FALSE(zm::aktif_aralik({}, yerel(2026, 3, 2, 10, 0)).has_value());
    EXPECT_FALSE(zm::aktif_aralik(liste, QDateTime()).has_value());
}

TEST_F(Zamanlama, KaydedilenGirisBulunur) {
    // The round trip the main window makes: a new entry, stored, read back.
    const Json z = zm::yeni({3}, "07:30", "08:15", false, "Ders");
    zm::kaydet({z});
    // Day 3 is Thursday, and 08:00 falls inside 07:30 to 08:15. The entry is found through hepsi,
    // so the round trip through the settings file is covered.
    const auto sonuc = zm::aktif_aralik(zm::hepsi(), yerel(2026, 3, 5, 8, 0));  // a Thursday
    ASSERT_TRUE(sonuc.has_value());
    EXPECT_EQ(sonuc->anahtar, vesk::metin(z["id"].get<std::string>()) + "|2026-03-05");
    EXPECT_EQ(sonuc->zamanlama, z);
}

// --- Skip list ---------------------------------------------------------------------------

TEST_F(Zamanlama, AtlaAnahtariSonaTasir) {
    // The stored list mixes in a number and a null. Reading keeps only the strings, in their
    // stored order.
    ay::ayar_yaz("zamanlama_atlanan", Json::array({"a|2026-03-01", 7, "b|2026-03-02", nullptr, "c|2026-03-03"}));
    EXPECT_EQ(zm::atlananlar(), (QStringList{"a|2026-03-01", "b|2026-03-02", "c|2026-03-03"}));
    // Skipping a key that is already listed moves it to the end instead of adding a second copy.
    zm::atla("a|2026-03-01");
    EXPECT_EQ(ay::ayarlari_oku()["zamanlama_atlanan"], Json::array({"b|2026-03-02", "c|2026-03-03", "a|2026-03-01"}));
    zm::atla("d|2026-03-04");
    EXPECT_EQ(zm::atlananlar(), (QStringList{"b|2026-03-02", "c|2026-03-03", "a|2026-03-01", "d|2026-03-04"}));
}

// Each key is i written as eight lower-case hex digits, so all 51 keys differ.
TEST_F(Zamanlama, AtlananlarElliyeKesilir) {
    QStringList beklenen;
    for (int i = 0; i < 51; ++i) {
        const QString anahtar = QStringLiteral("%1|2026-01-01").arg(i, 8, 16, QLatin1Char('0'));
        zm::atla(anahtar);
        beklenen.append(anahtar);
    }
    // The 51st skip pushes the oldest key out, so the list is capped at ATLANAN_EN_FAZLA entries
    // with the newest kept.
    beklenen.removeFirst();
    EXPECT_EQ(zm::atlananlar(), beklenen);
    // A key already there moves to the end without growing the list.
    zm::atla(beklenen[10]);
    EXPECT_EQ(zm::atlananlar().size(), zm::ATLANAN_EN_FAZLA);
    EXPECT_EQ(zm::atlananlar().last(), beklenen[10]);
    EXPECT_EQ(zm::atlananlar().count(beklenen[10]), 1);
}

// A directory created at the settings file path makes every write fail. Both writers throw
// DosyaHatasi, while both readers return empty lists instead of throwing. The directory is still
// there afterwards, so a failed write leaves the path as it found it.
TEST_F(Zamanlama, YazilamayanAyarDosyasiHataVerir) {
    QDir().mkpath(ay::AYARLAR_DOSYASI());
    EXPECT_THROW(zm::atla("a|2026-03-01"), vesk::DosyaHatasi);
    EXPECT_THROW(zm::kaydet({}), vesk::DosyaHatasi);
    EXPECT_TRUE(zm::hepsi().empty());
    EXPECT_TRUE(zm::atlananlar().isEmpty());
    EXPECT_TRUE(QFileInfo(ay::AYARLAR_DOSYASI()).isDir());
}
