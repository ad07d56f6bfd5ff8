// The flow tracker against a scripted flow source, the fake process services
// and the fake clock. The clock is set before an event is sent; the source
// tells when the tracker waits again, which is after that event (and the due
// removals after it) has been handled in full.
#include "vesk/akis_izleyici.h"

#include "sahte/sahte_akis_kaynagi.h"
#include "sahte/sahte_saat.h"
#include "sahte/sahte_surecler.h"
#include "vesk/ayarlar.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using vesk::akis_izleyici::AkisIzleyici;
using vesk::platform::Baglanti;
using vesk::platform::IpAdresi;
using vesk::platform::Pid;
using vesk::platform::Protokol;
using vesk::platform::SurecHataTuru;
using vesk::platform::TcpDurumu;
using vesk::platform::UcNokta;
using vesk::test::SahteAkisKaynagi;
using vesk::test::SahteSaat;
using vesk::test::SahteSurecler;

constexpr int TCP = 6;
constexpr int UDP = 17;
constexpr double T0 = 1000.0;

// Waits (real time) until the tracker's thread has ended.
bool bitmesini_bekle(const AkisIzleyici& izleyici, std::chrono::milliseconds sure = 5s) {
    const auto son = std::chrono::steady_clock::now() + sure;
    while (izleyici.calisiyor_mu()) {
        if (std::chrono::steady_clock::now() > son) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

Baglanti satir(Protokol protokol, std::uint16_t yerel_port, std::optional<Pid> pid) {
    Baglanti b;
    b.protokol = protokol;
    b.yerel = UcNokta{IpAdresi::v4_adresi(10, 0, 2, 15), yerel_port};
    b.durum = protokol == Protokol::Tcp ? TcpDurumu::Kurulu : TcpDurumu::Yok;
    b.pid = pid;
    return b;
}

class AkisIzleyiciTesti : public ::testing::Test {
protected:
    AkisIzleyiciTesti() : saat(1.7e9, T0) {
        surecler.acma_oncesi = [this](Pid pid) {
            std::lock_guard k(m);
            ++acmalar[pid];
        };
        izleyici = std::make_unique<AkisIzleyici>(kaynak.acici(), surecler, saat);
    }

    void SetUp() override {
        izleyici->start();
        ASSERT_TRUE(kaynak.beklemeye_gecmesini_bekle()) << "the tracker never waited for an event";
    }

    void TearDown() override {
        izleyici->durdur();
        ASSERT_TRUE(bitmesini_bekle(*izleyici)) << "the tracker's thread did not end";
    }

    // Sets the clock, sends one event and returns once it is handled.
    void kuruldu(double t, int protokol, int port, Pid pid) {
        saat.mono_ayarla(t);
        kaynak.kuruldu(protokol, port, pid);
        ASSERT_TRUE(kaynak.islenmesini_bekle());
    }
    void kapandi(double t, int protokol, int port) {
        saat.mono_ayarla(t);
        kaynak.kapandi(protokol, port);
        ASSERT_TRUE(kaynak.islenmesini_bekle());
    }
    // An event that maps nothing, only so that due removals are carried out.
    void bos_olay(double t) {
        saat.mono_ayarla(t);
        kaynak.gonder(vesk::platform::AkisOlayi{99, TCP, 1, 0});
        ASSERT_TRUE(kaynak.islenmesini_bekle());
    }

    QString sahip(int protokol, int port) const {
        const auto u = izleyici->uygulama_bul(protokol, port);
        return u ? u->ad : QStringLiteral("<yok>");
    }
    int acma(Pid pid) {
        std::lock_guard k(m);
        return acmalar[pid];
    }
    int toplam_acma() {
        std::lock_guard k(m);
        int n = 0;
        for (const auto& [pid, sayi] : acmalar) n += sayi;
        return n;
    }

    SahteSaat saat;
    SahteSurecler surecler;
    SahteAkisKaynagi kaynak;
    std::mutex m;
    std::map<Pid, int> acmalar;  // process lookups per id
    std::unique_ptr<AkisIzleyici> izleyici;
};

// --- Mapping ------------------------------------------------------------------

TEST_F(AkisIzleyiciTesti, EstablishedFlowMapsItsProtocolAndPortToTheOwner) {
    const Pid chrome = surecler.surec_ekle("chrome.exe");
    EXPECT_EQ(sahip(TCP, 50000), "<yok>");

    kuruldu(T0, TCP, 50000, chrome);
    EXPECT_EQ(sahip(TCP, 50000), "chrome.exe");
    EXPECT_EQ(sahip(UDP, 50000), "<yok>");
    EXPECT_EQ(sahip(TCP, 50001), "<yok>");
    // One record per resolved id, shared by every key it owns.
    kuruldu(T0, UDP, 5353, chrome);
    EXPECT_EQ(izleyici->uygulama_bul(TCP, 50000), izleyici->uygulama_bul(UDP, 5353));
    EXPECT_EQ(acma(chrome), 1);
}

// The question of the site blocker for a connection judged before its flow
// event: only a browser owner is named for a port the map does not know, and
// nothing of that look-up stays in the map; what the map knows is answered
// from it.
TEST_F(AkisIzleyiciTesti, ABrowserOwnerIsNamedAheadOfItsEventAndNoOtherOwner) {
    const Pid chromium = surecler.surec_ekle("chromium");
    surecler.baglantilari_ayarla({satir(Protokol::Tcp, 50000, chromium),
                                  satir(Protokol::Tcp, 50001, surecler.surec_ekle("curl")),
                                  satir(Protokol::Tcp, 50002, std::nullopt), satir(Protokol::Udp, 50003, chromium),
                                  satir(Protokol::Tcp, 50004, 4), satir(Protokol::Tcp, 50005, chromium)});
    const auto sor = [&](int port) {
        const vesk::platform::UcNokta yerel{vesk::platform::IpAdresi::v4_adresi(127, 0, 0, 1),
                                            static_cast<std::uint16_t>(port)};
        const vesk::platform::UcNokta uzak{vesk::platform::IpAdresi::v4_adresi(192, 0, 2, 1), 443};
        const auto u = izleyici->tarayici_sor(yerel, uzak);
        return u ? u->ad : QStringLiteral("<yok>");
    };
    EXPECT_EQ(sor(50000), "chromium");
    EXPECT_EQ(sahip(TCP, 50000), "<yok>") << "an answer of the table was kept";
    EXPECT_EQ(sor(50001), "<yok>");
    // No owner, a UDP socket on the port, one of the system's ids, no row.
    EXPECT_EQ(sor(50002), "<yok>");
    EXPECT_EQ(sor(50003), "<yok>");
    EXPECT_EQ(sor(50004), "<yok>");
    EXPECT_EQ(sor(50009), "<yok>");
    kuruldu(T0, TCP, 50001, surecler.surec_ekle("firefox"));
    const int sorgular = surecler.baglanti_sorgu_sayisi();
    EXPECT_EQ(sor(50001), "firefox");
    EXPECT_EQ(surecler.baglanti_sorgu_sayisi(), sorgular);
    // An owner that has ended, or a table that cannot be read, names none.
    surecler.ad_hatasi(chromium, SahteSurecler::HataTuru::SurecYok);
    EXPECT_EQ(sor(50005), "<yok>");
    surecler.baglanti_hatasi(SahteSurecler::HataTuru::ErisimReddedildi);
    EXPECT_EQ(sor(50000), "<yok>");
}

TEST_F(AkisIzleyiciTesti, ImageNameIsKeptAsTheSystemReportsIt) {
    kuruldu(T0, TCP, 50000, surecler.surec_ekle("Chrome.exe"));
    EXPECT_EQ(sahip(TCP, 50000), "Chrome.exe");
}

TEST_F(AkisIzleyiciTesti, OwnerAboveTheSystemIdsReplacesTheKeysOwner) {
    kuruldu(T0, TCP, 50000, surecler.surec_ekle("chrome.exe"));
    kuruldu(T0 + 1, TCP, 50000, surecler.surec_ekle("firefox.exe"));
    EXPECT_EQ(sahip(TCP, 50000), "firefox.exe");
}

TEST_F(AkisIzleyiciTesti, ProcessThatHasEndedMakesNoMappingAndIsNotCached) {
    const Pid gecici = surecler.surec_ekle("kisa.exe");
    surecler.surec_bitir(gecici);
    kuruldu(T0, TCP, 50000, gecici);
    EXPECT_EQ(sahip(TCP, 50000), "<yok>");

    const Pid eski = surecler.surec_ekle("eski.exe");
    kuruldu(T0, TCP, 50001, eski);
    surecler.surec_bitir(eski);
    kuruldu(T0 + 1, TCP, 50001, gecici);  // fails: the earlier owner stays
    EXPECT_EQ(sahip(TCP, 50001), "eski.exe");

    // Looked up again at the next event, since the failure was not cached.
    surecler.pid_yeniden_kullan(gecici, "yeni.exe");
    kuruldu(T0 + 2, TCP, 50000, gecici);
    EXPECT_EQ(sahip(TCP, 50000), "yeni.exe");
    EXPECT_EQ(acma(gecici), 3);
}

TEST_F(AkisIzleyiciTesti, NameThatCannotBeReadMakesNoMapping) {
    for (const auto tur : {SurecHataTuru::ErisimReddedildi, SurecHataTuru::SistemHatasi}) {
        const Pid pid = surecler.surec_ekle("gizli.exe");
        surecler.ad_hatasi(pid, tur);
        kuruldu(T0, TCP, 40000 + static_cast<int>(pid), pid);
        EXPECT_EQ(sahip(TCP, 40000 + static_cast<int>(pid)), "<yok>");
    }
    EXPECT_TRUE(izleyici->calisiyor_mu());
    EXPECT_TRUE(izleyici->hata().isEmpty());
}

// --- Delayed removal ------------------------------------------------------------

TEST_F(AkisIzleyiciTesti, ClosedFlowIsRemovedByTheFirstEventFiveSecondsAfterItsClose) {
    kuruldu(T0, TCP, 50000, surecler.surec_ekle("chrome.exe"));
    kapandi(T0 + 10, TCP, 50000);
    EXPECT_EQ(sahip(TCP, 50000), "chrome.exe");
    bos_olay(T0 + 10 + 4.9);
    EXPECT_EQ(sahip(TCP, 50000), "chrome.exe");
    bos_olay(T0 + 10 + vesk::ayarlar::AKIS_BEKLETME_SN);
    EXPECT_EQ(sahip(TCP, 50000), "<yok>");
}

TEST_F(AkisIzleyiciTesti, ClosedFlowStaysWhileNoEventArrives) {
    kuruldu(T0, TCP, 50000, surecler.surec_ekle("chrome.exe"));
    kapandi(T0, TCP, 50000);
    saat.mono_ayarla(T0 + 60);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(sahip(TCP, 50000), "chrome.exe");
}

TEST_F(AkisIzleyiciTesti, RemovalsFallDueInTheOrderOfTheirCloses) {
    const Pid pid = surecler.surec_ekle("chrome.exe");
    kuruldu(T0, TCP, 1, pid);
    kuruldu(T0, TCP, 2, pid);
    kuruldu(T0, TCP, 3, pid);
    kapandi(T0 + 1, TCP, 1);
    kapandi(T0 + 2, TCP, 2);
    kapandi(T0 + 3, TCP, 3);
    bos_olay(T0 + 7);  // due: the first two only
    EXPECT_EQ(sahip(TCP, 1), "<yok>");
    EXPECT_EQ(sahip(TCP, 2), "<yok>");
    EXPECT_EQ(sahip(TCP, 3), "chrome.exe");
}

// A local port reused within the delay belongs to a flow that is open now:
// the removal queued for the old flow must leave it alone.
TEST_F(AkisIzleyiciTesti, RemovalOfAClosedFlowSparesAKeyEstablishedAgain) {
    struct Durum {
        const char* ad;
        bool ayni_sahip;
        double yeniden_sn;  // after the close
    };
    const Durum durumlar[] = {
        {"new owner", false, 2.0},
        {"same owner", true, 2.0},
        {"same instant as the removal", false, 5.0},
    };
    int port = 50000;
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        ++port;
        const Pid eski = surecler.surec_ekle("chrome.exe");
        const Pid yeni = d.ayni_sahip ? eski : surecler.surec_ekle("firefox.exe");
        const QString beklenen = d.ayni_sahip ? "chrome.exe" : "firefox.exe";
        const double t = T0 + 100.0 * (port - 50000);  // the clock only moves forward
        kuruldu(t, TCP, port, eski);
        kapandi(t + 1, TCP, port);
        kuruldu(t + 1 + d.yeniden_sn, TCP, port, yeni);
        bos_olay(t + 1 + vesk::ayarlar::AKIS_BEKLETME_SN);
        EXPECT_EQ(sahip(TCP, port), beklenen);
        // Its own close removes it in turn.
        kapandi(t + 10, TCP, port);
        bos_olay(t + 10 + vesk::ayarlar::AKIS_BEKLETME_SN);
        EXPECT_EQ(sahip(TCP, port), "<yok>");
    }
}

TEST_F(AkisIzleyiciTesti, CloseOfAnUnmappedKeyRemovesNothingLater) {
    const Pid pid = surecler.surec_ekle("chrome.exe");
    kapandi(T0, TCP, 50000);
    kuruldu(T0 + 1, TCP, 50000, pid);
    bos_olay(T0 + 6);
    EXPECT_EQ(sahip(TCP, 50000), "chrome.exe");
}

// --- Suspect owners ---------------------------------------------------------------

TEST_F(AkisIzleyiciTesti, SuspectOwnerOfAMappedKeyChangesNothingAndReadsNoTable) {
    const Pid chrome = surecler.surec_ekle("chrome.exe");
    surecler.surec_ekle("System", 4);
    surecler.baglantilari_ayarla({satir(Protokol::Tcp, 50000, surecler.surec_ekle("svchost.exe"))});
    kuruldu(T0, TCP, 50000, chrome);
    for (const Pid supheli : {0, 4}) {
        kuruldu(T0 + 5, TCP, 50000, supheli);
        EXPECT_EQ(sahip(TCP, 50000), "chrome.exe") << supheli;
    }
    EXPECT_EQ(surecler.baglanti_sorgu_sayisi(), 0);
}

TEST_F(AkisIzleyiciTesti, SuspectOwnerIsReplacedByTheOwnerInTheConnectionTable) {
    struct Durum {
        const char* ad;
        Pid olay_pid;
        Protokol tablo_protokol;
        int protokol;
    };
    const Durum durumlar[] = {
        {"system id, TCP row", 4, Protokol::Tcp, TCP},
        {"idle id, UDP row", 0, Protokol::Udp, UDP},
    };
    const Pid gercek = surecler.surec_ekle("chrome.exe", 5678);
    surecler.surec_ekle("System", 4);
    surecler.baglantilari_ayarla({satir(Protokol::Tcp, 50000, gercek), satir(Protokol::Udp, 50001, gercek)});
    int port = 50000;
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        kuruldu(T0, d.protokol, port, d.olay_pid);
        EXPECT_EQ(sahip(d.protokol, port), "chrome.exe");
        ++port;
    }
    EXPECT_EQ(acma(4), 0);
}

