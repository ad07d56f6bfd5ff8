#include "vesk/ayarlar.h"

#include "destek/test_destek.h"
#include "vesk/yol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <iterator>
#include <stdexcept>
#include <thread>

using vesk::Json;
namespace ay = vesk::ayarlar;
using namespace vesk::test;

// --- Constants ----------------------------------------------------------------

TEST(Sabitler, UrunVeSureler) {
    EXPECT_STREQ(ay::UYGULAMA_ADI, "Varnoquill");
    EXPECT_STREQ(ay::SURUM, "1.1.2");
    EXPECT_STREQ(ay::GOREV_ADI, "Varnoquill Otomatik Baslat");
    EXPECT_EQ(ay::GUNCELLEME_ARALIK_SN, 86400);
    EXPECT_EQ(std::vector<int>(std::begin(ay::HAZIR_SURELER_DK), std::end(ay::HAZIR_SURELER_DK)),
              (std::vector<int>{25, 50, 120}));
    EXPECT_EQ(ay::VARSAYILAN_SURE_DK, 50);
    EXPECT_EQ(ay::EN_UZUN_SURE_DK, 720);
    EXPECT_EQ(ay::MOLA_SN, 300);
    EXPECT_EQ(ay::POMODORO_VESK_SN, 1500);
    EXPECT_EQ(ay::POMODORO_MOLA_SN, 300);
    EXPECT_EQ(ay::POMODORO_VARSAYILAN_DONGU, 4);
    EXPECT_EQ(ay::TARAMA_SN, 0.5);
    EXPECT_EQ(ay::GUNCELLEME_MS, 500);
    EXPECT_EQ(ay::DENEME_ARALIGI_SN, 10);
    EXPECT_EQ(ay::AKIS_BEKLETME_SN, 5.0);
    EXPECT_EQ(ay::BILDIRIM_ARALIGI_SN, 30);
}

TEST(Sabitler, VarsayilanYapidaGuncellemeAdresiYok) {
    EXPECT_FALSE(ay::guncelleme_adresi_var_mi());
}

TEST(Sabitler, SurecKumeleri) {
    EXPECT_EQ(ay::TARAYICI_SURECLERI().size(), 12);
    EXPECT_TRUE(ay::TARAYICI_SURECLERI().contains("firefox.exe"));
    EXPECT_EQ(ay::KORUNAN_SURECLER().size(), 22);
    EXPECT_TRUE(ay::KORUNAN_SURECLER().contains("varnoquill.exe"));
    EXPECT_TRUE(ay::KORUNAN_SURECLER().contains("system idle process"));
    for (const QString& ad : ay::KORUNAN_SURECLER()) {
        EXPECT_EQ(ay::surec_adi(ad), ad) << ad.toStdString();
    }
}

namespace {
// A bare lower-case domain: what the site-name rules accept.
bool duz_alan_adi_mi(const QString& ad) {
    static const QRegularExpression desen(QStringLiteral("^[a-z0-9-]+(\\.[a-z0-9-]+)+$"));
    return desen.match(ad).hasMatch() && !ad.startsWith(QStringLiteral("www."));
}
}  // namespace

TEST(Sabitler, TemelIzinler) {
    const QStringList& liste = ay::TEMEL_IZINLER();
    EXPECT_EQ(liste.size(), 27);
    EXPECT_EQ(QSet<QString>(liste.begin(), liste.end()).size(), 27);
    for (const QString& ad : liste) {
        EXPECT_TRUE(duz_alan_adi_mi(ad)) << ad.toStdString();
    }
}

