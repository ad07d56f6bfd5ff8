/*
 * Turns netlink socket-diagnostics answers into baglanti_tablosu rows and asks the kernel for
 * them. Okuyucu::oku dumps the TCP sockets in the asked states and every UDP socket, IPv4 and
 * IPv6, through dok, which passes each reply message to cevap_satiri and then satir. tcp_inode
 * asks for a single socket by its four values instead. Between readings an Okuyucu keeps whether
 * the kernel still takes the older one-pass TCP request and how many rows the last reading gave.
 */
#include "vesk/platform/linux/soket_tanilama.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace vesk::platform::soket_tanilama {

namespace {

// The kernel's TCP state numbers (include/net/tcp_states.h).
enum : unsigned {
    KURULU = 1,
    SYN_GONDERILDI = 2,
    SYN_ALINDI = 3,
    FIN_BEKLEME1 = 4,
    FIN_BEKLEME2 = 5,
    KAPANIS_BEKLEME = 8,
    SON_ACK = 9,
    KAPANIYOR = 11,
};

// Copies 16 address bytes for IPv6 and 4 for IPv4, and turns only the port into host order: the
// bytes 0x01 0xBB give 443.
UcNokta uc_nokta(const __be32 (&adres)[4], __be16 port, bool v6) {
    UcNokta u;
    u.adres.v6 = v6;
    // Both come in network order, as the rows keep them.
    std::memcpy(u.adres.bayt.data(), adres, v6 ? 16 : 4);
    u.port = ntohs(port);
    return u;
}

// True only when the port and every address byte are 0; satir then leaves the remote end unset
// instead of storing an all-zero peer.
bool bos_mu(const UcNokta& u) {
    if (u.port != 0) return false;
    for (const auto b : u.adres.bayt) {
        if (b != 0) return false;
    }
    return true;
}

}  // namespace

// State number s sets bit s, the mask form idiag_states takes: bits 1–5, 8, 9 and 11 give 0xB3E.
std::uint32_t akis_durumlari() {
    std::uint32_t d = 0;
    for (const unsigned s : {KURULU, SYN_GONDERILDI, SYN_ALINDI, FIN_BEKLEME1, FIN_BEKLEME2, KAPANIS_BEKLEME, SON_ACK,
                             KAPANIYOR}) {
        d |= 1u << s;
    }
    return d;
}

// The message does not carry its protocol, so the caller's protokol decides it; any value but
// IPPROTO_UDP counts as TCP, and UDP rows get TcpDurumu::Yok.
baglanti_tablosu::Satir satir(const inet_diag_msg& ileti, int protokol) {
    const bool v6 = ileti.idiag_family == AF_INET6;
    baglanti_tablosu::Satir s;
    s.baglanti.protokol = protokol == IPPROTO_UDP ? Protokol::Udp : Protokol::Tcp;
    s.baglanti.yerel = uc_nokta(ileti.id.idiag_src, ileti.id.idiag_sport, v6);
    const UcNokta uzak = uc_nokta(ileti.id.idiag_dst, ileti.id.idiag_dport, v6);
    if (!bos_mu(uzak)) s.baglanti.uzak = uzak;
    s.baglanti.durum =
        s.baglanti.protokol == Protokol::Tcp ? baglanti_tablosu::tcp_durumu(ileti.idiag_state) : TcpDurumu::Yok;
    s.inode = ileti.idiag_inode;
    return s;
}

// Both the newer and the older request's answer type are accepted; the body is copied into a local
// struct, so its alignment in the buffer does not matter.
std::optional<baglanti_tablosu::Satir> cevap_satiri(const nlmsghdr& baslik, netlink::Baytlar govde, int protokol) {
    if ((baslik.nlmsg_type != SOCK_DIAG_BY_FAMILY && baslik.nlmsg_type != TCPDIAG_GETSOCK) ||
        govde.size() < sizeof(inet_diag_msg)) {
        return std::nullopt;
    }
    inet_diag_msg ileti{};
    std::memcpy(&ileti, govde.data(), sizeof ileti);
    return satir(ileti, protokol);
}

std::unique_ptr<Okuyucu> Okuyucu::ac() {
    try {
        return std::unique_ptr<Okuyucu>(new Okuyucu(std::make_unique<netlink::Soket>(NETLINK_SOCK_DIAG)));
    } catch (const std::system_error&) {
        return nullptr;
    }
}

// Returns soket_->konus's result, which callers read as 0 or a negative errno; messages that make
// no row are skipped.
int Okuyucu::dok(netlink::Istek& istek, std::uint8_t protokol, std::vector<baglanti_tablosu::Satir>& satirlar) {
    return soket_->konus(istek, [&](const nlmsghdr& baslik, netlink::Baytlar govde) {
        if (auto s = cevap_satiri(baslik, govde, protokol)) satirlar.push_back(*s);
    });
}

