// The packet channel on Linux: netfilter's NFQUEUE.
//
// Open puts a chain of our own into the mangle table of iptables and
// ip6tables and hooks it from OUTPUT, so it sees exactly the packets this
// machine sends (never ones it forwards) before they leave. The chain sends
// the filter's traffic to netfilter queues that this object reads through
// libnetfilter_queue. The mangle table runs before the filter table, so a
// packet we let pass still meets the machine's own filtering rules
// afterwards.
//
// Copies of the program (each with its own data folder) may run side by
// side, and none may change another's blocking. The kernel lets one reader
// bind a queue number, so each copy's queue pair is its own, and so is
// everything named after it: its chain ("VARNOQUILL-<first queue>"), one
// bit of the packet mark and one bit of the connection mark. A verdict that
// lets a packet go does not end the table for it (an accept would, and the
// chains of other copies hooked after ours would never see the packet): it
// sends the packet round the OUTPUT hook again with our packet bit set, and
// our chain lets it pass first thing; a rule at the end of OUTPUT takes the
// bit off again, so routing and later rules see the mark the sender gave.
// A new copy hooks its chain after those of the copies already running,
// and removes only the chains of dead copies (nobody reads their queues).
// A dead copy's queues let its packets through unjudged, which ends the
// table before the chains hooked after it: so each channel's watchdog
// removes a dead copy's chain hooked before its own as soon as that copy's
// queues lose their reader. Within one process the rules belong to the
// channel opened last (see duvar_kilidi).
//
// Two queues, each read through a socket of its own: one for what must be
// judged (TCP and QUIC to port 443), which drops what does not fit, and one
// for DNS, which lets it pass (fails open). A flood of DNS queries from any
// program then fills only its own queue and socket, and al takes from the
// first queue before the second, so it never pushes a connection's packets
// past the judgement.
//
// Crash safety comes from the kernel: the queue rules carry --queue-bypass,
// so once our sockets are gone (the process ended in any way) they let
// everything through. A blocker that is alive but stops taking packets is
// caught by a watchdog thread, which then lets both queues pass everything
// until packets are taken again. The rules themselves stay behind after a
// crash; the program's next start removes them
// (paket_kanali_kalintilarini_kaldir), and every open removes whatever is
// left before it adds its own.
//
// Packets we inject (the forged resets) go out through raw sockets that mark
// them; the chain lets marked packets through untouched, so an injected
// packet can never come back to us.
//
// A connection the blocker has decided for good (gecir_ve_birak) gets a mark
// in its connection tracking entry, and a rule of the chain lets every
// later packet of a connection so marked pass without the queue: a bulk
// transfer then costs the kernel one rule lookup per packet instead of a trip
// through us. The mark uses one bit per copy (KARAR_MASKESI), so what other
// software and other copies keep in a connection's mark stays; every open
// first clears its own bit from every entry, so a connection marked by an
// earlier run with the same queues, or by a run that crashed, is judged
// afresh. The tracker does not always give a new connection on the same
// four values an entry of its own: after a reset from the server, or when
// the old connection's end never passed (a cable pulled, a dropped reset),
// it takes the new handshake into the old, marked entry. So every opening
// SYN first clears our bits from its entry, before the rule that lets marked
// connections pass: each new connection is judged afresh, whatever became
// of an earlier one on its four values. Closing clears the bits again.
// Where the kernel offers no connection tracking over netlink nothing is
// marked, and every packet of the filter keeps coming to us as before.
//
// Packets longer than a netlink message can carry (only an interface whose
// MTU passes 65,531 bytes, such as loopback, sends them) arrive cut by a few
// bytes; they are handed out at their full length with those bytes as
// zeros, so the blocker still judges them. GSO super-packets are split into
// wire-sized segments by the kernel before they reach the queue (we do not
// ask for them whole), so each segment is judged.
//
// Blocking receive waits in poll on the queue sockets and an eventfd; kapat
// writes the eventfd. No descriptor is closed before the object is destroyed,
// so a thread inside al never finds its descriptor gone or reused.
#include "vesk/platform/paket_kanali.h"

#include "vesk/ceviri.h"
#include "vesk/platform/linux/paket_kanali_ayari.h"

#include <atomic>

#ifdef VESK_NFQUEUE

#include "vesk/gunluk.h"
#include "vesk/paket.h"
#include "vesk/platform/linux/baglanti_isareti.h"
#include "vesk/platform/linux/dosya_okuma.h"
#include "vesk/platform/linux/netlink.h"
#include "vesk/platform/surecler.h"
#include "vesk/platform/yonetici.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

// The C library's socket headers before the kernel's: the kernel headers
// then leave out what the C library already defines.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <libnetfilter_queue/libnetfilter_queue.h>
#include <linux/netfilter.h>
#include <linux/netfilter/nfnetlink.h>
#include <linux/netfilter/nfnetlink_queue.h>
#include <linux/netlink.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace vesk::platform {

namespace {

// The only filter this backend can express: the site blocker's.
constexpr char BILINEN_FILTRE[] =
    "outbound and ((tcp.DstPort == 443 and (tcp.PayloadLength > 0 or tcp.Syn)) or udp.DstPort == 443 or udp.DstPort == 53)";

constexpr char ZINCIR[] = "VARNOQUILL";
constexpr char TABLO[] = "mangle";
// The firewall tools, always from their full path: never looked up on the
// search path, which an outsider could change.
constexpr char IPTABLES[] = "/usr/sbin/iptables";
constexpr char IP6TABLES[] = "/usr/sbin/ip6tables";

// A channel reads two queues with consecutive numbers, the first pair that
// nobody else holds: KUYRUK_TABANI and the one after it, else the next two,
// and so on.
constexpr unsigned KUYRUK_TABANI = 0x5651;
constexpr unsigned KOPYA_SAYISI = 4;
// Packets a queue holds for us at most; the kernel's own default.
constexpr std::uint32_t KUYRUK_BOYU = 1024;
// The mark of our injected packets; the chain lets them pass first thing.
constexpr std::uint32_t ISARET = 0x5651A7E5;

// Every tool run is short; a firewall that takes longer than this is broken,
// and kapat runs on the user-interface thread.
constexpr double ARAC_SURESI_SN = 5;

// The largest netlink message the queue sends: a packet of up to 65,535
// bytes with its attributes.
constexpr std::size_t TAMPON_BOYU = 0x20000;
// The longest IP packet there is without jumbograms: an IPv6 header and a
// payload of 65,535 bytes.
constexpr std::size_t EN_UZUN_PAKET = 40 + 0xFFFF;

const gunluk::Gunlukcu& gunlukcu() {
    static const gunluk::Gunlukcu g(QStringLiteral("vesk.platform.paket_kanali"));
    return g;
}

QString sistem_hatasi(int kod) { return QString::fromLocal8Bit(std::strerror(kod)); }

[[noreturn]] void firlat(const QString& metin) { throw PaketKanaliHatasi(metin.toStdString()); }

[[noreturn]] void firlat(const char* anahtar, const QString& hata) {
    firlat(ceviri::D(QString::fromLatin1(anahtar), {{QStringLiteral("hata"), hata}}));
}

// The first line of what a tool said, bounded: it ends up on the session
// screen.
QString ilk_satir(const QString& metin) {
    for (const QString& satir : metin.split(QLatin1Char('\n'))) {
        const QString s = satir.trimmed();
        if (!s.isEmpty()) return s.left(300);
    }
    return {};
}

// The queues that a living process reads: the kernel lists them one a line,
// the queue's number first. Without the list the queue module is not even
// loaded, and nobody reads a queue.
QSet<unsigned> okunan_kuyruklar() {
    QSet<unsigned> okunan;
    const std::optional<std::string> liste = linux_dosya::dosya_oku("/proc/net/netfilter/nfnetlink_queue");
    if (!liste) return okunan;
    for (const QString& satir : QString::fromStdString(*liste).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        bool sayi = false;
        const unsigned no = satir.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toUInt(&sayi);
        if (sayi) okunan.insert(no);
    }
    return okunan;
}

// One address family: its firewall tool and the packets that family carries.
struct Aile {
    QString arac;
    bool v6 = false;
};

// The chain of the copy whose must-judge queue has this number.
QString zincir_adi(unsigned kuyruk) { return QStringLiteral("%1-%2").arg(QLatin1StringView(ZINCIR)).arg(kuyruk); }

// Which copy a queue number belongs to (the pair it opens), if any.
std::optional<unsigned> kopya_no(unsigned kuyruk) {
    if (kuyruk < KUYRUK_TABANI || kuyruk >= KUYRUK_TABANI + 2 * KOPYA_SAYISI) return std::nullopt;
    return (kuyruk - KUYRUK_TABANI) / 2;
}

// The packet mark bit that says "this copy has judged the packet".
constexpr std::uint32_t paket_biti(unsigned kopya) { return 0x00100000u << kopya; }
static_assert((paket_biti(0) | paket_biti(KOPYA_SAYISI - 1)) == 0x00900000u);
static_assert((baglanti_isareti::karar_biti(KOPYA_SAYISI - 1) & ~baglanti_isareti::KARAR_MASKESI) == 0);

// The firewall rules of one copy of the program (one channel at a time) in
// every family: its own chain, named after its queues, hooked from OUTPUT,
// and at the end of OUTPUT the rule that takes its packet mark bit off
// again. Every copy has its own, so copies never touch each other's rules;
// only a dead copy's are removed, by whichever copy or start finds them.
class GuvenlikDuvari {
public:
    GuvenlikDuvari(std::vector<Aile> aileler, unsigned kuyruk)
        : aileler_(std::move(aileler)), kuyruk_(kuyruk), kopya_(*kopya_no(kuyruk)), zincir_(zincir_adi(kuyruk)) {}

