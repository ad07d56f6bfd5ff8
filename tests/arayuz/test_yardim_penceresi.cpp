/*
 * Checks the help window and its page rules. The free functions are tested on their own: _baslik
 * picks a page's title, _once_mi and _govde order and trim file names, _sayfa_dosyalari lists a
 * folder's pages, and _sayfa_oku reads one page as strict UTF-8. The window tests set the help
 * root to a temporary folder with _yardim_kokunu_ayarla and write pages for each language. They
 * then inspect the list, the cached texts, the shown content, topic selection, link handling and
 * which images the viewer may load. The last tests clear the root to check the shipped pages, then
 * record screenshots.
 */
#include "vesk/arayuz/yardim_penceresi.h"

#include "destek/pencere_goruntusu.h"
#include "destek/test_destek.h"
#include "sahte/sahte_acici.h"
#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"
#include "vesk/gunluk.h"
#include "vesk/yol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ay = vesk::ayarlar;
namespace gl = vesk::gunluk;
using namespace vesk::arayuz::yardim_penceresi;
using vesk::test::dosya_oku;
using vesk::test::dosya_yaz;
using vesk::test::SahteAcici;

namespace {

QString utf8(const char* s) { return QString::fromUtf8(s); }

// A help folder of the test's own, put in place of the shipped one.
class YardimTesti : public vesk::test::VeriDiziniTesti {
protected:
    // Runs the base fixture first, then makes the temporary folder the help root and the language
    // English, so each test chooses its pages by writing them under kok.
    void SetUp() override {
        VeriDiziniTesti::SetUp();
        ASSERT_TRUE(kok.isValid());
        _yardim_kokunu_ayarla(kok.path());
        ay::ayar_yaz("dil", "en");
    }
    // An empty root goes back to the program's own help folder, as the shipped-page test shows.
    void TearDown() override { _yardim_kokunu_ayarla({}); }

    void sayfa(const QString& dil, const QString& ad, const QByteArray& icerik) {
        // Writes one page at kok/dil/ad; ad may include a subfolder, as in alt/ic.md.
        dosya_yaz(kok.path() + "/" + dil + "/" + ad, icerik);
    }
    // Reads the titles in the window's list, from top to bottom.
    static QStringList satirlar(const YardimPenceresi& w) {
        QStringList sonuc;
        for (int i = 0; i < w._liste->count(); ++i) sonuc.append(w._liste->item(i)->text());
        return sonuc;
    }
    // Cuts absolute paths down to file names, so the expected values do not depend on the
    // temporary folder.
    static QStringList adlar(const QStringList& yollar) {
        QStringList sonuc;
        for (const QString& y : yollar) sonuc.append(QFileInfo(y).fileName());
        return sonuc;
    }

    QTemporaryDir kok;
};

}  // namespace

// --- Page rules ------------------------------------------------------------------------

TEST(YardimBasligi, TitleRule) {
    // A title is the first line that starts with "# ", trimmed of white space, Unicode spaces
    // included; "##", an indented "#" and a "#" not followed by a space do not count. An empty
    // first heading wins over a later one and gives "". With no heading the first line comes back
    // untrimmed, e.g. "first line  ". Every Unicode line break ends a line, from CR and CRLF to
    // VT, FF, FS, NEL, LS and PS.
    const struct {
        const char* md;
        const char* baslik;
    } tablo[] = {
        {"Intro\n# Getting started \n", "Getting started"},
        {"## Part\n# Main\n", "Main"},
        {"#Title\ntext", "#Title"},
        {"  # Title\ntext", "  # Title"},
        {"# \n# Other", ""},
        {"", ""},
        {"\nno heading here", ""},
        {"first line  \nsecond", "first line  "},
        {"Intro\r# From CR", "From CR"},
        {"Intro\r\n# From CR LF\r\nbody", "From CR LF"},
        {"Intro\v# After VT", "After VT"},
        {"Intro\f# After FF", "After FF"},
        {"Intro\x1c# After FS", "After FS"},
        {"Intro\xc2\x85# After NEL", "After NEL"},
        {"Intro\xe2\x80\xa8# After LS", "After LS"},
        {"Intro\xe2\x80\xa9# After PS", "After PS"},
        {"# \t Spaced\xe2\x80\x83 ", "Spaced"},  // Unicode white space trimmed too
        {"#\tTab\n", "#\tTab"},
    };
    for (const auto& s : tablo) EXPECT_EQ(_baslik(utf8(s.md)), utf8(s.baslik)) << s.md;
    // A byte-order mark before the heading: that line does not count.
    // (QString::fromUtf8 would drop the mark, so it is put in by hand.)
    const QString bom(QChar(0xFEFF));
    EXPECT_EQ(_baslik(bom + "# Heading\ntext\n# Later"), "Later");
    // With no later heading, the fallback first line keeps the mark as part of its text.
    EXPECT_EQ(_baslik(bom + "# Heading\ntext"), bom + "# Heading");
}

