/*
 * Exercises the emergency-exit dialog and its free helpers. _hedef_ciz draws a target of UZUNLUK
 * characters from a 31-letter alphabet, and _gosterim groups it in fives for the label. _sade
 * strips whitespace from the typed text and folds its case, and _dogru counts the matching leading
 * characters; that count drives the progress label and the Finish button. The tests treat every
 * paste route (keys, middle button, context menu, drops) as closed and cover how Enter, Finish,
 * Cancel, Escape and close end the dialog. Parcalar finds the widgets by their row in the dialog's
 * layout, so every dialog test depends on that five-row order.
 */
#include "vesk/arayuz/acil_cikis.h"

#include "destek/pencere_goruntusu.h"
#include "vesk/ceviri.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace ac = vesk::arayuz::acil_cikis;
using vesk::ceviri::D;

namespace {

// The 31 characters a target may use. Its size matches the modulo 31 used below, and the
// lookalikes i, l, o, 0 and 1 are left out.
const QString ALFABE = QStringLiteral("abcdefghjkmnpqrstuvwxyz23456789");

// The dialog's parts as a user meets them.
struct Parcalar {
    QLabel* metin = nullptr;  // the text to type
    QLineEdit* girdi = nullptr;
    QLabel* durum = nullptr;
    QPushButton* bitir = nullptr;
    QPushButton* vazgec = nullptr;
};

// Reads the widgets by position: rows 1 to 4 are the target label, the input, the status label and
// the button box, and row 0 is not used. Any other row count records a failure and returns the
// parts with every pointer still null.
Parcalar parcalar(ac::AcilCikis& d) {
    Parcalar p;
    auto* duzen = qobject_cast<QVBoxLayout*>(d.layout());
    EXPECT_NE(duzen, nullptr);
    if (!duzen || duzen->count() != 5) {
        ADD_FAILURE() << "five rows expected";
        return p;
    }
    p.metin = qobject_cast<QLabel*>(duzen->itemAt(1)->widget());
    p.girdi = qobject_cast<QLineEdit*>(duzen->itemAt(2)->widget());
    p.durum = qobject_cast<QLabel*>(duzen->itemAt(3)->widget());
    auto* kutu = qobject_cast<QDialogButtonBox*>(duzen->itemAt(4)->widget());
    if (kutu) {
        p.vazgec = kutu->button(QDialogButtonBox::Cancel);
        // Finish is found by its AcceptRole, because it is not a standard button and the dialog
        // sets its text. Cancel is looked up as the standard Cancel button.
        for (QAbstractButton* b : kutu->buttons())
            if (kutu->buttonRole(b) == QDialogButtonBox::AcceptRole) p.bitir = qobject_cast<QPushButton*>(b);
    }
    EXPECT_TRUE(p.metin && p.girdi && p.durum && p.bitir && p.vazgec);
    return p;
}

// The status text the dialog should show after dogru matching characters; for example,
// ilerleme(30) means 30 of UZUNLUK.
QString ilerleme(int dogru) { return D("acil.ilerleme", {{"dogru", dogru}, {"toplam", ac::UZUNLUK}}); }

// The target as the user reads it off the dialog.
QString hedef(const Parcalar& p) { return QString(p.metin->text()).remove(u' '); }

class AcilCikisTesti : public ::testing::Test {
protected:
    // The paste test puts the target on the clipboard, so clearing it after each test keeps that
    // text out of the next test.
    void TearDown() override { QApplication::clipboard()->clear(); }

    ac::AcilCikis dialog;
    // Initialised after dialog because members are built in declaration order; parcalar needs the
    // dialog's layout to exist already.
    Parcalar p = parcalar(dialog);
};

}  // namespace

// --- The text -----------------------------------------------------------------------

TEST(AcilCikisHedef, AlfabedenElliKarakter) {
    // Draws 0, 1, ..., 30, 0, ... walk the alphabet in order.
    quint32 sayac = 0;
    const QString h = ac::_hedef_ciz([&] { return sayac++ % 31; });
    ASSERT_EQ(h.size(), ac::UZUNLUK);
    EXPECT_EQ(h.left(31), ALFABE);
    // After the first full pass 50 − 31 = 19 characters remain, so the tail restarts the alphabet
    // and stops at its 19th letter.
    EXPECT_EQ(h.mid(31), ALFABE.left(19));
    // The lookalike characters must never appear in the alphabet.
    for (const QChar c : QStringLiteral("ilo01")) EXPECT_FALSE(ALFABE.contains(c));
}

