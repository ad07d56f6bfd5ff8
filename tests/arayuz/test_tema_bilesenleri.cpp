/*
 * Tests the themed widgets (the font helpers, Kart, IstatistikKutusu and BirincilDugme), covering
 * layout structure, exact style sheets for each scheme, and restyling of live widgets when the
 * scheme switches. The fixture sets the light scheme before and after every test, so a switch to
 * dark never carries into the next test. Expected sheets are whole literal strings built from
 * token values, so any change in sheet formatting fails these tests. The last test checks rendered
 * pixels, which also confirms that the sheets take effect.
 */
#include "vesk/arayuz/sarvimonte_tema/bilesenler.h"

#include "destek/arayuz_destek.h"

#include "vesk/arayuz/sarvimonte_tema/belirtecler.h"
#include "vesk/arayuz/sarvimonte_tema/tema.h"

#include "sahte/sahte_renk_semasi.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace tema = vesk::arayuz::sarvimonte_tema;
using vesk::platform::RenkSemasi;

using vesk::test::uygulama;
using vesk::test::semaya_gec;

namespace {

class TemaBileseni : public ::testing::Test {
protected:
    // Resetting in both SetUp and TearDown makes each test's starting scheme independent of test
    // order.
    void SetUp() override { semaya_gec(RenkSemasi::Light); }
    void TearDown() override { semaya_gec(RenkSemasi::Light); }
};

struct Sayfalar {
    const char* kart;
    const char* aciklama;
    const char* dugme;
};

// Card background is zemin_alt and border is cizgi; the caption uses metin_soluk. The button sheet
// is two rules joined with no separator, and it is compared exactly.
const Sayfalar ACIK_SAYFALAR{
    "QFrame#SarvimonteKart { background-color: #F5F7FA; border: 1px solid #E2E7EE; border-radius: 8px; }",
    "color: #566171;",
    "QPushButton#SarvimonteBirincilDugme { color: #FFFFFF; background-color: #2B62D9; border: 1px solid #2B62D9; "
    "border-radius: 4px; padding: 4px 12px; font-weight: 600; }QPushButton#SarvimonteBirincilDugme:disabled { "
    "color: #566171; background-color: #F5F7FA; border-color: #E2E7EE; }",
};
const Sayfalar KOYU_SAYFALAR{
    "QFrame#SarvimonteKart { background-color: #121923; border: 1px solid #253041; border-radius: 8px; }",
    "color: #9AA7B6;",
    "QPushButton#SarvimonteBirincilDugme { color: #0B1017; background-color: #8AB4FF; border: 1px solid #8AB4FF; "
    "border-radius: 4px; padding: 4px 12px; font-weight: 600; }QPushButton#SarvimonteBirincilDugme:disabled { "
    "color: #9AA7B6; background-color: #121923; border-color: #253041; }",
};

// Pixel colour as uppercase hex, matching the token spelling.
QString renk(const QImage& g, int x, int y) { return g.pixelColor(x, y).name().toUpper(); }

}  // namespace

// --- Fonts -----------------------------------------------------------------------

TEST_F(TemaBileseni, YaziKopyasiBoyVeKalinlik) {
    QWidget w;
    QFont kalin = w.font();
    kalin.setPointSize(9);
    kalin.setBold(true);
    w.setFont(kalin);

    // _yazi copies the widget's font. nullopt keeps the inherited size 9, and false clears bold
    // even though the source font is bold.
    const QFont duz = tema::_yazi(w, std::nullopt, false);
    EXPECT_FALSE(duz.bold()) << "false clears bold";
    EXPECT_EQ(duz.pointSize(), 9) << "no size keeps the inherited one";
    EXPECT_EQ(duz.family(), kalin.family());

    const QFont baslik = tema::baslik_yazisi(w);
    EXPECT_EQ(baslik.pointSize(), 14);
    EXPECT_TRUE(baslik.bold());
    const QFont alt = tema::alt_baslik_yazisi(w);
    EXPECT_EQ(alt.pointSize(), 11);
    EXPECT_TRUE(alt.bold());
    // The helpers return modified copies and leave the widget's own font untouched.
    EXPECT_EQ(w.font(), kalin) << "the source widget is not changed";
}

// --- Card --------------------------------------------------------------------------

