// Start at sign-in. On Windows: the exact tool runs, judged by exit code
// alone, with a fake tool runner, and one run through the real runner with a
// tool of the test's own in the system folder's place. Elsewhere: the
// desktop's autostart entry, for real, in a config folder of the test's own.
#include "vesk/otomatik_baslat.h"

#include "destek/test_destek.h"
#include "sahte/sahte_surecler.h"
#include "vesk/yol.h"

#ifndef _WIN32
#include "vesk/platform/acilis_girdisi.h"

#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#endif

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace ob = vesk::otomatik_baslat;
using vesk::platform::AracSonucu;
using vesk::platform::SurecHataTuru;
using vesk::platform::SurecHatasi;
using vesk::test::SahteSurecler;

// The command is the executable path in double quotes followed by the background switch, so a path
// with a space stays one word of the command; with no argument the program's own path from
// vesk::yol::yurutulebilir() is quoted the same way.
TEST(BaslatmaKomutu, QuotesTheExecutablePathAndAddsTheBackgroundSwitch) {
    EXPECT_EQ(ob::_baslatma_komutu("/opt/Varno quill/varnoquill"), "\"/opt/Varno quill/varnoquill\" --arka-plan");
    EXPECT_EQ(ob::_baslatma_komutu(), '"' + vesk::yol::yurutulebilir() + "\" --arka-plan");
}

#ifdef _WIN32

// Every run must name this path: the fixture sets $SystemRoot to "/sistem", and calistirilanlar
// checks each run for the tool at System32/schtasks.exe below it.
const QString ARAC = "/sistem/System32/schtasks.exe";
// The task name has spaces but travels after /tn as a single argument.
const QString GOREV = "Varnoquill Otomatik Baslat";

// The expected argument lists begin with "schtasks", the name the tool is given as its first
// argument; the real-runner test swaps that entry for the script path, which is what the shell
// reports.
QStringList sorgu() { return {"schtasks", "/query", "/tn", GOREV}; }
// /tr carries the whole quoted start command as one element, /sc onlogon runs it at sign-in, and
// /f lets the create replace a task of the same name, so turning on twice needs no delete first.
QStringList olustur() {
    return {"schtasks", "/create", "/tn",     GOREV, "/tr", ob::_baslatma_komutu(),
            "/sc",      "onlogon", "/rl", "highest", "/f"};
}
// /f here keeps the delete from asking for confirmation.
QStringList sil() { return {"schtasks", "/delete", "/tn", GOREV, "/f"}; }

// One answer of the tool: an outcome, or a failure of the runner.
struct Cevap {
    // Reaches the code under test as the exit code only when ariza is empty.
    int cikis_kodu = 0;
    QString cikti;
    QString hata;
    // When set, the answerer throws SurecHatasi of this kind and the other three fields are never
    // seen.
    std::optional<SurecHataTuru> ariza;
};

// Output and error text default to empty, since an exit code alone is enough for most rows.
Cevap kod(int cikis_kodu, const QString& cikti = {}, const QString& hata = {}) {
    return {cikis_kodu, cikti, hata, std::nullopt};
}
// The exit code 1 stored here never reaches the code under test, because the answerer throws
// before returning it.
Cevap ariza(SurecHataTuru tur) { return {1, {}, {}, tur}; }

// Sets $SystemRoot for one test and puts the old value back after it.
class SistemKlasoru {
public:
    // The old value is read before anything changes; a null deger unsets the variable, which the
    // no-system-folder test relies on, while an empty string sets it to empty.
    explicit SistemKlasoru(const char* deger) {
        if (const char* eski = std::getenv("SystemRoot")) eski_ = eski;
        if (deger) {
            ::setenv("SystemRoot", deger, 1);
        } else {
            ::unsetenv("SystemRoot");
        }
    }
    // Runs at the end of the scope, so a test that changes the variable leaves the next test the
    // value it found.
    ~SistemKlasoru() {
        if (eski_) {
            ::setenv("SystemRoot", eski_->c_str(), 1);
        } else {
            ::unsetenv("SystemRoot");
        }
    }

private:
    // Empty only when the variable was not set at all, so an originally empty variable is restored
    // as empty rather than removed.
    std::optional<std::string> eski_;
};

