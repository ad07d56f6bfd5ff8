// Building the packets and payloads the site blocker judges, byte by byte,
// for the tests of the blocker, of the packet channel and of the window that
// drives the blocker.
#pragma once

#include "vesk/paket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace vesk::test {

using Bayt = std::vector<std::uint8_t>;

inline void ekle16(Bayt& b, std::uint32_t d) {
    b.push_back(static_cast<std::uint8_t>(d >> 8));
    b.push_back(static_cast<std::uint8_t>(d));
}

inline void ekle32(Bayt& b, std::uint32_t d) {
    ekle16(b, d >> 16);
    ekle16(b, d & 0xFFFF);
}

inline void ekle(Bayt& b, const Bayt& ek) { b.insert(b.end(), ek.begin(), ek.end()); }

// A whole TLS record holding a ClientHello: a 32-byte session id, 16 cipher
// suites, supported_groups, then server_name when a name is given, then a
// padding extension of dolgu bytes so the hello can be made as long as a
// browser's. With dolgu_once the padding comes before the server name, so
// the name lies at the end of a long hello. A hello longer than one record
// may carry still comes back as one record header and its handshake message
// (the header's length field then wraps): kayitlara_bol makes the records a
// client would send.
inline Bayt istemci_merhabasi(const std::optional<std::string>& sni, std::size_t dolgu = 400,
                              bool dolgu_once = false) {
    Bayt govde = {3, 3};
    govde.insert(govde.end(), 32, 0x11);
    govde.push_back(32);
    govde.insert(govde.end(), 32, 0x22);
    ekle16(govde, 32);
    for (int i = 0; i < 16; ++i) ekle16(govde, 0x1301 + i);
    govde.push_back(1);
    govde.push_back(0);
    Bayt uzantilar = {0, 10, 0, 4, 0, 2, 0, 0x1d};
    const auto dolgu_ekle = [&] {
        ekle16(uzantilar, 21);
        ekle16(uzantilar, static_cast<std::uint32_t>(dolgu));
        uzantilar.insert(uzantilar.end(), dolgu, 0);
    };
    if (dolgu_once) dolgu_ekle();
    if (sni) {
        const auto n = static_cast<std::uint32_t>(sni->size());
        ekle16(uzantilar, 0);
        ekle16(uzantilar, n + 5);
        ekle16(uzantilar, n + 3);
        uzantilar.push_back(0);
        ekle16(uzantilar, n);
        uzantilar.insert(uzantilar.end(), sni->begin(), sni->end());
    }
    if (!dolgu_once) dolgu_ekle();
    ekle16(govde, static_cast<std::uint32_t>(uzantilar.size()));
    ekle(govde, uzantilar);

    Bayt el = {1};
    const auto g = static_cast<std::uint32_t>(govde.size());
    el.push_back(static_cast<std::uint8_t>(g >> 16));
    ekle16(el, g & 0xFFFF);
    ekle(el, govde);
    Bayt kayit = {22, 3, 1};
    ekle16(kayit, static_cast<std::uint32_t>(el.size()));
    ekle(kayit, el);
    return kayit;
}

// The longest ClientHello TLS can express, as one record header and its
// handshake message (see istemci_merhabasi): every variable field at its
// largest (cipher suites, compression methods, extensions), and the server
// name at the very end, after padding.
inline Bayt en_buyuk_istemci_merhabasi(const std::string& sni) {
    Bayt govde = {3, 3};
    govde.insert(govde.end(), 32, 0x11);
    govde.push_back(32);
    govde.insert(govde.end(), 32, 0x22);
    ekle16(govde, 65534);
    for (std::uint32_t i = 0; i < 65534 / 2; ++i) ekle16(govde, 0x1301 + i % 3);
    govde.push_back(255);
    govde.insert(govde.end(), 255, 0);
    Bayt ad;
    const auto n = static_cast<std::uint32_t>(sni.size());
    ekle16(ad, 0);
    ekle16(ad, n + 5);
    ekle16(ad, n + 3);
    ad.push_back(0);
    ekle16(ad, n);
    ad.insert(ad.end(), sni.begin(), sni.end());
    Bayt uzantilar;
    const std::size_t dolgu = 65535 - 4 - ad.size();
    ekle16(uzantilar, 21);
    ekle16(uzantilar, static_cast<std::uint32_t>(dolgu));
    uzantilar.insert(uzantilar.end(), dolgu, 0);
    ekle(uzantilar, ad);
    ekle16(govde, static_cast<std::uint32_t>(uzantilar.size()));
    ekle(govde, uzantilar);
    const auto g = static_cast<std::uint32_t>(govde.size());
    Bayt kayit = {22, 3, 1, 0, 0, 1, static_cast<std::uint8_t>(g >> 16)};
    ekle16(kayit, g & 0xFFFF);
    ekle(kayit, govde);
    return kayit;
}

