// Wire formats of the site blocker: reading IPv4/IPv6 packets with their TCP
// or UDP header, the server name of a TLS ClientHello, the question type of a
// DNS query, and turning an outgoing TCP segment into a reset from the server.
//
// Every routine here works on untrusted bytes straight from the network: each
// read is bounded by the span it is given, nothing is kept between calls, and
// there is no dependency beyond the standard library, so the fuzz target can
// build this file alone. Multi-byte fields are big-endian on the wire.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vesk::site_engelleyici {

using Baytlar = std::span<const std::uint8_t>;

// The TLS extension type server_name (RFC 6066).
inline constexpr std::uint16_t EXT_SNI = 0;
// The TLS 1.3 extension early_data (RFC 8446): the client may send
// application data before the server has answered its hello.
inline constexpr std::uint16_t EXT_ERKEN_VERI = 42;
// The DNS record type HTTPS (RFC 9460), whose queries the blocker drops so no
// Encrypted ClientHello configuration arrives.
inline constexpr std::uint16_t DNS_HTTPS = 65;

inline constexpr std::uint8_t PROTOKOL_TCP = 6;
inline constexpr std::uint8_t PROTOKOL_UDP = 17;

// TCP flag bits as TcpBasligi::bayraklar holds them: the eight bits of header
// byte 13, with NS (the low bit of byte 12) above them.
inline constexpr std::uint16_t TCP_FIN = 0x001;
inline constexpr std::uint16_t TCP_SYN = 0x002;
inline constexpr std::uint16_t TCP_RST = 0x004;
inline constexpr std::uint16_t TCP_PSH = 0x008;
inline constexpr std::uint16_t TCP_ACK = 0x010;
inline constexpr std::uint16_t TCP_URG = 0x020;
inline constexpr std::uint16_t TCP_ECE = 0x040;
inline constexpr std::uint16_t TCP_CWR = 0x080;
inline constexpr std::uint16_t TCP_NS = 0x100;

struct TcpBasligi {
    std::uint16_t kaynak_port = 0;
    std::uint16_t hedef_port = 0;
    std::uint32_t seq = 0;
    std::uint32_t ack = 0;
    std::uint16_t bayraklar = 0;
    std::uint16_t acil_isaretci = 0;  // the urgent pointer, whatever the URG flag says
    std::size_t uzunluk = 0;          // data offset in bytes, options included (20 to 60)
};

struct UdpBasligi {
    std::uint16_t kaynak_port = 0;
    std::uint16_t hedef_port = 0;
    std::uint16_t uzunluk = 0;  // the header's length field: 8 + payload
};

struct PaketBasligi {
    std::uint8_t surum = 0;  // 4 or 6
    // Same layout as platform::IpAdresi: an IPv4 address fills the first four
    // bytes and leaves the rest zero.
    std::array<std::uint8_t, 16> kaynak_adresi{};
    std::array<std::uint8_t, 16> hedef_adresi{};
    // Upper-layer protocol: for IPv6 the Next Header after the extension
    // headers that were walked (an ESP header or an unknown type ends the walk
    // and is reported here).
    std::uint8_t protokol = 0;
    // Bytes before the transport header: the IPv4 header with its options, or
    // the fixed IPv6 header with every extension header walked.
    std::size_t ip_basligi_uzunlugu = 0;
    // Length of the IP packet as its header declares it. Bytes of the buffer
    // beyond it are not part of the packet and are ignored.
    std::size_t ip_uzunlugu = 0;

    // Fragment state. An IPv4 packet with More Fragments or a non-zero offset,
    // or an IPv6 packet with a Fragment header that does not carry the whole
    // datagram, is a fragment. A fragment's transport header is never read:
    // its lengths and checksum speak of the whole datagram, which one
    // fragment cannot judge.
    bool parca_mi = false;
    std::uint32_t parca_ofseti = 0;  // in bytes
    bool daha_parca_var = false;

    // At most one of these is present: a whole TCP or UDP packet.
    std::optional<TcpBasligi> tcp;
    std::optional<UdpBasligi> udp;

