// Site matching, the allow-list judgement, attempt counting, the flow record
// and the snapshot of open HTTPS connections.
#include "vesk/site_eslestirme.h"

#include "destek/paket_uretici.h"
#include "sahte/sahte_akis_kaynagi.h"
#include "sahte/sahte_saat.h"
#include "sahte/sahte_surecler.h"
#include "vesk/akis_izleyici.h"
#include "vesk/ayarlar.h"
#include "vesk/platform/linux/baglanti_tablosu.h"

#include <QHostAddress>
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using vesk::akis_izleyici::AkisIzleyici;
using vesk::platform::Baglanti;
using vesk::platform::IpAdresi;
using vesk::platform::Protokol;
using vesk::platform::SurecHataTuru;
using vesk::platform::SurecHatasi;
using vesk::site_engelleyici::_acik_https_baglantilari;
using vesk::site_engelleyici::_eslesen;
using vesk::site_engelleyici::_izin_disi;
using vesk::site_engelleyici::_say;
using vesk::site_engelleyici::Akis;
using vesk::site_engelleyici::akis_anahtari;
using vesk::site_engelleyici::BaglantiAnahtari;
using vesk::site_engelleyici::Sayaclar;
using vesk::site_engelleyici::Sayimlar;
using vesk::site_engelleyici::siteleri_hazirla;
using vesk::site_engelleyici::SonSayim;
using vesk::test::SahteAkisKaynagi;
using vesk::test::SahteSaat;
using vesk::test::SahteSurecler;
using vesk::test::Bayt;
using vesk::test::istemci_merhabasi;
using vesk::site_engelleyici::Baytlar;

// Turns an absent result into the text "<yok>", so a table can give "no match" as an ordinary
// expected string and a failure prints it readably.
QString yoksa(const std::optional<QString>& deger) { return deger ? *deger : QStringLiteral("<yok>"); }

// --- Covering rule --------------------------------------------------------------

struct EslesmeDurumu {
    // The entries as the user gave them; each case passes them through siteleri_hazirla before
    // matching.
    QStringList siteler;
    // The server name that is looked up among the prepared entries.
    QString sni;
    QString beklenen;  // "<yok>": none
};

// Lets the test framework print a failing case as its entry list and name instead of raw bytes.
void PrintTo(const EslesmeDurumu& d, std::ostream* os) {
    *os << "[" << d.siteler.join(",").toStdString() << "] " << d.sni.toStdString();
}

// One test body, run once for each row of the table below.
class Eslesme : public ::testing::TestWithParam<EslesmeDurumu> {};

TEST_P(Eslesme, FirstCoveringEntryAsStored) {
    const auto& d = GetParam();
    // _eslesen takes the prepared list and the name and yields the entry that covers the name, if
    // any; the extra text is added to a failure so the row can be found.
    EXPECT_EQ(yoksa(_eslesen(siteleri_hazirla(d.siteler), d.sni)), d.beklenen)
        << d.siteler.join(",").toStdString() << " / " << d.sni.toStdString();
}

// The rows show the rule: an entry covers its own name and any name ending in a dot plus the
// entry, so notexample.com and example.com.example.net miss. An empty name or an empty list
// matches nothing. When two entries cover a name, the one listed first is returned, whichever is
// more specific.
INSTANTIATE_TEST_SUITE_P(
    Tablo, Eslesme,
    ::testing::Values(
        EslesmeDurumu{{"example.com"}, "example.com", "example.com"},
        EslesmeDurumu{{"example.com"}, "m.example.com", "example.com"},
        EslesmeDurumu{{"example.com"}, "a.b.example.com", "example.com"},
        EslesmeDurumu{{"example.com"}, "notexample.com", "<yok>"},
        EslesmeDurumu{{"example.com"}, "example.co", "<yok>"},
        EslesmeDurumu{{"example.com"}, "example.com.example.net", "<yok>"},
        EslesmeDurumu{{"example.com"}, "", "<yok>"},
        EslesmeDurumu{{"m.example.com", "example.com"}, "m.example.com", "m.example.com"},
        EslesmeDurumu{{"m.example.com", "example.com"}, "www.example.com", "example.com"},
        EslesmeDurumu{{"example.com", "m.example.com"}, "m.example.com", "example.com"},
        EslesmeDurumu{{}, "example.com", "<yok>"},
        // An international entry is compared in its ASCII form and reported
        // as the user typed it.
        EslesmeDurumu{{QString::fromUtf8("örnek.example")}, "xn--rnek-4qa.example", QString::fromUtf8("örnek.example")},
        EslesmeDurumu{{QString::fromUtf8("örnek.example")}, "www.xn--rnek-4qa.example",
                      QString::fromUtf8("örnek.example")},
        EslesmeDurumu{{QString::fromUtf8("örnek.example")}, QString::fromUtf8("örnek.example"), "<yok>"}));

