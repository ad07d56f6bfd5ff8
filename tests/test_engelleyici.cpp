// The program blocker against the fake process services and the fake clock.
// The scan thread reads the clock only while it waits between scans, so a
// read made after the k-th listing began tells that scan k is published and
// the thread waits for the clock; moving the clock one interval then runs
// exactly one more scan.
#include "vesk/engelleyici.h"

#include "sahte/sahte_saat.h"
#include "sahte/sahte_surecler.h"
#include "vesk/ayarlar.h"
#include "vesk/yol.h"

#include <QDir>
#include <QFile>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using vesk::engelleyici::Engelleyici;
using vesk::engelleyici::Sayimlar;
using vesk::platform::SurecHataTuru;
using vesk::platform::SurecHatasi;
using vesk::test::SahteSaat;
using vesk::test::SahteSurecler;
using Saniye = std::chrono::duration<double>;

// The fake clock, noting how many listings had begun when it was last read.
class IzlenenSaat final : public vesk::Saat {
public:
    IzlenenSaat(const SahteSaat& saat, const std::atomic<int>& listeleme) : saat_(saat), listeleme_(listeleme) {}
    double simdi() const override { return saat_.simdi(); }
    double bekleme_dilimi() const override { return saat_.bekleme_dilimi(); }
    double monotonik() const override {
        // Read before telling: a test that moves the clock once told must not
        // move the very value this read returns.
        const double deger = saat_.monotonik();
        std::lock_guard kilit(m_);
        son_okumada_ = listeleme_.load();
        cv_.notify_all();
        return deger;
    }
    // True once the clock was read after listing k began.
    bool okuma_bekle(int k, std::chrono::milliseconds sure = 5000ms) const {
        std::unique_lock kilit(m_);
        return cv_.wait_for(kilit, sure, [&] { return son_okumada_ >= k; });
    }

private:
    const SahteSaat& saat_;
    const std::atomic<int>& listeleme_;
    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    mutable int son_okumada_ = 0;
};

class EngelleyiciTesti : public ::testing::Test {
protected:
    EngelleyiciTesti() {
        surecler.listeleme_oncesi = [this] { ++listeleme; };
    }

    // Starts a run and returns once its first scan, which comes at once, is
    // published.
    void baslat(const QStringList& programlar, int onceki_deneme = 0) {
        const int k = listeleme.load() + 1;
        engelleyici.baslat(programlar, onceki_deneme);
        ASSERT_TRUE(saat.okuma_bekle(k)) << "the first scan never ended";
    }

    // Runs the next scan and returns once its results are published.
    void tarama_yap() {
        const int k = listeleme.load() + 1;
        sahte_saat.ilerle(vesk::ayarlar::TARAMA_SN);
        ASSERT_TRUE(saat.okuma_bekle(k)) << "the next scan never ended";
    }

    // The process table holds exactly these processes.
    void calisanlar(const std::vector<QString>& adlar) {
        surecler.hepsini_bitir();
        for (const auto& ad : adlar) surecler.surec_ekle(ad);
    }

    std::atomic<int> listeleme{0};
    SahteSaat sahte_saat;
    IzlenenSaat saat{sahte_saat, listeleme};
    SahteSurecler surecler;
    Engelleyici engelleyici{surecler, saat};
};

struct TaramaDizisi {
    const char* ad;
    QStringList programlar;
    std::vector<std::vector<QString>> taramalar;  // what runs at each scan
    int deneme;
    Sayimlar sayimlar;
    std::optional<QString> son_engellenen;
    std::size_t sonlandirilan;
};

std::vector<QString> kac_tane(int n, const QString& ad) { return std::vector<QString>(n, ad); }

void PrintTo(const TaramaDizisi& d, std::ostream* os) { *os << d.ad; }

class TaramaDizisiTesti : public EngelleyiciTesti, public ::testing::WithParamInterface<TaramaDizisi> {};

