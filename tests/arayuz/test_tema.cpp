/*
 * Tests the theme's fixed data and behaviour: the two colour token sets and size constants, the
 * choice of style name from build number, OS name and available style keys, the palettes built for
 * each colour scheme, and applying the theme to the running application. The application tests put
 * a fake colour-scheme source in place and call uygula. They then record, at each emission of the
 * theme-change signal, what the application palette and etkin_belirtecler held. The active token
 * set is process-wide state, so the first test only holds if it runs before anything in the
 * process applies the theme.
 */
#include "vesk/arayuz/sarvimonte_tema/belirtecler.h"

#include "destek/arayuz_destek.h"
#include "vesk/arayuz/sarvimonte_tema/tema.h"

#include "sahte/sahte_renk_semasi.h"

#include <QApplication>
#include <QColor>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>

#include <vector>

namespace tema = vesk::arayuz::sarvimonte_tema;
using vesk::platform::RenkSemasi;
using vesk::test::SahteRenkSemasi;
using vesk::test::SahteRenkSemasiYerinde;

using vesk::test::uygulama;

namespace {
// Flattens the twelve colour fields in declaration order so whole sets can be compared by
// position. A field added to Belirtecler needs this list and the expected vectors below changed
// together.
std::vector<QString> alanlar(const tema::Belirtecler& b) {
    return {b.vurgu,  b.vurgu_dolgu, b.vurgu_dolgu_metin, b.vurgu_acik, b.metin,  b.metin_soluk,
            b.zemin,  b.zemin_alt,   b.cizgi,             b.olumlu,     b.uyari,  b.olumsuz};
}
}  // namespace

// Kept first: nothing in this process has applied the theme yet.
TEST(TemaOncesi, UygulamadanOnceAcikSetGecerli) {
    // The active set defaults to ACIK until uygula runs. A test earlier in the same process that
    // applied the theme would make this fail, so this test must stay first in the file.
    EXPECT_EQ(tema::etkin_belirtecler(), tema::ACIK);
}

// --- Tokens -------------------------------------------------------------------

TEST(Belirtecler, IkiSetinDegerleriSirasiyla) {
    // Expected values in the order alanlar returns them: index 0 is vurgu, index 11 is olumsuz.
    const std::vector<QString> acik{"#3A7BFD", "#2B62D9", "#FFFFFF", "#EAF1FF", "#0F141B", "#566171",
                                    "#FFFFFF", "#F5F7FA", "#E2E7EE", "#1A7F4B", "#9A5B00", "#B4232A"};
    const std::vector<QString> koyu{"#8AB4FF", "#8AB4FF", "#0B1017", "#16233A", "#EEF2F7", "#9AA7B6",
                                    "#0B1017", "#121923", "#253041", "#4CC38A", "#F0B34A", "#FF7B80"};
    EXPECT_EQ(alanlar(tema::ACIK), acik);
    EXPECT_EQ(alanlar(tema::KOYU), koyu);
    // A record built from the same twelve values in the field order is equal.
    EXPECT_EQ(tema::ACIK, (tema::Belirtecler{acik[0], acik[1], acik[2], acik[3], acik[4], acik[5], acik[6],
                                             acik[7], acik[8], acik[9], acik[10], acik[11]}));
    // Aggregate initialisation in field order must equal the constant, so operator== compares
    // field values rather than identity.
    EXPECT_EQ(tema::KOYU, (tema::Belirtecler{koyu[0], koyu[1], koyu[2], koyu[3], koyu[4], koyu[5], koyu[6],
                                             koyu[7], koyu[8], koyu[9], koyu[10], koyu[11]}));
    EXPECT_NE(tema::ACIK, tema::KOYU);
    // Only the last field is changed, by one digit, so the inequality shows that equality also
    // covers olumsuz.
    tema::Belirtecler bir_farkli = tema::ACIK;
    bir_farkli.olumsuz = "#B4232B";
    EXPECT_NE(bir_farkli, tema::ACIK);
}