TEST_F(AkisIzleyiciTesti, SuspectOwnerWithoutATableRowKeepsItsOwnId) {
    // Rows without an owner, or owned by id 0, name nobody.
    surecler.baglantilari_ayarla({satir(Protokol::Tcp, 50000, std::nullopt), satir(Protokol::Tcp, 50001, 0)});
    kuruldu(T0, TCP, 50000, 0);
    kuruldu(T0, TCP, 50001, 0);
    EXPECT_EQ(sahip(TCP, 50000), "<yok>");
    EXPECT_EQ(sahip(TCP, 50001), "<yok>");

    // Id 4 is then looked up like any other.
    surecler.surec_ekle("System", 4);
    kuruldu(T0, TCP, 50002, 4);
    EXPECT_EQ(sahip(TCP, 50002), "System");
}

TEST_F(AkisIzleyiciTesti, ConnectionTableIsReadAtMostOnceASecond) {
    const Pid gercek = surecler.surec_ekle("chrome.exe", 5678);
    surecler.baglantilari_ayarla({satir(Protokol::Tcp, 1, gercek)});
    kuruldu(T0, TCP, 1, 0);
    EXPECT_EQ(surecler.baglanti_sorgu_sayisi(), 1);

    // A port opened after the read is not found until the snapshot is renewed.
    surecler.baglantilari_ayarla({satir(Protokol::Tcp, 1, gercek), satir(Protokol::Tcp, 2, gercek),
                                  satir(Protokol::Tcp, 3, gercek)});
    kuruldu(T0 + 0.5, TCP, 2, 0);
    EXPECT_EQ(surecler.baglanti_sorgu_sayisi(), 1);
    EXPECT_EQ(sahip(TCP, 2), "<yok>");
    kuruldu(T0 + 1.0, TCP, 2, 0);
    EXPECT_EQ(surecler.baglanti_sorgu_sayisi(), 1);
    kuruldu(T0 + 1.01, TCP, 2, 0);
    EXPECT_EQ(surecler.baglanti_sorgu_sayisi(), 2);
    EXPECT_EQ(sahip(TCP, 2), "chrome.exe");
    kuruldu(T0 + 1.5, TCP, 3, 0);
    EXPECT_EQ(surecler.baglanti_sorgu_sayisi(), 2);
    EXPECT_EQ(sahip(TCP, 3), "chrome.exe");
}

