/*
 * Tests the profile store, which keeps named profiles as JSON objects under the "profiller" key of
 * the settings file. Each profile holds a "programlar" list and a "siteler" list. The tests check
 * several behaviours: the order in which names come back, that names are case-sensitive, and that
 * deletion works. They also check that non-object values edited into the file are tolerated and
 * dropped on the next write, that liste keeps only string entries, and that failed writes throw
 * DosyaHatasi.
 */
#include "vesk/profiller.h"

#include "destek/test_destek.h"
#include "vesk/ayarlar.h"

#include <QDir>
#include <QFileInfo>

using vesk::Json;
namespace ay = vesk::ayarlar;
namespace pr = vesk::profiller;
using namespace vesk::test;

namespace {

// Collects the names in the order hepsi() yields them, so a test can check ordering with a single
// QStringList comparison.
QStringList adlar() {
    QStringList sonuc;
    for (const auto& [ad, profil] : pr::hepsi()) sonuc.append(ad);
    return sonuc;
}

// Builds the stored form of a profile with programlar before siteler, the same member order the
// settings file is expected to hold.
Json profil(Json programlar, Json siteler) {
    Json p = Json::object();
    p["programlar"] = std::move(programlar);
    p["siteler"] = std::move(siteler);
    return p;
}

}  // namespace

// The tests below assume they start with no "profiller" key in the settings, as the first test
// checks.
class Profiller : public VeriDiziniTesti {};

TEST_F(Profiller, AnahtarYokkenProfilYok) {
    EXPECT_TRUE(pr::hepsi().empty());
    EXPECT_FALSE(pr::getir("Ders").has_value());
}

// Saving an existing name replaces its lists but keeps its place, so Ders stays first although it
// was saved last. New names go to the end, and lists are stored exactly as given, with order and
// repeats.
TEST_F(Profiller, YeniAdSonaDegisenYerindeKalir) {
    pr::kaydet("Ders", {"discord.exe"}, {"youtube.com"});
    pr::kaydet("Is", {"steam.exe"}, {});
    pr::kaydet("Gece", {}, {"x.com"});
    pr::kaydet("Ders", {"b.exe", "a.exe", "b.exe"}, {"z.com", "z.com"});  // replaced, repeats kept
    EXPECT_EQ(adlar(), (QStringList{"Ders", "Is", "Gece"}));
    EXPECT_EQ(pr::getir("Ders"), profil(Json::array({"b.exe", "a.exe", "b.exe"}), Json::array({"z.com", "z.com"})));
    EXPECT_EQ(pr::getir("Is"), profil(Json::array({"steam.exe"}), Json::array()));
    // The file holds both members of every profile, in this order.
    EXPECT_EQ(ay::ayarlari_oku()["profiller"]["Gece"].dump(), R"({"programlar":[],"siteler":["x.com"]})");
}

// Names are compared exactly, so "İş"/"iş" and "work"/"Work" are four separate profiles. A lookup
// of "WORK" finds none of them, and deleting "work" leaves "Work" alone.
TEST_F(Profiller, AdlarBuyukKucukHarfeDuyarli) {
    const QString buyuk = QString::fromUtf8("İş");
    const QString kucuk = QString::fromUtf8("iş");
    pr::kaydet(buyuk, {"a.exe"}, {});
    pr::kaydet(kucuk, {"b.exe"}, {});
    pr::kaydet("work", {}, {});
    pr::kaydet("Work", {}, {});
    EXPECT_EQ(adlar(), (QStringList{buyuk, kucuk, "work", "Work"}));
    EXPECT_EQ(pr::liste(*pr::getir(buyuk), "programlar"), QStringList{"a.exe"});
    EXPECT_EQ(pr::liste(*pr::getir(kucuk), "programlar"), QStringList{"b.exe"});
    EXPECT_FALSE(pr::getir("WORK").has_value());
    pr::sil("work");
    EXPECT_EQ(adlar(), (QStringList{buyuk, kucuk, "Work"}));
}

