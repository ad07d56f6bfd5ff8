/*
 * Parses the text of the kernel's socket tables into rows of local end, remote end, state and
 * inode. coz splits each line into whitespace fields, reads both endpoints with uc_nokta_oku, the
 * state as hex and the inode as decimal, and drops any line whose fields do not all parse.
 * tcp_durumu maps the kernel's state numbers, and soket_inode reads an inode from a descriptor
 * link target. Every function works on views of the caller's text and keeps no state.
 */
#include "vesk/platform/linux/baglanti_tablosu.h"

#include <charconv>
#include <cstring>

namespace vesk::platform::baglanti_tablosu {

namespace {

// Succeeds only when the whole text is hex digits that fit in T: "0050" gives 80, while "00G0", a
// leading sign or a value too large for T fail, because from_chars must consume everything without
// error.
template <typename T>
bool onaltilik_oku(std::string_view metin, T& deger) {
    if (metin.empty()) return false;
    const auto* son = metin.data() + metin.size();
    const auto sonuc = std::from_chars(metin.data(), son, deger, 16);
    return sonuc.ec == std::errc() && sonuc.ptr == son;
}

// "0100007F:0050" or a 32-digit v6 address, a colon and the port.
std::optional<UcNokta> uc_nokta_oku(std::string_view alan, bool v6) {
    const auto iki_nokta = alan.find(':');
    if (iki_nokta == std::string_view::npos) return std::nullopt;
    const auto adres_metni = alan.substr(0, iki_nokta);
    const auto port_metni = alan.substr(iki_nokta + 1);
    // Fixed widths: 8 address digits for v4, 32 for v6, and always 4 for the port; any other width
    // is rejected.
    if (adres_metni.size() != (v6 ? 32u : 8u) || port_metni.size() != 4) return std::nullopt;

    UcNokta uc;
    uc.adres.v6 = v6;
    // One 32-bit word per 8 digits, one for v4 and four for v6. On a little-endian machine
    // "0100007F" reads as 0x7F000001 and lands as bytes 7F 00 00 01, which is 127.0.0.1.
    for (std::size_t kelime = 0; kelime < adres_metni.size() / 8; ++kelime) {
        std::uint32_t deger = 0;
        if (!onaltilik_oku(adres_metni.substr(kelime * 8, 8), deger)) return std::nullopt;
        // The word holds the address bytes in memory order of this machine.
        std::memcpy(uc.adres.bayt.data() + kelime * 4, &deger, 4);
    }
    // The port is hex too, but as a plain number: "0050" is port 80.
    if (!onaltilik_oku(port_metni, uc.port)) return std::nullopt;
    return uc;
}

// Empty only when both address and port are zero; a zero address with a non-zero port still counts
// as a remote end.
bool bos_mu(const UcNokta& uc) {
    if (uc.port != 0) return false;
    for (auto b : uc.adres.bayt) {
        if (b != 0) return false;
    }
    return true;
}


// Runs of spaces and tabs count as one separator, and no empty field is produced: "  0: a\t b"
// gives "0:", "a", "b".
std::vector<std::string_view> alanlar(std::string_view satir) {
    std::vector<std::string_view> sonuc;
    std::size_t i = 0;
    while (i < satir.size()) {
        while (i < satir.size() && (satir[i] == ' ' || satir[i] == '\t')) ++i;
        const std::size_t bas = i;
        while (i < satir.size() && satir[i] != ' ' && satir[i] != '\t') ++i;
        if (i > bas) sonuc.push_back(satir.substr(bas, i - bas));
    }
    return sonuc;
}

}  // namespace

// 0x0C maps to SynAlindi like 0x03, and any number outside 0x01 to 0x0C falls to Kapali.
TcpDurumu tcp_durumu(unsigned kod) {
    switch (kod) {
        case 0x01: return TcpDurumu::Kurulu;
        case 0x02: return TcpDurumu::SynGonderildi;
        case 0x03: return TcpDurumu::SynAlindi;
        case 0x04: return TcpDurumu::FinBekleme1;
        case 0x05: return TcpDurumu::FinBekleme2;
        case 0x06: return TcpDurumu::ZamanBekleme;
        case 0x07: return TcpDurumu::Kapali;
        case 0x08: return TcpDurumu::KapanisBekleme;
        case 0x09: return TcpDurumu::SonAck;
        case 0x0A: return TcpDurumu::Dinliyor;
        case 0x0B: return TcpDurumu::Kapaniyor;
        case 0x0C: return TcpDurumu::SynAlindi;  // a request socket before accept
        default: return TcpDurumu::Kapali;
    }
}

// A last line without a newline is still parsed, and an empty line yields no fields and is
// skipped.
std::vector<Satir> coz(std::string_view metin, Protokol protokol, bool v6) {
    std::vector<Satir> sonuc;
    std::size_t bas = 0;
    while (bas < metin.size()) {
        auto son = metin.find('\n', bas);
        if (son == std::string_view::npos) son = metin.size();
        const auto satir = metin.substr(bas, son - bas);
        bas = son + 1;

        // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ...
        const auto a = alanlar(satir);
        // The header line fails here, since its first field "sl" has no trailing colon; a row
        // needs at least ten fields to reach the inode.
        if (a.size() < 10 || a[0].empty() || a[0].back() != ':') continue;
        const auto yerel = uc_nokta_oku(a[1], v6);
        const auto uzak = uc_nokta_oku(a[2], v6);
        unsigned durum = 0;
        std::uint64_t inode = 0;
        // The state is hex: "0A" is 10, a listening socket.
        if (!yerel || !uzak || !onaltilik_oku(a[3], durum)) continue;
        const auto inode_son = a[9].data() + a[9].size();
        // The inode is decimal and must fill its whole field.
        const auto okunan = std::from_chars(a[9].data(), inode_son, inode, 10);
        if (okunan.ec != std::errc() || okunan.ptr != inode_son) continue;

        Satir s;
        s.baglanti.protokol = protokol;
        s.baglanti.yerel = *yerel;
        // A listening or unconnected socket has no remote end: all zeros.
        if (!bos_mu(*uzak)) s.baglanti.uzak = *uzak;
        // UDP rows get Yok whatever their state field says.
        s.baglanti.durum = protokol == Protokol::Tcp ? tcp_durumu(durum) : TcpDurumu::Yok;
        s.inode = inode;
        sonuc.push_back(s);
    }
    return sonuc;
}

std::optional<std::uint64_t> soket_inode(std::string_view hedef) {
    constexpr std::string_view ON = "socket:[";
    // The prefix, the closing bracket and at least one character between them are required, so
    // "socket:[]" is refused.
    if (hedef.size() <= ON.size() + 1 || hedef.substr(0, ON.size()) != ON || hedef.back() != ']') {
        return std::nullopt;
    }
    const auto sayi = hedef.substr(ON.size(), hedef.size() - ON.size() - 1);
    std::uint64_t inode = 0;
    const auto son = sayi.data() + sayi.size();
    const auto okunan = std::from_chars(sayi.data(), son, inode, 10);
    if (okunan.ec != std::errc() || okunan.ptr != son) return std::nullopt;
    return inode;
}

}  // namespace vesk::platform::baglanti_tablosu
