/*
 * Checks the product icon in three ways: the geometry from _olculer, which gives every shape's
 * square as a fraction of the pixel size S; the nine sizes the icon is built at; and the pixels of
 * rendered icons. Each pixel test renders through resim and probes points taken from the same
 * fractions the geometry table shows. These are transparent corners and edges, a white centre, the
 * brand colour between the ring and the edge, and the status dot's colour at 0.73·S. The last test
 * builds the same icon under the light and the dark scheme and expects identical pixels.
 */
#include "vesk/arayuz/urun_simge.h"

#include "destek/arayuz_destek.h"

#include "vesk/arayuz/sarvimonte_tema/tema.h"

#include "sahte/sahte_renk_semasi.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include <string>

namespace urun = vesk::arayuz::urun_simge;
using vesk::platform::RenkSemasi;

using vesk::test::uygulama;
using vesk::test::semaya_gec;

namespace {

// Asks for an S by S pixmap and checks it comes back at exactly that size. It then converts to
// ARGB32, so pixel() and qAlpha give unpremultiplied values that compare directly with
// QColor::rgba().
QImage resim(const QIcon& ikon, int S) {
    const QPixmap p = ikon.pixmap(QSize(S, S));
    EXPECT_EQ(p.size(), QSize(S, S));
    return p.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Checks for a square that starts at (koken, koken) with side cap, to within 1e-9; since x and y
// share koken, every shape's square sits on the icon's diagonal.
void kare_esit(const QRectF& r, double koken, double cap) {
    EXPECT_NEAR(r.x(), koken, 1e-9);
    EXPECT_NEAR(r.y(), koken, 1e-9);
    EXPECT_NEAR(r.width(), cap, 1e-9);
    EXPECT_NEAR(r.height(), cap, 1e-9);
}

}  // namespace

TEST(UrunSimgeOlcu, OrnekDegerler) {
    // Each row holds S times fixed fractions. For S = 16 the margin is 0.06·16 = 0.96, the
    // square's side is 16 − 2·0.96 = 14.08 and the corner is 0.22·16 = 3.52. The dot's outline is
    // 0.05·S, so 0.8 at size 16 is raised to the 1.0 floor, while 512 gives 25.6.
    struct Durum {
        int S;
        double m, kenar, kose, halka_kalem, halka_koken, halka_cap, merkez_koken, merkez_cap, rozet_koken, rozet_cap,
            rozet_kalem;
    } durumlar[] = {
        {16, 0.96, 14.08, 3.52, 1.44, 3.84, 8.32, 6.56, 2.88, 8.32, 6.72, 1.0},  // the outline's 1.0 minimum
        {20, 1.2, 17.6, 4.4, 1.8, 4.8, 10.4, 8.2, 3.6, 10.4, 8.4, 1.0},
        {512, 30.72, 450.56, 112.64, 46.08, 122.88, 266.24, 209.92, 92.16, 266.24, 215.04, 25.6},
    };
    for (const Durum& d : durumlar) {
        SCOPED_TRACE(std::to_string(d.S));
        const urun::IkonOlculeri o = urun::_olculer(d.S);
        EXPECT_NEAR(o.kenar_boslugu, d.m, 1e-9);
        kare_esit(o.kare, d.m, d.kenar);
        EXPECT_NEAR(o.kose, d.kose, 1e-9);
        EXPECT_NEAR(o.halka_kalem, d.halka_kalem, 1e-9);
        kare_esit(o.halka, d.halka_koken, d.halka_cap);
        kare_esit(o.merkez, d.merkez_koken, d.merkez_cap);
        kare_esit(o.rozet, d.rozet_koken, d.rozet_cap);
        EXPECT_NEAR(o.rozet_kalem, d.rozet_kalem, 1e-9);
        // The dot's square ends where the rounded square ends.
        EXPECT_NEAR(o.rozet.right(), o.kare.right(), 1e-9);
        // The dot spans 0.52·S to 0.94·S, so its centre is 0.52·S + 0.21·S = 0.73·S, the point the
        // pixel tests probe.
        EXPECT_NEAR(o.rozet.center().x(), d.S * 0.73, 1e-9);
    }
    // MARKA must equal the literal that the pixel test below compares against.
    EXPECT_STREQ(urun::MARKA, "#3a7bfd");
}

// The plain icon and one with a dot colour must both offer the nine sizes; QList equality also
// checks that they come in ascending order.
TEST(UrunSimge, DokuzBoyutSirayla) {
    const QList<QSize> beklenen{{16, 16},   {20, 20},   {24, 24},   {32, 32},  {48, 48},
                                {64, 64},   {128, 128}, {256, 256}, {512, 512}};
    EXPECT_EQ(urun::uygulama_ikonu().availableSizes(), beklenen);
    EXPECT_EQ(urun::uygulama_ikonu(QColor("#1A7F4B")).availableSizes(), beklenen);
}

TEST(UrunSimge, KoselerSaydamMerkezBeyaz) {
    const QIcon ikon = urun::uygulama_ikonu();
    for (int S : urun::BOYUTLAR) {
        SCOPED_TRACE(std::to_string(S));
        const QImage g = resim(ikon, S);
        for (auto [x, y] : {std::pair{0, 0}, {S - 1, 0}, {0, S - 1}, {S - 1, S - 1}})
            EXPECT_EQ(qAlpha(g.pixel(x, y)), 0) << x << "," << y;
        if (S >= 20) {
            // A margin of 1.2 px or more keeps the outermost pixels clear.
            for (int i = 0; i < S; ++i) {
                ASSERT_EQ(qAlpha(g.pixel(i, 0)), 0);
                ASSERT_EQ(qAlpha(g.pixel(i, S - 1)), 0);
                ASSERT_EQ(qAlpha(g.pixel(0, i)), 0);
                ASSERT_EQ(qAlpha(g.pixel(S - 1, i)), 0);
            }
        }
        // The 2×2 block around the middle lies inside the centre shape's square. At S = 16 that
        // square spans 6.56 to 9.44, which covers pixels 7 and 8.
        for (int x : {S / 2 - 1, S / 2})
            for (int y : {S / 2 - 1, S / 2}) EXPECT_EQ(g.pixel(x, y), 0xFFFFFFFFu) << x << "," << y;
        // The brand colour between the ring and the edge (left middle).
        const int x = static_cast<int>(S * 0.14);
        EXPECT_EQ(g.pixel(x, S / 2), QColor("#3a7bfd").rgba()) << x;
    }
}

TEST(UrunSimge, DurumNoktasiRengi) {
    const QColor yesil("#1A7F4B");
    const QIcon ikon = urun::uygulama_ikonu(yesil);
    const QIcon noktasiz = urun::uygulama_ikonu();
    for (int S : urun::BOYUTLAR) {
        SCOPED_TRACE(std::to_string(S));
        // int(0.73·S) is the dot's centre rounded down, e.g. 11 for S = 16, where the dot's square
        // spans 8.32 to 15.04.
        const int p = static_cast<int>(S * 0.73);
        EXPECT_EQ(resim(ikon, S).pixel(p, p), yesil.rgba());
        EXPECT_NE(resim(noktasiz, S).pixel(p, p), yesil.rgba());
        // The dot leaves the centre and the upper left alone.
        EXPECT_EQ(resim(ikon, S).pixel(S / 2 - 1, S / 2 - 1), 0xFFFFFFFFu);
    }
}

TEST(UrunSimge, AyniCagriAyniPikselTemadanBagimsiz) {
    // The same dot colour is built under both schemes; equal images at every size show the scheme
    // has no effect on the drawing.
    semaya_gec(RenkSemasi::Light);
    const QIcon a = urun::uygulama_ikonu(QColor("#F0B34A"));
    semaya_gec(RenkSemasi::Dark);
    const QIcon b = urun::uygulama_ikonu(QColor("#F0B34A"));
    for (int S : urun::BOYUTLAR) EXPECT_EQ(resim(a, S), resim(b, S)) << S;
    // Restores the light scheme so later tests start from it.
    semaya_gec(RenkSemasi::Light);
}
