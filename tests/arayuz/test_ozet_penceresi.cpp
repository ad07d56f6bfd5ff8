/*
 * Tests the session summary dialog `OzetPenceresi`. It is built from a duration in seconds, a
 * finished-or-ended-early flag, a blocked count, per-name block counts (`Adlar`), a streak in days
 * and an optional parent. `parcalar` pulls its widgets out by layout position: icon, title,
 * subtitle, a row of three stat tiles, an optional most-blocked line, then the buttons. The tests
 * cover `_en_cok`'s choice, the texts of both endings, sizes and fonts, tile values, the
 * plain-text most-blocked line, deletion on close or with the parent, and screenshots.
 */
#include "vesk/arayuz/ozet_penceresi.h"

#include "destek/pencere_goruntusu.h"
#include "vesk/arayuz/bilesenler.h"
#include "vesk/ceviri.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using vesk::ceviri::D;
using vesk::oturum::Adlar;
namespace op = vesk::arayuz::ozet_penceresi;
namespace b = vesk::arayuz::bilesenler;
using op::OzetPenceresi;

namespace {

// Pointers into the dialog's own widgets; they are valid only while that dialog lives.
struct Parcalar {
    QLabel* ikon = nullptr;
    QLabel* baslik = nullptr;
    QLabel* alt = nullptr;
    std::vector<b::IstatistikKutusu*> kutular;
    QLabel* en_cok = nullptr;  // null when the line is left out
    QDialogButtonBox* dugmeler = nullptr;
};

Parcalar parcalar(OzetPenceresi& d) {
    Parcalar p;
    auto* duzen = qobject_cast<QVBoxLayout*>(d.layout());
    // Five rows when there is no most-blocked line; a sixth, at index 4, when there is one.
    if (!duzen || (duzen->count() != 5 && duzen->count() != 6)) {
        ADD_FAILURE() << "five or six rows expected";
        return p;
    }
    p.ikon = qobject_cast<QLabel*>(duzen->itemAt(0)->widget());
    p.baslik = qobject_cast<QLabel*>(duzen->itemAt(1)->widget());
    p.alt = qobject_cast<QLabel*>(duzen->itemAt(2)->widget());
    // The tiles sit in a nested layout; a widget that is not a tile is stored as null.
    if (auto* satir = duzen->itemAt(3)->layout())
        for (int i = 0; i < satir->count(); ++i)
            p.kutular.push_back(qobject_cast<b::IstatistikKutusu*>(satir->itemAt(i)->widget()));
    if (duzen->count() == 6) p.en_cok = qobject_cast<QLabel*>(duzen->itemAt(4)->widget());
    // The button box is always the last row, whether there are five rows or six.
    p.dugmeler = qobject_cast<QDialogButtonBox*>(duzen->itemAt(duzen->count() - 1)->widget());
    EXPECT_TRUE(p.ikon && p.baslik && p.alt && p.dugmeler);
    EXPECT_EQ(p.kutular.size(), 3u);
    return p;
}

class OzetPenceresiTesti : public ::testing::Test {
protected:
    // English, so translated keys and literal strings agree.
    void SetUp() override { vesk::ceviri::dili_ayarla("en"); }
};

}  // namespace

// --- The most-blocked name ---------------------------------------------------------------

TEST(OzetEnCok, IlkEnYuksekSecilir) {
    using Secim = std::optional<std::pair<QString, std::int64_t>>;
    const struct {
        const char* ad;
        Adlar adlar;
        Secim beklenen;
    } durumlar[] = {
        {"later equal count loses", {{"alpha.exe", 3}, {"beta.exe", 5}, {"gamma.exe", 5}}, {{"beta.exe", 5}}},
        {"same counts, other order", {{"gamma.exe", 5}, {"beta.exe", 5}, {"alpha.exe", 3}}, {{"gamma.exe", 5}}},
        {"strictly greater later wins", {{"a", 1}, {"b", 2}, {"c", 9}}, {{"c", 9}}},
        {"all zero: the first, with 0", {{"x.example", 0}, {"y.example", 0}}, {{"x.example", 0}}},
        {"one name", {{"solo", 7}}, {{"solo", 7}}},
        {"no names", {}, std::nullopt},
    };
    // The first name with the highest count wins: ties go to the earlier name, an all-zero list
    // returns the first name with 0, and no names gives `nullopt`.
    for (const auto& d : durumlar) EXPECT_EQ(op::_en_cok(d.adlar), d.beklenen) << d.ad;
}

