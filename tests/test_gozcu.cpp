// The hard-mode watcher with fake process services and a fake clock: which
// processes it starts, with what, and when it ends.
#include "vesk/gozcu.h"

#include "destek/test_destek.h"
#include "sahte/sahte_saat.h"
#include "sahte/sahte_surecler.h"
#include "vesk/ayarlar.h"
#include "vesk/oturum.h"
#include "vesk/platform/tek_ornek.h"
#include "vesk/yol.h"

#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace gz = vesk::gozcu;
namespace ot = vesk::oturum;
namespace ay = vesk::ayarlar;
using vesk::platform::Pid;
using vesk::platform::SurecHataTuru;
using vesk::platform::SurecHatasi;
using vesk::test::SahteSaat;
using vesk::test::SahteSurecler;

// Each test runs in the data folder that VeriDiziniTesti prepares, with one fake process named
// varnoquill as the application handed to the watcher; everything the watcher does goes through
// sahte_ and saat_.
class Gozcu : public vesk::test::VeriDiziniTesti {
protected:
    void SetUp() override {
        VeriDiziniTesti::SetUp();
        uygulama_ = sahte_.surec_ekle("varnoquill");
    }

    // Writes a session of sure_sn seconds through ot::yeni, read against saat_; zorlu picks hard
    // mode.
    void oturum_yaz(bool zorlu, double sure_sn = 3600) {
        ot::yeni(sure_sn, {"oyun"}, {}, zorlu, {}, false, false, saat_);
    }
    // Runs the watcher with the fakes. Each sleep is recorded in uykular_ rather than taken, and
    // the lock-holder lookup answers with kopya_, so a test decides who holds the application's
    // lock.
    int izle(Pid pid) {
        return gz::izle(
            pid, sahte_, saat_, [this](double sn) { uykular_.push_back(sn); }, [this] { return kopya_; });
    }
    // The pid of every wait, in order.
    void beklemeleri_izle(std::function<void(int sira, Pid pid)> olay) {
        // Fires before each wait in the fake. The 1-based order lets a test act at one chosen
        // wait, for example ending the application at the second.
        sahte_.bekleme_oncesi = [this, olay](Pid pid, double) {
            beklenenler_.push_back(pid);
            olay(static_cast<int>(beklenenler_.size()), pid);
        };
    }
    // The restart command the watcher must use: the executable, --gozcu and the watcher's own pid
    // as the fake reports it.
    QStringList uygulama_komutu() const {
        return {vesk::yol::yurutulebilir(), "--gozcu", QString::number(sahte_.kendi_pid())};
    }

    SahteSaat saat_{1.7e9};
    SahteSurecler sahte_;
    Pid uygulama_ = 0;
    std::vector<double> uykular_;
    std::vector<Pid> beklenenler_;
    std::optional<Pid> kopya_;  // the copy that holds the single-instance lock
};

TEST_F(Gozcu, StartsTheExecutableWithExactArgumentsInItsOwnFolder) {
    const QString exe = vesk::yol::yurutulebilir();
    // _komut keeps each argument whole, so b c stays one argument instead of being split at the
    // blank.
    EXPECT_EQ(gz::_komut({"a", "b c"}), (QStringList{exe, "a", "b c"}));

    // The watcher gets --gozcu-izle with the application's pid and the application gets --gozcu
    // with the watcher's. Both start in the program folder, and each handle returns the pid the
    // fake gave that start.
    const auto gozcu = gz::gozcuyu_ac(1234, sahte_);
    const auto uygulama = gz::uygulamayi_ac(5678, sahte_);
    const auto baslatmalar = sahte_.baslatmalar();
    ASSERT_EQ(baslatmalar.size(), 2u);
    EXPECT_EQ(baslatmalar[0].argumanlar, (QStringList{exe, "--gozcu-izle", "1234"}));
    EXPECT_EQ(baslatmalar[1].argumanlar, (QStringList{exe, "--gozcu", "5678"}));
    for (const auto& b : baslatmalar) EXPECT_EQ(b.calisma_klasoru, vesk::yol::program_klasoru());
    EXPECT_EQ(gozcu->pid(), baslatmalar[0].pid);
    EXPECT_EQ(uygulama->pid(), baslatmalar[1].pid);
}

