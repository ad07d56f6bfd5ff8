// The set-up page of the main window, driven offscreen with every outside
// service faked: the state it restores from the settings, the duration
// card, the program and site lists with their refusals and counts, the
// accessible names, and how it looks in every language and both themes.
#include "vesk/arayuz/ana_pencere.h"

#include "destek/ana_pencere_destek.h"
#include "destek/arayuz_destek.h"
#include "vesk/arayuz/bilesenler.h"
#include "vesk/arayuz/dil.h"
#include "vesk/arayuz/sarvimonte_tema.h"
#include "vesk/arayuz/stil.h"
#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"
#include "vesk/profiller.h"
#include "vesk/yol.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

namespace ap = vesk::arayuz::ana_pencere;
namespace ay = vesk::ayarlar;
using vesk::Json;
using vesk::ceviri::D;
using vesk::test::AnaPencereOrtami;

// The product name as a QString. Every warning the fake asker records is expected to carry it as
// its title, in the program tests and in the site tests.
const QString URUN = QString::fromUtf8(ay::UYGULAMA_ADI);

QString u(const char16_t* metin) { return QString::fromUtf16(metin); }

// Reads a list's entries through the window's own static reader. Every test therefore compares
// exactly the texts the page works with, including what the quit test later finds stored.
QStringList ogeler(const QListWidget* liste) { return ap::AnaPencere::_ogeler(*liste); }

// Any member of the protected set of the system the tests run on.
QString korunan_bir_ad() { return *ay::KORUNAN_SURECLER().cbegin(); }

// Each test runs against a data folder of its own. ortam builds windows with every outside service
// faked, and its sorucu records the dialogs they open.
class Kurulum : public vesk::test::VeriDiziniTesti {
protected:
    // Writes the settings file as the program would.
    static void ayarlar(const Json& nesne) { ay::json_yaz(ay::AYARLAR_DOSYASI(), nesne); }

    // The page's widget being shown on it (the window itself is never
    // shown here, so isVisible cannot tell).
    static bool gorunur(const QWidget* w) { return !w->isHidden(); }

    // Shared by every window a test builds. Set yonetici before calling pencere(), because the
    // administrator test changes it between two windows.
    AnaPencereOrtami ortam;
};

// --- Restored from the settings ----------------------------------------------------

TEST_F(Kurulum, TheDurationCardIsRestoredFromTheSettings) {
    // Each case lists the raw settings and the state the card must show. The cases pin the rules
    // down. A stored length matching a ready-made toggle (25, 50, 120) checks that toggle. Any
    // other length checks the custom toggle (id 0) and is clamped into its spin box: 1000 and
    // 1e300 become 720, 0 becomes 1. Cycles are clamped to 1..8 and fractions are cut: 3.7 gives 3
    // and 25.9 gives 25. Texts, null and arrays fall back to 50 minutes and 4 cycles.
    const struct {
        const char* ne;
        Json ayarlar;
        int secili;       // the checked id
        int ozel_dk;      // the custom spin box's value
        int dongu;        // the cycles spin box's value
    } durumlar[] = {
        {"no settings", Json::object(), 50, 50, 4},
        {"a ready-made length", {{"sure_dk", 120}, {"pomodoro", false}}, 120, 120, 4},
        {"a length of no toggle", {{"sure_dk", 90}}, 0, 90, 4},
        {"too long", {{"sure_dk", 1000}}, 0, 720, 4},
        {"zero", {{"sure_dk", 0}}, 0, 1, 4},
        {"Pomodoro with 25", {{"sure_dk", 25}, {"pomodoro", true}}, ap::POMODORO, 25, 4},
        {"too many cycles", {{"pomodoro_dongu", 12}}, 50, 50, 8},
        {"no cycles", {{"pomodoro_dongu", 0}}, 50, 50, 1},
        {"a fraction of cycles", {{"pomodoro_dongu", 3.7}}, 50, 50, 3},
        {"a fraction of a ready-made length", {{"sure_dk", 25.9}}, 25, 25, 4},
        {"letters", {{"sure_dk", "abc"}, {"pomodoro_dongu", "abc"}}, 50, 50, 4},
        {"null and a list", {{"sure_dk", nullptr}, {"pomodoro_dongu", Json::array({3})}}, 50, 50, 4},
        {"the Pomodoro id is no length", {{"sure_dk", ap::POMODORO}}, 0, 1, 4},
        {"huge", {{"sure_dk", 1e300}, {"pomodoro_dongu", -1e300}}, 0, 720, 1},
        {"beyond the whole numbers", {{"sure_dk", 18446744073709551615ULL}}, 0, 720, 4},
    };
    // The cases share one fixture, so the data folder is emptied before each case. Otherwise a
    // case's settings file would leak into the next case.
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ne);
        vesk::test::veri_dizinini_temizle();
        // An empty object writes no file at all, so "no settings" means a missing file rather than
        // an empty one.
        if (!d.ayarlar.empty()) ayarlar(d.ayarlar);
        auto p = ortam.pencere();
        // The checked id is the toggle's minutes, or 0 for custom, or ap::POMODORO. The group
        // always holds these five buttons, whatever was stored.
        EXPECT_EQ(p->_sure_grubu->checkedId(), d.secili);
        EXPECT_EQ(p->_sure_grubu->buttons().size(), 5);
        EXPECT_EQ(p->_ozel_dk->value(), d.ozel_dk);
        EXPECT_EQ(p->_pomodoro_dongu->value(), d.dongu);
        // Only the checked toggle's extra controls are on show: the custom spin box for id 0, and
        // the cycles box with its total line for Pomodoro.
        EXPECT_EQ(gorunur(p->_ozel_dk), d.secili == 0);
        EXPECT_EQ(gorunur(p->_pomodoro_dongu), d.secili == ap::POMODORO);
        EXPECT_EQ(gorunur(p->_pomodoro_aciklama), d.secili == ap::POMODORO);
        // Neither box comes back checked from any of these cases, because none of them stores
        // zorlu or izin_modu.
        EXPECT_FALSE(p->_zorlu->isChecked());
        EXPECT_FALSE(p->_izin_modu->isChecked());
    }
}

