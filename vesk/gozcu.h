// The hard-mode watcher. During a hard session the application and a watcher
// process of the same executable keep each other alive: the application
// starts a watcher ("--gozcu-izle" with its own id) whenever it finds none
// alive, and the watcher starts the application again ("--gozcu" with the
// watcher's id) whenever it ends while the saved session is still hard.
// Ending both at the same moment ends the protection: hard mode adds
// friction, it is no prison.
//
// The two processes share nothing but process ids and the session file,
// which the watcher only reads.
#pragma once

#include "vesk/platform/surecler.h"
#include "vesk/saat.h"

#include <QStringList>

#include <functional>
#include <memory>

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
std::unique_ptr<platform::SurecTutamagi> gozcuyu_ac(platform::Pid uygulama_pid,
                                                    platform::SurecHizmeti& surecler = platform::surec_hizmeti());

// True while the session file holds a running hard session. Reads only: an
// expired or broken file is left for the application to clear, so the
// watcher never removes a session the application has just written.
bool _zorlu_suruyor(const Saat& saat = sistem_saati());

// The watcher loop on the application process pid; returns 0, the watcher's
// exit code, once the saved session is no longer hard. The process is held by
// one handle from the start, so a later process that gets the same id is
// never waited on. A pid <= 0 is refused (std::invalid_argument); a failure
// to start the application goes to the caller.
int izle(platform::Pid pid);

// The loop with its services given: uyu pauses for the given seconds.
int izle(platform::Pid pid, platform::SurecHizmeti& surecler, const Saat& saat,
         const std::function<void(double)>& uyu);

}  // namespace vesk::gozcu