// --- Allow-list judgement ---------------------------------------------------------

// A tracker that knows the owners of a few local ports.
class IzinDisiTesti : public ::testing::Test {
protected:
    // The tracker is started before the ports are fed in, and every port must be taken in before a
    // test runs; otherwise an owner lookup could come up empty for lack of time rather than by
    // rule.
    void SetUp() override {
        izleyici.start();
        // Local ports and the names of the fake processes that own them. Port 2000, used below, is
        // not in this list, so it has no known owner.
        const std::pair<int, const char*> portlar[] = {
            {1001, "chromium"}, {1002, "Chromium"}, {1003, "curl"}, {1004, "chrome.exe"}, {1005, "firefox-esr"}};
        // Each port is tied through the flow source to a fake process of that name, whose id
        // surec_ekle returns.
        for (const auto& [port, ad] : portlar) kaynak.kuruldu(6, port, surecler.surec_ekle(ad));
        // The tests mean something only once the tracker has taken in these events, so a failed
        // wait stops the fixture here.
        ASSERT_TRUE(kaynak.islenmesini_bekle());
    }
    void TearDown() override {
        izleyici.durdur();
        // Stopping is awaited by polling calisiyor_mu for up to five seconds, so the tracker is
        // not destroyed while it still runs; the test fails if it has not stopped by then.
        const auto son = std::chrono::steady_clock::now() + 5s;
        while (izleyici.calisiyor_mu() && std::chrono::steady_clock::now() < son) std::this_thread::sleep_for(1ms);
        ASSERT_FALSE(izleyici.calisiyor_mu());
    }

    // Members are built in the order written, so the clock, the fake processes and the source
    // exist before izleyici takes them, and they are destroyed after it.
    SahteSaat saat;
    SahteSurecler surecler;
    SahteAkisKaynagi kaynak;
    AkisIzleyici izleyici{kaynak.acici(), surecler, saat};
    // Two prepared entries; anything they cover is allowed, whichever program opened it.
    const vesk::site_engelleyici::Siteler siteler = siteleri_hazirla({"example.com", "izinli.org"});
};

