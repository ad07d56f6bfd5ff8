#include "vesk/platform/acilis_girdisi.h"

#include "vesk/ayarlar.h"
#include "vesk/platform/linux/tanimlayici.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::platform {

namespace {

using linux_dosya::Tanimlayici;
using linux_dosya::tamamini_yaz;

using Hata = AcilisGirdisiHatasi;

// The line that tells our entry from anyone else's. Desktops ignore keys
// that begin with "X-".
QByteArray isaret_satiri() { return QByteArray("X-") + ayarlar::UYGULAMA_ADI + "-Otomatik-Baslat=1"; }

// No entry of ours is ever this long; a longer file is not read.
constexpr qint64 EN_BUYUK_BOYUT = 64 * 1024;

bool tam_yol_mu(const char* deger) { return deger != nullptr && deger[0] == '/'; }

bool bizim_mi(const QByteArray& icerik) {
    const QByteArray isaret = isaret_satiri();
    for (const QByteArray& satir : icerik.split('\n')) {
        if (satir.trimmed() == isaret) return true;
    }
    return false;
}

// Creates the folder and any missing parent, each private to the user, as
// the base directory rules ask for a folder the program makes there.
std::optional<Hata> klasoru_hazirla(const QString& klasor) {
    const QByteArray yol = QFile::encodeName(QDir::cleanPath(klasor));
    for (qsizetype i = 1; i <= yol.size(); ++i) {
        if (i < yol.size() && yol[i] != '/') continue;
        const QByteArray parca = yol.left(i);
        if (::mkdir(parca.constData(), 0700) == 0 || errno == EEXIST) continue;
        return Hata{Hata::Tur::Yazilamadi, QFile::decodeName(parca), errno};
    }
    struct stat durum {};
    if (::stat(yol.constData(), &durum) != 0) return Hata{Hata::Tur::Yazilamadi, klasor, errno};
    if (!S_ISDIR(durum.st_mode)) return Hata{Hata::Tur::Yazilamadi, klasor, ENOTDIR};
    return std::nullopt;
}

}  // namespace

QString acilis_klasoru_sec(const char* xdg_config_home, const char* home) {
    if (tam_yol_mu(xdg_config_home)) return QDir::cleanPath(QFile::decodeName(xdg_config_home) + "/autostart");
    if (tam_yol_mu(home)) return QDir::cleanPath(QFile::decodeName(home) + "/.config/autostart");
    return {};
}