// On a first run both lists are empty and allow-list mode is off. There is then nothing to block,
// so the start button stays disabled, along with both remove buttons.
TEST_F(Kurulum, WithoutSettingsTheListsAreEmptyAndNothingCanStart) {
    auto p = ortam.pencere();
    EXPECT_EQ(p->_programlar->count(), 0);
    EXPECT_EQ(p->_siteler->count(), 0);
    // Both tab titles carry their list's count, which is 0 here.
    EXPECT_EQ(p->_sekmeler->tabText(0), D("kurulum.sekme_program", {{"sayi", 0}}));
    EXPECT_EQ(p->_sekmeler->tabText(1), D("kurulum.sekme_site", {{"sayi", 0}}));
    EXPECT_FALSE(p->_baslat->isEnabled());
    EXPECT_FALSE(p->_program_kaldir->isEnabled());
    EXPECT_FALSE(p->_site_kaldir->isEnabled());
    // The profile box's only entry is its "none" entry, so there is no profile for the delete
    // button to act on.
    EXPECT_EQ(p->_profil->count(), 1);
    EXPECT_EQ(p->_profil->currentText(), D("profil.yok"));
    EXPECT_FALSE(p->_profil_sil->isEnabled());
    EXPECT_EQ(p->_zamanlama_dugmesi->text(), D("kurulum.zamanlama", {{"sayi", 0}}));
}

// Every stored choice is set, along with lists full of entries the page must clean while loading.
// The settings file's bytes are then read, so that any write during construction would show.
TEST_F(Kurulum, BuildingThePageRunsNoHandlerAndWritesNothing) {
    vesk::profiller::kaydet("Work", {"steam"}, {"reddit.com"});
    vesk::profiller::kaydet("Evening", {}, {"youtube.com"});
    ay::ayar_yaz("sure_dk", 90);
    ay::ayar_yaz("pomodoro", true);
    ay::ayar_yaz("pomodoro_dongu", 3);
    ay::ayar_yaz("zorlu", true);
    ay::ayar_yaz("izin_modu", true);
    ay::ayar_yaz("profil", "Evening");
    ay::ayar_yaz("dil", "en");
    // Entries the page cleans up for itself, without storing the result.
    ay::ayar_yaz("programlar", Json::array({"Steam", "steam", "/usr/bin/discord", korunan_bir_ad().toStdString()}));
    // The scheme and path are stripped and the name lowercased. The duplicate is dropped, as are
    // the dotted address, the dotless "localhost" and the number 7. Only "reddit.com" is left.
    ay::ayar_yaz("siteler", Json::array({"HTTPS://Reddit.com/r", "reddit.com", "192.0.2.1", "localhost", 7}));
    const QByteArray once = vesk::test::dosya_oku(ay::AYARLAR_DOSYASI());

    // Events are processed before and after waiting on _isci. Anything queued by construction has
    // then run before the file is compared.
    auto p = ortam.pencere();
    QCoreApplication::processEvents();
    EXPECT_TRUE(p->_isci->bekle(5000));
    QCoreApplication::processEvents();

    // The file is byte for byte the same, so neither the cleaned lists nor the restored choices
    // were written back while the page was being built.
    EXPECT_EQ(vesk::test::dosya_oku(ay::AYARLAR_DOSYASI()), once);
    // Pomodoro wins over the stored 90 minutes. The custom spin box still keeps 90 for when the
    // custom toggle is picked.
    EXPECT_EQ(p->_sure_grubu->checkedId(), ap::POMODORO);
    EXPECT_EQ(p->_ozel_dk->value(), 90);
    EXPECT_EQ(p->_pomodoro_dongu->value(), 3);
    EXPECT_TRUE(p->_zorlu->isChecked());
    EXPECT_TRUE(p->_izin_modu->isChecked());
    EXPECT_EQ(p->_profil->currentText(), "Evening");
    // Three entries: the "none" entry plus the two saved profiles.
    EXPECT_EQ(p->_profil->count(), 3);
    EXPECT_TRUE(p->_profil_sil->isEnabled());
    EXPECT_EQ(ogeler(p->_programlar), (QStringList{"steam", "discord"}));
    EXPECT_EQ(ogeler(p->_siteler), (QStringList{"reddit.com"}));
    // With izin_modu on, the site tab takes its allow-list title, counting the single site that
    // survived cleaning.
    EXPECT_EQ(p->_sekmeler->tabText(1), D("kurulum.sekme_izin", {{"sayi", 1}}));
    EXPECT_TRUE(p->_baslat->isEnabled());
    EXPECT_EQ(p->_dil->currentData().toString(), vesk::ceviri::aktif_dil());
}

// A string, an object and a text where a boolean belongs.
TEST_F(Kurulum, ListsThatAreNotListsOfTextsReadAsEmpty) {
    ayarlar({{"programlar", "steam"}, {"siteler", {{"a", "b"}}}, {"izin_modu", "yes"}});
    auto p = ortam.pencere();
    EXPECT_EQ(p->_programlar->count(), 0);
    EXPECT_EQ(p->_siteler->count(), 0);
    // A stored truth value follows the files' own rule: a non-empty text is true.
    EXPECT_TRUE(p->_izin_modu->isChecked());
}

// The language box lists exactly the codes ceviri_olan_diller finds. Each entry carries its code
// as data and dil_adi's name as text.
TEST_F(Kurulum, TheLanguagesOfferedAreThoseWithAFileAndTheActiveOneIsShown) {
    auto p = ortam.pencere();
    const QStringList kodlar = ap::ceviri_olan_diller();
    // Equal to the full code list, so a missing language file would fail here.
    EXPECT_EQ(kodlar, vesk::ceviri::KODLAR());  // the build ships every file
    ASSERT_EQ(p->_dil->count(), kodlar.size());
    for (int i = 0; i < kodlar.size(); ++i) {
        EXPECT_EQ(p->_dil->itemData(i).toString(), kodlar[i]);
        EXPECT_EQ(p->_dil->itemText(i), vesk::ceviri::dil_adi(kodlar[i]));
    }
    EXPECT_EQ(p->_dil->currentData().toString(), vesk::ceviri::aktif_dil());
}

// The warning is shown only to a user without administrator rights, and it uses the BrightText
// role in both cases.
TEST_F(Kurulum, TheAdministratorWarningShowsOnlyWithoutTheRights) {
    for (const bool yonetici : {false, true}) {
        ortam.yonetici = yonetici;
        auto p = ortam.pencere();
        EXPECT_EQ(gorunur(p->_yonetici_uyarisi), !yonetici);
        EXPECT_EQ(p->_yonetici_uyarisi->foregroundRole(), QPalette::BrightText);
    }
}

