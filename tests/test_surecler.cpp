// The process and connection services of this system, on real processes
// (copies of /bin/sleep in a temporary folder), real sockets and fixture
// text for the socket tables; and the fake that other tests build on.
#include "vesk/platform/linux/baglanti_tablosu.h"
#include "vesk/platform/linux/dosya_okuma.h"
#include "vesk/platform/linux/surec_stat.h"
#include "vesk/platform/surecler.h"

#include "destek/test_destek.h"
#include "sahte/sahte_surecler.h"
#include "vesk/engelleyici.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <ostream>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using vesk::platform::Baglanti;
using vesk::platform::IpAdresi;
using vesk::platform::Pid;
using vesk::platform::Protokol;
using vesk::platform::SurecHataTuru;
using vesk::platform::SurecHatasi;
using vesk::platform::surec_hizmeti;
using vesk::platform::TcpDurumu;
using Saniye = std::chrono::duration<double>;

// Runs the expression and checks that it throws a SurecHatasi of the expected type. A normal
// return is recorded as a failure, and any other exception leaves the test. The do/while wrapper
// lets it act as a single statement after an unbraced if.
#define HATA_TURU_BEKLE(ifade, beklenen)                                   \
    do {                                                                   \
        try {                                                              \
            ifade;                                                         \
            ADD_FAILURE() << #ifade " did not fail";                       \
        } catch (const SurecHatasi& h) {                                   \
            EXPECT_EQ(h.tur(), beklenen) << #ifade ": " << h.what();        \
        }                                                                  \
    } while (0)

// The file name of the running test program, read through the /proc/self/exe link so a renamed or
// linked binary gives its real name.
QString ad_bul() { return QFileInfo(QFile::symLinkTarget("/proc/self/exe")).fileName(); }

