// The packet channel on Linux: netfilter's NFQUEUE.
//
// Open puts a chain of our own ("VARNOQUILL") into the mangle table of
// iptables and ip6tables and hooks it from OUTPUT, so it sees exactly the
// packets this machine sends (never ones it forwards) before they leave. The
// chain sends the filter's traffic to a netfilter queue that this object
// reads through libnetfilter_queue. The mangle table runs before the filter
// table, so a packet we let pass still meets the machine's own filtering
// rules afterwards (only mangle rules placed after our hook are passed over
// for the packets we judged).
//
// Crash safety comes from the kernel: the queue rules carry --queue-bypass,
// so once our socket is gone (the process ended in any way) they let
// everything through, and the queue itself fails open when it is full. The
// rules themselves stay behind after a crash; the program's next start
// removes them (paket_kanali_kalintilarini_kaldir), and every open removes
// whatever is left before it adds its own.
//
// Packets we inject (the forged resets) go out through raw sockets that mark
// them; the chain lets marked packets through untouched, so an injected
// packet can never come back to us.
//
// A connection the blocker has decided for good (gecir_ve_birak) gets a mark
// in its connection tracking entry, and the chain's second rule lets every
// later packet of a connection so marked pass without the queue: a bulk
// transfer then costs the kernel one rule lookup per packet instead of a trip
// through us. The mark uses four bits of its own (KARAR_MASKESI), so what
// other software keeps in a connection's mark stays; its value changes with
// every channel, and every open first clears the bits from every entry, so a
// connection marked by an earlier run, or by a run that crashed, is judged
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
// Blocking receive waits in poll on the queue socket and an eventfd; kapat
// writes the eventfd. No descriptor is closed before the object is destroyed,
// so a thread inside al never finds its descriptor gone or reused.
#include "vesk/platform/paket_kanali.h"

#include "vesk/ceviri.h"

#ifdef VESK_NFQUEUE

#include "vesk/gunluk.h"
#include "vesk/paket.h"
#include "vesk/platform/linux/baglanti_isareti.h"
#include "vesk/platform/linux/dosya_okuma.h"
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

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <unordered_map>

namespace vesk::platform {

namespace {

// The only filter this backend can express: the site blocker's.
constexpr char BILINEN_FILTRE[] =
    "outbound and ((tcp.DstPort == 443 and tcp.PayloadLength > 0) or udp.DstPort == 443 or udp.DstPort == 53)";

constexpr char ZINCIR[] = "VARNOQUILL";
constexpr char TABLO[] = "mangle";
// The firewall tools, always from their full path: never looked up on the
// search path, which an outsider could change.
constexpr char IPTABLES[] = "/usr/sbin/iptables";
constexpr char IP6TABLES[] = "/usr/sbin/ip6tables";

// Queue numbers we try in turn, should another program hold the first.
constexpr unsigned KUYRUK_TABANI = 0x5651;
constexpr unsigned KUYRUK_DENEMESI = 8;
// The mark of our injected packets; the chain lets them pass first thing.
constexpr std::uint32_t ISARET = 0x5651A7E5;
constexpr std::uint32_t ISARET_MASKESI = baglanti_isareti::KARAR_MASKESI;
constexpr unsigned ISARET_KAYDIRMA = 24;
static_assert(ISARET_MASKESI >> ISARET_KAYDIRMA == 0xF);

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

// Whether a living process reads one of the queues that these rules (a
// chain as the save format lists it) send packets to. The kernel lists the
// queues that have a reader, one a line, the queue's number first; without
// the list the queue module is not even loaded, and nobody reads a queue.
bool okunan_kuyruk_var(const QString& kurallar) {
    const std::optional<std::string> liste = linux_dosya::dosya_oku("/proc/net/netfilter/nfnetlink_queue");
    if (!liste) return false;
    QSet<unsigned> okunan;
    for (const QString& satir : QString::fromStdString(*liste).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        bool sayi = false;
        const unsigned no = satir.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toUInt(&sayi);
        if (sayi) okunan.insert(no);
    }
    static const QRegularExpression kuyruk(QStringLiteral("--queue-num (\\d+)"));
    for (auto eslesme = kuyruk.globalMatch(kurallar); eslesme.hasNext();) {
        if (okunan.contains(eslesme.next().captured(1).toUInt())) return true;
    }
    return false;
}

// One address family: its firewall tool and the packets that family carries.
struct Aile {
    QString arac;
    bool v6 = false;
};

class GuvenlikDuvari {
public:
    explicit GuvenlikDuvari(std::vector<Aile> aileler) : aileler_(std::move(aileler)) {}