TEST_F(Gozcu, WithoutARunningHardSessionEndsAtOnceAndLeavesTheFileAlone) {
    const struct {
        const char* ad;
        std::function<void()> hazirla;
    } durumlar[] = {
        {"no session file", [] {}},
        {"not hard", [this] { oturum_yaz(false); }},
        {"run out",
         [this] {
             oturum_yaz(true, 60);
             saat_.ilerle(61);
         }},
        {"broken file", [] { vesk::test::dosya_yaz(ay::OTURUM_DOSYASI(), "{bozuk"); }},
        {"empty object", [] { vesk::test::dosya_yaz(ay::OTURUM_DOSYASI(), "{}"); }},
    };
    // Each case must return 0 before any wait, start or sleep, and must leave the session file
    // byte for byte as it found it.
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        // Cleared per case, because the cases share one fixture and a file left by the last case
        // would change this one.
        vesk::test::veri_dizinini_temizle();
        d.hazirla();
        const QByteArray once = vesk::test::dosya_oku(ay::OTURUM_DOSYASI());
        EXPECT_EQ(izle(uygulama_), 0);
        EXPECT_TRUE(sahte_.beklemeler().empty());
        EXPECT_TRUE(sahte_.baslatmalar().empty());
        EXPECT_TRUE(uykular_.empty());
        // Only the application clears an expired or broken session file.
        EXPECT_EQ(vesk::test::dosya_oku(ay::OTURUM_DOSYASI()), once);
        // The file exists only where the case wrote one; the first case has none, so once is empty
        // there.
        EXPECT_EQ(QFile::exists(ay::OTURUM_DOSYASI()), !once.isEmpty());
    }
}

TEST_F(Gozcu, RestartsTheApplicationASecondAfterItEnds) {
    oturum_yaz(true);
    // Trace: wait 1 finds the application alive and wait 2 kills it. The watcher then sleeps 1 s
    // and starts a new one. Wait 3 finds that one alive and wait 4 deletes the session, so the
    // watcher returns 0.
    beklemeleri_izle([this](int sira, Pid pid) {
        if (sira == 2) sahte_.surec_bitir(pid);  // killed while the watcher waits
        if (sira == 4) ot::sil();                 // the restarted one ends the session
    });
    EXPECT_EQ(izle(uygulama_), 0);

    const auto baslatmalar = sahte_.baslatmalar();
    ASSERT_EQ(baslatmalar.size(), 1u);
    EXPECT_EQ(baslatmalar[0].argumanlar, uygulama_komutu());
    EXPECT_EQ(baslatmalar[0].calisma_klasoru, vesk::yol::program_klasoru());
    EXPECT_EQ(uykular_, std::vector<double>{1.0});
    // Waits of 1 s each: two on the first application, then on the new one.
    const Pid yeni = baslatmalar[0].pid;
    EXPECT_EQ(beklenenler_, (std::vector<Pid>{uygulama_, uygulama_, yeni, yeni}));
    for (const double sn : sahte_.beklemeler()) EXPECT_EQ(sn, 1.0);
    EXPECT_TRUE(sahte_.calisiyor_mu(yeni));
}

