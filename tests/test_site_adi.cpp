/*
 * Tests the free functions of the site blocker namespace with gtest: turning typed text into a
 * site name, deciding whether a name may go on a list, giving the ASCII comparison form of
 * international names, and reporting whether the effective user is root. Each table test walks an
 * array of cases, with SCOPED_TRACE naming the failing one. The first test feeds site_adi's output
 * straight into gecerli_site_mi, so every case pins both the normalisation and the verdict on what
 * it yields.
 */
#include "vesk/site_engelleyici.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace se = vesk::site_engelleyici;

namespace {

// Builds the QString from a UTF-16 literal, so that non-ASCII code points, including those outside
// the basic plane held as surrogate pairs, reach the functions exactly as written.
QString u(const char16_t* metin) { return QString::fromUtf16(metin); }

}  // namespace

// --- Typed text -> site name, and whether the result may go on a list -----------

TEST(SiteAdi, GirilenMetinSiteAdinaDonusur) {
    // ad is only the trace label. site is the expected output of site_adi. gecerli is the verdict
    // expected on that output, not on the raw girilen text.
    struct Ornek {
        const char* ad;
        QString girilen;
        QString site;
        bool gecerli;
    };
    const Ornek ornekler[] = {
        {"adres, büyük harf, yol ve sorgu", u(u"  HTTPS://WWW.Example.COM/path?q=1  "), "example.com", true},
        {"kısa adres", "https://www.Example.COM/x", "example.com", true},
        {"port ve bölü", "http://example.com:8080/", "example.com", true},
        {"yalnız port", "example.com:443", "example.com", true},
        {"boş", "", "", false},
        {"yalnız boşluk", "   ", "", false},
        {"https sonra http: ikisi de gider", "https://http://example.com", "example.com", true},
        {"http sonra https: şema sözcüğü kalır", "http://https://example.com", "https", false},
        {"http iki kez: yalnız biri gider", "http://http://example.com", "http", false},
        {"başka şema tanınmaz", "ftp://example.com", "ftp", false},
        {"baştaki ve sondaki noktalar", "...example.com...", "example.com", true},
        {"noktalar www'den önce gider", ".www.example.com", "example.com", true},
        {"www bir kez gider", "www.www.example.com", "www.example.com", true},
        {"yalnız www.", "www.", "www", false},
        {"başka alt alan kalır", "m.example.com", "m.example.com", true},
        {"www önekli olmayan", "wwwexample.com", "wwwexample.com", true},
        {"U+0130 iki karaktere iner, birleşen işaret reddedilir", u(u"\u0130stanbul.example"),
         u(u"i\u0307stanbul.example"), false},
        {"kullanıcı kısmı kalır", "user@example.com", "user@example.com", false},
        {"soru işareti ve diyez kalır", "example.com?q#x", "example.com?q#x", false},
        {"temel düzlem dışında büyük harf küçülür", u(u"\U00010400.example"), u(u"\U00010428.example"), true},
        {"temel düzlem dışında harf olmayan", u(u"\U0001F600.example"), u(u"\U0001F600.example"), false},
        {"U+001C ve U+001F boşluk sayılır", u(u"\u001Cexample.com\u001F"), "example.com", true},
        {"sekme, satır sonu, U+0085, U+00A0", u(u"\t\n\u0085\u00A0example.com\r\v\f"), "example.com", true},
        {"U+1680, U+2000-U+200A, U+2028/9, U+202F, U+205F, U+3000",
         u(u"\u1680\u2000\u200A\u2028example.com\u2029\u202F\u205F\u3000"), "example.com", true},
        {"U+200B kümede yok", u(u"\u200Bexample.com"), u(u"\u200Bexample.com"), false},
        {"ortadaki boşluk kalır", "my site.com", "my site.com", false},
        {"Unicode ad Unicode kalır", u(u"\u00D6RNEK.example"), u(u"\u00F6rnek.example"), true},
    };
    for (const Ornek& o : ornekler) {
        SCOPED_TRACE(o.ad);
        // Validity is judged on the normalised name, because that is the form that would be stored
        // on a list.
        const QString site = se::site_adi(o.girilen);
        EXPECT_EQ(site, o.site);
        EXPECT_EQ(se::gecerli_site_mi(site), o.gecerli);
    }
}