TEST(Sabitler, HazirListelerSirasiVeSayilari) {
    const auto& listeler = ay::HAZIR_LISTELER();
    ASSERT_EQ(listeler.size(), 4u);
    const struct {
        const char* kategori;
        qsizetype site;
        qsizetype program;
    } beklenen[] = {{"sosyal", 10, 0}, {"video", 10, 0}, {"oyun", 6, 9}, {"sohbet", 3, 3}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(listeler[i].kategori, beklenen[i].kategori);
        EXPECT_EQ(listeler[i].siteler.size(), beklenen[i].site) << beklenen[i].kategori;
        EXPECT_EQ(listeler[i].programlar.size(), beklenen[i].program) << beklenen[i].kategori;
        for (const QString& site : listeler[i].siteler) {
            EXPECT_TRUE(duz_alan_adi_mi(site)) << site.toStdString();
        }
        for (const QString& program : listeler[i].programlar) {
            EXPECT_EQ(ay::surec_adi(program), program);
        }
    }
    EXPECT_EQ(listeler[2].programlar.first(), "steam.exe");
    EXPECT_EQ(listeler[3].programlar, (QStringList{"discord.exe", "whatsapp.exe", "telegram.exe"}));
}

// --- Program keys -------------------------------------------------------------

TEST(SurecAdi, Tablo) {
    const struct {
        QString girdi;
        QString beklenen;
    } tablo[] = {
        {"C:\\Program Files\\Discord\\Discord.exe", "discord.exe"},
        {"Discord.exe", "discord.exe"},
        {"C:\\Apps\\Steam\\Steam.EXE", "steam.exe"},
        {"steam.exe", "steam.exe"},
        {"/usr/bin/Firefox", "firefox"},
        {"C:/karisik\\ayrac/Uygulama.Exe", "uygulama.exe"},
        {"C:Discord.exe", "discord.exe"},
        {"C:\\Apps\\", ""},
        {"/usr/bin/", ""},
        {"", ""},
        {"My Game.Launcher.exe", "my game.launcher.exe"},
        {QString::fromUtf8("C:\\Oyunlar\\ŞAHİN.exe"), QString::fromUtf8("şahi̇n.exe")},
        {QString::fromUtf8("İ"), QString::fromUtf8("i̇")},
    };
    for (const auto& satir : tablo) {
        EXPECT_EQ(ay::surec_adi(satir.girdi), satir.beklenen) << satir.girdi.toStdString();
    }
}

TEST(Yol, YurutulebilirMutlakVeVar) {
    const QString yol = vesk::yol::yurutulebilir();
    EXPECT_TRUE(QFileInfo(yol).isAbsolute());
    EXPECT_TRUE(QFileInfo(yol).isExecutable());
    EXPECT_EQ(QFileInfo(yol).fileName(), "test_ayarlar");
}

TEST(Yol, VeriAgaciBaglantilariCozulmusYoldur) {
    using vesk::yol::program_klasoru;
    using vesk::yol::veri_agaci;
    // The build copies the language files beside the executable.
    EXPECT_EQ(veri_agaci("vesk/diller"), QFileInfo(program_klasoru() + "/vesk/diller").canonicalFilePath());
    EXPECT_EQ(veri_agaci("vesk/./diller/../diller"), veri_agaci("vesk/diller"));
    // A tree that is not there yet: the plain absolute path, cleaned.
    EXPECT_EQ(veri_agaci("vesk/yok/../hic_yok"), QDir::cleanPath(program_klasoru() + "/vesk/hic_yok"));
    // A link beside the executable leads to where it points.
    QTemporaryDir hedef;
    ASSERT_TRUE(hedef.isValid());
    const QString bag = program_klasoru() + "/test_ayarlar_bagi";
    QFile::remove(bag);
    ASSERT_TRUE(QFile::link(hedef.path(), bag));
    EXPECT_EQ(veri_agaci("test_ayarlar_bagi"), QFileInfo(hedef.path()).canonicalFilePath());
    QFile::remove(bag);
}

// --- Data folder ---------------------------------------------------------------

