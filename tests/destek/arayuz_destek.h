// Support shared by the widget tests.
#pragma once

#include "sahte/sahte_renk_semasi.h"
#include "vesk/arayuz/sarvimonte_tema/tema.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace vesk::test {

// The test binary's application object.
inline QApplication& uygulama() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

// Makes `sema` the scheme in effect, as a system switch would.
inline void semaya_gec(platform::RenkSemasi sema) {
    SahteRenkSemasi sahte(sema);
    SahteRenkSemasiYerinde yerinde(sahte);
    arayuz::sarvimonte_tema::_yeniden_uygula(uygulama());
}

// The darkest and the lightest lightness among the icon's drawn pixels.
inline std::pair<int, int> simge_acikligi(const QIcon& simge) {
    const QImage g = simge.pixmap(20, 20).toImage().convertToFormat(QImage::Format_ARGB32);
    int en_koyu = 255;
    int en_acik = 0;
    for (int y = 0; y < g.height(); ++y) {
        for (int x = 0; x < g.width(); ++x) {
            const QColor c = g.pixelColor(x, y);
            if (c.alpha() < 200) continue;
            en_koyu = std::min(en_koyu, c.lightness());
            en_acik = std::max(en_acik, c.lightness());
        }
    }
    return {en_koyu, en_acik};
}

// An icon drawn in the text colour of the scheme in effect: dark strokes
// under the light theme, light ones under the dark theme.
inline void tema_renginde(const QIcon& simge, platform::RenkSemasi sema) {
    ASSERT_FALSE(simge.isNull());
    const auto [en_koyu, en_acik] = simge_acikligi(simge);
    if (sema == platform::RenkSemasi::Dark) {
        EXPECT_GT(en_koyu, 155) << "the icon kept the light theme's colour";
    } else {
        EXPECT_LT(en_acik, 100) << "the icon kept the dark theme's colour";
    }
}

// How far the drawn text of a shown widget stays from its left and its right
// edge, in pixels: columns that hold nothing but the colour of the top-left
// corner count as empty. Both are the full width when nothing is drawn.
struct Kenarlar {
    int sol = 0;
    int sag = 0;
};
inline Kenarlar yazi_kenarlari(QWidget& arac) {
    const QImage resim = arac.grab().toImage();
    const QRgb zemin = resim.pixel(0, 0);
    int ilk = resim.width();
    int son = -1;
    for (int x = 0; x < resim.width(); ++x) {
        for (int y = 0; y < resim.height(); ++y) {
            if (resim.pixel(x, y) == zemin) continue;
            ilk = std::min(ilk, x);
            son = std::max(son, x);
            break;
        }
    }
    if (son < 0) return {resim.width(), resim.width()};
    return {ilk, resim.width() - 1 - son};
}

// The drawn text of a shown widget starts at its leading edge (the right one
// when the layout runs right to left) and leaves more than `bosluk` pixels
// free at the other.
inline void bastan_baslar(QWidget& arac, bool sagdan_sola, int bosluk) {
    const Kenarlar kenar = yazi_kenarlari(arac);
    EXPECT_LT(sagdan_sola ? kenar.sag : kenar.sol, 4);
    EXPECT_GT(sagdan_sola ? kenar.sol : kenar.sag, bosluk);
}

// --- Stray input on a box whose choice does something large ----------------------------

// One notch of the wheel over w, as the toolkit delivers it: through the
// application, so that an event the box ignores goes on to its parents.
inline void teker(QWidget* w, int aci) {
    const QPointF yer(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent olay(yer, w->mapToGlobal(yer), QPoint(), QPoint(0, aci), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &olay);
}

// Every stray input a user gives a closed box by accident: wheel notches both
// ways, arrow and paging keys, and a letter.
inline void kazara_dokun(QComboBox* kutu) {
    for (const int aci : {-120, 120, -120}) teker(kutu, aci);
    kutu->setFocus();
    for (const Qt::Key tus : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home, Qt::Key_W}) {
        QTest::keyClick(kutu, tus);
        // A key may open the list; the user closes it without a pick.
        kutu->hidePopup();
    }
}

// A real pick: the list opened, the entry made current in it, Enter.
inline void listeden_sec(QComboBox* kutu, int satir) {
    kutu->showPopup();
    QAbstractItemView* gorunum = kutu->view();
    ASSERT_TRUE(gorunum->isVisible());
    gorunum->setCurrentIndex(gorunum->model()->index(satir, kutu->modelColumn()));
    QTest::keyClick(gorunum, Qt::Key_Return);
}

}  // namespace vesk::test
