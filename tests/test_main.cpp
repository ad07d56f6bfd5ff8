// The executable's command line and roles: the pure reader, the stream
// prelude, and the built executable itself in the roles that end at once;
// then, in namespaces of its own, the program ending on a signal and the
// rules a killed run left behind.
#include "vesk/main.h"

#include "destek/ag_alani.h"
#include "destek/paket_uretici.h"
#include "destek/test_destek.h"
#include "vesk/ayarlar.h"
#include "vesk/gozcu.h"
#include "vesk/gunluk.h"
#include "vesk/oturum.h"
#include "vesk/platform/surecler.h"
#include "vesk/yol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <linux/netlink.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace mn = vesk::main;
namespace ay = vesk::ayarlar;
using mn::Rol;
using vesk::platform::Pid;
using Saniye = std::chrono::duration<double>;

// --- The command line --------------------------------------------------------

TEST(KomutSatiri, ChoosesTheRole) {
    const struct {
        QStringList argumanlar;
        Rol rol;
        Pid pid;
        bool arka_plan;
    } durumlar[] = {
        {{}, Rol::Uygulama, 0, false},
        {{"--arka-plan"}, Rol::Uygulama, 0, true},
        {{"--gozcu", "77", "--arka-plan"}, Rol::Uygulama, 0, true},
        {{"--gozcu-izle", "123"}, Rol::Gozcu, 123, false},
        {{"x", "--gozcu-izle", "123", "y"}, Rol::Gozcu, 123, false},
        // The watcher wins over everything else.
        {{"--baslangici-kur", "--gozcu-izle", "5", "--baslangici-kaldir", "--arka-plan"}, Rol::Gozcu, 5, true},
        {{"--gozcu", "9", "--gozcu-izle", "8"}, Rol::Gozcu, 8, false},
        // The first occurrence gives the value.
        {{"--gozcu-izle", "8", "--gozcu-izle", "x"}, Rol::Gozcu, 8, false},
        // Creation wins over removal, in either order.
        {{"--baslangici-kur"}, Rol::BaslangiciKur, 0, false},
        {{"--baslangici-kaldir", "--baslangici-kur"}, Rol::BaslangiciKur, 0, false},
        {{"--baslangici-kaldir"}, Rol::BaslangiciKaldir, 0, false},
        // Switches are whole, exact arguments; the rest is ignored.
        {{"--gozcu-izle=5"}, Rol::Uygulama, 0, false},
        {{"--GOZCU-IZLE", "5"}, Rol::Uygulama, 0, false},
        {{"--gozcu=5", "--GOZCU", "--Baslangici-kur", " --baslangici-kur", "-baslangici-kaldir"}, Rol::Uygulama, 0,
         false},
        // The value of the application's switch is not read here.
        {{"--gozcu"}, Rol::Uygulama, 0, false},
    };
    for (const auto& d : durumlar) {
        const mn::KomutSatiri k = mn::komut_satirini_oku(d.argumanlar);
        const std::string ad = d.argumanlar.join(' ').toStdString();
        EXPECT_EQ(k.rol, d.rol) << ad;
        EXPECT_EQ(k.izlenen_pid, d.pid) << ad;
        EXPECT_EQ(k.arka_plan, d.arka_plan) << ad;
    }
}

TEST(KomutSatiri, AWatcherNeedsAProcessIdAboveZero) {
    const QStringList kotu[] = {
        {"--gozcu-izle"},
        {"--baslangici-kur", "--gozcu-izle"},
        {"--gozcu-izle", "abc"},
        {"--gozcu-izle", "--baslangici-kur"},
        {"--gozcu-izle", "0"},
        {"--gozcu-izle", "-5"},
        {"--gozcu-izle", ""},
        {"--gozcu-izle", "12x"},
        {"--gozcu-izle", "1.5"},
        {"--gozcu-izle", "0x10"},
        {"--gozcu-izle", "99999999999999999999"},
    };
    for (const auto& argumanlar : kotu) {
        EXPECT_THROW(mn::komut_satirini_oku(argumanlar), mn::KomutSatiriHatasi)
            << argumanlar.join(' ').toStdString();
    }
}

TEST(KomutSatiri, ProcessIdsAreDecimalIntegers) {
    const struct {
        QString metin;
        std::optional<Pid> pid;
    } durumlar[] = {
        {"1", 1},
        {"4242", 4242},
        {"007", 7},
        {" 12 ", 12},
        {"+3", 3},
        {"9223372036854775807", Pid{9223372036854775807}},
        {"9223372036854775808", std::nullopt},
        {"0", std::nullopt},
        {"-1", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"1 2", std::nullopt},
        {"\u0661\u0662", std::nullopt},  // digits of another script
    };
    for (const auto& d : durumlar) {
        if (d.pid) {
            EXPECT_EQ(mn::pid_oku(d.metin), *d.pid) << d.metin.toStdString();
        } else {
            EXPECT_THROW(mn::pid_oku(d.metin), mn::KomutSatiriHatasi) << d.metin.toStdString();
        }
    }
}

TEST(KomutSatiri, TheWatcherIdOfTheApplication) {
    EXPECT_EQ(mn::gozcu_pid_oku({}), std::nullopt);
    EXPECT_EQ(mn::gozcu_pid_oku({"--arka-plan", "--gozcu=5", "--GOZCU", "5"}), std::nullopt);
    EXPECT_EQ(mn::gozcu_pid_oku({"--gozcu", "77"}), Pid{77});
    EXPECT_EQ(mn::gozcu_pid_oku({"--arka-plan", "--gozcu", "77", "--gozcu", "78"}), Pid{77});
    // What follows the switch is its value, even another switch.
    for (const QStringList& kotu : {QStringList{"--gozcu"}, QStringList{"--gozcu", "--arka-plan"},
                                    QStringList{"--gozcu", "0"}, QStringList{"--gozcu", "x"}}) {
        EXPECT_THROW(mn::gozcu_pid_oku(kotu), mn::KomutSatiriHatasi) << kotu.join(' ').toStdString();
    }
}

// --- The order of the interactive start ---------------------------------------

// Steps that only record that they ran, with the answers a test sets.
class KayitciBaslangic final : public mn::Baslangic {
public:
    std::vector<std::string> adimlar;
    std::optional<QString> qt_hatasi;
    bool kilit = true;
    bool istek_gitti = true;
    std::function<std::optional<vesk::oturum::Oturum>()> oturum = [] { return std::nullopt; };
    std::function<void()> dil_degisti;

    void gunluk_kur() override {
        adimlar.push_back("gunluk");
        vesk::gunluk::kur();
    }
    std::optional<QString> uygulamayi_kur() override {
        adimlar.push_back("uygulama");
        return qt_hatasi;
    }
    void dil_uygula() override { adimlar.push_back("dil"); }
    void tema_uygula() override { adimlar.push_back("tema"); }
    void stil_uygula() override { adimlar.push_back("stil"); }
    void ikon_ayarla() override { adimlar.push_back("ikon"); }
    bool kilidi_al() override {
        adimlar.push_back("kilit");
        return kilit;
    }
    void sinyalleri_yakala() override { adimlar.push_back("sinyal"); }
    void kalintilari_temizle() override { adimlar.push_back("temizlik"); }
    bool calisana_goster_de() override {
        adimlar.push_back("istek");
        return istek_gitti;
    }
    void zaten_calisiyor_de() override { adimlar.push_back("kutu"); }
    std::optional<vesk::oturum::Oturum> oturumu_yukle() override {
        adimlar.push_back("oturum");
        return oturum();
    }
    void pencereyi_kur(std::optional<vesk::oturum::Oturum> suren, std::optional<Pid> gozcu_pid,
                       std::function<void()> dil) override {
        std::string ad = "pencere";
        if (suren) ad += "+oturum";
        if (gozcu_pid) ad += "+gozcu" + std::to_string(*gozcu_pid);
        adimlar.push_back(ad);
        dil_degisti = std::move(dil);
    }
    void pencereyi_goster() override { adimlar.push_back("goster"); }
    void rehberi_goster_gerekirse() override { adimlar.push_back("rehber"); }
    void guncellemeyi_denetle() override { adimlar.push_back("guncelleme"); }
    void dinleyiciyi_baslat() override { adimlar.push_back("dinleyici"); }
    int olay_dongusu() override {
        adimlar.push_back("dongu");
        return 42;
    }

