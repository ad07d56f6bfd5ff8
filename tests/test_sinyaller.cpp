// Catching the end signals: the handler only notes a signal, and the call
// comes from the event loop of the thread that caught them. Signals are
// raised at this very process, so each test puts back what it changed.
#include "vesk/platform/sinyaller.h"

#include "destek/test_destek.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

namespace pf = vesk::platform;

// What the process does on a signal now, put back when the object goes.
class SinyalDurumu {
public:
    explicit SinyalDurumu(int sinyal) : sinyal_(sinyal) { ::sigaction(sinyal_, nullptr, &eski_); }
    ~SinyalDurumu() { ::sigaction(sinyal_, &eski_, nullptr); }
    SinyalDurumu(const SinyalDurumu&) = delete;
    SinyalDurumu& operator=(const SinyalDurumu&) = delete;

    static void (*isleyici(int sinyal))(int) {
        struct sigaction simdi {};
        ::sigaction(sinyal, nullptr, &simdi);
        return simdi.sa_handler;
    }

private:
    int sinyal_;
    struct sigaction eski_ {};
};

class Sinyaller : public ::testing::Test {
protected:
    SinyalDurumu term_{SIGTERM};
    SinyalDurumu hup_{SIGHUP};
    SinyalDurumu int_{SIGINT};
    std::vector<QString> gelenler_;
};

TEST_F(Sinyaller, EachSignalIsHandledByTheEventLoopNotInTheHandler) {
    auto yakalayici = pf::sonlandirma_sinyallerini_yakala([this](const QString& ad) { gelenler_.push_back(ad); });
    ASSERT_NE(yakalayici, nullptr);
    for (const auto& [sinyal, ad] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGHUP, "SIGHUP"}, std::pair{SIGINT, "SIGINT"}}) {
        SCOPED_TRACE(ad);
        gelenler_.clear();
        // Alive after the signal, and nothing called yet: a signal that comes
        // before the event loop runs waits for it.
        ASSERT_EQ(::raise(sinyal), 0);
        EXPECT_TRUE(gelenler_.empty());
        ASSERT_TRUE(vesk::test::olay_dongusu([&] { return !gelenler_.empty(); }));
        EXPECT_EQ(gelenler_, std::vector<QString>{ad});
    }
    // Two before the loop runs: two calls.
    gelenler_.clear();
    ::raise(SIGTERM);
    ::raise(SIGHUP);
    ASSERT_TRUE(vesk::test::olay_dongusu([&] { return gelenler_.size() == 2; }));
    EXPECT_EQ(gelenler_, (std::vector<QString>{"SIGTERM", "SIGHUP"}));
}

TEST_F(Sinyaller, ASignalIgnoredAtTheStartStaysIgnored) {
    // As under nohup.
    ::signal(SIGHUP, SIG_IGN);
    auto yakalayici = pf::sonlandirma_sinyallerini_yakala([this](const QString& ad) { gelenler_.push_back(ad); });
    ASSERT_NE(yakalayici, nullptr);
    EXPECT_EQ(SinyalDurumu::isleyici(SIGHUP), SIG_IGN);
    ::raise(SIGHUP);
    ::raise(SIGTERM);
    ASSERT_TRUE(vesk::test::olay_dongusu([&] { return !gelenler_.empty(); }));
    vesk::test::olay_dongusu([] { return false; }, 100);
    EXPECT_EQ(gelenler_, std::vector<QString>{"SIGTERM"});
}

TEST_F(Sinyaller, OneCatcherAtATimeAndEachSignalGoesBackAfterIt) {
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    {
        auto yakalayici = pf::sonlandirma_sinyallerini_yakala([](const QString&) {});
        ASSERT_NE(yakalayici, nullptr);
        EXPECT_NE(SinyalDurumu::isleyici(SIGTERM), SIG_DFL);
        EXPECT_NE(SinyalDurumu::isleyici(SIGINT), SIG_DFL);
        EXPECT_EQ(pf::sonlandirma_sinyallerini_yakala([](const QString&) {}), nullptr);
    }
    EXPECT_EQ(SinyalDurumu::isleyici(SIGTERM), SIG_DFL);
    EXPECT_EQ(SinyalDurumu::isleyici(SIGINT), SIG_DFL);
    // The next one may catch them again.
    EXPECT_NE(pf::sonlandirma_sinyallerini_yakala([](const QString&) {}), nullptr);
}

}  // namespace
