// The Linux flow source: events derived from two readings of the socket
// tables (on fixture text), the answers of socket diagnostics, then the real
// source on loopback sockets of this process, reading either way, and the
// tracker on the real source.
#include "vesk/akis_izleyici.h"
#include "vesk/platform/akis_kaynagi.h"
#include "vesk/platform/linux/akis_tablosu.h"
#include "vesk/platform/linux/soket_tanilama.h"

#include <gtest/gtest.h>

#include <ostream>

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <chrono>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>
#include <thread>

namespace vesk::platform {
void PrintTo(const AkisOlayi& o, std::ostream* os) {
    *os << "{" << o.olay << ", " << o.protokol << ", " << o.yerel_port << ", " << o.pid << "}";
}
}  // namespace vesk::platform

namespace {

using namespace std::chrono_literals;
using vesk::platform::AkisHatasi;
using vesk::platform::AkisOlayi;
using vesk::platform::AKIS_KAPANDI;
using vesk::platform::AKIS_KURULDU;
using vesk::platform::Pid;
using vesk::platform::Protokol;
using vesk::platform::TcpDurumu;
namespace at = vesk::platform::akis_tablosu;
namespace bt = vesk::platform::baglanti_tablosu;
namespace st = vesk::platform::soket_tanilama;
using Okuma = at::Okuma;

// --- Flows in the tables -------------------------------------------------------

// Table text as this (little-endian) kind of machine writes it.
const char TCP4[] =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    // listening: no flow
    "   0: 0100007F:0277 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 23456 1\n"
    // established, port 53940
    "   1: 0F02000A:D2B4 2AD94A8E:01BB 01 00000000:00000000 02:000A7B52 00000000  1000        0 34567 2\n"
    // TIME_WAIT: no socket holds it any more
    "   2: 0F02000A:B0A2 2AD94A8E:01BB 06 00000000:00000000 03:00001624 00000000     0        0 0 3\n"
    // connecting, port 45220
    "   3: 0F02000A:B0A4 2AD94A8E:0050 02 00000000:00000000 00:00000000 00000000  1000        0 34568 2\n";
const char TCP6[] =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
    "tm->when retrnsmt   uid  timeout inode\n"
    // v4-mapped, port 50000, and plain v6 port 50001 in CLOSE_WAIT
    "   0: 0000000000000000FFFF00000F02000A:C350 0000000000000000FFFF00002AD94A8E:01BB 01 00000000:00000000 "
    "00:00000000 00000000  1000        0 22222 1\n"
    "   1: B80D0120000000000000000001000000:C351 B80D0120000000000000000002000000:01BB 08 00000000:00000000 "
    "00:00000000 00000000  1000        0 33333 1\n";
const char UDP4[] =
    "   sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer "
    "drops\n"
    // bound, unconnected, port 68; and connected, port 41394
    "  123: 00000000:0044 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 44444 2 0 0\n"
    "  124: 0100007F:A1B2 0100007F:0035 01 00000000:00000000 00:00000000 00000000     0        0 55555 2 0 0\n";

std::vector<bt::Satir> satirlar(std::initializer_list<std::tuple<const char*, Protokol, bool>> tablolar) {
    std::vector<bt::Satir> sonuc;
    for (const auto& [metin, protokol, v6] : tablolar) {
        const auto parca = bt::coz(metin, protokol, v6);
        sonuc.insert(sonuc.end(), parca.begin(), parca.end());
    }
    return sonuc;
}

TEST(AkisTablosu, FlowsAreHeldSocketsThatAreConnectedOrBound) {
    const auto akislar = at::akislar(satirlar(
        {{TCP4, Protokol::Tcp, false}, {TCP6, Protokol::Tcp, true}, {UDP4, Protokol::Udp, false}}));
    std::vector<std::tuple<int, int, std::uint64_t>> ozet;
    for (const auto& k : akislar) ozet.emplace_back(k.protokol, k.yerel_port, k.inode);
    const std::vector<std::tuple<int, int, std::uint64_t>> beklenen = {
        {6, 53940, 34567}, {6, 45220, 34568}, {6, 50000, 22222}, {6, 50001, 33333}, {17, 68, 44444}, {17, 41394, 55555},
    };
    EXPECT_EQ(ozet, beklenen);
}

// An owner finder that knows a fixed map and counts its calls.
struct SahteBulucu {
    std::map<std::uint64_t, Pid> sahipler;
    int cagri = 0;
    std::set<Pid> son_once;
    at::SahipBulucu bulucu() {
        return [this](std::set<std::uint64_t> aranan, const std::set<Pid>& once) {
            ++cagri;
            son_once = once;
            std::map<std::uint64_t, Pid> sonuc;
            for (const auto inode : aranan) {
                if (const auto yer = sahipler.find(inode); yer != sahipler.end()) sonuc.insert(*yer);
            }
            return sonuc;
        };
    }
};

at::Kimlik tcp(std::uint64_t inode, std::uint16_t port) {
    at::Kimlik k;
    k.protokol = 6;
    k.inode = inode;
    k.yerel_port = port;
    k.uzak_var = true;
    k.uzak_adres = vesk::platform::IpAdresi::v4_adresi(1, 2, 3, 4);
    k.uzak_port = 443;
    return k;
}

TEST(AkisTablosu, EventsOfANewReadingEndsFirstAndOnlyForReportedFlows) {
    SahteBulucu bulucu;
    bulucu.sahipler = {{11, 700}, {12, 700}, {13, 800}};
    at::AcikAkislar acik;
    // Open when the source opened: known, never reported.
    acik.emplace(tcp(10, 1000), at::AkisDurumu{0, false});

    auto olaylar = at::guncelle(acik, {tcp(10, 1000), tcp(11, 2000)}, bulucu.bulucu());
    EXPECT_EQ(olaylar, (std::vector<AkisOlayi>{{AKIS_KURULDU, 6, 2000, 700}}));

    // Unchanged: nothing, and no owner search.
    olaylar = at::guncelle(acik, {tcp(10, 1000), tcp(11, 2000)}, bulucu.bulucu());
    EXPECT_TRUE(olaylar.empty());
    EXPECT_EQ(bulucu.cagri, 1);

    // Port 2000 closed and taken by another socket; the start-up flow ends
    // quietly; an owner nobody can tell is 0.
    olaylar = at::guncelle(acik, {tcp(12, 2000), tcp(13, 3000), tcp(14, 4000)}, bulucu.bulucu());
    EXPECT_EQ(olaylar, (std::vector<AkisOlayi>{{AKIS_KAPANDI, 6, 2000, 700},
                                               {AKIS_KURULDU, 6, 2000, 700},
                                               {AKIS_KURULDU, 6, 3000, 800},
                                               {AKIS_KURULDU, 6, 4000, 0}}));
    EXPECT_TRUE(bulucu.son_once.empty());  // the only owner left with the closed flow

    olaylar = at::guncelle(acik, {}, bulucu.bulucu());
    EXPECT_EQ(olaylar.size(), 3u);
    for (const auto& o : olaylar) EXPECT_EQ(o.olay, AKIS_KAPANDI);
    EXPECT_TRUE(acik.empty());
}

// --- Answers of socket diagnostics -----------------------------------------------------

TEST(SoketTanilama, AnAnswerBecomesTheRowTheTablesGive) {
    // An established v4 connection, addresses and ports in network order.
    inet_diag_msg m{};
    m.idiag_family = AF_INET;
    m.idiag_state = 1;
    m.id.idiag_sport = htons(53940);
    m.id.idiag_dport = htons(443);
    const std::uint8_t yerel[4] = {10, 0, 2, 15};
    const std::uint8_t uzak[4] = {142, 74, 217, 42};
    std::memcpy(m.id.idiag_src, yerel, 4);
    std::memcpy(m.id.idiag_dst, uzak, 4);
    m.idiag_inode = 34567;
    const auto tcp4 = st::satir(m, IPPROTO_TCP);
    // The same connection as the first fixture table names it.
    const auto tablodaki = bt::coz(TCP4, Protokol::Tcp, false).at(1);
    EXPECT_EQ(tcp4.baglanti.yerel, tablodaki.baglanti.yerel);
    EXPECT_EQ(tcp4.baglanti.uzak, tablodaki.baglanti.uzak);
    EXPECT_EQ(tcp4.baglanti.durum, TcpDurumu::Kurulu);
    EXPECT_EQ(tcp4.inode, 34567u);

    // A v6 socket bound without a peer, as UDP: no remote end, no state.
    inet_diag_msg u{};
    u.idiag_family = AF_INET6;
    u.idiag_state = 7;
    u.id.idiag_sport = htons(5353);
    u.id.idiag_src[3] = htonl(1);  // ::1
    u.idiag_inode = 44444;
    const auto udp6 = st::satir(u, IPPROTO_UDP);
    ASSERT_TRUE(udp6.baglanti.yerel.has_value());
    EXPECT_TRUE(udp6.baglanti.yerel->adres.v6);
    EXPECT_EQ(udp6.baglanti.yerel->adres.bayt[15], 1);
    EXPECT_EQ(udp6.baglanti.yerel->port, 5353);
    EXPECT_FALSE(udp6.baglanti.uzak.has_value());
    EXPECT_EQ(udp6.baglanti.protokol, Protokol::Udp);
    EXPECT_EQ(udp6.baglanti.durum, TcpDurumu::Yok);

    // The states a flow source asks for: not listening, closed or TIME_WAIT.
    const std::uint32_t d = st::akis_durumlari();
    EXPECT_TRUE(d & (1u << 1));   // established
    EXPECT_TRUE(d & (1u << 2));   // connecting
    EXPECT_TRUE(d & (1u << 8));   // CLOSE_WAIT
    EXPECT_FALSE(d & (1u << 6));  // TIME_WAIT
    EXPECT_FALSE(d & (1u << 7));  // closed
    EXPECT_FALSE(d & (1u << 10)); // listening
}

// One datagram of a dump as it comes from the kernel: the message walk hands
// on only the answers to the request asked, the end gives the kernel's
// verdict, and a message that claims more bytes than came ends the walk.
TEST(SoketTanilama, ADatagramIsWalkedForTheRequestItAnswers) {
    std::vector<std::uint8_t> datagram;
    const auto ekle = [&](std::uint16_t tur, std::uint32_t sira, const void* govde, std::size_t boy,
                          std::uint32_t bildirilen = 0) {
        nlmsghdr h{};
        h.nlmsg_len = bildirilen != 0 ? bildirilen : static_cast<std::uint32_t>(NLMSG_HDRLEN + boy);
        h.nlmsg_type = tur;
        h.nlmsg_seq = sira;
        const auto* p = reinterpret_cast<const std::uint8_t*>(&h);
        datagram.insert(datagram.end(), p, p + sizeof h);
        const auto* g = static_cast<const std::uint8_t*>(govde);
        datagram.insert(datagram.end(), g, g + boy);
        datagram.resize(NLMSG_ALIGN(datagram.size()), 0);
    };
    inet_diag_msg m{};
    m.idiag_family = AF_INET;
    m.idiag_state = 1;
    m.idiag_inode = 111;
    ekle(SOCK_DIAG_BY_FAMILY, 6, &m, sizeof m);  // left over from an earlier request
    m.idiag_inode = 222;
    ekle(SOCK_DIAG_BY_FAMILY, 7, &m, sizeof m);
    ekle(SOCK_DIAG_BY_FAMILY, 7, &m, sizeof m - 1);  // too short to describe a socket
    ekle(NLMSG_NOOP, 7, &m, sizeof m);
    const std::size_t dokum_boyu = datagram.size();
    const int hata = -EINVAL;
    ekle(NLMSG_ERROR, 7, &hata, sizeof hata);

    const auto gez = [&](std::size_t boy, std::vector<bt::Satir>& satirlar) {
        return vesk::platform::netlink::cevaplari_gez(
            vesk::platform::netlink::Baytlar(datagram.data(), boy), 7,
            [&](const nlmsghdr& baslik, vesk::platform::netlink::Baytlar govde) {
                if (auto s = st::cevap_satiri(baslik, govde, IPPROTO_TCP)) satirlar.push_back(*s);
            });
    };
    std::vector<bt::Satir> satirlar;
    EXPECT_EQ(gez(datagram.size(), satirlar), -EINVAL);
    ASSERT_EQ(satirlar.size(), 1u);
    EXPECT_EQ(satirlar[0].inode, 222u);

    // Without its end the dump goes on in the next datagram.
    satirlar.clear();
    EXPECT_EQ(gez(dokum_boyu, satirlar), std::nullopt);
    EXPECT_EQ(satirlar.size(), 1u);

    // A length beyond what came: nothing of it, nor after it, is read.
    datagram.resize(dokum_boyu);
    ekle(SOCK_DIAG_BY_FAMILY, 7, &m, sizeof m, 4096);
    ekle(NLMSG_DONE, 7, &hata, sizeof hata);
    satirlar.clear();
    EXPECT_EQ(gez(datagram.size(), satirlar), std::nullopt);
    EXPECT_EQ(satirlar.size(), 1u);
}

// --- The real source on loopback ---------------------------------------------------

class Soket {
public:
    explicit Soket(int tur) : fd_(::socket(AF_INET, tur | SOCK_CLOEXEC, 0)) {}
    ~Soket() { kapat(); }
    void kapat() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd() const { return fd_; }
    std::uint16_t port() const {
        sockaddr_in a{};
        socklen_t uzunluk = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &uzunluk);
        return ntohs(a.sin_port);
    }

private:
    int fd_;
};

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