TEST(AcilCikisHedef, UstBanttakiCekilisAtilir) {
    // 4294967292 and above lie in the band that would favour the first
    // characters; the next draw is used instead.
    std::vector<quint32> cekilisler(ac::UZUNLUK, 0);
    // One draw from the rejected band goes before UZUNLUK zeros. An all-'a' result with every draw
    // consumed (i == UZUNLUK + 1) shows that the first draw was thrown away, not mapped to a
    // letter.
    cekilisler.insert(cekilisler.begin(), 4294967295u);
    size_t i = 0;
    const QString h = ac::_hedef_ciz([&] { return cekilisler.at(i++); });
    EXPECT_EQ(h, QString(ac::UZUNLUK, u'a'));
    EXPECT_EQ(i, cekilisler.size());
}

// Groups of five are joined by single spaces, and a short last group stays as it is. No space
// trails the text, and an empty target stays empty.
TEST(AcilCikisHedef, GosterimOnGrup) {
    const struct {
        QString hedef;
        QString gosterim;
    } durumlar[] = {
        {QString(50, u'a'), QStringList(10, QString(5, u'a')).join(u' ')},
        {"abcdefg", "abcde fg"},
        {"abcde", "abcde"},
        {"", ""},
    };
    for (const auto& d : durumlar) EXPECT_EQ(ac::_gosterim(d.hedef), d.gosterim) << d.hedef.toStdString();
    // 50 characters make 10 groups with 9 separators between them: 50 + 9 = 59.
    EXPECT_EQ(ac::_gosterim(QString(50, u'x')).size(), 59);
}

// Three dialogs built one after another must draw three different targets. Each target is read
// back from the label with its spaces removed, and so it must also round-trip through _gosterim.
TEST(AcilCikisHedef, HerDiyalogKendiMetniniCeker) {
    std::set<QString> metinler;
    for (int i = 0; i < 3; ++i) {
        ac::AcilCikis d;
        const Parcalar p = parcalar(d);
        const QString h = hedef(p);
        ASSERT_EQ(h.size(), ac::UZUNLUK);
        for (const QChar c : h) EXPECT_TRUE(ALFABE.contains(c)) << h.toStdString();
        EXPECT_EQ(p.metin->text(), ac::_gosterim(h));
        metinler.insert(h);
    }
    EXPECT_EQ(metinler.size(), 3u);
}

// --- Cleaning and comparing --------------------------------------------------------------

TEST(AcilCikisSade, BoslukSilinirHarfKuculur) {
    // The rows cover ASCII whitespace, several Unicode space and separator kinds, capitals, and
    // input made only of whitespace, which cleans to empty.
    const struct {
        QString girdi;
        QString sade;
    } durumlar[] = {
        {"ab cd", "abcd"},
        {"  a\tb\nc\r\nd  ", "abcd"},
        {QString::fromUtf8("a\u00A0b\u2003c\u3000d\u2028e"), "abcde"},  // no-break, em, ideographic, line separator
        {"ABC xyZ", "abcxyz"},
        {QString::fromUtf8("\u212A"), "k"},  // Kelvin sign: full case mapping
        {"", ""},
        {" \t ", ""},
    };
    for (const auto& d : durumlar) EXPECT_EQ(ac::_sade(d.girdi), d.sade) << d.girdi.toStdString();
}

// _dogru(typed, target) counts the common prefix. It stops at the first mismatch, so "xbc" gives 0
// even though "bc" matches later, and it never goes past the target's length when the typed text
// is longer.
TEST(AcilCikisSade, OrtakBaslangic) {
    EXPECT_EQ(ac::_dogru("", "abc"), 0);
    EXPECT_EQ(ac::_dogru("ab", "abc"), 2);
    EXPECT_EQ(ac::_dogru("abc", "abc"), 3);
    EXPECT_EQ(ac::_dogru("abcd", "abc"), 3);
    EXPECT_EQ(ac::_dogru("xbc", "abc"), 0);
    EXPECT_EQ(ac::_dogru("abx", "abc"), 2);
}

// --- The dialog ------------------------------------------------------------------------------

