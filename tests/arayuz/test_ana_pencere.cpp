// The main window driven offscreen with every outside service faked: its
// frame, the session page of a restored session, the tray and its menu,
// showing, quitting (also on a signal) and closing.
#include "vesk/arayuz/ana_pencere.h"

#include "destek/ana_pencere_destek.h"
#include "destek/arayuz_destek.h"
#include "vesk/arayuz/bilesenler.h"
#include "vesk/arayuz/sarvimonte_tema.h"
#include "vesk/arayuz/stil.h"
#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"
#include "vesk/engelleyici.h"
#include "vesk/profiller.h"
#include "vesk/site_engelleyici.h"
#include "vesk/yol.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <stdexcept>

namespace {

namespace ap = vesk::arayuz::ana_pencere;
namespace ay = vesk::ayarlar;
using vesk::ceviri::D;
using vesk::test::AnaPencereOrtami;
using vesk::test::olay_dongusu;
using vesk::test::SahteSorucu;
using vesk::test::SahteTepsi;

// The product name as a QString; the tests compare the window title, question titles and balloon
// titles against it.
const QString URUN = QString::fromUtf8(ay::UYGULAMA_ADI);

// SystemRoot is unset both before and after each test, so no value from the environment or from an
// earlier test carries into the window.
class AnaPencere : public vesk::test::VeriDiziniTesti {
protected:
    void SetUp() override {
        VeriDiziniTesti::SetUp();
        ::unsetenv("SystemRoot");
    }
    void TearDown() override { ::unsetenv("SystemRoot"); }

    // Pending worker results delivered.
    static void bekle(ap::AnaPencere& p) {
        // Waits on the window's worker with a limit of 5000, then runs pending events once so the
        // queued results reach the window before the test checks.
        EXPECT_TRUE(p._isci->bekle(5000));
        QCoreApplication::processEvents();
    }