// Receives until an event of this kind for this TCP port comes; none when
// the source fails (a watchdog stops it after a while).
std::optional<AkisOlayi> bekle(vesk::platform::AkisKaynagi& kaynak, int olay, int port) {
    try {
        for (;;) {
            const auto o = kaynak.al();
            if (o.olay == olay && o.protokol == 6 && o.yerel_port == port) return o;
        }
    } catch (const AkisHatasi&) {
        return std::nullopt;
    }
}

std::unique_ptr<vesk::platform::AkisKaynagi> kaynak(Okuma okuma, std::chrono::milliseconds aralik = 200ms) {
    // The usual opener reads through socket diagnostics.
    if (okuma == Okuma::Tanilama && aralik == 200ms) return vesk::platform::akis_kaynagi_ac();
    return at::kaynak_ac(aralik, okuma);
}

class LinuxAkisKaynagi : public ::testing::TestWithParam<Okuma> {};

INSTANTIATE_TEST_SUITE_P(Okuma, LinuxAkisKaynagi, ::testing::Values(Okuma::Tanilama, Okuma::Metin),
                         [](const auto& bilgi) { return bilgi.param == Okuma::Tanilama ? "Diagnostics" : "Tables"; });

TEST_P(LinuxAkisKaynagi, ReportsOurLoopbackConnectionWithItsOwnerAndItsEnd) {
    Soket dinleyen(SOCK_STREAM);
    auto adres = loopback(0);
    ASSERT_EQ(::bind(dinleyen.fd(), reinterpret_cast<sockaddr*>(&adres), sizeof adres), 0);
    ASSERT_EQ(::listen(dinleyen.fd(), 4), 0);
    // Open before the source: never reported.
    Soket eski(SOCK_STREAM);
    auto hedef = loopback(dinleyen.port());
    ASSERT_EQ(::connect(eski.fd(), reinterpret_cast<sockaddr*>(&hedef), sizeof hedef), 0);

    auto kaynak = ::kaynak(GetParam());
    std::promise<void> bitti;
    std::thread bekci([&, f = bitti.get_future()] {
        if (f.wait_for(20s) == std::future_status::timeout) kaynak->durdur();
    });

    Soket istemci(SOCK_STREAM);
    ASSERT_EQ(::connect(istemci.fd(), reinterpret_cast<sockaddr*>(&hedef), sizeof hedef), 0);
    const int port = istemci.port();
    const auto kurulma = bekle(*kaynak, AKIS_KURULDU, port);
    ASSERT_TRUE(kurulma);
    EXPECT_EQ(kurulma->pid, ::getpid());

    istemci.kapat();
    eski.kapat();
    const auto kapanma = bekle(*kaynak, AKIS_KAPANDI, port);
    ASSERT_TRUE(kapanma);
    EXPECT_EQ(kapanma->pid, ::getpid());

    bitti.set_value();
    bekci.join();
}

