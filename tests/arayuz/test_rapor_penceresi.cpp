/*
 * Tests the weekly report dialog built from recorded statistics. Each fixture test fixes the time
 * zone to UTC+3, the language to English and the fake clock to 15:00 on BUGUN, records sessions
 * with ist::kaydet and then builds a RaporPenceresi. The parcalar helper walks the dialog's
 * vertical layout into its title, four stat boxes, chart card, most-blocked card and button box,
 * and the tests compare their texts, chart data and geometry with values worked out by hand. The
 * fixture's TearDown puts the default locale and the time zone back, and tests that switch the
 * language switch it back themselves.
 */
#include "vesk/arayuz/rapor_penceresi.h"

#include "destek/pencere_goruntusu.h"
#include "destek/test_destek.h"
#include "sahte/sahte_saat.h"
#include "vesk/arayuz/bilesenler.h"
#include "vesk/arayuz/dil.h"
#include "vesk/ceviri.h"
#include "vesk/istatistik.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using vesk::Json;
using vesk::ceviri::D;
namespace rp = vesk::arayuz::rapor_penceresi;
namespace b = vesk::arayuz::bilesenler;
namespace ist = vesk::istatistik;
using rp::RaporPenceresi;

namespace {

// Wednesday 11 March 2026, 15:00 local time: the seven days run from
// Thursday 5 March to today.
const QDate BUGUN(2026, 3, 11);

// Turns a local date and time into epoch seconds, so the result depends on the zone set in SetUp:
// with "<+03>-3", 15:00 local is 12:00 UTC.
double an(const QDate& gun, int saat, int dakika = 0) {
    return vesk::zaman::epoch(QDateTime(gun, QTime(saat, dakika)));
}

// One row of the most-blocked grid: the texts for comparing and the two labels, whose positions
// the right-to-left test measures.
struct Satir {
    QString ad;
    QString sayi;
    QLabel* sayi_etiketi = nullptr;
    QLabel* ad_etiketi = nullptr;
};

// Pointers into one built dialog, left null wherever the layout does not have the expected shape.
struct Parcalar {
    QLabel* baslik = nullptr;
    std::vector<b::IstatistikKutusu*> kutular;
    b::Kart* grafik_karti = nullptr;
    b::CubukGrafik* grafik = nullptr;
    b::Kart* en_cok_karti = nullptr;
    std::vector<Satir> satirlar;
    QGridLayout* izgara = nullptr;
    QLabel* bos = nullptr;  // the dim line of an empty card
    QDialogButtonBox* dugmeler = nullptr;
};

// Reports a failure and returns an all-null Parcalar unless the dialog's layout is a QVBoxLayout
// with exactly five items, in the order title, stat-box row, chart card, most-blocked card,
// buttons.
Parcalar parcalar(RaporPenceresi& d) {
    Parcalar p;
    auto* duzen = qobject_cast<QVBoxLayout*>(d.layout());
    if (!duzen || duzen->count() != 5) {
        ADD_FAILURE() << "five rows expected";
        return p;
    }
    p.baslik = qobject_cast<QLabel*>(duzen->itemAt(0)->widget());
    // The second item is a nested layout and not a widget, so its boxes are read one by one from
    // that layout.
    if (auto* satir = duzen->itemAt(1)->layout())
        for (int i = 0; i < satir->count(); ++i)
            p.kutular.push_back(qobject_cast<b::IstatistikKutusu*>(satir->itemAt(i)->widget()));
    p.grafik_karti = qobject_cast<b::Kart*>(duzen->itemAt(2)->widget());
    p.en_cok_karti = qobject_cast<b::Kart*>(duzen->itemAt(3)->widget());
    p.dugmeler = qobject_cast<QDialogButtonBox*>(duzen->itemAt(4)->widget());
    // A card's layout is expected to hold two items: its title at index 0 and its content at index
    // 1.
    if (p.grafik_karti && p.grafik_karti->duzen->count() == 2)
        p.grafik = qobject_cast<b::CubukGrafik*>(p.grafik_karti->duzen->itemAt(1)->widget());
    if (p.en_cok_karti && p.en_cok_karti->duzen->count() == 2) {
        // The most-blocked content is either a grid layout with rows or a single label when there
        // is nothing to list, so at most one of izgara and bos ends up non-null.
        QLayoutItem* icerik = p.en_cok_karti->duzen->itemAt(1);
        p.izgara = qobject_cast<QGridLayout*>(icerik->layout());
        p.bos = qobject_cast<QLabel*>(icerik->widget());
        // Column 0 of each grid row holds the name label and column 1 the count label.
        for (int r = 0; p.izgara && r < p.izgara->rowCount(); ++r) {
            auto* ad = qobject_cast<QLabel*>(p.izgara->itemAtPosition(r, 0)->widget());
            auto* sayi = qobject_cast<QLabel*>(p.izgara->itemAtPosition(r, 1)->widget());
            p.satirlar.push_back({ad->text(), sayi->text(), sayi, ad});
        }
    }
    // A card counts as found with either kind of content, the grid or the empty-state label.
    EXPECT_TRUE(p.baslik && p.grafik && p.dugmeler && (p.izgara || p.bos));
    EXPECT_EQ(p.kutular.size(), 4u);
    return p;
}

// The value texts of the four stat boxes in layout order: total time, sessions, completed share,
// blocked.
std::vector<QString> degerler(const Parcalar& p) {
    std::vector<QString> s;
    for (auto* k : p.kutular) s.push_back(k->deger->text());
    return s;
}

// Builds the expected percentage through the translation key "bicim.yuzde", so the expectation
// follows the active language.
QString yuzde(int oran) { return D("bicim.yuzde", {{"oran", oran}}); }

class RaporPenceresiTesti : public vesk::test::VeriDiziniTesti {
protected:
    // The zone, language, locale and clock are all fixed before any dialog is built, since day
    // boundaries, day names and number texts depend on them.
    void SetUp() override {
        VeriDiziniTesti::SetUp();
        vesk::test::saat_dilimi("<+03>-3");
        vesk::ceviri::dili_ayarla("en");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        saat.duvar_ayarla(an(BUGUN, 15));
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        vesk::test::saat_dilimi("UTC0");
    }