    // Each test gets its own fake clock, process list, tray, asker, opener and exit-code record
    // through this environment.
    AnaPencereOrtami ortam;
};

// --- Construction ------------------------------------------------------------------

TEST_F(AnaPencere, WithoutASessionTheSetUpPageIsCurrentAndTheTrayHasNoDot) {
    // Without a saved session: page 0 is current, the window is hidden, the tray is visible with
    // its icon set once, and the update timer runs at GUNCELLEME_MS.
    auto p = ortam.pencere();
    EXPECT_EQ(p->windowTitle(), URUN);
    EXPECT_EQ(p->size(), QSize(540, 780));
    EXPECT_EQ(p->minimumSize(), QSize(500, 700));
    EXPECT_EQ(p->_sayfalar->count(), 2);
    EXPECT_EQ(p->_sayfalar->currentIndex(), 0);
    EXPECT_FALSE(p->isVisible());
    ASSERT_NE(ortam.tepsi(), nullptr);
    EXPECT_TRUE(ortam.tepsi()->gorunur);
    EXPECT_EQ(ortam.tepsi()->simge_degisimi, 1);
    EXPECT_FALSE(p->_oturum.has_value());
    EXPECT_FALSE(p->_engelleyici->calisiyor_mu());
    EXPECT_TRUE(p->_zamanlayici->isActive());
    EXPECT_EQ(p->_zamanlayici->interval(), ay::GUNCELLEME_MS);
}

// A null tray factory in Hizmetler makes the constructor throw std::invalid_argument instead of
// building a window.
TEST_F(AnaPencere, AMissingServiceIsRefused) {
    ap::Hizmetler h = ortam.hizmetler();
    h.tepsi_yap = nullptr;
    EXPECT_THROW(ap::AnaPencere p(h), std::invalid_argument);
}

// The start-with-system entry stays disabled and unchecked until the worker answers its first
// query. It then shows the existing entry as checked. The later bekle makes sure no pending worker
// job has run a scheduler tool.
TEST_F(AnaPencere, TheStartWithWindowsEntryWaitsForTheFirstQuery) {
    vesk::test::AcilisOrtami acilis;
    ASSERT_TRUE(acilis.olustur());
    auto p = ortam.pencere();
    EXPECT_FALSE(p->_baslangic_eylemi->isEnabled());
    EXPECT_FALSE(p->_baslangic_eylemi->isChecked());
    ASSERT_TRUE(olay_dongusu([&] { return p->_baslangic_eylemi->isEnabled(); }));
    EXPECT_TRUE(p->_baslangic_eylemi->isChecked());
    // The entry is looked at, never a scheduler tool run.
    bekle(*p);
    EXPECT_TRUE(ortam.surecler.arac_cagrilari().empty());
    EXPECT_TRUE(acilis.bizim());
}

// With XDG_CONFIG_HOME and HOME unset the query cannot give an answer. The entry is enabled
// anyway, and the check mark set by hand stays.
TEST_F(AnaPencere, AQueryThatCannotTellEnablesTheEntryAndLeavesTheCheckMark) {
    // No folder for sign-in entries is known at all.
    vesk::test::OrtamDegiskeni xdg("XDG_CONFIG_HOME", nullptr);
    vesk::test::OrtamDegiskeni ev("HOME", nullptr);
    auto p = ortam.pencere();
    p->_baslangic_eylemi->setChecked(true);
    ASSERT_TRUE(olay_dongusu([&] { return p->_baslangic_eylemi->isEnabled(); }));
    EXPECT_TRUE(p->_baslangic_eylemi->isChecked());
    EXPECT_TRUE(ortam.surecler.arac_cagrilari().empty());
}

// gecici_gorev marks an entry left by a hard session. With no session the window removes the entry
// and clears the flag; the test waits on the worker twice before checking.
TEST_F(AnaPencere, WithoutASessionATaskLeftByAHardSessionIsRemoved) {
    vesk::test::AcilisOrtami acilis;
    ASSERT_TRUE(acilis.olustur());
    ay::ayar_yaz("gecici_gorev", true);
    auto p = ortam.pencere();
    bekle(*p);
    bekle(*p);
    // The default true means a missing key would fail here, so the flag must be present and false.
    EXPECT_EQ(ay::ayarlari_oku().value("gecici_gorev", true), false);
    EXPECT_FALSE(acilis.var());
}

TEST_F(AnaPencere, ARestoredSessionLeavesTheTemporaryTaskAlone) {
    vesk::test::AcilisOrtami acilis;
    ASSERT_TRUE(acilis.olustur());
    ay::ayar_yaz("gecici_gorev", true);
    auto p = ortam.pencere(ortam.oturum(600));
    bekle(*p);
    // Here the default is false, so the flag must be present and still true while a session is
    // held.
    EXPECT_EQ(ay::ayarlari_oku().value("gecici_gorev", false), true);
    EXPECT_TRUE(acilis.bizim());
}

// --- A restored session ------------------------------------------------------------

TEST_F(AnaPencere, ARestoredSessionOpensOnTheSessionPageWithTheCountdownFilled) {
    // A 600-second session with one program and one site. Its saved count of 7 is meant for the
    // program blocker when it starts.
    vesk::oturum::Oturum o = ortam.oturum(600, {"oyun"}, {"example.com"});
    o.engellenen = 7;
    o.adlar = {{"oyun", 7}};
    o.kaydet();
    auto p = ortam.pencere(o);

    EXPECT_EQ(p->_sayfalar->currentIndex(), 1);
    // The fake clock has not moved, so 600 s shows as 10:00 and the ring's ratio is 1.0.
    EXPECT_EQ(p->_halka->metin(), "10:00");
    EXPECT_DOUBLE_EQ(p->_halka->oran(), 1.0);
    EXPECT_EQ(p->_halka->alt(), p->_bitis_metni);
    EXPECT_TRUE(p->_bitis_metni.startsWith(D("oturum.bitis", {{"saat", ""}}).trimmed()));
    EXPECT_EQ(p->_deneme_kutusu->deger->text(), "7");
    EXPECT_EQ(p->_son_kutusu->deger->text(), QStringLiteral("\u2013"));
    // The scope text takes its counts from the session's one program and one site.
    EXPECT_EQ(p->_kapsam->text(), D("oturum.kapsam", {{"program", 1}, {"site", 1}}));
    EXPECT_EQ(p->_mola->text(), D("oturum.mola", {{"hak", 1}}));
    EXPECT_TRUE(p->_mola->isEnabled());
    EXPECT_EQ(p->_bitir->text(), D("oturum.bitir"));
    EXPECT_TRUE(p->_zorlu_etiketi->isHidden());
    EXPECT_TRUE(p->_uyari->isHidden());
    EXPECT_EQ(ortam.tepsi()->ipucu, D("tepsi.ipucu_oturum", {{"ad", URUN}, {"kalan", "10:00"}}));
    // The status dot: the icon was set a second time.
    EXPECT_EQ(ortam.tepsi()->simge_degisimi, 2);

    // Both blockers run, the saved total on the program blocker.
    EXPECT_TRUE(p->_engelleyici->calisiyor_mu());
    // The saved 7 goes only to the program blocker; the site blocker starts at 0, and
    // _toplam_deneme gives 7 + 0 = 7.
    EXPECT_EQ(p->_engelleyici->deneme(), 7);
    EXPECT_EQ(p->_site_engelleyici->deneme(), 0);
    EXPECT_EQ(p->_toplam_deneme(), 7);
    EXPECT_NE(ortam.kanal.kanal(0), nullptr);
    // Opening a session is silent.
    EXPECT_TRUE(ortam.tepsi()->balonlar.empty());
    EXPECT_TRUE(ortam.sorucu.cagrilar.empty());
}

TEST_F(AnaPencere, TheCountdownFollowsTheClockAndTheEndTakesTheSessionDown) {
    // 125.4 s passes: 600 − 125.4 = 474.6 s, which rounds to 475 s and shows as 07:55.
    auto p = ortam.pencere(ortam.oturum(600));
    ortam.saat.ilerle(125.4);
    p->_tazele();
    EXPECT_EQ(p->_halka->metin(), "07:55");
    // 500 more seconds passes the end (625.4 > 600). That tick closes the session, deletes its
    // file, stops the blocker and changes the icon a third time.
    ortam.saat.ilerle(500);
    p->_tazele();
    EXPECT_FALSE(p->_oturum.has_value());
    EXPECT_EQ(p->_sayfalar->currentIndex(), 0);
    EXPECT_FALSE(p->_engelleyici->calisiyor_mu());
    EXPECT_FALSE(QFile::exists(ay::OTURUM_DOSYASI()));
    EXPECT_EQ(ortam.tepsi()->simge_degisimi, 3);
    // The tooltip switches to the idle text on the tick after the one that ended the session.
    p->_tazele();
    EXPECT_EQ(ortam.tepsi()->ipucu, D("tepsi.ipucu_bos", {{"ad", URUN}}));
}

TEST_F(AnaPencere, AHardSessionShowsItsBadgeAndGreysOutQuit) {
    // A hard session shows its badge, turns Finish into the emergency exit, and disables Quit and
    // the start entry. The start entry stays disabled even after the worker's answer arrives.
    auto p = ortam.pencere(ortam.oturum(600, {"oyun"}, {}, /*zorlu=*/true));
    EXPECT_FALSE(p->_zorlu_etiketi->isHidden());
    EXPECT_EQ(p->_bitir->text(), D("oturum.acil_cikis"));
    EXPECT_FALSE(p->_cik_eylemi->isEnabled());
    EXPECT_FALSE(p->_baslangic_eylemi->isEnabled());
    bekle(*p);
    EXPECT_FALSE(p->_baslangic_eylemi->isEnabled());
}

// The watcher id from the command line is taken only by the opening of a
// restored hard session, and only for a process that runs this program.
TEST_F(AnaPencere, TheWatcherIdIsAdoptedOnlyForOurOwnProgramInAHardSession) {
    const QString kendisi = vesk::yol::yurutulebilir();
    const struct {
        const char* ad;
        bool zorlu;
        QString yol;  // empty: no such process
        bool benimsenir;
    } durumlar[] = {
        {"hard, our program", true, kendisi, true},
        {"hard, another program", true, "/usr/bin/sleep", false},
        {"hard, no such process", true, {}, false},
        {"normal, our program", false, kendisi, false},
    };
    // Each row builds its own environment, so processes and launches from one row cannot reach
    // another.
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        AnaPencereOrtami o;
        const vesk::platform::Pid pid =
            d.yol.isEmpty() ? 31337 : o.surecler.surec_ekle(QFileInfo(d.yol).fileName(), 0, d.yol);
        auto p = o.pencere(o.oturum(600, {"oyun"}, {}, d.zorlu), {}, pid);
        // A hard session that adopted none has the opening's tick start one.
        EXPECT_EQ(p->_gozcu != nullptr, d.zorlu);
        EXPECT_EQ(p->_gozcu && p->_gozcu->pid() == pid, d.benimsenir);
        // A hard session that did not adopt a process launches one watcher. Adopting, or any
        // normal session, launches none.
        EXPECT_EQ(o.surecler.baslatmalar().size(), d.zorlu && !d.benimsenir ? 1u : 0u);
        // The window clears the id during construction in every row, whether it was adopted or
        // not.
        EXPECT_FALSE(p->_gozcu_pid.has_value());
    }
    // Without a session the id is dropped too, so no later session takes it.
    const vesk::platform::Pid pid = ortam.surecler.surec_ekle("varnoquill", 0, kendisi);
    auto p = ortam.pencere({}, {}, pid);
    EXPECT_FALSE(p->_gozcu_pid.has_value());
    // A hard session opened later gets a watcher of its own rather than the dropped id.
    p->_oturumu_ac(ortam.oturum(600, {"oyun"}, {}, true));
    ASSERT_NE(p->_gozcu, nullptr);
    EXPECT_NE(p->_gozcu->pid(), pid);
}