QString acilis_klasoru() { return acilis_klasoru_sec(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")); }

QString acilis_girdisi_yolu(const QString& klasor) {
    return klasor + u'/' + QString::fromUtf8(ayarlar::UYGULAMA_ADI) + QStringLiteral(".desktop");
}

QString exec_yolu(const QString& yurutulebilir) {
    // Inside double quotes a quote, backquote, dollar sign and backslash
    // take a backslash; "%" would start a field code; and the string rules
    // of the file, which readers apply first, double every backslash again.
    QString alinti;
    for (const QChar c : yurutulebilir) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') alinti += u'\\';
        if (c == u'%') alinti += u'%';
        alinti += c;
    }
    QString sonuc(QChar(u'"'));
    for (const QChar c : alinti) {
        if (c == u'\\') {
            sonuc += QStringLiteral("\\\\");
        } else if (c == u'\n') {
            sonuc += QStringLiteral("\\n");
        } else if (c == u'\t') {
            sonuc += QStringLiteral("\\t");
        } else if (c == u'\r') {
            sonuc += QStringLiteral("\\r");
        } else {
            sonuc += c;
        }
    }
    return sonuc + u'"';
}

QByteArray acilis_girdisi_metni(const QString& yurutulebilir) {
    const QByteArray ad = ayarlar::UYGULAMA_ADI;
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" + ad + "\n"
           "Exec=" + exec_yolu(yurutulebilir).toUtf8() + " --arka-plan\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n" +
           isaret_satiri() + "\n";
}

AcilisGirdisiSorgusu acilis_girdisi_durumu(const QString& klasor) {
    if (klasor.isEmpty()) return {AcilisGirdisiDurumu::Yok, Hata{Hata::Tur::KlasorBilinmiyor, {}, 0}};
    const QString yol = acilis_girdisi_yolu(klasor);
    // O_NONBLOCK: a pipe at the path must not hold the caller.
    Tanimlayici dosya(::open(QFile::encodeName(yol).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (dosya.fd() < 0) {
        const int kod = errno;
        if (kod == ENOENT || kod == ENOTDIR) return {AcilisGirdisiDurumu::Yok, std::nullopt};
        if (kod == ELOOP) return {AcilisGirdisiDurumu::Yabanci, std::nullopt};
        return {AcilisGirdisiDurumu::Yok, Hata{Hata::Tur::Okunamadi, yol, kod}};
    }
    struct stat durum {};
    if (::fstat(dosya.fd(), &durum) != 0) return {AcilisGirdisiDurumu::Yok, Hata{Hata::Tur::Okunamadi, yol, errno}};
    if (!S_ISREG(durum.st_mode) || durum.st_size > EN_BUYUK_BOYUT) return {AcilisGirdisiDurumu::Yabanci, std::nullopt};
    QByteArray icerik;
    char tampon[4096];
    for (;;) {
        const ssize_t n = ::read(dosya.fd(), tampon, sizeof tampon);
        if (n < 0) {
            if (errno == EINTR) continue;
            return {AcilisGirdisiDurumu::Yok, Hata{Hata::Tur::Okunamadi, yol, errno}};
        }
        if (n == 0) break;
        icerik.append(tampon, n);
        if (icerik.size() > EN_BUYUK_BOYUT) return {AcilisGirdisiDurumu::Yabanci, std::nullopt};
    }
    return {bizim_mi(icerik) ? AcilisGirdisiDurumu::Bizim : AcilisGirdisiDurumu::Yabanci, std::nullopt};
}

std::optional<AcilisGirdisiHatasi> acilis_girdisi_yaz(const QString& klasor, const QString& yurutulebilir) {
    const AcilisGirdisiSorgusu onceki = acilis_girdisi_durumu(klasor);
    if (onceki.hata) return onceki.hata;
    const QString yol = acilis_girdisi_yolu(klasor);
    if (onceki.durum == AcilisGirdisiDurumu::Yabanci) return Hata{Hata::Tur::Yabanci, yol, 0};
    if (auto hata = klasoru_hazirla(klasor)) return hata;

    // The name does not end in ".desktop", so a desktop that looks at the
    // folder meanwhile never takes the half-written file for an entry.
    const QString gecici = yol + QStringLiteral(".yeni");
    const QByteArray gecici_yerel = QFile::encodeName(gecici);
    // A leftover of an interrupted write goes; unlink removes a link itself,
    // never what it points to.
    if (::unlink(gecici_yerel.constData()) != 0 && errno != ENOENT) return Hata{Hata::Tur::Yazilamadi, gecici, errno};
    Tanimlayici dosya(::open(gecici_yerel.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (dosya.fd() < 0) return Hata{Hata::Tur::Yazilamadi, gecici, errno};
    auto vazgec = [&](int kod) {
        if (dosya.fd() >= 0) ::close(dosya.birak());
        ::unlink(gecici_yerel.constData());
        return Hata{Hata::Tur::Yazilamadi, yol, kod};
    };
    if (!tamamini_yaz(dosya.fd(), acilis_girdisi_metni(yurutulebilir).toStdString())) return vazgec(errno);
    if (::fsync(dosya.fd()) != 0) return vazgec(errno);
    if (::close(dosya.birak()) != 0) return vazgec(errno);
    if (::rename(gecici_yerel.constData(), QFile::encodeName(yol).constData()) != 0) return vazgec(errno);
    return std::nullopt;
}

std::optional<AcilisGirdisiHatasi> acilis_girdisi_sil(const QString& klasor) {
    const AcilisGirdisiSorgusu onceki = acilis_girdisi_durumu(klasor);
    if (onceki.hata) return onceki.hata;
    const QString yol = acilis_girdisi_yolu(klasor);
    switch (onceki.durum) {
        case AcilisGirdisiDurumu::Yok:
            return std::nullopt;
        case AcilisGirdisiDurumu::Yabanci:
            return Hata{Hata::Tur::Yabanci, yol, 0};
        case AcilisGirdisiDurumu::Bizim:
            break;
    }
    if (::unlink(QFile::encodeName(yol).constData()) != 0 && errno != ENOENT) {
        return Hata{Hata::Tur::Silinemedi, yol, errno};
    }
    return std::nullopt;
}

}  // namespace vesk::platform
