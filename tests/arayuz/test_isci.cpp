/*
 * Tests `Isci`, a worker that runs each submitted job off the GUI thread, one at a time in
 * submission order. It delivers the job's `std::any` result or `std::exception_ptr` to a callback
 * on the GUI thread through the event loop. The tests cover ordering across the background flag,
 * jobs queued from a callback, thrown and empty outcomes, callbacks tied to a destroyed context
 * object, `bekle` with and without a timeout, destruction while jobs run or wait, and deletion
 * with a Qt parent. `Kapi` gates hold a job at a known point while the test acts. `olay_dongusu`
 * lets the event loop run until the test's condition holds.
 */
#include "vesk/arayuz/isci.h"
#include "destek/test_destek.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using vesk::arayuz::isci::hata_metni;
using vesk::arayuz::isci::Isci;
using namespace std::chrono_literals;

using vesk::test::olay_dongusu;
using vesk::test::Kapi;

namespace {

// A record written by jobs on the worker thread and read by the test.
class Gunluk {
public:
    // Locked because jobs write from the worker thread while the test may read.
    void yaz(const std::string& olay) {
        std::lock_guard k(kilit_);
        olaylar_.push_back(olay);
    }
    // Returns a copy taken under the lock, so the caller compares a stable snapshot.
    std::vector<std::string> olaylar() {
        std::lock_guard k(kilit_);
        return olaylar_;
    }

private:
    std::mutex kilit_;
    std::vector<std::string> olaylar_;
};

}  // namespace

// --- Order and threads ---------------------------------------------------------

TEST(Isci, IslerSiraylaBirerBirerGeriCagrilarArayuzIpliginde) {
    Isci isci;
    auto gunluk = std::make_shared<Gunluk>();
    // Shared pointers captured by value keep the job's data alive without referring to the test's
    // stack from the worker thread. The vector is pushed unlocked, which relies on jobs never
    // overlapping.
    auto is_iplikleri = std::make_shared<std::vector<std::thread::id>>();
    std::vector<int> cagrilar;
    std::vector<bool> arayuzde;
    const std::thread::id arayuz = std::this_thread::get_id();

    // Four jobs alternate the background flag (false for even, true for odd); the order checks
    // must hold regardless of the flag.
    for (int i = 0; i < 4; ++i) {
        isci.calistir(
            [gunluk, is_iplikleri, i] {
                gunluk->yaz("basla " + std::to_string(i));
                is_iplikleri->push_back(std::this_thread::get_id());  // one job at a time
                // The first job is slow: the next must still wait for it.
                if (i == 0) std::this_thread::sleep_for(80ms);
                gunluk->yaz("bit " + std::to_string(i));
                return i * 10;
            },
            [&](std::any sonuc, std::exception_ptr hata) {
                EXPECT_FALSE(hata);
                cagrilar.push_back(std::any_cast<int>(sonuc));
                arayuzde.push_back(std::this_thread::get_id() == arayuz);
            },
            /*arka_plan=*/i % 2 == 1);
    }
    ASSERT_TRUE(olay_dongusu([&] { return cagrilar.size() == 4; }));
    // Results arrive in submission order: 0, 10, 20, 30.
    EXPECT_EQ(cagrilar, (std::vector<int>{0, 10, 20, 30}));
    EXPECT_EQ(arayuzde, (std::vector<bool>{true, true, true, true}));
    // Each start is followed by its own end before the next start, even though job 0 sleeps 80 ms,
    // so jobs never interleave.
    EXPECT_EQ(gunluk->olaylar(), (std::vector<std::string>{"basla 0", "bit 0", "basla 1", "bit 1", "basla 2",
                                                           "bit 2", "basla 3", "bit 3"}));
    // Every job ran on a thread other than the GUI thread.
    for (const std::thread::id& kimlik : *is_iplikleri) EXPECT_NE(kimlik, arayuz);
}

TEST(Isci, GeriCagridanGonderilenIsKuyrugunSonunaGirer) {
    Isci isci;
    auto kapi = std::make_shared<Kapi>();
    std::vector<std::string> cagrilar;
    // Job "a" blocks on the gate, so "b" is queued before "a"'s callback can run. That callback
    // then queues "c", which lands behind "b", giving a, b, c.
    isci.calistir(
        [kapi] {
            kapi->bekle();
            return std::string("a");
        },
        [&](std::any sonuc, std::exception_ptr) {
            cagrilar.push_back(std::any_cast<std::string>(sonuc));
            isci.calistir([] { return std::string("c"); },
                          [&](std::any s, std::exception_ptr) { cagrilar.push_back(std::any_cast<std::string>(s)); },
                          true);
        });
    isci.calistir([] { return std::string("b"); },
                  [&](std::any s, std::exception_ptr) { cagrilar.push_back(std::any_cast<std::string>(s)); });
    // The gate opens only after both jobs are queued, so the order does not depend on timing.
    kapi->ac();
    ASSERT_TRUE(olay_dongusu([&] { return cagrilar.size() == 3; }));
    EXPECT_EQ(cagrilar, (std::vector<std::string>{"a", "b", "c"}));
}