// --- Quitting ------------------------------------------------------------------------

TEST_F(AnaPencere, QuitDependsOnTheSessionAndTheAnswer) {
    enum class Tur { Yok, Normal, Zorlu };
    // soru is how many quit questions are asked. None without a session, which quits at once. One
    // for a normal session. None for a hard session, which refuses without asking.
    const struct {
        const char* ad;
        Tur tur;
        bool evet;
        int soru;
        bool cikar;
    } durumlar[] = {
        {"no session", Tur::Yok, false, 0, true},
        {"normal session, No", Tur::Normal, false, 1, false},
        {"normal session, Yes", Tur::Normal, true, 1, true},
        {"hard session", Tur::Zorlu, true, 0, false},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        // The data folder is cleared between rows so the session file saved in one row does not
        // show up in the next.
        vesk::test::veri_dizinini_temizle();
        AnaPencereOrtami o;
        std::optional<vesk::oturum::Oturum> suren;
        if (d.tur != Tur::Yok) suren = o.oturum(600, {"oyun"}, {}, d.tur == Tur::Zorlu);
        auto p = o.pencere(suren);
        d.evet ? o.sorucu.evet() : o.sorucu.hayir();
        p->_cik();
        const auto sorular = o.sorucu.turden("soru");
        ASSERT_EQ(static_cast<int>(sorular.size()), d.soru);
        if (d.soru > 0) {
            EXPECT_EQ(sorular[0].baslik, URUN);
            EXPECT_EQ(sorular[0].metin, D("tepsi.cik_soru"));
            EXPECT_EQ(sorular[0].ebeveyn, p.get());
        }
        // A quit exits with 0 and hides the tray. A refused quit keeps the tray, and with it the
        // blocker of a held session.
        EXPECT_EQ(o.cikis_kodlari, d.cikar ? std::vector<int>{0} : std::vector<int>{});
        EXPECT_EQ(o.tepsi()->gorunur, !d.cikar);
        EXPECT_EQ(p->_engelleyici->calisiyor_mu(), d.tur != Tur::Yok && !d.cikar);
        // Quitting never ends a session: the next start resumes it.
        EXPECT_EQ(QFile::exists(ay::OTURUM_DOSYASI()), d.tur != Tur::Yok);
        EXPECT_EQ(p->_oturum.has_value(), d.tur != Tur::Yok);
    }
}

