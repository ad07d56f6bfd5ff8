// The executable's command line and roles: the pure reader, the stream
// prelude, and the built executable itself in the roles that end at once.
#include "vesk/main.h"

#include "destek/test_destek.h"
#include "vesk/ayarlar.h"
#include "vesk/gunluk.h"
#include "vesk/oturum.h"
#include "vesk/yol.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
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
Calisma calistir(const QStringList& argumanlar, double en_fazla_sn = 20) {
    QProcess surec;
    QProcessEnvironment ortam = QProcessEnvironment::systemEnvironment();
    ortam.remove("SystemRoot");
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
        // No task scheduler here: both task operations fail honestly.
        {{"--baslangici-kur", "--baslangici-kaldir"}, 1, ""},
        {{"--baslangici-kaldir"}, 1, ""},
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

}  // namespace
