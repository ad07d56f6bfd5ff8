// Folders that hold the operating system's own programs: helpers, daemons
// and services a person never starts and never thinks of as a program they
// run. The running-program picker leaves whatever runs from them out.
//
// Also the folders the program keeps its own files in, and whether such a
// folder is ours alone.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vesk::platform {

// The system's folders, each ending in a separator, in the form in which the
// process list reports executable paths.
const QStringList& sistem_klasorleri();

// Whether yol (an executable's full path) lies inside one of klasorler. Whole
// folder names are compared: "/usr/libexec/" holds "/usr/libexec/gvfsd" but
// not "/usr/libexecutables/x"; a folder given without its final separator
// counts as given with it.
bool sistem_klasorunde_mi(const QString& yol, const QStringList& klasorler);

// --- Folders of our own --------------------------------------------------------

// What a folder that the program writes into turned out to be.
enum class KlasorDurumu {
    Uygun,               // a real folder of the effective user that nobody else can write to
    Yok,                 // nothing by that name
    KlasorDegil,         // something else by that name: a file, a socket, ...
    Bag,                 // a symbolic link, wherever it points
    BaskasininKlasoru,   // a folder owned by another user
    BaskalariYazabilir,  // ours, but its group or everyone may write to it
    Okunamadi,           // the system would not say (a folder above it is closed to us, ...)
};

// Looks at yol itself, never through a link. Only Uygun makes a folder safe
// to keep files in: anybody who can write to it (or chose where a link
// leads) could put their own names there, and a program running as root
// would then write where they pick.
KlasorDurumu klasor_durumu(const QString& yol);

// Whether this state means the folder was set up by someone else, so the
// program must refuse it rather than use it (a missing or unreadable folder
// is merely unusable).
bool yabanci_mi(KlasorDurumu durum);

// Words for the reason, for error messages in the log and exceptions.
const char* durum_metni(KlasorDurumu durum);

// The per-user runtime folder ($XDG_RUNTIME_DIR) when it is an absolute path
// to a folder of the effective user that nobody else can write to; none
// otherwise (not set, or inherited from another user, as under "sudo -E").
std::optional<QString> calisma_zamani_klasoru();

}  // namespace vesk::platform
