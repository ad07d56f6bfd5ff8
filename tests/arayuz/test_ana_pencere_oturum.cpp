// Session control of the main window, driven offscreen with every outside
// service faked: the break and Pomodoro switch, a restored session, the tick
// (saving, the last-blocked box, the blocked-item balloon, the watcher, the
// warnings), the finish button and the end of a session with its history
// row. The window's own timer is stopped, so every tick here is one the test
// runs; the blockers are the real ones, on the fake process table and packet
// channel.
#include "vesk/arayuz/ana_pencere.h"

#include "destek/ana_pencere_destek.h"
#include "destek/dosya_bayragi.h"
#include "destek/paket_uretici.h"
#include "destek/pencere_goruntusu.h"
#include "vesk/arayuz/acil_cikis.h"
#include "vesk/arayuz/bilesenler.h"
#include "vesk/arayuz/dil.h"
#include "vesk/arayuz/ozet_penceresi.h"
#include "vesk/arayuz/sarvimonte_tema.h"
#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"
#include "vesk/engelleyici.h"
#include "vesk/gunluk.h"
#include "vesk/oturum.h"
#include "vesk/yol.h"
#include "vesk/zamanlama.h"

#include <QDir>
#include <QFontMetricsF>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

// The packet descriptions name only the fields a case changes.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

namespace ap = vesk::arayuz::ana_pencere;
namespace ay = vesk::ayarlar;
namespace vo = vesk::oturum;
using vesk::Json;
using vesk::ceviri::D;
using vesk::platform::SurecHataTuru;
using vesk::test::AnaPencereOrtami;
using vesk::test::istemci_merhabasi;
using vesk::test::tcp;

const QString URUN = QString::fromUtf8(ay::UYGULAMA_ADI);
const QString TIRE = QStringLiteral("\u2013");

// What a test session differs in from a plain one.
struct Secenek {
    QStringList programlar{QStringLiteral("oyun")};
    QStringList siteler;
    bool zorlu = false;
    QString kaynak;
    bool pomodoro = false;
    bool izin_modu = false;
};

class AnaPencereOturum : public vesk::test::VeriDiziniTesti {
protected:
    // A window as the start-up builds it, with its timer stopped.
    std::unique_ptr<ap::AnaPencere> pencere(std::optional<vo::Oturum> suren = std::nullopt,
                                            std::optional<vesk::platform::Pid> gozcu_pid = std::nullopt) {
        auto p = ortam.pencere(std::move(suren), {}, gozcu_pid);
        p->_zamanlayici->stop();
        return p;
    }

    // A saved session of sure_sn seconds from the fake clock's now.
    vo::Oturum oturum(double sure_sn, const Secenek& s = {}) {
        return vo::yeni(sure_sn, s.programlar, s.siteler, s.zorlu, s.kaynak, s.pomodoro, s.izin_modu, ortam.saat);
    }

