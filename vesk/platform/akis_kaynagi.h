// Flow events: the system tells when a network flow is established or
// deleted, with the process that owns it. The flow tracker turns them into its
// map from local port to program. The Linux backend lives in platform/linux;
// tests use a scripted fake.
#pragma once

#include "vesk/platform/surecler.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace vesk::platform {

// Event codes as they come from the source.
inline constexpr int AKIS_KURULDU = 1;
inline constexpr int AKIS_KAPANDI = 2;

struct AkisOlayi {
    int olay = 0;        // AKIS_KURULDU, AKIS_KAPANDI; other codes may come and mean nothing
    int protokol = 0;    // IP protocol number: 6 TCP, 17 UDP
    int yerel_port = 0;  // 0 to 65535
    Pid pid = 0;         // owning process; 0 when the source could not tell
    friend bool operator==(const AkisOlayi&, const AkisOlayi&) = default;
};

// The source cannot be opened, has failed, or was stopped.
class AkisHatasi : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AkisKaynagi {
public:
    virtual ~AkisKaynagi() = default;
    // Waits for the next event. AkisHatasi when the source fails, and once it
    // has been stopped: for a wait in progress at once, and for every later
    // call.
    virtual AkisOlayi al() = 0;
    // Makes a waiting al fail at once and every later one too. Callable from
    // any thread, any number of times. It only wakes the waiter: nothing that
    // al reads is closed here, that happens when the source is destroyed.
    virtual void durdur() noexcept = 0;
};

// Opens the system's flow source; AkisHatasi with the reason when it cannot.
// Flows that exist at the moment of opening are never reported.
std::unique_ptr<AkisKaynagi> akis_kaynagi_ac();

}  // namespace vesk::platform
