// The site blocker against the fake packet channel, flow source, process
// services and clock. A packet is handled in full (verdict, counting,
// clean-up) before the loop waits in its next receive, so after
// islenmesini_bekle the records of the channel show everything the blocker
// did with the packets sent so far.
#include "vesk/site_engelleyici.h"
#include "destek/paket_uretici.h"

#include "destek/test_destek.h"
#include "sahte/sahte_akis_kaynagi.h"
#include "sahte/sahte_paket_kanali.h"
#include "sahte/sahte_saat.h"
#include "sahte/sahte_surecler.h"
#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"
#include "vesk/gunluk.h"
#include "vesk/paket.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <malloc.h>
#include <mutex>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The packet descriptions below name only the fields a case changes; g++ 12
// warns about the members a designated initializer leaves to their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using namespace std::chrono_literals;
using vesk::platform::Baglanti;
using vesk::platform::IpAdresi;
using vesk::platform::Protokol;
using vesk::platform::SurecHataTuru;
using vesk::platform::TcpDurumu;
using vesk::platform::UcNokta;
using vesk::site_engelleyici::Sayimlar;
using vesk::site_engelleyici::SiteEngelleyici;
using vesk::test::Bayt;
using vesk::test::SahteAkisKaynagi;
using vesk::test::SahteKanal;
using vesk::test::SahtePaketKanali;
using vesk::test::SahteSaat;
using vesk::test::SahteSurecler;
using Tur = SahteKanal::Tur;
using Kayit = SahteKanal::Kayit;

namespace se = vesk::site_engelleyici;
using vesk::test::dns_sorgusu;
using vesk::test::ekle;
using vesk::test::ekle16;
using vesk::test::ekle32;
using vesk::test::ip_paketi;
using vesk::test::istemci_merhabasi;
using vesk::test::Tcp;
using vesk::test::tcp;
using vesk::test::V4_ISTEMCI;
using vesk::test::V4_SUNUCU;
using vesk::test::V6_ISTEMCI;
using vesk::test::V6_SUNUCU;

// --- Building packets -----------------------------------------------------------

Bayt parca(const Bayt& b, std::size_t bas, std::size_t son) { return Bayt(b.begin() + bas, b.begin() + son); }

Bayt udp(std::uint16_t hedef_port, const Bayt& yuk, bool v6 = false) {
    Bayt b;
    ekle16(b, 53000);
    ekle16(b, hedef_port);
    ekle16(b, static_cast<std::uint32_t>(8 + yuk.size()));
    ekle16(b, 0);
    ekle(b, yuk);
    return ip_paketi(v6, se::PROTOKOL_UDP, b);
}

// Application data of a running connection.
Bayt uygulama_verisi(std::size_t n = 40) {
    Bayt b = {23, 3, 3};
    ekle16(b, static_cast<std::uint32_t>(n));
    b.insert(b.end(), n, 0x5A);
    return b;
}

IpAdresi v4(const std::array<std::uint8_t, 4>& a) { return IpAdresi::v4_adresi(a[0], a[1], a[2], a[3]); }

// The connection-table row of the v4 connection from kaynak_port to the
// server's port 443.
Baglanti acik_baglanti(std::uint16_t kaynak_port) {
    Baglanti b;
    b.protokol = Protokol::Tcp;
    b.yerel = UcNokta{v4(V4_ISTEMCI), kaynak_port};
    b.uzak = UcNokta{v4(V4_SUNUCU), 443};
    b.durum = TcpDurumu::Kurulu;
    b.pid = 300;
    return b;
}

// --- Outcomes ----------------------------------------------------------------------

// Birak: forwarded, and its connection let go for good (its later packets
// may pass without the blocker).
enum class Sonuc { Gecir, Dusur, Sifirla, Birak };

std::ostream& operator<<(std::ostream& os, Sonuc s) {
    switch (s) {
    case Sonuc::Gecir:
        return os << "forwarded";
    case Sonuc::Dusur:
        return os << "dropped";
    case Sonuc::Sifirla:
        return os << "reset";
    case Sonuc::Birak:
        return os << "forwarded and let go";
    }
    return os;
}

// What the channel must have recorded for a packet of this id and outcome.
std::vector<Kayit> beklenen_kayitlar(Sonuc sonuc, std::uint64_t kimlik, const Bayt& paket) {
    switch (sonuc) {
    case Sonuc::Gecir:
        return {Kayit{Tur::Gecir, kimlik, paket}};
    case Sonuc::Dusur:
        return {Kayit{Tur::Dusur, kimlik, paket}};
    case Sonuc::Sifirla:
        return {Kayit{Tur::Enjekte, kimlik, *se::_rst_paketi(paket)}, Kayit{Tur::Dusur, kimlik, paket}};
    case Sonuc::Birak:
        return {Kayit{Tur::GecirVeBirak, kimlik, paket}};
    }
    return {};
}

std::string kayit_metni(const std::vector<Kayit>& kayitlar) {
    std::string s;
    for (const auto& k : kayitlar) {
        s += k.tur == Tur::Gecir          ? "forward "
             : k.tur == Tur::GecirVeBirak ? "forward and let go "
             : k.tur == Tur::Dusur        ? "drop "
                                          : "inject ";
        s += std::to_string(k.kimlik) + "; ";
    }
    return s.empty() ? "nothing" : s;
}

// The blocker with its fakes, for one test or one case of a table. The fakes
// are made first, so they outlive the blocker.
struct Duzenek {
    SahteSaat saat;
    SahteSurecler surecler;
    SahteAkisKaynagi akis_kaynagi;
    SahtePaketKanali kanallar;
    SiteEngelleyici engelleyici{kanallar.acici(), akis_kaynagi.acici(), surecler, saat};
    std::shared_ptr<SahteKanal> kanal;
    int acilan_kanal = 0;

    // Starts a run and returns once it waits for its first packet.
    void baslat(const QStringList& siteler, bool izin_modu = false, int onceki_deneme = 0) {
        engelleyici.baslat(siteler, onceki_deneme, izin_modu);
        kanal = kanallar.kanal(acilan_kanal++);
        ASSERT_TRUE(kanal) << "no channel was opened";
        ASSERT_TRUE(kanal->beklemeye_gecmesini_bekle());
    }

    // Sends one packet and returns what the blocker did with it.
    std::vector<Kayit> gonder(const Bayt& paket) {
        const std::size_t once = kanal->kayitlar().size();
        kanal->gonder(paket);
        EXPECT_TRUE(kanal->islenmesini_bekle());
        const auto hepsi = kanal->kayitlar();
        return std::vector<Kayit>(hepsi.begin() + static_cast<std::ptrdiff_t>(once), hepsi.end());
    }

    // Sends one packet and checks its outcome.
    void bekle(const Bayt& paket, Sonuc sonuc, const std::string& ne = {}) {
        const std::size_t once = kanal->kayitlar().size();
        const std::uint64_t kimlik = kanal->gonder(paket);
        ASSERT_TRUE(kanal->islenmesini_bekle());
        const auto hepsi = kanal->kayitlar();
        const std::vector<Kayit> yeni(hepsi.begin() + static_cast<std::ptrdiff_t>(once), hepsi.end());
        EXPECT_EQ(yeni, beklenen_kayitlar(sonuc, kimlik, paket))
            << ne << ": expected " << sonuc << ", got " << kayit_metni(yeni);
    }