    // Removes what an earlier run left behind, then adds the chain of each
    // family and hooks it; connections whose tracking mark carries isaret
    // (0: none) skip the queue. On any failure everything added is removed
    // again.
    void kur(unsigned kuyruk, std::uint32_t isaret) {
        try {
            for (const Aile& a : aileler_) kalintilari_kaldir(a);
            // The chains first and the hooks last: until every chain is
            // whole, no packet meets one.
            for (const Aile& a : aileler_) zinciri_kur(a, kuyruk, isaret);
            for (const Aile& a : aileler_) {
                calistir(a, {QStringLiteral("-I"), QStringLiteral("OUTPUT"), QStringLiteral("1"),
                             QStringLiteral("-j"), QString::fromLatin1(ZINCIR)});
            }
        } catch (...) {
            for (const Aile& a : aileler_) sessizce([&] { kalintilari_kaldir(a); });
            throw;
        }
    }

    // A chain of ours in this family that no open channel feeds: what a run
    // that ended without closing its channel left behind. Its hooks and the
    // chain go, unless a living process still reads one of the queues the
    // chain feeds (a channel that is open, in another copy of the program
    // for one). True when a chain was removed.
    static bool sahipsiz_zinciri_kaldir(const Aile& a) {
        const AracSonucu s = arac(a, {QStringLiteral("-S"), QString::fromLatin1(ZINCIR)});
        // No such chain, or not even the table.
        if (s.cikis_kodu != 0) return false;
        if (okunan_kuyruk_var(s.cikti)) return false;
        kalintilari_kaldir(a);
        return true;
    }

    // Unhooks every chain: from then on nothing is diverted.
    void kancalari_kaldir() {
        for (const Aile& a : aileler_) sessizce([&] { kancalari_kaldir(a); });
    }

    // Removes the unhooked chains with their rules.
    void zincirleri_kaldir() {
        for (const Aile& a : aileler_) sessizce([&] { zinciri_kaldir(a); });
    }

private:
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

    static void kancalari_kaldir(const Aile& a) {
        // Every copy, should a crashed run have left more than one; each
        // round removes one, and the first that finds none ends the loop.
        for (int i = 0; i < 64; ++i) {
            if (arac(a, {QStringLiteral("-D"), QStringLiteral("OUTPUT"), QStringLiteral("-j"), QString::fromLatin1(ZINCIR)})
                    .cikis_kodu != 0) {
                break;
            }
        }
    }

    static void zinciri_kaldir(const Aile& a) {
        arac(a, {QStringLiteral("-F"), QString::fromLatin1(ZINCIR)});
        arac(a, {QStringLiteral("-X"), QString::fromLatin1(ZINCIR)});
    }

    // Works whether or not there is anything to remove; what could not be
    // removed shows up when the chain is made anew.
    static void kalintilari_kaldir(const Aile& a) {
        kancalari_kaldir(a);
        zinciri_kaldir(a);
    }