    const QString& zincir() const { return zincir_; }

    // Removes what a dead copy left behind (one that used these very
    // queues first of all), then adds the chain of each family and hooks
    // it; connections whose tracking mark carries karar_biti (0: none) skip
    // the queue. On any failure everything added is removed again.
    void kur(unsigned dns_kuyrugu, std::uint32_t karar_biti) {
        try {
            for (const Aile& a : aileler_) {
                kurallari_kaldir(a, zincir_, kopya_);
                olu_zincirleri_kaldir(a, std::nullopt);
            }
            // The chains first and the hooks last: until every chain is
            // whole, no packet meets one.
            for (const Aile& a : aileler_) {
                zinciri_kur(a, dns_kuyrugu, karar_biti);
                calistir(a, QStringList{QStringLiteral("-A"), QStringLiteral("OUTPUT")} + biti_silen_kural(kopya_));
            }
            for (const Aile& a : aileler_) {
                calistir(a, {QStringLiteral("-I"), QStringLiteral("OUTPUT"), QString::number(kanca_yeri(a)),
                             QStringLiteral("-j"), zincir_});
            }
        } catch (...) {
            kaldir();
            throw;
        }
    }

    // Unhooks the chains: from then on nothing is diverted.
    void kancalari_kaldir() {
        for (const Aile& a : aileler_) sessizce([&] { kancalari_kaldir(a, zincir_); });
    }

    // Removes the unhooked chains with their rules.
    void zincirleri_kaldir() {
        for (const Aile& a : aileler_) {
            sessizce([&] {
                arac(a, QStringList{QStringLiteral("-D"), QStringLiteral("OUTPUT")} + biti_silen_kural(kopya_));
                zinciri_kaldir(a, zincir_);
            });
        }
    }

    void kaldir() {
        for (const Aile& a : aileler_) sessizce([&] { kurallari_kaldir(a, zincir_, kopya_); });
    }

    // Removes the chains of dead copies hooked before ours in any family.
    void onundeki_olulari_kaldir() {
        for (const Aile& a : aileler_) {
            sessizce([&] {
                if (olu_zincirleri_kaldir(a, zincir_)) {
                    gunlukcu().bilgi(QStringLiteral("Sona ermiş bir kopyanın paket kanalı kuralları kaldırıldı"));
                }
            });
        }
    }

    // The chains of this family whose copy is dead: nobody reads their
    // queues any more, yet they take every packet of the filter off the
    // table (a queue without a reader lets its packets through at once, and
    // the rules after it never see them). With sadece_onundekiler, only
    // those hooked before that chain: what keeps packets from it. True when
    // one was removed.
    static bool olu_zincirleri_kaldir(const Aile& a, const std::optional<QString>& sadece_onundekiler) {
        const AracSonucu s = arac(a, {QStringLiteral("-S")});
        // No table (no rules at all) or no tool to list it.
        if (s.cikis_kodu != 0) return false;
        QStringList adlar;
        static const QRegularExpression yeni(QStringLiteral("^-N (%1(?:-\\d+)?)$").arg(QLatin1StringView(ZINCIR)));
        static const QRegularExpression kanca(
            QStringLiteral("^-A OUTPUT -j (%1(?:-\\d+)?)$").arg(QLatin1StringView(ZINCIR)));
        const QStringList satirlar = s.cikti.split(QLatin1Char('\n'));
        if (sadece_onundekiler) {
            for (const QString& satir : satirlar) {
                const auto e = kanca.match(satir.trimmed());
                if (!e.hasMatch()) continue;
                if (e.captured(1) == *sadece_onundekiler) break;
                if (!adlar.contains(e.captured(1))) adlar << e.captured(1);
            }
        } else {
            for (const QString& satir : satirlar) {
                const auto e = yeni.match(satir.trimmed());
                if (e.hasMatch()) adlar << e.captured(1);
            }
        }
        const QSet<unsigned> okunan = okunan_kuyruklar();
        bool kaldirildi = false;
        for (const QString& ad : adlar) {
            if (canli_mi(ad, satirlar, okunan)) continue;
            const std::optional<unsigned> kopya = kopya_no(ad.section(QLatin1Char('-'), 1).toUInt());
            kurallari_kaldir(a, ad, kopya);
            kaldirildi = true;
        }
        return kaldirildi;
    }

private:
    // Whether a living process reads the queues of this chain: those its
    // name gives (read from before the chain is made, to after it is gone),
    // or, for the chain of an older version, those its rules name.
    static bool canli_mi(const QString& ad, const QStringList& satirlar, const QSet<unsigned>& okunan) {
        if (ad != QLatin1StringView(ZINCIR)) {
            const unsigned no = ad.section(QLatin1Char('-'), 1).toUInt();
            return okunan.contains(no) || okunan.contains(no + 1);
        }
        static const QRegularExpression kuyruk(QStringLiteral("--queue-num (\\d+)"));
        const QString onek = QStringLiteral("-A %1 ").arg(ad);
        for (const QString& satir : satirlar) {
            if (!satir.startsWith(onek)) continue;
            const auto e = kuyruk.match(satir);
            if (e.hasMatch() && okunan.contains(e.captured(1).toUInt())) return true;
        }
        return false;
    }

    template <typename F>
    static void sessizce(F&& islem) {
        try {
            islem();
        } catch (const std::exception& e) {
            gunlukcu().uyari(QStringLiteral("Paket kanalı kuralları kaldırılamadı: %s"), e);
        }
    }

    // Runs the family's tool on the mangle table; its exit code, or
    // PaketKanaliHatasi when it cannot run at all.
    static AracSonucu arac(const Aile& a, const QStringList& argumanlar) {
        QStringList tum = {QFileInfo(a.arac).fileName(), QStringLiteral("-w"), QStringLiteral("2"),
                           QStringLiteral("-t"), QString::fromLatin1(TABLO)};
        tum += argumanlar;
        try {
            return surec_hizmeti().arac_calistir(tum, ARAC_SURESI_SN, a.arac);
        } catch (const std::exception& e) {
            firlat("site_engelleyici.kural_hatasi", QString::fromUtf8(e.what()));
        }
    }