TEST(YardimSirasi, ByFileNameCaseIgnoredByCodePoint) {
    // Names compare without case, character by character, with no numeric sense. So "10-x" comes
    // before "9-x", and "_" comes before letters.
    const struct {
        const char* once;
        const char* sonra;
    } tablo[] = {
        {"a.md", "B.md"},     {"10-x.md", "9-x.md"}, {"_x.md", "a.md"},   {"abc.md", "abc.md.md"},
        {"A.md", "b.md"},     {".gizli.md", "a.md"}, {"z.md", "\xc3\xa7.md"},
        // Code points, not UTF-16 units: U+FF21 sorts before U+1F600.
        {"\xef\xbc\xa1.md", "\xf0\x9f\x98\x80.md"},
    };
    // Each pair is checked both ways. Comparing by UTF-16 units would reverse the last pair,
    // because U+1F600 is stored as a surrogate starting at 0xD83D, below 0xFF21.
    for (const auto& s : tablo) {
        EXPECT_TRUE(_once_mi(utf8(s.once), utf8(s.sonra))) << s.once << " < " << s.sonra;
        EXPECT_FALSE(_once_mi(utf8(s.sonra), utf8(s.once))) << s.sonra << " !< " << s.once;
    }
    // Names that differ only in case are not ordered before one another in this direction.
    EXPECT_FALSE(_once_mi("a.md", "A.md"));
    // _govde drops the .md extension whatever its case.
    EXPECT_EQ(_govde("x.MD"), "x");
    EXPECT_EQ(_govde("03-engelleme-siteler.md"), "03-engelleme-siteler");
}

// Only files directly in the folder whose names end in .md, in any case, are pages. The directory
// klasor.md, the page inside alt, notlar.txt and a file named md are left out. The hidden
// .gizli.md stays and sorts first.
TEST_F(YardimTesti, PagesOfAFolderAndWhatCountsAsAPage) {
    for (const char* ad : {"a.md", "B.md", "10-x.md", "9-x.md", "_x.md", "x.MD", ".gizli.md", "notlar.txt", "md"})
        sayfa("en", utf8(ad), "# t\n");
    ASSERT_TRUE(QDir().mkpath(kok.path() + "/en/klasor.md"));
    ASSERT_TRUE(QDir().mkpath(kok.path() + "/en/alt"));
    sayfa("en", "alt/ic.md", "# ic\n");
    EXPECT_EQ(adlar(_sayfa_dosyalari(kok.path() + "/en")),
              (QStringList{".gizli.md", "10-x.md", "9-x.md", "_x.md", "a.md", "B.md", "x.MD"}));
    // Paths come back absolute, and a missing folder gives an empty list.
    for (const QString& yol : _sayfa_dosyalari(kok.path() + "/en")) EXPECT_TRUE(QFileInfo(yol).isAbsolute());
    EXPECT_TRUE(_sayfa_dosyalari(kok.path() + "/yok").isEmpty());
}

