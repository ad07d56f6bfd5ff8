#include "vesk/rastgele.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <stdexcept>
#include <string>

namespace rg = vesk::rastgele;

namespace {

// A source that hands out the given draws in order and counts them.
struct Betik {
    std::deque<quint32> cekilisler;
    int sayi = 0;
    std::function<quint32()> kaynak() {
        return [this] {
            ++sayi;
            EXPECT_FALSE(cekilisler.empty()) << "drew more often than scripted";
            if (cekilisler.empty()) return quint32(0);
            const quint32 c = cekilisler.front();
            cekilisler.pop_front();
            return c;
        };
    }
};

}  // namespace

// 2^32 = 138547332 * 31 + 4: the four draws from 4294967292 up would give
// 0..3 once more than the other results, so they are drawn again.
TEST(Tekduze, UstBanttakiCekilisTekrarlanir) {
    const struct {
        quint32 ust;
        std::deque<quint32> cekilisler;
        quint32 beklenen;
        int cekilis_sayisi;
    } durumlar[] = {
        {31, {0}, 0, 1},
        {31, {30}, 30, 1},
        {31, {31}, 0, 1},
        {31, {4294967291u}, 30, 1},                            // the last draw that is kept
        {31, {4294967292u, 4294967295u, 4294967291u}, 30, 3},  // rejected twice
        {31, {0xFFFFFFFFu, 62}, 0, 2},
        {1, {0xFFFFFFFFu}, 0, 1},                              // a power of two: nothing rejected
        {16, {0xFFFFFFFFu}, 15, 1},
        {0xFFFFFFFFu, {0xFFFFFFFFu, 0xFFFFFFFEu}, 0xFFFFFFFEu, 2},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(std::to_string(d.ust));
        Betik b{d.cekilisler};
        EXPECT_EQ(rg::tekduze(d.ust, b.kaynak()), d.beklenen);
        EXPECT_EQ(b.sayi, d.cekilis_sayisi);
        EXPECT_TRUE(b.cekilisler.empty());
    }
}

TEST(Tekduze, BosAralikHata) {
    EXPECT_THROW(rg::tekduze(0, [] { return quint32(5); }), std::invalid_argument);
}

TEST(Tekduze, SistemKaynagiAraliktaVeHerDegeriVerir) {
    std::set<quint32> gorulen;
    for (int i = 0; i < 5000; ++i) {
        const quint32 s = rg::tekduze(31);
        ASSERT_LT(s, 31u);
        gorulen.insert(s);
    }
    // Missing one of 31 values in 5000 fair draws has a chance of about 1e-68.
    EXPECT_EQ(gorulen.size(), 31u);
}

TEST(Guclu32, ArdisikCekilislerFarkli) {
    std::set<quint32> gorulen;
    for (int i = 0; i < 64; ++i) gorulen.insert(rg::guclu_32());
    EXPECT_GT(gorulen.size(), 60u);
}