    // The same, where a non-zero exit code is a failure with the tool's text.
    static void calistir(const Aile& a, const QStringList& argumanlar) {
        const AracSonucu s = arac(a, argumanlar);
        if (s.cikis_kodu == 0) return;
        QString metin = ilk_satir(s.hata);
        if (metin.isEmpty()) metin = ilk_satir(s.cikti);
        if (metin.isEmpty()) metin = QStringLiteral("%1: %2").arg(QFileInfo(a.arac).fileName()).arg(s.cikis_kodu);
        firlat("site_engelleyici.kural_hatasi", metin);
    }

    // The rule at the end of OUTPUT that takes the copy's packet mark bit
    // off once every copy has judged the packet: routing and whatever comes
    // after see the packet's mark as its sender left it.
    static QStringList biti_silen_kural(unsigned kopya) {
        const QString bit = QStringLiteral("0x%1").arg(paket_biti(kopya), 0, 16);
        return {QStringLiteral("-m"), QStringLiteral("mark"), QStringLiteral("--mark"), bit + QLatin1Char('/') + bit,
                QStringLiteral("-j"), QStringLiteral("MARK"), QStringLiteral("--set-xmark"),
                QStringLiteral("0x0/") + bit};
    }

    // Where our hook goes: after the hooks of the copies that run already,
    // so that a copy that started later and dies never stands before them.
    static int kanca_yeri(const Aile& a) {
        const AracSonucu s = arac(a, {QStringLiteral("-S"), QStringLiteral("OUTPUT")});
        int sira = 0;
        int yer = 1;
        for (const QString& satir : s.cikti.split(QLatin1Char('\n'))) {
            if (!satir.startsWith(QStringLiteral("-A OUTPUT "))) continue;
            ++sira;
            if (satir.trimmed().startsWith(QStringLiteral("-A OUTPUT -j %1").arg(QLatin1StringView(ZINCIR)))) yer = sira + 1;
        }
        return yer;
    }

    static void kancalari_kaldir(const Aile& a, const QString& zincir) {
        // Every copy, should a crashed run have left more than one; each
        // round removes one, and the first that finds none ends the loop.
        for (int i = 0; i < 64; ++i) {
            if (arac(a, {QStringLiteral("-D"), QStringLiteral("OUTPUT"), QStringLiteral("-j"), zincir}).cikis_kodu != 0) break;
        }
    }

    static void zinciri_kaldir(const Aile& a, const QString& zincir) {
        arac(a, {QStringLiteral("-F"), zincir});
        arac(a, {QStringLiteral("-X"), zincir});
    }

    // Works whether or not there is anything to remove; what could not be
    // removed shows up when the chain is made anew.
    static void kurallari_kaldir(const Aile& a, const QString& zincir, std::optional<unsigned> kopya) {
        kancalari_kaldir(a, zincir);
        if (kopya) {
            for (int i = 0; i < 64; ++i) {
                if (arac(a, QStringList{QStringLiteral("-D"), QStringLiteral("OUTPUT")} + biti_silen_kural(*kopya))
                        .cikis_kodu != 0) {
                    break;
                }
            }
        }
        zinciri_kaldir(a, zincir);
    }

    void zinciri_kur(const Aile& a, unsigned dns_kuyrugu, std::uint32_t karar_biti) {
        const QString& zincir = zincir_;
        calistir(a, {QStringLiteral("-N"), zincir});
        calistir(a, {QStringLiteral("-A"), zincir, QStringLiteral("-m"), QStringLiteral("mark"), QStringLiteral("--mark"),
                     QStringLiteral("0x%1").arg(ISARET, 0, 16), QStringLiteral("-j"), QStringLiteral("RETURN")});
        // Judged already: our verdict sends a packet round the table again
        // with our bit set, on to the copies whose chains come after ours.
        const QString bit = QStringLiteral("0x%1").arg(paket_biti(kopya_), 0, 16);
        calistir(a, {QStringLiteral("-A"), zincir, QStringLiteral("-m"), QStringLiteral("mark"), QStringLiteral("--mark"),
                     bit + QLatin1Char('/') + bit, QStringLiteral("-j"), QStringLiteral("RETURN")});
        const QStringList kuyruga = {QStringLiteral("-j"), QStringLiteral("NFQUEUE"), QStringLiteral("--queue-num"),
                                     QString::number(kuyruk_), QStringLiteral("--queue-bypass")};
        const bool kisayol = karar_biti != 0 && syn_isaretini_siler(a, karar_biti);
        // Every segment with the SYN flag, before the rules that let empty
        // segments and decided connections pass: a SYN is empty, and it
        // opens a connection no decision covers yet.
        calistir(a, QStringList{QStringLiteral("-A"), zincir, QStringLiteral("-p"), QStringLiteral("tcp"),
                                QStringLiteral("--dport"), QStringLiteral("443"), QStringLiteral("--tcp-flags"),
                                QStringLiteral("SYN"), QStringLiteral("SYN")} +
                        kuyruga);
        if (kisayol) karari_verilenleri_gecir(a, karar_biti);
        bos_segmentleri_gecir(a);
        calistir(a, QStringList{QStringLiteral("-A"), zincir, QStringLiteral("-p"), QStringLiteral("tcp"),
                                QStringLiteral("--dport"), QStringLiteral("443")} +
                        kuyruga);
        calistir(a, QStringList{QStringLiteral("-A"), zincir, QStringLiteral("-p"), QStringLiteral("udp"),
                                QStringLiteral("--dport"), QStringLiteral("443")} +
                        kuyruga);
        calistir(a, QStringList{QStringLiteral("-A"), zincir, QStringLiteral("-p"), QStringLiteral("udp"),
                                QStringLiteral("--dport"), QStringLiteral("53"), QStringLiteral("-j"),
                                QStringLiteral("NFQUEUE"), QStringLiteral("--queue-num"), QString::number(dns_kuyrugu),
                                QStringLiteral("--queue-bypass")});
    }

    // The clearing of our bits by every opening SYN; false (logged) when
    // the kernel cannot, and then decided connections get no shortcut.
    bool syn_isaretini_siler(const Aile& a, std::uint32_t karar_biti) {
        try {
            calistir(a, {QStringLiteral("-A"), zincir_, QStringLiteral("-p"), QStringLiteral("tcp"),
                         QStringLiteral("--dport"), QStringLiteral("443"), QStringLiteral("--syn"), QStringLiteral("-j"),
                         QStringLiteral("CONNMARK"), QStringLiteral("--set-xmark"),
                         QStringLiteral("0x0/0x%1").arg(karar_biti, 0, 16)});
            return true;
        } catch (const PaketKanaliHatasi& e) {
            gunlukcu().uyari(QStringLiteral("Karar verilmiş bağlantılar kuyruktan çıkarılamıyor: %s"), e);
            return false;
        }
    }

    // Connections the blocker has decided for good. A kernel without the
    // matches loses only the shortcut: their packets keep coming to us. The
    // shortcut never comes without the clearing of the mark by an opening
    // SYN, or a new connection could inherit an old one's decision.
    void karari_verilenleri_gecir(const Aile& a, std::uint32_t karar_biti) {
        try {
            calistir(a, {QStringLiteral("-A"), zincir_, QStringLiteral("-p"), QStringLiteral("tcp"),
                         QStringLiteral("-m"), QStringLiteral("connmark"), QStringLiteral("--mark"),
                         QStringLiteral("0x%1/0x%1").arg(karar_biti, 0, 16),
                         QStringLiteral("-j"), QStringLiteral("RETURN")});
        } catch (const PaketKanaliHatasi& e) {
            gunlukcu().uyari(QStringLiteral("Karar verilmiş bağlantılar kuyruktan çıkarılamıyor: %s"), e);
        }
    }

