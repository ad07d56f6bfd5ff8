/*
 * Checks the schedule editor dialog. ozet turns one schedule entry, a JSON object built here by
 * giris, into its summary line. The dialog lists the entries it is given by that line and returns
 * them untouched from zamanlamalar(); it adds new entries from its form and removes selected rows.
 * parcalar reaches the widgets by their positions in the layout, so a change in layout order
 * breaks every test here. Warnings go through the fake asker SahteSorucu, whose recorded calls
 * show whether the form was rejected. Later tests cover the profile box's guard against accidental
 * changes, missing icons, theme switches, right-to-left layout and screenshots.
 */
#include "vesk/arayuz/zamanlama_penceresi.h"

#include "destek/arayuz_destek.h"
#include "destek/pencere_goruntusu.h"
#include "destek/test_destek.h"
#include "sahte/sahte_sorucu.h"
#include "vesk/arayuz/dil.h"
#include "vesk/arayuz/sarvimonte_tema/simgeler.h"
#include "vesk/ceviri.h"
#include "vesk/profiller.h"
#include "vesk/zamanlama.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using vesk::Json;
using vesk::ceviri::D;
using vesk::test::SahteSorucu;
namespace zp = vesk::arayuz::zamanlama_penceresi;
using zp::ZamanlamaPenceresi;