TEST_F(Gozcu, EndsWithoutAStartOnceTheSessionIsNoLongerHard) {
    const struct {
        const char* ad;
        bool uygulama_biter;  // the application ends in the same wait
        std::function<void()> degisiklik;
    } durumlar[] = {
        {"deleted", false, [] { ot::sil(); }},
        {"replaced by a normal one", false, [this] { oturum_yaz(false); }},
        {"run out", false, [this] { saat_.ilerle(3601); }},
        // The application ends the session: it deletes the file, then quits.
        {"deleted as the application ends", true, [] { ot::sil(); }},
        {"run out as the application ends", true, [this] { saat_.ilerle(3601); }},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        vesk::test::veri_dizinini_temizle();
        oturum_yaz(true);
        const Pid pid = sahte_.surec_ekle("varnoquill");
        int beklemeler = 0;
        // The change comes in the second wait. Exactly two waits and no start show that the
        // session is checked before any restart, even when the application ends in that same wait.
        beklemeleri_izle([&](int, Pid bekleyen) {
            if (++beklemeler == 2) {
                d.degisiklik();
                if (d.uygulama_biter) sahte_.surec_bitir(bekleyen);
            }
        });
        EXPECT_EQ(izle(pid), 0);
        EXPECT_EQ(beklemeler, 2);
        EXPECT_TRUE(sahte_.baslatmalar().empty());
        EXPECT_TRUE(uykular_.empty());
    }
}

TEST_F(Gozcu, AnApplicationAlreadyGoneIsStartedAfterTheFirstLook) {
    oturum_yaz(true);
    sahte_.surec_bitir(uygulama_);
    // The application is gone before the first look, so the watcher sleeps 1 s and starts it
    // without waiting on the old pid; the only wait is on the new one.
    beklemeleri_izle([](int, Pid) { ot::sil(); });
    EXPECT_EQ(izle(uygulama_), 0);
    ASSERT_EQ(sahte_.baslatmalar().size(), 1u);
    EXPECT_EQ(sahte_.baslatmalar()[0].argumanlar, uygulama_komutu());
    EXPECT_EQ(uykular_, std::vector<double>{1.0});
    EXPECT_EQ(beklenenler_, std::vector<Pid>{sahte_.baslatmalar()[0].pid});
}

TEST_F(Gozcu, AReusedProcessIdIsNeverWaitedOn) {
    oturum_yaz(true);
    // The id stays alive under a new name. The watcher must restart rather than wait on it, and
    // must never end the stranger.
    beklemeleri_izle([this](int sira, Pid pid) {
        // The application ends and a stranger gets its id at once.
        if (sira == 1) sahte_.pid_yeniden_kullan(pid, "yabanci");
        if (sira == 3) ot::sil();  // a bound, should the watcher wait on the stranger
    });
    EXPECT_EQ(izle(uygulama_), 0);
    ASSERT_EQ(sahte_.baslatmalar().size(), 1u) << "waited on the stranger instead of restarting";
    EXPECT_TRUE(sahte_.calisiyor_mu(uygulama_)) << "the stranger lives on";
    EXPECT_TRUE(sahte_.sonlandirilanlar().empty());
}

TEST_F(Gozcu, RefusesAProcessIdBelowOne) {
    oturum_yaz(true);
    int acilan = 0;
    sahte_.acma_oncesi = [&](Pid) { ++acilan; };
    // Ids 0, -1 and -4242 throw invalid_argument before any process is opened or started, as the
    // acma_oncesi counter shows.
    for (const Pid pid : {Pid{0}, Pid{-1}, Pid{-4242}}) EXPECT_THROW(izle(pid), std::invalid_argument) << pid;
    EXPECT_EQ(acilan, 0);
    EXPECT_TRUE(sahte_.baslatmalar().empty());
}

TEST_F(Gozcu, AFailedStartEndsTheWatcherWithTheError) {
    oturum_yaz(true);
    sahte_.surec_bitir(uygulama_);
    sahte_.baslatma_hatasi(true);
    // The start error comes out of izle as a SurecHatasi of type BaslatmaHatasi, after the 1 s
    // sleep that comes before the start.
    try {
        izle(uygulama_);
        ADD_FAILURE() << "the start failure was swallowed";
    } catch (const SurecHatasi& h) {
        EXPECT_EQ(h.tur(), SurecHataTuru::BaslatmaHatasi);
    }
    EXPECT_EQ(uykular_, std::vector<double>{1.0});
}