    // Waits until the run's thread has ended.
    bool bitmesini_bekle(std::chrono::milliseconds sure = 5s) {
        const auto son = std::chrono::steady_clock::now() + sure;
        while (engelleyici.calisiyor_mu()) {
            if (std::chrono::steady_clock::now() > son) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
};

const QStringList LISTE = {"engelli.example", "diger.example"};
// The acknowledgment number of a client's packet once the server has
// answered its hello (the hellos here carry the default 777000).
constexpr std::uint32_t CEVAP_ACKI = 779000;
const std::string ENGELLI = "www.engelli.example";
const std::string IZINLI = "izinli.example";

// The ClientHello of a blocked and of an allowed site in two segments, cut
// where a browser might cut it.
struct IkiParca {
    Bayt birinci;
    Bayt ikinci;
};

IkiParca iki_parca(const std::string& sni, Tcp t = {}) {
    const Bayt merhaba = istemci_merhabasi(sni);
    const std::size_t kesim = 300;
    Tcp a = t;
    a.yuk = parca(merhaba, 0, kesim);
    Tcp b = t;
    b.seq = t.seq + static_cast<std::uint32_t>(kesim);
    b.yuk = parca(merhaba, kesim, merhaba.size());
    return {tcp(a), tcp(b)};
}

}  // namespace

// --- One packet at a time, outside and during a break -------------------------------

namespace {

struct SonucDurumu {
    const char* ad;
    std::vector<Bayt> once;  // handled first, outside a break
    Bayt paket;              // the packet whose outcome is checked
    Sonuc molasiz;
    Sonuc molada;
    bool sayilir = false;  // counted outside a break (never during one)
    bool acik_baglanti = false;  // the packet's connection was open at the start
};

std::vector<SonucDurumu> sonuc_durumlari() {
    const Bayt engelli = istemci_merhabasi(ENGELLI);
    const Bayt izinli = istemci_merhabasi(IZINLI);
    const auto engelli_iki = iki_parca(ENGELLI);
    const auto izinli_iki = iki_parca(IZINLI);
    const Bayt veri = tcp({.yuk = uygulama_verisi(), .seq = 1000 + static_cast<std::uint32_t>(engelli.size())});
    const Bayt izinli_veri =
        tcp({.yuk = uygulama_verisi(), .seq = 1000 + static_cast<std::uint32_t>(izinli.size()), .ack = CEVAP_ACKI});
    const Bayt cevapsiz_veri = tcp({.yuk = uygulama_verisi(), .seq = 1000 + static_cast<std::uint32_t>(izinli.size())});
    return {
        {"UDP to port 443", {}, udp(443, Bayt(1200, 0xC3)), Sonuc::Dusur, Sonuc::Gecir},
        {"IPv6 UDP to port 443", {}, udp(443, Bayt(1200, 0xC3), true), Sonuc::Dusur, Sonuc::Gecir},
        {"DNS query for type 65", {}, udp(53, dns_sorgusu(65)), Sonuc::Dusur, Sonuc::Gecir},
        {"DNS query for type 1", {}, udp(53, dns_sorgusu(1)), Sonuc::Gecir, Sonuc::Gecir},
        {"DNS query for type 28", {}, udp(53, dns_sorgusu(28)), Sonuc::Gecir, Sonuc::Gecir},
        {"unreadable DNS query", {}, udp(53, Bayt{1, 2, 3, 4, 5}), Sonuc::Gecir, Sonuc::Gecir},
        {"not an IP packet", {}, Bayt{0x12, 0x34, 0x56}, Sonuc::Gecir, Sonuc::Gecir},
        {"no record, not a ClientHello, open at the start", {}, tcp({.yuk = uygulama_verisi()}), Sonuc::Sifirla,
         Sonuc::Gecir, false, true},
        {"no record, not a ClientHello", {}, tcp({.yuk = uygulama_verisi()}), Sonuc::Gecir, Sonuc::Gecir},
        {"first part of a ClientHello", {}, engelli_iki.birinci, Sonuc::Gecir, Sonuc::Gecir},
        {"part completing a blocked ClientHello", {engelli_iki.birinci}, engelli_iki.ikinci, Sonuc::Sifirla,
         Sonuc::Gecir, true},
        {"whole blocked ClientHello", {}, tcp({.yuk = engelli}), Sonuc::Sifirla, Sonuc::Gecir, true},
        {"whole blocked ClientHello over IPv6", {}, tcp({.yuk = engelli, .v6 = true}), Sonuc::Sifirla, Sonuc::Gecir,
         true},
        {"ClientHello of the bare listed name", {}, tcp({.yuk = istemci_merhabasi("diger.example")}),
         Sonuc::Sifirla, Sonuc::Gecir, true},
        // An allowed hello is forwarded, but its connection is let go only
        // once the server has answered and the client has moved on: until
        // then another hello may come.
        {"part completing an allowed ClientHello", {izinli_iki.birinci}, izinli_iki.ikinci, Sonuc::Gecir,
         Sonuc::Gecir},
        {"ClientHello of a name that only ends like a listed one", {},
         tcp({.yuk = istemci_merhabasi("notengelli.example")}), Sonuc::Gecir, Sonuc::Gecir},
        {"ClientHello without a server name", {}, tcp({.yuk = istemci_merhabasi(std::nullopt)}), Sonuc::Gecir,
         Sonuc::Gecir},
        {"connection decided blocked", {tcp({.yuk = engelli})}, veri, Sonuc::Dusur, Sonuc::Gecir},
        {"allowed connection, data before the answer", {tcp({.yuk = izinli})}, cevapsiz_veri, Sonuc::Gecir,
         Sonuc::Gecir},
        {"allowed connection, data after the answer", {tcp({.yuk = izinli})}, izinli_veri, Sonuc::Birak,
         Sonuc::Birak},
    };
}

}  // namespace

TEST(SiteEngelleyiciSonuc, EachKindOfPacketOutsideAndDuringABreak) {
    for (const auto& d : sonuc_durumlari()) {
        for (const bool mola : {false, true}) {
            SCOPED_TRACE(std::string(d.ad) + (mola ? ", during a break" : ", outside a break"));
            Duzenek z;
            if (d.acik_baglanti) z.surecler.baglantilari_ayarla({acik_baglanti(50000)});
            z.baslat(LISTE);
            for (const auto& p : d.once) z.gonder(p);
            const int once = z.engelleyici.deneme();
            z.engelleyici.mola_ayarla(mola);
            z.bekle(d.paket, mola ? d.molada : d.molasiz);
            EXPECT_EQ(z.engelleyici.deneme() - once, d.sayilir && !mola ? 1 : 0);
            EXPECT_TRUE(z.engelleyici.hata().isEmpty());
        }
    }
}

// --- Reassembly ----------------------------------------------------------------------

TEST(SiteEngelleyiciBirlestirme, ClientHelloInTwoSegmentsIsJudgedWhenComplete) {
    Duzenek z;
    z.baslat(LISTE);
    // The sequence numbers wrap round between the two parts.
    const auto engelli = iki_parca(ENGELLI, {.seq = 0xFFFFFF00, .kaynak_port = 50001});
    z.bekle(engelli.birinci, Sonuc::Gecir, "first part");
    EXPECT_EQ(z.engelleyici.deneme(), 0);
    z.bekle(engelli.ikinci, Sonuc::Sifirla, "second part");
    const auto anlik = z.engelleyici.anlik();
    EXPECT_EQ(anlik.deneme, 1);
    EXPECT_EQ(anlik.son_engellenen, QString("engelli.example"));
    EXPECT_EQ(anlik.sayimlar, (Sayimlar{{"engelli.example", 1}}));

    const auto izinli = iki_parca(IZINLI, {.kaynak_port = 50002});
    z.bekle(izinli.birinci, Sonuc::Gecir, "first part, allowed");
    z.bekle(izinli.ikinci, Sonuc::Gecir, "second part, allowed");
    EXPECT_EQ(z.engelleyici.deneme(), 1);
}

// --- Bounded flow records ----------------------------------------------------------

TEST(SiteEngelleyiciSinir, AFloodOfNewConnectionsStaysWithinTheBoundOldestGoFirst) {
    Duzenek z;
    z.baslat(LISTE);
    // Connections that never finish their hello, each holding a record: the
    // first hundred are older than the rest.
    const std::size_t eski = 100;
    const std::size_t toplam = se::AKIS_EN_FAZLA + 300;
    const auto kaynak_portu = [](std::size_t i) { return static_cast<std::uint16_t>(10000 + i); };
    std::vector<IkiParca> parcalar;
    for (std::size_t i = 0; i < toplam; ++i) parcalar.push_back(iki_parca(ENGELLI, {.kaynak_port = kaynak_portu(i)}));
    for (std::size_t i = 0; i < toplam; ++i) {
        if (i == eski) {
            ASSERT_TRUE(z.kanal->islenmesini_bekle());
            z.saat.ilerle(1);
        }
        z.kanal->gonder(parcalar[i].birinci);
    }
    ASSERT_TRUE(z.kanal->islenmesini_bekle(60s));

    // Records that made room were judged on the part they held (the name
    // is in it) and cut there: a reset from the last packet each sent.
    // The oldest went first, an eighth of the bound at a time.
    const auto sifirlanan_portlar = [&](std::size_t bas) {
        const auto enjekte = z.kanal->kayitlar(Tur::Enjekte);
        std::set<std::uint16_t> portlar;
        for (std::size_t i = bas; i < enjekte.size(); ++i) {
            // A reset goes from the server's port to the connection's own.
            const auto b = se::basligi_oku(enjekte[i]);
            EXPECT_TRUE(b && b->tcp);
            if (b && b->tcp) portlar.insert(b->tcp->hedef_port);
        }
        return portlar;
    };
    const auto giden = sifirlanan_portlar(0);
    EXPECT_GE(giden.size() + se::AKIS_EN_FAZLA, toplam) << "more records than the bound";
    EXPECT_LE(giden.size() + se::AKIS_EN_FAZLA, toplam + se::AKIS_EN_FAZLA / 4) << "far more records went than needed";
    for (std::size_t i = 0; i < eski; ++i) EXPECT_TRUE(giden.contains(kaynak_portu(i))) << i;
    EXPECT_FALSE(giden.contains(kaynak_portu(toplam - 1)));
    EXPECT_EQ(z.engelleyici.deneme(), 1) << "one name, one attempt";

    // A new connection at the bound is judged as always.
    z.saat.ilerle(1);
    const auto taze = iki_parca(ENGELLI, {.kaynak_port = 9000});
    z.bekle(taze.birinci, Sonuc::Gecir, "first part of a fresh hello");
    z.bekle(taze.ikinci, Sonuc::Sifirla, "the fresh hello completed");

    // No rest of a hello passes: a record still held judges it whole, a
    // connection cut before gets another reset.
    const std::size_t gecen = z.kanal->kayitlar(Tur::Gecir).size() + z.kanal->kayitlar(Tur::GecirVeBirak).size();
    const std::size_t dusen = z.kanal->kayitlar(Tur::Dusur).size();
    for (std::size_t i = 0; i < toplam; ++i) z.kanal->gonder(parcalar[i].ikinci);
    ASSERT_TRUE(z.kanal->islenmesini_bekle(60s));
    EXPECT_EQ(z.kanal->kayitlar(Tur::Gecir).size() + z.kanal->kayitlar(Tur::GecirVeBirak).size(), gecen)
        << "a rest was forwarded";
    EXPECT_EQ(z.kanal->kayitlar(Tur::Dusur).size() - dusen, toplam) << "every rest of a hello is dropped";
    EXPECT_TRUE(z.engelleyici.hata().isEmpty());
}

TEST(SiteEngelleyiciSinir, AHelloLongerThanServersTakeIsJudgedAtOnceAndNotCollected) {
    // A record header that claims 65535 bytes: TLS never sends that much in
    // one record, so nothing is waited for. Nor for a hello whose handshake
    // header claims more than any server takes.
    Bayt kayit_iddiasi = {22, 3, 1, 0xFF, 0xFF, 1};
    kayit_iddiasi.resize(200, 0x33);
    Bayt merhaba_iddiasi = {22, 3, 1, 0, 195, 1};
    const auto fazla = static_cast<std::uint32_t>(se::MERHABA_MESAJI_EN_FAZLA_BAYT + 1);
    merhaba_iddiasi.push_back(static_cast<std::uint8_t>(fazla >> 16));
    ekle16(merhaba_iddiasi, fazla & 0xFFFF);
    merhaba_iddiasi.resize(200, 0x33);
    for (const auto& [iddia, ad] : {std::pair{kayit_iddiasi, "a record"}, std::pair{merhaba_iddiasi, "a hello"}}) {
        {
            SCOPED_TRACE(std::string(ad) + ", blocking mode");
            Duzenek z;
            z.baslat(LISTE);
            z.bekle(tcp({.yuk = iddia, .seq = 5000}), Sonuc::Birak, "no readable name");
            z.bekle(tcp({.yuk = Bayt(1000, 0x44), .seq = 5200}), Sonuc::Birak, "the flow was decided as allowed");
            EXPECT_EQ(z.engelleyici.deneme(), 0);
        }
        {
            SCOPED_TRACE(std::string(ad) + ", allow-list mode, a browser");
            Duzenek z;
            z.baslat({"izinli.example"}, true);
            z.akis_kaynagi.kuruldu(6, 50000, z.surecler.surec_ekle("chromium"));
            ASSERT_TRUE(z.akis_kaynagi.islenmesini_bekle());
            z.bekle(tcp({.yuk = iddia, .seq = 5000}), Sonuc::Sifirla, "a browser's hello without a readable name");
        }
    }
    // The largest record TLS allows, and the largest hello servers take, in
    // records of that size with the name at the very end, are still read
    // and judged.
    const std::size_t cekirdek = istemci_merhabasi(ENGELLI, 0, true).size();
    const Bayt en_buyuk_kayit = istemci_merhabasi(ENGELLI, se::MERHABA_EN_FAZLA_BAYT - cekirdek, true);
    ASSERT_EQ(en_buyuk_kayit.size(), static_cast<std::size_t>(se::MERHABA_EN_FAZLA_BAYT));
    const Bayt en_buyuk = vesk::test::en_buyuk_istemci_merhabasi(ENGELLI);
    ASSERT_EQ(en_buyuk.size(), static_cast<std::size_t>(9 + se::MERHABA_MESAJI_EN_FAZLA_BAYT));
    const Bayt en_buyuk_merhaba = vesk::test::kayitlara_bol(en_buyuk, {});
    for (const auto& [akis, ad] : {std::pair{en_buyuk_kayit, "the largest record"},
                                   std::pair{en_buyuk_merhaba, "the largest hello"}}) {
        SCOPED_TRACE(ad);
        Duzenek z;
        z.baslat(LISTE);
        std::uint32_t seq = 1000;
        for (std::size_t bas = 0; bas < akis.size(); bas += 1400) {
            const std::size_t son = std::min(akis.size(), bas + 1400);
            const Bayt p = tcp({.yuk = parca(akis, bas, son), .seq = seq});
            z.bekle(p, son == akis.size() ? Sonuc::Sifirla : Sonuc::Gecir, "segment at " + std::to_string(bas));
            seq += static_cast<std::uint32_t>(son - bas);
        }
        EXPECT_EQ(z.engelleyici.deneme(), 1);
    }
}

TEST(SiteEngelleyiciSinir, AHelloBrokenOffByAnotherRecordIsJudgedOnWhatItHeld) {
    // No server takes a hello that another record breaks into: one whose
    // part held no name is cut without a count, one whose part named the
    // site is judged by it.
    const auto kesik = [](const std::string& sni, std::size_t ilk) {
        Bayt b = vesk::test::kayitlara_bol(istemci_merhabasi(sni), {ilk});
        b.resize(5 + ilk);
        ekle(b, uygulama_verisi());
        return b;
    };
    struct Durum {
        const char* ad;
        Bayt akis;
        Sonuc sonuc;
        int deneme;
    };
    const Durum durumlar[] = {
        {"no name in the part held", kesik(ENGELLI, 100), Sonuc::Sifirla, 0},
        {"the listed name in the part held", kesik(ENGELLI, 200), Sonuc::Sifirla, 1},
        {"another name in the part held", kesik(IZINLI, 200), Sonuc::Birak, 0},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        Duzenek z;
        z.baslat(LISTE);
        z.bekle(tcp({.yuk = d.akis}), d.sonuc);
        EXPECT_EQ(z.engelleyici.deneme(), d.deneme);
    }
}

namespace {

// A channel that makes each packet only when the blocker takes it and keeps
// no copy, only the verdicts per source port: during a flood the heap holds
// what the blocker holds and little else.
struct UretenKanalDurumu {
    std::mutex m;
    std::condition_variable cv;
    std::function<std::optional<Bayt>()> uret;  // the next packet; none: the flood is over
    std::map<std::uint16_t, std::vector<Tur>> kararlar;
    bool bitti = false;  // every packet was handed out and handled
    bool kapali = false;
    std::size_t yigin_basta = 0;  // heap in use when the first packet was asked for
    std::size_t yigin_sonda = 0;  // and once every packet was handled
};

std::size_t yigin() {
    const struct mallinfo2 m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
}

class UretenKanal final : public vesk::platform::PaketKanali {
public:
    explicit UretenKanal(std::shared_ptr<UretenKanalDurumu> d) : d_(std::move(d)) {}
    vesk::platform::Paket al() override {
        std::unique_lock k(d_->m);
        if (kimlik_ == 0) d_->yigin_basta = yigin();
        if (!d_->kapali) {
            if (auto p = d_->uret()) return {++kimlik_, std::move(*p)};
            d_->yigin_sonda = yigin();
            d_->bitti = true;
            d_->cv.notify_all();
            d_->cv.wait(k, [&] { return d_->kapali; });
        }
        throw vesk::platform::PaketKanaliHatasi("closed");
    }
    void gecir(const vesk::platform::Paket& p) override { kaydet(p, Tur::Gecir); }
    void gecir_ve_birak(const vesk::platform::Paket& p) override { kaydet(p, Tur::GecirVeBirak); }
    void dusur(const vesk::platform::Paket& p) override { kaydet(p, Tur::Dusur); }
    void enjekte_et(const vesk::platform::Paket& p, std::span<const std::uint8_t>) override {
        kaydet(p, Tur::Enjekte);
    }
    void kapat() noexcept override {
        std::lock_guard k(d_->m);
        d_->kapali = true;
        d_->cv.notify_all();
    }

private:
    void kaydet(const vesk::platform::Paket& p, Tur tur) {
        const auto b = se::basligi_oku(p.veri);
        ASSERT_TRUE(b && b->tcp);
        std::lock_guard k(d_->m);
        d_->kararlar[b->tcp->kaynak_port].push_back(tur);
    }
    std::shared_ptr<UretenKanalDurumu> d_;
    std::uint64_t kimlik_ = 0;
};

}  // namespace

TEST(SiteEngelleyiciSinir, AllRecordsTogetherHoldBoundedBytesAndOneThatMeetsTheBoundIsJudgedOnItsPart) {
    // 3,000 connections each send 100 KB of a 128 KB hello that never ends,
    // the name (the listed one) at its end. Then ten more, taking turns
    // packet by packet, whose name comes early in a long hello: more than
    // the bound can still take, so one of them at least meets it.
    constexpr std::size_t BAGLANTI = 3000;
    constexpr std::size_t GONDERILEN = 100 * 1024;
    constexpr std::size_t BOLUM = 16389;  // one whole record a segment
    Bayt sel = vesk::test::kayitlara_bol(vesk::test::en_buyuk_istemci_merhabasi(ENGELLI), {});
    sel.resize(GONDERILEN);
    const Bayt erken_engelli = vesk::test::kayitlara_bol(istemci_merhabasi(ENGELLI, 60 * 1024), {});
    const Bayt erken_izinli = vesk::test::kayitlara_bol(istemci_merhabasi(IZINLI, 60 * 1024), {});
    ASSERT_EQ(erken_engelli.size(), erken_izinli.size() + ENGELLI.size() - IZINLI.size());
    constexpr std::size_t SONRAKI = 10;
    const auto sonraki_portu = [](std::size_t i) { return static_cast<std::uint16_t>(9000 + i); };

    auto d = std::make_shared<UretenKanalDurumu>();
    std::size_t baglanti = 0, bas = 0, tur = 0;
    d->uret = [&]() -> std::optional<Bayt> {
        if (baglanti < BAGLANTI) {
            const std::size_t son = std::min(sel.size(), bas + BOLUM);
            Bayt p = tcp({.yuk = parca(sel, bas, son), .seq = 1000 + static_cast<std::uint32_t>(bas),
                          .kaynak_port = static_cast<std::uint16_t>(10000 + baglanti)});
            bas = son == sel.size() ? 0 : son;
            if (bas == 0) ++baglanti;
            return p;
        }
        // The late ones, round and round.
        const std::size_t i = tur % SONRAKI, bolum = tur / SONRAKI;
        const Bayt& b = i % 2 == 0 ? erken_engelli : erken_izinli;
        if (bolum * BOLUM >= b.size()) return std::nullopt;
        ++tur;
        const std::size_t son = std::min(b.size(), (bolum + 1) * BOLUM);
        return tcp({.yuk = parca(b, bolum * BOLUM, son), .seq = 1000 + static_cast<std::uint32_t>(bolum * BOLUM),
                    .kaynak_port = sonraki_portu(i)});
    };
    SahteSaat saat;
    SahteSurecler surecler;
    SahteAkisKaynagi akis_kaynagi;
    SiteEngelleyici e([d](const QString&) { return std::make_unique<UretenKanal>(d); }, akis_kaynagi.acici(), surecler,
                      saat);
    e.baslat(LISTE);
    {
        std::unique_lock k(d->m);
        ASSERT_TRUE(d->cv.wait_for(k, 120s, [&] { return d->bitti; })) << "the flood was not handled in time";
    }

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The sanitizers keep the heap their own way; without them, the heap
    // grew by the bound and the records' own bookkeeping at most.
    EXPECT_LE(d->yigin_sonda, d->yigin_basta + (std::size_t{64} << 20))
        << "the records held " << (d->yigin_sonda - d->yigin_basta) / 1024 / 1024 << " MB";
#endif
    std::size_t tutulan = 0, kesilen = 0;
    for (std::size_t i = 0; i < BAGLANTI; ++i) {
        const auto& k = d->kararlar[static_cast<std::uint16_t>(10000 + i)];
        ASSERT_EQ(k.size() - static_cast<std::size_t>(std::count(k.begin(), k.end(), Tur::Enjekte)),
                  (GONDERILEN + BOLUM - 1) / BOLUM)
            << "connection " << i << ": one verdict a packet";
        if (std::all_of(k.begin(), k.end(), [](Tur t) { return t == Tur::Gecir; })) {
            ++tutulan;
            continue;
        }
        // The packet that took it past the bound became a reset; the rest of
        // the connection is dropped.
        const auto sifir = std::find(k.begin(), k.end(), Tur::Enjekte);
        ASSERT_NE(sifir, k.end()) << "connection " << i << ": " << kayit_metni([&] {
            std::vector<Kayit> v;
            for (const Tur t : k) v.push_back({t, 0, {}});
            return v;
        }());
        EXPECT_TRUE(std::all_of(k.begin(), sifir, [](Tur t) { return t == Tur::Gecir; })) << i;
        EXPECT_TRUE(std::all_of(sifir + 1, k.end(), [](Tur t) { return t == Tur::Dusur; })) << i;
        ++kesilen;
    }
    EXPECT_EQ(tutulan + kesilen, BAGLANTI);
    // The bound holds the hellos of a few hundred such connections.
    EXPECT_GE(tutulan, se::AKIS_BAYT_EN_FAZLA / (2 * 130 * 1024));
    EXPECT_LE(tutulan, se::AKIS_BAYT_EN_FAZLA / GONDERILEN);
    // The flood counted nothing, as the part each held had no name; the one
    // attempt is the late ones' below.
    EXPECT_EQ(e.anlik().sayimlar, (Sayimlar{{"engelli.example", 1}}));
    // With the bound reached, a hello is judged by the name in the part it
    // holds: each late one by its own, and at least one before it was whole.
    bool erken_karar = false;
    for (std::size_t i = 0; i < SONRAKI; ++i) {
        SCOPED_TRACE("late connection " + std::to_string(i));
        const auto& k = d->kararlar[sonraki_portu(i)];
        const Tur karar = i % 2 == 0 ? Tur::Enjekte : Tur::GecirVeBirak;
        const auto yer = std::find(k.begin(), k.end(), karar);
        if (i % 2 == 1 && yer == k.end()) {
            // Whole before the bound: judged allowed, waiting for the answer.
            EXPECT_TRUE(std::all_of(k.begin(), k.end(), [](Tur t) { return t == Tur::Gecir; }));
            continue;
        }
        ASSERT_NE(yer, k.end());
        EXPECT_TRUE(std::all_of(k.begin(), yer, [](Tur t) { return t == Tur::Gecir; }));
        const std::size_t paket = static_cast<std::size_t>(yer - k.begin());
        const std::size_t paketler = (erken_izinli.size() + BOLUM - 1) / BOLUM;
        if (paket + 1 < paketler) erken_karar = true;
    }
    EXPECT_TRUE(erken_karar) << "no late hello met the bound";
    e.durdur();
}

TEST(SiteEngelleyiciBirlestirme, RetransmissionsAndGaps) {
    const Bayt merhaba = istemci_merhabasi(ENGELLI);
    ASSERT_GT(merhaba.size(), 500u);
    const std::uint32_t s = 0xFFFFFFF0;  // wraps inside the hello
    const auto bolum = [&](std::size_t bas, std::size_t son) {
        return tcp({.yuk = parca(merhaba, bas, son), .seq = s + static_cast<std::uint32_t>(bas)});
    };
    struct Durum {
        const char* ad;
        std::vector<std::pair<Bayt, Sonuc>> paketler;
    };
    const Durum durumlar[] = {
        {"the first segment sent again adds nothing",
         {{bolum(0, 300), Sonuc::Gecir}, {bolum(0, 300), Sonuc::Gecir}, {bolum(300, merhaba.size()), Sonuc::Sifirla}}},
        {"a segment sent again with an earlier start adds nothing",
         {{bolum(0, 200), Sonuc::Gecir},
          {bolum(200, 400), Sonuc::Gecir},
          {bolum(100, 400), Sonuc::Gecir},
          {bolum(400, merhaba.size()), Sonuc::Sifirla}}},
        {"a retransmission reaching past the collected bytes adds its new ones",
         {{bolum(0, 300), Sonuc::Gecir}, {bolum(0, 450), Sonuc::Gecir}, {bolum(450, merhaba.size()), Sonuc::Sifirla}}},
        {"a retransmission that completes the record decides it",
         {{bolum(0, 300), Sonuc::Gecir}, {bolum(100, merhaba.size()), Sonuc::Sifirla}}},
        {"a segment after a gap is dropped until the gap is filled and it comes again",
         {{bolum(0, 200), Sonuc::Gecir},
          {bolum(400, merhaba.size()), Sonuc::Dusur},
          {bolum(200, 400), Sonuc::Gecir},
          {bolum(400, merhaba.size()), Sonuc::Sifirla}}},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        Duzenek z;
        z.baslat(LISTE);
        int i = 0;
        for (const auto& [paket, sonuc] : d.paketler) z.bekle(paket, sonuc, "packet " + std::to_string(++i));
        EXPECT_EQ(z.engelleyici.deneme(), 1);
    }
}

TEST(SiteEngelleyiciBirlestirme, BlockedConnectionIsDroppedWithoutAnotherCountOrReset) {
    Duzenek z;
    z.baslat(LISTE);
    const Bayt merhaba = tcp({.yuk = istemci_merhabasi(ENGELLI)});
    z.bekle(merhaba, Sonuc::Sifirla, "ClientHello");
    // The browser does not take the reset for an answer at once: it sends
    // the hello again and more data; all of it goes nowhere, silently.
    z.bekle(merhaba, Sonuc::Dusur, "ClientHello sent again");
    z.saat.ilerle(20);  // past the attempt interval: a count would be a new attempt
    for (int i = 0; i < 3; ++i) {
        z.bekle(tcp({.yuk = uygulama_verisi(), .seq = 5000u + 100u * static_cast<std::uint32_t>(i)}), Sonuc::Dusur,
                "later data");
    }
    EXPECT_EQ(z.engelleyici.deneme(), 1);
    EXPECT_EQ(z.kanal->kayitlar(Tur::Enjekte).size(), 1u);
}

TEST(SiteEngelleyiciBirlestirme, NewClientHelloOnAKeyInUseStartsANewRecord) {
    // The four values of a connection come back within the lifetime of the
    // old one's record: the new connection is judged on its own hello.
    Duzenek z;
    z.baslat(LISTE);
    z.bekle(tcp({.yuk = istemci_merhabasi(IZINLI), .seq = 1000}), Sonuc::Gecir, "allowed connection");
    z.bekle(tcp({.yuk = istemci_merhabasi(ENGELLI), .seq = 900000}), Sonuc::Sifirla, "new blocked connection");
    EXPECT_EQ(z.engelleyici.deneme(), 1);
    z.bekle(tcp({.yuk = istemci_merhabasi(IZINLI), .seq = 3000000}), Sonuc::Gecir, "new allowed connection");
    const auto sonraki = 3000000u + static_cast<std::uint32_t>(istemci_merhabasi(IZINLI).size());
    z.bekle(tcp({.yuk = uygulama_verisi(), .seq = sonraki, .ack = CEVAP_ACKI}), Sonuc::Birak,
            "its data after the answer");

    // Not new once let go: a hello-like record at the end of the allowed
    // stream, and one that is not plain text.
    const Bayt merhaba = istemci_merhabasi(ENGELLI);
    z.bekle(tcp({.yuk = merhaba, .seq = sonraki + 45}), Sonuc::Birak, "continuation");
    Bayt sifreli = merhaba;
    sifreli[9] = 0x8E;
    z.bekle(tcp({.yuk = sifreli, .seq = sonraki + 5000}), Sonuc::Birak, "encrypted record");
    EXPECT_EQ(z.engelleyici.deneme(), 1);
}

// --- Every shape of hello a server accepts ----------------------------------------------------

namespace {

// One segment of a connection's stream: its bytes from bas to son, with
// its sequence number counted from isn as the client's stack counts it (a
// SYN takes the first number, its data starts at the next).
struct Bolum {
    std::size_t bas = 0;
    std::size_t son = 0;
    bool syn = false;
};

std::vector<Bolum> kesimlerden(std::size_t boy, std::vector<std::size_t> kesimler) {
    std::vector<Bolum> sonuc;
    std::size_t bas = 0;
    kesimler.push_back(boy);
    for (const std::size_t son : kesimler) {
        sonuc.push_back({bas, son});
        bas = son;
    }
    return sonuc;
}

Bayt bolum_paketi(const Bayt& akis, std::uint32_t isn, const Bolum& b, std::uint16_t port = 50000, bool v6 = false) {
    Tcp t{.yuk = parca(akis, b.bas, b.son), .seq = isn + 1 + static_cast<std::uint32_t>(b.bas), .kaynak_port = port,
          .v6 = v6};
    if (b.syn) {
        t.seq = isn;
        t.ack = 0;
        t.bayraklar = se::TCP_SYN;
    }
    return tcp(t);
}

struct BicimDurumu {
    const char* ad;
    std::function<Bayt(const std::string& sni)> akis;  // the client's stream for a server name
    std::function<std::vector<Bolum>(std::size_t boy)> bolumler;
    bool v6 = false;
};

std::vector<BicimDurumu> bicim_durumlari() {
    using vesk::test::kayitlara_bol;
    const auto duz = [](const std::string& sni) { return istemci_merhabasi(sni); };
    const auto kayitlar = [](std::vector<std::size_t> boylar) {
        return [boylar](const std::string& sni) { return kayitlara_bol(istemci_merhabasi(sni), boylar); };
    };
    const auto uzun = [](std::size_t dolgu) {
        return [dolgu](const std::string& sni) { return kayitlara_bol(istemci_merhabasi(sni, dolgu, true), {}); };
    };
    const auto kesim = [](std::vector<std::size_t> k) {
        return [k](std::size_t boy) { return kesimlerden(boy, k); };
    };
    const auto parcali = [](std::size_t parca) {
        return [parca](std::size_t boy) {
            std::vector<std::size_t> k;
            for (std::size_t i = parca; i < boy; i += parca) k.push_back(i);
            return kesimlerden(boy, k);
        };
    };
    // Fast Open: the first segment rides on the SYN.
    const auto syn_ile = [](std::size_t ilk) {
        return [ilk](std::size_t boy) {
            auto b = kesimlerden(boy, ilk < boy ? std::vector<std::size_t>{ilk} : std::vector<std::size_t>{});
            b.front().syn = true;
            return b;
        };
    };
    return {
        {"a first segment of one byte", duz, kesim({1})},
        {"a first segment of five bytes", duz, kesim({5})},
        {"segments of one byte", duz, parcali(1)},
        {"a first segment of one byte, over IPv6", duz, kesim({1}), true},
        {"10 bytes of the hello in the first record", kayitlar({10}), kesim({})},
        {"40 bytes in the first record, its own segment", kayitlar({40}), kesim({45})},
        {"100 bytes in the first record", kayitlar({100}), kesim({})},
        {"a record header cut between segments", kayitlar({40}), kesim({47})},
        {"records of one byte", kayitlar(std::vector<std::size_t>(600, 1)), kesim({})},
        {"an empty record first", kayitlar({0}), kesim({})},
        {"an empty record first, its own segment", kayitlar({0}), kesim({5})},
        {"empty records inside", kayitlar({3, 0, 0, 60}), kesim({})},
        {"a 17 KB hello in two records", uzun(17 * 1024), parcali(1400)},
        {"a 40 KB hello in three records", uzun(40 * 1024), parcali(1400)},
        {"a 40 KB hello in one segment", uzun(40 * 1024), kesim({})},
        {"Fast Open: part of the hello on the SYN", duz, syn_ile(300)},
        {"Fast Open: 1,420 bytes of a 1.6 KB hello on the SYN", [](const std::string& sni) {
             return istemci_merhabasi(sni, 1450);
         }, syn_ile(1420)},
        {"Fast Open: the whole hello on the SYN", duz, syn_ile(100000)},
        {"Fast Open: one byte on the SYN", duz, syn_ile(1)},
    };
}

}  // namespace

TEST(SiteEngelleyiciBirlestirme, EveryShapeOfAHelloIsJudgedWhenWhole) {
    for (const auto& d : bicim_durumlari()) {
        for (const bool engelli : {true, false}) {
            SCOPED_TRACE(std::string(d.ad) + (engelli ? ", listed site" : ", other site"));
            Duzenek z;
            z.baslat(LISTE);
            const Bayt akis = d.akis(engelli ? ENGELLI : IZINLI);
            const auto bolumler = d.bolumler(akis.size());
            // The sequence numbers wrap round inside the stream.
            const std::uint32_t isn = 0xFFFFFF80;
            for (std::size_t i = 0; i < bolumler.size(); ++i) {
                const bool son = i + 1 == bolumler.size();
                const Sonuc beklenen = son && engelli ? Sonuc::Sifirla : Sonuc::Gecir;
                z.bekle(bolum_paketi(akis, isn, bolumler[i], 50000, d.v6), beklenen, "segment " + std::to_string(i));
            }
            if (!engelli) {
                // Let go once the server has answered and the client goes on.
                z.bekle(tcp({.yuk = uygulama_verisi(), .seq = isn + 1 + static_cast<std::uint32_t>(akis.size()),
                             .v6 = d.v6, .ack = CEVAP_ACKI}),
                        Sonuc::Birak, "data after the answer");
            }
            EXPECT_EQ(z.engelleyici.deneme(), engelli ? 1 : 0);
        }
    }
}

TEST(SiteEngelleyiciBirlestirme, AFastOpenSynCountsOneNumberBeforeItsData) {
    const Bayt merhaba = istemci_merhabasi(ENGELLI);
    const std::uint32_t isn = 70000;
    const Bolum syn{0, 300, true};
    const Bolum kalan{300, merhaba.size()};
    struct Durum {
        const char* ad;
        std::vector<std::pair<Bolum, Sonuc>> bolumler;
    };
    const Durum durumlar[] = {
        {"the SYN sent again adds nothing",
         {{syn, Sonuc::Gecir}, {syn, Sonuc::Gecir}, {kalan, Sonuc::Sifirla}}},
        // A server that did not take the data on the SYN gets it again
        // after the handshake, from the first number after the SYN.
        {"its data sent again after the handshake",
         {{syn, Sonuc::Gecir}, {Bolum{0, 300}, Sonuc::Gecir}, {kalan, Sonuc::Sifirla}}},
        {"its data sent again with the rest", {{syn, Sonuc::Gecir}, {Bolum{0, merhaba.size()}, Sonuc::Sifirla}}},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        Duzenek z;
        z.baslat(LISTE);
        int i = 0;
        for (const auto& [bolum, sonuc] : d.bolumler) {
            z.bekle(bolum_paketi(merhaba, isn, bolum), sonuc, "packet " + std::to_string(++i));
        }
        EXPECT_EQ(z.engelleyici.deneme(), 1);
    }
}

TEST(SiteEngelleyiciBirlestirme, ANewConnectionOnAKeyInUseIsToldByItsFirstByteAndItsSyn) {
    // The four values come back within the lifetime of the record of an
    // allowed connection; the new one starts in a way the old record's
    // stream could not continue.
    const Bayt engelli = istemci_merhabasi(ENGELLI);
    struct Durum {
        const char* ad;
        std::vector<Bolum> bolumler;
    };
    const Durum durumlar[] = {
        {"a first segment of one byte", kesimlerden(engelli.size(), {1})},
        {"a first segment of five bytes", kesimlerden(engelli.size(), {5})},
        {"part of its hello on the SYN", [&] {
             auto b = kesimlerden(engelli.size(), {200});
             b.front().syn = true;
             return b;
         }()},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        Duzenek z;
        z.baslat(LISTE);
        z.bekle(tcp({.yuk = istemci_merhabasi(IZINLI), .seq = 1000}), Sonuc::Gecir, "the allowed connection");
        for (std::size_t i = 0; i < d.bolumler.size(); ++i) {
            const bool son = i + 1 == d.bolumler.size();
            z.bekle(bolum_paketi(engelli, 900000, d.bolumler[i]), son ? Sonuc::Sifirla : Sonuc::Gecir,
                    "segment " + std::to_string(i));
        }
        EXPECT_EQ(z.engelleyici.deneme(), 1);
    }
}

TEST(SiteEngelleyiciBirlestirme, AStreamThatStartsNoHelloGoesOnWithoutARecord) {
    // A handshake record whose message is not a ClientHello, its first byte
    // alone first: the record made for that byte goes again.
    const Bayt baska = {22, 3, 3, 0, 6, 2, 0, 0, 2, 0xAA, 0xBB};
    Duzenek z;
    z.surecler.baglantilari_ayarla({acik_baglanti(50030)});
    z.baslat(LISTE);
    const auto p = [&](std::size_t bas, std::size_t son, std::uint16_t port) {
        return tcp({.yuk = parca(baska, bas, son), .seq = 1000 + static_cast<std::uint32_t>(bas), .kaynak_port = port});
    };
    z.bekle(p(0, 1, 50031), Sonuc::Gecir, "its first byte");
    z.bekle(p(1, baska.size(), 50031), Sonuc::Gecir, "the rest");
    z.bekle(tcp({.yuk = uygulama_verisi(), .seq = 1000 + static_cast<std::uint32_t>(baska.size()), .kaynak_port = 50031}),
            Sonuc::Gecir, "its later data");
    // A connection open at the start still gets its one reset, on the
    // packet that shows it starts no hello.
    z.bekle(p(0, 1, 50030), Sonuc::Gecir, "open at the start: its first byte");
    z.bekle(p(1, baska.size(), 50030), Sonuc::Sifirla, "open at the start: the rest");
    EXPECT_EQ(z.engelleyici.deneme(), 0);
}

// --- What a client without root can try -----------------------------------------------

namespace {

// One step of a connection's life as a client program can shape it: a
// packet and what must become of it, or time passing (the loop then wakes
// on an unrelated packet and cleans up).
struct Adim {
    Bayt paket;
    Sonuc sonuc = Sonuc::Gecir;
    double bekle_sn = 0;
    const char* ne = "";
    bool kesilir = false;  // the wait ends the record with a cut
};

Adim paket(Bayt p, Sonuc s, const char* ne = "") { return {std::move(p), s, 0, ne}; }
Adim bekle(double sn, bool kesilir) { return {{}, Sonuc::Gecir, sn, "time passes", kesilir}; }

struct KacisDurumu {
    const char* ad;
    std::vector<Adim> adimlar;
    int deneme = 0;  // attempts counted in the end
};

void kacis_oynat(Duzenek& z, const KacisDurumu& d) {
    SCOPED_TRACE(d.ad);
    int i = 0;
    for (const auto& a : d.adimlar) {
        ++i;
        if (a.bekle_sn > 0) {
            z.saat.ilerle(a.bekle_sn);
            // The clean-up after the packet's own verdict ends the record:
            // a cut one gets a reset built from its last packet.
            const auto k = z.gonder(udp(53, dns_sorgusu(1)));
            ASSERT_FALSE(k.empty());
            EXPECT_EQ(k.front().tur, Tur::Gecir) << "the packet that wakes the loop";
            EXPECT_EQ(k.size(), a.kesilir ? 2u : 1u) << "step " << i << ": " << kayit_metni(k);
            if (a.kesilir && k.size() == 2) {
                EXPECT_EQ(k.back().tur, Tur::Enjekte);
            }
            continue;
        }
        z.bekle(a.paket, a.sonuc, "step " + std::to_string(i) + ": " + a.ne);
    }
    EXPECT_EQ(z.engelleyici.deneme(), d.deneme);
}

Bayt syn(std::uint32_t isn, std::uint16_t port = 50000) {
    return tcp({.seq = isn, .kaynak_port = port, .ack = 0, .bayraklar = se::TCP_SYN});
}

// A hello that offers early data: the padding at its end (none here) becomes
// an early_data extension of the same size.
Bayt erken_verili_merhaba(const std::string& sni) {
    Bayt b = istemci_merhabasi(sni, 0);
    EXPECT_EQ(Bayt(b.end() - 4, b.end()), (Bayt{0, 21, 0, 0}));
    b[b.size() - 3] = static_cast<std::uint8_t>(se::EXT_ERKEN_VERI);
    return b;
}

const Bayt CCS = {20, 3, 3, 0, 1, 1};
const Bayt UYARI = {21, 3, 3, 0, 2, 1, 0};

Bayt birlestir(std::initializer_list<Bayt> parcalar) {
    Bayt b;
    for (const auto& p : parcalar) ekle(b, p);
    return b;
}

std::uint32_t boy(const Bayt& b) { return static_cast<std::uint32_t>(b.size()); }

}  // namespace

TEST(SiteEngelleyiciKacis, UrgentDataBeforeTheConnectionIsLetGoCutsIt) {
    // The server's system takes urgent bytes out of the stream; what the
    // server reads is then not what the blocker would judge.
    const Bayt izinli = istemci_merhabasi(IZINLI);
    const auto acil = [](Bayt p, std::uint16_t isaretci, bool bayrak) {
        p[20 + 18] = static_cast<std::uint8_t>(isaretci >> 8);
        p[20 + 19] = static_cast<std::uint8_t>(isaretci);
        if (bayrak) p[20 + 13] |= se::TCP_URG;
        return p;
    };
    const KacisDurumu durumlar[] = {
        {"an urgent byte before the hello", {paket(acil(tcp({.yuk = {22}}), 1, true), Sonuc::Sifirla)}},
        {"the urgent flag inside an allowed hello", {paket(acil(tcp({.yuk = izinli}), 150, true), Sonuc::Sifirla)}},
        {"an urgent pointer without the flag", {paket(acil(tcp({.yuk = izinli}), 150, false), Sonuc::Sifirla)}},
        {"after the allowed hello, before the answer",
         {paket(tcp({.yuk = izinli}), Sonuc::Gecir),
          paket(acil(tcp({.yuk = {23}, .seq = 1000 + boy(izinli)}), 1, true), Sonuc::Sifirla)}},
        {"once let go nothing more is looked at",
         {paket(tcp({.yuk = izinli}), Sonuc::Gecir),
          paket(tcp({.yuk = uygulama_verisi(), .seq = 1000 + boy(izinli), .ack = CEVAP_ACKI}), Sonuc::Birak),
          paket(acil(tcp({.yuk = {23}, .seq = 1045 + boy(izinli), .ack = CEVAP_ACKI}), 1, true), Sonuc::Birak)}},
    };
    for (const auto& d : durumlar) {
        Duzenek z;
        z.baslat(LISTE);
        kacis_oynat(z, d);
    }
    // In allow-list mode only a browser is held to what can be read.
    Duzenek z;
    z.baslat({"izinli.example"}, true);
    z.akis_kaynagi.kuruldu(6, 52001, z.surecler.surec_ekle("chromium"));
    z.akis_kaynagi.kuruldu(6, 52003, z.surecler.surec_ekle("curl"));
    ASSERT_TRUE(z.akis_kaynagi.islenmesini_bekle());
    z.bekle(acil(tcp({.yuk = izinli, .kaynak_port = 52001}), 150, true), Sonuc::Sifirla, "a browser");
    z.bekle(acil(tcp({.yuk = izinli, .kaynak_port = 52003}), 150, true), Sonuc::Birak, "another program");
    EXPECT_EQ(z.engelleyici.deneme(), 0);
}

TEST(SiteEngelleyiciKacis, OtherBytesAtNumbersAlreadySeenCutTheConnection) {
    // A decoy the server never takes (a TTL too low to reach it, a wrong
    // checksum) and then the real bytes at the same numbers: one of the two
    // versions never reached the server, so a connection that shows two is
    // cut, and counted under the blocked name either carried.
    const Bayt izinli = istemci_merhabasi(IZINLI);
    const Bayt engelli = istemci_merhabasi(ENGELLI);
    const Bayt baska_izinli = istemci_merhabasi("baska.example");
    const KacisDurumu durumlar[] = {
        {"an allowed hello, then a blocked one at the same numbers",
         {paket(tcp({.yuk = izinli}), Sonuc::Gecir), paket(tcp({.yuk = engelli}), Sonuc::Sifirla)},
         1},
        {"a blocked hello from inside an allowed one",
         {paket(tcp({.yuk = parca(izinli, 0, 300)}), Sonuc::Gecir),
          paket(tcp({.yuk = parca(engelli, 100, engelli.size()), .seq = 1100}), Sonuc::Sifirla)},
         1},
        {"another allowed hello at the same numbers",
         {paket(tcp({.yuk = izinli}), Sonuc::Gecir), paket(tcp({.yuk = baska_izinli}), Sonuc::Sifirla)}},
        {"the same hello sent again is no decoy",
         {paket(tcp({.yuk = izinli}), Sonuc::Gecir), paket(tcp({.yuk = izinli}), Sonuc::Gecir),
          paket(tcp({.yuk = parca(izinli, 100, 200), .seq = 1100}), Sonuc::Gecir),
          paket(tcp({.yuk = uygulama_verisi(), .seq = 1000 + boy(izinli), .ack = CEVAP_ACKI}), Sonuc::Birak)}},
        // Data past the hello before the server has answered does not let
        // the connection go: the same send buffer could carry a decoy.
        {"data past an allowed hello before the answer, then a blocked hello at its numbers",
         {paket(tcp({.yuk = birlestir({izinli, uygulama_verisi()})}), Sonuc::Gecir),
          paket(tcp({.yuk = engelli}), Sonuc::Sifirla)},
         1},
        // The stream starts where the SYN says: bytes far from it are no
        // hello of this connection.
        {"a hello far outside the stream of a connection whose SYN was seen",
         {paket(syn(999), Sonuc::Gecir), paket(tcp({.yuk = izinli}), Sonuc::Gecir),
          paket(tcp({.yuk = engelli, .seq = 1000 + (1u << 20)}), Sonuc::Dusur)}},
    };
    for (const auto& d : durumlar) {
        Duzenek z;
        z.baslat(LISTE);
        kacis_oynat(z, d);
    }
}

TEST(SiteEngelleyiciKacis, EveryHelloUntilTheConnectionIsLetGoIsJudged) {
    // A HelloRetryRequest makes the client send a second hello once the
    // server has answered the first.
    const Bayt izinli = istemci_merhabasi(IZINLI);
    const Bayt engelli = istemci_merhabasi(ENGELLI);
    const Bayt erken = erken_verili_merhaba(IZINLI);
    const std::uint32_t ikinci = 1000 + boy(izinli);
    const std::uint32_t erken_sonu = 1000 + boy(erken);
    std::vector<Adim> sinirdan_fazla = {paket(tcp({.yuk = erken}), Sonuc::Gecir)};
    for (std::uint32_t i = 0; i < 5; ++i) {
        const Bayt kayit = uygulama_verisi(16000);
        sinirdan_fazla.push_back(paket(tcp({.yuk = kayit, .seq = erken_sonu + i * boy(kayit), .ack = CEVAP_ACKI}),
                                       i < 4 ? Sonuc::Gecir : Sonuc::Birak, "early data after the answer"));
    }
    const KacisDurumu durumlar[] = {
        {"a blocked second hello after the answer",
         {paket(tcp({.yuk = izinli}), Sonuc::Gecir),
          paket(tcp({.yuk = birlestir({CCS, engelli}), .seq = ikinci, .ack = CEVAP_ACKI}), Sonuc::Sifirla)},
         1},
        {"an allowed second hello, then the client moves on",
         {paket(tcp({.yuk = izinli}), Sonuc::Gecir),
          paket(tcp({.yuk = birlestir({CCS, izinli}), .seq = ikinci, .ack = CEVAP_ACKI}), Sonuc::Gecir),
          paket(tcp({.yuk = uygulama_verisi(), .seq = ikinci + 6 + boy(izinli), .ack = CEVAP_ACKI}), Sonuc::Gecir,
                "data with the acknowledgment of the second hello"),
          paket(tcp({.yuk = uygulama_verisi(), .seq = ikinci + 51 + boy(izinli), .ack = CEVAP_ACKI + 100}),
                Sonuc::Birak, "data after the answer to it")}},
        {"two hellos in one segment", {paket(tcp({.yuk = birlestir({izinli, engelli})}), Sonuc::Sifirla)}, 1},
        // A server that asks for another hello skips early data it turned
        // down while it waits.
        {"early data offered: records after the answer, then a blocked hello",
         {paket(tcp({.yuk = erken}), Sonuc::Gecir),
          paket(tcp({.yuk = uygulama_verisi(1000), .seq = erken_sonu, .ack = CEVAP_ACKI}), Sonuc::Gecir),
          paket(tcp({.yuk = engelli, .seq = erken_sonu + 1005, .ack = CEVAP_ACKI}), Sonuc::Sifirla)},
         1},
        {"early data offered: let go past what any server skips", sinirdan_fazla},
    };
    for (const auto& d : durumlar) {
        Duzenek z;
        z.baslat(LISTE);
        kacis_oynat(z, d);
    }
}

TEST(SiteEngelleyiciKacis, ChangeCipherSpecAndAlertRecordsBeforeTheHelloAreSkipped) {
    const Bayt engelli = istemci_merhabasi(ENGELLI);
    const KacisDurumu durumlar[] = {
        {"ChangeCipherSpec and the hello in one segment", {paket(tcp({.yuk = birlestir({CCS, engelli})}), Sonuc::Sifirla)},
         1},
        {"an alert and the hello in one segment", {paket(tcp({.yuk = birlestir({UYARI, engelli})}), Sonuc::Sifirla)}, 1},
        {"ChangeCipherSpec in a segment of its own",
         {paket(tcp({.yuk = CCS}), Sonuc::Gecir), paket(tcp({.yuk = engelli, .seq = 1006}), Sonuc::Sifirla)},
         1},
        {"ChangeCipherSpec cut before its end",
         {paket(tcp({.yuk = parca(CCS, 0, 3)}), Sonuc::Gecir),
          paket(tcp({.yuk = birlestir({parca(CCS, 3, 6), engelli}), .seq = 1003}), Sonuc::Sifirla)},
         1},
        {"ChangeCipherSpec before an allowed hello",
         {paket(tcp({.yuk = birlestir({CCS, istemci_merhabasi(IZINLI)})}), Sonuc::Gecir)}},
    };
    for (const auto& d : durumlar) {
        Duzenek z;
        z.baslat(LISTE);
        kacis_oynat(z, d);
    }
}

TEST(SiteEngelleyiciKacis, ANewConnectionIsToldByItsSynWhereverItsNumbersFall) {
    // The system may give a new connection on the four values of one just
    // reset a starting number inside what the old one sent.
    const Bayt izinli = istemci_merhabasi(IZINLI, 3000);
    const Bayt engelli = istemci_merhabasi(ENGELLI);
    const std::uint32_t eski = 5000, yeni = 5000 + 1000;
    const KacisDurumu durumlar[] = {
        {"a blocked hello on the new connection",
         {paket(syn(eski), Sonuc::Gecir), paket(tcp({.yuk = izinli, .seq = eski + 1}), Sonuc::Gecir),
          paket(syn(yeni), Sonuc::Gecir), paket(tcp({.yuk = engelli, .seq = yeni + 1}), Sonuc::Sifirla)},
         1},
        {"an allowed hello on the new connection is no decoy",
         {paket(syn(eski), Sonuc::Gecir), paket(tcp({.yuk = izinli, .seq = eski + 1}), Sonuc::Gecir),
          paket(syn(yeni), Sonuc::Gecir), paket(tcp({.yuk = engelli, .seq = yeni + 1}), Sonuc::Sifirla),
          paket(syn(yeni + 7777), Sonuc::Gecir),
          paket(tcp({.yuk = istemci_merhabasi(IZINLI), .seq = yeni + 7778}), Sonuc::Gecir)},
         1},
        {"the SYN sent again keeps the record",
         {paket(syn(eski), Sonuc::Gecir), paket(tcp({.yuk = parca(engelli, 0, 100), .seq = eski + 1}), Sonuc::Gecir),
          paket(syn(eski), Sonuc::Gecir),
          paket(tcp({.yuk = parca(engelli, 100, engelli.size()), .seq = eski + 101}), Sonuc::Sifirla)},
         1},
        {"a new connection after one that was cut",
         {paket(syn(eski), Sonuc::Gecir), paket(tcp({.yuk = engelli, .seq = eski + 1}), Sonuc::Sifirla),
          paket(syn(yeni), Sonuc::Gecir), paket(tcp({.yuk = izinli, .seq = yeni + 1}), Sonuc::Gecir)},
         1},
    };
    for (const auto& d : durumlar) {
        Duzenek z;
        z.baslat(LISTE);
        kacis_oynat(z, d);
    }
}

TEST(SiteEngelleyiciKacis, AHelloPushedOutByAFloodIsJudgedOnWhatItHeld) {
    // The first 100 bytes hold no name; a flood of connections that send
    // one byte each pushes the record out; the rest comes after.
    const Bayt engelli = istemci_merhabasi(ENGELLI);
    for (const bool sinir_once : {false, true}) {
        SCOPED_TRACE(sinir_once ? "the rest of the hello after the flood" : "");
        Duzenek z;
        z.baslat(LISTE);
        z.bekle(tcp({.yuk = parca(engelli, 0, 100), .kaynak_port = 40000}), Sonuc::Gecir, "the first 100 bytes");
        z.saat.ilerle(1);
        for (std::size_t i = 0; i < se::AKIS_EN_FAZLA + 100; ++i) {
            z.kanal->gonder(tcp({.yuk = {22}, .kaynak_port = static_cast<std::uint16_t>(10000 + i)}));
        }
        ASSERT_TRUE(z.kanal->islenmesini_bekle(60s));
        bool sifirlandi = false;
        for (const auto& p : z.kanal->kayitlar(Tur::Enjekte)) {
            const auto b = se::basligi_oku(p);
            sifirlandi = sifirlandi || (b && b->tcp && b->tcp->hedef_port == 40000);
        }
        EXPECT_TRUE(sifirlandi) << "the record pushed out was not cut";
        z.bekle(tcp({.yuk = parca(engelli, 100, engelli.size()), .seq = 1100, .kaynak_port = 40000}), Sonuc::Sifirla,
                "the rest of the hello");
        EXPECT_EQ(z.engelleyici.deneme(), 0);
    }
}

TEST(SiteEngelleyiciKacis, ARecordThatOutlivesItsTimeIsJudgedNotLetGo) {
    const Bayt engelli = istemci_merhabasi(ENGELLI);
    const Bayt izinli = istemci_merhabasi(IZINLI);
    const std::uint32_t sonra = 1000 + boy(izinli);
    const KacisDurumu durumlar[] = {
        {"a hello that pauses longer than a record lives",
         {paket(tcp({.yuk = parca(engelli, 0, 100)}), Sonuc::Gecir), bekle(36, true),
          paket(tcp({.yuk = parca(engelli, 100, engelli.size()), .seq = 1100}), Sonuc::Sifirla)}},
        {"the blocked name in the part held is counted",
         {paket(tcp({.yuk = parca(engelli, 0, 300)}), Sonuc::Gecir), bekle(36, true),
          paket(tcp({.yuk = parca(engelli, 300, engelli.size()), .seq = 1300}), Sonuc::Sifirla)},
         1},
        // Nothing of the stream yet: nothing to judge, and a hello that
        // comes later still starts a record.
        {"a SYN, a long pause, then the hello",
         {paket(syn(999), Sonuc::Gecir), bekle(36, false), paket(tcp({.yuk = engelli}), Sonuc::Sifirla)},
         1},
        {"an allowed hello, a long pause, then a blocked second one",
         {paket(tcp({.yuk = izinli}), Sonuc::Gecir), bekle(36, false),
          paket(tcp({.yuk = birlestir({CCS, engelli}), .seq = sonra, .ack = CEVAP_ACKI}), Sonuc::Sifirla)},
         1},
        // Without the SYN's word the record cannot know where the stream
        // began: a decoy far ahead of it does not move the start past the
        // real numbers.
        {"an allowed hello, a long pause, a decoy far ahead, then a blocked hello at the real numbers",
         {paket(tcp({.yuk = izinli}), Sonuc::Gecir), bekle(36, false),
          paket(tcp({.yuk = izinli, .seq = sonra + (1u << 20), .ack = CEVAP_ACKI}), Sonuc::Gecir),
          paket(tcp({.yuk = birlestir({CCS, engelli}), .seq = sonra, .ack = CEVAP_ACKI}), Sonuc::Sifirla)},
         1},
        // Half a record sent before the pause: a hello after it could no
        // longer be told, so the connection is cut.
        {"an allowed hello and part of a record, then a long pause",
         {paket(tcp({.yuk = birlestir({izinli, parca(CCS, 0, 2)})}), Sonuc::Gecir), bekle(36, true),
          paket(tcp({.yuk = birlestir({parca(CCS, 2, 6), engelli}), .seq = sonra + 2, .ack = CEVAP_ACKI}),
                Sonuc::Sifirla)}},
        {"an allowed connection that goes on after a long pause is not cut",
         {paket(tcp({.yuk = izinli}), Sonuc::Gecir), bekle(36, false),
          paket(tcp({.yuk = uygulama_verisi(), .seq = sonra, .ack = CEVAP_ACKI}), Sonuc::Gecir)}},
    };
    for (const auto& d : durumlar) {
        Duzenek z;
        z.baslat(LISTE);
        kacis_oynat(z, d);
    }
}

// --- Breaks -------------------------------------------------------------------------

TEST(SiteEngelleyiciMola, ConnectionDecidedDuringABreakIsCutWhenItEnds) {
    Duzenek z;
    z.baslat(LISTE);
    z.engelleyici.mola_ayarla(true);
    EXPECT_TRUE(z.engelleyici.mola());
    const Bayt merhaba = istemci_merhabasi(ENGELLI);
    z.bekle(tcp({.yuk = merhaba}), Sonuc::Gecir, "hello during the break");
    const Bayt veri = tcp({.yuk = uygulama_verisi(), .seq = 1000 + static_cast<std::uint32_t>(merhaba.size())});
    z.bekle(veri, Sonuc::Gecir, "data during the break");
    z.engelleyici.mola_ayarla(false);
    z.bekle(veri, Sonuc::Dusur, "data after the break");
    EXPECT_EQ(z.engelleyici.deneme(), 0);
    EXPECT_TRUE(z.kanal->kayitlar(Tur::Enjekte).empty());
}

// --- Connections open at the start -------------------------------------------------------

TEST(SiteEngelleyiciAcikBaglantilar, EachIsResetOnceOutsideBreaksWithinTheWindow) {
    Duzenek z;
    z.surecler.baglantilari_ayarla({acik_baglanti(50010), acik_baglanti(50011), acik_baglanti(50012)});
    z.baslat(LISTE);
    const auto veri = [](std::uint16_t port, std::uint32_t seq = 1000) {
        return tcp({.yuk = uygulama_verisi(), .seq = seq, .kaynak_port = port});
    };

    // During a break the key stays in the set.
    z.engelleyici.mola_ayarla(true);
    z.bekle(veri(50010), Sonuc::Gecir, "during the break");
    z.engelleyici.mola_ayarla(false);
    z.bekle(veri(50010, 1100), Sonuc::Sifirla, "after the break");
    z.bekle(veri(50010, 1200), Sonuc::Gecir, "once reset");
    // Whatever site it belongs to: a listed one reached before the start too.
    z.bekle(veri(50011), Sonuc::Sifirla, "second connection");
    EXPECT_EQ(z.engelleyici.deneme(), 0);

    // The window closes after 120 s, at the first clean-up after it.
    z.saat.ilerle(119);
    z.bekle(udp(53, dns_sorgusu(1)), Sonuc::Gecir, "clean-up inside the window");
    z.saat.ilerle(10);
    z.bekle(udp(53, dns_sorgusu(1)), Sonuc::Gecir, "clean-up after the window");
    z.bekle(veri(50012), Sonuc::Gecir, "third connection, too late");
}

TEST(SiteEngelleyiciAcikBaglantilar, WithoutPacketsTheSetOutlastsTheWindow) {
    Duzenek z;
    z.surecler.baglantilari_ayarla({acik_baglanti(50010)});
    z.baslat(LISTE);
    z.saat.ilerle(600);
    // The first packet after the window is still judged by the set; its
    // clean-up is skipped, as a reset was sent.
    z.bekle(tcp({.yuk = uygulama_verisi(), .kaynak_port = 50010}), Sonuc::Sifirla);
}

TEST(SiteEngelleyiciAcikBaglantilar, UnreadableConnectionTableStillStartsBlocking) {
    Duzenek z;
    z.surecler.baglanti_hatasi(SurecHataTuru::ErisimReddedildi);
    ASSERT_NO_THROW(z.baslat(LISTE));
    EXPECT_TRUE(z.engelleyici.calisiyor_mu());
    EXPECT_TRUE(z.engelleyici.hata().isEmpty());
    z.bekle(tcp({.yuk = uygulama_verisi()}), Sonuc::Gecir, "no snapshot, nothing to reset");
    z.bekle(tcp({.yuk = istemci_merhabasi(ENGELLI), .kaynak_port = 50020}), Sonuc::Sifirla, "still judged");
}

// --- Flow records ---------------------------------------------------------------------------

TEST(SiteEngelleyiciTemizlik, RecordsLiveThirtySecondsAfterTheirLastPacketCleanedEveryFive) {
    Duzenek z;
    z.baslat(LISTE);
    const Bayt merhaba = istemci_merhabasi(ENGELLI);
    const Bayt veri = tcp({.yuk = uygulama_verisi(), .seq = 1000 + static_cast<std::uint32_t>(merhaba.size())});
    const Bayt baska = udp(53, dns_sorgusu(1));
    z.bekle(tcp({.yuk = merhaba}), Sonuc::Sifirla);  // at 0 s, no clean-up
    z.saat.ilerle(29);
    z.bekle(baska, Sonuc::Gecir, "clean-up at 29 s");  // the record is 29 s old
    z.saat.ilerle(2);
    z.bekle(baska, Sonuc::Gecir, "no clean-up at 31 s");  // only 2 s since the last one
    z.bekle(veri, Sonuc::Dusur, "record still there");    // its last packet now at 31 s
    z.saat.ilerle(30);
    z.bekle(baska, Sonuc::Gecir, "clean-up at 61 s");  // 30 s old: kept
    z.bekle(veri, Sonuc::Dusur, "record still there at 61 s");
    z.saat.ilerle(30.5);
    z.bekle(baska, Sonuc::Gecir, "clean-up at 91.5 s");  // 30.5 s old: dropped
    // What stays of a cut connection is that it was cut: its next packet
    // gets another reset rather than passing.
    z.bekle(veri, Sonuc::Sifirla, "record gone");
    EXPECT_EQ(z.engelleyici.deneme(), 1);
}

// --- Counting ---------------------------------------------------------------------------------

TEST(SiteEngelleyiciSayim, BurstsCountOnceAndCountersFollowTheMainWindow) {
    Duzenek z;
    z.baslat(LISTE, false, 7);
    EXPECT_EQ(z.engelleyici.deneme(), 7);
    std::uint16_t port = 51000;
    const auto engelle = [&](const std::string& sni) {
        z.bekle(tcp({.yuk = istemci_merhabasi(sni), .kaynak_port = port++}), Sonuc::Sifirla, sni);
    };
    engelle(ENGELLI);
    z.saat.ilerle(5);
    engelle("m.engelli.example");  // same entry, 5 s later: same attempt
    engelle("diger.example");
    z.saat.ilerle(11);
    engelle(ENGELLI);
    auto anlik = z.engelleyici.anlik();
    EXPECT_EQ(anlik.deneme, 10);
    EXPECT_EQ(anlik.sayimlar, (Sayimlar{{"engelli.example", 2}, {"diger.example", 1}}));
    EXPECT_EQ(anlik.son_engellenen, QString("engelli.example"));

    // A new session: the window empties the counters, baslat sets deneme;
    // the time of the last block outlives the run.
    z.engelleyici.deneme_ayarla(0);
    z.engelleyici.sayimlari_ayarla({});
    z.baslat(LISTE);
    z.saat.ilerle(8);
    engelle(ENGELLI);
    anlik = z.engelleyici.anlik();
    EXPECT_EQ(anlik.deneme, 0);
    EXPECT_TRUE(anlik.sayimlar.empty());
    EXPECT_EQ(anlik.son_engellenen, QString("engelli.example"));
}

// --- Allow-list mode ------------------------------------------------------------------------

TEST(SiteEngelleyiciIzinModu, OnlyBrowsersAreKeptToTheListedSites) {
    Duzenek z;
    z.baslat({"izinli.example"}, true);
    // The owners under the names this system's browsers run as.
    z.akis_kaynagi.kuruldu(6, 52001, z.surecler.surec_ekle("chromium"));
    z.akis_kaynagi.kuruldu(6, 52002, z.surecler.surec_ekle("Firefox-ESR"));
    z.akis_kaynagi.kuruldu(6, 52003, z.surecler.surec_ekle("curl"));
    z.akis_kaynagi.kuruldu(6, 52005, z.surecler.surec_ekle("WebKitNetworkProcess"));
    z.akis_kaynagi.kuruldu(6, 52006, z.surecler.surec_ekle("chrome.exe"));
    ASSERT_TRUE(z.akis_kaynagi.islenmesini_bekle());
    const QString temel = vesk::ayarlar::TEMEL_IZINLER().constFirst();

    struct Durum {
        const char* ad;
        std::optional<std::string> sni;
        std::uint16_t port;
        Sonuc sonuc;
        std::optional<QString> sayilan;  // the name counted, none: not counted
    };
    const Durum durumlar[] = {
        // A listed site is forwarded but not let go: its connection may yet
        // send another hello. Any other program's connection is let go at
        // once, as no hello of it would be cut.
        {"listed site", "www.izinli.example", 52001, Sonuc::Gecir, std::nullopt},
        {"fixed allowed site", "cdn." + temel.toStdString(), 52001, Sonuc::Gecir, std::nullopt},
        {"other site", "www.baska.example", 52001, Sonuc::Sifirla, QString("baska.example")},
        {"browser name in capitals", "video.example", 52002, Sonuc::Sifirla, QString("video.example")},
        {"not a browser", "baska.example", 52003, Sonuc::Birak, std::nullopt},
        {"the network process of a WebKit browser", "haber.example", 52005, Sonuc::Sifirla, QString("haber.example")},
        {"a Windows browser name, which no program here runs under", "baska.example", 52006, Sonuc::Birak,
         std::nullopt},
        {"owner unknown", "baska.example", 52004, Sonuc::Birak, std::nullopt},
        {"browser, no server name", std::nullopt, 52001, Sonuc::Sifirla, std::nullopt},
        {"browser, empty server name", std::string(), 52001, Sonuc::Sifirla, std::nullopt},
        {"browser, server name of dots", std::string(".."), 52002, Sonuc::Sifirla, std::nullopt},
        {"other program, no server name", std::nullopt, 52003, Sonuc::Birak, std::nullopt},
    };
    std::uint32_t seq = 1000;
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        const auto once = z.engelleyici.anlik();
        seq += 1000000;  // a new connection on the same port each time
        z.bekle(tcp({.yuk = istemci_merhabasi(d.sni), .seq = seq, .kaynak_port = d.port}), d.sonuc);
        const auto sonra = z.engelleyici.anlik();
        EXPECT_EQ(sonra.deneme - once.deneme, d.sayilan ? 1 : 0);
        if (d.sayilan) {
            EXPECT_EQ(sonra.son_engellenen, d.sayilan);
        }
        for (const auto& [ad, sayi] : sonra.sayimlar) EXPECT_FALSE(ad.isEmpty());
        z.saat.ilerle(11);
    }

