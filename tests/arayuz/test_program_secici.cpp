// The running-program picker: which running processes it offers, the dialog
// from loading to its result, a listing that fails or arrives after the
// dialog is gone, and its use from the program list of the main window.
#include "vesk/arayuz/ana_pencere.h"

#include "destek/ana_pencere_destek.h"
#include "destek/pencere_goruntusu.h"
#include "sahte/sahte_surecler.h"
#include "vesk/arayuz/isci.h"
#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"
#include "vesk/yol.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

namespace ap = vesk::arayuz::ana_pencere;
namespace ay = vesk::ayarlar;
using vesk::ceviri::D;
using vesk::platform::SurecHataTuru;
using vesk::platform::SurecHatasi;
using vesk::test::olay_dongusu;

// Turns UTF-8 literals such as "Ärger" into `QString`s without losing characters.
QString u(const char* metin) { return QString::fromUtf8(metin); }

// Any member of the protected set of the system the tests run on.
QString korunan_bir_ad() { return *ay::KORUNAN_SURECLER().cbegin(); }

// --- Which processes are offered ----------------------------------------------------

TEST(CalisanProgramlar, OffersTheUsersProgramsOnly) {
    vesk::test::SahteSurecler surecler;
    // The row with pid 700 is then treated as this very process.
    surecler.kendi_pid_ayarla(700);
    // Derived from this executable's path, so a copy of the program elsewhere is recognised by
    // name.
    const QString kendi_adi = ay::surec_adi(vesk::yol::yurutulebilir());
    const struct {
        QString ad;
        QString yol;
        vesk::platform::Pid pid;
        bool sunulur;
        const char* neden;
    } durumlar[] = {
        {u("Firefox-ESR"), u("/usr/lib/firefox-esr/firefox-esr"), 0, true, "a program, in lower case"},
        {u("kworker/0:1"), QString(), 0, false, "a kernel thread has no executable"},
        {u("secret-agent"), QString(), 0, false, "a path the system keeps from us"},
        {korunan_bir_ad(), u("/opt/vital/") + korunan_bir_ad(), 0, false, "a protected name"},
        {u("systemd-resolved"), u("/opt/odd/systemd-resolved"), 0, false, "a protected family of names"},
        {u("kendim"), u("/opt/kendim/kendim"), 700, false, "this very process"},
        {kendi_adi, u("/opt/copy/") + kendi_adi, 0, false, "another copy of this program (the watcher)"},
        {u("gvfsd"), u("/usr/libexec/gvfsd"), 0, false, "a helper of the desktop"},
        {u("systemd"), u("/usr/lib/systemd/systemd"), 0, false, "the user's service manager"},
        {u("notes"), u("/usr/libexecutables/notes"), 0, true, "a folder that only starts like a system one"},
        {QString(), u("/opt/nameless/x"), 0, false, "no name"},
    };
    for (const auto& d : durumlar) surecler.surec_ekle(d.ad, d.pid, d.yol);
    // The second argument lists system folder prefixes. "/usr/libexecutables/notes" starts with
    // the letters of "/usr/libexec" but not with "/usr/libexec/", so it is kept.
    const QStringList sunulan = ap::calisan_programlar(surecler, {u("/usr/libexec/"), u("/usr/lib/systemd/")});
    for (const auto& d : durumlar) {
        // Names are offered lower-cased, so each row is looked up lower-cased.
        EXPECT_EQ(sunulan.contains(d.ad.toLower()), d.sunulur) << d.neden;
    }
    // Only two rows survive, lower-cased and sorted.
    EXPECT_EQ(sunulan, (QStringList{u("firefox-esr"), u("notes")}));
}

