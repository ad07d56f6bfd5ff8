/*
 * Tests the three-step guide dialog through its private members: the page stack, the back and
 * forward buttons, the step label and the four category chips. The durumu_denetle helper checks a
 * whole navigation state at once, and the cip helper finds a chip by its list key. The tests cover
 * the first state, moving forward and back until forward on the last step accepts, rejecting by
 * Escape or close on any step, the order of the chosen lists, the fallback to a missing
 * translation's key, the layout under resizing, and screenshots.
 */
#include "vesk/arayuz/rehber_penceresi.h"

#include "destek/pencere_goruntusu.h"
#include "vesk/arayuz/sarvimonte_tema.h"
#include "vesk/arayuz/vurgu_dugmesi.h"
#include "vesk/ceviri.h"
#include "vesk/yol.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using vesk::arayuz::rehber_penceresi::RehberPenceresi;
using vesk::ceviri::D;

namespace {

// Every guide test starts in English, so the step texts can be compared as literal strings.
class RehberTesti : public ::testing::Test {
protected:
    void SetUp() override { vesk::ceviri::dili_ayarla("en"); }
};

// One expected state: page index, whether Back shows, the translation key of the forward text, and
// the literal step text.
struct Durum {
    int sayfa;
    bool geri_gorunur;
    const char* ileri;
    const char* adim;
};

void durumu_denetle(const RehberPenceresi& w, const Durum& d) {
    EXPECT_EQ(w._sayfalar->currentIndex(), d.sayfa);
    // Uses isHidden rather than isVisible, so the check also holds for dialogs that were never
    // shown.
    EXPECT_EQ(!w._geri->isHidden(), d.geri_gorunur);
    EXPECT_EQ(w._ileri->text(), D(d.ileri));
    EXPECT_EQ(w._adim->text(), QString::fromUtf8(d.adim));
}

// Searches the chips linearly by list key and returns nullptr when no chip has that key.
vesk::arayuz::vurgu_dugmesi::VurguDugmesi* cip(const RehberPenceresi& w, const QString& anahtar) {
    for (const auto& [a, d] : w._cipler) {
        if (a == anahtar) return d;
    }
    return nullptr;
}

}  // namespace

// A new guide is on page 0 with Back hidden, forward as the default button and nothing chosen.
TEST_F(RehberTesti, ANewGuideStartsOnTheFirstStepWithNothingChecked) {
    RehberPenceresi w;
    EXPECT_EQ(w.windowTitle(), D("rehber.pencere"));
    EXPECT_EQ(w.minimumSize(), QSize(480, 360));
    ASSERT_EQ(w._sayfalar->count(), 3);
    durumu_denetle(w, {0, false, "rehber.ileri", "Step 1 of 3"});
    EXPECT_EQ(w._adim->objectName(), "soluk");
    EXPECT_TRUE(w._ileri->isDefault());
    EXPECT_TRUE(w.secilenler().isEmpty());

    // The product icon stands on the first page only.
    auto ikonlu = [&](int i) {
        // Looks only at the first label on the page that has a pixmap and checks that it is 56×56.
        for (QLabel* l : w._sayfalar->widget(i)->findChildren<QLabel*>()) {
            if (!l->pixmap().isNull()) return l->pixmap().size() == QSize(56, 56);
        }
        return false;
    };
    EXPECT_TRUE(ikonlu(0));
    EXPECT_FALSE(ikonlu(1));
    EXPECT_FALSE(ikonlu(2));

    // One checkable accent toggle per ready-made list, two per row.
    ASSERT_EQ(w._cipler.size(), 4u);
    // The expected list order; chip i must sit in row i / 2 and column i % 2, so the first two
    // fill row 0 and the others row 1.
    const char* const sira[] = {"sosyal", "video", "oyun", "sohbet"};
    auto* izgara = w._sayfalar->widget(1)->findChild<QGridLayout*>();
    ASSERT_NE(izgara, nullptr);
    for (int i = 0; i < 4; ++i) {
        const auto& [anahtar, dugme] = w._cipler[static_cast<size_t>(i)];
        EXPECT_EQ(anahtar, sira[i]);
        EXPECT_EQ(dugme->text(), D(QStringLiteral("hazir.") + sira[i]));
        EXPECT_TRUE(dugme->isCheckable());
        EXPECT_FALSE(dugme->isChecked());
        EXPECT_EQ(dugme->minimumHeight(), 40);
        int satir = -1, sutun = -1, a = 0, b = 0;
        izgara->getItemPosition(izgara->indexOf(dugme), &satir, &sutun, &a, &b);
        EXPECT_EQ(satir, i / 2) << sira[i];
        EXPECT_EQ(sutun, i % 2) << sira[i];
    }
}

// Each step clicks forward (+1) or back (-1) and then checks the state. The forward text turns
// into "finish" only on page 2, and finished must not fire before the final click.
TEST_F(RehberTesti, NavigationTable) {
    RehberPenceresi w;
    QSignalSpy bitti(&w, &QDialog::finished);
    const struct {
        int yon;
        Durum sonra;
    } adimlar[] = {
        {+1, {1, true, "rehber.ileri", "Step 2 of 3"}},
        {+1, {2, true, "rehber.bitir", "Step 3 of 3"}},
        {-1, {1, true, "rehber.ileri", "Step 2 of 3"}},
        {-1, {0, false, "rehber.ileri", "Step 1 of 3"}},
        {+1, {1, true, "rehber.ileri", "Step 2 of 3"}},
        {+1, {2, true, "rehber.bitir", "Step 3 of 3"}},
    };
    for (const auto& a : adimlar) {
        (a.yon > 0 ? w._ileri : w._geri)->click();
        durumu_denetle(w, a.sonra);
        EXPECT_EQ(bitti.count(), 0);
    }
    // Forward on the last step accepts and leaves everything as it was.
    w._ileri->click();
    ASSERT_EQ(bitti.count(), 1);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    durumu_denetle(w, {2, true, "rehber.bitir", "Step 3 of 3"});
}

