// The main window's menus and the windows they open, the start-at-logon
// task behind the tray's entry (the user's choice and the temporary task of a
// hard session), the statistics tiles, the language choice, the first-run
// guide and the automatic update check, driven offscreen with every outside
// service faked.
#include "vesk/arayuz/ana_pencere.h"

#include "destek/ana_pencere_destek.h"
#include "destek/arayuz_destek.h"
#include "destek/pencere_goruntusu.h"
#include "destek/test_destek.h"
#include "vesk/arayuz/ayarlar_penceresi.h"
#include "vesk/arayuz/bilesenler.h"
#include "vesk/arayuz/dil.h"
#include "vesk/arayuz/rehber_penceresi.h"
#include "vesk/arayuz/vurgu_dugmesi.h"
#include "vesk/arayuz/yardim_penceresi.h"
#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"
#include "vesk/istatistik.h"
#include "vesk/yol.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

namespace ap = vesk::arayuz::ana_pencere;
namespace ay = vesk::ayarlar;
namespace ayp = vesk::arayuz::ayarlar_penceresi;
using vesk::Json;
using vesk::ceviri::D;
using vesk::guncelleme::YeniSurum;
using vesk::test::AnaPencereOrtami;
using vesk::test::olay_dongusu;
using vesk::test::SahteSorucu;

const QString URUN = QString::fromUtf8(ay::UYGULAMA_ADI);

QStringList ogeler(const QListWidget* liste) { return ap::AnaPencere::_ogeler(*liste); }

// What is at the start-at-sign-in entry's path, or a folder for it that
// cannot be known at all.
enum class Girdi { Yok, Bizim, Yabanci, KlasorYok };

// Puts it there in a config folder of the test's own.
void girdiyi_kur(const vesk::test::AcilisOrtami& acilis, Girdi girdi) {
    acilis.temizle();
    if (girdi == Girdi::Bizim) {
        ASSERT_TRUE(acilis.olustur());
    }
    if (girdi == Girdi::Yabanci) acilis.yabanci_yaz();
}

Girdi girdi_durumu(const vesk::test::AcilisOrtami& acilis) {
    if (!acilis.var()) return Girdi::Yok;
    return acilis.bizim() ? Girdi::Bizim : Girdi::Yabanci;
}

// Without XDG_CONFIG_HOME and HOME no folder for the entry is known.
struct KlasorsuzOrtam {
    vesk::test::OrtamDegiskeni xdg{"XDG_CONFIG_HOME", nullptr};
    vesk::test::OrtamDegiskeni ev{"HOME", nullptr};
};

// A worker whose first job waits for kapi: every job the window queues
// waits behind it.
std::function<vesk::arayuz::isci::Isci*(QObject*)> tutulan_isci(vesk::test::Kapi& kapi) {
    return [&kapi](QObject* ebeveyn) {
        auto* isci = new vesk::arayuz::isci::Isci(ebeveyn);
        isci->calistir([&kapi] { kapi.bekle(); return std::any(); }, [](std::any, std::exception_ptr) {}, true);
        return isci;
    };
}

std::optional<bool> gecici_gorev() {
    const Json t = ay::ayarlari_oku();
    if (!t.contains("gecici_gorev")) return std::nullopt;
    return t["gecici_gorev"].get<bool>();
}

class Menuler : public vesk::test::GunlukluTest {
protected:
    void SetUp() override {
        GunlukluTest::SetUp();
        ::unsetenv("SystemRoot");
        vesk::test::saat_dilimi("UTC0");
    }
    void TearDown() override {
        ::unsetenv("SystemRoot");
        ayp::_denetimi_ayarla({}, {});
        GunlukluTest::TearDown();
    }

    // Every queued job done and every callback delivered, also those of jobs
    // that callbacks queued in turn.
    static void bitir(ap::AnaPencere& p) {
        for (int i = 0; i < 6; ++i) {
            EXPECT_TRUE(p._isci->bekle(5000));
            QCoreApplication::processEvents();
        }
    }

    AnaPencereOrtami ortam;
};

// --- The temporary logon task of a hard session ------------------------------------