    static void zinciri_kur(const Aile& a, unsigned kuyruk, std::uint32_t isaret) {
        const QString zincir = QString::fromLatin1(ZINCIR);
        calistir(a, {QStringLiteral("-N"), zincir});
        calistir(a, {QStringLiteral("-A"), zincir, QStringLiteral("-m"), QStringLiteral("mark"), QStringLiteral("--mark"),
                     QStringLiteral("0x%1").arg(ISARET, 0, 16), QStringLiteral("-j"), QStringLiteral("RETURN")});
        if (isaret != 0) karari_verilenleri_gecir(a, isaret);
        bos_segmentleri_gecir(a);
        const QStringList kuyruga = {QStringLiteral("-j"), QStringLiteral("NFQUEUE"), QStringLiteral("--queue-num"),
                                     QString::number(kuyruk), QStringLiteral("--queue-bypass")};
        calistir(a, QStringList{QStringLiteral("-A"), zincir, QStringLiteral("-p"), QStringLiteral("tcp"),
                                QStringLiteral("--dport"), QStringLiteral("443")} +
                        kuyruga);
        calistir(a, QStringList{QStringLiteral("-A"), zincir, QStringLiteral("-p"), QStringLiteral("udp"),
                                QStringLiteral("--dport"), QStringLiteral("443")} +
                        kuyruga);
        calistir(a, QStringList{QStringLiteral("-A"), zincir, QStringLiteral("-p"), QStringLiteral("udp"),
                                QStringLiteral("--dport"), QStringLiteral("53")} +
                        kuyruga);
    }

    // Connections the blocker has decided for good. A kernel without the
    // matches loses only the shortcut: their packets keep coming to us. The
    // shortcut never comes without the clearing of the mark by an opening
    // SYN, or a new connection could inherit an old one's decision.
    static void karari_verilenleri_gecir(const Aile& a, std::uint32_t isaret) {
        try {
            calistir(a, {QStringLiteral("-A"), QString::fromLatin1(ZINCIR), QStringLiteral("-p"), QStringLiteral("tcp"),
                         QStringLiteral("--dport"), QStringLiteral("443"), QStringLiteral("--syn"), QStringLiteral("-j"),
                         QStringLiteral("CONNMARK"), QStringLiteral("--set-xmark"),
                         QStringLiteral("0x0/0x%1").arg(ISARET_MASKESI, 0, 16)});
            calistir(a, {QStringLiteral("-A"), QString::fromLatin1(ZINCIR), QStringLiteral("-p"), QStringLiteral("tcp"),
                         QStringLiteral("-m"), QStringLiteral("connmark"), QStringLiteral("--mark"),
                         QStringLiteral("0x%1/0x%2").arg(isaret, 0, 16).arg(ISARET_MASKESI, 0, 16),
                         QStringLiteral("-j"), QStringLiteral("RETURN")});
        } catch (const PaketKanaliHatasi& e) {
            gunlukcu().uyari(QStringLiteral("Karar verilmiş bağlantılar kuyruktan çıkarılamıyor: %s"), e);
        }
    }

