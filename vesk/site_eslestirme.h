// The site blocker's decisions and bookkeeping that do not touch packets:
// which list entry covers a server name, the allow-list judgement, attempt
// counting, the record in which a connection's ClientHello is collected,
// and the HTTPS connections already open when blocking starts.
//
// Part of the module vesk::site_engelleyici, for its packet loop and its
// tests; nothing outside that module uses this header. The functions keep no
// state of their own: the blocker owns the counters, their lock and the time
// of each name's last block, and passes them in.
#pragma once

#include "vesk/paket.h"
#include "vesk/platform/surecler.h"
#include "vesk/saat.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <compare>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vesk::akis_izleyici {
class AkisIzleyici;
}

namespace vesk::site_engelleyici {

// --- Covering rule ------------------------------------------------------------

// One entry as the user gave it, with the form it is compared in (see
// ascii_bicimi: server names on the wire are ASCII).
struct SiteGirisi {
    QString ad;
    QString karsilastirma;
};
using Siteler = std::vector<SiteGirisi>;

// The entries in their order, each converted once, as a run starts. Nothing is
// normalised or de-duplicated.
Siteler siteleri_hazirla(const QStringList& siteler);

// The first entry that covers sni: sni equals it, or ends with "." and it.
// An entry covers whole labels only (example.com covers m.example.com, not
// notexample.com). The result is the entry as stored, not the server name.
std::optional<QString> _eslesen(const Siteler& siteler, const QString& sni);

// --- Allow-list judgement -------------------------------------------------------

struct BaglantiAnahtari;  // below, with the flow records

// In allow-list mode, the name to count when the connection baglanti (the
// key of its outgoing packets) is to be cut, none when it passes: a covered
// site passes; so does a connection whose owner is unknown (no tracker, or
// no owner known to it) or not a browser (TARAYICI_SURECLERI, compared with
// the image name lower-cased; the names of the system the program runs on).
// A cut connection counts under sni without one leading "www.".
std::optional<QString> _izin_disi(const Siteler& siteler, const akis_izleyici::AkisIzleyici* akis,
                                  const QString& sni, const BaglantiAnahtari& baglanti);

// Whether the owner of the connection's local end is a browser, as the flow
// tracker tells it (AkisIzleyici::tarayici_sor); false without a tracker.
bool _tarayici_mi(const akis_izleyici::AkisIzleyici* akis, const BaglantiAnahtari& baglanti);

// --- Attempt counting -------------------------------------------------------------

// Attempts per name, in the order the names were first counted.
using Sayimlar = std::vector<std::pair<QString, int>>;

// The counters the main window reads. The blocker guards them with one mutex,
// under which the user-interface thread reads them as one copy and makes its
// own writes.
struct Sayaclar {
    int deneme = 0;
    std::optional<QString> son_engellenen;
    Sayimlar sayimlar;
};

// Per name, the monotonic time of its last block, counted or not. The blocker
// keeps it for its whole life, across runs; only its thread touches it.
using SonSayim = QHash<QString, double>;

// Books one block of site. It is a new attempt when site has no earlier block
// or its last block lies more than DENEME_ARALIGI_SN back; then deneme and the
// name's entry in sayimlar go up by one and son_engellenen becomes site. The
// time of the block is stored either way, so a burst with no gap over the
// interval is one attempt. Call with the lock guarding sayaclar held, so that
// a reader never sees deneme without its matching sayimlar entry. True when
// counted.
bool _say(Sayaclar& sayaclar, SonSayim& son_sayim, const QString& site, const Saat& saat);

// Drops the names whose last block lies more than DENEME_ARALIGI_SN back:
// their next block counts anyway, so forgetting them changes nothing, and in
// allow-list mode, where any server name can be counted, the map stays
// bounded. The packet loop calls it at each clean-up of its flow records.
void son_sayimi_buda(SonSayim& son_sayim, double simdi);

// --- Flow record ----------------------------------------------------------------

// One TCP connection as the packet loop follows it until it lets the
// connection go: the client's stream from its first byte, walked for every
// ClientHello it sends (see IstemciAkisi), and what has been decided.
struct Akis {
    // baslangic: the sequence number of the stream's first byte; isn: the
    // initial sequence number, when the connection's SYN was seen.
    Akis(std::uint32_t baslangic, std::optional<std::uint32_t> isn, const Saat& saat);

    IstemciAkisi istemci;
    // The stream's bytes from baslangic on as they first came, so that a
    // second sending of the same sequence numbers can be compared with them.
    std::vector<std::uint8_t> ham;
    std::uint32_t baslangic = 0;
    // How much of the stream has come in order; unlike ham it stays when
    // the connection is let go or cut.
    std::uint32_t gorulen = 0;
    std::optional<std::uint32_t> isn;
    // None: no hello judged yet; true: cut; false: every hello so far allowed.
    std::optional<bool> engel;
    // Let go for good: nothing more is read of it.
    bool birakildi = false;
    // The acknowledgment number the client sent with the last hello judged,
    // and whether a later one has moved past it: the server has answered.
    std::uint32_t merhaba_acki = 0;
    bool cevaplandi = false;
    // Whether a record that is no hello came after the answer.
    bool sonrasi = false;
    // A hello that offered early data, and the bytes that came after the
    // answer since.
    bool erken_veri = false;
    std::size_t erken_bayt = 0;
    // The IP and TCP headers of the connection's last packet, so that it can
    // be reset when no packet of it is at hand.
    std::vector<std::uint8_t> son_baslik;
    double zaman = 0;  // monotonic seconds of the last packet seen

    std::uint32_t sonraki_seq() const { return baslangic + gorulen; }
    // The bytes its buffers hold.
    std::size_t tutulan() const { return ham.capacity() + istemci.merhaba.capacity() + son_baslik.capacity(); }
};

// --- Open connections ---------------------------------------------------------

// One TCP connection: (local address, local port, remote address, remote
// port). Addresses are kept as a packet on the wire carries them: a v4
// connection of a dual-stack socket, which the table lists as a v4-mapped v6
// address, is a v4 address here.
struct BaglantiAnahtari {
    platform::IpAdresi yerel_adres;
    std::uint16_t yerel_port = 0;
    platform::IpAdresi uzak_adres;
    std::uint16_t uzak_port = 0;
    friend bool operator==(const BaglantiAnahtari&, const BaglantiAnahtari&) = default;
    friend auto operator<=>(const BaglantiAnahtari&, const BaglantiAnahtari&) = default;
};

struct BaglantiOzeti {
    std::size_t operator()(const BaglantiAnahtari& a) const noexcept;
};
using BaglantiKumesi = std::unordered_set<BaglantiAnahtari, BaglantiOzeti>;

// The key of an outgoing TCP packet: (source, source port, destination,
// destination port), so that it equals the key of its connection in
// _acik_https_baglantilari. None for a packet without a TCP header.
std::optional<BaglantiAnahtari> akis_anahtari(const PaketBasligi& paket);

// The HTTPS connections open now: every TCP connection of every process, v4
// and v6, that is ESTABLISHED with remote port 443. A failure to read the
// table (SurecHatasi) reaches the caller.
BaglantiKumesi _acik_https_baglantilari(platform::SurecHizmeti& surecler);

}  // namespace vesk::site_engelleyici
