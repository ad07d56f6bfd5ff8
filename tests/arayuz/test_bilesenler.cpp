#include "vesk/arayuz/bilesenler.h"

#include "destek/arayuz_destek.h"
#include "destek/pencere_goruntusu.h"

#include "vesk/arayuz/sarvimonte_tema/tema.h"
#include "vesk/ceviri.h"

#include "sahte/sahte_renk_semasi.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QImage>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QFontMetricsF>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace b = vesk::arayuz::bilesenler;
namespace tema = vesk::arayuz::sarvimonte_tema;
using vesk::ceviri::D;
using vesk::platform::RenkSemasi;

using vesk::test::uygulama;
using vesk::test::semaya_gec;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double SONSUZ = std::numeric_limits<double>::infinity();

QString renk(const QImage& g, int x, int y) { return g.pixelColor(x, y).name().toUpper(); }

void dikdortgen_esit(const QRectF& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.x(), x, 1e-9);
    EXPECT_NEAR(r.y(), y, 1e-9);
    EXPECT_NEAR(r.width(), w, 1e-9);
    EXPECT_NEAR(r.height(), h, 1e-9);
}

}  // namespace

// --- Duration text ------------------------------------------------------------------

TEST(SureOzeti, DakikaVeSaatTablosu) {
    struct Durum {
        double sn;
        long long sa;  // -1: the minutes-only text
        long long dk;
    } durumlar[] = {
        {0, -1, 0},         {59.9, -1, 0},    {60, -1, 1},       {119, -1, 1},       {119.99, -1, 1},
        {3599, -1, 59},     {3599.9, -1, 59}, {3600, 1, 0},      {4500, 1, 15},      {90060, 25, 1},
        {-0.0, -1, 0},      {-5, -1, 0},      {-3600, -1, 0},    {NaN, -1, 0},       {SONSUZ, -1, 0},
        {-SONSUZ, -1, 0},   {1e300, 2501999792983LL, 36},
    };
    for (const Durum& d : durumlar) {
        SCOPED_TRACE(std::to_string(d.sn));
        const QString beklenen = d.sa < 0 ? D("bicim.dk", {{"dk", d.dk}})
                                          : D("bicim.sa_dk", {{"sa", d.sa}, {"dk", d.dk}});
        EXPECT_EQ(b::sure_ozeti(d.sn), beklenen);
    }
}

TEST(SureOzeti, EtkinDilinMetinleri) {
    vesk::ceviri::dili_ayarla("en");
    EXPECT_EQ(b::sure_ozeti(4500), "1 h 15 min");
    EXPECT_EQ(b::sure_ozeti(2400), "40 min");
    vesk::ceviri::dili_ayarla("tr");
    EXPECT_EQ(b::sure_ozeti(4500), "1 sa 15 dk");
    EXPECT_EQ(b::sure_ozeti(2400), "40 dk");
    EXPECT_EQ(b::sure_ozeti(90060), "25 sa 1 dk");
    vesk::ceviri::dili_ayarla("en");
}

// --- Fonts and labels -------------------------------------------------------------------

TEST(YaziTipi, CarpanVeKalinlik) {
    QWidget w;
    QFont f = w.font();
    f.setPointSizeF(9);
    f.setBold(true);
    w.setFont(f);

    const QFont ayni = b::yazi_tipi(w, 1.0);
    EXPECT_FALSE(ayni.bold()) << "bold comes back plain";
    EXPECT_DOUBLE_EQ(ayni.pointSizeF(), 9.0);

    const QFont buyuk = b::yazi_tipi(w, 1.25, true);
    EXPECT_DOUBLE_EQ(buyuk.pointSizeF(), 11.25) << "the fraction stays";
    EXPECT_TRUE(buyuk.bold());
    EXPECT_EQ(buyuk.family(), f.family());
    EXPECT_EQ(w.font(), f) << "the widget is not changed";

    // A font sized in pixels keeps its size instead of taking a negative one.
    QFont piksel = w.font();
    piksel.setPixelSize(20);
    w.setFont(piksel);
    EXPECT_EQ(b::yazi_tipi(w, 2.0).pixelSize(), 20);
}