// The question runs a nested event loop; the Yes counts only for the
// session it was given for.
TEST_F(AnaPencere, AfterYesToQuitTheDecisionIsTakenAgain) {
    {
        SCOPED_TRACE("the session ended while the question was open");
        AnaPencereOrtami o;
        auto p = o.pencere(o.oturum(600));
        // During the question the clock passes the end and a tick runs, so no session is left when
        // Yes arrives and the window quits.
        o.sorucu.cevaplar.push_back([&] {
            o.saat.ilerle(700);
            p->_tazele();
            return true;
        });
        p->_cik();
        EXPECT_EQ(o.sorucu.turden("soru").size(), 1u);
        EXPECT_EQ(o.cikis_kodlari, std::vector<int>{0});
    }
    {
        SCOPED_TRACE("a hard session started meanwhile");
        AnaPencereOrtami o;
        auto p = o.pencere(o.oturum(600));
        // A hard session replaces the one the question was about. Yes is then ignored: no exit,
        // and the blocker keeps running.
        o.sorucu.cevaplar.push_back([&] {
            p->_oturumu_kapat(false);
            p->_oturumu_ac(o.oturum(900, {"oyun"}, {}, /*zorlu=*/true));
            return true;
        });
        p->_cik();
        EXPECT_EQ(o.sorucu.turden("soru").size(), 1u);
        EXPECT_TRUE(o.cikis_kodlari.empty());
        EXPECT_TRUE(p->_engelleyici->calisiyor_mu());
    }
    {
        SCOPED_TRACE("another normal session started meanwhile");
        AnaPencereOrtami o;
        auto p = o.pencere(o.oturum(600));
        o.sorucu.cevaplar.push_back([&] {
            p->_oturumu_kapat(false);
            p->_oturumu_ac(o.oturum(900));
            return true;
        });
        // The callback swaps in a new normal session and answers Yes for the old one. The window
        // asks again and gets this queued No, which gives two questions and no exit.
        o.sorucu.hayir();
        p->_cik();
        EXPECT_EQ(o.sorucu.turden("soru").size(), 2u);
        EXPECT_TRUE(o.cikis_kodlari.empty());
        // Asked again and answered Yes: it quits.
        o.sorucu.evet();
        p->_cik();
        EXPECT_EQ(o.cikis_kodlari, std::vector<int>{0});
    }
}