    // TCP segments without payload (acknowledgments, ends of connections)
    // are most of the packets of a download; SYNs never get this far. They
    // pass in
    // the kernel when their form is the usual one: an IPv4 header without
    // options, or an IPv6 header followed straight by TCP, whose total length
    // is exactly the IP header plus the TCP header (data offset 5 to 15
    // words). Any other form still reaches the backend, which lets an empty
    // segment without SYN pass without handing it out. A kernel without
    // these matches
    // loses only the shortcut.
    void bos_segmentleri_gecir(const Aile& a) {
        const QString& zincir = zincir_;
        for (int soz = 5; soz <= 15; ++soz) {
            const int uzunluk = (a.v6 ? 40 : 20) + 4 * soz;
            // u32 reads a 32-bit word at an offset: the first byte of an
            // IPv4 header (version 4, header length 5), or the IPv6 next
            // header; then the top four bits of the TCP data offset byte.
            const QString kosul = a.v6 ? QStringLiteral("4>>8&0xFF=6&&52>>28=%1").arg(soz)
                                       : QStringLiteral("0>>24=0x45&&32>>28=%1").arg(soz);
            try {
                calistir(a, {QStringLiteral("-A"), zincir, QStringLiteral("-p"), QStringLiteral("tcp"),
                             QStringLiteral("--dport"), QStringLiteral("443"), QStringLiteral("-m"),
                             QStringLiteral("length"), QStringLiteral("--length"), QString::number(uzunluk),
                             QStringLiteral("-m"), QStringLiteral("u32"), QStringLiteral("--u32"), kosul,
                             QStringLiteral("-j"), QStringLiteral("RETURN")});
            } catch (const PaketKanaliHatasi& e) {
                gunlukcu().bilgi(QStringLiteral("Boş TCP segmentleri çekirdekte ayıklanamıyor: %s"), e);
                return;
            }
        }
    }


    std::vector<Aile> aileler_;
    unsigned kuyruk_;
    unsigned kopya_;
    QString zincir_;
};

// A process has one set of rules, whatever the number of its channels: a
// run whose thread outlived its stop wait may still be opening or closing
// while the next run opens. Opening and closing take turns under this lock,
// and the rules belong to the channel that opened last: its open removes
// the older channel's, and an older channel's close leaves the rules alone.
std::mutex& duvar_kilidi() {
    static std::mutex kilit;
    return kilit;
}
std::uint64_t duvar_sahibi = 0;  // under duvar_kilidi: the channel whose rules are in place, 0 for none
std::uint64_t son_nesil = 0;     // under duvar_kilidi
GuvenlikDuvari* sahip_duvari = nullptr;  // under duvar_kilidi: the rules of duvar_sahibi

// Counts a failure that loses one packet or one shortcut, and tells whether
// to log it: the 1st, 10th, 100th ... time, so a failing kernel cannot
// flood the log.
bool kaydedilmeli(long& sayac) {
    long n = ++sayac;
    while (n >= 10 && n % 10 == 0) n /= 10;
    return n == 1;
}

class LinuxPaketKanali final : public PaketKanali {
public:
    LinuxPaketKanali() = default;
    LinuxPaketKanali(const LinuxPaketKanali&) = delete;
    LinuxPaketKanali& operator=(const LinuxPaketKanali&) = delete;

    ~LinuxPaketKanali() override {
        kapat();
        bekciyi_durdur();
        for (Kuyruk& k : kuyruklar_) {
            if (k.q != nullptr) {
                // Packets that are still in the socket get through rather
                // than being lost with the queue.
                bosalt(k);
                ::nfq_destroy_queue(k.q);
            }
            if (k.nfq != nullptr) ::nfq_close(k.nfq);
        }
        for (const int fd : {uyandirma_, ham4_, ham6_}) {
            if (fd >= 0) ::close(fd);
        }
    }

    void ac() {
        if (!yonetici_mi()) firlat(ceviri::D(QStringLiteral("site_engelleyici.yetki_gerekli")));

        // IPv6 may be missing from the kernel altogether: then there is no
        // IPv6 traffic to divert, and no table to put rules into.
        ham4_ = ham_soket(AF_INET);
        ham6_ = ham_soket(AF_INET6);
        std::vector<Aile> aileler = {{QString::fromLatin1(IPTABLES), false}};
        if (ham6_ >= 0) aileler.push_back({QString::fromLatin1(IP6TABLES), true});
        for (const Aile& a : aileler) {
            if (!QFileInfo(a.arac).isExecutable()) {
                firlat(ceviri::D(QStringLiteral("site_engelleyici.arac_yok"), {{QStringLiteral("arac"), a.arac}}));
            }
        }

        uyandirma_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (uyandirma_ < 0) firlat("site_engelleyici.kuyruk_hatasi", sistem_hatasi(errno));

        tampon_.resize(TAMPON_BOYU);
        kuyruklari_ac();

        kopya_ = *kopya_no(kuyruklar_[ZORUNLU].no);
        paket_biti_ = paket_biti(kopya_);
        auto duvar = std::make_unique<GuvenlikDuvari>(std::move(aileler), kuyruklar_[ZORUNLU].no);
        // The other copies alive before the open removes the dead ones: one
        // that dies from now on is the watchdog's to notice.
        okunan_digerleri_ = diger_kopyalarin_kuyruklari();
        {
            std::lock_guard d(duvar_kilidi());
            // Whatever happens next, the rules of this process's older
            // channel go first.
            if (sahip_duvari != nullptr) sahip_duvari->kaldir();
            sahip_duvari = nullptr;
            duvar_sahibi = 0;
            isaretleri_hazirla();
            duvar->kur(kuyruklar_[DNS].no, isaret_);
            duvar_ = std::move(duvar);
            nesil_ = ++son_nesil;
            duvar_sahibi = nesil_;
            sahip_duvari = duvar_.get();
        }
        bekci_suresi_ = paket_kanali_ayari::bekci_suresi();
        son_etkinlik_.store(simdi_ns());
        bekci_ = std::thread([this] { bekci(); });
    }

    Paket al() override {
        Kuyruk& zorunlu = kuyruklar_[ZORUNLU];
        Kuyruk& dns = kuyruklar_[DNS];
        for (;;) {
            kapali_mi_denetle();
            canli();
            // The queue of what must be judged always goes first: a flood of
            // DNS queries never keeps a connection's packets waiting.
            if (!zorunlu.bekleyen.empty()) return cek(zorunlu);
            if (oku(zorunlu)) continue;
            if (!dns.bekleyen.empty()) return cek(dns);
            if (oku(dns)) continue;
            pollfd p[3] = {{zorunlu.fd, POLLIN, 0}, {dns.fd, POLLIN, 0}, {uyandirma_, POLLIN, 0}};
            al_bekliyor_.store(true);
            canli();
            const int n = ::poll(p, 3, -1);
            const int kod = errno;
            al_bekliyor_.store(false);
            if (n < 0 && kod != EINTR) firlat("site_engelleyici.alma_hatasi", sistem_hatasi(kod));
        }
    }

    void gecir(const Paket& paket) override { karar(paket, NF_ACCEPT); }

    void gecir_ve_birak(const Paket& paket) override {
        kapali_mi_denetle();
        birak(paket);
        karar(paket, NF_ACCEPT);
    }

    void dusur(const Paket& paket) override { karar(paket, NF_DROP); }