// Named groups of TLS (RFC 8446) for supported_groups and key_share.
inline constexpr std::uint16_t GRUP_X25519 = 0x001d;
inline constexpr std::uint16_t GRUP_P256 = 0x0017;

// What tls_istemci_merhabasi puts into a ClientHello.
struct TlsMerhaba {
    std::optional<std::string> sni;
    // supported_groups, in the client's order of preference.
    std::vector<std::uint16_t> gruplar = {GRUP_X25519, GRUP_P256};
    // The groups a key_share entry is offered for, in order. Empty sends an
    // empty key_share, with which a client asks the server for a
    // HelloRetryRequest naming the group it wants.
    std::vector<std::uint16_t> anahtar_paylari = {GRUP_X25519};
    // The length of the whole hello with its record header, reached with a
    // padding extension and, past what the 16-bit extension block holds,
    // extra cipher suites; 0 for no padding. Exact whenever it leaves room
    // for the padding extension's own header.
    std::size_t boy = 0;
};

// A ClientHello that a TLS 1.3 server (OpenSSL's, GnuTLS's) takes as a
// browser's: TLS 1.3 and 1.2 cipher suites, server_name (when given),
// supported_versions, supported_groups, signature_algorithms for the test
// certificate's P-256 key, ec_point_formats, psk_key_exchange_modes and
// key_share, then padding. The key shares are valid public values (the
// base points of the curves), so a server computes its side without error.
// As with istemci_merhabasi a hello longer than one record may carry comes
// back as one record header and its handshake message: kayitlara_bol makes
// the records.
inline Bayt tls_istemci_merhabasi(const TlsMerhaba& m) {
    static const std::uint16_t TAKIMLAR[] = {0x1301, 0x1302, 0x1303, 0xc02b, 0xc02f, 0xc02c, 0xc030, 0xcca9,
                                             0xcca8, 0xc013, 0xc014, 0x009c, 0x009d, 0x002f, 0x0035};
    // The generator of P-256, uncompressed.
    static const std::uint8_t P256_NOKTASI[65] = {
        0x04, 0x6b, 0x17, 0xd1, 0xf2, 0xe1, 0x2c, 0x42, 0x47, 0xf8, 0xbc, 0xe6, 0xe5, 0x63, 0xa4, 0x40, 0xf2,
        0x77, 0x03, 0x7d, 0x81, 0x2d, 0xeb, 0x33, 0xa0, 0xf4, 0xa1, 0x39, 0x45, 0xd8, 0x98, 0xc2, 0x96,
        0x4f, 0xe3, 0x42, 0xe2, 0xfe, 0x1a, 0x7f, 0x9b, 0x8e, 0xe7, 0xeb, 0x4a, 0x7c, 0x0f, 0x9e, 0x16,
        0x2b, 0xce, 0x33, 0x57, 0x6b, 0x31, 0x5e, 0xce, 0xcb, 0xb6, 0x40, 0x68, 0x37, 0xbf, 0x51, 0xf5};
    const auto uzanti = [](Bayt& b, std::uint16_t tur, const Bayt& govde) {
        ekle16(b, tur);
        ekle16(b, static_cast<std::uint32_t>(govde.size()));
        ekle(b, govde);
    };
    Bayt uzantilar;
    if (m.sni) {
        const auto n = static_cast<std::uint32_t>(m.sni->size());
        Bayt ad;
        ekle16(ad, n + 3);
        ad.push_back(0);
        ekle16(ad, n);
        ad.insert(ad.end(), m.sni->begin(), m.sni->end());
        uzanti(uzantilar, 0, ad);
    }
    uzanti(uzantilar, 0x002b, {4, 3, 4, 3, 3});
    Bayt gruplar;
    ekle16(gruplar, static_cast<std::uint32_t>(2 * m.gruplar.size()));
    for (const std::uint16_t g : m.gruplar) ekle16(gruplar, g);
    uzanti(uzantilar, 0x000a, gruplar);
    uzanti(uzantilar, 0x000d, {0, 8, 0x04, 0x03, 0x08, 0x04, 0x04, 0x01, 0x05, 0x03});
    uzanti(uzantilar, 0x000b, {1, 0});
    uzanti(uzantilar, 0x002d, {1, 1});
    Bayt paylar;
    for (const std::uint16_t g : m.anahtar_paylari) {
        ekle16(paylar, g);
        if (g == GRUP_P256) {
            ekle16(paylar, sizeof P256_NOKTASI);
            paylar.insert(paylar.end(), std::begin(P256_NOKTASI), std::end(P256_NOKTASI));
        } else {
            // X25519's base point, u = 9.
            ekle16(paylar, 32);
            paylar.push_back(9);
            paylar.insert(paylar.end(), 31, 0);
        }
    }
    Bayt pay_uzantisi;
    ekle16(pay_uzantisi, static_cast<std::uint32_t>(paylar.size()));
    ekle(pay_uzantisi, paylar);
    uzanti(uzantilar, 0x0033, pay_uzantisi);

    // Without padding: record and handshake headers, version, random,
    // session id, the suites and their length, compression methods, the
    // extension block and its length.
    const std::size_t yalin = 5 + 4 + 2 + 32 + 33 + 2 + 2 * std::size(TAKIMLAR) + 2 + 2 + uzantilar.size();
    std::size_t dolgu = 0;
    std::size_t ek_takim = 0;
    if (m.boy >= yalin + 4) {
        const std::size_t gereken = m.boy - yalin - 4;
        dolgu = std::min(gereken, 0xFFFF - 4 - uzantilar.size());
        ek_takim = (gereken - dolgu) / 2;
        // An odd rest moves one byte from the suites to the padding.
        if ((gereken - dolgu) % 2 != 0 && dolgu > 0) {
            --dolgu;
            ++ek_takim;
        }
        ek_takim = std::min(ek_takim, std::size_t{0xFFFE / 2} - std::size(TAKIMLAR));
        uzanti(uzantilar, 0x0015, Bayt(dolgu, 0));
    }

    Bayt govde = {3, 3};
    govde.insert(govde.end(), 32, 0x11);
    govde.push_back(32);
    govde.insert(govde.end(), 32, 0x22);
    ekle16(govde, static_cast<std::uint32_t>(2 * (std::size(TAKIMLAR) + ek_takim)));
    for (const std::uint16_t t : TAKIMLAR) ekle16(govde, t);
    // Values no TLS version assigns, repeated: a server skips suites it
    // does not know.
    for (std::size_t i = 0; i < ek_takim; ++i) ekle16(govde, 0x0a0a);
    govde.push_back(1);
    govde.push_back(0);
    ekle16(govde, static_cast<std::uint32_t>(uzantilar.size()));
    ekle(govde, uzantilar);

    Bayt kayit = {22, 3, 1};
    const auto g = static_cast<std::uint32_t>(govde.size());
    ekle16(kayit, 4 + g);
    kayit.push_back(1);
    kayit.push_back(static_cast<std::uint8_t>(g >> 16));
    ekle16(kayit, g & 0xFFFF);
    ekle(kayit, govde);
    return kayit;
}

