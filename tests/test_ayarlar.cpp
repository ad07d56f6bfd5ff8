/*
 * Tests the settings module and the helpers it relies on: the product constants and durations, the
 * per-platform tables of process names, the protected-process check, the normalizer that turns a
 * path into a program key, the executable and data-tree paths, the choice of data folder, and the
 * JSON settings store. The store tests run on the VeriDiziniTesti fixture and read files back byte
 * for byte, so they pin the exact format on disk. The test for a replaced executable runs a copy
 * of this binary on that one test and uses an environment variable to tell the copy which branch
 * to take.
 */
#include "vesk/ayarlar.h"

#include "destek/test_destek.h"
#include "vesk/platform/linux/dosya_okuma.h"
#include "vesk/platform/surec_adlari.h"
#include "vesk/yol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <thread>

using vesk::Json;
namespace ay = vesk::ayarlar;
using namespace vesk::test;

// --- Constants ----------------------------------------------------------------

TEST(Sabitler, UrunVeSureler) {
    // Every constant is pinned to its literal value, so changing a duration, a name or the version
    // string means changing it here too.
    EXPECT_STREQ(ay::UYGULAMA_ADI, "Varnoquill");
    EXPECT_STREQ(ay::SURUM, "1.1.2");
    EXPECT_STREQ(ay::GOREV_ADI, "Varnoquill Otomatik Baslat");
    EXPECT_EQ(ay::GUNCELLEME_ARALIK_SN, 86400);
    // HAZIR_SURELER_DK is a plain array; it is turned into a vector so that the whole list,
    // including its order, is compared at once.
    EXPECT_EQ(std::vector<int>(std::begin(ay::HAZIR_SURELER_DK), std::end(ay::HAZIR_SURELER_DK)),
              (std::vector<int>{25, 50, 120}));
    EXPECT_EQ(ay::VARSAYILAN_SURE_DK, 50);
    EXPECT_EQ(ay::EN_UZUN_SURE_DK, 720);
    EXPECT_EQ(ay::MOLA_SN, 300);
    EXPECT_EQ(ay::POMODORO_VESK_SN, 1500);
    EXPECT_EQ(ay::POMODORO_MOLA_SN, 300);
    EXPECT_EQ(ay::POMODORO_VARSAYILAN_DONGU, 4);
    // TARAMA_SN and AKIS_BEKLETME_SN are fractional, and exact equality holds only because 0.5 and
    // 5.0 are exactly representable as doubles.
    EXPECT_EQ(ay::TARAMA_SN, 0.5);
    EXPECT_EQ(ay::GUNCELLEME_MS, 500);
    EXPECT_EQ(ay::DENEME_ARALIGI_SN, 10);
    EXPECT_EQ(ay::AKIS_BEKLETME_SN, 5.0);
    EXPECT_EQ(ay::BILDIRIM_ARALIGI_SN, 30);
}

TEST(Sabitler, VarsayilanYapidaGuncellemeAdresiYok) {
    // With no update address built in, the check must report false.
    EXPECT_FALSE(ay::guncelleme_adresi_var_mi());
}

