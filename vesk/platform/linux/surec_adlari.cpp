// The Linux names. A program key here is the file name of the executable a
// process runs (/proc/<pid>/exe), lower-cased: what a launcher script such
// as /usr/bin/chromium finally runs, not the script (Debian's chromium runs
// /usr/lib/chromium/chromium, firefox-esr /usr/lib/firefox-esr/firefox-esr).
#include "vesk/platform/surec_adlari.h"

namespace vesk::platform {

const SurecAdlari& linux_adlari() {
    static const SurecAdlari adlar{
        {
            // The first process, and the service manager with its helpers.
            "init", "systemd",
            // Display servers, compositors, window and session managers:
            // ending one takes the user's desktop with it.
            "xorg", "xwayland", "xvfb", "gnome-shell", "gnome-session-binary", "mutter", "kwin_x11",
            "kwin_wayland", "kwin_wayland_wrapper", "plasmashell", "ksmserver", "weston", "sway", "hyprland",
            "xfwm4", "xfce4-session", "cinnamon", "mate-session", "marco", "openbox", "i3",
            // Logins and display managers.
            "login", "agetty", "gdm", "gdm3", "gdm-session-worker", "gdm-x-session", "gdm-wayland-session",
            "sddm", "sddm-helper", "lightdm",
            // The message bus, rights, remote access, network, disks, sound.
            // A session bus started by dbus-run-session or dbus-launch ends
            // with the program that started it.
            "dbus-daemon", "dbus-broker", "dbus-broker-launch", "dbus-run-session", "dbus-launch", "polkitd", "sshd",
            "networkmanager",
            "wpa_supplicant", "udisksd", "pipewire", "pipewire-pulse", "wireplumber", "pulseaudio",
            // Shells and the system's own interpreters: scripts of the system
            // and of the desktop run in them, and ending them for a session
            // (run as root: every one on the machine) breaks far more than
            // the program a user meant.
            "sh", "bash", "dash", "zsh", "fish", "ksh", "tcsh", "csh", "python3", "perl",
            // Tools that other programs run through or that carry a login
            // or a change of user.
            "env", "timeout", "nohup", "setsid", "xargs", "sudo", "su", "runuser", "pkexec",
            // This program.
            "varnoquill",
        },
        // systemd-journald, systemd-logind, systemd-udevd and the rest; and
        // python3 under the versioned name its link leads to (python3.11).
        {"systemd-", "python3."},
        {
            "firefox", "firefox-esr", "firefox-bin", "librewolf", "waterfox",
            "chromium", "chromium-browser", "chrome", "google-chrome", "brave", "msedge", "opera", "vivaldi-bin",
            // GNOME Web; its pages reach the network through WebKit's
            // network process, which owns their connections.
            "epiphany", "webkitnetworkprocess",
        },
        {
            // The Epic store runs through Heroic here; Riot's, Blizzard's and
            // Roblox's clients have no Linux version.
            {"oyun", {"steam", "heroic", "minecraft-launcher"}},
            // WhatsApp has no Linux program of its own: its web version stays
            // on the site list.
            {"sohbet", {"discord", "telegram-desktop", "telegram"}},
        },
    };
    return adlar;
}

}  // namespace vesk::platform