TEST_P(TaramaDizisiTesti, CountsByNameAcrossScans) {
    const auto& d = GetParam();
    calisanlar(d.taramalar.front());
    baslat(d.programlar);
    for (std::size_t i = 1; i < d.taramalar.size(); ++i) {
        calisanlar(d.taramalar[i]);
        tarama_yap();
    }
    const auto anlik = engelleyici.anlik();
    EXPECT_EQ(anlik.deneme, d.deneme);
    EXPECT_EQ(anlik.sayimlar, d.sayimlar);
    EXPECT_EQ(anlik.son_engellenen, d.son_engellenen);
    EXPECT_TRUE(anlik.erisilemeyen.isEmpty());
    EXPECT_TRUE(anlik.hata.isEmpty());
    EXPECT_EQ(surecler.sonlandirilanlar().size(), d.sonlandirilan);
    EXPECT_TRUE(engelleyici.calisiyor_mu());
}

const QString D = "discord.exe";

INSTANTIATE_TEST_SUITE_P(
    Engelleyici, TaramaDizisiTesti,
    ::testing::Values(
        TaramaDizisi{"TenOfOneNameCountOnce", {D}, {kac_tane(10, D)}, 1, {{D, 1}}, D, 10},
        TaramaDizisi{"TwoNewNamesSmallestIsLast",
                     {"steam.exe", D},
                     {{"steam.exe", D, "notepad.exe"}},
                     2,
                     {{D, 1}, {"steam.exe", 1}},
                     D,
                     2},
        TaramaDizisi{"SeenEveryScanCountsOnce", {D}, std::vector<std::vector<QString>>(10, {D}), 1, {{D, 1}}, D, 10},
        TaramaDizisi{"AGapCountsAgain", {D}, {{D}, {}, {D}}, 2, {{D, 2}}, D, 2},
        TaramaDizisi{"FirstCountedOrder",
                     {"a.exe", "b.exe", "z.exe"},
                     {{"z.exe"}, {"z.exe", "b.exe"}, {"b.exe", "a.exe"}},
                     3,
                     {{"z.exe", 1}, {"b.exe", 1}, {"a.exe", 1}},
                     QString("a.exe"),
                     5},
        TaramaDizisi{"ImageNameIsLowerCased", {D}, {{"Discord.EXE"}}, 1, {{D, 1}}, D, 1},
        TaramaDizisi{"UpperCaseEntryMatchesNothing", {"Discord.exe"}, {{D}}, 0, {}, std::nullopt, 0},
        // The names this system's desktop and services run under, however
        // the list spells them, and a whole family by its prefix.
        TaramaDizisi{"ProtectedNeverEnded",
                     {"xorg", "Xorg", "systemd", "systemd-logind", "gnome-shell", "sshd", "networkmanager",
                      "dbus-run-session", "dbus-launch", D},
                     {{"Xorg", "systemd", "systemd-logind", "gnome-shell", "sshd", "NetworkManager", "dbus-run-session",
                       "dbus-launch", D}},
                     1,
                     {{D, 1}},
                     D,
                     1},
        TaramaDizisi{"EmptyListEndsNothing", {}, {{D, ""}}, 0, {}, std::nullopt, 0},
        TaramaDizisi{"EmptyEntryMatchesNoUnnamedProcess", {""}, {{""}}, 0, {}, std::nullopt, 0},
        // U+FF41 sorts before U+1F600 by code point, after it by UTF-16 unit.
        TaramaDizisi{"SmallestByCodePoint",
                     {"\uFF41.exe", "\U0001F600.exe"},
                     {{"\U0001F600.exe", "\uFF41.exe"}},
                     2,
                     {{"\uFF41.exe", 1}, {"\U0001F600.exe", 1}},
                     QString("\uFF41.exe"),
                     2}),
    [](const auto& bilgi) { return std::string(bilgi.param.ad); });

