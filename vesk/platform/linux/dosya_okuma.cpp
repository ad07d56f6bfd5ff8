#include "vesk/platform/linux/dosya_okuma.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vesk::platform::linux_dosya {

std::optional<std::string> dosya_oku(const std::string& yol) {
    const int fd = ::open(yol.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string icerik;
    char tampon[16384];
    for (;;) {
        const ssize_t n = ::read(fd, tampon, sizeof tampon);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int kod = errno;
            ::close(fd);
            errno = kod;
            return std::nullopt;
        }
        if (n == 0) break;
        icerik.append(tampon, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return icerik;
}

}  // namespace vesk::platform::linux_dosya
