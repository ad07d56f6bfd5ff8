// What of the Linux packet channel a test may set: how long its watchdog
// waits before a queue that nobody reads lets traffic pass.
#pragma once

#include <chrono>

namespace vesk::platform::paket_kanali_ayari {

// A blocker that stops taking packets for this long, while packets wait
// for it, is taken for hung: the channel lets traffic pass unjudged until
// it takes packets again (a hung blocker must not cut the machine off).
inline constexpr std::chrono::milliseconds VARSAYILAN_BEKCI_SURESI{5000};

// For the channels opened from now on; a test shortens it.
void bekci_suresi_ayarla(std::chrono::milliseconds sure);
std::chrono::milliseconds bekci_suresi();

}  // namespace vesk::platform::paket_kanali_ayari