// --- Quitting on a signal ------------------------------------------------------------

// What a quit on a signal leaves: one exit with 0, no tray, neither blocker
// running and no tick left to start one again; a session stays held and
// saved for the next start.
void sinyal_cikisini_denetle(const AnaPencereOrtami& o, const ap::AnaPencere& p, bool oturumlu) {
    EXPECT_EQ(o.cikis_kodlari, std::vector<int>{0});
    EXPECT_FALSE(o.tepsi()->gorunur);
    EXPECT_FALSE(p._engelleyici->calisiyor_mu());
    EXPECT_FALSE(p._site_engelleyici->calisiyor_mu());
    EXPECT_FALSE(p._zamanlayici->isActive());
    EXPECT_EQ(p._oturum.has_value(), oturumlu);
    EXPECT_EQ(QFile::exists(ay::OTURUM_DOSYASI()), oturumlu);
    EXPECT_FALSE(QFile::exists(ay::GECMIS_DOSYASI()));
}

// Runs once with no session, once with a normal one and once with a hard one. In every case the
// signal must quit without asking anything.
TEST_F(AnaPencere, ASignalQuitsWithoutAskingAlsoDuringAHardSession) {
    enum class Tur { Yok, Normal, Zorlu };
    for (const Tur tur : {Tur::Yok, Tur::Normal, Tur::Zorlu}) {
        SCOPED_TRACE(tur == Tur::Yok ? "no session" : tur == Tur::Normal ? "normal session" : "hard session");
        vesk::test::veri_dizinini_temizle();
        AnaPencereOrtami o;
        std::optional<vesk::oturum::Oturum> suren;
        if (tur != Tur::Yok) suren = o.oturum(600, {"oyun"}, {"engelli.example"}, tur == Tur::Zorlu);
        auto p = o.pencere(suren);
        // Adds a program to the set-up list, so the check below can tell whether the lists were
        // stored on quit.
        p->_program_ekle({"alpha"});
        if (suren) {
            ASSERT_TRUE(p->_engelleyici->calisiyor_mu());
            ASSERT_NE(o.kanal.kanal(0), nullptr);
        }
        p->sinyalle_cik();
        EXPECT_TRUE(o.sorucu.cagrilar.empty());
        sinyal_cikisini_denetle(o, *p, suren.has_value());
        if (suren) {
            // The channel the window opened for the session must have been closed at least once.
            EXPECT_GE(o.kanal.kanal(0)->kapatma(), 1);
        }
        // The set-up lists are stored as by Quit: only when no session is
        // held.
        EXPECT_EQ(vesk::profiller::liste(ay::ayarlari_oku(), "programlar"),
                  suren ? QStringList() : QStringList{"alpha"});
        // A second signal, or a Quit, once the quit has begun: nothing more.
        p->sinyalle_cik();
        p->_cik();
        EXPECT_EQ(o.cikis_kodlari, std::vector<int>{0});
        EXPECT_TRUE(o.sorucu.cagrilar.empty());
    }
}

