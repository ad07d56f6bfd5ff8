// Renders one window with every shared widget in the light and the dark theme
// and saves it as PNG files beside the test executables
// ("<build>/bin/ekran_goruntuleri/"), so a person can look at them.
#include "vesk/arayuz/bilesenler.h"

#include "destek/arayuz_destek.h"
#include "vesk/arayuz/sarvimonte_tema.h"
#include "vesk/arayuz/stil.h"
#include "vesk/arayuz/urun_simge.h"
#include "vesk/arayuz/vurgu_dugmesi.h"
#include "vesk/yol.h"

#include "sahte/sahte_renk_semasi.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace b = vesk::arayuz::bilesenler;
namespace tema = vesk::arayuz::sarvimonte_tema;
namespace urun = vesk::arayuz::urun_simge;
using vesk::arayuz::vurgu_dugmesi::VurguDugmesi;
using vesk::platform::RenkSemasi;
using vesk::test::SahteRenkSemasi;
using vesk::test::SahteRenkSemasiYerinde;

using vesk::test::uygulama;

namespace {

// The label is made without a parent; adding it to a layout of the window reparents it, so the
// caller never deletes it.
QLabel* resim_etiketi(const QPixmap& p) {
    auto* l = new QLabel;
    l->setPixmap(p);
    return l;
}

// The window is built after the theme is in effect: icons keep the colour
// of the moment they are made.
std::unique_ptr<QWidget> vitrin() {
    // The window is the only owned object; every layout and widget made below hangs from it
    // through the layout chain, so dropping the returned unique_ptr frees the whole tree.
    auto pencere = std::make_unique<QWidget>();
    auto* ana = new QVBoxLayout(pencere.get());
    ana->setContentsMargins(16, 16, 16, 16);
    ana->setSpacing(12);

    // Rings and statistic boxes.
    auto* ust = new QHBoxLayout;
    auto* halka = new b::HalkaSayac;
    // Two rings side by side, the second with a smaller fraction and a fourth argument of true, so
    // both forms of HalkaSayac can be compared in one picture.
    halka->ayarla(0.62, "18:45", "Odak 2/4");
    auto* mola = new b::HalkaSayac;
    mola->ayarla(0.3, "03:20", "Mola", true);
    ust->addWidget(halka);
    ust->addWidget(mola);
    auto* kutular = new QVBoxLayout;
    // Each row is value, title and extra text in that order; the "--" row never reaches ayarla, so
    // one box is shown as it looks before any value is set.
    const char* const degerler[][3] = {{"2 sa 15 dk", "Bugün", "Son oturum 45 dk"},
                                       {"6 gün", "Seri", ""},
                                       {"--", "Engellenen", ""}};
    for (const auto& d : degerler) {
        auto* kutu = new b::IstatistikKutusu(QString::fromUtf8(d[1]));
        if (d[0] != std::string("--")) kutu->ayarla(QString::fromUtf8(d[0]), QString::fromUtf8(d[2]));
        kutular->addWidget(kutu);
    }
    ust->addLayout(kutular);
    ana->addLayout(ust);

    // A card with labels and buttons.
    auto* kart = new b::Kart(QString::fromUtf8("Kurulum kartı"));
    auto* etiketler = new QHBoxLayout;
    etiketler->addWidget(b::rozet("Zor mod"));
    etiketler->addWidget(b::soluk(QString::fromUtf8("Soluk yardımcı metin")));
    auto* buyuk = new QLabel(QString::fromUtf8("Büyük kalın yazı"));
    buyuk->setFont(b::yazi_tipi(*buyuk, 1.4, true));
    etiketler->addWidget(buyuk);
    etiketler->addStretch(1);
    kart->duzen->addLayout(etiketler);

    auto* dugmeler = new QHBoxLayout;
    dugmeler->addWidget(new tema::BirincilDugme(QString::fromUtf8("Başlat")));
    auto* kapali = new tema::BirincilDugme(QString::fromUtf8("Kapalı"));
    kapali->setEnabled(false);
    dugmeler->addWidget(kapali);
    dugmeler->addWidget(new VurguDugmesi("25 dk"));
    auto* secili = new VurguDugmesi("45 dk", true);
    secili->setCheckable(true);
    secili->setChecked(true);
    dugmeler->addWidget(secili);
    auto* secilmemis = new VurguDugmesi("60 dk", true);
    secilmemis->setCheckable(true);
    dugmeler->addWidget(secilmemis);
    auto* kapali_secili = new VurguDugmesi("90 dk", true);
    kapali_secili->setCheckable(true);
    kapali_secili->setChecked(true);
    kapali_secili->setEnabled(false);
    dugmeler->addWidget(kapali_secili);
    // The checkable buttons cover checked, unchecked and disabled-while-checked, and get one
    // minimum height so their states are compared at equal size.
    for (auto* d : {secili, secilmemis, kapali_secili}) d->setMinimumHeight(34);
    dugmeler->addStretch(1);
    kart->duzen->addLayout(dugmeler);

    auto* simgeli = new QHBoxLayout;
    auto* ayar = new QPushButton;
    ayar->setIcon(tema::simge("settings"));
    simgeli->addWidget(ayar);
    auto* cip = new QPushButton(tema::simge("add", 16), "Sosyal");
    cip->setObjectName("cip");
    simgeli->addWidget(cip);
    simgeli->addWidget(new QPushButton(tema::simge("add"), "Ekle"));
    simgeli->addWidget(new QPushButton(tema::simge("delete"), QString::fromUtf8("Kaldır")));
    simgeli->addStretch(1);
    kart->duzen->addLayout(simgeli);
    ana->addWidget(kart);

    // The bar chart of a week.
    auto* grafik = new b::CubukGrafik;
    QList<b::CubukGirisi> gunler;
    const char* const adlar[] = {"Pzt", "Sal", "Çar", "Per", "Cum", "Cmt", "Paz"};
    // Seconds per day: 5400 is an hour and a half, while 0 and 45 put an empty day and one under a
    // minute beside the others, so sure_ozeti's short outputs and the smallest bars appear.
    const double saniyeler[] = {5400, 2700, 0, 8100, 45, 3600, 4500};
    for (int i = 0; i < 7; ++i) gunler.append({QString::fromUtf8(adlar[i]), saniyeler[i], b::sure_ozeti(saniyeler[i])});
    grafik->ayarla(gunler);
    ana->addWidget(grafik);

    // Icons large enough to judge their drawing, and the product icon.
    auto* galeri = new QHBoxLayout;
    for (const char* ad : {"settings", "add", "delete", "dismiss"}) {
        const QPixmap yirmi = tema::simge(ad).pixmap(20, 20);
        galeri->addWidget(resim_etiketi(yirmi));
        // The 20 px pixels blown up, to judge how the drawing sits on the grid.
        galeri->addWidget(resim_etiketi(yirmi.scaled(60, 60, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    }
    const QIcon ikon = urun::uygulama_ikonu();
    // The same product icon again, built with the active theme's olumlu colour parsed from its
    // string form, drawn at each size next to the plain one.
    const QIcon noktali = urun::uygulama_ikonu(QColor::fromString(tema::etkin_belirtecler().olumlu));
    for (int S : {16, 32, 48, 64}) {
        galeri->addWidget(resim_etiketi(ikon.pixmap(S, S)));
        galeri->addWidget(resim_etiketi(noktali.pixmap(S, S)));
    }
    galeri->addStretch(1);
    ana->addLayout(galeri);

    // The width is fixed so both theme images match; the height comes from the size hint so no row
    // is squeezed.
    pencere->resize(900, pencere->sizeHint().height());
    return pencere;
}

}  // namespace

TEST(EkranGoruntusu, IkiTemadaTumBilesenler) {
    const QString klasor = vesk::yol::program_klasoru() + "/ekran_goruntuleri";
    ASSERT_TRUE(QDir().mkpath(klasor));
    // The fake scheme starts as Light and is in place for the life of yerinde; the theme and the
    // style are applied once, before any window exists.
    SahteRenkSemasi sahte(RenkSemasi::Light);
    SahteRenkSemasiYerinde yerinde(sahte);
    tema::uygula(uygulama());
    vesk::arayuz::stil::uygula(uygulama());

    struct Tema {
        RenkSemasi sema;
        const char* dosya;
        const char* zemin;
    } temalar[] = {{RenkSemasi::Light, "bilesenler_acik.png", "#FFFFFF"},
                   {RenkSemasi::Dark, "bilesenler_koyu.png", "#0B1017"}};
    // Each pass switches the scheme first and only then builds a fresh window; reusing one window
    // would keep the icons drawn for the first theme.
    for (const Tema& t : temalar) {
        sahte.degistir(t.sema);
        auto pencere = vitrin();
        pencere->show();
        // Lets the pending show and layout events run, so grab sees the final geometry rather than
        // an unlaid-out window.
        QApplication::processEvents();
        const QImage goruntu = pencere->grab().toImage();
        const QString yol = klasor + "/" + t.dosya;
        ASSERT_TRUE(goruntu.save(yol, "PNG")) << yol.toStdString();
        // Pixel (2, 2) lies inside the 16 px margin, so it shows only the window background,
        // expected to be white in light and #0B1017 in dark; name() gives lowercase hex, hence
        // toUpper.
        EXPECT_EQ(goruntu.pixelColor(2, 2).name().toUpper(), QLatin1String(t.zemin));
        // A height above 400 shows that the rings, card, chart and gallery were all laid out
        // rather than collapsed.
        EXPECT_GT(goruntu.height(), 400);
    }
}