// --- The window --------------------------------------------------------------------------------

TEST_F(OzetPenceresiTesti, TamamlanmisVeErkenBitenMetinleri) {
    for (const bool tamam : {true, false}) {
        SCOPED_TRACE(tamam);
        // 1500 s is 25 min, shown in the first tile for both endings.
        OzetPenceresi d(1500, tamam, 4, {{"game", 4}}, 3);
        const Parcalar p = parcalar(d);
        EXPECT_EQ(d.windowTitle(), D("ozet.pencere"));
        EXPECT_EQ(p.baslik->text(), D(tamam ? "ozet.tamamlandi" : "ozet.bitti"));
        EXPECT_EQ(p.alt->text(), D(tamam ? "ozet.tamamlandi_alt" : "ozet.bitti_alt"));
        EXPECT_EQ(p.alt->objectName(), "soluk");
        // Nothing else differs.
        EXPECT_EQ(p.kutular[0]->deger->text(), D("bicim.dk", {{"dk", 25}}));
        ASSERT_NE(p.en_cok, nullptr);
    }
}

TEST_F(OzetPenceresiTesti, YapiVeOlculer) {
    // Smallest input: 60 s, nothing blocked, no names, no streak, so five rows.
    OzetPenceresi d(60, true, 0, {}, 0);
    const Parcalar p = parcalar(d);
    EXPECT_GE(d.minimumWidth(), 420);
    EXPECT_TRUE(d.testAttribute(Qt::WA_DeleteOnClose));
    const QMargins m = d.layout()->contentsMargins();
    EXPECT_EQ(m, QMargins(24, 20, 24, 16));
    EXPECT_EQ(d.layout()->spacing(), 12);
    ASSERT_FALSE(p.ikon->pixmap().isNull());
    // Compared in device-independent pixels, so a high-DPI pixmap still counts as 48 by 48.
    EXPECT_EQ(p.ikon->pixmap().deviceIndependentSize().toSize(), QSize(48, 48));
    EXPECT_EQ(p.ikon->alignment(), Qt::AlignCenter);
    // The title font must equal what `yazi_tipi` gives for factor 1.5 and bold.
    EXPECT_EQ(p.baslik->font(), b::yazi_tipi(d, 1.5, true));
    EXPECT_FALSE(p.baslik->wordWrap());
    EXPECT_TRUE(p.alt->wordWrap());
    EXPECT_EQ(p.dugmeler->standardButtons(), QDialogButtonBox::Ok);
}

// Durations are shown in whole minutes with fractions dropped: 3599 s gives 59 min, 3600 s gives 1
// h 0 min, and 7319.9 s (121.998 min) gives 2 h 1 min, not 2 h 2 min.
TEST_F(OzetPenceresiTesti, KutuDegerleri) {
    const struct {
        double sure_sn;
        QString sure;
        std::int64_t engellenen;
        QString sayi;
        std::int64_t seri;
    } durumlar[] = {
        {60, D("bicim.dk", {{"dk", 1}}), 0, "0", 0},
        {3599, D("bicim.dk", {{"dk", 59}}), 7, "7", 1},
        {3600, D("bicim.sa_dk", {{"sa", 1}, {"dk", 0}}), 1234567, "1234567", 12},
        {2 * 3600 + 60 + 59.9, D("bicim.sa_dk", {{"sa", 2}, {"dk", 1}}), 42, "42", 365},
    };
    for (const auto& c : durumlar) {
        SCOPED_TRACE(c.sure_sn);
        OzetPenceresi d(c.sure_sn, true, c.engellenen, {}, c.seri);
        const Parcalar p = parcalar(d);
        // Tiles in order: duration, blocked count, streak.
        const QString basliklar[] = {D("ozet.sure"), D("oturum.deneme_kisa"), D("istatistik.seri")};
        const QString degerler[] = {c.sure, c.sayi, D("bicim.gun", {{"sayi", c.seri}})};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(p.kutular[i]->aciklama->text(), basliklar[i]);
            EXPECT_EQ(p.kutular[i]->deger->text(), degerler[i]);
            EXPECT_TRUE(p.kutular[i]->toolTip().isEmpty());
        }
    }
    vesk::ceviri::dili_ayarla("en");
    OzetPenceresi d(7319, true, 0, {}, 0);
    // 7319 s is 121 min 59 s; the literal pins the English rendering as 2 h 1 min.
    EXPECT_EQ(parcalar(d).kutular[0]->deger->text(), "2 h 1 min");
}