// Every test starts with $SystemRoot set to "/sistem" and a fresh fake runner that records each
// tool run.
class OtomatikBaslat : public ::testing::Test {
protected:
    // Answers the tool runs in order, one answer per run.
    void cevaplar(std::vector<Cevap> sirali) {
        // The fake copies the answerer for each run: the position is shared.
        auto sira = std::make_shared<std::size_t>(0);
        sahte_.arac_cevabi([sirali, sira](const QStringList&, double) {
            // Past the end of the list each further run gets a default Cevap: exit code 0, empty
            // texts, no failure; with two answers given, a third run reads as success.
            const Cevap c = *sira < sirali.size() ? sirali[*sira] : Cevap{};
            ++*sira;
            // The description is fixed so the tests can expect it verbatim inside the messages the
            // code under test builds.
            if (c.ariza) throw SurecHatasi(*c.ariza, "tool failure description");
            return AracSonucu{c.cikis_kodu, c.cikti, c.hata};
        });
    }
    // The argument lists of the tool runs, from run number ilk on.
    std::vector<QStringList> calistirilanlar(std::size_t ilk = 0) const {
        // Checks each recorded run from number ilk on for the tool path and a 20-second timeout,
        // and returns only the argument lists; ilk lets a table loop look at its own row's runs,
        // since the fake keeps every run of the test.
        std::vector<QStringList> sonuc;
        const auto cagrilar = sahte_.arac_cagrilari();
        for (std::size_t i = ilk; i < cagrilar.size(); ++i) {
            const auto& c = cagrilar[i];
            EXPECT_EQ(c.yurutulebilir, ARAC) << "the tool is always run from the system folder";
            EXPECT_EQ(c.zaman_asimi_sn, 20.0);
            sonuc.push_back(c.argumanlar);
        }
        return sonuc;
    }

    // Declared before sahte_, so the variable is set before the fake exists and restored only
    // after it is gone.
    SistemKlasoru sistem_{"/sistem"};
    SahteSurecler sahte_;
};

// Only an absolute $SystemRoot gives a tool path: unset, empty and relative values give an empty
// path, a trailing slash is not doubled, and a space in the folder is kept.
TEST(AracYolu, OnlyFromAFullSystemFolder) {
    const struct {
        const char* klasor;
        QString beklenen;
    } durumlar[] = {
        {nullptr, ""},
        {"", ""},
        {"Windows", ""},
        {"C:\\Windows", ""},  // not a full path on this system
        {"/win", "/win/System32/schtasks.exe"},
        {"/win/", "/win/System32/schtasks.exe"},
        {"/a b/win", "/a b/win/System32/schtasks.exe"},
    };
    // Streaming a null char pointer is undefined, so the failure message prints "null" for that
    // row.
    for (const auto& d : durumlar) EXPECT_EQ(ob::arac_yolu_sec(d.klasor), d.beklenen) << (d.klasor ? d.klasor : "null");
}

// One normal answer with exit code 3 and both streams filled, then one answer for each kind of
// runner failure.
TEST_F(OtomatikBaslat, ToolOutcomeJoinsBothStreamsOrDescribesTheFailure) {
    cevaplar({kod(3, "out\n", "err\n"), ariza(SurecHataTuru::ZamanAsimi), ariza(SurecHataTuru::BaslatmaHatasi)});
    // "a b" has a space; the last check confirms it reached the runner as one element.
    const ob::AracCiktisi bir = ob::_schtasks({"/x", "a b"}, sahte_);
    EXPECT_EQ(bir.cikis_kodu, 3);
    // The text is standard output followed by standard error, unchanged: "out\n" + "err\n".
    EXPECT_EQ(bir.metin, "out\nerr\n");
    EXPECT_TRUE(bir.calisti);
    // Both failure kinds give exit code 1, the exception's description as text and calisti false,
    // which separates them from a tool that did run and exited with 1.
    for (int i = 0; i < 2; ++i) {
        const ob::AracCiktisi ariza = ob::_schtasks({"/x"}, sahte_);
        EXPECT_EQ(ariza.cikis_kodu, 1);
        EXPECT_EQ(ariza.metin, "tool failure description");
        EXPECT_FALSE(ariza.calisti);
    }
    // The runner is given "schtasks" as the first argument, ahead of the caller's arguments.
    EXPECT_EQ(calistirilanlar()[0], (QStringList{"schtasks", "/x", "a b"}));
}