// Each row checks one reason for returning nothing; only a browser-named owner reaching a name
// outside the list gets a name back.
TEST_F(IzinDisiTesti, OnlyBrowsersAreCutAndOnlyOutsideTheList) {
    struct Durum {
        const char* ad;
        bool izleyici_var;
        QString sni;
        int port;
        QString beklenen;
    };
    const Durum durumlar[] = {
        {"covered, browser", true, "m.example.com", 1001, "<yok>"},
        {"covered, other program", true, "izinli.org", 1003, "<yok>"},
        {"no tracker", false, "other.org", 1001, "<yok>"},
        {"owner unknown", true, "other.org", 2000, "<yok>"},
        {"not a browser", true, "other.org", 1003, "<yok>"},
        {"browser", true, "other.org", 1001, "other.org"},
        {"browser name in capitals", true, "other.org", 1002, "other.org"},
        {"another browser", true, "other.org", 1005, "other.org"},
        // Programs here run under their Linux names: no owner is called that.
        {"Windows browser name", true, "other.org", 1004, "<yok>"},
        {"leading www. dropped", true, "www.example.org", 1001, "example.org"},
        {"only once", true, "www.www.example.org", 1001, "www.example.org"},
        {"no dot after www", true, "wwwexample.org", 1001, "wwwexample.org"},
    };
    for (const auto& d : durumlar) {
        const vesk::site_engelleyici::BaglantiAnahtari baglanti{
            vesk::platform::IpAdresi::v4_adresi(127, 0, 0, 1), static_cast<std::uint16_t>(d.port),
            vesk::platform::IpAdresi::v4_adresi(192, 0, 2, 1), 443};
        // A null tracker means no tracker at all, and the "no tracker" row shows that even a
        // browser's uncovered connection is then left alone.
        EXPECT_EQ(yoksa(_izin_disi(siteler, d.izleyici_var ? &izleyici : nullptr, d.sni, baglanti)), d.beklenen)
            << d.ad;
    }
}

// --- Attempt counting -----------------------------------------------------------

class SayimTesti : public ::testing::Test {
protected:
    // Sets the fake monotonic clock to t seconds and counts one block of site at that moment; true
    // means the block counted as a new attempt.
    bool say(double t, const QString& site) {
        saat.mono_ayarla(t);
        return _say(sayaclar, son_sayim, site, saat);
    }
    SahteSaat saat;
    // sayaclar holds the total, the per-name counts and the last blocked name; son_sayim holds the
    // last block time of each name, which decides whether the next block counts.
    Sayaclar sayaclar;
    SonSayim son_sayim;
};

// Trace: 100 counts as the first. 105 and 112 are each within ten seconds of the block before
// them, so the gap is measured from the latest block, counted or not. 123 is 11 s after 112 and
// counts. 133 and 143 are exactly 10 s apart and do not, so the gap must be more than ten seconds.
TEST_F(SayimTesti, BurstOfBlocksIsOneAttemptUntilAGapOfMoreThanTenSeconds) {
    const std::pair<double, bool> bloklar[] = {{100.0, true}, {105.0, false}, {112.0, false}, {123.0, true},
                                               {133.0, false}, {143.0, false}};
    for (const auto& [t, sayilir] : bloklar) EXPECT_EQ(say(t, "example.com"), sayilir) << t;
    EXPECT_EQ(sayaclar.deneme, 2);
    EXPECT_EQ(sayaclar.sayimlar, (Sayimlar{{"example.com", 2}}));
    EXPECT_EQ(sayaclar.son_engellenen, "example.com");
    // The stored time is that of the last block, 143, although that block did not count.
    EXPECT_EQ(son_sayim.value("example.com"), 143.0);
}

TEST_F(SayimTesti, NamesAreCountedIndependentlyInTheOrderFirstCounted) {
    EXPECT_TRUE(say(100.0, "b.org"));
    EXPECT_TRUE(say(100.0, "a.org"));
    // b.org at 101 is only 1 s after its own block, so it does not count, whatever a.org did; at
    // 120 it is 19 s after its last block and counts.
    EXPECT_FALSE(say(101.0, "b.org"));
    EXPECT_TRUE(say(120.0, "b.org"));
    EXPECT_EQ(sayaclar.deneme, 3);
    // Per-name counts keep the order in which each name was first counted, b.org before a.org, not
    // alphabetical order.
    EXPECT_EQ(sayaclar.sayimlar, (Sayimlar{{"b.org", 2}, {"a.org", 1}}));
    EXPECT_EQ(sayaclar.son_engellenen, "b.org");
}