    // The payload: after the TCP or UDP header when one is present, otherwise
    // whatever follows the IP headers. yuk_ofseti + yuk_uzunlugu <= ip_uzunlugu.
    std::size_t yuk_ofseti = 0;
    std::size_t yuk_uzunlugu = 0;
};

// Reads the IP header (IPv4 with options, or IPv6 with its extension-header
// chain) and a TCP or UDP header. None when the bytes are not a well-formed
// IPv4 or IPv6 packet: too short, a version other than 4 or 6, an IPv4 header
// length under 20 bytes or past the total length, a declared length beyond
// the buffer, a cut extension header, two Fragment headers, an IPv6
// jumbogram, or (outside fragments) a TCP or UDP header that is cut or whose
// length field is impossible. Checksums are not verified: outgoing packets
// are often captured before the system fills them in.
std::optional<PaketBasligi> basligi_oku(Baytlar paket);

// The server name in one TLS record holding a ClientHello (its 5-byte header
// and as many bytes as that announces): the name of the first entry of the
// first server_name extension inside the declared extension block, in
// UTF-8: bytes 0x00-0x7F as ASCII with "A"-"Z" lower-cased, every other byte
// as one U+FFFD, trailing dots removed (so it may be empty). The caller has
// checked the record and handshake types. None when there is no such
// extension or any field it needs reaches past the end of veri.
std::optional<std::string> _sni_oku(Baytlar veri);

// Whether a hello in record form (as _sni_oku takes it) carries an extension
// of type tur inside its declared extension block.
bool _uzanti_var(Baytlar veri, std::uint16_t tur);

// The longest TLS record, with its 5-byte header: TLS never sends more in
// one record.
inline constexpr int MERHABA_EN_FAZLA_BAYT = 5 + (1 << 14);
// The longest ClientHello message (without its 4-byte handshake header):
// the most its fields can hold, which is also what the TLS library behind
// most servers takes at most (others stop earlier).
inline constexpr int MERHABA_MESAJI_EN_FAZLA_BAYT = 131396;

// A client's TCP stream read from its first byte the way a TLS server reads
// it, record by record, for every ClientHello it carries. Before the hello a
// server skips empty handshake records, ChangeCipherSpec and alert records,
// and so does this walk; a hello may be cut into records and segments of
// any size. After a hello the walk goes on, so that a second hello (the
// answer to a HelloRetryRequest) is read as well: every handshake record
// whose message reads as a plain-text ClientHello is collected again.
// Anything else is reported as Diger and skipped a whole record at a time,
// since past the first hello the client may already be encrypting.
//
// ekle reads up to the first event and says how much it took, so the caller
// judges each hello before more bytes come. Only the hello being collected
// is kept, never more than its own length; once the walk has ended nothing
// more is read.
class IstemciAkisi {
public:
    enum class Olay {
        Yok,           // every byte was taken, nothing to report
        Merhaba,       // a whole ClientHello is in merhaba
        Diger,         // a record or message that is no hello (nor ChangeCipherSpec or alert) began
        MerhabaDegil,  // the stream starts no handshake, or another message than a ClientHello: the walk ends
        Kesik,         // a record of another kind broke into the first hello: the walk ends
        CokUzun,       // the first hello or its record claims more than TLS or servers allow: the walk ends
    };

    Olay ekle(Baytlar yeni);
    // How many bytes of the last ekle's argument were read.
    std::size_t tuketilen = 0;

    // The hello being collected, or the last whole one until the next
    // begins: the header of the stream's first handshake record (for a
    // later hello, of the record it started in), then its handshake
    // bytes from every record in order, so that it reads as one record
    // (_sni_oku does not look at the header's length field).
    std::vector<std::uint8_t> merhaba;
    // The size merhaba has once the hello is whole; 0 while its handshake
    // header is not in yet.
    std::size_t beklenen = 0;
    int merhaba_sayisi = 0;  // whole hellos read so far