TEST(Sabitler, WindowsAdlariOlduguGibi) {
    const auto& w = vesk::platform::windows_adlari();
    // The Windows tables are compared as whole sets, so adding or removing any single name breaks
    // the test; all the names are lower case, as surec_adi returns them.
    EXPECT_EQ(w.tarayicilar, (QSet<QString>{"arc.exe", "brave.exe", "browser.exe", "chrome.exe", "firefox.exe",
                                            "iexplore.exe", "librewolf.exe", "msedge.exe", "opera.exe",
                                            "opera_gx.exe", "vivaldi.exe", "waterfox.exe"}));
    EXPECT_EQ(w.korunan,
              (QSet<QString>{"conhost.exe", "csrss.exe", "ctfmon.exe", "dwm.exe", "explorer.exe", "fontdrvhost.exe",
                             "lsass.exe", "registry", "runtimebroker.exe", "searchhost.exe", "services.exe",
                             "shellexperiencehost.exe", "sihost.exe", "smss.exe", "startmenuexperiencehost.exe",
                             "svchost.exe", "system", "system idle process", "taskmgr.exe", "varnoquill.exe",
                             "wininit.exe", "winlogon.exe"}));
    // Windows has no protected prefixes; the key check below still walks the prefix list of both
    // tables.
    EXPECT_TRUE(w.korunan_onekler.isEmpty());
    EXPECT_EQ(w.hazir_programlar.value("oyun"),
              (QStringList{"steam.exe", "epicgameslauncher.exe", "riotclientservices.exe", "leagueclient.exe",
                           "valorant.exe", "battle.net.exe", "robloxplayerbeta.exe", "minecraft.exe",
                           "minecraftlauncher.exe"}));
    EXPECT_EQ(w.hazir_programlar.value("sohbet"), (QStringList{"discord.exe", "whatsapp.exe", "telegram.exe"}));
    // Only two categories carry programs on Windows; for the other categories value() gives an
    // empty list.
    EXPECT_EQ(w.hazir_programlar.size(), 2);
}

TEST(Sabitler, SabitlerBuSisteminAdlarini) {
#ifdef _WIN32
    const auto& beklenen = vesk::platform::windows_adlari();
#else
    const auto& beklenen = vesk::platform::linux_adlari();
#endif
    // sistem_adlari must hand back the very same object as this platform's table (compared by
    // address), and the settings accessors must expose its sets.
    EXPECT_EQ(&vesk::platform::sistem_adlari(), &beklenen);
    EXPECT_EQ(ay::TARAYICI_SURECLERI(), beklenen.tarayicilar);
    EXPECT_EQ(ay::KORUNAN_SURECLER(), beklenen.korunan);
}

TEST(Sabitler, HerAdBirProgramAnahtari) {
    for (const auto* adlar : {&vesk::platform::windows_adlari(), &vesk::platform::linux_adlari()}) {
        // Every name of a table in one list: protected names, browsers, protected prefixes and
        // each ready program list.
        QStringList hepsi = adlar->korunan.values() + adlar->tarayicilar.values() + adlar->korunan_onekler;
        for (const QStringList& liste : adlar->hazir_programlar) hepsi += liste;
        for (const QString& ad : hepsi) {
            EXPECT_FALSE(ad.isEmpty());
            // A name only works as a lookup key if normalizing it leaves it unchanged; a name with
            // upper case or a folder part could never match the output of surec_adi.
            EXPECT_EQ(ay::surec_adi(ad), ad) << ad.toStdString();
        }
    }
}

TEST(Sabitler, LinuxTarayicilariGercekAdlariyla) {
    // The names the executables really run under (Debian's chromium and
    // firefox-esr were checked in /proc while they ran).
    for (const char* ad : {"firefox", "firefox-esr", "firefox-bin", "chromium", "chromium-browser", "chrome",
                           "google-chrome", "brave", "msedge", "opera", "vivaldi-bin", "librewolf", "waterfox",
                           "epiphany", "webkitnetworkprocess"}) {
        // contains on a QSet is an exact match, so each name a browser really runs under must be
        // listed exactly as spelled.
        EXPECT_TRUE(vesk::platform::linux_adlari().tarayicilar.contains(ad)) << ad;
    }
    for (const char* ad : {"curl", "wget", "firefox.exe", "chrome.exe", "steam"}) {
        // Windows names, download tools and a non-browser program must stay out of the Linux
        // browser set.
        EXPECT_FALSE(vesk::platform::linux_adlari().tarayicilar.contains(ad)) << ad;
    }
}