TEST_F(TemaBileseni, BasliksizKartBosDuzen) {
    QWidget ebeveyn;
    // The parent owns the card and deletes it. An empty title creates no label, but the layout
    // still exists with BOSLUK_16 margins and BOSLUK_8 spacing.
    auto* kart = new tema::Kart({}, &ebeveyn);
    EXPECT_EQ(kart->parentWidget(), &ebeveyn);
    EXPECT_EQ(kart->objectName(), "SarvimonteKart");
    EXPECT_EQ(kart->baslik_etiketi, nullptr);
    ASSERT_NE(kart->duzen, nullptr);
    EXPECT_EQ(kart->layout(), kart->duzen);
    EXPECT_EQ(kart->duzen->count(), 0);
    EXPECT_EQ(kart->duzen->contentsMargins(), QMargins(16, 16, 16, 16));
    EXPECT_EQ(kart->duzen->spacing(), 8);

    // A card built without a title does not gain a label later, so baslik_ayarla has nothing to
    // change here.
    kart->baslik_ayarla("Sonradan");
    EXPECT_EQ(kart->baslik_etiketi, nullptr);
    EXPECT_EQ(kart->duzen->count(), 0);
    EXPECT_TRUE(kart->findChildren<QLabel*>().isEmpty());
}

TEST_F(TemaBileseni, BaslikliKartIlkOgeAltBaslikYazisi) {
    tema::Kart kart("Bugün");
    ASSERT_NE(kart.baslik_etiketi, nullptr);
    EXPECT_EQ(kart.baslik_etiketi->text(), QString::fromUtf8("Bugün"));
    EXPECT_EQ(kart.baslik_etiketi->parentWidget(), &kart);
    ASSERT_EQ(kart.duzen->count(), 1);
    // The title label is the first layout item, uses the sub-heading size 11 in bold, and keeps
    // the card's font family.
    EXPECT_EQ(kart.duzen->itemAt(0)->widget(), kart.baslik_etiketi);
    EXPECT_EQ(kart.baslik_etiketi->font().pointSize(), 11);
    EXPECT_TRUE(kart.baslik_etiketi->font().bold());
    EXPECT_EQ(kart.baslik_etiketi->font().family(), kart.font().family());

    kart.baslik_ayarla("Today");
    EXPECT_EQ(kart.baslik_etiketi->text(), "Today");
    // The count stays 1: baslik_ayarla relabels the existing label rather than adding another.
    EXPECT_EQ(kart.duzen->count(), 1);
}

// --- Statistic box ------------------------------------------------------------------