TEST_F(EngelleyiciTesti, NeverEndsItsOwnProcess) {
    const auto kendi = surecler.kendi_pid();
    surecler.surec_ekle(D, kendi);
    const auto baska = surecler.surec_ekle(D);
    baslat({D});
    EXPECT_TRUE(surecler.calisiyor_mu(kendi));
    EXPECT_EQ(surecler.sonlandirilanlar(), std::vector<vesk::platform::Pid>{baska});
    EXPECT_EQ(engelleyici.deneme(), 1);
}

TEST_F(EngelleyiciTesti, KernelThreadsAndTheFirstProcessAreNeverEndedWhateverTheirNames) {
    // A container's first process may well run a listed program, and a
    // kernel thread may carry any name.
    const auto ilk = surecler.surec_ekle(D, 1);
    const auto cekirdek = surecler.cekirdek_ipligi_ekle(D);
    const auto siradan = surecler.surec_ekle(D);
    baslat({D});
    tarama_yap();
    EXPECT_TRUE(surecler.calisiyor_mu(ilk));
    EXPECT_TRUE(surecler.calisiyor_mu(cekirdek));
    EXPECT_EQ(surecler.sonlandirilanlar(), std::vector<vesk::platform::Pid>{siradan});
    const auto anlik = engelleyici.anlik();
    EXPECT_EQ(anlik.deneme, 1);
    EXPECT_TRUE(anlik.erisilemeyen.isEmpty()) << "never even tried";
}

TEST_F(EngelleyiciTesti, OwnProgramIsNeverEndedByName) {
    // Another copy of this program, such as the hard-mode watcher.
    const QString kendi_adi = vesk::ayarlar::surec_adi(vesk::yol::yurutulebilir());
    const auto kopya = surecler.surec_ekle(kendi_adi);
    baslat({kendi_adi, D});
    EXPECT_TRUE(surecler.calisiyor_mu(kopya));
    EXPECT_EQ(engelleyici.deneme(), 0);
}

TEST_F(EngelleyiciTesti, RefusedTerminationIsListedNotCounted) {
    const auto korunmus = surecler.surec_ekle(D);
    surecler.sonlandirma_hatasi(korunmus, SurecHataTuru::ErisimReddedildi);
    surecler.surec_ekle("steam.exe");
    baslat({D, "steam.exe"}, 4);
    tarama_yap();  // tried again, still refused
    auto anlik = engelleyici.anlik();
    EXPECT_EQ(anlik.erisilemeyen, QSet<QString>{D});
    EXPECT_EQ(anlik.deneme, 5);  // steam.exe only
    EXPECT_EQ(anlik.sayimlar, (Sayimlar{{"steam.exe", 1}}));
    EXPECT_TRUE(anlik.hata.isEmpty()) << "a refusal is no scan failure";
    EXPECT_TRUE(surecler.calisiyor_mu(korunmus));

    // The next run starts with an empty list of refusals.
    baslat({"steam.exe"}, anlik.deneme);
    EXPECT_TRUE(engelleyici.erisilemeyen().isEmpty());
}

TEST_F(EngelleyiciTesti, StartReplacesAttemptsAndKeepsPerNameCounts) {
    surecler.surec_ekle(D);
    baslat({D});
    ASSERT_EQ(engelleyici.deneme(), 1);
    engelleyici.deneme_ayarla(10);

    // A break: the blocker stops.
    engelleyici.durdur();
    EXPECT_FALSE(engelleyici.calisiyor_mu());
    baslat({D}, 7);
    EXPECT_EQ(engelleyici.deneme(), 7);
    EXPECT_EQ(engelleyici.sayimlar(), (Sayimlar{{D, 1}}));
    EXPECT_EQ(engelleyici.son_engellenen(), D);
    surecler.surec_ekle(D);
    tarama_yap();
    EXPECT_EQ(engelleyici.deneme(), 8);

    // Ended by the last scan before a break and found again by the first
    // after it: each run measures against its own scans, so it counts again.
    engelleyici.durdur();
    surecler.surec_ekle(D);
    baslat({D}, engelleyici.deneme());
    EXPECT_EQ(engelleyici.deneme(), 9);
    EXPECT_EQ(engelleyici.sayimlar(), (Sayimlar{{D, 3}}));

    // What the main window does before a session opens.
    engelleyici.sayimlari_ayarla({});
    engelleyici.deneme_ayarla(3);
    EXPECT_EQ(engelleyici.anlik().sayimlar, Sayimlar{});
    EXPECT_EQ(engelleyici.anlik().deneme, 3);
}

