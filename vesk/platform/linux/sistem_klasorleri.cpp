#include "vesk/platform/sistem_klasorleri.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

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

KlasorDurumu klasor_durumu(const QString& yol) {
    if (yol.isEmpty()) return KlasorDurumu::Yok;
    struct stat bilgi {};
    if (::lstat(QFile::encodeName(yol).constData(), &bilgi) != 0) {
        return errno == ENOENT ? KlasorDurumu::Yok : KlasorDurumu::Okunamadi;
    }
    if (S_ISLNK(bilgi.st_mode)) return KlasorDurumu::Bag;
    if (!S_ISDIR(bilgi.st_mode)) return KlasorDurumu::KlasorDegil;
    if (bilgi.st_uid != ::geteuid()) return KlasorDurumu::BaskasininKlasoru;
    if ((bilgi.st_mode & (S_IWGRP | S_IWOTH)) != 0) return KlasorDurumu::BaskalariYazabilir;
    return KlasorDurumu::Uygun;
}

bool yabanci_mi(KlasorDurumu durum) {
    return durum == KlasorDurumu::Bag || durum == KlasorDurumu::BaskasininKlasoru ||
           durum == KlasorDurumu::BaskalariYazabilir;
}

const char* durum_metni(KlasorDurumu durum) {
    switch (durum) {
        case KlasorDurumu::Uygun:
            return "a private folder";
        case KlasorDurumu::Yok:
            return "missing";
        case KlasorDurumu::KlasorDegil:
            return "not a folder";
        case KlasorDurumu::Bag:
            return "a symbolic link";
        case KlasorDurumu::BaskasininKlasoru:
            return "owned by another user";
        case KlasorDurumu::BaskalariYazabilir:
            return "writable by other users";
        case KlasorDurumu::Okunamadi:
            break;
    }
    return "not readable";
}

std::optional<QString> calisma_zamani_klasoru() {
    const char* deger = std::getenv("XDG_RUNTIME_DIR");
    if (deger == nullptr || deger[0] != '/') return std::nullopt;
    const QString klasor = QFile::decodeName(deger);
    if (klasor_durumu(klasor) != KlasorDurumu::Uygun) return std::nullopt;
    return klasor;
}

}  // namespace vesk::platform
