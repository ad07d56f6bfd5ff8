/*
 * Tests the packet code of vesk::site_engelleyici: checksums, the IPv4/IPv6 header reader, reading
 * the server name from a ClientHello, reading the DNS question type, building a reset from the
 * server, and collecting a ClientHello from a stream. Helpers in anonymous namespaces build each
 * packet byte by byte. tcp_bolumu and udp_bolumu make the upper-layer bytes with a zero checksum.
 * ipv4_paketi and ipv6_paketi wrap those bytes and then fill in the checksums through
 * ust_katman_toplami, which expects the IP header to start at byte 0. Most tests are tables of
 * named cases run under SCOPED_TRACE, so a failure names the case that broke.
 */
#include "vesk/paket.h"
#include "destek/paket_uretici.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The packet descriptions below name only the fields a case changes; g++ 12
// warns about the members a designated initializer leaves to their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace se = vesk::site_engelleyici;
using Bayt = std::vector<std::uint8_t>;

namespace {

// --- Building packets ------------------------------------------------------------
// The tests build their packets byte by byte and check them with a checksum
// routine of their own, so a fault shared with the code under test cannot hide.

void ekle16(Bayt& b, std::uint32_t d) {
    // Writes the low 16 bits big-endian and drops any higher bits; for example 0x12345 appends
    // 0x23, 0x45.
    b.push_back(static_cast<std::uint8_t>(d >> 8));
    b.push_back(static_cast<std::uint8_t>(d));
}

void ekle32(Bayt& b, std::uint32_t d) {
    // Writes the high half first, so the whole 32-bit value lands in network byte order.
    ekle16(b, d >> 16);
    ekle16(b, d & 0xFFFF);
}

// The left operand is taken by value, so the copy is extended and returned and neither argument
// changes; this lets packets be built with chains such as header + options + payload.
Bayt operator+(Bayt a, const Bayt& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Filler bytes whose value does not matter to the case; 0xAB is the default so that payload bytes
// are not zero.
Bayt dolgu(std::size_t n, std::uint8_t deger = 0xAB) { return Bayt(n, deger); }

// Reads a big-endian word at i; at() throws if i + 1 is past the end, so a bad offset fails the
// test instead of reading garbage.
std::uint16_t al16(const Bayt& b, std::size_t i) { return static_cast<std::uint16_t>(b.at(i) << 8 | b.at(i + 1)); }

// Plain word-by-word one's-complement sum, folded.
std::uint32_t kelime_toplami(const Bayt& b, std::size_t bas, std::size_t uzunluk, std::uint32_t toplam = 0) {
    // Bytes at even distances from bas are high halves of words, so an odd length leaves the last
    // byte as a high half. The optional starting total lets a pseudo-header sum be carried into
    // the segment sum. The result is folded but not complemented: 0xFFFF means the range checks
    // out.
    for (std::size_t i = 0; i < uzunluk; ++i) {
        const std::uint32_t bayt = b.at(bas + i);
        toplam += (i % 2 == 0) ? bayt << 8 : bayt;
    }
    while (toplam > 0xFFFF) toplam = (toplam & 0xFFFF) + (toplam >> 16);
    return toplam;
}

// Client and server addresses from the documentation ranges; the IPv4 reset test expects them
// swapped, and the IPv6 reset tests do the same.
const Bayt V4_ISTEMCI = {192, 0, 2, 10};
const Bayt V4_SUNUCU = {198, 51, 100, 20};
const Bayt V6_ISTEMCI = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0a};
const Bayt V6_SUNUCU = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x14};

// Fields are in host order and tcp_bolumu writes them big-endian; the defaults describe a client
// segment to port 443 with ACK and PSH set.
struct Tcp {
    std::uint16_t kaynak_port = 51000;
    std::uint16_t hedef_port = 443;
    std::uint32_t seq = 1000;
    std::uint32_t ack = 2000;
    std::uint16_t bayraklar = se::TCP_ACK | se::TCP_PSH;
    Bayt secenekler;
    Bayt yuk;
    std::uint16_t pencere = 0xFAF0;
    std::uint16_t acil = 0;
};

Bayt tcp_bolumu(const Tcp& t) {
    Bayt b;
    ekle16(b, t.kaynak_port);
    ekle16(b, t.hedef_port);
    ekle32(b, t.seq);
    ekle32(b, t.ack);
    // The data offset counts 32-bit words, so the options must be a multiple of 4 bytes long;
    // otherwise the division truncates and the header length it declares is wrong.
    const std::size_t uzunluk = 20 + t.secenekler.size();
    // The data offset goes in the high nibble of byte 12 and bit 8 of bayraklar goes in its lowest
    // bit; with 12 bytes of options, 32 / 4 = 8 gives 0x80 before the flag bit.
    b.push_back(static_cast<std::uint8_t>((uzunluk / 4) << 4 | (t.bayraklar >> 8 & 1)));
    b.push_back(static_cast<std::uint8_t>(t.bayraklar & 0xFF));
    ekle16(b, t.pencere);
    // The checksum is left zero here; ust_katman_toplami fills it in once the IP header exists,
    // because the pseudo-header needs the addresses.
    ekle16(b, 0);
    ekle16(b, t.acil);
    return b + t.secenekler + t.yuk;
}

Bayt udp_bolumu(std::uint16_t kaynak, std::uint16_t hedef, const Bayt& yuk) {
    Bayt b;
    ekle16(b, kaynak);
    ekle16(b, hedef);
    // The UDP length covers the 8-byte header plus the payload; 12 payload bytes give 20.
    ekle16(b, static_cast<std::uint32_t>(8 + yuk.size()));
    ekle16(b, 0);
    return b + yuk;
}

// Fills in the TCP or UDP checksum of the upper-layer bytes at bas..bas+uzunluk.
void ust_katman_toplami(Bayt& p, std::size_t bas, std::size_t uzunluk, std::uint8_t protokol, bool v4) {
    // The checksum sits 16 bytes into a TCP header and 6 bytes into a UDP header.
    const std::size_t alan = bas + (protokol == 6 ? 16 : 6);
    // Needs the whole checksum field inside the segment; a TCP segment cut to 17 bytes needs 18
    // and is left as built.
    if (uzunluk < alan - bas + 2) return;  // a cut header, built on purpose
    // The field must be zero while it is summed, or the old value would be counted in the new
    // checksum.
    p.at(alan) = p.at(alan + 1) = 0;
    // Pseudo-header addresses: IPv4 source and destination at bytes 12..19, IPv6 at bytes 8..39.
    // Both offsets assume the packet starts with the IP header.
    std::uint32_t toplam = v4 ? kelime_toplami(p, 12, 8) : kelime_toplami(p, 8, 32);
    // Protocol and upper-layer length are added as plain words. IPv6 uses a 32-bit length, but any
    // length below 65536 sums the same.
    toplam += protokol + static_cast<std::uint32_t>(uzunluk);
    toplam = kelime_toplami(p, bas, uzunluk, toplam);
    std::uint16_t sonuc = static_cast<std::uint16_t>(~toplam);
    // A computed UDP checksum of zero would read as no checksum, so it is sent as all ones; the
    // test UdpSifirSonucuTumBirlerOlarakYazilir builds exactly this case.
    if (protokol == 17 && sonuc == 0) sonuc = 0xFFFF;
    p.at(alan) = static_cast<std::uint8_t>(sonuc >> 8);
    p.at(alan + 1) = static_cast<std::uint8_t>(sonuc);
}

struct V4 {
    std::uint8_t protokol = 6;
    Bayt secenekler;
    // Only the flag and offset bits under 0x3FFF make a fragment; DF alone does not.
    std::uint16_t parca = 0x4000;  // Don't Fragment only
    Bayt kaynak = V4_ISTEMCI;
    Bayt hedef = V4_SUNUCU;
};