// --- Outcomes ----------------------------------------------------------------------

TEST(Isci, HataVeBosSonucTeslimEdilirSonrakiIsSurer) {
    Isci isci;
    struct Teslim {
        bool sonuc_var;
        QString hata;
        bool hata_var;
    };
    std::vector<Teslim> teslimler;
    // Records whether a value came, the error's text, and whether an error came at all.
    auto kaydet = [&](std::any sonuc, std::exception_ptr hata) {
        teslimler.push_back({sonuc.has_value(), hata_metni(hata), static_cast<bool>(hata)});
    };
    // A `std::exception` yields its `what()` text; a thrown `int` still yields a non-empty
    // message.
    isci.calistir([]() -> std::any { throw std::runtime_error("baglanti koptu"); }, kaydet);
    isci.calistir([]() -> std::any { throw 7; }, kaydet);
    // An empty `std::any` with no error is delivered as neither value nor error.
    isci.calistir([] { return std::any{}; }, kaydet);
    isci.calistir([] { return QString("tamam"); }, [&](std::any sonuc, std::exception_ptr hata) {
        EXPECT_FALSE(hata);
        EXPECT_EQ(std::any_cast<QString>(sonuc), "tamam");
        kaydet(sonuc, hata);
    });
    ASSERT_TRUE(olay_dongusu([&] { return teslimler.size() == 4; }));

    EXPECT_FALSE(teslimler[0].sonuc_var);
    EXPECT_TRUE(teslimler[0].hata_var);
    EXPECT_EQ(teslimler[0].hata, "baglanti koptu");
    EXPECT_FALSE(teslimler[1].sonuc_var);
    EXPECT_TRUE(teslimler[1].hata_var);
    EXPECT_FALSE(teslimler[1].hata.isEmpty());
    EXPECT_FALSE(teslimler[2].sonuc_var);  // (none, none)
    EXPECT_FALSE(teslimler[2].hata_var);
    EXPECT_TRUE(teslimler[3].sonuc_var);
    EXPECT_FALSE(teslimler[3].hata_var);
    // A null `exception_ptr` gives an empty message.
    EXPECT_EQ(hata_metni(nullptr), "");
}

TEST(Isci, YokEdilenBaglamaGeriCagriGitmez) {
    Isci isci;
    auto kapi = std::make_shared<Kapi>();
    auto pencere = std::make_unique<QObject>();
    bool kapanan_cagrildi = false;
    bool digeri_cagrildi = false;
    isci.calistir(
        [kapi] {
            kapi->bekle();
            return 1;
        },
        [&](std::any, std::exception_ptr) { kapanan_cagrildi = true; }, true, pencere.get());
    isci.calistir([] { return 2; }, [&](std::any, std::exception_ptr) { digeri_cagrildi = true; });
    // The window is destroyed while its job is still blocked on the gate.
    pencere.reset();  // the window closes while its job runs
    kapi->ac();
    // Waiting for the second callback gives the first outcome its chance to be delivered first,
    // yet its callback must not run.
    ASSERT_TRUE(olay_dongusu([&] { return digeri_cagrildi; }));
    EXPECT_FALSE(kapanan_cagrildi);
}

// --- Waiting ------------------------------------------------------------------------

TEST(Isci, BosIsciBeklemedenDoner) {
    Isci isci;
    QElapsedTimer sure;
    sure.start();
    // With nothing queued, `bekle` returns true at once instead of waiting out the 2000 ms.
    EXPECT_TRUE(isci.bekle(2000));
    EXPECT_LT(sure.elapsed(), 1500) << "waited for its time-out";
}

