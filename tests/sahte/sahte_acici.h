// Records what the windows would hand to the desktop's opener, for one scope.
#pragma once

#include "vesk/platform/arayuz/acici.h"

#include <QList>
#include <QUrl>

namespace vesk::test {

class SahteAcici {
public:
    SahteAcici() {
        platform::acici_ayarla([this](const QUrl& adres) {
            acilanlar.append(adres);
            return sonuc;
        });
    }
    ~SahteAcici() { platform::acici_ayarla({}); }
    SahteAcici(const SahteAcici&) = delete;
    SahteAcici& operator=(const SahteAcici&) = delete;

    QList<QUrl> acilanlar;
    bool sonuc = true;
};

}  // namespace vesk::test