TEST_F(Gozcu, FollowsACopyThatHoldsTheLockInsteadOfStartingOneThatWouldMeetIt) {
    oturum_yaz(true);
    const Pid elle = sahte_.surec_ekle("varnoquill");  // started by hand meanwhile
    // Trace: wait 1 ends the application and hands the lock to elle, so after 1 s the watcher
    // follows elle (waits 2 and 3) instead of starting a copy. Wait 3 ends elle and frees the
    // lock, so after another 1 s it starts one copy, and wait 4 ends the session.
    beklemeleri_izle([&](int sira, Pid pid) {
        if (sira == 1) {
            sahte_.surec_bitir(pid);
            kopya_ = elle;
        }
        if (sira == 3) {  // the copy started by hand ends too: nobody holds the lock
            sahte_.surec_bitir(pid);
            kopya_.reset();
        }
        if (sira == 4) ot::sil();
    });
    EXPECT_EQ(izle(uygulama_), 0);
    // One start, and only once no copy ran any more.
    const auto baslatmalar = sahte_.baslatmalar();
    ASSERT_EQ(baslatmalar.size(), 1u);
    EXPECT_EQ(baslatmalar[0].argumanlar, uygulama_komutu());
    EXPECT_EQ(beklenenler_, (std::vector<Pid>{uygulama_, elle, elle, baslatmalar[0].pid}));
    EXPECT_EQ(uykular_, (std::vector<double>{1.0, 1.0}));
}

TEST_F(Gozcu, AHolderThatIsGoneOrIsTheWatcherItselfIsNotFollowed) {
    // Neither an id the fake does not list nor the watcher's own pid is followed as a holder, so
    // the watcher starts the application. Starts pile up across cases, hence the count taken
    // before each one.
    for (const Pid kopya : {Pid{999999}, sahte_.kendi_pid()}) {
        SCOPED_TRACE(kopya);
        vesk::test::veri_dizinini_temizle();
        oturum_yaz(true);
        uykular_.clear();
        beklenenler_.clear();
        const Pid pid = sahte_.surec_ekle("varnoquill");
        sahte_.surec_bitir(pid);
        kopya_ = kopya;
        const std::size_t once = sahte_.baslatmalar().size();
        beklemeleri_izle([](int, Pid) { ot::sil(); });
        EXPECT_EQ(izle(pid), 0);
        EXPECT_EQ(sahte_.baslatmalar().size(), once + 1);
    }
}

// With the watcher lock held elsewhere, izle returns 0 at once, with no sleep and no start.
// Without it, the lock cannot be taken during a wait, and it is free again once izle returns.
TEST_F(Gozcu, ASecondWatcherLeavesAtOnce) {
    oturum_yaz(true);
    // Another watcher holds the watcher's lock.
    auto diger = vesk::platform::tek_ornek_kilidi_al(gz::gozcu_kilidi_adi());
    ASSERT_NE(diger, nullptr);
    sahte_.surec_bitir(uygulama_);
    EXPECT_EQ(izle(uygulama_), 0);
    EXPECT_TRUE(sahte_.baslatmalar().empty());
    EXPECT_TRUE(uykular_.empty());

    // Without it this one keeps the lock while it watches.
    diger.reset();
    bool tutuluyordu = false;
    beklemeleri_izle([&](int, Pid) {
        tutuluyordu = vesk::platform::tek_ornek_kilidi_al(gz::gozcu_kilidi_adi()) == nullptr;
        ot::sil();
    });
    EXPECT_EQ(izle(sahte_.surec_ekle("varnoquill")), 0);
    EXPECT_TRUE(tutuluyordu);
    EXPECT_NE(vesk::platform::tek_ornek_kilidi_al(gz::gozcu_kilidi_adi()), nullptr);
}

