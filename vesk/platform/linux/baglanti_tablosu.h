// Reading the kernel's socket tables (/proc/net/tcp, tcp6, udp, udp6). The
// parser is a pure function over the text, so it can be tried on fixtures.
#pragma once

#include "vesk/platform/surecler.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vesk::platform::baglanti_tablosu {

struct Satir {
    Baglanti baglanti;       // pid left empty: the owner is found through the inode
    std::uint64_t inode = 0;  // 0 when no socket owns the endpoint (TIME_WAIT)
};

// The rows of one table. The kernel prints addresses as 32-bit words in the
// byte order of the machine that wrote them, so the text is read as coming
// from this machine. The header line and rows that do not parse are skipped.
std::vector<Satir> coz(std::string_view metin, Protokol protokol, bool v6);

// The state of a TCP socket from the kernel's own state number, as both the
// tables and socket diagnostics give it.
TcpDurumu tcp_durumu(unsigned kod);

// The inode of a descriptor link target "socket:[12345]"; none for others.
std::optional<std::uint64_t> soket_inode(std::string_view bag_hedefi);

}  // namespace vesk::platform::baglanti_tablosu
