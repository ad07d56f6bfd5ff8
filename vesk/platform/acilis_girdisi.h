// The entry that makes the desktop start this program when the user signs
// in: one desktop entry file of ours in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart, by default ~/.config/autostart), whose command
// is this executable with "--arka-plan". The Linux backend lives in
// platform/linux.
//
// A file is ours only when it holds our marker line: a file of the same name
// that someone else wrote (a hand-made entry, one copied from the
// applications menu, a link) is never replaced or removed.
#pragma once

#include <QString>

#include <optional>

namespace vesk::platform {

// What is at the entry's path.
enum class AcilisGirdisiDurumu {
    Yok,      // nothing
    Bizim,    // a regular file with our marker line
    Yabanci,  // something else: another file, a link, a folder, a pipe
};

// Why an operation could not be done.
struct AcilisGirdisiHatasi {
    enum class Tur {
        KlasorBilinmiyor,  // neither XDG_CONFIG_HOME nor HOME names a full path
        Yabanci,           // a file of the same name that is not ours is in the way
        Okunamadi,
        Yazilamadi,
        Silinemedi,
    };
    Tur tur;
    QString yol;           // the file or folder concerned; empty for KlasorBilinmiyor
    int sistem_hatasi = 0; // errno of the failed call; 0 when none
};

// The autostart folder from these values of XDG_CONFIG_HOME and HOME
// (nullptr: unset). A relative XDG_CONFIG_HOME counts as unset, as the base
// directory rules say; empty when HOME is not a full path either.
QString acilis_klasoru_sec(const char* xdg_config_home, const char* home);
// The same from this process's environment.
QString acilis_klasoru();

// The entry's path inside klasor.
QString acilis_girdisi_yolu(const QString& klasor);

// The whole file that runs yurutulebilir with "--arka-plan".
QByteArray acilis_girdisi_metni(const QString& yurutulebilir);

// Exec's program part: the path quoted as a desktop entry wants it, so that
// blanks, quotes, backslashes, "$" and "%" reach the program path unchanged.
QString exec_yolu(const QString& yurutulebilir);

// What is there now. Never blocks on a pipe and never follows a link.
struct AcilisGirdisiSorgusu {
    AcilisGirdisiDurumu durum = AcilisGirdisiDurumu::Yok;
    std::optional<AcilisGirdisiHatasi> hata;  // set: durum says nothing
};
AcilisGirdisiSorgusu acilis_girdisi_durumu(const QString& klasor);

// Writes our entry for yurutulebilir, replacing an entry of ours, creating
// the folder (private to the user) when needed. The file appears whole or
// not at all. Refuses when a file that is not ours is at the path.
std::optional<AcilisGirdisiHatasi> acilis_girdisi_yaz(const QString& klasor, const QString& yurutulebilir);

// Removes our entry; nothing to do when there is none. Refuses when a file
// that is not ours is at the path.
std::optional<AcilisGirdisiHatasi> acilis_girdisi_sil(const QString& klasor);

}  // namespace vesk::platform
