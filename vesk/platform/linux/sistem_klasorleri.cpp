#include "vesk/platform/sistem_klasorleri.h"

namespace vesk::platform {

const QStringList& sistem_klasorleri() {
    // The kernel reports an executable's path with links resolved, so on a
    // merged /usr the folders under /lib and /sbin show up as /usr/...; both
    // spellings are listed for systems that keep them apart.
    static const QStringList klasorler{
        // Helpers that desktops and services start for themselves.
        QStringLiteral("/usr/libexec/"),
        QStringLiteral("/usr/lib/x86_64-linux-gnu/libexec/"),
        QStringLiteral("/usr/lib/aarch64-linux-gnu/libexec/"),
        QStringLiteral("/usr/lib/i386-linux-gnu/libexec/"),
        // The service manager, its user instance and its helpers.
        QStringLiteral("/usr/lib/systemd/"),
        QStringLiteral("/lib/systemd/"),
        // Daemons and administration tools.
        QStringLiteral("/usr/sbin/"),
        QStringLiteral("/sbin/"),
        // The display server and the system's message bus and rights helpers.
        QStringLiteral("/usr/lib/xorg/"),
        QStringLiteral("/usr/lib/dbus-1.0/"),
        QStringLiteral("/usr/lib/polkit-1/"),
        QStringLiteral("/usr/lib/policykit-1/"),
    };
    return klasorler;
}

bool sistem_klasorunde_mi(const QString& yol, const QStringList& klasorler) {
    if (yol.isEmpty()) return false;
    for (const QString& klasor : klasorler) {
        if (klasor.isEmpty()) continue;
        const QString tam = klasor.endsWith(u'/') ? klasor : klasor + u'/';
        if (yol.startsWith(tam)) return true;
    }
    return false;
}

}  // namespace vesk::platform