// An invalid byte, a sequence cut off at the end, an overlong form and an encoded surrogate all
// fail with a non-empty reason. Pages that read have CRLF and lone CR turned into LF.
TEST_F(YardimTesti, PageTextIsStrictUtf8WithLineEndsMadeLf) {
    const struct {
        const char* ad;
        QByteArray bayt;
        bool okunur;
        const char* metin;
    } tablo[] = {
        {"duz.md", "# Ba\xc5\x9fl\xc4\xb1k\nmetin", true, "# Başlık\nmetin"},
        {"crlf.md", "# A\r\nb\rc\n", true, "# A\nb\nc\n"},
        {"gecersiz.md", "# A\xff\n", false, ""},
        {"yarim.md", "# A \xc3", false, ""},
        {"uzun_bicim.md", "\xc0\xaf", false, ""},
        {"vekil.md", "\xed\xa0\x80", false, ""},
    };
    for (const auto& s : tablo) {
        sayfa("en", utf8(s.ad), s.bayt);
        QString neden;
        const auto metin = _sayfa_oku(kok.path() + "/en/" + s.ad, &neden);
        ASSERT_EQ(metin.has_value(), s.okunur) << s.ad;
        if (s.okunur) {
            EXPECT_EQ(*metin, utf8(s.metin)) << s.ad;
        } else {
            EXPECT_FALSE(neden.isEmpty()) << s.ad;
        }
    }
    // The byte-order mark stays the first character.
    sayfa("en", "bom.md", "\xef\xbb\xbf# A\r\n");
    // The mark is kept, so _baslik then sees that first line as not a heading. A missing file
    // gives no value.
    EXPECT_EQ(_sayfa_oku(kok.path() + "/en/bom.md"), QString(QChar(0xFEFF)) + "# A\n");
    EXPECT_FALSE(_sayfa_oku(kok.path() + "/en/yok.md").has_value());
}

// --- The window -----------------------------------------------------------------------

TEST_F(YardimTesti, ListsTitlesAndShowsTheFirstPage) {
    // The pages are written out of order and one is empty, so the list follows file-name order and
    // shows an empty title row for 03-c.md.
    sayfa("en", "02-b.md", "# Second\nTwo");
    sayfa("en", "01-a.md", "Intro\n# First\n\nOne **bold**");
    sayfa("en", "03-c.md", "");
    YardimPenceresi w;
    EXPECT_EQ(w.windowTitle(), vesk::ceviri::D("menu.yardim"));
    EXPECT_EQ(w.size(), QSize(760, 560));
    EXPECT_EQ(w._liste->maximumWidth(), 220);
    EXPECT_EQ(satirlar(w), (QStringList{"First", "Second", ""}));
    EXPECT_EQ(adlar(w._dosyalar), (QStringList{"01-a.md", "02-b.md", "03-c.md"}));
    EXPECT_EQ(w._metinler.size(), 3);
    EXPECT_EQ(w._liste->currentRow(), 0);
    // The content is rendered as Markdown, so the bold markers do not appear in the plain text.
    EXPECT_TRUE(w._icerik->toPlainText().contains("One bold"));
    EXPECT_TRUE(w._icerik->isReadOnly());
    ASSERT_NE(w.findChild<QSplitter*>(), nullptr);
    EXPECT_EQ(w.findChild<QSplitter*>()->orientation(), Qt::Horizontal);

    // Pages come from memory: the files are not read again.
    ASSERT_TRUE(QDir(kok.path() + "/en").removeRecursively());
    w._liste->setCurrentRow(1);
    EXPECT_EQ(w._icerik->toPlainText().trimmed(), "Second\nTwo");
    // A row out of range changes nothing.
    w._goster(7);
    w._goster(-1);
    EXPECT_EQ(w._icerik->toPlainText().trimmed(), "Second\nTwo");
}

