#include "destek/ag_alani.h"

#include "vesk/platform/surecler.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vesk::test {

namespace {

using Saat = std::chrono::steady_clock;

// Set only in the child: the network namespace of the parent, which the
// child must not be in.
constexpr char DIS_AG_ALANI[] = "VESK_TEST_DIS_AG_ALANI";
// Set only in the child: the descriptor on which it tells why it skipped.
constexpr char ATLAMA_KANALI[] = "VESK_TEST_ATLAMA_KANALI";

// What the child reports on the parent's status pipe when it cannot get
// as far as running the test.
// A folder of the machine's /tmp that cannot be shown in the child's own is
// a failure, not a reason to skip: the test could not run where it lies.
enum Aksama : int { PAYLASIM = 1, CALISTIRMA = 2, BAGLAMA = 3, CATALLANMA = 4, TMP_GORUNUMU = 5 };

// Between fork and exec only system calls: these report and end.
[[noreturn]] void aksadi(int boru, int tur) {
    const int kod[2] = {tur, errno};
    if (::write(boru, kod, sizeof kod) < 0) {
    }
    ::_exit(127);
}

int bekle_ve_sonuc(pid_t pid) {
    int durum = 0;
    while (::waitpid(pid, &durum, 0) < 0) {
        if (errno != EINTR) return 127;
    }
    return WIFEXITED(durum) ? WEXITSTATUS(durum) : 128 + WTERMSIG(durum);
}

// What of the machine's /tmp the child's own /tmp must still show: a
// checkout or build folder that lies there (the test binary, the program
// beside it, the folder ctest runs the test in). Made before the fork.
struct TmpGorunumu {
    std::vector<std::string> adlar;     // first names under /tmp, each once
    std::vector<std::string> hedefler;  // "/tmp/" + name
    std::vector<bool> klasor_mu;
    std::string calisma_dizini;
};

TmpGorunumu tmp_gorunumu(const std::vector<std::string>& yollar, std::string calisma_dizini) {
    TmpGorunumu g;
    for (const std::string& yol : yollar) {
        static const std::string TMP = "/tmp/";
        if (yol.compare(0, TMP.size(), TMP) != 0) continue;
        const std::string ad = yol.substr(TMP.size(), yol.find('/', TMP.size()) - TMP.size());
        if (ad.empty() || ad == "." || ad == "..") continue;
        if (std::find(g.adlar.begin(), g.adlar.end(), ad) != g.adlar.end()) continue;
        struct stat s {};
        if (::stat((TMP + ad).c_str(), &s) != 0) continue;
        g.adlar.push_back(ad);
        g.hedefler.push_back(TMP + ad);
        g.klasor_mu.push_back(S_ISDIR(s.st_mode));
    }
    g.calisma_dizini = std::move(calisma_dizini);
    return g;
}

// The first process of the new process-id namespace: mounts the child's own
// /proc and /tmp, starts the test, takes in every process orphaned inside
// the namespace, and ends with the test's result, which ends everything
// else in the namespace too.
[[noreturn]] void ilk_surec(int boru, char** arguman, char** ortam, const TmpGorunumu& gorunum) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) aksadi(boru, BAGLAMA);
    if (::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) aksadi(boru, BAGLAMA);
    // The working folder keeps the machine's /tmp at hand once the new one
    // covers it: the folders that must stay visible are bound into the new
    // one from there, by names relative to it.
    if (::chdir("/tmp") != 0) aksadi(boru, BAGLAMA);
    if (::mount("tmpfs", "/tmp", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0) aksadi(boru, BAGLAMA);
    for (std::size_t i = 0; i < gorunum.adlar.size(); ++i) {
        const char* hedef = gorunum.hedefler[i].c_str();
        if (gorunum.klasor_mu[i] ? ::mkdir(hedef, 0755) != 0 : ::mknod(hedef, S_IFREG | 0644, 0) != 0) {
            aksadi(boru, TMP_GORUNUMU);
        }
        if (::mount(gorunum.adlar[i].c_str(), hedef, nullptr, MS_BIND | MS_REC, nullptr) != 0) {
            aksadi(boru, TMP_GORUNUMU);
        }
    }
    if (::chdir(gorunum.calisma_dizini.c_str()) != 0 && ::chdir("/") != 0) aksadi(boru, TMP_GORUNUMU);
    const pid_t test = ::fork();
    if (test < 0) aksadi(boru, CATALLANMA);
    if (test == 0) {
        ::execve(arguman[0], arguman, ortam);
        aksadi(boru, CALISTIRMA);
    }
    ::close(boru);
    for (;;) {
        int durum = 0;
        const pid_t biten = ::waitpid(-1, &durum, 0);
        if (biten < 0 && errno != EINTR) ::_exit(127);
        if (biten == test) ::_exit(WIFEXITED(durum) ? WEXITSTATUS(durum) : 128 + WTERMSIG(durum));
    }
}

}  // namespace