    void enjekte_et(const Paket& yanitlanan, std::span<const std::uint8_t> yeni) override {
        kapali_mi_denetle();
        const int surum = yeni.empty() ? 0 : yeni[0] >> 4;
        ssize_t n = -1;
        if (surum == 4 && yeni.size() >= 20) {
            sockaddr_in hedef{};
            hedef.sin_family = AF_INET;
            std::memcpy(&hedef.sin_addr, yeni.data() + 16, 4);
            n = gonder(ham4_, yeni, reinterpret_cast<const sockaddr*>(&hedef), sizeof hedef);
        } else if (surum == 6 && yeni.size() >= 40 && ham6_ >= 0) {
            sockaddr_in6 hedef{};
            hedef.sin6_family = AF_INET6;
            std::memcpy(&hedef.sin6_addr, yeni.data() + 24, 16);
            // A link-local address means something only on one interface:
            // the one the answered packet was leaving by.
            if (IN6_IS_ADDR_LINKLOCAL(&hedef.sin6_addr)) {
                const auto yer = bekleyenler_.find(yanitlanan.kimlik);
                if (yer != bekleyenler_.end()) hedef.sin6_scope_id = yer->second.arayuz;
            }
            n = gonder(ham6_, yeni, reinterpret_cast<const sockaddr*>(&hedef), sizeof hedef);
        } else {
            firlat("site_engelleyici.enjekte_hatasi", sistem_hatasi(EAFNOSUPPORT));
        }
        if (n < 0) firlat("site_engelleyici.enjekte_hatasi", sistem_hatasi(errno));
        if (static_cast<std::size_t>(n) != yeni.size()) firlat("site_engelleyici.enjekte_hatasi", sistem_hatasi(EMSGSIZE));
    }

    void kapat() noexcept override {
        std::lock_guard k(kapatma_kilidi_);
        if (kapandi_) return;
        kapandi_ = true;
        {
            // The watchdog has nothing more to watch.
            std::lock_guard b(bekci_kilidi_);
            bekci_dur_ = true;
        }
        bekci_kosulu_.notify_all();
        std::unique_lock d(duvar_kilidi(), std::defer_lock);
        if (duvar_) d.lock();
        if (!duvar_ || duvar_sahibi != nesil_) {
            kapali_.store(true);
            uyandir();
            isaretleri_temizle();
            return;
        }
        // Unhooked first, while a waiting receive still gives verdicts: the
        // packets caught until then are judged instead of lost. Then the
        // receive wakes, and only then do the chains go.
        duvar_->kancalari_kaldir();
        kapali_.store(true);
        uyandir();
        duvar_->zincirleri_kaldir();
        duvar_sahibi = 0;
        sahip_duvari = nullptr;
        isaretleri_temizle();
    }

private:
    // The channel's two queues: what must be judged (TCP and QUIC to port
    // 443), and DNS.
    enum : unsigned { ZORUNLU = 0, DNS = 1 };

    struct Kuyruk {
        LinuxPaketKanali* kanal = nullptr;
        unsigned tur = ZORUNLU;
        nfq_handle* nfq = nullptr;
        nfq_q_handle* q = nullptr;
        unsigned no = 0;
        int fd = -1;
        // The receiving thread's own: packets taken from the socket, not
        // yet handed out.
        std::deque<Paket> bekleyen;
        long tasma = 0;
        // The id of the last packet that came, for the watchdog.
        std::atomic<std::uint32_t> son_kimlik{0};
    };

    // What the channel keeps of a packet until its verdict.
    struct Bekleyen {
        std::uint32_t arayuz = 0;  // outgoing interface
        std::uint32_t isaret = 0;  // the packet's mark as it came
    };

    // A socket of its own for each queue, so that a flood in one never
    // fills the other's buffer; both queue numbers or none. The
    // must-judge queue drops what does not fit (TCP sends it again, a
    // connection waits a little), never lets it pass unjudged; the DNS
    // queue lets it pass (the blocker sees no server names there that
    // matter when it misses one query of a flood).
    void kuyruklari_ac() {
        for (unsigned t : {ZORUNLU, DNS}) {
            Kuyruk& k = kuyruklar_[t];
            k.kanal = this;
            k.tur = t;
            k.nfq = ::nfq_open();
            if (k.nfq == nullptr) firlat("site_engelleyici.kuyruk_hatasi", sistem_hatasi(errno));
            k.fd = ::nfq_fd(k.nfq);
            // The library makes its socket without close-on-exec. A program
            // started meanwhile (the watcher) would keep the queue bound
            // after we are gone, read by nobody: a copy that looks alive and
            // holds every packet of its rules.
            if (::fcntl(k.fd, F_SETFD, FD_CLOEXEC) != 0) firlat("site_engelleyici.kuyruk_hatasi", sistem_hatasi(errno));
            // Room for a burst.
            const int boy = 4 << 20;
            if (::setsockopt(k.fd, SOL_SOCKET, SO_RCVBUFFORCE, &boy, sizeof boy) != 0) {
                ::setsockopt(k.fd, SOL_SOCKET, SO_RCVBUF, &boy, sizeof boy);
            }
        }
        int son_hata = 0;
        for (unsigned i = 0; i < KOPYA_SAYISI && kuyruklar_[ZORUNLU].q == nullptr; ++i) {
            const unsigned no = KUYRUK_TABANI + 2 * i;
            son_hata = bagla(kuyruklar_[ZORUNLU], no);
            if (son_hata == 0) {
                son_hata = bagla(kuyruklar_[DNS], no + 1);
                if (son_hata != 0) {
                    ::nfq_destroy_queue(kuyruklar_[ZORUNLU].q);
                    kuyruklar_[ZORUNLU].q = nullptr;
                }
            }
            // Only a queue held by someone else is worth another number;
            // the kernel refuses that one with EBUSY (EPERM before 3.x).
            if (son_hata != 0 && son_hata != EPERM && son_hata != EBUSY && son_hata != EEXIST) break;
        }
        if (kuyruklar_[ZORUNLU].q == nullptr) firlat("site_engelleyici.kuyruk_hatasi", sistem_hatasi(son_hata));
        for (Kuyruk& k : kuyruklar_) {
            // Whole packets: the blocker reads every header and the payload.
            if (::nfq_set_mode(k.q, NFQNL_COPY_PACKET, 0xFFFF) < 0 ||
                ::nfq_set_queue_maxlen(k.q, KUYRUK_BOYU) < 0 ||
                ::nfq_set_queue_flags(k.q, NFQA_CFG_F_FAIL_OPEN, k.tur == DNS ? NFQA_CFG_F_FAIL_OPEN : 0) < 0) {
                firlat("site_engelleyici.kuyruk_hatasi", sistem_hatasi(errno));
            }
        }
    }

    static int bagla(Kuyruk& k, unsigned no) {
        errno = 0;
        k.q = ::nfq_create_queue(k.nfq, static_cast<std::uint16_t>(no), &geri_cagri, &k);
        if (k.q == nullptr) return errno != 0 ? errno : EBUSY;
        k.no = no;
        return 0;
    }

    Paket cek(Kuyruk& k) {
        Paket p = std::move(k.bekleyen.front());
        k.bekleyen.pop_front();
        return p;
    }

    // Takes one message from the queue's socket if one is there; true when
    // there was anything to do, false when the socket was empty.
    bool oku(Kuyruk& k) {
        const ssize_t n = ::recv(k.fd, tampon_.data(), tampon_.size(), MSG_DONTWAIT);
        if (n < 0) {
            const int kod = errno;
            if (kod == EAGAIN || kod == EWOULDBLOCK) return false;
            if (kod == EINTR) return true;
            if (kod == ENOBUFS) {
                // The socket overflowed. The channel itself is fine: the
                // kernel dropped (must-judge queue) or let through (DNS)
                // what did not fit.
                if (kaydedilmeli(k.tasma)) {
                    gunlukcu().uyari(k.tur == DNS ? QStringLiteral("DNS kuyruğu taştı (%s. kez); sığmayan sorgular denetlenmeden geçti")
                                                  : QStringLiteral("Paket kuyruğu taştı (%s. kez); sığmayan paketler düşürüldü, yeniden gönderilecekler"),
                                     k.tasma);
                }
                return true;
            }
            firlat("site_engelleyici.alma_hatasi", sistem_hatasi(kod));
        }
        ::nfq_handle_packet(k.nfq, tampon_.data(), static_cast<int>(n));
        return true;
    }