TEST_F(AcilCikisTesti, AcilistaBosKapaliVeVarsayilanBitir) {
    EXPECT_EQ(dialog.windowTitle(), D("acil.baslik"));
    EXPECT_GE(dialog.minimumWidth(), 460);
    EXPECT_TRUE(p.girdi->text().isEmpty());
    EXPECT_EQ(p.durum->text(), ilerleme(0));
    EXPECT_FALSE(p.bitir->isEnabled());
    EXPECT_TRUE(p.vazgec->isEnabled());
    EXPECT_EQ(p.bitir->text(), D("oturum.bitir"));
    EXPECT_TRUE(p.bitir->isDefault());
    EXPECT_FALSE(p.vazgec->isDefault());
    EXPECT_FALSE(p.vazgec->autoDefault());
    EXPECT_EQ(p.metin->textInteractionFlags(), Qt::NoTextInteraction);
    EXPECT_EQ(p.girdi->font(), p.metin->font());
}

TEST_F(AcilCikisTesti, YazilanMetinTablosu) {
    const QString h = hedef(p);
    const QString gruplu = p.metin->text();
    // Swaps one character for another alphabet letter, so the mismatch falls exactly at konum; for
    // example, degistir(17) should leave 17 characters correct.
    auto degistir = [&](int konum) {
        QString s = h;
        s[konum] = s[konum] == u'a' ? u'b' : u'a';
        return s;
    };
    QString tabli = h;
    // Inserts tabs at 45, 40, …, 5. Working from the end keeps the earlier positions valid, so
    // each tab lands between two five-letter groups.
    for (int i = 45; i > 0; i -= 5) tabli.insert(i, u'\t');
    // The grouped label text with every space turned into U+00A0.
    QString nbsp = gruplu;
    nbsp.replace(u' ', QChar(0x00A0));
    // dogru is the expected prefix count and acik says whether Finish is enabled. Finish needs the
    // cleaned text to equal the target exactly, so a full 50-character prefix plus one extra
    // character still leaves it disabled.
    const struct {
        const char* ad;
        QString yazilan;
        int dogru;
        bool acik;
    } durumlar[] = {
        {"exact without spaces", h, 50, true},
        {"exact with group spaces", gruplu, 50, true},
        {"extra spaces anywhere", "  " + h.left(3) + " " + h.mid(3, 20) + "   " + h.mid(23) + " ", 50, true},
        {"tabs between groups", tabli, 50, true},
        {"no-break spaces", nbsp, 50, true},
        {"line break inside", h.left(10) + "\n" + h.mid(10), 50, true},
        {"capitals", h.toUpper(), 50, true},
        {"wrong at 0", degistir(0), 0, false},
        {"wrong at 17", degistir(17), 17, false},
        {"wrong at 49", degistir(49), 49, false},
        {"one extra character", h + "a", 50, false},
        {"last one missing", h.chopped(1), 49, false},
        {"first half", h.left(25), 25, false},
        {"empty", "", 0, false},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        // Each row replaces the whole text, so the expected state depends only on that row and not
        // on the row before it.
        p.girdi->setText(d.yazilan);
        EXPECT_EQ(p.durum->text(), ilerleme(d.dogru));
        EXPECT_EQ(p.bitir->isEnabled(), d.acik);
    }
}

// Typing key by key, editing in the middle and undo must each bring the status and Finish up to
// date.
TEST_F(AcilCikisTesti, HerDegisiklikDegerlendirilir) {
    const QString h = hedef(p);
    QTest::keyClicks(p.girdi, h.left(30));
    EXPECT_EQ(p.durum->text(), ilerleme(30));
    QTest::keyClick(p.girdi, Qt::Key_Backspace);
    EXPECT_EQ(p.durum->text(), ilerleme(29));
    // A wrong character typed in the middle, then taken out again.
    QTest::keyClick(p.girdi, Qt::Key_Home);
    // Home followed by ten Right presses puts the cursor at index 10, so the next letter is
    // inserted there.
    for (int i = 0; i < 10; ++i) QTest::keyClick(p.girdi, Qt::Key_Right);
    QTest::keyClicks(p.girdi, h[10] == u'a' ? "b" : "a");
    // The wrong letter now sits at index 10, so only 10 characters match even though 29 correct
    // ones are present.
    EXPECT_EQ(p.durum->text(), ilerleme(10));
    QTest::keyClick(p.girdi, Qt::Key_Backspace);
    EXPECT_EQ(p.durum->text(), ilerleme(29));
    QTest::keyClick(p.girdi, Qt::Key_End);
    // 29 + 21 = 50 correct characters plus an x. Progress stops at 50, but Finish stays disabled
    // because the cleaned text is longer than the target.
    QTest::keyClicks(p.girdi, h.mid(29) + "x");
    EXPECT_EQ(p.durum->text(), ilerleme(50));
    EXPECT_FALSE(p.bitir->isEnabled());
    QTest::keyClick(p.girdi, Qt::Key_Backspace);  // the extra character removed
    EXPECT_TRUE(p.bitir->isEnabled());
    QTest::keyClick(p.girdi, Qt::Key_Z, Qt::ControlModifier);  // undo brings it back
    EXPECT_FALSE(p.bitir->isEnabled());
}