TEST_F(AkisIzleyiciTesti, FailedTableReadCountsAsAnEmptySnapshotForItsSecond) {
    const Pid gercek = surecler.surec_ekle("chrome.exe", 5678);
    surecler.baglantilari_ayarla({satir(Protokol::Tcp, 1, gercek)});
    surecler.baglanti_hatasi(SurecHataTuru::ErisimReddedildi);
    kuruldu(T0, TCP, 1, 0);
    EXPECT_EQ(sahip(TCP, 1), "<yok>");
    surecler.baglanti_hatasi(std::nullopt);
    kuruldu(T0 + 0.5, TCP, 1, 0);
    EXPECT_EQ(sahip(TCP, 1), "<yok>");
    EXPECT_EQ(surecler.baglanti_sorgu_sayisi(), 1);
    kuruldu(T0 + 1.5, TCP, 1, 0);
    EXPECT_EQ(sahip(TCP, 1), "chrome.exe");
    EXPECT_TRUE(izleyici->hata().isEmpty());
}

// --- Process-id cache -------------------------------------------------------------

TEST_F(AkisIzleyiciTesti, CachedOwnerIsUsedForThirtySecondsThenLookedUpAgain) {
    const Pid pid = surecler.surec_ekle("eski.exe");
    kuruldu(T0, TCP, 1, pid);
    // The id passes to another program; the cache does not know yet.
    surecler.pid_yeniden_kullan(pid, "yeni.exe");
    kuruldu(T0 + 29.9, TCP, 2, pid);
    EXPECT_EQ(sahip(TCP, 2), "eski.exe");
    EXPECT_EQ(acma(pid), 1);
    kuruldu(T0 + vesk::akis_izleyici::PID_ONBELLEK_OMRU_SN, TCP, 3, pid);
    EXPECT_EQ(sahip(TCP, 3), "yeni.exe");
    EXPECT_EQ(acma(pid), 2);
    // Cached again with the new time.
    kuruldu(T0 + 59.9, TCP, 4, pid);
    EXPECT_EQ(acma(pid), 2);
}

