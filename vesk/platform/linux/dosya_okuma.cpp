/*
 * Thin wrappers over open, read and readlink that return a whole content or nothing. Reads
 * interrupted by a signal are retried, and the descriptor is closed on every path.
 */
#include "vesk/platform/linux/dosya_okuma.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string_view>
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
            // close may change errno, so the read's error is saved and restored for the caller.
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

std::optional<std::string> bag_oku(const std::string& yol) {
    char tampon[PATH_MAX];
    const ssize_t n = ::readlink(yol.c_str(), tampon, sizeof tampon);
    // readlink does not say whether it cut the target short, so a target that fills the whole
    // buffer is treated as a failure.
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof tampon) return std::nullopt;
    return std::string(tampon, static_cast<std::size_t>(n));
}

std::string_view silinmis_ekini_at(std::string_view hedef) {
    constexpr std::string_view SILINMIS = " (deleted)";
    // Strips only when something precedes the suffix, so a target that is just " (deleted)" stays
    // as it is.
    if (hedef.size() > SILINMIS.size() && hedef.ends_with(SILINMIS)) hedef.remove_suffix(SILINMIS.size());
    return hedef;
}

std::optional<std::string> yurutulebilir_bagi_oku(const std::string& bag) {
    const auto yol = bag_oku(bag);
    if (!yol) return std::nullopt;
    return std::string(silinmis_ekini_at(*yol));
}

}  // namespace vesk::platform::linux_dosya