    // --- The watchdog ----------------------------------------------------------

    static std::int64_t simdi_ns() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // The receiving thread is alive: a queue the watchdog opened is judged
    // again.
    void canli() {
        son_etkinlik_.store(simdi_ns());
        if (!gevsek_.load()) return;
        std::lock_guard g(gevseklik_kilidi_);
        if (!gevsek_.load()) return;
        kuyruklari_gevset(false);
        gevsek_.store(false);
        gunlukcu().bilgi(QStringLiteral("Paketler yeniden okunuyor; kuyruklar yeniden denetleniyor"));
    }

    // A blocker that stops taking packets (it hangs, or its thread went
    // away without closing the channel) must not cut the machine off:
    // while packets wait in a queue and no receive has been in progress for
    // bekci_suresi_, the queues let everything pass unjudged, until the
    // receiving resumes.
    void bekci() {
        ::pthread_setname_np(::pthread_self(), "kanal_bekcisi");
        const auto aralik =
            std::clamp(bekci_suresi_ / 4, std::chrono::milliseconds(10), std::chrono::milliseconds(250));
        std::unique_lock b(bekci_kilidi_);
        while (!bekci_dur_) {
            bekci_kosulu_.wait_for(b, aralik);
            if (bekci_dur_) break;
            b.unlock();
            try {
                bak();
            } catch (...) {
                // Out of memory in a log line: the next look tries again.
            }
            b.lock();
        }
    }

    void bak() {
        olu_kopyalara_bak();
        if (kapali_.load() || gevsek_.load() || al_bekliyor_.load()) return;
        const std::int64_t sinir = std::chrono::duration_cast<std::chrono::nanoseconds>(bekci_suresi_).count();
        if (simdi_ns() - son_etkinlik_.load() < sinir) return;
        pollfd p[2] = {{kuyruklar_[ZORUNLU].fd, POLLIN, 0}, {kuyruklar_[DNS].fd, POLLIN, 0}};
        if (::poll(p, 2, 0) <= 0) return;
        std::lock_guard g(gevseklik_kilidi_);
        // Set before the last look: a receive that starts meanwhile either
        // shows in that look, or finds the flag and undoes the switch.
        gevsek_.store(true);
        if (al_bekliyor_.load() || simdi_ns() - son_etkinlik_.load() < sinir || kapali_.load()) {
            gevsek_.store(false);
            return;
        }
        kuyruklari_gevset(true);
        if (!gevseklik_bildirildi_) {
            gevseklik_bildirildi_ = true;
            gunlukcu().uyari(QStringLiteral("Site engelleyici %s saniyedir paket almıyor; kuyruklar paketleri denetlemeden geçiriyor"),
                             static_cast<double>(bekci_suresi_.count()) / 1000);
        }
    }

    // Another copy of the program that dies without closing its channel (it
    // is killed) leaves its rules behind, and its queues without a reader
    // let every packet of the filter through at once: when its chain is
    // hooked before ours, that would end our blocking too. So when a queue
    // of another copy loses its reader, the dead copies' chains before ours
    // go. The kernel's list of read queues costs a look; the firewall is
    // asked only when a queue went.
    void olu_kopyalara_bak() {
        if (kapali_.load() || !duvar_) return;
        QSet<unsigned> digerleri = diger_kopyalarin_kuyruklari();
        const bool giden = !(QSet<unsigned>(okunan_digerleri_).subtract(digerleri)).isEmpty();
        okunan_digerleri_ = std::move(digerleri);
        if (giden) duvar_->onundeki_olulari_kaldir();
    }

    QSet<unsigned> diger_kopyalarin_kuyruklari() const {
        QSet<unsigned> digerleri;
        for (const unsigned no : okunan_kuyruklar()) {
            if (kopya_no(no) && *kopya_no(no) != kopya_) digerleri.insert(no);
        }
        return digerleri;
    }

    // Switches both queues to letting everything pass (a queue of no room
    // that fails open) or back. Letting go, it also lets pass every packet
    // the queue still holds: TCP sends nothing again while its first copy
    // waits in a queue, so a connection would stay stuck on it. Should the
    // blocker give a verdict on one of them later, the kernel no longer
    // knows the packet and ignores it. These leave the table at once, past
    // the chains of copies hooked after ours: a hung blocker is a failure,
    // and the few packets it held must not stay stuck.
    //
    // Each message goes over the queue's own socket, the only one the kernel
    // takes it from, sent without waiting for an answer: the receiving
    // thread reads that socket, and only a failure would answer, which it
    // skips.
    void kuyruklari_gevset(bool gevsek) noexcept {
        for (const Kuyruk& k : kuyruklar_) {
            try {
                netlink::Istek ayar = kuyruk_iletisi(k, NFQNL_MSG_CONFIG);
                const std::uint32_t boy = htonl(gevsek ? 0 : KUYRUK_BOYU);
                const std::uint32_t maske = htonl(NFQA_CFG_F_FAIL_OPEN);
                const std::uint32_t bayrak = htonl(gevsek || k.tur == DNS ? NFQA_CFG_F_FAIL_OPEN : 0);
                ayar.oznitelik(NFQA_CFG_QUEUE_MAXLEN, &boy, sizeof boy);
                ayar.oznitelik(NFQA_CFG_MASK, &maske, sizeof maske);
                ayar.oznitelik(NFQA_CFG_FLAGS, &bayrak, sizeof bayrak);
                kuyruga_soyle(k, ayar);
                if (!gevsek) continue;
                // Every packet up to far past the last one seen, in the
                // kernel's wrapping order of packet ids.
                netlink::Istek hepsi = kuyruk_iletisi(k, NFQNL_MSG_VERDICT_BATCH);
                nfqnl_msg_verdict_hdr karar{};
                karar.verdict = htonl(NF_ACCEPT);
                karar.id = htonl(k.son_kimlik.load() + (1u << 30));
                hepsi.oznitelik(NFQA_VERDICT_HDR, &karar, sizeof karar);
                kuyruga_soyle(k, hepsi);
            } catch (...) {
            }
        }
    }

    static netlink::Istek kuyruk_iletisi(const Kuyruk& k, std::uint8_t tur) {
        netlink::Istek i(static_cast<std::uint16_t>(NFNL_SUBSYS_QUEUE << 8 | tur), NLM_F_REQUEST);
        nfgenmsg g{};
        g.nfgen_family = AF_UNSPEC;
        g.version = NFNETLINK_V0;
        g.res_id = htons(static_cast<std::uint16_t>(k.no));
        i.baslik_ekle(&g, sizeof g);
        return i;
    }

    static void kuyruga_soyle(const Kuyruk& k, netlink::Istek& istek) {
        const netlink::Baytlar ileti = istek.bitir(0);
        sockaddr_nl cekirdek{};
        cekirdek.nl_family = AF_NETLINK;
        ssize_t n = -1;
        do {
            n = ::sendto(k.fd, ileti.data(), ileti.size(), 0, reinterpret_cast<const sockaddr*>(&cekirdek), sizeof cekirdek);
        } while (n < 0 && errno == EINTR);
        if (n < 0) gunlukcu().uyari(QStringLiteral("Paket kuyruğu ayarlanamadı: %s"), sistem_hatasi(errno));
    }

    void bekciyi_durdur() noexcept {
        {
            std::lock_guard b(bekci_kilidi_);
            bekci_dur_ = true;
        }
        bekci_kosulu_.notify_all();
        if (bekci_.joinable()) bekci_.join();
    }

