// The single-instance lock and the login name.
#include "vesk/platform/tek_ornek.h"

#include "destek/test_destek.h"
#include "vesk/ayarlar.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace pl = vesk::platform;

class TekOrnek : public vesk::test::VeriDiziniTesti {};

// Two takes of the same name in one process: the second returns nullptr while the first handle
// lives, and a different name is an independent lock.
TEST_F(TekOrnek, OneHolderAtATime) {
    auto ilk = pl::tek_ornek_kilidi_al("Varnoquill");
    ASSERT_NE(ilk, nullptr);
    EXPECT_TRUE(ilk->tutuluyor_mu());
    EXPECT_EQ(pl::tek_ornek_kilidi_al("Varnoquill"), nullptr);
    // Another name is another lock.
    EXPECT_NE(pl::tek_ornek_kilidi_al("Baska"), nullptr);
    // Only the owner may open the file.
    const auto izinler = QFile::permissions(vesk::ayarlar::VERI_DIZINI() + "/Varnoquill.kilit");
    // Masking out the owner's read and write bits must leave nothing, so any group, other or
    // execute bit fails the test.
    EXPECT_EQ(izinler & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());
    // Dropping the handle releases the lock, so the next take of the same name succeeds.
    ilk.reset();
    EXPECT_NE(pl::tek_ornek_kilidi_al("Varnoquill"), nullptr);
}

TEST_F(TekOrnek, AnotherProcessSeesItTakenUntilTheHolderEnds) {
    auto kilit = pl::tek_ornek_kilidi_al("Varnoquill");
    ASSERT_NE(kilit, nullptr);
    const pid_t cocuk = ::fork();
    ASSERT_GE(cocuk, 0);
    // The forked child tries the name the parent holds and reports through its exit status: 0
    // means it was refused, 1 means it got the lock.
    if (cocuk == 0) ::_exit(pl::tek_ornek_kilidi_al("Varnoquill") == nullptr ? 0 : 1);
    int durum = 0;
    ASSERT_EQ(::waitpid(cocuk, &durum, 0), cocuk);
    EXPECT_TRUE(WIFEXITED(durum) && WEXITSTATUS(durum) == 0);
}

// A process started while the lock is held must not keep it taken: once the parent drops its
// handle, a new take must succeed while sleep still runs.
TEST_F(TekOrnek, AChildStartedMeanwhileDoesNotKeepIt) {
    auto kilit = pl::tek_ornek_kilidi_al("Varnoquill");
    ASSERT_NE(kilit, nullptr);
    QProcess cocuk;
    cocuk.start("sleep", {"30"});
    ASSERT_TRUE(cocuk.waitForStarted(5000));
    kilit.reset();
    EXPECT_NE(pl::tek_ornek_kilidi_al("Varnoquill"), nullptr);
    cocuk.kill();
    cocuk.waitForFinished(5000);
}

// A directory at the lock file's path makes the lock impossible to set up; a non-null handle that
// reports not holding is still expected, so the program is not stopped.
TEST_F(TekOrnek, ALockThatCannotBeSetUpLetsTheProgramRun) {
    // A folder where the lock file should be.
    ASSERT_TRUE(QDir().mkpath(vesk::ayarlar::VERI_DIZINI() + "/Varnoquill.kilit"));
    auto kilit = pl::tek_ornek_kilidi_al("Varnoquill");
    ASSERT_NE(kilit, nullptr);
    EXPECT_FALSE(kilit->tutuluyor_mu());
}

