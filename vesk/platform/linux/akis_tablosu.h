// Flow events from the kernel's socket tables. The kernel has no cheap
// notice of new connections for an unprivileged reader, so the flow source
// asks it for the sockets at a short interval (through socket diagnostics,
// or where the kernel answers none, from /proc/net/{tcp,tcp6,udp,udp6}) and
// compares two readings: a flow that appears is established, one that
// disappears is deleted. The comparison is pure, so it can be tried on
// fixture text.
#pragma once

#include "vesk/platform/akis_kaynagi.h"
#include "vesk/platform/linux/baglanti_tablosu.h"

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace vesk::platform::akis_tablosu {

// One flow: one socket with its local port and remote end. A UDP socket that
// connects somewhere else afterwards counts as a new flow.
struct Kimlik {
    int protokol = 0;  // 6 TCP, 17 UDP
    std::uint64_t inode = 0;
    std::uint16_t yerel_port = 0;
    bool uzak_var = false;
    IpAdresi uzak_adres;
    std::uint16_t uzak_port = 0;
    friend auto operator<=>(const Kimlik&, const Kimlik&) = default;
    friend bool operator==(const Kimlik&, const Kimlik&) = default;
};

// The flows among the rows: sockets some process still holds (a non-zero
// inode; TIME_WAIT rows and sockets closed by their program have none), TCP
// ones only while connected or connecting (not listening, not closed). Every
// bound UDP socket counts, connected or not.
std::vector<Kimlik> akislar(const std::vector<baglanti_tablosu::Satir>& satirlar);

// What the source keeps per open flow.
struct AkisDurumu {
    Pid pid = 0;              // the owner reported at its establishment
    bool bildirildi = false;  // false for flows that were open when the source opened
};
using AcikAkislar = std::map<Kimlik, AkisDurumu>;

// The owners of these socket inodes, as far as they can be found; the ids in
// the second argument own other flows and are worth looking at first.
using SahipBulucu =
    std::function<std::map<std::uint64_t, Pid>(std::set<std::uint64_t> aranan, const std::set<Pid>& once)>;

// Brings acik up to the flows of a new reading and returns the events, ends
// before beginnings: a local port closed and opened again between two
// readings must reach the tracker as deleted, then established, or the new
// owner would be removed with the old flow. Flows that were open when the
// source opened end without an event. New flows get the owner sahipler finds,
// 0 when it finds none; sahipler is not called when nothing is new, and owners
// are looked for only for flows not seen before.
std::vector<AkisOlayi> guncelle(AcikAkislar& acik, std::vector<Kimlik> simdiki, const SahipBulucu& sahipler);

// Every row of the four text tables (/proc/net/{tcp,tcp6,udp,udp6}); the
// IPv6 ones are missing on a machine without IPv6. AkisHatasi on any other
// failure.
std::vector<baglanti_tablosu::Satir> metin_tablolari_oku();

// Where a source reads the sockets from: socket diagnostics (falling back
// to the text tables on a kernel that answers none), or the text tables.
enum class Okuma { Tanilama, Metin };

// The source akis_kaynagi_ac opens, reading every yoklama_araligi instead
// of its usual 200 ms. A test takes a long one, so that only a stop can end
// a wait early.
std::unique_ptr<AkisKaynagi> kaynak_ac(std::chrono::milliseconds yoklama_araligi, Okuma okuma = Okuma::Tanilama);

}  // namespace vesk::platform::akis_tablosu
