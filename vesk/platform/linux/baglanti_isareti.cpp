/*
 * Builds ctnetlink requests that change the mark of connection tracking entries and sends them
 * over one netlink socket. isaretle names a single TCP entry by its original tuple (addresses,
 * protocol, ports) and writes the masked mark. temizle first dumps the whole table, collecting
 * each entry whose mark has any mask bit set, then sends one update per collected entry with those
 * bits zeroed. Every request starts from istek, and isaret_ekle appends the mark and its mask.
 * Both methods share one socket, so the dump must end before the updates begin.
 */
#include "vesk/platform/linux/baglanti_isareti.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <linux/netfilter/nfnetlink.h>
#include <linux/netfilter/nfnetlink_conntrack.h>
#include <linux/netlink.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

namespace vesk::platform::baglanti_isareti {

namespace {

// The nfnetlink message type: the ctnetlink subsystem in the high byte, the operation in the low
// byte.
constexpr std::uint16_t ileti_turu(std::uint8_t islem) {
    return static_cast<std::uint16_t>(NFNL_SUBSYS_CTNETLINK << 8 | islem);
}

// Every ctnetlink request carries an nfgenmsg after the netlink header, naming the address family;
// the dump in temizle passes AF_UNSPEC so entries of both families come back.
netlink::Istek istek(std::uint8_t islem, std::uint16_t bayraklar, std::uint8_t aile) {
    netlink::Istek i(ileti_turu(islem), bayraklar);
    nfgenmsg g{};
    g.nfgen_family = aile;
    g.version = NFNETLINK_V0;
    i.baslik_ekle(&g, sizeof g);
    return i;
}

// Both values go big-endian, and the value is masked first, so bits of deger outside maske never
// reach the kernel: deger 0xFF000001 with maske 0x0F000000 is sent as 0x0F000000. The mask
// attribute limits the kernel's change to those bits.
void isaret_ekle(netlink::Istek& i, std::uint32_t deger, std::uint32_t maske) {
    const std::uint32_t d = htonl(deger & maske);
    const std::uint32_t m = htonl(maske);
    i.oznitelik(CTA_MARK, &d, sizeof d);
    i.oznitelik(CTA_MARK_MASK, &m, sizeof m);
}

// One entry of the table as a dump shows it, enough to name it again.
struct Girdi {
    // The family from the dump's nfgenmsg, reused in the update so it names the same kind of
    // entry.
    std::uint8_t aile = 0;
    // Kept with its attribute header, so ham_oznitelik can send it back byte for byte.
    std::vector<std::uint8_t> demet;  // CTA_TUPLE_ORIG, whole
    // The zone is part of what identifies an entry, so an update without it could name another
    // one.
    std::vector<std::uint8_t> bolge;  // CTA_ZONE, whole, when there is one
};

}  // namespace

// Soket's constructor throws std::system_error when the netfilter family is missing or not
// permitted; that becomes nullptr here.
std::unique_ptr<Isaretci> Isaretci::ac() {
    try {
        return std::unique_ptr<Isaretci>(new Isaretci(std::make_unique<netlink::Soket>(NETLINK_NETFILTER)));
    } catch (const std::system_error&) {
        return nullptr;
    }
}

int Isaretci::isaretle(const Baglanti& b, std::uint32_t deger, std::uint32_t maske) {
    // An update only: without NLM_F_CREATE an entry that is not there stays
    // absent.
    netlink::Istek i = istek(IPCTNL_MSG_CT_NEW, NLM_F_REQUEST | NLM_F_ACK, b.v6 ? AF_INET6 : AF_INET);
    // The tuple nests as CTA_TUPLE_ORIG holding CTA_TUPLE_IP and CTA_TUPLE_PROTO; each ic_ice_bas
    // is closed by ic_ice_bitir innermost first, so every outer length covers its children.
    const std::size_t demet = i.ic_ice_bas(CTA_TUPLE_ORIG);
    const std::size_t ip = i.ic_ice_bas(CTA_TUPLE_IP);
    // A v4 connection sends only the first four bytes of the 16-byte arrays.
    const std::size_t boy = b.v6 ? 16 : 4;
    i.oznitelik(b.v6 ? CTA_IP_V6_SRC : CTA_IP_V4_SRC, b.kaynak.data(), boy);
    i.oznitelik(b.v6 ? CTA_IP_V6_DST : CTA_IP_V4_DST, b.hedef.data(), boy);
    i.ic_ice_bitir(ip);
    const std::size_t ust = i.ic_ice_bas(CTA_TUPLE_PROTO);
    // The protocol is always TCP: Baglanti carries no protocol of its own.
    const std::uint8_t tcp = IPPROTO_TCP;
    const std::uint16_t kaynak_port = htons(b.kaynak_port);
    const std::uint16_t hedef_port = htons(b.hedef_port);
    i.oznitelik(CTA_PROTO_NUM, &tcp, sizeof tcp);
    i.oznitelik(CTA_PROTO_SRC_PORT, &kaynak_port, sizeof kaynak_port);
    i.oznitelik(CTA_PROTO_DST_PORT, &hedef_port, sizeof hedef_port);
    i.ic_ice_bitir(ust);
    i.ic_ice_bitir(demet);
    isaret_ekle(i, deger, maske);
    // 0 once the kernel acknowledges, else its negative errno.
    return soket_->konus(i);
}

int Isaretci::temizle(std::uint32_t maske) {
    // The whole table first, then the updates: the socket carries one
    // conversation at a time.
    std::vector<Girdi> isaretli;
    netlink::Istek dokum = istek(IPCTNL_MSG_CT_GET, NLM_F_REQUEST | NLM_F_DUMP, AF_UNSPEC);
    // The callback runs once per entry of the dump and only collects; sending from inside it would
    // break the conversation in progress.
    const int sonuc = soket_->konus(dokum, [&](const nlmsghdr&, netlink::Baytlar govde) {
        // A message too short for the nfgenmsg header is skipped.
        if (govde.size() < sizeof(nfgenmsg)) return;
        nfgenmsg g{};
        std::memcpy(&g, govde.data(), sizeof g);
        std::optional<std::uint32_t> isaret;
        Girdi girdi;
        girdi.aile = g.nfgen_family;
        // The attributes begin after the nfgenmsg, padded to four bytes.
        for (const auto& o : netlink::oznitelikler(govde.subspan(NLMSG_ALIGN(sizeof g)))) {
            // A mark of any other size is ignored, leaving the entry unmarked for this check.
            if (o.tur == CTA_MARK && o.veri.size() == 4) {
                std::uint32_t d = 0;
                std::memcpy(&d, o.veri.data(), 4);
                isaret = ntohl(d);
            } else if (o.tur == CTA_TUPLE_ORIG) {
                girdi.demet.assign(o.tamami.begin(), o.tamami.end());
            } else if (o.tur == CTA_ZONE) {
                girdi.bolge.assign(o.tamami.begin(), o.tamami.end());
            }
        }
        // Kept only with a mark, a set mask bit and a tuple to name it by: mark 0x01000005 under
        // maske 0x0F000000 is kept, 0x00000005 is not.
        if (isaret && (*isaret & maske) != 0 && !girdi.demet.empty()) isaretli.push_back(std::move(girdi));
    });
    // A failed dump returns its errno before any update is sent.
    if (sonuc < 0) return sonuc;
    int temizlenen = 0;
    for (const Girdi& g : isaretli) {
        netlink::Istek i = istek(IPCTNL_MSG_CT_NEW, NLM_F_REQUEST | NLM_F_ACK, g.aile);
        i.ham_oznitelik(g.demet);
        if (!g.bolge.empty()) i.ham_oznitelik(g.bolge);
        isaret_ekle(i, 0, maske);
        // An entry that ended meanwhile needs nothing more.
        if (soket_->konus(i) == 0) ++temizlenen;
    }
    // Only updates the kernel acknowledged are counted.
    return temizlenen;
}

}  // namespace vesk::platform::baglanti_isareti