TEST(CalisanProgramlar, LeavesOutProgramsWithNoFileOnDisk) {
    vesk::test::SahteSurecler surecler;
    // `dosyasiz` marks a process as having no file on disk; such processes are not offered.
    surecler.dosyasiz(surecler.surec_ekle(u("memfd:sealed-0a1b"), 0, u("/memfd:sealed-0a1b")));
    surecler.dosyasiz(surecler.surec_ekle(u("removed"), 0, u("/opt/removed/removed")));
    // One name, two processes: the one with a file offers it.
    surecler.dosyasiz(surecler.surec_ekle(u("notes"), 0, u("/tmp/notes")));
    // Two "notes" processes: the one whose file exists makes the name appear, once.
    surecler.surec_ekle(u("notes"), 0, u("/opt/notes/notes"));
    surecler.surec_ekle(u("editor"), 0, u("/usr/bin/editor"));
    // With an empty folder list, only the missing files remove anything here.
    EXPECT_EQ(ap::calisan_programlar(surecler, {}), (QStringList{u("editor"), u("notes")}));
}

#ifndef _WIN32
// Ticking one of these, run as root, would end every script of the machine
// for the session.
TEST(CalisanProgramlar, LeavesOutShellsInterpretersAndCoreTools) {
    vesk::test::SahteSurecler surecler;
    // These sit in `/usr/bin`, which is not a listed folder, so they are left out by name.
    for (const char* ad : {"bash", "dash", "sh", "zsh", "fish", "python3.11", "perl", "env", "timeout", "sudo",
                           "su", "pkexec", "nohup", "setsid", "xargs", "runuser", "tcsh", "csh", "ksh"}) {
        surecler.surec_ekle(u(ad), 0, u("/usr/bin/") + u(ad));
    }
    surecler.surec_ekle(u("discord"), 0, u("/opt/discord/discord"));
    EXPECT_EQ(ap::calisan_programlar(surecler, {}), QStringList{u("discord")});
}

// The user's session bus and whatever started it: ending one takes the
// desktop's services that hang on the bus with it.
TEST(CalisanProgramlar, LeavesOutTheSessionBusAndItsLaunchers) {
    vesk::test::SahteSurecler surecler;
    for (const char* ad : {"dbus-daemon", "dbus-broker", "dbus-broker-launch", "dbus-run-session", "dbus-launch"}) {
        surecler.surec_ekle(u(ad), 0, u("/usr/bin/") + u(ad));
    }
    // Kept, so the exclusion is by exact name, not by the "dbus-" prefix.
    surecler.surec_ekle(u("dbus-monitor"), 0, u("/usr/bin/dbus-monitor"));
    EXPECT_EQ(ap::calisan_programlar(surecler, {}), QStringList{u("dbus-monitor")});
}
#endif

TEST(CalisanProgramlar, OneRowPerNameInCodePointOrder) {
    vesk::test::SahteSurecler surecler;
    surecler.surec_ekle(u("zed"), 0, u("/usr/bin/zed"));
    surecler.surec_ekle(u("Discord"), 0, u("/opt/discord/Discord"));
    surecler.surec_ekle(u("discord"), 0, u("/opt/discord/discord"));
    surecler.surec_ekle(u("Ärger"), 0, u("/opt/a/Ärger"));
    surecler.surec_ekle(u("alpha"), 0, u("/usr/bin/alpha"));
    // Case folds "Discord" and "discord" into one row. Sorting by code point puts "ärger" after
    // "zed" instead of in locale order.
    EXPECT_EQ(ap::calisan_programlar(surecler, {}), (QStringList{u("alpha"), u("discord"), u("zed"), u("ärger")}));
}

TEST(CalisanProgramlar, UsesTheSystemsOwnFolders) {
    vesk::test::SahteSurecler surecler;
    surecler.surec_ekle(u("gvfsd"), 0, u("/usr/libexec/gvfsd"));
    surecler.surec_ekle(u("editor"), 0, u("/usr/bin/editor"));
    // The one-argument form uses the built-in folder list, which drops gvfsd here.
    EXPECT_EQ(ap::calisan_programlar(surecler), QStringList{u("editor")});
}