TEST_F(Menuler, AHardSessionClaimsOnlyATaskItCreated) {
    const struct {
        const char* ne;
        Girdi once;                  // before the session
        bool yonetici;               // the program runs as the administrator
        Girdi sirasinda;             // during the session
        std::optional<bool> gecici;  // gecici_gorev during the session
        const char* balon;           // the reason a balloon gives; nullptr: none
        bool isaretli;               // the entry's check mark
        Girdi sonra;                 // after the session
    } durumlar[] = {
        {"the user's entry existed", Girdi::Bizim, false, Girdi::Bizim, std::nullopt, nullptr, true, Girdi::Bizim},
        {"created", Girdi::Yok, false, Girdi::Bizim, true, nullptr, true, Girdi::Yok},
        // A file of the same name that is not ours stays as it is.
        {"creation refused", Girdi::Yabanci, false, Girdi::Yabanci, std::nullopt, "baslangic.yabanci", false,
         Girdi::Yabanci},
        // The query could not tell: an entry that may be the user's is
        // neither replaced nor taken over, so nothing deletes it at the end.
        {"query could not tell", Girdi::KlasorYok, false, Girdi::KlasorYok, std::nullopt, "baslangic.klasor_yok",
         false, Girdi::KlasorYok},
        // As the administrator an entry would never start at the user's
        // sign-in: nothing is made and no balloon comes at each opening.
        {"administrator", Girdi::Yok, true, Girdi::Yok, std::nullopt, nullptr, false, Girdi::Yok},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ne);
        vesk::test::veri_dizinini_temizle();
        vesk::test::AcilisOrtami acilis;
        girdiyi_kur(acilis, d.once);
        const QString girdi_yolu = acilis.girdi();
        std::optional<KlasorsuzOrtam> klasorsuz;
        if (d.once == Girdi::KlasorYok) klasorsuz.emplace();
        auto durum = [&] { return klasorsuz ? Girdi::KlasorYok : girdi_durumu(acilis); };

        AnaPencereOrtami o;
        o.yonetici = d.yonetici;
        auto p = o.pencere();
        bitir(*p);
        p->_oturumu_ac(o.oturum(600, {"oyun"}, {}, /*zorlu=*/true));
        bitir(*p);

        EXPECT_EQ(durum(), d.sirasinda);
        EXPECT_EQ(gecici_gorev(), d.gecici);
        EXPECT_FALSE(p->_baslangic_eylemi->isEnabled());
        EXPECT_EQ(p->_baslangic_eylemi->isChecked(), d.isaretli);
        const auto& balonlar = o.tepsi()->balonlar;
        ASSERT_EQ(balonlar.size(), d.balon ? 1u : 0u);
        if (d.balon) {
            EXPECT_EQ(balonlar[0].baslik, URUN);
            EXPECT_EQ(balonlar[0].metin,
                      D("baslangic.olusturulamadi", {{"ayrinti", D(d.balon, {{"yol", girdi_yolu}})}}));
        }

        p->_oturumu_kapat(false);
        bitir(*p);
        EXPECT_EQ(durum(), d.sonra);
        EXPECT_TRUE(p->_baslangic_eylemi->isEnabled());
        if (d.gecici) {
            EXPECT_EQ(gecici_gorev(), false);
        }
        EXPECT_TRUE(o.surecler.arac_cagrilari().empty());
    }
}

TEST_F(Menuler, TheTemporaryTaskIsRemovedOnlyWhenTheProgramMadeIt) {
    const struct {
        const char* ne;
        Json deger;  // gecici_gorev before the start; null: absent
        Girdi once;  // the entry before the start
        Girdi sonra; // and after it
        Json gecici; // gecici_gorev afterwards; null: absent
    } durumlar[] = {
        {"absent", nullptr, Girdi::Bizim, Girdi::Bizim, nullptr},
        {"false", false, Girdi::Bizim, Girdi::Bizim, false},
        {"true, deleted", true, Girdi::Bizim, Girdi::Yok, false},
        {"true, already gone", true, Girdi::Yok, Girdi::Yok, false},
        {"true, not ours: deletion refused", true, Girdi::Yabanci, Girdi::Yabanci, true},
        {"true, the query could not tell", true, Girdi::KlasorYok, Girdi::KlasorYok, true},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ne);
        vesk::test::veri_dizinini_temizle();
        if (!d.deger.is_null()) ay::ayar_yaz("gecici_gorev", d.deger);
        vesk::test::AcilisOrtami acilis;
        girdiyi_kur(acilis, d.once);
        std::optional<KlasorsuzOrtam> klasorsuz;
        if (d.once == Girdi::KlasorYok) klasorsuz.emplace();
        AnaPencereOrtami o;
        auto p = o.pencere();
        bitir(*p);
        klasorsuz.reset();
        EXPECT_EQ(d.once == Girdi::KlasorYok ? Girdi::KlasorYok : girdi_durumu(acilis), d.sonra);
        const Json t = ay::ayarlari_oku();
        EXPECT_EQ(t.contains("gecici_gorev") ? t["gecici_gorev"] : Json(), d.gecici);
        // Nothing is shown for a deletion that failed: it is tried again.
        EXPECT_TRUE(o.tepsi()->balonlar.empty());
        EXPECT_TRUE(o.sorucu.cagrilar.empty());
    }
}

// --- The start-with-system entry ---------------------------------------------------

TEST_F(Menuler, TheEntryWaitsForTheFirstAnswerAlsoWithARestoredSession) {
    vesk::test::Kapi kapi;
    vesk::test::AcilisOrtami acilis;
    ASSERT_TRUE(acilis.olustur());
    ap::Hizmetler h = ortam.hizmetler();
    h.isci_yap = tutulan_isci(kapi);
    auto p = std::make_unique<ap::AnaPencere>(h, ortam.oturum(600));
    // The opening of a normal session does not enable it before the answer.
    EXPECT_FALSE(p->_baslangic_eylemi->isEnabled());
    QCoreApplication::processEvents();
    EXPECT_FALSE(p->_baslangic_eylemi->isEnabled());
    kapi.ac();
    bitir(*p);
    EXPECT_TRUE(p->_baslangic_eylemi->isEnabled());
    EXPECT_TRUE(p->_baslangic_eylemi->isChecked());
}

