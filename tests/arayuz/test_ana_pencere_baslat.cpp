// How sessions begin in the main window, driven offscreen with every outside
// service faked: the start button's questions and the choices it stores,
// the schedule check on the tick with the scheduled session it opens, the
// schedule editor's result, and the profiles of the set-up page. The
// window's own timer is stopped, so every tick here is one the test runs.
#include "vesk/arayuz/ana_pencere.h"

#include "destek/ana_pencere_destek.h"
#include "vesk/arayuz/isci.h"
#include "vesk/arayuz/sarvimonte_tema/bilesenler.h"
#include "vesk/arayuz/zamanlama_penceresi.h"
#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"
#include "vesk/oturum.h"
#include "vesk/profiller.h"
#include "vesk/saat.h"
#include "vesk/zamanlama.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace ap = vesk::arayuz::ana_pencere;
namespace ay = vesk::ayarlar;
namespace vo = vesk::oturum;
namespace zm = vesk::zamanlama;
using vesk::Json;
using vesk::ceviri::D;
using vesk::test::AnaPencereOrtami;

// The product name as a QString; the tests expect it as the title of the rights question, of the
// information boxes and of the rights-needed balloon.
const QString URUN = QString::fromUtf8(ay::UYGULAMA_ADI);

// Reads the item texts through the window's own static helper, so every list comparison sees the
// lists the way the window itself reads them.
QStringList ogeler(const QListWidget* liste) { return ap::AnaPencere::_ogeler(*liste); }

// Any member of the protected set of the system the tests run on.
QString korunan_bir_ad() { return *ay::KORUNAN_SURECLER().cbegin(); }

// Turns a QStringList into a JSON array of std::string in the same order, to compare with the
// stored "programlar" and "siteler" settings, which keep the screen's order.
Json json_listesi(const QStringList& metinler) {
    Json liste = Json::array();
    for (const QString& m : metinler) liste.push_back(m.toStdString());
    return liste;
}

// The instant of a local date and time.
double yerel(int yil, int ay_no, int gun, int saat, int dakika) {
    // Depends on the zone last set by saat_dilimi, so the same arguments give another instant once
    // a test changes the zone; under "<+03>-3", 10:00 local is 07:00 UTC.
    return vesk::zaman::epoch(QDateTime(QDate(yil, ay_no, gun), QTime(saat, dakika)));
}

// One schedule entry in its stored JSON shape; in these tests day 0 matches Monday 2 March 2026
// and day 6 matches Sunday 29 March. An empty profile means the entry uses the set-up screen's
// lists.
Json zamanlama_girisi(const char* id, std::vector<int> gunler, const char* bas, const char* bit, bool zorlu = false,
                      const char* profil = "") {
    return Json{{"id", id}, {"gunler", gunler}, {"baslangic", bas}, {"bitis", bit}, {"zorlu", zorlu},
                {"profil", profil}};
}

// Each test gets one fake environment, ortam, with its clock, question recorder and tray, plus the
// windows it opens; the data directory comes from the base fixture.
class Baslangic : public vesk::test::VeriDiziniTesti {
protected:
    // The base set-up runs first, then the zone is fixed, and only then is the clock set, because
    // yerel reads the zone that is current.
    void SetUp() override {
        VeriDiziniTesti::SetUp();
        vesk::test::saat_dilimi("<+03>-3");
        // Monday, 2 March 2026, 10:00 local time.
        ortam.saat.duvar_ayarla(yerel(2026, 3, 2, 10, 0));
    }
    // Runs before the members are destroyed, so each window waits for its worker and is destroyed
    // here while the fakes in ortam still exist.
    void TearDown() override {
        // No job of the worker may outlive the fakes it uses.
        for (const auto& p : pencereler) EXPECT_TRUE(p->_isci->bekle(10000));
        pencereler.clear();
    }

    // A window as the start-up builds it, with its timer stopped; it lives
    // until the test is over.
    ap::AnaPencere* pencere() {
        // Keeps the window in pencereler so it lives until TearDown; stopping the timer means only
        // the test's own _tazele calls tick.
        pencereler.push_back(ortam.pencere());
        pencereler.back()->_zamanlayici->stop();
        return pencereler.back().get();
    }
    // Replaces both lists straight on the widgets, so a test sets exactly what the screen shows
    // without any add dialog.
    static void listeler(ap::AnaPencere& p, const QStringList& programlar, const QStringList& siteler) {
        p._programlar->clear();
        p._programlar->addItems(programlar);
        p._siteler->clear();
        p._siteler->addItems(siteler);
    }
    // Reads the settings afresh on each call, so a check made after an action sees what the action
    // wrote.
    static Json ayarlar() { return ay::ayarlari_oku(); }
    // Key presence alone, used to prove that an action stored nothing under that key.
    static bool var(const char* anahtar) { return ayarlar().contains(anahtar); }
    // A copy of the fake tray's balloons, in the order they were shown.
    std::vector<vesk::test::SahteTepsi::Balon> balonlar() const { return ortam.tepsi()->balonlar; }
    std::vector<QString> balon_metinleri() const {
        std::vector<QString> metinler;
        for (const auto& b : balonlar()) metinler.push_back(b.metin);
        return metinler;
    }

    // Shared by every window opened through pencere(); table-driven tests build their own
    // environment per case instead.
    AnaPencereOrtami ortam;
    // Declared after ortam, so even without TearDown these windows would be destroyed before the
    // fakes.
    std::vector<std::unique_ptr<ap::AnaPencere>> pencereler;
};

// --- Start by hand -------------------------------------------------------------------