// --- Duration ------------------------------------------------------------------------

TEST_F(Kurulum, TheCheckedToggleDecidesWhatIsShownAndTheMinutes) {
    // The custom spin box is set to 37 and the cycles to 4, so each toggle's minutes can be told
    // apart. Pomodoro's 115 is the total for 4 cycles.
    auto p = ortam.pencere();
    p->_ozel_dk->setValue(37);
    p->_pomodoro_dongu->setValue(4);
    const struct {
        int kimlik;
        bool ozel;
        bool pomodoro;
        int dk;
    } durumlar[] = {
        {25, false, false, 25}, {50, false, false, 50},    {120, false, false, 120},
        {0, true, false, 37},   {ap::POMODORO, false, true, 115},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.kimlik);
        // click() rather than setChecked(), so the change reaches the page through the button
        // group's signals, as it would from the user.
        p->_sure_grubu->button(d.kimlik)->click();
        EXPECT_EQ(p->_sure_grubu->checkedId(), d.kimlik);
        EXPECT_EQ(gorunur(p->_ozel_dk), d.ozel);
        EXPECT_EQ(gorunur(p->_pomodoro_dongu), d.pomodoro);
        EXPECT_EQ(gorunur(p->_pomodoro_aciklama), d.pomodoro);
        // _secili_sure_dk reports the checked toggle's minutes. For custom it reports the spin
        // box's value, and for Pomodoro the cycle total.
        EXPECT_EQ(p->_secili_sure_dk(), d.dk);
        // Kept in step even while hidden.
        EXPECT_EQ(p->_pomodoro_aciklama->text(),
                  D("kurulum.pomodoro_aciklama", {{"toplam", vesk::arayuz::bilesenler::sure_ozeti(d.dk * 60.0)}}));
    }
    // Clicking the checked toggle leaves it checked.
    p->_sure_grubu->button(ap::POMODORO)->click();
    // An exclusive group never unchecks its checked button on a second click.
    EXPECT_EQ(p->_sure_grubu->checkedId(), ap::POMODORO);
}

// The totals fit 25 per cycle plus 5 between cycles. 1 gives 25, 4 gives 4*25+3*5 = 115, and 8
// gives 8*25+7*5 = 235.
TEST_F(Kurulum, PomodoroCyclesGiveTheirTotalAtOnce) {
    auto p = ortam.pencere();
    p->_pomodoro->click();
    const struct {
        int dongu;
        int dk;
    } durumlar[] = {{1, 25}, {4, 115}, {8, 235}};
    for (const auto& d : durumlar) {
        // Setting the value alone must update both the minutes and the total line, with no other
        // event in between.
        p->_pomodoro_dongu->setValue(d.dongu);
        EXPECT_EQ(p->_secili_sure_dk(), d.dk) << d.dongu;
        EXPECT_EQ(p->_pomodoro_aciklama->text(),
                  D("kurulum.pomodoro_aciklama", {{"toplam", vesk::arayuz::bilesenler::sure_ozeti(d.dk * 60.0)}}));
    }
    // sure_ozeti is handed seconds here, dk*60, so the 8-cycle line must contain the summary of
    // 14100 seconds.
    EXPECT_TRUE(p->_pomodoro_aciklama->text().contains(vesk::arayuz::bilesenler::sure_ozeti(235 * 60.0)));
}

// Exercises the fallback for a group with no checked button.
TEST_F(Kurulum, WithNoToggleCheckedTheCustomMinutesCount) {
    auto p = ortam.pencere();
    p->_ozel_dk->setValue(12);
    // An exclusive group refuses to uncheck its checked button, so exclusivity is turned off
    // first.
    p->_sure_grubu->setExclusive(false);
    p->_sure_grubu->checkedButton()->setChecked(false);
    // -1 is QButtonGroup's id when no button is checked.
    ASSERT_EQ(p->_sure_grubu->checkedId(), -1);
    EXPECT_EQ(p->_secili_sure_dk(), 12);
}

// --- Programs -------------------------------------------------------------------------

TEST_F(Kurulum, ChosenFilesAddTheirLowerCaseNamesOnceAndProtectedOnesAreRefused) {
    // "discord" is already stored, so the chooser's /usr/bin/discord below must be ignored as a
    // duplicate.
    ay::ayar_yaz("programlar", Json::array({"discord"}));
    auto p = ortam.pencere();
    const QString korunan = korunan_bir_ad();
    // Queues the answer for the next file dialog. With none queued, as in the cancelled test, the
    // chooser yields nothing.
    ortam.sorucu.dosyalar.push_back([&] {
        // Expected results: "Steam" becomes steam, and the protected name in capitals is refused
        // with one warning. The other steam and discord are duplicates. "Telegram-Desktop" becomes
        // telegram-desktop, and the Windows path splits on backslashes to give epic.exe, extension
        // kept.
        return QStringList{"/opt/Steam/Steam",        "/usr/lib/" + korunan.toUpper(), "/home/a/Games/steam",
                           "/usr/bin/Telegram-Desktop", "/usr/bin/discord",           "C:\\Games\\Epic.EXE"};
    });
    // Opens the chooser and adds whatever the queued answer returns.
    p->_exe_sec();

    // turden keeps only the recorded calls of one kind, here the file dialog.
    const auto dosya = ortam.sorucu.turden("dosya");
    ASSERT_EQ(dosya.size(), 1u);
    EXPECT_EQ(dosya[0].baslik, D("kurulum.exe_sec"));
    // The dialog is parented to the window.
    EXPECT_EQ(dosya[0].ebeveyn, p.get());
#ifdef Q_OS_WIN
    // On Windows the filter is the .exe one.
    EXPECT_EQ(dosya[0].metin, D("kurulum.exe_filtre"));
#else
    // Programs here carry no ".exe": the filter must not hide them.
    EXPECT_EQ(dosya[0].metin, D("kurulum.program_filtre"));
    EXPECT_FALSE(dosya[0].metin.contains("*.exe"));
#endif
    // Existing entries come first, and new ones follow in the order chosen.
    EXPECT_EQ(ogeler(p->_programlar), (QStringList{"discord", "steam", "telegram-desktop", "epic.exe"}));
    const auto uyarilar = ortam.sorucu.turden("uyari");
    // One warning for the one protected name, titled with the product name.
    ASSERT_EQ(uyarilar.size(), 1u);
    EXPECT_EQ(uyarilar[0].baslik, URUN);
    EXPECT_EQ(uyarilar[0].metin, D("kurulum.korunan", {{"ad", korunan}}));
    // The program tab's count follows the list, and one program is enough to allow a start.
    EXPECT_EQ(p->_sekmeler->tabText(0), D("kurulum.sekme_program", {{"sayi", 4}}));
    EXPECT_TRUE(p->_baslat->isEnabled());
}

