// The session page: heading, countdown ring, the two counters, scope line,
// warnings, hard-mode badge, and the break and finish buttons. It holds no
// logic: the opening fills in the per-session texts and the tick keeps the
// rest up to date.
#include "vesk/arayuz/ana_pencere.h"

#include "vesk/arayuz/ana_pencere_ic.h"

#include "vesk/arayuz/bilesenler.h"
#include "vesk/ceviri.h"
#include "vesk/gunluk.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace vesk::arayuz::ana_pencere {

using ceviri::D;

QWidget* AnaPencere::_oturum_sayfasi() {
    auto* sayfa = new QWidget;
    auto* duzen = new QVBoxLayout(sayfa);
    duzen->setContentsMargins(24, 24, 24, 20);
    duzen->setSpacing(12);

    _ust = new QLabel(D("oturum.ust"));
    _ust->setAlignment(Qt::AlignCenter);
    _ust->setFont(bilesenler::yazi_tipi(*this, 1.25, true));

    _halka = new bilesenler::HalkaSayac;
    _bitis_metni.clear();

    _deneme_kutusu = new sarvimonte_tema::IstatistikKutusu(D("oturum.deneme_kisa"));
    _son_kutusu = new sarvimonte_tema::IstatistikKutusu(D("oturum.son_kisa"));
    // It shows the names of blocked programs and sites.
    _son_kutusu->deger->setTextFormat(Qt::PlainText);
    auto* kutular = new QHBoxLayout;
    kutular->addWidget(_deneme_kutusu);
    kutular->addWidget(_son_kutusu);

    _kapsam = bilesenler::soluk();
    _kapsam->setAlignment(Qt::AlignCenter);

    // Blocker errors and names may reach this line: never rich text. Drawn
    // in BrightText, which the theme gives the negative colour.
    _uyari = new QLabel;
    _uyari->setTextFormat(Qt::PlainText);
    _uyari->setAlignment(Qt::AlignCenter);
    _uyari->setWordWrap(true);
    _uyari->setForegroundRole(QPalette::BrightText);
    _uyari->hide();

    _zorlu_etiketi = bilesenler::rozet(D("oturum.zorlu_acik"));

    _mola = new QPushButton;
    bilesenler::asgari_yukseklik(*_mola, 38);
    connect(_mola, &QPushButton::clicked, this, ic::koru([this] { _mola_tiklandi(); }));

    _bitir = new QPushButton(D("oturum.bitir"));
    bilesenler::asgari_yukseklik(*_bitir, 38);
    connect(_bitir, &QPushButton::clicked, this, ic::koru([this] { _bitir_tiklandi(); }));

    auto* dugmeler = new QHBoxLayout;
    dugmeler->addWidget(_mola);
    dugmeler->addWidget(_bitir);

    duzen->addWidget(_ust);
    duzen->addWidget(_halka, 1);
    duzen->addLayout(kutular);
    duzen->addWidget(_kapsam);
    duzen->addWidget(_uyari);
    duzen->addWidget(_zorlu_etiketi, 0, Qt::AlignCenter);
    duzen->addLayout(dugmeler);
    return sayfa;
}

}  // namespace vesk::arayuz::ana_pencere