    // The tracker belongs to the run and stops with it.
    z.engelleyici.durdur();
    EXPECT_GE(z.akis_kaynagi.durdurma(), 1);
}

TEST(SiteEngelleyiciIzinModu, EmptyListStillRunsAndBlockModeStartsNoTracker) {
    Duzenek z;
    z.baslat({}, true);
    EXPECT_TRUE(z.engelleyici.calisiyor_mu());
    ASSERT_TRUE(z.akis_kaynagi.beklemeye_gecmesini_bekle());
    EXPECT_EQ(z.akis_kaynagi.acilan(), 1);
    z.engelleyici.durdur();

    Duzenek b;
    b.baslat(LISTE);
    b.engelleyici.durdur();
    EXPECT_EQ(b.akis_kaynagi.acilan(), 0);
}

// --- Runs: start, stop, failures ------------------------------------------------------------

TEST(SiteEngelleyiciCalisma, NothingToBlockStartsNothing) {
    Duzenek z;
    z.engelleyici.deneme_ayarla(3);
    z.engelleyici.baslat({}, 5, false);
    EXPECT_FALSE(z.engelleyici.calisiyor_mu());
    EXPECT_EQ(z.engelleyici.deneme(), 5);
    EXPECT_TRUE(z.engelleyici.hata().isEmpty());
    EXPECT_EQ(z.kanallar.acma_denemesi(), 0);
    EXPECT_EQ(z.surecler.baglanti_sorgu_sayisi(), 0);
}