// The window's questions and dialogs run nested event loops, and the signal
// is handled in whichever one runs. The real box or dialog then ends without
// an answer (No, Rejected); a Yes to the quit question that came at the same
// moment must not quit a second time.
TEST_F(AnaPencere, ASignalWhileAQuestionOrDialogIsOpenQuitsOnce) {
    const struct {
        const char* ad;
        bool zorlu;
        std::function<void(ap::AnaPencere&)> ac;
        bool cevap;  // of a question, once the signal was handled in it
        const char* tur;  // of the asker's call in which it comes
    } durumlar[] = {
        {"the quit question, then Yes", false, [](ap::AnaPencere& p) { p._cik(); }, true, "soru"},
        {"the quit question, then No", false, [](ap::AnaPencere& p) { p._cik(); }, false, "soru"},
        {"the end-of-session question", false, [](ap::AnaPencere& p) { p._bitir_tiklandi(); }, false, "soru"},
        {"the emergency exit", true, [](ap::AnaPencere& p) { p._bitir_tiklandi(); }, false, "diyalog"},
        {"the settings window", true, [](ap::AnaPencere& p) { p._ayarlari_ac(); }, false, "diyalog"},
        {"a warning box", false,
         [](ap::AnaPencere& p) { p._baslangic_sonucu({}, std::make_exception_ptr(std::runtime_error("yok"))); },
         false, "uyari"},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        vesk::test::veri_dizinini_temizle();
        AnaPencereOrtami o;
        auto p = o.pencere(o.oturum(600, {"oyun"}, {"engelli.example"}, d.zorlu));
        ASSERT_NE(o.kanal.kanal(0), nullptr);
        const auto sinyal = [&] { p->sinyalle_cik(); };
        // A question, a dialog and a warning box each raise the signal from inside, so whatever
        // the row opens, the signal arrives while it is still open.
        o.sorucu.cevaplar.push_back([&] {
            sinyal();
            return d.cevap;
        });
        o.sorucu.diyalog = [&](QDialog&) {
            sinyal();
            return static_cast<int>(QDialog::Rejected);
        };
        o.sorucu.kutu_acikken = [&](const SahteSorucu::Cagri&) { sinyal(); };
        d.ac(*p);
        // Exactly one call reaches the asker, so the quit on the signal caused no second question
        // or box.
        ASSERT_EQ(o.sorucu.cagrilar.size(), 1u);
        EXPECT_EQ(o.sorucu.cagrilar[0].tur, d.tur);
        sinyal_cikisini_denetle(o, *p, true);
    }
}

TEST_F(AnaPencere, TheFileMenuQuitsAndDoesNothingDuringAHardSession) {
    auto p = ortam.pencere(ortam.oturum(600, {"oyun"}, {}, true));
    const QList<QAction*> menuler = p->menuBar()->actions();
    // The menu bar is File, Tools and Help, in that order, with Quit as the first File entry.
    ASSERT_EQ(menuler.size(), 3);
    EXPECT_EQ(menuler[0]->text(), D("menu.dosya"));
    EXPECT_EQ(menuler[1]->text(), D("menu.araclar"));
    EXPECT_EQ(menuler[2]->text(), D("menu.yardim"));
    QAction* cik = menuler[0]->menu()->actions().value(0);
    ASSERT_NE(cik, nullptr);
    EXPECT_EQ(cik->text(), D("tepsi.cik"));
    EXPECT_TRUE(cik->isEnabled());
    // During the hard session Quit is enabled but does nothing and asks nothing. Once the session
    // is closed the same entry quits with 0.
    cik->trigger();
    EXPECT_TRUE(ortam.cikis_kodlari.empty());
    EXPECT_TRUE(ortam.sorucu.cagrilar.empty());
    p->_oturumu_kapat(false);
    cik->trigger();
    EXPECT_EQ(ortam.cikis_kodlari, std::vector<int>{0});
}

TEST_F(AnaPencere, TheHelpMenuOpensOnlySafeLinksAndTheDataFolder) {
    auto p = ortam.pencere();
    const QList<QAction*> yardim = p->menuBar()->actions()[2]->menu()->actions();
    // Seven Help entries with separators at 2 and 5. Entries 1 and 4 open an https link and a
    // mailto to the support address, and entry 3 opens the data folder as a local file.
    ASSERT_EQ(yardim.size(), 7);
    EXPECT_EQ(yardim[0]->shortcut(), QKeySequence(QStringLiteral("F1")));
    EXPECT_TRUE(yardim[2]->isSeparator());
    EXPECT_TRUE(yardim[5]->isSeparator());
    yardim[1]->trigger();
    yardim[4]->trigger();
    ASSERT_EQ(ortam.acici.acilanlar.size(), 2);
    EXPECT_EQ(ortam.acici.acilanlar[0].scheme(), "https");
    EXPECT_EQ(ortam.acici.acilanlar[1], QUrl(QStringLiteral("mailto:") + QString::fromUtf8(ay::DESTEK_EPOSTA)));
    yardim[3]->trigger();
    ASSERT_EQ(ortam.acici.acilanlar.size(), 3);
    EXPECT_EQ(ortam.acici.acilanlar[2], QUrl::fromLocalFile(ay::VERI_DIZINI()));
}

