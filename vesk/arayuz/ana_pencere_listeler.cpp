// The program and site lists of the set-up page: their working copy in two
// list widgets, adding and removing entries, and storing them.
#include "vesk/arayuz/ana_pencere.h"

#include "vesk/ayarlar.h"

#include <QListWidget>

namespace vesk::arayuz::ana_pencere {

namespace {

Json json_listesi(const QStringList& metinler) {
    Json liste = Json::array();
    for (const QString& m : metinler) liste.push_back(m.toStdString());
    return liste;
}

}  // namespace

QStringList AnaPencere::_ogeler(const QListWidget& liste) {
    QStringList metinler;
    for (int i = 0; i < liste.count(); ++i) metinler << liste.item(i)->text();
    return metinler;
}

void AnaPencere::_listeleri_kaydet() {
    // A page without its lists has nothing of the user's to store, and must
    // not write empty lists over the stored ones.
    if (_programlar == nullptr || _siteler == nullptr) return;
    ayarlar::ayar_yaz("programlar", json_listesi(_ogeler(*_programlar)));
    ayarlar::ayar_yaz("siteler", json_listesi(_ogeler(*_siteler)));
}

}  // namespace vesk::arayuz::ana_pencere