// Exit code 0 means the task exists and 1 that it does not; any other exit code, such as 5 or 137,
// and any runner failure leave the state unknown.
TEST_F(OtomatikBaslat, QueryTellsPresentAbsentAndUnknown) {
    const struct {
        Cevap cevap;
        ob::Durum beklenen;
    } durumlar[] = {
        {kod(0, "var"), ob::Durum::Acik},
        {kod(1, {}, "ERROR: not found"), ob::Durum::Kapali},
        {kod(5), ob::Durum::Bilinmiyor},
        {kod(137), ob::Durum::Bilinmiyor},
        {ariza(SurecHataTuru::ZamanAsimi), ob::Durum::Bilinmiyor},
        {ariza(SurecHataTuru::BaslatmaHatasi), ob::Durum::Bilinmiyor},
    };
    for (const auto& d : durumlar) {
        // Re-armed for each row, so each query gets exactly its own row's answer.
        cevaplar({d.cevap});
        EXPECT_EQ(ob::acik_mi(sahte_), d.beklenen) << d.cevap.cikis_kodu;
    }
    // Each of the six runs was the query and nothing else.
    for (const auto& argumanlar : calistirilanlar()) EXPECT_EQ(argumanlar, sorgu());
}

// Success gives a fixed message; on failure the message is a prefix plus the tool's words with
// surrounding whitespace removed, e.g. output "\n  " and error "ERROR: Access is denied.\r\n\n"
// join and trim to "ERROR: Access is denied."; a runner failure contributes its description
// instead.
TEST_F(OtomatikBaslat, CreateReplacesTheTaskAndReportsTheToolsWords) {
    const struct {
        const char* ad;
        Cevap cevap;
        bool basarili;
        QString mesaj;
    } durumlar[] = {
        {"created", kod(0, "SUCCESS"), true, "The program will now start automatically when you sign in."},
        {"refused", kod(1, "\n  ", "ERROR: Access is denied.\r\n\n"), false,
         "Automatic start could not be turned on: ERROR: Access is denied."},
        {"timed out", ariza(SurecHataTuru::ZamanAsimi), false,
         "Automatic start could not be turned on: tool failure description"},
        {"tool missing", ariza(SurecHataTuru::BaslatmaHatasi), false,
         "Automatic start could not be turned on: tool failure description"},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        cevaplar({d.cevap});
        // ac is called with no query before it; the run count below confirms one run per row.
        const ob::Sonuc sonuc = ob::ac(sahte_);
        EXPECT_EQ(sonuc.basarili, d.basarili);
        EXPECT_EQ(sonuc.mesaj, d.mesaj);
    }
    // One create run each, the task name and the command one argument each.
    const auto runs = calistirilanlar();
    ASSERT_EQ(runs.size(), 4u);
    for (const auto& argumanlar : runs) EXPECT_EQ(argumanlar, olustur());
}

// Removal starts with a query: exit 0 leads to the delete, exit 1 means already off and counts as
// success with no delete, and any other query outcome, a runner failure or an exit such as 139,
// fails with the query's own text and deletes nothing.
TEST_F(OtomatikBaslat, RemoveDeletesOnlyATaskItSaw) {
    const struct {
        const char* ad;
        std::vector<Cevap> cevaplar;
        bool basarili;
        QString mesaj;
        std::vector<QStringList> calistirilan;
    } durumlar[] = {
        {"deleted", {kod(0), kod(0)}, true, "The program will no longer start automatically when you sign in.",
         {sorgu(), sil()}},
        {"no task", {kod(1)}, true, "Automatic start was already off.", {sorgu()}},
        {"delete refused", {kod(0), kod(1, "", "  ERROR: Access is denied.\n")}, false,
         "Automatic start could not be turned off: ERROR: Access is denied.", {sorgu(), sil()}},
        {"delete timed out", {kod(0), ariza(SurecHataTuru::ZamanAsimi)}, false,
         "Automatic start could not be turned off: tool failure description", {sorgu(), sil()}},
        // A query that could not tell is no proof that the task is gone.
        {"query timed out", {ariza(SurecHataTuru::ZamanAsimi)}, false,
         "Automatic start could not be turned off: tool failure description", {sorgu()}},
        {"tool missing", {ariza(SurecHataTuru::BaslatmaHatasi)}, false,
         "Automatic start could not be turned off: tool failure description", {sorgu()}},
        {"query crashed", {kod(139, "", "Segmentation fault")}, false,
         "Automatic start could not be turned off: Segmentation fault", {sorgu()}},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        // The fake's run list grows across rows, so the count taken before this row lets
        // calistirilanlar return just this row's runs.
        const std::size_t onceki = sahte_.arac_cagrilari().size();
        cevaplar(d.cevaplar);
        const ob::Sonuc sonuc = ob::kapat(sahte_);
        EXPECT_EQ(sonuc.basarili, d.basarili);
        EXPECT_EQ(sonuc.mesaj, d.mesaj);
        EXPECT_EQ(calistirilanlar(onceki), d.calistirilan);
    }
}