// Checks gecerli_site_mi alone on names given as they are. Letters and number categories of any
// script pass, as do hyphens anywhere. Combining marks, symbols, underscores, spaces, plus signs
// and lone surrogates fail. At least two non-empty labels are needed, so a lone label, a leading
// dot, a doubled dot or a trailing dot fails.
TEST(SiteAdi, GecerlilikKurali) {
    struct Ornek {
        QString ad;
        bool gecerli;
    };
    const Ornek ornekler[] = {
        {"example.com", true},
        {u(u"\u00F6rnek.example"), true},
        {"-a-.b-", true},
        {"192.0.2.1", true},
        {"Example.COM", true},  // does not lower-case, does not refuse capitals
        {"xn--bcher-kva.example", true},
        {u(u"\u0663.example"), true},             // Nd outside ASCII
        {u(u"\u216B.example"), true},             // Nl
        {u(u"\u00BD.example"), true},             // No
        {u(u"\u02B0.example"), true},             // Lm
        {u(u"\u01C5.example"), true},             // Lt
        {u(u"\U0001D400.example"), true},         // Lu outside the basic plane
        {"localhost", false},
        {"a..b", false},
        {".com", false},
        {"example.com.", false},
        {"ex_ample.com", false},
        {"my site.com", false},
        {"", false},
        {".", false},
        {u(u"e\u0301.com"), false},               // Mn
        {u(u"e\u0903.com"), false},               // Mc
        {u(u"e\u20DD.com"), false},               // Me
        {u(u"a\uFFFD.com"), false},               // So
        {QStringLiteral("a.b") + QChar(0xD800), false},  // lone surrogate
        {"a+b.com", false},
    };
    for (const Ornek& o : ornekler) {
        // SCOPED_TRACE takes a std::string here, so the QString is converted before it is used as
        // the label.
        SCOPED_TRACE(o.ad.toStdString());
        EXPECT_EQ(se::gecerli_site_mi(o.ad), o.gecerli);
    }
}

// --- Comparison form of international names ---------------------------------------

TEST(SiteAdi, UluslararasiAdlarAsciiBicimindeKarsilastirilir) {
    // ad is the stored name and ascii is the expected comparison form, converted label by label.
    // For example, "m.örnek.example" keeps "m" and "example" and gives only the middle label an
    // xn-- form.
    struct Ornek {
        QString ad;
        QString ascii;
    };
    const Ornek ornekler[] = {
        {u(u"\u00F6rnek.example"), "xn--rnek-4qa.example"},
        {u(u"m.\u00F6rnek.example"), "m.xn--rnek-4qa.example"},
        {u(u"b\u00FCcher.example"), "xn--bcher-kva.example"},
        {u(u"\u4F8B\u3048.\u30C6\u30B9\u30C8"), "xn--r8jz45g.xn--zckzah"},
        {"example.com", "example.com"},
        {"-a-.b-", "-a-.b-"},          // ASCII entries are never touched
        {"192.0.2.1", "192.0.2.1"},
    };
    for (const Ornek& o : ornekler) {
        SCOPED_TRACE(o.ad.toStdString());
        EXPECT_EQ(se::ascii_bicimi(o.ad), o.ascii);
    }
}

TEST(SiteAdi, AsciiBicimiOlmayanAdKendisiKalir) {
    // A label longer than 63 bytes once encoded has no ASCII form.
    const QString uzun = QString(70, QChar(0x00F6)) + ".example";
    // With no ASCII form available, the name comes back unchanged rather than empty or cut short.
    EXPECT_EQ(se::ascii_bicimi(uzun), uzun);
}

// --- Administrator check ---------------------------------------------------------------

TEST(Yonetici, EtkinKullaniciKokMu) { EXPECT_EQ(se::yonetici_mi(), ::geteuid() == 0); }