TEST(SiteEngelleyiciCalisma, OpensTheChannelWithTheFilterOnANamedThread) {
    Duzenek z;
    z.baslat(LISTE);
    EXPECT_EQ(z.kanallar.filtreler(), QStringList{QString::fromLatin1(se::FILTRE)});
    EXPECT_EQ(QString::fromLatin1(se::FILTRE),
              "outbound and ((tcp.DstPort == 443 and (tcp.PayloadLength > 0 or tcp.Syn)) or udp.DstPort == 443 or "
              "udp.DstPort == 53)");
    EXPECT_TRUE(z.engelleyici.calisiyor_mu());
    bool bulundu = false;
    for (const QString& ad : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(ad));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "site_engelleyic") bulundu = true;
    }
    EXPECT_TRUE(bulundu);
}

TEST(SiteEngelleyiciCalisma, StopDuringAWaitingReceiveIsQuickAndSilent) {
    Duzenek z;
    z.baslat(LISTE);
    const auto bas = std::chrono::steady_clock::now();
    z.engelleyici.durdur();
    EXPECT_LT(std::chrono::steady_clock::now() - bas, 3s);
    EXPECT_FALSE(z.engelleyici.calisiyor_mu());
    EXPECT_TRUE(z.engelleyici.hata().isEmpty());
    EXPECT_EQ(z.kanal->kapatma(), 1);  // closed by one side only
    EXPECT_TRUE(z.kanal->yok_edilmesini_bekle());
    z.engelleyici.durdur();  // again: nothing more
    EXPECT_EQ(z.kanal->kapatma(), 1);
}

