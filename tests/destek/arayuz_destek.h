// Support shared by the widget tests.
#pragma once

#include "sahte/sahte_renk_semasi.h"
#include "vesk/arayuz/sarvimonte_tema/tema.h"
#include "vesk/arayuz/stil.h"
#include "vesk/yol.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace vesk::test {

// The test binary's application object.
inline QApplication& uygulama() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

// Makes `sema` the scheme in effect, as a system switch would.
inline void semaya_gec(platform::RenkSemasi sema) {
    SahteRenkSemasi sahte(sema);
    SahteRenkSemasiYerinde yerinde(sahte);
    arayuz::sarvimonte_tema::_yeniden_uygula(uygulama());
}

// Where the screenshots go: "<build>/bin/ekran_goruntuleri/", beside the
// test executables, for a person to look at.
inline QString ekran_goruntusu_klasoru() { return yol::program_klasoru() + QStringLiteral("/ekran_goruntuleri"); }

// Sets the theme (light) and the application style sheet up as start-up
// does; the first call in a process does it, later calls do nothing.
inline void tema_ve_stil_kur() {
    static const bool hazir = [] {
        SahteRenkSemasi sahte(platform::RenkSemasi::Light);
        SahteRenkSemasiYerinde yerinde(sahte);
        arayuz::sarvimonte_tema::uygula(uygulama());
        arayuz::stil::uygula(uygulama());
        return true;
    }();
    (void)hazir;
}

// Builds a window afresh under the light and then the dark theme (icons keep
// the colour of the moment they are made), shows it and saves what it shows
// as "<ad>_acik.png" and "<ad>_koyu.png" in ekran_goruntusu_klasoru. The
// light scheme is in effect again afterwards. Returns the two images, light
// first.
inline std::vector<QImage> iki_temada_kaydet(const QString& ad,
                                             const std::function<std::unique_ptr<QWidget>()>& kur) {
    tema_ve_stil_kur();
    const QString klasor = ekran_goruntusu_klasoru();
    EXPECT_TRUE(QDir().mkpath(klasor)) << klasor.toStdString();

    std::vector<QImage> goruntuler;
    const struct {
        platform::RenkSemasi sema;
        const char* ek;
    } temalar[] = {{platform::RenkSemasi::Light, "_acik.png"}, {platform::RenkSemasi::Dark, "_koyu.png"}};
    for (const auto& t : temalar) {
        semaya_gec(t.sema);
        std::unique_ptr<QWidget> pencere = kur();
        // The offscreen screen is 800 x 600 and a window is first shown at
        // most two thirds of that; a desktop screen gives it its full size.
        if (!pencere->testAttribute(Qt::WA_Resized)) pencere->resize(pencere->sizeHint());
        pencere->show();
        // Item views lay their rows out on a zero timer after the first show.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pencere.get()));
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        QImage goruntu = pencere->grab().toImage();
        const QString yol = klasor + u'/' + ad + QLatin1String(t.ek);
        EXPECT_TRUE(goruntu.save(yol, "PNG")) << yol.toStdString();
        goruntuler.push_back(std::move(goruntu));
    }
    semaya_gec(platform::RenkSemasi::Light);
    return goruntuler;
}

}  // namespace vesk::test