namespace {

// Writes the members in the order the dialog uses for its own entries. gunler, zorlu and profil
// are Json, so tests can pass values of the wrong type.
Json giris(Json gunler, const char* bas, const char* bit, Json zorlu = false, Json profil = "",
           const char* id = "0a1b2c3d") {
    Json z = Json::object();
    z["id"] = id;
    z["gunler"] = std::move(gunler);
    z["baslangic"] = bas;
    z["bitis"] = bit;
    z["zorlu"] = std::move(zorlu);
    z["profil"] = std::move(profil);
    return z;
}

// The dialog's parts, reached through its layout in the order a user sees them.
struct Parcalar {
    QListWidget* liste = nullptr;
    QPushButton* kaldir = nullptr;
    std::vector<QPushButton*> gunler;
    QTimeEdit* bas = nullptr;
    QTimeEdit* bit = nullptr;
    QComboBox* profil = nullptr;
    QCheckBox* zorlu = nullptr;
    QPushButton* ekle = nullptr;
    QDialogButtonBox* dugmeler = nullptr;
    QLabel* tire = nullptr;
};

// Expects eight items in the top layout: the list at 1, the remove button at 2, the day row at 5,
// the time row at 6 and the button box at 7. The time row must hold eight items; 1 to 5 are start,
// dash, end, profile box and hard-mode box, and 7 is the add button. On any mismatch the failures
// are recorded and the missing parts stay null.
Parcalar parcalar(ZamanlamaPenceresi& d) {
    Parcalar p;
    auto* duzen = qobject_cast<QVBoxLayout*>(d.layout());
    if (!duzen || duzen->count() != 8) {
        ADD_FAILURE() << "eight rows expected";
        return p;
    }
    p.liste = qobject_cast<QListWidget*>(duzen->itemAt(1)->widget());
    p.kaldir = qobject_cast<QPushButton*>(duzen->itemAt(2)->widget());
    auto* gun_satiri = duzen->itemAt(5)->layout();
    // Day buttons are taken in layout order, so index 0 is the first weekday shown; seven are
    // expected.
    for (int i = 0; gun_satiri && i < gun_satiri->count(); ++i)
        p.gunler.push_back(qobject_cast<QPushButton*>(gun_satiri->itemAt(i)->widget()));
    auto* saat = duzen->itemAt(6)->layout();
    if (saat && saat->count() == 8) {
        p.bas = qobject_cast<QTimeEdit*>(saat->itemAt(1)->widget());
        p.tire = qobject_cast<QLabel*>(saat->itemAt(2)->widget());
        p.bit = qobject_cast<QTimeEdit*>(saat->itemAt(3)->widget());
        p.profil = qobject_cast<QComboBox*>(saat->itemAt(4)->widget());
        p.zorlu = qobject_cast<QCheckBox*>(saat->itemAt(5)->widget());
        p.ekle = qobject_cast<QPushButton*>(saat->itemAt(7)->widget());
    }
    p.dugmeler = qobject_cast<QDialogButtonBox*>(duzen->itemAt(7)->widget());
    EXPECT_TRUE(p.liste && p.kaldir && p.bas && p.bit && p.profil && p.zorlu && p.ekle && p.dugmeler && p.tire);
    EXPECT_EQ(p.gunler.size(), 7u);
    return p;
}

std::vector<QString> satirlar(const Parcalar& p) {
    std::vector<QString> s;
    for (int i = 0; i < p.liste->count(); ++i) s.push_back(p.liste->item(i)->text());
    return s;
}

class ZamanlamaPenceresiTesti : public vesk::test::VeriDiziniTesti {
protected:
    // English texts and a US locale make day names and summaries match the English strings in the
    // tables. TearDown sets the default locale back to C.
    void SetUp() override {
        VeriDiziniTesti::SetUp();
        vesk::ceviri::dili_ayarla("en");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // The fake asker that every dialog here reports warnings through; cagrilar records each call.
    SahteSorucu sorucu;
};

}  // namespace

// --- Summary line -------------------------------------------------------------------

TEST_F(ZamanlamaPenceresiTesti, OzetSatiriTablosu) {
    // Days are deduplicated and sorted before naming. Exactly Monday to Friday reads "Weekdays",
    // all seven read "Every day", and any other set lists short day names in week order, joined by
    // ", ". Times are copied as given, so "8:05" stays unpadded, with an en dash between them. A
    // non-empty profile follows, then "Hard mode", each after " · ".
    const struct {
        Json z;
        const char* beklenen;
    } durumlar[] = {
        {giris({4, 0, 3, 1, 2}, "09:00", "12:00"), "Weekdays 09:00–12:00"},
        {giris({0, 0, 1, 2, 3, 4, 4}, "09:00", "12:00"), "Weekdays 09:00–12:00"},
        {giris({6, 5, 4, 3, 2, 1, 0}, "23:00", "07:00"), "Every day 23:00–07:00"},
        {giris({0, 1, 2, 3, 4, 5}, "8:05", "9:00"), "Mon, Tue, Wed, Thu, Fri, Sat 8:05–9:00"},
        {giris({6, 5}, "10:00", "11:30"), "Sat, Sun 10:00–11:30"},
        {giris({2}, "10:00", "11:30", true, "Deep work"), "Wed 10:00–11:30 · Deep work · Hard mode"},
        {giris({2}, "10:00", "11:30", false, "Deep work"), "Wed 10:00–11:30 · Deep work"},
        {giris({2}, "10:00", "11:30", true, ""), "Wed 10:00–11:30 · Hard mode"},
        // Days that name no weekday are left out, as the schedule check leaves them.
        {giris({0, 9, -1, 2.5, "3"}, "10:00", "11:00"), "Mon 10:00–11:00"},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.z.dump());
        EXPECT_EQ(zp::ozet(d.z), QString::fromUtf8(d.beklenen));
    }
    // Absent profile and hard-mode members give a line of one part.
    Json yalin = Json::object();
    yalin["gunler"] = {0, 1, 2, 3, 4};
    yalin["baslangic"] = "09:00";
    yalin["bitis"] = "12:00";
    EXPECT_EQ(zp::ozet(yalin), QString::fromUtf8("Weekdays 09:00–12:00"));
}

TEST_F(ZamanlamaPenceresiTesti, OzetArayuzDilinde) {
    // QLocale::dayName counts 1 for Monday through 7 for Sunday, so schedule days 5 and 6 use
    // dayName(6) and dayName(7). The hard-mode and weekdays words come from the translation table.
    vesk::ceviri::dili_ayarla("tr");
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    EXPECT_EQ(zp::ozet(giris({6, 5}, "10:00", "11:30", true, "")),
              QLocale().dayName(6, QLocale::ShortFormat) + ", " + QLocale().dayName(7, QLocale::ShortFormat) +
                  QString::fromUtf8(" 10:00–11:30 · ") + D("zamanlama.zorlu"));
    EXPECT_EQ(zp::ozet(giris({0, 1, 2, 3, 4}, "09:00", "12:00")), D("zamanlama.hafta_ici") + QString::fromUtf8(" 09:00–12:00"));
    // Only the language is reset here; TearDown resets the locale.
    vesk::ceviri::dili_ayarla("en");
}

// --- Building the dialog ---------------------------------------------------------------