    std::string sira() const {
        std::string s;
        for (const auto& a : adimlar) s += (s.empty() ? "" : " ") + a;
        return s;
    }
};

class Baslangic : public vesk::test::VeriDiziniTesti {
protected:
    void SetUp() override {
        vesk::gunluk::test_icin_sifirla();
        VeriDiziniTesti::SetUp();
    }
    void TearDown() override { vesk::gunluk::test_icin_sifirla(); }
};

TEST_F(Baslangic, TheStepsRunInTheirOrder) {
    // The signals are caught and the firewall is looked at only by the copy
    // that holds the lock, before its window exists.
    const std::string ONCE = "gunluk uygulama dil tema stil ikon kilit sinyal temizlik";
    const auto oturum_var = [] { return std::optional<vesk::oturum::Oturum>(vesk::oturum::Oturum(2e9, {"oyun"})); };
    const struct {
        const char* ad;
        QStringList argumanlar;
        bool oturum;
        std::string sonrasi;
    } durumlar[] = {
        {"a normal start", {}, false, "oturum pencere goster rehber guncelleme dinleyici dongu"},
        {"a restored session", {}, true, "oturum pencere+oturum goster guncelleme dinleyici dongu"},
        {"at logon, no session", {"--arka-plan"}, false, "oturum pencere guncelleme dinleyici dongu"},
        {"at logon, a session", {"--arka-plan"}, true, "oturum pencere+oturum goster guncelleme dinleyici dongu"},
        {"restarted by the watcher", {"--gozcu", "77"}, true,
         "oturum pencere+oturum+gozcu77 goster guncelleme dinleyici dongu"},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        KayitciBaslangic k;
        if (d.oturum) k.oturum = oturum_var;
        EXPECT_EQ(mn::uygulama(d.argumanlar, k), 42);
        EXPECT_EQ(k.sira(), ONCE + " " + d.sonrasi);
    }
}

TEST_F(Baslangic, ASecondCopyAsksTheFirstAndEndsWithZero) {
    const struct {
        const char* ad;
        QStringList argumanlar;
        bool istek_gitti;
        const char* sonrasi;
    } durumlar[] = {
        {"the request went through", {}, true, "istek"},
        {"no answer: the box", {}, false, "istek kutu"},
        // The watcher id is read only by the copy that holds the lock.
        {"a bad watcher id", {"--gozcu", "--arka-plan"}, true, "istek"},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        KayitciBaslangic k;
        k.kilit = false;
        k.istek_gitti = d.istek_gitti;
        EXPECT_EQ(mn::uygulama(d.argumanlar, k), 0);
        EXPECT_EQ(k.sira(), std::string("gunluk uygulama dil tema stil ikon kilit ") + d.sonrasi);
    }
}

TEST_F(Baslangic, WithoutTheToolkitOneLineAndExitOne) {
    KayitciBaslangic k;
    k.qt_hatasi = QStringLiteral("no display");
    testing::internal::CaptureStderr();
    EXPECT_EQ(mn::uygulama({}, k), 1);
    const std::string hata = testing::internal::GetCapturedStderr();
    EXPECT_EQ(hata, "The user interface could not be loaded: no display\n");
    EXPECT_EQ(k.sira(), "gunluk uygulama");
}

TEST_F(Baslangic, ABadWatcherIdEndsTheFirstCopyBeforeTheSessionIsRestored) {
    KayitciBaslangic k;
    EXPECT_THROW(mn::uygulama({"--gozcu", "x"}, k), mn::KomutSatiriHatasi);
    // Nor is the firewall touched.
    EXPECT_EQ(k.sira(), "gunluk uygulama dil tema stil ikon kilit sinyal");
}

TEST_F(Baslangic, ASessionFileThatCannotBeLoadedIsLoggedAndTheProgramComesUpWithout) {
    KayitciBaslangic k;
    k.oturum = []() -> std::optional<vesk::oturum::Oturum> { throw vesk::DosyaHatasi("oturum.json: izin yok"); };
    EXPECT_EQ(mn::uygulama({}, k), 42);
    EXPECT_EQ(k.sira(),
              "gunluk uygulama dil tema stil ikon kilit sinyal temizlik oturum pencere goster rehber guncelleme "
              "dinleyici dongu");
    const QByteArray gunluk = vesk::test::dosya_oku(vesk::gunluk::DOSYA());
    EXPECT_TRUE(gunluk.contains("ERROR vesk.main: Oturum dosyasi yuklenemedi\r\n")) << gunluk.toStdString();
    EXPECT_TRUE(gunluk.contains("izin yok")) << gunluk.toStdString();
}

TEST_F(Baslangic, TheLanguageChangeBuildsAShownWindowWithoutSessionOrWatcher) {
    KayitciBaslangic k;
    k.oturum = [] { return std::optional<vesk::oturum::Oturum>(vesk::oturum::Oturum(2e9, {"oyun"})); };
    mn::uygulama({"--arka-plan", "--gozcu", "9"}, k);
    ASSERT_TRUE(k.dil_degisti);
    k.adimlar.clear();
    k.dil_degisti();
    EXPECT_EQ(k.sira(), "pencere goster rehber guncelleme");
}

// --- The show request ----------------------------------------------------------

// Sets an environment variable for the life of the object (unset: a null
// value), then puts back what was there.
class OrtamDegiskeni {
public:
    OrtamDegiskeni(const char* ad, const QByteArray& deger) : ad_(ad), eski_(qgetenv(ad)) { ayarla(deger); }
    ~OrtamDegiskeni() { ayarla(eski_); }
    OrtamDegiskeni(const OrtamDegiskeni&) = delete;
    OrtamDegiskeni& operator=(const OrtamDegiskeni&) = delete;
    void ayarla(const QByteArray& deger) {
        if (deger.isNull()) {
            qunsetenv(ad_);
        } else {
            qputenv(ad_, deger);
        }
    }

private:
    const char* ad_;
    QByteArray eski_;
};

// A temporary folder of its own and a runtime folder of its own for the
// local socket, for this process and the copies it starts, so that no other
// program's socket is touched.
class GosterIstegi : public vesk::test::VeriDiziniTesti {
protected:
    void SetUp() override {
        VeriDiziniTesti::SetUp();
        ASSERT_TRUE(gecici_.isValid());
        ASSERT_TRUE(calisma_.isValid());
        // Made by this user, mode 0700: what a session's runtime folder is.
        ASSERT_EQ(::chmod(QFile::encodeName(calisma_.path()).constData(), 0700), 0);
    }
    QString soket_yolu() const { return calisma_.path() + u'/' + mn::_soket_adi(); }

    // This process as the copy that runs during a hard session: it holds
    // the lock and counts the show requests it is sent.
    void calisan_kopya_ol() {
        vesk::oturum::yeni(3600, {"oyun"}, {}, /*zorlu=*/true);
        kilit_ = mn::_tek_ornek_kilidi();
        ASSERT_NE(kilit_, nullptr);
        ASSERT_NE(mn::_goster_istegini_dinle(ebeveyn_, [this] { ++gosterilen_; }), nullptr);
    }
    static void izleyici_baslat(QProcess& izleyici, const QString& izlenen) {
        izleyici.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        izleyici.start(vesk::yol::program_klasoru() + "/varnoquill", {"--gozcu-izle", izlenen});
        ASSERT_TRUE(izleyici.waitForStarted(5000));
    }

