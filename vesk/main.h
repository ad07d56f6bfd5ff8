// The executable's three roles, chosen by its command line: the hard-mode
// watcher ("--gozcu-izle" pid), the one-shot tool that creates or removes
// the start-at-logon task ("--baslangici-kur", "--baslangici-kaldir"), and
// the interactive application. The first two set up no log, no
// single-instance lock and no window (the watcher holds only a lock of its
// own, so that one watcher runs at a time).
//
// The application comes up in a fixed order: log (a data folder that is not
// the user's alone ends the start right there), toolkit, language, theme,
// style sheet, window icon, single-instance lock (a second copy asks the
// first to show its window and ends), end signals caught, watcher id,
// firewall rules of a killed run removed, session restore, main window,
// show-request listener, event loop. Only the copy that holds the lock
// catches the end signals and touches the firewall; every other copy and
// role ends on a signal as any program does.
#pragma once

#include "vesk/oturum.h"
#include "vesk/platform/surecler.h"
#include "vesk/platform/tek_ornek.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QLocalServer;
class QObject;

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

// --- The interactive start ---------------------------------------------------

// The steps of the interactive start that reach into other modules, one
// call each. The real ones bring the program up; tests put a recorder in
// their place to check the order and the branches.
class Baslangic {
public:
    virtual ~Baslangic() = default;
    virtual void gunluk_kur() = 0;
    // Loads the toolkit and makes the application object (quitting on the
    // last closed window switched off); the reason when the toolkit cannot
    // be loaded.
    virtual std::optional<QString> uygulamayi_kur() = 0;
    virtual void dil_uygula() = 0;
    virtual void tema_uygula() = 0;
    virtual void stil_uygula() = 0;
    virtual void ikon_ayarla() = 0;
    // True when this process now holds the single-instance lock.
    virtual bool kilidi_al() = 0;
    // From here on SIGTERM, SIGHUP and SIGINT end the program the way the
    // tray's Quit does, without its question or its refusal during a hard
    // session; a signal that comes before the event loop runs is acted on
    // as soon as it runs.
    virtual void sinyalleri_yakala() = 0;
    // As the administrator: the firewall rules that a run which ended
    // without removing them (killed, crashed) left behind are removed.
    virtual void kalintilari_temizle() = 0;
    // The show request to the copy that holds the lock; true when sent.
    virtual bool calisana_goster_de() = 0;
    // The information box "main.zaten_calisiyor", waited for.
    virtual void zaten_calisiyor_de() = 0;
    virtual std::optional<oturum::Oturum> oturumu_yukle() = 0;
    // Builds a main window (hidden) and makes it the one show requests and
    // end signals reach.
    virtual void pencereyi_kur(std::optional<oturum::Oturum> suren, std::optional<platform::Pid> gozcu_pid,
                               std::function<void()> dil_degisti) = 0;
    // The toolkit's show of the current main window.
    virtual void pencereyi_goster() = 0;
    virtual void rehberi_goster_gerekirse() = 0;
    virtual void guncellemeyi_denetle() = 0;
    virtual void dinleyiciyi_baslat() = 0;
    // Runs the event loop; its result is the exit code.
    virtual int olay_dongusu() = 0;
};

// The application role; returns the exit code: 1 when the data folder is
// refused as not the user's alone, or when the toolkit cannot be loaded (one
// line on the error stream either way), 0 for a second copy, else the event
// loop's result. A session file that cannot be loaded is logged and
// the program comes up without a session.
int uygulama(const QStringList& argumanlar, Baslangic& adimlar);

// Builds a main window and, when goster is set, shows it and (only without
// a session) offers the first-run guide; the update check runs in every
// case. The window's language-change callback builds the next one the same
// way, without a session or watcher id, shown.
void pencere_kur(Baslangic& adimlar, std::optional<oturum::Oturum> suren,
                 std::optional<platform::Pid> gozcu_pid = std::nullopt, bool goster = true);

// The line written to the error stream when the toolkit cannot be loaded.
QString qt_yok_metni(const QString& hata);

// The line written to the error stream when the data folder is refused.
QString veri_dizini_yabanci_metni();

// --- Single instance and show request -----------------------------------------

// The single-instance lock of this user; nullptr when another copy holds it.
std::unique_ptr<platform::TekOrnekKilidi> _tek_ornek_kilidi();

// The local socket name: the product name, "-goster-", the login name.
QString _soket_adi();

// Where the socket may lie, in the order tried: the name inside the per-user
// runtime folder while that is valid, then inside the data folder. Only
// folders that are the user's alone count (in the shared temporary folder
// anybody could take the name first), and only paths short enough for a
// local socket.
QStringList _soket_yollari();

// The six bytes a second copy sends.
inline constexpr char GOSTER_ISTEGI[] = "goster";

// The second copy's request: connects to each place in turn (at most 1 s
// each), writes GOSTER_ISTEGI (at most 1 s) and disconnects; true when the
// bytes were written.
bool _calisana_goster_de();

// The first copy's listener, a child of ebeveyn, at the first of the places
// where it can listen: removes a socket left behind by a copy that ended
// without cleaning up, listens for this user only, and calls goster once for
// every connection, whatever it sends. nullptr, after one line on the error
// stream, when it cannot listen: the program then runs on without show
// requests.
QLocalServer* _goster_istegini_dinle(QObject& ebeveyn, std::function<void()> goster);

// The program: reads the command line and runs its role; returns the exit
// code. An error that escapes a role ends it with 1, after it has been
// reported (in the log too, once the application role has set one up).
int main(int argc, char** argv);

}  // namespace vesk::main