TEST(CalisanProgramlar, AFailedListingReachesTheCaller) {
    vesk::test::SahteSurecler surecler;
    surecler.listeleme_hatasi(SurecHatasi(SurecHataTuru::ErisimReddedildi, "no access to the process list"));
    // The listing error reaches the caller instead of giving an empty list.
    EXPECT_THROW(ap::calisan_programlar(surecler), SurecHatasi);
}

// --- The dialog ---------------------------------------------------------------------

class ProgramSeciciTesti : public vesk::test::VeriDiziniTesti {
protected:
    void SetUp() override {
        VeriDiziniTesti::SetUp();
        // Three processes the dialog tests list and tick by position: discord, steam, telegram.
        surecler.surec_ekle(u("discord"), 0, u("/opt/discord/discord"));
        surecler.surec_ekle(u("steam"), 0, u("/usr/games/steam"));
        surecler.surec_ekle(u("telegram"), 0, u("/opt/telegram/telegram"));
    }
    // No job may outlive the fake process table it reads.
    void TearDown() override { ASSERT_TRUE(isci->bekle(10000)); }

    std::unique_ptr<ap::ProgramSecici> secici(QSet<QString> zaten = {}) {
        // The dialog is given the worker, the names already listed, and the fake process table.
        return std::make_unique<ap::ProgramSecici>(*isci, std::move(zaten), surecler);
    }
    // Loading is over once the status label is hidden, whether for a list or an error.
    static bool yuklendi(const ap::ProgramSecici& s) { return s._durum->isHidden(); }
    static QStringList satirlar(const ap::ProgramSecici& s) {
        QStringList metinler;
        for (int i = 0; i < s._liste->count(); ++i) metinler << s._liste->item(i)->text();
        return metinler;
    }

    vesk::test::SahteSurecler surecler;
    // Declared after `surecler`, so the worker is destroyed before the table its jobs read.
    std::unique_ptr<vesk::arayuz::isci::Isci> isci = std::make_unique<vesk::arayuz::isci::Isci>();
};

