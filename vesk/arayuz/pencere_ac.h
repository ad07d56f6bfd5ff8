// Building a window for the main window's openers. A window that fails while
// it is being built (a history or settings file that cannot be read, a
// resource that is missing) must not take the program with it: the error is
// logged as an uncaught one ("Yakalanmayan hata") and the caller gets no
// window, so it shows nothing and goes on.
//
// Use:
//     if (auto pencere = pencere_ac::ac<RaporPenceresi>(saat, this))
//         sorucu.calistir(*pencere);
//     if (auto ozet = pencere_ac::ac<OzetPenceresi>(...)) ozet.release()->show();
#pragma once

#include "vesk/gunluk.h"

#include <memory>
#include <utility>

namespace vesk::arayuz::pencere_ac {

// Constructs Pencere from the arguments under gunluk::korumali; empty when
// the constructor threw. A window built with a parent is also deleted with
// that parent: release it only to a window that deletes itself on close.
template <typename Pencere, typename... Argumanlar>
std::unique_ptr<Pencere> ac(Argumanlar&&... argumanlar) noexcept {
    std::unique_ptr<Pencere> pencere;
    gunluk::korumali([&] { pencere = std::make_unique<Pencere>(std::forward<Argumanlar>(argumanlar)...); });
    return pencere;
}

}  // namespace vesk::arayuz::pencere_ac
