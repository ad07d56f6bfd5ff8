/*
 * Reports root rights by checking whether the effective user id is zero.
 */
#include "vesk/platform/yonetici.h"

#include <unistd.h>

namespace vesk::platform {

bool yonetici_mi() { return ::geteuid() == 0; }

}  // namespace vesk::platform
