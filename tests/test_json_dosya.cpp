/*
 * Tests the JSON file layer. bicimle writes a fixed text layout, and coz and oku read leniently
 * into an Okuma: any durum other than Tamam comes with an empty object. yaz writes through a
 * ".yeni" file beside the target, and kenara_al and yazmak_icin_oku move a broken file to numbered
 * ".bozuk" copies. The later tests feed hostile input: nesting around the depth limit EN_DERIN, a
 * pipe, and a link to a device. Those reads run on a helper thread under a time limit, so a read
 * that blocks fails the test instead of hanging it.
 */
#include "vesk/json_dosya.h"

#include "destek/test_destek.h"
#include "vesk/ayarlar.h"
#include "vesk/istatistik.h"
#include "vesk/oturum.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <functional>
#include <future>
#include <limits>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using vesk::Json;
namespace jd = vesk::json_dosya;
using namespace vesk::test;

namespace {

// The path is built from VERI_DIZINI at each call, so tests that clear and recreate the data
// folder still get paths inside it.
QString yol(const char* ad) { return vesk::ayarlar::VERI_DIZINI() + "/" + ad; }

class JsonDosyaTesti : public VeriDiziniTesti {
protected:
    void SetUp() override {
        VeriDiziniTesti::SetUp();
        // This runs after the base setup so the data folder exists before any test writes into it
        // with dosya_yaz.
        vesk::ayarlar::veri_dizinini_hazirla();
    }
};

}  // namespace

TEST(JsonBicimi, AltinDosyaBaytBaytAyni) {
    Json veri = Json::object();
    veri["ad"] = "çalışma ü ş";
    veri["liste"] = Json::array({1, "iki", true, nullptr});
    veri["bos_nesne"] = Json::object();
    veri["bos_dizi"] = Json::array();
    veri["ic"] = Json::object();
    veri["ic"]["sifir"] = 0.0;
    veri["ic"]["bucuk"] = 1.5;
    veri["ic"]["negatif"] = -7;
    // The explicit length takes exactly the ten characters written in the literal.
    veri["kacis"] = std::string("\"\\\b\f\n\r\t\x01\x1f/", 10);
    const std::string beklenen =
        "{\r\n"
        "  \"ad\": \"çalışma ü ş\",\r\n"
        "  \"liste\": [\r\n"
        "    1,\r\n"
        "    \"iki\",\r\n"
        "    true,\r\n"
        "    null\r\n"
        "  ],\r\n"
        "  \"bos_nesne\": {},\r\n"
        "  \"bos_dizi\": [],\r\n"
        "  \"ic\": {\r\n"
        "    \"sifir\": 0.0,\r\n"
        "    \"bucuk\": 1.5,\r\n"
        "    \"negatif\": -7\r\n"
        "  },\r\n"
        "  \"kacis\": \"\\\"\\\\\\b\\f\\n\\r\\t\\u0001\\u001f/\"\r\n"
        "}";
    EXPECT_EQ(jd::bicimle(veri), beklenen);
}

TEST(JsonBicimi, KayanNoktaEnKisaGeriOkunanBicimde) {
    const struct {
        double deger;
        const char* metin;
    } tablo[] = {
        {0.1, "0.1"}, {1.0, "1.0"}, {-0.0, "-0.0"}, {1700000000.25, "1700000000.25"}, {1e-05, "1e-05"},
    };
    for (const auto& satir : tablo) {
        Json j = Json::object();
        j["x"] = satir.deger;
        EXPECT_EQ(jd::bicimle(j), std::string("{\r\n  \"x\": ") + satir.metin + "\r\n}") << satir.metin;
        EXPECT_EQ(jd::coz(jd::bicimle(j)).nesne["x"].get<double>(), satir.deger);
    }
}

// NaN and both infinities have no JSON form, so bicimle throws even when they sit inside an array.
TEST(JsonBicimi, NanVeSonsuzYazilamaz) {
    for (double d : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        Json j = Json::object();
        j["ic"] = Json::array({d});
        EXPECT_THROW(jd::bicimle(j), vesk::DosyaHatasi);
    }
}

TEST(JsonBicimi, GecersizUtf8MetinYazilamaz) {
    Json j = Json::object();
    j["x"] = std::string("\xff\xfe");
    EXPECT_THROW(jd::bicimle(j), vesk::DosyaHatasi);
}