#ifndef _WIN32
TEST(KorunanMu, MasaustununVeSisteminSurecleri) {
    for (const char* ad : {"init", "systemd", "systemd-journald", "systemd-logind", "systemd-udevd", "Xorg", "xorg",
                           "Xwayland", "gnome-shell", "kwin_x11", "kwin_wayland", "plasmashell", "mutter", "weston",
                           "sway", "login", "agetty", "gdm", "gdm3", "sddm", "lightdm", "dbus-daemon", "dbus-broker",
                           "dbus-broker-launch", "dbus-run-session", "dbus-launch", "polkitd", "sshd",
                           "NetworkManager", "wpa_supplicant", "udisksd", "pipewire", "wireplumber", "pulseaudio",
                           "Xvfb", "varnoquill"}) {
        // Both "Xorg" and "xorg" must pass, so case does not matter for these names.
        EXPECT_TRUE(ay::korunan_mu(QString::fromLatin1(ad))) << ad;
    }
}

// Run as root, ending one of these would end it for every user and every
// script of the machine.
TEST(KorunanMu, KabuklarYorumlayicilarVeTemelAraclar) {
    // "python3.11", "python3.13" and "BASH" pass while "python" and "python2.7" below do not:
    // versioned python3 names are accepted, and case is ignored.
    for (const char* ad : {"sh", "bash", "dash", "zsh", "fish", "ksh", "tcsh", "csh", "python3", "python3.11",
                           "python3.13", "perl", "env", "timeout", "nohup", "setsid", "xargs", "sudo", "su",
                           "runuser", "pkexec", "login", "BASH"}) {
        EXPECT_TRUE(ay::korunan_mu(QString::fromLatin1(ad))) << ad;
    }
}

TEST(KorunanMu, SiradanProgramlarKorunmaz) {
    // Near misses are refused: "systemd2", "xorgx", "bashful", "sudoku" and "envoy" each start
    // with a protected name, so matching is not by prefix; the empty name and Windows names are
    // not protected here.
    for (const char* ad : {"discord", "steam", "firefox-esr", "chromium", "systemctl", "systemd2", "xorgx", "",
                           "explorer.exe", "svchost.exe", "bashful", "python", "python2.7", "perlbrew", "envoy",
                           "sudoku", "node"}) {
        EXPECT_FALSE(ay::korunan_mu(QString::fromLatin1(ad))) << ad;
    }
}
#endif

TEST(KorunanMu, KendiYurutulebilirimizHangiAdlaOlursaOlsun) {
    // This test runs as "test_ayarlar": whatever our executable is called
    // is protected, as the hard-mode watcher runs it too.
    EXPECT_TRUE(ay::korunan_mu(ay::surec_adi(vesk::yol::yurutulebilir())));
    // The upper-case form passes too, because the comparison folds case.
    EXPECT_TRUE(ay::korunan_mu(QStringLiteral("TEST_AYARLAR")));
}

namespace {
// A bare lower-case domain: what the site-name rules accept.
bool duz_alan_adi_mi(const QString& ad) {
    // Kept static so the pattern is built once; it needs at least one dot and allows only
    // lower-case letters, digits and hyphens in each label, so "a.b" matches while "A.com" and "a"
    // do not.
    static const QRegularExpression desen(QStringLiteral("^[a-z0-9-]+(\\.[a-z0-9-]+)+$"));
    return desen.match(ad).hasMatch() && !ad.startsWith(QStringLiteral("www."));
}
}  // namespace

TEST(Sabitler, TemelIzinler) {
    const QStringList& liste = ay::TEMEL_IZINLER();
    // A list size of 27 together with a set size of 27 proves that no domain appears twice.
    EXPECT_EQ(liste.size(), 27);
    EXPECT_EQ(QSet<QString>(liste.begin(), liste.end()).size(), 27);
    for (const QString& ad : liste) {
        EXPECT_TRUE(duz_alan_adi_mi(ad)) << ad.toStdString();
    }
}