// A copy of /bin/sleep under a name of our own, in a folder of its own.
class UyuyanKopya {
public:
    // klasor_ is declared first, so the temporary folder exists before the path inside it is made.
    // The copy gets read and execute rights for owner and group, and no write right.
    explicit UyuyanKopya(const QString& ad = "uyuyan") {
        yol_ = klasor_.filePath(ad);
        EXPECT_TRUE(QFile::copy("/bin/sleep", yol_));
        QFile(yol_).setPermissions(QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    }
    const QString& yol() const { return yol_; }
    QString klasor() const { return klasor_.path(); }

private:
    QTemporaryDir klasor_;
    QString yol_;
};

// Returns the state letter from /proc/<pid>/stat. It returns '\0' once the file cannot be opened,
// which the tests take as the process being fully gone, and '?' when there is no ')' or nothing
// after it. The letter is looked for after the last ')' because the name in parentheses may hold
// one itself, as the "a (b) c" line below shows; in "5 (x) S" it sits at kapa + 2, past the space.
char surec_durumu(Pid pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return '\0';
    const QByteArray metin = stat.readAll();
    const auto kapa = metin.lastIndexOf(')');
    return kapa >= 0 && kapa + 2 < metin.size() ? metin[kapa + 2] : '?';
}

// Polls the condition every 10 ms until it holds or the time is up. It is always tried at least
// once, and false means it never held before the deadline.
template <typename F>
bool olana_kadar(F kosul, std::chrono::milliseconds sure = 3000ms) {
    const auto son = std::chrono::steady_clock::now() + sure;
    while (!kosul()) {
        if (std::chrono::steady_clock::now() > son) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// --- Processes ---------------------------------------------------------------

TEST(Surecler, OwnProcessIsListedWithNamePathAndIdentity) {
    auto& s = surec_hizmeti();
    EXPECT_EQ(s.kendi_pid(), ::getpid());
    const auto liste = s.listele();
    QSet<Pid> gorulen;
    int kendisi = 0;
    // Each pid must appear once and the test process exactly once, with its name, resolved path
    // and a nonzero identity.
    for (const auto& bilgi : liste) {
        EXPECT_FALSE(gorulen.contains(bilgi.pid)) << "listed twice: " << bilgi.pid;
        gorulen.insert(bilgi.pid);
        if (bilgi.pid == ::getpid()) {
            ++kendisi;
            EXPECT_EQ(bilgi.ad, ad_bul());
            EXPECT_EQ(bilgi.yol, QFile::symLinkTarget("/proc/self/exe"));
            EXPECT_NE(bilgi.kimlik, 0u);
        }
    }
    EXPECT_EQ(kendisi, 1);
}

// --- What stat tells, and what is never ended ------------------------------------

TEST(SurecStat, ReadsStateParentFlagsAndStartFromTheLine) {
    namespace st = vesk::platform::surec_stat;
    // Fields 3 to 22 after the name; the flags (field 9) of a kernel thread
    // carry 0x00200000.
    const std::string siradan =
        "4321 (a (b) c) S 1200 4321 4321 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 987654 1000 10\n";
    // The flags 69238880 of this kernel thread have bit 0x00200000 set; the ordinary line's
    // 4194560 does not.
    const std::string cekirdek = "42 (kworker/0:1-events) I 2 0 0 0 -1 69238880 0 0 0 0 0 5 0 0 20 0 1 0 77 0 0\n";
    const std::string ilk = "1 (systemd) S 0 1 1 0 -1 4194560 1 2 3 4 5 6 7 8 20 0 1 0 3 1 1\n";

    // The name may contain parentheses and spaces; everything up to the last ')' becomes komut.
    const auto a = st::coz(siradan);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->komut, "a (b) c");
    EXPECT_EQ(a->durum, 'S');
    EXPECT_EQ(a->ebeveyn, 1200);
    EXPECT_EQ(a->bayraklar, 4194560u);
    EXPECT_EQ(a->baslangic, 987654u);
    // A line of 22 fields gives kod_basi zero instead of failing.
    EXPECT_EQ(a->kod_basi, 0u) << "a line that ends before the code range";
    EXPECT_FALSE(st::dokunulmaz_mi(4321, *a));

    // The whole line of a current kernel: the code range, fields 26 and 27.
    const auto tam = st::coz(
        "777 (sh) S 1 777 777 0 -1 4194304 120 0 0 0 0 0 0 0 20 0 1 0 5000 2760704 229 18446744073709551615 "
        "94239186329600 94239186420385 140724458391696 0 0 0 0 0 65538 1 0 0 17 3 0 0 0 0 0\n");
    // Fields 22, 26 and 27 give the start time 5000 and the two ends of the code range.
    ASSERT_TRUE(tam.has_value());
    EXPECT_EQ(tam->baslangic, 5000u);
    EXPECT_EQ(tam->kod_basi, 94239186329600u);
    EXPECT_EQ(tam->kod_sonu, 94239186420385u);

    const auto k = st::coz(cekirdek);
    ASSERT_TRUE(k.has_value());
    EXPECT_TRUE(st::dokunulmaz_mi(42, *k)) << "a kernel thread, known by its flag";
    const auto i = st::coz(ilk);
    ASSERT_TRUE(i.has_value());
    EXPECT_TRUE(st::dokunulmaz_mi(1, *i)) << "the first process";

    // Each of these is refused: no parentheses around the name, too few fields, a non-numeric
    // parent, and a ')' before the '('.
    for (const std::string& bozuk : {std::string("1 systemd S 0"), std::string("5 (x) S 1 2 3"),
                                     std::string("5 (x) S abc 1 1 0 -1 1 1 2 3 4 5 6 7 8 20 0 1 0 3 1 1"),
                                     std::string(")(")}) {
        EXPECT_FALSE(st::coz(bozuk).has_value()) << bozuk;
    }
}

// pid 1 must be marked and the test process not; every process whose stat carries the
// kernel-thread flag must be marked too.
TEST(Surecler, TheFirstProcessAndKernelThreadsAreListedAsNeverEnded) {
    bool ilk = false;
    for (const auto& bilgi : surec_hizmeti().listele()) {
        if (bilgi.pid == 1) {
            ilk = true;
            EXPECT_TRUE(bilgi.dokunulmaz);
        } else if (bilgi.pid == ::getpid()) {
            EXPECT_FALSE(bilgi.dokunulmaz);
        }
        // Kernel threads are seen only outside a pid namespace of one's own;
        // where they are, each is marked.
        const auto metin = vesk::platform::linux_dosya::dosya_oku("/proc/" + std::to_string(bilgi.pid) + "/stat");
        // A process may end between listing and reading, and its stat is then skipped.
        if (!metin) continue;
        const auto stat = vesk::platform::surec_stat::coz(*metin);
        if (stat && (stat->bayraklar & 0x00200000) != 0) {
            EXPECT_TRUE(bilgi.dokunulmaz) << bilgi.ad.toStdString();
        }
    }
    EXPECT_TRUE(ilk);
}

TEST(Surecler, AProgramWhoseFileWasReplacedKeepsItsPathAndName) {
    // An upgrade writes the new file beside the old one and renames it into
    // place while the old program still runs.
    UyuyanKopya kopya;
    auto cocuk = surec_hizmeti().baslat({kopya.yol(), "30"}, kopya.klasor());
    // The new file is written beside the running one and renamed over it, so the running program's
    // file is unlinked.
    ASSERT_TRUE(QFile::copy("/bin/sleep", kopya.yol() + ".yeni"));
    ASSERT_EQ(::rename(QFile::encodeName(kopya.yol() + ".yeni").constData(), QFile::encodeName(kopya.yol()).constData()),
              0);
    const std::string bag = "/proc/" + std::to_string(cocuk->pid()) + "/exe";
    const auto ham = vesk::platform::linux_dosya::bag_oku(bag);
    ASSERT_TRUE(ham.has_value());
    // The raw link has " (deleted)" appended; yurutulebilir_bagi_oku gives the path without it,
    // and the listing reports that path and the short name.
    EXPECT_EQ(QString::fromStdString(*ham), kopya.yol() + " (deleted)") << "the kernel's view of a replaced file";
    EXPECT_EQ(vesk::platform::linux_dosya::yurutulebilir_bagi_oku(bag), QFile::encodeName(kopya.yol()).toStdString());
    bool listede = false;
    for (const auto& bilgi : surec_hizmeti().listele()) {
        if (bilgi.pid != cocuk->pid()) continue;
        listede = true;
        EXPECT_EQ(bilgi.ad, "uyuyan");
        EXPECT_EQ(bilgi.yol, kopya.yol());
    }
    EXPECT_TRUE(listede);
    EXPECT_EQ(cocuk->ad(), "uyuyan");
    cocuk->sonlandir();
    cocuk->bekle(5);
}

TEST(Surecler, AProgramRunFromAMemoryFileHasNoFileOnDisk) {
    // sleep copied into an anonymous memory file and run from there.
    QFile sleep_dosyasi("/bin/sleep");
    ASSERT_TRUE(sleep_dosyasi.open(QIODevice::ReadOnly));
    const QByteArray icerik = sleep_dosyasi.readAll();
    // An anonymous in-memory file holding the sleep binary; MFD_CLOEXEC keeps it from passing to
    // other children.
    const int bellek = ::memfd_create("sealed-deneme", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    ASSERT_GE(bellek, 0);
    ASSERT_EQ(::write(bellek, icerik.constData(), static_cast<size_t>(icerik.size())), icerik.size());
    // Everything the child needs is made before the fork.
    const char* argv[] = {"sealed-deneme", "30", nullptr};
    const char* envp[] = {nullptr};
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child runs the memory file through its descriptor; _exit(127) is reached only if fexecve
    // fails.
    if (pid == 0) {
        ::fexecve(bellek, const_cast<char* const*>(argv), const_cast<char* const*>(envp));
        ::_exit(127);
    }
    ::close(bellek);
    auto& s = surec_hizmeti();
    std::optional<vesk::platform::SurecBilgisi> bulunan;
    // Until the exec the child still shows as a copy of the test program, so the listing is polled
    // until it names the memory file.
    EXPECT_TRUE(olana_kadar([&] {
        for (const auto& bilgi : s.listele()) {
            if (bilgi.pid == pid && bilgi.ad.startsWith("memfd:")) bulunan = bilgi;
        }
        return bulunan.has_value();
    }));
    if (bulunan) {
        EXPECT_EQ(bulunan->ad, "memfd:sealed-deneme");
        // A program run from a memory file does not count as an executable file on disk.
        EXPECT_FALSE(s.yurutulebilir_dosya_mi(*bulunan)) << bulunan->yol.toStdString();
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);

    // A program on disk, and the paths that name no regular file.
    UyuyanKopya kopya;
    // A made-up record for pid 1 shows that the answer follows the path given: a real copy passes,
    // while an empty path, a folder, a missing file and a device do not.
    vesk::platform::SurecBilgisi bilgi;
    bilgi.pid = 1;
    bilgi.yol = kopya.yol();
    EXPECT_TRUE(s.yurutulebilir_dosya_mi(bilgi));
    for (const QString& yol : {QString(), kopya.klasor(), kopya.yol() + ".yok", QString("/dev/null")}) {
        bilgi.yol = yol;
        EXPECT_FALSE(s.yurutulebilir_dosya_mi(bilgi)) << yol.toStdString();
    }
}

TEST(Surecler, AProcessThatRunsAnotherProgramIsListedUnderTheNewOneAtTheNextScan) {
    // A wrapper script that execs the program it stands for, under the same
    // name: the id, the start time and the short name stay, the program
    // changes. Until it execs, the list names the shell running the script.
    QTemporaryDir klasor;
    UyuyanKopya program("sarilan");
    const QString sarici = klasor.filePath("sarilan");
    const QString isaret = klasor.filePath("simdi");
    {
        QFile f(sarici);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script waits for the marker file given as $1, then replaces itself with the program
        // given as $2.
        f.write("#!/bin/sh\nwhile [ ! -e \"$1\" ]; do sleep 0.02; done\nexec \"$2\" 30\n");
    }
    QFile(sarici).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    auto cocuk = surec_hizmeti().baslat({sarici, isaret, program.yol()}, klasor.path());
    const auto kabuk = QFileInfo(QFile::symLinkTarget("/bin/sh")).fileName();
    const auto listedeki = [&]() -> std::optional<vesk::platform::SurecBilgisi> {
        for (const auto& bilgi : surec_hizmeti().listele()) {
            if (bilgi.pid == cocuk->pid()) return bilgi;
        }
        return std::nullopt;
    };
    // The shell has started the script when its short name is the script's.
    ASSERT_TRUE(olana_kadar([&] {
        const auto metin = vesk::platform::linux_dosya::dosya_oku("/proc/" + std::to_string(cocuk->pid()) + "/comm");
        return metin && *metin == "sarilan\n";
    }));
    // Before the marker exists, the pid runs the shell, so the listing names the shell's real
    // file; that is why kabuk resolves /bin/sh through its link.
    const auto once = listedeki();
    ASSERT_TRUE(once.has_value());
    EXPECT_EQ(once->ad.toStdString(), kabuk.toStdString());

    // Creating the marker lets the script exec; the wait below lasts until the process's file is
    // the program.
    QFile(isaret).open(QIODevice::WriteOnly);
    ASSERT_TRUE(olana_kadar([&] { return QFile::symLinkTarget(QString("/proc/%1/exe").arg(cocuk->pid())) == program.yol(); }));
    const auto sonra = listedeki();
    ASSERT_TRUE(sonra.has_value());
    EXPECT_EQ(sonra->ad.toStdString(), "sarilan");
    EXPECT_EQ(sonra->yol.toStdString(), program.yol().toStdString());
    // The same kimlik across the exec, so the identity does not depend on the program being run.
    EXPECT_EQ(sonra->kimlik, once->kimlik) << "the same process";
    cocuk->sonlandir();
    cocuk->bekle(5);
}

TEST(Surecler, RefusesIdsThatNameNoSingleProcess) {
    // Zero, negative ids and ids at the top of the int range all fail with SurecYok.
    for (const Pid pid : {Pid{0}, Pid{-1}, Pid{-2}, Pid{INT_MIN}, Pid{INT_MAX}, Pid{INT_MAX} + 1}) {
        HATA_TURU_BEKLE(surec_hizmeti().ac(pid), SurecHataTuru::SurecYok);
    }
}

TEST(Surecler, HandleFollowsOneProcessToItsEnd) {
    UyuyanKopya kopya;
    auto& s = surec_hizmeti();
    auto cocuk = s.baslat({kopya.yol(), "30"}, kopya.klasor());
    ASSERT_GT(cocuk->pid(), 0);
    EXPECT_TRUE(cocuk->calisiyor_mu());
    EXPECT_EQ(cocuk->ad(), "uyuyan");

    bool listede = false;
    for (const auto& bilgi : s.listele()) {
        if (bilgi.pid == cocuk->pid()) {
            listede = true;
            EXPECT_EQ(bilgi.ad, "uyuyan");
            EXPECT_EQ(bilgi.yol, kopya.yol());
        }
    }
    EXPECT_TRUE(listede);

    const auto bas = std::chrono::steady_clock::now();
    // Waiting 0.2 s on a sleeper of 30 s must time out, and only after the full wait.
    HATA_TURU_BEKLE(cocuk->bekle(0.2), SurecHataTuru::ZamanAsimi);
    EXPECT_GE(Saniye(std::chrono::steady_clock::now() - bas).count(), 0.19);

    // A second handle opened by id on the same process; ending through it ends the process the
    // first handle follows.
    auto ikinci = s.ac(cocuk->pid());
    ikinci->sonlandir();
    cocuk->bekle(5.0);
    EXPECT_FALSE(cocuk->calisiyor_mu());
    EXPECT_FALSE(ikinci->calisiyor_mu());
    // Once the process has ended and been collected, both ending it again and asking its name fail
    // with SurecYok.
    HATA_TURU_BEKLE(ikinci->sonlandir(), SurecHataTuru::SurecYok);
    HATA_TURU_BEKLE(ikinci->ad(), SurecHataTuru::SurecYok);
    ikinci->bekle(0.0);  // an ended process needs no waiting
}

TEST(Surecler, ListedHandleRefusesAnotherProcessWithTheSameId) {
    UyuyanKopya kopya;
    auto& s = surec_hizmeti();
    auto cocuk = s.baslat({kopya.yol(), "30"});
    std::optional<vesk::platform::SurecBilgisi> bilgi;
    for (const auto& b : s.listele()) {
        if (b.pid == cocuk->pid()) bilgi = b;
    }
    ASSERT_TRUE(bilgi);
    auto baska = *bilgi;
    baska.kimlik += 1;  // what a later process with this id would carry
    // Refused although the id is right, and the real process is left running; the unchanged record
    // then opens and ends it.
    HATA_TURU_BEKLE(s.ac_listeden(baska), SurecHataTuru::SurecYok);
    EXPECT_TRUE(cocuk->calisiyor_mu());
    s.ac_listeden(*bilgi)->sonlandir();
    cocuk->bekle(5.0);
}

TEST(Surecler, EndedChildLeavesTheListAndIsReaped) {
    UyuyanKopya kopya;
    auto& s = surec_hizmeti();
    auto cocuk = s.baslat({kopya.yol(), "30"});
    const Pid pid = cocuk->pid();
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    // Not yet collected: a zombie, which is no running process.
    ASSERT_TRUE(olana_kadar([&] { return surec_durumu(pid) == 'Z'; }));
    // A zombie still has a stat file with state Z, but the listing leaves it out.
    for (const auto& bilgi : s.listele()) EXPECT_NE(bilgi.pid, pid);
    // Dropping the handle collects the child, so its /proc entry disappears.
    cocuk.reset();
    EXPECT_TRUE(olana_kadar([&] { return surec_durumu(pid) == '\0'; }));
}

TEST(Surecler, ChildWhoseHandleWentAwayIsReapedWhenItEnds) {
    UyuyanKopya kopya;
    auto cocuk = surec_hizmeti().baslat({kopya.yol(), "0.3"});
    const Pid pid = cocuk->pid();
    // The handle is dropped while the child still sleeps; the child is collected anyway once it
    // exits after 0.3 s.
    cocuk.reset();
    EXPECT_TRUE(olana_kadar([&] { return surec_durumu(pid) == '\0'; }));
}

TEST(Surecler, StartPassesArgumentsUnchangedInTheWorkingFolder) {
    QTemporaryDir klasor;
    // Arguments with a space, quotes, an empty string and a trailing backslash, which must reach
    // the program byte for byte.
    const QStringList argumanlar{"a b", "\"tırnak\" 'tek'", "", "sonda\\"};
    // "sh" fills $0, so "$@" is exactly the list. pwd -P prints the resolved folder, which is
    // compared with the canonical path because the temporary folder may lie under a link.
    auto cocuk = surec_hizmeti().baslat(
        QStringList{"/bin/sh", "-c", "pwd -P > klasor.txt; for a in \"$@\"; do printf '%s\\n' \"$a\"; done > arg.txt", "sh"}
            + argumanlar,
        klasor.path());
    cocuk->bekle(10.0);
    QFile k(klasor.filePath("klasor.txt"));
    ASSERT_TRUE(k.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(k.readAll()).trimmed(), QFileInfo(klasor.path()).canonicalFilePath());
    QFile a(klasor.filePath("arg.txt"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(a.readAll()), argumanlar.join('\n') + '\n');
}

TEST(Surecler, StartFailuresAreStartFailures) {
    QTemporaryDir klasor;
    // An empty command, a missing program and a missing working folder each fail as
    // BaslatmaHatasi.
    HATA_TURU_BEKLE(surec_hizmeti().baslat({}), SurecHataTuru::BaslatmaHatasi);
    HATA_TURU_BEKLE(surec_hizmeti().baslat({klasor.filePath("yok")}), SurecHataTuru::BaslatmaHatasi);
    HATA_TURU_BEKLE(surec_hizmeti().baslat({"/bin/true"}, klasor.filePath("olmayan")), SurecHataTuru::BaslatmaHatasi);
}

// --- What a started program inherits ----------------------------------------

// Descriptors this process holds without close-on-exec while a test starts
// something, as a library's socket may be: both ends of a pipe, and one of
// them again far above the rest.
class DevredilebilirTanimlayicilar {
public:
    // pipe gives both ends without close-on-exec, and F_DUPFD copies one to the lowest free number
    // at or above 200, also without it.
    DevredilebilirTanimlayicilar() {
        EXPECT_EQ(::pipe(boru_), 0) << std::strerror(errno);
        yuksek_ = ::fcntl(boru_[0], F_DUPFD, 200);
        EXPECT_GE(yuksek_, 200) << std::strerror(errno);
        // Checks that devredilenler sees all three, so the tests below show that the started
        // program did not get them, not merely that nothing was open.
        const std::vector<int> acik = vesk::test::devredilenler();
        for (const int fd : {boru_[0], boru_[1], yuksek_}) {
            EXPECT_NE(std::find(acik.begin(), acik.end(), fd), acik.end()) << fd << " would not pass on anyway";
        }
    }
    // Each descriptor is closed only if it was opened.
    ~DevredilebilirTanimlayicilar() {
        for (const int fd : {boru_[0], boru_[1], yuksek_}) {
            if (fd >= 0) ::close(fd);
        }
    }
    DevredilebilirTanimlayicilar(const DevredilebilirTanimlayicilar&) = delete;
    DevredilebilirTanimlayicilar& operator=(const DevredilebilirTanimlayicilar&) = delete;

private:
    int boru_[2] = {-1, -1};
    int yuksek_ = -1;
};

// A shell script that names the shell's own descriptors above 2 (and what
// they name) that are still open once the listing's own has closed again.
QString kendi_tanimlayicilari() {
    return QStringLiteral(
        "for f in /proc/$$/fd/*; do n=${f##*/}; if [ \"$n\" -gt 2 ] && [ -e \"$f\" ]; then "
        "printf '%s -> %s\\n' \"$n\" \"$(readlink \"$f\")\"; fi; done");
}

// Joins the descriptor map into one line for a failure message.
QString metin(const std::map<int, QString>& tanimlayicilar) {
    QStringList satirlar;
    for (const auto& [fd, hedef] : tanimlayicilar) satirlar << QString::number(fd) + " -> " + hedef;
    return satirlar.join(", ");
}

TEST(Surecler, AStartedProgramGetsNoDescriptorBeyondTheStandardStreams) {
    const DevredilebilirTanimlayicilar acik;
    UyuyanKopya kopya;
    auto cocuk = surec_hizmeti().baslat({kopya.yol(), "30"});
    // It may open a file of its own for a moment as it comes up; what it
    // inherited stays until it ends.
    std::map<int, QString> cocugunkiler;
    // Polled rather than read once, since the sleeper may briefly hold a descriptor of its own as
    // it starts.
    EXPECT_TRUE(olana_kadar([&] {
        cocugunkiler = vesk::test::tanimlayicilar(cocuk->pid());
        return cocugunkiler.empty();
    })) << metin(cocugunkiler).toStdString();
    cocuk->sonlandir();
    cocuk->bekle(10.0);
}

TEST(Surecler, AToolGetsNoDescriptorBeyondItsThreeStreams) {
    const DevredilebilirTanimlayicilar acik;
    // Both ways of naming the tool: through the search path and by an explicit path.
    for (const QString& yol : {QString(), QStringLiteral("/bin/sh")}) {
        SCOPED_TRACE(yol.isEmpty() ? "found on the search path" : "given by its path");
        const auto sonuc = surec_hizmeti().arac_calistir({"sh", "-c", kendi_tanimlayicilari()}, 10.0, yol);
        EXPECT_EQ(sonuc.cikis_kodu, 0) << sonuc.hata.toStdString();
        // Empty output means the shell saw no descriptor above 2.
        EXPECT_EQ(sonuc.cikti.toStdString(), "");
    }
}

TEST(Surecler, AProgramALibraryStartsGetsNoDescriptorOnceTheyAreHidden) {
    // The toolkit starts the desktop's link opener itself, closing nothing
    // in the child: the descriptors are hidden from it beforehand.
    const DevredilebilirTanimlayicilar acik;
    int standart[3];
    // Saves the descriptor flags of the standard streams so the check below can show that hiding
    // left them alone.
    for (int fd = 0; fd <= 2; ++fd) standart[fd] = ::fcntl(fd, F_GETFD);
    // After this call devredilenler reports nothing, so no descriptor beyond the standard streams
    // is left to pass to a child.
    vesk::platform::tanimlayicilari_cocuklardan_sakla();
    EXPECT_EQ(vesk::test::devredilenler(), std::vector<int>());
    // The standard streams still pass on.
    for (int fd = 0; fd <= 2; ++fd) EXPECT_EQ(::fcntl(fd, F_GETFD), standart[fd]) << fd;

    // QProcess starts the shell itself, without the service closing anything, and the shell still
    // sees nothing above 2.
    QProcess kabuk;
    kabuk.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), kendi_tanimlayicilari()});
    ASSERT_TRUE(kabuk.waitForFinished(10000));
    EXPECT_EQ(kabuk.exitCode(), 0);
    EXPECT_EQ(kabuk.readAllStandardOutput().toStdString(), "");
}

// --- Tool runner -------------------------------------------------------------

struct AracDurumu {
    const char* ad;
    QStringList argumanlar;
    int cikis_kodu;
    QString cikti;
    QString hata;
};

// Names each case by ad in failure output.
void PrintTo(const AracDurumu& d, std::ostream* os) { *os << d.ad; }

class AracTesti : public ::testing::TestWithParam<AracDurumu> {};

TEST_P(AracTesti, CapturesBothStreamsAsText) {
    const auto& d = GetParam();
    const auto sonuc = surec_hizmeti().arac_calistir(d.argumanlar, 10.0);
    EXPECT_EQ(sonuc.cikis_kodu, d.cikis_kodu);
    EXPECT_EQ(sonuc.cikti, d.cikti);
    EXPECT_EQ(sonuc.hata, d.hata);
}

// Carriage returns are read as line ends, both in \r\n and alone; the text is decoded as UTF-8,
// and a byte that is not UTF-8 becomes U+FFFD. cat exits at once because it gets no input, and
// death by signal 9 gives 128 + 9.
INSTANTIATE_TEST_SUITE_P(
    Surecler, AracTesti,
    ::testing::Values(
        AracDurumu{"SeparateStreamsAndExitCode",
                   {"sh", "-c", "printf 'bir\\r\\niki\\r\\303\\274\\303\\247\\n'; printf 'hata\\n' >&2; exit 3"},
                   3,
                   "bir\niki\n\u00fc\u00e7\n",
                   "hata\n"},
        AracDurumu{"BadBytesReplaced", {"sh", "-c", "printf 'a\\377b'"}, 0, "a\uFFFDb", ""},
        AracDurumu{"ArgumentsUnchanged",
                   {"printf", "%s|", "a b", "\"q\" 'x'", "", "c\\d"},
                   0,
                   "a b|\"q\" 'x'||c\\d|",
                   ""},
        AracDurumu{"NoInputToWaitFor", {"cat"}, 0, "", ""},
        AracDurumu{"KilledBySignal", {"sh", "-c", "kill -9 $$"}, 128 + SIGKILL, "", ""}),
    [](const auto& bilgi) { return std::string(bilgi.param.ad); });

TEST(Surecler, ToolIsEndedAtItsTimeOut) {
    const auto bas = std::chrono::steady_clock::now();
    // A shell that waits on a child of its own: both must go.
    HATA_TURU_BEKLE(surec_hizmeti().arac_calistir({"sh", "-c", "sleep 30; echo son"}, 0.3),
                    SurecHataTuru::ZamanAsimi);
    // At least the 0.3 s timeout; under ten seconds shows that the runner did not wait out sleep
    // 30.
    const double gecen = Saniye(std::chrono::steady_clock::now() - bas).count();
    EXPECT_GE(gecen, 0.29);
    EXPECT_LT(gecen, 10.0) << "the tool was waited for instead of ended";
}

TEST(Surecler, ToolThatFinishedIsNotHeldByWhatItLeftRunning) {
    const auto bas = std::chrono::steady_clock::now();
    // The background sleep keeps running with the shell's output inherited, yet the call returns
    // in under ten seconds with the shell's output and exit code.
    const auto sonuc = surec_hizmeti().arac_calistir({"sh", "-c", "sleep 20 & echo tamam"}, 1.0);
    EXPECT_LT(Saniye(std::chrono::steady_clock::now() - bas).count(), 10.0);
    EXPECT_EQ(sonuc.cikis_kodu, 0);
    EXPECT_EQ(sonuc.cikti, "tamam\n");
}

TEST(Surecler, UnknownToolIsAStartFailure) {
    // A name found nowhere on the search path and an empty command both fail to start.
    HATA_TURU_BEKLE(surec_hizmeti().arac_calistir({"varnoquill-olmayan-arac"}, 5.0), SurecHataTuru::BaslatmaHatasi);
    HATA_TURU_BEKLE(surec_hizmeti().arac_calistir({}, 5.0), SurecHataTuru::BaslatmaHatasi);
}

TEST(Surecler, ToolGivenByPathRunsFromThereUnderItsOwnName) {
    // The first argument only names the tool to itself; the file is the path.
    const auto sonuc = surec_hizmeti().arac_calistir(
        {"schtasks", "-c", "tr '\\000' '|' < /proc/$$/cmdline", "/tn x"}, 5.0, "/bin/sh");
    EXPECT_EQ(sonuc.cikis_kodu, 0);
    EXPECT_EQ(sonuc.cikti, "schtasks|-c|tr '\\000' '|' < /proc/$$/cmdline|/tn x|");

    // Never looked up: a path that is not there, or not a full path, fails
    // although a tool of that name is on the search path.
    QTemporaryDir klasor;
    // A full path to a missing file fails, and so does the bare name "sh", which is not looked up.
    HATA_TURU_BEKLE(surec_hizmeti().arac_calistir({"sh", "-c", "true"}, 5.0, klasor.filePath("sh")),
                    SurecHataTuru::BaslatmaHatasi);
    HATA_TURU_BEKLE(surec_hizmeti().arac_calistir({"sh", "-c", "true"}, 5.0, "sh"), SurecHataTuru::BaslatmaHatasi);
}

// --- Connection table ----------------------------------------------------------

class Soket {
public:
    // SOCK_CLOEXEC keeps these test sockets from passing to programs the tests start.
    Soket(int aile, int tur) : fd_(::socket(aile, tur | SOCK_CLOEXEC, 0)) {}
    ~Soket() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }
    // Binds to loopback with port zero so the system picks a free port, and returns that port as
    // read back by getsockname.
    std::uint16_t bagla_v4() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t uzunluk = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &uzunluk);
        return ntohs(a.sin_port);
    }