class OnbellekBudamaTesti : public AkisIzleyiciTesti {
protected:
    // Caches one id per event, each on its own port, at time t.
    std::vector<Pid> doldur(int adet, double t) {
        std::vector<Pid> pidler;
        saat.mono_ayarla(t);
        for (int i = 0; i < adet; ++i) {
            const Pid pid = surecler.surec_ekle(QStringLiteral("p%1.exe").arg(i));
            pidler.push_back(pid);
            kaynak.kuruldu(TCP, ++port, pid);
        }
        EXPECT_TRUE(kaynak.islenmesini_bekle());
        return pidler;
    }
    // How many of these ids are looked up again by one more event each.
    int yeniden_bakilan(const std::vector<Pid>& pidler) {
        const int once = toplam_acma();
        for (const Pid pid : pidler) kaynak.kuruldu(TCP, ++port, pid);
        EXPECT_TRUE(kaynak.islenmesini_bekle());
        return toplam_acma() - once;
    }
    int port = 1000;
};

TEST_F(OnbellekBudamaTesti, FullCacheWithoutExpiredEntriesLosesItsOldestQuarter) {
    // All with the same write time: the order of adding decides.
    const auto pidler = doldur(512, T0);
    const auto yeni = doldur(1, T0 + 1);
    // 512 - 128 + 1 = 385 remain: the newest 384 and the new one.
    EXPECT_EQ(yeniden_bakilan({pidler.begin() + 128, pidler.end()}), 0);
    EXPECT_EQ(yeniden_bakilan(yeni), 0);
    EXPECT_EQ(yeniden_bakilan({pidler[0], pidler[127]}), 2);
}