// The tray's entry makes the desktop's autostart entry and removes it again.
TEST_F(Menuler, TheEntryTicksAndUnticksForReal) {
    vesk::test::AcilisOrtami acilis;
    auto p = ortam.pencere();
    bitir(*p);
    ASSERT_TRUE(p->_baslangic_eylemi->isEnabled());
    ASSERT_FALSE(p->_baslangic_eylemi->isChecked());
    ASSERT_FALSE(acilis.var());

    p->_baslangic_eylemi->trigger();
    bitir(*p);
    EXPECT_TRUE(p->_baslangic_eylemi->isChecked());
    EXPECT_TRUE(p->_baslangic_eylemi->isEnabled());
    ASSERT_TRUE(acilis.bizim());
    EXPECT_TRUE(vesk::test::dosya_oku(acilis.girdi())
                    .contains("\nExec=\"" + QFile::encodeName(vesk::yol::yurutulebilir()) + "\" --arka-plan\n"));

    p->_baslangic_eylemi->trigger();
    bitir(*p);
    EXPECT_FALSE(p->_baslangic_eylemi->isChecked());
    EXPECT_TRUE(p->_baslangic_eylemi->isEnabled());
    EXPECT_FALSE(acilis.var());

    // A later window sees what the first one left: ticked again, then the
    // new window shows the tick.
    p->_baslangic_eylemi->trigger();
    bitir(*p);
    auto ikinci = ortam.pencere();
    bitir(*ikinci);
    EXPECT_TRUE(ikinci->_baslangic_eylemi->isChecked());
    // Success is not announced; no scheduler tool ran.
    EXPECT_TRUE(ortam.sorucu.cagrilar.empty());
    EXPECT_TRUE(ortam.surecler.arac_cagrilari().empty());
}

TEST_F(Menuler, TheEntryStaysDisabledWhileAChangeRuns) {
    vesk::test::Kapi kapi;
    vesk::test::AcilisOrtami acilis;
    auto p = ortam.pencere();
    bitir(*p);
    ASSERT_TRUE(p->_baslangic_eylemi->isEnabled());
    ASSERT_FALSE(p->_baslangic_eylemi->isChecked());

    // The change waits behind a job that waits for the gate.
    p->_isci->calistir([&kapi] { kapi.bekle(); return std::any(); }, [](std::any, std::exception_ptr) {}, true);
    p->_baslangic_eylemi->trigger();
    EXPECT_TRUE(p->_baslangic_eylemi->isChecked());
    EXPECT_FALSE(p->_baslangic_eylemi->isEnabled());
    // A session that opens and ends meanwhile does not give it back early.
    p->_oturumu_ac(ortam.oturum(600));
    EXPECT_FALSE(p->_baslangic_eylemi->isEnabled());
    p->_oturumu_kapat(false);
    EXPECT_FALSE(p->_baslangic_eylemi->isEnabled());
    kapi.ac();
    bitir(*p);
    EXPECT_TRUE(p->_baslangic_eylemi->isEnabled());
    EXPECT_TRUE(p->_baslangic_eylemi->isChecked());
    EXPECT_TRUE(acilis.bizim());
    // Success is not announced.
    EXPECT_TRUE(ortam.sorucu.cagrilar.empty());
}

TEST_F(Menuler, AChangeOfTheUsersOwnClearsTheTemporaryTaskMark) {
    for (const bool acilsin : {true, false}) {
        SCOPED_TRACE(acilsin ? "on" : "off");
        vesk::test::veri_dizinini_temizle();
        vesk::test::AcilisOrtami acilis;
        AnaPencereOrtami o;
        // A deletion that failed earlier left the mark; this one fails too
        // (a file not ours is in the way).
        acilis.yabanci_yaz();
        ay::ayar_yaz("gecici_gorev", true);
        auto p = o.pencere();
        bitir(*p);
        ASSERT_EQ(gecici_gorev(), true);
        // Then the program's own entry is there.
        girdiyi_kur(acilis, Girdi::Bizim);
        p->_baslangic_degistir(acilsin);
        bitir(*p);
        EXPECT_EQ(girdi_durumu(acilis), acilsin ? Girdi::Bizim : Girdi::Yok);
        // The entry is the user's choice now (or gone): no later start may
        // delete it as the program's own.
        EXPECT_EQ(gecici_gorev(), false);
        EXPECT_EQ(p->_baslangic_eylemi->isChecked(), acilsin);
    }
}