void Okuyucu::aileden_dok(std::uint8_t aile, std::uint8_t protokol, std::uint32_t durumlar,
                          std::vector<baglanti_tablosu::Satir>& satirlar) {
    netlink::Istek istek(SOCK_DIAG_BY_FAMILY, NLM_F_REQUEST | NLM_F_DUMP);
    inet_diag_req_v2 r{};
    r.sdiag_family = aile;
    r.sdiag_protocol = protokol;
    r.idiag_states = durumlar;
    istek.baslik_ekle(&r, sizeof r);
    const int sonuc = dok(istek, protokol, satirlar);
    // A kernel without IPv6 has nothing to say about it.
    if (sonuc == -ENOENT && aile == AF_INET6) return;
    // Any other failure, for either family, ends the whole reading.
    if (sonuc < 0) throw std::system_error(-sonuc, std::generic_category(), "sock_diag");
}

bool Okuyucu::tcp_tek_seferde(std::uint32_t durumlar, std::vector<baglanti_tablosu::Satir>& satirlar) {
    netlink::Istek istek(TCPDIAG_GETSOCK, NLM_F_REQUEST | NLM_F_DUMP);
    inet_diag_req r{};
    r.idiag_family = AF_INET;
    r.idiag_states = durumlar;
    istek.baslik_ekle(&r, sizeof r);
    // Rows appended by a dump that then fails are cut back, so the per-family fallback does not
    // list them twice.
    const std::size_t once = satirlar.size();
    if (dok(istek, IPPROTO_TCP, satirlar) == 0) return true;
    satirlar.resize(once);
    return false;
}

std::vector<baglanti_tablosu::Satir> Okuyucu::oku(std::uint32_t tcp_durumlari) {
    std::vector<baglanti_tablosu::Satir> satirlar;
    // Sized from the last reading: 400 rows last time reserve 400 + 100 + 16 = 516.
    satirlar.reserve(son_boy_ + son_boy_ / 4 + 16);
    // The TCP table is one hash of every connection of the machine, v4 and
    // v6 together, and walking it costs the same however few connections it
    // holds; the older request walks it once for both families, the newer
    // one once per family. The older one is tried first.
    if (!tek_seferde_ || !tcp_tek_seferde(tcp_durumlari, satirlar)) {
        // Once refused, the older request is never tried again on this reader.
        tek_seferde_ = false;
        for (const std::uint8_t aile : {AF_INET, AF_INET6}) aileden_dok(aile, IPPROTO_TCP, tcp_durumlari, satirlar);
    }
    // UDP gets no state filter: ~0u asks for every state bit.
    for (const std::uint8_t aile : {AF_INET, AF_INET6}) aileden_dok(aile, IPPROTO_UDP, ~0u, satirlar);
    son_boy_ = satirlar.size();
    return satirlar;
}

std::optional<std::uint64_t> Okuyucu::tcp_inode(const UcNokta& yerel, const UcNokta& uzak) {
    const bool v6 = yerel.adres.v6;
    inet_diag_req_v2 r{};
    // yerel's family decides the request for both ends.
    r.sdiag_family = v6 ? AF_INET6 : AF_INET;
    r.sdiag_protocol = IPPROTO_TCP;
    r.idiag_states = ~0u;
    r.id.idiag_sport = htons(yerel.port);
    r.id.idiag_dport = htons(uzak.port);
    std::memcpy(r.id.idiag_src, yerel.adres.bayt.data(), v6 ? 16 : 4);
    std::memcpy(r.id.idiag_dst, uzak.adres.bayt.data(), v6 ? 16 : 4);
    // With no cookie the kernel finds the socket by addresses and ports alone.
    r.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    r.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    // Not a dump: the kernel answers with that one socket, or with an error.
    netlink::Istek istek(SOCK_DIAG_BY_FAMILY, NLM_F_REQUEST | NLM_F_ACK);
    istek.baslik_ekle(&r, sizeof r);
    std::vector<baglanti_tablosu::Satir> satirlar;
    const int sonuc = dok(istek, IPPROTO_TCP, satirlar);
    // ENOENT is the kernel's answer for no such socket, not a failure.
    if (sonuc == -ENOENT) return std::nullopt;
    if (sonuc < 0) throw std::system_error(-sonuc, std::generic_category(), "sock_diag");
    // A row with inode 0 names no socket that a descriptor could be matched to.
    if (satirlar.empty() || satirlar.front().inode == 0) return std::nullopt;
    return satirlar.front().inode;
}

}  // namespace vesk::platform::soket_tanilama