// No answer is queued, so the chooser returns nothing.
TEST_F(Kurulum, ACancelledChooserChangesNothing) {
    auto p = ortam.pencere();
    p->_exe_sec();
    EXPECT_EQ(ortam.sorucu.turden("dosya").size(), 1u);
    EXPECT_EQ(p->_programlar->count(), 0);
    EXPECT_TRUE(ortam.sorucu.turden("uyari").empty());
}

// The protected name sits between two allowed ones. The warning must name it, and the names on
// either side of it are still added.
TEST_F(Kurulum, OfThreeNamesTheProtectedMiddleOneIsNamedInOneWarning) {
    auto p = ortam.pencere();
    p->_program_ekle({"Alpha", korunan_bir_ad(), "beta"});
    EXPECT_EQ(ogeler(p->_programlar), (QStringList{"alpha", "beta"}));
    ASSERT_EQ(ortam.sorucu.turden("uyari").size(), 1u);
    EXPECT_TRUE(ortam.sorucu.turden("uyari")[0].metin.contains(korunan_bir_ad()));
}

// Ready-made chips are found on page 0 by the object name "cip". Their order must match
// HAZIR_LISTELER index for index.
TEST_F(Kurulum, EachChipAddsItsOwnReadyMadeList) {
    auto p = ortam.pencere();
    QList<QPushButton*> cipler;
    for (QPushButton* d : p->_sayfalar->widget(0)->findChildren<QPushButton*>()) {
        if (d->objectName() == "cip") cipler << d;
    }
    const auto& hazir = ay::HAZIR_LISTELER();
    // One chip per ready-made list.
    ASSERT_EQ(cipler.size(), static_cast<qsizetype>(hazir.size()));
    QStringList programlar;
    QStringList siteler;
    // Clicked in reverse, so a chip bound to the wrong key would show.
    for (qsizetype i = cipler.size() - 1; i >= 0; --i) {
        // hazir[i] is the list that chip i is expected to add.
        const ay::HazirListe& h = hazir[static_cast<std::size_t>(i)];
        SCOPED_TRACE(h.kategori.toStdString());
        EXPECT_EQ(cipler[i]->text(), D("hazir." + h.kategori));
        cipler[i]->click();
        // The expected lists are built by the same rules: protected names skipped, each name once,
        // appended in the list's order after what earlier chips added.
        for (const QString& ad : h.programlar) {
            if (!ay::KORUNAN_SURECLER().contains(ad) && !programlar.contains(ad)) programlar << ad;
        }
        for (const QString& ad : h.siteler) {
            if (!siteler.contains(ad)) siteler << ad;
        }
        EXPECT_EQ(ogeler(p->_programlar), programlar);
        EXPECT_EQ(ogeler(p->_siteler), siteler);
        // A chip with sites switches to the site tab, and one with programs only stays on the
        // program tab.
        EXPECT_EQ(p->_sekmeler->currentIndex(), h.siteler.isEmpty() ? 0 : 1);
    }
    // A second click adds nothing.
    cipler[0]->click();
    EXPECT_EQ(ogeler(p->_siteler), siteler);
    // Chips drop protected names silently; unlike chosen or typed names, they raise no warning.
    EXPECT_TRUE(ortam.sorucu.turden("uyari").empty());
}

// --- Sites --------------------------------------------------------------------------------

TEST_F(Kurulum, TypedSitesAreNormalisedOrRefusedWithAWarning) {
    // Each case types one entry and checks the list, the entry field and the warning. The list
    // grows across cases: the duplicate case relies on the address case before it.
    auto p = ortam.pencere();
    const struct {
        const char* ne;
        QString yazilan;
        QStringList liste;        // the list afterwards
        QString girdi;            // the entry afterwards
        std::optional<QString> uyari;
    } durumlar[] = {
        {"spaces only", "   ", {}, "   ", std::nullopt},
        {"no dot", "  localhost  ", {}, "  localhost  ", D("kurulum.site_gecersiz", {{"ad", "localhost"}})},
        {"an address", "HTTPS://www.Example.com:8080/x", {"example.com"}, "", std::nullopt},
        {"a duplicate", "example.com", {"example.com"}, "", std::nullopt},
        {"a dotted address", " 192.0.2.1 ", {"example.com"}, " 192.0.2.1 ",
         D("kurulum.site_ip", {{"ad", "192.0.2.1"}})},
        {"an international name", u(u"B\u00FCcher.Example"), {"example.com", u(u"b\u00FCcher.example")}, "",
         std::nullopt},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ne);
        // Clears the recorded calls, so each case counts only its own warnings.
        ortam.sorucu.cagrilar.clear();
        p->_site_girdisi->setText(d.yazilan);
        p->_site_girdisini_ekle();
        EXPECT_EQ(ogeler(p->_siteler), d.liste);
        EXPECT_EQ(p->_site_girdisi->text(), d.girdi);
        const auto uyarilar = ortam.sorucu.turden("uyari");
        if (d.uyari) {
            ASSERT_EQ(uyarilar.size(), 1u);
            EXPECT_EQ(uyarilar[0].baslik, URUN);
            EXPECT_EQ(uyarilar[0].metin, *d.uyari);
            EXPECT_EQ(uyarilar[0].ebeveyn, p.get());
        } else {
            EXPECT_TRUE(uyarilar.empty());
        }
    }
    // Two sites were added across the cases, example.com and the international one.
    EXPECT_EQ(p->_sekmeler->tabText(1), D("kurulum.sekme_site", {{"sayi", 2}}));
}