// Only a top-level object is Tamam. Empty text, a leading byte-order mark, arrays, scalars,
// trailing text, broken UTF-8, NaN and truncated input are all Bozuk and carry an empty object.
// ayarlar::json_oku returns an object in every row.
TEST_F(JsonDosyaTesti, HosgoruluOkumaTablosu) {
    const struct {
        const char* ad;
        QByteArray icerik;
        jd::Durum durum;
    } tablo[] = {
        {"bos", "", jd::Durum::Bozuk},
        {"bom", "\xEF\xBB\xBF{\"a\": 1}", jd::Durum::Bozuk},
        {"dizi", "[1, 2]", jd::Durum::Bozuk},
        {"null", "null", jd::Durum::Bozuk},
        {"metin", "\"x\"", jd::Durum::Bozuk},
        {"sondaki_metin", "{\"a\": 1} x", jd::Durum::Bozuk},
        {"gecersiz_utf8", "{\"a\": \"\xC3\x28\"}", jd::Durum::Bozuk},
        {"nan", "{\"a\": NaN}", jd::Durum::Bozuk},
        {"yarim", "{\"a\": ", jd::Durum::Bozuk},
        {"nesne", "{\"a\": 1}", jd::Durum::Tamam},
    };
    for (const auto& satir : tablo) {
        const QString y = yol(satir.ad);
        dosya_yaz(y, satir.icerik);
        const jd::Okuma okuma = jd::oku(y);
        EXPECT_EQ(okuma.durum, satir.durum) << satir.ad;
        if (satir.durum != jd::Durum::Tamam) {
            EXPECT_EQ(okuma.nesne, Json::object()) << satir.ad;
        }
        EXPECT_EQ(vesk::ayarlar::json_oku(y).is_object(), true) << satir.ad;
    }
}

// A missing file (Yok) and a folder at the path (Okunamadi) are told apart from Bozuk, yet
// json_oku turns both into an empty object.
TEST_F(JsonDosyaTesti, YokVeKlasorBosNesneOkunur) {
    EXPECT_EQ(jd::oku(yol("yok.json")).durum, jd::Durum::Yok);
    EXPECT_EQ(vesk::ayarlar::json_oku(yol("yok.json")), Json::object());
    QDir().mkpath(yol("klasor.json"));
    EXPECT_EQ(jd::oku(yol("klasor.json")).durum, jd::Durum::Okunamadi);
    EXPECT_EQ(vesk::ayarlar::json_oku(yol("klasor.json")), Json::object());
}

// With a repeated key the last value wins, but the key keeps the place of its first occurrence, so
// the object has 2 members and "a" comes first.
TEST_F(JsonDosyaTesti, TekrarlananAnahtardaSonrakiSayilirYeriIlkinde) {
    dosya_yaz(yol("c.json"), "{\"a\": 1, \"b\": 2, \"a\": 3}");
    const Json j = vesk::ayarlar::json_oku(yol("c.json"));
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j["a"], 3);
    EXPECT_EQ(j.begin().key(), "a");
}

// After a successful yaz the target holds the formatted text and no ".yeni" file remains.
TEST_F(JsonDosyaTesti, YazmaAtomikVeGeciciDosyaKalmaz) {
    const QString y = yol("d.json");
    Json j = Json::object();
    j["a"] = 1;
    jd::yaz(y, j);
    EXPECT_EQ(dosya_oku(y), QByteArray("{\r\n  \"a\": 1\r\n}"));
    EXPECT_FALSE(QFileInfo::exists(y + ".yeni"));
}

// A ".yeni" left over from an earlier run is overwritten, not appended to. An empty object is
// written as "{}".
TEST_F(JsonDosyaTesti, ArtakalanGeciciDosyaUzerineYazilir) {
    const QString y = yol("e.json");
    dosya_yaz(y + ".yeni", "yarim kalmis");
    jd::yaz(y, Json::object());
    EXPECT_EQ(dosya_oku(y), QByteArray("{}"));
}

// A symbolic link at the temporary path is replaced, not followed: the file it points to keeps its
// bytes.
TEST_F(JsonDosyaTesti, GeciciYoldakiBagIzlenmez) {
    const QString y = yol("f.json");
    const QString kurban = yol("kurban.txt");
    dosya_yaz(kurban, "dokunulmamali");
    ASSERT_TRUE(QFile::link(kurban, y + ".yeni"));
    jd::yaz(y, Json::object());
    EXPECT_EQ(dosya_oku(kurban), QByteArray("dokunulmamali"));
    EXPECT_EQ(dosya_oku(y), QByteArray("{}"));
}