// A change that cannot be made is refused with the reason, and the check
// mark goes back: a file of the same name that is not ours, or a run as the
// administrator.
TEST_F(Menuler, AChangeThatCannotBeMadeSaysWhy) {
    for (const bool yonetici : {false, true}) {
        for (const bool acilsin : {true, false}) {
            SCOPED_TRACE(std::string(yonetici ? "administrator, " : "not ours, ") + (acilsin ? "on" : "off"));
            vesk::test::AcilisOrtami acilis;
            if (!yonetici) acilis.yabanci_yaz();
            const QByteArray once = vesk::test::dosya_oku(acilis.girdi());
            AnaPencereOrtami o;
            o.yonetici = yonetici;
            auto p = o.pencere();
            bitir(*p);
            ASSERT_TRUE(p->_baslangic_eylemi->isEnabled());
            p->_baslangic_eylemi->setChecked(!acilsin);
            p->_baslangic_eylemi->trigger();
            ASSERT_EQ(p->_baslangic_eylemi->isChecked(), acilsin);
            bitir(*p);
            const auto uyarilar = o.sorucu.turden("uyari");
            ASSERT_EQ(uyarilar.size(), 1u);
            EXPECT_EQ(uyarilar[0].baslik, URUN);
            EXPECT_EQ(uyarilar[0].ebeveyn, p.get());
            const QString beklenen =
                yonetici ? vesk::otomatik_baslat::yonetici_metni()
                         : D(acilsin ? "baslangic.olusturulamadi" : "baslangic.silinemedi",
                             {{"ayrinti", D("baslangic.yabanci", {{"yol", acilis.girdi()}})}});
            EXPECT_EQ(uyarilar[0].metin, beklenen);
            // The follow-up query shows that no entry of ours is there; as
            // the administrator it cannot tell, and the mark goes back.
            EXPECT_EQ(p->_baslangic_eylemi->isChecked(), yonetici ? !acilsin : false);
            EXPECT_TRUE(p->_baslangic_eylemi->isEnabled());
            EXPECT_EQ(vesk::test::dosya_oku(acilis.girdi()), once);
            EXPECT_EQ(acilis.var(), !yonetici);
            EXPECT_TRUE(o.surecler.arac_cagrilari().empty());
        }
    }
}

// --- Statistics tiles ----------------------------------------------------------------

TEST_F(Menuler, TheTilesShowTheFiguresOfTheHistory) {
    // The fake clock stands on a Tuesday, 22:13 UTC.
    const double simdi = ortam.saat.simdi();
    const struct {
        const char* ne;
        std::vector<std::pair<double, double>> satirlar;  // start, length
        QString bugun, hafta, seri;
    } durumlar[] = {
        {"no history", {}, D("bicim.dk", {{"dk", 0}}), D("bicim.dk", {{"dk", 0}}), D("bicim.gun", {{"sayi", 0}})},
        {"59 minutes", {{simdi - 4000, 3599}}, D("bicim.dk", {{"dk", 59}}), D("bicim.dk", {{"dk", 59}}),
         D("bicim.gun", {{"sayi", 1}})},
        {"three days",
         {{simdi - 5000, 3900}, {simdi - 86400, 600}, {simdi - 2 * 86400, 1200}},
         D("bicim.sa_dk", {{"sa", 1}, {"dk", 5}}),
         D("bicim.sa_dk", {{"sa", 1}, {"dk", 15}}),
         D("bicim.gun", {{"sayi", 3}})},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ne);
        vesk::test::veri_dizinini_temizle();
        for (const auto& [bas, sure] : d.satirlar) vesk::istatistik::kaydet(bas, bas + sure, true, 0);
        auto p = ortam.pencere();
        EXPECT_EQ(p->_bugun->deger->text(), d.bugun);
        EXPECT_EQ(p->_hafta->deger->text(), d.hafta);
        EXPECT_EQ(p->_seri->deger->text(), d.seri);
        EXPECT_TRUE(p->_bugun->toolTip().isEmpty());
    }
}

TEST_F(Menuler, TheTilesFollowTheEndOfASessionAndTheDeletedHistory) {
    auto p = ortam.pencere(ortam.oturum(3900));
    ortam.saat.ilerle(3900);
    p->_tazele();
    ASSERT_FALSE(p->_oturum.has_value());
    EXPECT_EQ(p->_bugun->deger->text(), D("bicim.sa_dk", {{"sa", 1}, {"dk", 5}}));

    // The settings window from the Tools menu deletes the history: the
    // tiles show it at once.
    ortam.sorucu.evet();
    ortam.sorucu.diyalog = [](QDialog& d) {
        auto* ayarlar = qobject_cast<ayp::AyarlarPenceresi*>(&d);
        EXPECT_NE(ayarlar, nullptr);
        if (ayarlar != nullptr) ayarlar->_istatistigi_sifirla();
        return int(QDialog::Rejected);
    };
    p->menuBar()->actions()[1]->menu()->actions()[0]->trigger();
    EXPECT_EQ(p->_bugun->deger->text(), D("bicim.dk", {{"dk", 0}}));
    EXPECT_EQ(p->_seri->deger->text(), D("bicim.gun", {{"sayi", 0}}));
}

// --- Menus and the windows they open ----------------------------------------------

