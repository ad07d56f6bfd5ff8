// What the main window's source files share among themselves; not for use
// outside them.
#pragma once

#include "vesk/ayarlar.h"
#include "vesk/gunluk.h"

#include <QString>

#include <utility>

namespace vesk::arayuz::ana_pencere::ic {

inline const gunluk::Gunlukcu& gunlukcu() {
    static const gunluk::Gunlukcu g(QStringLiteral("vesk.arayuz.ana_pencere"));
    return g;
}

// The product name: the title of boxes and balloons without a title of
// their own.
inline QString urun_adi() { return QString::fromUtf8(ayarlar::UYGULAMA_ADI); }

// islem as a slot that takes no arguments: the toolkit drops whatever the
// signal carries, and an exception ends at the program-wide handler.
template <typename F>
auto koru(F islem) {
    return [islem = std::move(islem)]() mutable { gunluk::korumali(islem); };
}

}  // namespace vesk::arayuz::ana_pencere::ic