// A value of digits alone has no direction of its own: it starts where the
// caption starts, on the right when the layout runs right to left.
TEST_F(TemaBileseni, IstatistikKutusuDegeriDuzenYonundeBaslar) {
    for (const Qt::LayoutDirection yon : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(yon);
        // Layout direction is application-wide, so it is set back to LeftToRight after the loop
        // for later tests.
        QGuiApplication::setLayoutDirection(yon);
        tema::IstatistikKutusu kutu(QString::fromUtf8("\u0627\u0644\u062C\u0644\u0633\u0627\u062A"));
        kutu.ayarla("37");
        kutu.resize(240, kutu.sizeHint().height());
        kutu.show();
        // The box must be exposed on screen before the value's rendered position can be checked.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&kutu));
        vesk::test::bastan_baslar(*kutu.deger, yon == Qt::RightToLeft, 100);
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(TemaBileseni, IstatistikKutusuYapisi) {
    tema::IstatistikKutusu kutu("Odak süresi");
    EXPECT_EQ(kutu.objectName(), "SarvimonteKart");
    EXPECT_EQ(kutu.baslik_etiketi, nullptr);
    EXPECT_EQ(kutu.duzen->contentsMargins(), QMargins(16, 16, 16, 16));
    // The statistic box uses BOSLUK_4 spacing instead of the card's 8 and has no title label. The
    // value comes first, then the caption.
    EXPECT_EQ(kutu.duzen->spacing(), 4);
    ASSERT_EQ(kutu.duzen->count(), 2);
    EXPECT_EQ(kutu.duzen->itemAt(0)->widget(), kutu.deger);
    EXPECT_EQ(kutu.duzen->itemAt(1)->widget(), kutu.aciklama);
    // "--" is shown until the first ayarla call.
    EXPECT_EQ(kutu.deger->text(), "--");
    EXPECT_EQ(kutu.deger->font().pointSize(), 14);
    EXPECT_TRUE(kutu.deger->font().bold());
    EXPECT_EQ(kutu.aciklama->text(), QString::fromUtf8("Odak süresi"));
    EXPECT_FALSE(kutu.aciklama->font().bold());
    EXPECT_EQ(kutu.aciklama->font().pointSizeF(), kutu.font().pointSizeF());
    EXPECT_EQ(kutu.styleSheet(), ACIK_SAYFALAR.kart) << "styled exactly as a card";
}

TEST_F(TemaBileseni, AyarlaDegerVeIpucu) {
    tema::IstatistikKutusu kutu;
    kutu.ayarla("3 sa 5 dk", "Son 7 gün");
    EXPECT_EQ(kutu.deger->text(), "3 sa 5 dk");
    EXPECT_EQ(kutu.toolTip(), QString::fromUtf8("Son 7 gün"));
    EXPECT_TRUE(kutu.deger->toolTip().isEmpty()) << "the tip is the box's, not the value's";
    // Calling ayarla without a tip clears the previous tooltip instead of keeping it.
    kutu.ayarla("4");
    EXPECT_EQ(kutu.deger->text(), "4");
    EXPECT_TRUE(kutu.toolTip().isEmpty()) << "no tip clears the earlier one";

    kutu.aciklama_ayarla("Focus time");
    EXPECT_EQ(kutu.aciklama->text(), "Focus time");
}

// --- Style sheets and the theme signal ------------------------------------------------

TEST_F(TemaBileseni, StilSayfalariIkiTemadaVeDegisimde) {
    tema::Kart kart("Başlık");
    tema::IstatistikKutusu kutu("x");
    tema::BirincilDugme dugme("Başlat");
    EXPECT_EQ(dugme.objectName(), "SarvimonteBirincilDugme");
    EXPECT_EQ(dugme.text(), QString::fromUtf8("Başlat"));

    EXPECT_EQ(kart.styleSheet(), ACIK_SAYFALAR.kart);
    EXPECT_EQ(kutu.styleSheet(), ACIK_SAYFALAR.kart);
    EXPECT_EQ(kutu.aciklama->styleSheet(), ACIK_SAYFALAR.aciklama);
    EXPECT_EQ(dugme.styleSheet(), ACIK_SAYFALAR.dugme);
    EXPECT_TRUE(kart.baslik_etiketi->styleSheet().isEmpty());
    EXPECT_TRUE(kutu.deger->styleSheet().isEmpty());

    // The same widgets, not rebuilt, follow the switch.
    semaya_gec(RenkSemasi::Dark);
    EXPECT_EQ(kart.styleSheet(), KOYU_SAYFALAR.kart);
    EXPECT_EQ(kutu.styleSheet(), KOYU_SAYFALAR.kart);
    EXPECT_EQ(kutu.aciklama->styleSheet(), KOYU_SAYFALAR.aciklama);
    EXPECT_EQ(dugme.styleSheet(), KOYU_SAYFALAR.dugme);

    // Built after the switch: the new colours from the start.
    tema::BirincilDugme yeni;
    // A widget built after the switch starts with the current scheme's sheet.
    EXPECT_EQ(yeni.styleSheet(), KOYU_SAYFALAR.dugme);
    EXPECT_TRUE(yeni.text().isEmpty());

    semaya_gec(RenkSemasi::Light);
    EXPECT_EQ(kart.styleSheet(), ACIK_SAYFALAR.kart);
    EXPECT_EQ(kutu.aciklama->styleSheet(), ACIK_SAYFALAR.aciklama);
    EXPECT_EQ(yeni.styleSheet(), ACIK_SAYFALAR.dugme);
}

TEST_F(TemaBileseni, SilinenBilesenSinyaliBirakir) {
    auto kart = std::make_unique<tema::Kart>("a");
    auto kutu = std::make_unique<tema::IstatistikKutusu>("b");
    auto dugme = std::make_unique<tema::BirincilDugme>("c");
    kart.reset();
    kutu.reset();
    dugme.reset();
    // A connection that outlived its widget would restyle freed memory here.
    semaya_gec(RenkSemasi::Dark);
    tema::Kart yeni;
    EXPECT_EQ(yeni.styleSheet(), KOYU_SAYFALAR.kart);
}

TEST_F(TemaBileseni, BirincilDugmeDolgusuVeDevreDisi) {
    QWidget pencere;
    pencere.resize(200, 60);
    auto* dugme = new tema::BirincilDugme("Tamam", &pencere);
    dugme->setGeometry(10, 10, 160, 36);
    pencere.show();
    // A point in the left padding, inside the border: the button's fill.
    const auto dolgu = [&] { return renk(dugme->grab().toImage(), 5, 18); };
    const auto kenar = [&] { return renk(dugme->grab().toImage(), 0, 18); };
    EXPECT_EQ(dolgu(), "#2B62D9");
    EXPECT_EQ(kenar(), "#2B62D9");
    dugme->setEnabled(false);
    // Disabled values come from the :disabled rule: background zemin_alt and border cizgi.
    EXPECT_EQ(dolgu(), "#F5F7FA");
    EXPECT_EQ(kenar(), "#E2E7EE");
    dugme->setEnabled(true);
    EXPECT_EQ(dolgu(), "#2B62D9");
    semaya_gec(RenkSemasi::Dark);
    // After the switch to dark, the next grab shows the dark accent fill.
    EXPECT_EQ(dolgu(), "#8AB4FF");
}
