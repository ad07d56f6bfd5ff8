// The end signals on Linux: a self-pipe. The handler writes the signal's
// number as one byte into a pipe (write is one of the few calls a handler may
// make); a socket notifier on the catching thread reads the pipe from the
// event loop and makes the call there. Until the loop runs, the bytes wait in
// the pipe.
#include "vesk/platform/sinyaller.h"

#include "vesk/gunluk.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vesk::platform {

namespace {

constexpr int SINYALLER[] = {SIGTERM, SIGHUP, SIGINT};

QString sinyal_adi(int sinyal) {
    switch (sinyal) {
        case SIGTERM:
            return QStringLiteral("SIGTERM");
        case SIGHUP:
            return QStringLiteral("SIGHUP");
        case SIGINT:
            return QStringLiteral("SIGINT");
        default:
            return QStringLiteral("sinyal %1").arg(sinyal);
    }
}

// The pipe's write end for the handler; -1 while nothing is caught. Read
// inside the handler, so it must be lock-free.
std::atomic<int> yazma_ucu{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void isleyici(int sinyal) {
    const int eski_hata = errno;
    const int fd = yazma_ucu.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const auto bayt = static_cast<unsigned char>(sinyal);
        // The end is non-blocking: a full pipe already holds signals that
        // have not been read, and one more changes nothing.
        [[maybe_unused]] const ssize_t n = ::write(fd, &bayt, 1);
    }
    errno = eski_hata;
}

class LinuxSinyalYakalayici final : public SinyalYakalayici {
public:
    explicit LinuxSinyalYakalayici(std::function<void(const QString&)> geldi) : geldi_(std::move(geldi)) {}
    LinuxSinyalYakalayici(const LinuxSinyalYakalayici&) = delete;
    LinuxSinyalYakalayici& operator=(const LinuxSinyalYakalayici&) = delete;

    ~LinuxSinyalYakalayici() override {
        for (const auto& [sinyal, eski] : eskiler_) ::sigaction(sinyal, &eski, nullptr);
        if (uclar_[1] >= 0) yazma_ucu.store(-1);
        bildirici_.reset();
        for (const int fd : uclar_) {
            if (fd >= 0) ::close(fd);
        }
    }

    // False when the pipe or a handler cannot be set up; what was set up
    // goes back with the object.
    bool kur() {
        if (::pipe2(uclar_, O_CLOEXEC | O_NONBLOCK) != 0) {
            uclar_[0] = uclar_[1] = -1;
            return false;
        }
        int bos = -1;
        if (!yazma_ucu.compare_exchange_strong(bos, uclar_[1])) {
            // Another catcher lives: its handlers are the ones in place.
            ::close(uclar_[0]);
            ::close(uclar_[1]);
            uclar_[0] = uclar_[1] = -1;
            return false;
        }
        bildirici_ = std::make_unique<QSocketNotifier>(uclar_[0], QSocketNotifier::Read);
        QObject::connect(bildirici_.get(), &QSocketNotifier::activated, bildirici_.get(), [this] { oku(); });
        for (const int sinyal : SINYALLER) {
            struct sigaction eski {};
            if (::sigaction(sinyal, nullptr, &eski) != 0) return false;
            if (!(eski.sa_flags & SA_SIGINFO) && eski.sa_handler == SIG_IGN) continue;
            struct sigaction yeni {};
            yeni.sa_handler = isleyici;
            sigemptyset(&yeni.sa_mask);
            // Calls the signal interrupts on other threads go on by
            // themselves where the system allows it.
            yeni.sa_flags = SA_RESTART;
            if (::sigaction(sinyal, &yeni, nullptr) != 0) return false;
            eskiler_.emplace_back(sinyal, eski);
        }
        return true;
    }

private:
    void oku() {
        std::vector<int> gelenler;
        unsigned char tampon[64];
        for (;;) {
            const ssize_t n = ::read(uclar_[0], tampon, sizeof tampon);
            if (n > 0) {
                gelenler.insert(gelenler.end(), tampon, tampon + n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        for (const int sinyal : gelenler) {
            gunluk::korumali([&] { geldi_(sinyal_adi(sinyal)); });
        }
    }

    std::function<void(const QString&)> geldi_;
    int uclar_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> bildirici_;
    std::vector<std::pair<int, struct sigaction>> eskiler_;
};

}  // namespace

std::unique_ptr<SinyalYakalayici> sonlandirma_sinyallerini_yakala(std::function<void(const QString& sinyal)> geldi) {
    auto yakalayici = std::make_unique<LinuxSinyalYakalayici>(std::move(geldi));
    if (!yakalayici->kur()) return nullptr;
    return yakalayici;
}

}  // namespace vesk::platform
