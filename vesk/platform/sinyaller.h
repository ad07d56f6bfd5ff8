// The signals with which the system or the user asks a program to end:
// SIGTERM (the desktop at sign-out and shut-down, `kill`), SIGHUP (the
// terminal went away) and SIGINT (Ctrl+C). Left to their default, they end
// the process on the spot, with its blockers running and its firewall rules
// in place. Caught here, they become a call on the event loop's thread, so
// that the program can end the way its own Quit ends it.
//
// The handler itself does nothing but note the signal (a signal may come
// in the middle of anything, on any thread); the call follows once the
// event loop of the catching thread runs. A signal that comes before the
// loop runs is not lost: it is acted on as soon as the loop starts.
// The Linux backend lives in platform/linux.
#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace vesk::platform {

// While it lives, the end signals are caught; destroyed, each signal goes
// back to what it did before.
class SinyalYakalayici {
public:
    virtual ~SinyalYakalayici() = default;
};

// Catches the end signals and calls geldi, on the calling thread and from its
// event loop, once per signal received, with the signal's name ("SIGTERM",
// "SIGHUP", "SIGINT"). A signal the process was started with ignored stays
// ignored (as under nohup, or for a background job of a shell without job
// control): whoever started it so wants it to survive that signal.
// One at a time per process; nullptr when another one lives or the handlers
// cannot be set up, and then the signals keep their default.
std::unique_ptr<SinyalYakalayici> sonlandirma_sinyallerini_yakala(std::function<void(const QString& sinyal)> geldi);

}  // namespace vesk::platform