Bayt ipv4_paketi(const Bayt& ust, const V4& a = {}) {
    Bayt p;
    // Version 4 in the high nibble and the IHL in words; 4 bytes of options give 0x46.
    p.push_back(static_cast<std::uint8_t>(0x40 | (5 + a.secenekler.size() / 4)));
    p.push_back(0x28);  // traffic class, kept by the reset
    // The total length counts the IP header with its options plus the upper bytes, so a later
    // tweak of bytes 2 and 3 is how a test changes it.
    ekle16(p, static_cast<std::uint32_t>(20 + a.secenekler.size() + ust.size()));
    ekle16(p, 0x1234);
    ekle16(p, a.parca);
    p.push_back(64);
    p.push_back(a.protokol);
    ekle16(p, 0);
    p = p + a.kaynak + a.hedef + a.secenekler;
    const std::size_t bas = p.size();
    p = p + ust;
    // The header checksum covers only bytes 0..bas, the header with options, and goes in bytes 10
    // and 11, which were zeroed above.
    const std::uint16_t toplam = static_cast<std::uint16_t>(~kelime_toplami(p, 0, bas));
    p[10] = static_cast<std::uint8_t>(toplam >> 8);
    p[11] = static_cast<std::uint8_t>(toplam);
    // Fragments and other protocols keep a zero upper checksum, because in a fragment the bytes at
    // bas are not a whole segment.
    if ((a.protokol == 6 || a.protokol == 17) && (a.parca & 0x3FFF) == 0) {
        ust_katman_toplami(p, bas, ust.size(), a.protokol, true);
    }
    return p;
}

struct V6 {
    std::uint8_t sonraki = 6;  // Next Header of the fixed header
    Bayt uzantilar;            // extension headers, already chained
    std::uint8_t ust_protokol = 6;
    Bayt kaynak = V6_ISTEMCI;
    Bayt hedef = V6_SUNUCU;
    // Set to false when the bytes after the chain are not a TCP or UDP header at bas, for example
    // data after a later fragment, or ESP.
    bool toplam_hesapla = true;
};

Bayt ipv6_paketi(const Bayt& ust, const V6& a = {}) {
    Bayt p = {0x60, 0x0A, 0xBC, 0xDE};  // traffic class and flow label, kept by the reset
    // The payload length counts the extension headers and the upper bytes but not the 40-byte
    // fixed header.
    ekle16(p, static_cast<std::uint32_t>(a.uzantilar.size() + ust.size()));
    p.push_back(a.sonraki);
    p.push_back(57);
    p = p + a.kaynak + a.hedef + a.uzantilar;
    const std::size_t bas = p.size();
    p = p + ust;
    // ust_protokol picks which checksum to write and is separate from sonraki, because the chain
    // of extension headers decides what follows the fixed header.
    if (a.toplam_hesapla && (a.ust_protokol == 6 || a.ust_protokol == 17)) {
        ust_katman_toplami(p, bas, ust.size(), a.ust_protokol, false);
    }
    return p;
}

// An extension header of the generic layout, padded to 8 * (1 + birim) bytes.
Bayt uzanti(std::uint8_t sonraki, std::uint8_t birim = 0) {
    // First byte is the next header and second is the length in 8-byte units minus one; birim 1
    // gives 16 bytes, with the rest filled with 0x01.
    Bayt b = {sonraki, birim};
    b.resize(8 * (1 + static_cast<std::size_t>(birim)), 0x01);
    return b;
}

Bayt parca_basligi(std::uint8_t sonraki, std::uint16_t ofset_bayt, bool devami) {
    Bayt b = {sonraki, 0};
    // The fragment offset holds 8-byte units in its upper 13 bits, so a byte offset that is a
    // multiple of 8 can be written directly; 1448 is 181 units and reads back as 1448. The low bit
    // is the more-fragments flag.
    ekle16(b, static_cast<std::uint32_t>(ofset_bayt | (devami ? 1 : 0)));
    // A fixed identification value; the cases only need some value in the field.
    ekle32(b, 0xCAFEF00D);
    return b;
}

// Shorthand for the reader under test; the result is empty when the packet is refused.
std::optional<se::PaketBasligi> oku(const Bayt& p) { return se::basligi_oku(p); }

}  // namespace

// --- Checksum arithmetic ------------------------------------------------------------

TEST(SaglamaToplami, BilinenDegerler) {
    // A well-known IPv4 header whose stored checksum is b861.
    Bayt baslik = {0x45, 0x00, 0x00, 0x73, 0x00, 0x00, 0x40, 0x00, 0x40, 0x11,
                   0x00, 0x00, 0xc0, 0xa8, 0x00, 0x01, 0xc0, 0xa8, 0x00, 0xc7};
    // The result is the complemented checksum of the bytes given; with the field zero it equals
    // the value the header stores.
    EXPECT_EQ(se::saglama_toplami(baslik), 0xb861);
    // With the checksum in place the header sums to zero.
    baslik[10] = 0xb8;
    baslik[11] = 0x61;
    // With the right checksum in place the folded sum is 0xFFFF, and its complement is zero.
    EXPECT_EQ(se::saglama_toplami(baslik), 0);
    // Carries wrap round; an odd last byte counts as the high half of a word.
    EXPECT_EQ(se::saglama_toplami(Bayt{0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7}), 0x220d);
    // The case above sums 0x0001 + 0xf203 + 0xf4f5 + 0xf6f7 = 0x2ddf0, folds it to 0xddf2, and
    // complements it to 0x220d. Here the single byte becomes the word 0x0100, whose complement is
    // 0xfeff; an empty input sums to 0, giving 0xffff.
    EXPECT_EQ(se::saglama_toplami(Bayt{0x01}), 0xfeff);
    EXPECT_EQ(se::saglama_toplami(Bayt{}), 0xffff);
}

// The UDP header sits at bytes 20..27 with its checksum at 26..27; the six payload bytes are at
// 28..33, and the last word, 32..33, is the one adjusted.
TEST(SaglamaToplami, UdpSifirSonucuTumBirlerOlarakYazilir) {
    // Choose the last payload word so that the sum comes out all ones: the
    // checksum is then zero, which UDP must send as 0xFFFF.
    Bayt p = ipv4_paketi(udp_bolumu(53000, 53, Bayt{1, 2, 3, 4, 0, 0}), V4{.protokol = 17});
    p[26] = p[27] = 0;
    // Pseudo-header: the address words plus protocol 17 plus the UDP length, 8 + 6 = 14.
    std::uint32_t toplam = kelime_toplami(p, 12, 8) + 17 + 14;
    toplam = kelime_toplami(p, 20, 14, toplam);
    // The last word is still zero and the folded total is at most 0xFFFF, so adding 0xFFFF -
    // toplam makes the sum exactly all ones with no carry, and the complement becomes zero.
    const std::uint16_t kelime = static_cast<std::uint16_t>(0xFFFF - toplam);
    p[32] = static_cast<std::uint8_t>(kelime >> 8);
    p[33] = static_cast<std::uint8_t>(kelime);
    // Returns true because the packet is UDP and readable; the zero result must then be written as
    // 0xFFFF.
    ASSERT_TRUE(se::saglama_toplamlarini_hesapla(p));
    EXPECT_EQ(al16(p, 26), 0xFFFF);
}

