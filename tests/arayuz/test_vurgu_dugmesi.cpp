/*
 * Checks the accent button VurguDugmesi. The pure colour function _yuz_renkleri is tested for each
 * theme set and each enabled and pressed state, and real buttons are tested for the faces they
 * paint. yuz reads a painted face back: it samples the fill just inside the left edge and the
 * border on it, and scans for the expected text colour. The fixture pins the light scheme before
 * and after each test, so a switch to dark does not leak into later tests. Further tests cover the
 * yalniz_secili mode, where an unchecked button must match a plain QPushButton pixel for pixel,
 * and the dotted focus frame.
 */
#include "vesk/arayuz/vurgu_dugmesi.h"

#include "destek/arayuz_destek.h"

#include "vesk/arayuz/sarvimonte_tema/tema.h"

#include "sahte/sahte_renk_semasi.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace tema = vesk::arayuz::sarvimonte_tema;
using vesk::arayuz::vurgu_dugmesi::VurguDugmesi;
using vesk::platform::RenkSemasi;
namespace vd = vesk::arayuz::vurgu_dugmesi;

using vesk::test::uygulama;
using vesk::test::semaya_gec;

namespace {

QString ad(const QColor& c) { return c.name().toUpper(); }

// The face as it shows: fill inside the edge, border on the edge, and
// whether the text colour appears anywhere.
struct Yuz {
    QString dolgu;
    QString cizgi;
    bool metin_rengi_var;
};

// Takes the fill from column 2 and the border from column 0, both at half height. The search for
// the text colour stops at the first match because both loop conditions test var. Colours compare
// as uppercase #RRGGBB names, so alpha plays no part.
Yuz yuz(QWidget& w, const QString& metin_rengi) {
    const QImage g = w.grab().toImage();
    bool var = false;
    for (int y = 0; y < g.height() && !var; ++y)
        for (int x = 0; x < g.width() && !var; ++x) var = ad(g.pixelColor(x, y)) == metin_rengi;
    return {ad(g.pixelColor(2, g.height() / 2)), ad(g.pixelColor(0, g.height() / 2)), var};
}

// Both hooks set the light scheme, so each test starts light even if an earlier one failed midway
// while dark.
class Vurgu : public ::testing::Test {
protected:
    void SetUp() override { semaya_gec(RenkSemasi::Light); }
    void TearDown() override { semaya_gec(RenkSemasi::Light); }
};

}  // namespace

// Pressed darkens only the fill, by darker(108), and only when the button is enabled; disabled
// rows keep the dim colours whether pressed or not.
TEST(YuzRenkleri, DurumTablosu) {
    struct Durum {
        const tema::Belirtecler* set;
        bool etkin, basili;
        QColor dolgu, cizgi, metin;
    } durumlar[] = {
        {&tema::ACIK, true, false, QColor("#EAF1FF"), QColor("#3A7BFD"), QColor("#0F141B")},
        {&tema::ACIK, true, true, QColor("#EAF1FF").darker(108), QColor("#3A7BFD"), QColor("#0F141B")},
        {&tema::ACIK, false, false, QColor("#F5F7FA"), QColor("#E2E7EE"), QColor("#566171")},
        {&tema::ACIK, false, true, QColor("#F5F7FA"), QColor("#E2E7EE"), QColor("#566171")},
        {&tema::KOYU, true, false, QColor("#16233A"), QColor("#8AB4FF"), QColor("#EEF2F7")},
        {&tema::KOYU, true, true, QColor("#16233A").darker(108), QColor("#8AB4FF"), QColor("#EEF2F7")},
        {&tema::KOYU, false, false, QColor("#121923"), QColor("#253041"), QColor("#9AA7B6")},
    };
    for (const Durum& d : durumlar) {
        SCOPED_TRACE(std::to_string(d.etkin) + std::to_string(d.basili) + ad(d.dolgu).toStdString());
        const vd::YuzRenkleri r = vd::_yuz_renkleri(*d.set, d.etkin, d.basili);
        EXPECT_EQ(r.dolgu, d.dolgu);
        EXPECT_EQ(r.cizgi, d.cizgi);
        EXPECT_EQ(r.metin, d.metin);
    }
    // Without this check the pressed rows would pass even if darker(108) left this fill unchanged.
    EXPECT_NE(QColor("#EAF1FF").darker(108), QColor("#EAF1FF"));
}