    vesk::test::SahteSaat saat;
};

}  // namespace

// The table shows half-way values rounding to the even neighbour: 1/8 = 12.5 gives 12 and 3/8 =
// 37.5 gives 38; 1/200 = 0.5 gives 0 and 3/200 = 1.5 gives 2; 0/0 gives 0.
TEST(RaporOran, TamamlananYuzdesi) {
    const struct {
        qint64 tamamlanan, oturum;
        int oran;
    } durumlar[] = {{1, 3, 33}, {2, 3, 67}, {1, 8, 12}, {3, 8, 38}, {5, 8, 62}, {7, 8, 88},
                    {8, 8, 100}, {0, 5, 0}, {0, 0, 0}, {1, 2, 50}, {1, 200, 0}, {3, 200, 2}};
    for (const auto& d : durumlar)
        EXPECT_EQ(rp::_tamamlanan_orani(d.tamamlanan, d.oturum), d.oran) << d.tamamlanan << "/" << d.oturum;
}

// With no history every box shows zero, all seven bars are zero and the most-blocked card shows
// the dimmed empty line.
TEST_F(RaporPenceresiTesti, GecmisYokkenSifirlar) {
    RaporPenceresi d(saat);
    const Parcalar p = parcalar(d);
    EXPECT_EQ(degerler(p), (std::vector<QString>{b::sure_ozeti(0), "0", yuzde(0), "0"}));
    ASSERT_EQ(p.grafik->veri().size(), 7);
    for (const auto& g : p.grafik->veri()) {
        EXPECT_EQ(g.deger, 0.0);
        EXPECT_EQ(g.metin, b::sure_ozeti(0));
    }
    ASSERT_NE(p.bos, nullptr);
    EXPECT_EQ(p.bos->text(), D("rapor.bos"));
    EXPECT_EQ(p.bos->objectName(), "soluk");
}