TEST(VeriDizini, Kural) {
    EXPECT_EQ(ay::veri_dizini_sec("/srv/veri", true, nullptr, "/root"), "/srv/veri/Varnoquill");
    EXPECT_EQ(ay::veri_dizini_sec("/srv/veri/", false, nullptr, "/home/a"), "/srv/veri/Varnoquill");
    EXPECT_EQ(ay::veri_dizini_sec(nullptr, true, "/x", "/root"), "/var/lib/Varnoquill");
    EXPECT_EQ(ay::veri_dizini_sec(nullptr, false, "/x/data", "/home/a"), "/x/data/Varnoquill");
    EXPECT_EQ(ay::veri_dizini_sec(nullptr, false, "goreli", "/home/a"), "/home/a/.local/share/Varnoquill");
    EXPECT_EQ(ay::veri_dizini_sec(nullptr, false, nullptr, "/home/a"), "/home/a/.local/share/Varnoquill");
}

TEST(VeriDizini, TestlerGeciciKlasordeCalisir) {
    EXPECT_EQ(ay::VERI_DIZINI(), QFile::decodeName(qgetenv("ProgramData")) + "/Varnoquill");
    EXPECT_EQ(ay::AYARLAR_DOSYASI(), ay::VERI_DIZINI() + "/ayarlar.json");
    EXPECT_EQ(ay::OTURUM_DOSYASI(), ay::VERI_DIZINI() + "/oturum.json");
    EXPECT_EQ(ay::GECMIS_DOSYASI(), ay::VERI_DIZINI() + "/gecmis.json");
}

// --- Settings store --------------------------------------------------------------

class AyarDeposu : public VeriDiziniTesti {};

TEST_F(AyarDeposu, IlkYazmaKlasoruVeTekAnahtarliDosyayiKurar) {
    EXPECT_EQ(ay::ayarlari_oku(), Json::object());
    ay::ayar_yaz("zorlu", true);
    EXPECT_EQ(dosya_oku(ay::AYARLAR_DOSYASI()), QByteArray("{\r\n  \"zorlu\": true\r\n}"));
}

TEST_F(AyarDeposu, AnahtarSirasiKorunur) {
    ay::ayar_yaz("programlar", Json::array({"discord.exe"}));
    ay::ayar_yaz("zorlu", true);
    ay::ayar_yaz("programlar", Json::array({"steam.exe", QString::fromUtf8("ü").toStdString()}));
    EXPECT_EQ(dosya_oku(ay::AYARLAR_DOSYASI()),
              QByteArray("{\r\n  \"programlar\": [\r\n    \"steam.exe\",\r\n    \"ü\"\r\n  ],\r\n"
                         "  \"zorlu\": true\r\n}"));
}

TEST_F(AyarDeposu, BilinmeyenAnahtarYerindeKalir) {
    dosya_yaz(ay::AYARLAR_DOSYASI(), "{\"gelecek\": {\"x\": [1]}, \"dil\": \"tr\"}");
    ay::ayar_yaz("dil", "en");
    ay::ayar_yaz("guncelleme_son", 0.0);
    const Json ayarlar = ay::ayarlari_oku();
    std::vector<std::string> anahtarlar;
    for (auto it = ayarlar.begin(); it != ayarlar.end(); ++it) anahtarlar.push_back(it.key());
    EXPECT_EQ(anahtarlar, (std::vector<std::string>{"gelecek", "dil", "guncelleme_son"}));
    EXPECT_EQ(ayarlar["gelecek"]["x"][0], 1);
    EXPECT_TRUE(ayarlar["guncelleme_son"].is_number_float());
}

TEST_F(AyarDeposu, BozukDosyaKenaraAlinipYeniDosyaYazilir) {
    for (const QByteArray& bozuk : {QByteArray("[1]"), QByteArray(""), QByteArray("null"),
                                    QByteArray("\xEF\xBB\xBF{}"), QByteArray("{\"programlar\": [\"a\"],")}) {
        veri_dizinini_temizle();
        dosya_yaz(ay::AYARLAR_DOSYASI(), bozuk);
        EXPECT_EQ(ay::ayarlari_oku(), Json::object());
        ay::ayar_yaz("sure_dk", 25);
        EXPECT_EQ(dosya_oku(ay::AYARLAR_DOSYASI()), QByteArray("{\r\n  \"sure_dk\": 25\r\n}"));
        EXPECT_EQ(dosya_oku(ay::AYARLAR_DOSYASI() + ".bozuk"), bozuk);
    }
}

