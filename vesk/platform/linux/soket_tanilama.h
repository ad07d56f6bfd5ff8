// The sockets of this network namespace through netlink socket diagnostics:
// the kernel picks out the sockets asked for and sends them in binary, where
// /proc/net/{tcp,udp}6 would print every socket as text to be parsed again.
// Every user may ask; the answer is the same rows the tables give
// (baglanti_tablosu::Satir), so both sources feed the same code.
#pragma once

#include "vesk/platform/linux/baglanti_tablosu.h"
#include "vesk/platform/linux/netlink.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct inet_diag_msg;

namespace vesk::platform::soket_tanilama {

// The TCP states a flow source counts: connected or on the way there or out
// of it, as bits of the kernel's state numbers (not listening, not closed,
// not TIME_WAIT, and no request socket before accept).
std::uint32_t akis_durumlari();

// One answer as a table row. protokol is the IP protocol asked for.
baglanti_tablosu::Satir satir(const inet_diag_msg& ileti, int protokol);

// One message of a dump as a table row: none for a message of another type
// or one too short to hold a socket's description.
std::optional<baglanti_tablosu::Satir> cevap_satiri(const nlmsghdr& baslik, netlink::Baytlar govde, int protokol);

class Okuyucu {
public:
    // nullptr when this kernel answers no socket diagnostics.
    static std::unique_ptr<Okuyucu> ac();

    // The TCP sockets in tcp_durumlari (bits of the state numbers) and
    // every UDP socket, IPv4 and IPv6 (on a kernel without IPv6, only
    // IPv4). std::system_error when the kernel refuses.
    std::vector<baglanti_tablosu::Satir> oku(std::uint32_t tcp_durumlari);

    // The inode of the TCP socket of the connection from yerel to uzak
    // (both of one family), asked for by its four values, so the kernel
    // looks it up instead of listing sockets; none when there is no such
    // socket. std::system_error when the kernel refuses.
    std::optional<std::uint64_t> tcp_inode(const UcNokta& yerel, const UcNokta& uzak);

private:
    explicit Okuyucu(std::unique_ptr<netlink::Soket> soket) : soket_(std::move(soket)) {}
    int dok(netlink::Istek& istek, std::uint8_t protokol, std::vector<baglanti_tablosu::Satir>& satirlar);
    void aileden_dok(std::uint8_t aile, std::uint8_t protokol, std::uint32_t durumlar,
                     std::vector<baglanti_tablosu::Satir>& satirlar);
    bool tcp_tek_seferde(std::uint32_t durumlar, std::vector<baglanti_tablosu::Satir>& satirlar);

    std::unique_ptr<netlink::Soket> soket_;
    bool tek_seferde_ = true;  // until the kernel refuses the older request
    std::size_t son_boy_ = 0;  // rows of the last reading, to size the next
};

}  // namespace vesk::platform::soket_tanilama