TEST_F(SayimTesti, LastBlockTimesOutliveACounterResetBetweenRuns) {
    EXPECT_TRUE(say(100.0, "example.com"));
    // A new session: the main window empties the counters, the blocker
    // starts with onceki_deneme; the times of the last blocks stay.
    sayaclar.deneme = 5;
    sayaclar.sayimlar.clear();
    // At 108 the kept time of 100 is only 8 s old, so the block does not count: the total stays 5
    // and no zero entry is added for the name.
    EXPECT_FALSE(say(108.0, "example.com"));
    EXPECT_EQ(sayaclar.deneme, 5);
    EXPECT_TRUE(sayaclar.sayimlar.empty());
    // 118.5 is 10.5 s after the block at 108, so it counts and raises the carried-over total from
    // 5 to 6.
    EXPECT_TRUE(say(118.5, "example.com"));
    EXPECT_EQ(sayaclar.deneme, 6);
    EXPECT_EQ(sayaclar.sayimlar, (Sayimlar{{"example.com", 1}}));
}

TEST_F(SayimTesti, PruningForgetsOnlyNamesWhoseNextBlockCountsAnyway) {
    say(100.0, "eski.org");
    say(105.0, "sinirda.org");
    say(114.0, "yeni.org");
    // At 115, eski.org was last blocked 15 s before and is dropped; yeni.org is 1 s old.
    vesk::site_engelleyici::son_sayimi_buda(son_sayim, 115.0);
    EXPECT_FALSE(son_sayim.contains("eski.org"));
    EXPECT_TRUE(son_sayim.contains("sinirda.org"));  // exactly 10 s: a block now would not count
    EXPECT_TRUE(son_sayim.contains("yeni.org"));

    // Counting with pruning after every block gives what it gives without.
    const double zamanlar[] = {200, 203, 210, 213.5, 223.5, 223.6, 240, 250, 250.01, 262};
    // Two counters get the same blocks of one name, and one has its times pruned after every block
    // as if ten seconds had passed; totals and per-name counts must come out equal. The times sit
    // on the ten-second boundary: 213.5 to 223.5 and 240 to 250 are exactly ten seconds, while
    // 223.6 to 240 and 250.01 to 262 are more.
    Sayaclar budanan;
    SonSayim budanan_son;
    Sayaclar budanmayan;
    SonSayim budanmayan_son;
    for (const double t : zamanlar) {
        saat.mono_ayarla(t);
        _say(budanan, budanan_son, "x.org", saat);
        vesk::site_engelleyici::son_sayimi_buda(budanan_son, t + 10.0);
        _say(budanmayan, budanmayan_son, "x.org", saat);
    }
    EXPECT_EQ(budanan.deneme, budanmayan.deneme);
    EXPECT_EQ(budanan.sayimlar, budanmayan.sayimlar);
}

// --- Flow record --------------------------------------------------------------------

TEST(AkisKaydi, CountsItsStreamFromWhereItBeganAndHasDecidedNothing) {
    // The fake clock gets two readings; the record's zaman takes the second, 4321.5, as checked at
    // the end.
    SahteSaat saat(1.7e9, 4321.5);
    const Bayt merhaba = istemci_merhabasi("engelli.example");
    // Built from two sequence numbers; before any bytes are held, sonraki_seq equals the first.
    Akis akis(0xFFFFFF00u, 0xFFFFFEFFu, saat);
    EXPECT_EQ(akis.sonraki_seq(), 0xFFFFFF00u);
    // Keeps the first 300 bytes of a client hello as the stream seen so far.
    akis.ham.assign(merhaba.begin(), merhaba.begin() + 300);
    // With 300 bytes seen, the next expected number is 0xFFFFFF00 plus 300, which is 4294967340
    // and wraps modulo 2^32 to 44.
    akis.gorulen = 300;
    EXPECT_EQ(akis.sonraki_seq(), 44u);  // wraps round
    // The second constructor argument is kept as isn.
    EXPECT_EQ(akis.isn, std::optional<std::uint32_t>(0xFFFFFEFFu));
    // Checked only as at least the 300 bytes held.
    EXPECT_GE(akis.tutulan(), 300u);
    // A fresh record has no block decision and has not been let go.
    EXPECT_FALSE(akis.engel.has_value());
    EXPECT_FALSE(akis.birakildi);
    EXPECT_EQ(akis.zaman, 4321.5);
}