// Declared after the fixture's own SistemKlasoru, so at the end it puts "/sistem" back first and
// the fixture then restores the original value.
TEST_F(OtomatikBaslat, WithoutASystemFolderNothingIsRunAndEveryOperationFails) {
    SistemKlasoru yok(nullptr);
    // With no tool path the state is unknown rather than off.
    EXPECT_EQ(ob::acik_mi(sahte_), ob::Durum::Bilinmiyor);
    const ob::Sonuc acma = ob::ac(sahte_);
    EXPECT_FALSE(acma.basarili);
    EXPECT_TRUE(acma.mesaj.startsWith("Automatic start could not be turned on: ")) << acma.mesaj.toStdString();
    const ob::Sonuc kapatma = ob::kapat(sahte_);
    EXPECT_FALSE(kapatma.basarili);
    EXPECT_TRUE(kapatma.mesaj.startsWith("Automatic start could not be turned off: ")) << kapatma.mesaj.toStdString();
    // No run reached the fake: a missing system folder stops each operation before the runner is
    // asked.
    EXPECT_TRUE(sahte_.arac_cagrilari().empty());
}

// Through the real runner: a tool of ours in the system folder's place
// writes down each argument it got, one per line.
TEST(OtomatikBaslatGercek, EachArgumentReachesTheToolWhole) {
    // This temporary folder plays the system folder, so the tool path becomes its
    // System32/schtasks.exe.
    QTemporaryDir kok;
    ASSERT_TRUE(kok.isValid());
    const QString arac = kok.filePath("System32/schtasks.exe");
    const QString kayit = kok.filePath("argumanlar.txt");
    ASSERT_TRUE(QDir().mkpath(kok.filePath("System32")));
    // The script writes $0 and then each argument, one per line, into the record file, overwriting
    // it on each run, and prints SUCCESS; its exit code is that of echo, 0.
    vesk::test::dosya_yaz(arac, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + QFile::encodeName(kayit) +
                                    "'\necho SUCCESS\n");
    // Owner read, write and execute, so the runner can start the script.
    QFile(arac).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SistemKlasoru sistem(QFile::encodeName(kok.path()).constData());

    // No runner is passed here, so the default one runs the script.
    const ob::Sonuc sonuc = ob::ac();
    EXPECT_TRUE(sonuc.basarili) << sonuc.mesaj.toStdString();
    // Empty lines are dropped; the quoted command with its spaces arrives as a single line, which
    // shows it was passed as one argument.
    const QStringList alinan = QString::fromUtf8(vesk::test::dosya_oku(kayit)).split('\n', Qt::SkipEmptyParts);
    QStringList beklenen = olustur();
    beklenen[0] = arac;  // the shell names the script it runs
    EXPECT_EQ(alinan, beklenen);
    // The query also runs the script, which exits 0, so the task reads as present.
    EXPECT_EQ(ob::acik_mi(), ob::Durum::Acik);
}

#else

namespace pf = vesk::platform;
using vesk::test::OrtamDegiskeni;

// A config folder of the test's own as $XDG_CONFIG_HOME; the autostart
// folder below it does not exist yet.
class Acilis : public ::testing::Test {
protected:
    // Every test stops at once if the temporary folder could not be made.
    void SetUp() override { ASSERT_TRUE(kok_.isValid()); }