TEST(Belirtecler, RenkMetinleriBuyukHarfliVeOpak) {
    for (const tema::Belirtecler* set : {&tema::ACIK, &tema::KOYU}) {
        for (const QString& renk : alanlar(*set)) {
            SCOPED_TRACE(renk.toStdString());
            // Seven characters means '#' plus six hex digits, with no alpha part and no short
            // form. Together with the uppercase check this fixes one exact spelling for every
            // colour.
            EXPECT_EQ(renk.size(), 7);
            EXPECT_EQ(renk, renk.toUpper());
            const QColor c = QColor::fromString(renk);
            ASSERT_TRUE(c.isValid());
            EXPECT_EQ(c.alpha(), 255);
        }
    }
    // In the dark set the accent and the accent fill are the same value, while the light set uses
    // a separate fill. In both sets, text on the accent fill uses the background value.
    EXPECT_EQ(tema::KOYU.vurgu, tema::KOYU.vurgu_dolgu);
    EXPECT_NE(tema::ACIK.vurgu, tema::ACIK.vurgu_dolgu);
    EXPECT_EQ(tema::ACIK.vurgu_dolgu_metin, tema::ACIK.zemin);
    EXPECT_EQ(tema::KOYU.vurgu_dolgu_metin, tema::KOYU.zemin);
}

TEST(Belirtecler, OlcuSabitleri) {
    EXPECT_EQ(tema::BOSLUK_4, 4);
    EXPECT_EQ(tema::BOSLUK_8, 8);
    EXPECT_EQ(tema::BOSLUK_12, 12);
    EXPECT_EQ(tema::BOSLUK_16, 16);
    EXPECT_EQ(tema::YARICAP_KONTROL, 4);
    EXPECT_EQ(tema::YARICAP_PANEL, 8);
    EXPECT_EQ(tema::PUNTO_BASLIK, 14);
    EXPECT_TRUE(tema::KALIN_BASLIK);
    EXPECT_EQ(tema::PUNTO_ALT_BASLIK, 11);
    EXPECT_TRUE(tema::KALIN_ALT_BASLIK);
}

// --- Style decision -------------------------------------------------------------

TEST(Stil, KararTablosu) {
    // Three key lists: one with an exact "windows11", one without it, and one with only
    // differently cased variants, which shows the key match is case-sensitive.
    const QStringList on11{"windowsvista", "Windows", "windows11", "Fusion"};
    const QStringList on11siz{"windowsvista", "Windows", "Fusion"};
    const QStringList buyuk_harfli{"windowsvista", "Windows11", "WINDOWS11", "Fusion"};
    // windows11 is chosen only when the build is at least 22000, the OS name is exactly "Windows"
    // and the keys contain exactly "windows11". Every other row falls back to Fusion; for example,
    // 21999 is one below the threshold and a lowercase "windows" does not match.
    struct Durum {
        int derleme;
        const char* sistem;
        QStringList stiller;
        const char* beklenen;
    } durumlar[] = {
        {22000, "Windows", on11, "windows11"},
        {22631, "Windows", on11, "windows11"},
        {21999, "Windows", on11, "Fusion"},
        {19044, "Windows", on11, "Fusion"},
        {22631, "Windows", on11siz, "Fusion"},
        {22631, "Windows", buyuk_harfli, "Fusion"},
        {22631, "windows", on11, "Fusion"},
        {22631, "Linux", on11, "Fusion"},
        {0, "Linux", on11, "Fusion"},
        {22000, "Windows", {}, "Fusion"},
    };
    for (const Durum& d : durumlar) {
        SCOPED_TRACE(std::to_string(d.derleme) + " " + d.sistem + " " + d.stiller.join(',').toStdString());
        EXPECT_EQ(tema::_stil_adi(d.derleme, QString::fromLatin1(d.sistem), d.stiller), QLatin1String(d.beklenen));
    }
    // The threshold equals the first row's build, so the 22000 and 21999 rows sit on either side
    // of it.
    EXPECT_EQ(tema::WINDOWS11_TABAN_DERLEME, 22000);
}

TEST(Stil, BuMakinedeFusionVeFabrikadaVar) {
    // On the test host the live decision is expected to give Fusion, and the style factory must be
    // able to build it.
    EXPECT_EQ(tema::secilecek_stil(), "Fusion");
    EXPECT_TRUE(QStyleFactory::keys().contains("Fusion", Qt::CaseInsensitive));
}

// --- Palettes -------------------------------------------------------------------

namespace {
// Expected colour for one palette role. Active and Inactive share one value and Disabled has its
// own; ad only labels the trace output.
struct RolRengi {
    QPalette::ColorRole rol;
    const char* ad;
    const char* etkin;    // Active and Inactive groups
    const char* devre_disi;  // Disabled group
};

// Checks every role in all three groups. HexRgb drops alpha, so opacity is checked separately, and
// the result is uppercased to match the table's spelling.
void palet_tablosunu_denetle(const QPalette& p, const std::vector<RolRengi>& tablo) {
    for (const RolRengi& r : tablo) {
        for (QPalette::ColorGroup grup : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            SCOPED_TRACE(std::string(r.ad) + " group " + std::to_string(int(grup)));
            const QColor c = p.color(grup, r.rol);
            const char* beklenen = grup == QPalette::Disabled ? r.devre_disi : r.etkin;
            EXPECT_EQ(c.name(QColor::HexRgb).toUpper(), QLatin1String(beklenen));
            EXPECT_EQ(c.alpha(), 255);
        }
    }
}
}  // namespace