TEST(Sabitler, HazirListelerSirasiVeSayilari) {
    const auto& listeler = ay::HAZIR_LISTELER();
    // Order matters: entry i is checked against beklenen[i], so reordering the categories breaks
    // the test.
    ASSERT_EQ(listeler.size(), 4u);
    const auto& programlar = vesk::platform::sistem_adlari().hazir_programlar;
    const struct {
        const char* kategori;
        qsizetype site;
    } beklenen[] = {{"sosyal", 10}, {"video", 10}, {"oyun", 6}, {"sohbet", 3}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(listeler[i].kategori, beklenen[i].kategori);
        EXPECT_EQ(listeler[i].siteler.size(), beklenen[i].site) << beklenen[i].kategori;
        // Each category must use the platform table's list under the same name; for "sosyal" and
        // "video", value() gives an empty list, which the next two checks confirm.
        EXPECT_EQ(listeler[i].programlar, programlar.value(beklenen[i].kategori)) << beklenen[i].kategori;
        for (const QString& site : listeler[i].siteler) {
            EXPECT_TRUE(duz_alan_adi_mi(site)) << site.toStdString();
        }
    }
    EXPECT_TRUE(listeler[0].programlar.isEmpty());
    EXPECT_TRUE(listeler[1].programlar.isEmpty());
#ifndef _WIN32
    // The same programs under their Linux names.
    EXPECT_EQ(listeler[2].programlar, (QStringList{"steam", "heroic", "minecraft-launcher"}));
    // Both telegram spellings are listed because either name can be the running process.
    EXPECT_EQ(listeler[3].programlar, (QStringList{"discord", "telegram-desktop", "telegram"}));
#endif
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
        // Traces of the table: in "C:/karisik\\ayrac/Uygulama.Exe" both '/' and '\\' end the
        // folder part, giving "uygulama.exe"; "C:Discord.exe" loses its drive prefix even with no
        // separator; a trailing separator leaves ""; spaces and inner dots are kept; "İ" lowers to
        // "i" plus a combining dot, which is Unicode lower-casing, not the Turkish rule.
        EXPECT_EQ(ay::surec_adi(satir.girdi), satir.beklenen) << satir.girdi.toStdString();
    }
}

TEST(Yol, YurutulebilirMutlakVeVar) {
    const QString yol = vesk::yol::yurutulebilir();
    EXPECT_TRUE(QFileInfo(yol).isAbsolute());
    EXPECT_TRUE(QFileInfo(yol).isExecutable());
    // The file name must be the test binary's own name, which the protection test above relies on.
    EXPECT_EQ(QFileInfo(yol).fileName(), "test_ayarlar");
}