    // Anybody may create names in the shared temporary folder; the socket
    // no longer lives there. A folder or a file at its old name, owned by
    // sahip, changes nothing.
    void eski_yerdekiler_bir_sey_degistirmez(uid_t sahip) {
        const QString eski_yer = gecici_.path() + u'/' + mn::_soket_adi();
        const struct {
            const char* ad;
            std::function<void()> hazirla;
        } durumlar[] = {
            {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(eski_yer)); }},
            {"a file", [&] { vesk::test::dosya_yaz(eski_yer, "x"); }},
        };
        for (const auto& d : durumlar) {
            SCOPED_TRACE(d.ad);
            d.hazirla();
            ASSERT_EQ(::chown(QFile::encodeName(eski_yer).constData(), sahip, static_cast<gid_t>(-1)), 0);
            {
                QObject ebeveyn;
                int gosterilen = 0;
                ASSERT_NE(mn::_goster_istegini_dinle(ebeveyn, [&] { ++gosterilen; }), nullptr);
                EXPECT_TRUE(mn::_calisana_goster_de());
                EXPECT_TRUE(vesk::test::olay_dongusu([&] { return gosterilen == 1; }));
                EXPECT_TRUE(QFileInfo::exists(soket_yolu()));
            }
            QFileInfo(eski_yer).isDir() ? QDir(eski_yer).removeRecursively() : QFile::remove(eski_yer);
        }
    }

    // Where the socket lies for each state of the runtime folder: there
    // while it is the user's alone, else in the data folder.
    struct CalismaKlasoruDurumu {
        const char* ad;
        QByteArray deger;  // XDG_RUNTIME_DIR; null: unset
        unsigned kip;      // of the runtime folder
        bool baskasinin;   // the runtime folder belongs to another user
        bool calisma_klasorunde;
    };
    void calisma_klasorlerine_bak(const std::vector<CalismaKlasoruDurumu>& durumlar) {
        const QString veri_yeri = ay::VERI_DIZINI() + u'/' + mn::_soket_adi();
        const QByteArray calisma = QFile::encodeName(calisma_.path());
        // The data folder exists once the program has taken its lock.
        vesk::ayarlar::veri_dizinini_hazirla();
        for (const auto& d : durumlar) {
            SCOPED_TRACE(d.ad);
            calisma_klasoru_.ayarla(d.deger);
            ASSERT_EQ(::chmod(calisma.constData(), d.kip), 0);
            ASSERT_EQ(::chown(calisma.constData(), d.baskasinin ? 65534 : ::geteuid(), static_cast<gid_t>(-1)), 0);
            const QString beklenen = d.calisma_klasorunde ? soket_yolu() : veri_yeri;
            ASSERT_FALSE(mn::_soket_yollari().isEmpty());
            EXPECT_EQ(mn::_soket_yollari().constFirst(), beklenen);
            {
                QObject ebeveyn;
                int gosterilen = 0;
                ASSERT_NE(mn::_goster_istegini_dinle(ebeveyn, [&] { ++gosterilen; }), nullptr);
                EXPECT_TRUE(QFileInfo::exists(beklenen));
                EXPECT_TRUE(mn::_calisana_goster_de());
                EXPECT_TRUE(vesk::test::olay_dongusu([&] { return gosterilen == 1; }));
            }
            EXPECT_FALSE(QFileInfo::exists(d.calisma_klasorunde ? veri_yeri : soket_yolu()));
            ASSERT_EQ(::chown(calisma.constData(), ::geteuid(), static_cast<gid_t>(-1)), 0);
            ASSERT_EQ(::chmod(calisma.constData(), 0700), 0);
        }
    }

    decltype(mn::_tek_ornek_kilidi()) kilit_;
    QObject ebeveyn_;
    int gosterilen_ = 0;
    QTemporaryDir gecici_;
    QTemporaryDir calisma_;
    OrtamDegiskeni tmpdir_{"TMPDIR", QFile::encodeName(gecici_.path())};
    OrtamDegiskeni calisma_klasoru_{"XDG_RUNTIME_DIR", QFile::encodeName(calisma_.path())};
};

TEST_F(GosterIstegi, TheSocketNameCarriesTheLoginName) {
    EXPECT_EQ(mn::_soket_adi(), "Varnoquill-goster-" + vesk::platform::kullanici_adi());
    EXPECT_EQ(std::string(mn::GOSTER_ISTEGI), "goster");
}

TEST_F(GosterIstegi, EveryConnectionBringsTheWindowForwardOnce) {
    QObject ebeveyn;
    int gosterilen = 0;
    QLocalServer* sunucu = mn::_goster_istegini_dinle(ebeveyn, [&] { ++gosterilen; });
    ASSERT_NE(sunucu, nullptr);
    EXPECT_EQ(sunucu->parent(), &ebeveyn);
    EXPECT_TRUE(mn::_calisana_goster_de());
    ASSERT_TRUE(vesk::test::olay_dongusu([&] { return gosterilen == 1; }));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(mn::_calisana_goster_de());
    ASSERT_TRUE(vesk::test::olay_dongusu([&] { return gosterilen == 4; }));
    // Whatever comes, or nothing at all, is a request.
    for (const QByteArray& veri : {QByteArray("baska"), QByteArray()}) {
        QLocalSocket soket;
        soket.connectToServer(soket_yolu());
        ASSERT_TRUE(soket.waitForConnected(1000));
        soket.write(veri);
        soket.waitForBytesWritten(1000);
        soket.disconnectFromServer();
    }
    ASSERT_TRUE(vesk::test::olay_dongusu([&] { return gosterilen == 6; }));
    // Only this user may connect.
    EXPECT_EQ(QFile::permissions(soket_yolu()) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());
}

TEST_F(GosterIstegi, WithoutAListenerTheRequestFails) {
    const auto bas = std::chrono::steady_clock::now();
    EXPECT_FALSE(mn::_calisana_goster_de());
    EXPECT_LT(Saniye(std::chrono::steady_clock::now() - bas).count(), 1.5);
}

TEST_F(GosterIstegi, ASocketLeftBehindIsReplaced) {
    // What a copy that crashed leaves: a socket file nobody listens on.
    const QByteArray yol = QFile::encodeName(soket_yolu());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un adres{};
    adres.sun_family = AF_UNIX;
    ASSERT_LT(static_cast<size_t>(yol.size()), sizeof adres.sun_path);
    std::memcpy(adres.sun_path, yol.constData(), static_cast<size_t>(yol.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&adres), sizeof adres), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(soket_yolu()));

    QObject ebeveyn;
    int gosterilen = 0;
    ASSERT_NE(mn::_goster_istegini_dinle(ebeveyn, [&] { ++gosterilen; }), nullptr);
    EXPECT_TRUE(mn::_calisana_goster_de());
    EXPECT_TRUE(vesk::test::olay_dongusu([&] { return gosterilen == 1; }));
}

TEST_F(GosterIstegi, WhatWasLeftAtTheOldNameInTheTemporaryFolderChangesNothing) {
    eski_yerdekiler_bir_sey_degistirmez(::geteuid());
}

TEST_F(GosterIstegi, WhatAnotherUserLeftAtTheOldNameInTheTemporaryFolderChangesNothing) {
    KOK_GEREKIR("only root can leave a file of another user's");
    eski_yerdekiler_bir_sey_degistirmez(65534);
}

TEST_F(GosterIstegi, TheSocketLiesInTheRuntimeFolderOnlyWhileThatIsTheUsersAlone) {
    QTemporaryDir baska;
    ASSERT_TRUE(baska.isValid());
    const QString bag = baska.path() + "/bag";
    ASSERT_TRUE(QFile::link(calisma_.path(), bag));
    const QByteArray calisma = QFile::encodeName(calisma_.path());
    calisma_klasorlerine_bak({
        {"valid", calisma, 0700, false, true},
        {"not set", QByteArray(), 0700, false, false},
        {"empty", "", 0700, false, false},
        {"relative", "goreli", 0700, false, false},
        {"others may write to it", calisma, 0777, false, false},
        {"its group may write to it", calisma, 0770, false, false},
        {"a link to a valid one", QFile::encodeName(bag), 0700, false, false},
    });
}

TEST_F(GosterIstegi, TheSocketLeavesARuntimeFolderOfAnotherUser) {
    KOK_GEREKIR("only root can hand the runtime folder to another user");
    calisma_klasorlerine_bak({{"another user's, as under sudo -E", QFile::encodeName(calisma_.path()), 0700, true, false}});
}