TEST(SaglamaToplami, YalnizcaOkunabilenTcpVeUdpPaketleriniYazar) {
    const Bayt tcp = ipv4_paketi(tcp_bolumu({.yuk = dolgu(5)}));
    Bayt bozuk = tcp;
    // Byte 10 is in the IPv4 header checksum, and byte 36, which is 20 + 16, is in the TCP
    // checksum; flipping both checks that the call rewrites each of them.
    bozuk[10] ^= 0xFF;
    bozuk[36] ^= 0xFF;
    ASSERT_TRUE(se::saglama_toplamlarini_hesapla(bozuk));
    // Equality with the builder's bytes shows both checksums come out as computed independently by
    // this file.
    EXPECT_EQ(bozuk, tcp);

    // IP padding after the UDP datagram is outside its checksum.
    Bayt udp = ipv4_paketi(udp_bolumu(5000, 53, dolgu(3)), V4{.protokol = 17});
    const Bayt beklenen = udp;
    udp.push_back(0xEE);
    // Only the IP total length grows, by one, so the pad byte is inside the IP packet but outside
    // the UDP length of 11.
    udp[3] += 1;  // total length now covers the pad byte
    udp[10] = udp[11] = udp[26] = udp[27] = 0;
    ASSERT_TRUE(se::saglama_toplamlarini_hesapla(udp));
    // Bytes 0..11 differ because the total length and header checksum changed; from byte 12 on,
    // the UDP checksum must match the packet without the pad, so the UDP length limits what is
    // summed.
    EXPECT_EQ(Bayt(udp.begin() + 12, udp.end() - 1), Bayt(beklenen.begin() + 12, beklenen.end()));
    // A folded sum of all ones over the 20-byte header means the header checksum that was written
    // is correct.
    EXPECT_EQ(kelime_toplami(udp, 0, 20), 0xFFFF);

    Bayt icmp = ipv4_paketi(dolgu(8), V4{.protokol = 1});
    const Bayt icmp_once = icmp;
    // Protocol 1 is neither TCP nor UDP: the call returns false and the bytes stay as they were.
    EXPECT_FALSE(se::saglama_toplamlarini_hesapla(icmp));
    EXPECT_EQ(icmp, icmp_once);
    Bayt kisa = {0x45, 0x00};
    // Two bytes are not a readable IPv4 header, so nothing is computed.
    EXPECT_FALSE(se::saglama_toplamlarini_hesapla(kisa));
}

// --- Header reader ---------------------------------------------------------------------

TEST(BaslikOkuyucu, Ipv4SecenekliTcp) {
    // Four bytes of IP options make the IHL 6, a 24-byte header.
    const Bayt ip_secenek = {0x94, 0x04, 0x00, 0x00};  // router alert
    // Twelve bytes of TCP options make the TCP header 32 bytes long.
    const Bayt tcp_secenek = {0x01, 0x01, 0x08, 0x0a, 0, 0, 0, 1, 0, 0, 0, 2};  // NOP NOP timestamps
    Bayt p = ipv4_paketi(tcp_bolumu({.seq = 0xDEADBEEF,
                                     .ack = 0x01020304,
                                     .bayraklar = se::TCP_PSH | se::TCP_ACK | se::TCP_NS,
                                     .secenekler = tcp_secenek,
                                     .yuk = dolgu(7)}),
                         V4{.secenekler = ip_secenek});
    // The reader must follow the total length, 63, and not the buffer size, 64.
    p.push_back(0xEE);  // link-layer padding after the declared total length
    const auto b = oku(p);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->surum, 4);
    // IPv4 addresses fill the first 4 bytes of the 16-byte address arrays, and the remaining 12
    // bytes stay zero.
    EXPECT_EQ(Bayt(b->kaynak_adresi.begin(), b->kaynak_adresi.begin() + 4), V4_ISTEMCI);
    EXPECT_EQ(Bayt(b->hedef_adresi.begin(), b->hedef_adresi.begin() + 4), V4_SUNUCU);
    EXPECT_EQ(Bayt(b->kaynak_adresi.begin() + 4, b->kaynak_adresi.end()), Bayt(12, 0));
    EXPECT_EQ(b->protokol, se::PROTOKOL_TCP);
    EXPECT_EQ(b->ip_basligi_uzunlugu, 24u);
    // 24 IP header bytes + 32 TCP header bytes + 7 payload bytes = 63, the declared total length.
    EXPECT_EQ(b->ip_uzunlugu, 24u + 32u + 7u);
    EXPECT_FALSE(b->parca_mi);
    ASSERT_TRUE(b->tcp);
    EXPECT_FALSE(b->udp);
    EXPECT_EQ(b->tcp->kaynak_port, 51000);
    EXPECT_EQ(b->tcp->hedef_port, 443);
    EXPECT_EQ(b->tcp->seq, 0xDEADBEEFu);
    EXPECT_EQ(b->tcp->ack, 0x01020304u);
    EXPECT_EQ(b->tcp->bayraklar, se::TCP_PSH | se::TCP_ACK | se::TCP_NS);
    EXPECT_EQ(b->tcp->uzunluk, 32u);
    // The payload starts after both headers: 24 + 32 = 56.
    EXPECT_EQ(b->yuk_ofseti, 56u);
    EXPECT_EQ(b->yuk_uzunlugu, 7u);
}

TEST(BaslikOkuyucu, UdpUzunluguYukuBelirler) {
    // Bytes after the datagram's own length are IP padding, not payload.
    Bayt ust = udp_bolumu(40000, 53, dolgu(12));
    // Six zero bytes follow the datagram inside the IP total length but outside the UDP length
    // field of 20.
    ust.resize(ust.size() + 6, 0);
    const auto b = oku(ipv4_paketi(ust, V4{.protokol = 17}));
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->udp);
    EXPECT_FALSE(b->tcp);
    EXPECT_EQ(b->udp->kaynak_port, 40000);
    EXPECT_EQ(b->udp->hedef_port, 53);
    EXPECT_EQ(b->udp->uzunluk, 20);
    // 20 IP bytes + 8 UDP header bytes = 28; the payload length is 20 - 8 = 12, taken from the UDP
    // length.
    EXPECT_EQ(b->yuk_ofseti, 28u);
    EXPECT_EQ(b->yuk_uzunlugu, 12u);
}

TEST(BaslikOkuyucu, BaskaProtokolIpYukuyleGelir) {
    // For a protocol other than TCP or UDP, everything after the IP header is the payload: offset
    // 20, length 8.
    const auto b = oku(ipv4_paketi(dolgu(8), V4{.protokol = 1}));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->protokol, 1);
    EXPECT_FALSE(b->tcp);
    EXPECT_FALSE(b->udp);
    EXPECT_EQ(b->yuk_ofseti, 20u);
    EXPECT_EQ(b->yuk_uzunlugu, 8u);
}

