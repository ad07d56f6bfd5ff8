// A file descriptor that closes itself, and a write that does not stop short.
#pragma once

#include <cerrno>
#include <string_view>
#include <unistd.h>

namespace vesk::platform::linux_dosya {

class Tanimlayici {
public:
    explicit Tanimlayici(int fd) : fd_(fd) {}
    ~Tanimlayici() {
        if (fd_ >= 0) ::close(fd_);
    }
    Tanimlayici(const Tanimlayici&) = delete;
    Tanimlayici& operator=(const Tanimlayici&) = delete;
    int fd() const { return fd_; }
    // Hands the descriptor over, so that its close can be checked.
    int birak() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Writes all of it, going on after a signal; false with errno set otherwise.
inline bool tamamini_yaz(int fd, std::string_view veri) {
    while (!veri.empty()) {
        const ssize_t n = ::write(fd, veri.data(), veri.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        veri.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace vesk::platform::linux_dosya