// --- Paste routes closed ------------------------------------------------------------------

TEST(AcilCikisYapistirma, TusTablosu) {
    // Ctrl+V and Shift+Insert count as paste, Shift+Insert also with Ctrl or Alt added. Insert
    // without Shift, Shift+V and Ctrl+C do not count.
    const struct {
        Qt::Key tus;
        Qt::KeyboardModifiers degistirici;
        bool yapistirma;
    } durumlar[] = {
        {Qt::Key_V, Qt::ControlModifier, true},
        {Qt::Key_Insert, Qt::ShiftModifier, true},
        {Qt::Key_Insert, Qt::ShiftModifier | Qt::ControlModifier, true},
        {Qt::Key_Insert, Qt::ShiftModifier | Qt::AltModifier, true},
        {Qt::Key_V, Qt::NoModifier, false},
        {Qt::Key_V, Qt::ShiftModifier, false},
        {Qt::Key_C, Qt::ControlModifier, false},
        {Qt::Key_Insert, Qt::NoModifier, false},
        {Qt::Key_Insert, Qt::ControlModifier, false},
        {Qt::Key_A, Qt::NoModifier, false},
    };
    for (const auto& d : durumlar) {
        QKeyEvent olay(QEvent::KeyPress, d.tus, d.degistirici);
        EXPECT_EQ(ac::_yapistirma_mi(olay), d.yapistirma) << d.tus << " " << d.degistirici.toInt();
    }
}

