// Screenshots of whole windows for a look by eye: each window is built after
// the light or the dark theme took effect (icons keep the colours of the
// moment they are made), shown offscreen and saved as
// "<build>/bin/ekran_goruntuleri/<ad>_acik.png" and "<ad>_koyu.png"; a
// window shown in two languages adds "<ad>_ar_acik.png" and "<ad>_ar_koyu.png".
#pragma once

#include "destek/arayuz_destek.h"
#include "vesk/arayuz/dil.h"
#include "vesk/arayuz/sarvimonte_tema/tema.h"
#include "vesk/arayuz/stil.h"
#include "vesk/ceviri.h"
#include "vesk/yol.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vesk::test {

// The program's theme and style sheet, set up once per process as start-up
// does.
inline void tema_ve_stili_kur() {
    static const bool kuruldu = [] {
        SahteRenkSemasi sahte(platform::RenkSemasi::Light);
        SahteRenkSemasiYerinde yerinde(sahte);
        arayuz::sarvimonte_tema::uygula(uygulama());
        arayuz::stil::uygula(uygulama());
        return true;
    }();
    (void)kuruldu;
}

// Dialog buttons with the toolkit's icons for as long as the object lives,
// as the theme of a desktop gives them (the offscreen platform gives none).
// The rule goes into the program's sheet and back in after each theme
// change, which generates the sheet anew.
class DugmeSimgeleri {
public:
    DugmeSimgeleri() {
        tema_ve_stili_kur();
        _ekle();
        QObject::connect(&arayuz::sarvimonte_tema::tema_degisti_sinyali(),
                         &arayuz::sarvimonte_tema::TemaSinyalleri::degisti, &_baglam, [] { _ekle(); });
    }
    ~DugmeSimgeleri() {
        QString sayfa = uygulama().styleSheet();
        sayfa.remove(kural());
        uygulama().setStyleSheet(sayfa);
    }
    DugmeSimgeleri(const DugmeSimgeleri&) = delete;
    DugmeSimgeleri& operator=(const DugmeSimgeleri&) = delete;

private:
    static QString kural() {
        return QStringLiteral("\nQDialogButtonBox { dialogbuttonbox-buttons-have-icons: 1; }\n");
    }
    static void _ekle() {
        if (!uygulama().styleSheet().contains(kural())) uygulama().setStyleSheet(uygulama().styleSheet() + kural());
    }
    QObject _baglam;
};

// Builds the window with kur under each theme, saves its picture and checks
// that something was drawn. The window's own background comes from the
// theme, so the two pictures must differ in their corner pixel.
inline void iki_temada_kaydet(const QString& ad, const std::function<std::unique_ptr<QWidget>()>& kur) {
    const QString klasor = yol::program_klasoru() + QStringLiteral("/ekran_goruntuleri");
    ASSERT_TRUE(QDir().mkpath(klasor));
    tema_ve_stili_kur();
    QColor koseler[2];
    int i = 0;
    for (auto [sema, ek] : {std::pair{platform::RenkSemasi::Light, "_acik.png"},
                            std::pair{platform::RenkSemasi::Dark, "_koyu.png"}}) {
        semaya_gec(sema);
        std::unique_ptr<QWidget> pencere = kur();
        // The offscreen screen is 800 x 600 and a window is first shown at
        // most two thirds of that; a desktop screen gives it its full size.
        if (!pencere->testAttribute(Qt::WA_Resized)) pencere->resize(pencere->sizeHint());
        pencere->show();
        // Item views lay their rows out on a zero timer after the first show.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pencere.get()));
        QApplication::processEvents();
        const QImage goruntu = pencere->grab().toImage();
        const QString yol = klasor + QLatin1Char('/') + ad + QLatin1String(ek);
        ASSERT_TRUE(goruntu.save(yol, "PNG")) << yol.toStdString();
        koseler[i++] = goruntu.pixelColor(2, 2);
    }
    EXPECT_NE(koseler[0], koseler[1]);
    semaya_gec(platform::RenkSemasi::Light);
}

// The window of kur in English and again in Arabic, the language that lays
// windows out right to left, each in both themes. The language in effect
// before is put back afterwards.
inline void iki_dilde_kaydet(const QString& ad, const std::function<std::unique_ptr<QWidget>()>& kur) {
    const QString onceki = ceviri::aktif_dil();
    for (auto [kod, ek] : {std::pair{"en", ""}, std::pair{"ar", "_ar"}}) {
        arayuz::dil::uygula(uygulama(), QString::fromLatin1(kod));
        iki_temada_kaydet(ad + QLatin1String(ek), kur);
    }
    arayuz::dil::uygula(uygulama(), onceki);
}

// The window of kur as a desktop whose dialog buttons carry icons shows it,
// in English and in Arabic: built under the light theme, then pictured after
// the system switched to dark ("<ad>_gecis_koyu.png") and back to light
// ("<ad>_gecis_acik.png") while it stayed open. What the theme colours must
// have followed both switches.
inline void canli_geciste_kaydet(const QString& ad, const std::function<std::unique_ptr<QWidget>()>& kur) {
    const QString klasor = yol::program_klasoru() + QStringLiteral("/ekran_goruntuleri");
    ASSERT_TRUE(QDir().mkpath(klasor));
    DugmeSimgeleri simgeli;
    const QString onceki = ceviri::aktif_dil();
    for (auto [kod, dil_eki] : {std::pair{"en", ""}, std::pair{"ar", "_ar"}}) {
        arayuz::dil::uygula(uygulama(), QString::fromLatin1(kod));
        semaya_gec(platform::RenkSemasi::Light);
        std::unique_ptr<QWidget> pencere = kur();
        if (!pencere->testAttribute(Qt::WA_Resized)) pencere->resize(pencere->sizeHint());
        pencere->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pencere.get()));
        for (auto [sema, ek] : {std::pair{platform::RenkSemasi::Dark, "_gecis_koyu.png"},
                                std::pair{platform::RenkSemasi::Light, "_gecis_acik.png"}}) {
            semaya_gec(sema);
            QApplication::processEvents();
            const QString yol = klasor + QLatin1Char('/') + ad + QLatin1String(dil_eki) + QLatin1String(ek);
            ASSERT_TRUE(pencere->grab().save(yol, "PNG")) << yol.toStdString();
        }
    }
    arayuz::dil::uygula(uygulama(), onceki);
}

}  // namespace vesk::test