TEST_F(Baslangic, TheStartButtonsDecisionTable) {
    // Basladi: a session opened; Bilgi: the "nothing to block" information box was shown and no
    // session opened; Vazgecildi: a No answer ended the start.
    enum class Sonuc { Basladi, Bilgi, Vazgecildi };
    // The cases show that without rights a Yes drops the sites and the allow-list mode, so "only
    // sites, Yes" ends with nothing to block and an information box.
    const struct {
        const char* ad;
        QStringList programlar;
        QStringList siteler;
        bool izin;
        bool yonetici;
        bool zorlu;
        std::vector<bool> cevaplar;
        std::vector<const char*> sorular;  // the question texts asked, in order
        Sonuc sonuc;
        QStringList oturum_siteleri;       // of the session, when one started
        bool oturum_izin;
    } durumlar[] = {
        {"programs and sites without rights, Yes", {"oyun"}, {"example.com"}, false, false, false, {true},
         {"kurulum.yonetici_soru"}, Sonuc::Basladi, {}, false},
        {"only sites without rights, Yes", {}, {"example.com"}, false, false, false, {true},
         {"kurulum.yonetici_soru"}, Sonuc::Bilgi, {}, false},
        {"only sites without rights, No", {}, {"example.com"}, false, false, false, {false},
         {"kurulum.yonetici_soru"}, Sonuc::Vazgecildi, {}, false},
        {"allow-list mode without rights, Yes", {"oyun"}, {}, true, false, false, {true},
         {"kurulum.yonetici_soru"}, Sonuc::Basladi, {}, false},
        {"sites with rights: nothing asked", {"oyun"}, {"example.com"}, false, true, false, {},
         {}, Sonuc::Basladi, {"example.com"}, false},
        {"allow-list mode with rights and no sites", {}, {}, true, true, false, {}, {}, Sonuc::Basladi, {}, true},
        {"programs only: nothing asked", {"oyun"}, {}, false, false, false, {}, {}, Sonuc::Basladi, {}, false},
        {"nothing at all", {}, {}, false, true, false, {}, {}, Sonuc::Bilgi, {}, false},
        {"hard mode, Yes", {"oyun"}, {}, false, false, true, {true}, {"kurulum.zorlu_soru"}, Sonuc::Basladi, {},
         false},
        {"hard mode, No", {"oyun"}, {}, false, false, true, {false}, {"kurulum.zorlu_soru"}, Sonuc::Vazgecildi, {},
         false},
        {"sites without rights and hard mode, Yes twice", {"oyun"}, {"example.com"}, false, false, true,
         {true, true}, {"kurulum.yonetici_soru", "kurulum.zorlu_soru"}, Sonuc::Basladi, {}, false},
        {"sites without rights, Yes, then hard mode No", {"oyun"}, {"example.com"}, false, false, true,
         {true, false}, {"kurulum.yonetici_soru", "kurulum.zorlu_soru"}, Sonuc::Vazgecildi, {}, false},
    };
    // Each case gets a cleaned data directory and a new environment, so neither settings nor a
    // session file from the previous case can leak into it.
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        vesk::test::veri_dizinini_temizle();
        AnaPencereOrtami o;
        // Copies the fixture's wall clock so each case runs on the same Monday 10:00.
        o.saat.duvar_ayarla(ortam.saat.simdi());
        o.yonetici = d.yonetici;
        // Answers are queued before the window exists and are used in the order the questions are
        // asked, so the second answer goes to the second question.
        for (const bool c : d.cevaplar) c ? o.sorucu.evet() : o.sorucu.hayir();
        auto p = o.pencere();
        p->_zamanlayici->stop();
        listeler(*p, d.programlar, d.siteler);
        p->_izin_modu->setChecked(d.izin);
        p->_zorlu->setChecked(d.zorlu);

        // The slot is called directly, without a click, so the outcome is known when the call
        // returns.
        p->_baslat_tiklandi();

        const auto sorular = o.sorucu.turden("soru");
        ASSERT_EQ(sorular.size(), d.sorular.size());
        for (std::size_t i = 0; i < sorular.size(); ++i) {
            const bool zorlu_sorusu = std::string(d.sorular[i]) == "kurulum.zorlu_soru";
            // Only the hard-mode question has its own title; its text carries the duration, 50
            // minutes here because no duration is stored.
            EXPECT_EQ(sorular[i].baslik, zorlu_sorusu ? D("kurulum.zorlu") : URUN);
            EXPECT_EQ(sorular[i].metin, zorlu_sorusu ? D("kurulum.zorlu_soru", {{"dk", 50}}) : D(d.sorular[i]));
            EXPECT_EQ(sorular[i].ebeveyn, p.get());
        }
        const auto bilgiler = o.sorucu.turden("bilgi");
        // An information box appears only in the Bilgi outcome, and then exactly one.
        ASSERT_EQ(bilgiler.size(), d.sonuc == Sonuc::Bilgi ? 1u : 0u);
        if (!bilgiler.empty()) {
            EXPECT_EQ(bilgiler[0].baslik, URUN);
            EXPECT_EQ(bilgiler[0].metin, D("kurulum.program_yok"));
        }

        const Json a = ay::ayarlari_oku();
        // Both a No and the information box leave no session, no session file and none of the six
        // start keys.
        if (d.sonuc != Sonuc::Basladi) {
            // Nothing of the start is stored, and the screen stays as it was.
            EXPECT_FALSE(p->_oturum.has_value());
            EXPECT_FALSE(QFile::exists(ay::OTURUM_DOSYASI()));
            for (const char* k : {"programlar", "siteler", "pomodoro", "sure_dk", "zorlu", "izin_modu"}) {
                EXPECT_FALSE(a.contains(k)) << k;
            }
            // Page 0 is the set-up page; a started session switches to page 1.
            EXPECT_EQ(p->_sayfalar->currentIndex(), 0);
            // The worker must finish before o goes out of scope at the end of this iteration.
            p->_isci->bekle(10000);
            continue;
        }
        ASSERT_TRUE(p->_oturum.has_value());
        EXPECT_EQ(p->_sayfalar->currentIndex(), 1);
        // The stored record is read back read-only with this case's clock, so it is checked apart
        // from the window's state.
        const auto kayit = vo::yukle(vo::Kip::SaltOkunur, o.saat);
        ASSERT_TRUE(kayit.has_value());
        EXPECT_EQ(kayit->programlar, d.programlar);
        // The record keeps sites only with rights; without them the Yes answer starts a session
        // without sites.
        EXPECT_EQ(kayit->siteler, d.oturum_siteleri);
        EXPECT_EQ(kayit->izin_modu, d.oturum_izin);
        EXPECT_EQ(kayit->zorlu, d.zorlu);
        EXPECT_EQ(kayit->pomodoro, false);
        // A start by hand has an empty source; scheduled starts put "id|date" there.
        EXPECT_TRUE(kayit->kaynak.isEmpty());
        // The default 50 minutes is 3000 seconds.
        EXPECT_DOUBLE_EQ(kayit->bitis - kayit->baslangic, 50 * 60.0);
        // The screen keeps what it showed, and so do the stored lists.
        EXPECT_EQ(ogeler(p->_siteler), d.siteler);
        EXPECT_EQ(p->_izin_modu->isChecked(), d.izin);
        // The stored lists are the screen's, sites included, even where the session left the sites
        // out.
        EXPECT_EQ(a.at("programlar"), json_listesi(d.programlar));
        EXPECT_EQ(a.at("siteler"), json_listesi(d.siteler));
        EXPECT_EQ(a.at("pomodoro"), false);
        EXPECT_EQ(a.at("sure_dk"), 50);
        EXPECT_EQ(a.at("zorlu"), d.zorlu);
        // The stored allow-list flag is the session's value, not the box's: without rights the box
        // stays ticked while false is stored.
        EXPECT_EQ(a.at("izin_modu"), d.oturum_izin);
        EXPECT_FALSE(a.contains("pomodoro_dongu"));
        p->_isci->bekle(10000);
    }
}