// --- Open HTTPS connections ---------------------------------------------------------

// Table text as this (little-endian) kind of machine writes it.
const char TCP4[] =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    // listening
    "   0: 0100007F:0277 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 23456 1\n"
    // 10.0.2.15:53940 -> 142.74.217.42:443, established
    "   1: 0F02000A:D2B4 2AD94A8E:01BB 01 00000000:00000000 02:000A7B52 00000000  1000        0 34567 2\n"
    // the same pair in TIME_WAIT and in SYN_SENT
    "   2: 0F02000A:B0A2 2AD94A8E:01BB 06 00000000:00000000 03:00001624 00000000     0        0 0 3\n"
    "   3: 0F02000A:B0A4 2AD94A8E:01BB 02 00000000:00000000 00:00000000 00000000  1000        0 34568 2\n"
    // from local port 443 to remote port 53940
    "   4: 0F02000A:01BB 2AD94A8E:D2B4 01 00000000:00000000 00:00000000 00000000  1000        0 34569 2\n"
    // remote port 80
    "   5: 0F02000A:B0A6 2AD94A8E:0050 01 00000000:00000000 00:00000000 00000000  1000        0 34570 2\n";
const char TCP6[] =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
    "tm->when retrnsmt   uid  timeout inode\n"
    // v4-mapped: 10.0.2.15:50000 -> 142.74.217.42:443
    "   0: 0000000000000000FFFF00000F02000A:C350 0000000000000000FFFF00002AD94A8E:01BB 01 00000000:00000000 "
    "00:00000000 00000000  1000        0 22222 1\n"
    // 2001:db8::1:50001 -> 2001:db8::2:443
    "   1: B80D0120000000000000000001000000:C351 B80D0120000000000000000002000000:01BB 01 00000000:00000000 "
    "00:00000000 00000000  1000        0 33333 1\n"
    // the same in CLOSE_WAIT
    "   2: B80D0120000000000000000001000000:C352 B80D0120000000000000000002000000:01BB 08 00000000:00000000 "
    "00:00000000 00000000  1000        0 33334 1\n";

// Parses both fixture tables and appends a UDP endpoint, giving every kind of row the filter must
// drop plus the three it keeps.
std::vector<Baglanti> fikstur_tablosu() {
    namespace bt = vesk::platform::baglanti_tablosu;
    std::vector<Baglanti> tablo;
    // The flag tells coz which address family the text is in; only the baglanti part of each
    // parsed row is kept.
    for (const auto& [metin, v6] : {std::pair{TCP4, false}, std::pair{TCP6, true}}) {
        for (const auto& s : bt::coz(metin, Protokol::Tcp, v6)) tablo.push_back(s.baglanti);
    }
    // A UDP endpoint to port 443 is no HTTPS connection.
    Baglanti udp;
    udp.protokol = Protokol::Udp;
    udp.yerel = vesk::platform::UcNokta{IpAdresi::v4_adresi(10, 0, 2, 15), 40000};
    udp.uzak = vesk::platform::UcNokta{IpAdresi::v4_adresi(142, 74, 217, 42), 443};
    tablo.push_back(udp);
    return tablo;
}

// Builds an IPv6 IpAdresi from its text form by way of QHostAddress, which gives the 16 bytes in
// network order.
IpAdresi v6(const char* metin) {
    const Q_IPV6ADDR ham = QHostAddress(QString::fromLatin1(metin)).toIPv6Address();
    IpAdresi adres;
    adres.v6 = true;
    for (int i = 0; i < 16; ++i) adres.bayt[static_cast<std::size_t>(i)] = ham[i];
    return adres;
}