TEST_F(EngelleyiciTesti, ProcessGoneBeforeTerminationIsPassedOver) {
    const auto biten = surecler.surec_ekle(D);
    const auto devralinan = surecler.surec_ekle(D);
    surecler.acma_oncesi = [&](vesk::platform::Pid pid) {
        if (pid == biten) surecler.surec_bitir(pid);
        // The id passes to a newly started process of the same name: that
        // one was not listed and must not be ended.
        if (pid == devralinan) surecler.pid_yeniden_kullan(pid, D);
    };
    baslat({D});
    engelleyici.durdur();
    surecler.acma_oncesi = nullptr;
    const auto anlik = engelleyici.anlik();
    EXPECT_TRUE(surecler.sonlandirilanlar().empty());
    EXPECT_TRUE(surecler.calisiyor_mu(devralinan));
    EXPECT_EQ(anlik.deneme, 0);
    EXPECT_TRUE(anlik.erisilemeyen.isEmpty());
    EXPECT_TRUE(anlik.hata.isEmpty());
}

TEST_F(EngelleyiciTesti, FailedScanShowsErrorAndBlockingGoesOn) {
    surecler.surec_ekle(D);
    baslat({D});
    ASSERT_EQ(engelleyici.deneme(), 1);

    surecler.surec_ekle(D);
    surecler.listeleme_hatasi(SurecHatasi(SurecHataTuru::SistemHatasi, "proc okunamadi"));
    tarama_yap();
    EXPECT_EQ(engelleyici.hata(), "proc okunamadi");
    EXPECT_TRUE(engelleyici.calisiyor_mu());

    // The next scan goes through: the error is gone and the program ended.
    // A failed listing says nothing about what ran, so the program seen just
    // before it is not counted a second time.
    surecler.listeleme_hatasi(std::nullopt);
    tarama_yap();
    EXPECT_TRUE(engelleyici.hata().isEmpty());
    EXPECT_EQ(surecler.surecler().size(), 0u);
    EXPECT_EQ(engelleyici.deneme(), 1);

    // A later start begins without the old error.
    surecler.listeleme_hatasi(SurecHatasi(SurecHataTuru::SistemHatasi, ""));
    tarama_yap();
    EXPECT_EQ(engelleyici.hata(), "SystemError") << "an empty system text still leaves a warning";
    surecler.listeleme_hatasi(std::nullopt);
    engelleyici.durdur();
    engelleyici.baslat({D});
    EXPECT_TRUE(engelleyici.hata().isEmpty());
}

TEST_F(EngelleyiciTesti, UnexpectedTerminationErrorIsShownAndOthersStillEnded) {
    const auto bozuk = surecler.surec_ekle(D);
    surecler.sonlandirma_hatasi(bozuk, SurecHataTuru::SistemHatasi);
    const auto steam = surecler.surec_ekle("steam.exe");
    baslat({D, "steam.exe"});
    const auto anlik = engelleyici.anlik();
    EXPECT_FALSE(anlik.hata.isEmpty());
    EXPECT_EQ(anlik.deneme, 1);
    EXPECT_EQ(surecler.sonlandirilanlar(), std::vector<vesk::platform::Pid>{steam});
    EXPECT_TRUE(engelleyici.calisiyor_mu());
}

