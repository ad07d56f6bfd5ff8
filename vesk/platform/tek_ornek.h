// One copy of the interactive program per user: a lock that only one process
// can hold at a time, and the user's login name, which keeps the show-request
// channels of two users apart. The Linux backend lives in platform/linux.
#pragma once

#include "vesk/platform/surecler.h"

#include <QString>

#include <memory>
#include <optional>

namespace vesk::platform {

// Held for the life of the process; the system lets go of it when the
// process ends in any way, so a crashed copy never blocks the next start.
class TekOrnekKilidi {
public:
    virtual ~TekOrnekKilidi() = default;
    // False for a lock that could not be set up (see tek_ornek_kilidi_al).
    virtual bool tutuluyor_mu() const = 0;
};

// Takes the lock named ad. nullptr when another process already holds it.
// When the lock cannot be set up at all, the caller gets a handle that holds
// nothing and runs as the first copy: a broken lock must not keep the
// program from starting. Child processes never inherit the lock.
//
// On Linux: flock on the file "<ad>.kilit" in the data folder, which is
// private to the user.
std::unique_ptr<TekOrnekKilidi> tek_ornek_kilidi_al(const QString& ad);

// The process id of the process that holds the lock named ad, as the system
// reports it; none when nobody holds it or the holder cannot be told. Never
// to be asked by the holder itself: on Linux the question opens the lock file,
// and the system drops the holder's mark when a process closes any handle of
// that file.
std::optional<Pid> kilit_sahibi(const QString& ad);

// The login name of the user the process runs as; the user's numeric id when
// the system knows no name for it. Never empty, never holds a "/".
QString kullanici_adi();

}  // namespace vesk::platform