// An outgoing IPv4 TCP segment without payload; checksums are not read.
std::vector<std::uint8_t> v4_paketi(const std::array<std::uint8_t, 4>& kaynak, std::uint16_t kaynak_port,
                                    const std::array<std::uint8_t, 4>& hedef, std::uint16_t hedef_port) {
    // A bare IPv4 header: twelve fixed bytes, then the four-byte source and destination addresses.
    std::vector<std::uint8_t> p = {0x45, 0, 0, 40, 0, 0, 0x40, 0, 64, 6, 0, 0};
    p.insert(p.end(), kaynak.begin(), kaynak.end());
    p.insert(p.end(), hedef.begin(), hedef.end());
    // The 20-byte TCP header starts with both ports written high byte first; the rest is fixed.
    const std::uint8_t tcp[] = {static_cast<std::uint8_t>(kaynak_port >> 8), static_cast<std::uint8_t>(kaynak_port),
                                static_cast<std::uint8_t>(hedef_port >> 8), static_cast<std::uint8_t>(hedef_port),
                                0, 0, 0, 1, 0, 0, 0, 1, 0x50, 0x10, 0xFF, 0xFF, 0, 0, 0, 0};
    p.insert(p.end(), std::begin(tcp), std::end(tcp));
    return p;
}

// Of the fixture rows, only the established TCP ones with remote port 443 survive; the listening,
// TIME_WAIT, SYN_SENT, CLOSE_WAIT, local-port-443, remote-port-80 and UDP rows all drop out.
TEST(AcikHttpsBaglantilari, KeepsEstablishedConnectionsToPort443OfBothFamilies) {
    SahteSurecler surecler;
    surecler.baglantilari_ayarla(fikstur_tablosu());
    // The snapshot is taken from the process service's connection list, here the fake's fixture
    // table.
    const auto kume = _acik_https_baglantilari(surecler);

    const auto yerel = IpAdresi::v4_adresi(10, 0, 2, 15);
    const auto uzak = IpAdresi::v4_adresi(142, 74, 217, 42);
    // Each key is the local address and port, then the remote address and port.
    const vesk::site_engelleyici::BaglantiKumesi beklenen{
        {yerel, 53940, uzak, 443},
        {yerel, 50000, uzak, 443},  // v4-mapped, kept as v4
        {v6("2001:db8::1"), 50001, v6("2001:db8::2"), 443},
    };
    EXPECT_EQ(kume, beklenen);
}

TEST(AcikHttpsBaglantilari, KeyOfAMappedConnectionEqualsTheKeyOfItsPackets) {
    SahteSurecler surecler;
    surecler.baglantilari_ayarla(fikstur_tablosu());
    const auto kume = _acik_https_baglantilari(surecler);

    const auto paket = v4_paketi({10, 0, 2, 15}, 50000, {142, 74, 217, 42}, 443);
    const auto baslik = vesk::site_engelleyici::basligi_oku(paket);
    ASSERT_TRUE(baslik);
    // akis_anahtari turns the parsed header into the same four-part key, so a packet can be
    // checked against the snapshot directly.
    const auto anahtar = akis_anahtari(*baslik);
    ASSERT_TRUE(anahtar);
    // This holds only because the v4-mapped row was stored under plain IPv4 addresses, the form a
    // v4 packet yields.
    EXPECT_TRUE(kume.contains(*anahtar));
    // The reverse direction is another key.
    const auto geri = vesk::site_engelleyici::basligi_oku(v4_paketi({142, 74, 217, 42}, 443, {10, 0, 2, 15}, 50000));
    ASSERT_TRUE(geri);
    EXPECT_FALSE(kume.contains(*akis_anahtari(*geri)));
}

TEST(AcikHttpsBaglantilari, TableFailureReachesTheCaller) {
    SahteSurecler surecler;
    // baglanti_hatasi makes the fake's connection list throw with the given type;
    // _acik_https_baglantilari passes the exception on instead of returning a set.
    surecler.baglanti_hatasi(SurecHataTuru::ErisimReddedildi);
    try {
        _acik_https_baglantilari(surecler);
        FAIL() << "no failure";
    } catch (const SurecHatasi& e) {
        EXPECT_EQ(e.tur(), SurecHataTuru::ErisimReddedildi);
    }
}

}  // namespace