// --- The tray --------------------------------------------------------------------------

TEST_F(AnaPencere, TheTrayMenuInItsOrder) {
    auto p = ortam.pencere();
    ASSERT_NE(ortam.tepsi()->menu, nullptr);
    // The tray menu order is checked entry by entry. Entries 1 and 6 are the window's own actions,
    // and no entry has a shortcut.
    const QList<QAction*> e = ortam.tepsi()->menu->actions();
    ASSERT_EQ(e.size(), 7);
    EXPECT_EQ(e[0]->text(), D("tepsi.goster"));
    EXPECT_EQ(e[1], p->_baslangic_eylemi);
    // The logon task is the Windows scheduler's; elsewhere the entry does
    // not name Windows.
#ifdef Q_OS_WIN
    EXPECT_EQ(e[1]->text(), D("tepsi.windows_ile"));
#else
    EXPECT_EQ(e[1]->text(), D("tepsi.sistemle"));
#endif
    EXPECT_TRUE(e[1]->isCheckable());
    EXPECT_EQ(e[2]->text(), D("ayarlar.baslik") + QStringLiteral("\u2026"));
    EXPECT_EQ(e[3]->text(), D("rehber.pencere"));
    EXPECT_EQ(e[4]->text(), D("hakkinda.baslik"));
    EXPECT_TRUE(e[5]->isSeparator());
    EXPECT_EQ(e[6], p->_cik_eylemi);
    EXPECT_EQ(e[6]->text(), D("tepsi.cik"));
    for (QAction* a : e) EXPECT_TRUE(a->shortcut().isEmpty());
}

TEST_F(AnaPencere, ASingleClickOrTheShowEntryBringsTheWindowBack) {
    auto p = ortam.pencere();
    // Double clicks, middle clicks and menu requests on the icon leave the window hidden. Only the
    // plain click below shows it.
    for (auto neden : {SahteTepsi::Neden::CiftTiklama, SahteTepsi::Neden::OrtaTiklama, SahteTepsi::Neden::Menu}) {
        ortam.tepsi()->tikla(neden);
        EXPECT_FALSE(p->isVisible());
    }
    ortam.tepsi()->tikla();
    EXPECT_TRUE(p->isVisible());
    p->showMinimized();
    // The show entry also restores a window that was minimised.
    ortam.tepsi()->menu->actions()[0]->trigger();
    EXPECT_TRUE(p->isVisible());
    EXPECT_FALSE(p->isMinimized());
    p->hide();
    // A click on a balloon, with no new version to offer, shows the window.
    ortam.tepsi()->balona_tikla();
    EXPECT_TRUE(p->isVisible());
}

// --- Closing ---------------------------------------------------------------------------

TEST_F(AnaPencere, ClosingWithoutASessionQuits) {
    // Without a session, close() returns true and quits with 0 without a question; the tray is
    // hidden.
    auto p = ortam.pencere();
    p->show();
    EXPECT_TRUE(p->close());
    EXPECT_EQ(ortam.cikis_kodlari, std::vector<int>{0});
    EXPECT_TRUE(ortam.sorucu.cagrilar.empty());
    EXPECT_FALSE(ortam.tepsi()->gorunur);
}

TEST_F(AnaPencere, ClosingDuringASessionHidesTheWindowAndSaysSoOnce) {
    // In both normal and hard sessions close() returns false and hides the window. The balloon
    // appears only the first time a given window is hidden.
    for (const bool zorlu : {false, true}) {
        SCOPED_TRACE(zorlu ? "hard" : "normal");
        AnaPencereOrtami o;
        auto p = o.pencere(o.oturum(600, {"oyun"}, {}, zorlu));
        for (int i = 0; i < 2; ++i) {
            p->show();
            EXPECT_FALSE(p->close());
            EXPECT_FALSE(p->isVisible());
        }
        EXPECT_TRUE(o.cikis_kodlari.empty());
        ASSERT_EQ(o.tepsi()->balonlar.size(), 1u);
        EXPECT_EQ(o.tepsi()->balonlar[0].baslik, URUN);
        EXPECT_EQ(o.tepsi()->balonlar[0].metin, D("tepsi.arka_planda", {{"ad", URUN}}));
        EXPECT_TRUE(p->_oturum.has_value());
        EXPECT_TRUE(p->_engelleyici->calisiyor_mu());
    }
    // A new window (as after a language change) says it once more.
    auto p = ortam.pencere(ortam.oturum(600));
    p->show();
    p->close();
    // This is ortam's own tray, separate from the loop's environments, so one balloon here means
    // the new window announced itself again.
    EXPECT_EQ(ortam.tepsi()->balonlar.size(), 1u);
}