// A pomodoro start writes pomodoro and the cycle count and leaves sure_dk alone; a 50-minute start
// writes sure_dk and pomodoro and leaves the cycle count alone.
TEST_F(Baslangic, ThreeSettingsKeysFollowTheDurationChoice) {
    // Earlier values, stored so the checks can tell which keys a start overwrites.
    ay::ayar_yaz("sure_dk", 25);
    ay::ayar_yaz("pomodoro_dongu", 6);
    {
        // Pomodoro with 4 cycles in hard mode: 4 x 30 - 5 minutes.
        auto p = pencere();
        listeler(*p, {"oyun"}, {});
        p->_pomodoro->setChecked(true);
        p->_pomodoro_dongu->setValue(4);
        p->_zorlu->setChecked(true);
        // One Yes, for the hard-mode question, the only question since the list has no sites.
        ortam.sorucu.evet();
        p->_baslat_tiklandi();
        ASSERT_EQ(ortam.sorucu.turden("soru").size(), 1u);
        // 4 cycles of 30 minutes less 5 gives 115 minutes, 6900 seconds, shown in the question and
        // used as the length.
        EXPECT_EQ(ortam.sorucu.turden("soru")[0].metin, D("kurulum.zorlu_soru", {{"dk", 115}}));
        ASSERT_TRUE(p->_oturum.has_value());
        EXPECT_DOUBLE_EQ(p->_oturum->bitis - p->_oturum->baslangic, 6900.0);
        EXPECT_TRUE(p->_oturum->pomodoro);
        EXPECT_TRUE(p->_oturum->zorlu);
        EXPECT_EQ(ayarlar().at("pomodoro"), true);
        EXPECT_EQ(ayarlar().at("pomodoro_dongu"), 4);
        EXPECT_EQ(ayarlar().at("sure_dk"), 25);
        EXPECT_EQ(ayarlar().at("zorlu"), true);
        // Ends the first session before the second block opens its window.
        p->_oturumu_kapat(false);
    }
    {
        // A 50-minute start keeps the last cycle count.
        ay::ayar_yaz("pomodoro_dongu", 6);
        auto p = pencere();
        listeler(*p, {"oyun"}, {});
        // The duration buttons are keyed by their minutes in the button group.
        p->_sure_grubu->button(50)->setChecked(true);
        p->_zorlu->setChecked(false);
        // Not hard and no sites, so nothing is asked and no answer is queued.
        p->_baslat_tiklandi();
        ASSERT_TRUE(p->_oturum.has_value());
        EXPECT_DOUBLE_EQ(p->_oturum->bitis - p->_oturum->baslangic, 3000.0);
        EXPECT_EQ(ayarlar().at("pomodoro"), false);
        EXPECT_EQ(ayarlar().at("sure_dk"), 50);
        EXPECT_EQ(ayarlar().at("pomodoro_dongu"), 6);
        EXPECT_EQ(ayarlar().at("zorlu"), false);
    }
}

TEST_F(Baslangic, TheListsAreStoredAsShownAndTheRecordHoldsThemSorted) {
    auto p = pencere();
    listeler(*p, {"zeta", "alpha", "mid"}, {"b.example", "a.example"});
    // With rights the sites stay in the session, so both lists of the record can be checked.
    ortam.yonetici = true;
    p->_baslat_tiklandi();
    ASSERT_TRUE(p->_oturum.has_value());
    EXPECT_EQ(ayarlar().at("programlar"), Json::parse(R"(["zeta", "alpha", "mid"])"));
    EXPECT_EQ(ayarlar().at("siteler"), Json::parse(R"(["b.example", "a.example"])"));
    // Sorted in the record only; the settings above keep the screen's order.
    EXPECT_EQ(p->_oturum->programlar, (QStringList{"alpha", "mid", "zeta"}));
    EXPECT_EQ(p->_oturum->siteler, (QStringList{"a.example", "b.example"}));
}

// While a question is open the tick runs, and a schedule may open its
// session: the answer then starts nothing and stores nothing.
TEST_F(Baslangic, AStartGivesWayToASessionThatBeganMeanwhile) {
    const struct {
        const char* ad;
        QStringList siteler;
        bool zorlu;
        // The answer of this question advances the clock and ticks before returning.
        int hangi_soruda;  // counted from 0 in the order asked
    } durumlar[] = {
        {"during the rights question", {"example.com"}, false, 0},
        {"during the hard-mode question", {}, true, 0},
        {"during the hard-mode question after the rights one", {"example.com"}, true, 1},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        vesk::test::veri_dizinini_temizle();
        AnaPencereOrtami o;
        o.saat.duvar_ayarla(ortam.saat.simdi());
        // Day 0 from 10:01; at 10:00 it has not begun, and 60 seconds later it has.
        zm::kaydet({zamanlama_girisi("0a1b2c3d", {0}, "10:01", "12:00")});
        auto p = o.pencere();
        p->_zamanlayici->stop();
        listeler(*p, {"oyun"}, d.siteler);
        p->_zorlu->setChecked(d.zorlu);
        int soru = 0;
        // Shared by both queued answers; only the chosen call opens the scheduled session, and
        // every call answers Yes.
        const auto cevap = [&] {
            if (soru++ == d.hangi_soruda) {
                o.saat.ilerle(60);
                p->_tazele();
            }
            return true;
        };
        o.sorucu.cevaplar.push_back(cevap);
        o.sorucu.cevaplar.push_back(cevap);

        p->_baslat_tiklandi();

        // The question where the session began is the last one asked: after it the start stops.
        EXPECT_EQ(soru, d.hangi_soruda + 1);
        ASSERT_TRUE(p->_oturum.has_value());
        EXPECT_EQ(p->_oturum->kaynak, QStringLiteral("0a1b2c3d|2026-03-02"));
        // The scheduled entry is not hard, so the hard-mode box of the start by hand does not
        // carry over to it.
        EXPECT_FALSE(p->_oturum->zorlu);
        const auto kayit = vo::yukle(vo::Kip::SaltOkunur, o.saat);
        ASSERT_TRUE(kayit.has_value());
        EXPECT_EQ(kayit->kaynak, QStringLiteral("0a1b2c3d|2026-03-02"));
        // The start by hand stores none of these keys after a session began meanwhile.
        for (const char* k : {"programlar", "pomodoro", "sure_dk", "zorlu", "izin_modu"}) {
            EXPECT_FALSE(ay::ayarlari_oku().contains(k)) << k;
        }
        p->_isci->bekle(10000);
    }
}