TEST_F(ProgramSeciciTesti, LoadsAtOnceThenOffersWhatIsNotListedYet) {
    vesk::test::Kapi kapi;
    // Holds the listing job on the gate, so the dialog's initial loading state can be inspected.
    surecler.listeleme_oncesi = [&] { kapi.bekle(); };
    auto s = secici({u("steam")});
    EXPECT_EQ(s->windowTitle(), D("secici.baslik"));
    EXPECT_EQ(s->size(), QSize(360, 440));
    EXPECT_EQ(s->_durum->text(), D("secici.yukleniyor"));
    EXPECT_FALSE(s->_durum->isHidden());
    EXPECT_EQ(s->_liste->count(), 0);
    // Rows are chosen by their check boxes only, not by selection.
    EXPECT_EQ(s->_liste->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_FALSE(s->_ekle->isEnabled());
    EXPECT_EQ(s->_ekle->text(), D("secici.ekle"));

    kapi.ac();
    ASSERT_TRUE(olay_dongusu([&] { return yuklendi(*s); }));
    // "steam" is already listed, so only the other two are offered.
    EXPECT_EQ(satirlar(*s), (QStringList{u("discord"), u("telegram")}));
    for (int i = 0; i < s->_liste->count(); ++i) {
        EXPECT_TRUE(s->_liste->item(i)->flags() & Qt::ItemIsUserCheckable);
        EXPECT_EQ(s->_liste->item(i)->checkState(), Qt::Unchecked);
    }
    EXPECT_FALSE(s->_ekle->isEnabled());
    EXPECT_TRUE(s->secilenler().isEmpty());
}

TEST_F(ProgramSeciciTesti, AddIsEnabledExactlyWhileARowIsTicked) {
    auto s = secici();
    ASSERT_TRUE(olay_dongusu([&] { return yuklendi(*s); }));
    ASSERT_EQ(s->_liste->count(), 3);
    // Ticking telegram alone is enough to enable Add.
    s->_liste->item(2)->setCheckState(Qt::Checked);
    EXPECT_TRUE(s->_ekle->isEnabled());
    s->_liste->item(0)->setCheckState(Qt::Checked);
    // `secilenler` returns the ticked names in list order, not in the order they were ticked.
    EXPECT_EQ(s->secilenler(), (QStringList{u("discord"), u("telegram")}));
    s->_liste->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(s->_ekle->isEnabled());
    s->_liste->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(s->_ekle->isEnabled());
    EXPECT_TRUE(s->secilenler().isEmpty());
}

TEST_F(ProgramSeciciTesti, AddAcceptsAndCancelRejects) {
    auto s = secici();
    ASSERT_TRUE(olay_dongusu([&] { return yuklendi(*s); }));
    s->_liste->item(1)->setCheckState(Qt::Checked);
    s->_ekle->click();
    // Add accepts the dialog, as the Cancel button below rejects it.
    EXPECT_EQ(s->result(), QDialog::Accepted);

    auto iptal = secici();
    ASSERT_TRUE(olay_dongusu([&] { return yuklendi(*iptal); }));
    iptal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(iptal->result(), QDialog::Rejected);
}

TEST_F(ProgramSeciciTesti, AFailedListingShowsTheErrorAndOffersNothing) {
    // The error text contains markup; the status label must show it as plain text.
    surecler.listeleme_hatasi(SurecHatasi(SurecHataTuru::ErisimReddedildi, "<b>no access</b>"));
    auto s = secici();
    const QString beklenen = D("secici.hata", {{"hata", u("<b>no access</b>")}});
    ASSERT_TRUE(olay_dongusu([&] { return s->_durum->text() == beklenen; }));
    EXPECT_FALSE(s->_durum->isHidden());
    EXPECT_EQ(s->_durum->textFormat(), Qt::PlainText);
    EXPECT_EQ(s->_liste->count(), 0);
    EXPECT_FALSE(s->_ekle->isEnabled());
}

TEST_F(ProgramSeciciTesti, AResultAfterTheDialogIsGoneIsDropped) {
    vesk::test::Kapi kapi;
    surecler.listeleme_oncesi = [&] { kapi.bekle(); };
    {
        QSet<QString> zaten{u("steam")};
        // The dialog is destroyed while the listing is still held on the gate.
        auto s = secici(zaten);
    }
    kapi.ac();
    // The job then finishes and its outcome is posted for a dialog that no longer exists.
    ASSERT_TRUE(isci->bekle(10000));
    // The outcome's delivery runs now: it must find nothing to fill.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Reaching this line without a crash is the assertion.
    SUCCEED();
}

// --- From the main window's program list ----------------------------------------------

class ProgramListesindenSecim : public vesk::test::VeriDiziniTesti {
protected:
    std::unique_ptr<ap::AnaPencere> pencere() {
        auto p = ortam.pencere();
        // The main window's timer is stopped so it cannot fire during the test.
        p->_zamanlayici->stop();
        return p;
    }
    void TearDown() override {
        if (acik) {
            // Waits for the window's worker so no listing outlives the process table that `ortam`
            // owns.
            ASSERT_TRUE(acik->_isci->bekle(10000));
        }
    }

    vesk::test::AnaPencereOrtami ortam;
    std::unique_ptr<ap::AnaPencere> acik;
};

TEST_F(ProgramListesindenSecim, TheTickedProgramsJoinTheListAndTheDialogGoes) {
    ortam.surecler.surec_ekle(u("discord"), 0, u("/opt/discord/discord"));
    ortam.surecler.surec_ekle(u("steam"), 0, u("/usr/games/steam"));
    ortam.surecler.surec_ekle(u("zoom"), 0, u("/opt/zoom/zoom"));
    acik = pencere();
    // With steam already in the list, the dialog offers discord and zoom.
    acik->_programlar->addItem(u("steam"));
    QPointer<QDialog> gorulen;
    // Receives the dialog the window wants to run and returns its result code, as a modal run
    // would.
    ortam.sorucu.diyalog = [&](QDialog& d) {
        gorulen = &d;
        auto* s = qobject_cast<ap::ProgramSecici*>(&d);
        // If the list never loads, the dialog is rejected so the test fails on the list check
        // instead of hanging.
        if (s == nullptr || !olay_dongusu([&] { return s->_durum->isHidden(); })) return int(QDialog::Rejected);
        EXPECT_EQ(s->parentWidget(), acik.get());
        EXPECT_EQ(s->_liste->count(), 2);  // steam is listed already
        // Row 1 is zoom.
        s->_liste->item(1)->setCheckState(Qt::Checked);
        return int(QDialog::Accepted);
    };
    acik->_calisanlardan_ekle();
    // zoom is appended after the existing steam.
    EXPECT_EQ(ap::AnaPencere::_ogeler(*acik->_programlar), (QStringList{u("steam"), u("zoom")}));
    // The dialog has been deleted once it was handled.
    EXPECT_TRUE(gorulen.isNull());
    // The tab label counts the two programs now listed.
    EXPECT_EQ(acik->_sekmeler->tabText(0), D("kurulum.sekme_program", {{"sayi", 2}}));
}

TEST_F(ProgramListesindenSecim, CancelAddsNothingAndALateListingIsHarmless) {
    ortam.surecler.surec_ekle(u("discord"), 0, u("/opt/discord/discord"));
    vesk::test::Kapi kapi;
    // The listing is held, so the dialog is rejected before any result arrives.
    ortam.surecler.listeleme_oncesi = [&] { kapi.bekle(); };
    acik = pencere();
    ortam.sorucu.diyalog = [](QDialog&) { return int(QDialog::Rejected); };
    acik->_calisanlardan_ekle();
    kapi.ac();
    // The late listing finishes and is delivered, but it must add nothing and leave no picker
    // behind.
    ASSERT_TRUE(acik->_isci->bekle(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(acik->_programlar->count(), 0);
    EXPECT_TRUE(acik->findChildren<ap::ProgramSecici*>().isEmpty());
}

// --- How it looks -----------------------------------------------------------------------

TEST_F(ProgramSeciciTesti, EkranGoruntusu) {
    // Together with the fixture's three processes, minus steam, this gives eight rows: code,
    // discord, gimp, libreoffice, spotify, telegram, thunderbird, vlc. Rows 1 and 4 are discord
    // and spotify.
    for (const char* ad : {"code", "gimp", "libreoffice", "spotify", "thunderbird", "vlc"}) {
        surecler.surec_ekle(u(ad), 0, u("/usr/bin/") + u(ad));
    }
    vesk::test::iki_dilde_kaydet(QStringLiteral("program_secici"), [this]() -> std::unique_ptr<QWidget> {
        auto s = secici({u("steam")});
        EXPECT_TRUE(olay_dongusu([&] { return yuklendi(*s); }));
        s->_liste->item(1)->setCheckState(Qt::Checked);
        s->_liste->item(4)->setCheckState(Qt::Checked);
        return s;
    });
}

TEST_F(ProgramSeciciTesti, EkranGoruntusuHata) {
    surecler.listeleme_hatasi(SurecHatasi(SurecHataTuru::ErisimReddedildi, "Permission denied"));
    vesk::test::iki_dilde_kaydet(QStringLiteral("program_secici_hata"), [this]() -> std::unique_ptr<QWidget> {
        auto s = secici();
        // Waits until the loading text gives way to the error message.
        EXPECT_TRUE(olay_dongusu([&] { return s->_durum->text() != D("secici.yukleniyor"); }));
        return s;
    });
}

}  // namespace