TEST_F(AnaPencere, WithoutATrayClosingDuringASessionMinimisesTheWindow) {
    // With the tray reported missing, close minimises the window instead of hiding it, and
    // pencereyi_goster restores it.
    auto p = ortam.pencere(ortam.oturum(600));
    ortam.tepsi()->var = false;
    p->show();
    EXPECT_FALSE(p->close());
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(p->isMinimized());
    EXPECT_TRUE(ortam.cikis_kodlari.empty());
    p->pencereyi_goster();
    EXPECT_FALSE(p->isMinimized());
}

// --- Countdown text --------------------------------------------------------------------

TEST(SureMetni, Table) {
    // mm:ss under an hour and h:mm:ss from 3600 s on. The table has halves going to the even
    // second: 58.5 → 00:58 and 59.5 → 01:00. 1e12 s is 277777777 h plus 2800 s, which is 46:40,
    // and NaN shows as 00:00.
    const struct {
        double sn;
        const char* metin;
    } durumlar[] = {
        {0, "00:00"},     {58.5, "00:58"},      {59.4, "00:59"},    {59.5, "01:00"},
        {3599, "59:59"},  {3600, "1:00:00"},    {43200, "12:00:00"}, {-0.5, "00:00"},
        {-1, "-1:59:59"}, {1e12, "277777777:46:40"},
    };
    for (const auto& d : durumlar) EXPECT_EQ(ap::sure_metni(d.sn), QString::fromLatin1(d.metin)) << d.sn;
    EXPECT_EQ(ap::sure_metni(std::nan("")), "00:00");
}

// --- Screenshots -------------------------------------------------------------------------

TEST_F(AnaPencere, SessionPageInBothThemes) {
    namespace tema = vesk::arayuz::sarvimonte_tema;
    using vesk::platform::RenkSemasi;
    // Screenshots are written to ekran_goruntuleri next to the program. A fake colour scheme is
    // installed so theme and style can be switched between light and dark.
    const QString klasor = vesk::yol::program_klasoru() + "/ekran_goruntuleri";
    ASSERT_TRUE(QDir().mkpath(klasor));
    vesk::test::SahteRenkSemasi sahte(RenkSemasi::Light);
    vesk::test::SahteRenkSemasiYerinde yerinde(sahte);
    tema::uygula(vesk::test::uygulama());
    vesk::arayuz::stil::uygula(vesk::test::uygulama());

    const struct {
        RenkSemasi sema;
        const char* ek;
        const char* zemin;
    } temalar[] = {{RenkSemasi::Light, "acik", "#FFFFFF"}, {RenkSemasi::Dark, "koyu", "#0B1017"}};
    for (const auto& t : temalar) {
        sahte.degistir(t.sema);
        for (const bool zorlu : {false, true}) {
            AnaPencereOrtami o;
            // A 50-minute session with 17 min 25 s passed: 3000 − 1045 = 1955 s, so the ring shows
            // 32:35.
            vesk::oturum::Oturum oturum = o.oturum(50 * 60, {"oyun", "sohbet"}, {"example.com"}, zorlu);
            oturum.engellenen = 12;
            auto p = o.pencere(oturum);
            o.saat.ilerle(17 * 60 + 25);
            p->_tazele();
            p->show();
            QApplication::processEvents();
            const QImage goruntu = p->grab().toImage();
            const QString yol = klasor + QStringLiteral("/ana_pencere_oturum%1_%2.png")
                                             .arg(zorlu ? QStringLiteral("_zorlu") : QString(),
                                                  QString::fromLatin1(t.ek));
            ASSERT_TRUE(goruntu.save(yol, "PNG")) << yol.toStdString();
            // The pixel four rows above the bottom centre must match the theme's background
            // colour, which shows the theme was applied to the grabbed image.
            EXPECT_EQ(goruntu.pixelColor(goruntu.width() / 2, goruntu.height() - 4).name().toUpper(),
                      QLatin1String(t.zemin));
        }
    }
}

}  // namespace