// --- Scheduled starts -------------------------------------------------------------------

TEST_F(Baslangic, TheScheduledStartsDecisionTable) {
    // Mixed-case duplicates, a path, a URL and a non-site; the expected record keeps "chat" and
    // "game.exe", sorted, and only "video.example".
    const Json PROFIL_GIRDILERI = {{"programlar", {"Game.EXE", "game.exe", "/opt/chat/chat"}},
                                   {"siteler", {"https://www.Video.example/x", "not a site"}}};
    const struct {
        const char* ad;
        const char* profil;  // the entry's profile
        bool zorlu;          // the entry's hard flag
        bool kutu_zorlu;     // the set-up screen's hard-mode box
        bool izin;           // the set-up screen's allow-list box
        bool yonetici;
        bool atlanmis;       // the key is in the stored skip list
        bool basladi;
        QStringList programlar;
        QStringList siteler;
        // Whether a rights-needed balloon comes before the started balloon.
        bool yonetici_balonu;
    } durumlar[] = {
        {"set-up lists as shown", "", false, false, false, true, false, true, {"oyun"}, {"example.com"}, false},
        {"a skipped occurrence", "", false, false, false, true, true, false, {}, {}, false},
        {"the profile's lists, cleaned", "Deep", false, false, false, true, false, true, {"chat", "game.exe"},
         {"video.example"}, false},
        {"a profile that is gone", "Gone", false, false, false, true, false, true, {"oyun"}, {"example.com"}, false},
        {"hard by the entry, not by the box", "", true, false, false, true, false, true, {"oyun"},
         {"example.com"}, false},
        {"not hard by the entry, whatever the box", "", false, true, false, true, false, true, {"oyun"},
         {"example.com"}, false},
        {"sites without rights: programs only", "", false, false, false, false, false, true, {"oyun"}, {}, true},
        {"a profile without a site list, allow-list mode without rights", "Bos", false, false, true, false, false,
         true, {"oyun"}, {}, true},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        vesk::test::veri_dizinini_temizle();
        AnaPencereOrtami o;
        o.saat.duvar_ayarla(ortam.saat.simdi());
        o.yonetici = d.yonetici;
        // Deep has both lists; Bos has only a program list.
        ay::ayar_yaz(vesk::profiller::AYAR, Json{{"Deep", PROFIL_GIRDILERI},
                                                {"Bos", {{"programlar", {"oyun"}}}}});
        // Monday to Friday from 09:00 to 13:30; at 10:00 on Monday the occurrence is running.
        zm::kaydet({zamanlama_girisi("0a1b2c3d", {0, 1, 2, 3, 4}, "09:00", "13:30", d.zorlu, d.profil)});
        // The skip key is the entry id and the occurrence's date joined by "|".
        if (d.atlanmis) zm::atla("0a1b2c3d|2026-03-02");
        auto p = o.pencere();
        p->_zamanlayici->stop();
        listeler(*p, {"oyun"}, {"example.com"});
        p->_zorlu->setChecked(d.kutu_zorlu);
        p->_izin_modu->setChecked(d.izin);
        // A snapshot to prove the tick stores nothing of the screen.
        const Json ayarlar_once = ay::ayarlari_oku();

        p->_tazele();

        // The expected order is the rights balloon first, then the started balloon with its end
        // hour.
        std::vector<QString> beklenen_balonlar;
        if (d.yonetici_balonu) beklenen_balonlar.push_back(D("kurulum.yonetici_gerekli"));
        if (d.basladi) beklenen_balonlar.push_back(D("zamanlama.basladi", {{"saat", "13:30"}}));
        std::vector<QString> metinler;
        for (const auto& b : o.tepsi()->balonlar) metinler.push_back(b.metin);
        EXPECT_EQ(metinler, beklenen_balonlar);
        // The rights balloon is titled with the product name; the started one has its own title.
        if (d.yonetici_balonu) {
            EXPECT_EQ(o.tepsi()->balonlar.front().baslik, URUN);
        }
        if (d.basladi) {
            EXPECT_EQ(o.tepsi()->balonlar.back().baslik, D("zamanlama.basladi_baslik"));
        }
        // Nothing is asked and nothing of the screen is stored.
        EXPECT_TRUE(o.sorucu.cagrilar.empty());
        EXPECT_EQ(ay::ayarlari_oku(), ayarlar_once);
        EXPECT_EQ(ogeler(p->_programlar), QStringList{"oyun"});
        EXPECT_EQ(p->_zorlu->isChecked(), d.kutu_zorlu);

        // For a gone profile the set-up lists are used and the session still starts.
        EXPECT_EQ(p->_oturum.has_value(), d.basladi);
        if (!d.basladi) {
            EXPECT_FALSE(QFile::exists(ay::OTURUM_DOSYASI()));
            p->_isci->bekle(10000);
            continue;
        }
        const auto kayit = vo::yukle(vo::Kip::SaltOkunur, o.saat);
        ASSERT_TRUE(kayit.has_value());
        EXPECT_EQ(kayit->kaynak, QStringLiteral("0a1b2c3d|2026-03-02"));
        EXPECT_EQ(kayit->programlar, d.programlar);
        EXPECT_EQ(kayit->siteler, d.siteler);
        EXPECT_EQ(kayit->zorlu, d.zorlu);
        // Allow-list mode reaches the record only when the box is ticked and rights are held.
        EXPECT_EQ(kayit->izin_modu, d.izin && d.yonetici);
        EXPECT_FALSE(kayit->pomodoro);
        EXPECT_EQ(p->_sayfalar->currentIndex(), 1);
        p->_isci->bekle(10000);
    }
}

