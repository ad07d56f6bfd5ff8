/*
 * Builds a three-page first-run guide in a stacked widget: a welcome page with the product icon, a
 * page of checkable buttons (one per ready-made block list), and a closing page. Back and Forward
 * both go through _git, which moves the page, refreshes the step label and the Forward text, and
 * accepts the dialog when Forward is pressed on the last page. secilenler only reads the check
 * state of the buttons kept in _cipler, so it still works after exec has returned.
 */
#include "vesk/arayuz/rehber_penceresi.h"

#include "vesk/arayuz/bilesenler.h"
#include "vesk/arayuz/sarvimonte_tema.h"
#include "vesk/arayuz/urun_simge.h"
#include "vesk/arayuz/vurgu_dugmesi.h"
#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vesk::arayuz::rehber_penceresi {

using bilesenler::soluk;
using bilesenler::yazi_tipi;
using ceviri::D;
using sarvimonte_tema::BirincilDugme;
using vurgu_dugmesi::VurguDugmesi;

RehberPenceresi::RehberPenceresi(QWidget* ebeveyn) : QDialog(ebeveyn) {
    setWindowTitle(D("rehber.pencere"));
    setMinimumSize(480, 360);

    _sayfalar = new QStackedWidget;
    _sayfalar->addWidget(_sayfa(D("rehber.bir_baslik"), D("rehber.bir_metin"), true));

    QWidget* secim = _sayfa(D("rehber.iki_baslik"), D("rehber.iki_metin"));
    auto* izgara = new QGridLayout;
    int i = 0;
    for (const ayarlar::HazirListe& liste : ayarlar::HAZIR_LISTELER()) {
        auto* dugme = new VurguDugmesi(D(QStringLiteral("hazir.") + liste.kategori), true);
        dugme->setCheckable(true);
        dugme->setMinimumHeight(40);
        _cipler.emplace_back(liste.kategori, dugme);
        // Two columns, filled row by row: the fifth list (i = 4) lands in row 2, column 0.
        izgara->addWidget(dugme, i / 2, i % 2);
        ++i;
    }
    // A page built without an icon holds heading (0), text (1) and stretch (2), so inserting at 2
    // puts the grid under the text and above the stretch.
    static_cast<QVBoxLayout*>(secim->layout())->insertLayout(2, izgara);
    _sayfalar->addWidget(secim);

    _sayfalar->addWidget(_sayfa(D("rehber.uc_baslik"), D("rehber.uc_metin")));

    _adim = soluk();
    _geri = new QPushButton(D("rehber.geri"));
    connect(_geri, &QPushButton::clicked, this, [this] { _git(-1); });
    _ileri = new BirincilDugme(D("rehber.ileri"));
    _ileri->setMinimumHeight(36);
    _ileri->setDefault(true);
    connect(_ileri, &QPushButton::clicked, this, [this] { _git(1); });

    auto* satir = new QHBoxLayout;
    satir->addWidget(_adim, 1);
    satir->addWidget(_geri);
    satir->addWidget(_ileri);

    auto* duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(24, 20, 24, 16);
    duzen->addWidget(_sayfalar, 1);
    duzen->addLayout(satir);

    // With yon 0 this only brings the controls in line with the first page: Back hidden, the
    // forward text, and step 1 of 3.
    _git(0);
}

QWidget* RehberPenceresi::_sayfa(const QString& baslik, const QString& metin, bool ikon) {
    auto* sayfa = new QWidget;
    auto* duzen = new QVBoxLayout(sayfa);
    duzen->setSpacing(14);
    if (ikon) {
        auto* resim = new QLabel;
        resim->setPixmap(urun_simge::uygulama_ikonu().pixmap(56, 56));
        duzen->addWidget(resim, 0, Qt::AlignLeft);
    }
    auto* ust = new QLabel(baslik);
    ust->setFont(yazi_tipi(*this, 1.5, true));
    ust->setWordWrap(true);
    duzen->addWidget(ust);
    auto* govde = new QLabel(metin);
    govde->setWordWrap(true);
    duzen->addWidget(govde);
    duzen->addStretch(1);
    return sayfa;
}

void RehberPenceresi::_git(int yon) {
    const int toplam = _sayfalar->count();
    const int yeni = _sayfalar->currentIndex() + yon;
    // With three pages, Forward on the last one (index 2) gives yeni 3 here, so the dialog is
    // accepted instead of moved.
    if (yeni >= toplam) {
        accept();
        return;
    }
    // Back is hidden on the first page, but a call with -1 there still stops here without touching
    // anything.
    if (yeni < 0) return;
    _sayfalar->setCurrentIndex(yeni);
    _geri->setVisible(yeni > 0);
    _ileri->setText(D(yeni == toplam - 1 ? QStringLiteral("rehber.bitir") : QStringLiteral("rehber.ileri")));
    _adim->setText(D("rehber.adim", {{"no", yeni + 1}, {"toplam", toplam}}));
}

QStringList RehberPenceresi::secilenler() const {
    QStringList sonuc;
    for (const auto& [anahtar, dugme] : _cipler) {
        if (dugme->isChecked()) sonuc.append(anahtar);
    }
    return sonuc;
}

}  // namespace vesk::arayuz::rehber_penceresi