TEST_F(OnbellekBudamaTesti, FullCacheLosesOnlyItsExpiredEntriesWhenThereAreAny) {
    const auto eskiler = doldur(3, T0);
    const auto digerleri = doldur(509, T0 + 1);
    doldur(1, T0 + vesk::akis_izleyici::PID_ONBELLEK_OMRU_SN);
    // 510 remain: none of the 509 went, however old.
    EXPECT_EQ(yeniden_bakilan(digerleri), 0);
    EXPECT_EQ(yeniden_bakilan(eskiler), 3);
}

// --- Failures, stop and lifetime -----------------------------------------------

TEST(AkisIzleyici, SourceThatCannotBeOpenedEndsTheThreadAndKeepsTheReason) {
    SahteSaat saat;
    SahteSurecler surecler;
    SahteAkisKaynagi kaynak;
    kaynak.acma_hatasi("driver not loaded");
    AkisIzleyici izleyici(kaynak.acici(), surecler, saat);
    EXPECT_TRUE(izleyici.hata().isEmpty());
    izleyici.start();
    ASSERT_TRUE(bitmesini_bekle(izleyici));
    EXPECT_EQ(izleyici.hata(), "driver not loaded");
    EXPECT_EQ(izleyici.uygulama_bul(TCP, 50000), nullptr);
    izleyici.durdur();
    EXPECT_EQ(izleyici.hata(), "driver not loaded");
}