// On the night the clocks go forward, an occurrence that ends inside the
// skipped hour runs to the first instant after it, and says so.
TEST_F(Baslangic, AnEndInTheSkippedHourIsTheFirstInstantAfterIt) {
    // A zone with daylight saving, so 29 March 2026 has a skipped hour.
    vesk::test::saat_dilimi("CET-1CEST,M3.5.0,M10.5.0/3");
    // Sunday, 29 March 2026, 01:30 CET: at 02:00 the clocks go to 03:00.
    ortam.saat.duvar_ayarla(yerel(2026, 3, 29, 1, 30) + 0.25);
    // Day 6 is this Sunday; 02:30 local does not exist that night.
    zm::kaydet({zamanlama_girisi("0dd0dd0d", {6}, "01:00", "02:30")});
    ap::AnaPencere* p = pencere();
    listeler(*p, {"oyun"}, {});
    p->_tazele();
    ASSERT_TRUE(p->_oturum.has_value());
    EXPECT_DOUBLE_EQ(p->_oturum->bitis, 1774746000.0);  // 01:00 UTC, 03:00 CEST
    ASSERT_FALSE(balonlar().empty());
    EXPECT_EQ(balon_metinleri().back(), D("zamanlama.basladi", {{"saat", "03:00"}}));
    // The end text is not the one with an empty hour, so an end hour was shown.
    EXPECT_NE(p->_bitis_metni, D("oturum.bitis", {{"saat", ""}}));
    // At the end instant the next tick closes the session.
    ortam.saat.duvar_ayarla(1774746000.0);
    p->_tazele();
    EXPECT_FALSE(p->_oturum.has_value());
    // Puts back the fixture's zone for the rest of the test.
    vesk::test::saat_dilimi("<+03>-3");
}

// simdi is when the tick runs, bitis the expected end, and saat the hour shown in the balloon.
TEST_F(Baslangic, TheSessionEndsWhenItsOccurrenceEnds) {
    const struct {
        const char* ad;
        const char* bas;
        const char* bit;
        double simdi;
        double bitis;
        const char* saat;
    } durumlar[] = {
        {"the same day", "09:00", "13:30", yerel(2026, 3, 2, 9, 0), yerel(2026, 3, 2, 13, 30), "13:30"},
        {"across midnight, before it", "23:00", "07:00", yerel(2026, 3, 2, 23, 30), yerel(2026, 3, 3, 7, 0),
         "07:00"},
        {"across midnight, after it", "23:00", "07:00", yerel(2026, 3, 3, 3, 0), yerel(2026, 3, 3, 7, 0), "07:00"},
        {"ending at midnight", "22:00", "00:00", yerel(2026, 3, 2, 22, 15), yerel(2026, 3, 3, 0, 0), "00:00"},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        vesk::test::veri_dizinini_temizle();
        AnaPencereOrtami o;
        // A quarter second after the occurrence's start.
        o.saat.duvar_ayarla(d.simdi + 0.25);
        zm::kaydet({zamanlama_girisi("0a1b2c3d", {0}, d.bas, d.bit)});
        auto p = o.pencere();
        p->_zamanlayici->stop();
        listeler(*p, {"oyun"}, {});
        p->_tazele();
        ASSERT_TRUE(p->_oturum.has_value());
        EXPECT_DOUBLE_EQ(p->_oturum->bitis, d.bitis);
        EXPECT_EQ(p->_oturum->kaynak, QStringLiteral("0a1b2c3d|2026-03-02"));
        ASSERT_FALSE(o.tepsi()->balonlar.empty());
        EXPECT_EQ(o.tepsi()->balonlar.back().metin, D("zamanlama.basladi", {{"saat", d.saat}}));
        // It runs its full time, and the occurrence is over by then.
        o.saat.duvar_ayarla(d.bitis);
        p->_tazele();
        EXPECT_FALSE(p->_oturum.has_value());
        p->_tazele();
        EXPECT_FALSE(p->_oturum.has_value());
        p->_isci->bekle(10000);
    }
}

// Sites only and no rights: nothing would be blocked, so the occurrence is skipped for this
// window.
TEST_F(Baslangic, AnOccurrenceWithNothingToBlockIsSkippedOnce) {
    zm::kaydet({zamanlama_girisi("0a1b2c3d", {0}, "09:00", "13:30")});
    auto p = pencere();
    listeler(*p, {}, {"example.com"});
    p->_tazele();
    EXPECT_FALSE(p->_oturum.has_value());
    EXPECT_EQ(balon_metinleri(), std::vector<QString>{D("kurulum.yonetici_gerekli")});
    // The window's own skip set, keyed like the stored skip list.
    EXPECT_TRUE(p->_atlanan.contains("0a1b2c3d|2026-03-02"));
    // Not evaluated again in this window, also once there is something to
    // block, and never stored.
    listeler(*p, {"oyun"}, {"example.com"});
    p->_tazele();
    EXPECT_FALSE(p->_oturum.has_value());
    EXPECT_EQ(balonlar().size(), 1u);
    // The stored skip list stays empty, so the skip ends with the window.
    EXPECT_TRUE(zm::atlananlar().isEmpty());
    // A new window evaluates it again.
    auto yeni = pencere();
    // No sites this time, so no rights question arises.
    listeler(*yeni, {"oyun"}, {});
    yeni->_tazele();
    EXPECT_TRUE(yeni->_oturum.has_value());
}