TEST_F(Gozcu, TheApplicationGetsTheWatcherThatRunsRatherThanASecondOne) {
    // A watcher in another process: a child that holds the watcher's lock.
    int boru[2];
    // A forked child takes the watcher lock and writes 1 through the pipe only if it holds it,
    // then pauses until killed. _exit on a failed write keeps the child out of the parent's test
    // code.
    ASSERT_EQ(::pipe(boru), 0);
    const pid_t cocuk = ::fork();
    ASSERT_GE(cocuk, 0);
    if (cocuk == 0) {
        ::close(boru[0]);
        const auto kilit = vesk::platform::tek_ornek_kilidi_al(gz::gozcu_kilidi_adi());
        const char tamam = kilit && kilit->tutuluyor_mu() ? '1' : '0';
        if (::write(boru[1], &tamam, 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(boru[1]);
    char tamam = '0';
    ASSERT_EQ(::read(boru[0], &tamam, 1), 1);
    ::close(boru[0]);
    ASSERT_EQ(tamam, '1');
    // The child is listed in the fake under its real pid; gozcuyu_ac must then hand back that pid
    // and start nothing.
    sahte_.surec_ekle("varnoquill", cocuk);

    const auto gozcu = gz::gozcuyu_ac(sahte_.kendi_pid(), sahte_);
    ASSERT_NE(gozcu, nullptr);
    EXPECT_EQ(gozcu->pid(), cocuk);
    EXPECT_TRUE(sahte_.baslatmalar().empty());

    // Once it has ended, a new one is started.
    ::kill(cocuk, SIGKILL);
    ::waitpid(cocuk, nullptr, 0);
    sahte_.surec_bitir(cocuk);
    // The child was killed and reaped by waitpid, so its lock is released and this call starts a
    // new watcher.
    const auto yeni = gz::gozcuyu_ac(sahte_.kendi_pid(), sahte_);
    ASSERT_EQ(sahte_.baslatmalar().size(), 1u);
    EXPECT_EQ(yeni->pid(), sahte_.baslatmalar()[0].pid);
}

TEST_F(Gozcu, ADataFolderTheProgramRefusesHoldsNoSession) {
    oturum_yaz(true);
    ASSERT_TRUE(gz::_zorlu_suruyor(saat_));
    const QByteArray dizin = QFile::encodeName(ay::VERI_DIZINI());
    // A data folder others may write to (mode 0777) gives no hard session, though the file says
    // hard; putting back 0700 brings it back.
    ASSERT_EQ(::chmod(dizin.constData(), 0777), 0);
    EXPECT_FALSE(gz::_zorlu_suruyor(saat_));
    ASSERT_EQ(::chmod(dizin.constData(), 0700), 0);
    EXPECT_TRUE(gz::_zorlu_suruyor(saat_));
}

TEST_F(Gozcu, AnotherUsersDataFolderHoldsNoSession) {
    // Runs only as root. The folder is handed to another owner, then back to the effective user
    // and group.
    KOK_GEREKIR("only root can hand the data folder to another user");
    oturum_yaz(true);
    ASSERT_TRUE(gz::_zorlu_suruyor(saat_));
    const QByteArray dizin = QFile::encodeName(ay::VERI_DIZINI());
    ASSERT_EQ(::chown(dizin.constData(), 65534, 65534), 0);
    EXPECT_FALSE(gz::_zorlu_suruyor(saat_));
    ASSERT_EQ(::chown(dizin.constData(), ::geteuid(), ::getegid()), 0);
    EXPECT_TRUE(gz::_zorlu_suruyor(saat_));
}

// The check is false without a file and for a normal session, and true for a hard one. It turns
// false once a 60 s session has reached 60 s, and it leaves the file in place.
TEST_F(Gozcu, HardSessionCheckReadsOnly) {
    EXPECT_FALSE(gz::_zorlu_suruyor(saat_));
    oturum_yaz(false);
    EXPECT_FALSE(gz::_zorlu_suruyor(saat_));
    oturum_yaz(true, 60);
    EXPECT_TRUE(gz::_zorlu_suruyor(saat_));
    saat_.ilerle(60);
    EXPECT_FALSE(gz::_zorlu_suruyor(saat_));
    EXPECT_TRUE(QFile::exists(ay::OTURUM_DOSYASI()));
}

}  // namespace