// The handshake message of a ClientHello record (as istemci_merhabasi makes
// it) spread over handshake records: the first boylar[0] bytes of the
// message in the first record, the next boylar[1] in the second, and so on;
// what is left goes into records of at most 16,384 bytes, as TLS allows. A
// length of 0 makes an empty record.
inline Bayt kayitlara_bol(const Bayt& merhaba, const std::vector<std::size_t>& boylar) {
    const Bayt mesaj(merhaba.begin() + 5, merhaba.end());
    Bayt sonuc;
    std::size_t bas = 0;
    const auto kayit = [&](std::size_t n) {
        n = std::min(n, mesaj.size() - bas);
        sonuc.insert(sonuc.end(), {22, 3, 1});
        ekle16(sonuc, static_cast<std::uint32_t>(n));
        sonuc.insert(sonuc.end(), mesaj.begin() + static_cast<std::ptrdiff_t>(bas),
                     mesaj.begin() + static_cast<std::ptrdiff_t>(bas + n));
        bas += n;
    };
    for (const std::size_t n : boylar) kayit(n);
    while (bas < mesaj.size()) kayit(16384);
    return sonuc;
}

// A DNS query of this type for the name made of these labels.
inline Bayt dns_sorgusu(std::uint16_t tip, const std::vector<std::string>& etiketler = {"www", "example", "com"}) {
    Bayt b = {0x12, 0x34, 0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0};
    for (const std::string& etiket : etiketler) {
        b.push_back(static_cast<std::uint8_t>(etiket.size()));
        b.insert(b.end(), etiket.begin(), etiket.end());
    }
    b.push_back(0);
    ekle16(b, tip);
    ekle16(b, 1);
    return b;
}