TEST(SiteEngelleyiciCalisma, OpenFailureLeavesItsTextAndNoRun) {
    struct Durum {
        std::string mesaj;
        QString beklenen;
    };
    const Durum durumlar[] = {
        {"permission denied", "permission denied"},
        {"", vesk::ceviri::D("site_engelleyici.bilinmeyen_hata")},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.mesaj);
        Duzenek z;
        z.kanallar.acma_hatasi(d.mesaj);
        z.engelleyici.baslat(LISTE);
        ASSERT_TRUE(z.bitmesini_bekle());
        EXPECT_EQ(z.engelleyici.hata(), d.beklenen);
        EXPECT_FALSE(d.beklenen.isEmpty());
        EXPECT_EQ(z.kanallar.acilan(), 0);
        // The next start clears it.
        z.kanallar.acma_hatasi(std::nullopt);
        z.baslat(LISTE);
        EXPECT_TRUE(z.engelleyici.hata().isEmpty());
    }
}

TEST(SiteEngelleyiciCalisma, ReceiveFailureEndsTheRunWithItsText) {
    Duzenek z;
    z.baslat(LISTE);
    z.bekle(tcp({.yuk = istemci_merhabasi(ENGELLI)}), Sonuc::Sifirla);
    z.kanal->alma_hatasi("queue overflow");
    ASSERT_TRUE(z.bitmesini_bekle());
    EXPECT_EQ(z.engelleyici.hata(), "queue overflow");
    EXPECT_EQ(z.engelleyici.deneme(), 1);
    EXPECT_EQ(z.kanal->kapatma(), 1);
    EXPECT_TRUE(z.kanal->yok_edilmesini_bekle());
    z.engelleyici.durdur();
    EXPECT_EQ(z.engelleyici.hata(), "queue overflow");  // stays until the next start
}