TEST_F(Menuler, EveryEntryOpensItsWindowAlsoDuringASession) {
    enum class Tur { Yok, Normal, Zorlu };
    for (const Tur tur : {Tur::Yok, Tur::Normal, Tur::Zorlu}) {
        SCOPED_TRACE(static_cast<int>(tur));
        AnaPencereOrtami o;
        std::optional<vesk::oturum::Oturum> suren;
        if (tur != Tur::Yok) suren = o.oturum(600, {"oyun"}, {}, tur == Tur::Zorlu);
        auto p = o.pencere(suren);
        std::vector<QString> adlar;
        o.sorucu.diyalog = [&](QDialog& d) {
            EXPECT_EQ(d.parentWidget(), p.get());
            adlar.push_back(QString::fromLatin1(d.metaObject()->className()));
            return int(QDialog::Rejected);
        };
        const QList<QAction*> menuler = p->menuBar()->actions();
        menuler[1]->menu()->actions()[0]->trigger();  // settings
        menuler[2]->menu()->actions()[0]->trigger();  // user guide
        menuler[2]->menu()->actions()[6]->trigger();  // about
        const QList<QAction*> tepsi = o.tepsi()->menu->actions();
        tepsi[2]->trigger();                            // settings…
        tepsi[4]->trigger();                            // about
        p->_rapor->click();                             // weekly report
        const std::vector<QString> beklenen{
            "vesk::arayuz::ayarlar_penceresi::AyarlarPenceresi", "vesk::arayuz::yardim_penceresi::YardimPenceresi",
            "vesk::arayuz::hakkinda_penceresi::HakkindaPenceresi", "vesk::arayuz::ayarlar_penceresi::AyarlarPenceresi",
            "vesk::arayuz::hakkinda_penceresi::HakkindaPenceresi", "vesk::arayuz::rapor_penceresi::RaporPenceresi"};
        EXPECT_EQ(adlar, beklenen);
        // The links and the folder too.
        menuler[2]->menu()->actions()[1]->trigger();
        menuler[2]->menu()->actions()[3]->trigger();
        menuler[2]->menu()->actions()[4]->trigger();
        ASSERT_EQ(o.acici.acilanlar.size(), 3);
        EXPECT_EQ(o.acici.acilanlar[0], QUrl(QString::fromUtf8(ay::SITE_ADRESI) + "/sss"));
        EXPECT_EQ(o.acici.acilanlar[1], QUrl::fromLocalFile(ay::VERI_DIZINI()));
        EXPECT_EQ(o.acici.acilanlar[2], QUrl("mailto:" + QString::fromUtf8(ay::DESTEK_EPOSTA)));
        // The session is untouched.
        EXPECT_EQ(p->_oturum.has_value(), tur != Tur::Yok);
    }
}

TEST_F(Menuler, F1OpensTheHelpAtItsFirstPageFromEitherPage) {
    for (const bool oturumlu : {false, true}) {
        SCOPED_TRACE(oturumlu ? "session page" : "set-up page");
        AnaPencereOrtami o;
        auto p = o.pencere(oturumlu ? std::optional(o.oturum(600)) : std::nullopt);
        int satir = -2;
        o.sorucu.diyalog = [&](QDialog& d) {
            if (auto* yardim = qobject_cast<vesk::arayuz::yardim_penceresi::YardimPenceresi*>(&d))
                satir = yardim->_liste->currentRow();
            return int(QDialog::Rejected);
        };
        p->show();
        p->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(p.get()));
        QTest::keyClick(p.get(), Qt::Key_F1);
        EXPECT_EQ(o.sorucu.turden("diyalog").size(), 1u);
        EXPECT_EQ(satir, 0);
        p->hide();
    }
}

TEST_F(Menuler, EveryOpeningBuildsANewSettingsWindow) {
    ay::ayar_yaz("bildirim_acik", false);
    auto p = ortam.pencere();
    std::vector<bool> gorulen;
    ortam.sorucu.diyalog = [&](QDialog& d) {
        auto* ayarlar = qobject_cast<ayp::AyarlarPenceresi*>(&d);
        if (ayarlar == nullptr) return int(QDialog::Rejected);
        gorulen.push_back(ayarlar->_bildirim->isChecked());
        // Changed, then cancelled.
        ayarlar->_bildirim->setChecked(true);
        return int(QDialog::Rejected);
    };
    p->_ayarlari_ac();
    p->_ayarlari_ac();
    EXPECT_EQ(gorulen, (std::vector<bool>{false, false}));
}

// --- Language ------------------------------------------------------------------------

class Dil : public Menuler {
protected:
    void TearDown() override {
        vesk::arayuz::dil::uygula(vesk::test::uygulama(), "en");
        vesk::ceviri::test_icin_dizin({});
        Menuler::TearDown();
    }
};

TEST_F(Dil, OnlyLanguagesWithAFileAreOfferedInTheirFixedOrder) {
    QTemporaryDir dizin;
    ASSERT_TRUE(dizin.isValid());
    for (const char* ad : {"en.json", "xx.json", "tr.json", "TR.json.bak"}) {
        vesk::test::dosya_yaz(dizin.path() + "/" + ad, "{}");
    }
    vesk::ceviri::test_icin_dizin(dizin.path());
    EXPECT_EQ(ap::ceviri_olan_diller(), (QStringList{"tr", "en"}));
    auto p = ortam.pencere();
    ASSERT_EQ(p->_dil->count(), 2);
    EXPECT_EQ(p->_dil->itemData(0).toString(), "tr");
    EXPECT_EQ(p->_dil->itemData(1).toString(), "en");
    EXPECT_EQ(p->_dil->currentData().toString(), "en");

    vesk::ceviri::test_icin_dizin(dizin.path() + "/none");
    EXPECT_TRUE(ap::ceviri_olan_diller().isEmpty());
    vesk::ceviri::test_icin_dizin({});
    EXPECT_EQ(ap::ceviri_olan_diller(), vesk::ceviri::KODLAR());
}

