// Support shared by the widget tests.
#pragma once

#include "sahte/sahte_renk_semasi.h"
#include "vesk/arayuz/sarvimonte_tema/tema.h"

#include <QApplication>

namespace vesk::test {

// The test binary's application object.
inline QApplication& uygulama() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

// Makes `sema` the scheme in effect, as a system switch would.
inline void semaya_gec(platform::RenkSemasi sema) {
    SahteRenkSemasi sahte(sema);
    SahteRenkSemasiYerinde yerinde(sahte);
    arayuz::sarvimonte_tema::_yeniden_uygula(uygulama());
}

}  // namespace vesk::test