TEST(Palet, AcikSemaTamTablo) {
    // In the light palette the disabled text roles take the metin_soluk value #566171, and the
    // disabled Highlight takes the zemin_alt value #F5F7FA.
    palet_tablosunu_denetle(tema::_palet_kur(RenkSemasi::Light),
                            {
                                {QPalette::Window, "Window", "#FFFFFF", "#FFFFFF"},
                                {QPalette::WindowText, "WindowText", "#0F141B", "#566171"},
                                {QPalette::Base, "Base", "#FFFFFF", "#FFFFFF"},
                                {QPalette::AlternateBase, "AlternateBase", "#F5F7FA", "#F5F7FA"},
                                {QPalette::ToolTipBase, "ToolTipBase", "#F5F7FA", "#F5F7FA"},
                                {QPalette::ToolTipText, "ToolTipText", "#0F141B", "#0F141B"},
                                {QPalette::Text, "Text", "#0F141B", "#566171"},
                                {QPalette::PlaceholderText, "PlaceholderText", "#566171", "#566171"},
                                {QPalette::Button, "Button", "#F5F7FA", "#F5F7FA"},
                                {QPalette::ButtonText, "ButtonText", "#0F141B", "#566171"},
                                {QPalette::BrightText, "BrightText", "#B4232A", "#B4232A"},
                                {QPalette::Link, "Link", "#2B62D9", "#2B62D9"},
                                {QPalette::LinkVisited, "LinkVisited", "#2B62D9", "#2B62D9"},
                                {QPalette::Highlight, "Highlight", "#EAF1FF", "#F5F7FA"},
                                {QPalette::HighlightedText, "HighlightedText", "#0F141B", "#566171"},
                            });
}

TEST(Palet, KoyuSemaTamTablo) {
    // Unlike light, the dark palette's Base changes between groups: #121923 when active, and the
    // zemin value #0B1017 when disabled.
    palet_tablosunu_denetle(tema::_palet_kur(RenkSemasi::Dark),
                            {
                                {QPalette::Window, "Window", "#0B1017", "#0B1017"},
                                {QPalette::WindowText, "WindowText", "#EEF2F7", "#9AA7B6"},
                                {QPalette::Base, "Base", "#121923", "#0B1017"},
                                {QPalette::AlternateBase, "AlternateBase", "#121923", "#121923"},
                                {QPalette::ToolTipBase, "ToolTipBase", "#121923", "#121923"},
                                {QPalette::ToolTipText, "ToolTipText", "#EEF2F7", "#EEF2F7"},
                                {QPalette::Text, "Text", "#EEF2F7", "#9AA7B6"},
                                {QPalette::PlaceholderText, "PlaceholderText", "#9AA7B6", "#9AA7B6"},
                                {QPalette::Button, "Button", "#121923", "#121923"},
                                {QPalette::ButtonText, "ButtonText", "#EEF2F7", "#9AA7B6"},
                                {QPalette::BrightText, "BrightText", "#FF7B80", "#FF7B80"},
                                {QPalette::Link, "Link", "#8AB4FF", "#8AB4FF"},
                                {QPalette::LinkVisited, "LinkVisited", "#8AB4FF", "#8AB4FF"},
                                {QPalette::Highlight, "Highlight", "#16233A", "#121923"},
                                {QPalette::HighlightedText, "HighlightedText", "#EEF2F7", "#9AA7B6"},
                            });
}

// Compares every role, including those missing from the tables above, in the Active and Disabled
// groups, so an Unknown scheme must match light exactly.
TEST(Palet, BilinmeyenSemaAcikPaletVerir) {
    const QPalette bilinmeyen = tema::_palet_kur(RenkSemasi::Unknown);
    const QPalette acik = tema::_palet_kur(RenkSemasi::Light);
    for (QPalette::ColorGroup grup : {QPalette::Active, QPalette::Disabled}) {
        for (int rol = 0; rol < QPalette::NColorRoles; ++rol) {
            const auto r = static_cast<QPalette::ColorRole>(rol);
            EXPECT_EQ(bilinmeyen.color(grup, r), acik.color(grup, r)) << rol;
        }
    }
}

// --- Applying the theme -----------------------------------------------------------

