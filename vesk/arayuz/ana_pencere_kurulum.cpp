// The set-up page: duration, lists, profiles, hard mode, schedules,
// statistics tiles, language, and the start of a session.
#include "vesk/arayuz/ana_pencere.h"

#include "vesk/arayuz/bilesenler.h"
#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace vesk::arayuz::ana_pencere {

using ceviri::D;

QWidget* AnaPencere::_kurulum_sayfasi() {
    auto* sayfa = new QWidget;
    auto* duzen = new QVBoxLayout(sayfa);
    duzen->setContentsMargins(24, 24, 24, 20);
    auto* baslik = new QLabel(QString::fromUtf8(ayarlar::UYGULAMA_ADI));
    baslik->setFont(bilesenler::yazi_tipi(*this, 1.5, true));
    duzen->addWidget(baslik);
    duzen->addStretch(1);
    return sayfa;
}

void AnaPencere::_erisim_adlari() { _mola->setAccessibleName(D("eris.mola")); }

// The statistics tiles belong to the set-up page; nothing to refresh until
// they are there.
void AnaPencere::_istatistigi_tazele() {}

}  // namespace vesk::arayuz::ana_pencere
