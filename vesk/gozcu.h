// The hard-mode watcher. During a hard session the application and a watcher
// process of the same executable keep each other alive: the application
// starts a watcher ("--gozcu-izle" with its own id) whenever it finds none
// alive, and the watcher starts the application again ("--gozcu" with the
// watcher's id) whenever it ends while the saved session is still hard.
// Ending both at the same moment ends the protection: hard mode adds
// friction, it is no prison.
//
// The two processes share nothing but process ids, the session file, which
// the watcher only reads, and two locks in the data folder: the copy that
// runs holds the single-instance lock, the watcher holds a lock of its own,
// and each can ask the system which process holds the other's. One watcher
// at a time keeps whichever copy holds the single-instance lock alive: a
// second watcher leaves at once, and a watcher never starts a copy while
// another one runs, which would only meet that copy's lock and end.
#pragma once

#include "vesk/platform/surecler.h"
#include "vesk/saat.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vesk::gozcu {

// How long the watcher waits for the application per look at the session
// file, and how long it pauses before starting the application again.
inline constexpr double BEKLEME_SN = 1.0;
inline constexpr double UYKU_SN = 1.0;

// The executable's full path followed by these arguments.
QStringList _komut(const QStringList& argumanlar);

// Starts the executable with these arguments in its own folder, without a
// console and without redirecting a stream, and returns at once with a handle
// on the child. A failure to start (SurecHatasi) goes to the caller.
std::unique_ptr<platform::SurecTutamagi> _ac(const QStringList& argumanlar,
                                             platform::SurecHizmeti& surecler = platform::surec_hizmeti());

// The watcher restarts the application: executable, "--gozcu", gozcu_pid.
std::unique_ptr<platform::SurecTutamagi> uygulamayi_ac(platform::Pid gozcu_pid,
                                                       platform::SurecHizmeti& surecler = platform::surec_hizmeti());

// The application starts its watcher: executable, "--gozcu-izle", uygulama_pid.
// When a watcher already runs (it holds the watcher lock), the application
// gets a handle on that one instead: it keeps this copy alive as well, and a
// second one would only leave again.
std::unique_ptr<platform::SurecTutamagi> gozcuyu_ac(platform::Pid uygulama_pid,
                                                    platform::SurecHizmeti& surecler = platform::surec_hizmeti());

// The name of the watcher's lock (platform::tek_ornek_kilidi_al).
QString gozcu_kilidi_adi();

// The copy that holds the single-instance lock, as the system names it.
std::optional<platform::Pid> calisan_kopya();

// True while the session file holds a running hard session. Reads only: an
// expired or broken file is left for the application to clear, so the
// watcher never removes a session the application has just written. A data
// folder that the program refuses (not ours alone) holds no session.
bool _zorlu_suruyor(const Saat& saat = sistem_saati());

// The watcher loop on the application process pid; returns 0, the watcher's
// exit code, once the saved session is no longer hard, or at once when
// another watcher already runs. The process is held by one handle from the
// start, so a later process that gets the same id is never waited on. When
// the watched copy has ended and another copy holds the single-instance lock,
// the watcher follows that copy instead of starting one. A pid <= 0 is
// refused (std::invalid_argument); a failure to start the application goes to
// the caller.
int izle(platform::Pid pid);

// The loop with its services given: uyu pauses for the given seconds, and
// kopya names the copy that holds the single-instance lock.
int izle(platform::Pid pid, platform::SurecHizmeti& surecler, const Saat& saat,
         const std::function<void(double)>& uyu,
         const std::function<std::optional<platform::Pid>()>& kopya = calisan_kopya);

}  // namespace vesk::gozcu