// Checks the fixed texts, the title font, the margins and spacing, and that the stat boxes carry
// no tooltip.
TEST_F(RaporPenceresiTesti, YapiVeMetinler) {
    RaporPenceresi d(saat);
    const Parcalar p = parcalar(d);
    EXPECT_EQ(d.windowTitle(), D("rapor.baslik"));
    EXPECT_EQ(p.baslik->text(), D("rapor.baslik"));
    EXPECT_EQ(p.baslik->font(), b::yazi_tipi(d, 1.4, true));
    EXPECT_GE(d.minimumWidth(), 500);
    EXPECT_EQ(d.layout()->contentsMargins(), QMargins(20, 18, 20, 16));
    EXPECT_EQ(d.layout()->spacing(), 12);
    const char* const basliklar[] = {"rapor.toplam", "rapor.oturum", "rapor.tamamlanan", "rapor.engellenen"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(p.kutular[i]->aciklama->text(), D(basliklar[i]));
        EXPECT_TRUE(p.kutular[i]->toolTip().isEmpty());
    }
    ASSERT_NE(p.grafik_karti->baslik_etiketi, nullptr);
    EXPECT_EQ(p.grafik_karti->baslik_etiketi->text(), D("rapor.gunluk"));
    EXPECT_EQ(p.en_cok_karti->baslik_etiketi->text(), D("rapor.en_cok"));
    EXPECT_EQ(p.dugmeler->standardButtons(), QDialogButtonBox::Close);
}