TEST_F(AkisIzleyiciTesti, FailingReceiveEndsTheThreadWithItsReasonAndKeepsTheMap) {
    kuruldu(T0, TCP, 50000, surecler.surec_ekle("chrome.exe"));
    kapandi(T0, TCP, 50000);
    kaynak.hata_gonder("receive failed");
    ASSERT_TRUE(bitmesini_bekle(*izleyici));
    EXPECT_EQ(izleyici->hata(), "receive failed");
    EXPECT_EQ(sahip(TCP, 50000), "chrome.exe");
    EXPECT_EQ(kaynak.yok_edilen(), 1);
}

TEST_F(AkisIzleyiciTesti, StopWhileWaitingReturnsAtOnceAndEndsTheThreadQuietly) {
    kuruldu(T0, TCP, 50000, surecler.surec_ekle("chrome.exe"));
    const auto bas = std::chrono::steady_clock::now();
    izleyici->durdur();
    EXPECT_LT(std::chrono::steady_clock::now() - bas, 100ms);
    ASSERT_TRUE(bitmesini_bekle(*izleyici));
    EXPECT_TRUE(izleyici->hata().isEmpty());
    EXPECT_EQ(sahip(TCP, 50000), "chrome.exe");
    EXPECT_EQ(kaynak.yok_edilen(), 1);
    // Again: nothing more.
    izleyici->durdur();
    EXPECT_EQ(kaynak.durdurma(), 1);
}