inline constexpr std::array<std::uint8_t, 4> V4_ISTEMCI = {192, 0, 2, 10};
inline constexpr std::array<std::uint8_t, 4> V4_SUNUCU = {198, 51, 100, 20};
inline constexpr std::array<std::uint8_t, 16> V6_ISTEMCI = {
    0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0a};
inline constexpr std::array<std::uint8_t, 16> V6_SUNUCU = {
    0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x14};

// The IP packet around an upper-layer segment, with valid checksums.
inline Bayt ip_paketi(bool v6, std::uint8_t protokol, const Bayt& ust) {
    Bayt p;
    if (v6) {
        p = {0x60, 0, 0, 0};
        ekle16(p, static_cast<std::uint32_t>(ust.size()));
        p.push_back(protokol);
        p.push_back(64);
        p.insert(p.end(), V6_ISTEMCI.begin(), V6_ISTEMCI.end());
        p.insert(p.end(), V6_SUNUCU.begin(), V6_SUNUCU.end());
    } else {
        p = {0x45, 0};
        ekle16(p, static_cast<std::uint32_t>(20 + ust.size()));
        ekle16(p, 0x1234);
        ekle16(p, 0x4000);
        p.push_back(64);
        p.push_back(protokol);
        ekle16(p, 0);
        p.insert(p.end(), V4_ISTEMCI.begin(), V4_ISTEMCI.end());
        p.insert(p.end(), V4_SUNUCU.begin(), V4_SUNUCU.end());
    }
    ekle(p, ust);
    EXPECT_TRUE(site_engelleyici::saglama_toplamlarini_hesapla(p));
    return p;
}

struct Tcp {
    Bayt yuk;
    std::uint32_t seq = 1000;
    std::uint16_t kaynak_port = 50000;
    bool v6 = false;
    std::uint32_t ack = 777000;
    std::uint16_t bayraklar = site_engelleyici::TCP_PSH | site_engelleyici::TCP_ACK;
};

// An outgoing TCP segment to port 443.
inline Bayt tcp(const Tcp& t) {
    namespace se = site_engelleyici;
    Bayt b;
    ekle16(b, t.kaynak_port);
    ekle16(b, 443);
    ekle32(b, t.seq);
    ekle32(b, t.ack);
    b.push_back(0x50);
    b.push_back(static_cast<std::uint8_t>(t.bayraklar));
    ekle16(b, 0xFAF0);
    ekle16(b, 0);
    ekle16(b, 0);
    ekle(b, t.yuk);
    return ip_paketi(t.v6, se::PROTOKOL_TCP, b);
}

}  // namespace vesk::test