TEST_F(Dil, AChangeStoresItSavesTheListsAndReplacesTheWindowOnce) {
    std::unique_ptr<ap::AnaPencere> yeni;
    int cagri = 0;
    QPointer<ap::AnaPencere> eski = ortam.pencere(std::nullopt, [&] {
                                            ++cagri;
                                            yeni = ortam.pencere();
                                            yeni->show();
                                        }).release();
    eski->show();
    vesk::test::SahteTepsi* eski_tepsi = ortam.tepsi();
    // An entry added since the last start is carried over.
    eski->_program_ekle({"oyun"});
    ASSERT_FALSE(ay::ayarlari_oku().contains("programlar"));

    // The entry already current changes nothing.
    eski->_dil->setCurrentIndex(eski->_dil->currentIndex());
    EXPECT_EQ(cagri, 0);
    EXPECT_FALSE(ay::ayarlari_oku().contains("dil"));

    eski->_dil->setCurrentIndex(eski->_dil->findData("tr"));
    EXPECT_EQ(cagri, 1);
    EXPECT_EQ(ay::ayarlari_oku()["dil"], "tr");
    EXPECT_EQ(ay::ayarlari_oku()["programlar"], Json::array({"oyun"}));
    EXPECT_EQ(vesk::ceviri::aktif_dil(), "tr");
    // The old window is done: hidden, no more ticks, its tray icon gone,
    // and deleted once control is back in the event loop.
    ASSERT_TRUE(eski);
    EXPECT_FALSE(eski->isVisible());
    EXPECT_FALSE(eski->_zamanlayici->isActive());
    EXPECT_FALSE(eski_tepsi->gorunur);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(eski);

    ASSERT_NE(yeni, nullptr);
    EXPECT_TRUE(ortam.tepsi()->gorunur);
    EXPECT_EQ(yeni->_dil->currentData().toString(), "tr");
    EXPECT_EQ(yeni->_baslat->text(), D("kurulum.baslat"));
    EXPECT_EQ(ogeler(yeni->_programlar), QStringList{"oyun"});
}

TEST_F(Dil, SettingsThatCannotBeWrittenKeepTheLanguageAndTheWindow) {
    int cagri = 0;
    auto p = ortam.pencere(std::nullopt, [&] { ++cagri; });
    p->show();
    // The data folder cannot be made: a file stands where it should be.
    vesk::test::veri_dizinini_temizle();
    vesk::test::dosya_yaz(ay::VERI_DIZINI(), "engel");
    p->_dil->setCurrentIndex(p->_dil->findData("tr"));
    EXPECT_EQ(cagri, 0);
    EXPECT_EQ(vesk::ceviri::aktif_dil(), "en");
    EXPECT_EQ(p->_dil->currentData().toString(), "en");
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(p->_zamanlayici->isActive());
    QFile::remove(ay::VERI_DIZINI());
}

TEST_F(Dil, WithoutARebuildTheWindowKeepsItsTexts) {
    auto p = ortam.pencere();
    const QString baslat = p->_baslat->text();
    p->show();
    p->_dil->setCurrentIndex(p->_dil->findData("de"));
    EXPECT_EQ(ay::ayarlari_oku()["dil"], "de");
    EXPECT_EQ(vesk::ceviri::aktif_dil(), "de");
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(p->_zamanlayici->isActive());
    EXPECT_EQ(p->_baslat->text(), baslat);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p->isVisible());
}