// A child process that takes the lock named ad and holds it until killed.
class Tutucu {
public:
    // The pipe tells the parent whether the child really got the lock before any test looks at the
    // owner.
    explicit Tutucu(const char* ad) {
        int boru[2];
        if (::pipe(boru) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(boru[0]);
            const auto kilit = pl::tek_ornek_kilidi_al(ad);
            const char tutuyor = kilit && kilit->tutuluyor_mu() ? '1' : '0';
            if (::write(boru[1], &tutuyor, 1) != 1) ::_exit(1);
            // The child never returns, so it keeps the lock until bitir kills it.
            for (;;) ::pause();
        }
        ::close(boru[1]);
        char tutuyor = '0';
        // The parent has closed its write end, so a child that dies without writing makes read
        // return 0 instead of blocking; tutuyor_ is true only when fork worked and the child wrote
        // '1'.
        tutuyor_ = pid_ > 0 && ::read(boru[0], &tutuyor, 1) == 1 && tutuyor == '1';
        ::close(boru[0]);
    }
    ~Tutucu() { bitir(); }
    Tutucu(const Tutucu&) = delete;
    Tutucu& operator=(const Tutucu&) = delete;
    void bitir() {
        // A failed pipe or fork, or an earlier bitir, leaves pid_ at or below 0, so the
        // destructor's call does nothing.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    pid_t pid() const { return pid_; }
    bool tutuyor() const { return tutuyor_; }

private:
    pid_t pid_ = -1;
    bool tutuyor_ = false;
};

TEST_F(TekOrnek, TheSystemNamesTheProcessThatHoldsTheLock) {
    // No file yet, then a file nobody holds.
    EXPECT_EQ(pl::kilit_sahibi("Varnoquill"), std::nullopt);
    // Taking and releasing at once leaves a lock file behind that nobody holds.
    pl::tek_ornek_kilidi_al("Varnoquill").reset();
    EXPECT_EQ(pl::kilit_sahibi("Varnoquill"), std::nullopt);

    Tutucu tutucu("Varnoquill");
    ASSERT_TRUE(tutucu.tutuyor());
    EXPECT_EQ(pl::kilit_sahibi("Varnoquill"), vesk::platform::Pid{tutucu.pid()});
    EXPECT_EQ(pl::kilit_sahibi("Baska"), std::nullopt);
    // Asking took nothing: the holder still holds it, nobody else gets it.
    EXPECT_EQ(pl::tek_ornek_kilidi_al("Varnoquill"), nullptr);
    EXPECT_EQ(pl::kilit_sahibi("Varnoquill"), vesk::platform::Pid{tutucu.pid()});
    // After SIGKILL and waitpid, the lock has no holder, so no owner is reported.
    tutucu.bitir();
    EXPECT_EQ(pl::kilit_sahibi("Varnoquill"), std::nullopt);
}

// The data folder set up as d says is refused, and the program runs on
// without a lock rather than take one there; then a folder the program
// makes itself is its own.
void kilitsiz_kalir(const vesk::test::YabanciKlasor& d) {
    SCOPED_TRACE(d.ad);
    const QString dizin = vesk::ayarlar::VERI_DIZINI();
    d.hazirla();
    try {
        // Preparing a data folder set up as d says must throw DosyaHatasi whose message contains
        // "refused".
        vesk::ayarlar::veri_dizinini_hazirla();
        ADD_FAILURE() << "the folder was accepted";
    } catch (const vesk::DosyaHatasi& h) {
        EXPECT_TRUE(std::string(h.what()).find("refused") != std::string::npos) << h.what();
    }
    {
        const auto kilit = pl::tek_ornek_kilidi_al("Varnoquill");
        ASSERT_NE(kilit, nullptr);
        EXPECT_FALSE(kilit->tutuluyor_mu());
    }
    // The refused folder must still be empty: no lock file was written into it.
    EXPECT_EQ(vesk::test::klasor_icerigi(d.bakilacak), QStringList());
    // Once the foreign folder is removed, preparing again makes a folder the program owns, where
    // the lock can be held.
    vesk::test::yabanci_klasoru_kaldir(dizin);
    vesk::ayarlar::veri_dizinini_hazirla();
    EXPECT_NE(pl::tek_ornek_kilidi_al("Varnoquill"), nullptr);
    vesk::test::yabanci_klasoru_kaldir(dizin);
}

TEST_F(TekOrnek, NoLockInADataFolderSomebodyElseSetUp) {
    QTemporaryDir hedef;
    ASSERT_TRUE(hedef.isValid());
    // Each foreign set-up returned for the data folder is checked in turn, with a chosen path
    // inside a temporary folder.
    for (const auto& d : vesk::test::yabanci_klasorler(vesk::ayarlar::VERI_DIZINI(), hedef.path() + "/secilen")) {
        kilitsiz_kalir(d);
    }
}

TEST_F(TekOrnek, NoLockInAnotherUsersDataFolder) {
    KOK_GEREKIR("only root can hand the data folder to another user");
    kilitsiz_kalir(vesk::test::baskasinin_klasoru(vesk::ayarlar::VERI_DIZINI()));
}

TEST(KullaniciAdi, NeverEmptyAndNoSlash) {
    const QString ad = pl::kullanici_adi();
    EXPECT_FALSE(ad.isEmpty());
    EXPECT_FALSE(ad.contains('/'));
    // As root, the login name must be exactly "root".
    if (::geteuid() == 0) {
        EXPECT_EQ(ad, "root");
    }
}

}  // namespace
