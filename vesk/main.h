// The executable's three roles, chosen by its command line: the hard-mode
// watcher ("--gozcu-izle" pid), the one-shot tool that creates or removes
// the start-at-logon task ("--baslangici-kur", "--baslangici-kaldir"), and
// the interactive application. The first two set up no log, no lock and no
// window.
#pragma once

#include "vesk/platform/surecler.h"

#include <QStringList>

#include <optional>
#include <stdexcept>

namespace vesk::main {

// A switch's value is missing, not a decimal integer, or not a valid
// process id.
class KomutSatiriHatasi : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Rol {
    Uygulama,          // the interactive application
    Gozcu,             // "--gozcu-izle": only the watcher loop
    BaslangiciKur,     // "--baslangici-kur": create the logon task
    BaslangiciKaldir,  // "--baslangici-kaldir": remove it
};

struct KomutSatiri {
    Rol rol = Rol::Uygulama;
    platform::Pid izlenen_pid = 0;  // Gozcu: the application to watch
    bool arka_plan = false;         // "--arka-plan": no window unless a session is restored
};

// The role from the arguments after the program's own name. Switches are
// whole arguments, compared exactly, at any position; everything else is
// ignored. "--gozcu-izle" wins over every other switch, "--baslangici-kur"
// over "--baslangici-kaldir". The value of "--gozcu-izle" is read only in
// that role (KomutSatiriHatasi when it is bad).
KomutSatiri komut_satirini_oku(const QStringList& argumanlar);

// The watcher id after "--gozcu", none without it; KomutSatiriHatasi when the
// value is bad. The application reads it after its log is set up, so a bad
// value is logged like any other error that ends the program.
std::optional<platform::Pid> gozcu_pid_oku(const QStringList& argumanlar);

// The value of a process-id switch: a decimal integer (blanks at the ends
// allowed, an optional "+") greater than 0; else KomutSatiriHatasi.
platform::Pid pid_oku(const QString& metin);

// Before anything else in the process: each standard stream that is missing
// (a closed descriptor 0, 1 or 2) is opened on /dev/null, input for reading,
// output and error for writing, so that no file the program opens later
// becomes one of them by accident.
void standart_akislari_tamamla() noexcept;

// The program: reads the command line and runs its role; returns the exit
// code. An error that escapes a role ends it with 1, after it has been
// reported (in the log too, once the application role has set one up).
int main(int argc, char** argv);

}  // namespace vesk::main
