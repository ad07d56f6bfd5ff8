// Schedules and profiles on the set-up page, and the scheduled start of a
// session by the tick.
#include "vesk/arayuz/ana_pencere.h"

namespace vesk::arayuz::ana_pencere {

// Called by every tick without a session; schedules start sessions from
// here once the set-up page offers them.
void AnaPencere::_zamanlamayi_denetle() {}

}  // namespace vesk::arayuz::ana_pencere