TEST_F(GosterIstegi, ACopyWithoutTheRuntimeFolderStillReachesOneThatListensInTheDataFolder) {
    // The listener found no runtime folder of this user's own ...
    calisma_klasoru_.ayarla(QByteArray());
    QObject ebeveyn;
    int gosterilen = 0;
    ASSERT_NE(mn::_goster_istegini_dinle(ebeveyn, [&] { ++gosterilen; }), nullptr);
    // ... the second copy has one: it looks in both.
    calisma_klasoru_.ayarla(QFile::encodeName(calisma_.path()));
    EXPECT_TRUE(mn::_calisana_goster_de());
    EXPECT_TRUE(vesk::test::olay_dongusu([&] { return gosterilen == 1; }));
}

// --- Missing standard streams -------------------------------------------------

TEST(StandartAkislar, MissingOnesAreOpenedOnTheNullDevice) {
    struct stat bos {};
    ASSERT_EQ(::stat("/dev/null", &bos), 0);
    // Which of 0, 1, 2 are closed before the prelude runs (a bit each).
    for (int kapali = 1; kapali < 8; ++kapali) {
        const pid_t cocuk = ::fork();
        ASSERT_GE(cocuk, 0);
        if (cocuk == 0) {
            for (int fd = 0; fd <= 2; ++fd) {
                if (kapali & (1 << fd)) ::close(fd);
            }
            mn::standart_akislari_tamamla();
            int hatalar = 0;
            for (int fd = 0; fd <= 2; ++fd) {
                if (!(kapali & (1 << fd))) continue;
                struct stat durum {};
                const int kip = ::fcntl(fd, F_GETFL);
                if (::fstat(fd, &durum) != 0 || durum.st_rdev != bos.st_rdev || kip < 0 ||
                    (kip & O_ACCMODE) != (fd == 0 ? O_RDONLY : O_WRONLY)) {
                    hatalar |= 1 << fd;
                }
            }
            ::_exit(hatalar);
        }
        int durum = 0;
        ASSERT_EQ(::waitpid(cocuk, &durum, 0), cocuk);
        ASSERT_TRUE(WIFEXITED(durum));
        EXPECT_EQ(WEXITSTATUS(durum), 0) << "closed set " << kapali;
    }
}

// --- The built executable ------------------------------------------------------

struct Calisma {
    int cikis_kodu = -1;
    QByteArray hata;
    double sure_sn = 0;
};

// Runs the executable beside the tests; it inherits this process's data
// folder ($ProgramData), but no Windows system folder.
Calisma calistir(const QStringList& argumanlar, double en_fazla_sn = 20,
                 const std::function<void(QProcessEnvironment&)>& ortami_degistir = {}) {
    QProcess surec;
    QProcessEnvironment ortam = QProcessEnvironment::systemEnvironment();
    ortam.remove("SystemRoot");
    if (ortami_degistir) ortami_degistir(ortam);
    surec.setProcessEnvironment(ortam);
    const auto bas = std::chrono::steady_clock::now();
    surec.start(vesk::yol::program_klasoru() + "/varnoquill", argumanlar);
    Calisma c;
    if (!surec.waitForStarted(5000)) return c;
    if (!surec.waitForFinished(static_cast<int>(en_fazla_sn * 1000))) {
        surec.kill();
        surec.waitForFinished();
        return c;
    }
    c.sure_sn = Saniye(std::chrono::steady_clock::now() - bas).count();
    c.cikis_kodu = surec.exitStatus() == QProcess::NormalExit ? surec.exitCode() : -2;
    c.hata = surec.readAllStandardError();
    return c;
}

class Program : public vesk::test::VeriDiziniTesti {
protected:
    void SetUp() override {
        VeriDiziniTesti::SetUp();
        ASSERT_TRUE(QFile::exists(vesk::yol::program_klasoru() + "/varnoquill"));
    }
    QString kendi_pid() const { return QString::number(::getpid()); }
    QByteArray gunluk() const { return vesk::test::dosya_oku(vesk::gunluk::DOSYA()); }

    // The program started with ProgramData at kok, where d has set up the
    // data folder, refuses it with one line and writes nothing there.
    static void reddedilir(const QString& kok, const vesk::test::YabanciKlasor& d) {
        SCOPED_TRACE(d.ad);
        const QString dizin = kok + "/Varnoquill";
        d.hazirla();
        const Calisma c = calistir({}, 20, [&](QProcessEnvironment& ortam) {
            ortam.insert("ProgramData", kok);
            ortam.insert("LANG", "C.UTF-8");
        });
        EXPECT_EQ(c.cikis_kodu, 1);
        EXPECT_EQ(c.hata, "Varnoquill does not use the data folder " + QFile::encodeName(dizin) +
                              ": it must be a real folder (not a link), belong to the user the program runs as, "
                              "and no other user may be able to write to it.\n");
        EXPECT_EQ(vesk::test::klasor_icerigi(d.bakilacak), QStringList());
        vesk::test::yabanci_klasoru_kaldir(dizin);
        QDir(kok + "/hedef").removeRecursively();
    }
};

TEST_F(Program, TheWatcherWithoutAHardSessionEndsAtOnceAndWritesNoLog) {
    for (const QStringList& argumanlar :
         {QStringList{"--gozcu-izle", kendi_pid()}, QStringList{"--baslangici-kur", "--gozcu-izle", kendi_pid()}}) {
        const Calisma c = calistir(argumanlar);
        EXPECT_EQ(c.cikis_kodu, 0) << c.hata.toStdString();
        EXPECT_LT(c.sure_sn, 10.0);
        EXPECT_FALSE(QFile::exists(vesk::gunluk::DOSYA()));
    }
}

