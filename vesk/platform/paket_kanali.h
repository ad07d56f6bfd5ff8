// The packet channel: the machine's outgoing packets that match a filter are
// taken out of the network stack and handed to the site blocker one at a
// time; each waits in the channel until the blocker gives its verdict
// (forward it unchanged, or drop it). The blocker can also inject new packets
// towards the machine's own programs (the forged reset of a cut connection).
//
// One channel per blocker run. The blocker's thread receives, gives verdicts
// and injects; any thread may close the channel, which wakes a waiting
// receive at once. Tests use a scripted fake (tests/sahte).
//
// What a backend must guarantee:
// - Filter. paket_kanali_ac takes the filter text the blocker uses (the
//   constant FILTRE of the site blocker: outbound, TCP to port 443 with
//   payload or with the SYN flag (every connection's opening segment, so the
//   blocker can tell a new connection from an old one on the same four
//   values), UDP to port 443 or 53, IPv4 and IPv6). A backend diverts exactly
//   the packets it describes and nothing else: packets this machine sends
//   (not ones it forwards for others), before they leave. A filter text the
//   backend cannot express is refused with PaketKanaliHatasi, never widened
//   or narrowed.
// - Packets. al hands out each diverted packet once, as the whole IP packet
//   (IPv4 or IPv6 header first), whatever its length: a connection's first
//   data segment is always judged, also on an interface whose MTU lets it
//   fill 64 KiB. Should the platform copy less of a long packet than it
//   holds, the packet is handed out at its full length with the bytes it
//   could not copy as zeros; on Linux that is at most the last few bytes of
//   a packet of more than 65,531 bytes, far past the first TLS record the
//   blocker reads. Its verdict still sends the packet as captured. Packets
//   the blocker injects are never handed out again.
// - Verdicts. Every packet that al handed out gets exactly one verdict from
//   the blocker (gecir, gecir_ve_birak or dusur), in any order. Until its
//   verdict a packet is held back; gecir sends it on its way exactly as
//   captured (checksums made valid where the platform needs it), dusur
//   discards it.
// - Decided connections. gecir_ve_birak is gecir for a TCP segment whose
//   connection the blocker has decided for good: from then on the channel
//   may let that connection's later packets pass without handing them out
//   (they would be forwarded anyway), which spares every packet of a bulk
//   transfer the trip through the blocker. This holds for this channel only
//   and for that very connection only: a later channel hands them out again,
//   and so does this one for a new connection on the same four values,
//   starting with its SYN (a SYN itself never lets anything go). A backend
//   that cannot do this keeps handing them out.
// - Injection. enjekte_et delivers a new whole IP packet, whose checksums the
//   blocker has already computed, to this machine's own network stack as an
//   incoming packet, as if it had arrived from the wire on the interface of
//   the packet it answers. It never leaves the machine.
// - Closing. kapat may be called from any thread, at any time, any number of
//   times, also while another thread is inside al, gecir, dusur or
//   enjekte_et. From its return on nothing is diverted any more: traffic
//   flows as if the channel had never been opened. An al waiting at that
//   moment fails at once, and every later call of al, gecir, dusur or
//   enjekte_et fails too. Packets still without a verdict may be lost.
//   Descriptors and memory are released when the object is destroyed, which
//   happens only when no call is in progress.
// - Load. No packet of TCP or QUIC to port 443 passes unjudged because the
//   channel is full: what does not fit is dropped (TCP sends it again), and
//   a flood of other traffic (DNS queries, which may pass unjudged when
//   they do not fit) never takes their room or delays them behind it: al
//   hands them out first.
// - A hung blocker. When packets wait and no al has been in progress for a
//   few seconds, the channel lets traffic pass unjudged, those waiting
//   included, and logs a warning, until al is called again: a blocker that
//   hangs must not cut the machine off.
// - Crash safety. When the process ends in any way, without kapat, traffic
//   flows normally again at once (nothing waits for a listener that is gone),
//   and nothing the channel set up outlives the process for long: what a
//   crashed run left behind is cleared by the next open, and by
//   paket_kanali_kalintilarini_kaldir.
// - Other processes. Channels open in different processes (copies of the
//   program with their own data folders) each see every packet of the
//   filter, whatever the others decide or let go; opening or closing one
//   never changes another's diverting, and neither does a process that
//   dies, but for the moment it takes the survivors to remove what it
//   left in their way.
// - Threads. al, gecir, dusur and enjekte_et are called by one thread at a
//   time (the blocker's), kapat by any.
// - Errors. Every failure is a PaketKanaliHatasi whose text says what went
//   wrong (the system's own error text where there is one); the site blocker
//   shows it to the user.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

namespace vesk::platform {

class PaketKanaliHatasi : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One diverted packet.
struct Paket {
    // Names the packet within its channel for its verdict; chosen by the
    // backend, never reused while the packet waits.
    std::uint64_t kimlik = 0;
    // The whole IP packet as captured.
    std::vector<std::uint8_t> veri;
};

class PaketKanali {
public:
    virtual ~PaketKanali() = default;

    // Waits for the next diverted packet. PaketKanaliHatasi when the channel
    // fails, and once it is closed.
    virtual Paket al() = 0;
    // Verdict: the packet goes on its way unchanged.
    virtual void gecir(const Paket& paket) = 0;
    // Verdict: the TCP segment goes on its way unchanged, and its
    // connection's later packets may pass without being handed out.
    virtual void gecir_ve_birak(const Paket& paket) = 0;
    // Verdict: the packet is discarded.
    virtual void dusur(const Paket& paket) = 0;
    // Delivers yeni (a whole IP packet with valid checksums) to this
    // machine's own stack as an incoming packet. yanitlanan is the packet it
    // answers, still without its verdict, whose interface the backend may
    // use.
    virtual void enjekte_et(const Paket& yanitlanan, std::span<const std::uint8_t> yeni) = 0;
    // Stops diverting and wakes a waiting al; see the guarantees above.
    virtual void kapat() noexcept = 0;
};

// Opens the system's packet channel with this filter; PaketKanaliHatasi with
// the reason (no rights, no driver, filter refused) when it cannot.
std::unique_ptr<PaketKanali> paket_kanali_ac(const QString& filtre);

// Removes what channels of a run that ended without closing them (killed,
// crashed) left in the system, so that it does not wait for the next open.
// What a channel that is open now uses, in this process or in any other,
// stays. Does nothing without the rights a channel needs, and costs a
// look or two when there is nothing to remove. Failures are logged.
void paket_kanali_kalintilarini_kaldir();

}  // namespace vesk::platform