TEST_F(Dil, ScreenshotOfTheWindowBuiltInTheNewLanguage) {
    const double simdi = ortam.saat.simdi();
    vesk::istatistik::kaydet(simdi - 5000, simdi - 5000 + 3900, true, 4);
    vesk::istatistik::kaydet(simdi - 86400, simdi - 86400 + 1500, true, 0);
    vesk::test::iki_temada_kaydet("ana_pencere_dil_degisti_tr", [&]() -> std::unique_ptr<QWidget> {
        vesk::arayuz::dil::uygula(vesk::test::uygulama(), "en");
        std::unique_ptr<ap::AnaPencere> yeni;
        auto* eski = ortam.pencere(std::nullopt, [&] { yeni = ortam.pencere(); }).release();
        eski->_program_ekle({"oyun", "sohbet"});
        eski->_dil->setCurrentIndex(eski->_dil->findData("tr"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(yeni->menuBar()->actions()[0]->text(), D("menu.dosya"));
        return yeni;
    });
}

// --- First-run guide ------------------------------------------------------------------

// The guide's chips the test picks, by category, in the order given.
std::function<int(QDialog&)> rehberde_sec(QStringList kategoriler, int sonuc) {
    return [kategoriler, sonuc](QDialog& d) {
        auto* rehber = qobject_cast<vesk::arayuz::rehber_penceresi::RehberPenceresi*>(&d);
        EXPECT_NE(rehber, nullptr);
        if (rehber == nullptr) return int(QDialog::Rejected);
        for (const QString& k : kategoriler)
            for (auto& [kategori, dugme] : rehber->_cipler)
                if (kategori == k) dugme->setChecked(true);
        return sonuc;
    };
}

TEST_F(Menuler, TheGuideIsOfferedOnceAndCancellingAddsNothing) {
    auto p = ortam.pencere();
    ortam.sorucu.diyalog = rehberde_sec({"video"}, QDialog::Rejected);
    p->rehberi_goster_gerekirse();
    EXPECT_TRUE(ortam.sorucu.cagrilar.empty());  // not at once
    ASSERT_TRUE(olay_dongusu([&] { return !ortam.sorucu.turden("diyalog").empty(); }));
    EXPECT_EQ(ortam.sorucu.turden("diyalog")[0].baslik, D("rehber.pencere"));
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(ay::ayarlari_oku()["rehber_goruldu"], true);
    EXPECT_EQ(p->_programlar->count() + p->_siteler->count(), 0);
    EXPECT_FALSE(ay::ayarlari_oku().contains("programlar"));

    // The next start offers none: a timer started later than the guide's
    // would have been fires first.
    auto ikinci = ortam.pencere();
    bool bitti = false;
    ikinci->rehberi_goster_gerekirse();
    QTimer::singleShot(450, [&] { bitti = true; });
    ASSERT_TRUE(olay_dongusu([&] { return bitti; }));
    EXPECT_EQ(ortam.sorucu.turden("diyalog").size(), 1u);
    p->hide();
}

TEST_F(Menuler, AnAcceptedGuideAddsItsListsInTheirFixedOrderAndStoresThem) {
    const auto& listeler = ay::HAZIR_LISTELER();
    ASSERT_GE(listeler.size(), 3u);
    // What the two lists add, in the lists' order, on a window of its own.
    auto olcu = ortam.pencere();
    olcu->_hazir_ekle(listeler[0].kategori);
    olcu->_hazir_ekle(listeler[2].kategori);
    const QStringList programlar = ogeler(olcu->_programlar);
    const QStringList siteler = ogeler(olcu->_siteler);
    olcu.reset();
    vesk::test::veri_dizinini_temizle();

    auto p = ortam.pencere();
    ortam.sorucu.diyalog = rehberde_sec({listeler[2].kategori, listeler[0].kategori}, QDialog::Accepted);
    p->_rehberi_ac();
    EXPECT_EQ(ogeler(p->_programlar), programlar);
    EXPECT_EQ(ogeler(p->_siteler), siteler);
    const Json t = ay::ayarlari_oku();
    EXPECT_EQ(t["rehber_goruldu"], true);
    EXPECT_EQ(t["siteler"].size(), static_cast<std::size_t>(siteler.size()));

    // Accepted with none chosen: the lists are stored as they are.
    vesk::test::veri_dizinini_temizle();
    auto bos = ortam.pencere();
    bos->_program_ekle({"oyun"});
    ortam.sorucu.diyalog = rehberde_sec({}, QDialog::Accepted);
    bos->_rehberi_ac();
    EXPECT_EQ(ay::ayarlari_oku()["programlar"], Json::array({"oyun"}));
}

TEST_F(Menuler, TheGuideOpensNothingDuringASessionAndItsListsSurviveOneStartingMeanwhile) {
    auto p = ortam.pencere(ortam.oturum(600));
    ortam.tepsi()->menu->actions()[3]->trigger();
    EXPECT_TRUE(ortam.sorucu.cagrilar.empty());
    EXPECT_FALSE(ay::ayarlari_oku().contains("rehber_goruldu"));

    // A session (as a schedule would) starts while the guide is open.
    p->_oturumu_kapat(false);
    const QString kategori = ay::HAZIR_LISTELER()[0].kategori;
    auto sec = rehberde_sec({kategori}, QDialog::Accepted);
    ortam.sorucu.diyalog = [&](QDialog& d) {
        p->_oturumu_ac(ortam.oturum(600));
        return sec(d);
    };
    p->_rehberi_ac();
    EXPECT_TRUE(p->_oturum.has_value());
    EXPECT_GT(p->_programlar->count() + p->_siteler->count(), 0);
    EXPECT_EQ(ay::ayarlari_oku()["rehber_goruldu"], true);
}

// --- Automatic update check ------------------------------------------------------------

class Guncelleme : public Menuler {
protected:
    // A check that counts its calls and answers as told.
    void denetim(const QString& adres, std::function<std::optional<YeniSurum>()> cevap) {
        ayp::_denetimi_ayarla(adres, [this, cevap](const QString&) {
            ++cagri;
            return cevap();
        });
    }
    static constexpr char ADRES[] = "https://guncelleme.example.org/surum.json";
    std::atomic<int> cagri{0};
};

TEST_F(Guncelleme, TheCheckRunsOnlyWithAnAddressThePreferenceAndWhenDue) {
    const double simdi = ortam.saat.simdi();
    const struct {
        const char* ne;
        const char* adres;
        Json acik;  // guncelleme_acik; null: absent
        Json son;   // guncelleme_son; null: absent
        int cagri;
    } durumlar[] = {
        {"no address", "", true, nullptr, 0},
        {"preference absent", ADRES, nullptr, nullptr, 0},
        {"preference off", ADRES, false, nullptr, 0},
        {"never checked", ADRES, true, nullptr, 1},
        {"a second short of a day", ADRES, true, simdi - 86399, 0},
        {"a day ago", ADRES, true, simdi - 86400, 1},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ne);
        vesk::test::veri_dizinini_temizle();
        vesk::test::gunlugu_ac();
        if (!d.acik.is_null()) ay::ayar_yaz("guncelleme_acik", d.acik);
        if (!d.son.is_null()) ay::ayar_yaz("guncelleme_son", d.son);
        cagri = 0;
        denetim(QString::fromLatin1(d.adres), [] { return std::nullopt; });
        auto p = ortam.pencere();
        p->guncellemeyi_denetle();
        bitir(*p);
        EXPECT_EQ(cagri.load(), d.cagri);
        EXPECT_TRUE(ortam.tepsi()->balonlar.empty());
        EXPECT_FALSE(vesk::test::gunluk_metni().contains("Guncelleme"));
    }
}

TEST_F(Guncelleme, AFailedCheckIsLoggedOnceAndShowsNothing) {
    ay::ayar_yaz("guncelleme_acik", true);
    denetim(ADRES, []() -> std::optional<YeniSurum> {
        throw vesk::guncelleme::GuncellemeHatasi("connection refused\nforged line");
    });
    auto p = ortam.pencere();
    p->guncellemeyi_denetle();
    bitir(*p);
    const QString gunluk = vesk::test::gunluk_metni();
    EXPECT_EQ(gunluk.count("Guncelleme kontrolu basarisiz"), 1);
    EXPECT_TRUE(gunluk.contains("WARNING"));
    EXPECT_TRUE(gunluk.contains("vesk.arayuz.ana_pencere"));
    EXPECT_TRUE(gunluk.contains("connection refused\\nforged line"));
    EXPECT_FALSE(gunluk.contains("Yakalanmayan"));
    EXPECT_TRUE(ortam.tepsi()->balonlar.empty());
    EXPECT_FALSE(p->_yeni_surum.has_value());
}

TEST_F(Guncelleme, ANewerVersionIsAnnouncedAndOnlyItsBalloonOpensTheDownload) {
    ay::ayar_yaz("guncelleme_acik", true);
    const YeniSurum yeni{"9.0.0", "https://example.org/indir"};
    denetim(ADRES, [yeni] { return yeni; });
    auto p = ortam.pencere();
    p->guncellemeyi_denetle();
    bitir(*p);
    ASSERT_EQ(ortam.tepsi()->balonlar.size(), 1u);
    EXPECT_EQ(ortam.tepsi()->balonlar[0].baslik, D("guncelleme.baslik"));
    EXPECT_EQ(ortam.tepsi()->balonlar[0].metin, D("guncelleme.var", {{"surum", "9.0.0"}}));
    EXPECT_FALSE(vesk::test::gunluk_metni().contains("Guncelleme"));

    // A click on it opens the link and leaves the window as it is; the next
    // click shows the window.
    ortam.tepsi()->balona_tikla();
    EXPECT_EQ(ortam.acici.acilanlar, (QList<QUrl>{QUrl("https://example.org/indir")}));
    EXPECT_FALSE(p->isVisible());
    ortam.tepsi()->balona_tikla();
    EXPECT_EQ(ortam.acici.acilanlar.size(), 1);
    EXPECT_TRUE(p->isVisible());
    p->hide();

    // Announced again, then another balloon takes its place: a click is
    // for that one, and opens nothing.
    p->guncellemeyi_denetle();
    bitir(*p);
    ASSERT_TRUE(p->_yeni_surum.has_value());
    p->_oturumu_ac(ortam.oturum(600));
    p->show();
    p->close();  // the keep-running balloon
    ASSERT_EQ(ortam.tepsi()->balonlar.back().metin, D("tepsi.arka_planda", {{"ad", URUN}}));
    ortam.tepsi()->balona_tikla();
    EXPECT_EQ(ortam.acici.acilanlar.size(), 1);
    EXPECT_TRUE(p->isVisible());
    p->hide();
}

TEST_F(Guncelleme, TheRunningVersionOrAnOlderOneSaysNothing) {
    ay::ayar_yaz("guncelleme_acik", true);
    denetim(ADRES, [] { return std::nullopt; });
    auto p = ortam.pencere();
    p->guncellemeyi_denetle();
    bitir(*p);
    EXPECT_EQ(cagri.load(), 1);
    EXPECT_TRUE(ortam.tepsi()->balonlar.empty());
    EXPECT_FALSE(vesk::test::gunluk_metni().contains("Guncelleme"));
    ortam.tepsi()->balona_tikla();
    EXPECT_TRUE(ortam.acici.acilanlar.isEmpty());
    p->hide();
}

// --- Layout ----------------------------------------------------------------------------

TEST_F(Menuler, TheSessionPageButtonsKeepTheirHeightAcrossThemeChanges) {
    vesk::test::tema_ve_stili_kur();
    auto p = ortam.pencere(ortam.oturum(600));
    p->show();
    QCoreApplication::processEvents();
    // At the first showing, under the sheet in place when they were built.
    for (QPushButton* b : {p->_mola, p->_bitir}) {
        EXPECT_EQ(b->minimumHeight(), 38);
        EXPECT_GE(b->height(), 38);
    }
    for (const auto sema : {vesk::platform::RenkSemasi::Dark, vesk::platform::RenkSemasi::Light}) {
        vesk::test::semaya_gec(sema);
        QCoreApplication::processEvents();
        for (QPushButton* b : {p->_mola, p->_bitir}) {
            EXPECT_EQ(b->minimumHeight(), 38);
            EXPECT_GE(b->height(), 38);
        }
    }
    p->hide();
}

}  // namespace