    // Below the folder that xdg_ names, which is where the code under test is expected to put its
    // entry.
    QString klasor() const { return kok_.filePath("ayar/autostart"); }
    QString girdi() const { return klasor() + "/Varnoquill.desktop"; }
    QByteArray icerik() const { return vesk::test::dosya_oku(girdi()); }

    QTemporaryDir kok_;
    // kok_ is declared first and so is constructed first, which lets this initializer use its
    // path.
    OrtamDegiskeni xdg_{"XDG_CONFIG_HOME", QFile::encodeName(kok_.filePath("ayar")).constData()};
};

// An absolute XDG_CONFIG_HOME gives its "autostart" subfolder without a doubled slash; otherwise
// an absolute HOME gives ".config/autostart" below it, e.g. xdg "ayar" with home "/ev/ali" gives
// "/ev/ali/.config/autostart"; with no absolute value the result is empty.
TEST(AcilisKlasoru, FromTheBaseDirectoryRules) {
    const struct {
        const char* xdg;
        const char* home;
        QString beklenen;
    } durumlar[] = {
        {"/x/ayar", "/ev", "/x/ayar/autostart"},
        {"/x/ayar/", "/ev", "/x/ayar/autostart"},
        {nullptr, "/ev/ali", "/ev/ali/.config/autostart"},
        {"", "/ev/ali", "/ev/ali/.config/autostart"},
        // A relative XDG_CONFIG_HOME is not to be used.
        {"ayar", "/ev/ali", "/ev/ali/.config/autostart"},
        {"ayar", "ev", ""},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    for (const auto& d : durumlar) {
        EXPECT_EQ(pf::acilis_klasoru_sec(d.xdg, d.home), d.beklenen)
            << (d.xdg ? d.xdg : "null") << " " << (d.home ? d.home : "null");
    }
}

TEST(AcilisGirdisi, ExecKeepsTheProgramPathWhole) {
    // Desktop entry rules: the path in double quotes; inside them " ` $ \ take
    // a backslash, and the file's string rules double each backslash again;
    // "%" is doubled so that it is no field code.
    const struct {
        QString yol;
        QString beklenen;
    } durumlar[] = {
        {"/opt/varnoquill/varnoquill", R"("/opt/varnoquill/varnoquill")"},
        {"/opt/Varno quill/varnoquill", R"("/opt/Varno quill/varnoquill")"},
        {R"(/a"b)", R"("/a\\"b")"},
        {R"(/a\b)", R"("/a\\\\b")"},
        {"/a$b`c", R"("/a\\$b\\`c")"},
        {"/100%/v", R"("/100%%/v")"},
        {"/ü/ç", R"("/ü/ç")"},
    };
    // Traced for "/a\"b": the quote gets an escaping backslash inside the quotes, and that
    // backslash is doubled again by the string rules, giving two backslashes before the quote; a
    // backslash in the path likewise ends up as four.
    for (const auto& d : durumlar) EXPECT_EQ(pf::exec_yolu(d.yol), d.beklenen) << d.yol.toStdString();

    // The whole entry for a path with a space: it starts with the group header, and the Exec line
    // is the quoted path plus the background switch.
    const QByteArray metin = pf::acilis_girdisi_metni("/opt/Varno quill/varnoquill");
    EXPECT_TRUE(metin.startsWith("[Desktop Entry]\n"));
    const QList<QByteArray> satirlar = metin.split('\n');
    EXPECT_TRUE(satirlar.contains("Type=Application"));
    EXPECT_TRUE(satirlar.contains(R"(Exec="/opt/Varno quill/varnoquill" --arka-plan)"));
}

TEST_F(Acilis, CreateQueryAndRemoveTheEntry) {
    // The last argument false is the ordinary user; the administrator test passes true. Before
    // anything is made the entry reads as off.
    EXPECT_EQ(ob::acik_mi(vesk::platform::surec_hizmeti(), false), ob::Durum::Kapali);
    // Querying creates no folders.
    EXPECT_FALSE(QFileInfo::exists(kok_.filePath("ayar")));

    // The missing folders are made, private to the user.
    ob::Sonuc sonuc = ob::ac(vesk::platform::surec_hizmeti(), false);
    EXPECT_TRUE(sonuc.basarili) << sonuc.mesaj.toStdString();
    EXPECT_EQ(sonuc.mesaj, "The program will now start automatically when you sign in.");
    // The entry is exactly the generated text for the running program's path.
    EXPECT_EQ(icerik(), pf::acilis_girdisi_metni(vesk::yol::yurutulebilir()));
    EXPECT_TRUE(icerik().contains("Exec=\"" + QFile::encodeName(vesk::yol::yurutulebilir()) + "\" --arka-plan\n"));
    // st_mode & 07777 keeps the permission bits plus setuid, setgid and sticky, so each folder
    // must be exactly 0700 with none of those set.
    for (const QString& k : {kok_.filePath("ayar"), klasor()}) {
        struct stat durum {};
        ASSERT_EQ(::stat(QFile::encodeName(k).constData(), &durum), 0);
        EXPECT_EQ(durum.st_mode & 07777, 0700u) << k.toStdString();
    }
    EXPECT_EQ(ob::acik_mi(vesk::platform::surec_hizmeti(), false), ob::Durum::Acik);

    // Again: the entry is replaced (an old path in it gives way), nothing is
    // left beside it.
    vesk::test::dosya_yaz(girdi(), pf::acilis_girdisi_metni("/eski/yer/varnoquill"));
    // The entry written just before was generated by acilis_girdisi_metni, so it counts as one of
    // ours and is replaced rather than refused.
    sonuc = ob::ac(vesk::platform::surec_hizmeti(), false);
    EXPECT_TRUE(sonuc.basarili) << sonuc.mesaj.toStdString();
    EXPECT_EQ(icerik(), pf::acilis_girdisi_metni(vesk::yol::yurutulebilir()));
    // Hidden is included so a leftover dot-named file would also fail the check.
    EXPECT_EQ(QDir(klasor()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Varnoquill.desktop"});

    sonuc = ob::kapat(vesk::platform::surec_hizmeti(), false);
    EXPECT_TRUE(sonuc.basarili);
    EXPECT_EQ(sonuc.mesaj, "The program will no longer start automatically when you sign in.");
    EXPECT_FALSE(QFileInfo::exists(girdi()));
    EXPECT_EQ(ob::acik_mi(vesk::platform::surec_hizmeti(), false), ob::Durum::Kapali);

    // A second removal finds nothing and still succeeds.
    sonuc = ob::kapat(vesk::platform::surec_hizmeti(), false);
    EXPECT_TRUE(sonuc.basarili);
    EXPECT_EQ(sonuc.mesaj, "Automatic start was already off.");
}

// In each case the entry's place holds something the program did not write: querying says off, and
// both turning on and off fail with a message naming the path, leaving the thing as it was.
TEST_F(Acilis, AFileThatIsNotOursIsLeftAlone) {
    // A genuine generated entry outside the autostart folder; it is the link case's target and is
    // checked unchanged after each case.
    const QString baska = kok_.filePath("baska.desktop");
    vesk::test::dosya_yaz(baska, pf::acilis_girdisi_metni("/x/varnoquill"));
    const struct {
        const char* ad;
        std::function<void()> kur;
    } durumlar[] = {
        {"a hand-made entry", [&] { vesk::test::dosya_yaz(girdi(), "[Desktop Entry]\nExec=varnoquill\n"); }},
        {"an entry copied from the menu, marker only in a comment",
         [&] { vesk::test::dosya_yaz(girdi(), "[Desktop Entry]\n# X-Varnoquill-Otomatik-Baslat=1\n"); }},
        // A link is never ours, whatever it points to.
        {"a link to an entry of ours", [&] { ASSERT_EQ(::symlink(QFile::encodeName(baska), QFile::encodeName(girdi())), 0); }},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(girdi())); }},
        // A pipe must not hold the query.
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(girdi()).constData(), 0600), 0); }},
        {"a huge file", [&] {
             // A genuine entry at the start does not help: with 100 KiB of '#' after it the file
             // counts as not ours.
             vesk::test::dosya_yaz(girdi(), pf::acilis_girdisi_metni("/x/varnoquill") + QByteArray(100 * 1024, '#'));
         }},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        // Made again for each case, since each case ends by removing the folder.
        ASSERT_TRUE(QDir().mkpath(klasor()));
        d.kur();
        const QFileInfo once(girdi());
        // Only a regular file is read; QFileInfo follows links, so the link case reads its target,
        // while the pipe is never opened here.
        const QByteArray once_icerik = once.isFile() ? icerik() : QByteArray();

        // Even for the link to a genuine entry the state is off, not on.
        EXPECT_EQ(ob::acik_mi(vesk::platform::surec_hizmeti(), false), ob::Durum::Kapali);
        const ob::Sonuc acma = ob::ac(vesk::platform::surec_hizmeti(), false);
        EXPECT_FALSE(acma.basarili);
        EXPECT_EQ(acma.mesaj, "Automatic start could not be turned on: " + girdi() +
                                  " was not made by this program and is left as it is");
        const ob::Sonuc kapatma = ob::kapat(vesk::platform::surec_hizmeti(), false);
        EXPECT_FALSE(kapatma.basarili);
        EXPECT_EQ(kapatma.mesaj, "Automatic start could not be turned off: " + girdi() +
                                     " was not made by this program and is left as it is");

        const QFileInfo sonra(girdi());
        EXPECT_EQ(sonra.isSymLink(), once.isSymLink());
        EXPECT_EQ(sonra.isDir(), once.isDir());
        // Content is compared only for a plain file; the link's target is checked on its own
        // below.
        if (once.isFile() && !once.isSymLink()) {
            EXPECT_EQ(icerik(), once_icerik);
        }
        EXPECT_EQ(vesk::test::dosya_oku(baska), pf::acilis_girdisi_metni("/x/varnoquill"));
        // System lists special files such as the pipe, so whatever was set up must still be the
        // folder's only entry.
        EXPECT_EQ(QDir(klasor()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{"Varnoquill.desktop"});
        ASSERT_TRUE(QDir(klasor()).removeRecursively());
    }
}

TEST_F(Acilis, AFolderThatCannotBeMadeIsReportedAsAFailure) {
    // Root may write anywhere, but not below a regular file.
    const struct {
        const char* ad;
        QString dosya;  // the regular file in the way
    } durumlar[] = {
        {"the config folder is a file", kok_.filePath("ayar")},
        {"the autostart folder is a file", klasor()},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        // A regular file stands where a folder has to be made.
        vesk::test::dosya_yaz(d.dosya, "not a folder");
        // The query treats the blocked place as off, not unknown.
        EXPECT_EQ(ob::acik_mi(vesk::platform::surec_hizmeti(), false), ob::Durum::Kapali);
        const ob::Sonuc acma = ob::ac(vesk::platform::surec_hizmeti(), false);
        EXPECT_FALSE(acma.basarili);
        EXPECT_TRUE(acma.mesaj.startsWith("Automatic start could not be turned on: ")) << acma.mesaj.toStdString();
        EXPECT_TRUE(acma.mesaj.contains(" could not be written (")) << acma.mesaj.toStdString();
        EXPECT_TRUE(acma.mesaj.contains(qt_error_string(ENOTDIR)) || acma.mesaj.contains(qt_error_string(EEXIST)))
            << acma.mesaj.toStdString();
        // Nothing of ours can be there: already off.
        EXPECT_TRUE(ob::kapat(vesk::platform::surec_hizmeti(), false).basarili);
        // The blocking file keeps its content; removing it readies the next row.
        EXPECT_EQ(vesk::test::dosya_oku(d.dosya), "not a folder");
        ASSERT_TRUE(QFile::remove(d.dosya));
    }
}

TEST_F(Acilis, WithoutAFolderForSignInNothingIsClaimed) {
    // Both variables are overridden for this test only: the relative XDG_CONFIG_HOME must be
    // ignored and HOME is unset, so there is no folder at all.
    OrtamDegiskeni xdg("XDG_CONFIG_HOME", "ayar");  // relative: not used
    OrtamDegiskeni ev("HOME", nullptr);
    const QString neden = "there is no folder for programs that start at sign-in (neither XDG_CONFIG_HOME nor HOME "
                          "names a full path)";
    ob::AracCiktisi cikti;
    // This overload also returns the reason through cikti; the state is unknown, not off.
    EXPECT_EQ(ob::acik_mi(cikti, vesk::platform::surec_hizmeti(), false), ob::Durum::Bilinmiyor);
    EXPECT_EQ(cikti.metin, neden);
    EXPECT_EQ(ob::ac(vesk::platform::surec_hizmeti(), false).mesaj,
              "Automatic start could not be turned on: " + neden);
    // Removal fails too instead of reporting already off, since nothing could be checked.
    const ob::Sonuc kapatma = ob::kapat(vesk::platform::surec_hizmeti(), false);
    EXPECT_FALSE(kapatma.basarili);
    EXPECT_EQ(kapatma.mesaj, "Automatic start could not be turned off: " + neden);
}

// With true the reason text replaces every result: the query is unknown, turning on fails before
// any folder is made, and turning off fails even while an entry made as the ordinary user is
// present.
TEST_F(Acilis, AsTheAdministratorNothingIsWrittenAndTheReasonIsSaid) {
    EXPECT_TRUE(ob::kullanilabilir_mi(false));
    EXPECT_FALSE(ob::kullanilabilir_mi(true));
    const QString metin = "Starting at sign-in is not available while Varnoquill runs as administrator: an entry made "
                          "now would start it when the administrator signs in, not when you do.";
    EXPECT_EQ(ob::yonetici_metni(), metin);
    ob::AracCiktisi cikti;
    EXPECT_EQ(ob::acik_mi(cikti, vesk::platform::surec_hizmeti(), true), ob::Durum::Bilinmiyor);
    EXPECT_EQ(cikti.metin, metin);
    const ob::Sonuc acma = ob::ac(vesk::platform::surec_hizmeti(), true);
    EXPECT_FALSE(acma.basarili);
    EXPECT_EQ(acma.mesaj, metin);
    EXPECT_FALSE(QFileInfo::exists(kok_.filePath("ayar")));
    // An entry of ours is not removed either: the administrator's folder is
    // not the user's.
    ASSERT_TRUE(ob::ac(vesk::platform::surec_hizmeti(), false).basarili);
    const ob::Sonuc kapatma = ob::kapat(vesk::platform::surec_hizmeti(), true);
    EXPECT_FALSE(kapatma.basarili);
    EXPECT_EQ(kapatma.mesaj, metin);
    EXPECT_TRUE(QFileInfo::exists(girdi()));
}

// Nothing named by $SystemRoot ever runs here: a "scheduler tool" there that
// leaves a mark never leaves it, whoever the program runs as.
TEST_F(Acilis, NoToolFromTheWindowsSystemFolderRuns) {
    QTemporaryDir sistem;
    ASSERT_TRUE(sistem.isValid());
    const QString iz = sistem.filePath("calisti");
    const QString arac = sistem.filePath("System32/schtasks.exe");
    vesk::test::dosya_yaz(arac, "#!/bin/sh\ntouch '" + QFile::encodeName(iz) + "'\nexit 0\n");
    // Read and execute for group and others as well, so the script could run whoever the program
    // runs as.
    ASSERT_TRUE(QFile(arac).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup |
                                           QFile::ExeOther | QFile::ReadOther | QFile::ReadGroup));
    OrtamDegiskeni sistem_klasoru("SystemRoot", QFile::encodeName(sistem.path()).constData());

    SahteSurecler sahte;
    // Each operation in both the ordinary and the administrator case, through the default runner
    // and through a fake one; the results are ignored, only whether anything ran matters.
    for (const bool yonetici : {false, true}) {
        for (vesk::platform::SurecHizmeti* surecler : {&vesk::platform::surec_hizmeti(),
                                                       static_cast<vesk::platform::SurecHizmeti*>(&sahte)}) {
            ob::acik_mi(*surecler, yonetici);
            ob::ac(*surecler, yonetici);
            ob::acik_mi(*surecler, yonetici);
            ob::kapat(*surecler, yonetici);
        }
    }
    // The fake saw no run, and the missing mark shows the script never ran through the default
    // runner either.
    EXPECT_TRUE(sahte.arac_cagrilari().empty());
    EXPECT_FALSE(QFileInfo::exists(iz));
}
#endif  // _WIN32

}  // namespace