    // TCP segments without payload (handshakes, pure acknowledgments, ends
    // of connections) are most of the packets of a download. They pass in
    // the kernel when their form is the usual one: an IPv4 header without
    // options, or an IPv6 header followed straight by TCP, whose total length
    // is exactly the IP header plus the TCP header (data offset 5 to 15
    // words). Any other form still reaches the backend, which lets an empty
    // segment pass without handing it out. A kernel without these matches
    // loses only the shortcut.
    static void bos_segmentleri_gecir(const Aile& a) {
        const QString zincir = QString::fromLatin1(ZINCIR);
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
};

// The chain has one name, so the process has one set of rules, whatever the
// number of channels: a run whose thread outlived its stop wait may still be
// opening or closing while the next run opens. Opening and closing take
// turns under this lock, and the rules belong to the channel that opened
// last; an older channel's close leaves them alone (the newer open already
// took its rules away).
std::mutex& duvar_kilidi() {
    static std::mutex kilit;
    return kilit;
}
std::uint64_t duvar_sahibi = 0;  // under duvar_kilidi: the channel whose rules are in place, 0 for none
std::uint64_t son_nesil = 0;     // under duvar_kilidi
unsigned son_isaret = 0;         // under duvar_kilidi: the mark value the last channel took, 1 to 15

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
        if (kuyruk_ != nullptr) {
            // Packets that are still in the socket get through rather than
            // being lost with the queue.
            bosalt();
            ::nfq_destroy_queue(kuyruk_);
        }
        if (nfq_ != nullptr) ::nfq_close(nfq_);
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
        nfq_ = ::nfq_open();
        if (nfq_ == nullptr) firlat("site_engelleyici.kuyruk_hatasi", sistem_hatasi(errno));
        // The library opens its socket without close-on-exec.
        if (::fcntl(::nfq_fd(nfq_), F_SETFD, FD_CLOEXEC) != 0) {
            firlat("site_engelleyici.kuyruk_hatasi", sistem_hatasi(errno));
        }
        int son_hata = 0;
        for (unsigned i = 0; i < KUYRUK_DENEMESI && kuyruk_ == nullptr; ++i) {
            errno = 0;
            kuyruk_ = ::nfq_create_queue(nfq_, static_cast<std::uint16_t>(KUYRUK_TABANI + i), &geri_cagri, this);
            if (kuyruk_ != nullptr) {
                kuyruk_no_ = KUYRUK_TABANI + i;
            } else {
                son_hata = errno != 0 ? errno : EBUSY;
                // Only a queue held by someone else is worth another number;
                // the kernel refuses that one with EPERM.
                if (son_hata != EPERM && son_hata != EBUSY && son_hata != EEXIST) break;
            }
        }
        if (kuyruk_ == nullptr) firlat("site_engelleyici.kuyruk_hatasi", sistem_hatasi(son_hata));
        // Whole packets: the blocker reads every header and the payload.
        if (::nfq_set_mode(kuyruk_, NFQNL_COPY_PACKET, 0xFFFF) < 0) {
            firlat("site_engelleyici.kuyruk_hatasi", sistem_hatasi(errno));
        }
        // A full queue lets packets through instead of dropping them: a slow
        // blocker must never cut the machine off.
        if (::nfq_set_queue_flags(kuyruk_, NFQA_CFG_F_FAIL_OPEN, NFQA_CFG_F_FAIL_OPEN) < 0) {
            firlat("site_engelleyici.kuyruk_hatasi", sistem_hatasi(errno));
        }
        fd_ = ::nfq_fd(nfq_);
        // Room for a burst; what does not fit is let through by the kernel
        // (the queue fails open), and the receive reports the loss.
        const int boy = 4 << 20;
        if (::setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &boy, sizeof boy) != 0) {
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &boy, sizeof boy);
        }

