// The Linux packet channel and the site blocker on it, for real: firewall
// rules, the netfilter queue and injected packets, against servers on the
// loopback interface. Every test that touches the firewall runs again in a
// child process inside a network namespace of its own (destek/ag_alani.h).
#include "vesk/platform/paket_kanali.h"
#include "destek/ag_alani.h"
#include "destek/paket_uretici.h"

#include "destek/test_destek.h"
#include "vesk/ceviri.h"
#include "vesk/paket.h"
#include "vesk/platform/linux/baglanti_isareti.h"
#include "vesk/platform/linux/paket_kanali_ayari.h"
#include "vesk/platform/surecler.h"
#include "vesk/site_engelleyici.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using vesk::platform::Paket;
using vesk::platform::PaketKanali;
using vesk::platform::PaketKanaliHatasi;
using vesk::site_engelleyici::SiteEngelleyici;
using Bayt = std::vector<std::uint8_t>;
using Saat = std::chrono::steady_clock;

namespace se = vesk::site_engelleyici;
using vesk::test::ekle16;

// How long to wait for something that should come at once (a packet over
// loopback, a reset, a connection). A pass never waits it out, so it is
// generous: a machine busy with other tests must not fail one.
constexpr auto GENIS = 5s;
// A receive that close or stop woke returns well before the blocker's 3 s
// stop wait would run out; a receive left asleep never returns at all.
constexpr auto UYANMA_SINIRI = 2s;
using vesk::test::ag_alani;
using vesk::test::ag_alaninda_calistir;
using vesk::test::arac_ciktisi;
using vesk::test::bizim_kurallarimiz;
using vesk::test::iceride_mi;
using vesk::test::IP6TABLES;
using vesk::test::IP6TABLES_SAVE;
using vesk::test::IPTABLES;
using vesk::test::IPTABLES_SAVE;
using vesk::test::ipv6_var_mi;
using vesk::test::kurallar;
using vesk::test::loopback_ac;
using vesk::test::ZINCIR;

// --- Sockets ----------------------------------------------------------------------------

using vesk::test::Fd;

struct Adres {
    sockaddr_storage ss{};
    socklen_t boy = 0;
    const sockaddr* sa() const { return reinterpret_cast<const sockaddr*>(&ss); }
};

Adres geri_donus(bool v6, std::uint16_t port) {
    Adres a;
    if (v6) {
        auto* s = reinterpret_cast<sockaddr_in6*>(&a.ss);
        s->sin6_family = AF_INET6;
        s->sin6_addr = in6addr_loopback;
        s->sin6_port = htons(port);
        a.boy = sizeof(sockaddr_in6);
    } else {
        auto* s = reinterpret_cast<sockaddr_in*>(&a.ss);
        s->sin_family = AF_INET;
        s->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        s->sin_port = htons(port);
        a.boy = sizeof(sockaddr_in);
    }
    return a;
}

Fd soket(bool v6, int tur) {
    Fd f(::socket(v6 ? AF_INET6 : AF_INET, tur | SOCK_CLOEXEC, 0));
    EXPECT_GE(f.fd, 0) << std::strerror(errno);
    const int bir = 1;
    if (v6) ::setsockopt(f.fd, IPPROTO_IPV6, IPV6_V6ONLY, &bir, sizeof bir);
    ::setsockopt(f.fd, SOL_SOCKET, SO_REUSEADDR, &bir, sizeof bir);
    return f;
}

Fd bagli(bool v6, int tur, std::uint16_t port) {
    Fd f = soket(v6, tur);
    const Adres a = geri_donus(v6, port);
    EXPECT_EQ(::bind(f.fd, a.sa(), a.boy), 0) << "bind port " << port << ": " << std::strerror(errno);
    if (tur == SOCK_STREAM) {
        EXPECT_EQ(::listen(f.fd, 16), 0);
    }
    return f;
}

// Waits until fd has something to read (or an error); false after sure.
bool okunur_mu(int fd, std::chrono::milliseconds sure) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(sure.count())) > 0;
}