TEST_F(Baslangic, AFailedScheduledStartWarnsOnceAndBacksOff) {
    // Turns on the log so the count of failure lines can be checked.
    vesk::test::gunlugu_ac();
    zm::kaydet({zamanlama_girisi("0a1b2c3d", {0}, "09:00", "13:30")});
    auto p = pencere();
    listeler(*p, {"oyun"}, {"example.com"});
    // The session file cannot be written.
    ASSERT_TRUE(QDir().mkpath(ay::OTURUM_DOSYASI() + "/engel"));

    // Ten ticks half a second apart, five seconds in all; the back-off allows a single warning in
    // that time.
    for (int i = 0; i < 10; ++i) {
        p->_tazele();
        ortam.saat.ilerle(0.5);
    }
    EXPECT_FALSE(p->_oturum.has_value());
    ASSERT_EQ(balonlar().size(), 2u);
    EXPECT_EQ(balonlar()[0].metin, D("kurulum.yonetici_gerekli"));
    EXPECT_EQ(balonlar()[1].baslik, D("zamanlama.basladi_baslik"));
    // Only the text before the first "(" is compared, as the error part of the message varies.
    EXPECT_TRUE(balonlar()[1].metin.startsWith(D("zamanlama.baslatilamadi", {{"hata", ""}}).section('(', 0, 0)))
        << balonlar()[1].metin.toStdString();
    const QString gunluk = vesk::test::gunluk_metni();
    EXPECT_EQ(gunluk.count(QStringLiteral("Zamanlanmis oturum baslatilamadi")), 1) << gunluk.toStdString();
    EXPECT_FALSE(gunluk.contains(QStringLiteral("Yakalanmayan hata")));
    // A failed start is not a skip, so later tries stay possible.
    EXPECT_FALSE(p->_atlanan.contains("0a1b2c3d|2026-03-02"));

    // Once the file can be written, the session starts at the next try, not
    // before the wait is over.
    ASSERT_TRUE(QDir(ay::OTURUM_DOSYASI()).removeRecursively());
    ASSERT_TRUE(p->_zamanlama_denemesi.has_value());
    // The time left until the next try, which must lie within (0, 60] seconds.
    const double bekle = p->_zamanlama_denemesi->sonraki - ortam.saat.monotonik();
    ASSERT_GT(bekle, 0.0);
    ASSERT_LE(bekle, 60.0);
    // A quarter second early the session must not start yet.
    ortam.saat.ilerle(bekle - 0.25);
    p->_tazele();
    EXPECT_FALSE(p->_oturum.has_value());
    ortam.saat.ilerle(0.25);
    p->_tazele();
    ASSERT_TRUE(p->_oturum.has_value());
    EXPECT_EQ(p->_oturum->kaynak, QStringLiteral("0a1b2c3d|2026-03-02"));
    // No rights, so the sites are left out.
    EXPECT_EQ(p->_oturum->siteler, QStringList());
    EXPECT_FALSE(p->_zamanlama_denemesi.has_value());
    EXPECT_EQ(balon_metinleri().back(), D("zamanlama.basladi", {{"saat", "13:30"}}));
    // Rights balloon, failure balloon, started balloon: the rights balloon is not repeated on the
    // retry.
    EXPECT_EQ(balonlar().size(), 3u);
    vesk::test::gunlugu_kapat();
}

// No sites, so the only balloon is the first failure; the waits double from 2 seconds and stop at
// 60.
TEST_F(Baslangic, TheWaitBetweenFailedTriesGrowsToAMinute) {
    zm::kaydet({zamanlama_girisi("0a1b2c3d", {0}, "09:00", "13:30")});
    auto p = pencere();
    listeler(*p, {"oyun"}, {});
    ASSERT_TRUE(QDir().mkpath(ay::OTURUM_DOSYASI() + "/engel"));
    std::vector<double> beklemeler;
    for (int i = 0; i < 8; ++i) {
        p->_tazele();
        ASSERT_TRUE(p->_zamanlama_denemesi.has_value());
        const double bekle = p->_zamanlama_denemesi->sonraki - ortam.saat.monotonik();
        beklemeler.push_back(bekle);
        // Advancing by exactly the wait makes every tick a new try.
        ortam.saat.ilerle(bekle);
    }
    EXPECT_EQ(beklemeler, (std::vector<double>{2, 4, 8, 16, 32, 60, 60, 60}));
    EXPECT_EQ(balonlar().size(), 1u);
}

// --- The schedule editor ---------------------------------------------------------------

TEST_F(Baslangic, AnAcceptedEditIsStoredAndOffersTheLogonTask) {
    using vesk::arayuz::zamanlama_penceresi::ZamanlamaPenceresi;
    // Day 5 is not today, so the entry opens no session during the test.
    const std::vector<Json> girisler{zamanlama_girisi("0a1b2c3d", {5}, "09:00", "12:00")};
    zm::kaydet(girisler);
    // A fake sign-in start entry, read through var() and bizim().
    vesk::test::AcilisOrtami acilis;
    auto p = pencere();
    // The action is enabled only once the window's own check is done; the event loop runs for up
    // to 10 seconds.
    ASSERT_TRUE(vesk::test::olay_dongusu([&] { return p->_baslangic_eylemi->isEnabled(); }, 10000));
    listeler(*p, {"oyun"}, {"example.com"});
    std::vector<Json> gosterilen;
    // Records the entries the editor shows and accepts; any other dialog is rejected.
    ortam.sorucu.diyalog = [&](QDialog& d) {
        auto* z = qobject_cast<ZamanlamaPenceresi*>(&d);
        if (z == nullptr) return int(QDialog::Rejected);
        gosterilen = z->zamanlamalar();
        return int(QDialog::Accepted);
    };
    // No to the sign-in question of the first edit.
    ortam.sorucu.hayir();
    p->_zamanlamayi_duzenle();

    ASSERT_EQ(ortam.sorucu.turden("diyalog").size(), 1u);
    EXPECT_EQ(ortam.sorucu.turden("diyalog")[0].baslik, D("zamanlama.baslik"));
    EXPECT_EQ(ortam.sorucu.turden("diyalog")[0].ebeveyn, p);
    EXPECT_EQ(gosterilen, girisler);
    // The accepted entries are stored, and so are the screen's lists.
    EXPECT_EQ(ayarlar().at(zm::AYAR), Json(girisler));
    EXPECT_EQ(ayarlar().at("programlar"), Json::parse(R"(["oyun"])"));
    EXPECT_EQ(ayarlar().at("siteler"), Json::parse(R"(["example.com"])"));
    EXPECT_EQ(p->_zamanlama_dugmesi->text(), D("kurulum.zamanlama", {{"sayi", 1}}));
    ASSERT_EQ(ortam.sorucu.turden("soru").size(), 1u);
    EXPECT_EQ(ortam.sorucu.turden("soru")[0].baslik, D("zamanlama.baslik"));
    // The question names the system it runs on, not Windows.
    EXPECT_EQ(ortam.sorucu.turden("soru")[0].metin, D("zamanlama.sistemle_soru"));
    EXPECT_FALSE(ortam.sorucu.turden("soru")[0].metin.contains("Windows"));
    EXPECT_TRUE(p->_baslangic_eylemi->isEnabled());  // No: nothing changes
    EXPECT_FALSE(acilis.var());

    // Asked again while the entry stays unticked; Yes switches it on.
    ortam.sorucu.evet();
    p->_zamanlamayi_duzenle();
    EXPECT_EQ(ortam.sorucu.turden("soru").size(), 2u);
    EXPECT_FALSE(p->_baslangic_eylemi->isEnabled());  // the change runs on the worker
    ASSERT_TRUE(vesk::test::olay_dongusu([&] { return p->_baslangic_eylemi->isEnabled(); }, 10000));
    // It worked: the entry is there and the tick follows; no box says so.
    EXPECT_TRUE(acilis.bizim());
    EXPECT_TRUE(p->_baslangic_eylemi->isChecked());
    EXPECT_TRUE(ortam.sorucu.turden("uyari").empty());

    // Already ticked: nothing asked.
    p->_baslangic_eylemi->setChecked(true);
    p->_zamanlamayi_duzenle();
    // Still two: the third edit asked nothing.
    EXPECT_EQ(ortam.sorucu.turden("soru").size(), 2u);
}