// The replaced-executable case needs a process whose own file was replaced
// while it ran: the test starts a copy of this binary on itself alone, swaps
// the copy's file, and the copy reports what it finds.
TEST(Yol, YurutulebilirDosyasiDegistirilinceDeKuruluYeriGosterir) {
    // When the variable is set, this process is the copy started further down; it writes its
    // findings to the named file and returns before reaching the parent's steps.
    if (const char* cikti = std::getenv("VESK_TEST_YOL_CIKTISI")) {
        // The copy: waits (bounded) until its file has been replaced.
        bool degisti = false;
        const auto son = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!degisti && std::chrono::steady_clock::now() < son) {
            // Once the file a process was started from has been replaced, the kernel adds "
            // (deleted)" to /proc/self/exe; the loop polls every 5 ms for at most 30 s.
            const auto bag = vesk::platform::linux_dosya::bag_oku("/proc/self/exe");
            degisti = bag && bag->ends_with(" (deleted)");
            if (!degisti) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Four lines: the path reported, 1 if the replacement was seen, the key of that path, and
        // 1 if the copy's own name is protected.
        dosya_yaz(QFile::decodeName(cikti), (vesk::yol::yurutulebilir() + u'\n' + (degisti ? u'1' : u'0') + u'\n' +
                                             ay::surec_adi(vesk::yol::yurutulebilir()) + u'\n' +
                                             (ay::korunan_mu(QStringLiteral("varnoquill_kopya")) ? u'1' : u'0'))
                                                .toUtf8());
        return;
    }
    QTemporaryDir klasor;
    ASSERT_TRUE(klasor.isValid());
    // The copy gets a name other than test_ayarlar, which shows that protection follows the
    // running executable's name.
    const QString kopya = klasor.filePath("varnoquill_kopya");
    const QString cikti = klasor.filePath("cikti");
    ASSERT_TRUE(QFile::copy(vesk::yol::yurutulebilir(), kopya));
    QProcess surec;
    QProcessEnvironment ortam = QProcessEnvironment::systemEnvironment();
    ortam.insert("VESK_TEST_YOL_CIKTISI", cikti);
    surec.setProcessEnvironment(ortam);
    // The filter runs only this test in the copy, so the copy takes the branch above.
    surec.start(kopya, {"--gtest_filter=Yol.YurutulebilirDosyasiDegistirilinceDeKuruluYeriGosterir"});
    ASSERT_TRUE(surec.waitForStarted(10000));
    // The upgrade: the new file is written beside and renamed into place.
    ASSERT_TRUE(QFile::copy(vesk::yol::yurutulebilir(), kopya + ".yeni"));
    // rename swaps in the new file at once; the running copy keeps its old file while the path now
    // names the new one.
    ASSERT_EQ(::rename(QFile::encodeName(kopya + ".yeni").constData(), QFile::encodeName(kopya).constData()), 0);
    ASSERT_TRUE(surec.waitForFinished(60000));
    EXPECT_EQ(surec.exitCode(), 0) << surec.readAllStandardOutput().toStdString();
    const QStringList satirlar = QString::fromUtf8(dosya_oku(cikti)).split(u'\n');
    // Four lines with no trailing newline split into exactly four parts; any other count means the
    // copy failed to write its file.
    ASSERT_EQ(satirlar.size(), 4) << satirlar.join(" | ").toStdString();
    EXPECT_EQ(satirlar[1], "1") << "the copy never saw its file replaced";
    // Where the program is installed, which a restart must start; and its
    // own name stays protected.
    EXPECT_EQ(satirlar[0], kopya);
    EXPECT_EQ(satirlar[2], "varnoquill_kopya");
    EXPECT_EQ(satirlar[3], "1");
}

TEST(Yol, VeriAgaciBaglantilariCozulmusYoldur) {
    using vesk::yol::program_klasoru;
    using vesk::yol::veri_agaci;
    // The build copies the language files beside the executable.
    EXPECT_EQ(veri_agaci("vesk/diller"), QFileInfo(program_klasoru() + "/vesk/diller").canonicalFilePath());
    // The "." and ".." segments are removed before the path is resolved.
    EXPECT_EQ(veri_agaci("vesk/./diller/../diller"), veri_agaci("vesk/diller"));
    // A tree that is not there yet: the plain absolute path, cleaned.
    EXPECT_EQ(veri_agaci("vesk/yok/../hic_yok"), QDir::cleanPath(program_klasoru() + "/vesk/hic_yok"));
    // A link beside the executable leads to where it points.
    QTemporaryDir hedef;
    ASSERT_TRUE(hedef.isValid());
    // Any earlier link is removed first, so that one left over from an aborted run does not make
    // link() fail.
    const QString bag = program_klasoru() + "/test_ayarlar_bagi";
    QFile::remove(bag);
    ASSERT_TRUE(QFile::link(hedef.path(), bag));
    // The expected path is canonicalized as well, since the temporary folder's own path may pass
    // through links.
    EXPECT_EQ(veri_agaci("test_ayarlar_bagi"), QFileInfo(hedef.path()).canonicalFilePath());
    QFile::remove(bag);
}

// --- Data folder ---------------------------------------------------------------