// The typed text is added both through the returnPressed signal and through the "add" button
// beside the field.
TEST_F(Kurulum, EnterAndTheAddButtonBothAddTheTypedSite) {
    auto p = ortam.pencere();
    p->_site_girdisi->setText("reddit.com");
    emit p->_site_girdisi->returnPressed();
    p->_site_girdisi->setText("youtube.com");
    QPushButton* ekle = nullptr;
    // The add button is found among the field's siblings by its text.
    for (QPushButton* d : p->_site_girdisi->parentWidget()->findChildren<QPushButton*>()) {
        if (d->text() == D("secici.ekle")) ekle = d;
    }
    ASSERT_NE(ekle, nullptr);
    ekle->click();
    EXPECT_EQ(ogeler(p->_siteler), (QStringList{"reddit.com", "youtube.com"}));
}

// With allow-list mode on, an empty list still lets the session start, and the site tab takes the
// allow-list title. Turning it off restores both.
TEST_F(Kurulum, TheAllowListBoxRenamesTheSiteTabAndAloneEnablesTheStart) {
    auto p = ortam.pencere();
    EXPECT_FALSE(p->_baslat->isEnabled());
    p->_izin_modu->setChecked(true);
    EXPECT_EQ(p->_sekmeler->tabText(1), D("kurulum.sekme_izin", {{"sayi", 0}}));
    EXPECT_TRUE(p->_baslat->isEnabled());
    p->_izin_modu->setChecked(false);
    EXPECT_EQ(p->_sekmeler->tabText(1), D("kurulum.sekme_site", {{"sayi", 0}}));
    EXPECT_FALSE(p->_baslat->isEnabled());
}

// --- Removal and counts ----------------------------------------------------------------------

TEST_F(Kurulum, RemovingANonContiguousSelectionKeepsTheOthersInOrder) {
    // Six stored sites. Rows 0, 3 and 5 are selected, so the removal is neither contiguous nor at
    // one end.
    ay::ayar_yaz("siteler", Json::array({"a.com", "b.com", "c.com", "d.com", "e.com", "f.com"}));
    auto p = ortam.pencere();
    EXPECT_EQ(p->_sekmeler->tabText(1), D("kurulum.sekme_site", {{"sayi", 6}}));
    EXPECT_FALSE(p->_site_kaldir->isEnabled());
    for (const int satir : {0, 3, 5}) p->_siteler->item(satir)->setSelected(true);
    // The remove button is enabled only while something is selected.
    EXPECT_TRUE(p->_site_kaldir->isEnabled());
    p->_site_kaldir->click();
    // The unselected rows keep their order.
    EXPECT_EQ(ogeler(p->_siteler), (QStringList{"b.com", "c.com", "e.com"}));
    EXPECT_EQ(p->_sekmeler->tabText(1), D("kurulum.sekme_site", {{"sayi", 3}}));
    // Disabled again, because the selection went with the removed rows.
    EXPECT_FALSE(p->_site_kaldir->isEnabled());
    // Removal stores nothing.
    EXPECT_EQ(vesk::profiller::liste(ay::ayarlari_oku(), "siteler").size(), 6);
}

// The same count and selection rules on the program side.
TEST_F(Kurulum, TheProgramTabCountsAndItsRemoveButtonFollowsTheSelection) {
    auto p = ortam.pencere();
    p->_program_ekle({"one", "two"});
    EXPECT_EQ(p->_sekmeler->tabText(0), D("kurulum.sekme_program", {{"sayi", 2}}));
    EXPECT_FALSE(p->_program_kaldir->isEnabled());
    p->_programlar->item(1)->setSelected(true);
    EXPECT_TRUE(p->_program_kaldir->isEnabled());
    p->_program_kaldir->click();
    EXPECT_EQ(ogeler(p->_programlar), (QStringList{"one"}));
    EXPECT_EQ(p->_sekmeler->tabText(0), D("kurulum.sekme_program", {{"sayi", 1}}));
    // One program left is still enough to start.
    EXPECT_TRUE(p->_baslat->isEnabled());
}

// --- Saving --------------------------------------------------------------------------------------

TEST_F(Kurulum, QuittingStoresTheListsAsShownAndTheNextWindowShowsThem) {
    {
        // The window lives inside the block, so it is destroyed before the settings are read.
        auto p = ortam.pencere();
        p->_program_ekle({"/usr/bin/Zeta", "alpha"});
        p->_site_girdisi->setText("News.example/today");
        p->_site_girdisini_ekle();
        // Adding alone does not store anything.
        EXPECT_TRUE(vesk::profiller::liste(ay::ayarlari_oku(), "programlar").isEmpty());
        // Quitting is what stores the lists.
        p->_cik();
    }
    const Json tercih = ay::ayarlari_oku();
    // "/usr/bin/Zeta" is stored as zeta, and the order stays as shown rather than sorted.
    // "News.example/today" loses its path.
    EXPECT_EQ(vesk::profiller::liste(tercih, "programlar"), (QStringList{"zeta", "alpha"}));
    EXPECT_EQ(vesk::profiller::liste(tercih, "siteler"), (QStringList{"news.example"}));
    // A fresh window reads the stored lists back in the same order.
    auto yeni = ortam.pencere();
    EXPECT_EQ(ogeler(yeni->_programlar), (QStringList{"zeta", "alpha"}));
    EXPECT_EQ(ogeler(yeni->_siteler), (QStringList{"news.example"}));
}

// --- Accessible names ------------------------------------------------------------------------------

TEST_F(Kurulum, ControlsWithoutAVisibleLabelHaveAccessibleNamesOnBothPages) {
    // Each control is paired with the key its accessible name must match. The pairs cover controls
    // on both pages.
    auto p = ortam.pencere();
    const std::pair<QWidget*, const char*> adlar[] = {
        {p->_ayar_dugmesi, "ayarlar.baslik"},
        {p->_profil_sil, "profil.sil"},
        {p->_dil, "eris.dil"},
        {p->_ozel_dk, "eris.ozel_sure"},
        {p->_pomodoro_dongu, "eris.pomodoro_dongu"},
        {p->_site_girdisi, "eris.site_girdisi"},
        {p->_programlar, "eris.programlar"},
        {p->_siteler, "eris.siteler"},
        {p->_zorlu, "kurulum.zorlu"},
        {p->_izin_modu, "kurulum.izin_modu"},
        {p->_profil, "eris.profil"},
        {p->_zamanlama_dugmesi, "eris.zamanlama"},
        {p->_rapor, "rapor.dugme"},
        {p->_mola, "eris.mola"},
    };
    for (const auto& [arac, anahtar] : adlar) {
        SCOPED_TRACE(anahtar);
        // A null control would mean the page did not build it.
        ASSERT_NE(arac, nullptr);
        EXPECT_FALSE(arac->accessibleName().isEmpty());
        EXPECT_EQ(arac->accessibleName(), D(QString::fromLatin1(anahtar)));
    }
    // The icon-only buttons say what their tooltips say.
    EXPECT_TRUE(p->_ayar_dugmesi->text().isEmpty());
    EXPECT_EQ(p->_ayar_dugmesi->toolTip(), p->_ayar_dugmesi->accessibleName());
    EXPECT_TRUE(p->_profil_sil->text().isEmpty());
    EXPECT_EQ(p->_profil_sil->toolTip(), p->_profil_sil->accessibleName());
}