Fd baglan(bool v6, std::uint16_t port) {
    Fd f = soket(v6, SOCK_STREAM);
    const timeval tv{2, 0};
    ::setsockopt(f.fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    const int bir = 1;
    ::setsockopt(f.fd, IPPROTO_TCP, TCP_NODELAY, &bir, sizeof bir);
    const Adres a = geri_donus(v6, port);
    EXPECT_EQ(::connect(f.fd, a.sa(), a.boy), 0) << std::strerror(errno);
    return f;
}

Fd kabul_et(const Fd& dinleyici) {
    if (!okunur_mu(dinleyici.fd, GENIS)) {
        ADD_FAILURE() << "no connection arrived";
        return Fd();
    }
    return Fd(::accept4(dinleyici.fd, nullptr, nullptr, SOCK_CLOEXEC));
}

void yaz(const Fd& f, const Bayt& b) {
    ASSERT_EQ(::send(f.fd, b.data(), b.size(), MSG_NOSIGNAL), static_cast<ssize_t>(b.size())) << std::strerror(errno);
}

// Everything that arrives on a stream within sure, or until it has en_az
// bytes and then nothing more for sessizlik.
Bayt oku(const Fd& f, std::size_t en_az, std::chrono::milliseconds sure, std::chrono::milliseconds sessizlik = 300ms) {
    Bayt alinan;
    const auto son = Saat::now() + sure;
    for (;;) {
        const auto simdi = Saat::now();
        if (alinan.size() < en_az && simdi >= son) break;
        const auto kalan = alinan.size() < en_az ? std::chrono::duration_cast<std::chrono::milliseconds>(son - simdi)
                                                 : sessizlik;
        if (!okunur_mu(f.fd, kalan)) break;
        std::uint8_t tampon[4096];
        const ssize_t n = ::recv(f.fd, tampon, sizeof tampon, MSG_DONTWAIT);
        if (n <= 0) break;
        alinan.insert(alinan.end(), tampon, tampon + n);
    }
    return alinan;
}

// The datagrams that arrive on a socket: the first within ilk, each later
// one within sonra of the one before.
std::vector<Bayt> datagramlar(const Fd& f, std::chrono::milliseconds ilk, std::chrono::milliseconds sonra = 200ms) {
    std::vector<Bayt> sonuc;
    while (okunur_mu(f.fd, sonuc.empty() ? ilk : sonra)) {
        Bayt b(70000);
        const ssize_t n = ::recv(f.fd, b.data(), b.size(), MSG_DONTWAIT);
        if (n < 0) break;
        b.resize(static_cast<std::size_t>(n));
        sonuc.push_back(std::move(b));
    }
    return sonuc;
}

std::uint16_t yerel_port(const Fd& f) {
    sockaddr_storage a{};
    socklen_t boy = sizeof a;
    EXPECT_EQ(::getsockname(f.fd, reinterpret_cast<sockaddr*>(&a), &boy), 0);
    return ntohs(a.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6*>(&a)->sin6_port
                                         : reinterpret_cast<const sockaddr_in*>(&a)->sin_port);
}

// A connection from this local port (a new connection on the four values of
// an earlier one, once that one is gone).
Fd porttan_baglan(bool v6, std::uint16_t yerel, std::uint16_t port) {
    Fd f = soket(v6, SOCK_STREAM);
    const Adres kaynak = geri_donus(v6, yerel);
    EXPECT_EQ(::bind(f.fd, kaynak.sa(), kaynak.boy), 0) << "bind port " << yerel << ": " << std::strerror(errno);
    const timeval tv{2, 0};
    ::setsockopt(f.fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    const int bir = 1;
    ::setsockopt(f.fd, IPPROTO_TCP, TCP_NODELAY, &bir, sizeof bir);
    const Adres a = geri_donus(v6, port);
    EXPECT_EQ(::connect(f.fd, a.sa(), a.boy), 0) << std::strerror(errno);
    return f;
}

// Ends a connection with a reset, so its four values are free at once.
void sifirla_ve_kapat(Fd& f) {
    const linger l{1, 0};
    ::setsockopt(f.fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    f = Fd();
}

// Whether the connection was reset by the other side (the blocker's forged
// reset): a receive then fails with ECONNRESET.
bool sifirlandi_mi(const Fd& f) {
    if (!okunur_mu(f.fd, GENIS)) return false;
    std::uint8_t b;
    return ::recv(f.fd, &b, 1, MSG_DONTWAIT) == -1 && errno == ECONNRESET;
}

// Sends b on istemci and tells whether sunucu got exactly that.
bool ulasti_mi(const Fd& istemci, const Fd& sunucu, const Bayt& b, std::chrono::milliseconds sure = GENIS) {
    if (::send(istemci.fd, b.data(), b.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(b.size())) return false;
    return oku(sunucu, b.size(), sure, 20ms) == b;
}

void gonder_udp(bool v6, std::uint16_t port, const Bayt& b) {
    Fd f = soket(v6, SOCK_DGRAM);
    const Adres a = geri_donus(v6, port);
    ASSERT_EQ(::sendto(f.fd, b.data(), b.size(), 0, a.sa(), a.boy), static_cast<ssize_t>(b.size()))
        << std::strerror(errno);
}

// --- Packets ----------------------------------------------------------------------------

// A DNS query of this type for a name under the blocked site.
Bayt dns_sorgusu(std::uint16_t tip) { return vesk::test::dns_sorgusu(tip, {"www", "engelli", "example"}); }

// A ClientHello with this server name, padded to the size of a browser's.
Bayt istemci_merhabasi(const std::string& sni) { return vesk::test::istemci_merhabasi(sni, 300); }

// A whole UDP packet from kaynak to the loopback address, with checksums.
Bayt udp_paketi(bool v6, const std::array<std::uint8_t, 16>& kaynak, std::uint16_t hedef_port, const Bayt& yuk) {
    Bayt udp;
    ekle16(udp, 5300);
    ekle16(udp, hedef_port);
    ekle16(udp, static_cast<std::uint32_t>(8 + yuk.size()));
    ekle16(udp, 0);
    udp.insert(udp.end(), yuk.begin(), yuk.end());
    Bayt p;
    if (v6) {
        p = {0x60, 0, 0, 0};
        ekle16(p, static_cast<std::uint32_t>(udp.size()));
        p.push_back(se::PROTOKOL_UDP);
        p.push_back(64);
        p.insert(p.end(), kaynak.begin(), kaynak.end());
        const auto hedef = in6addr_loopback;
        p.insert(p.end(), hedef.s6_addr, hedef.s6_addr + 16);
    } else {
        p = {0x45, 0};
        ekle16(p, static_cast<std::uint32_t>(20 + udp.size()));
        ekle16(p, 0x4242);
        ekle16(p, 0);
        p.push_back(64);
        p.push_back(se::PROTOKOL_UDP);
        ekle16(p, 0);
        p.insert(p.end(), kaynak.begin(), kaynak.begin() + 4);
        p.insert(p.end(), {127, 0, 0, 1});
    }
    p.insert(p.end(), udp.begin(), udp.end());
    EXPECT_TRUE(se::saglama_toplamlarini_hesapla(p));
    return p;
}

// --- The firewall of the namespace --------------------------------------------------------

void kural(const QString& arac, const QStringList& argumanlar) {
    const auto s = vesk::platform::surec_hizmeti().arac_calistir(QStringList{QFileInfo(arac).fileName()} + argumanlar,
                                                                 10, arac);
    ASSERT_EQ(s.cikis_kodu, 0) << argumanlar.join(' ').toStdString() << ": " << s.hata.toStdString();
}

int say(const QString& metin, const QString& aranan) { return static_cast<int>(metin.count(aranan)); }

const QString KANCA = QStringLiteral("-A OUTPUT -j VARNOQUILL");
// The chain of the first copy of the program: its queues are the first pair,
// 0x5651 and the next.
constexpr char ILK_ZINCIR[] = "VARNOQUILL-22097";

// The names of our chains in the IPv4 table, in the order it lists them.
QStringList zincirlerimiz() {
    QStringList adlar;
    static const QRegularExpression yeni(QStringLiteral("^:(VARNOQUILL[-0-9]*) "), QRegularExpression::MultilineOption);
    for (auto e = yeni.globalMatch(arac_ciktisi(IPTABLES_SAVE)); e.hasNext();) adlar << e.next().captured(1);
    return adlar;
}

// The queue rules of one run in one family: SYNs, TCP with payload, QUIC and
// DNS.
constexpr int KUYRUK_KURALLARI = 4;

// How many TCP packets the queue rules of our chain have taken in this
// family so far (the rule counters of iptables-save -c).
long kuyruga_alinan_tcp(bool v6) {
    const QString arac = v6 ? IP6TABLES_SAVE : IPTABLES_SAVE;
    const auto s = vesk::platform::surec_hizmeti().arac_calistir(
        {QFileInfo(arac).fileName(), QStringLiteral("-c"), QStringLiteral("-t"), QStringLiteral("mangle")}, 10, arac);
    long toplam = 0;
    for (const QString& satir : s.cikti.split(u'\n')) {
        // "[packets:bytes] -A VARNOQUILL-22097 -p tcp ... -j NFQUEUE ..."
        static const QRegularExpression tcp(QStringLiteral("-A VARNOQUILL[-0-9]* -p tcp "));
        if (!satir.startsWith(u'[') || !satir.contains(tcp) || !satir.contains(QStringLiteral("NFQUEUE"))) {
            continue;
        }
        toplam += satir.mid(1, satir.indexOf(u':') - 1).toLong();
    }
    return toplam;
}

// Connection tracking entries that still carry the channel's mark bits,
// cleared on the way: 0 when nothing of ours is left in them.
int kalan_isaretler() {
    const auto isaretci = vesk::platform::baglanti_isareti::Isaretci::ac();
    EXPECT_TRUE(isaretci) << "no connection tracking over netlink";
    return isaretci ? isaretci->temizle(vesk::platform::baglanti_isareti::KARAR_MASKESI) : -1;
}

bool bekle(const std::function<bool()>& kosul, std::chrono::milliseconds sure) {
    return vesk::test::kosulu_bekle(kosul, sure);
}

// --- Fixture ----------------------------------------------------------------------------

class PaketKanaliAgAlani : public ::testing::Test {
protected:
    void SetUp() override {
        if (!iceride_mi()) return;
        // Never the machine's own firewall.
        ASSERT_NE(ag_alani(), vesk::test::dis_ag_alani()) << "not in a network namespace of its own";
        ASSERT_NO_FATAL_FAILURE(loopback_ac());
        v6_ = ipv6_var_mi();
    }

    // The families to try: IPv6 only where the namespace has it.
    std::vector<bool> aileler() const { return v6_ ? std::vector<bool>{false, true} : std::vector<bool>{false}; }

    // Starts the blocker and waits until its rules are in place in both
    // families; by then every packet of the filter waits for the blocker.
    // The hooks come last, after a crashed run's have gone: one hook in
    // each family is the finished state.
    void baslat(SiteEngelleyici& e, const QStringList& siteler) {
        e.baslat(siteler);
        const bool kuruldu = bekle(
            [&] {
                if (!e.hata().isEmpty()) return true;
                return say(arac_ciktisi(IPTABLES_SAVE), KANCA) == 1 &&
                       (!v6_ || say(arac_ciktisi(IP6TABLES_SAVE), KANCA) == 1);
            },
            10s);
        ASSERT_TRUE(e.hata().isEmpty()) << e.hata().toStdString();
        ASSERT_TRUE(kuruldu) << "the rules did not appear:\n" << kurallar().toStdString();
        ASSERT_TRUE(e.calisiyor_mu());
    }

    static void kural_kalmadi() {
        const QString k = kurallar();
        EXPECT_EQ(say(k, QLatin1StringView(ZINCIR)), 0) << k.toStdString();
        EXPECT_EQ(say(k, QStringLiteral("NFQUEUE")), 0) << k.toStdString();
    }

    bool v6_ = false;
};

// A thread that takes every packet the channel hands out, records it and
// lets it pass, until the channel fails. With birakilsin, a packet it
// holds true for lets its connection go (gecir_ve_birak).
class Alici {
public:
    explicit Alici(PaketKanali& kanal, std::function<bool(const Bayt&)> birakilsin = {})
        : kanal_(kanal), birakilsin_(std::move(birakilsin)), is_([this] { calis(); }) {}
    ~Alici() {
        if (is_.joinable()) is_.join();
    }
    std::vector<Bayt> paketler() const {
        std::lock_guard k(m_);
        return paketler_;
    }
    // Waits for the receive to fail; when it did, after how long since
    // kapat_baslangici.
    std::optional<std::chrono::milliseconds> bitmesini_bekle() {
        is_.join();
        if (!bitis_) return std::nullopt;
        return std::chrono::duration_cast<std::chrono::milliseconds>(*bitis_ - kapat_baslangici);
    }
    std::string hata() const { return hata_; }
    Saat::time_point kapat_baslangici;

private:
    void calis() {
        try {
            for (;;) {
                const Paket p = kanal_.al();
                {
                    std::lock_guard k(m_);
                    paketler_.push_back(p.veri);
                }
                if (birakilsin_ && birakilsin_(p.veri)) {
                    kanal_.gecir_ve_birak(p);
                } else {
                    kanal_.gecir(p);
                }
            }
        } catch (const PaketKanaliHatasi& e) {
            bitis_ = Saat::now();
            hata_ = e.what();
        }
    }

    PaketKanali& kanal_;
    const std::function<bool(const Bayt&)> birakilsin_;
    mutable std::mutex m_;
    std::vector<Bayt> paketler_;
    std::optional<Saat::time_point> bitis_;
    std::string hata_;
    std::thread is_;
};

// --- The site blocker on the real channel ---------------------------------------------------

TEST_F(PaketKanaliAgAlani, BlockedHelloIsResetAndNeverReachesTheServerAllowedOneDoes) {
    AG_ALANINDA();
    std::vector<Fd> dinleyiciler;
    for (const bool v6 : aileler()) dinleyiciler.push_back(bagli(v6, SOCK_STREAM, 443));

    SiteEngelleyici e;
    ASSERT_NO_FATAL_FAILURE(baslat(e, {"engelli.example"}));

    const Bayt engelli = istemci_merhabasi("www.engelli.example");
    const Bayt izinli = istemci_merhabasi("izinli.example");
    int engellenen = 0;
    for (const bool v6 : aileler()) {
        const Fd& dinleyici = dinleyiciler[v6 ? 1 : 0];
        for (const std::size_t kesim : {std::size_t{0}, std::size_t{100}}) {
            SCOPED_TRACE(std::string(v6 ? "IPv6" : "IPv4") + (kesim ? ", two writes" : ", one write"));
            Fd istemci = baglan(v6, 443);
            Fd sunucu = kabul_et(dinleyici);
            ASSERT_GE(sunucu.fd, 0);
            if (kesim == 0) {
                yaz(istemci, engelli);
            } else {
                // Two segments, the server name in the second, as browsers send it.
                yaz(istemci, Bayt(engelli.begin(), engelli.begin() + static_cast<long>(kesim)));
                std::this_thread::sleep_for(20ms);
                yaz(istemci, Bayt(engelli.begin() + static_cast<long>(kesim), engelli.end()));
            }
            // The reset arrives at once, in the server's name (a block that
            // only dropped would leave the client waiting).
            ASSERT_TRUE(okunur_mu(istemci.fd, GENIS)) << "no reset came";
            std::uint8_t b;
            const ssize_t n = ::recv(istemci.fd, &b, 1, MSG_DONTWAIT);
            const int kod = errno;
            EXPECT_EQ(n, -1);
            EXPECT_EQ(kod, ECONNRESET) << std::strerror(kod);
            ++engellenen;
            // The server got the first part at most, never the whole hello.
            const Bayt gelen = oku(sunucu, kesim, GENIS);
            EXPECT_EQ(gelen, Bayt(engelli.begin(), engelli.begin() + static_cast<long>(kesim)));
        }
        {
            SCOPED_TRACE(std::string(v6 ? "IPv6" : "IPv4") + ", allowed name");
            Fd istemci = baglan(v6, 443);
            Fd sunucu = kabul_et(dinleyici);
            ASSERT_GE(sunucu.fd, 0);
            yaz(istemci, izinli);
            EXPECT_EQ(oku(sunucu, izinli.size(), GENIS), izinli);
            // The connection goes on both ways.
            yaz(sunucu, {'t', 'a', 'm', 'a', 'm'});
            EXPECT_EQ(oku(istemci, 5, GENIS), (Bayt{'t', 'a', 'm', 'a', 'm'}));
            const Bayt veri = {23, 3, 3, 0, 3, 1, 2, 3};
            yaz(istemci, veri);
            EXPECT_EQ(oku(sunucu, veri.size(), GENIS), veri);
        }
    }
    EXPECT_EQ(e.deneme(), 1);  // one attempt: the blocks came within seconds
    EXPECT_EQ(e.sayimlar(), (se::Sayimlar{{QStringLiteral("engelli.example"), 1}}));
    EXPECT_EQ(engellenen, 2 * static_cast<int>(aileler().size()));

    // The stop wakes the waiting receive at once: well inside the stop's
    // 3 s wait, which a receive left asleep would use up.
    const auto durdurma = Saat::now();
    e.durdur();
    EXPECT_LT(Saat::now() - durdurma, UYANMA_SINIRI);
    EXPECT_FALSE(e.calisiyor_mu());
    EXPECT_TRUE(e.hata().isEmpty()) << e.hata().toStdString();
    kural_kalmadi();
}

// --- Hello shapes a server accepts ------------------------------------------------------

// Lets this namespace's stack send data on a SYN and take it, with no
// cookie to fetch first: each Fast Open connection then carries its first
// write on the SYN itself.
void hizli_acilisi_ac() {
    QFile ayar(QStringLiteral("/proc/sys/net/ipv4/tcp_fastopen"));
    ASSERT_TRUE(ayar.open(QIODevice::WriteOnly)) << ayar.errorString().toStdString();
    ASSERT_EQ(ayar.write("3\n"), 2);
}

void cerezsiz_hizli_acilis(const Fd& f) {
    const int bir = 1;
    ASSERT_EQ(::setsockopt(f.fd, IPPROTO_TCP, TCP_FASTOPEN_NO_COOKIE, &bir, sizeof bir), 0) << std::strerror(errno);
}

// A connection whose first write goes out on the SYN (Fast Open). syn_ile
// tells whether the server took it from the SYN (false: the stack sent it
// after the handshake instead); hata is the error of the write, which a
// refused SYN makes ECONNREFUSED.
Fd hizli_baglan(bool v6, std::uint16_t port, const Bayt& ilk, bool& syn_ile, int& hata) {
    Fd f = soket(v6, SOCK_STREAM);
    const int bir = 1;
    ::setsockopt(f.fd, IPPROTO_TCP, TCP_NODELAY, &bir, sizeof bir);
    cerezsiz_hizli_acilis(f);
    const timeval tv{2, 0};
    ::setsockopt(f.fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    const Adres a = geri_donus(v6, port);
    const ssize_t n = ::sendto(f.fd, ilk.data(), ilk.size(), MSG_FASTOPEN | MSG_NOSIGNAL, a.sa(), a.boy);
    hata = n < 0 ? errno : 0;
    syn_ile = false;
    if (n < 0) return f;
    EXPECT_EQ(n, static_cast<ssize_t>(ilk.size()));
    tcp_info bilgi{};
    socklen_t boy = sizeof bilgi;
    // The handshake is over once the answer to the SYN came.
    bekle([&] {
        ::getsockopt(f.fd, IPPROTO_TCP, TCP_INFO, &bilgi, &boy);
        return bilgi.tcpi_state != TCP_SYN_SENT;
    }, GENIS);
    syn_ile = (bilgi.tcpi_options & TCPI_OPT_SYN_DATA) != 0;
    return f;
}

struct MerhabaBicimi {
    const char* ad;
    Bayt gonderilen;                   // everything the client sends
    std::vector<std::size_t> yazimlar;  // the lengths of the first writes; the rest is the last one
    bool hizli_acilis = false;          // the first write goes out on the SYN
};

std::vector<MerhabaBicimi> merhaba_bicimleri() {
    const Bayt merhaba = istemci_merhabasi("www.engelli.example");
    // Longer than one record holds, with the name in its last part.
    const Bayt buyuk_17 = vesk::test::istemci_merhabasi("www.engelli.example", 17 * 1024, true);
    const Bayt buyuk_40 = vesk::test::istemci_merhabasi("www.engelli.example", 40 * 1024, true);
    using vesk::test::kayitlara_bol;
    // Fast Open at the size a browser's hello has today, with as much on
    // the SYN as one segment of a 1500-byte link carries.
    const Bayt tarayici = vesk::test::istemci_merhabasi("www.engelli.example", 1450);
    return {
        {"a first segment of one byte", merhaba, {1}},
        {"a first segment of five bytes", merhaba, {5}},
        {"10 bytes of the hello in the first record", kayitlara_bol(merhaba, {10}), {}},
        {"40 bytes of the hello in the first record, sent on their own", kayitlara_bol(merhaba, {40}), {45}},
        {"100 bytes of the hello in the first record", kayitlara_bol(merhaba, {100}), {}},
        {"an empty record before the hello", kayitlara_bol(merhaba, {0}), {}},
        {"a 17 KB hello in two records", kayitlara_bol(buyuk_17, {}), {}},
        {"a 40 KB hello in three records, sent in parts", kayitlara_bol(buyuk_40, {}), {1400, 20000}},
        {"Fast Open with part of the hello on the SYN", tarayici, {1420}, true},
        {"Fast Open with the whole hello on the SYN", merhaba, {merhaba.size()}, true},
    };
}

TEST_F(PaketKanaliAgAlani, EveryShapeOfABlockedHelloIsCut) {
    AG_ALANINDA();
    ASSERT_NO_FATAL_FAILURE(hizli_acilisi_ac());
    std::vector<Fd> dinleyiciler;
    for (const bool v6 : aileler()) {
        dinleyiciler.push_back(bagli(v6, SOCK_STREAM, 443));
        const int kuyruk = 16;
        ASSERT_EQ(::setsockopt(dinleyiciler.back().fd, IPPROTO_TCP, TCP_FASTOPEN, &kuyruk, sizeof kuyruk), 0);
        ASSERT_NO_FATAL_FAILURE(cerezsiz_hizli_acilis(dinleyiciler.back()));
    }
    SiteEngelleyici e;
    ASSERT_NO_FATAL_FAILURE(baslat(e, {"engelli.example"}));
    for (const bool v6 : aileler()) {
        for (const MerhabaBicimi& b : merhaba_bicimleri()) {
            SCOPED_TRACE(std::string(v6 ? "IPv6, " : "IPv4, ") + b.ad);
            const Fd& dinleyici = dinleyiciler[v6 ? 1 : 0];
            std::vector<Bayt> yazimlar;
            std::size_t bas = 0;
            for (const std::size_t n : b.yazimlar) {
                yazimlar.emplace_back(b.gonderilen.begin() + static_cast<long>(bas),
                                      b.gonderilen.begin() + static_cast<long>(bas + n));
                bas += n;
            }
            if (bas < b.gonderilen.size()) yazimlar.emplace_back(b.gonderilen.begin() + static_cast<long>(bas), b.gonderilen.end());

            Fd istemci;
            std::size_t i = 0;
            if (b.hizli_acilis) {
                bool syn_ile = false;
                int hata = 0;
                istemci = hizli_baglan(v6, 443, yazimlar[i++], syn_ile, hata);
                if (hata == ECONNREFUSED) {
                    // The SYN itself was cut: the server saw nothing.
                    EXPECT_FALSE(okunur_mu(dinleyici.fd, 300ms)) << "the SYN reached the server";
                    continue;
                }
                ASSERT_EQ(hata, 0) << std::strerror(hata);
                if (i < yazimlar.size()) {
                    ASSERT_TRUE(syn_ile) << "the first write did not go out on the SYN";
                }
            } else {
                istemci = baglan(v6, 443);
            }
            Fd sunucu = kabul_et(dinleyici);
            ASSERT_GE(sunucu.fd, 0);
            for (; i < yazimlar.size(); ++i) {
                // Each write its own segment: the one before has left.
                if (i > 0) std::this_thread::sleep_for(20ms);
                if (::send(istemci.fd, yazimlar[i].data(), yazimlar[i].size(), MSG_NOSIGNAL) < 0) break;
            }
            // The client is told at once, and the server never gets the
            // whole hello: whichever comes first ends the wait.
            Bayt gelen;
            const auto son = Saat::now() + GENIS;
            while (Saat::now() < son && gelen.size() < b.gonderilen.size()) {
                pollfd p[2] = {{istemci.fd, POLLIN, 0}, {sunucu.fd, POLLIN, 0}};
                if (::poll(p, 2, 50) < 0 || p[0].revents != 0) break;
                std::uint8_t tampon[65536];
                const ssize_t n = ::recv(sunucu.fd, tampon, sizeof tampon, MSG_DONTWAIT);
                if (n > 0) gelen.insert(gelen.end(), tampon, tampon + n);
            }
            EXPECT_TRUE(std::equal(gelen.begin(), gelen.end(), b.gonderilen.begin()));
            if (gelen.size() >= b.gonderilen.size()) {
                ADD_FAILURE() << "the whole hello reached the server";
                continue;
            }
            EXPECT_TRUE(sifirlandi_mi(istemci)) << "no reset came";
        }
    }
    EXPECT_EQ(e.deneme(), 1);  // one site, tried again and again within seconds
    e.durdur();
    kural_kalmadi();
}

TEST_F(PaketKanaliAgAlani, HttpsRecordQueriesAndQuicAreDroppedOtherQueriesPass) {
    AG_ALANINDA();
    SiteEngelleyici e;
    ASSERT_NO_FATAL_FAILURE(baslat(e, {"engelli.example"}));
    for (const bool v6 : aileler()) {
        SCOPED_TRACE(v6 ? "IPv6" : "IPv4");
        Fd dns = bagli(v6, SOCK_DGRAM, 53);
        Fd quic = bagli(v6, SOCK_DGRAM, 443);
        gonder_udp(v6, 53, dns_sorgusu(se::DNS_HTTPS));
        gonder_udp(v6, 443, {0xC0, 0, 0, 0, 1, 8, 1, 2, 3, 4, 5, 6, 7, 8});
        gonder_udp(v6, 53, dns_sorgusu(1));
        // The channel keeps the order: once the last datagram is through,
        // the two before it have been judged.
        EXPECT_EQ(datagramlar(dns, GENIS), std::vector<Bayt>{dns_sorgusu(1)});
        EXPECT_TRUE(datagramlar(quic, 100ms).empty());
    }
    e.durdur();
    EXPECT_TRUE(e.hata().isEmpty()) << e.hata().toStdString();
    kural_kalmadi();

    // Afterwards nothing is held back any more.
    for (const bool v6 : aileler()) {
        Fd dns = bagli(v6, SOCK_DGRAM, 53);
        gonder_udp(v6, 53, dns_sorgusu(se::DNS_HTTPS));
        EXPECT_EQ(datagramlar(dns, GENIS), std::vector<Bayt>{dns_sorgusu(se::DNS_HTTPS)});
    }
}

TEST_F(PaketKanaliAgAlani, AfterACrashTrafficFlowsAndTheNextStartClearsWhatWasLeft) {
    AG_ALANINDA();
    // A run that dies without closing: a child opens the channel and is
    // killed.
    int boru[2];
    ASSERT_EQ(::pipe2(boru, O_CLOEXEC), 0);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(boru[0]);
        char sonuc = 'H';
        try {
            static auto kanal = vesk::platform::paket_kanali_ac(QString::fromLatin1(se::FILTRE));
            sonuc = 'A';
        } catch (...) {
        }
        if (::write(boru[1], &sonuc, 1) < 0) {
        }
        for (;;) ::pause();
    }
    ::close(boru[1]);
    char sonuc = 0;
    const bool okundu = okunur_mu(boru[0], 10s) && ::read(boru[0], &sonuc, 1) == 1;
    ::close(boru[0]);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ASSERT_TRUE(okundu && sonuc == 'A') << "the child could not open the channel";

    // Its rules are still there, but with nobody at the queue every packet
    // passes.
    ASSERT_EQ(say(kurallar(), KANCA), v6_ ? 2 : 1) << kurallar().toStdString();
    for (const bool v6 : aileler()) {
        SCOPED_TRACE(v6 ? "IPv6" : "IPv4");
        Fd dns = bagli(v6, SOCK_DGRAM, 53);
        gonder_udp(v6, 53, dns_sorgusu(se::DNS_HTTPS));
        EXPECT_EQ(datagramlar(dns, GENIS), std::vector<Bayt>{dns_sorgusu(se::DNS_HTTPS)});
        Fd dinleyici = bagli(v6, SOCK_STREAM, 443);
        Fd istemci = baglan(v6, 443);
        Fd sunucu = kabul_et(dinleyici);
        const Bayt merhaba = istemci_merhabasi("www.engelli.example");
        yaz(istemci, merhaba);
        EXPECT_EQ(oku(sunucu, merhaba.size(), GENIS), merhaba);
    }
    // More left-overs of the kind a crash can leave: a second hook.
    ASSERT_EQ(zincirlerimiz().size(), 1);
    const QString olu = zincirlerimiz().value(0);
    for (const QString& arac : aileler().size() == 2 ? QStringList{IPTABLES, IP6TABLES} : QStringList{IPTABLES}) {
        kural(arac, {"-t", "mangle", "-A", "OUTPUT", "-j", olu});
    }

    SiteEngelleyici e;
    ASSERT_NO_FATAL_FAILURE(baslat(e, {"engelli.example"}));
    const QString k = kurallar();
    EXPECT_EQ(say(k, KANCA), v6_ ? 2 : 1) << k.toStdString();
    // One run's rules only.
    EXPECT_EQ(say(k, QStringLiteral("NFQUEUE")), KUYRUK_KURALLARI * static_cast<int>(aileler().size()))
        << "the rules of the crashed run are still there:\n"
        << k.toStdString();
    for (const bool v6 : aileler()) {
        Fd dns = bagli(v6, SOCK_DGRAM, 53);
        gonder_udp(v6, 53, dns_sorgusu(se::DNS_HTTPS));
        gonder_udp(v6, 53, dns_sorgusu(28));
        EXPECT_EQ(datagramlar(dns, GENIS), std::vector<Bayt>{dns_sorgusu(28)});
    }
    e.durdur();
    kural_kalmadi();
}

TEST_F(PaketKanaliAgAlani, AStartThatFailsHalfWayLeavesNoRuleOfItsOwn) {
    AG_ALANINDA();
    if (!v6_) ICERIDE_ATLA("the namespace has no IPv6, whose rules this test makes fail");
    // A chain of that name that another rule refers to cannot be removed, so
    // the second family's chain cannot be made after the first one's was.
    kural(IP6TABLES, {"-t", "mangle", "-N", ILK_ZINCIR});
    kural(IP6TABLES, {"-t", "mangle", "-A", "INPUT", "-j", ILK_ZINCIR});

    SiteEngelleyici e;
    e.baslat({"engelli.example"});
    ASSERT_TRUE(bekle([&] { return !e.calisiyor_mu(); }, 10s));
    const QString onek = vesk::ceviri::D(QStringLiteral("site_engelleyici.kural_hatasi"), {{QStringLiteral("hata"), QString()}});
    EXPECT_TRUE(e.hata().startsWith(onek) && e.hata().size() > onek.size()) << e.hata().toStdString();

    const QString v4 = arac_ciktisi(IPTABLES_SAVE);
    EXPECT_EQ(say(v4, QLatin1StringView(ZINCIR)), 0) << v4.toStdString();
    EXPECT_EQ(say(v4, QStringLiteral("NFQUEUE")), 0) << v4.toStdString();
    const QString v6 = arac_ciktisi(IP6TABLES_SAVE);
    EXPECT_EQ(say(v6, QStringLiteral("-A INPUT -j VARNOQUILL")), 1) << v6.toStdString();
    EXPECT_EQ(say(v6, QStringLiteral("-A OUTPUT")), 0) << v6.toStdString();
    EXPECT_EQ(say(v6, QStringLiteral("NFQUEUE")), 0) << v6.toStdString();

    // Nothing is diverted.
    Fd dns = bagli(false, SOCK_DGRAM, 53);
    gonder_udp(false, 53, dns_sorgusu(se::DNS_HTTPS));
    EXPECT_EQ(datagramlar(dns, GENIS), std::vector<Bayt>{dns_sorgusu(se::DNS_HTTPS)});
}

// --- Decided connections and the queue ----------------------------------------------------

// Application data of a running connection.
Bayt uygulama_verisi(std::size_t n = 200) {
    Bayt b = {23, 3, 3};
    ekle16(b, static_cast<std::uint32_t>(n));
    b.insert(b.end(), n, 0x5A);
    return b;
}

TEST_F(PaketKanaliAgAlani, AnAllowedConnectionLeavesTheQueueABlockedOneNever) {
    AG_ALANINDA();
    SiteEngelleyici e;
    ASSERT_NO_FATAL_FAILURE(baslat(e, {"engelli.example"}));
    for (const bool v6 : aileler()) {
        SCOPED_TRACE(v6 ? "IPv6" : "IPv4");
        Fd dinleyici = bagli(v6, SOCK_STREAM, 443);

        // Allowed: its hello is judged; once the server has answered and
        // the client goes on, its data flows past the queue.
        Fd istemci = baglan(v6, 443);
        Fd sunucu = kabul_et(dinleyici);
        ASSERT_TRUE(ulasti_mi(istemci, sunucu, istemci_merhabasi("izinli.example")));
        ASSERT_TRUE(ulasti_mi(sunucu, istemci, uygulama_verisi())) << "the server's answer";
        ASSERT_TRUE(ulasti_mi(istemci, sunucu, uygulama_verisi())) << "the client's first record after it";
        const long once = kuyruga_alinan_tcp(v6);
        for (int i = 0; i < 50; ++i) ASSERT_TRUE(ulasti_mi(istemci, sunucu, uygulama_verisi())) << i;
        EXPECT_EQ(kuyruga_alinan_tcp(v6), once) << "data of an allowed connection still went through the queue";

        // Blocked during a break: it works while the break lasts, and every
        // packet is still judged, so once the break is over it is cut.
        e.mola_ayarla(true);
        Fd engelli = baglan(v6, 443);
        Fd engelli_sunucu = kabul_et(dinleyici);
        ASSERT_TRUE(ulasti_mi(engelli, engelli_sunucu, istemci_merhabasi("www.engelli.example")));
        const long molada = kuyruga_alinan_tcp(v6);
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(ulasti_mi(engelli, engelli_sunucu, uygulama_verisi())) << i;
        EXPECT_GE(kuyruga_alinan_tcp(v6), molada + 5);
        e.mola_ayarla(false);
        EXPECT_FALSE(ulasti_mi(engelli, engelli_sunucu, uygulama_verisi(), 500ms)) << "reached the server after the break";
        EXPECT_GT(kuyruga_alinan_tcp(v6), molada + 5);
        // The allowed one is untouched by all this.
        EXPECT_TRUE(ulasti_mi(istemci, sunucu, uygulama_verisi()));
    }
    EXPECT_EQ(e.deneme(), 0);  // a break counts nothing, and a drop after it neither
    e.durdur();
    EXPECT_TRUE(e.hata().isEmpty()) << e.hata().toStdString();
    kural_kalmadi();
    EXPECT_EQ(kalan_isaretler(), 0) << "the run's marks outlived it";
}

// How a let-go connection ends before a new one takes its four values. Only
// the first leaves connection tracking an end it takes for the close of the
// whole connection; after the others the tracker keeps the old entry for the
// new connection.
enum class Bitis {
    IstemciSifirladi,
    SunucuSifirladi,
    // Its resets never get past the raw table: the tracker still takes it
    // for established when the new connection's handshake comes.
    GorulmedenOldu,
};

// The raw table's rules that keep every FIN and reset of this family from
// leaving, and so from the tracker's sight.
void son_paketlerini_dusur(bool v6, bool ekle) {
    for (const char* bayrak : {"FIN", "RST"}) {
        kural(v6 ? IP6TABLES : IPTABLES,
              {QStringLiteral("-t"), QStringLiteral("raw"), ekle ? QStringLiteral("-A") : QStringLiteral("-D"), QStringLiteral("OUTPUT"),
               QStringLiteral("-p"), QStringLiteral("tcp"), QStringLiteral("--tcp-flags"), QString::fromLatin1(bayrak),
               QString::fromLatin1(bayrak), QStringLiteral("-j"), QStringLiteral("DROP")});
    }
}

TEST_F(PaketKanaliAgAlani, ANewConnectionOnTheSameFourValuesIsJudgedAfreshHoweverTheOldOneEnded) {
    AG_ALANINDA();
    SiteEngelleyici e;
    ASSERT_NO_FATAL_FAILURE(baslat(e, {"engelli.example"}));
    const std::pair<Bitis, const char*> bitisler[] = {
        {Bitis::IstemciSifirladi, "the client reset it"},
        {Bitis::SunucuSifirladi, "the server reset it"},
        {Bitis::GorulmedenOldu, "it ended unseen"},
    };
    for (const bool v6 : aileler()) {
        for (const auto& [bitis, ad] : bitisler) {
            SCOPED_TRACE(std::string(v6 ? "IPv6, " : "IPv4, ") + ad);
            Fd dinleyici = bagli(v6, SOCK_STREAM, 443);
            Fd izinli = baglan(v6, 443);
            const std::uint16_t port = yerel_port(izinli);
            {
                Fd sunucu = kabul_et(dinleyici);
                ASSERT_TRUE(ulasti_mi(izinli, sunucu, istemci_merhabasi("izinli.example")));
                ASSERT_TRUE(ulasti_mi(izinli, sunucu, uygulama_verisi()));
                switch (bitis) {
                    case Bitis::IstemciSifirladi:
                        sifirla_ve_kapat(izinli);
                        break;
                    case Bitis::SunucuSifirladi:
                        sifirla_ve_kapat(sunucu);
                        ASSERT_TRUE(sifirlandi_mi(izinli));
                        izinli = Fd();
                        break;
                    case Bitis::GorulmedenOldu:
                        ASSERT_NO_FATAL_FAILURE(son_paketlerini_dusur(v6, true));
                        sifirla_ve_kapat(sunucu);
                        sifirla_ve_kapat(izinli);
                        ASSERT_NO_FATAL_FAILURE(son_paketlerini_dusur(v6, false));
                        break;
                }
            }
            Fd yeni = porttan_baglan(v6, port, 443);
            Fd sunucu = kabul_et(dinleyici);
            yaz(yeni, istemci_merhabasi("www.engelli.example"));
            EXPECT_TRUE(sifirlandi_mi(yeni)) << "the new connection went past the judgement";
            EXPECT_TRUE(oku(sunucu, 1, 300ms).empty());
        }
    }
    // One site, tried again within the counting interval: one attempt.
    EXPECT_EQ(e.deneme(), 1);
    e.durdur();
    kural_kalmadi();
}

TEST_F(PaketKanaliAgAlani, ConnectionsOpenAtTheStartAreResetOnceEvenIfAnEarlierRunLetThemGo) {
    AG_ALANINDA();
    SiteEngelleyici e;
    ASSERT_NO_FATAL_FAILURE(baslat(e, {"engelli.example"}));
    std::vector<Fd> dinleyiciler, istemciler, sunucular;
    for (const bool v6 : aileler()) {
        dinleyiciler.push_back(bagli(v6, SOCK_STREAM, 443));
        istemciler.push_back(baglan(v6, 443));
        sunucular.push_back(kabul_et(dinleyiciler.back()));
        ASSERT_TRUE(ulasti_mi(istemciler.back(), sunucular.back(), istemci_merhabasi("izinli.example")));
        ASSERT_TRUE(ulasti_mi(istemciler.back(), sunucular.back(), uygulama_verisi()));
    }
    // The next session: the connections are open at its start.
    e.durdur();
    ASSERT_NO_FATAL_FAILURE(baslat(e, {"engelli.example"}));
    for (std::size_t i = 0; i < istemciler.size(); ++i) {
        SCOPED_TRACE(i == 0 ? "IPv4" : "IPv6");
        yaz(istemciler[i], uygulama_verisi());
        EXPECT_TRUE(sifirlandi_mi(istemciler[i]));
        EXPECT_TRUE(oku(sunucular[i], 1, 300ms).empty());
    }
    e.durdur();
    kural_kalmadi();
}

// Not run on its own: the blocker of a process that the next test kills.
// It starts blocking, says so on the descriptor it was given, and waits.
// Runs one disabled test of this binary in a child process, with ortam_ek
// added to the environment; kapatilacak: the parent's ends of pipes, which
// the child closes. The child's pid, or -1.
pid_t kendini_calistir(const std::string& ortam_ek, const std::string& test, std::initializer_list<int> kapatilacak) {
    std::vector<std::string> ortam_metni;
    for (char** o = environ; *o != nullptr; ++o) ortam_metni.emplace_back(*o);
    ortam_metni.push_back(ortam_ek);
    std::vector<char*> ortam;
    for (auto& o : ortam_metni) ortam.push_back(o.data());
    ortam.push_back(nullptr);
    std::vector<std::string> arguman_metni = {vesk::test::calisan_dosya(), "--gtest_filter=" + test,
                                              "--gtest_also_run_disabled_tests"};
    std::vector<char*> arguman;
    for (auto& a : arguman_metni) arguman.push_back(a.data());
    arguman.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const int fd : kapatilacak) ::close(fd);
        ::execve(arguman[0], arguman.data(), ortam.data());
        ::_exit(127);
    }
    return pid;
}

constexpr char COKEN_ENGELLEYICI[] = "VESK_TEST_COKEN_ENGELLEYICI";

TEST_F(PaketKanaliAgAlani, DISABLED_BlockerThatIsKilled) {
    const char* fd = std::getenv(COKEN_ENGELLEYICI);
    if (fd == nullptr || !iceride_mi()) GTEST_SKIP() << "only as the helper of the test after a kill";
    SiteEngelleyici e;
    ASSERT_NO_FATAL_FAILURE(baslat(e, {"engelli.example"}));
    const char hazir = 'A';
    ASSERT_EQ(::write(std::atoi(fd), &hazir, 1), 1);
    for (;;) ::pause();
}

TEST_F(PaketKanaliAgAlani, AfterAKillTrafficFlowsAndTheNextStartJudgesItsConnectionsAfresh) {
    AG_ALANINDA();
    // A blocker in a process of its own, as the program would be.
    int boru[2];
    ASSERT_EQ(::pipe(boru), 0);
    const pid_t pid = kendini_calistir(std::string(COKEN_ENGELLEYICI) + "=" + std::to_string(boru[1]),
                                       "PaketKanaliAgAlani.DISABLED_BlockerThatIsKilled", {boru[0]});
    ASSERT_GE(pid, 0);
    ::close(boru[1]);
    char hazir = 0;
    const bool basladi = okunur_mu(boru[0], 20s) && ::read(boru[0], &hazir, 1) == 1 && hazir == 'A';
    ::close(boru[0]);
    struct Oldur {
        pid_t pid;
        ~Oldur() {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } oldur{pid};
    ASSERT_TRUE(basladi) << "the blocker's process did not start";

    // Connections it let go, and one it judges packet by packet (its first
    // data is no hello).
    std::vector<Fd> dinleyiciler, izinliler, izinli_sunucular, digerleri, diger_sunucular;
    for (const bool v6 : aileler()) {
        dinleyiciler.push_back(bagli(v6, SOCK_STREAM, 443));
        izinliler.push_back(baglan(v6, 443));
        izinli_sunucular.push_back(kabul_et(dinleyiciler.back()));
        ASSERT_TRUE(ulasti_mi(izinliler.back(), izinli_sunucular.back(), istemci_merhabasi("izinli.example")));
        ASSERT_TRUE(ulasti_mi(izinliler.back(), izinli_sunucular.back(), uygulama_verisi()));
        digerleri.push_back(baglan(v6, 443));
        diger_sunucular.push_back(kabul_et(dinleyiciler.back()));
        ASSERT_TRUE(ulasti_mi(digerleri.back(), diger_sunucular.back(), uygulama_verisi()));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    oldur.pid = 0;

    // Nobody at the queue: everything flows.
    for (std::size_t i = 0; i < izinliler.size(); ++i) {
        EXPECT_TRUE(ulasti_mi(izinliler[i], izinli_sunucular[i], uygulama_verisi()));
        EXPECT_TRUE(ulasti_mi(digerleri[i], diger_sunucular[i], uygulama_verisi()));
    }

    // The next start: only its own rules, no mark of the dead run, and the
    // connections open at its start are reset once, the ones the dead run
    // let go among them. A second hook, as a crash can leave, tells the
    // dead run's rules from the new ones: once one hook is left, the new
    // run's rules are in place.
    ASSERT_EQ(zincirlerimiz().size(), 1);
    const QString olu = zincirlerimiz().value(0);
    for (const QString& arac : aileler().size() == 2 ? QStringList{IPTABLES, IP6TABLES} : QStringList{IPTABLES}) {
        kural(arac, {"-t", "mangle", "-A", "OUTPUT", "-j", olu});
    }
    SiteEngelleyici e;
    ASSERT_NO_FATAL_FAILURE(baslat(e, {"engelli.example"}));
    const QString k = kurallar();
    EXPECT_EQ(say(k, KANCA), static_cast<int>(aileler().size())) << k.toStdString();
    EXPECT_EQ(say(k, QStringLiteral("NFQUEUE")), KUYRUK_KURALLARI * static_cast<int>(aileler().size())) << k.toStdString();
    EXPECT_EQ(kalan_isaretler(), 0) << "marks of the killed run are still there";
    for (std::size_t i = 0; i < izinliler.size(); ++i) {
        SCOPED_TRACE(i == 0 ? "IPv4" : "IPv6");
        yaz(izinliler[i], uygulama_verisi());
        EXPECT_TRUE(sifirlandi_mi(izinliler[i])) << "a connection the killed run let go skipped the judgement";
        yaz(digerleri[i], uygulama_verisi());
        EXPECT_TRUE(sifirlandi_mi(digerleri[i]));
    }
    e.durdur();
    kural_kalmadi();
}

// --- Floods and a reader that stops -------------------------------------------------------

// A judge over the channel, as simple as the blocker's verdict on a hello:
// every TCP segment whose payload holds the name is dropped, one whose
// payload holds serbest (when given) lets its connection go, everything
// else passes, until the channel fails.
class Yargic {
public:
    Yargic(PaketKanali& kanal, std::string ad, std::string serbest = {})
        : kanal_(kanal), ad_(std::move(ad)), serbest_(std::move(serbest)), is_([this] { calis(); }) {}
    ~Yargic() {
        if (is_.joinable()) is_.join();
    }
    void bekle() {
        if (is_.joinable()) is_.join();
    }
    long dusurulen() const { return dusurulen_.load(); }
    long dns() const { return dns_.load(); }

private:
    void calis() {
        try {
            for (;;) {
                const Paket p = kanal_.al();
                const auto b = se::basligi_oku(p.veri);
                if (b && b->udp && b->udp->hedef_port == 53) ++dns_;
                const auto tutar = [&](const std::string& aranan) {
                    return b && b->tcp && b->yuk_uzunlugu > 0 && !aranan.empty() &&
                           std::search(p.veri.begin() + static_cast<long>(b->yuk_ofseti), p.veri.end(), aranan.begin(),
                                       aranan.end()) != p.veri.end();
                };
                if (tutar(ad_)) {
                    ++dusurulen_;
                    kanal_.dusur(p);
                } else if (tutar(serbest_)) {
                    kanal_.gecir_ve_birak(p);
                } else {
                    kanal_.gecir(p);
                }
            }
        } catch (const PaketKanaliHatasi&) {
        }
    }

    PaketKanali& kanal_;
    const std::string ad_;
    const std::string serbest_;
    std::atomic<long> dusurulen_{0};
    std::atomic<long> dns_{0};
    std::thread is_;
};

// DNS queries as fast as a few ordinary sockets can send them, from
// threads of their own, until it is stopped (and at most for 20 s).
class DnsSelli {
public:
    explicit DnsSelli(int is_sayisi, int soket_sayisi) {
        for (int i = 0; i < is_sayisi; ++i) {
            isler_.emplace_back([this, soket_sayisi] { gonder(soket_sayisi); });
        }
    }
    ~DnsSelli() { durdur(); }
    void durdur() {
        dur_.store(true);
        for (auto& is : isler_) {
            if (is.joinable()) is.join();
        }
    }
    long gonderilen() const { return gonderilen_.load(); }

private:
    void gonder(int soket_sayisi) {
        std::vector<Fd> soketler;
        for (int i = 0; i < soket_sayisi; ++i) soketler.push_back(soket(false, SOCK_DGRAM));
        const Adres a = geri_donus(false, 53);
        const Bayt sorgu = dns_sorgusu(1);
        const auto son = Saat::now() + 20s;
        long n = 0;
        while (!dur_.load() && Saat::now() < son) {
            for (const Fd& f : soketler) {
                if (::sendto(f.fd, sorgu.data(), sorgu.size(), MSG_DONTWAIT, a.sa(), a.boy) > 0) ++n;
            }
        }
        gonderilen_ += n;
    }

    std::atomic<bool> dur_{false};
    std::atomic<long> gonderilen_{0};
    std::vector<std::thread> isler_;
};

TEST_F(PaketKanaliAgAlani, AFloodOfDnsQueriesNeverPushesAHelloPastTheJudgement) {
    AG_ALANINDA();
    auto kanal = vesk::platform::paket_kanali_ac(QString::fromLatin1(se::FILTRE));
    Yargic yargic(*kanal, "engelli.example");
    // Where the flood goes: a socket that takes what fits, so that no
    // unreachable port answers each query.
    Fd dns = bagli(false, SOCK_DGRAM, 53);
    Fd dinleyici = bagli(false, SOCK_STREAM, 443);
    constexpr int MERHABALAR = 10;
    std::vector<Fd> istemciler, sunucular;
    for (int i = 0; i < MERHABALAR; ++i) {
        istemciler.push_back(baglan(false, 443));
        sunucular.push_back(kabul_et(dinleyici));
        ASSERT_GE(sunucular.back().fd, 0);
    }
    {
        DnsSelli sel(4, 4);
        // The flood is on once the channel has handed out a good part of it.
        ASSERT_TRUE(bekle([&] { return yargic.dns() > 10000; }, GENIS)) << "the flood did not reach the channel";
        const Bayt merhaba = istemci_merhabasi("www.engelli.example");
        for (const Fd& f : istemciler) yaz(f, merhaba);
        // Long enough for a few retransmissions of each hello.
        std::this_thread::sleep_for(2s);
        sel.durdur();
        std::printf("flood: %ld queries sent, %ld handed out\n", sel.gonderilen(), yargic.dns());
    }
    int ulasan = 0;
    for (const Fd& s : sunucular) {
        if (!oku(s, 1, 300ms).empty()) ++ulasan;
    }
    EXPECT_EQ(ulasan, 0) << ulasan << " of " << MERHABALAR << " blocked hellos reached the server during the flood";
    EXPECT_GE(yargic.dusurulen(), MERHABALAR) << "the hellos were not judged";
    kanal->kapat();
    yargic.bekle();
    kural_kalmadi();
}

// Sets the watchdog's wait for the test, and back afterwards.
namespace ayar = vesk::platform::paket_kanali_ayari;
struct BekciSuresi {
    explicit BekciSuresi(std::chrono::milliseconds sure) { ayar::bekci_suresi_ayarla(sure); }
    ~BekciSuresi() { ayar::bekci_suresi_ayarla(ayar::VARSAYILAN_BEKCI_SURESI); }
};

TEST_F(PaketKanaliAgAlani, AChannelNobodyReadsLetsTrafficPassAfterAWhileAndJudgesAgainOnceReadingResumes) {
    AG_ALANINDA();
    BekciSuresi bekci(300ms);
    auto kanal = vesk::platform::paket_kanali_ac(QString::fromLatin1(se::FILTRE));
    // Nobody takes packets: the connection's first packet waits in the
    // queue until the watchdog lets the queues go; what the client sends
    // again after that gets through.
    Fd dinleyici = bagli(false, SOCK_STREAM, 443);
    Fd istemci = soket(false, SOCK_STREAM);
    const timeval tv{10, 0};
    ::setsockopt(istemci.fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    const int bir = 1;
    ::setsockopt(istemci.fd, IPPROTO_TCP, TCP_NODELAY, &bir, sizeof bir);
    const Adres a = geri_donus(false, 443);
    ASSERT_EQ(::connect(istemci.fd, a.sa(), a.boy), 0) << std::strerror(errno);
    Fd sunucu = kabul_et(dinleyici);
    ASSERT_GE(sunucu.fd, 0);
    const Bayt merhaba = istemci_merhabasi("www.engelli.example");
    yaz(istemci, merhaba);
    EXPECT_EQ(oku(sunucu, merhaba.size(), 10s), merhaba) << "the hello did not get past a queue nobody reads";
    Fd dns = bagli(false, SOCK_DGRAM, 53);
    gonder_udp(false, 53, dns_sorgusu(1));
    EXPECT_EQ(datagramlar(dns, GENIS), std::vector<Bayt>{dns_sorgusu(1)});

    // Reading resumes: packets are handed out again.
    Alici alici(*kanal);
    const Bayt isaretli = {'y', 'e', 'n', 'i', 'd', 'e', 'n'};
    ASSERT_TRUE(bekle(
        [&] {
            gonder_udp(false, 443, isaretli);
            const auto paketler = alici.paketler();
            return std::any_of(paketler.begin(), paketler.end(), [&](const Bayt& p) {
                return p.size() >= isaretli.size() &&
                       std::equal(isaretli.begin(), isaretli.end(), p.end() - static_cast<long>(isaretli.size()));
            });
        },
        GENIS))
        << "nothing was handed out once reading resumed";
    alici.kapat_baslangici = Saat::now();
    kanal->kapat();
    ASSERT_TRUE(alici.bitmesini_bekle().has_value());
    kural_kalmadi();
}

// --- Copies of the program side by side ----------------------------------------------------

// Not run on its own: one copy of the program for the next test, in a
// process of its own. It opens a channel and judges on it with its own name
// and let-go word (see Yargic), says so on the descriptor it was given,
// and closes the channel once its command descriptor closes.
constexpr char KOPYA[] = "VESK_TEST_KOPYA";

TEST_F(PaketKanaliAgAlani, DISABLED_ACopyOfTheProgram) {
    const char* ayar = std::getenv(KOPYA);
    if (ayar == nullptr || !iceride_mi()) GTEST_SKIP() << "only as a helper of the test of copies side by side";
    const QStringList parca = QString::fromUtf8(ayar).split(u':');
    ASSERT_EQ(parca.size(), 4);
    auto kanal = vesk::platform::paket_kanali_ac(QString::fromLatin1(se::FILTRE));
    Yargic yargic(*kanal, parca[2].toStdString(), parca[3].toStdString());
    const char hazir = 'A';
    ASSERT_EQ(::write(parca[0].toInt(), &hazir, 1), 1);
    char c = 0;
    while (::read(parca[1].toInt(), &c, 1) > 0) {
    }
    kanal->kapat();
    yargic.bekle();
}

// A copy of the program run by the test: it blocks hellos that name ad,
// and lets go connections whose data holds serbest.
class Kopya {
public:
    Kopya(const std::string& ad, const std::string& serbest) {
        int hazir[2], komut[2];
        if (::pipe(hazir) != 0 || ::pipe(komut) != 0) return;
        pid_ = kendini_calistir(std::string(KOPYA) + "=" + std::to_string(hazir[1]) + ":" +
                                    std::to_string(komut[0]) + ":" + ad + ":" + serbest,
                                "PaketKanaliAgAlani.DISABLED_ACopyOfTheProgram", {hazir[0], komut[1]});
        ::close(hazir[1]);
        ::close(komut[0]);
        komut_ = komut[1];
        char c = 0;
        hazir_ = okunur_mu(hazir[0], 20s) && ::read(hazir[0], &c, 1) == 1 && c == 'A';
        ::close(hazir[0]);
    }
    ~Kopya() { oldur(); }
    bool hazir() const { return hazir_; }
    // Closes its channel and lets it end.
    void kapat() {
        if (komut_ >= 0) ::close(std::exchange(komut_, -1));
        bekle();
    }
    void oldur() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
        kapat();
    }

private:
    void bekle() {
        if (pid_ > 0) ::waitpid(std::exchange(pid_, 0), nullptr, 0);
    }
    pid_t pid_ = 0;
    int komut_ = -1;
    bool hazir_ = false;
};

// Whether b, sent on a new connection to the listener on port 443, reaches
// the server within sure.
bool ulasir_mi(const Fd& dinleyici, const Bayt& b, std::chrono::milliseconds sure) {
    Fd istemci = baglan(false, 443);
    Fd sunucu = kabul_et(dinleyici);
    if (sunucu.fd < 0) return false;
    return ulasti_mi(istemci, sunucu, b, sure);
}

// The rules of one chain and its hook, as a comparable text.
QString zincir_kurallari(const QString& zincir) {
    QStringList satirlar;
    for (const QString& satir : vesk::test::bizim_kurallarimiz().split(u'\n')) {
        if (satir.contains(zincir)) satirlar << satir;
    }
    return satirlar.join(u'\n');
}

TEST_F(PaketKanaliAgAlani, CopiesOfTheProgramNeverChangeEachOthersBlocking) {
    AG_ALANINDA();
    Fd dinleyici = bagli(false, SOCK_STREAM, 443);
    const Bayt bir = istemci_merhabasi("www.bir.example");
    const Bayt iki = istemci_merhabasi("www.iki.example");
    const Bayt izinli = istemci_merhabasi("izinli.example");
    const auto kesilir = [&](const Bayt& b) { return !ulasir_mi(dinleyici, b, 500ms); };
    const auto gecer = [&](const Bayt& b) { return ulasir_mi(dinleyici, b, GENIS); };

    auto birinci = std::make_unique<Kopya>("bir.example", "serbest-bir");
    ASSERT_TRUE(birinci->hazir());
    ASSERT_EQ(zincirlerimiz().size(), 1u);
    const QString birinci_zincir = zincirlerimiz().value(0);
    const QString birinci_kurallar = zincir_kurallari(birinci_zincir);
    ASSERT_FALSE(birinci_kurallar.isEmpty());

    // The second copy starts: the first one's rules stay as they were, and
    // each blocks its own name.
    auto ikinci = std::make_unique<Kopya>("iki.example", "serbest-iki");
    ASSERT_TRUE(ikinci->hazir());
    ASSERT_EQ(zincirlerimiz().size(), 2u) << kurallar().toStdString();
    EXPECT_EQ(zincir_kurallari(birinci_zincir), birinci_kurallar) << "the second copy changed the first one's rules";
    EXPECT_TRUE(kesilir(bir));
    EXPECT_TRUE(kesilir(iki));
    EXPECT_TRUE(gecer(izinli));
    {
        // A connection the second copy lets go is still judged by the first.
        Fd istemci = baglan(false, 443);
        Fd sunucu = kabul_et(dinleyici);
        ASSERT_TRUE(ulasti_mi(istemci, sunucu, {'s', 'e', 'r', 'b', 'e', 's', 't', '-', 'i', 'k', 'i'}));
        EXPECT_FALSE(ulasti_mi(istemci, sunucu, bir, 500ms)) << "the second copy's decision let the first copy's name pass";
    }

    // The second copy closes: the first one blocks on, its rules untouched.
    ikinci->kapat();
    EXPECT_EQ(zincir_kurallari(birinci_zincir), birinci_kurallar) << "the second copy's close changed the first one's rules";
    EXPECT_TRUE(kesilir(bir));
    EXPECT_TRUE(gecer(iki));

    // A connection the first copy lets go stays let go when the second
    // starts again: its start clears only its own marks.
    Fd birakilan = baglan(false, 443);
    Fd birakilan_sunucu = kabul_et(dinleyici);
    ASSERT_TRUE(ulasti_mi(birakilan, birakilan_sunucu, {'s', 'e', 'r', 'b', 'e', 's', 't', '-', 'b', 'i', 'r'}));
    ASSERT_TRUE(ulasti_mi(birakilan, birakilan_sunucu, uygulama_verisi()));
    ikinci = std::make_unique<Kopya>("iki.example", "serbest-iki");
    ASSERT_TRUE(ikinci->hazir());
    EXPECT_TRUE(ulasti_mi(birakilan, birakilan_sunucu, bir)) << "the second copy's start undid the first one's decision";

    // The second copy is killed: the first one blocks on at once.
    ikinci->oldur();
    EXPECT_TRUE(kesilir(bir));
    EXPECT_TRUE(gecer(iki));

    // A start-up clean-up in a third process removes the dead copy's rules
    // only.
    ASSERT_EQ(zincirlerimiz().size(), 2u) << kurallar().toStdString();
    vesk::platform::paket_kanali_kalintilarini_kaldir();
    EXPECT_EQ(zincirlerimiz(), QStringList{birinci_zincir}) << kurallar().toStdString();
    EXPECT_EQ(zincir_kurallari(birinci_zincir), birinci_kurallar);
    EXPECT_TRUE(kesilir(bir));

    // The first copy is killed while a second one runs: the second one
    // takes the dead copy's rules away, which would let everything pass
    // before its own, and blocks on.
    ikinci = std::make_unique<Kopya>("iki.example", "serbest-iki");
    ASSERT_TRUE(ikinci->hazir());
    birinci->oldur();
    EXPECT_TRUE(bekle([&] { return !zincirlerimiz().contains(birinci_zincir); }, GENIS)) << kurallar().toStdString();
    EXPECT_TRUE(kesilir(iki));
    EXPECT_TRUE(gecer(bir));
    ikinci->kapat();
    kural_kalmadi();
}

// --- Packets as long as loopback makes them ---------------------------------------------------

// The loopback of the namespace with its usual MTU of 64 KiB, which lets one
// TCP segment fill an IP packet to the brim.
void loopback_mtu(int mtu) {
    Fd f(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    ifr.ifr_mtu = mtu;
    ASSERT_EQ(::ioctl(f.fd, SIOCSIFMTU, &ifr), 0) << std::strerror(errno);
}

// Buffers large enough that one write fills the first segment up to the
// MTU: the sender's usual one holds only 16 KiB at the start, and the
// receiver's opens a window of only half a 64 KiB segment. A listener's
// buffer passes to the connections it accepts.
void buyuk_tampon(const Fd& f) {
    const int boy = 4 << 20;
    ASSERT_EQ(::setsockopt(f.fd, SOL_SOCKET, SO_SNDBUFFORCE, &boy, sizeof boy), 0) << std::strerror(errno);
    ASSERT_EQ(::setsockopt(f.fd, SOL_SOCKET, SO_RCVBUFFORCE, &boy, sizeof boy), 0) << std::strerror(errno);
}

// A connection with large buffers, on which the server may speak first.
// Until a peer has sent a window of its own (scaled), a sender keeps its
// segments to half of the 64 KiB the handshake allows; once the server has
// spoken, the client's next write fills a whole 64 KiB packet, as a
// ClientHello does that a client sends through a tunnel it opened before.
struct IkiUc {
    Fd istemci;
    Fd sunucu;
};
IkiUc buyuk_baglanti(bool v6, const Fd& dinleyici, bool sunucu_once) {
    IkiUc b;
    b.istemci = baglan(v6, 443);
    buyuk_tampon(b.istemci);
    b.sunucu = kabul_et(dinleyici);
    if (sunucu_once) {
        yaz(b.sunucu, Bayt(100, 'S'));
        EXPECT_EQ(oku(b.istemci, 100, GENIS, 20ms).size(), 100u);
    }
    return b;
}

// A ClientHello with this much data behind it, as one write.
Bayt merhaba_ve_veri(const std::string& sni, std::size_t veri) {
    Bayt b = istemci_merhabasi(sni);
    for (std::size_t i = 0; i < veri; ++i) b.push_back(static_cast<std::uint8_t>(i * 7 + 3));
    return b;
}

TEST_F(PaketKanaliAgAlani, AHelloWithDataInOneWriteOnA64KLoopbackIsJudged) {
    AG_ALANINDA();
    ASSERT_NO_FATAL_FAILURE(loopback_mtu(65536));
    SiteEngelleyici e;
    ASSERT_NO_FATAL_FAILURE(baslat(e, {"engelli.example"}));
    for (const auto& [v6, sunucu_once] : std::vector<std::pair<bool, bool>>{{false, false}, {false, true}, {true, false}, {true, true}}) {
        if (v6 && !v6_) continue;
        SCOPED_TRACE(std::string(v6 ? "IPv6" : "IPv4") + (sunucu_once ? ", the server first" : ", the client first"));
        Fd dinleyici = bagli(v6, SOCK_STREAM, 443);
        ASSERT_NO_FATAL_FAILURE(buyuk_tampon(dinleyici));
        {
            auto [istemci, sunucu] = buyuk_baglanti(v6, dinleyici, sunucu_once);
            const Bayt b = merhaba_ve_veri("www.engelli.example", 100000);
            // The send may end early: the reset can come while it runs.
            std::thread yazan([&] { ::send(istemci.fd, b.data(), b.size(), MSG_NOSIGNAL); });
            EXPECT_TRUE(sifirlandi_mi(istemci)) << "the blocked hello was not judged";
            yazan.join();
            EXPECT_TRUE(oku(sunucu, 1, 300ms).empty()) << "the blocked hello reached the server";
        }
        {
            auto [istemci, sunucu] = buyuk_baglanti(v6, dinleyici, sunucu_once);
            const Bayt b = merhaba_ve_veri("izinli.example", 200000);
            std::thread yazan([&] { yaz(istemci, b); });
            EXPECT_EQ(oku(sunucu, b.size(), GENIS), b);
            yazan.join();
        }
    }
    EXPECT_EQ(e.deneme(), 1);  // one attempt: the blocks came within seconds
    e.durdur();
    kural_kalmadi();
}

// --- The channel itself -------------------------------------------------------------------

TEST_F(PaketKanaliAgAlani, ChannelHandsOutExactlyTheFilteredPacketsAndCloseWakesItsReceive) {
    AG_ALANINDA();
    auto kanal = vesk::platform::paket_kanali_ac(QString::fromLatin1(se::FILTRE));
    Alici alici(*kanal);

    int beklenen = 0;
    int synler = 0;
    for (const bool v6 : aileler()) {
        SCOPED_TRACE(v6 ? "IPv6" : "IPv4");
        // HTTPS: a connection with payloads of 2 and 300 bytes; its SYN
        // opens it, and its other handshake segments, acknowledgments and
        // end carry none.
        {
            Fd dinleyici = bagli(v6, SOCK_STREAM, 443);
            Fd istemci = baglan(v6, 443);
            Fd sunucu = kabul_et(dinleyici);
            yaz(istemci, {1, 2});
            EXPECT_EQ(oku(sunucu, 2, GENIS, 50ms).size(), 2u);
            yaz(istemci, Bayt(300, 7));
            EXPECT_EQ(oku(sunucu, 300, GENIS, 50ms).size(), 300u);
            yaz(sunucu, Bayt(5000, 9));  // acknowledged by the client without payload
            EXPECT_EQ(oku(istemci, 5000, GENIS, 50ms).size(), 5000u);
            beklenen += 3;
            ++synler;
        }
        // A less usual form: IPv4 with header options. Its empty segments
        // get past the kernel's shortcut, and the backend must still keep
        // them from the blocker, all but the SYN.
        if (!v6) {
            Fd dinleyici = bagli(false, SOCK_STREAM, 443);
            Fd istemci = soket(false, SOCK_STREAM);
            const std::uint8_t secenekler[4] = {1, 1, 1, 0};  // no-operation options, end of list
            ASSERT_EQ(::setsockopt(istemci.fd, IPPROTO_IP, IP_OPTIONS, secenekler, sizeof secenekler), 0);
            const Adres a = geri_donus(false, 443);
            ASSERT_EQ(::connect(istemci.fd, a.sa(), a.boy), 0) << std::strerror(errno);
            Fd sunucu = kabul_et(dinleyici);
            yaz(istemci, {1, 2, 3, 4});
            EXPECT_EQ(oku(sunucu, 4, GENIS, 50ms).size(), 4u);
            yaz(sunucu, Bayt(5000, 9));
            EXPECT_EQ(oku(istemci, 5000, GENIS, 50ms).size(), 5000u);
            beklenen += 2;
            ++synler;
        }
        // Another TCP port: not diverted.
        {
            Fd dinleyici = bagli(v6, SOCK_STREAM, 8443);
            Fd istemci = baglan(v6, 8443);
            Fd sunucu = kabul_et(dinleyici);
            yaz(istemci, {1, 2, 3});
            EXPECT_EQ(oku(sunucu, 3, GENIS, 50ms).size(), 3u);
        }
        // UDP to 53 and 443 is diverted, to other ports not.
        for (const std::uint16_t port : {53, 443, 5353}) {
            Fd alan = bagli(v6, SOCK_DGRAM, port);
            gonder_udp(v6, port, {static_cast<std::uint8_t>(port)});
            EXPECT_EQ(datagramlar(alan, GENIS).size(), 1u) << "port " << port;
            if (port != 5353) ++beklenen;
        }
    }

    const auto paketler = alici.paketler();
    EXPECT_EQ(static_cast<int>(paketler.size()), beklenen);
    int gelen_synler = 0;
    for (const Bayt& p : paketler) {
        const auto b = se::basligi_oku(p);
        ASSERT_TRUE(b.has_value());
        EXPECT_EQ(b->ip_uzunlugu, p.size()) << "a packet handed out whole";
        if (b->tcp) {
            EXPECT_EQ(b->tcp->hedef_port, 443);
            const bool syn = (b->tcp->bayraklar & se::TCP_SYN) != 0;
            if (syn) {
                ++gelen_synler;
                EXPECT_EQ(b->tcp->bayraklar & se::TCP_ACK, 0) << "only the client's SYN goes to port 443";
            } else {
                EXPECT_GT(b->yuk_uzunlugu, 0u) << "a TCP segment without payload or SYN was handed out";
            }
        } else {
            ASSERT_TRUE(b->udp.has_value());
            EXPECT_TRUE(b->udp->hedef_port == 53 || b->udp->hedef_port == 443) << b->udp->hedef_port;
        }
    }
    EXPECT_EQ(gelen_synler, synler) << "every connection to port 443 is handed out from its SYN on";

    // The receive now waits; closing wakes it at once, and once kapat has
    // returned no rule is left, before the object goes.
    std::this_thread::sleep_for(100ms);
    alici.kapat_baslangici = Saat::now();
    kanal->kapat();
    const auto sure = alici.bitmesini_bekle();
    ASSERT_TRUE(sure.has_value());
    EXPECT_LT(*sure, UYANMA_SINIRI);
    EXPECT_EQ(alici.hata(), vesk::ceviri::D(QStringLiteral("site_engelleyici.kanal_kapali")).toStdString());
    kural_kalmadi();
    EXPECT_NO_THROW(kanal->kapat());
    EXPECT_THROW(kanal->al(), PaketKanaliHatasi);
    EXPECT_THROW(kanal->gecir(Paket{1, {}}), PaketKanaliHatasi);
    EXPECT_THROW(kanal->dusur(Paket{1, {}}), PaketKanaliHatasi);
    EXPECT_THROW(kanal->enjekte_et(Paket{1, {}}, Bayt(28, 0x45)), PaketKanaliHatasi);
}

TEST_F(PaketKanaliAgAlani, NoDescriptorOfTheChannelPassesToAProgramItsOwnerStarts) {
    AG_ALANINDA();
    // A program that still held the queue socket would keep the queue read
    // after its owner died, and packets would wait there for nobody.
    const std::map<int, QString> once = vesk::test::tanimlayicilar();
    {
        auto kanal = vesk::platform::paket_kanali_ac(QString::fromLatin1(se::FILTRE));
        const std::map<int, QString> simdi = vesk::test::tanimlayicilar();
        ASSERT_GT(simdi.size(), once.size()) << "the channel holds nothing open";
        QStringList devredilen;
        for (const int fd : vesk::test::devredilenler()) {
            const auto eski = once.find(fd);
            if (eski == once.end() || eski->second != simdi.at(fd)) devredilen << QString::number(fd) + " -> " + simdi.at(fd);
        }
        EXPECT_EQ(devredilen.join(", ").toStdString(), "");
    }
    kural_kalmadi();
}

TEST_F(PaketKanaliAgAlani, InjectedPacketsReachTheLocalStackAndAreNeverHandedOut) {
    AG_ALANINDA();
    auto kanal = vesk::platform::paket_kanali_ac(QString::fromLatin1(se::FILTRE));
    const std::array<std::uint8_t, 16> v4_kaynak = {198, 51, 100, 7};
    const std::array<std::uint8_t, 16> v6_kaynak = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7};
    for (const bool v6 : aileler()) {
        SCOPED_TRACE(v6 ? "IPv6" : "IPv4");
        Fd dns = bagli(v6, SOCK_DGRAM, 53);
        gonder_udp(v6, 53, dns_sorgusu(1));
        const Paket asil = kanal->al();
        ASSERT_EQ(asil.veri.size(), (v6 ? 48u : 28u) + dns_sorgusu(1).size());

        // An answer to it that the filter would catch (UDP to port 53): it
        // reaches the local socket, from the forged address, and never comes
        // back through the channel.
        const Bayt yuk = {'e', 'n', 'j', 'e', 'k', 't', 'e'};
        kanal->enjekte_et(asil, udp_paketi(v6, v6 ? v6_kaynak : v4_kaynak, 53, yuk));
        kanal->dusur(asil);
        sockaddr_storage kimden{};
        socklen_t boy = sizeof kimden;
        ASSERT_TRUE(okunur_mu(dns.fd, GENIS));
        Bayt b(100);
        const ssize_t n =
            ::recvfrom(dns.fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&kimden), &boy);
        ASSERT_GT(n, 0);
        b.resize(static_cast<std::size_t>(n));
        EXPECT_EQ(b, yuk) << "the dropped query arrived, or nothing";
        if (v6) {
            const auto* s = reinterpret_cast<const sockaddr_in6*>(&kimden);
            EXPECT_EQ(std::memcmp(s->sin6_addr.s6_addr, v6_kaynak.data(), 16), 0);
        } else {
            const auto* s = reinterpret_cast<const sockaddr_in*>(&kimden);
            EXPECT_EQ(std::memcmp(&s->sin_addr, v4_kaynak.data(), 4), 0);
        }
        EXPECT_TRUE(datagramlar(dns, 100ms).empty());

        // The next packet handed out is the next one sent, not ours.
        gonder_udp(v6, 443, {'s', 'o', 'n'});
        const Paket sonraki = kanal->al();
        const auto baslik = se::basligi_oku(sonraki.veri);
        ASSERT_TRUE(baslik && baslik->udp);
        EXPECT_EQ(baslik->udp->hedef_port, 443);
        kanal->dusur(sonraki);
    }
    kanal.reset();
    kural_kalmadi();
}

TEST_F(PaketKanaliAgAlani, TheRulesBelongToTheChannelOpenedLast) {
    AG_ALANINDA();
    // A run whose thread outlived its stop wait may close its channel after
    // the next run has opened one: that close must not take the new rules.
    auto eski = vesk::platform::paket_kanali_ac(QString::fromLatin1(se::FILTRE));
    auto yeni = vesk::platform::paket_kanali_ac(QString::fromLatin1(se::FILTRE));
    const QString k = kurallar();
    EXPECT_EQ(say(k, KANCA), static_cast<int>(aileler().size())) << k.toStdString();
    EXPECT_EQ(say(k, QStringLiteral("NFQUEUE")), KUYRUK_KURALLARI * static_cast<int>(aileler().size())) << k.toStdString();
    const QString bizim = bizim_kurallarimiz();
    ASSERT_FALSE(bizim.isEmpty());
    eski->kapat();
    eski.reset();
    EXPECT_EQ(bizim_kurallarimiz(), bizim);

    Fd dns = bagli(false, SOCK_DGRAM, 53);
    gonder_udp(false, 53, dns_sorgusu(1));
    const Paket p = yeni->al();
    EXPECT_EQ(se::basligi_oku(p.veri)->udp->hedef_port, 53);
    yeni->gecir(p);
    EXPECT_EQ(datagramlar(dns, GENIS), std::vector<Bayt>{dns_sorgusu(1)});
    yeni->kapat();
    kural_kalmadi();
}

TEST_F(PaketKanaliAgAlani, ALetGoConnectionSkipsTheQueueOfThisChannelOnly) {
    AG_ALANINDA();
    // Payloads that begin with 'B' let their connection go.
    const auto birakilsin = [](const Bayt& p) {
        const auto b = se::basligi_oku(p);
        return b && b->tcp && b->yuk_uzunlugu > 0 && p[b->yuk_ofseti] == 'B';
    };
    const auto yuk = [](std::uint8_t bas) {
        Bayt b(100, 'x');
        b[0] = bas;
        return b;
    };
    // Handed-out packets per local port and first payload byte. A packet
    // may come twice: the kernel sends it again when its verdict is slow.
    const auto sayilar = [](const std::vector<Bayt>& paketler) {
        std::map<std::pair<std::uint16_t, std::uint8_t>, int> s;
        for (const Bayt& p : paketler) {
            const auto b = se::basligi_oku(p);
            if (b && b->tcp && b->yuk_uzunlugu > 0) ++s[{b->tcp->kaynak_port, p[b->yuk_ofseti]}];
        }
        return s;
    };
    for (const bool v6 : aileler()) {
        SCOPED_TRACE(v6 ? "IPv6" : "IPv4");
        Fd dinleyici = bagli(v6, SOCK_STREAM, 443);
        std::map<std::pair<std::uint16_t, std::uint8_t>, int> sayi;
        // Connections the kernel tracks from their start: made while a
        // channel is open (with no rule that needs it, a namespace tracks
        // nothing).
        // Their SYNs are handed out too, so the receiving starts first.
        auto kanal = vesk::platform::paket_kanali_ac(QString::fromLatin1(se::FILTRE));
        Fd tutulan, tutulan_sunucu, kalan, kalan_sunucu;
        std::uint16_t birakilan_port = 0;
        {
            Alici alici(*kanal, birakilsin);
            Fd birakilan = baglan(v6, 443);
            Fd birakilan_sunucu = kabul_et(dinleyici);
            tutulan = baglan(v6, 443);
            tutulan_sunucu = kabul_et(dinleyici);
            kalan = baglan(v6, 443);
            kalan_sunucu = kabul_et(dinleyici);
            birakilan_port = yerel_port(birakilan);
            ASSERT_TRUE(ulasti_mi(birakilan, birakilan_sunucu, yuk('B')));
            ASSERT_TRUE(ulasti_mi(tutulan, tutulan_sunucu, yuk('T')));
            ASSERT_TRUE(ulasti_mi(kalan, kalan_sunucu, yuk('B')));
            for (int i = 0; i < 20; ++i) {
                ASSERT_TRUE(ulasti_mi(birakilan, birakilan_sunucu, yuk('x')));
                ASSERT_TRUE(ulasti_mi(tutulan, tutulan_sunucu, yuk('x')));
            }
            // A new connection on the let-go one's four values is handed out.
            sifirla_ve_kapat(birakilan);
            Fd yeni = porttan_baglan(v6, birakilan_port, 443);
            Fd yeni_sunucu = kabul_et(dinleyici);
            ASSERT_TRUE(ulasti_mi(yeni, yeni_sunucu, yuk('y')));
            kanal->kapat();
            ASSERT_TRUE(alici.bitmesini_bekle().has_value());
            sayi = sayilar(alici.paketler());
        }
        EXPECT_GE((sayi[{birakilan_port, 'B'}]), 1);
        EXPECT_EQ((sayi[{birakilan_port, 'x'}]), 0) << "packets of a let-go connection were handed out";
        EXPECT_GE((sayi[{birakilan_port, 'y'}]), 1) << "the new connection on its four values was not";
        EXPECT_GE((sayi[{yerel_port(tutulan), 'T'}]), 1);
        EXPECT_GE((sayi[{yerel_port(tutulan), 'x'}]), 20);
        EXPECT_GE((sayi[{yerel_port(kalan), 'B'}]), 1);
        EXPECT_EQ(kalan_isaretler(), 0) << "the closed channel left its marks";

        // The next channel hands out what the last one let go.
        kanal = vesk::platform::paket_kanali_ac(QString::fromLatin1(se::FILTRE));
        Alici alici(*kanal);
        ASSERT_TRUE(ulasti_mi(kalan, kalan_sunucu, yuk('x')));
        kanal->kapat();
        ASSERT_TRUE(alici.bitmesini_bekle().has_value());
        EXPECT_GE((sayilar(alici.paketler())[{yerel_port(kalan), 'x'}]), 1);
    }
    kural_kalmadi();
}

TEST_F(PaketKanaliAgAlani, APacketLongerThanTheQueueCopiesIsHandedOutAtItsFullLength) {
    AG_ALANINDA();
    ASSERT_NO_FATAL_FAILURE(loopback_mtu(65536));
    auto kanal = vesk::platform::paket_kanali_ac(QString::fromLatin1(se::FILTRE));
    Alici alici(*kanal);
    for (const bool v6 : aileler()) {
        SCOPED_TRACE(v6 ? "IPv6" : "IPv4");
        Fd dinleyici = bagli(v6, SOCK_STREAM, 443);
        ASSERT_NO_FATAL_FAILURE(buyuk_tampon(dinleyici));
        auto [istemci, sunucu] = buyuk_baglanti(v6, dinleyici, true);
        const Bayt b = merhaba_ve_veri("izinli.example", 150000);
        std::thread yazan([&] { yaz(istemci, b); });
        // The server gets the packets as sent, not as the channel showed them.
        EXPECT_EQ(oku(sunucu, b.size(), GENIS), b);
        yazan.join();
    }
    kanal->kapat();
    ASSERT_TRUE(alici.bitmesini_bekle().has_value());
    std::size_t uzun = 0;
    for (const Bayt& p : alici.paketler()) {
        const auto b = se::basligi_oku(p);
        ASSERT_TRUE(b.has_value());
        EXPECT_EQ(b->ip_uzunlugu, p.size());
        if (p.size() <= 65531) continue;
        // Only the last few bytes, which the kernel did not copy, are zero.
        const Bayt yuk(p.begin() + static_cast<long>(b->yuk_ofseti), p.end());
        const std::size_t kopya = 65531 - b->yuk_ofseti;
        EXPECT_TRUE(std::all_of(yuk.begin() + static_cast<long>(kopya), yuk.end(), [](std::uint8_t c) { return c == 0; }));
        if (yuk.empty() || yuk[0] != 22) continue;
        // The first segment of a connection: hello and data as written.
        ++uzun;
        const Bayt beklenen = merhaba_ve_veri("izinli.example", yuk.size() - istemci_merhabasi("izinli.example").size());
        EXPECT_TRUE(std::equal(yuk.begin(), yuk.begin() + static_cast<long>(kopya), beklenen.begin()));
    }
    EXPECT_EQ(uzun, aileler().size()) << "a first segment did not fill a 64 KiB packet; the test proves nothing";
    kural_kalmadi();
}

// --- Without the rights, or with another filter --------------------------------------------

TEST_F(PaketKanaliAgAlani, WithoutRootOpeningFailsWithATranslatedErrorThatTheBlockerShows) {
    // As root this runs in a child of its own that gives up its rights; as
    // any other user it can run right here, as the channel refuses before
    // touching anything.
    if (::geteuid() == 0 && !iceride_mi()) return ag_alaninda_calistir();
#ifndef VESK_NFQUEUE
    GTEST_SKIP() << "built without libnetfilter_queue";
#endif
    // The language files are read while the rights are still there: once
    // they are gone, a build inside a folder closed to other users (a clone
    // under /root) could not be read. The texts stay loaded.
    for (const char* dil : {"en", "tr"}) vesk::ceviri::dili_ayarla(QString::fromLatin1(dil));
    // Root gives up its rights for the test (the saved ids keep them, so the
    // process can take them back and clean up its temporary folder).
    struct Yetkisiz {
        bool kok = ::geteuid() == 0;
        Yetkisiz() {
            if (kok) {
                EXPECT_EQ(::setresgid(65534, 65534, 0), 0);
                EXPECT_EQ(::setresuid(65534, 65534, 0), 0);
            }
        }
        ~Yetkisiz() {
            if (kok && (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0)) ADD_FAILURE() << "rights not regained";
        }
    } yetkisiz;
    ASSERT_NE(::geteuid(), 0u);
    QStringList metinler;
    for (const char* dil : {"en", "tr"}) {
        SCOPED_TRACE(dil);
        vesk::ceviri::dili_ayarla(QString::fromLatin1(dil));
        const QString metin = vesk::ceviri::D(QStringLiteral("site_engelleyici.yetki_gerekli"));
        ASSERT_NE(metin, QStringLiteral("site_engelleyici.yetki_gerekli"));
        metinler << metin;
        try {
            vesk::platform::paket_kanali_ac(QString::fromLatin1(se::FILTRE));
            ADD_FAILURE() << "opened without root";
        } catch (const PaketKanaliHatasi& h) {
            EXPECT_EQ(QString::fromUtf8(h.what()), metin);
        }
        SiteEngelleyici e;
        e.baslat({"engelli.example"});
        ASSERT_TRUE(bekle([&] { return !e.calisiyor_mu(); }, 5s));
        EXPECT_EQ(e.hata(), metin);
    }
    EXPECT_NE(metinler.value(0), metinler.value(1)) << "the Turkish text is the English one";
    vesk::ceviri::dili_ayarla(QStringLiteral("en"));
}

TEST(PaketKanaliLinux, AFilterItCannotExpressIsRefusedBeforeAnythingIsTouched) {
    // Refused before rights or rules are looked at, so this runs anywhere.
    for (const char* filtre : {"outbound and udp.DstPort == 53", "", "true"}) {
        SCOPED_TRACE(filtre);
        try {
            vesk::platform::paket_kanali_ac(QString::fromLatin1(filtre));
            ADD_FAILURE() << "accepted";
        } catch (const PaketKanaliHatasi& h) {
#ifdef VESK_NFQUEUE
            EXPECT_EQ(QString::fromUtf8(h.what()), vesk::ceviri::D(QStringLiteral("site_engelleyici.filtre_desteklenmiyor")));
#else
            EXPECT_EQ(QString::fromUtf8(h.what()), vesk::ceviri::D(QStringLiteral("site_engelleyici.kanal_yok")));
#endif
        }
    }
}

}  // namespace