// Run as the administrator an entry would start the program at the
// administrator's sign-in: nothing is offered, and the reason is said once.
TEST_F(Baslangic, AsTheAdministratorTheEditSaysOnceThatSignInStartIsNotAvailable) {
    // The same entry, but the window runs as the administrator.
    const std::vector<Json> girisler{zamanlama_girisi("0a1b2c3d", {5}, "09:00", "12:00")};
    zm::kaydet(girisler);
    vesk::test::AcilisOrtami acilis;
    ortam.yonetici = true;
    auto p = pencere();
    ASSERT_TRUE(vesk::test::olay_dongusu([&] { return p->_baslangic_eylemi->isEnabled(); }, 10000));
    ortam.sorucu.diyalog = [&](QDialog& d) {
        auto* z = qobject_cast<vesk::arayuz::zamanlama_penceresi::ZamanlamaPenceresi*>(&d);
        return int(z != nullptr ? QDialog::Accepted : QDialog::Rejected);
    };
    // Three accepted edits bring a single information box and no question.
    for (int i = 0; i < 3; ++i) p->_zamanlamayi_duzenle();
    EXPECT_TRUE(ortam.sorucu.turden("soru").empty());
    const auto bilgiler = ortam.sorucu.turden("bilgi");
    ASSERT_EQ(bilgiler.size(), 1u);
    EXPECT_EQ(bilgiler[0].baslik, D("zamanlama.baslik"));
    EXPECT_EQ(bilgiler[0].metin, vesk::otomatik_baslat::yonetici_metni());
    EXPECT_EQ(bilgiler[0].ebeveyn, p);
    // No worker job may create the sign-in entry.
    EXPECT_TRUE(p->_isci->bekle(5000));
    EXPECT_FALSE(acilis.var());
}

TEST_F(Baslangic, ACancelledEditStoresNothingAndAnEmptyOneAsksNothing) {
    auto p = pencere();
    ASSERT_TRUE(vesk::test::olay_dongusu([&] { return p->_baslangic_eylemi->isEnabled(); }, 10000));
    listeler(*p, {"oyun"}, {});
    // A rejected editor stores neither the schedule nor the lists.
    ortam.sorucu.diyalog = [](QDialog&) { return int(QDialog::Rejected); };
    p->_zamanlamayi_duzenle();
    EXPECT_FALSE(var(zm::AYAR));
    EXPECT_FALSE(var("programlar"));

    // Accepting with no entries stores an empty array and offers nothing.
    ortam.sorucu.diyalog = [](QDialog&) { return int(QDialog::Accepted); };
    p->_zamanlamayi_duzenle();
    EXPECT_EQ(ayarlar().at(zm::AYAR), Json::array());
    EXPECT_EQ(p->_zamanlama_dugmesi->text(), D("kurulum.zamanlama", {{"sayi", 0}}));
    EXPECT_TRUE(ortam.sorucu.turden("soru").empty());
}

TEST_F(Baslangic, NoLogonTaskOfferWhileAHardSessionHoldsTheTask) {
    // A hard entry from 10:01, one minute after the clock's 10:00.
    const std::vector<Json> girisler{zamanlama_girisi("0a1b2c3d", {0}, "10:01", "12:00", true)};
    zm::kaydet(girisler);
    auto p = pencere();
    ASSERT_TRUE(vesk::test::olay_dongusu([&] { return p->_baslangic_eylemi->isEnabled(); }, 10000));
    listeler(*p, {"oyun"}, {});
    // The editor's dialog advances the clock and ticks, so the hard session starts before the edit
    // returns.
    ortam.sorucu.diyalog = [&](QDialog&) {
        // The schedule starts its hard session while the editor is open.
        ortam.saat.ilerle(60);
        p->_tazele();
        return int(QDialog::Accepted);
    };
    p->_zamanlamayi_duzenle();
    ASSERT_TRUE(p->_oturum.has_value());
    EXPECT_TRUE(p->_oturum->zorlu);
    // The edit is still stored, yet the sign-in question is not asked.
    EXPECT_EQ(ayarlar().at(zm::AYAR), Json(girisler));
    EXPECT_TRUE(ortam.sorucu.turden("soru").empty());
}

// --- Profiles --------------------------------------------------------------------------

TEST_F(Baslangic, SavingAProfileTrimsItsNameAndReplacesInPlace) {
    // Stored in the order A, Work, C; the combo box adds its blank entry in front.
    vesk::profiller::kaydet("A", {"a"}, {});
    vesk::profiller::kaydet("Work", {"old"}, {});
    vesk::profiller::kaydet("C", {"c"}, {});
    auto p = pencere();
    EXPECT_EQ(p->_profil->currentIndex(), 0);
    listeler(*p, {"zeta", "alpha"}, {"example.com"});

    // The dialog starts empty while no profile is current.
    ortam.sorucu.metinler.push_back([] { return std::optional<QString>("  Work \t"); });
    p->_profil_kaydet();
    ASSERT_EQ(ortam.sorucu.turden("metin").size(), 1u);
    const auto ilk = ortam.sorucu.turden("metin")[0];
    EXPECT_EQ(ilk.baslik, D("profil.kaydet"));
    EXPECT_EQ(ilk.metin, D("profil.ad_sor"));
    EXPECT_EQ(ilk.varsayilan, QString());
    EXPECT_EQ(ilk.ebeveyn, p);

    const auto hepsi = vesk::profiller::hepsi();
    ASSERT_EQ(hepsi.size(), 3u);
    EXPECT_EQ(hepsi[1].first, "Work");
    EXPECT_EQ(hepsi[1].second, Json::parse(R"({"programlar": ["zeta", "alpha"], "siteler": ["example.com"]})"));
    EXPECT_EQ(ayarlar().at("profil"), "Work");
    EXPECT_EQ(p->_profil->currentText(), "Work");
    // Index 2: the blank entry, then A, then Work.
    EXPECT_EQ(p->_profil->currentIndex(), 2);
    EXPECT_TRUE(p->_profil_sil->isEnabled());
    // Blank entry plus three profiles.
    EXPECT_EQ(p->_profil->count(), 4);

    // With a profile current the dialog starts with its name.
    ortam.sorucu.metinler.push_back([] { return std::optional<QString>("work"); });
    p->_profil_kaydet();
    EXPECT_EQ(ortam.sorucu.turden("metin")[1].varsayilan, "Work");
    // Letter case makes another profile, added last.
    ASSERT_EQ(vesk::profiller::hepsi().size(), 4u);
    EXPECT_EQ(vesk::profiller::hepsi()[3].first, "work");
    EXPECT_EQ(p->_profil->currentText(), "work");
}

