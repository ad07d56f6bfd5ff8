// The site blocker: cuts the machine's connections to listed web sites during
// a focus session. This header holds the blocker itself and the site-name
// helpers the rest of the program uses around it; the packet formats live in
// vesk/paket.h, the decisions and counting in vesk/site_eslestirme.h.
#pragma once

#include "vesk/akis_izleyici.h"
#include "vesk/platform/paket_kanali.h"
#include "vesk/platform/surecler.h"
#include "vesk/saat.h"
#include "vesk/site_eslestirme.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace vesk::site_engelleyici {

// --- Site names -------------------------------------------------------------
//
// A site name is a bare domain as the user typed it, lower-cased: no scheme,
// path, port, surrounding dots or leading "www.". An entry covers itself and
// every sub-domain. Names with non-ASCII letters are stored in that Unicode
// form (see ascii_bicimi for how they are compared).

// The site name in what the user typed (a domain, a web address, a domain
// with a port or path); empty for empty or blank input.
QString site_adi(const QString& metin);

// Whether ad may go on a list: at least one ".", and every dot-separated label
// non-empty and made only of Unicode letters, numbers and "-". Callers pass
// site_adi results; the test itself does not lower-case.
//
// A dotted IPv4 address passes, although no TLS server name can ever carry
// one, so such an entry never blocks anything; the set-up screen warns about
// it rather than refusing it here.
bool gecerli_site_mi(const QString& ad);

// The form in which an entry is compared with server names read from the
// wire, which are ASCII: an entry holding non-ASCII letters becomes its
// punycode (IDNA) form, "örnek.example" -> "xn--rnek-4qa.example". An ASCII
// entry comes back unchanged, and so does one that has no valid ASCII form
// (it then matches nothing, as server names never hold such letters).
//
// The matcher converts each entry once when a run starts and reports the entry
// as stored, never the converted form, so counters and messages show what the
// user typed.
QString ascii_bicimi(const QString& ad);

// --- Administrator check ------------------------------------------------------

// Whether the process holds the rights packet interception needs; asks the
// system anew on every call.
bool yonetici_mi();

// --- The blocker ----------------------------------------------------------------

// What the packet channel diverts: outgoing TCP with payload to port 443
// (HTTPS), and outgoing UDP to port 443 (QUIC) or 53 (DNS).
inline constexpr char FILTRE[] =
    "outbound and ((tcp.DstPort == 443 and (tcp.PayloadLength > 0 or tcp.Syn)) or udp.DstPort == 443 or udp.DstPort == 53)";

// Bounds of the flow records a run keeps, so that a flood of new connections
// cannot make it hold memory without end. At most AKIS_EN_FAZLA records: a
// new connection beyond them first makes room by dropping the oldest ones
// (those longest without a packet). A record collects the ClientHello and no
// byte past it. A TLS record longer than TLS allows (MERHABA_EN_FAZLA_BAYT
// with its header), or a hello longer than servers accept
// (MERHABA_MESAJI_EN_FAZLA_BAYT), is judged at once, as one whose server
// name cannot be read. All records together hold at most
// AKIS_BAYT_EN_FAZLA bytes: a record that would take more is judged at once
// on the part it holds (see the packet loop).
inline constexpr std::size_t AKIS_EN_FAZLA = 4096;
inline constexpr std::size_t AKIS_BAYT_EN_FAZLA = std::size_t{32} << 20;

// The counters and the error text as one consistent copy.
struct Anlik {
    int deneme = 0;
    Sayimlar sayimlar;
    std::optional<QString> son_engellenen;
    // Why blocking is not in force: the channel could not be opened, or the
    // run ended without being asked to. Empty otherwise.
    QString hata;
};

// During a session with sites (or in allow-list mode) every new HTTPS
// connection of the machine is judged by the server name of its ClientHello;
// a cut one gets a reset in the server's name, so the browser fails at once.
// QUIC and the DNS queries that would bring an encrypted ClientHello are
// dropped, so browsers fall back to what can be read. HTTPS connections open
// at the start are reset once, so an open tab cannot stay unjudged.
//
// One run per baslat, on the thread "site_engelleyici". Everything a run uses
// (its stop flag, channel, lists, flow tracker and reset set) belongs to that
// run alone: a thread that outlives the stop wait of durdur ends on its own
// flag and closed channel and never reaches a later run.
//
// All members are called on one thread (the user interface's); the counters
// may be read at any time.
class SiteEngelleyici {
public:
    using KanalAcici = std::function<std::unique_ptr<platform::PaketKanali>(const QString& filtre)>;

    // The system's packet channel, flow source, process services and clock.
    SiteEngelleyici();
    // The services must outlive every run, also one whose stop wait ran out;
    // the openers are kept by the runs themselves.
    SiteEngelleyici(KanalAcici kanal_acici, akis_izleyici::AkisIzleyici::KaynakAcici akis_acici,
                    platform::SurecHizmeti& surecler, const Saat& saat);
    ~SiteEngelleyici();
    SiteEngelleyici(const SiteEngelleyici&) = delete;
    SiteEngelleyici& operator=(const SiteEngelleyici&) = delete;

    // Stops the current run, then: deneme becomes onceki_deneme and hata is
    // emptied; with sites, or in allow-list mode, a new run starts (in
    // allow-list mode the sites are the ones browsers may reach, together
    // with TEMEL_IZINLER). Returns at once; the channel is opened on the
    // run's thread, so a failure to open shows up later in hata.
    void baslat(const QStringList& siteler, int onceki_deneme = 0, bool izin_modu = false);
    // Asks the run to stop, closes its channel (traffic flows normally at
    // once) and waits for its thread at most DURMA_BEKLEMESI_SN; forgets it
    // anyway. Counters and hata stay.
    void durdur();
    // True while a run's thread exists and has not ended.
    bool calisiyor_mu() const;

    // The break flag: while it is set every packet passes and nothing is
    // counted, but new connections are still judged.
    bool mola() const;
    void mola_ayarla(bool mola);

    Anlik anlik() const;
    int deneme() const;
    Sayimlar sayimlar() const;
    std::optional<QString> son_engellenen() const;
    QString hata() const;

    // The main window's own writes before a session opens.
    void deneme_ayarla(int deneme);
    void sayimlari_ayarla(Sayimlar sayimlar);

    // What a stop waits for a run at most.
    static constexpr double DURMA_BEKLEMESI_SN = 3.0;

private:
    struct Ortak;
    struct Calisma;
    class Iplik;

    const KanalAcici kanal_acici_;
    const akis_izleyici::AkisIzleyici::KaynakAcici akis_acici_;
    platform::SurecHizmeti& surecler_;
    const Saat& saat_;
    // Shared with the threads, so one that outlived its stop wait still
    // finds its lock and flags alive after this object is gone.
    std::shared_ptr<Ortak> ortak_;
    std::shared_ptr<Calisma> calisma_;  // the current run, or none
    std::thread thread_;
};

}  // namespace vesk::site_engelleyici