// The button is plain: not checkable, with hover tracking, no object name and an empty style
// sheet. It must still paint the accent face.
TEST_F(Vurgu, VarsayilanDugmeHepVurguYuzlu) {
    VurguDugmesi d("25 dk");
    d.resize(120, 34);
    EXPECT_FALSE(d.isCheckable());
    EXPECT_TRUE(d.testAttribute(Qt::WA_Hover));
    EXPECT_EQ(d.text(), "25 dk");
    EXPECT_TRUE(d.objectName().isEmpty());
    EXPECT_TRUE(d.styleSheet().isEmpty());

    const Yuz y = yuz(d, "#0F141B");
    EXPECT_EQ(y.dolgu, "#EAF1FF");
    EXPECT_EQ(y.cizgi, "#3A7BFD");
    EXPECT_TRUE(y.metin_rengi_var);

    // A checked button looks the same when yalniz_secili is off.
    d.setCheckable(true);
    d.setChecked(true);
    EXPECT_EQ(yuz(d, "#0F141B").dolgu, "#EAF1FF");

    // Not rebuilt: the next paint after the switch shows the dark set.
    semaya_gec(RenkSemasi::Dark);
    // grab() repaints the widget, so the same button now shows the dark set's fill, border and
    // text colour.
    const Yuz k = yuz(d, "#EEF2F7");
    EXPECT_EQ(k.dolgu, "#16233A");
    EXPECT_EQ(k.cizgi, "#8AB4FF");
    EXPECT_TRUE(k.metin_rengi_var);
}

// yalniz_secili is the second constructor argument. With it on, an unchecked button must be
// pixel-identical to a QPushButton with the same text and size, whether or not it is checkable.
TEST_F(Vurgu, YalnizSeciliIsaretsizkenSiradanDugme) {
    QPushButton siradan("Sosyal");
    siradan.resize(120, 40);
    const QImage sade = siradan.grab().toImage();

    VurguDugmesi hic_isaretlenmez("Sosyal", true);
    hic_isaretlenmez.resize(120, 40);
    EXPECT_EQ(hic_isaretlenmez.grab().toImage(), sade);

    VurguDugmesi d("Sosyal", true);
    d.resize(120, 40);
    d.setCheckable(true);
    EXPECT_EQ(d.grab().toImage(), sade);
    d.setChecked(true);
    // Only checking brings up the accent face, and unchecking gives back the plain look.
    EXPECT_EQ(yuz(d, "#0F141B").dolgu, "#EAF1FF");
    d.setChecked(false);
    EXPECT_EQ(d.grab().toImage(), sade);

    // Disabled: checked shows the dim face, unchecked the ordinary disabled button.
    siradan.setEnabled(false);
    d.setEnabled(false);
    // The comparison is made after both buttons are disabled, so it checks the ordinary disabled
    // look.
    EXPECT_EQ(d.grab().toImage(), siradan.grab().toImage());
    d.setChecked(true);
    const Yuz kapali = yuz(d, "#566171");
    EXPECT_EQ(kapali.dolgu, "#F5F7FA");
    EXPECT_EQ(kapali.cizgi, "#E2E7EE");
    EXPECT_TRUE(kapali.metin_rengi_var);
}

TEST_F(Vurgu, BasiliykenYalnizDolguKoyulasir) {
    VurguDugmesi d("45 dk");
    d.resize(120, 34);
    // setDown presses the button without a click or release, so the face is read in the pressed
    // state alone.
    d.setDown(true);
    const Yuz basili = yuz(d, "#0F141B");
    EXPECT_EQ(basili.dolgu, ad(QColor("#EAF1FF").darker(108)));
    EXPECT_EQ(basili.cizgi, "#3A7BFD");
    d.setDown(false);
    EXPECT_EQ(yuz(d, "#0F141B").dolgu, "#EAF1FF");
}

TEST_F(Vurgu, OdakCercevesiMetinRengindeNoktali) {
    QWidget pencere;
    // A focus frame needs real keyboard focus. The button therefore sits in a shown, active window
    // next to a second button that can take the focus away.
    auto* d = new VurguDugmesi("60 dk", false, &pencere);
    d->setGeometry(0, 0, 120, 34);
    auto* diger = new QPushButton("x", &pencere);
    diger->setGeometry(0, 40, 60, 30);
    pencere.show();
    pencere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pencere));

    // The dotted line runs 3.5 px inside the edge: pixel column 3.
    auto odak_pikselleri = [&] {
        const QImage g = d->grab().toImage();
        int n = 0;
        // Counts text-coloured pixels in column 3 over rows 10 to 23, 14 rows in all. A dotted
        // line lights some of them but not all, so the count must be above 2 and below 14.
        for (int y = 10; y < 24; ++y) n += ad(g.pixelColor(3, y)) == "#0F141B";
        return n;
    };
    diger->setFocus();
    ASSERT_FALSE(d->hasFocus());
    EXPECT_EQ(odak_pikselleri(), 0);
    d->setFocus();
    ASSERT_TRUE(d->hasFocus());
    const int n = odak_pikselleri();
    EXPECT_GT(n, 2);
    EXPECT_LT(n, 14) << "dotted, not solid";
    diger->setFocus();
    EXPECT_EQ(odak_pikselleri(), 0);
}