TEST_F(JsonDosyaTesti, BasarisizYazmaHedefiDegistirmez) {
    const QString y = yol("g.json");
    dosya_yaz(y, "{\"eski\": true}");
    Json kotu = Json::object();
    kotu["x"] = std::nan("");
    // The formatting error is raised before any file is touched.
    EXPECT_THROW(jd::yaz(y, kotu), vesk::DosyaHatasi);
    // A folder in the temporary file's place makes the create step fail.
    QDir().mkpath(y + ".yeni/ic");
    EXPECT_THROW(jd::yaz(y, Json::object()), vesk::DosyaHatasi);
    EXPECT_EQ(dosya_oku(y), QByteArray("{\"eski\": true}"));
}

// The first ".bozuk" name is taken, so the broken file goes to ".bozuk.2" and the older copy is
// kept.
TEST_F(JsonDosyaTesti, BozukDosyaKenaraAlinir) {
    const QString y = yol("h.json");
    dosya_yaz(y + ".bozuk", "eski bozuk");
    dosya_yaz(y, "{bozuk");
    EXPECT_EQ(jd::yazmak_icin_oku(y), Json::object());
    EXPECT_FALSE(QFileInfo::exists(y));
    // The older copy may hold what the user wants back: it stays.
    EXPECT_EQ(dosya_oku(y + ".bozuk"), QByteArray("eski bozuk"));
    EXPECT_EQ(dosya_oku(y + ".bozuk.2"), QByteArray("{bozuk"));
}

// After the first copy, each move uses the next number. Trace: moves 1 to 8 give .bozuk, then
// .bozuk.2 to .bozuk.8, but only the five newest stay, numbers 4 to 8. Names such as ".02" and
// ".x" are neither counted nor removed. A ninth move gives .bozuk.9 and drops .bozuk.4.
TEST_F(JsonDosyaTesti, HerBozulmaKendiAdiylaEnYeniBesiKalir) {
    const QString y = yol("g.json");
    // Something else that only looks like a copy is no copy.
    dosya_yaz(y + ".bozuk.x", "baska");
    dosya_yaz(y + ".bozuk.02", "baska");
    for (int i = 1; i <= 8; ++i) {
        dosya_yaz(y, "bozuk " + QByteArray::number(i));
        const QString yeni = jd::kenara_al(y);
        EXPECT_EQ(yeni, i == 1 ? y + ".bozuk" : y + ".bozuk." + QString::number(i)) << i;
        EXPECT_FALSE(QFileInfo::exists(y));
    }
    // QDir::Name sorts by text, so ".02" sorts before ".4" and ".x" comes last.
    QStringList kalanlar = QDir(vesk::ayarlar::VERI_DIZINI()).entryList({"g.json.bozuk*"}, QDir::Files, QDir::Name);
    EXPECT_EQ(kalanlar, (QStringList{"g.json.bozuk.02", "g.json.bozuk.4", "g.json.bozuk.5", "g.json.bozuk.6",
                                     "g.json.bozuk.7", "g.json.bozuk.8", "g.json.bozuk.x"}));
    for (int i = 4; i <= 8; ++i) EXPECT_EQ(dosya_oku(y + ".bozuk." + QString::number(i)), "bozuk " + QByteArray::number(i));
    // Numbers go on growing, so the newest is always the highest.
    dosya_yaz(y, "bozuk 9");
    EXPECT_EQ(jd::kenara_al(y), y + ".bozuk.9");
    EXPECT_FALSE(QFileInfo::exists(y + ".bozuk.4"));
}

// A folder at ".bozuk" holds that name, so the move goes to ".bozuk.2" and the folder is left
// untouched. With no file, kenara_al returns an empty string.
TEST_F(JsonDosyaTesti, KenaraAlmaBaskaBirSeyinUstuneGecmez) {
    const QString y = yol("k.json");
    // A folder in the first copy's place is left alone, and counted.
    dosya_yaz(y + ".bozuk/ic", "x");
    dosya_yaz(y, "{bozuk");
    EXPECT_EQ(jd::kenara_al(y), y + ".bozuk.2");
    EXPECT_TRUE(QFileInfo(y + ".bozuk").isDir());
    EXPECT_EQ(dosya_oku(y + ".bozuk.2"), QByteArray("{bozuk"));
    // No file: nothing to do.
    EXPECT_EQ(jd::kenara_al(yol("yok.json")), QString());
}

TEST_F(JsonDosyaTesti, KenaraAlinamayanDosyaYerindeKalir) {
    // The copy's name would be longer than a file name may be.
    const QString y = yol(std::string(250, 'u').c_str());
    dosya_yaz(y, "{bozuk");
    EXPECT_THROW(jd::kenara_al(y), vesk::DosyaHatasi);
    // yazmak_icin_oku also throws here instead of handing back an empty object to overwrite the
    // file with.
    EXPECT_THROW(jd::yazmak_icin_oku(y), vesk::DosyaHatasi);
    EXPECT_EQ(dosya_oku(y), QByteArray("{bozuk"));
}