// Each language reads its own folder; "de" has none, so the English pages appear.
TEST_F(YardimTesti, LanguageFolderAndFallback) {
    sayfa("en", "a.md", "# English");
    sayfa("tr", "a.md", "# Türkçe");
    const struct {
        const char* dil;
        const char* baslik;
    } tablo[] = {{"de", "English"}, {"tr", "Türkçe"}, {"en", "English"}};
    for (const auto& s : tablo) {
        ay::ayar_yaz("dil", s.dil);
        YardimPenceresi w;
        EXPECT_EQ(satirlar(w), QStringList{utf8(s.baslik)}) << s.dil;
    }
    // Neither the language's folder nor the English one: an empty window.
    ASSERT_TRUE(QDir(kok.path() + "/en").removeRecursively());
    ay::ayar_yaz("dil", "de");
    {
        YardimPenceresi w;
        EXPECT_EQ(w._liste->count(), 0);
        EXPECT_EQ(w._liste->currentRow(), -1);
        EXPECT_TRUE(w._icerik->toPlainText().isEmpty());
        // An empty window can still be shown and closed, and it ends as Rejected.
        w.show();
        w.close();
        EXPECT_EQ(w.result(), QDialog::Rejected);
    }
    // An empty folder of the language: empty too.
    ASSERT_TRUE(QDir().mkpath(kok.path() + "/de"));
    YardimPenceresi w;
    EXPECT_EQ(w._liste->count(), 0);
}

// "engelleme" matches two of the pages and picks the first, row 1. A topic that is empty or
// matches nothing falls back to row 0, and so does "Engelleme" with a capital letter.
TEST_F(YardimTesti, TopicStartsOnTheFirstMatchingPage) {
    sayfa("en", "01-baslarken.md", "# Start");
    sayfa("en", "02-engelleme.md", "# Blocking");
    sayfa("en", "03-engelleme-siteler.md", "# Sites");
    const struct {
        const char* konu;
        int satir;
    } tablo[] = {
        {"engelleme", 1}, {"Engelleme", 0}, {"siteler", 2}, {"", 0}, {"baslarken", 0}, {"gizlilik", 0},
    };
    for (const auto& s : tablo) {
        // The window opened with a topic must agree with _konu_satiri and show that row's page,
        // whose whole text is its heading.
        YardimPenceresi w(nullptr, utf8(s.konu));
        EXPECT_EQ(w._konu_satiri(utf8(s.konu)), s.satir) << s.konu;
        EXPECT_EQ(w._liste->currentRow(), s.satir) << s.konu;
        EXPECT_EQ(w._icerik->toPlainText().trimmed(), w._liste->item(s.satir)->text()) << s.konu;
    }
    // Without a topic the first page is shown.
    YardimPenceresi w;
    EXPECT_EQ(w._liste->currentRow(), 0);
}

TEST_F(YardimTesti, AnUnreadablePageIsSkippedWithAWarning) {
    // Resets the log and sets it up again, so its file holds only this test's lines.
    gl::test_icin_sifirla();
    gl::kur();
    sayfa("en", "01-a.md", "# One");
    sayfa("en", "02-bozuk.md", "# Bad \xff");
    sayfa("en", "03-c.md", "# Three");
    {
        // Topic "c" lands on row 1 because the unreadable page is dropped from the list, the file
        // paths and the texts alike, not kept as an empty row.
        YardimPenceresi w(nullptr, "c");
        EXPECT_EQ(satirlar(w), (QStringList{"One", "Three"}));
        EXPECT_EQ(adlar(w._dosyalar), (QStringList{"01-a.md", "03-c.md"}));
        EXPECT_EQ(w._metinler.size(), 2);
        EXPECT_EQ(w._liste->currentRow(), 1);
    }
    // The log is read before the reset so the warning is still there; the warning names the file
    // and the reason.
    const QString gunluk = QString::fromUtf8(dosya_oku(gl::DOSYA()));
    gl::test_icin_sifirla();
    EXPECT_TRUE(gunluk.contains("WARNING vesk.arayuz.yardim_penceresi: Yardim sayfasi atlandi: 02-bozuk.md (not UTF-8)"))
        << gunluk.toStdString();
}