        auto duvar = std::make_unique<GuvenlikDuvari>(std::move(aileler));
        std::lock_guard d(duvar_kilidi());
        duvar_sahibi = 0;  // whatever happens next, the old rules go first
        isaretleri_hazirla();
        duvar->kur(kuyruk_no_, isaret_);
        duvar_ = std::move(duvar);
        nesil_ = ++son_nesil;
        duvar_sahibi = nesil_;
    }

    Paket al() override {
        for (;;) {
            if (kapali_.load()) firlat(ceviri::D(QStringLiteral("site_engelleyici.kanal_kapali")));
            if (!bekleyen_.empty()) {
                Paket p = std::move(bekleyen_.front());
                bekleyen_.pop_front();
                return p;
            }
            pollfd p[2] = {{fd_, POLLIN, 0}, {uyandirma_, POLLIN, 0}};
            if (::poll(p, 2, -1) < 0) {
                if (errno == EINTR) continue;
                firlat("site_engelleyici.alma_hatasi", sistem_hatasi(errno));
            }
            if (p[1].revents != 0) continue;  // closed: the check above reports it
            if (p[0].revents == 0) continue;
            const ssize_t n = ::recv(fd_, tampon_.data(), tampon_.size(), MSG_DONTWAIT);
            if (n < 0) {
                const int kod = errno;
                if (kod == EINTR || kod == EAGAIN) continue;
                if (kod == ENOBUFS) {
                    // The socket overflowed: the kernel let the packets that
                    // did not fit pass unjudged. The channel itself is fine.
                    if (++tasma_ == 1) gunlukcu().uyari(QStringLiteral("Paket kuyruğu taştı; bazı paketler denetlenmeden geçti"));
                    continue;
                }
                firlat("site_engelleyici.alma_hatasi", sistem_hatasi(kod));
            }
            ::nfq_handle_packet(nfq_, tampon_.data(), static_cast<int>(n));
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
                const auto yer = arayuzler_.find(yanitlanan.kimlik);
                if (yer != arayuzler_.end()) hedef.sin6_scope_id = yer->second;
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
        std::unique_lock d(duvar_kilidi(), std::defer_lock);
        if (duvar_) d.lock();
        if (!duvar_ || duvar_sahibi != nesil_) {
            kapali_.store(true);
            uyandir();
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
        // Nothing of the run stays in the connections' marks either.
        std::lock_guard i(isaret_kilidi_);
        if (isaretci_) isaretci_->temizle(ISARET_MASKESI);
    }

private:
    // Under duvar_kilidi, before the rules go in: the conversation with
    // connection tracking, every mark of ours cleared (an earlier run's, or
    // a crashed one's), and this channel's own mark value. Without either,
    // this channel marks nothing.
    void isaretleri_hazirla() {
        isaretci_ = baglanti_isareti::Isaretci::ac();
        const int temizlenen = isaretci_ ? isaretci_->temizle(ISARET_MASKESI) : -EPROTONOSUPPORT;
        if (temizlenen < 0) {
            isaretci_.reset();
            gunlukcu().uyari(QStringLiteral("Bağlantı izleme kullanılamıyor (%s); karar verilmiş bağlantılar da kuyruktan geçecek"),
                             sistem_hatasi(-temizlenen));
            return;
        }
        if (temizlenen > 0) gunlukcu().bilgi(QStringLiteral("Önceki çalışmadan kalan bağlantı işareti: %s"), temizlenen);
        son_isaret = son_isaret % (ISARET_MASKESI >> ISARET_KAYDIRMA) + 1;
        isaret_ = son_isaret << ISARET_KAYDIRMA;
    }

    // Marks the segment's connection as decided, so its later packets skip
    // the queue. A connection the kernel does not track yet (its entry is
    // made with its first packet after tracking began, and confirmed when
    // that packet has left) stays unmarked; its next segment tries again.
    void birak(const Paket& paket) {
        if (isaret_ == 0) return;
        const auto b = site_engelleyici::basligi_oku(paket.veri);
        if (!b || !b->tcp) return;
        baglanti_isareti::Baglanti baglanti;
        baglanti.v6 = b->surum == 6;
        baglanti.kaynak = b->kaynak_adresi;
        baglanti.hedef = b->hedef_adresi;
        baglanti.kaynak_port = b->tcp->kaynak_port;
        baglanti.hedef_port = b->tcp->hedef_port;
        std::lock_guard i(isaret_kilidi_);
        // Once closed, kapat clears the marks: none may come after.
        if (!isaretci_ || kapali_.load()) return;
        const int sonuc = isaretci_->isaretle(baglanti, isaret_, ISARET_MASKESI);
        if (sonuc < 0 && sonuc != -ENOENT && kaydedilmeli(isaret_hatasi_)) {
            gunlukcu().uyari(QStringLiteral("Bağlantı işaretlenemedi (%s. kez): %s"), isaret_hatasi_, sistem_hatasi(-sonuc));
        }
    }

    static int geri_cagri(nfq_q_handle*, nfgenmsg*, nfq_data* veri, void* kanal) {
        static_cast<LinuxPaketKanali*>(kanal)->paket_geldi(veri);
        return 0;
    }

    // Called inside nfq_handle_packet, on the thread that receives (or in
    // the destructor). Nothing may leave it as an exception: it returns
    // into C.
    void paket_geldi(nfq_data* veri) noexcept {
        const nfqnl_msg_packet_hdr* baslik = ::nfq_get_msg_packet_hdr(veri);
        if (baslik == nullptr) return;
        const std::uint32_t kimlik = ntohl(baslik->packet_id);
        unsigned char* bayt = nullptr;
        const int uzunluk = ::nfq_get_payload(veri, &bayt);
        const std::span<const std::uint8_t> kopya(bayt, uzunluk > 0 ? static_cast<std::size_t>(uzunluk) : 0);
        if (kapali_.load()) {
            kendimiz_gecir(kimlik);
            return;
        }
        try {
            // A copy the kernel cut short gets its missing last bytes as
            // zeros (see the top of this file).
            std::vector<std::uint8_t> paket(kopya.begin(), kopya.end());
            const std::size_t beyan = beyan_edilen_boy(kopya);
            if (beyan > paket.size() && beyan <= EN_UZUN_PAKET) paket.resize(beyan, 0);
            if (!elden_gecmeli_mi(paket)) {
                kendimiz_gecir(kimlik);
                return;
            }
            arayuzler_[kimlik] = ::nfq_get_outdev(veri);
            try {
                bekleyen_.push_back(Paket{kimlik, std::move(paket)});
            } catch (...) {
                arayuzler_.erase(kimlik);
                throw;
            }
        } catch (...) {
            // Out of memory: the packet passes unjudged.
            kendimiz_gecir(kimlik);
        }
    }

    // A verdict the backend gives on its own. One that fails loses a packet,
    // not the channel: it is logged (the 1st, 10th, 100th ... time) and
    // receiving goes on.
    void kendimiz_gecir(std::uint32_t kimlik) noexcept {
        if (::nfq_set_verdict(kuyruk_, kimlik, NF_ACCEPT, 0, nullptr) >= 0) return;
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

    // Whether the blocker gets to see the packet: an empty TCP segment is no
    // business of the filter and passes here unjudged.
    static bool elden_gecmeli_mi(std::span<const std::uint8_t> paket) {
        if (paket.empty()) return false;
        const auto b = site_engelleyici::basligi_oku(paket);
        return !(b && b->tcp && b->yuk_uzunlugu == 0);
    }

    void karar(const Paket& paket, int hukum) {
        kapali_mi_denetle();
        arayuzler_.erase(paket.kimlik);
        if (::nfq_set_verdict(kuyruk_, static_cast<std::uint32_t>(paket.kimlik), static_cast<std::uint32_t>(hukum), 0,
                              nullptr) < 0) {
            firlat("site_engelleyici.gonderme_hatasi", sistem_hatasi(errno));
        }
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

    // What is still waiting in the socket, let through.
    void bosalt() noexcept {
        if (fd_ < 0) return;
        for (int i = 0; i < 4096; ++i) {
            const ssize_t n = ::recv(fd_, tampon_.data(), tampon_.size(), MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == ENOBUFS)) continue;
            if (n <= 0) break;
            ::nfq_handle_packet(nfq_, tampon_.data(), static_cast<int>(n));
        }
        for (const Paket& p : bekleyen_) {
            ::nfq_set_verdict(kuyruk_, static_cast<std::uint32_t>(p.kimlik), NF_ACCEPT, 0, nullptr);
        }
        bekleyen_.clear();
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

    nfq_handle* nfq_ = nullptr;
    nfq_q_handle* kuyruk_ = nullptr;
    unsigned kuyruk_no_ = 0;
    int fd_ = -1;
    int uyandirma_ = -1;
    int ham4_ = -1;
    int ham6_ = -1;
    std::unique_ptr<GuvenlikDuvari> duvar_;
    std::uint64_t nesil_ = 0;
    // Set by ac: the mark value of this channel's decided connections, 0
    // when it marks none.
    std::uint32_t isaret_ = 0;
    // The conversation with connection tracking: the receiving thread marks,
    // kapat clears.
    std::mutex isaret_kilidi_;
    std::unique_ptr<baglanti_isareti::Isaretci> isaretci_;  // under isaret_kilidi_ once ac has returned
    long isaret_hatasi_ = 0;

    // The receiving thread's own state.
    std::vector<char> tampon_;
    std::deque<Paket> bekleyen_;
    // Outgoing interface of each packet still without its verdict.
    std::unordered_map<std::uint64_t, std::uint32_t> arayuzler_;
    long karar_hatasi_ = 0;
    long tasma_ = 0;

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
            kaldirildi = GuvenlikDuvari::sahipsiz_zinciri_kaldir(a) || kaldirildi;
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