    // Under duvar_kilidi, before the rules go in: the conversation with
    // connection tracking, and the mark bit of this channel's queue pair
    // cleared wherever it is (an earlier run's with these queues, or a
    // crashed one's): the bit is this channel's alone while it holds the
    // queues, and the bits of other copies stay as they are. Without
    // connection tracking this channel marks nothing.
    void isaretleri_hazirla() {
        const std::uint32_t bit = baglanti_isareti::karar_biti(kopya_);
        isaretci_ = baglanti_isareti::Isaretci::ac();
        const int temizlenen = isaretci_ ? isaretci_->temizle(bit) : -EPROTONOSUPPORT;
        if (temizlenen < 0) {
            isaretci_.reset();
            gunlukcu().uyari(QStringLiteral("Bağlantı izleme kullanılamıyor (%s); karar verilmiş bağlantılar da kuyruktan geçecek"),
                             sistem_hatasi(-temizlenen));
            return;
        }
        if (temizlenen > 0) gunlukcu().bilgi(QStringLiteral("Önceki çalışmadan kalan bağlantı işareti: %s"), temizlenen);
        isaret_ = bit;
    }

    // Nothing of the run stays in the connections' marks.
    void isaretleri_temizle() noexcept {
        std::lock_guard i(isaret_kilidi_);
        if (isaretci_ && isaret_ != 0) isaretci_->temizle(isaret_);
    }

    // Marks the segment's connection as decided, so its later packets skip
    // the queue. A connection the kernel does not track yet (its entry is
    // made with its first packet after tracking began, and confirmed when
    // that packet has left) stays unmarked; its next segment tries again.
    void birak(const Paket& paket) {
        if (isaret_ == 0) return;
        const auto b = site_engelleyici::basligi_oku(paket.veri);
        // A SYN opens a connection that no decision covers yet; marking it
        // would undo what the chain cleared for it.
        if (!b || !b->tcp || (b->tcp->bayraklar & site_engelleyici::TCP_SYN) != 0) return;
        baglanti_isareti::Baglanti baglanti;
        baglanti.v6 = b->surum == 6;
        baglanti.kaynak = b->kaynak_adresi;
        baglanti.hedef = b->hedef_adresi;
        baglanti.kaynak_port = b->tcp->kaynak_port;
        baglanti.hedef_port = b->tcp->hedef_port;
        std::lock_guard i(isaret_kilidi_);
        // Once closed, kapat clears the marks: none may come after.
        if (!isaretci_ || kapali_.load()) return;
        const int sonuc = isaretci_->isaretle(baglanti, isaret_, isaret_);
        if (sonuc < 0 && sonuc != -ENOENT && kaydedilmeli(isaret_hatasi_)) {
            gunlukcu().uyari(QStringLiteral("Bağlantı işaretlenemedi (%s. kez): %s"), isaret_hatasi_, sistem_hatasi(-sonuc));
        }
    }

    static int geri_cagri(nfq_q_handle*, nfgenmsg*, nfq_data* veri, void* kuyruk) {
        Kuyruk& k = *static_cast<Kuyruk*>(kuyruk);
        k.kanal->paket_geldi(k, veri);
        return 0;
    }

    // Called inside nfq_handle_packet, on the thread that receives (or in
    // the destructor). Nothing may leave it as an exception: it returns
    // into C.
    void paket_geldi(Kuyruk& k, nfq_data* veri) noexcept {
        const nfqnl_msg_packet_hdr* baslik = ::nfq_get_msg_packet_hdr(veri);
        if (baslik == nullptr) return;
        const std::uint32_t kimlik = ntohl(baslik->packet_id);
        k.son_kimlik.store(kimlik);
        unsigned char* bayt = nullptr;
        const int uzunluk = ::nfq_get_payload(veri, &bayt);
        const std::span<const std::uint8_t> kopya(bayt, uzunluk > 0 ? static_cast<std::size_t>(uzunluk) : 0);
        const std::uint32_t isaret = ::nfq_get_nfmark(veri);
        if (kapali_.load()) {
            kendimiz_gecir(k, kimlik, isaret);
            return;
        }
        try {
            // A copy the kernel cut short gets its missing last bytes as
            // zeros (see the top of this file).
            std::vector<std::uint8_t> paket(kopya.begin(), kopya.end());
            const std::size_t beyan = beyan_edilen_boy(kopya);
            if (beyan > paket.size() && beyan <= EN_UZUN_PAKET) paket.resize(beyan, 0);
            if (!elden_gecmeli_mi(paket)) {
                kendimiz_gecir(k, kimlik, isaret);
                return;
            }
            const std::uint64_t ad = paket_adi(k, kimlik);
            bekleyenler_[ad] = Bekleyen{::nfq_get_outdev(veri), isaret};
            try {
                k.bekleyen.push_back(Paket{ad, std::move(paket)});
            } catch (...) {
                bekleyenler_.erase(ad);
                throw;
            }
        } catch (...) {
            // Out of memory: the packet passes unjudged.
            kendimiz_gecir(k, kimlik, isaret);
        }
    }

    // A verdict the backend gives on its own. One that fails loses a packet,
    // not the channel: it is logged (the 1st, 10th, 100th ... time) and
    // receiving goes on.
    void kendimiz_gecir(Kuyruk& k, std::uint32_t kimlik, std::uint32_t isaret) noexcept {
        if (gecir_karari(k, kimlik, isaret) >= 0) return;
        const int kod = errno;
        if (kaydedilmeli(karar_hatasi_)) {
            try {
                gunlukcu().uyari(QStringLiteral("Paket geçirilemedi (%s. kez): %s"), karar_hatasi_, sistem_hatasi(kod));
            } catch (...) {
            }
        }
    }

    // The length the IP header declares; 0 when there is no header to tell.
    static std::size_t beyan_edilen_boy(std::span<const std::uint8_t> paket) {
        if (paket.empty()) return 0;
        if (paket[0] >> 4 == 4 && paket.size() >= 4) return static_cast<std::size_t>(paket[2]) << 8 | paket[3];
        if (paket[0] >> 4 == 6 && paket.size() >= 6) return 40 + (static_cast<std::size_t>(paket[4]) << 8 | paket[5]);
        return 0;
    }

    // Whether the blocker gets to see the packet: an empty TCP segment
    // without the SYN flag is no business of the filter and passes here
    // unjudged.
    static bool elden_gecmeli_mi(std::span<const std::uint8_t> paket) {
        if (paket.empty()) return false;
        const auto b = site_engelleyici::basligi_oku(paket);
        return !(b && b->tcp && b->yuk_uzunlugu == 0 && (b->tcp->bayraklar & site_engelleyici::TCP_SYN) == 0);
    }

    // A packet's name within the channel: the packet id the kernel gave it
    // in its queue, and which queue.
    static std::uint64_t paket_adi(const Kuyruk& k, std::uint32_t kimlik) {
        return static_cast<std::uint64_t>(k.tur) << 32 | kimlik;
    }

    void karar(const Paket& paket, int hukum) {
        kapali_mi_denetle();
        const std::uint64_t tur = paket.kimlik >> 32;
        if (tur > DNS) firlat("site_engelleyici.gonderme_hatasi", sistem_hatasi(EINVAL));
        Kuyruk& k = kuyruklar_[tur];
        const auto kimlik = static_cast<std::uint32_t>(paket.kimlik);
        std::uint32_t isaret = 0;
        if (const auto yer = bekleyenler_.find(paket.kimlik); yer != bekleyenler_.end()) {
            isaret = yer->second.isaret;
            bekleyenler_.erase(yer);
        }
        const int sonuc = hukum == NF_DROP ? ::nfq_set_verdict(k.q, kimlik, NF_DROP, 0, nullptr) : gecir_karari(k, kimlik, isaret);
        if (sonuc < 0) firlat("site_engelleyici.gonderme_hatasi", sistem_hatasi(errno));
    }

