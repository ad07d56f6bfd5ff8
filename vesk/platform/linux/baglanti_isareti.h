// Marks on the kernel's connection tracking entries, set and cleared through
// ctnetlink. The packet channel marks a connection the blocker has decided
// for good, and a rule of its chain lets the connection's later packets pass
// the kernel without the queue.
//
// Only the bits of one mask are ever touched: whatever else other software
// keeps in a connection's mark stays as it was.
#pragma once

#include "vesk/platform/linux/netlink.h"

#include <array>
#include <cstdint>
#include <memory>

namespace vesk::platform::baglanti_isareti {

// The bits of a tracking entry's mark that the packet channel uses to say
// "decided": one bit for each copy of the program that may run at once
// (each reads a pair of queues of its own), so that one copy's decisions
// never let a connection skip another copy's judgement, and one copy's
// clearing never touches another's.
inline constexpr std::uint32_t KARAR_MASKESI = 0x0F000000;
inline constexpr std::uint32_t karar_biti(unsigned kopya) { return 0x01000000u << kopya; }

// A TCP connection as its outgoing packets name it: the tracking entry's
// original direction (source is this machine's end).
struct Baglanti {
    bool v6 = false;
    std::array<std::uint8_t, 16> kaynak{};  // a v4 address fills the first four bytes
    std::array<std::uint8_t, 16> hedef{};
    std::uint16_t kaynak_port = 0;
    std::uint16_t hedef_port = 0;
};

class Isaretci {
public:
    // Opens the conversation with connection tracking; nullptr when this
    // kernel offers none, or the rights are missing.
    static std::unique_ptr<Isaretci> ac();

    // The bits of maske in the mark of the connection's tracking entry
    // become deger. 0, or the error as a negative errno (-ENOENT: the kernel
    // tracks no such connection, or not yet).
    int isaretle(const Baglanti& baglanti, std::uint32_t deger, std::uint32_t maske);

    // Clears the bits of maske in every tracking entry that has any of them
    // set. The number of entries cleared, or a negative errno when the table
    // could not be read.
    int temizle(std::uint32_t maske);

private:
    explicit Isaretci(std::unique_ptr<netlink::Soket> soket) : soket_(std::move(soket)) {}
    std::unique_ptr<netlink::Soket> soket_;
};

}  // namespace vesk::platform::baglanti_isareti
