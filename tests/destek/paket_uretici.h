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