TEST_F(Program, TheWatcherFollowsTheSessionFileWhileTheApplicationRuns) {
    vesk::oturum::yeni(3600, {"oyun"}, {}, /*zorlu=*/true);
    QProcess izleyici;
    izleyici.start(vesk::yol::program_klasoru() + "/varnoquill", {"--gozcu-izle", kendi_pid()});
    ASSERT_TRUE(izleyici.waitForStarted(5000));
    // This process lives on: the watcher keeps waiting.
    EXPECT_FALSE(izleyici.waitForFinished(1500));
    const auto bas = std::chrono::steady_clock::now();
    vesk::oturum::sil();
    ASSERT_TRUE(izleyici.waitForFinished(5000));
    EXPECT_LT(Saniye(std::chrono::steady_clock::now() - bas).count(), 4.0);
    EXPECT_EQ(izleyici.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(izleyici.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(vesk::gunluk::DOSYA()));
}

TEST_F(Program, ExitCodesOfTheOneShotRoles) {
    const struct {
        QStringList argumanlar;
        int cikis_kodu;
        const char* hata;  // part of the error stream; empty: anything
    } durumlar[] = {
        {{"--gozcu-izle"}, 1, "--gozcu-izle"},
        {{"--gozcu-izle", "abc"}, 1, "abc"},
        {{"--gozcu-izle", "0"}, 1, "--gozcu-izle"},
        {{"--gozcu-izle", "--baslangici-kur"}, 1, "--gozcu-izle"},
        // Run as the administrator, both refuse: an autostart entry in its
        // own folder would never start at the user's sign-in. A normal user
        // gets the entry in this process's private config folder.
        {{"--baslangici-kur", "--baslangici-kaldir"}, ::geteuid() == 0 ? 1 : 0, ""},
        {{"--baslangici-kaldir"}, ::geteuid() == 0 ? 1 : 0, ""},
    };
    for (const auto& d : durumlar) {
        const std::string ad = d.argumanlar.join(' ').toStdString();
        const Calisma c = calistir(d.argumanlar);
        EXPECT_EQ(c.cikis_kodu, d.cikis_kodu) << ad;
        EXPECT_TRUE(c.hata.contains(d.hata)) << ad << ": " << c.hata.toStdString();
        EXPECT_FALSE(QFile::exists(vesk::gunluk::DOSYA())) << ad;
    }
}

TEST_F(Program, TheApplicationLogsABadWatcherIdAndEndsWithOne) {
    // The value after "--gozcu" is the next argument, even another switch.
    const Calisma c = calistir({"--gozcu", "--arka-plan"});
    EXPECT_EQ(c.cikis_kodu, 1);
    EXPECT_TRUE(c.hata.contains("Yakalanmayan hata")) << c.hata.toStdString();
    // The application role has set up its log by then.
    EXPECT_TRUE(gunluk().contains("INFO vesk.gunluk: Varnoquill 1.1.2 başladı\r\n")) << gunluk().toStdString();
    EXPECT_TRUE(gunluk().contains("ERROR vesk.gunluk: Yakalanmayan hata\r\n")) << gunluk().toStdString();
    EXPECT_TRUE(gunluk().contains("--arka-plan")) << gunluk().toStdString();
}

TEST_F(Program, WithoutADisplayTheToolkitCannotLoad) {
    const Calisma c = calistir({}, 20, [](QProcessEnvironment& ortam) {
        ortam.insert("QT_QPA_PLATFORM", "xcb");
        ortam.remove("DISPLAY");
        ortam.remove("WAYLAND_DISPLAY");
    });
    EXPECT_EQ(c.cikis_kodu, 1);
    // One line of ours, whatever the toolkit said before giving up.
    EXPECT_TRUE(c.hata.startsWith("The user interface could not be loaded: ")) << c.hata.toStdString();
    EXPECT_TRUE(c.hata.endsWith('\n'));
    EXPECT_EQ(c.hata.count('\n'), 1) << c.hata.toStdString();
    // It got no further: no lock was taken.
    EXPECT_FALSE(QFile::exists(vesk::ayarlar::VERI_DIZINI() + "/Varnoquill.kilit"));
}

TEST_F(Program, ADataFolderSomebodyElseSetUpIsRefusedAndNothingIsWrittenThere) {
    // What root finds when it runs with a user's ProgramData, as under
    // "sudo -E": the user chose the folder and may have prepared it.
    QTemporaryDir kok;
    ASSERT_TRUE(kok.isValid());
    for (const auto& d : vesk::test::yabanci_klasorler(kok.path() + "/Varnoquill", kok.path() + "/hedef")) {
        reddedilir(kok.path(), d);
    }
    // A folder of its own that it made itself is used.
    const Calisma c = calistir({"--gozcu-izle", kendi_pid()}, 20,
                               [&](QProcessEnvironment& ortam) { ortam.insert("ProgramData", kok.path()); });
    EXPECT_EQ(c.cikis_kodu, 0);
}

TEST_F(Program, AnotherUsersDataFolderIsRefusedAndNothingIsWrittenThere) {
    KOK_GEREKIR("only root can hand the data folder to another user");
    QTemporaryDir kok;
    ASSERT_TRUE(kok.isValid());
    reddedilir(kok.path(), vesk::test::baskasinin_klasoru(kok.path() + "/Varnoquill"));
}

// --- Two copies of the real program ---------------------------------------------

TEST_F(GosterIstegi, ASecondStartOfTheProgramAsksTheFirstAndEndsWithZero) {
    // This process is the first copy: it holds the lock and listens.
    const auto kilit = mn::_tek_ornek_kilidi();
    ASSERT_NE(kilit, nullptr);
    QObject ebeveyn;
    int gosterilen = 0;
    ASSERT_NE(mn::_goster_istegini_dinle(ebeveyn, [&] { ++gosterilen; }), nullptr);

    // A bad watcher id makes no difference to a second copy.
    for (const QStringList& argumanlar : {QStringList{}, QStringList{"--gozcu", "--arka-plan"}}) {
        SCOPED_TRACE(argumanlar.join(' ').toStdString());
        const int once = gosterilen;
        QProcess ikinci;
        ikinci.start(vesk::yol::program_klasoru() + "/varnoquill", argumanlar);
        ASSERT_TRUE(ikinci.waitForStarted(5000));
        ASSERT_TRUE(vesk::test::olay_dongusu([&] { return ikinci.state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(ikinci.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(ikinci.exitCode(), 0) << ikinci.readAllStandardError().toStdString();
        ASSERT_TRUE(vesk::test::olay_dongusu([&] { return gosterilen == once + 1; }));
    }
    // Neither copy restored a session or wrote one.
    EXPECT_FALSE(QFile::exists(vesk::ayarlar::OTURUM_DOSYASI()));
}

// Lines of the log that a start of the application writes.
int baslangic_satirlari() {
    return static_cast<int>(vesk::test::dosya_oku(vesk::gunluk::DOSYA()).count("başladı\r\n"));
}

// The id of a process that has already ended.
Pid biten_surec() {
    QProcess kisa;
    kisa.start("true", QStringList{});
    EXPECT_TRUE(kisa.waitForStarted(5000));
    const Pid pid = kisa.processId();
    EXPECT_TRUE(kisa.waitForFinished(5000));
    return pid;
}

TEST_F(GosterIstegi, AWatcherWhoseCopyWouldMeetARunningOneFollowsThatOneInstead) {
    // This process is the copy that runs, as a copy started by hand while
    // the watched one was gone would be.
    calisan_kopya_ol();

    // The watched copy is gone: every copy the watcher starts meets our lock,
    // brings our window forward, writes its start line and ends.
    QProcess izleyici;
    izleyici_baslat(izleyici, QString::number(biten_surec()));
    // A restart takes a second's pause and a start; this is time for several.
    vesk::test::olay_dongusu([] { return false; }, 6000);
    EXPECT_LE(gosterilen_, 1);
    EXPECT_LE(baslangic_satirlari(), 1);
    // It watches this copy now and ends with the session.
    EXPECT_EQ(izleyici.state(), QProcess::Running);
    vesk::oturum::sil();
    ASSERT_TRUE(izleyici.waitForFinished(10000));
    EXPECT_EQ(izleyici.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(izleyici.exitCode(), 0);
}

TEST_F(GosterIstegi, ASecondWatcherLeavesTheFirstToKeepTheProgramAlive) {
    // Whatever copy a watcher starts meets this process's lock and ends.
    calisan_kopya_ol();

    QProcess ilk;
    izleyici_baslat(ilk, QString::number(::getpid()));
    // It runs: it watches this process.
    ASSERT_FALSE(ilk.waitForFinished(1500));

    // A second one, on a copy that is gone, would start a copy of its own.
    QProcess ikinci;
    izleyici_baslat(ikinci, QString::number(biten_surec()));
    EXPECT_TRUE(vesk::test::olay_dongusu([&] { return ikinci.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(ikinci.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ikinci.exitCode(), 0);
    EXPECT_EQ(gosterilen_, 0);
    EXPECT_EQ(baslangic_satirlari(), 0);
    EXPECT_EQ(ilk.state(), QProcess::Running);

    vesk::oturum::sil();
    ASSERT_TRUE(ilk.waitForFinished(10000));
    EXPECT_EQ(ilk.exitCode(), 0);
}

TEST_F(GosterIstegi, TwoStartsOfTheProgram) {
    QProcess ilk;
    ilk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ilk.start(vesk::yol::program_klasoru() + "/varnoquill", {"--arka-plan"});
    ASSERT_TRUE(ilk.waitForStarted(5000));
    // The first copy listens once its window exists.
    ASSERT_TRUE(vesk::test::olay_dongusu([&] { return QFileInfo::exists(soket_yolu()); }, 30000));

    const Calisma ikinci = calistir({});
    EXPECT_EQ(ikinci.cikis_kodu, 0) << ikinci.hata.toStdString();
    EXPECT_LT(ikinci.sure_sn, 10.0);
    EXPECT_EQ(ilk.state(), QProcess::Running);

    ilk.kill();
    ASSERT_TRUE(ilk.waitForFinished(5000));
    // The lock went with the first copy: the next start is a first copy.
    EXPECT_NE(mn::_tek_ornek_kilidi(), nullptr);
}

// The start-at-sign-in roles look at the desktop's autostart folder only:
// a "scheduler tool" in a Windows system folder named by the environment,
// which would leave a mark, never runs, whoever starts them. Run as the
// administrator they refuse; run as a normal user they make the entry and
// remove it again.
TEST_F(Program, TheStartAtSignInRolesRunNothingNamedBySystemRoot) {
    QTemporaryDir kok;
    ASSERT_TRUE(kok.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(kok.path()).constData(), 0755), 0);
    const QString iz = kok.filePath("calisti");
    const QString arac = kok.filePath("win/System32/schtasks.exe");
    vesk::test::dosya_yaz(arac, "#!/bin/sh\ntouch '" + QFile::encodeName(iz) + "'\nexit 0\n");
    ASSERT_EQ(::chmod(QFile::encodeName(kok.filePath("win")).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(kok.filePath("win/System32")).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(arac).constData(), 0755), 0);
    // The executable is copied where a normal user may run it, wherever the
    // checkout lies.
    const QString program = kok.filePath("varnoquill");
    ASSERT_TRUE(QFile::copy(vesk::yol::program_klasoru() + "/varnoquill", program));
    ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), 0755), 0);
    const QString ayar = kok.filePath("ayar");
    ASSERT_TRUE(QDir().mkpath(ayar));
    const QString girdi = ayar + "/autostart/" + QString::fromUtf8(ay::UYGULAMA_ADI) + ".desktop";

    const passwd* kimse = ::getpwnam("nobody");
    const uid_t kullanici = kimse != nullptr ? kimse->pw_uid : 65534;
    const gid_t grup = kimse != nullptr ? kimse->pw_gid : 65534;
    const bool kok_kullanici = ::geteuid() == 0;
    if (kok_kullanici) {
        ASSERT_EQ(::chown(QFile::encodeName(ayar).constData(), kullanici, grup), 0);
    }

    // Exit code of one role, as root or as the normal user.
    auto rol = [&](const char* anahtar, bool normal_kullanici) {
        QProcess surec;
        QProcessEnvironment ortam = QProcessEnvironment::systemEnvironment();
        ortam.insert("SystemRoot", kok.filePath("win"));
        ortam.insert("XDG_CONFIG_HOME", ayar);
        ortam.insert("HOME", ayar);
        surec.setProcessEnvironment(ortam);
        surec.setWorkingDirectory(kok.path());
        if (normal_kullanici && kok_kullanici) {
            surec.setChildProcessModifier([kullanici, grup] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(grup) != 0 || ::setuid(kullanici) != 0) ::_exit(99);
            });
        }
        surec.start(program, {QString::fromLatin1(anahtar)});
        if (!surec.waitForStarted(5000) || !surec.waitForFinished(20000)) {
            surec.kill();
            surec.waitForFinished();
            return -1;
        }
        return surec.exitStatus() == QProcess::NormalExit ? surec.exitCode() : -2;
    };

    // As root: an entry in root's folder would never start at the user's
    // sign-in, so both refuse, and nothing is written.
    if (kok_kullanici) {
        EXPECT_EQ(rol("--baslangici-kur", false), 1);
        EXPECT_FALSE(QFileInfo::exists(girdi));
        EXPECT_EQ(rol("--baslangici-kaldir", false), 1);
    }

    EXPECT_EQ(rol("--baslangici-kur", true), 0);
    ASSERT_TRUE(QFileInfo::exists(girdi));
    if (kok_kullanici) {
        EXPECT_EQ(QFileInfo(girdi).ownerId(), kullanici);
    }
    EXPECT_TRUE(vesk::test::dosya_oku(girdi).contains("\nExec=\"" + QFile::encodeName(program) + "\" --arka-plan\n"));
    EXPECT_EQ(rol("--baslangici-kaldir", true), 0);
    EXPECT_FALSE(QFileInfo::exists(girdi));
    EXPECT_EQ(rol("--baslangici-kaldir", true), 0);

    EXPECT_FALSE(QFileInfo::exists(iz));
}

// --- Ending on a signal, and the rules a killed run left -------------------------
// The program run as root with sessions that block sites, each test in a
// network, process-id and /tmp namespace of its own (destek/ag_alani.h): its
// rules never reach the machine's firewall, and whatever it starts ends with
// the test. Without root or namespaces they report themselves skipped.

class ProgramKurallari : public GosterIstegi {
protected:
    // Runs until kosul holds or sinir has passed, looking every 50 ms (each
    // look at the rules runs the save tools).
    static bool bekle(const std::function<bool()>& kosul, std::chrono::milliseconds sinir = std::chrono::seconds(30)) {
        return vesk::test::kosulu_bekle(kosul, sinir, std::chrono::milliseconds(50));
    }

    // Starts the program (with this test's data, runtime and temporary
    // folders unless ortam says otherwise); its error stream is the test's.
    static void baslat(QProcess& program, const QStringList& argumanlar,
                       const std::function<void(QProcessEnvironment&)>& ortami_degistir = {}) {
        QProcessEnvironment ortam = QProcessEnvironment::systemEnvironment();
        ortam.remove("SystemRoot");
        if (ortami_degistir) ortami_degistir(ortam);
        program.setProcessEnvironment(ortam);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // What this process holds stays here, so that whatever the program
        // holds is its own.
        vesk::platform::tanimlayicilari_cocuklardan_sakla();
        program.start(vesk::yol::program_klasoru() + "/varnoquill", argumanlar);
        ASSERT_TRUE(program.waitForStarted(5000));
    }

    // Sends the signal and waits for the program to end by itself.
    static void sinyal_gonder(QProcess& program, int sinyal) {
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), sinyal), 0) << std::strerror(errno);
        ASSERT_TRUE(program.waitForFinished(20000)) << "the program did not end on " << ::sigabbrev_np(sinyal);
    }

    // The program has come up in full once it listens for show requests:
    // that comes after its window, and everything before.
    bool ayakta_mi(const QString& soket) const { return bekle([&] { return QFileInfo::exists(soket); }); }

    // The namespace's loopback, which IPv6 needs, and whether it has IPv6.
    static bool ag_hazirla() {
        vesk::test::loopback_ac();
        return vesk::test::ipv6_var_mi();
    }

    // Starts the program on a session that blocks a site (its file written
    // first) and waits until the session's rules are complete.
    static void engelleyerek_baslat(QProcess& program, bool v6, bool zorlu = false,
                                    const std::function<void(QProcessEnvironment&)>& ortami_degistir = {}) {
        vesk::oturum::yeni(3600, {}, {"engelli.test"}, zorlu);
        baslat(program, {}, ortami_degistir);
        ASSERT_TRUE(bekle([&] { return vesk::test::kurallar_tamam_mi(v6); })) << "the session's rules never came";
    }

    // The watcher of a hard session, once it runs.
    static std::optional<Pid> gozcu() {
        std::optional<Pid> pid;
        bekle([&] { return (pid = vesk::platform::kilit_sahibi(vesk::gozcu::gozcu_kilidi_adi())).has_value(); });
        return pid;
    }

    // A watcher started while the program reads its queue, as every one is
    // that the program starts after its first: the program's next tick
    // replaces the one it had once that one is gone. (The first one may come
    // before the queue, as the blocker opens it on a thread of its own.)
    static std::optional<Pid> yeni_gozcu() {
        const std::optional<Pid> eski = gozcu();
        if (!eski || ::kill(static_cast<pid_t>(*eski), SIGKILL) != 0) return std::nullopt;
        std::optional<Pid> yeni;
        bekle([&] {
            yeni = vesk::platform::kilit_sahibi(vesk::gozcu::gozcu_kilidi_adi());
            return yeni && *yeni != *eski;
        });
        return yeni && *yeni != *eski ? yeni : std::nullopt;
    }

    // The sockets on which the namespace's packet queues are read, as a
    // process's descriptors name them ("socket:[inode]"): the queues name
    // the netlink port that reads them, the netlink table names the socket
    // of each port.
    static std::set<QString> kuyruk_soketleri() {
        std::set<QString> portlar;
        for (const QByteArray& satir : vesk::test::dosya_oku("/proc/net/netfilter/nfnetlink_queue").split('\n')) {
            const QList<QByteArray> alanlar = satir.simplified().split(' ');
            if (alanlar.size() > 1) portlar.insert(QString::fromLatin1(alanlar[1]));
        }
        std::set<QString> soketler;
        for (const QByteArray& satir : vesk::test::dosya_oku("/proc/net/netlink").split('\n')) {
            const QList<QByteArray> alanlar = satir.simplified().split(' ');
            // sk, protocol, port, groups, rmem, wmem, dump, locks, drops, inode
            if (alanlar.size() < 10 || alanlar[1] != QByteArray::number(NETLINK_NETFILTER)) continue;
            if (portlar.count(QString::fromLatin1(alanlar[2])) != 0) {
                soketler.insert("socket:[" + QString::fromLatin1(alanlar[9]) + "]");
            }
        }
        return soketler;
    }

    // Every process of the namespace that holds one of these sockets.
    static std::set<Pid> tutanlar(const std::set<QString>& soketler) {
        std::set<Pid> pidler;
        for (const QString& ad : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool sayi = false;
            const Pid pid = ad.toLongLong(&sayi);
            if (!sayi) continue;
            for (const auto& [fd, hedef] : vesk::test::tanimlayicilar(pid)) {
                if (soketler.count(hedef) != 0) pidler.insert(pid);
            }
        }
        return pidler;
    }

    // Whether the namespace's queues come to be read by these processes
    // alone. A program that starts another holds everything for a moment in
    // the child, until the child closes it and runs what it should; what
    // stays held is held for good.
    static ::testing::AssertionResult kuyruklari_tutanlar(const std::set<Pid>& beklenen) {
        std::set<Pid> son;
        if (bekle([&] { return (son = tutanlar(kuyruk_soketleri())) == beklenen; }, std::chrono::seconds(5))) {
            return ::testing::AssertionSuccess();
        }
        QStringList pidler;
        for (const Pid pid : son) pidler << QString::number(pid);
        return ::testing::AssertionFailure() << "the queues are held by " << pidler.join(", ").toStdString();
    }

    // The descriptors of a process that a program it starts would inherit
    // (their open flags lack close-on-exec), as one text.
    static std::string devredilenler(Pid pid) {
        QStringList sonuc;
        for (const auto& [fd, hedef] : vesk::test::tanimlayicilar(pid)) {
            const QByteArray bilgi = vesk::test::dosya_oku(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
            for (const QByteArray& satir : bilgi.split('\n')) {
                if (!satir.startsWith("flags:")) continue;
                bool sayi = false;
                const unsigned bayraklar = satir.mid(6).trimmed().toUInt(&sayi, 8);
                if (sayi && (bayraklar & O_CLOEXEC) == 0) sonuc << QString::number(fd) + " -> " + hedef;
            }
        }
        return sonuc.join(", ").toStdString();
    }

    // How many of a few DNS queries, of a name no session blocks, reach a
    // listener on the loopback within the given time.
    static int ulasan_dns_sorgulari(bool v6, std::chrono::milliseconds sure = std::chrono::seconds(5)) {
        constexpr int ADET = 5;
        const int aile = v6 ? AF_INET6 : AF_INET;
        sockaddr_storage adres{};
        socklen_t boy = 0;
        if (v6) {
            auto* a = reinterpret_cast<sockaddr_in6*>(&adres);
            a->sin6_family = AF_INET6;
            a->sin6_addr = in6addr_loopback;
            a->sin6_port = htons(53);
            boy = sizeof *a;
        } else {
            auto* a = reinterpret_cast<sockaddr_in*>(&adres);
            a->sin_family = AF_INET;
            a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a->sin_port = htons(53);
            boy = sizeof *a;
        }
        const int dinleyen = ::socket(aile, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int gonderen = ::socket(aile, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        int ulasan = 0;
        if (dinleyen >= 0 && gonderen >= 0 && ::bind(dinleyen, reinterpret_cast<sockaddr*>(&adres), boy) == 0) {
            const auto sorgu = vesk::test::dns_sorgusu(1, {"www", "serbest", "test"});
            for (int i = 0; i < ADET; ++i) {
                ::sendto(gonderen, sorgu.data(), sorgu.size(), 0, reinterpret_cast<sockaddr*>(&adres), boy);
            }
            const auto son = std::chrono::steady_clock::now() + sure;
            while (ulasan < ADET) {
                const auto kalan =
                    std::chrono::duration_cast<std::chrono::milliseconds>(son - std::chrono::steady_clock::now());
                pollfd p{dinleyen, POLLIN, 0};
                if (kalan.count() <= 0 || ::poll(&p, 1, static_cast<int>(kalan.count())) <= 0) break;
                char tampon[512];
                if (::recv(dinleyen, tampon, sizeof tampon, MSG_DONTWAIT) > 0) ++ulasan;
            }
        } else {
            ADD_FAILURE() << "no DNS listener: " << std::strerror(errno);
        }
        if (dinleyen >= 0) ::close(dinleyen);
        if (gonderen >= 0) ::close(gonderen);
        return ulasan;
    }
};

TEST_F(ProgramKurallari, ASignalEndsTheProgramAsItsQuitDoesAndNoRuleStays) {
    AG_ALANINDA(vesk::test::Ayrilik::AgVeSurecler);
    const bool v6 = ag_hazirla();
    for (const int sinyal : {SIGTERM, SIGHUP, SIGINT}) {
        const std::string ad = std::string("SIG") + ::sigabbrev_np(sinyal);
        SCOPED_TRACE(ad);
        QProcess program;
        ASSERT_NO_FATAL_FAILURE(engelleyerek_baslat(program, v6));
        const QByteArray oturum = vesk::test::dosya_oku(ay::OTURUM_DOSYASI());
        ASSERT_TRUE(ayakta_mi(soket_yolu()));

        sinyal_gonder(program, sinyal);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(vesk::test::bizim_kurallarimiz().toStdString(), "");
        // The session is left for the next start, as by Quit: its file as
        // it was, and no history row.
        EXPECT_EQ(vesk::test::dosya_oku(ay::OTURUM_DOSYASI()), oturum);
        EXPECT_FALSE(QFile::exists(ay::GECMIS_DOSYASI()));
        const QByteArray satir = "INFO vesk.main: " + QByteArray::fromStdString(ad) + " sinyali alındı; program kapanıyor\r\n";
        EXPECT_EQ(vesk::test::dosya_oku(vesk::gunluk::DOSYA()).count(satir), 1) << vesk::test::dosya_oku(vesk::gunluk::DOSYA()).toStdString();
        vesk::oturum::sil();
    }
}

TEST_F(ProgramKurallari, AfterASignalDuringAHardSessionTheWatcherStartsTheProgramAgain) {
    AG_ALANINDA(vesk::test::Ayrilik::AgVeSurecler);
    const bool v6 = ag_hazirla();
    QProcess program;
    ASSERT_NO_FATAL_FAILURE(engelleyerek_baslat(program, v6, /*zorlu=*/true));
    ASSERT_TRUE(ayakta_mi(soket_yolu()));
    ASSERT_TRUE(bekle([] { return vesk::platform::kilit_sahibi(vesk::gozcu::gozcu_kilidi_adi()).has_value(); }))
        << "no watcher";

    // The hard session does not keep the program from ending on a signal ...
    sinyal_gonder(program, SIGTERM);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // ... and its watcher brings it back, blocking again.
    std::optional<Pid> yeni;
    ASSERT_TRUE(bekle([&] {
        yeni = vesk::gozcu::calisan_kopya();
        return yeni && *yeni != program.processId();
    })) << "the watcher did not start the program again";
    EXPECT_TRUE(bekle([&] { return vesk::test::kurallar_tamam_mi(v6); }));

    // Without the session file the watcher lets the program go; the copy
    // it started ends on a signal as well.
    vesk::oturum::sil();
    const auto kopya = vesk::platform::surec_hizmeti().ac(*yeni);
    ASSERT_EQ(::kill(static_cast<pid_t>(*yeni), SIGTERM), 0);
    EXPECT_NO_THROW(kopya->bekle(20));
    EXPECT_EQ(vesk::test::bizim_kurallarimiz().toStdString(), "");
}

TEST_F(ProgramKurallari, OnlyTheProgramHoldsItsQueueSoAfterAKillTrafficFlows) {
    AG_ALANINDA(vesk::test::Ayrilik::AgVeSurecler);
    const bool v6 = ag_hazirla();
    // The hard session first: it ends with no rule left for the next start.
    for (const bool zorlu : {true, false}) {
        SCOPED_TRACE(zorlu ? "a hard session" : "a normal session");
        QProcess program;
        ASSERT_NO_FATAL_FAILURE(engelleyerek_baslat(program, v6, zorlu));
        ASSERT_TRUE(ayakta_mi(soket_yolu()));
        if (zorlu) {
            ASSERT_TRUE(yeni_gozcu()) << "no watcher came after the first";
        }
        ASSERT_FALSE(kuyruk_soketleri().empty()) << "the program reads no queue";
        EXPECT_TRUE(kuyruklari_tutanlar({program.processId()})) << "the program is " << program.processId();
        // Nothing else it holds would pass to what it starts either.
        EXPECT_EQ(devredilenler(program.processId()), "");

        // Killed, it leaves its rules, and the queue they send packets to has
        // nobody left: the kernel lets the packets past at once.
        program.kill();
        ASSERT_TRUE(program.waitForFinished(5000));
        EXPECT_EQ(ulasan_dns_sorgulari(false), 5);
        if (v6) {
            EXPECT_EQ(ulasan_dns_sorgulari(true), 5);
        }

        if (zorlu) {
            // The watcher brings the program back; its queue is its own too.
            std::optional<Pid> yeni;
            ASSERT_TRUE(bekle([&] {
                yeni = vesk::gozcu::calisan_kopya();
                return yeni && *yeni != program.processId();
            })) << "the watcher did not start the program again";
            ASSERT_TRUE(bekle([&] { return !kuyruk_soketleri().empty(); })) << "the new copy reads no queue";
            EXPECT_TRUE(kuyruklari_tutanlar({*yeni})) << "the program is " << *yeni;
            EXPECT_EQ(devredilenler(*yeni), "");
            vesk::oturum::sil();
            const auto kopya = vesk::platform::surec_hizmeti().ac(*yeni);
            ASSERT_EQ(::kill(static_cast<pid_t>(*yeni), SIGTERM), 0);
            EXPECT_NO_THROW(kopya->bekle(20));
            EXPECT_TRUE(bekle([] { return !vesk::platform::kilit_sahibi(vesk::gozcu::gozcu_kilidi_adi()); }))
                << "the watcher stayed";
            EXPECT_EQ(vesk::test::bizim_kurallarimiz().toStdString(), "");
        }
        vesk::oturum::sil();
        QFile::remove(soket_yolu());
    }
}

TEST_F(ProgramKurallari, WhenTheDisplayGoesTheWatcherKeepsTryingAndTrafficFlows) {
    AG_ALANINDA(vesk::test::Ayrilik::AgVeSurecler);
    const QString xvfb = QStringLiteral("/usr/bin/Xvfb");
    if (!QFileInfo(xvfb).isExecutable()) ICERIDE_ATLA("Xvfb is missing (package xvfb)");
    const bool v6 = ag_hazirla();
    // An X server of the namespace's own (its socket lies in the test's own
    // /tmp): it tells on its output when it takes connections.
    QProcess ekran;
    ekran.setProcessChannelMode(QProcess::SeparateChannels);
    ekran.setStandardErrorFile(QProcess::nullDevice());
    ekran.start(xvfb, {":71", "-nolisten", "tcp", "-displayfd", "1"});
    ASSERT_TRUE(ekran.waitForStarted(5000));
    ASSERT_TRUE(ekran.waitForReadyRead(30000)) << "Xvfb did not come up";

    QProcess program;
    ASSERT_NO_FATAL_FAILURE(engelleyerek_baslat(program, v6, /*zorlu=*/true, [](QProcessEnvironment& ortam) {
        ortam.insert("QT_QPA_PLATFORM", "xcb");
        ortam.insert("DISPLAY", ":71");
        ortam.remove("XAUTHORITY");
        ortam.remove("WAYLAND_DISPLAY");
    }));
    ASSERT_TRUE(ayakta_mi(soket_yolu()));
    const std::optional<Pid> izleyen = yeni_gozcu();
    ASSERT_TRUE(izleyen) << "no watcher came after the first";

    // Without its display the program ends, its rules left in place, and
    // no copy the watcher starts can come up.
    ekran.kill();
    ASSERT_TRUE(ekran.waitForFinished(10000));
    ASSERT_TRUE(program.waitForFinished(20000)) << "the program outlived its display";
    EXPECT_TRUE(vesk::test::bizim_kurallarimiz().contains(QStringLiteral("NFQUEUE")))
        << "the program took its rules along: what follows proves nothing";
    // Nobody reads the queue the rules name, so its packets pass.
    EXPECT_TRUE(kuyruklari_tutanlar({}));
    EXPECT_EQ(ulasan_dns_sorgulari(false), 5);
    if (v6) {
        EXPECT_EQ(ulasan_dns_sorgulari(true), 5);
    }

    // The watcher keeps trying, as after any end of the program.
    const int baslangiclar = baslangic_satirlari();
    EXPECT_TRUE(bekle([&] { return baslangic_satirlari() >= baslangiclar + 2; })) << "the watcher gave up";
    EXPECT_EQ(vesk::platform::kilit_sahibi(vesk::gozcu::gozcu_kilidi_adi()), izleyen);
    EXPECT_TRUE(kuyruklari_tutanlar({}));
    EXPECT_EQ(ulasan_dns_sorgulari(false), 5);

    vesk::oturum::sil();
    EXPECT_TRUE(bekle([] { return !vesk::platform::kilit_sahibi(vesk::gozcu::gozcu_kilidi_adi()); }))
        << "the watcher stayed";
}

TEST_F(ProgramKurallari, AStartWithoutASessionRemovesTheRulesOfAKilledRun) {
    AG_ALANINDA(vesk::test::Ayrilik::AgVeSurecler);
    const bool v6 = ag_hazirla();
    {
        QProcess olen;
        ASSERT_NO_FATAL_FAILURE(engelleyerek_baslat(olen, v6));
        olen.kill();
        ASSERT_TRUE(olen.waitForFinished(5000));
    }
    // What kill -9 leaves behind: every rule of the run (and its socket,
    // which would make the next copy look up before it is).
    ASSERT_TRUE(vesk::test::kurallar_tamam_mi(v6));
    vesk::oturum::sil();
    QFile::remove(soket_yolu());

    QProcess program;
    baslat(program, {"--arka-plan"});
    ASSERT_TRUE(ayakta_mi(soket_yolu()));
    EXPECT_EQ(vesk::test::bizim_kurallarimiz().toStdString(), "");
    EXPECT_TRUE(vesk::test::dosya_oku(vesk::gunluk::DOSYA())
                    .contains("INFO vesk.platform.paket_kanali: Önceki çalışmadan kalan paket kanalı kuralları kaldırıldı\r\n"));
    sinyal_gonder(program, SIGTERM);
    EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(ProgramKurallari, AStartLeavesTheRulesOfACopyThatIsBlocking) {
    AG_ALANINDA(vesk::test::Ayrilik::AgVeSurecler);
    const bool v6 = ag_hazirla();
    // The copy that blocks, with this test's data folder and a session.
    QProcess engelleyen;
    ASSERT_NO_FATAL_FAILURE(engelleyerek_baslat(engelleyen, v6));
    const std::string kurallar = vesk::test::bizim_kurallarimiz().toStdString();

    // Another copy, which does not meet the first one's lock: a data folder
    // and a runtime folder of its own, no session.
    QTemporaryDir veri;
    QTemporaryDir calisma;
    ASSERT_TRUE(veri.isValid() && calisma.isValid());
    QProcess ikinci;
    baslat(ikinci, {"--arka-plan"}, [&](QProcessEnvironment& ortam) {
        ortam.insert("ProgramData", veri.path());
        ortam.insert("XDG_RUNTIME_DIR", calisma.path());
    });
    ASSERT_TRUE(ayakta_mi(calisma.path() + u'/' + mn::_soket_adi()));
    EXPECT_EQ(vesk::test::bizim_kurallarimiz().toStdString(), kurallar);
    sinyal_gonder(ikinci, SIGTERM);
    EXPECT_EQ(ikinci.exitCode(), 0);
    EXPECT_EQ(vesk::test::bizim_kurallarimiz().toStdString(), kurallar);

    sinyal_gonder(engelleyen, SIGTERM);
    EXPECT_EQ(engelleyen.exitCode(), 0);
    EXPECT_EQ(vesk::test::bizim_kurallarimiz().toStdString(), "");
}

}  // namespace