namespace {
// What a handler of the theme signal saw when it ran.
struct Gozlem {
    // Base colour of the application palette at the moment the signal fired.
    QString taban;
    QString pencere_metni;
    // Active token set at the moment the signal fired.
    tema::Belirtecler set;
};

class TemaUygulama : public ::testing::Test {
protected:
    void SetUp() override {
        // Reading the palette and active set inside the handler shows that both were already
        // updated when the signal was emitted, not after it.
        baglanti_ = QObject::connect(&tema::tema_degisti_sinyali(), &tema::TemaSinyalleri::degisti, [this] {
            gozlemler_.push_back({QApplication::palette().color(QPalette::Base).name().toUpper(),
                                  QApplication::palette().color(QPalette::WindowText).name().toUpper(),
                                  tema::etkin_belirtecler()});
        });
    }
    // Disconnecting stops a later emission from pushing into the vector of a fixture that has
    // already been destroyed.
    void TearDown() override { QObject::disconnect(baglanti_); }

    std::vector<Gozlem> gozlemler_;
    QMetaObject::Connection baglanti_;
};
}  // namespace

TEST_F(TemaUygulama, BilinmeyenSemaAcikSayilirVeSinyalBirKezGelir) {
    SahteRenkSemasi sahte(RenkSemasi::Unknown);
    SahteRenkSemasiYerinde yerinde(sahte);
    // One uygula call with an Unknown scheme must emit exactly once and end on the light set.
    // QStyle::name reports the style in lowercase.
    tema::uygula(uygulama());

    ASSERT_EQ(gozlemler_.size(), 1u);
    EXPECT_EQ(gozlemler_[0].taban, "#FFFFFF");
    EXPECT_EQ(gozlemler_[0].pencere_metni, "#0F141B");
    EXPECT_EQ(gozlemler_[0].set, tema::ACIK);
    EXPECT_EQ(tema::etkin_belirtecler(), tema::ACIK);
    EXPECT_EQ(QApplication::style()->name(), "fusion");
}

TEST_F(TemaUygulama, SistemKoyuyaGecinceBirKezYenidenUygulanir) {
    SahteRenkSemasi sahte(RenkSemasi::Light);
    SahteRenkSemasiYerinde yerinde(sahte);
    tema::uygula(uygulama());
    ASSERT_EQ(gozlemler_.size(), 1u);
    EXPECT_EQ(gozlemler_[0].set, tema::ACIK);

    // The count is checked right after degistir with no event loop run, so the reapply and the
    // emission happen synchronously.
    sahte.degistir(RenkSemasi::Dark);
    // The handler already saw the dark palette and the dark set.
    ASSERT_EQ(gozlemler_.size(), 2u);
    EXPECT_EQ(gozlemler_[1].taban, "#121923");
    EXPECT_EQ(gozlemler_[1].pencere_metni, "#EEF2F7");
    EXPECT_EQ(gozlemler_[1].set, tema::KOYU);
    // The disabled Base value comes from the dark palette table.
    EXPECT_EQ(QApplication::palette().color(QPalette::Disabled, QPalette::Base).name().toUpper(), "#0B1017");

    // Back to light, then a notice that repeats the scheme: applied each time.
    sahte.degistir(RenkSemasi::Light);
    // A notice repeating the current scheme still reapplies and emits: 4 is the first apply plus
    // dark, light and light.
    sahte.degistir(RenkSemasi::Light);
    ASSERT_EQ(gozlemler_.size(), 4u);
    EXPECT_EQ(gozlemler_[2].set, tema::ACIK);
    EXPECT_EQ(gozlemler_[3].taban, "#FFFFFF");

    // A notice of an unknown scheme falls back to light as well.
    sahte.degistir(RenkSemasi::Dark);
    sahte.degistir(RenkSemasi::Unknown);
    // The two notices above add two emissions to the earlier four, and the last one, Unknown,
    // resolves to the light set.
    ASSERT_EQ(gozlemler_.size(), 6u);
    EXPECT_EQ(gozlemler_[5].set, tema::ACIK);
}

TEST_F(TemaUygulama, KoyuSistemdeIlkUygulamaKoyuSetiVerir) {
    SahteRenkSemasi sahte(RenkSemasi::Dark);
    SahteRenkSemasiYerinde yerinde(sahte);
    tema::uygula(uygulama());
    ASSERT_EQ(gozlemler_.size(), 1u);
    EXPECT_EQ(gozlemler_[0].set, tema::KOYU);
    EXPECT_EQ(tema::etkin_belirtecler(), tema::KOYU);
    // The first apply on a dark system uses the dark Window value directly, with no light apply
    // before it.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).name().toUpper(), "#0B1017");
}
