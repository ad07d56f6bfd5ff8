/*
 * Tests for tema::simge, which turns an SVG file named ic_fluent_<name>_20_regular.svg or
 * ic_fluent_<name>_20_filled.svg into a one-size icon painted in the active scheme's text colour.
 * The shipped-icon tests check the real folder beside the executables. They also scan the source
 * tree for literal simge calls, so every name the code asks for must exist and draw. The
 * SimgeKlasoru tests point simge at a temporary folder through test_icin_klasor. They write tiny
 * SVGs of known shape, then check pixels and the exact text of each error type.
 */
#include "vesk/arayuz/sarvimonte_tema/simgeler.h"

#include "destek/arayuz_destek.h"

#include "vesk/arayuz/sarvimonte_tema/tema.h"
#include "vesk/yol.h"

#include "destek/test_destek.h"
#include "sahte/sahte_renk_semasi.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tema = vesk::arayuz::sarvimonte_tema;
using vesk::platform::RenkSemasi;
using vesk::test::dosya_yaz;

using vesk::test::uygulama;
using vesk::test::semaya_gec;

namespace {

// Renders the icon at a square size so tests can read its pixels.
QImage goruntu(const QIcon& ikon, int boyut) { return ikon.pixmap(QSize(boyut, boyut)).toImage(); }

// Upper-case #AARRGGBB, so a fully transparent pixel reads "#00000000" and painted ones carry an
// "#FF" alpha prefix.
QString renk(const QImage& g, int x, int y) { return g.pixelColor(x, y).name(QColor::HexArgb).toUpper(); }

// A drawing with a known shape: the left half of the square filled, once or
// twice in the file.
QByteArray sol_yari(const char* renk1 = "#212121", const char* renk2 = nullptr) {
    // The 20-unit viewBox matches the shipped files. With renk1 alone only the top-left quarter is
    // painted; renk2 adds the bottom-left quarter.
    QByteArray svg = R"(<svg width="20" height="20" viewBox="0 0 20 20" xmlns="http://www.w3.org/2000/svg">)";
    svg += QByteArray(R"(<rect x="0" y="0" width="10" height="10" fill=")") + renk1 + R"("/>)";
    // A second fill of the same colour shows whether recolouring replaces every occurrence or only
    // the first.
    if (renk2 != nullptr) svg += QByteArray(R"(<rect x="0" y="10" width="10" height="10" fill=")") + renk2 + R"("/>)";
    svg += "</svg>";
    return svg;
}

// The message of the error simge throws, or a note that it threw nothing.
template <typename Hata>
std::string hata_metni(const std::function<void()>& cagri) {
    // Only Hata is caught, so an exception of another type escapes and fails the test. A call that
    // throws nothing yields the fixed note, which then mismatches the expected message visibly.
    try {
        cagri();
    } catch (const Hata& h) {
        return h.what();
    }
    return "<no error of the expected kind>";
}

// The hint line simge puts after the missing path; tests compare whole messages, so it must match
// character for character.
const std::string EKLEYIN =
    "Once dosyayi bu paketin simgeler/ klasorune ekleyin (kaynak: Microsoft Fluent UI System Icons, bkz. "
    "simgeler/KAYNAK.md).";

// Icons in a folder of the test's own.
class SimgeKlasoru : public ::testing::Test {
protected:
    // The folder exists but is empty before simge is redirected to it. The Light scheme makes the
    // expected colours the light ones.
    void SetUp() override {
        ASSERT_TRUE(gecici_.isValid());
        klasor_ = gecici_.path() + "/simgeler";
        QDir().mkpath(klasor_);
        tema::test_icin_klasor(klasor_);
        semaya_gec(RenkSemasi::Light);
    }
    // Clears the override set in SetUp, so later tests do not read a folder that gecici_ deletes.
    void TearDown() override { tema::test_icin_klasor({}); }

    // The path as the error messages spell it, for building expected texts.
    std::string yol(const QString& dosya) const { return (klasor_ + "/" + dosya).toStdString(); }

    QTemporaryDir gecici_;
    QString klasor_;
};

}  // namespace

// --- The shipped icons -----------------------------------------------------------------

namespace {

// One literal call found in source: icon name, pixel size and whether the filled variant is asked
// for.
struct Istek {
    QString ad;
    int boyut;
    bool dolu;
};

// The icons a source text asks for with a literal name.
std::vector<Istek> cagrilardaki_simgeler(const QString& metin) {
    // Matches simge( followed by a quoted name, bare or wrapped in QStringLiteral(, QString(,
    // QLatin1String( or with a u prefix, then an optional size and an optional true/false. A name
    // that is not quoted, as in simge(ad), does not match. Static, so it is compiled once for
    // every file scanned.
    static const QRegularExpression cagri(
        R"re(\bsimge\(\s*(?:QStringLiteral\(\s*|QString\(\s*|QLatin1String\(\s*|u)?"([^"]+)"\s*\)?\s*(?:,\s*(\d+)\s*(?:,\s*(true|false))?)?)re");
    std::vector<Istek> istekler;
    for (auto e = cagri.globalMatch(metin); e.hasNext();) {
        const auto m = e.next();
        // A missing size counts as 20 and a missing flag as not filled. For example,
        // simge(QStringLiteral("add"), 16) gives {"add", 16, false}.
        istekler.push_back(
            {m.captured(1), m.captured(2).isEmpty() ? 20 : m.captured(2).toInt(), m.captured(3) == "true"});
    }
    return istekler;
}

// What the windows ask for, and whatever code in the tree asks for by a
// literal name, so a new call with a missing file fails here first.
std::vector<Istek> istenen_simgeler() {
    // Checked in addition to the scan. A duplicate from the scan is simply checked again.
    std::vector<Istek> istekler{{"settings", 20, false}, {"add", 20, false}, {"add", 16, false},
                                {"delete", 20, false}, {"dismiss", 16, false}};
    // The repository root is two folders above this source file, so the scan depends on __FILE__
    // holding the source path. KaynaktakiCagrilarBulunur checks that the tree is there.
    const QDir kok = QFileInfo(QStringLiteral(__FILE__)).dir().filePath("../..");
    QDirIterator dosyalar(kok.filePath("vesk"), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (dosyalar.hasNext()) {
        QFile dosya(dosyalar.next());
        // A file that cannot be opened is skipped and adds no requests.
        if (!dosya.open(QIODevice::ReadOnly)) continue;
        for (const Istek& i : cagrilardaki_simgeler(QString::fromUtf8(dosya.readAll()))) istekler.push_back(i);
    }
    return istekler;
}

}  // namespace

// canonicalFilePath is empty when the folder does not exist, hence the ASSERT before comparing.
TEST(SevkedilenSimgeler, KlasorProgramYanindaVeMutlak) {
    const QString beklenen =
        QFileInfo(vesk::yol::program_klasoru() + "/vesk/arayuz/sarvimonte_tema/simgeler").canonicalFilePath();
    ASSERT_FALSE(beklenen.isEmpty()) << "the build copies the icons beside the executables";
    EXPECT_EQ(tema::SIMGELER_KLASORU(), beklenen);
    EXPECT_TRUE(QDir::isAbsolutePath(tema::SIMGELER_KLASORU()));
    EXPECT_TRUE(QFileInfo::exists(tema::SIMGELER_KLASORU() + "/KAYNAK.md"));
}

TEST(SevkedilenSimgeler, KaynaktakiCagrilarBulunur) {
    const auto istekler = cagrilardaki_simgeler(
        R"(b->setIcon(simge("settings"));
           QIcon e = tema::simge(QStringLiteral("add"), 16);
           auto s = simge( u"delete" , 20, true);  // simge(ad) in a comment is no call
           )");
    ASSERT_EQ(istekler.size(), 3u);
    EXPECT_EQ(istekler[0].ad, "settings");
    EXPECT_EQ(istekler[0].boyut, 20);
    EXPECT_EQ(istekler[1].ad, "add");
    EXPECT_EQ(istekler[1].boyut, 16);
    EXPECT_FALSE(istekler[1].dolu);
    EXPECT_EQ(istekler[2].ad, "delete");
    EXPECT_TRUE(istekler[2].dolu);
    // The source tree is found from here, so the scan is not silently empty.
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(QStringLiteral(__FILE__)).dir().filePath("../../vesk/arayuz")));
}

// For every requested icon: no exception, exactly one size, and a plausible drawing. At 20 px that
// means more than 20 painted pixels and fewer than 200, with both opposite corners transparent.
TEST(SevkedilenSimgeler, IstenenHerSimgeVarVeCizilir) {
    semaya_gec(RenkSemasi::Light);
    const std::vector<Istek> istekler = istenen_simgeler();
    for (const Istek& i : istekler) {
        SCOPED_TRACE(i.ad.toStdString() + " " + std::to_string(i.boyut));
        QIcon ikon;
        ASSERT_NO_THROW(ikon = tema::simge(i.ad, i.boyut, i.dolu));
        // simge yields a single pixmap at the asked size, not a set of sizes.
        ASSERT_EQ(ikon.availableSizes(), QList<QSize>{QSize(i.boyut, i.boyut)});
        const QImage g = goruntu(ikon, i.boyut);
        int boyali = 0;
        for (int y = 0; y < g.height(); ++y)
            for (int x = 0; x < g.width(); ++x)
                if (g.pixelColor(x, y).alpha() > 0) ++boyali;
        EXPECT_GT(boyali, i.boyut) << "the drawing shows";
        // Integer arithmetic, e.g. 16 * 16 / 2 = 128 for a 16 px icon.
        EXPECT_LT(boyali, i.boyut * i.boyut / 2) << "an outline icon, not a filled square";
        EXPECT_EQ(g.pixelColor(0, 0).alpha(), 0);
        EXPECT_EQ(g.pixelColor(i.boyut - 1, i.boyut - 1).alpha(), 0);
    }
}

// Every shipped file must follow the name pattern simge builds, use a 20-unit viewBox and contain
// only #212121. That colour is the one simge requires, as BeklenmeyenBicimVeGecersizSvg shows.
TEST(SevkedilenSimgeler, DosyalarTekRenkli20PikselSvg) {
    const QDir klasor(tema::SIMGELER_KLASORU());
    const QStringList dosyalar = klasor.entryList({"*.svg"}, QDir::Files);
    ASSERT_FALSE(dosyalar.isEmpty());
    const QRegularExpression ad_bicimi(R"(^ic_fluent_[a-z0-9_]+_20_(regular|filled)\.svg$)");
    // Any hex colour of 3 to 8 digits. Each must be exactly "#212121", so a lower-case or
    // different colour fails.
    const QRegularExpression renkler(R"(#[0-9A-Fa-f]{3,8}\b)");
    for (const QString& ad : dosyalar) {
        SCOPED_TRACE(ad.toStdString());
        EXPECT_TRUE(ad_bicimi.match(ad).hasMatch());
        QFile dosya(klasor.filePath(ad));
        ASSERT_TRUE(dosya.open(QIODevice::ReadOnly));
        const QString metin = QString::fromUtf8(dosya.readAll());
        EXPECT_TRUE(metin.contains(R"(viewBox="0 0 20 20")"));
        EXPECT_TRUE(metin.contains(R"(fill="#212121")"));
        for (auto e = renkler.globalMatch(metin); e.hasNext();) EXPECT_EQ(e.next().captured(0), "#212121");
    }
}

// The 20-unit drawing is scaled by 2 at 40 px, so bars on units 9 to 10 cover pixels 18 and 19.
TEST(SevkedilenSimgeler, AcikVeKoyuTemadaMetinRengi) {
    // The plus sign's bars lie on the pixel grid (9 to 10); at 40 px they are
    // 2 px wide, so the pixels where they cross are fully covered.
    struct Durum {
        RenkSemasi sema;
        const char* renk;
    } durumlar[] = {{RenkSemasi::Light, "#FF0F141B"}, {RenkSemasi::Dark, "#FFEEF2F7"}};
    for (const Durum& d : durumlar) {
        semaya_gec(d.sema);
        const QImage g = goruntu(tema::simge("add", 40), 40);
        for (int x : {18, 19})
            for (int y : {18, 19}) EXPECT_EQ(renk(g, x, y), QLatin1String(d.renk)) << x << "," << y;
        // Pixel (2,2) lies off the plus sign and must stay transparent.
        EXPECT_EQ(g.pixelColor(2, 2).alpha(), 0);
    }
    // Restores the scheme the other tests assume.
    semaya_gec(RenkSemasi::Light);
}

// --- Drawing ---------------------------------------------------------------------------

TEST_F(SimgeKlasoru, HerGecisRenklenirDisiSaydamKalir) {
    dosya_yaz(klasor_ + "/ic_fluent_iki_20_regular.svg", sol_yari("#212121", "#212121"));
    for (RenkSemasi sema : {RenkSemasi::Light, RenkSemasi::Dark}) {
        semaya_gec(sema);
        // The expected colour comes from the active tokens' text colour. mid(1) drops its '#' and
        // "#FF" adds the opaque alpha that renk reports.
        const QString beklenen = "#FF" + tema::etkin_belirtecler().metin.mid(1);
        const QImage g = goruntu(tema::simge("iki"), 20);
        EXPECT_EQ(renk(g, 2, 2), beklenen);
        EXPECT_EQ(renk(g, 2, 17), beklenen) << "the second occurrence is recoloured too";
        // The bottom-right pixel of the lower rectangle, checking that it reaches its edge.
        EXPECT_EQ(renk(g, 9, 19), beklenen);
        // The right half has no drawing; it must stay fully transparent, so recolouring does not
        // fill the background.
        for (int x : {10, 15, 19}) EXPECT_EQ(renk(g, x, 5), "#00000000");
    }
}

TEST_F(SimgeKlasoru, BoyutTekResimAyniDosyadan) {
    dosya_yaz(klasor_ + "/ic_fluent_kare_20_regular.svg", sol_yari());
    // The same 20-unit file at three sizes. At 16 the painted quarter ends at pixel 7 and pixel 8
    // is empty.
    for (int boyut : {16, 20, 32}) {
        const QIcon ikon = tema::simge("kare", boyut);
        ASSERT_EQ(ikon.availableSizes(), QList<QSize>{QSize(boyut, boyut)});
        const QImage g = goruntu(ikon, boyut);
        ASSERT_EQ(g.size(), QSize(boyut, boyut));
        // The drawing fills the square: the top-left quarter is painted.
        EXPECT_EQ(renk(g, boyut / 2 - 1, boyut / 2 - 1), "#FF0F141B");
        EXPECT_EQ(renk(g, boyut / 2, boyut / 2 - 1), "#00000000");
    }
}

// Only the filled file covers the right half, so (15,5) shows which file was used.
TEST_F(SimgeKlasoru, DoluDosyaSecilir) {
    dosya_yaz(klasor_ + "/ic_fluent_x_20_regular.svg", sol_yari());
    dosya_yaz(klasor_ + "/ic_fluent_x_20_filled.svg",
              R"(<svg width="20" height="20" viewBox="0 0 20 20" xmlns="http://www.w3.org/2000/svg">)"
              R"(<rect x="0" y="0" width="20" height="20" fill="#212121"/></svg>)");
    EXPECT_EQ(renk(goruntu(tema::simge("x", 20, true), 20), 15, 5), "#FF0F141B");
    EXPECT_EQ(renk(goruntu(tema::simge("x", 20, false), 20), 15, 5), "#00000000");
}

// --- Errors ------------------------------------------------------------------------

TEST_F(SimgeKlasoru, EksikSimgeMesajiVeMevcutListe) {
    // The listing holds only .svg files directly in the folder, matching the extension in any
    // case. It leaves out KAYNAK.md and the subfolder's file, and comes in the order given in the
    // expected text.
    dosya_yaz(klasor_ + "/ic_fluent_b_20_regular.svg", sol_yari());
    dosya_yaz(klasor_ + "/A.SVG", sol_yari());
    dosya_yaz(klasor_ + "/a.svg", sol_yari());
    dosya_yaz(klasor_ + "/KAYNAK.md", "x");
    dosya_yaz(klasor_ + "/alt/ic_fluent_gizli_20_regular.svg", sol_yari());
    EXPECT_EQ(hata_metni<tema::SimgeBulunamadi>([] { tema::simge("yok"); }),
              "Simge bulunamadi: " + yol("ic_fluent_yok_20_regular.svg") + "\n" + EKLEYIN + "\n" +
                  "Pakette mevcut simgeler: A.SVG, a.svg, ic_fluent_b_20_regular.svg");
    // The name is taken as it is: no change of case.
    EXPECT_THROW(tema::simge("B"), tema::SimgeBulunamadi);
}

// Asking for the filled variant never falls back to the regular file; the message names the
// _filled path.
TEST_F(SimgeKlasoru, DoluIstenipYalnizDuzVarsaBulunamaz) {
    dosya_yaz(klasor_ + "/ic_fluent_add_20_regular.svg", sol_yari());
    EXPECT_EQ(hata_metni<tema::SimgeBulunamadi>([] { tema::simge("add", 20, true); }),
              "Simge bulunamadi: " + yol("ic_fluent_add_20_filled.svg") + "\n" + EKLEYIN + "\n" +
                  "Pakette mevcut simgeler: ic_fluent_add_20_regular.svg");
    EXPECT_NO_THROW(tema::simge("add"));
}

// A folder with no SVG and a folder that does not exist both end the message with "(yok)".
TEST_F(SimgeKlasoru, SvgYoksaYaDaKlasorYoksaYokYazar) {
    dosya_yaz(klasor_ + "/KAYNAK.md", "x");
    const std::string son = "\nPakette mevcut simgeler: (yok)";
    const std::string bos = hata_metni<tema::SimgeBulunamadi>([] { tema::simge("add"); });
    EXPECT_TRUE(bos.ends_with(son)) << bos;

    // Points simge at a missing folder in mid-test; TearDown still clears the override.
    tema::test_icin_klasor(klasor_ + "/olmayan");
    const std::string yok = hata_metni<tema::SimgeBulunamadi>([] { tema::simge("add"); });
    EXPECT_EQ(yok, "Simge bulunamadi: " + (klasor_ + "/olmayan/ic_fluent_add_20_regular.svg").toStdString() + "\n" +
                       EKLEYIN + son);
}

// A file without the #212121 fill is rejected as SimgeGecersiz.
TEST_F(SimgeKlasoru, BeklenmeyenBicimVeGecersizSvg) {
    dosya_yaz(klasor_ + "/ic_fluent_renkli_20_regular.svg", sol_yari("#FF0000"));
    EXPECT_EQ(hata_metni<tema::SimgeGecersiz>([] { tema::simge("renkli"); }),
              "Simge beklenmeyen bicimde, fill='#212121' bulunamadi: " + yol("ic_fluent_renkli_20_regular.svg"));

    // This file has the fill text, so it passes that check and is then rejected by Qt's SVG parser
    // with a different message.
    dosya_yaz(klasor_ + "/ic_fluent_bozuk_20_regular.svg", "<svg fill=\"#212121\"><rect");
    EXPECT_EQ(hata_metni<tema::SimgeGecersiz>([] { tema::simge("bozuk"); }),
              "Simge SVG'si Qt tarafindan gecersiz sayildi: " + yol("ic_fluent_bozuk_20_regular.svg"));
    // Both are value errors.
    EXPECT_THROW(tema::simge("renkli"), std::invalid_argument);
}

TEST_F(SimgeKlasoru, OkunamayanDosyaHataVerir) {
    // Text that is not UTF-8, and a folder where the file should be.
    dosya_yaz(klasor_ + "/ic_fluent_latin_20_regular.svg", sol_yari().replace("<svg ", "<svg data-x=\"\xE7\" "));
    EXPECT_THROW(tema::simge("latin"), tema::SimgeOkunamadi);
    // A folder at the file's path is found, so the error is SimgeOkunamadi rather than
    // SimgeBulunamadi.
    QDir().mkpath(klasor_ + "/ic_fluent_klasor_20_regular.svg");
    EXPECT_THROW(tema::simge("klasor"), tema::SimgeOkunamadi);
}
