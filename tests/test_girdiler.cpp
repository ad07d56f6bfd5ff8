// The rule every list entry passes: typed or chosen, ready-made, or read back
// from a file.
#include "vesk/girdiler.h"

#include "vesk/ayarlar.h"
#include "vesk/site_engelleyici.h"

#include <gtest/gtest.h>

namespace g = vesk::girdiler;
namespace ay = vesk::ayarlar;
using g::Red;

namespace {

// Builds the QString from UTF-16 code units, so the non-ASCII names below do not depend on how
// narrow literals in the source are encoded.
QString u(const char16_t* metin) { return QString::fromUtf16(metin); }

// Any member of the protected set of the system the tests run on.
QString korunan_bir_ad() { return *ay::KORUNAN_SURECLER().cbegin(); }

}  // namespace

// The last path part, lower-cased, becomes the key. A trailing slash leaves nothing and is refused
// as empty, and two spaces keep their text yet still count as empty. A protected name is caught
// after lower-casing, whatever folder or case it comes with.
TEST(ProgramGirdisi, PathsAndNamesBecomeLowerCaseKeys) {
    const struct {
        QString girilen;
        QString ad;
        Red red;
    } durumlar[] = {
        {"/opt/Steam/Steam", "steam", Red::Yok},
        {"C:\\Apps\\Steam\\Steam.EXE", "steam.exe", Red::Yok},
        {"Discord", "discord", Red::Yok},
        {"/usr/bin/", "", Red::Bos},
        {"", "", Red::Bos},
        {"  ", "  ", Red::Bos},
        {"/usr/lib/" + korunan_bir_ad().toUpper(), korunan_bir_ad(), Red::Korunan},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.girilen.toStdString());
        const g::Girdi girdi = g::program_girdisi(d.girilen);
        EXPECT_EQ(girdi.ad, d.ad);
        EXPECT_EQ(girdi.red, d.red);
        // Each row checks that alindi_mi agrees with the refusal: true exactly when red is Yok.
        EXPECT_EQ(girdi.alindi_mi(), d.red == Red::Yok);
    }
}

// Scheme, www, port and path are cut and the rest lower-cased, and outer blanks are trimmed, as
// localhost shows. Names made only of digit labels are refused as addresses, while one name label
// among the digits is enough to pass. The last row parses as Unicode, but its ASCII form would
// pass the 63-character label limit of DNS.
TEST(SiteGirdisi, TypedTextBecomesASiteNameOrIsRefused) {
    const struct {
        const char* ne;
        QString girilen;
        QString ad;
        Red red;
    } durumlar[] = {
        {"address with scheme, www, port and path", "HTTPS://www.Example.com:8080/x", "example.com", Red::Yok},
        {"spaces only", "   ", "", Red::Bos},
        {"empty", "", "", Red::Bos},
        {"no dot", "  localhost ", "localhost", Red::Gecersiz},
        {"a blank inside", "my site.com", "my site.com", Red::Gecersiz},
        {"dotted address", "192.0.2.1", "192.0.2.1", Red::IpAdresi},
        {"dotted address as a web address", "http://10.0.0.1:8080/admin", "10.0.0.1", Red::IpAdresi},
        {"short dotted address", "127.1", "127.1", Red::IpAdresi},
        {"digits with a name are a name", "123.example", "123.example", Red::Yok},
        {"a name ending in digits", "example.123", "example.123", Red::Yok},
        {"international name", u(u"\u00D6rnek.Example"), u(u"\u00F6rnek.example"), Red::Yok},
        {"international name in another script", u(u"\u043F\u0440\u0438\u043C\u0435\u0440.\u0440\u0444"),
         u(u"\u043F\u0440\u0438\u043C\u0435\u0440.\u0440\u0444"), Red::Yok},
        {"a label too long for an ASCII form", QString(64, QChar(0xF6)) + ".example",
         QString(64, QChar(0xF6)) + ".example", Red::Gecersiz},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ne);
        const g::Girdi girdi = g::site_girdisi(d.girilen);
        EXPECT_EQ(girdi.ad, d.ad);
        EXPECT_EQ(girdi.red, d.red);
    }
}

TEST(SiteGirdisi, AnAcceptedInternationalNameHasAnAsciiFormToMatch) {
    const g::Girdi girdi = g::site_girdisi(u(u"b\u00FCcher.example"));
    ASSERT_TRUE(girdi.alindi_mi());
    // The accepted name converts to the xn-- form that the site blocker matches against.
    EXPECT_EQ(vesk::site_engelleyici::ascii_bicimi(girdi.ad), "xn--bcher-kva.example");
}

TEST(ListeleriAyikla, StoredListsPassTheSameRuleAsTypedEntries) {
    // Refused entries drop out and each key appears once, in first-seen order: Steam,
    // /usr/games/steam and STEAM all give steam, and Reddit.com folds into reddit.com.
    const g::Listeler l = g::listeleri_ayikla(
        {"Steam", "/usr/games/steam", korunan_bir_ad(), "", "discord", "STEAM", "/usr/bin/"},
        {"youtube.com", "https://WWW.YouTube.com/watch", "192.0.2.1", "localhost", "", "reddit.com", "Reddit.com",
         u(u"\u00D6rnek.example")});
    EXPECT_EQ(l.programlar, (QStringList{"steam", "discord"}));
    EXPECT_EQ(l.siteler, (QStringList{"youtube.com", "reddit.com", u(u"\u00F6rnek.example")}));
}

TEST(ListeleriAyikla, ReadyMadeListsPassUnchanged) {
    // Ready-made lists are already in key form with no repeats, so each category must come back
    // exactly as it went in.
    for (const ay::HazirListe& h : ay::HAZIR_LISTELER()) {
        SCOPED_TRACE(h.kategori.toStdString());
        const g::Listeler l = g::listeleri_ayikla(h.programlar, h.siteler);
        EXPECT_EQ(l.programlar, h.programlar);
        EXPECT_EQ(l.siteler, h.siteler);
    }
}