TEST_F(OzetPenceresiTesti, EnCokSatiriDuzMetin) {
    // No names, so no most-blocked line and the buttons directly follow the tiles.
    OzetPenceresi bos(600, false, 0, {}, 2);
    const Parcalar pb = parcalar(bos);
    EXPECT_EQ(pb.en_cok, nullptr) << "no names: the buttons follow the tiles";

    const QString ad = QStringLiteral("<b>bold</b>.example");
    // The markup name ties the last name at 7 and wins as the earlier one. Plain-text format shows
    // its tags literally instead of rendering them.
    OzetPenceresi d(600, false, 9, {{"a.exe", 2}, {ad, 7}, {"c.exe", 7}}, 2);
    const Parcalar p = parcalar(d);
    ASSERT_NE(p.en_cok, nullptr);
    EXPECT_EQ(p.en_cok->text(), D("ozet.en_cok", {{"ad", ad}, {"sayi", 7}}));
    EXPECT_EQ(p.en_cok->textFormat(), Qt::PlainText);
    EXPECT_EQ(p.en_cok->objectName(), "soluk");
    EXPECT_EQ(p.en_cok->alignment(), Qt::AlignCenter);
    EXPECT_FALSE(p.en_cok->wordWrap());

    // Even when every count is zero the line is shown, naming the first entry with 0.
    OzetPenceresi sifir(600, false, 0, {{"first", 0}, {"second", 0}}, 0);
    const Parcalar ps = parcalar(sifir);
    ASSERT_NE(ps.en_cok, nullptr);
    EXPECT_EQ(ps.en_cok->text(), D("ozet.en_cok", {{"ad", "first"}, {"sayi", 0}}));
}

TEST_F(OzetPenceresiTesti, KapaninceYokOlur) {
    // Three ways to close: clicking OK, pressing Escape, and calling `close()`.
    for (int yol = 0; yol < 3; ++yol) {
        SCOPED_TRACE(yol);
        QWidget ebeveyn;
        QPointer<OzetPenceresi> d = new OzetPenceresi(600, true, 1, {}, 1, &ebeveyn);
        const Parcalar p = parcalar(*d);
        d->show();
        EXPECT_FALSE(d->isModal());
        if (yol == 0) QTest::mouseClick(p.dugmeler->button(QDialogButtonBox::Ok), Qt::LeftButton);
        if (yol == 1) QTest::keyClick(d.data(), Qt::Key_Escape);
        if (yol == 2) d->close();
        // Delete-on-close uses a deferred delete, so posted deletions are flushed before the
        // `QPointer` is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(d.isNull());
        EXPECT_TRUE(ebeveyn.findChildren<OzetPenceresi*>().isEmpty());
    }
}

TEST_F(OzetPenceresiTesti, EbeveyniyleYokOlur) {
    auto ebeveyn = std::make_unique<QWidget>();
    QPointer<OzetPenceresi> ilk = new OzetPenceresi(600, true, 1, {}, 1, ebeveyn.get());
    // A second summary does not close the first, and destroying the parent deletes both.
    QPointer<OzetPenceresi> ikinci = new OzetPenceresi(900, false, 2, {}, 1, ebeveyn.get());
    ilk->show();
    ikinci->show();
    EXPECT_TRUE(ilk->isVisible()) << "an earlier summary stays open beside a new one";
    ebeveyn.reset();
    EXPECT_TRUE(ilk.isNull());
    EXPECT_TRUE(ikinci.isNull());
}

// --- Screenshot ----------------------------------------------------------------------------

TEST_F(OzetPenceresiTesti, EkranGoruntusu) {
    vesk::test::iki_dilde_kaydet(QStringLiteral("ozet_penceresi"), [] {
        auto d = std::make_unique<OzetPenceresi>(5520, true, 37,
                                                 Adlar{{"discord", 12}, {"youtube.com", 21}, {"steam", 4}}, 6);
        // Delete-on-close is turned off so the `unique_ptr` remains the only thing that deletes
        // the window.
        d->setAttribute(Qt::WA_DeleteOnClose, false);
        return d;
    });
    vesk::test::iki_dilde_kaydet(QStringLiteral("ozet_penceresi_erken"), [] {
        // The ended-early form with no names, giving the five-row layout.
        auto d = std::make_unique<OzetPenceresi>(75, false, 0, Adlar{}, 0);
        d->setAttribute(Qt::WA_DeleteOnClose, false);
        return d;
    });
}