TEST_F(JsonDosyaTesti, OkunamayanDosyaYazmayiDurdurur) {
    const QString y = yol("i.json");
    QDir().mkpath(y);
    // Unlike oku, which reports Okunamadi, yazmak_icin_oku refuses a path it cannot read, so a
    // later write cannot replace it.
    EXPECT_THROW(jd::yazmak_icin_oku(y), vesk::DosyaHatasi);
}

TEST_F(JsonDosyaTesti, VeriDiziniSahibineOzel) {
    vesk::test::veri_dizinini_temizle();
    vesk::ayarlar::json_yaz(vesk::ayarlar::AYARLAR_DOSYASI(), Json::object());
    struct stat bilgi {};
    ASSERT_EQ(::stat(QFile::encodeName(vesk::ayarlar::VERI_DIZINI()).constData(), &bilgi), 0);
    // The mask 0777 keeps only the permission bits. The recreated data folder must be owner-only.
    EXPECT_EQ(bilgi.st_mode & 0777, 0700u);
}

TEST_F(JsonDosyaTesti, VeriDiziniYerindeDosyaVarsaHata) {
    vesk::test::veri_dizinini_temizle();
    dosya_yaz(vesk::ayarlar::VERI_DIZINI(), "dosya");
    EXPECT_THROW(vesk::ayarlar::veri_dizinini_hazirla(), vesk::DosyaHatasi);
    // The file is removed so that it does not outlast this test.
    QFile::remove(vesk::ayarlar::VERI_DIZINI());
}

// --- Hostile files ----------------------------------------------------------------------

namespace {

// An object whose member "a" holds lists nested until the whole reaches
// derinlik levels, the object counting as one.
QByteArray ic_ice(int derinlik) {
    // Example: derinlik 4 gives {"a": [[[]]]}, three lists inside the object.
    const int liste = derinlik - 1;
    return "{\"a\": " + QByteArray(liste, '[') + QByteArray(liste, ']') + "}";
}

// The same in memory, built from the inside out, so that building it never
// recurses.
Json ic_ice_deger(int derinlik) {
    Json deger = Json::array();
    // The loop wraps derinlik minus 2 times around the innermost array, which gives derinlik minus
    // 1 lists. For derinlik 4 that is i = 2 and 3, giving [[[]]].
    for (int i = 2; i < derinlik; ++i) {
        Json dis = Json::array();
        dis.push_back(std::move(deger));
        deger = std::move(dis);
    }
    Json nesne = Json::object();
    nesne["a"] = std::move(deger);
    return nesne;
}

// Runs islem on another thread and waits for it, at most far longer than any
// read of a small file takes. When it does not come back in time, serbest
// must free what holds it, so that the thread can be joined.
template <class Islem, class Serbest>
bool zamaninda_doner(Islem islem, Serbest serbest) {
    std::promise<void> bitti;
    std::future<void> bekleyen = bitti.get_future();
    // The lambda captures by reference; that is sound because join runs before this function
    // returns.
    std::thread is([&] {
        islem();
        bitti.set_value();
    });
    // If the wait times out, serbest is called so the blocked call can return. join then runs in
    // both cases, since destroying a joinable std::thread terminates the program.
    const bool zamaninda = bekleyen.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!zamaninda) serbest();
    is.join();
    return zamaninda;
}

// Opens a pipe for reading and writing (which never waits) and closes it
// again: a reader that waits for a writer then sees the end.
void boruyu_serbest_birak(const QString& y) {
    // On Linux, opening a FIFO read-write gives both ends at once, so this open does not block.
    // Its close leaves a waiting reader with end-of-file.
    const int fd = ::open(QFile::encodeName(y).constData(), O_RDWR | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
}

}  // namespace