TEST(BaslikOkuyucu, Ipv6UzantiZincirleri) {
    const Bayt tcp = tcp_bolumu({.yuk = dolgu(3)});
    const Bayt udp = udp_bolumu(1, 53, dolgu(4));
    // Next header 17, then a length of 2 in 4-byte units, giving (2 + 2) * 4 = 16 bytes, so UDP
    // starts at 40 + 16 = 56.
    const Bayt ah = {17, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0xAA, 0xAA, 0xAA, 0xAA};  // (2 + 2) * 4 bytes
    struct Ornek {
        const char* ad;
        V6 ayar;
        Bayt ust;
        std::uint8_t protokol;
        std::size_t ip_basligi;
        bool tasima;
        bool parca;
        std::uint32_t ofset;
    };
    // ip_basligi is where the extension walk stops. The hop-by-hop, destination options and
    // routing chain adds 8 + 16 + 8. An atomic fragment (offset 0, no more-fragments flag) still
    // lets TCP be read. A first fragment walks on through the options header after it, to 56,
    // without reading TCP. A later fragment stops at 48 and reports its offset. ESP and next
    // header 59 end the walk where they appear.
    const Ornek ornekler[] = {
        {"uzantisiz TCP", V6{}, tcp, 6, 40, true, false, 0},
        {"atlama, hedef, yönlendirme seçenekleri, sonra TCP",
         V6{.sonraki = 0, .uzantilar = uzanti(60) + uzanti(43, 1) + uzanti(6)}, tcp, 6, 40 + 8 + 16 + 8, true, false, 0},
        {"kimlik doğrulama başlığı, sonra UDP", V6{.sonraki = 51, .uzantilar = ah, .ust_protokol = 17}, udp, 17, 56,
         true, false, 0},
        {"tek parçalık (atomik) parça başlığı okunur", V6{.sonraki = 44, .uzantilar = parca_basligi(6, 0, false)}, tcp,
         6, 48, true, false, 0},
        {"ilk parça: taşıma başlığı okunmaz",
         V6{.sonraki = 44, .uzantilar = parca_basligi(60, 0, true) + uzanti(6), .toplam_hesapla = false}, tcp, 6, 56,
         false, true, 0},
        {"sonraki parça: ardından veri gelir",
         V6{.sonraki = 44, .uzantilar = parca_basligi(6, 1448, false), .toplam_hesapla = false}, uzanti(6), 6, 48,
         false, true, 1448},
        {"ESP yürüyüşü bitirir", V6{.sonraki = 50, .toplam_hesapla = false}, dolgu(24), 50, 40, false, false, 0},
        {"sonraki başlık yok (59)", V6{.sonraki = 0, .uzantilar = uzanti(59), .toplam_hesapla = false}, Bayt{}, 59, 48,
         false, false, 0},
    };
    for (const Ornek& o : ornekler) {
        SCOPED_TRACE(o.ad);
        const Bayt p = ipv6_paketi(o.ust, o.ayar);
        const auto b = oku(p);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->surum, 6);
        EXPECT_EQ(Bayt(b->kaynak_adresi.begin(), b->kaynak_adresi.end()), V6_ISTEMCI);
        EXPECT_EQ(Bayt(b->hedef_adresi.begin(), b->hedef_adresi.end()), V6_SUNUCU);
        EXPECT_EQ(b->protokol, o.protokol);
        EXPECT_EQ(b->ip_basligi_uzunlugu, o.ip_basligi);
        // No bytes follow the packet, so the IP length equals the whole buffer.
        EXPECT_EQ(b->ip_uzunlugu, p.size());
        EXPECT_EQ(b->tcp.has_value() || b->udp.has_value(), o.tasima);
        EXPECT_EQ(b->parca_mi, o.parca);
        EXPECT_EQ(b->parca_ofseti, o.ofset);
        if (o.tasima) {
            // The TCP cases carry 3 payload bytes and the UDP case carries 4, and the payload runs
            // to the end of the packet.
            EXPECT_EQ(b->yuk_uzunlugu, b->tcp ? 3u : 4u);
            EXPECT_EQ(b->yuk_ofseti + b->yuk_uzunlugu, p.size());
        } else {
            // When no transport header is read, the payload starts where the extension walk
            // stopped.
            EXPECT_EQ(b->yuk_ofseti, o.ip_basligi);
            EXPECT_EQ(b->yuk_uzunlugu, p.size() - o.ip_basligi);
        }
    }
}

// The 16-bit field holds the more-fragments flag at 0x2000 and the offset in 8-byte units in its
// low 13 bits: 185 * 8 = 1480, and 0x1FFF * 8 = 65528, the largest offset.
TEST(BaslikOkuyucu, Ipv4Parcalari) {
    struct Ornek {
        const char* ad;
        std::uint16_t alan;
        bool parca;
        std::uint32_t ofset;
        bool devami;
    };
    const Ornek ornekler[] = {
        {"yalnız DF: parça değil", 0x4000, false, 0, false},
        {"hiç bayrak yok", 0x0000, false, 0, false},
        {"ilk parça", 0x2000, true, 0, true},
        {"ortadaki parça", 0x2000 | 185, true, 1480, true},
        {"son parça", 185, true, 1480, false},
        {"en büyük ofset", 0x1FFF, true, 0x1FFF * 8, false},
    };
    for (const Ornek& o : ornekler) {
        SCOPED_TRACE(o.ad);
        const auto b = oku(ipv4_paketi(tcp_bolumu({.yuk = dolgu(16)}), V4{.parca = o.alan}));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->parca_mi, o.parca);
        EXPECT_EQ(b->parca_ofseti, o.ofset);
        EXPECT_EQ(b->daha_parca_var, o.devami);
        // TCP is read only when the packet is not a fragment, yet the protocol is still reported
        // in both cases.
        EXPECT_EQ(b->tcp.has_value(), !o.parca);
        EXPECT_EQ(b->protokol, 6);
    }
}

TEST(BaslikOkuyucu, BozukPaketlerOkunmaz) {
    const Bayt tcp = tcp_bolumu({.yuk = dolgu(4)});
    const Bayt v4 = ipv4_paketi(tcp);
    const Bayt v6 = ipv6_paketi(tcp);
    // Each lambda takes its packet by value, so every case changes its own copy of v4 or v6.
    const auto degistir = [](Bayt p, std::size_t i, std::uint8_t deger) {
        p.at(i) = deger;
        return p;
    };
    const auto kes = [](Bayt p, std::size_t n) {
        p.resize(n);
        return p;
    };
    // An IPv4 packet whose total length is rewritten (the header checksum is
    // not checked, so it need not be fixed).
    const auto v4_uzunluk = [&](std::uint16_t toplam) {
        Bayt p = v4;
        p[2] = static_cast<std::uint8_t>(toplam >> 8);
        p[3] = static_cast<std::uint8_t>(toplam);
        return p;
    };
    const auto v4_ust = [](const Bayt& ust, std::uint8_t protokol = 6) { return ipv4_paketi(ust, V4{.protokol = protokol}); };
    Bayt udp_uzun = udp_bolumu(1, 53, dolgu(4));
    // The datagram holds 8 + 4 = 12 bytes, so a UDP length of 13 reaches past it.
    udp_uzun[5] = 13;  // one more than the datagram holds
    Bayt udp_kisa = udp_bolumu(1, 53, dolgu(4));
    // A UDP length of 7 is below the 8-byte header.
    udp_kisa[5] = 7;

    struct Ornek {
        const char* ad;
        Bayt paket;
    };
    // Each case breaks one length or field: an IHL of 0x4F claims 60 bytes in a 44-byte packet; a
    // total length of 39 leaves 19 TCP bytes. Extension cases claim more bytes than are present,
    // such as AH length 4, meaning 24 bytes, with 8 given. A payload length of 0 with hop-by-hop
    // as next header is refused. Two fragment headers in one chain are refused. TCP data offsets
    // of 4, 0, 7 and 15 give headers of 16, 0, 28 and 60 bytes, against 24 bytes of segment.
    const Ornek ornekler[] = {
        {"boş", Bayt{}},
        {"IPv4 başlığından kısa", kes(v4, 19)},
        {"sürüm 5", degistir(v4, 0, 0x55)},
        {"sürüm 0", degistir(v4, 0, 0x05)},
        {"IHL 4", degistir(v4, 0, 0x44)},
        {"IHL 0", degistir(v4, 0, 0x40)},
        {"IHL toplam uzunluğu aşıyor", degistir(v4, 0, 0x4F)},
        {"toplam uzunluk arabellekten uzun", v4_uzunluk(static_cast<std::uint16_t>(v4.size() + 1))},
        {"toplam uzunluk başlıktan kısa", v4_uzunluk(19)},
        {"toplam uzunluk TCP başlığını kesiyor", v4_uzunluk(20 + 19)},
        {"IPv6 sabit başlıktan kısa", kes(v6, 39)},
        {"IPv6 yük uzunluğu arabellekten uzun", degistir(v6, 5, static_cast<std::uint8_t>(v6[5] + 1))},
        {"IPv6 uzantı başlığı kesik", ipv6_paketi(Bayt{}, V6{.sonraki = 0, .uzantilar = kes(uzanti(6, 1), 8)})},
        {"IPv6 uzantı uzunluğu sondan taşıyor", ipv6_paketi(Bayt{}, V6{.sonraki = 60, .uzantilar = degistir(uzanti(59), 1, 1)})},
        {"IPv6 jumbo: yük uzunluğu 0, atlama seçenekleri ile", ipv6_paketi(Bayt{}, V6{.sonraki = 0})},
        {"IPv6 iki parça başlığı",
         ipv6_paketi(tcp, V6{.sonraki = 44, .uzantilar = parca_basligi(44, 0, false) + parca_basligi(6, 0, false)})},
        {"IPv6 parça başlığı kesik", ipv6_paketi(Bayt{}, V6{.sonraki = 44, .uzantilar = Bayt{6, 0, 0, 0}})},
        {"IPv6 AH kesik", ipv6_paketi(Bayt{}, V6{.sonraki = 51, .uzantilar = Bayt{6, 4, 0, 0, 0, 0, 0, 0}})},
        {"TCP başlığı kesik (IPv4)", v4_ust(kes(tcp, 19))},
        {"TCP başlığı kesik (IPv6)", ipv6_paketi(kes(tcp, 19), V6{.toplam_hesapla = false})},
        {"TCP veri ofseti 4", v4_ust(degistir(tcp, 12, 0x40))},
        {"TCP veri ofseti 0", v4_ust(degistir(tcp, 12, 0x00))},
        {"TCP veri ofseti paketten büyük", v4_ust(degistir(tcp, 12, 0x70))},
        {"TCP veri ofseti 15", v4_ust(degistir(tcp, 12, 0xF0))},
        {"UDP başlığı kesik", v4_ust(Bayt{0, 1, 0, 53, 0, 8, 0}, 17)},
        {"UDP uzunluğu 7", v4_ust(udp_kisa, 17)},
        {"UDP uzunluğu 0", v4_ust(degistir(udp_kisa, 5, 0), 17)},
        {"UDP uzunluğu paketten uzun", v4_ust(udp_uzun, 17)},
    };
    for (const Ornek& o : ornekler) {
        SCOPED_TRACE(o.ad);
        EXPECT_FALSE(oku(o.paket));
        // The reset builder must refuse every packet that the reader refuses.
        EXPECT_FALSE(se::_rst_paketi(o.paket));
    }
    // The untouched packets themselves are read.
    EXPECT_TRUE(oku(v4));
    EXPECT_TRUE(oku(v6));
    EXPECT_TRUE(oku(v4_ust(udp_bolumu(1, 53, dolgu(4)), 17)));
}

