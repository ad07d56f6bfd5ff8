#include "vesk/platform/tek_ornek.h"

#include "vesk/ayarlar.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace vesk::platform {

namespace {

class DosyaKilidi final : public TekOrnekKilidi {
public:
    explicit DosyaKilidi(int fd) : fd_(fd) {}
    ~DosyaKilidi() override {
        if (fd_ >= 0) ::close(fd_);
    }
    DosyaKilidi(const DosyaKilidi&) = delete;
    DosyaKilidi& operator=(const DosyaKilidi&) = delete;
    bool tutuluyor_mu() const override { return fd_ >= 0; }

private:
    int fd_;
};

QByteArray kilit_yolu(const QString& ad) {
    return QFile::encodeName(ayarlar::VERI_DIZINI() + u'/' + ad + QStringLiteral(".kilit"));
}

// The whole file, as a record lock asks for it.
struct flock butun_dosya(short tur) {
    struct flock alan {};
    alan.l_type = tur;
    alan.l_whence = SEEK_SET;
    alan.l_start = 0;
    alan.l_len = 0;
    return alan;
}

}  // namespace

std::unique_ptr<TekOrnekKilidi> tek_ornek_kilidi_al(const QString& ad) {
    try {
        ayarlar::veri_dizinini_hazirla();
    } catch (...) {
        return std::make_unique<DosyaKilidi>(-1);
    }
    const QByteArray yol = kilit_yolu(ad);
    // Close-on-exec: the watcher and every other child must not carry the
    // lock on after this process has ended, or the program they restart
    // would take itself for a second copy.
    const int fd = ::open(yol.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::make_unique<DosyaKilidi>(-1);
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        const int hata = errno;
        ::close(fd);
        if (hata == EWOULDBLOCK) return nullptr;
        return std::make_unique<DosyaKilidi>(-1);
    }
    // A record lock beside the flock, which alone cannot name its holder:
    // the system reports the holder of a record lock to anyone who asks, so
    // the watcher learns which copy runs without a file that could go stale.
    // Only the flock decides who holds the lock; a failure here just leaves
    // the holder unnamed.
    struct flock alan = butun_dosya(F_WRLCK);
    ::fcntl(fd, F_SETLK, &alan);
    return std::make_unique<DosyaKilidi>(fd);
}

std::optional<Pid> kilit_sahibi(const QString& ad) {
    // No lock is taken here, only asked about: a copy starting this very
    // moment must never find the lock held by the one asking.
    const int fd = ::open(kilit_yolu(ad).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct flock alan = butun_dosya(F_WRLCK);
    const int r = ::fcntl(fd, F_GETLK, &alan);
    ::close(fd);
    // A holder in another process-id space is reported as 0.
    if (r != 0 || alan.l_type == F_UNLCK || alan.l_pid <= 0) return std::nullopt;
    return Pid{alan.l_pid};
}

QString kullanici_adi() {
    const uid_t uid = ::geteuid();
    long boyut = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    if (boyut <= 0) boyut = 16384;
    std::vector<char> tampon(static_cast<std::size_t>(boyut));
    passwd kayit{};
    passwd* sonuc = nullptr;
    if (::getpwuid_r(uid, &kayit, tampon.data(), tampon.size(), &sonuc) == 0 && sonuc != nullptr &&
        sonuc->pw_name != nullptr) {
        const QString ad = QFile::decodeName(sonuc->pw_name);
        if (!ad.isEmpty() && !ad.contains(u'/')) return ad;
    }
    return QString::number(uid);
}

}  // namespace vesk::platform
