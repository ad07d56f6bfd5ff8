/*
 * Checks the about dialog: how its link markup is escaped, which labels it shows and in what
 * order, how the rights line reads in a right-to-left language, which link addresses reach the
 * platform opener, the log-folder button, closing, the Close icon across theme switches, layout
 * when widened, and screenshots. Labels are found by the text they contain: `etiket` insists on a
 * single match and `tam_etiket` needs the whole text to match. Each fixture test first runs the
 * base data-folder setup and then switches to English, so `D()` lookups and literal expected
 * strings agree.
 */
#include "vesk/arayuz/hakkinda_penceresi.h"

#include "destek/pencere_goruntusu.h"
#include "destek/test_destek.h"
#include "sahte/sahte_acici.h"
#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"
#include "vesk/gunluk.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace ay = vesk::ayarlar;
using vesk::arayuz::hakkinda_penceresi::_baglanti;
using vesk::arayuz::hakkinda_penceresi::HakkindaPenceresi;
using vesk::ceviri::D;
using vesk::test::SahteAcici;

namespace {

// Constants and table entries are plain `char` pointers; decoding them as UTF-8 keeps non-ASCII
// characters, such as the middle dot separator, intact.
QString utf8(const char* s) { return QString::fromUtf8(s); }

// The label whose text holds parca; nullptr when none or several do.
QLabel* etiket(const QWidget& pencere, const QString& parca) {
    QLabel* bulunan = nullptr;
    for (QLabel* l : pencere.findChildren<QLabel*>()) {
        if (!l->text().contains(parca)) continue;
        // A second match returns null instead of the first label. An ambiguous fragment then fails
        // the caller's `ASSERT_NE` rather than testing the wrong label.
        if (bulunan) return nullptr;
        bulunan = l;
    }
    return bulunan;
}

// Requires whole-text equality and returns the first such label. The application name is found
// this way even if the same name also appears inside a longer label.
QLabel* tam_etiket(const QWidget& pencere, const QString& metin) {
    for (QLabel* l : pencere.findChildren<QLabel*>()) {
        if (l->text() == metin) return l;
    }
    return nullptr;
}

class HakkindaTesti : public vesk::test::VeriDiziniTesti {
protected:
    void SetUp() override {
        VeriDiziniTesti::SetUp();
        // English is set after the base setup, so every translated key and the literal "Version"
        // string below compare against one language.
        vesk::ceviri::dili_ayarla("en");
    }
};

}  // namespace

// Each row gives an address, a link text and the exact anchor expected. `&`, `<`, `>` and `"`
// become entities in both the href and the text. In the third row the quote and tag in the address
// end up inside a single href value, and no `img` element appears.
TEST(HakkindaBaglantisi, AddressAndTextAreEscaped) {
    const struct {
        const char* adres;
        const char* metin;
        const char* beklenen;
    } tablo[] = {
        {"https://example.org/gizlilik", "Privacy", "<a href=\"https://example.org/gizlilik\">Privacy</a>"},
        {"https://example.org/?a=1&b=2", "A & B", "<a href=\"https://example.org/?a=1&amp;b=2\">A &amp; B</a>"},
        {"https://x.example.org/\"><img src=x>", "<b>bold</b>",
         "<a href=\"https://x.example.org/&quot;&gt;&lt;img src=x&gt;\">&lt;b&gt;bold&lt;/b&gt;</a>"},
        {"mailto:destek@example.org", "destek@example.org",
         "<a href=\"mailto:destek@example.org\">destek@example.org</a>"},
    };
    for (const auto& s : tablo) {
        // Streaming the address names the failing row in the message.
        EXPECT_EQ(_baglanti(utf8(s.adres), utf8(s.metin)), utf8(s.beklenen)) << s.adres;
    }
}