// --- Stray input on the two boxes -------------------------------------------------------------
//
// The profile box replaces the lists and the language box rebuilds the
// window: a wheel notch or an arrow key that only passes over them must do
// neither. Only an entry the user picks in the open list acts.

using vesk::test::kazara_dokun;
using vesk::test::listeden_sec;
using vesk::test::teker;

// Two saved profiles. The window is shown so that the open list's view can become visible later.
// Unsaved lists and an untyped entry are set up so that a wrong profile load would replace them.
TEST_F(Kurulum, AStrayWheelOrKeyOverTheProfileBoxKeepsTheLists) {
    vesk::profiller::kaydet("Work", {"steam"}, {"reddit.com"});
    vesk::profiller::kaydet("Evening", {}, {"youtube.com"});
    auto p = ortam.pencere();
    p->show();
    p->_program_ekle({"oyun", "sohbet", "video"});
    p->_site_ekle({"a.example", "b.example"});
    // One typed and not yet added.
    p->_site_girdisi->setText("c.example");
    // Byte snapshot, so that a stray change which stored anything would show.
    const QByteArray once = vesk::test::dosya_oku(ay::AYARLAR_DOSYASI());

    // The stray touch must leave the "none" entry current, the lists and the typed text as they
    // were, and the file untouched.
    kazara_dokun(p->_profil);
    EXPECT_EQ(p->_profil->currentIndex(), 0);
    EXPECT_EQ(ogeler(p->_programlar), (QStringList{"oyun", "sohbet", "video"}));
    EXPECT_EQ(ogeler(p->_siteler), (QStringList{"a.example", "b.example"}));
    EXPECT_EQ(p->_site_girdisi->text(), "c.example");
    EXPECT_EQ(vesk::test::dosya_oku(ay::AYARLAR_DOSYASI()), once);

    // The wheel went on to the page, which scrolls when it is taller than
    // the window; the box kept no focus from it.
    p->_profil->clearFocus();
    // -120 is one wheel notch downward in Qt's units. The box must not take focus from it.
    teker(p->_profil, -120);
    EXPECT_FALSE(p->_profil->hasFocus());

    // Picking from the open list loads the profile's lists and stores its name at once.
    listeden_sec(p->_profil, p->_profil->findData("Work"));
    EXPECT_EQ(p->_profil->currentText(), "Work");
    EXPECT_EQ(ogeler(p->_programlar), QStringList{"steam"});
    EXPECT_EQ(ogeler(p->_siteler), QStringList{"reddit.com"});
    EXPECT_EQ(ay::ayarlari_oku()["profil"], "Work");
    EXPECT_TRUE(p->_profil_sil->isEnabled());

    // From the keyboard: an arrow opens the list, the arrows move in it and
    // Enter picks.
    p->_profil->setFocus();
    // The arrow only opens the list. The lists are unchanged until something is picked.
    QTest::keyClick(p->_profil, Qt::Key_Down);
    ASSERT_TRUE(p->_profil->view()->isVisible());
    EXPECT_EQ(ogeler(p->_programlar), QStringList{"steam"});
    // Down moves one entry, from Work to Evening, and Return picks it. Evening has no programs.
    QTest::keyClick(p->_profil->view(), Qt::Key_Down);
    QTest::keyClick(p->_profil->view(), Qt::Key_Return);
    EXPECT_EQ(p->_profil->currentText(), "Evening");
    EXPECT_EQ(ogeler(p->_programlar), QStringList{});
    EXPECT_EQ(ogeler(p->_siteler), QStringList{"youtube.com"});
    EXPECT_EQ(ay::ayarlari_oku()["profil"], "Evening");
}

// The active language is set to English first, so the test starts from a known state.
TEST_F(Kurulum, AStrayWheelOrKeyOverTheLanguageBoxKeepsTheWindow) {
    vesk::arayuz::dil::uygula(vesk::test::uygulama(), "en");
    std::unique_ptr<ap::AnaPencere> yeni;
    int cagri = 0;
    // The callback runs when the language changes. It counts the calls and builds the replacement
    // window. release() hands the old window to a QPointer so that its deletion can be observed.
    QPointer<ap::AnaPencere> eski = ortam.pencere(std::nullopt, [&] {
                                            ++cagri;
                                            yeni = ortam.pencere();
                                        }).release();
    eski->show();
    eski->_program_ekle({"oyun"});

    // A stray touch must not rebuild the window, change the active language or write anything. The
    // unsaved program list stays out of the file as well.
    kazara_dokun(eski->_dil);
    EXPECT_EQ(cagri, 0);
    EXPECT_EQ(vesk::ceviri::aktif_dil(), "en");
    EXPECT_EQ(eski->_dil->currentData().toString(), "en");
    EXPECT_FALSE(ay::ayarlari_oku().contains("dil"));
    EXPECT_FALSE(ay::ayarlari_oku().contains("programlar"));
    EXPECT_TRUE(eski->isVisible());

    // The entry already current, picked in the list, changes nothing either.
    listeden_sec(eski->_dil, eski->_dil->currentIndex());
    EXPECT_EQ(cagri, 0);

    // A real pick calls back once and stores the language. It also stores the program list, so the
    // rebuilt window can restore it.
    listeden_sec(eski->_dil, eski->_dil->findData("tr"));
    EXPECT_EQ(cagri, 1);
    EXPECT_EQ(ay::ayarlari_oku()["dil"], "tr");
    EXPECT_EQ(ay::ayarlari_oku()["programlar"], Json::array({"oyun"}));
    EXPECT_EQ(vesk::ceviri::aktif_dil(), "tr");
    // Deferred deletions are delivered, so the old window is gone and the QPointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(eski);
    ASSERT_NE(yeni, nullptr);
    EXPECT_EQ(yeni->_dil->currentData().toString(), "tr");
    // English again for the tests that follow.
    vesk::arayuz::dil::uygula(vesk::test::uygulama(), "en");
}