TEST(AkisIzleyici, StopBeforeStartAndTwiceIsHarmless) {
    SahteSaat saat;
    SahteSurecler surecler;
    SahteAkisKaynagi kaynak;
    AkisIzleyici izleyici(kaynak.acici(), surecler, saat);
    izleyici.durdur();
    izleyici.durdur();
    EXPECT_FALSE(izleyici.calisiyor_mu());
    EXPECT_EQ(izleyici.uygulama_bul(TCP, 1), nullptr);
    // A start after the stop opens the source, sees the request and ends
    // without receiving.
    izleyici.start();
    ASSERT_TRUE(bitmesini_bekle(izleyici));
    EXPECT_EQ(kaynak.acilan(), 1);
    EXPECT_EQ(kaynak.alinan(), 0);
    EXPECT_EQ(kaynak.yok_edilen(), 1);
    EXPECT_TRUE(izleyici.hata().isEmpty());
}

TEST(AkisIzleyici, StopWhileTheSourceIsBeingOpenedIsNotMissed) {
    SahteSaat saat;
    SahteSurecler surecler;
    SahteAkisKaynagi kaynak;
    kaynak.acmayi_tut();
    AkisIzleyici izleyici(kaynak.acici(), surecler, saat);
    izleyici.start();
    kaynak.kuruldu(TCP, 1, surecler.surec_ekle("chrome.exe"));
    izleyici.durdur();
    kaynak.acmayi_birak();
    ASSERT_TRUE(bitmesini_bekle(izleyici));
    EXPECT_EQ(kaynak.acilan(), 1);
    EXPECT_EQ(kaynak.alinan(), 0);
    EXPECT_EQ(izleyici.uygulama_bul(TCP, 1), nullptr);
}

TEST(AkisIzleyici, TrackerDroppedRightAfterItsStopEndsByItself) {
    SahteSaat saat;
    SahteSurecler surecler;
    SahteAkisKaynagi kaynak;
    auto izleyici = std::make_unique<AkisIzleyici>(kaynak.acici(), surecler, saat);
    izleyici->start();
    ASSERT_TRUE(kaynak.beklemeye_gecmesini_bekle());
    izleyici->durdur();
    izleyici.reset();
    const auto son = std::chrono::steady_clock::now() + 5s;
    while (kaynak.yok_edilen() == 0 && std::chrono::steady_clock::now() < son) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(kaynak.yok_edilen(), 1);
}

TEST_F(AkisIzleyiciTesti, StartIsOnceOnly) {
    izleyici->start();
    kuruldu(T0, TCP, 1, surecler.surec_ekle("chrome.exe"));
    EXPECT_EQ(kaynak.acilan(), 1);
}

// Lookups from another thread while the tracker writes: each answer is a
// whole record, never a torn one (run under the thread sanitizer).
TEST_F(AkisIzleyiciTesti, LookupsFromAnotherThreadSeeWholeRecords) {
    const Pid a = surecler.surec_ekle("chrome.exe");
    const Pid b = surecler.surec_ekle("firefox.exe");
    std::atomic<bool> bitti{false};
    std::atomic<int> gorulen{0};
    std::thread okuyucu([&] {
        while (!bitti.load()) {
            if (const auto u = izleyici->uygulama_bul(TCP, 50000)) {
                EXPECT_TRUE(u->ad == "chrome.exe" || u->ad == "firefox.exe") << u->ad.toStdString();
                ++gorulen;
            }
        }
    });
    for (int i = 0; i < 200; ++i) {
        saat.mono_ayarla(T0 + i * 3.0);
        kaynak.kuruldu(TCP, 50000, i % 2 == 0 ? a : b);
        kaynak.kapandi(TCP, 50000);
    }
    EXPECT_TRUE(kaynak.islenmesini_bekle());
    // The last flow's removal is not due yet, so the reader finds it at least.
    const auto son = std::chrono::steady_clock::now() + 5s;
    while (gorulen.load() == 0 && std::chrono::steady_clock::now() < son) std::this_thread::sleep_for(1ms);
    bitti.store(true);
    okuyucu.join();
    EXPECT_GT(gorulen.load(), 0);
}

}  // namespace