TEST(SiteEngelleyiciCalisma, SendsFailingForSecondsShowAnErrorUntilOneGoesThrough) {
    Duzenek z;
    z.baslat(LISTE);
    const Bayt sorgu = udp(53, dns_sorgusu(1));
    const Bayt engelli = tcp({.yuk = istemci_merhabasi(ENGELLI)});
    for (const Tur tur : {Tur::Gecir, Tur::Dusur, Tur::Enjekte}) z.kanal->gonderme_hatasi(tur, "no buffer space");

    // A few seconds of failures: packets are lost, but it may pass.
    z.gonder(sorgu);
    z.saat.ilerle(2);
    z.gonder(engelli);
    z.saat.ilerle(2.9);
    z.gonder(sorgu);
    EXPECT_TRUE(z.engelleyici.hata().isEmpty());

    // Nothing has gone out for five seconds: blocking has stopped in effect.
    z.saat.ilerle(0.1);
    z.gonder(sorgu);
    const QString beklenen = vesk::ceviri::D("site_engelleyici.gonderme_durdu", {{"hata", "no buffer space"}});
    EXPECT_EQ(z.engelleyici.hata(), beklenen);
    EXPECT_NE(beklenen, "site_engelleyici.gonderme_durdu");
    EXPECT_TRUE(z.engelleyici.calisiyor_mu()) << "the run goes on and may recover";

    // The first send that goes through takes it back.
    z.kanal->gonderme_hatasi(Tur::Gecir, std::nullopt);
    z.saat.ilerle(30);
    z.bekle(sorgu, Sonuc::Gecir);
    EXPECT_TRUE(z.engelleyici.hata().isEmpty());

    // A success in between starts the count again.
    z.kanal->gonderme_hatasi(Tur::Gecir, "again");
    z.gonder(sorgu);
    z.saat.ilerle(4);
    z.kanal->gonderme_hatasi(Tur::Gecir, std::nullopt);
    z.gonder(sorgu);
    z.kanal->gonderme_hatasi(Tur::Gecir, "again");
    z.saat.ilerle(4);
    z.gonder(sorgu);
    EXPECT_TRUE(z.engelleyici.hata().isEmpty()) << "eight seconds of failures, but not in a row";
    z.saat.ilerle(5);
    z.gonder(sorgu);
    EXPECT_FALSE(z.engelleyici.hata().isEmpty());

    // A stop leaves the text of a run that was not working; the next start
    // clears it.
    z.engelleyici.durdur();
    EXPECT_FALSE(z.engelleyici.hata().isEmpty());
    z.baslat(LISTE);
    EXPECT_TRUE(z.engelleyici.hata().isEmpty());
}