// --- Look ------------------------------------------------------------------------------------------

// Texts that do not fit their widget at the page's current size: labels
// and buttons narrower than their text (or, for wrapping labels, lower
// than their lines), tabs narrower than their title.
QStringList kirpilanlar(QWidget& sayfa, int genislik) {
    // Each entry reads as class, text, actual size < needed size. An empty result means everything
    // fits.
    QStringList sonuc;
    const auto ekle = [&](const QWidget* w, const QString& metin, QSize olan, QSize gereken) {
        sonuc << QStringLiteral("%1 \"%2\": %3x%4 < %5x%6")
                     .arg(QString::fromLatin1(w->metaObject()->className()), metin)
                     .arg(olan.width())
                     .arg(olan.height())
                     .arg(gereken.width())
                     .arg(gereken.height());
    };
    for (QWidget* w : sayfa.findChildren<QWidget*>()) {
        // Only widgets the page itself would show are checked.
        if (!w->isVisibleTo(&sayfa)) continue;
        // Out of sight at the right or the left.
        const int sol = w->mapTo(&sayfa, QPoint(0, 0)).x();
        if (sol < 0 || sol + w->width() > genislik) {
            ekle(w, QStringLiteral("beyond the edge"), QSize(sol + w->width(), 0), QSize(genislik, 0));
        }
        // Squeezed below what it asked for (the start button's height).
        if (w->height() < w->minimumHeight() ||
            (qobject_cast<QLineEdit*>(w) != nullptr && w->height() < w->minimumSizeHint().height())) {
            ekle(w, w->objectName(), w->size(), QSize(w->minimumWidth(), w->minimumHeight()));
        }
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty()) continue;
            // A wrapping label needs the height heightForWidth gives at its current width. Other
            // labels need their minimum size hint.
            if (l->wordWrap()) {
                if (l->height() < l->heightForWidth(l->width())) {
                    ekle(l, l->text(), l->size(), QSize(l->width(), l->heightForWidth(l->width())));
                }
            } else if (l->width() < l->minimumSizeHint().width() || l->height() < l->minimumSizeHint().height()) {
                ekle(l, l->text(), l->size(), l->minimumSizeHint());
            }
        } else if (auto* d = qobject_cast<QAbstractButton*>(w)) {
            if (d->text().isEmpty()) continue;
            // Buttons need their full width hint, so that no text is elided, but only their
            // minimum height.
            if (d->width() < d->sizeHint().width() || d->height() < d->minimumSizeHint().height()) {
                ekle(d, d->text(), d->size(), d->sizeHint());
            }
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->width() < c->minimumSizeHint().width()) ekle(c, c->currentText(), c->size(), c->minimumSizeHint());
        } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
            if (s->width() < s->sizeHint().width()) ekle(s, s->suffix(), s->size(), s->sizeHint());
        } else if (auto* t = qobject_cast<QTabBar*>(w)) {
            // All tabs at their natural width, without scroll buttons.
            if (t->width() < t->sizeHint().width()) ekle(t, t->tabText(t->count() - 1), t->size(), t->sizeHint());
        }
    }
    return sonuc;
}

// The busiest the page gets: Pomodoro with its total line, both lists with
// entries, the administrator warning, every tile filled, the longest
// profile name a user might keep.
std::unique_ptr<ap::AnaPencere> dolu_pencere(AnaPencereOrtami& o, bool pomodoro = true) {
    // A profile with a long name is made current. The pomodoro flag lets a caller show the
    // smallest size with an ordinary choice.
    vesk::profiller::kaydet(QStringLiteral("Deep work"), {}, {});
    ay::ayar_yaz("profil", "Deep work");
    ay::ayar_yaz("pomodoro", pomodoro);
    ay::ayar_yaz("programlar", Json::array({"steam", "discord", "telegram-desktop"}));
    ay::ayar_yaz("siteler", Json::array({"youtube.com", "reddit.com", "news.ycombinator.com", "x.com"}));
    auto p = o.pencere();
    // The tiles are filled from the history elsewhere; typical figures
    // show whether their texts fit.
    p->_bugun->ayarla(vesk::arayuz::bilesenler::sure_ozeti(2 * 3600 + 15 * 60));
    p->_hafta->ayarla(vesk::arayuz::bilesenler::sure_ozeti(14 * 3600 + 40 * 60));
    p->_seri->ayarla(D("bicim.gun", {{"sayi", 12}}));
    return p;
}

// The theme and the style sheet in effect, as at start-up, under a scheme
// the test sets.
class KurulumGorunumu : public Kurulum {
protected:
    // The fake scheme is installed before the theme and style sheet are applied, so both are built
    // under it, as they would be at start-up.
    void SetUp() override {
        Kurulum::SetUp();
        yerinde.emplace(sahte);
        vesk::arayuz::sarvimonte_tema::uygula(vesk::test::uygulama());
        vesk::arayuz::stil::uygula(vesk::test::uygulama());
    }
    void TearDown() override {
        // Puts English back after any test that switched language, then removes the fake scheme.
        vesk::arayuz::dil::uygula(vesk::test::uygulama(), QStringLiteral("en"));
        yerinde.reset();
    }

    // Starts Light. Tests switch it with degistir.
    vesk::test::SahteRenkSemasi sahte{vesk::platform::RenkSemasi::Light};
    std::optional<vesk::test::SahteRenkSemasiYerinde> yerinde;
};

