// Conversations with the kernel over netlink, shared by the Linux backend's
// users of it (connection tracking marks, socket diagnostics): building a
// request with nested attributes, sending it and walking the answers, every
// length checked against the bytes that came.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

struct nlmsghdr;

namespace vesk::platform::netlink {

using Baytlar = std::span<const std::uint8_t>;

// One request: the netlink header, the header of its family, then
// attributes, each padded to four bytes as netlink wants.
class Istek {
public:
    Istek(std::uint16_t tur, std::uint16_t bayraklar);

    // The family's own header, straight after the netlink header; once,
    // before any attribute.
    void baslik_ekle(const void* baslik, std::size_t boy);
    void oznitelik(std::uint16_t tur, const void* veri, std::size_t boy);
    void oznitelik(std::uint16_t tur, Baytlar veri) { oznitelik(tur, veri.data(), veri.size()); }
    // A whole attribute as it came from the kernel, header included.
    void ham_oznitelik(Baytlar oznitelik);
    // Opens a nested attribute; its contents follow until ic_ice_bitir with
    // the returned place.
    std::size_t ic_ice_bas(std::uint16_t tur);
    void ic_ice_bitir(std::size_t yer);

    // The finished message with this sequence number.
    Baytlar bitir(std::uint32_t sira);

private:
    std::vector<std::uint8_t> b_;
};

// The attribute headers of a block of attributes, in order: its type (flag
// bits removed), its payload, and the whole attribute with its header. The
// walk stops at the first attribute that does not fit.
struct Oznitelik {
    std::uint16_t tur = 0;
    Baytlar veri;
    Baytlar tamami;
};
std::vector<Oznitelik> oznitelikler(Baytlar blok);

using Islev = std::function<void(const nlmsghdr& baslik, Baytlar govde)>;

// One datagram of answers to request sira: hands every message that is
// neither an acknowledgment nor the end of a dump to islev, skipping those of
// other requests, and stops at the first message that does not fit. The
// kernel's verdict (0 or a negative errno) once the end or an error came;
// none while more datagrams are due.
std::optional<int> cevaplari_gez(Baytlar alinan, std::uint32_t sira, const Islev& islev);

// A netlink socket of one protocol family. Answers are awaited at most a few
// seconds: the kernel answers at once, so a longer wait means it never will.
class Soket {
public:
    // std::system_error when the socket cannot be made (the family is not
    // in this kernel, or the rights are missing).
    explicit Soket(int protokol);
    ~Soket();
    Soket(const Soket&) = delete;
    Soket& operator=(const Soket&) = delete;

    // Sends the request and hands every answer message that is neither an
    // acknowledgment nor the end of a dump to islev: its header and the
    // bytes after it. Returns 0 when the kernel finished without error,
    // else the error as a negative errno (also a failing send or receive).
    // The request must ask for an acknowledgment or a dump, or no end comes.
    using Islev = netlink::Islev;
    int konus(Istek& istek, const Islev& islev = {});

private:
    int fd_ = -1;
    std::uint32_t sira_ = 0;
    std::vector<std::uint8_t> tampon_;
};

}  // namespace vesk::platform::netlink