TEST_F(EngelleyiciTesti, StopAndRunningState) {
    Engelleyici durmus{surecler, saat};
    const auto bas = std::chrono::steady_clock::now();
    durmus.durdur();
    // Nothing to wait for: far from the 3 s a stop may wait for a run.
    EXPECT_LT(std::chrono::steady_clock::now() - bas, 2s);
    EXPECT_FALSE(durmus.calisiyor_mu());

    surecler.surec_ekle(D);
    baslat({D});  // the first scan comes without moving the clock
    EXPECT_TRUE(engelleyici.calisiyor_mu());
    EXPECT_EQ(engelleyici.deneme(), 1);

    // The thread carries its name.
    bool bulundu = false;
    for (const auto& gorev : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + gorev + "/comm");
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "engelleyici") bulundu = true;
    }
    EXPECT_TRUE(bulundu);

    // A stop during the wait between scans returns at once; a wait that
    // ignored it would hold the stop for its full 3 s (the clock is fake
    // and does not move).
    const auto durma = std::chrono::steady_clock::now();
    engelleyici.durdur();
    EXPECT_LT(std::chrono::steady_clock::now() - durma, 2s);
    EXPECT_FALSE(engelleyici.calisiyor_mu());
    engelleyici.durdur();
    EXPECT_FALSE(engelleyici.calisiyor_mu());
}

TEST_F(EngelleyiciTesti, ScansEveryHalfSecondOfTheClock) {
    baslat({D});
    ASSERT_EQ(listeleme.load(), 1);
    sahte_saat.ilerle(0.49);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(listeleme.load(), 1);
    sahte_saat.ilerle(0.01);
    EXPECT_TRUE(saat.okuma_bekle(2));
    EXPECT_EQ(listeleme.load(), 2);
}

// A run whose stop wait ran out must not touch anything afterwards. It is
// held inside its listing; the fake and clock live on so that its late
// return stays safe whatever it does.
TEST(EngelleyiciDurma, RunThatOutlivedItsStopWaitNeverActs) {
    static SahteSaat saat;
    static SahteSurecler surecler;
    static std::mutex m;
    static std::condition_variable cv;
    static bool tutuldu = false;
    static bool birak = false;
    static std::atomic<int> cagri{0};
    surecler.listeleme_oncesi = [] {
        if (cagri++ != 0) return;
        std::unique_lock kilit(m);
        tutuldu = true;
        cv.notify_all();
        cv.wait(kilit, [] { return birak; });
    };
    const auto eski = surecler.surec_ekle("a.exe");

    Engelleyici engelleyici{surecler, saat};
    engelleyici.baslat({"a.exe"});
    {
        std::unique_lock kilit(m);
        ASSERT_TRUE(cv.wait_for(kilit, 5s, [] { return tutuldu; }));
    }
    const auto bas = std::chrono::steady_clock::now();
    engelleyici.durdur();
    const Saniye gecen = std::chrono::steady_clock::now() - bas;
    EXPECT_GE(gecen.count(), 2.9);
    EXPECT_LT(gecen.count(), 10.0) << "the stop must give up on the run, not wait for it";
    EXPECT_FALSE(engelleyici.calisiyor_mu());

    // The next run blocks something else.
    engelleyici.baslat({"b.exe"}, 5);
    const auto son = std::chrono::steady_clock::now() + 5s;
    while (surecler.listeleme_sayisi() == 0 && std::chrono::steady_clock::now() < son) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_GT(surecler.listeleme_sayisi(), 0);

    {
        std::lock_guard kilit(m);
        birak = true;
        cv.notify_all();
    }
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(surecler.calisiyor_mu(eski));
    EXPECT_TRUE(surecler.sonlandirilanlar().empty());
    const auto anlik = engelleyici.anlik();
    EXPECT_EQ(anlik.deneme, 5);
    EXPECT_EQ(anlik.sayimlar, Sayimlar{});
    EXPECT_EQ(anlik.son_engellenen, std::nullopt);
    EXPECT_TRUE(engelleyici.calisiyor_mu());
    engelleyici.durdur();
    surecler.listeleme_oncesi = nullptr;
}

}  // namespace
