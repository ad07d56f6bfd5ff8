// Feeds arbitrary bytes to the readers of the kernel's socket tables
// (/proc/net/tcp, tcp6, udp, udp6) and of descriptor link targets. Every
// input is read as each of the four tables; rows must come from lines of
// their own (a line reads the same alone as within the table) and keep the
// kind of table they came from. When long enough, the input also gives the
// addresses and ports of a row written as the kernel writes it, which must
// read back unchanged.
#include "vesk/platform/linux/baglanti_tablosu.h"
#include "vesk/platform/linux/dosya_okuma.h"

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace bt = vesk::platform::baglanti_tablosu;
using vesk::platform::Protokol;
using vesk::platform::TcpDurumu;
using vesk::platform::UcNokta;

#define GEREK(kosul)                    \
    do {                                \
        if (!(kosul)) __builtin_trap(); \
    } while (0)

namespace {

bool ayni(const bt::Satir& a, const bt::Satir& b) {
    return a.inode == b.inode && a.baglanti.protokol == b.baglanti.protokol && a.baglanti.yerel == b.baglanti.yerel &&
           a.baglanti.uzak == b.baglanti.uzak && a.baglanti.durum == b.baglanti.durum && !a.baglanti.pid &&
           !b.baglanti.pid;
}

void tabloyu_dene(std::string_view metin, Protokol protokol, bool v6) {
    const auto satirlar = bt::coz(metin, protokol, v6);
    std::size_t sira = 0;
    std::size_t bas = 0;
    while (bas < metin.size()) {
        auto son = metin.find('\n', bas);
        if (son == std::string_view::npos) son = metin.size();
        for (const auto& s : bt::coz(metin.substr(bas, son - bas), protokol, v6)) {
            GEREK(sira < satirlar.size() && ayni(s, satirlar[sira]));
            ++sira;
        }
        bas = son + 1;
    }
    GEREK(sira == satirlar.size());
    for (const auto& s : satirlar) {
        GEREK(s.baglanti.protokol == protokol);
        GEREK(s.baglanti.yerel && s.baglanti.yerel->adres.v6 == v6);
        if (s.baglanti.uzak) GEREK(s.baglanti.uzak->adres.v6 == v6);
        if (!v6) {
            for (std::size_t i = 4; i < 16; ++i) GEREK(s.baglanti.yerel->adres.bayt[i] == 0);
        }
        GEREK((protokol == Protokol::Udp) == (s.baglanti.durum == TcpDurumu::Yok));
    }
}

std::string uc_metni(const std::uint8_t* bayt, bool v6, std::uint16_t port) {
    std::string m;
    char parca[16];
    for (int kelime = 0; kelime < (v6 ? 4 : 1); ++kelime) {
        // The kernel prints each 32-bit word as this machine holds it.
        std::uint32_t deger = 0;
        std::memcpy(&deger, bayt + 4 * kelime, 4);
        std::snprintf(parca, sizeof parca, "%08" PRIX32, deger);
        m += parca;
    }
    std::snprintf(parca, sizeof parca, ":%04" PRIX16, port);
    return m + parca;
}

void yaziliyi_dene(const std::uint8_t* veri, bool v6) {
    const std::size_t boy = v6 ? 16 : 4;
    std::uint16_t yerel_port = 0, uzak_port = 0;
    std::memcpy(&yerel_port, veri + 2 * boy, 2);
    std::memcpy(&uzak_port, veri + 2 * boy + 2, 2);
    const unsigned durum = veri[2 * boy + 4];
    std::uint64_t inode = 0;
    std::memcpy(&inode, veri + 2 * boy + 5, 4);
    char kuyruk[160];
    std::snprintf(kuyruk, sizeof kuyruk, " %02X 00000000:00000000 00:00000000 00000000  1000        0 %" PRIu64
                                         " 1 0000000000000000 20 4 30 10 -1\n",
                  durum, inode);
    const std::string satir = "   7: " + uc_metni(veri, v6, yerel_port) + " " + uc_metni(veri + boy, v6, uzak_port) +
                              kuyruk;
    const std::string tablo =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n" + satir;
    const auto satirlar = bt::coz(tablo, Protokol::Tcp, v6);
    GEREK(satirlar.size() == 1);
    const auto& s = satirlar[0];
    GEREK(s.inode == inode && s.baglanti.durum == bt::tcp_durumu(durum));
    GEREK(s.baglanti.yerel && s.baglanti.yerel->port == yerel_port);
    GEREK(std::memcmp(s.baglanti.yerel->adres.bayt.data(), veri, boy) == 0);
    bool uzak_bos = uzak_port == 0;
    for (std::size_t i = 0; i < boy; ++i) uzak_bos = uzak_bos && veri[boy + i] == 0;
    GEREK(s.baglanti.uzak.has_value() == !uzak_bos);
    if (s.baglanti.uzak) {
        GEREK(s.baglanti.uzak->port == uzak_port);
        GEREK(std::memcmp(s.baglanti.uzak->adres.bayt.data(), veri + boy, boy) == 0);
    }
}

void bagi_dene(std::string_view hedef) {
    const auto inode = bt::soket_inode(hedef);
    if (inode) {
        GEREK(hedef.starts_with("socket:[") && hedef.ends_with("]"));
        for (std::size_t i = 8; i + 1 < hedef.size(); ++i) GEREK(hedef[i] >= '0' && hedef[i] <= '9');
    }
    const std::string_view yol = vesk::platform::linux_dosya::silinmis_ekini_at(hedef);
    GEREK(yol.data() == hedef.data());
    GEREK(yol == hedef || (!yol.empty() && std::string(yol) + " (deleted)" == hedef));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* veri, std::size_t boyut) {
    const std::string_view metin(reinterpret_cast<const char*>(veri), boyut);
    for (const bool v6 : {false, true}) {
        tabloyu_dene(metin, Protokol::Tcp, v6);
        tabloyu_dene(metin, Protokol::Udp, v6);
    }
    bagi_dene(metin);
    if (boyut >= 2 * 4 + 9) yaziliyi_dene(veri, false);
    if (boyut >= 2 * 16 + 9) yaziliyi_dene(veri, true);
    return 0;
}