using SiteEngelleyiciGunluk = vesk::test::GunlukluTest;

TEST_F(SiteEngelleyiciGunluk, FailedSendIsLoggedAndTheLoopGoesOn) {
    Duzenek z;
    z.baslat(LISTE);
    z.kanal->gonderme_hatasi(Tur::Enjekte, "no route");
    z.bekle(tcp({.yuk = istemci_merhabasi(ENGELLI)}), Sonuc::Dusur, "reset not sent, hello still held back");
    z.kanal->gonderme_hatasi(Tur::Gecir, "no buffer space");
    for (int i = 0; i < 9; ++i) z.gonder(udp(53, dns_sorgusu(1)));
    z.kanal->gonderme_hatasi(Tur::Gecir, std::nullopt);
    z.bekle(udp(53, dns_sorgusu(1)), Sonuc::Gecir, "sends work again");
    EXPECT_EQ(z.kanal->basarisiz_gonderme(), 10);
    EXPECT_TRUE(z.engelleyici.calisiyor_mu());
    EXPECT_TRUE(z.engelleyici.hata().isEmpty());
    EXPECT_EQ(z.engelleyici.deneme(), 1);
    z.engelleyici.durdur();

    const QString metin = gunluk();
    EXPECT_TRUE(metin.contains("Paket gönderilemedi (1. kez): no route")) << metin.toStdString();
    EXPECT_TRUE(metin.contains("Paket gönderilemedi (10. kez): no buffer space")) << metin.toStdString();
    EXPECT_FALSE(metin.contains("(2. kez)")) << metin.toStdString();
    EXPECT_TRUE(metin.contains("Bu çalışmada gönderilemeyen paket: 10")) << metin.toStdString();
}

