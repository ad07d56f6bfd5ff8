#include "vesk/json_dosya.h"

#include "destek/test_destek.h"
#include "vesk/ayarlar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <limits>
#include <sys/stat.h>

using vesk::Json;
namespace jd = vesk::json_dosya;
using namespace vesk::test;

namespace {

QString yol(const char* ad) { return vesk::ayarlar::VERI_DIZINI() + "/" + ad; }

class JsonDosyaTesti : public VeriDiziniTesti {
protected:
    void SetUp() override {
        VeriDiziniTesti::SetUp();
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

TEST_F(JsonDosyaTesti, YokVeKlasorBosNesneOkunur) {
    EXPECT_EQ(jd::oku(yol("yok.json")).durum, jd::Durum::Yok);
    EXPECT_EQ(vesk::ayarlar::json_oku(yol("yok.json")), Json::object());
    QDir().mkpath(yol("klasor.json"));
    EXPECT_EQ(jd::oku(yol("klasor.json")).durum, jd::Durum::Okunamadi);
    EXPECT_EQ(vesk::ayarlar::json_oku(yol("klasor.json")), Json::object());
}

TEST_F(JsonDosyaTesti, TekrarlananAnahtardaSonrakiSayilirYeriIlkinde) {
    dosya_yaz(yol("c.json"), "{\"a\": 1, \"b\": 2, \"a\": 3}");
    const Json j = vesk::ayarlar::json_oku(yol("c.json"));
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j["a"], 3);
    EXPECT_EQ(j.begin().key(), "a");
}

TEST_F(JsonDosyaTesti, YazmaAtomikVeGeciciDosyaKalmaz) {
    const QString y = yol("d.json");
    Json j = Json::object();
    j["a"] = 1;
    jd::yaz(y, j);
    EXPECT_EQ(dosya_oku(y), QByteArray("{\r\n  \"a\": 1\r\n}"));
    EXPECT_FALSE(QFileInfo::exists(y + ".yeni"));
}

TEST_F(JsonDosyaTesti, ArtakalanGeciciDosyaUzerineYazilir) {
    const QString y = yol("e.json");
    dosya_yaz(y + ".yeni", "yarim kalmis");
    jd::yaz(y, Json::object());
    EXPECT_EQ(dosya_oku(y), QByteArray("{}"));
}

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
    EXPECT_THROW(jd::yaz(y, kotu), vesk::DosyaHatasi);
    // A folder in the temporary file's place makes the create step fail.
    QDir().mkpath(y + ".yeni/ic");
    EXPECT_THROW(jd::yaz(y, Json::object()), vesk::DosyaHatasi);
    EXPECT_EQ(dosya_oku(y), QByteArray("{\"eski\": true}"));
}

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
    QStringList kalanlar = QDir(vesk::ayarlar::VERI_DIZINI()).entryList({"g.json.bozuk*"}, QDir::Files, QDir::Name);
    EXPECT_EQ(kalanlar, (QStringList{"g.json.bozuk.02", "g.json.bozuk.4", "g.json.bozuk.5", "g.json.bozuk.6",
                                     "g.json.bozuk.7", "g.json.bozuk.8", "g.json.bozuk.x"}));
    for (int i = 4; i <= 8; ++i) EXPECT_EQ(dosya_oku(y + ".bozuk." + QString::number(i)), "bozuk " + QByteArray::number(i));
    // Numbers go on growing, so the newest is always the highest.
    dosya_yaz(y, "bozuk 9");
    EXPECT_EQ(jd::kenara_al(y), y + ".bozuk.9");
    EXPECT_FALSE(QFileInfo::exists(y + ".bozuk.4"));
}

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
    EXPECT_THROW(jd::yazmak_icin_oku(y), vesk::DosyaHatasi);
    EXPECT_EQ(dosya_oku(y), QByteArray("{bozuk"));
}

TEST_F(JsonDosyaTesti, OkunamayanDosyaYazmayiDurdurur) {
    const QString y = yol("i.json");
    QDir().mkpath(y);
    EXPECT_THROW(jd::yazmak_icin_oku(y), vesk::DosyaHatasi);
}

TEST_F(JsonDosyaTesti, VeriDiziniSahibineOzel) {
    vesk::test::veri_dizinini_temizle();
    vesk::ayarlar::json_yaz(vesk::ayarlar::AYARLAR_DOSYASI(), Json::object());
    struct stat bilgi {};
    ASSERT_EQ(::stat(QFile::encodeName(vesk::ayarlar::VERI_DIZINI()).constData(), &bilgi), 0);
    EXPECT_EQ(bilgi.st_mode & 0777, 0700u);
}

TEST_F(JsonDosyaTesti, VeriDiziniYerindeDosyaVarsaHata) {
    vesk::test::veri_dizinini_temizle();
    dosya_yaz(vesk::ayarlar::VERI_DIZINI(), "dosya");
    EXPECT_THROW(vesk::ayarlar::veri_dizinini_hazirla(), vesk::DosyaHatasi);
    QFile::remove(vesk::ayarlar::VERI_DIZINI());
}