TEST(VeriDizini, Kural) {
    // An absolute first argument wins, with its trailing slash dropped; when the second argument
    // is true and the first is not usable, the result is /var/lib, whatever the third argument
    // holds.
    EXPECT_EQ(ay::veri_dizini_sec("/srv/veri", true, nullptr, "/root"), "/srv/veri/Varnoquill");
    EXPECT_EQ(ay::veri_dizini_sec("/srv/veri/", false, nullptr, "/home/a"), "/srv/veri/Varnoquill");
    EXPECT_EQ(ay::veri_dizini_sec(nullptr, true, "/x", "/root"), "/var/lib/Varnoquill");
    EXPECT_EQ(ay::veri_dizini_sec(nullptr, false, "/x/data", "/home/a"), "/x/data/Varnoquill");
    // A relative third argument is ignored like a missing one, so the folder falls back under the
    // fourth argument's .local/share.
    EXPECT_EQ(ay::veri_dizini_sec(nullptr, false, "goreli", "/home/a"), "/home/a/.local/share/Varnoquill");
    EXPECT_EQ(ay::veri_dizini_sec(nullptr, false, nullptr, "/home/a"), "/home/a/.local/share/Varnoquill");
    // A relative or empty ProgramData would name another folder in every
    // working folder: it counts as not set.
    EXPECT_EQ(ay::veri_dizini_sec("goreli", true, nullptr, "/root"), "/var/lib/Varnoquill");
    EXPECT_EQ(ay::veri_dizini_sec("", true, nullptr, "/root"), "/var/lib/Varnoquill");
    EXPECT_EQ(ay::veri_dizini_sec("./veri", false, "/x/data", "/home/a"), "/x/data/Varnoquill");
    EXPECT_EQ(ay::veri_dizini_sec("", false, nullptr, "/home/a"), "/home/a/.local/share/Varnoquill");
}

TEST(VeriDizini, TestlerGeciciKlasordeCalisir) {
    // In this test run the data folder comes from the ProgramData environment variable, and each
    // data file sits directly inside it.
    EXPECT_EQ(ay::VERI_DIZINI(), QFile::decodeName(qgetenv("ProgramData")) + "/Varnoquill");
    EXPECT_EQ(ay::AYARLAR_DOSYASI(), ay::VERI_DIZINI() + "/ayarlar.json");
    EXPECT_EQ(ay::OTURUM_DOSYASI(), ay::VERI_DIZINI() + "/oturum.json");
    EXPECT_EQ(ay::GECMIS_DOSYASI(), ay::VERI_DIZINI() + "/gecmis.json");
}

// --- Settings store --------------------------------------------------------------

class AyarDeposu : public VeriDiziniTesti {};

TEST_F(AyarDeposu, IlkYazmaKlasoruVeTekAnahtarliDosyayiKurar) {
    // A missing file reads as an empty object, and the first write creates both the folder and the
    // file.
    EXPECT_EQ(ay::ayarlari_oku(), Json::object());
    ay::ayar_yaz("zorlu", true);
    // The exact bytes: CRLF line endings and a two-space indent.
    EXPECT_EQ(dosya_oku(ay::AYARLAR_DOSYASI()), QByteArray("{\r\n  \"zorlu\": true\r\n}"));
}

TEST_F(AyarDeposu, AnahtarSirasiKorunur) {
    ay::ayar_yaz("programlar", Json::array({"discord.exe"}));
    ay::ayar_yaz("zorlu", true);
    ay::ayar_yaz("programlar", Json::array({"steam.exe", QString::fromUtf8("ü").toStdString()}));
    // Keys stay in the order they were first written; rewriting a key updates it in place, and
    // non-ASCII text is written as raw UTF-8, not escaped.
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
    // The unknown key and its nested value survive the writes in their original place; 0.0 is
    // stored as a float, not turned into an integer.
    EXPECT_EQ(anahtarlar, (std::vector<std::string>{"gelecek", "dil", "guncelleme_son"}));
    EXPECT_EQ(ayarlar["gelecek"]["x"][0], 1);
    EXPECT_TRUE(ayarlar["guncelleme_son"].is_number_float());
}

