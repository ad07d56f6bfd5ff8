/*
 * Builds netlink messages in a growing byte vector and exchanges them with the kernel. An Istek
 * starts with a zeroed nlmsghdr, takes the family header and attributes, each padded to four
 * bytes, and gets its length and sequence only in bitir. Soket::konus sends one finished request,
 * then receives datagrams and passes each to cevaplari_gez until an acknowledgment, an error or
 * the end of a dump arrives. oznitelikler walks the attribute blocks of answers. Each socket
 * numbers its own requests, so late answers to an earlier one are skipped.
 */
#include "vesk/platform/linux/netlink.h"

#include <linux/netlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace vesk::platform::netlink {

namespace {

// Rounds up to a multiple of four: 5 becomes 8, 8 stays 8.
constexpr std::size_t hizala(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

// One datagram of a dump holds at most a few pages of messages.
constexpr std::size_t TAMPON_BOYU = 1 << 16;

}  // namespace

// Type and flags are written now; length and sequence stay zero until bitir.
Istek::Istek(std::uint16_t tur, std::uint16_t bayraklar) : b_(sizeof(nlmsghdr), 0) {
    nlmsghdr h{};
    h.nlmsg_type = tur;
    h.nlmsg_flags = bayraklar;
    std::memcpy(b_.data(), &h, sizeof h);
}

void Istek::baslik_ekle(const void* baslik, std::size_t boy) {
    const auto* p = static_cast<const std::uint8_t*>(baslik);
    b_.insert(b_.end(), p, p + boy);
    b_.resize(hizala(b_.size()), 0);
}

void Istek::oznitelik(std::uint16_t tur, const void* veri, std::size_t boy) {
    nlattr a{};
    // nla_len counts header and payload but not padding: a 2-byte port gives 6, then the vector is
    // padded to 8.
    a.nla_len = static_cast<std::uint16_t>(NLA_HDRLEN + boy);
    a.nla_type = tur;
    const auto* h = reinterpret_cast<const std::uint8_t*>(&a);
    b_.insert(b_.end(), h, h + sizeof a);
    const auto* p = static_cast<const std::uint8_t*>(veri);
    b_.insert(b_.end(), p, p + boy);
    b_.resize(hizala(b_.size()), 0);
}

void Istek::ham_oznitelik(Baytlar oznitelik) {
    b_.insert(b_.end(), oznitelik.begin(), oznitelik.end());
    b_.resize(hizala(b_.size()), 0);
}

std::size_t Istek::ic_ice_bas(std::uint16_t tur) {
    const std::size_t yer = b_.size();
    // An empty nested header is written as a placeholder; its position lets ic_ice_bitir patch in
    // the length later.
    oznitelik(static_cast<std::uint16_t>(tur | NLA_F_NESTED), nullptr, 0);
    return yer;
}

void Istek::ic_ice_bitir(std::size_t yer) {
    // The length covers everything appended since, children included; nla_len is nlattr's first
    // field, so writing at yer replaces only it.
    const auto boy = static_cast<std::uint16_t>(b_.size() - yer);
    std::memcpy(b_.data() + yer, &boy, sizeof boy);
}

Baytlar Istek::bitir(std::uint32_t sira) {
    nlmsghdr h{};
    std::memcpy(&h, b_.data(), sizeof h);
    h.nlmsg_len = static_cast<std::uint32_t>(b_.size());
    h.nlmsg_seq = sira;
    std::memcpy(b_.data(), &h, sizeof h);
    // The span points into b_, so it is valid only while this Istek lives and is not changed.
    return b_;
}

std::vector<Oznitelik> oznitelikler(Baytlar blok) {
    std::vector<Oznitelik> sonuc;
    std::size_t i = 0;
    while (i + NLA_HDRLEN <= blok.size()) {
        nlattr a{};
        std::memcpy(&a, blok.data() + i, sizeof a);
        // Stops at a length shorter than a header or one running past the block; tamami covers the
        // unpadded bytes.
        if (a.nla_len < NLA_HDRLEN || i + a.nla_len > blok.size()) break;
        sonuc.push_back(Oznitelik{static_cast<std::uint16_t>(a.nla_type & NLA_TYPE_MASK),
                                  blok.subspan(i + NLA_HDRLEN, a.nla_len - NLA_HDRLEN), blok.subspan(i, a.nla_len)});
        i += hizala(a.nla_len);
    }
    return sonuc;
}

std::optional<int> cevaplari_gez(Baytlar alinan, std::uint32_t sira, const Islev& islev) {
    std::size_t i = 0;
    const std::size_t boy = alinan.size();
    while (i + sizeof(nlmsghdr) <= boy) {
        nlmsghdr h{};
        std::memcpy(&h, alinan.data() + i, sizeof h);
        // A header claiming less than itself or more than was received ends the walk, and the
        // messages after it are lost.
        if (h.nlmsg_len < sizeof h || i + h.nlmsg_len > boy) break;
        const Baytlar govde = alinan.subspan(i + NLMSG_HDRLEN, h.nlmsg_len - NLMSG_HDRLEN);
        i += NLMSG_ALIGN(h.nlmsg_len);
        // Left over from an earlier request that gave up waiting.
        if (h.nlmsg_seq != sira) continue;
        if (h.nlmsg_type == NLMSG_ERROR || h.nlmsg_type == NLMSG_DONE) {
            int hata = 0;
            if (govde.size() >= sizeof hata) std::memcpy(&hata, govde.data(), sizeof hata);
            // An error message's payload starts with the errno as a negative int, and an
            // acknowledgment is an error message carrying 0; a positive value is turned negative,
            // so callers always test for < 0.
            return hata > 0 ? -hata : hata;
        }
        if (islev) islev(h, govde);
    }
    return std::nullopt;
}

Soket::Soket(int protokol) : tampon_(TAMPON_BOYU) {
    fd_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, protokol);
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "netlink");
    // Three-second limits on sending and receiving; a receive that times out makes konus return
    // the negative errno of recv.
    const timeval sinir{3, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &sinir, sizeof sinir);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &sinir, sizeof sinir);
}

Soket::~Soket() { ::close(fd_); }

int Soket::konus(Istek& istek, const Islev& islev) {
    // Every request gets a fresh number, the first being 1.
    const std::uint32_t sira = ++sira_;
    const Baytlar ileti = istek.bitir(sira);
    sockaddr_nl cekirdek{};
    // A zero port id in sockaddr_nl addresses the kernel.
    cekirdek.nl_family = AF_NETLINK;
    for (;;) {
        const ssize_t n = ::sendto(fd_, ileti.data(), ileti.size(), 0, reinterpret_cast<const sockaddr*>(&cekirdek),
                                   sizeof cekirdek);
        if (n >= 0) break;
        if (errno != EINTR) return -errno;
    }
    for (;;) {
        const ssize_t n = ::recv(fd_, tampon_.data(), tampon_.size(), 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -errno;
        }
        const auto sonuc = cevaplari_gez(Baytlar(tampon_.data(), static_cast<std::size_t>(n)), sira, islev);
        // No verdict yet means more datagrams are due, as with a dump spread over several, so
        // receiving goes on.
        if (sonuc) return *sonuc;
    }
}

}  // namespace vesk::platform::netlink
