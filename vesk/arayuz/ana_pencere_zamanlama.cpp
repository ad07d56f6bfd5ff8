// Schedules and profiles on the set-up page, and the scheduled start of a
// session by the tick.
#include "vesk/arayuz/ana_pencere.h"

#include "vesk/ceviri.h"
#include "vesk/profiller.h"

#include <QComboBox>
#include <QPushButton>

#include <algorithm>

namespace vesk::arayuz::ana_pencere {

using ceviri::D;

void AnaPencere::_profilleri_doldur(const QString& secili) {
    _profil->clear();
    _profil->addItem(D("profil.yok"), QString());
    for (const auto& [ad, profil] : profiller::hepsi()) _profil->addItem(ad, ad);
    _profil->setCurrentIndex(std::max(0, _profil->findData(secili)));
    _profil_sil->setEnabled(!_profil->currentData().toString().isEmpty());
}

void AnaPencere::_zamanlama_metni() {
    _zamanlama_dugmesi->setText(D("kurulum.zamanlama", {{"sayi", _zamanlamalar.size()}}));
}

// Picking, saving and deleting profiles, and editing the schedules, come
// with the start of sessions from profiles and schedules.
void AnaPencere::_profil_secildi() {}
void AnaPencere::_profil_kaydet() {}
void AnaPencere::_profil_sil_tiklandi() {}
void AnaPencere::_zamanlamayi_duzenle() {}

// Called by every tick without a session; schedules start sessions from
// here once the set-up page offers them.
void AnaPencere::_zamanlamayi_denetle() {}

}  // namespace vesk::arayuz::ana_pencere