TEST_F(SiteEngelleyiciGunluk, UnexpectedEndIsLoggedWithItsText) {
    Duzenek z;
    z.baslat(LISTE);
    z.kanal->alma_hatasi("device gone");
    ASSERT_TRUE(z.bitmesini_bekle());
    EXPECT_TRUE(gunluk().contains("Site engelleme durdu: device gone"));
}

TEST(SiteEngelleyiciDurma, LeftoverThreadCannotTouchTheNextRun) {
    Duzenek z;
    // The first run's open hangs until the test lets it go; its stop wait
    // runs out meanwhile.
    z.kanallar.acmayi_tut();
    z.engelleyici.baslat(LISTE);
    ASSERT_TRUE(z.kanallar.tutulan_acmayi_bekle());
    const auto bas = std::chrono::steady_clock::now();
    z.engelleyici.durdur();
    EXPECT_GE(std::chrono::steady_clock::now() - bas, 2900ms);
    EXPECT_FALSE(z.engelleyici.calisiyor_mu());

    // The second run opens its channel (the first one to be opened).
    z.baslat(LISTE);
    const auto yeni = z.kanal;

    // Now the first run gets its channel: it finds its own stop request and
    // closes that channel before any receive.
    z.kanallar.acmayi_birak();
    const auto eski = z.kanallar.kanal(1);
    ASSERT_TRUE(eski);
    ASSERT_TRUE(eski->yok_edilmesini_bekle());
    EXPECT_EQ(eski->kapatma(), 1);
    EXPECT_EQ(eski->alinan(), 0);
    EXPECT_TRUE(eski->kayitlar().empty());

    // The second run is untouched: open, working, counting, no error.
    EXPECT_EQ(yeni->kapatma(), 0);
    EXPECT_TRUE(z.engelleyici.calisiyor_mu());
    z.bekle(tcp({.yuk = istemci_merhabasi(ENGELLI)}), Sonuc::Sifirla);
    EXPECT_EQ(z.engelleyici.deneme(), 1);
    EXPECT_TRUE(z.engelleyici.hata().isEmpty());
}