TEST(Isci, BekleSureDoluncaYanlisDonerIsSurerGeriCagriSonraGelir) {
    Isci isci;
    auto kapi = std::make_shared<Kapi>();
    auto bitti = std::make_shared<std::atomic<bool>>(false);
    int cagri = 0;
    isci.calistir(
        [kapi, bitti] {
            kapi->bekle();
            bitti->store(true);
            return 1;
        },
        [&](std::any, std::exception_ptr) { ++cagri; });
    isci.calistir([] { return 2; }, [&](std::any, std::exception_ptr) { ++cagri; });

    QElapsedTimer sure;
    sure.start();
    // With the job blocked, a 60 ms wait returns false. The 55 ms lower bound leaves slack for
    // timer granularity.
    EXPECT_FALSE(isci.bekle(60));
    EXPECT_GE(sure.elapsed(), 55);
    // The timeout did not cancel or finish the running job.
    EXPECT_FALSE(bitti->load());

    kapi->ac();
    // Once the gate opens, both jobs finish well within 5000 ms.
    EXPECT_TRUE(isci.bekle(5000));
    EXPECT_TRUE(bitti->load());
    // Nothing is delivered while bekle blocks; both come with the event loop.
    EXPECT_EQ(cagri, 0);
    // Both callbacks arrive once the event loop runs.
    ASSERT_TRUE(olay_dongusu([&] { return cagri == 2; }));
}

// --- Destruction --------------------------------------------------------------------

TEST(Isci, BekleyenIslerleYokEdilenIsciHicbirSeyTeslimEtmez) {
    auto kapi = std::make_shared<Kapi>();
    // The promise signals that the first job has really started, so destruction happens while it
    // is running.
    auto basladi = std::make_shared<std::promise<void>>();
    auto basladi_f = basladi->get_future();
    auto bitti = std::make_shared<std::promise<void>>();
    auto bitti_f = bitti->get_future();
    auto kuyruktakiler_calisti = std::make_shared<std::atomic<int>>(0);
    int cagri = 0;
    {
        auto isci = std::make_unique<Isci>();
        isci->calistir(
            [kapi, basladi, bitti] {
                basladi->set_value();
                kapi->bekle();
                bitti->set_value();
                return std::string(1000, 'x');
            },
            [&](std::any, std::exception_ptr) { ++cagri; });
        for (int i = 0; i < 3; ++i) {
            isci->calistir(
                [kuyruktakiler_calisti] {
                    ++*kuyruktakiler_calisti;
                    return 0;
                },
                [&](std::any, std::exception_ptr) { ++cagri; });
        }
        // Guarantees the first job is running and the other three are still waiting.
        ASSERT_EQ(basladi_f.wait_for(5s), std::future_status::ready);
        // Destroyed while the first job runs and three wait: it must not
        // hang on the running job.
        QElapsedTimer sure;
        sure.start();
        isci.reset();
        // Destruction must return within 3000 ms even though the running job is still blocked on
        // the gate.
        EXPECT_LT(sure.elapsed(), 3000);
    }
    // The gate opens only after the worker is gone; `bitti` shows the running job still completes.
    kapi->ac();
    ASSERT_EQ(bitti_f.wait_for(5s), std::future_status::ready);
    // Sleeping and then spinning the loop for 100 ms gives any stray delivery time to arrive. None
    // may, and the three queued jobs must never have run.
    std::this_thread::sleep_for(50ms);
    olay_dongusu([] { return false; }, 100);
    EXPECT_EQ(cagri, 0);
    EXPECT_EQ(kuyruktakiler_calisti->load(), 0);
}

TEST(Isci, BitmisIsinTeslimiBeklerkenYokEdilenIsciSessizKalir) {
    int cagri = 0;
    {
        Isci isci;
        isci.calistir([] { return 5; }, [&](std::any, std::exception_ptr) { ++cagri; });
        // The outcome is posted but not yet delivered.
        ASSERT_TRUE(isci.bekle(5000));
    }
    // The outcome was posted before the worker was destroyed, but running the loop afterwards must
    // deliver nothing.
    olay_dongusu([] { return false; }, 100);
    EXPECT_EQ(cagri, 0);

    // A worker that never got a job, and one whose thread is idle.
    { Isci bos; }
    {
        Isci bosta;
        bool geldi = false;
        bosta.calistir([] { return 1; }, [&](std::any, std::exception_ptr) { geldi = true; });
        // An idle worker whose job was already delivered is destroyed at the end of the scope
        // without blocking.
        ASSERT_TRUE(olay_dongusu([&] { return geldi; }));
    }
}

TEST(Isci, EbeveyniyleBirlikteGider) {
    auto pencere = std::make_unique<QObject>();
    // `QPointer` becomes null when the parent deletes the worker.
    QPointer<Isci> isci = new Isci(pencere.get());
    EXPECT_EQ(isci->parent(), pencere.get());
    bool cagrildi = false;
    isci->calistir([] { return 1; }, [&](std::any, std::exception_ptr) { cagrildi = true; });
    // The job is finished, so its outcome is posted but not yet delivered.
    ASSERT_TRUE(isci->bekle(5000));
    pencere.reset();
    // Deleting the parent deleted the worker, and the pending callback never runs.
    EXPECT_TRUE(isci.isNull());
    olay_dongusu([] { return false; }, 100);
    EXPECT_FALSE(cagrildi);
}