// --- Server name of a ClientHello --------------------------------------------------------

namespace {

// A TLS extension: 2-byte type, 2-byte length, then the data.
Bayt uzanti_tls(std::uint16_t tur, const Bayt& veri) {
    Bayt b;
    ekle16(b, tur);
    ekle16(b, static_cast<std::uint32_t>(veri.size()));
    return b + veri;
}

// The server-name list: its 2-byte length is 3 + the name, followed by the name type, a 2-byte
// name length and the name bytes.
Bayt ad_listesi(const std::string& ad, std::uint8_t ad_turu = 0) {
    Bayt b;
    ekle16(b, static_cast<std::uint32_t>(3 + ad.size()));
    b.push_back(ad_turu);
    ekle16(b, static_cast<std::uint32_t>(ad.size()));
    b.insert(b.end(), ad.begin(), ad.end());
    return b;
}

Bayt sni(const std::string& ad, std::uint8_t ad_turu = 0) { return uzanti_tls(se::EXT_SNI, ad_listesi(ad, ad_turu)); }

// Extension type 10 with a 4-byte list of two entries, placed before the name so the reader must
// step over another extension.
const Bayt DESTEKLENEN_GRUPLAR = uzanti_tls(10, Bayt{0, 4, 0, 0x1d, 0, 0x17});

struct Merhaba {
    Bayt uzantilar;
    std::size_t oturum = 32;
    // sifre is a byte length written as 2 bytes, while oturum and sikistirma are written as single
    // bytes, so values above 255 would be cut.
    std::size_t sifre = 32;  // 16 cipher suites
    std::size_t sikistirma = 1;
    std::optional<std::uint16_t> uzanti_uzunlugu;  // declared; default: the real one
    Bayt sonra;                                    // bytes after the extension block
};

// One TLS record holding a ClientHello.
Bayt istemci_merhaba(const Merhaba& m) {
    // Client version bytes, then 32 random bytes.
    Bayt govde = {0x03, 0x03};
    govde = govde + dolgu(32, 0x5A);
    govde.push_back(static_cast<std::uint8_t>(m.oturum));
    govde = govde + dolgu(m.oturum, 0x11);
    ekle16(govde, static_cast<std::uint32_t>(m.sifre));
    govde = govde + dolgu(m.sifre, 0x13);
    govde.push_back(static_cast<std::uint8_t>(m.sikistirma));
    govde = govde + dolgu(m.sikistirma, 0x00);
    // The declared block length can differ from the real block, which lets cases declare too
    // little, too much, or zero.
    ekle16(govde, m.uzanti_uzunlugu.value_or(static_cast<std::uint16_t>(m.uzantilar.size())));
    // sonra sits inside the handshake body after the block, so the handshake and record lengths
    // cover it while the extension length does not.
    govde = govde + m.uzantilar + m.sonra;
    // Handshake type 1 with a 3-byte body length.
    Bayt el = {0x01};
    el.push_back(static_cast<std::uint8_t>(govde.size() >> 16));
    ekle16(el, static_cast<std::uint32_t>(govde.size() & 0xFFFF));
    el = el + govde;
    // Content type 22 with record version 3.1 and a 2-byte length.
    Bayt kayit = {22, 0x03, 0x01};
    ekle16(kayit, static_cast<std::uint32_t>(el.size()));
    return kayit + el;
}

Bayt kes(Bayt p, std::size_t n) {
    p.resize(n);
    return p;
}

// Offset of the session id length byte, then of the fields after it, in a
// record built with the defaults above.
constexpr std::size_t OTURUM = 43;
// OTURUM is 5 record + 4 handshake + 2 version + 32 random = 43. The 32-byte session id then puts
// cipher suites at 76, compression at 76 + 2 + 32 = 110, and the 2-byte block length at 110 + 2 =
// 112.
constexpr std::size_t SIFRE = OTURUM + 1 + 32;
constexpr std::size_t SIKISTIRMA = SIFRE + 2 + 32;
constexpr std::size_t UZANTILAR = SIKISTIRMA + 2;

// Overwrites bytes starting at i on a copy; at() throws if the change runs past the end.
Bayt ile(Bayt p, std::size_t i, std::initializer_list<std::uint8_t> baytlar) {
    for (const std::uint8_t b : baytlar) p.at(i++) = b;
    return p;
}

}  // namespace