TEST_F(KurulumGorunumu, NoTextIsClippedInAnyLanguageAtTheFirstOrTheSmallestSize) {
    // Each language at both sizes and on both tabs, with a fresh data folder and a fresh
    // environment every time.
    for (const QString& kod : vesk::ceviri::KODLAR()) {
        vesk::arayuz::dil::uygula(vesk::test::uygulama(), kod);
        for (const QSize boyut : {QSize(540, 780), QSize(500, 700)}) {
            for (const int sekme : {0, 1}) {
                SCOPED_TRACE(QStringLiteral("%1 %2x%3 tab %4")
                                 .arg(kod)
                                 .arg(boyut.width())
                                 .arg(boyut.height())
                                 .arg(sekme)
                                 .toStdString());
                vesk::test::veri_dizinini_temizle();
                AnaPencereOrtami o;
                auto p = dolu_pencere(o);
                p->_sekmeler->setCurrentIndex(sekme);
                p->resize(boyut);
                p->show();
                QCoreApplication::processEvents();
                // The window takes the size exactly, so its minimum size is no larger than the
                // smallest size.
                EXPECT_EQ(p->size(), boyut);
                // At the first size everything fits without scrolling; at the
                // smallest, this much may need a little (nothing is squeezed).
                auto* kaydirma = qobject_cast<QScrollArea*>(p->_sayfalar->widget(0));
                ASSERT_NE(kaydirma, nullptr);
                // Only the first size must fit without scrolling.
                if (boyut.height() >= 780) {
                    EXPECT_FALSE(kaydirma->verticalScrollBar()->isVisible());
                }
                // Measured against the viewport's width, which is narrower whenever the scroll bar
                // takes room.
                const QStringList kirpik = kirpilanlar(*kaydirma->widget(), kaydirma->viewport()->width());
                EXPECT_TRUE(kirpik.isEmpty()) << kirpik.join(u'\n').toStdString();
                // The lists keep room for a few rows, even at the smallest size.
                QListWidget* liste = sekme == 0 ? p->_programlar : p->_siteler;
                // Rows that must stay visible: 3 at the first size, 2 at the smallest.
                const int satir = boyut.height() < 780 ? 2 : 3;
                EXPECT_GE(liste->viewport()->height(), satir * liste->sizeHintForRow(0)) << liste->viewport()->height();
            }
        }
    }
}

TEST_F(KurulumGorunumu, TheStartButtonAndTheDurationTogglesKeepTheirHeightAcrossThemeChanges) {
    auto p = ortam.pencere();
    p->show();
    QCoreApplication::processEvents();
    // Switching to dark and back must not lose the start button's minimum height of 48 or shrink
    // the toggles below 34.
    for (const auto sema : {vesk::platform::RenkSemasi::Dark, vesk::platform::RenkSemasi::Light}) {
        sahte.degistir(sema);
        QCoreApplication::processEvents();
        EXPECT_EQ(p->_baslat->minimumHeight(), 48);
        EXPECT_GE(p->_baslat->height(), 48);
        for (QAbstractButton* d : p->_sure_grubu->buttons()) EXPECT_GE(d->height(), 34);
    }
}

// Portuguese is left out: its language name alone puts the header's
// controls on a second line at this width.
TEST_F(KurulumGorunumu, AtTheSmallestSizeAnOrdinaryPageNeedsNoScrolling) {
    // Every shipped language except Portuguese, with two entries per list on the site tab, at
    // 500x700.
    for (const QString kod : {"en", "tr", "de", "ru", "fr", "es", "ar", "zh", "hi"}) {
        SCOPED_TRACE(kod.toStdString());
        vesk::arayuz::dil::uygula(vesk::test::uygulama(), kod);
        vesk::test::veri_dizinini_temizle();
        ay::ayar_yaz("programlar", Json::array({"steam", "discord"}));
        ay::ayar_yaz("siteler", Json::array({"youtube.com", "reddit.com"}));
        AnaPencereOrtami o;
        auto p = o.pencere();
        p->_sekmeler->setCurrentIndex(1);
        p->resize(500, 700);
        p->show();
        QCoreApplication::processEvents();
        auto* kaydirma = qobject_cast<QScrollArea*>(p->_sayfalar->widget(0));
        ASSERT_NE(kaydirma, nullptr);
        EXPECT_FALSE(kaydirma->verticalScrollBar()->isVisible());
    }
}

TEST_F(KurulumGorunumu, ScreenshotsInBothThemesAndSizes) {
    using vesk::platform::RenkSemasi;
    // The images go to ekran_goruntuleri under the program folder, which is created if missing.
    const QString klasor = vesk::yol::program_klasoru() + "/ekran_goruntuleri";
    ASSERT_TRUE(QDir().mkpath(klasor));

    const struct {
        RenkSemasi sema;
        const char* ek;
        const char* zemin;
    } temalar[] = {{RenkSemasi::Light, "acik", "#FFFFFF"}, {RenkSemasi::Dark, "koyu", "#0B1017"}};
    // The first size with everything the page can show at once; the
    // smallest with an ordinary choice (a ready-made length).
    const struct {
        QSize boyut;
        const char* ad;
        int sekme;
        bool pomodoro;
    } gorunumler[] = {{QSize(540, 780), "ilk", 1, true}, {QSize(500, 700), "en_kucuk", 0, false}};
    for (const char* kod : {"en", "tr", "de", "ru", "fr", "es", "pt", "ar", "zh", "hi"}) {
        vesk::arayuz::dil::uygula(vesk::test::uygulama(), QString::fromLatin1(kod));
        for (const auto& t : temalar) {
            sahte.degistir(t.sema);
            for (const auto& g : gorunumler) {
                vesk::test::veri_dizinini_temizle();
                // The style sheet's arrow images live in the data folder
                // just emptied: drawn again, as at a start.
                vesk::arayuz::stil::uygula(vesk::test::uygulama());
                AnaPencereOrtami o;
                // Each capture gets a freshly filled window in a cleaned data folder.
                auto p = dolu_pencere(o, g.pomodoro);
                p->_sekmeler->setCurrentIndex(g.sekme);
                p->resize(g.boyut);
                p->show();
                QCoreApplication::processEvents();
                const QImage goruntu = p->grab().toImage();
                const QString yol = klasor + QStringLiteral("/ana_pencere_kurulum_%1_%2_%3.png")
                                                 .arg(QString::fromLatin1(kod), QString::fromLatin1(g.ad),
                                                      QString::fromLatin1(t.ek));
                // Named by language, size and theme, and saved as PNG.
                ASSERT_TRUE(goruntu.save(yol, "PNG")) << yol.toStdString();
                EXPECT_EQ(goruntu.size(), g.boyut);
                // The pixel 4 in from the bottom-left corner must be the theme's background
                // colour, so the theme really took effect.
                EXPECT_EQ(goruntu.pixelColor(4, goruntu.height() - 4).name().toUpper(),
                          QLatin1String(t.zemin));
            }
        }
    }
}

}  // namespace