TEST_F(Baslangic, BlankOrCancelledNamesSaveNothing) {
    auto p = pencere();
    listeler(*p, {"oyun"}, {});
    // One blank answer is queued; the second call finds none and counts as cancelled.
    ortam.sorucu.metinler.push_back([] { return std::optional<QString>(" \t "); });
    p->_profil_kaydet();
    p->_profil_kaydet();  // cancelled
    EXPECT_TRUE(vesk::profiller::hepsi().empty());
    EXPECT_FALSE(var("profil"));
    // Only the blank entry remains.
    EXPECT_EQ(p->_profil->count(), 1);
}

TEST_F(Baslangic, PickingAProfileLoadsItsListsAsTheScreenWouldTakeThem) {
    // Deep holds duplicates, a protected name, a URL and a non-site; the other two profiles test a
    // missing and an empty site list.
    ay::ayar_yaz(vesk::profiller::AYAR,
                 Json{{"Deep", {{"programlar", {"Game.EXE", "game.exe", korunan_bir_ad().toStdString(), "chat"}},
                                {"siteler", {"https://www.Video.example/x", "not a site"}}}},
                      {"Programs only", {{"programlar", {"oyun"}}}},
                      {"Empty", {{"programlar", Json::array()}, {"siteler", Json::array()}}}});
    auto p = pencere();
    listeler(*p, {"mine"}, {"mine.example"});
    // Selects the entry whose data is the name, then calls the slot directly; an empty name gives
    // the first entry.
    const auto sec = [&](const QString& ad) {
        p->_profil->setCurrentIndex(p->_profil->findData(ad));
        p->_profil_secildi();
    };

    sec("Deep");
    // The duplicate and the protected name are dropped, and the profile's order is kept rather
    // than sorted.
    EXPECT_EQ(ogeler(p->_programlar), (QStringList{"game.exe", "chat"}));
    EXPECT_EQ(ogeler(p->_siteler), QStringList{"video.example"});
    EXPECT_EQ(ayarlar().at("profil"), "Deep");
    EXPECT_TRUE(p->_profil_sil->isEnabled());
    // Nothing of a profile goes into the stored lists.
    EXPECT_FALSE(var("programlar"));

    // Picking it again drops the changes made since.
    p->_programlar->addItem("extra");
    sec("Deep");
    EXPECT_EQ(ogeler(p->_programlar), (QStringList{"game.exe", "chat"}));

    // A profile without a site list empties the site list.
    sec("Programs only");
    EXPECT_EQ(ogeler(p->_programlar), QStringList{"oyun"});
    EXPECT_TRUE(ogeler(p->_siteler).isEmpty());
    // The site tab's title follows the count, here 0.
    EXPECT_EQ(p->_sekmeler->tabText(1), D("kurulum.sekme_site", {{"sayi", 0}}));

    sec("Empty");
    EXPECT_EQ(p->_sekmeler->tabText(0), D("kurulum.sekme_program", {{"sayi", 0}}));
    // With both lists empty Start is disabled; allow-list mode enables it anyway.
    EXPECT_FALSE(p->_baslat->isEnabled());
    p->_izin_modu->setChecked(true);
    EXPECT_TRUE(p->_baslat->isEnabled());

    // The first entry keeps the lists and forgets the profile.
    listeler(*p, {"kept"}, {});
    sec(QString());
    EXPECT_EQ(ogeler(p->_programlar), QStringList{"kept"});
    EXPECT_EQ(ayarlar().at("profil"), "");
    EXPECT_FALSE(p->_profil_sil->isEnabled());

    // A profile deleted meanwhile leaves the lists alone.
    vesk::profiller::sil("Deep");
    sec("Deep");
    EXPECT_EQ(ogeler(p->_programlar), QStringList{"kept"});
    EXPECT_EQ(ayarlar().at("profil"), "Deep");
}

TEST_F(Baslangic, DeletingAProfileAsksAndKeepsTheLists) {
    // Two profiles, with Work current when the window opens.
    vesk::profiller::kaydet("Work", {"oyun"}, {});
    vesk::profiller::kaydet("Night", {"film"}, {});
    ay::ayar_yaz("profil", "Work");
    auto p = pencere();
    ASSERT_EQ(p->_profil->currentText(), "Work");
    listeler(*p, {"oyun"}, {});

    // No leaves the profile and the setting as they were.
    ortam.sorucu.hayir();
    p->_profil_sil_tiklandi();
    ASSERT_EQ(ortam.sorucu.turden("soru").size(), 1u);
    EXPECT_EQ(ortam.sorucu.turden("soru")[0].baslik, D("profil.sil"));
    EXPECT_EQ(ortam.sorucu.turden("soru")[0].metin, D("profil.sil_soru", {{"ad", "Work"}}));
    EXPECT_EQ(vesk::profiller::hepsi().size(), 2u);
    EXPECT_EQ(ayarlar().at("profil"), "Work");

    // Yes deletes Work, clears the setting and goes back to the blank entry; the lists on screen
    // stay.
    ortam.sorucu.evet();
    p->_profil_sil_tiklandi();
    ASSERT_EQ(vesk::profiller::hepsi().size(), 1u);
    EXPECT_EQ(vesk::profiller::hepsi()[0].first, "Night");
    EXPECT_EQ(ayarlar().at("profil"), "");
    EXPECT_EQ(p->_profil->currentIndex(), 0);
    EXPECT_EQ(p->_profil->count(), 2);
    EXPECT_FALSE(p->_profil_sil->isEnabled());
    EXPECT_EQ(ogeler(p->_programlar), QStringList{"oyun"});

    // With no profile current there is nothing to ask about.
    p->_profil_sil_tiklandi();
    // Still two: no third question was asked.
    EXPECT_EQ(ortam.sorucu.turden("soru").size(), 2u);
}

}  // namespace
