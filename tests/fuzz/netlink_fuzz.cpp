// Feeds arbitrary bytes to the readers of netlink answers, as one datagram
// from the kernel: the walk over its messages, the socket-diagnostics
// reading of each message, and the attribute walk (nested attributes
// included) that the connection-tracking dump relies on. The first four
// bytes are the sequence number of the request the datagram answers.
// Every piece a walk hands out must lie inside the bytes that came.
#include "vesk/platform/linux/netlink.h"
#include "vesk/platform/linux/soket_tanilama.h"

#include <linux/netfilter/nfnetlink.h>
#include <linux/netlink.h>
#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace nl = vesk::platform::netlink;
namespace bt = vesk::platform::baglanti_tablosu;
namespace stn = vesk::platform::soket_tanilama;
using vesk::platform::Protokol;
using vesk::platform::TcpDurumu;

#define GEREK(kosul)                    \
    do {                                \
        if (!(kosul)) __builtin_trap(); \
    } while (0)

namespace {

bool icinde(nl::Baytlar parca, nl::Baytlar butun) {
    return parca.data() >= butun.data() && parca.data() + parca.size() <= butun.data() + butun.size();
}

// The walk hands out each attribute in order, whole, inside the block; a
// nested one is walked in turn (each level is four bytes shorter, so the
// depth stays bounded by the input).
void oznitelikleri_gez(nl::Baytlar blok, int derinlik) {
    const std::uint8_t* sonraki = blok.data();
    for (const auto& o : nl::oznitelikler(blok)) {
        GEREK(icinde(o.tamami, blok) && icinde(o.veri, o.tamami));
        GEREK(o.tamami.data() >= sonraki && o.tamami.size() >= NLA_HDRLEN);
        GEREK(o.veri.data() == o.tamami.data() + NLA_HDRLEN && o.veri.size() + NLA_HDRLEN == o.tamami.size());
        GEREK((o.tur & ~NLA_TYPE_MASK) == 0);
        sonraki = o.tamami.data() + o.tamami.size();
        if (derinlik < 16) oznitelikleri_gez(o.veri, derinlik + 1);
    }
}

void satiri_denetle(const bt::Satir& s, Protokol protokol) {
    GEREK(s.baglanti.protokol == protokol && s.baglanti.yerel && !s.baglanti.pid);
    GEREK((protokol == Protokol::Udp) == (s.baglanti.durum == TcpDurumu::Yok));
    if (s.baglanti.uzak) GEREK(s.baglanti.uzak->adres.v6 == s.baglanti.yerel->adres.v6);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* veri, std::size_t boyut) {
    if (boyut < 4) return 0;
    std::uint32_t sira = 0;
    std::memcpy(&sira, veri, 4);
    const nl::Baytlar alinan(veri + 4, boyut - 4);

    std::size_t ileti_sayisi = 0;
    const auto sonuc = nl::cevaplari_gez(alinan, sira, [&](const nlmsghdr& baslik, nl::Baytlar govde) {
        ++ileti_sayisi;
        GEREK(baslik.nlmsg_seq == sira && baslik.nlmsg_type != NLMSG_ERROR && baslik.nlmsg_type != NLMSG_DONE);
        GEREK(icinde(govde, alinan) && govde.size() + NLMSG_HDRLEN == baslik.nlmsg_len);
        for (const int protokol : {IPPROTO_TCP, IPPROTO_UDP}) {
            if (const auto s = stn::cevap_satiri(baslik, govde, protokol)) {
                satiri_denetle(*s, protokol == IPPROTO_UDP ? Protokol::Udp : Protokol::Tcp);
            }
        }
        // As the connection-tracking dump reads its entries.
        if (govde.size() >= sizeof(nfgenmsg)) oznitelikleri_gez(govde.subspan(NLMSG_ALIGN(sizeof(nfgenmsg))), 0);
    });
    if (sonuc) GEREK(*sonuc <= 0);
    GEREK(ileti_sayisi <= alinan.size() / NLMSG_HDRLEN);
    oznitelikleri_gez(alinan, 0);
    return 0;
}