private:
    int fd_;
};

// The first row with that protocol, local port and state, or null.
const Baglanti* bul(const std::vector<Baglanti>& tablo, Protokol p, std::uint16_t yerel_port, TcpDurumu durum) {
    for (const auto& b : tablo) {
        if (b.protokol == p && b.yerel && b.yerel->port == yerel_port && b.durum == durum) return &b;
    }
    return nullptr;
}

// Makes `dinleyen` listen on loopback and connects `istemci` to it; the
// listener's port, 0 when that failed.
std::uint16_t bagla(Soket& dinleyen, int istemci) {
    const auto port = dinleyen.bagla_v4();
    // connect succeeds without accept because the listener's queue takes the connection.
    if (::listen(dinleyen.fd(), 4) != 0) return 0;
    sockaddr_in hedef{};
    hedef.sin_family = AF_INET;
    hedef.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    hedef.sin_port = htons(port);
    if (::connect(istemci, reinterpret_cast<sockaddr*>(&hedef), sizeof hedef) != 0) return 0;
    return port;
}

TEST(Surecler, ConnectionTableNamesTheOwnerOfOurSockets) {
    Soket dinleyen(AF_INET, SOCK_STREAM);
    Soket istemci(AF_INET, SOCK_STREAM);
    const auto port = bagla(dinleyen, istemci.fd());
    ASSERT_NE(port, 0);
    Soket udp(AF_INET, SOCK_DGRAM);
    const auto udp_port = udp.bagla_v4();

    const auto loopback = IpAdresi::v4_adresi(127, 0, 0, 1);
    const auto tablo = surec_hizmeti().baglantilar();
    // The listening socket's row has the loopback address, no remote end and our pid.
    const auto* dinleme = bul(tablo, Protokol::Tcp, port, TcpDurumu::Dinliyor);
    ASSERT_NE(dinleme, nullptr);
    EXPECT_EQ(dinleme->yerel->adres, loopback);
    EXPECT_FALSE(dinleme->uzak);
    EXPECT_EQ(dinleme->pid, ::getpid());

    bool istemci_bulundu = false;
    for (const auto& b : tablo) {
        // The client end is found by its remote port being the listener's.
        if (b.protokol == Protokol::Tcp && b.durum == TcpDurumu::Kurulu && b.uzak && b.uzak->port == port) {
            istemci_bulundu = true;
            EXPECT_EQ(b.uzak->adres, loopback);
            EXPECT_EQ(b.pid, ::getpid());
        }
    }
    EXPECT_TRUE(istemci_bulundu);

    // UDP rows carry the state Yok.
    const auto* u = bul(tablo, Protokol::Udp, udp_port, TcpDurumu::Yok);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->pid, ::getpid());
    EXPECT_FALSE(u->uzak);

    // With true, the table holds TCP rows only.
    for (const auto& b : surec_hizmeti().baglantilar(true)) EXPECT_EQ(b.protokol, Protokol::Tcp);
}