TEST(Etiketler, RozetVeSoluk) {
    std::unique_ptr<QLabel> r(b::rozet("Zor mod"));
    EXPECT_EQ(r->text(), "Zor mod");
    EXPECT_EQ(r->objectName(), "rozet");
    EXPECT_EQ(r->parent(), nullptr);
    EXPECT_EQ(r->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(r->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    std::unique_ptr<QLabel> s(b::soluk("ipucu"));
    EXPECT_EQ(s->text(), "ipucu");
    EXPECT_EQ(s->objectName(), "soluk");
    EXPECT_EQ(s->parent(), nullptr);
    EXPECT_EQ(s->sizePolicy(), QLabel().sizePolicy()) << "the label's default policy";
    std::unique_ptr<QLabel> bos(b::soluk());
    EXPECT_TRUE(bos->text().isEmpty());

    // The look hangs on the object name, which a new text keeps.
    r->setText("x");
    s->setText("y");
    EXPECT_EQ(r->objectName(), "rozet");
    EXPECT_EQ(s->objectName(), "soluk");
}

TEST(Etiketler, KartVeKutuBuradanDaAlinir) {
    b::Kart kart("Başlık");
    b::IstatistikKutusu kutu("açıklama");
    EXPECT_NE(dynamic_cast<tema::Kart*>(&kart), nullptr);
    EXPECT_NE(dynamic_cast<tema::IstatistikKutusu*>(&kutu), nullptr);
}

using vesk::test::simge_acikligi;

TEST(TemaSimgesi, ButtonIconsFollowEveryThemeChange) {
    semaya_gec(RenkSemasi::Light);
    QPushButton dugme;
    b::tema_simgesi(dugme, QStringLiteral("add"));
    // Drawn in the light theme's dark text colour.
    EXPECT_LT(simge_acikligi(dugme.icon()).second, 100);

    semaya_gec(RenkSemasi::Dark);
    EXPECT_GT(simge_acikligi(dugme.icon()).first, 155) << "the icon kept the light theme's colour";
    semaya_gec(RenkSemasi::Light);
    EXPECT_LT(simge_acikligi(dugme.icon()).second, 100);

    // A button that is gone is never reached by a later change.
    auto gecici = std::make_unique<QPushButton>();
    b::tema_simgesi(*gecici, QStringLiteral("delete"), 16);
    gecici.reset();
    semaya_gec(RenkSemasi::Dark);
    semaya_gec(RenkSemasi::Light);
}

// The toolkit's own Close icon is one fixed near-black: on a desktop that
// gives dialog buttons icons it gives way to the theme's, which follows every
// change; where dialog buttons carry none, none is added.
TEST(TemaSimgesi, TheCloseButtonOfADialogTakesTheThemesIcon) {
    semaya_gec(RenkSemasi::Light);
    {
        QDialogButtonBox kutu(QDialogButtonBox::Close);
        b::kapat_simgesi(kutu);
        EXPECT_TRUE(kutu.button(QDialogButtonBox::Close)->icon().isNull());
    }

    vesk::test::DugmeSimgeleri simgeli;
    QDialogButtonBox kutu(QDialogButtonBox::Close | QDialogButtonBox::Ok);
    QPushButton* kapat = kutu.button(QDialogButtonBox::Close);
    const QIcon tamam = kutu.button(QDialogButtonBox::Ok)->icon();
    ASSERT_FALSE(kapat->icon().isNull());
    b::kapat_simgesi(kutu);
    vesk::test::tema_renginde(kapat->icon(), RenkSemasi::Light);
    EXPECT_EQ(kapat->icon().availableSizes(), QList<QSize>{kapat->iconSize()});
    for (const RenkSemasi sema : {RenkSemasi::Dark, RenkSemasi::Light}) {
        semaya_gec(sema);
        vesk::test::tema_renginde(kapat->icon(), sema);
    }
    // The other buttons keep the toolkit's icons.
    EXPECT_EQ(kutu.button(QDialogButtonBox::Ok)->icon().cacheKey(), tamam.cacheKey());

    // A box without a Close button is left alone.
    QDialogButtonBox baska(QDialogButtonBox::Ok);
    EXPECT_NO_THROW(b::kapat_simgesi(baska));
}

// --- Number checks ---------------------------------------------------------------------

TEST(SayiSinirla, DosyadanGelenDegerler) {
    struct Durum {
        double girdi;
        double beklenen;
    } durumlar[] = {
        {0, 0}, {1.5, 1.5}, {-0.0, 0}, {-1, 0}, {NaN, 0}, {SONSUZ, 0}, {-SONSUZ, 0}, {1e300, 100}, {100, 100},
        {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::denorm_min()},
    };
    for (const Durum& d : durumlar) {
        SCOPED_TRACE(std::to_string(d.girdi));
        const double s = b::_sayi_sinirla(d.girdi, 100);
        EXPECT_EQ(s, d.beklenen);
        EXPECT_FALSE(std::signbit(s));
    }
}

// --- Countdown ring --------------------------------------------------------------------

TEST(HalkaGeometrisi, OranVeYayAcisi) {
    struct Durum {
        double oran;
        double sinirli;
        int aci;
    } durumlar[] = {
        {1.0, 1.0, -5760}, {0.5, 0.5, -2880}, {0.001, 0.001, -5}, {0.0, 0.0, 0},   {1.5, 1.0, -5760},
        {-0.2, 0.0, 0},    {NaN, 0.0, 0},     {SONSUZ, 0.0, 0},   {-SONSUZ, 0.0, 0}, {1e308, 1.0, -5760},
    };
    for (const Durum& d : durumlar) {
        SCOPED_TRACE(std::to_string(d.oran));
        EXPECT_EQ(b::_oran_sinirla(d.oran), d.sinirli);
        EXPECT_EQ(b::_yay_acisi(d.oran), d.aci);
    }
    EXPECT_EQ(b::HALKA_BASLANGIC_ACISI, 1440);
}

TEST(HalkaGeometrisi, OrnekBoyutlar) {
    struct Durum {
        int w, h;
        int cap;
        double kalinlik, sol, ust, kenar;
        int merkez_piksel;
        double merkez_ust, merkez_h;
        int alt_piksel;
        double alt_ust, alt_h;
    } durumlar[] = {
        {260, 260, 244, 10.98, 13.49, 13.49, 233.02, 46, 90.96, 58.56, 14, 154.4, 24.4},
        {220, 220, 204, 9.18, 12.59, 12.59, 194.82, 38, 77.36, 48.96, 11, 130.4, 20.4},
        // Wider than high: centred horizontally.
        {400, 300, 284, 12.78, 64.39, 14.39, 271.22, 53, 14.39 + 135.61 - 45.44, 68.16, 16, 150 + 28.4, 28.4},
        // Small enough for the lower limits of pen and fonts.
        {100, 100, 84, 8.0, 12.0, 12.0, 76.0, 15, 50 - 13.44, 20.16, 10, 58.4, 8.4},
    };
    for (const Durum& d : durumlar) {
        SCOPED_TRACE(std::to_string(d.w) + "x" + std::to_string(d.h));
        const b::HalkaGeometrisi g = b::_halka_geometrisi(d.w, d.h);
        EXPECT_EQ(g.cap, d.cap);
        EXPECT_NEAR(g.kalinlik, d.kalinlik, 1e-9);
        dikdortgen_esit(g.kutu, d.sol, d.ust, d.kenar, d.kenar);
        EXPECT_EQ(g.merkez_piksel, d.merkez_piksel);
        dikdortgen_esit(g.merkez_kutusu, d.sol, d.merkez_ust, d.kenar, d.merkez_h);
        EXPECT_EQ(g.alt_piksel, d.alt_piksel);
        dikdortgen_esit(g.alt_kutusu, d.sol, d.alt_ust, d.kenar, d.alt_h);
    }
}

// The sub-text keeps its size while it fits, then shrinks to two thirds at
// most, then loses its middle; it is never wider than the room inside the
// track.
TEST(HalkaGeometrisi, AltYaziHalkaninIcineSigar) {
    const struct {
        int kenar;
        int harf;  // "x" repeated
        bool ayni_boy;
        bool kisalir;
    } durumlar[] = {
        {260, 4, true, false},
        {400, 10, true, false},
        {260, 40, false, true},
        {220, 400, false, true},
        {100, 30, true, true},  // already at 10 px
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(std::to_string(d.kenar) + " " + std::to_string(d.harf));
        const b::HalkaGeometrisi g = b::_halka_geometrisi(d.kenar, d.kenar);
        // The room is inside the circle at the box's lower edge.
        const double ic = g.kutu.width() / 2.0 - g.kalinlik / 2.0;
        const double asagi = g.alt_kutusu.bottom() - g.kutu.center().y();
        EXPECT_GT(g.alt_genislik, 0.0);
        EXPECT_LT(g.alt_genislik, 2.0 * std::sqrt(ic * ic - asagi * asagi));
        QFont yazi;
        yazi.setPixelSize(g.alt_piksel);
        const QString metin(d.harf, u'x');
        const b::AltYazi alt = b::_alt_yazi(g, yazi, metin);
        EXPECT_LE(QFontMetricsF(alt.yazi).horizontalAdvance(alt.metin), g.alt_genislik);
        EXPECT_EQ(alt.yazi.pixelSize() == g.alt_piksel, d.ayni_boy);
        const int en_kucuk = std::max(10, (g.alt_piksel * 2 + 2) / 3);
        EXPECT_GE(alt.yazi.pixelSize(), en_kucuk);
        EXPECT_EQ(alt.metin != metin, d.kisalir);
        // Elided only at the smallest size.
        if (d.kisalir) {
            EXPECT_EQ(alt.yazi.pixelSize(), en_kucuk);
        }
    }
}

// The widgets are made after the theme is in effect: a top-level widget
// that was never shown has no window to hear of a later palette change.
class Halka : public ::testing::Test {
protected:
    void SetUp() override {
        semaya_gec(RenkSemasi::Light);
        halka_ = std::make_unique<b::HalkaSayac>();
        halka_->resize(260, 260);
    }
    void TearDown() override { semaya_gec(RenkSemasi::Light); }

    // Pixels on the ring's centre line at 12, 3, 6 and 9 o'clock: fully
    // covered by the 10.98 px pen.
    QStringList saat_yonleri() {
        const QImage g = halka_->grab().toImage();
        return {renk(g, 130, 13), renk(g, 246, 130), renk(g, 130, 246), renk(g, 13, 130)};
    }

    std::unique_ptr<b::HalkaSayac> halka_;
};

TEST_F(Halka, BaslangicDegerleriVeOlcu) {
    b::HalkaSayac yeni;
    EXPECT_EQ(yeni.oran(), 1.0);
    EXPECT_TRUE(yeni.metin().isEmpty());
    EXPECT_TRUE(yeni.alt().isEmpty());
    EXPECT_FALSE(yeni.mola());
    EXPECT_EQ(yeni.minimumSize(), QSize(220, 220));
    EXPECT_EQ(yeni.sizeHint(), QSize(260, 260));
    EXPECT_EQ(yeni.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(yeni.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

TEST_F(Halka, AyarlaSinirlarVeSaklar) {
    struct Durum {
        double oran;
        double saklanan;
    } durumlar[] = {{1.5, 1.0}, {-0.2, 0.0}, {NaN, 0.0}, {SONSUZ, 0.0}, {0.25, 0.25}};
    for (const Durum& d : durumlar) {
        halka_->ayarla(d.oran, "12:00", "Odak", true);
        EXPECT_EQ(halka_->oran(), d.saklanan) << d.oran;
    }
    EXPECT_EQ(halka_->metin(), "12:00");
    EXPECT_EQ(halka_->alt(), "Odak");
    EXPECT_TRUE(halka_->mola());
    halka_->ayarla(0.5, "", "");
    EXPECT_FALSE(halka_->mola()) << "the break flag defaults to false";
}

TEST_F(Halka, YayRengiVePayi) {
    const QString vurgu = "#3A7BFD", cizgi = "#E2E7EE", uyari = "#9A5B00";
    // Never set: the full ring in the accent colour.
    EXPECT_EQ(saat_yonleri(), (QStringList{vurgu, vurgu, vurgu, vurgu}));
    // Half a turn from 12 o'clock clockwise to 6 o'clock.
    halka_->ayarla(0.5, "", "");
    EXPECT_EQ(saat_yonleri(), (QStringList{vurgu, vurgu, vurgu, cizgi}));
    halka_->ayarla(0.0, "", "");
    EXPECT_EQ(saat_yonleri()[1], cizgi);
    EXPECT_EQ(saat_yonleri()[3], cizgi);
    // A break: the arc in the warning colour, the track unchanged.
    halka_->ayarla(0.5, "", "", true);
    EXPECT_EQ(saat_yonleri(), (QStringList{uyari, uyari, uyari, cizgi}));
    // The next paint after a theme switch reads the dark set.
    semaya_gec(RenkSemasi::Dark);
    halka_->ayarla(0.5, "", "");
    EXPECT_EQ(saat_yonleri(), (QStringList{"#8AB4FF", "#8AB4FF", "#8AB4FF", "#253041"}));
}

TEST_F(Halka, MetinlerKendiKutularindaCizilir) {
    const b::HalkaGeometrisi g = b::_halka_geometrisi(260, 260);
    const QImage bos = halka_->grab().toImage();
    // What differs from the textless ring, and where.
    auto fark = [&](const QImage& yazili, const QRectF& kutu, const QString& renk_adi) {
        int ic = 0, dis = 0, tam = 0;
        const QRect alan = kutu.toAlignedRect();
        for (int y = 0; y < bos.height(); ++y) {
            for (int x = 0; x < bos.width(); ++x) {
                if (bos.pixel(x, y) == yazili.pixel(x, y)) continue;
                (alan.contains(x, y) ? ic : dis)++;
                if (renk(yazili, x, y) == renk_adi) ++tam;
            }
        }
        EXPECT_GT(ic, 0);
        EXPECT_EQ(dis, 0);
        EXPECT_GT(tam, 0) << "drawn in " << renk_adi.toStdString();
    };
    halka_->ayarla(1.0, "25:00", "");
    fark(halka_->grab().toImage(), g.merkez_kutusu, "#0F141B");
    halka_->ayarla(1.0, "", "Odak");
    fark(halka_->grab().toImage(), g.alt_kutusu, "#566171");
}

// --- Bar chart -----------------------------------------------------------------------

TEST(CubukGeometrisi, BosListe) {
    const b::CubukGeometrisi g = b::_cubuk_geometrisi(700, 190, 15, {});
    EXPECT_TRUE(g.cubuklar.empty());
}

TEST(CubukGeometrisi, YuvaVeCubukGenisligi) {
    struct Durum {
        double genislik;
        int n;
        double aralik, cubuk_g;
    } durumlar[] = {
        {700, 7, 100, 38},  // the upper limit
        {300, 7, 300.0 / 7, 300.0 / 7 * 0.55},
        {50, 1, 50, 27.5},  // one entry spans the whole width
        {100, 1, 100, 38},
    };
    for (const Durum& d : durumlar) {
        SCOPED_TRACE(std::to_string(d.genislik) + " / " + std::to_string(d.n));
        const b::CubukGeometrisi g = b::_cubuk_geometrisi(d.genislik, 190, 15, std::vector<double>(d.n, 60.0));
        EXPECT_NEAR(g.aralik, d.aralik, 1e-9);
        EXPECT_NEAR(g.cubuk_g, d.cubuk_g, 1e-9);
        ASSERT_EQ(g.cubuklar.size(), static_cast<std::size_t>(d.n));
        for (int i = 0; i < d.n; ++i) {
            const b::CubukYeri& y = g.cubuklar[i];
            EXPECT_NEAR(y.cubuk.left(), i * d.aralik + (d.aralik - d.cubuk_g) / 2, 1e-9);
            EXPECT_NEAR(y.cubuk.width(), d.cubuk_g, 1e-9);
            dikdortgen_esit(y.etiket_kutusu, i * d.aralik, 171, d.aralik, 15);
            EXPECT_EQ(y.vurgulu, i == d.n - 1) << "only the last bar is in the full accent";
        }
    }
    EXPECT_NEAR(b::_cubuk_geometrisi(700, 190, 15, std::vector<double>(7, 1)).cubuklar[0].cubuk.left(), 31, 1e-9);
}

TEST(CubukGeometrisi, YukseklikVeMetinKutusu) {
    // yazi_h 15 at the minimum height 190: ust 21, alt 167, full bar 146.
    const b::CubukGeometrisi g = b::_cubuk_geometrisi(700, 190, 15, {7200, 3600, 0, 1, 0.001});
    EXPECT_EQ(g.ust, 21);
    EXPECT_EQ(g.alt, 167);
    EXPECT_EQ(g.en_buyuk, 7200);
    ASSERT_EQ(g.cubuklar.size(), 5u);
    // The tallest reaches ust exactly; its text box begins 4 px below the top.
    dikdortgen_esit(g.cubuklar[0].cubuk, 0 * 140 + 51, 21, 38, 146);
    ASSERT_TRUE(g.cubuklar[0].metin_kutusu);
    dikdortgen_esit(*g.cubuklar[0].metin_kutusu, 0, 4, 140, 15);
    dikdortgen_esit(g.cubuklar[1].cubuk, 140 + 51, 167 - 73, 38, 73);
    dikdortgen_esit(*g.cubuklar[1].metin_kutusu, 140, 167 - 73 - 17, 140, 15);
    // A value of 0: a 3 px stub and no text.
    dikdortgen_esit(g.cubuklar[2].cubuk, 280 + 51, 164, 38, 3);
    EXPECT_FALSE(g.cubuklar[2].metin_kutusu);
    // Small but not 0: a 3 px bar with its text.
    for (int i : {3, 4}) {
        EXPECT_EQ(g.cubuklar[i].cubuk.height(), 3);
        ASSERT_TRUE(g.cubuklar[i].metin_kutusu);
        EXPECT_EQ(g.cubuklar[i].metin_kutusu->top(), 167 - 3 - 15 - 2);
    }
}

TEST(CubukGeometrisi, SifirVeBozukDegerler) {
    // All 0: en_buyuk 1.0, every bar a 3 px stub, no text anywhere. Values
    // that are not numbers, infinite or negative count as 0.
    const b::CubukGeometrisi g = b::_cubuk_geometrisi(700, 190, 15, {0, NaN, -3600, SONSUZ, -SONSUZ, -0.0, 0});
    EXPECT_EQ(g.en_buyuk, 1.0);
    for (const b::CubukYeri& y : g.cubuklar) {
        EXPECT_EQ(y.cubuk.height(), 3);
        EXPECT_FALSE(y.metin_kutusu);
    }
    // A huge value is clamped; the others keep finite heights.
    const b::CubukGeometrisi h = b::_cubuk_geometrisi(700, 190, 15, {1e308, 3600, DBL_MAX});
    EXPECT_EQ(h.en_buyuk, b::SAYI_UST_SINIRI);
    for (const b::CubukYeri& y : h.cubuklar) {
        EXPECT_TRUE(std::isfinite(y.cubuk.top()));
        EXPECT_GE(y.cubuk.height(), 3);
        EXPECT_LE(y.cubuk.height(), 146);
    }
    EXPECT_EQ(h.cubuklar[0].cubuk.height(), 146);
    EXPECT_EQ(h.cubuklar[1].cubuk.height(), 3);
}

class Grafik : public ::testing::Test {
protected:
    void SetUp() override {
        semaya_gec(RenkSemasi::Light);
        grafik_ = std::make_unique<b::CubukGrafik>();
        grafik_->resize(700, 190);
    }
    void TearDown() override { semaya_gec(RenkSemasi::Light); }

    int alt() const {
        QFont kucuk = grafik_->font();
        kucuk.setPointSizeF(kucuk.pointSizeF() * 0.85);
        return grafik_->height() - QFontMetrics(kucuk).height() - 8;
    }

    std::unique_ptr<b::CubukGrafik> grafik_;
};

TEST_F(Grafik, BaslangicVeAyarla) {
    EXPECT_EQ(grafik_->minimumHeight(), 190);
    EXPECT_TRUE(grafik_->veri().isEmpty());
    grafik_->ayarla({{"Pzt", 60, "1 dk"}, {"Sal", NaN, "?"}, {"Çar", -5, "?"}, {"Per", 1e300, "çok"}});
    const QList<b::CubukGirisi> beklenen{
        {"Pzt", 60, "1 dk"}, {"Sal", 0, "?"}, {QString::fromUtf8("Çar"), 0, "?"},
        {"Per", b::SAYI_UST_SINIRI, QString::fromUtf8("çok")}};
    EXPECT_EQ(grafik_->veri(), beklenen);
    grafik_->ayarla({});
    EXPECT_TRUE(grafik_->veri().isEmpty());
}

TEST_F(Grafik, BosListeHicbirSeyCizmez) {
    const QImage g = grafik_->grab().toImage();
    const QRgb zemin = g.pixel(0, 0);
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x) ASSERT_EQ(g.pixel(x, y), zemin) << x << "," << y;
}

TEST_F(Grafik, SonCubukTamVurguDigerleriSoluk) {
    grafik_->ayarla({{"1", 3600, "a"}, {"2", 7200, "b"}, {"3", 1800, "c"}});
    const QImage g = grafik_->grab().toImage();
    const QColor zemin = g.pixelColor(2, 2);
    const QColor vurgu("#3A7BFD");
    // 2 px above the bottom edge every bar is fully covered.
    const int y = alt() - 2;
    EXPECT_EQ(renk(g, 2 * 700 / 3 + 700 / 6, y), "#3A7BFD");
    for (int i : {0, 1}) {
        const QColor c = g.pixelColor(i * 700 / 3 + 700 / 6, y);
        // The accent at alpha 90 over the background.
        EXPECT_NEAR(c.red(), (vurgu.red() * 90 + zemin.red() * 165) / 255.0, 2) << i;
        EXPECT_NEAR(c.green(), (vurgu.green() * 90 + zemin.green() * 165) / 255.0, 2) << i;
        EXPECT_NEAR(c.blue(), (vurgu.blue() * 90 + zemin.blue() * 165) / 255.0, 2) << i;
    }
    semaya_gec(RenkSemasi::Dark);
    EXPECT_EQ(renk(grafik_->grab().toImage(), 2 * 700 / 3 + 700 / 6, y), "#8AB4FF");
}

TEST_F(Grafik, SifirDegerlerdeUstMetinYok) {
    grafik_->ayarla({{"Pzt", 0, "0 dk"}, {"Sal", 0, "0 dk"}});
    const QImage g = grafik_->grab().toImage();
    const QRgb zemin = g.pixel(0, 0);
    // Nothing above the 3 px stubs: no bar and no text.
    for (int y = 0; y < alt() - 3; ++y)
        for (int x = 0; x < g.width(); ++x) ASSERT_EQ(g.pixel(x, y), zemin) << x << "," << y;
    // The stubs and the labels below them are drawn.
    EXPECT_EQ(renk(g, 525, alt() - 2), "#3A7BFD");
    int etiket = 0;
    for (int y = alt() + 4; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x) etiket += g.pixel(x, y) != zemin;
    EXPECT_GT(etiket, 0);
}