TEST_F(HakkindaTesti, ShowsNameVersionRightsAndLinksInOrder) {
    HakkindaPenceresi pencere;
    EXPECT_EQ(pencere.windowTitle(), D("hakkinda.baslik"));
    EXPECT_EQ(pencere.minimumWidth(), 420);

    QLabel* ad = tam_etiket(pencere, utf8(ay::UYGULAMA_ADI));
    ASSERT_NE(ad, nullptr);
    EXPECT_TRUE(ad->font().bold());
    // The name is 1.6 times the dialog's point size; a 10 pt dialog font gives 16 pt. The 0.01
    // tolerance absorbs floating-point rounding.
    EXPECT_NEAR(ad->font().pointSizeF(), pencere.font().pointSizeF() * 1.6, 0.01);

    QLabel* surum = etiket(pencere, D("hakkinda.surum", {{"surum", ay::SURUM}}));
    ASSERT_NE(surum, nullptr);
    EXPECT_EQ(surum->objectName(), "soluk");
    // Pins the English template filled with the build's version constant.
    EXPECT_EQ(surum->text(), "Version 1.1.2");
    QLabel* telif = etiket(pencere, utf8(ay::SIRKET));
    ASSERT_NE(telif, nullptr);
    EXPECT_EQ(telif->objectName(), "soluk");
    // The expected text wraps the company name between two fixed characters before putting it into
    // the translated rights template.
    EXPECT_EQ(telif->text(), D("hakkinda.telif", {{"sirket", QChar(0x2068) + utf8(ay::SIRKET) + QChar(0x2069)}}));

    const QString eposta = utf8(ay::DESTEK_EPOSTA);
    // Only the support label holds a `mailto:` address, so `etiket` finds exactly one.
    QLabel* destek = etiket(pencere, "mailto:");
    ASSERT_NE(destek, nullptr);
    EXPECT_EQ(destek->text(), D("hakkinda.destek", {{"eposta", _baglanti("mailto:" + eposta, eposta)}}));
    // With external opening off, a click only emits `linkActivated` and the dialog decides what to
    // open, as the opener test below checks.
    EXPECT_FALSE(destek->openExternalLinks());
    EXPECT_TRUE(destek->textInteractionFlags() & Qt::LinksAccessibleByMouse);

    QLabel* baglantilar = etiket(pencere, utf8(ay::GIZLILIK_ADRESI));
    ASSERT_NE(baglantilar, nullptr);
    // The three links appear in a fixed order (privacy, third-party, site), joined by a middle dot
    // with a space on each side.
    EXPECT_EQ(baglantilar->text(), _baglanti(utf8(ay::GIZLILIK_ADRESI), D("hakkinda.gizlilik")) + utf8(" · ") +
                                       _baglanti(utf8(ay::UCUNCU_TARAF_ADRESI), D("hakkinda.ucuncu_taraf")) +
                                       utf8(" · ") + _baglanti(utf8(ay::SITE_ADRESI), D("hakkinda.site")));
    // `TextBrowserInteraction` also allows keyboard navigation of links, not only mouse clicks.
    EXPECT_EQ(baglantilar->textInteractionFlags(), Qt::TextBrowserInteraction);
    EXPECT_FALSE(baglantilar->openExternalLinks());
}

// The rights line begins with the maker's Latin name. In Arabic it must
// still read right to left, from the right edge, as the translation is
// written; the name is kept whole inside it.
TEST_F(HakkindaTesti, TheRightsLineFollowsTheLanguageNotTheLatinNameItBeginsWith) {
    for (const char* kod : {"en", "ar"}) {
        SCOPED_TRACE(kod);
        // Only Arabic is expected to read right to left; the language is applied to the running
        // application before each window is built.
        vesk::arayuz::dil::uygula(vesk::test::uygulama(), kod);
        const bool sagdan_sola = QString::fromLatin1(kod) == "ar";
        HakkindaPenceresi pencere;
        // Wider than the 420 px minimum, so there is spare width and the edge the line starts from
        // can be seen.
        pencere.resize(560, pencere.sizeHint().height());
        pencere.show();
        // The window must be exposed before its laid-out label can be checked.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pencere));
        QLabel* telif = etiket(pencere, utf8(ay::SIRKET));
        ASSERT_NE(telif, nullptr);
        // The Latin company name at the start of the line must not make the Arabic line count as
        // left to right.
        EXPECT_EQ(telif->text().isRightToLeft(), sagdan_sola);
        vesk::test::bastan_baslar(*telif, sagdan_sola, 40);
    }
    // Restores English so later tests do not inherit the Arabic layout direction.
    vesk::arayuz::dil::uygula(vesk::test::uygulama(), "en");
}

TEST_F(HakkindaTesti, LinksOpenOnlyThroughThePlatformOpener) {
    // Created before the dialog; every URL it is asked to open is recorded in `acilanlar`.
    SahteAcici acici;
    HakkindaPenceresi pencere;
    QLabel* destek = etiket(pencere, "mailto:");
    QLabel* baglantilar = etiket(pencere, utf8(ay::GIZLILIK_ADRESI));
    ASSERT_TRUE(destek && baglantilar);

    const struct {
        QLabel* etiket;
        const char* adres;
        bool acilir;
    } tablo[] = {
        {destek, "mailto:support@example.org", true},
        {baglantilar, "https://varnoquill.example.org/privacy", true},
        {baglantilar, "http://varnoquill.example.org/privacy", false},
        {baglantilar, "file:///etc/passwd", false},
        {baglantilar, "javascript:alert(1)", false},
        {destek, "relative/page.md", false},
    };
    // Only `https` and `mailto` addresses are opened. `http`, `file`, `javascript` and relative
    // addresses are refused, whichever label emits them.
    for (const auto& s : tablo) {
        // Cleared per row, so the count refers to this row's signal only.
        acici.acilanlar.clear();
        // Emitting the signal directly does what a click on the link would, without needing mouse
        // positions.
        emit s.etiket->linkActivated(utf8(s.adres));
        if (s.acilir) {
            ASSERT_EQ(acici.acilanlar.size(), 1) << s.adres;
            EXPECT_EQ(acici.acilanlar.first(), QUrl(utf8(s.adres)));
        } else {
            EXPECT_TRUE(acici.acilanlar.isEmpty()) << s.adres;
        }
    }
}