std::string calisan_dosya() {
    char yol[4096];
    const ssize_t n = ::readlink("/proc/self/exe", yol, sizeof yol - 1);
    if (n <= 0) return {};
    return std::string(yol, static_cast<std::size_t>(n));
}


bool iceride_mi() { return std::getenv(DIS_AG_ALANI) != nullptr; }

std::string ag_alani() {
    struct stat s {};
    if (::stat("/proc/self/ns/net", &s) != 0) return {};
    return std::to_string(s.st_dev) + ":" + std::to_string(s.st_ino);
}

std::string dis_ag_alani() {
    const char* dis = std::getenv(DIS_AG_ALANI);
    return dis == nullptr ? std::string() : std::string(dis);
}

void atlama_nedeni_bildir(const std::string& neden) {
    const char* kanal = std::getenv(ATLAMA_KANALI);
    if (kanal == nullptr) return;
    if (::write(std::atoi(kanal), neden.data(), neden.size()) < 0) {
    }
}

void ag_alaninda_calistir(Ayrilik ayrilik, std::chrono::seconds sinir) {
#ifndef VESK_NFQUEUE
    GTEST_SKIP() << "built without libnetfilter_queue: there is no packet channel to test";
#endif
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: the firewall and the packet queue need administrator rights";
    for (const QString& arac : {IPTABLES, IP6TABLES, IPTABLES_SAVE, IP6TABLES_SAVE}) {
        if (!QFileInfo(arac).isExecutable()) GTEST_SKIP() << arac.toStdString() << " is missing (package iptables)";
    }
    const std::string dosya = calisan_dosya();
    ASSERT_FALSE(dosya.empty());
    const std::string dis = ag_alani();
    ASSERT_FALSE(dis.empty());

    const auto* bilgi = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string suzgec = std::string("--gtest_filter=") + bilgi->test_suite_name() + "." + bilgi->name();
    // The reason for a skip comes back through a pipe: with its own /tmp the
    // child shares no folder with the parent where it could leave it.
    int atlama[2];
    ASSERT_EQ(::pipe2(atlama, O_CLOEXEC | O_NONBLOCK), 0);

    // Everything the child needs is made before the fork: between fork and
    // exec it only makes system calls.
    std::vector<std::string> ortam_metni;
    for (char** e = environ; *e != nullptr; ++e) ortam_metni.emplace_back(*e);
    ortam_metni.push_back(std::string(DIS_AG_ALANI) + "=" + dis);
    ortam_metni.push_back(std::string(ATLAMA_KANALI) + "=" + std::to_string(atlama[1]));
    std::vector<char*> ortam;
    for (auto& e : ortam_metni) ortam.push_back(e.data());
    ortam.push_back(nullptr);
    std::vector<std::string> arguman_metni = {dosya, suzgec};
    std::vector<char*> arguman;
    for (auto& a : arguman_metni) arguman.push_back(a.data());
    arguman.push_back(nullptr);
    const bool surecler = ayrilik == Ayrilik::AgVeSurecler;
    char cd[4096];
    const std::string calisma_dizini = ::getcwd(cd, sizeof cd) != nullptr ? std::string(cd) : std::string("/");
    const TmpGorunumu gorunum = tmp_gorunumu({dosya, calisma_dizini}, calisma_dizini);
    const int bayraklar = CLONE_NEWNET | (surecler ? CLONE_NEWPID | CLONE_NEWNS : 0);
    const pid_t ebeveyn = ::getpid();

    int boru[2];
    ASSERT_EQ(::pipe2(boru, O_CLOEXEC), 0);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0) << std::strerror(errno);
    if (pid == 0) {
        ::close(boru[0]);
        ::close(atlama[0]);
        ::fcntl(atlama[1], F_SETFD, 0);
        ::fcntl(atlama[1], F_SETFL, 0);
        // A child left behind by a parent that died must not run on.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != ebeveyn) ::_exit(127);
        if (::unshare(bayraklar) != 0) aksadi(boru[1], PAYLASIM);
        if (!surecler) {
            ::execve(arguman[0], arguman.data(), ortam.data());
            aksadi(boru[1], CALISTIRMA);
        }
        const pid_t ilk = ::fork();
        if (ilk < 0) aksadi(boru[1], CATALLANMA);
        if (ilk == 0) ilk_surec(boru[1], arguman.data(), ortam.data(), gorunum);
        ::close(boru[1]);
        ::_exit(bekle_ve_sonuc(ilk));
    }
    ::close(boru[1]);
    ::close(atlama[1]);
    int kod[2] = {0, 0};
    const ssize_t okunan = ::read(boru[0], kod, sizeof kod);
    ::close(boru[0]);

    // The child ends by itself well within ctest's limit; one that hangs is
    // ended here rather than left behind (with it, in its own process-id
    // namespace, everything it started).
    int durum = 0;
    const auto son = Saat::now() + sinir;
    pid_t biten = 0;
    while ((biten = ::waitpid(pid, &durum, WNOHANG)) == 0 && Saat::now() < son) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (biten == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &durum, 0);
    }
    std::string neden;
    char tampon[4096];
    ssize_t n = 0;
    while ((n = ::read(atlama[0], tampon, sizeof tampon)) > 0) neden.append(tampon, static_cast<std::size_t>(n));
    ::close(atlama[0]);

    if (okunan == static_cast<ssize_t>(sizeof kod) && kod[0] == PAYLASIM) {
        GTEST_SKIP() << "no namespaces of its own: unshare failed: " << std::strerror(kod[1]);
    }
    if (okunan == static_cast<ssize_t>(sizeof kod) && kod[0] == BAGLAMA) {
        GTEST_SKIP() << "cannot mount its own /proc and /tmp: " << std::strerror(kod[1]);
    }
    ASSERT_NE(okunan, static_cast<ssize_t>(sizeof kod))
        << "could not run " << dosya << " (step " << kod[0] << "): " << std::strerror(kod[1]);
    ASSERT_NE(biten, 0) << "the run in its own namespaces did not end within " << sinir.count() << " s";
    ASSERT_TRUE(WIFEXITED(durum) && WEXITSTATUS(durum) == 0)
        << "the run in its own namespaces failed (see its output above); wait status " << durum;
    if (!neden.empty()) GTEST_SKIP() << neden;
}

