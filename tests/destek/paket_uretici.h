// Building the payloads the site blocker judges, byte by byte, for the tests
// of the blocker and of the packet channel.
#pragma once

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
// browser's.
inline Bayt istemci_merhabasi(const std::optional<std::string>& sni, std::size_t dolgu = 400) {
    Bayt govde = {3, 3};
    govde.insert(govde.end(), 32, 0x11);
    govde.push_back(32);
    govde.insert(govde.end(), 32, 0x22);
    ekle16(govde, 32);
    for (int i = 0; i < 16; ++i) ekle16(govde, 0x1301 + i);
    govde.push_back(1);
    govde.push_back(0);
    Bayt uzantilar = {0, 10, 0, 4, 0, 2, 0, 0x1d};
    if (sni) {
        const auto n = static_cast<std::uint32_t>(sni->size());
        ekle16(uzantilar, 0);
        ekle16(uzantilar, n + 5);
        ekle16(uzantilar, n + 3);
        uzantilar.push_back(0);
        ekle16(uzantilar, n);
        uzantilar.insert(uzantilar.end(), sni->begin(), sni->end());
    }
    ekle16(uzantilar, 21);
    ekle16(uzantilar, static_cast<std::uint32_t>(dolgu));
    uzantilar.insert(uzantilar.end(), dolgu, 0);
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

}  // namespace vesk::test