TEST(JsonBicimi, DerinlikSinirinaKadarOkunurOtesiBozuktur) {
    const struct {
        int derinlik;
        jd::Durum durum;
    } tablo[] = {
        {4, jd::Durum::Tamam},
        {jd::EN_DERIN, jd::Durum::Tamam},
        {jd::EN_DERIN + 1, jd::Durum::Bozuk},
        {10'000, jd::Durum::Bozuk},
        {200'000, jd::Durum::Bozuk},
    };
    for (const auto& satir : tablo) {
        SCOPED_TRACE(satir.derinlik);
        EXPECT_EQ(jd::coz(ic_ice(satir.derinlik).toStdString()).durum, satir.durum);
    }
    // Objects count as lists do.
    std::string nesneler;
    for (int i = 0; i < 200'000; ++i) nesneler += "{\"a\": ";
    nesneler += "1" + std::string(200'000, '}');
    EXPECT_EQ(jd::coz(nesneler).durum, jd::Durum::Bozuk);
}

// bicimle enforces the same limit: a value at EN_DERIN round-trips as Tamam, and deeper values
// throw, so no file is written that coz would reject.
TEST(JsonBicimi, SiniriAsanDerinlikYazilmazSinirdakiYazilir) {
    const std::string sinirda = jd::bicimle(ic_ice_deger(jd::EN_DERIN));
    EXPECT_EQ(jd::coz(sinirda).durum, jd::Durum::Tamam);
    for (const int derinlik : {jd::EN_DERIN + 1, 200'000}) {
        SCOPED_TRACE(derinlik);
        EXPECT_THROW(jd::bicimle(ic_ice_deger(derinlik)), vesk::DosyaHatasi);
    }
}

// For the settings, session and history files, the normal read-then-write path moves a
// 200,000-level file byte for byte to ".bozuk". The file written in its place is under 4096 bytes.
// Each row starts from a cleared and prepared data folder.
TEST_F(JsonDosyaTesti, HerVeriDosyasindaFazlaDerinDosyaKenaraAlinir) {
    namespace ay = vesk::ayarlar;
    const QByteArray derin = ic_ice(200'000);
    const struct {
        const char* ad;
        const QString& (*yol)();
        std::function<void()> acilis;  // what start-up and use do with the file
    } tablo[] = {
        {"ayarlar", ay::AYARLAR_DOSYASI,
         [] {
             EXPECT_EQ(ay::ayarlari_oku(), Json::object());
             ay::ayar_yaz("dil", "tr");
         }},
        {"oturum", ay::OTURUM_DOSYASI, [] { EXPECT_FALSE(vesk::oturum::yukle().has_value()); }},
        {"gecmis", ay::GECMIS_DOSYASI,
         [] {
             EXPECT_EQ(vesk::istatistik::ozet().bugun_sn, 0);
             vesk::istatistik::kaydet(1'700'000'000.0, 1'700'000'600.0, true, 0, Json::object());
         }},
    };
    for (const auto& satir : tablo) {
        SCOPED_TRACE(satir.ad);
        vesk::test::veri_dizinini_temizle();
        ay::veri_dizinini_hazirla();
        const QString y = satir.yol();
        dosya_yaz(y, derin);
        satir.acilis();
        EXPECT_EQ(dosya_oku(y + ".bozuk"), derin);
        // What took its place is a sound file of ordinary size.
        EXPECT_LT(QFileInfo(y).size(), 4096);
    }
}

// A FIFO, whose read-only open waits for a writer, and a link to /dev/zero, which never ends, must
// both come back Bozuk within the time limit. yazmak_icin_oku then moves the FIFO or link itself
// aside.
TEST_F(JsonDosyaTesti, DuzenliDosyaOlmayanYolBeklemedenBozukSayilir) {
    const struct {
        const char* ad;
        std::function<void(const QString&)> kur;
    } tablo[] = {
        {"boru", [](const QString& y) { ASSERT_EQ(::mkfifo(QFile::encodeName(y).constData(), 0600), 0); }},
        {"aygita_bag", [](const QString& y) { ASSERT_TRUE(QFile::link("/dev/zero", y)); }},
    };
    for (const auto& satir : tablo) {
        SCOPED_TRACE(satir.ad);
        const QString y = yol(satir.ad);
        satir.kur(y);
        jd::Okuma okuma;
        ASSERT_TRUE(zamaninda_doner([&] { okuma = jd::oku(y); }, [&] { boruyu_serbest_birak(y); }));
        EXPECT_EQ(okuma.durum, jd::Durum::Bozuk);
        EXPECT_EQ(okuma.nesne, Json::object());
        // Moved aside like any broken file, so that the next write succeeds.
        Json yazilacak;
        ASSERT_TRUE(zamaninda_doner([&] { yazilacak = jd::yazmak_icin_oku(y); }, [&] { boruyu_serbest_birak(y); }));
        EXPECT_EQ(yazilacak, Json::object());
        // QFileInfo::exists follows links, so isSymLink is also checked, to catch a link left at
        // either path.
        EXPECT_FALSE(QFileInfo(y).exists() || QFileInfo(y).isSymLink());
        EXPECT_TRUE(QFileInfo(y + ".bozuk").exists() || QFileInfo(y + ".bozuk").isSymLink());
    }
}