TEST(SunucuAdi, IstemciMerhabaTablosu) {
    // One trailing dot goes and the name comes back lowercased.
    const Bayt tam = istemci_merhaba({.uzantilar = DESTEKLENEN_GRUPLAR + sni("Www.Example.COM.")});
    const Bayt yalniz_sni = istemci_merhaba({.uzantilar = sni("example.org")});
    const std::size_t son = yalniz_sni.size();
    const std::optional<std::string> yok;
    struct Ornek {
        const char* ad;
        Bayt kayit;
        std::optional<std::string> beklenen;
    };
    // The reader decodes names as UTF-8, turning a lone 0xE7 into U+FFFD, and strips trailing
    // dots, so ".." becomes empty. Only the first server_name counts, and the name type is not
    // checked. The walk stops at the declared block end, but a declared length past the record
    // only lets it go on while the record still holds bytes. UZANTILAR + 4 is the first
    // extension's length field. Every cut or too-long field before the name gives no result.
    const Ornek ornekler[] = {
        {"önce desteklenen gruplar, sonra ad; yalnız sondaki nokta gider", tam, "www.example.com"},
        {"0xE7 baytı U+FFFD olur", istemci_merhaba({.uzantilar = sni("caf\xE7.example")}), "caf\xEF\xBF\xBD.example"},
        {"denetim ve NUL baytları ASCII kalır", istemci_merhaba({.uzantilar = sni(std::string("a\0b\x7F", 4))}),
         std::string("a\0b\x7F", 4)},
        {"boş ad", istemci_merhaba({.uzantilar = sni("")}), ""},
        {"yalnız noktalar", istemci_merhaba({.uzantilar = sni("..")}), ""},
        {"ikinci server_name sayılmaz", istemci_merhaba({.uzantilar = sni("birinci.example") + sni("ikinci.example")}),
         "birinci.example"},
        {"ad türü 0 değil: yine okunur", istemci_merhaba({.uzantilar = sni("tur.example", 7)}), "tur.example"},
        {"server_name yok", istemci_merhaba({.uzantilar = DESTEKLENEN_GRUPLAR}), yok},
        {"uzantı uzunluğu 0", istemci_merhaba({.uzanti_uzunlugu = 0}), yok},
        {"uzantı bloğu bitiminden sonra gelen server_name",
         istemci_merhaba({.uzantilar = DESTEKLENEN_GRUPLAR,
                          .uzanti_uzunlugu = static_cast<std::uint16_t>(DESTEKLENEN_GRUPLAR.size()),
                          .sonra = sni("sonra.example")}),
         yok},
        {"uzantı başlığı bloğa sığmıyor",
         istemci_merhaba({.uzantilar = sni("a.example"), .uzanti_uzunlugu = 3}), yok},
        {"uzantı uzunluğu kaydı aşıyor, ad içeride",
         istemci_merhaba({.uzantilar = DESTEKLENEN_GRUPLAR + sni("ic.example"), .uzanti_uzunlugu = 0xFFFF}),
         "ic.example"},
        {"uzantı uzunluğu kaydı aşıyor, yürüyüş sona varıyor",
         istemci_merhaba({.uzantilar = DESTEKLENEN_GRUPLAR, .uzanti_uzunlugu = 0xFFFF}), yok},
        {"başka uzantının uzunluğu kaydı aşıyor",
         ile(istemci_merhaba({.uzantilar = DESTEKLENEN_GRUPLAR + sni("a.example"), .uzanti_uzunlugu = 0xFFFF}),
             UZANTILAR + 2 + 2, {0x40, 0x00}),
         yok},
        {"ad uzunluğu uzantı uzunluğuyla karşılaştırılmaz",
         ile(yalniz_sni, UZANTILAR + 2 + 2, {0x00, 0x01}), "example.org"},
        {"uzunluk 0", Bayt{}, yok},
        {"uzunluk 1", Bayt{22}, yok},
        {"uzunluk 43", kes(tam, 43), yok},
        {"uzunluk 44", kes(tam, 44), yok},
        {"oturum kimliği sondan taşıyor", ile(yalniz_sni, OTURUM, {0xFF}), yok},
        {"oturum kimliği uzunluk baytından hemen sonra bitiyor", kes(tam, OTURUM + 1 + 32), yok},
        {"şifre takımları sondan taşıyor", ile(yalniz_sni, SIFRE, {0xFF, 0xFF}), yok},
        {"sıkıştırma yöntemleri sondan taşıyor", ile(yalniz_sni, SIKISTIRMA, {0xFF}), yok},
        {"uzantı uzunluğu alanı kesik", kes(tam, UZANTILAR + 1), yok},
        {"uzantı başlığı kesik", kes(yalniz_sni, UZANTILAR + 2 + 3), yok},
        {"server_name girişi kesik", kes(yalniz_sni, UZANTILAR + 2 + 8), yok},
        {"ad uzunluğu sondan bir fazla", kes(yalniz_sni, son - 1), yok},
        {"ad tam sona kadar", yalniz_sni, "example.org"},
    };
    for (const Ornek& o : ornekler) {
        SCOPED_TRACE(o.ad);
        // An empty optional means no name was found.
        EXPECT_EQ(se::_sni_oku(o.kayit), o.beklenen);
    }
}

TEST(SunucuAdi, SabitBaslikOkunmaz) {
    // Content type, versions, lengths and handshake type are the caller's
    // business: garbage there changes nothing.
    Bayt kayit = istemci_merhaba({.uzantilar = sni("a.example")});
    // Bytes 0..42 are record header, handshake header, version and random; overwriting them
    // changes nothing, so the reader starts at the fixed offset 43 without checking what comes
    // before it.
    for (std::size_t i = 0; i < 43; ++i) kayit[i] = 0xFF;
    EXPECT_EQ(se::_sni_oku(kayit), "a.example");
}

// --- Question type of a DNS query ----------------------------------------------------------

namespace {

Bayt dns_sorgusu(const std::vector<std::string>& etiketler, std::uint16_t tur) {
    // A 12-byte header with id 0x1234, flags 0x0100 and one question; the name labels, a zero
    // byte, the type and class 1 follow.
    Bayt b = {0x12, 0x34, 0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0};
    for (const std::string& e : etiketler) {
        b.push_back(static_cast<std::uint8_t>(e.size()));
        b.insert(b.end(), e.begin(), e.end());
    }
    b.push_back(0);
    ekle16(b, tur);
    ekle16(b, 1);
    return b;
}

}  // namespace

TEST(DnsTipi, SorguTablosu) {
    const std::optional<std::uint16_t> yok;
    // 12 + 1 + 2 + 2 = 17 bytes, so cutting to 15 leaves just the type.
    Bayt kok = dns_sorgusu({}, 65);  // 17 bytes: name is the single zero byte
    Bayt isaretci = Bayt(12, 0) + Bayt{0xC0, 0x0C, 0, 65, 0, 1};
    // A pointer byte counts as a label length of 192: the type is read behind it.
    Bayt isaretci_uzun = Bayt(12, 0) + Bayt{0xC0} + dolgu(192, 0x61) + Bayt{0, 0, 28};
    // Three label bytes with no zero byte to end the name.
    Bayt sifirsiz = Bayt(12, 0) + Bayt{3, 'a', 'b', 'c'};
    struct Ornek {
        const char* ad;
        Bayt mesaj;
        std::optional<std::uint16_t> beklenen;
    };
    // Each label byte is taken as a length, even 0xC0 or values above 63, so a pointer at byte 12
    // is read as a 192-byte label; in the short message that label runs past the end, while in the
    // longer one the type appears after it. Only the two type bytes are needed, not the class.
    const Ornek ornekler[] = {
        {"HTTPS türü", dns_sorgusu({"www", "example", "com"}, 65), se::DNS_HTTPS},
        {"A türü", dns_sorgusu({"example", "com"}, 1), 1},
        {"AAAA türü", dns_sorgusu({"example", "com"}, 28), 28},
        {"en büyük tür", dns_sorgusu({"a"}, 0xFFFF), 0xFFFF},
        {"boş", Bayt{}, yok},
        {"11 bayt", Bayt(11, 0), yok},
        {"12 bayt: yalnız başlık", Bayt(12, 0), yok},
        {"kök ad, 15 bayt", kes(kok, 15), 65},
        {"kök ad, 14 bayt", kes(kok, 14), yok},
        {"kök ad, 13 bayt", kes(kok, 13), yok},
        {"etiket sondan taşıyor", Bayt(12, 0) + Bayt{10, 'a', 'b', 'c'}, yok},
        {"sonlandırıcı sıfır yok", sifirsiz, yok},
        {"ad tam sonda bitiyor, tür yok", sifirsiz + Bayt{0}, yok},
        {"türün yalnız ilk baytı var", sifirsiz + Bayt{0, 0}, yok},
        {"12. baytta sıkıştırma işaretçisi", isaretci, yok},
        {"işaretçi 192 baytlık etiket sayılır", isaretci_uzun, 28},
        {"63 baytlık etiket", dns_sorgusu({std::string(63, 'x'), "com"}, 65), 65},
        {"64 baytlık etiket de uzunluk sayılır", dns_sorgusu({std::string(64, 'x'), "com"}, 1), 1},
        {"255 baytlık etiket", dns_sorgusu({std::string(255, 'x')}, 28), 28},
    };
    for (const Ornek& o : ornekler) {
        SCOPED_TRACE(o.ad);
        EXPECT_EQ(se::_dns_tipi(o.mesaj), o.beklenen);
    }
}

TEST(DnsTipi, BaslikOkunmaz) {
    Bayt yanit = dns_sorgusu({"example", "com"}, 65);
    yanit[2] = 0x81;  // a response, with another opcode
    yanit[5] = 0;     // QDCOUNT 0
    // The flags and QDCOUNT are not looked at; the name is read from byte 12 whatever the header
    // says.
    EXPECT_EQ(se::_dns_tipi(yanit), 65);
}

// --- Reset from the server --------------------------------------------------------------------

