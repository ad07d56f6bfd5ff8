// Whether the process holds the rights that packet interception needs.
#pragma once

namespace vesk::platform {

// On Linux: the effective user is root.
bool yonetici_mi();

}  // namespace vesk::platform