// Deleting an absent name changes nothing, and a deleted name saved again goes to the end rather
// than back to its old place.
TEST_F(Profiller, SilDigerleriniSirasiylaBirakir) {
    for (const char* ad : {"a", "b", "c"}) pr::kaydet(ad, {ad}, {});
    pr::sil("yok");
    EXPECT_EQ(adlar(), (QStringList{"a", "b", "c"}));
    pr::sil("b");
    EXPECT_EQ(adlar(), (QStringList{"a", "c"}));
    pr::kaydet("b", {}, {});
    EXPECT_EQ(adlar(), (QStringList{"a", "c", "b"}));
}

// Members that are not objects (an array, a string) are hidden from hepsi and getir, while an
// empty object still counts as a profile. Any write, even sil of an absent name, rewrites the key
// without the hidden members.
TEST_F(Profiller, NesneOlmayanUyelerGorunmezVeSonrakiYazmadaGider) {
    Json saklanan = Json::object();
    saklanan["dizi"] = Json::array({"a.exe"});
    saklanan["eksik"] = Json::object();  // a hand-edited profile without its lists
    saklanan["metin"] = "x";
    ay::ayar_yaz("profiller", saklanan);
    EXPECT_EQ(adlar(), QStringList{"eksik"});
    EXPECT_FALSE(pr::getir("dizi").has_value());
    EXPECT_EQ(pr::getir("eksik"), Json::object());
    pr::sil("yok");
    EXPECT_EQ(ay::ayarlari_oku()["profiller"], Json::parse(R"({"eksik": {}})"));
}

// When the whole "profiller" value is an array, string or null, no profiles are read, and the next
// kaydet replaces it with an object holding only the new profile.
TEST_F(Profiller, NesneOlmayanDegerYokSayilirVeDegistirilir) {
    for (const Json& deger : {Json::array({"a"}), Json("x"), Json(nullptr)}) {
        ay::ayar_yaz("profiller", deger);
        EXPECT_TRUE(pr::hepsi().empty()) << deger.dump();
        pr::kaydet("Yeni", {"a.exe"}, {});
        Json beklenen = Json::object();
        beklenen["Yeni"] = profil(Json::array({"a.exe"}), Json::array());
        EXPECT_EQ(ay::ayarlari_oku()["profiller"], beklenen) << deger.dump();
    }
}

// liste gives an empty list when the key is missing or not an array, or when the profile itself is
// not an object. Otherwise it keeps only the string entries: ["a.exe", 5, null, "b.exe"] gives
// a.exe, b.exe.
TEST_F(Profiller, ListeEksikVeBozukUyelerdeBos) {
    const struct {
        Json profil;
        QStringList programlar;
    } tablo[] = {
        {profil(Json::array({"a.exe", "b.exe"}), Json::array()), {"a.exe", "b.exe"}},
        {Json::object(), {}},
        {Json::parse(R"({"programlar": "a.exe"})"), {}},
        {Json::parse(R"({"programlar": ["a.exe", 5, null, "b.exe"]})"), {"a.exe", "b.exe"}},
        {Json::array({"a.exe"}), {}},
    };
    for (const auto& s : tablo) {
        EXPECT_EQ(pr::liste(s.profil, "programlar"), s.programlar) << s.profil.dump();
        EXPECT_TRUE(pr::liste(s.profil, "siteler").isEmpty()) << s.profil.dump();
    }
}

// A folder made at the settings file's path makes every write fail. kaydet throws DosyaHatasi, and
// so does sil, even for a name that is not there, and no profile becomes readable.
TEST_F(Profiller, YazilamayanAyarDosyasiHataVerir) {
    QDir().mkpath(ay::AYARLAR_DOSYASI());
    EXPECT_THROW(pr::kaydet("a", {}, {}), vesk::DosyaHatasi);
    EXPECT_THROW(pr::sil("a"), vesk::DosyaHatasi);
    EXPECT_TRUE(pr::hepsi().empty());
}