TEST_F(AyarDeposu, BozukDosyaKenaraAlinipYeniDosyaYazilir) {
    // A non-object, an empty file, null, a prefixed empty object and a truncated object each read
    // as empty; the next write moves the old bytes to ".bozuk" unchanged.
    for (const QByteArray& bozuk : {QByteArray("[1]"), QByteArray(""), QByteArray("null"),
                                    QByteArray("\xEF\xBB\xBF{}"), QByteArray("{\"programlar\": [\"a\"],")}) {
        // Cleared on each pass so that a ".bozuk" left by the previous input does not push this
        // copy to another name.
        veri_dizinini_temizle();
        dosya_yaz(ay::AYARLAR_DOSYASI(), bozuk);
        EXPECT_EQ(ay::ayarlari_oku(), Json::object());
        ay::ayar_yaz("sure_dk", 25);
        EXPECT_EQ(dosya_oku(ay::AYARLAR_DOSYASI()), QByteArray("{\r\n  \"sure_dk\": 25\r\n}"));
        EXPECT_EQ(dosya_oku(ay::AYARLAR_DOSYASI() + ".bozuk"), bozuk);
    }
}

TEST_F(AyarDeposu, IkinciBozulmaIlkKopyayiSilmez) {
    dosya_yaz(ay::AYARLAR_DOSYASI(), "{\"programlar\": [\"steam\"],");
    ay::ayar_yaz("dil", "tr");
    dosya_yaz(ay::AYARLAR_DOSYASI(), "[]");
    ay::ayar_yaz("dil", "en");
    EXPECT_EQ(dosya_oku(ay::AYARLAR_DOSYASI() + ".bozuk"), QByteArray("{\"programlar\": [\"steam\"],"));
    // A second corrupt file goes to ".bozuk.2", so the first copy is never overwritten.
    EXPECT_EQ(dosya_oku(ay::AYARLAR_DOSYASI() + ".bozuk.2"), QByteArray("[]"));
    EXPECT_EQ(ay::ayarlari_oku(), Json({{"dil", "en"}}));
}

TEST_F(AyarDeposu, OkunamayanDosyaUzerineYazilmaz) {
    // A folder in the file's place stands for a file that cannot be read now.
    QDir().mkpath(ay::AYARLAR_DOSYASI());
    // A path that cannot be read makes the write throw instead of replacing what is there.
    EXPECT_THROW(ay::ayar_yaz("zorlu", true), vesk::DosyaHatasi);
    EXPECT_TRUE(QFileInfo(ay::AYARLAR_DOSYASI()).isDir());
}

TEST_F(AyarDeposu, BasarisizYazmaDosyayiDegistirmez) {
    ay::ayar_yaz("programlar", Json::array({"a.exe"}));
    const QByteArray once = dosya_oku(ay::AYARLAR_DOSYASI());
    // NaN cannot be written as JSON, so the write throws and the file keeps its earlier bytes: a
    // write lands whole or not at all.
    EXPECT_THROW(ay::ayar_yaz("guncelleme_son", std::nan("")), vesk::DosyaHatasi);
    EXPECT_EQ(dosya_oku(ay::AYARLAR_DOSYASI()), once);
}

TEST_F(AyarDeposu, IkiIplikFarkliAnahtarlariKaybetmez) {
    // Each write rereads and rewrites the whole file; the final values show that neither thread's
    // last write was lost to the other.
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
    // With no file: notifications and the summary default to on, updates to off.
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
    // Exactly three preferences, in this order.
    ASSERT_EQ(std::size(ay::VARSAYILAN), 3u);
    EXPECT_STREQ(ay::VARSAYILAN[0].anahtar, "bildirim_acik");
    EXPECT_STREQ(ay::VARSAYILAN[1].anahtar, "ozet_acik");
    EXPECT_STREQ(ay::VARSAYILAN[2].anahtar, "guncelleme_acik");
    // A stored key that is no preference is still refused.
    ay::ayar_yaz("bildirim", true);
    // An unknown key throws out_of_range even when it is stored in the file; the empty key throws
    // too.
    EXPECT_THROW(ay::tercih("bildirim"), std::out_of_range);
    EXPECT_THROW(ay::tercih(""), std::out_of_range);
    // A stored null is off, not the default.
    ay::ayar_yaz("bildirim_acik", nullptr);
    EXPECT_FALSE(ay::tercih("bildirim_acik"));
    ay::ayar_yaz("guncelleme_acik", "false");
    // The string "false" is non-empty and so counts as on.
    EXPECT_TRUE(ay::tercih("guncelleme_acik"));
}