// With the target on the clipboard, three paste shortcuts must leave the input empty and Finish
// disabled.
TEST_F(AcilCikisTesti, YapistirmaTuslariHicbirSeyEklemez) {
    const QString h = hedef(p);
    QApplication::clipboard()->setText(h);
    ASSERT_EQ(QApplication::clipboard()->text(), h);
    QTest::keyClick(p.girdi, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(p.girdi, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::keyClick(p.girdi, Qt::Key_Insert, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(p.girdi->text().isEmpty());
    EXPECT_FALSE(p.bitir->isEnabled());
    // Other keys work as usual.
    QTest::keyClicks(p.girdi, h.left(3));
    // Three letters, one Left press, then Backspace deletes the second letter. Ordinary editing
    // keys still reach the input.
    QTest::keyClick(p.girdi, Qt::Key_Left);
    QTest::keyClick(p.girdi, Qt::Key_Backspace);
    EXPECT_EQ(p.girdi->text(), h.left(1) + h.mid(2, 1));
}

// Both the context menu and dropping are switched off. A right-click sent by hand must leave no
// popup open.
TEST_F(AcilCikisTesti, BaglamMenusuVeBirakmaKapali) {
    EXPECT_EQ(p.girdi->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_FALSE(p.girdi->acceptDrops());
    dialog.show();
    const QPoint orta = p.girdi->rect().center();
    QContextMenuEvent sag_tik(QContextMenuEvent::Mouse, orta, p.girdi->mapToGlobal(orta));
    QApplication::sendEvent(p.girdi, &sag_tik);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// _engellenir_mi decides what the event filter swallows. A paste key press is swallowed but its
// release is not. Every middle-button event is swallowed; that button pastes the selection on X11.
// Left and right clicks and focus events pass through.
TEST(AcilCikisYapistirma, SuzgecTablosu) {
    const QPointF yer(5, 5);
    auto fare = [&](QEvent::Type tur, Qt::MouseButton dugme) {
        return std::make_unique<QMouseEvent>(tur, yer, yer, dugme, dugme, Qt::NoModifier);
    };
    auto tus = [](QEvent::Type tur, Qt::Key k, Qt::KeyboardModifiers d) {
        return std::make_unique<QKeyEvent>(tur, k, d);
    };
    const struct {
        const char* ad;
        std::unique_ptr<QEvent> olay;
        bool yutulur;
    } durumlar[] = {
        {"Ctrl+V pressed", tus(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier), true},
        {"Shift+Insert pressed", tus(QEvent::KeyPress, Qt::Key_Insert, Qt::ShiftModifier), true},
        {"Ctrl+V released", tus(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier), false},
        {"a pressed", tus(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier), false},
        {"middle press", fare(QEvent::MouseButtonPress, Qt::MiddleButton), true},
        {"middle release", fare(QEvent::MouseButtonRelease, Qt::MiddleButton), true},
        {"middle double click", fare(QEvent::MouseButtonDblClick, Qt::MiddleButton), true},
        {"left press", fare(QEvent::MouseButtonPress, Qt::LeftButton), false},
        {"left release", fare(QEvent::MouseButtonRelease, Qt::LeftButton), false},
        {"right press", fare(QEvent::MouseButtonPress, Qt::RightButton), false},
        {"focus in", std::make_unique<QFocusEvent>(QEvent::FocusIn), false},
    };
    for (const auto& d : durumlar) EXPECT_EQ(ac::_engellenir_mi(*d.olay), d.yutulur) << d.ad;
}

// Left clicks must still reach the input: a click at its left edge moves the cursor from 3 to 0.
TEST_F(AcilCikisTesti, FareIleImlecYerlesir) {
    dialog.show();
    p.girdi->setText("abc");
    p.girdi->setCursorPosition(3);
    QTest::mouseClick(p.girdi, Qt::LeftButton, {}, QPoint(2, p.girdi->height() / 2));
    EXPECT_EQ(p.girdi->cursorPosition(), 0);
}

// Dragging across the target label must select nothing, and the label must not take Tab focus.
TEST_F(AcilCikisTesti, MetinSecilemez) {
    dialog.show();
    QTest::mousePress(p.metin, Qt::LeftButton, {}, QPoint(2, p.metin->height() / 2));
    QTest::mouseMove(p.metin, QPoint(p.metin->width() - 2, p.metin->height() / 2));
    QTest::mouseRelease(p.metin, Qt::LeftButton, {}, QPoint(p.metin->width() - 2, p.metin->height() / 2));
    EXPECT_FALSE(p.metin->hasSelectedText());
    EXPECT_EQ(p.metin->focusPolicy() & Qt::TabFocus, 0);
}

// --- How it ends ---------------------------------------------------------------------------

TEST_F(AcilCikisTesti, KapaliykenEnterDiyaloguKapatmaz) {
    dialog.show();
    const QString h = hedef(p);
    QTest::keyClicks(p.girdi, h.left(20));
    QTest::keyClick(p.girdi, Qt::Key_Return);
    QTest::keyClick(p.girdi, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(p.girdi->text(), h.left(20));
    // With Cancel focused, Enter does not cancel either.
    p.vazgec->setFocus();
    // Cancel is not auto-default, so Return while it has focus does not trigger it.
    QTest::keyClick(p.vazgec, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());

    QTest::keyClicks(p.girdi, h.mid(20));
    ASSERT_TRUE(p.bitir->isEnabled());
    // Once the whole target is typed Finish is enabled, and Return accepts.
    QTest::keyClick(p.girdi, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(AcilCikisTesti, BitirKabulEder) {
    dialog.show();
    p.girdi->setText(hedef(p));
    QTest::mouseClick(p.bitir, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(AcilCikisSonu, VazgecEscapeVeKapatmaReddeder) {
    // yol 0 clicks Cancel, 1 presses Escape and 2 calls close(). All three must reject even with
    // the target fully typed.
    for (int yol = 0; yol < 3; ++yol) {
        SCOPED_TRACE(yol);
        ac::AcilCikis d;
        const Parcalar p = parcalar(d);
        d.show();
        p.girdi->setText(hedef(p));  // even with the text typed
        if (yol == 0) QTest::mouseClick(p.vazgec, Qt::LeftButton);
        if (yol == 1) QTest::keyClick(&d, Qt::Key_Escape);
        if (yol == 2) d.close();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
}

// --- Screenshot ----------------------------------------------------------------------------

TEST(AcilCikisEkran, IkiTemada) {
    vesk::test::iki_dilde_kaydet(QStringLiteral("acil_cikis"), [] {
        auto d = std::make_unique<ac::AcilCikis>();
        const Parcalar p = parcalar(*d);
        // The screenshot shows a partly typed text, so the status line has progress to display.
        p.girdi->setText(hedef(p).left(17) + "q");
        return d;
    });
}