// Both automatic link options are off, so the window handles every clicked link itself. Only https
// and mailto go to the external opener, and a relative .md link to a page in the same folder
// changes the row. The row carries over between entries: 02-engelleme.md moves to 1,
// 01-baslarken.md#top goes back to 0 with the fragment ignored, and ./02-engelleme.md moves to 1
// again. Other schemes, a missing page and a page in another language's folder change nothing.
TEST_F(YardimTesti, LinkPolicy) {
    sayfa("en", "01-baslarken.md", "# Start\n[Blocking](02-engelleme.md)");
    sayfa("en", "02-engelleme.md", "# Blocking");
    sayfa("tr", "03-sorun.md", "# Sorun");
    SahteAcici acici;
    YardimPenceresi w;
    const struct {
        const char* adres;
        bool acilir;
        int satir;  // the current row afterwards
    } tablo[] = {
        {"https://varnoquill.example.org/help", true, 0},
        {"mailto:support@example.org", true, 0},
        {"http://varnoquill.example.org", false, 0},
        {"file:///etc/passwd", false, 0},
        {"javascript:alert(1)", false, 0},
        {"qrc:/x.md", false, 0},
        {"ftp://example.org/x", false, 0},
        {"yok.md", false, 0},
        {"../tr/03-sorun.md", false, 0},
        {"02-engelleme.md", false, 1},
        {"01-baslarken.md#top", false, 0},
        {"./02-engelleme.md", false, 1},
    };
    for (const auto& s : tablo) {
        acici.acilanlar.clear();
        // Emitting anchorClicked runs the window's handler as a real click would, without laying
        // out any link.
        emit w._icerik->anchorClicked(QUrl(utf8(s.adres)));
        EXPECT_EQ(acici.acilanlar.size(), s.acilir ? 1 : 0) << s.adres;
        EXPECT_EQ(w._liste->currentRow(), s.satir) << s.adres;
    }
    EXPECT_FALSE(w._icerik->openLinks());
    EXPECT_FALSE(w._icerik->openExternalLinks());
}

// Images may come from anywhere under the help root, so ../tr/resim.png loads even though a page
// link there is refused. Anything that resolves outside the root is refused, including bag.png, a
// symbolic link inside the root that points outside it. Only image requests are served: the same
// file asked for as a style sheet gives an invalid QVariant. A loaded image comes back as the
// file's raw bytes.
TEST_F(YardimTesti, PicturesLoadOnlyFromTheHelpFolder) {
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
    sayfa("en", "a.md", "# A");
    sayfa("en", "resim.png", png);
    sayfa("tr", "resim.png", png);
    QTemporaryDir disari;
    dosya_yaz(disari.path() + "/gizli.png", png);
    ASSERT_TRUE(QFile::link(disari.path() + "/gizli.png", kok.path() + "/en/bag.png"));
    YardimPenceresi w;
    const int resim = QTextDocument::ImageResource;
    const struct {
        QString ad;
        int tur;
        bool yuklenir;
    } tablo[] = {
        {"resim.png", resim, true},
        {"../tr/resim.png", resim, true},
        {QUrl::fromLocalFile(kok.path() + "/en/resim.png").toString(), resim, true},
        {"resim.png", QTextDocument::StyleSheetResource, false},
        {"../../" + QFileInfo(disari.path()).fileName() + "/gizli.png", resim, false},
        {QUrl::fromLocalFile(disari.path() + "/gizli.png").toString(), resim, false},
        {disari.path() + "/gizli.png", resim, false},
        {"bag.png", resim, false},
        {"https://example.org/x.png", resim, false},
        {"qrc:/x.png", resim, false},
        {"yok.png", resim, false},
    };
    for (const auto& s : tablo) {
        // Calls loadResource directly, which is the hook QTextBrowser uses to fetch images, so no
        // page has to refer to them.
        const QVariant sonuc = w._icerik->loadResource(s.tur, QUrl(s.ad));
        EXPECT_EQ(sonuc.isValid(), s.yuklenir) << s.ad.toStdString();
        if (s.yuklenir) {
            EXPECT_EQ(sonuc.toByteArray(), png);
        }
    }
}

// --- The shipped pages ------------------------------------------------------------------