    // Lets a packet go on. Not simply on its way: the packet goes round the
    // mangle table's OUTPUT hook again, with our bit in its mark, which our
    // chain lets pass at once. So another copy's chain hooked after ours
    // still gets to judge it (a plain accept would end the table for the
    // packet), and the rule at the end of OUTPUT takes our bit off again.
    // The mark's other bits stay as the packet came.
    int gecir_karari(Kuyruk& k, std::uint32_t kimlik, std::uint32_t isaret) noexcept {
        return ::nfq_set_verdict2(k.q, kimlik, NF_REPEAT, isaret | paket_biti_, 0, nullptr);
    }

    void kapali_mi_denetle() const {
        if (kapali_.load()) firlat(ceviri::D(QStringLiteral("site_engelleyici.kanal_kapali")));
    }

    void uyandir() noexcept {
        if (uyandirma_ < 0) return;
        const std::uint64_t bir = 1;
        while (::write(uyandirma_, &bir, sizeof bir) < 0 && errno == EINTR) {
        }
    }

    // What is still waiting in the queue's socket, let through.
    void bosalt(Kuyruk& k) noexcept {
        if (k.fd < 0 || tampon_.empty()) return;
        for (int i = 0; i < 4096; ++i) {
            const ssize_t n = ::recv(k.fd, tampon_.data(), tampon_.size(), MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == ENOBUFS)) continue;
            if (n <= 0) break;
            ::nfq_handle_packet(k.nfq, tampon_.data(), static_cast<int>(n));
        }
        for (const Paket& p : k.bekleyen) {
            const auto yer = bekleyenler_.find(p.kimlik);
            kendimiz_gecir(k, static_cast<std::uint32_t>(p.kimlik), yer != bekleyenler_.end() ? yer->second.isaret : 0);
        }
        k.bekleyen.clear();
    }

    static ssize_t gonder(int fd, std::span<const std::uint8_t> veri, const sockaddr* hedef, socklen_t boy) {
        for (;;) {
            const ssize_t n = ::sendto(fd, veri.data(), veri.size(), 0, hedef, boy);
            if (n >= 0 || errno != EINTR) return n;
        }
    }

    // A raw socket that sends whole IP packets, marked as ours; -1 when the
    // kernel has no such family.
    static int ham_soket(int aile) {
        const int fd = ::socket(aile, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_RAW);
        if (fd < 0) {
            if (aile == AF_INET6 && errno == EAFNOSUPPORT) return -1;
            firlat("site_engelleyici.kuyruk_hatasi", sistem_hatasi(errno));
        }
        const int bir = 1;
        const std::uint32_t isaret = ISARET;
        // IPPROTO_RAW already means "the header is ours" for IPv4; IPv6 is
        // told so explicitly.
        if ((aile == AF_INET6 && ::setsockopt(fd, IPPROTO_IPV6, IPV6_HDRINCL, &bir, sizeof bir) != 0) ||
            ::setsockopt(fd, SOL_SOCKET, SO_MARK, &isaret, sizeof isaret) != 0) {
            const int kod = errno;
            ::close(fd);
            firlat("site_engelleyici.kuyruk_hatasi", sistem_hatasi(kod));
        }
        return fd;
    }


    Kuyruk kuyruklar_[2];
    int uyandirma_ = -1;
    int ham4_ = -1;
    int ham6_ = -1;
    std::unique_ptr<GuvenlikDuvari> duvar_;
    std::uint64_t nesil_ = 0;
    // Set by ac: which copy this channel is (by its queue pair), the packet
    // mark bit of its verdicts, and the mark bit of its decided connections
    // (0 when it marks none).
    unsigned kopya_ = 0;
    std::uint32_t paket_biti_ = 0;
    std::uint32_t isaret_ = 0;
    // The conversation with connection tracking: the receiving thread marks,
    // kapat clears.
    std::mutex isaret_kilidi_;
    std::unique_ptr<baglanti_isareti::Isaretci> isaretci_;  // under isaret_kilidi_ once ac has returned
    long isaret_hatasi_ = 0;

    // The receiving thread's own state.
    std::vector<char> tampon_;
    // Each packet handed out and still without its verdict.
    std::unordered_map<std::uint64_t, Bekleyen> bekleyenler_;
    long karar_hatasi_ = 0;

    // The watchdog and what it watches.
    std::chrono::milliseconds bekci_suresi_{0};
    std::atomic<std::int64_t> son_etkinlik_{0};  // when the receiving thread was last seen, steady ns
    std::atomic<bool> al_bekliyor_{false};       // a receive waits for packets
    QSet<unsigned> okunan_digerleri_;            // the watchdog's: other copies' queues read at its last look
    std::atomic<bool> gevsek_{false};            // the queues let everything pass
    std::mutex gevseklik_kilidi_;                // the switch of gevsek_ and of the queues with it
    bool gevseklik_bildirildi_ = false;          // under gevseklik_kilidi_
    std::mutex bekci_kilidi_;
    std::condition_variable bekci_kosulu_;
    bool bekci_dur_ = false;  // under bekci_kilidi_
    std::thread bekci_;

    std::atomic<bool> kapali_{false};
    std::mutex kapatma_kilidi_;
    bool kapandi_ = false;  // under kapatma_kilidi_
};

}  // namespace

void paket_kanali_kalintilarini_kaldir() {
    if (!yonetici_mi()) return;
    std::lock_guard d(duvar_kilidi());
    // Rules a channel of this process put in place are no leftovers.
    if (duvar_sahibi != 0) return;
    bool kaldirildi = false;
    for (const Aile& a : {Aile{QString::fromLatin1(IPTABLES), false}, Aile{QString::fromLatin1(IP6TABLES), true}}) {
        if (!QFileInfo(a.arac).isExecutable()) continue;
        try {
            kaldirildi = GuvenlikDuvari::olu_zincirleri_kaldir(a, std::nullopt) || kaldirildi;
        } catch (const std::exception& e) {
            gunlukcu().uyari(QStringLiteral("Paket kanalı kuralları kaldırılamadı: %s"), e);
        }
    }
    if (kaldirildi) gunlukcu().bilgi(QStringLiteral("Önceki çalışmadan kalan paket kanalı kuralları kaldırıldı"));
}

std::unique_ptr<PaketKanali> paket_kanali_ac(const QString& filtre) {
    if (filtre != QLatin1StringView(BILINEN_FILTRE)) {
        firlat(ceviri::D(QStringLiteral("site_engelleyici.filtre_desteklenmiyor")));
    }
    auto kanal = std::make_unique<LinuxPaketKanali>();
    kanal->ac();
    return kanal;
}

}  // namespace vesk::platform

#else  // built without libnetfilter_queue

namespace vesk::platform {

// Without the queue library there is no way to divert packets: opening says
// so, and site blocking reports that it cannot start instead of pretending.
std::unique_ptr<PaketKanali> paket_kanali_ac(const QString& /*filtre*/) {
    throw PaketKanaliHatasi(ceviri::D(QStringLiteral("site_engelleyici.kanal_yok")).toStdString());
}

// Nor has this build ever put rules in place.
void paket_kanali_kalintilarini_kaldir() {}

}  // namespace vesk::platform

#endif

namespace vesk::platform::paket_kanali_ayari {

namespace {
std::atomic<std::chrono::milliseconds::rep> bekci_suresi_ms{VARSAYILAN_BEKCI_SURESI.count()};
}  // namespace

void bekci_suresi_ayarla(std::chrono::milliseconds sure) { bekci_suresi_ms.store(sure.count()); }

std::chrono::milliseconds bekci_suresi() { return std::chrono::milliseconds(bekci_suresi_ms.load()); }

}  // namespace vesk::platform::paket_kanali_ayari