// The end of a connected socket: getsockname or getpeername.
vesk::platform::UcNokta uc(int fd, bool yerel) {
    // IPv4 only: the four address bytes are copied in the order they lie in sin_addr, network
    // order, and the port is converted to host order.
    sockaddr_in a{};
    socklen_t boy = sizeof a;
    if (yerel) {
        EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &boy), 0);
    } else {
        EXPECT_EQ(::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &boy), 0);
    }
    vesk::platform::UcNokta u;
    std::memcpy(u.adres.bayt.data(), &a.sin_addr, 4);
    u.port = ntohs(a.sin_port);
    return u;
}

TEST(Surecler, TheOwnerOfAConnectionIsSoughtAmongTheCandidatesOnly) {
    Soket dinleyen(AF_INET, SOCK_STREAM);
    Soket istemci(AF_INET, SOCK_STREAM);
    const auto port = bagla(dinleyen, istemci.fd());
    ASSERT_NE(port, 0);
    // The accepted socket gives the server end, whose local port is the listener's.
    const int sunucu = ::accept4(dinleyen.fd(), nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(sunucu, 0);
    // A candidate by name that holds none of these sockets.
    UyuyanKopya kopya("tarayici-kopyasi");
    auto uyuyan = surec_hizmeti().baslat({kopya.yol(), "30"});
    // Waits until the copy has exec'ed, so the listing sees it under its own name.
    ASSERT_TRUE(olana_kadar([&] { return QFile::symLinkTarget(QString("/proc/%1/exe").arg(uyuyan->pid())) == kopya.yol(); }));

    const QString biz = ad_bul();
    // Builds a candidate test that accepts exactly one name.
    const auto yalniz = [](const QString& ad) { return [ad](const QString& aday) { return aday == ad; }; };
    auto baska_uc = uc(istemci.fd(), false);
    // A remote port one above the real one, with 65535 wrapping to 1, so no row matches the pair.
    baska_uc.port = static_cast<std::uint16_t>(port == 65535 ? 1 : port + 1);
    struct Durum {
        const char* ne;
        vesk::platform::UcNokta yerel, uzak;
        std::function<bool(const QString&)> aday;
        std::optional<QString> beklenen;
    };
    // tcp_sahibi yields the owner's name only when that owner passes the candidate test; a
    // candidate that holds no socket, no candidate at all, or no matching connection gives
    // nothing.
    const Durum durumlar[] = {
        {"client end, we are a candidate", uc(istemci.fd(), true), uc(istemci.fd(), false), yalniz(biz), biz},
        {"server end", uc(sunucu, true), uc(sunucu, false), yalniz(biz), biz},
        {"any name", uc(istemci.fd(), true), uc(istemci.fd(), false), [](const QString&) { return true; }, biz},
        {"owner not a candidate", uc(istemci.fd(), true), uc(istemci.fd(), false), yalniz("tarayici-kopyasi"),
         std::nullopt},
        {"no candidate at all", uc(istemci.fd(), true), uc(istemci.fd(), false), [](const QString&) { return false; },
         std::nullopt},
        {"no such connection", uc(istemci.fd(), true), baska_uc, yalniz(biz), std::nullopt},
    };
    // Twice: the second round answers from the names the first one read.
    for (int tur = 0; tur < 2; ++tur) {
        for (const auto& d : durumlar) {
            EXPECT_EQ(surec_hizmeti().tcp_sahibi(d.yerel, d.uzak, d.aday), d.beklenen) << d.ne << ", round " << tur;
        }
    }
    ::close(sunucu);
    uyuyan->sonlandir();
    uyuyan->bekle(5);
}

// The names of the processes are kept between questions; a process made
// after one question is still seen by the next.
TEST(Surecler, ACandidateThatStartedAfterTheLastQuestionIsFound) {
    Soket dinleyen(AF_INET, SOCK_STREAM);
    // Made without close-on-exec so the child below keeps it across execl.
    const int istemci = ::socket(AF_INET, SOCK_STREAM, 0);  // handed on to the child below
    ASSERT_NE(bagla(dinleyen, istemci), 0);
    const auto yerel = uc(istemci, true);
    const auto uzak = uc(istemci, false);
    const auto aday = [](const QString& ad) { return ad == "tarayici-kopyasi"; };
    // Asked twice before any process of that name exists.
    EXPECT_EQ(surec_hizmeti().tcp_sahibi(yerel, uzak, aday), std::nullopt) << "nobody of that name yet";
    EXPECT_EQ(surec_hizmeti().tcp_sahibi(yerel, uzak, aday), std::nullopt) << "nobody of that name yet";

    // A program of that name now holds the socket, and we no longer do.
    UyuyanKopya kopya("tarayici-kopyasi");
    const QByteArray yol = QFile::encodeName(kopya.yol());
    const pid_t cocuk = ::fork();
    // In the child, execl replaces this program with the sleeper under the name tarayici-kopyasi;
    // _exit runs only if execl fails.
    if (cocuk == 0) {
        ::execl(yol.constData(), "tarayici-kopyasi", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(cocuk, 0);
    ::close(istemci);
    // Once our copy of the socket is closed, the child is its only holder; the wait lasts until
    // the child's exec is done.
    ASSERT_TRUE(olana_kadar([&] { return QFile::symLinkTarget(QString("/proc/%1/exe").arg(cocuk)) == kopya.yol(); }));
    EXPECT_EQ(surec_hizmeti().tcp_sahibi(yerel, uzak, aday), QString("tarayici-kopyasi"));
    ::kill(cocuk, SIGKILL);
    ::waitpid(cocuk, nullptr, 0);
}

// Fixture text as this (little-endian) kind of machine writes it.
const char TCP4[] =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:0277 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 23456 1 "
    "0000000000000000 100 0 0 10 0\n"
    "   1: 0F02000A:D2B4 2AD94A8E:01BB 01 00000000:00000000 02:000A7B52 00000000  1000        0 34567 2 "
    "0000000000000000 20 4 30 10 -1\n"
    "   2: 0F02000A:B0A2 2AD94A8E:01BB 06 00000000:00000000 03:00001624 00000000     0        0 0 3 "
    "0000000000000000\n"
    "   3: ZZ02000A:B0A2 2AD94A8E:01BB 01 00000000:00000000 00:00000000 00000000     0        0 5\n"
    "   4: 0F02000A:B0A2 2AD94A8E:01BB\n"
    "bozuk satir\n";
const char TCP6[] =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
    "tm->when retrnsmt   uid  timeout inode\n"
    "   0: 00000000000000000000000000000000:0016 00000000000000000000000000000000:0000 0A 00000000:00000000 "
    "00:00000000 00000000     0        0 11111 1 0000000000000000 100 0 0 10 0\n"
    "   1: 0000000000000000FFFF00000F02000A:C350 0000000000000000FFFF00002AD94A8E:01BB 01 00000000:00000000 "
    "00:00000000 00000000  1000        0 22222 1 0000000000000000 20 4 30 10 -1\n"
    "   2: B80D0120000000000000000001000000:0050 B80D0120000000000000000002000000:9C40 08 00000000:00000000 "
    "00:00000000 00000000  1000        0 33333 1 0000000000000000 20 4 30 10 -1";
const char UDP4[] =
    "   sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer "
    "drops\n"
    "  123: 00000000:0044 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 44444 2 "
    "0000000000000000 0\n"
    "  124: 0100007F:A1B2 0100007F:0035 01 00000000:00000000 00:00000000 00000000     0        0 55555 2 "
    "0000000000000000 0\n";

TEST(BaglantiTablosu, ReadsV4Rows) {
    namespace bt = vesk::platform::baglanti_tablosu;
    const auto satirlar = bt::coz(TCP4, Protokol::Tcp, false);
    ASSERT_EQ(satirlar.size(), 3u);

    EXPECT_EQ(satirlar[0].baglanti.yerel->adres.metin(), "127.0.0.1");
    EXPECT_EQ(satirlar[0].baglanti.yerel->port, 631);
    EXPECT_FALSE(satirlar[0].baglanti.uzak);
    EXPECT_EQ(satirlar[0].baglanti.durum, TcpDurumu::Dinliyor);
    EXPECT_EQ(satirlar[0].inode, 23456u);

    const auto& kurulu = satirlar[1].baglanti;
    EXPECT_EQ(kurulu.protokol, Protokol::Tcp);
    EXPECT_EQ(kurulu.yerel->adres, IpAdresi::v4_adresi(10, 0, 2, 15));
    EXPECT_EQ(kurulu.yerel->port, 53940);
    ASSERT_TRUE(kurulu.uzak);
    EXPECT_EQ(kurulu.uzak->adres.metin(), "142.74.217.42");
    EXPECT_EQ(kurulu.uzak->port, 443);
    EXPECT_EQ(kurulu.durum, TcpDurumu::Kurulu);
    // Parsing does not fill pid; a row carries only its inode toward an owner.
    EXPECT_FALSE(kurulu.pid);

    EXPECT_EQ(satirlar[2].baglanti.durum, TcpDurumu::ZamanBekleme);
    EXPECT_EQ(satirlar[2].inode, 0u);  // no socket owns it any more
}

// The last TCP6 line has no newline and is still read; row 1 is an IPv4 address inside an IPv6
// one, which v4e_indir turns back into IPv4.
TEST(BaglantiTablosu, ReadsV6AndV4MappedRows) {
    namespace bt = vesk::platform::baglanti_tablosu;
    const auto satirlar = bt::coz(TCP6, Protokol::Tcp, true);
    ASSERT_EQ(satirlar.size(), 3u);

    EXPECT_EQ(satirlar[0].baglanti.yerel->adres.metin(), "::");
    EXPECT_EQ(satirlar[0].baglanti.yerel->port, 22);
    EXPECT_FALSE(satirlar[0].baglanti.uzak);

    const auto& eslenen = satirlar[1].baglanti;
    EXPECT_TRUE(eslenen.yerel->adres.v6);
    EXPECT_TRUE(eslenen.yerel->adres.v4_esleme_mi());
    EXPECT_EQ(eslenen.yerel->adres.v4e_indir(), IpAdresi::v4_adresi(10, 0, 2, 15));
    EXPECT_EQ(eslenen.yerel->port, 50000);
    EXPECT_EQ(eslenen.uzak->adres.v4e_indir().metin(), "142.74.217.42");
    EXPECT_EQ(eslenen.uzak->port, 443);
    EXPECT_EQ(satirlar[1].inode, 22222u);

    const auto& v6 = satirlar[2].baglanti;
    EXPECT_FALSE(v6.yerel->adres.v4_esleme_mi());
    EXPECT_EQ(v6.yerel->adres.metin(), "2001:db8::1");
    EXPECT_EQ(v6.uzak->adres.metin(), "2001:db8::2");
    EXPECT_EQ(v6.uzak->port, 40000);
    EXPECT_EQ(v6.durum, TcpDurumu::KapanisBekleme);
}

TEST(BaglantiTablosu, UdpRowsCarryNoStateAndMayHaveARemoteEnd) {
    namespace bt = vesk::platform::baglanti_tablosu;
    const auto satirlar = bt::coz(UDP4, Protokol::Udp, false);
    ASSERT_EQ(satirlar.size(), 2u);
    EXPECT_EQ(satirlar[0].baglanti.protokol, Protokol::Udp);
    EXPECT_EQ(satirlar[0].baglanti.durum, TcpDurumu::Yok);
    EXPECT_EQ(satirlar[0].baglanti.yerel->port, 68);
    EXPECT_FALSE(satirlar[0].baglanti.uzak);
    ASSERT_TRUE(satirlar[1].baglanti.uzak);
    EXPECT_EQ(satirlar[1].baglanti.uzak->port, 53);
    // UDP rows get the state Yok whatever their st column holds.
    EXPECT_EQ(satirlar[1].baglanti.durum, TcpDurumu::Yok);
    // The same text read as the wrong family gives nothing, not garbage.
    EXPECT_TRUE(bt::coz(UDP4, Protokol::Udp, true).empty());
}

TEST(BaglantiTablosu, SocketLinkTargets) {
    namespace bt = vesk::platform::baglanti_tablosu;
    // Only "socket:[digits]" gives an inode; empty brackets, non-digits, another kind of link, a
    // path, a missing ']' and a sign all give nothing.
    EXPECT_EQ(bt::soket_inode("socket:[12345]"), 12345u);
    for (const char* hedef : {"socket:[]", "socket:[12a]", "pipe:[12345]", "/dev/null", "socket:[1", "socket:[-1]"}) {
        EXPECT_EQ(bt::soket_inode(hedef), std::nullopt) << hedef;
    }
}

// --- The program blocker on real processes -----------------------------------

TEST(GercekEngelleme, ListedProgramIsKilledAtOnce) {
    UyuyanKopya kopya("hedef.exe");
    auto hedef = surec_hizmeti().baslat({kopya.yol(), "30"}, kopya.klasor());
    ASSERT_TRUE(hedef->calisiyor_mu());

    vesk::engelleyici::Engelleyici engelleyici;
    const auto bas = std::chrono::steady_clock::now();
    // Started with the copy's name; the running target must be ended within three seconds and
    // counted as one attempt.
    engelleyici.baslat({"hedef.exe"});
    hedef->bekle(5.0);
    const double gecen = Saniye(std::chrono::steady_clock::now() - bas).count();
    EXPECT_LT(gecen, 3.0);
    EXPECT_FALSE(hedef->calisiyor_mu());
    EXPECT_TRUE(olana_kadar([&] { return engelleyici.deneme() == 1; }));
    engelleyici.durdur();
    // anlik is read after durdur and carries the total, the per-name count, the last name and no
    // error.
    const auto anlik = engelleyici.anlik();
    EXPECT_EQ(anlik.deneme, 1);
    EXPECT_EQ(anlik.sayimlar, (vesk::engelleyici::Sayimlar{{"hedef.exe", 1}}));
    EXPECT_EQ(anlik.son_engellenen, QString("hedef.exe"));
    EXPECT_TRUE(anlik.hata.isEmpty());
}

// --- The fake ----------------------------------------------------------------

TEST(SahteSurecler, HandlesStartsAndToolsBehaveLikeTheRealOnes) {
    vesk::test::SahteSurecler s;
    // The fake records each start with its arguments and folder, and names the handle after the
    // file part of the path.
    auto cocuk = s.baslat({"/opt/x/uygulama", "--gozcu", "7"}, "/opt/x");
    ASSERT_EQ(s.baslatmalar().size(), 1u);
    EXPECT_EQ(s.baslatmalar()[0].argumanlar, (QStringList{"/opt/x/uygulama", "--gozcu", "7"}));
    EXPECT_EQ(s.baslatmalar()[0].calisma_klasoru, "/opt/x");
    EXPECT_EQ(cocuk->ad(), "uygulama");
    // Fake processes stay alive, so waiting times out.
    HATA_TURU_BEKLE(cocuk->bekle(1.0), SurecHataTuru::ZamanAsimi);

    // Ending it during a wait, as a test of a watcher would.
    s.bekleme_oncesi = [&](Pid pid, double) { s.surec_bitir(pid); };
    cocuk->bekle(1.0);
    EXPECT_FALSE(cocuk->calisiyor_mu());
    // Both waits are recorded with their timeout.
    EXPECT_EQ(s.beklemeler(), (std::vector<double>{1.0, 1.0}));

    // A reused id is never the process a handle was opened on.
    const Pid pid = s.surec_ekle("a");
    auto eski = s.ac(pid);
    // pid_yeniden_kullan puts a new process "b" under the same id; the old handle sees its own
    // process as gone while the id itself still runs.
    s.pid_yeniden_kullan(pid, "b");
    EXPECT_FALSE(eski->calisiyor_mu());
    HATA_TURU_BEKLE(eski->sonlandir(), SurecHataTuru::SurecYok);
    EXPECT_TRUE(s.calisiyor_mu(pid));
    for (const Pid yok : {Pid{0}, Pid{-1}}) HATA_TURU_BEKLE(s.ac(yok), SurecHataTuru::SurecYok);

    // arac_cevabi sets the answer to every tool call, and the answer may throw, as it does for
    // "/query".
    s.arac_cevabi([](const QStringList& a, double) {
        if (a.value(1) == "/query") throw SurecHatasi(SurecHataTuru::ZamanAsimi, "late");
        return vesk::platform::AracSonucu{1, "cikti", ""};
    });
    EXPECT_EQ(s.arac_calistir({"schtasks", "/create"}, 20).cikis_kodu, 1);
    HATA_TURU_BEKLE(s.arac_calistir({"schtasks", "/query"}, 20), SurecHataTuru::ZamanAsimi);
    ASSERT_EQ(s.arac_cagrilari().size(), 2u);
    EXPECT_EQ(s.arac_cagrilari()[1].zaman_asimi_sn, 20);
    // The path is recorded as empty when none was given, and as passed otherwise.
    EXPECT_EQ(s.arac_cagrilari()[1].yurutulebilir, QString());
    s.arac_calistir({"schtasks", "/create"}, 20, "/sistem/schtasks.exe");
    EXPECT_EQ(s.arac_cagrilari()[2].yurutulebilir, "/sistem/schtasks.exe");
}

}  // namespace