// The first session starts on day -7, before the first bar at day -6, so neither its time nor its
// 50 blocks nor its "old" name appear even though it ends on day -6.
TEST_F(RaporPenceresiTesti, HaftaninRakamlari) {
    // Four sessions in the week (one over midnight, one under a minute),
    // one the day before the first bar, which counts nowhere.
    ist::kaydet(an(BUGUN.addDays(-7), 23, 30), an(BUGUN.addDays(-6), 1, 0), true, 50, {{"old", 50}});
    // Starts at 23:30 and ends at 00:30 the next day, yet its whole 3600 s lands on the bar of its
    // starting day.
    ist::kaydet(an(BUGUN.addDays(-6), 23, 30), an(BUGUN.addDays(-5), 0, 30), true, 3, {{"x.example", 3}});
    ist::kaydet(an(BUGUN.addDays(-2), 9), an(BUGUN.addDays(-2), 10, 15), false, 5, {{"game", 5}});
    ist::kaydet(an(BUGUN.addDays(-2), 14), an(BUGUN.addDays(-2), 14) + 30, true, 0);
    ist::kaydet(an(BUGUN, 9), an(BUGUN, 9, 25), true, 1, {{"x.example", 1}});

    RaporPenceresi d(saat);
    const Parcalar p = parcalar(d);
    // Adds the four counted sessions: 3600 + 4500 + 30 + 1500 = 9630 s. Three of the four are
    // completed, which gives 75%, and the blocks add up to 3 + 5 + 0 + 1 = 9.
    const qint64 toplam = 3600 + 4500 + 30 + 1500;
    EXPECT_EQ(degerler(p), (std::vector<QString>{b::sure_ozeti(toplam), "4", yuzde(75), "9"}));

    // Bar i is day i - 6: index 0 gets 3600, index 4 gets 4500 + 30 from the two sessions on day
    // -2, and index 6 (today) gets 1500.
    const std::vector<double> gunler = {3600, 0, 0, 0, 4530, 0, 1500};
    ASSERT_EQ(p.grafik->veri().size(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const QDate gun = BUGUN.addDays(i - 6);
        const auto& g = p.grafik->veri()[i];
        EXPECT_EQ(g.etiket, QLocale().dayName(gun.dayOfWeek(), QLocale::ShortFormat));
        EXPECT_EQ(g.deger, gunler[i]);
        EXPECT_EQ(g.metin, b::sure_ozeti(gunler[i]));
    }
    // The labels start with the weekday after today's and end with today's.
    EXPECT_EQ(p.grafik->veri().front().etiket, "Thu");
    EXPECT_EQ(p.grafik->veri().back().etiket, "Wed");

    // The names are summed over the week and sorted by count: "game" 5 comes first, then
    // "x.example" with 3 + 1 = 4.
    ASSERT_EQ(p.satirlar.size(), 2u);
    EXPECT_EQ(p.satirlar[0].ad, "game");
    EXPECT_EQ(p.satirlar[0].sayi, D("rapor.deneme", {{"sayi", 5}}));
    EXPECT_EQ(p.satirlar[1].ad, "x.example");
    EXPECT_EQ(p.satirlar[1].sayi, D("rapor.deneme", {{"sayi", 4}}));
}

// The most-blocked names are Latin: in a right-to-left window they still
// start at the right edge, under the card's title, and the counts stand on
// the left.
TEST_F(RaporPenceresiTesti, EnCokEngellenenAdlarDuzenYonundeBaslar) {
    // One session with two Latin names, six and three blocks, rebuilt under a left-to-right and a
    // right-to-left language.
    ist::kaydet(an(BUGUN, 8), an(BUGUN, 9), true, 9, {{"youtube.com", 6}, {"steam", 3}});
    for (const char* kod : {"en", "ar"}) {
        SCOPED_TRACE(kod);
        vesk::arayuz::dil::uygula(vesk::test::uygulama(), kod);
        const bool sagdan_sola = QString::fromLatin1(kod) == "ar";
        RaporPenceresi d(saat);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        const Parcalar p = parcalar(d);
        ASSERT_EQ(p.satirlar.size(), 2u);
        for (const auto& satir : p.satirlar) {
            SCOPED_TRACE(satir.ad.toStdString());
            // The name label must start at the layout's leading edge, which is the right edge
            // under Arabic.
            vesk::test::bastan_baslar(*satir.ad_etiketi, sagdan_sola, 100);
            const int ad_x = satir.ad_etiketi->mapTo(&d, QPoint()).x();
            const int sayi_x = satir.sayi_etiketi->mapTo(&d, QPoint()).x();
            // The count lies left of the name exactly when the window is right-to-left.
            EXPECT_EQ(sayi_x < ad_x, sagdan_sola);
        }
    }
    // Resets the interface language and the default locale to English, because this test changed
    // the language outside what TearDown restores.
    vesk::arayuz::dil::uygula(vesk::test::uygulama(), "en");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST_F(RaporPenceresiTesti, AltiAddanBesSatirDuzMetin) {
    const QString isaretli = QStringLiteral("<i>tag</i>.example");
    ist::kaydet(an(BUGUN, 8), an(BUGUN, 9), true, 33,
                {{"f", 2}, {"e", 3}, {"d.exe", 7}, {isaretli.toStdString(), 9}, {"c.exe", 7}, {"b", 5}});
    RaporPenceresi d(saat);
    const Parcalar p = parcalar(d);
    ASSERT_EQ(p.satirlar.size(), 5u);
    const std::vector<std::pair<QString, int>> beklenen = {{isaretli, 9}, {"c.exe", 7}, {"d.exe", 7}, {"b", 5}, {"e", 3}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.satirlar[i].ad, beklenen[i].first);
        EXPECT_EQ(p.satirlar[i].ad_etiketi->textFormat(), Qt::PlainText);
        EXPECT_EQ(p.satirlar[i].sayi, D("rapor.deneme", {{"sayi", beklenen[i].second}}));
        EXPECT_EQ(p.satirlar[i].sayi_etiketi->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    }
    // The name column takes all spare width, which pushes the counts against the right edge.
    EXPECT_EQ(p.izgara->columnStretch(0), 1);
    EXPECT_EQ(p.izgara->columnStretch(1), 0);
}

// Blocks recorded without names still count in the blocked box, but the card stays empty; the one
// session is not completed, so the share is 0%.
TEST_F(RaporPenceresiTesti, AdsizEngellemelerBosSatirGosterir) {
    ist::kaydet(an(BUGUN, 8), an(BUGUN, 9), false, 12);
    RaporPenceresi d(saat);
    const Parcalar p = parcalar(d);
    EXPECT_EQ(p.kutular[3]->deger->text(), "12");
    EXPECT_EQ(p.kutular[2]->deger->text(), yuzde(0));
    ASSERT_NE(p.bos, nullptr);
    EXPECT_EQ(p.bos->text(), D("rapor.bos"));
}

// BUGUN is a Wednesday, day 3 in Qt's numbering, so the last bar must carry the Turkish short name
// of day 3, and a zero total reads "0 dk".
TEST_F(RaporPenceresiTesti, GunAdlariArayuzDilinde) {
    vesk::ceviri::dili_ayarla("tr");
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    RaporPenceresi d(saat);
    const Parcalar p = parcalar(d);
    EXPECT_EQ(p.grafik->veri().back().etiket, QLocale(QLocale::Turkish).dayName(3, QLocale::ShortFormat));
    EXPECT_EQ(p.kutular[0]->deger->text(), "0 dk");
    vesk::ceviri::dili_ayarla("en");
}

// Pass 0 clicks Close, pass 1 presses Escape and pass 2 calls close(); each must hide the dialog
// with a Rejected result.
TEST_F(RaporPenceresiTesti, KapatEscapeVePencereKapatmaReddeder) {
    for (int yol = 0; yol < 3; ++yol) {
        SCOPED_TRACE(yol);
        RaporPenceresi d(saat);
        const Parcalar p = parcalar(d);
        d.show();
        if (yol == 0) QTest::mouseClick(p.dugmeler->button(QDialogButtonBox::Close), Qt::LeftButton);
        if (yol == 1) QTest::keyClick(&d, Qt::Key_Escape);
        if (yol == 2) d.close();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
}

// On a desktop whose dialog buttons carry icons, the Close icon is drawn in
// the theme's text colour and follows a switch of the system between light
// and dark while the report is open (the toolkit's own is near-black in both).
TEST_F(RaporPenceresiTesti, KapatSimgesiAcikPenceredeTemaDegisiminiIzler) {
    using vesk::platform::RenkSemasi;
    // Keeps dialog buttons showing icons for the duration of the test, so the Close button has an
    // icon to check.
    vesk::test::DugmeSimgeleri simgeli;
    vesk::test::semaya_gec(RenkSemasi::Light);
    RaporPenceresi p(saat);
    p.show();
    QPushButton* kapat = p.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close);
    ASSERT_NE(kapat, nullptr);
    // Switching Light, then Dark, then back to Light checks that the icon follows the change in
    // both directions while the window stays open.
    for (const RenkSemasi sema : {RenkSemasi::Light, RenkSemasi::Dark, RenkSemasi::Light}) {
        vesk::test::semaya_gec(sema);
        vesk::test::tema_renginde(kapat->icon(), sema);
    }
}

// The constructor without a clock uses the real date. Reading the date before and after the build
// covers a midnight that falls in between.
TEST_F(RaporPenceresiTesti, SaatsizKurucuBugunuKullanir) {
    // Today before and after building: the two differ only across midnight.
    const QDate once = QDate::currentDate();
    RaporPenceresi d;
    const QDate sonra = QDate::currentDate();
    const Parcalar p = parcalar(d);
    ASSERT_EQ(p.grafik->veri().size(), 7);
    const QString bugun = p.grafik->veri().back().etiket;
    EXPECT_TRUE(bugun == QLocale().dayName(once.dayOfWeek(), QLocale::ShortFormat) ||
                bugun == QLocale().dayName(sonra.dayOfWeek(), QLocale::ShortFormat))
        << bugun.toStdString();
}

// Minutes per day of the week, with zero days skipped. Sessions are completed unless i is a
// multiple of 3, and "steam" gets a count of i % 2, which is 0 on even days.
TEST_F(RaporPenceresiTesti, EkranGoruntusu) {
    const int dakika[] = {95, 40, 0, 130, 0, 25, 70};
    for (int i = 0; i < 7; ++i) {
        if (dakika[i] == 0) continue;
        const QDate gun = BUGUN.addDays(i - 6);
        ist::kaydet(an(gun, 9), an(gun, 9) + dakika[i] * 60, i % 3 != 0, i + 2,
                    {{"youtube.com", i + 1}, {"discord", 2}, {"steam", i % 2}, {"reddit.com", 1}, {"twitch.tv", 1}});
    }
    // Each lambda builds a fresh dialog on the fixture's fake clock, so every capture sees the
    // same week.
    vesk::test::iki_dilde_kaydet(QStringLiteral("rapor_penceresi"),
                                  [this] { return std::make_unique<RaporPenceresi>(saat); });
    vesk::test::canli_geciste_kaydet(QStringLiteral("rapor_penceresi"),
                                     [this] { return std::make_unique<RaporPenceresi>(saat); });
    // Clears the recorded statistics so the last capture shows the empty report.
    ist::sifirla();
    vesk::test::iki_dilde_kaydet(QStringLiteral("rapor_penceresi_bos"),
                                  [this] { return std::make_unique<RaporPenceresi>(saat); });
}