namespace {

// The checksums of a packet verify when each covered range sums to all ones.
void saglama_toplamlari_dogru(const Bayt& p) {
    // The version nibble picks the layout: the IHL gives the IPv4 header length, and IPv6 starts
    // from its fixed 40 bytes.
    const bool v4 = (p.at(0) >> 4) == 4;
    std::size_t bas = 40;
    if (v4) {
        bas = static_cast<std::size_t>(p[0] & 0x0F) * 4;
        EXPECT_EQ(kelime_toplami(p, 0, bas), 0xFFFFu) << "IPv4 header";
    } else {
        // Walk the generic extension headers the reset tests use.
        std::uint8_t sonraki = p[6];
        // Assumes every extension header has the generic layout and that the chain ends in TCP;
        // at() throws if the walk runs off the packet.
        while (sonraki != 6) {
            sonraki = p.at(bas);
            // The generic length byte counts 8-byte units beyond the first: (n + 1) * 8.
            bas += (static_cast<std::size_t>(p.at(bas + 1)) + 1) * 8;
        }
    }
    // TCP runs to the end of the buffer, so this only fits packets with no trailing bytes.
    const std::size_t uzunluk = p.size() - bas;
    std::uint32_t toplam = v4 ? kelime_toplami(p, 12, 8) : kelime_toplami(p, 8, 32);
    toplam += 6 + static_cast<std::uint32_t>(uzunluk);
    // Pseudo-header with protocol 6 and the TCP length, then the segment, must fold to all ones.
    EXPECT_EQ(kelime_toplami(p, bas, uzunluk, toplam), 0xFFFFu) << "TCP";
}

}  // namespace