    bool bitti() const { return bitti_; }
    // Whether the walk stands between two records with nothing half read.
    bool kayit_sinirinda() const { return kayit_kalan_ == 0 && baslik_dolu_ == 0 && mesaj_ != Mesaj::Topla; }
    // Frees the hello once the caller has judged it.
    void merhabayi_birak() {
        if (mesaj_ != Mesaj::Topla) std::vector<std::uint8_t>().swap(merhaba);
    }

private:
    enum class Mesaj { Basta, Topla, Atla };
    Olay _bitir(Olay olay) {
        bitti_ = true;
        return olay;
    }
    Olay _baslik_bitti();
    Olay _govde(Baytlar veri);

    std::array<std::uint8_t, 5> baslik_{};  // the record header being read
    std::size_t baslik_dolu_ = 0;
    std::array<std::uint8_t, 5> kayit_basligi_{};  // the header of the record being read
    std::array<std::uint8_t, 5> ilk_baslik_{};  // of the first handshake record
    bool ilk_baslik_var_ = false;
    std::size_t kayit_kalan_ = 0;                  // bytes of that record still to come
    Mesaj mesaj_ = Mesaj::Basta;
    bool bitti_ = false;
};

// The first ClientHello of a TCP stream, collected from the stream's first
// byte on, in order (see IstemciAkisi).
struct MerhabaToplama {
    enum class Durum {
        Eksik,         // the hello goes on: more bytes are needed
        Tamam,         // the whole hello is in tampon
        MerhabaDegil,  // the stream starts no handshake, or another message than a ClientHello
        CokUzun,       // a record or the hello claims more than TLS or servers allow
        Kesik,         // a record of another kind came before the hello's end
    };

    MerhabaToplama() = default;
    MerhabaToplama(const MerhabaToplama&) = delete;
    MerhabaToplama& operator=(const MerhabaToplama&) = delete;

    // Adds the stream's next bytes; the state after them. Once the state is
    // no longer Eksik nothing more is added: bytes past the hello are never
    // kept, and the buffer never grows past the hello's own length. How the
    // stream is cut into calls changes nothing.
    Durum ekle(Baytlar yeni);

    IstemciAkisi akis;
    std::vector<std::uint8_t>& tampon = akis.merhaba;
    Durum durum = Durum::Eksik;
};

// The question type of the first question of a DNS message (the UDP payload),
// or none when the message ends before it. Every non-zero byte where a label
// length stands counts as a label length, compression pointers included; the
// header is not looked at.
std::optional<std::uint16_t> _dns_tipi(Baytlar veri);

// RFC 1071 Internet checksum of veri (an odd last byte padded with zero),
// ready to be stored: the one's complement of the one's-complement sum.
std::uint16_t saglama_toplami(Baytlar veri);

// Recomputes, in place, the IPv4 header checksum and the TCP or UDP checksum
// (with the IPv4 or IPv6 pseudo-header) of a packet that basligi_oku reads as
// a whole TCP or UDP packet; bytes past ip_uzunlugu are left alone. False,
// with nothing changed, for any other packet.
bool saglama_toplamlarini_hesapla(std::span<std::uint8_t> paket);

// The reset that the server would send for a captured outgoing TCP segment:
// addresses and ports swapped, sequence number = the segment's acknowledgment
// number, acknowledgment number = its sequence number + payload length
// (mod 2^32), PSH/SYN/FIN cleared and RST/ACK set (URG, ECE, CWR and NS kept),
// the payload cut off, the IP length field fitted and every checksum computed
// afresh. Everything else (IPv4 options and IPv6 extension headers, TCP
// options and data offset, window, urgent pointer, identification, TTL or hop
// limit, traffic class and flow label) stays as captured. None when the bytes
// are not a whole TCP packet (a fragment, another protocol, malformed).
// Sending it towards the local program is the packet channel's job.
std::optional<std::vector<std::uint8_t>> _rst_paketi(Baytlar paket);

// Writes into hedef the headers of a whole TCP packet (b: what basligi_oku
// read of paket) as the empty segment that would follow it: no payload, the
// IP length fitted, the sequence number moved past the payload. Its
// _rst_paketi is the reset of the connection as that packet left it.
void _bos_segment(Baytlar paket, const PaketBasligi& b, std::vector<std::uint8_t>& hedef);

}  // namespace vesk::site_engelleyici