TEST_F(AyarDeposu, OkunamayanDosyaUzerineYazilmaz) {
    // A folder in the file's place stands for a file that cannot be read now.
    QDir().mkpath(ay::AYARLAR_DOSYASI());
    EXPECT_THROW(ay::ayar_yaz("zorlu", true), vesk::DosyaHatasi);
    EXPECT_TRUE(QFileInfo(ay::AYARLAR_DOSYASI()).isDir());
}

TEST_F(AyarDeposu, BasarisizYazmaDosyayiDegistirmez) {
    ay::ayar_yaz("programlar", Json::array({"a.exe"}));
    const QByteArray once = dosya_oku(ay::AYARLAR_DOSYASI());
    EXPECT_THROW(ay::ayar_yaz("guncelleme_son", std::nan("")), vesk::DosyaHatasi);
    EXPECT_EQ(dosya_oku(ay::AYARLAR_DOSYASI()), once);
}

TEST_F(AyarDeposu, IkiIplikFarkliAnahtarlariKaybetmez) {
    constexpr int N = 60;
    std::thread arka([] {
        for (int i = 0; i < N; ++i) ay::ayar_yaz("guncelleme_son", 1000.5 + i);
    });
    for (int i = 0; i < N; ++i) {
        ay::ayar_yaz("sure_dk", i);
        EXPECT_TRUE(ay::ayarlari_oku().contains("sure_dk"));
    }
    arka.join();
    const Json ayarlar = ay::ayarlari_oku();
    EXPECT_EQ(ayarlar["sure_dk"], N - 1);
    EXPECT_EQ(ayarlar["guncelleme_son"], 1000.5 + N - 1);
}

TEST_F(AyarDeposu, TercihVarsayilanlariVeDogrulukDegeri) {
    EXPECT_TRUE(ay::tercih("bildirim_acik"));
    EXPECT_TRUE(ay::tercih("ozet_acik"));
    EXPECT_FALSE(ay::tercih("guncelleme_acik"));
    const struct {
        Json deger;
        bool beklenen;
    } tablo[] = {{false, false}, {true, true}, {0, false}, {2, true}, {0.0, false}, {"", false},
                 {"x", true},   {nullptr, false}, {Json::array(), false}, {Json::array({0}), true},
                 {Json::object(), false}};
    for (const auto& satir : tablo) {
        ay::ayar_yaz("ozet_acik", satir.deger);
        EXPECT_EQ(ay::tercih("ozet_acik"), satir.beklenen) << satir.deger.dump();
    }
}

TEST_F(AyarDeposu, TercihYalnizcaBilinenAnahtarlariKabulEder) {
    ASSERT_EQ(std::size(ay::VARSAYILAN), 3u);
    EXPECT_STREQ(ay::VARSAYILAN[0].anahtar, "bildirim_acik");
    EXPECT_STREQ(ay::VARSAYILAN[1].anahtar, "ozet_acik");
    EXPECT_STREQ(ay::VARSAYILAN[2].anahtar, "guncelleme_acik");
    // A stored key that is no preference is still refused.
    ay::ayar_yaz("bildirim", true);
    EXPECT_THROW(ay::tercih("bildirim"), std::out_of_range);
    EXPECT_THROW(ay::tercih(""), std::out_of_range);
    // A stored null is off, not the default.
    ay::ayar_yaz("bildirim_acik", nullptr);
    EXPECT_FALSE(ay::tercih("bildirim_acik"));
    ay::ayar_yaz("guncelleme_acik", "false");
    EXPECT_TRUE(ay::tercih("guncelleme_acik"));
}