TEST(Sifirlama, SunucudanGelenSifirlamaTablosu) {
    const Bayt zaman_damgasi = {0x01, 0x01, 0x08, 0x0a, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    struct Ornek {
        const char* ad;
        Tcp tcp;
        bool v6;
        V4 v4_ayar;
        V6 v6_ayar;
        std::uint32_t seq;  // expected
        std::uint32_t ack;  // expected
        std::uint16_t bayraklar;  // expected
    };
    // The reset's seq is the incoming ack and its ack is the incoming seq plus the payload length,
    // modulo 2^32: 0xFFFFFFF0 + 32 wraps to 16, and 0xFFFFFFFF + 517 wraps to 516. SYN and FIN add
    // nothing (10 + 3 = 13). PSH, SYN and FIN are cleared and RST and ACK set, while URG, ECE,
    // CWR, NS and the urgent pointer stay.
    const Ornek ornekler[] = {
        {"sıra numarası 2^32 - 16, 32 bayt yük: ack taşar",
         Tcp{.seq = 0xFFFFFFF0u, .ack = 0x89ABCDEFu, .yuk = dolgu(32)}, false, {}, {}, 0x89ABCDEFu, 16,
         se::TCP_RST | se::TCP_ACK},
        {"bir baytlık yük", Tcp{.seq = 5000, .ack = 7000, .yuk = dolgu(1)}, false, {}, {}, 7000, 5001,
         se::TCP_RST | se::TCP_ACK},
        {"yüksüz kesim", Tcp{.seq = 5000, .ack = 7000, .bayraklar = se::TCP_ACK}, false, {}, {}, 7000, 5000,
         se::TCP_RST | se::TCP_ACK},
        {"IPv4 seçenekleri ve TCP zaman damgası kalır",
         Tcp{.seq = 1, .ack = 2, .secenekler = zaman_damgasi, .yuk = dolgu(100)}, false,
         V4{.secenekler = {0x94, 0x04, 0x00, 0x00, 0x01, 0x01, 0x01, 0x00}}, {}, 2, 101, se::TCP_RST | se::TCP_ACK},
        {"PSH/SYN/FIN temizlenir; URG, ECE, CWR, NS kalır",
         Tcp{.seq = 10,
             .ack = 20,
             .bayraklar = se::TCP_FIN | se::TCP_SYN | se::TCP_PSH | se::TCP_URG | se::TCP_ECE | se::TCP_CWR | se::TCP_NS,
             .yuk = dolgu(3),
             .acil = 2},
         false, {}, {}, 20, 13, se::TCP_RST | se::TCP_ACK | se::TCP_URG | se::TCP_ECE | se::TCP_CWR | se::TCP_NS},
        {"IPv6", Tcp{.seq = 0xFFFFFFFFu, .ack = 0, .yuk = dolgu(517)}, true, {}, {}, 0, 516, se::TCP_RST | se::TCP_ACK},
        {"IPv6 uzantı başlıklarıyla", Tcp{.seq = 300, .ack = 400, .secenekler = zaman_damgasi, .yuk = dolgu(9)}, true,
         {}, V6{.sonraki = 0, .uzantilar = uzanti(60) + uzanti(6, 1)}, 400, 309, se::TCP_RST | se::TCP_ACK},
    };
    for (const Ornek& o : ornekler) {
        SCOPED_TRACE(o.ad);
        Bayt giris = o.v6 ? ipv6_paketi(tcp_bolumu(o.tcp), o.v6_ayar) : ipv4_paketi(tcp_bolumu(o.tcp), o.v4_ayar);
        // The trailing byte lies outside the IP length; the reset must be built from the declared
        // length only.
        giris.push_back(0xEE);  // trailing byte outside the packet must not come along
        const auto rst = se::_rst_paketi(giris);
        ASSERT_TRUE(rst);

        // The packet the server would have sent, built independently.
        Tcp beklenen_tcp = o.tcp;
        beklenen_tcp.kaynak_port = o.tcp.hedef_port;
        beklenen_tcp.hedef_port = o.tcp.kaynak_port;
        beklenen_tcp.seq = o.seq;
        beklenen_tcp.ack = o.ack;
        beklenen_tcp.bayraklar = o.bayraklar;
        beklenen_tcp.yuk.clear();
        Bayt beklenen;
        if (o.v6) {
            V6 ayar = o.v6_ayar;
            // Only the addresses swap; the IP fields the builder writes, together with options and
            // extension headers, must match the incoming packet's.
            std::swap(ayar.kaynak, ayar.hedef);
            beklenen = ipv6_paketi(tcp_bolumu(beklenen_tcp), ayar);
        } else {
            V4 ayar = o.v4_ayar;
            std::swap(ayar.kaynak, ayar.hedef);
            beklenen = ipv4_paketi(tcp_bolumu(beklenen_tcp), ayar);
        }
        EXPECT_EQ(*rst, beklenen);
        // Checks the checksums with the walk above, apart from the builder that produced the
        // expected bytes.
        saglama_toplamlari_dogru(*rst);

        const auto b = se::basligi_oku(*rst);
        ASSERT_TRUE(b);
        ASSERT_TRUE(b->tcp);
        EXPECT_EQ(b->yuk_uzunlugu, 0u);
        // The reset carries no trailing byte: its IP length equals its size.
        EXPECT_EQ(b->ip_uzunlugu, rst->size());
        EXPECT_EQ(b->tcp->seq, o.seq);
        EXPECT_EQ(b->tcp->ack, o.ack);
    }
}

TEST(Sifirlama, TcpOlmayanVeParcaliPaketlerdenSifirlamaYapilmaz) {
    const Bayt tcp = tcp_bolumu({.yuk = dolgu(40)});
    struct Ornek {
        const char* ad;
        Bayt paket;
    };
    // The reset is refused for UDP, ICMP, any IPv4 fragment (more-fragments set, or an offset of
    // 10 units), an IPv6 first fragment, and ESP, where no TCP header can be read.
    const Ornek ornekler[] = {
        {"UDP", ipv4_paketi(udp_bolumu(1, 443, dolgu(20)), V4{.protokol = 17})},
        {"ICMP", ipv4_paketi(dolgu(8), V4{.protokol = 1})},
        {"IPv4 ilk parça", ipv4_paketi(tcp, V4{.parca = 0x2000})},
        {"IPv4 sonraki parça", ipv4_paketi(tcp, V4{.parca = 10})},
        {"IPv6 ilk parça", ipv6_paketi(tcp, V6{.sonraki = 44, .uzantilar = parca_basligi(6, 0, true)})},
        {"IPv6 ESP", ipv6_paketi(dolgu(40), V6{.sonraki = 50})},
    };
    for (const Ornek& o : ornekler) {
        SCOPED_TRACE(o.ad);
        EXPECT_FALSE(se::_rst_paketi(o.paket));
    }
}

// --- Collecting a ClientHello from a stream ------------------------------------------------

namespace {

using se::MerhabaToplama;
using vesk::test::istemci_merhabasi;
using vesk::test::kayitlara_bol;

// Cuts bytes into parts at these places.
std::vector<Bayt> bol(const Bayt& b, std::vector<std::size_t> kesimler) {
    // kesimler is a copy, so adding the end does not touch the caller. Cuts must be ascending and
    // within the size; none gives one part, and equal cuts give empty parts.
    std::vector<Bayt> parcalar;
    std::size_t bas = 0;
    kesimler.push_back(b.size());
    for (const std::size_t son : kesimler) {
        parcalar.emplace_back(b.begin() + static_cast<long>(bas), b.begin() + static_cast<long>(son));
        bas = son;
    }
    return parcalar;
}

struct BirlesimDurumu {
    const char* ad;
    Bayt akis;                       // the stream from its first byte
    // Cut points split the stream into parts fed one by one, so tamam_parca counts from 0 over
    // parts, not bytes.
    std::vector<std::size_t> kesimler;  // where its segments begin, after the first
    MerhabaToplama::Durum durum;               // after the last part
    std::optional<std::size_t> tamam_parca;  // the part that completes the hello
    bool buyuk = false;              // the hello it makes is the 40 KB one
};

}  // namespace

TEST(MerhabaToplama, JoinsTheHelloFromEveryShapeOfSegmentsAndRecords) {
    const Bayt merhaba = istemci_merhabasi("engelli.example");
    // The handshake message without its 5-byte record header.
    const Bayt mesaj(merhaba.begin() + 5, merhaba.end());
    const Bayt buyuk = istemci_merhabasi("engelli.example", 40 * 1024, true);
    // A hello whose handshake header claims more than any server takes.
    Bayt cok_uzun = {22, 3, 1, 0, 4, 1};
    // A record of 4 bytes holding handshake type 1 whose 3-byte length is one above
    // se::MERHABA_MESAJI_EN_FAZLA_BAYT.
    cok_uzun.push_back(static_cast<std::uint8_t>((se::MERHABA_MESAJI_EN_FAZLA_BAYT + 1) >> 16));
    ekle16(cok_uzun, static_cast<std::uint32_t>((se::MERHABA_MESAJI_EN_FAZLA_BAYT + 1) & 0xFFFF));
    // Keeps the first 105 bytes of a split hello, then adds a record of content type 23 before the
    // hello is whole.
    Bayt kesik = kayitlara_bol(merhaba, {100});
    kesik.resize(5 + 100);
    vesk::test::ekle(kesik, {23, 3, 3, 0, 2, 9, 9});
    // Handshake type 2 where a ClientHello (type 1) is expected.
    const Bayt sunucu_merhabasi = {22, 3, 3, 0, 4, 2, 0, 0, 0};
    const Bayt yarim = kayitlara_bol(buyuk, {});
    // Ten cuts give eleven one-byte-first parts, so the last part, index 10, completes the hello.
    // Cuts at 47 and 200 complete it in part 2. A record length of 0x4001 is above the 16384 that
    // TLS allows. The empty record followed by content type 23 never yields a handshake.
    const BirlesimDurumu durumlar[] = {
        {"one segment", merhaba, {}, MerhabaToplama::Durum::Tamam, 0},
        {"a first segment of one byte", merhaba, {1}, MerhabaToplama::Durum::Tamam, 1},
        {"segments of one byte", merhaba, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, MerhabaToplama::Durum::Tamam, 10},
        {"the hello in two records", kayitlara_bol(merhaba, {10}), {}, MerhabaToplama::Durum::Tamam, 0},
        {"a record header cut between segments", kayitlara_bol(merhaba, {40}), {47, 200}, MerhabaToplama::Durum::Tamam, 2},
        {"records of one byte", kayitlara_bol(merhaba, std::vector<std::size_t>(mesaj.size(), 1)), {}, MerhabaToplama::Durum::Tamam,
         0},
        {"empty records before and inside", kayitlara_bol(merhaba, {0, 0, 3, 0, 50}), {}, MerhabaToplama::Durum::Tamam, 0},
        {"a 40 KB hello in three records", kayitlara_bol(buyuk, {}), {1400, 16000, 30000}, MerhabaToplama::Durum::Tamam, 3, true},
        {"a hello still coming", Bayt(yarim.begin(), yarim.end() - 1), {1400, 16000}, MerhabaToplama::Durum::Eksik, std::nullopt},
        {"a hello longer than servers take", cok_uzun, {}, MerhabaToplama::Durum::CokUzun, std::nullopt},
        {"a record longer than TLS allows", Bayt{22, 3, 1, 0x40, 0x01, 1, 0, 0x40, 0}, {}, MerhabaToplama::Durum::CokUzun,
         std::nullopt},
        {"another record before the hello's end", kesik, {}, MerhabaToplama::Durum::Kesik, std::nullopt},
        {"another handshake message", sunucu_merhabasi, {1}, MerhabaToplama::Durum::MerhabaDegil, std::nullopt},
        {"an empty record, then no handshake", Bayt{22, 3, 1, 0, 0, 23, 3, 3, 0, 1, 0}, {}, MerhabaToplama::Durum::MerhabaDegil,
         std::nullopt},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        const auto parcalar = bol(d.akis, d.kesimler);
        MerhabaToplama akis;
        std::optional<std::size_t> tamam;
        for (std::size_t i = 0; i < parcalar.size(); ++i) {
            const auto durum = akis.ekle(parcalar[i]);
            // Only the first Tamam is recorded, so a later part cannot move the index.
            if (durum == MerhabaToplama::Durum::Tamam && !tamam) tamam = i;
        }
        EXPECT_EQ(akis.durum, d.durum);
        EXPECT_EQ(tamam, d.tamam_parca);
        if (d.durum == MerhabaToplama::Durum::Tamam) {
            // The hello reads as one record: the first header, then the
            // whole handshake message and nothing past it.
            Bayt beklenen(d.akis.begin(), d.akis.begin() + 5);
            const Bayt& kaynak = d.buyuk ? buyuk : merhaba;
            beklenen.insert(beklenen.end(), kaynak.begin() + 5, kaynak.end());
            EXPECT_EQ(akis.tampon, beklenen);
            EXPECT_EQ(akis.akis.beklenen, beklenen.size());
            // The capacity bound shows the buffer is not allocated beyond the hello's size.
            EXPECT_LE(akis.tampon.capacity(), beklenen.size()) << "more memory than the hello";
            EXPECT_EQ(se::_sni_oku(akis.tampon), std::optional<std::string>("engelli.example"));
        }
    }
}

TEST(MerhabaToplama, KeepsNoBytePastTheHelloAndAddsNothingOnceWhole) {
    Bayt akis_baytlari = istemci_merhabasi("engelli.example");
    const std::size_t boy = akis_baytlari.size();
    // 3000 bytes of another record type follow the hello in the same call.
    vesk::test::ekle(akis_baytlari, Bayt(3000, 0x17));
    MerhabaToplama akis;
    akis.ekle(akis_baytlari);
    EXPECT_EQ(akis.durum, MerhabaToplama::Durum::Tamam);
    // Only the hello is kept; everything after it is dropped.
    EXPECT_EQ(akis.tampon.size(), boy);
    // Once the status is Tamam, further bytes are ignored and the status stays Tamam.
    EXPECT_EQ(akis.ekle(Bayt(100, 22)), MerhabaToplama::Durum::Tamam);
    EXPECT_EQ(akis.tampon.size(), boy);
}

TEST(PaketSabitleri, Degerler) {
    EXPECT_EQ(se::EXT_SNI, 0);
    EXPECT_EQ(se::DNS_HTTPS, 65);
}