// Runs all six combinations of page and Escape or close(), each time with "video" chosen first.
TEST_F(RehberTesti, EscapeOrCloseRejectsOnEveryStepAndTheChoicesStayReadable) {
    for (int sayfa = 0; sayfa < 3; ++sayfa) {
        for (bool esc : {true, false}) {
            RehberPenceresi w;
            w.show();
            cip(w, "video")->click();
            for (int i = 0; i < sayfa; ++i) w._ileri->click();
            // The spy is created after the navigation, so it counts only the signal from the close
            // itself.
            QSignalSpy bitti(&w, &QDialog::finished);
            if (esc) {
                QTest::keyClick(&w, Qt::Key_Escape);
            } else {
                w.close();
            }
            ASSERT_EQ(bitti.count(), 1) << sayfa;
            EXPECT_EQ(w.result(), QDialog::Rejected);
            // The choice can still be read after a rejection.
            EXPECT_EQ(w.secilenler(), QStringList{"video"});
        }
    }
}

// The last row clicks "oyun" twice, so it ends up unchecked, leaving only "video".
TEST_F(RehberTesti, ChosenCategoriesComeInTheOrderOfTheLists) {
    const struct {
        std::vector<const char*> tiklananlar;
        QStringList beklenen;
    } tablo[] = {
        {{}, {}},
        {{"sohbet", "sosyal"}, {"sosyal", "sohbet"}},
        {{"sohbet", "oyun", "video", "sosyal"}, {"sosyal", "video", "oyun", "sohbet"}},
        {{"oyun", "video", "oyun"}, {"video"}},  // checked and unchecked again
    };
    for (const auto& s : tablo) {
        RehberPenceresi w;
        // Goes to the chips page, page 1, before clicking.
        w._ileri->click();
        for (const char* k : s.tiklananlar) cip(w, k)->click();
        // Moving between the steps keeps the buttons as they are.
        w._ileri->click();
        w._geri->click();
        w._geri->click();
        w._ileri->click();
        w._ileri->click();
        w._ileri->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(w.secilenler(), s.beklenen);
    }
}

// Copies the English translation file into a temporary directory with the "hazir.oyun" key
// renamed, so that lookup misses and the chip falls back to showing its key.
TEST_F(RehberTesti, AMissingCategoryTextShowsItsKey) {
    QTemporaryDir dizin;
    ASSERT_TRUE(dizin.isValid());
    QFile kaynak(vesk::yol::program_klasoru() + "/vesk/diller/en.json");
    ASSERT_TRUE(kaynak.open(QIODevice::ReadOnly));
    QByteArray icerik = kaynak.readAll();
    const QByteArray satir = "\"hazir.oyun\":";
    ASSERT_TRUE(icerik.contains(satir));
    icerik.replace(satir, "\"baska.oyun\":");
    QFile hedef(dizin.path() + "/en.json");
    ASSERT_TRUE(hedef.open(QIODevice::WriteOnly));
    hedef.write(icerik);
    hedef.close();
    // Points translation lookups at the altered copy; the empty argument on the last line restores
    // the default directory.
    vesk::ceviri::test_icin_dizin(dizin.path());
    {
        // The inner block destroys the window before the translation directory is reset.
        RehberPenceresi w;
        EXPECT_EQ(cip(w, "oyun")->text(), "hazir.oyun");
        EXPECT_EQ(cip(w, "video")->text(), D("hazir.video"));
    }
    vesk::ceviri::test_icin_dizin({});
}

// Growing from 480×360 to 1000×800 must not move the title down. The step label stays near the
// left edge, forward near the right, and Back stays left of forward.
TEST_F(RehberTesti, EnlargingKeepsTheContentAtTheTopAndTheButtonsAtTheRight) {
    RehberPenceresi w;
    w.show();
    w.resize(480, 360);
    QApplication::processEvents();
    // Takes the second label on page 0 as the title.
    auto* baslik = w._sayfalar->widget(0)->findChildren<QLabel*>().at(1);
    const int ust = baslik->mapTo(&w, QPoint(0, 0)).y();
    w.resize(1000, 800);
    QApplication::processEvents();
    EXPECT_EQ(baslik->mapTo(&w, QPoint(0, 0)).y(), ust);
    EXPECT_LT(w._adim->geometry().left(), 40);
    EXPECT_GT(w._ileri->geometry().right(), 1000 - 40);
    EXPECT_LT(w._geri->geometry().right(), w._ileri->geometry().left());
}

// Saves three states in both languages: the first step, the chips page with two lists chosen, and
// the last step.
TEST_F(RehberTesti, Screenshots) {
    vesk::test::iki_dilde_kaydet("rehber", [] { return std::make_unique<RehberPenceresi>(); });
    vesk::test::iki_dilde_kaydet("rehber_secim", [] {
        auto w = std::make_unique<RehberPenceresi>();
        w->_ileri->click();
        cip(*w, "sosyal")->click();
        cip(*w, "oyun")->click();
        return w;
    });
    vesk::test::iki_dilde_kaydet("rehber_son", [] {
        auto w = std::make_unique<RehberPenceresi>();
        w->_ileri->click();
        w->_ileri->click();
        return w;
    });
}