TEST(YardimSayfalari, EveryLanguageHasReadablePagesForEveryTopic) {
    // With the root cleared, YARDIM_KOK must be the canonical help folder next to the program, so
    // the real shipped pages are the ones checked.
    _yardim_kokunu_ayarla({});
    EXPECT_EQ(YARDIM_KOK(), QFileInfo(vesk::yol::program_klasoru() + "/vesk/yardim").canonicalFilePath());
    for (const char* dil : {"en", "tr"}) {
        SCOPED_TRACE(dil);
        const QStringList dosyalar = _sayfa_dosyalari(YARDIM_KOK() + "/" + dil);
        // Each language needs at least four pages. Each page must be strict UTF-8 with no
        // byte-order mark or CR, and must start with a "# " heading so its title is never empty.
        ASSERT_GE(dosyalar.size(), 4);
        for (const QString& yol : dosyalar) {
            const QByteArray bayt = dosya_oku(yol);
            EXPECT_FALSE(bayt.startsWith("\xef\xbb\xbf")) << yol.toStdString();
            EXPECT_FALSE(bayt.contains('\r')) << yol.toStdString();
            const auto metin = _sayfa_oku(yol);
            ASSERT_TRUE(metin.has_value()) << yol.toStdString();
            EXPECT_TRUE(metin->startsWith("# ")) << yol.toStdString();
            EXPECT_FALSE(_baslik(*metin).isEmpty()) << yol.toStdString();
        }
        // Every KONU_ESLEME entry's fragment must occur in the stem of some page.
        for (const KonuEslemesi& k : KONU_ESLEME) {
            bool bulundu = false;
            for (const QString& yol : dosyalar) bulundu |= _govde(QFileInfo(yol).fileName()).contains(k.parca);
            EXPECT_TRUE(bulundu) << k.konu;
        }
    }
    // The same pages, under the same file names, in both languages.
    EXPECT_EQ(QStringList(_sayfa_dosyalari(YARDIM_KOK() + "/en")).replaceInStrings("/en/", "/"),
              QStringList(_sayfa_dosyalari(YARDIM_KOK() + "/tr")).replaceInStrings("/tr/", "/"));
}

// Parses each shipped page with QTextDocument's Markdown reader and checks every anchor. https and
// mailto pass; any other link must have no scheme and, after cleanPath, must name a page in the
// same language folder.
TEST(YardimSayfalari, LinksBetweenPagesLeadToPages) {
    _yardim_kokunu_ayarla({});
    for (const char* dil : {"en", "tr"}) {
        const QString klasor = YARDIM_KOK() + "/" + dil;
        const QStringList dosyalar = _sayfa_dosyalari(klasor);
        for (const QString& yol : dosyalar) {
            QTextDocument belge;
            belge.setMarkdown(*_sayfa_oku(yol));
            for (QTextBlock b = belge.begin(); b != belge.end(); b = b.next()) {
                for (auto it = b.begin(); !it.atEnd(); ++it) {
                    const QString hedef = it.fragment().charFormat().anchorHref();
                    if (hedef.isEmpty()) continue;
                    const QUrl adres(hedef);
                    if (adres.scheme() == "https" || adres.scheme() == "mailto") continue;
                    EXPECT_TRUE(adres.scheme().isEmpty()) << yol.toStdString() << ": " << hedef.toStdString();
                    EXPECT_TRUE(dosyalar.contains(QDir::cleanPath(klasor + "/" + adres.path())))
                        << yol.toStdString() << ": " << hedef.toStdString();
                }
            }
        }
    }
}

TEST_F(YardimTesti, Screenshots) {
    // Cleared so the screenshots show the shipped pages. For each language the window is recorded
    // in both themes, once plain and once opened on each of three topics.
    _yardim_kokunu_ayarla({});
    // Arabic has no pages of its own: the English ones in a window laid out
    // right to left.
    for (const char* dil : {"en", "tr", "ar"}) {
        ay::ayar_yaz("dil", dil);
        vesk::arayuz::dil::uygula(vesk::test::uygulama(), dil);
        vesk::test::iki_temada_kaydet(QStringLiteral("yardim_") + dil, [] { return std::make_unique<YardimPenceresi>(); });
        for (const char* konu : {"engelleme", "gizlilik", "sorun"}) {
            vesk::test::iki_temada_kaydet(QStringLiteral("yardim_%1_%2").arg(konu, dil),
                                          [konu] { return std::make_unique<YardimPenceresi>(nullptr, konu); });
        }
    }
    // Switches back to English so later tests run in it.
    vesk::arayuz::dil::uygula(vesk::test::uygulama(), "en");
}