TEST_F(HakkindaTesti, EveryClickOfTheLogButtonAsksForTheFolderAgain) {
    SahteAcici acici;
    acici.sonuc = false;  // the desktop cannot show it: still no message, no change
    HakkindaPenceresi pencere;
    QPushButton* log = nullptr;
    for (QPushButton* d : pencere.findChildren<QPushButton*>()) {
        // The log button is found by its translated caption.
        if (d->text() == D("hakkinda.log_ac")) log = d;
    }
    ASSERT_NE(log, nullptr);
    log->click();
    log->click();
    // Two clicks give two requests for the same folder, so a failed open neither disables the
    // button nor skips later requests.
    ASSERT_EQ(acici.acilanlar.size(), 2);
    for (const QUrl& adres : acici.acilanlar) EXPECT_EQ(adres, QUrl::fromLocalFile(vesk::gunluk::klasor()));
}

TEST_F(HakkindaTesti, CloseAndEscapeBothReject) {
    for (bool esc : {false, true}) {
        HakkindaPenceresi pencere;
        // The spy is attached before `show` so the single `finished` emission is caught.
        QSignalSpy bitti(&pencere, &QDialog::finished);
        pencere.show();
        if (esc) {
            QTest::keyClick(&pencere, Qt::Key_Escape);
        } else {
            auto* kutu = pencere.findChild<QDialogButtonBox*>();
            ASSERT_NE(kutu, nullptr);
            // The box holds the Close button only.
            ASSERT_EQ(kutu->standardButtons(), QDialogButtonBox::Close);
            kutu->button(QDialogButtonBox::Close)->click();
        }
        ASSERT_EQ(bitti.count(), 1);
        // `finished` carries the result code as its first argument; both paths must give
        // `Rejected`.
        EXPECT_EQ(bitti.first().first().toInt(), QDialog::Rejected);
        EXPECT_FALSE(pencere.isVisible());
    }
}

// On a desktop whose dialog buttons carry icons, the Close icon follows a
// switch between light and dark while the window is open.
TEST_F(HakkindaTesti, TheCloseIconFollowsAThemeSwitchWhileOpen) {
    using vesk::platform::RenkSemasi;
    vesk::test::DugmeSimgeleri simgeli;
    // Light is set before the dialog is built, so its first icon matches the starting scheme.
    vesk::test::semaya_gec(RenkSemasi::Light);
    HakkindaPenceresi pencere;
    pencere.show();
    QPushButton* kapat = pencere.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close);
    ASSERT_NE(kapat, nullptr);
    // Going Light, Dark, Light checks the switch back as well as the first switch.
    for (const RenkSemasi sema : {RenkSemasi::Light, RenkSemasi::Dark, RenkSemasi::Light}) {
        vesk::test::semaya_gec(sema);
        vesk::test::tema_renginde(kapat->icon(), sema);
    }
}

TEST_F(HakkindaTesti, WideningKeepsTheTopRowAndTheLogButtonAtTheLeft) {
    HakkindaPenceresi pencere;
    pencere.show();
    pencere.resize(900, 600);
    // Processing events lets the 900 px resize reach the layout before geometries are read.
    QApplication::processEvents();
    QLabel* ad = tam_etiket(pencere, utf8(ay::UYGULAMA_ADI));
    QPushButton* log = nullptr;
    for (QPushButton* d : pencere.findChildren<QPushButton*>()) {
        if (d->text() == D("hakkinda.log_ac")) log = d;
    }
    ASSERT_TRUE(ad && log);
    // The name stays in the left half of the 900 px window instead of being centred or stretched
    // across it.
    EXPECT_LT(ad->geometry().right(), 450);
    // The log button keeps its hinted width instead of filling the row.
    EXPECT_EQ(log->width(), log->sizeHint().width());
    EXPECT_LT(log->geometry().left(), 40);
}

TEST_F(HakkindaTesti, Screenshots) {
    // Each capture gets a fresh dialog from the factory; one call covers two languages and the
    // other a live pass.
    vesk::test::iki_dilde_kaydet("hakkinda", [] { return std::make_unique<HakkindaPenceresi>(); });
    vesk::test::canli_geciste_kaydet("hakkinda", [] { return std::make_unique<HakkindaPenceresi>(); });
}