// A source that reads the tables only once a minute: a receive that returns
// within seconds of a stop was woken by it, however busy the machine is.
constexpr auto UZUN_ARALIK = std::chrono::minutes(1);
constexpr auto UYANMA_SINIRI = 5s;

TEST_P(LinuxAkisKaynagi, StopWakesAWaitingReceiveAtOnceAndForGood) {
    auto kaynak = ::kaynak(GetParam(), UZUN_ARALIK);
    std::promise<std::chrono::steady_clock::time_point> uyandi;
    std::thread alici([&] {
        try {
            for (;;) kaynak->al();
        } catch (const AkisHatasi&) {
        }
        uyandi.set_value(std::chrono::steady_clock::now());
    });
    std::this_thread::sleep_for(300ms);  // most likely waiting by now; the stop works either way
    const auto istek = std::chrono::steady_clock::now();
    kaynak->durdur();
    auto f = uyandi.get_future();
    ASSERT_EQ(f.wait_for(UYANMA_SINIRI), std::future_status::ready) << "the stop did not wake the receive";
    EXPECT_LT(f.get() - istek, UYANMA_SINIRI);
    alici.join();
    EXPECT_THROW(kaynak->al(), AkisHatasi);
    kaynak->durdur();
}

TEST(LinuxAkisOkuma, BothReadingsShowTheSameFlowsOfOurSockets) {
    // Of this process: a listener (no flow), a connection with both ends, a
    // bound UDP socket and a connected one.
    Soket dinleyen(SOCK_STREAM);
    auto adres = loopback(0);
    ASSERT_EQ(::bind(dinleyen.fd(), reinterpret_cast<sockaddr*>(&adres), sizeof adres), 0);
    ASSERT_EQ(::listen(dinleyen.fd(), 4), 0);
    Soket istemci(SOCK_STREAM);
    auto hedef = loopback(dinleyen.port());
    ASSERT_EQ(::connect(istemci.fd(), reinterpret_cast<sockaddr*>(&hedef), sizeof hedef), 0);
    const int kabul = ::accept4(dinleyen.fd(), nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(kabul, 0);
    Soket baglanmamis(SOCK_DGRAM);
    auto bos = loopback(0);
    ASSERT_EQ(::bind(baglanmamis.fd(), reinterpret_cast<sockaddr*>(&bos), sizeof bos), 0);
    Soket bagli(SOCK_DGRAM);
    auto dns = loopback(53);
    ASSERT_EQ(::connect(bagli.fd(), reinterpret_cast<sockaddr*>(&dns), sizeof dns), 0);

    std::set<std::uint64_t> bizim;
    for (const int fd : {dinleyen.fd(), istemci.fd(), kabul, baglanmamis.fd(), bagli.fd()}) {
        struct stat s {};
        ASSERT_EQ(::fstat(fd, &s), 0);
        bizim.insert(s.st_ino);
    }
    const auto bizimkiler = [&](const std::vector<bt::Satir>& satirlar) {
        std::vector<at::Kimlik> sonuc;
        for (const auto& k : at::akislar(satirlar)) {
            if (bizim.contains(k.inode)) sonuc.push_back(k);
        }
        std::sort(sonuc.begin(), sonuc.end());
        sonuc.erase(std::unique(sonuc.begin(), sonuc.end()), sonuc.end());
        return sonuc;
    };
    auto okuyucu = st::Okuyucu::ac();
    ASSERT_TRUE(okuyucu) << "this kernel answers no socket diagnostics";
    const auto tanilama = bizimkiler(okuyucu->oku(st::akis_durumlari()));
    EXPECT_EQ(tanilama.size(), 4u) << "both ends of the connection and both UDP sockets";
    // The text tables are read a page at a time while sockets of other
    // processes come and go: a reading can show a row twice, or pass over
    // one. The flow source takes each row once; a missed row shows at the
    // next reading, so a few readings are allowed here.
    std::vector<at::Kimlik> tablolar;
    for (int deneme = 0; deneme < 20 && tablolar != tanilama; ++deneme) {
        tablolar = bizimkiler(at::metin_tablolari_oku());
    }
    EXPECT_EQ(tanilama, tablolar);
    ::close(kabul);
}

TEST(LinuxAkisIzleyici, TrackerStopsAtOnceAndEndsSoonAfter) {
    vesk::akis_izleyici::AkisIzleyici izleyici([] { return at::kaynak_ac(UZUN_ARALIK); },
                                                vesk::platform::surec_hizmeti(), vesk::sistem_saati());
    izleyici.start();
    std::this_thread::sleep_for(300ms);
    const auto bas = std::chrono::steady_clock::now();
    izleyici.durdur();
    EXPECT_LT(std::chrono::steady_clock::now() - bas, UYANMA_SINIRI);
    const auto son = std::chrono::steady_clock::now() + UYANMA_SINIRI;
    while (izleyici.calisiyor_mu() && std::chrono::steady_clock::now() < son) std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(izleyici.calisiyor_mu());
    EXPECT_TRUE(izleyici.hata().isEmpty()) << izleyici.hata().toStdString();
}

}  // namespace