void loopback_ac() {
    const int f = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(f, 0) << std::strerror(errno);
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    const bool okundu = ::ioctl(f, SIOCGIFFLAGS, &ifr) == 0;
    const int hata = errno;
    ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
    const bool acildi = okundu && ::ioctl(f, SIOCSIFFLAGS, &ifr) == 0;
    const int hata2 = errno;
    ::close(f);
    ASSERT_TRUE(okundu) << std::strerror(hata);
    ASSERT_TRUE(acildi) << std::strerror(hata2);
}

bool ipv6_var_mi() {
    const int f = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (f < 0) return false;
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    const bool var = ::bind(f, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    ::close(f);
    return var;
}

QString arac_ciktisi(const QString& arac) {
    const auto s = vesk::platform::surec_hizmeti().arac_calistir({QFileInfo(arac).fileName()}, 10, arac);
    EXPECT_EQ(s.cikis_kodu, 0) << s.hata.toStdString();
    return s.cikti;
}

QString kurallar() { return arac_ciktisi(IPTABLES_SAVE) + arac_ciktisi(IP6TABLES_SAVE); }

bool kurallar_tamam_mi(bool v6) {
    const QString kanca = QStringLiteral("-A OUTPUT -j ") + QLatin1StringView(ZINCIR);
    return arac_ciktisi(IPTABLES_SAVE).count(kanca) == 1 && (!v6 || arac_ciktisi(IP6TABLES_SAVE).count(kanca) == 1);
}

QString bizim_kurallarimiz() {
    static const QRegularExpression sayac(QStringLiteral("\\s*\\[\\d+:\\d+\\]"));
    QStringList satirlar;
    for (QString satir : kurallar().split(u'\n')) {
        if (satir.startsWith(u'#')) continue;
        if (!satir.contains(QLatin1StringView(ZINCIR)) && !satir.contains(QStringLiteral("NFQUEUE"))) continue;
        satirlar << satir.remove(sayac).trimmed();
    }
    return satirlar.join(u'\n');
}

}  // namespace vesk::test