    // Lets the program blocker scan until kosul holds: the fake clock moves
    // on by one scan interval at a time, and each time the blocker gets real
    // time to notice.
    template <class Kosul>
    bool tara(Kosul kosul) {
        for (int tur = 0; tur < 100; ++tur) {
            for (int i = 0; i < 20; ++i) {
                if (kosul()) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ortam.saat.ilerle(ay::TARAMA_SN);
        }
        return kosul();
    }
    // A listed program started: the next scan ends it and counts it. A
    // program counts again only after a scan that did not find it, so one
    // scan goes by first.
    void program_calistir(ap::AnaPencere& p, const QString& ad) {
        const int once = p._engelleyici->deneme();
        const int listeleme = ortam.surecler.listeleme_sayisi();
        ASSERT_TRUE(tara([&] { return ortam.surecler.listeleme_sayisi() > listeleme; }));
        ortam.surecler.surec_ekle(ad);
        ASSERT_TRUE(tara([&] { return p._engelleyici->deneme() > once; })) << ad.toStdString();
    }
    // A browser opens a connection to this site on the window's n-th
    // packet channel; each call is a new connection.
    void siteye_baglan(ap::AnaPencere& p, const std::string& site, int kanal = 0) {
        const int once = p._site_engelleyici->deneme();
        auto k = ortam.kanal.kanal(kanal);
        ASSERT_NE(k, nullptr);
        k->gonder(tcp({.yuk = istemci_merhabasi(site), .kaynak_port = sonraki_port++}));
        ASSERT_TRUE(k->islenmesini_bekle());
        EXPECT_GT(p._site_engelleyici->deneme(), once) << site;
    }

    static Json gecmis() {
        const Json dosya = ay::json_oku(ay::GECMIS_DOSYASI());
        return dosya.value("oturumlar", Json::array());
    }
    vo::Oturum kayitli() {
        auto o = vo::yukle(vo::Kip::SaltOkunur, ortam.saat);
        EXPECT_TRUE(o.has_value());
        return o ? *o : vo::Oturum(0, {});
    }
    std::vector<vesk::test::SahteTepsi::Balon> balonlar() const { return ortam.tepsi()->balonlar; }

    AnaPencereOrtami ortam;
    std::uint16_t sonraki_port = 50000;
};

// --- Breaks and Pomodoro phases -------------------------------------------------

TEST_F(AnaPencereOturum, TheBreakSwitchFollowsBreaksAndPomodoroPhases) {
    struct Adim {
        const char* ad;
        double ilerle;     // seconds on the clock before this step's tick
        bool mola_tikla;   // the break button instead of a plain tick
        bool engelliyor;   // program blocker running
        bool site_molada;  // the site blocker's break flag
        const char* balon_baslik;  // nullptr: no new balloon
        const char* balon_metin;
        const char* ust;
    };
    const struct {
        const char* ad;
        bool pomodoro;
        double sure_sn;
        std::vector<Adim> adimlar;
    } durumlar[] = {
        {"manual break",
         false,
         3600,
         {
             {"opened", 0, false, true, false, nullptr, nullptr, "oturum.ust"},
             {"break taken", 10, true, false, true, nullptr, nullptr, "oturum.molada_ust"},
             {"same break state again", 0, false, false, true, nullptr, nullptr, "oturum.molada_ust"},
             {"last second of the break", 299.5, false, false, true, nullptr, nullptr, "oturum.molada_ust"},
             {"break over", 0.5, false, true, false, "bildirim.baslik", "oturum.mola_bitti", "oturum.ust"},
             {"no allowance left", 1, true, true, false, nullptr, nullptr, "oturum.ust"},
         }},
        {"Pomodoro",
         true,
         2 * 1800 - 300,
         {
             {"opened", 0, false, true, false, nullptr, nullptr, "oturum.pomodoro_vesk"},
             {"focus phase ends", 1500, false, false, true, "oturum.pomodoro_mola", "oturum.pomodoro_mola_bildirim",
              "oturum.pomodoro_mola"},
             {"same phase again", 100, false, false, true, nullptr, nullptr, "oturum.pomodoro_mola"},
             {"second cycle", 200, false, true, false, "bildirim.baslik", "oturum.mola_bitti",
              "oturum.pomodoro_vesk"},
         }},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        vesk::test::veri_dizinini_temizle();
        AnaPencereOrtami o;
        const auto kayit = vo::yeni(d.sure_sn, {"oyun"}, {"example.com"}, false, {}, d.pomodoro, false, o.saat);
        auto p = o.pencere(kayit);
        p->_zamanlayici->stop();
        std::size_t balon_sayisi = 0;
        for (const Adim& a : d.adimlar) {
            SCOPED_TRACE(a.ad);
            o.saat.ilerle(a.ilerle);
            a.mola_tikla ? p->_mola_tiklandi() : p->_tazele();
            EXPECT_EQ(p->_engelleyici->calisiyor_mu(), a.engelliyor);
            EXPECT_EQ(p->_engelleme_acik, a.engelliyor);
            EXPECT_EQ(p->_site_engelleyici->mola(), a.site_molada);
            EXPECT_TRUE(p->_site_engelleyici->calisiyor_mu());  // never stopped for a break
            EXPECT_EQ(p->_ust->text(), D(a.ust));
            EXPECT_EQ(p->_halka->mola(), a.site_molada);
            EXPECT_EQ(p->_mola->isHidden(), d.pomodoro);
            const auto& b = o.tepsi()->balonlar;
            if (a.balon_baslik != nullptr) {
                ASSERT_EQ(b.size(), balon_sayisi + 1);
                EXPECT_EQ(b.back().baslik, D(a.balon_baslik));
                EXPECT_EQ(b.back().metin, D(a.balon_metin));
                balon_sayisi = b.size();
            } else {
                EXPECT_EQ(b.size(), balon_sayisi);
            }
        }
    }
}

TEST_F(AnaPencereOturum, TheBreakButtonShowsTheBreakAndTheAllowance) {
    auto p = pencere(oturum(3 * 3600));
    EXPECT_EQ(p->_mola->text(), D("oturum.mola", {{"hak", 1}}));
    EXPECT_TRUE(p->_mola->isEnabled());
    ortam.saat.ilerle(20);
    p->_mola_tiklandi();
    EXPECT_EQ(p->_mola->text(), D("oturum.molada", {{"kalan", "05:00"}}));
    EXPECT_FALSE(p->_mola->isEnabled());
    EXPECT_EQ(kayitli().kullanilan_mola, 1);
    ortam.saat.ilerle(300);
    p->_tazele();
    EXPECT_EQ(p->_mola->text(), D("oturum.mola", {{"hak", 0}}));
    EXPECT_FALSE(p->_mola->isEnabled());
    // A full hour after the start the allowance grows again.
    ortam.saat.ilerle(3600 - 320);
    p->_tazele();
    EXPECT_EQ(p->_mola->text(), D("oturum.mola", {{"hak", 1}}));
    EXPECT_TRUE(p->_mola->isEnabled());
}

TEST_F(AnaPencereOturum, ASessionRestoredDuringABreakStartsBlockingWhenTheBreakEnds) {
    vo::Oturum o = oturum(3600, {.siteler = {"example.com"}});
    o.engellenen = 7;
    o.adlar = {{"oyun", 7}};
    ortam.saat.ilerle(60);
    ASSERT_TRUE(o.molaya_cik(ortam.saat));
    ortam.saat.ilerle(100);  // the program was restarted in the middle of the break

    auto p = pencere(o);
    EXPECT_FALSE(p->_engelleyici->calisiyor_mu());
    EXPECT_FALSE(p->_engelleme_acik);
    EXPECT_TRUE(p->_site_engelleyici->mola());
    EXPECT_TRUE(p->_site_engelleyici->calisiyor_mu());
    EXPECT_EQ(p->_ust->text(), D("oturum.molada_ust"));
    EXPECT_TRUE(balonlar().empty());

    ortam.saat.ilerle(200);
    p->_tazele();
    EXPECT_TRUE(p->_engelleyici->calisiyor_mu());
    EXPECT_EQ(p->_engelleyici->deneme(), 7);
    EXPECT_FALSE(p->_site_engelleyici->mola());
    ASSERT_EQ(balonlar().size(), 1u);
    EXPECT_EQ(balonlar()[0].baslik, D("bildirim.baslik"));
    EXPECT_EQ(balonlar()[0].metin, D("oturum.mola_bitti"));
}

// --- The attempt counter and saving ---------------------------------------------

TEST_F(AnaPencereOturum, ARestoredTotalOfSevenGoesOnFromSeven) {
    vo::Oturum o = oturum(3600, {.programlar = {"oyun", "sohbet"}, .siteler = {"example.com"}});
    o.engellenen = 7;
    o.adlar = {{"oyun", 7}};
    o.kaydet();
    const QByteArray kaydedilen = vesk::test::dosya_oku(ay::OTURUM_DOSYASI());

    auto p = pencere(o);
    EXPECT_EQ(p->_toplam_deneme(), 7);
    EXPECT_EQ(p->_engelleyici->deneme(), 7);
    EXPECT_EQ(p->_site_engelleyici->deneme(), 0);
    EXPECT_EQ(p->_kayitli_deneme, 7);
    // The tick of the opening saved nothing.
    EXPECT_EQ(vesk::test::dosya_oku(ay::OTURUM_DOSYASI()), kaydedilen);
    EXPECT_EQ(p->_deneme_kutusu->deger->text(), "7");

    program_calistir(*p, "sohbet");
    p->_tazele();
    EXPECT_EQ(p->_deneme_kutusu->deger->text(), "8");
    EXPECT_EQ(p->_kayitli_deneme, 8);
    vo::Oturum dosyada = kayitli();
    EXPECT_EQ(dosyada.engellenen, 8);
    EXPECT_EQ(dosyada.adlar, (vo::Adlar{{"oyun", 7}, {"sohbet", 1}}));

    program_calistir(*p, "oyun");
    siteye_baglan(*p, "example.com");
    p->_tazele();
    dosyada = kayitli();
    EXPECT_EQ(dosyada.engellenen, 10);
    EXPECT_EQ(dosyada.adlar, (vo::Adlar{{"oyun", 8}, {"sohbet", 1}, {"example.com", 1}}));
}

TEST_F(AnaPencereOturum, AFailedSaveShowsAmongTheWarningsAndHoldsNothingElseBack) {
    ortam.kanal.acma_hatasi("no packet queue");
    auto p = pencere(oturum(3600, {.siteler = {"example.com"}}));
    ASSERT_TRUE(vesk::test::olay_dongusu([&] { return !p->_site_engelleyici->calisiyor_mu(); }));
    // The session file cannot be replaced: a folder stands in its way, as a
    // full disk would.
    ASSERT_TRUE(QFile::remove(ay::OTURUM_DOSYASI()));
    ASSERT_TRUE(QDir().mkpath(ay::OTURUM_DOSYASI() + "/engel"));

    program_calistir(*p, "oyun");
    p->_tazele();
    EXPECT_EQ(p->_deneme_kutusu->deger->text(), "1");
    EXPECT_EQ(p->_kayitli_deneme, 0);
    // What comes after the save still happens: the last-blocked box and
    // the balloon.
    EXPECT_EQ(p->_son_kutusu->deger->text(), "oyun");
    ASSERT_EQ(balonlar().size(), 1u);
    EXPECT_TRUE(balonlar()[0].metin.startsWith(D("bildirim.engellendi", {{"ad", "oyun"}, {"kalan", ""}})));
    EXPECT_TRUE(p->_kayit_hatasi.contains(ay::OTURUM_DOSYASI())) << p->_kayit_hatasi.toStdString();
    EXPECT_FALSE(p->_uyari->isHidden());
    EXPECT_EQ(p->_uyari->text(), D("oturum.site_hata", {{"hata", "no packet queue"}}) + "\n" +
                                     D("oturum.kayit_hata", {{"hata", p->_kayit_hatasi}}));

    // Each tick tries again; the name and the balloon come once.
    p->_tazele();
    EXPECT_EQ(p->_kayitli_deneme, 0);
    EXPECT_EQ(balonlar().size(), 1u);

    ASSERT_TRUE(QDir(ay::OTURUM_DOSYASI()).removeRecursively());
    p->_tazele();
    EXPECT_EQ(p->_kayitli_deneme, 1);
    EXPECT_EQ(kayitli().engellenen, 1);
    EXPECT_EQ(p->_son_kutusu->deger->text(), "oyun");
    EXPECT_EQ(balonlar().size(), 1u);
    EXPECT_EQ(p->_uyari->text(), D("oturum.site_hata", {{"hata", "no packet queue"}}));
}

// --- The last blocked item and the balloon ---------------------------------------

TEST_F(AnaPencereOturum, TheBalloonIsThrottled) {
    struct Cagri {
        double mono;
        const char* ad;  // nullptr: no name
        bool gosterilir;
    };
    const struct {
        const char* ad;
        bool tercih;
        bool izin_modu;
        std::vector<Cagri> cagrilar;
    } durumlar[] = {
        // Shortly after the machine started: the first balloon is not held
        // back by a last balloon that never was.
        {"throttle",
         true,
         false,
         {{5, "oyun", true}, {15, "oyun", false}, {36, "sohbet", true}, {65, "oyun", false}, {66, "oyun", true}}},
        {"no name starts no wait", true, false, {{5, nullptr, false}, {6, "", false}, {7, "oyun", true}}},
        {"preference off", false, false, {{5, "oyun", false}, {50, "oyun", false}}},
        {"allow-list mode", true, true, {{5, "oyun", false}, {50, "oyun", false}}},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        vesk::test::veri_dizinini_temizle();
        ay::ayar_yaz("bildirim_acik", d.tercih);
        AnaPencereOrtami o;
        o.saat.mono_ayarla(0.0);
        auto p = o.pencere(vo::yeni(600, {"oyun"}, {}, false, {}, false, d.izin_modu, o.saat));
        p->_zamanlayici->stop();
        std::size_t gosterilen = 0;
        std::optional<double> son;
        for (const Cagri& c : d.cagrilar) {
            SCOPED_TRACE(c.mono);
            o.saat.mono_ayarla(c.mono);
            p->_bildir(c.ad == nullptr ? std::nullopt : std::optional<QString>(QString::fromUtf8(c.ad)));
            if (c.gosterilir) {
                ++gosterilen;
                son = c.mono;
                ASSERT_EQ(o.tepsi()->balonlar.size(), gosterilen);
                EXPECT_EQ(o.tepsi()->balonlar.back().baslik, D("bildirim.baslik"));
                EXPECT_EQ(o.tepsi()->balonlar.back().metin,
                          D("bildirim.engellendi", {{"ad", QString::fromUtf8(c.ad)}, {"kalan", "10:00"}}));
            }
            EXPECT_EQ(o.tepsi()->balonlar.size(), gosterilen);
            EXPECT_EQ(p->_son_bildirim, son);
        }
    }
}

TEST_F(AnaPencereOturum, TheTickNamesWhatWasBlockedJustNowAndRaisesTheBalloon) {
    auto p = pencere(oturum(3600, {.programlar = {"oyun", "sohbet"}, .siteler = {"example.com", "video.example"}}));
    EXPECT_EQ(p->_son_kutusu->deger->text(), TIRE);

    program_calistir(*p, "oyun");
    p->_tazele();
    EXPECT_EQ(p->_son_kutusu->deger->text(), "oyun");
    ASSERT_EQ(balonlar().size(), 1u);
    EXPECT_TRUE(balonlar()[0].metin.startsWith(D("bildirim.engellendi", {{"ad", "oyun"}, {"kalan", ""}})));

    // A tick without a new attempt changes nothing.
    p->_tazele();
    EXPECT_EQ(balonlar().size(), 1u);

    // 10 s later a site: counted, saved and shown, but no balloon yet.
    ortam.saat.ilerle(10);
    siteye_baglan(*p, "video.example");
    p->_tazele();
    EXPECT_EQ(p->_son_kutusu->deger->text(), "video.example");
    EXPECT_EQ(kayitli().engellenen, 2);
    EXPECT_EQ(balonlar().size(), 1u);

    // The same program again: the site blocker still holds its older name,
    // but only the program blocker counted, so the program is named.
    ortam.saat.ilerle(30);
    program_calistir(*p, "oyun");
    p->_tazele();
    EXPECT_EQ(p->_son_kutusu->deger->text(), "oyun");
    ASSERT_EQ(balonlar().size(), 2u);
    EXPECT_TRUE(balonlar()[1].metin.startsWith(D("bildirim.engellendi", {{"ad", "oyun"}, {"kalan", ""}})));

    // Both at once: the site is named.
    program_calistir(*p, "sohbet");
    siteye_baglan(*p, "example.com");
    p->_tazele();
    EXPECT_EQ(p->_son_kutusu->deger->text(), "example.com");
}

TEST_F(AnaPencereOturum, ANewSessionDoesNotShowTheLastSessionsNames) {
    auto p = pencere(oturum(600, {.programlar = {"oyun"}, .siteler = {"example.com"}}));
    siteye_baglan(*p, "example.com");
    p->_tazele();
    EXPECT_EQ(p->_son_kutusu->deger->text(), "example.com");
    p->_oturumu_kapat(false);

    p->_oturumu_ac(oturum(600, {.programlar = {"oyun"}}));
    EXPECT_EQ(p->_son_kutusu->deger->text(), TIRE);
    program_calistir(*p, "oyun");
    p->_tazele();
    EXPECT_EQ(p->_son_kutusu->deger->text(), "oyun");
}

// --- Warnings ----------------------------------------------------------------------

TEST_F(AnaPencereOturum, TheBlockersFailuresAreWarnedAboutProgramsFirst) {
    ortam.kanal.acma_hatasi("no packet queue");
    const auto kilitli = ortam.surecler.surec_ekle("sohbet");
    ortam.surecler.sonlandirma_hatasi(kilitli, SurecHataTuru::ErisimReddedildi);
    const auto kilitli2 = ortam.surecler.surec_ekle("oyun");
    ortam.surecler.sonlandirma_hatasi(kilitli2, SurecHataTuru::ErisimReddedildi);
    auto p = pencere(oturum(3600, {.programlar = {"oyun", "sohbet"}, .siteler = {"example.com"}}));
    ASSERT_TRUE(tara([&] {
        return p->_engelleyici->erisilemeyen().size() == 2 && !p->_site_engelleyici->hata().isEmpty();
    }));
    p->_tazele();
    const QString program = D("oturum.erisilemeyen", {{"liste", "oyun, sohbet"}});
    const QString site = D("oturum.site_hata", {{"hata", "no packet queue"}});
    EXPECT_FALSE(p->_uyari->isHidden());
    EXPECT_EQ(p->_uyari->text(), program + "\n" + site);

    // The process list cannot be read: blocking is not in force either.
    ortam.surecler.listeleme_hatasi(vesk::platform::SurecHatasi(SurecHataTuru::SistemHatasi, "proc unreadable"));
    ASSERT_TRUE(tara([&] { return !p->_engelleyici->hata().isEmpty(); }));
    p->_tazele();
    EXPECT_EQ(p->_uyari->text(),
              program + "\n" + D("oturum.program_hata", {{"hata", "proc unreadable"}}) + "\n" + site);
    ortam.surecler.listeleme_hatasi(std::nullopt);

    // A break restarts the program blocker: its line is gone until a
    // termination is refused again; the site line stays.
    ortam.surecler.hepsini_bitir();
    p->_mola_tiklandi();
    ortam.saat.ilerle(ay::MOLA_SN);
    p->_tazele();
    ASSERT_TRUE(p->_engelleyici->calisiyor_mu());
    EXPECT_EQ(p->_uyari->text(), site);
    EXPECT_FALSE(p->_uyari->isHidden());
}

TEST_F(AnaPencereOturum, WithoutFailuresTheWarningLineIsHidden) {
    auto p = pencere(oturum(600, {.siteler = {"example.com"}}));
    p->_tazele();
    EXPECT_TRUE(p->_uyari->isHidden());
    EXPECT_TRUE(p->_uyari->text().isEmpty());
}

// --- The hard-mode watcher ----------------------------------------------------------

TEST_F(AnaPencereOturum, AHardSessionKeepsAWatcherAlive) {
    vesk::gunluk::test_icin_sifirla();
    vesk::gunluk::kur();
    auto p = pencere(oturum(3600, {.zorlu = true}));
    const QStringList komut = {vesk::yol::yurutulebilir(), "--gozcu-izle",
                               QString::number(ortam.surecler.kendi_pid())};
    // The opening's tick started one.
    auto baslatmalar = ortam.surecler.baslatmalar();
    ASSERT_EQ(baslatmalar.size(), 1u);
    EXPECT_EQ(baslatmalar[0].argumanlar, komut);
    EXPECT_EQ(baslatmalar[0].calisma_klasoru, vesk::yol::program_klasoru());
    ASSERT_NE(p->_gozcu, nullptr);
    EXPECT_EQ(p->_gozcu->pid(), baslatmalar[0].pid);

    // Alive: none more.
    p->_tazele();
    EXPECT_EQ(ortam.surecler.baslatmalar().size(), 1u);

    // Killed: replaced on the next tick.
    ortam.surecler.surec_bitir(baslatmalar[0].pid);
    p->_tazele();
    baslatmalar = ortam.surecler.baslatmalar();
    ASSERT_EQ(baslatmalar.size(), 2u);
    EXPECT_EQ(p->_gozcu->pid(), baslatmalar[1].pid);

    // It cannot be started: a warning, one log line, and the rest of the
    // tick still runs.
    ortam.surecler.baslatma_hatasi(true);
    ortam.surecler.surec_bitir(baslatmalar[1].pid);
    for (int i = 0; i < 3; ++i) {
        ortam.saat.ilerle(60);
        p->_tazele();
    }
    EXPECT_FALSE(p->_uyari->isHidden());
    EXPECT_EQ(p->_uyari->text(), D("oturum.gozcu_hata", {{"hata", "start failed"}}));
    EXPECT_EQ(p->_halka->metin(), "57:00");
    const QString gunluk = QString::fromUtf8(vesk::test::dosya_oku(vesk::gunluk::DOSYA()));
    EXPECT_EQ(gunluk.count("Gozcu baslatilamadi"), 1) << gunluk.toStdString();

    // It can again: started, and the warning is gone.
    ortam.surecler.baslatma_hatasi(false);
    p->_tazele();
    EXPECT_EQ(ortam.surecler.baslatmalar().size(), 3u);
    EXPECT_TRUE(p->_uyari->isHidden());
    vesk::gunluk::test_icin_sifirla();
}

TEST_F(AnaPencereOturum, AnAdoptedLiveWatcherIsNotDuplicated) {
    const auto gozcu = ortam.surecler.surec_ekle("varnoquill", 0, vesk::yol::yurutulebilir());
    auto p = pencere(oturum(3600, {.zorlu = true}), gozcu);
    EXPECT_TRUE(ortam.surecler.baslatmalar().empty());
    ASSERT_NE(p->_gozcu, nullptr);
    EXPECT_EQ(p->_gozcu->pid(), gozcu);
    // Once it ends, the next tick starts a new one.
    ortam.surecler.surec_bitir(gozcu);
    p->_tazele();
    EXPECT_EQ(ortam.surecler.baslatmalar().size(), 1u);
}

TEST_F(AnaPencereOturum, ANormalSessionNeverStartsAWatcher) {
    auto p = pencere(oturum(3600));
    for (int i = 0; i < 3; ++i) p->_tazele();
    EXPECT_TRUE(ortam.surecler.baslatmalar().empty());
    EXPECT_EQ(p->_gozcu, nullptr);
}

// --- The end of a session ------------------------------------------------------------

TEST_F(AnaPencereOturum, EndOnTimeAndEndedEarly) {
    const double BASLANGIC = 1'700'000'000.25;
    const struct {
        const char* ad;
        double sure_sn;
        const char* kaynak;
        double gecen;      // seconds on the clock before the end
        bool elle;         // ended with the finish button (Yes)
        bool tamamlandi;
        qint64 sure_satiri;
        qint64 dk;          // in the completion balloon
        bool atlanir;
    } durumlar[] = {
        {"on time, noticed late", 150, "", 152.6, false, true, 150, 2, false},
        {"on time, 3.5 minutes", 210, "", 210, false, true, 210, 4, false},
        {"ended early", 600, "", 100.4, true, false, 100, 0, false},
        {"scheduled, ended early", 600, "z1@2026-01-05T09:00", 100.6, true, false, 101, 0, true},
        {"scheduled, on time", 600, "z1@2026-01-05T09:00", 600, false, true, 600, 10, false},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        vesk::test::veri_dizinini_temizle();
        AnaPencereOrtami o;
        o.saat.duvar_ayarla(BASLANGIC);
        auto p = o.pencere(
            vo::yeni(d.sure_sn, {"oyun"}, {}, false, QString::fromUtf8(d.kaynak), false, false, o.saat));
        p->_zamanlayici->stop();
        o.saat.ilerle(d.gecen);
        if (d.elle) {
            o.sorucu.evet();
            p->_bitir_tiklandi();
            ASSERT_EQ(o.sorucu.turden("soru").size(), 1u);
            EXPECT_EQ(o.sorucu.turden("soru")[0].baslik, D("oturum.bitir"));
            EXPECT_EQ(o.sorucu.turden("soru")[0].metin,
                      D("oturum.bitir_soru", {{"kalan", ap::sure_metni(d.sure_sn - d.gecen)}}));
        } else {
            p->_tazele();
        }
        EXPECT_FALSE(p->_oturum.has_value());
        EXPECT_FALSE(QFile::exists(ay::OTURUM_DOSYASI()));
        EXPECT_EQ(p->_sayfalar->currentIndex(), 0);
        EXPECT_FALSE(p->_engelleyici->calisiyor_mu());

        const Json satirlar = gecmis();
        ASSERT_EQ(satirlar.size(), 1u);
        EXPECT_EQ(satirlar.at(0).at("baslangic"), 1'700'000'000);
        EXPECT_EQ(satirlar.at(0).at("sure_sn"), d.sure_satiri);
        EXPECT_EQ(satirlar.at(0).at("tamamlandi"), d.tamamlandi);
        EXPECT_EQ(satirlar.at(0).at("engellenen"), 0);

        const QStringList atlanan = vesk::zamanlama::atlananlar();
        EXPECT_EQ(atlanan.contains(QString::fromUtf8(d.kaynak)), d.atlanir);
        EXPECT_EQ(p->_atlanan.contains(QString::fromUtf8(d.kaynak)), d.atlanir);

        const auto& b = o.tepsi()->balonlar;
        if (d.tamamlandi) {
            ASSERT_EQ(b.size(), 1u);
            EXPECT_EQ(b[0].baslik, D("oturum.tamamlandi_baslik"));
            EXPECT_EQ(b[0].metin, D("oturum.tamamlandi", {{"dk", d.dk}, {"sayi", 0}}));
            EXPECT_TRUE(p->isVisible());
        } else {
            EXPECT_TRUE(b.empty());
            EXPECT_FALSE(p->isVisible());
        }
        p->hide();
    }
}

TEST_F(AnaPencereOturum, NoAnswerLeavesTheSessionRunning) {
    auto p = pencere(oturum(600));
    ortam.sorucu.hayir();
    p->_bitir_tiklandi();
    EXPECT_TRUE(p->_oturum.has_value());
    EXPECT_TRUE(p->_engelleyici->calisiyor_mu());
    EXPECT_TRUE(gecmis().empty());
}

// What the blockers counted after the last tick still reaches the row, and
// the row's total is the sum of its names.
TEST_F(AnaPencereOturum, TheLastHalfSecondIsCounted) {
    vo::Oturum o = oturum(600, {.programlar = {"oyun", "sohbet"}, .siteler = {"example.com"}});
    o.engellenen = 2;
    o.adlar = {{"sohbet", 2}};
    auto p = pencere(o);
    program_calistir(*p, "oyun");
    p->_tazele();
    siteye_baglan(*p, "example.com");
    ortam.saat.ilerle(600);
    p->_tazele();

    const Json satirlar = gecmis();
    ASSERT_EQ(satirlar.size(), 1u);
    EXPECT_EQ(satirlar.at(0).at("engellenen"), 4);
    EXPECT_EQ(satirlar.at(0).at("adlar"), Json::parse(R"({"sohbet": 2, "oyun": 1, "example.com": 1})"));
    ASSERT_EQ(balonlar().size(), 2u);  // the blocked program's, then the completion
    EXPECT_EQ(balonlar()[1].metin, D("oturum.tamamlandi", {{"dk", 10}, {"sayi", 4}}));
}

TEST_F(AnaPencereOturum, EachEndStepStandsOnItsOwn) {
    auto p = pencere(oturum(600, {.kaynak = "z1@2026-01-05T09:00"}));
    program_calistir(*p, "oyun");
    p->_tazele();
    // Neither the session file can be deleted nor the settings written.
    ASSERT_TRUE(QFile::remove(ay::OTURUM_DOSYASI()));
    ASSERT_TRUE(QDir().mkpath(ay::OTURUM_DOSYASI() + "/engel"));
    ASSERT_TRUE(QDir().mkpath(ay::AYARLAR_DOSYASI() + "/engel"));
    ortam.saat.ilerle(100);
    ortam.sorucu.evet();
    p->_bitir_tiklandi();

    EXPECT_FALSE(p->_oturum.has_value());
    EXPECT_FALSE(p->_engelleyici->calisiyor_mu());
    EXPECT_EQ(p->_sayfalar->currentIndex(), 0);
    EXPECT_TRUE(p->_cik_eylemi->isEnabled());
    EXPECT_TRUE(p->_atlanan.contains("z1@2026-01-05T09:00"));
    const Json satirlar = gecmis();
    ASSERT_EQ(satirlar.size(), 1u);
    EXPECT_EQ(satirlar.at(0).at("engellenen"), 1);
    EXPECT_EQ(satirlar.at(0).at("tamamlandi"), false);
    // The tick finds no session to end again.
    p->_tazele();
    EXPECT_EQ(gecmis().size(), 1u);
}

TEST_F(AnaPencereOturum, ASessionWhoseFileCannotBeDeletedEndsOnce) {
    // Start-up as it reads the session file: a file it can neither read as
    // a session nor move aside gives no session.
    const auto baslangicta = [&]() -> std::optional<vo::Oturum> {
        try {
            return vo::yukle(ortam.saat);
        } catch (const vesk::DosyaHatasi&) {
            return std::nullopt;
        }
    };
    const struct {
        const char* ad;
        bool klasor;  // the flag on the data folder, else on the session file
        int bayrak;
    } durumlar[] = {
        // A file that may only grow: nothing else in the folder is in the way.
        {"append-only file", false, FS_APPEND_FL},
        // A folder that may not change: the history cannot be written either.
        {"immutable folder", true, FS_IMMUTABLE_FL},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        vesk::test::veri_dizinini_temizle();
        AnaPencereOrtami o;
        const vo::Oturum kayit = vo::yeni(600, {"oyun"}, {}, false, {}, false, false, o.saat);
        std::optional<vesk::test::DosyaBayragi> bayrak;
        {
            auto p = o.pencere(kayit);
            p->_zamanlayici->stop();
            bayrak.emplace(d.klasor ? ay::VERI_DIZINI() : ay::OTURUM_DOSYASI(), d.bayrak);
            if (!bayrak->tamam()) GTEST_SKIP() << "the file system or the rights allow no inode flags here";
            o.saat.ilerle(100);
            o.sorucu.evet();
            p->_bitir_tiklandi();
            EXPECT_FALSE(p->_oturum.has_value());
        }
        const std::size_t satirlar = d.klasor ? 0u : 1u;
        EXPECT_EQ(gecmis().size(), satirlar);

        // The next start, with the file still in place.
        ASSERT_TRUE(QFile::exists(ay::OTURUM_DOSYASI()));
        std::optional<vo::Oturum> sonraki = baslangicta();
        EXPECT_FALSE(sonraki.has_value());
        if (sonraki) {
            // What the restored session would lead to: a second row.
            auto p = o.pencere(*sonraki);
            p->_zamanlayici->stop();
            o.sorucu.evet();
            p->_bitir_tiklandi();
        }
        bayrak->kaldir();
        EXPECT_EQ(gecmis().size(), satirlar);
        EXPECT_FALSE(baslangicta().has_value());
    }
}

// --- Answers given in a nested event loop ------------------------------------------------

TEST_F(AnaPencereOturum, YesAfterTheTimeRanOutWritesOneRow) {
    auto p = pencere(oturum(600));
    ortam.sorucu.cevaplar.push_back([&] {
        ortam.saat.ilerle(700);
        p->_tazele();
        p->_tazele();
        return true;
    });
    p->_bitir_tiklandi();
    EXPECT_FALSE(p->_oturum.has_value());
    const Json satirlar = gecmis();
    ASSERT_EQ(satirlar.size(), 1u);
    EXPECT_EQ(satirlar.at(0).at("tamamlandi"), true);
    EXPECT_EQ(satirlar.at(0).at("sure_sn"), 600);
    ASSERT_EQ(balonlar().size(), 1u);
    EXPECT_EQ(balonlar()[0].baslik, D("oturum.tamamlandi_baslik"));
    EXPECT_EQ(p->findChildren<vesk::arayuz::ozet_penceresi::OzetPenceresi*>().size(), 1);
}

TEST_F(AnaPencereOturum, YesDoesNotEndASessionStartedMeanwhile) {
    auto p = pencere(oturum(600));
    const QString anahtar = QStringLiteral("z1@2026-01-05T09:00");
    ortam.sorucu.cevaplar.push_back([&] {
        ortam.saat.ilerle(700);
        p->_tazele();
        // A schedule starts its session while the question is still open.
        p->_oturumu_ac(oturum(1800, {.kaynak = anahtar}));
        return true;
    });
    p->_bitir_tiklandi();
    ASSERT_TRUE(p->_oturum.has_value());
    EXPECT_EQ(p->_oturum->kaynak, anahtar);
    EXPECT_TRUE(p->_engelleyici->calisiyor_mu());
    EXPECT_TRUE(QFile::exists(ay::OTURUM_DOSYASI()));
    EXPECT_EQ(p->_sayfalar->currentIndex(), 1);
    EXPECT_EQ(gecmis().size(), 1u);
    EXPECT_FALSE(vesk::zamanlama::atlananlar().contains(anahtar));
}

// --- The summary window ---------------------------------------------------------------------

// The summary reckons in the whole seconds of the history row: it opens for
// a row of at least 60 s and shows that row's minutes.
TEST_F(AnaPencereOturum, TheSummaryOpensForSessionsOfAtLeastAMinute) {
    using vesk::arayuz::ozet_penceresi::OzetPenceresi;
    const struct {
        const char* ad;
        double sure_sn;
        double gecen;  // ended with Yes before its time; else it runs out
        bool tercih;
        double kisalik;  // the start lies this much after the clock's now
        qint64 sure_satiri;
        bool acilir;
    } durumlar[] = {
        {"ended early after 59.4 s", 600, 59.4, true, 0, 59, false},
        {"ended early after 59.6 s", 600, 59.6, true, 0, 60, true},
        {"ended early after 60 s", 600, 60, true, 0, 60, true},
        {"completed, 50 s", 50, 0, true, 0, 50, false},
        {"completed, 60 s", 60, 0, true, 0, 60, true},
        // The end is read before the start: a hair under the minute.
        {"completed, 1 minute read a hair late", 60, 0, true, 1e-4, 60, true},
        {"completed, 2 minutes of a schedule joined late", 120, 0, true, 0.4, 120, true},
        {"preference off", 600, 300, false, 0, 300, false},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        vesk::test::veri_dizinini_temizle();
        ay::ayar_yaz("ozet_acik", d.tercih);
        AnaPencereOrtami o;
        vo::Oturum kayit = vo::yeni(d.sure_sn, {"oyun"}, {}, false, {}, false, false, o.saat);
        kayit.baslangic += d.kisalik;
        auto p = o.pencere(kayit);
        p->_zamanlayici->stop();
        if (d.gecen > 0) {
            o.saat.ilerle(d.gecen);
            o.sorucu.evet();
            p->_bitir_tiklandi();
        } else {
            o.saat.ilerle(d.sure_sn + 0.5);
            p->_tazele();
        }
        ASSERT_FALSE(p->_oturum.has_value());
        const Json satirlar = gecmis();
        ASSERT_EQ(satirlar.size(), 1u);
        EXPECT_EQ(satirlar.at(0).at("sure_sn"), d.sure_satiri);
        const auto ozetler = p->findChildren<OzetPenceresi*>();
        ASSERT_EQ(ozetler.size(), d.acilir ? 1 : 0);
        if (d.acilir) {
            EXPECT_TRUE(ozetler[0]->isVisible());
            EXPECT_FALSE(ozetler[0]->isModal());
            EXPECT_EQ(ozetler[0]->windowTitle(), D("ozet.pencere"));
            EXPECT_TRUE(ozetler[0]->testAttribute(Qt::WA_DeleteOnClose));
            // The focused time is the row's, in the minutes the weekly report
            // shows for it.
            QStringList degerler;
            for (const auto* kutu : ozetler[0]->findChildren<vesk::arayuz::bilesenler::IstatistikKutusu*>()) {
                degerler << kutu->deger->text();
            }
            EXPECT_TRUE(degerler.contains(vesk::arayuz::bilesenler::sure_ozeti(static_cast<double>(d.sure_satiri))))
                << degerler.join(u'|').toStdString();
        }
        p->hide();
    }
}

// --- Ending a hard session -------------------------------------------------------------------

TEST_F(AnaPencereOturum, AHardSessionEndsEarlyOnlyThroughTheEmergencyExit) {
    using vesk::arayuz::acil_cikis::AcilCikis;
    auto p = pencere(oturum(3600, {.zorlu = true}));
    int acilan = 0;
    int cevap = QDialog::Rejected;
    ortam.sorucu.diyalog = [&](QDialog& d) {
        ++acilan;
        EXPECT_NE(qobject_cast<AcilCikis*>(&d), nullptr);
        EXPECT_EQ(d.parentWidget(), p.get());
        return cevap;
    };
    p->_bitir_tiklandi();
    EXPECT_EQ(acilan, 1);
    EXPECT_TRUE(p->_oturum.has_value());
    EXPECT_TRUE(p->_engelleyici->calisiyor_mu());

    ortam.saat.ilerle(120);
    cevap = QDialog::Accepted;
    p->_bitir_tiklandi();
    EXPECT_EQ(acilan, 2);
    EXPECT_FALSE(p->_oturum.has_value());
    EXPECT_TRUE(ortam.sorucu.turden("soru").empty());
    const Json satirlar = gecmis();
    ASSERT_EQ(satirlar.size(), 1u);
    EXPECT_EQ(satirlar.at(0).at("tamamlandi"), false);
    EXPECT_EQ(satirlar.at(0).at("sure_sn"), 120);
}

TEST_F(AnaPencereOturum, TheEmergencyExitAcceptedAfterTheTimeRanOutWritesOneRow) {
    auto p = pencere(oturum(600, {.zorlu = true}));
    ortam.sorucu.diyalog = [&](QDialog&) {
        ortam.saat.ilerle(700);
        p->_tazele();
        p->_tazele();
        return static_cast<int>(QDialog::Accepted);
    };
    p->_bitir_tiklandi();
    EXPECT_FALSE(p->_oturum.has_value());
    const Json satirlar = gecmis();
    ASSERT_EQ(satirlar.size(), 1u);
    EXPECT_EQ(satirlar.at(0).at("tamamlandi"), true);
    EXPECT_EQ(p->findChildren<vesk::arayuz::ozet_penceresi::OzetPenceresi*>().size(), 1);
}

// --- The ring's texts --------------------------------------------------------------------------

// A Pomodoro session of twelve cycles in its tenth, the longest sub-text the
// ring shows, in a window of that size.
std::unique_ptr<ap::AnaPencere> pomodoro_penceresi(AnaPencereOrtami& o, QSize boyut) {
    vo::Oturum kayit = vo::yeni(12 * 1800 - 300, {"oyun"}, {}, false, {}, true, false, o.saat);
    auto p = o.pencere(kayit);
    p->_zamanlayici->stop();
    p->resize(boyut);
    p->show();
    QCoreApplication::processEvents();
    o.saat.ilerle(9 * 1800 + 100);
    p->_tazele();
    return p;
}

// The sub-text ("Cycle 10 of 12 · Ends at …") stays inside the ring's track
// in every language, at the first size of the window and at its smallest.
TEST_F(AnaPencereOturum, TheRingsSubTextFitsInsideTheRingInEveryLanguage) {
    namespace b = vesk::arayuz::bilesenler;
    vesk::test::tema_ve_stili_kur();
    for (const QString& kod : vesk::ceviri::KODLAR()) {
        vesk::arayuz::dil::uygula(vesk::test::uygulama(), kod);
        for (const QSize boyut : {QSize(540, 780), QSize(500, 700)}) {
            SCOPED_TRACE(QStringLiteral("%1 %2x%3").arg(kod).arg(boyut.width()).arg(boyut.height()).toStdString());
            vesk::test::veri_dizinini_temizle();
            AnaPencereOrtami o;
            auto p = pomodoro_penceresi(o, boyut);
            const b::HalkaSayac& halka = *p->_halka;
            ASSERT_TRUE(halka.alt().contains(QStringLiteral("10")) && halka.alt().contains(QStringLiteral("12")))
                << halka.alt().toStdString();
            const b::HalkaGeometrisi g = b::_halka_geometrisi(halka.width(), halka.height());
            QFont yazi = halka.font();
            yazi.setPixelSize(g.alt_piksel);
            const b::AltYazi alt = b::_alt_yazi(g, yazi, halka.alt());
            const QFontMetricsF olcu(alt.yazi);
            // The inner edge of the track, at the lower edge of the text line.
            const double ic_yaricap = g.kutu.width() / 2.0 - g.kalinlik / 2.0;
            const double asagi = g.alt_kutusu.center().y() + olcu.height() / 2.0 - g.kutu.center().y();
            const double kiris = 2.0 * std::sqrt(ic_yaricap * ic_yaricap - asagi * asagi);
            EXPECT_LE(olcu.horizontalAdvance(alt.metin), kiris) << alt.metin.toStdString();
            // Still a readable size, and the cycle is never cut away.
            EXPECT_GE(alt.yazi.pixelSize(), 10);
            EXPECT_TRUE(alt.metin.contains(QStringLiteral("10"))) << alt.metin.toStdString();
            p->hide();
        }
    }
    vesk::arayuz::dil::uygula(vesk::test::uygulama(), QStringLiteral("en"));
}

TEST_F(AnaPencereOturum, TheRingInRussianArabicAndEnglish) {
    std::vector<std::unique_ptr<AnaPencereOrtami>> ortamlar;
    for (const char* kod : {"ru", "ar", "en"}) {
        vesk::arayuz::dil::uygula(vesk::test::uygulama(), QString::fromLatin1(kod));
        for (const QSize boyut : {QSize(540, 780), QSize(500, 700)}) {
            const QString ad = QStringLiteral("ana_pencere_oturum_halka_%1_%2").arg(QString::fromLatin1(kod)).arg(boyut.width());
            vesk::test::iki_temada_kaydet(ad, [&]() -> std::unique_ptr<QWidget> {
                vesk::test::veri_dizinini_temizle();
                AnaPencereOrtami& o = *ortamlar.emplace_back(std::make_unique<AnaPencereOrtami>());
                return pomodoro_penceresi(o, boyut);
            });
        }
    }
    vesk::arayuz::dil::uygula(vesk::test::uygulama(), QStringLiteral("en"));
}

// --- Screenshots ---------------------------------------------------------------------------

TEST_F(AnaPencereOturum, BreakAndWarningsInBothThemes) {
    // Each window's services outlive it.
    std::vector<std::unique_ptr<AnaPencereOrtami>> ortamlar;
    const auto kaydet = [&](const QString& ad, const QString& durum) {
        const bool uyarilar = durum == "uyarilar";
        const bool pomodoro = durum == "pomodoro_mola";
        vesk::test::iki_temada_kaydet(ad, [&]() -> std::unique_ptr<QWidget> {
            vesk::test::veri_dizinini_temizle();
            AnaPencereOrtami& o = *ortamlar.emplace_back(std::make_unique<AnaPencereOrtami>());
            if (uyarilar) {
                o.kanal.acma_hatasi("the packet queue could not be opened: Operation not permitted");
                o.surecler.sonlandirma_hatasi(o.surecler.surec_ekle("sohbet"), SurecHataTuru::ErisimReddedildi);
                o.surecler.baslatma_hatasi(true);
                o.surecler.surec_ekle("oyun");
            }
            vo::Oturum kayit = vo::yeni(pomodoro ? 4 * 1800 - 300 : 50 * 60, {"oyun", "sohbet"}, {"example.com"},
                                        uyarilar, {}, pomodoro, false, o.saat);
            kayit.engellenen = 12;
            // The disk is full: the next save of the record fails.
            if (uyarilar) {
                EXPECT_TRUE(QDir().mkpath(ay::OTURUM_DOSYASI() + ".yeni/engel"));
            }
            auto p = o.pencere(kayit);
            p->_zamanlayici->stop();
            if (uyarilar) {
                EXPECT_TRUE(vesk::test::olay_dongusu([&] {
                    return !p->_engelleyici->erisilemeyen().isEmpty() && !p->_site_engelleyici->hata().isEmpty() &&
                           p->_engelleyici->deneme() > 12;
                }));
                o.saat.ilerle(17 * 60 + 25);
            } else if (pomodoro) {
                o.saat.ilerle(1500 + 65);
            } else {
                o.saat.ilerle(12 * 60);
                p->_mola_tiklandi();
                o.saat.ilerle(95);
            }
            p->_tazele();
            EXPECT_EQ(p->_uyari->isHidden(), !uyarilar);
            EXPECT_EQ(p->_kayit_hatasi.isEmpty(), !uyarilar);
            return p;
        });
    };
    for (const QString durum : {"mola", "uyarilar", "pomodoro_mola"}) {
        SCOPED_TRACE(durum.toStdString());
        kaydet("ana_pencere_oturum_" + durum, durum);
    }
    // Right to left, with the longest warnings.
    vesk::arayuz::dil::uygula(vesk::test::uygulama(), QStringLiteral("ar"));
    kaydet("ana_pencere_oturum_uyarilar_ar", "uyarilar");
    vesk::arayuz::dil::uygula(vesk::test::uygulama(), QStringLiteral("en"));
}

}  // namespace