TEST_F(ZamanlamaPenceresiTesti, VerilenGirislerSiraylaVeAynenDoner) {
    // The dialog would never make this entry itself: its days are unsorted and repeated, zorlu is
    // a number, the profile does not exist and there is an extra member. It still gets a summary
    // row and comes back equal, with the same dump text.
    Json tuhaf = giris({3, 1, 1}, "9:00", "09:00", 1, "Gone", "ffffffff");  // unsorted, a profile that no longer exists
    tuhaf["ek"] = "kept";
    const std::vector<Json> verilen = {giris({0, 1, 2, 3, 4}, "09:00", "12:00"), tuhaf};
    ZamanlamaPenceresi d(verilen, &sorucu);
    const Parcalar p = parcalar(d);
    EXPECT_EQ(d.windowTitle(), D("zamanlama.baslik"));
    EXPECT_GE(d.minimumWidth(), 460);
    EXPECT_EQ(p.liste->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(satirlar(p), (std::vector<QString>{zp::ozet(verilen[0]), zp::ozet(verilen[1])}));
    EXPECT_EQ(d.zamanlamalar(), verilen);
    EXPECT_EQ(d.zamanlamalar()[1].dump(), tuhaf.dump());  // member order kept too
    // A profile that only an entry names is not added to the profile box.
    EXPECT_EQ(p.profil->findText("Gone"), -1);
}

TEST_F(ZamanlamaPenceresiTesti, TazeFormVarsayilanlari) {
    vesk::profiller::kaydet("Zeta", {"a"}, {});
    vesk::profiller::kaydet("Alpha", {}, {"b.example"});
    ZamanlamaPenceresi d({}, &sorucu);
    const Parcalar p = parcalar(d);
    // Button g shows the short name from dayName(g + 1), Monday first, and the first five start
    // checked.
    for (int g = 0; g < 7; ++g) {
        SCOPED_TRACE(g);
        EXPECT_TRUE(p.gunler[g]->isCheckable());
        EXPECT_EQ(p.gunler[g]->isChecked(), g < 5);
        EXPECT_EQ(p.gunler[g]->text(), QLocale().dayName(g + 1, QLocale::ShortFormat));
    }
    EXPECT_EQ(p.bas->time(), QTime(9, 0));
    EXPECT_EQ(p.bit->time(), QTime(12, 0));
    EXPECT_EQ(p.bas->displayFormat(), "HH:mm");
    EXPECT_EQ(p.bit->displayFormat(), "HH:mm");
    EXPECT_FALSE(p.zorlu->isChecked());
    EXPECT_EQ(p.zorlu->text(), D("zamanlama.zorlu"));
    EXPECT_EQ(p.tire->text(), QString::fromUtf8("–"));
    // The current lists first, then the profiles in stored order, not sorted.
    ASSERT_EQ(p.profil->count(), 3);
    EXPECT_EQ(p.profil->currentIndex(), 0);
    EXPECT_EQ(p.profil->itemText(0), D("zamanlama.mevcut_liste"));
    EXPECT_EQ(p.profil->itemData(0).toString(), "");
    EXPECT_EQ(p.profil->itemText(1), "Zeta");
    EXPECT_EQ(p.profil->itemData(2).toString(), "Alpha");
    EXPECT_EQ(p.ekle->text(), D("secici.ekle"));
    EXPECT_EQ(p.kaldir->text(), D("kurulum.kaldir"));
    EXPECT_FALSE(p.ekle->icon().isNull());
    EXPECT_FALSE(p.kaldir->icon().isNull());
    EXPECT_EQ(p.dugmeler->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(p.liste->count(), 0);
}

TEST_F(ZamanlamaPenceresiTesti, SatirlarUstUsteBinmez) {
    // Row padding comes from the installed theme and style. Each row must be taller than one text
    // line and start below the previous row's bottom; QRect::bottom sits one pixel above the next
    // free row.
    vesk::test::tema_ve_stili_kur();  // its rows have padding
    ZamanlamaPenceresi d({giris({0}, "09:00", "12:00"), giris({1}, "09:00", "12:00"), giris({2}, "09:00", "12:00")},
                         &sorucu);
    const Parcalar p = parcalar(d);
    d.show();
    // Row rectangles exist only once the dialog is shown and pending events have run.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QApplication::processEvents();
    for (int i = 1; i < p.liste->count(); ++i) {
        const QRect onceki = p.liste->visualItemRect(p.liste->item(i - 1));
        const QRect bu = p.liste->visualItemRect(p.liste->item(i));
        EXPECT_GT(onceki.height(), QFontMetrics(p.liste->font()).height()) << "the padding is in effect";
        EXPECT_GE(bu.top(), onceki.bottom() + 1) << i;
    }
}

// --- Adding ------------------------------------------------------------------------------

TEST_F(ZamanlamaPenceresiTesti, VarsayilanlarlaEkleGecerliGiris) {
    ZamanlamaPenceresi d({giris({6}, "07:00", "08:00")}, &sorucu);
    const Parcalar p = parcalar(d);
    // Adds twice with the untouched form, and no warning may follow. Each new entry must have all
    // six members in order and a fresh eight-character lowercase hex id. It must also hold Monday
    // to Friday, 09:00–12:00, no hard mode and the current lists, and pass the schedule module's
    // own _gecerli.
    QTest::mouseClick(p.ekle, Qt::LeftButton);
    QTest::mouseClick(p.ekle, Qt::LeftButton);
    EXPECT_TRUE(sorucu.cagrilar.empty());
    const auto z = d.zamanlamalar();
    ASSERT_EQ(z.size(), 3u);
    for (size_t i : {1u, 2u}) {
        SCOPED_TRACE(i);
        std::vector<std::string> uyeler;
        for (const auto& [k, v] : z[i].items()) uyeler.push_back(k);
        EXPECT_EQ(uyeler, (std::vector<std::string>{"id", "gunler", "baslangic", "bitis", "zorlu", "profil"}));
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}$").match(QString::fromStdString(z[i]["id"])).hasMatch());
        EXPECT_EQ(z[i]["gunler"], Json({0, 1, 2, 3, 4}));
        EXPECT_EQ(z[i]["baslangic"], "09:00");
        EXPECT_EQ(z[i]["bitis"], "12:00");
        EXPECT_EQ(z[i]["zorlu"], false);
        EXPECT_EQ(z[i]["profil"], "");
        EXPECT_TRUE(vesk::zamanlama::_gecerli(z[i]));
    }
    // The ids differ even though everything else is the same.
    EXPECT_NE(z[1]["id"], z[2]["id"]);
    EXPECT_EQ(satirlar(p)[1], QString::fromUtf8("Weekdays 09:00–12:00"));
    EXPECT_EQ(satirlar(p)[2], satirlar(p)[1]);
    // The form keeps its values.
    EXPECT_TRUE(p.gunler[0]->isChecked());
    EXPECT_EQ(p.bas->time(), QTime(9, 0));
}

TEST_F(ZamanlamaPenceresiTesti, FormunSecimleriGiriseGecer) {
    vesk::profiller::kaydet("Deep work", {"game"}, {});
    ZamanlamaPenceresi d({}, &sorucu);
    const Parcalar p = parcalar(d);
    // Unchecking Monday, Wednesday and Friday and checking Sunday leaves days 1, 3 and 6.
    for (int g : {0, 2, 4}) p.gunler[g]->setChecked(false);
    p.gunler[6]->setChecked(true);
    p.bas->setTime(QTime(23, 0));
    p.bit->setTime(QTime(7, 0));
    p.zorlu->setChecked(true);
    // Index 1 is the saved profile; the entry stores it by name.
    p.profil->setCurrentIndex(1);
    QTest::mouseClick(p.ekle, Qt::LeftButton);
    EXPECT_TRUE(sorucu.cagrilar.empty()) << "an overnight range is accepted";
    const auto z = d.zamanlamalar();
    ASSERT_EQ(z.size(), 1u);
    EXPECT_EQ(z[0]["gunler"], Json({1, 3, 6}));
    EXPECT_EQ(z[0]["baslangic"], "23:00");
    EXPECT_EQ(z[0]["bitis"], "07:00");
    EXPECT_EQ(z[0]["zorlu"], true);
    EXPECT_EQ(z[0]["profil"], "Deep work");
    EXPECT_EQ(satirlar(p)[0], QString::fromUtf8("Tue, Thu, Sun 23:00–07:00 · Deep work · Hard mode"));
}

// The profile a new schedule takes changes only on an entry picked in the
// open list: a wheel notch or a key that passes over the closed box must not
// turn "Current lists" into another profile for the next add.
TEST_F(ZamanlamaPenceresiTesti, ProfilKutusuKazaraTekerVeTuslaDegismez) {
    // The box holds Current lists, Work and Evening. eklenen_profil clicks Add and reads the
    // profile of the newest entry, which is what the box currently gives to an add.
    vesk::profiller::kaydet("Work", {"steam"}, {});
    vesk::profiller::kaydet("Evening", {}, {"youtube.com"});
    ZamanlamaPenceresi d({}, &sorucu);
    const Parcalar p = parcalar(d);
    d.show();
    const auto eklenen_profil = [&] {
        QTest::mouseClick(p.ekle, Qt::LeftButton);
        return d.zamanlamalar().back()["profil"];
    };

    // After kazara_dokun on the closed box, both the selection and the next added entry must stay
    // on the current lists.
    vesk::test::kazara_dokun(p.profil);
    EXPECT_EQ(p.profil->currentIndex(), 0);
    EXPECT_EQ(eklenen_profil(), "");

    // The wheel goes on to the dialog and leaves no focus on the box.
    p.profil->clearFocus();
    vesk::test::teker(p.profil, -120);
    EXPECT_FALSE(p.profil->hasFocus());
    EXPECT_EQ(p.profil->currentIndex(), 0);

    // After Work is picked with listeden_sec, the next add takes Work.
    vesk::test::listeden_sec(p.profil, p.profil->findData("Work"));
    EXPECT_EQ(eklenen_profil(), "Work");

    // From the keyboard: an arrow opens the list, the arrows move in it and
    // Enter picks.
    p.profil->setFocus();
    QTest::keyClick(p.profil, Qt::Key_Down);
    ASSERT_TRUE(p.profil->view()->isVisible());
    // Opening the list with Down does not move the selection. A second Down inside the list and
    // then Return pick Evening, the entry after Work.
    EXPECT_EQ(p.profil->currentText(), "Work");
    QTest::keyClick(p.profil->view(), Qt::Key_Down);
    QTest::keyClick(p.profil->view(), Qt::Key_Return);
    EXPECT_EQ(eklenen_profil(), "Evening");
}

TEST_F(ZamanlamaPenceresiTesti, GecersizFormTekUyari) {
    const struct {
        const char* ad;
        bool gun_yok;
        bool esit_saat;
    } durumlar[] = {{"equal times", false, true}, {"no day", true, false}, {"both", true, true}};
    // Each case gets a fresh asker, so exactly one warning is counted even when both faults are
    // present. The warning carries the dialog's title and text and has the dialog as its parent.
    for (const auto& c : durumlar) {
        SCOPED_TRACE(c.ad);
        SahteSorucu s;
        ZamanlamaPenceresi d({}, &s);
        const Parcalar p = parcalar(d);
        if (c.gun_yok)
            for (auto* g : p.gunler) g->setChecked(false);
        // The default start is 09:00, so an end of 09:00 makes the times equal.
        if (c.esit_saat) p.bit->setTime(QTime(9, 0));
        QTest::mouseClick(p.ekle, Qt::LeftButton);
        ASSERT_EQ(s.cagrilar.size(), 1u);
        EXPECT_EQ(s.cagrilar[0].tur, "uyari");
        EXPECT_EQ(s.cagrilar[0].baslik, D("zamanlama.baslik"));
        EXPECT_EQ(s.cagrilar[0].metin, D("zamanlama.gecersiz"));
        EXPECT_EQ(s.cagrilar[0].ebeveyn, &d);
        EXPECT_EQ(p.liste->count(), 0);
        // Nothing in the form was reset.
        EXPECT_EQ(p.gunler[0]->isChecked(), !c.gun_yok);
        EXPECT_EQ(p.bit->time(), c.esit_saat ? QTime(9, 0) : QTime(12, 0));
    }
}

// --- Removing and ending -------------------------------------------------------------------

TEST_F(ZamanlamaPenceresiTesti, SeciliSatirlarKaldirilir) {
    std::vector<Json> verilen;
    // Five entries with ids "0" to "4", one day each, so the remaining entries can be told apart.
    for (int i = 0; i < 5; ++i) verilen.push_back(giris({i}, "09:00", "10:00", false, "", std::to_string(i).c_str()));
    ZamanlamaPenceresi d(verilen, &sorucu);
    const Parcalar p = parcalar(d);
    // Shown so the rows have screen rectangles to click on.
    d.show();

    QTest::mouseClick(p.kaldir, Qt::LeftButton);  // nothing selected
    EXPECT_EQ(p.liste->count(), 5);

    // Rows 0, 2 and 3: a click, then Ctrl+click and Shift+click.
    auto tikla = [&](int satir, Qt::KeyboardModifiers d) {
        QTest::mouseClick(p.liste->viewport(), Qt::LeftButton, d,
                          p.liste->visualItemRect(p.liste->item(satir)).center());
    };
    // Ctrl keeps row 0 and adds row 2. The Shift click then extends from row 2, the last one
    // clicked, to row 3, leaving rows 0, 2 and 3 selected.
    tikla(0, Qt::NoModifier);
    tikla(2, Qt::ControlModifier);
    tikla(3, Qt::ShiftModifier | Qt::ControlModifier);
    ASSERT_EQ(p.liste->selectedItems().size(), 3);
    QTest::mouseClick(p.kaldir, Qt::LeftButton);
    // The remaining entries keep their order and contents.
    EXPECT_EQ(d.zamanlamalar(), (std::vector<Json>{verilen[1], verilen[4]}));

    p.liste->selectAll();
    QTest::mouseClick(p.kaldir, Qt::LeftButton);
    EXPECT_TRUE(d.zamanlamalar().empty());
    // OK with every row removed still accepts, and the result is an empty list.
    QTest::mouseClick(p.dugmeler->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.zamanlamalar().empty());
}

TEST_F(ZamanlamaPenceresiTesti, IptalVeEscapeReddeder) {
    // Round 0 clicks Cancel and round 1 presses Escape; both must reject and hide the dialog.
    for (int yol = 0; yol < 2; ++yol) {
        ZamanlamaPenceresi d({giris({0}, "09:00", "10:00")}, &sorucu);
        const Parcalar p = parcalar(d);
        d.show();
        if (yol == 0) QTest::mouseClick(p.dugmeler->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        if (yol == 1) QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_FALSE(d.isVisible());
    }
}

// --- A missing icon ------------------------------------------------------------------------

class ZamanlamaPenceresiSimge : public ZamanlamaPenceresiTesti {
protected:
    // Sets the theme's icon folder to an empty temporary folder, so no icon file is there, and
    // opens the log to catch the warnings. TearDown undoes both in reverse order.
    void SetUp() override {
        ZamanlamaPenceresiTesti::SetUp();
        vesk::test::gunlugu_ac();
        ASSERT_TRUE(bos.isValid());
        vesk::arayuz::sarvimonte_tema::test_icin_klasor(bos.path());
    }
    void TearDown() override {
        vesk::arayuz::sarvimonte_tema::test_icin_klasor({});
        vesk::test::gunlugu_kapat();
        ZamanlamaPenceresiTesti::TearDown();
    }
    QTemporaryDir bos;
};

TEST_F(ZamanlamaPenceresiSimge, EksikSimgeGunlugeYazilirPencereAcilir) {
    std::unique_ptr<ZamanlamaPenceresi> d;
    // Building the dialog must not throw. The buttons then have null icons but keep their text,
    // and Add still adds.
    ASSERT_NO_THROW(d = std::make_unique<ZamanlamaPenceresi>(std::vector<Json>{}, &sorucu));
    const Parcalar p = parcalar(*d);
    EXPECT_TRUE(p.ekle->icon().isNull());
    EXPECT_TRUE(p.kaldir->icon().isNull());
    EXPECT_EQ(p.ekle->text(), D("secici.ekle"));
    QTest::mouseClick(p.ekle, Qt::LeftButton);
    EXPECT_EQ(d->zamanlamalar().size(), 1u);

    // Each missing icon is logged under the dialog's category together with its name, add or
    // delete.
    const QString gunluk = vesk::test::gunluk_metni();
    EXPECT_TRUE(gunluk.contains("WARNING vesk.arayuz.zamanlama_penceresi: Simge yuklenemedi (add)")) << gunluk.toStdString();
    EXPECT_TRUE(gunluk.contains("Simge yuklenemedi (delete)"));
}

// The Add and Remove icons are drawn in the theme's text colour, and a switch
// of the system between light and dark while the editor is open draws them
// again: left in the old colour they all but vanish on the new buttons.
TEST_F(ZamanlamaPenceresiTesti, SimgelerAcikPenceredeTemaDegisiminiIzler) {
    using vesk::platform::RenkSemasi;
    vesk::test::semaya_gec(RenkSemasi::Light);
    ZamanlamaPenceresi d({}, &sorucu);
    const Parcalar p = parcalar(d);
    d.show();
    // Cycles light, dark, light on the same open dialog and checks both icons after each switch,
    // so a repaint in either direction is covered.
    for (const RenkSemasi sema : {RenkSemasi::Light, RenkSemasi::Dark, RenkSemasi::Light}) {
        vesk::test::semaya_gec(sema);
        for (QPushButton* dugme : {p.ekle, p.kaldir}) {
            SCOPED_TRACE(dugme->text().toStdString());
            vesk::test::tema_renginde(dugme->icon(), sema);
        }
    }
}

// A time reads hours then minutes in every language: in a right-to-left one
// the field must not turn its parts round, and the part a user clicks on the
// right is the minutes, which a step changes.
TEST_F(ZamanlamaPenceresiTesti, SagdanSolaDilleSaatAlanlariSoldanSagaOkunur) {
    vesk::arayuz::dil::uygula(vesk::test::uygulama(), "ar");
    ZamanlamaPenceresi d({}, &sorucu);
    const Parcalar p = parcalar(d);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // Arabic turns the whole dialog right to left. The time fields and their inner line edits must
    // stay left to right, with the hour at character 0 and the minutes at 1.
    EXPECT_EQ(d.layoutDirection(), Qt::RightToLeft);
    for (QTimeEdit* alan : {p.bas, p.bit}) {
        EXPECT_EQ(alan->layoutDirection(), Qt::LeftToRight);
        EXPECT_EQ(alan->sectionAt(0), QDateTimeEdit::HourSection);
        EXPECT_EQ(alan->sectionAt(1), QDateTimeEdit::MinuteSection);
        auto* satir = alan->findChild<QLineEdit*>();
        ASSERT_NE(satir, nullptr);
        EXPECT_EQ(satir->layoutDirection(), Qt::LeftToRight);
    }

    auto* satir = p.bas->findChild<QLineEdit*>();
    // A click three pixels from the right edge lands in the minutes, and ten Up steps turn 09:00
    // into 09:10.
    QTest::mouseClick(satir, Qt::LeftButton, Qt::NoModifier, QPoint(satir->width() - 3, satir->height() / 2));
    EXPECT_EQ(p.bas->currentSection(), QDateTimeEdit::MinuteSection);
    for (int i = 0; i < 10; ++i) QTest::keyClick(p.bas, Qt::Key_Up);
    EXPECT_EQ(p.bas->time(), QTime(9, 10));
    QTest::mouseClick(p.ekle, Qt::LeftButton);
    const auto z = d.zamanlamalar();
    // English is restored before the assertion below, so a failed ASSERT cannot leave the
    // application in Arabic for later tests.
    vesk::arayuz::dil::uygula(vesk::test::uygulama(), "en");
    ASSERT_EQ(z.size(), 1u);
    EXPECT_EQ(z[0]["baslangic"], "09:10");
    EXPECT_EQ(z[0]["bitis"], "12:00");
}

// --- Screenshot ----------------------------------------------------------------------------

TEST_F(ZamanlamaPenceresiTesti, EkranGoruntusu) {
    vesk::profiller::kaydet("Deep work", {"game"}, {});
    // Each call builds a fresh dialog with three entries and the second row selected; both
    // screenshot helpers take this builder rather than one dialog.
    const auto kur = [this] {
        auto d = std::make_unique<ZamanlamaPenceresi>(
            std::vector<Json>{giris({0, 1, 2, 3, 4}, "09:00", "12:00"),
                              giris({5, 6}, "10:00", "11:30", true, "Deep work"),
                              giris({0, 1, 2, 3, 4, 5, 6}, "23:00", "07:00")},
            &sorucu);
        const Parcalar p = parcalar(*d);
        p.liste->item(1)->setSelected(true);
        // Hours before minutes in either direction of the window.
        for (QTimeEdit* alan : {p.bas, p.bit}) {
            EXPECT_EQ(alan->layoutDirection(), Qt::LeftToRight);
            EXPECT_EQ(alan->sectionAt(0), QDateTimeEdit::HourSection);
        }
        return d;
    };
    // Recorded under one name, both by iki_dilde_kaydet and by canli_geciste_kaydet.
    vesk::test::iki_dilde_kaydet(QStringLiteral("zamanlama_penceresi"), kur);
    vesk::test::canli_geciste_kaydet(QStringLiteral("zamanlama_penceresi"), kur);
}
