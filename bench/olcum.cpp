// The project's benchmark: what blocking costs, measured side by side in one
// run and printed as ratios against the cheapest way to do the same work.
//
//  1. Bulk TLS upload over loopback (MTU 1500) in a network namespace of its
//     own: without rules, with a queue reader that lets every packet pass
//     behind the project's rules, and with the site blocker. Needs root.
//  2. The program blocker: CPU per scan, and CPU and wake-ups in a stretch of
//     idle scanning, against a bare walk over /proc/<pid>/stat at the same rate.
//  3. The flow source of allow-list mode with 50 and 2000 connections open.
//  4. The site blocker's decision per packet on an in-memory channel,
//     against parsing the same packets and nothing more.
//  5. The statistics summary over a long history, against reading the file.
//  6. Allow-list mode: how long a ClientHello takes to reach a local server,
//     for a listed site and for one whose owner must be looked up, on the
//     machine as it is and with idle processes holding many descriptors
//     each. Needs root.
//
// Built only on request (-DVESK_OLCUM=ON), never run by ctest; the README
// says how to run it.
#include "destek/paket_uretici.h"
#include "destek/test_sertifikalari.h"
#include "vesk/ayarlar.h"
#include "vesk/engelleyici.h"
#include "vesk/istatistik.h"
#include "vesk/paket.h"
#include "vesk/platform/akis_kaynagi.h"
#include "vesk/platform/linux/akis_tablosu.h"
#include "vesk/platform/paket_kanali.h"
#include "vesk/platform/surecler.h"
#include "vesk/site_engelleyici.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The packet descriptions name only the fields that differ; g++ 12 warns
// about the members a designated initializer leaves to their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using namespace std::chrono_literals;
using Saat = std::chrono::steady_clock;
using vesk::test::Bayt;
namespace se = vesk::site_engelleyici;
namespace platform = vesk::platform;

// --- Settings of one run -------------------------------------------------------------

struct Ayarlar {
    // Field defaults give a full run; --kisa in ayarlari_oku overwrites seven of them, and --surec
    // and --bosta set surec and bosta_sn.
    double tls_sn = 3;         // length of one throughput round
    int tls_tur = 3;           // rounds per configuration, the median is shown
    double bosta_sn = 60;      // idle scanning measured
    // Zero, the default, forks no extra processes, because EkSurecler stops as soon as the count
    // it reads already reaches the target.
    int surec = 0;             // top the process table up to this many processes
    double akis_sn = 20;       // flow source measured per size
    // Part 4 sends paket data packets and paket / 4 ClientHellos, so 1000000 gives 250000 hellos.
    long paket = 1000000;      // packets through the decision
    // Rows written to the history file for part 5, one hour apart.
    long gecmis_satiri = 100000;
    int merhaba = 40;          // hellos per kind in the allow-list part
    int yuk_sureci = 300;      // processes of the allow-list part's load
    int yuk_tanimlayici = 100;  // descriptors each of them holds
    // Names of the parts to run. main checks each name with bolum_var and runs the parts in its
    // own fixed order, whatever order --bolum gives.
    std::vector<std::string> bolumler = {"tls", "engelleyici", "akis", "paket", "istatistik", "izin"};
};

// Linear search. An entry that matches no part name is never found.
bool bolum_var(const Ayarlar& a, const std::string& ad) {
    return std::find(a.bolumler.begin(), a.bolumler.end(), ad) != a.bolumler.end();
}

// --- Measuring threads ---------------------------------------------------------------

pid_t iplik_no() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// Reads the whole file in 4 KiB pieces. If the file cannot be opened, the result is an empty
// string. If a read fails, the result is whatever was read before it.
std::string dosya(const std::string& yol) {
    std::string icerik;
    const int fd = ::open(yol.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return icerik;
    char tampon[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, tampon, sizeof tampon)) > 0) icerik.append(tampon, static_cast<std::size_t>(n));
    ::close(fd);
    return icerik;
}

// CPU time a thread of this process has used, in nanoseconds (the scheduler's
// own account, far finer than clock ticks), and how often it was switched
// out: each voluntary switch is one sleep, so one wake-up.
struct IplikOlcusu {
    double cpu_sn = 0;
    long uyanma = 0;
};

IplikOlcusu iplik_olc(pid_t tid) {
    const std::string klasor = "/proc/self/task/" + std::to_string(tid);
    IplikOlcusu o;
    // strtod stops at the first space, so only the first field of schedstat, run time in
    // nanoseconds, is read and turned into seconds. A missing file gives 0.
    o.cpu_sn = std::strtod(dosya(klasor + "/schedstat").c_str(), nullptr) / 1e9;
    const std::string durum = dosya(klasor + "/status");
    const auto yer = durum.find("voluntary_ctxt_switches:");
    // 24 is the length of the key "voluntary_ctxt_switches:", so parsing starts right after it and
    // strtol skips the whitespace before the number. If the key is absent, uyanma stays 0.
    if (yer != std::string::npos) o.uyanma = std::strtol(durum.c_str() + yer + 24, nullptr, 10);
    return o;
}

// The thread of this process that carries this name.
std::optional<pid_t> adli_iplik(const std::string& ad) {
    DIR* d = ::opendir("/proc/self/task");
    if (d == nullptr) return std::nullopt;
    std::optional<pid_t> bulunan;
    while (const dirent* g = ::readdir(d)) {
        if (g->d_name[0] == '.') continue;
        // comm holds the name with a trailing newline, hence the appended "\n". If several threads
        // carry the name, the last one readdir lists wins.
        if (dosya(std::string("/proc/self/task/") + g->d_name + "/comm") == ad + "\n") {
            bulunan = static_cast<pid_t>(std::atoi(g->d_name));
        }
    }
    ::closedir(d);
    return bulunan;
}

// CPU time of the calling thread only, so work on other threads of the process never counts toward
// a measurement taken with it.
double thread_cpu_sn() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Takes the vector by value, so sorting leaves the caller's order alone. For an even count it
// picks the upper middle: {4,1,3,2} sorts to {1,2,3,4} and returns 3. An empty set gives 0.
double ortanca(std::vector<double> d) {
    if (d.empty()) return 0;
    std::sort(d.begin(), d.end());
    return d[d.size() / 2];
}

void baslik(const char* metin) { std::printf("\n%s\n", metin); }

// Prints one aligned row of name, value and unit. The ratio, with an x suffix, and the goal text
// follow only when given. Flushing keeps rows visible while a long part is still running.
void satir(const char* ad, double deger, const char* birim, std::optional<double> oran = std::nullopt,
           const char* hedef = nullptr) {
    std::printf("  %-44s %12.3f %-8s", ad, deger, birim);
    if (oran) std::printf(" %8.3fx", *oran);
    if (hedef) std::printf("   (goal %s)", hedef);
    std::printf("\n");
    std::fflush(stdout);
}

// --- 1. TLS throughput ---------------------------------------------------------------

struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    // Moving leaves the source at -1, so only one owner ever closes the descriptor. Declaring the
    // moves also removes copying, which keeps Cift and vector<Fd> from closing a descriptor twice.
    Fd(Fd&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
    // Swapping hands the old descriptor to the source, which closes it when it is destroyed, as
    // with dinleyici_ = Fd(...) in Baglantilar.
    Fd& operator=(Fd&& o) noexcept {
        std::swap(fd, o.fd);
        return *this;
    }
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Port 0 lets the kernel pick a free port, which Baglantilar reads back with getsockname.
sockaddr_in geri_donus(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

// Brings loopback up and sets its MTU through a throwaway datagram socket. If that socket cannot
// be made, the first ioctl fails on -1 and false is returned.
bool arayuz_ayarla(int mtu) {
    Fd f(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    if (::ioctl(f.fd, SIOCGIFFLAGS, &ifr) != 0) return false;
    ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
    if (::ioctl(f.fd, SIOCSIFFLAGS, &ifr) != 0) return false;
    ifr.ifr_mtu = mtu;
    return ::ioctl(f.fd, SIOCSIFMTU, &ifr) == 0;
}

SSL_CTX* sunucu_baglami() {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    // A length of -1 makes OpenSSL read the PEM text up to its terminating NUL.
    BIO* s = BIO_new_mem_buf(vesk::test::TEST_SUNUCU_SERTIFIKASI, -1);
    BIO* k = BIO_new_mem_buf(vesk::test::TEST_SUNUCU_ANAHTARI, -1);
    X509* sertifika = PEM_read_bio_X509(s, nullptr, nullptr, nullptr);
    EVP_PKEY* anahtar = PEM_read_bio_PrivateKey(k, nullptr, nullptr, nullptr);
    // Any failure to parse or install the test certificate or key ends the whole run with status
    // 2.
    if (sertifika == nullptr || anahtar == nullptr || SSL_CTX_use_certificate(ctx, sertifika) != 1 ||
        SSL_CTX_use_PrivateKey(ctx, anahtar) != 1) {
        std::fprintf(stderr, "the test certificate could not be loaded\n");
        std::exit(2);
    }
    // The context keeps its own references, so the parsed certificate, the key and both buffers
    // are released here.
    X509_free(sertifika);
    EVP_PKEY_free(anahtar);
    BIO_free(s);
    BIO_free(k);
    return ctx;
}

// One upload of sure_sn seconds to port 443: bytes per second the server
// received.
double tls_yukleme(SSL_CTX* sunucu_ctx, SSL_CTX* istemci_ctx, double sure_sn) {
    Fd dinleyici(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int bir = 1;
    ::setsockopt(dinleyici.fd, SOL_SOCKET, SO_REUSEADDR, &bir, sizeof bir);
    const sockaddr_in adres = geri_donus(443);
    if (::bind(dinleyici.fd, reinterpret_cast<const sockaddr*>(&adres), sizeof adres) != 0 ||
        ::listen(dinleyici.fd, 4) != 0) {
        std::fprintf(stderr, "port 443: %s\n", std::strerror(errno));
        return 0;
    }
    // Bytes the server thread has decrypted. The client reads this only after join, so the count
    // is complete.
    std::atomic<long long> alinan{0};
    std::thread sunucu([&] {
        // The server serves exactly one connection. It reads 64 KiB at a time until SSL_read
        // returns zero or less, which the client's close_notify or the closed write side brings
        // about.
        Fd s(::accept4(dinleyici.fd, nullptr, nullptr, SOCK_CLOEXEC));
        SSL* ssl = SSL_new(sunucu_ctx);
        SSL_set_fd(ssl, s.fd);
        if (SSL_accept(ssl) == 1) {
            std::vector<char> tampon(1 << 16);
            int n = 0;
            while ((n = SSL_read(ssl, tampon.data(), static_cast<int>(tampon.size()))) > 0) alinan += n;
        }
        SSL_free(ssl);
    });
    Fd istemci(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    double hiz = 0;
    if (::connect(istemci.fd, reinterpret_cast<const sockaddr*>(&adres), sizeof adres) == 0) {
        SSL* ssl = SSL_new(istemci_ctx);
        SSL_set_fd(ssl, istemci.fd);
        SSL_set_tlsext_host_name(ssl, "izinli.example");
        if (SSL_connect(ssl) == 1) {
            // Data is written in 64 KiB chunks until the deadline. A failed write ends the upload
            // early, and the rate is still computed from what arrived.
            const std::vector<char> veri(1 << 16, 'v');
            const auto bas = Saat::now();
            const auto son = bas + std::chrono::duration<double>(sure_sn);
            while (Saat::now() < son) {
                if (SSL_write(ssl, veri.data(), static_cast<int>(veri.size())) <= 0) break;
            }
            // close_notify plus the half-close end the server's read loop. Because join comes
            // before the division, the elapsed time includes the server draining what was still in
            // flight.
            SSL_shutdown(ssl);
            ::shutdown(istemci.fd, SHUT_WR);
            sunucu.join();
            // The rate uses the time from the first write to after join: 3 GB received over 3.1 s
            // gives about 968 MB/s.
            hiz = static_cast<double>(alinan.load()) / std::chrono::duration<double>(Saat::now() - bas).count();
        } else {
            ERR_print_errors_fp(stderr);
            ::shutdown(istemci.fd, SHUT_RDWR);
            sunucu.join();
        }
        SSL_free(ssl);
    } else {
        std::fprintf(stderr, "connect: %s\n", std::strerror(errno));
        ::shutdown(dinleyici.fd, SHUT_RDWR);
        sunucu.join();
    }
    return hiz;
}

// Lists the mangle table's OUTPUT chain with iptables and reports whether a rule jumping to
// VARNOQUILL is present. tls_olc and izin_olc treat that rule as the blocker being in place.
bool kanca_var() {
    const auto s = platform::surec_hizmeti().arac_calistir({"iptables", "-t", "mangle", "-S", "OUTPUT"}, 10,
                                                          "/usr/sbin/iptables");
    return s.cikti.contains(QStringLiteral("-j VARNOQUILL"));
}

// Polls every 20 ms for up to 10 s and returns true as soon as the rule's presence equals olmali.
// False means it never did within the limit.
bool kanca_bekle(bool olmali) {
    const auto son = Saat::now() + 10s;
    while (Saat::now() < son) {
        if (kanca_var() == olmali) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

void tls_olc(const Ayarlar& a) {
    baslik("1. Bulk TLS upload over loopback, MTU 1500, one connection (MB/s, median of the rounds)");
    if (::geteuid() != 0) {
        std::printf("  skipped: needs root (the firewall, the packet queue and a network namespace)\n");
        return;
    }
    SSL_CTX* sunucu_ctx = sunucu_baglami();
    SSL_CTX* istemci_ctx = SSL_CTX_new(TLS_client_method());
    // Verification is off so the client accepts the self-signed test certificate.
    SSL_CTX_set_verify(istemci_ctx, SSL_VERIFY_NONE, nullptr);

    std::vector<double> kuralsiz, okuyucu, engelleyici;
    // The three configurations take turns inside each round, so a slow spell of the machine lands
    // on all of them rather than on one. Each list then yields its median.
    for (int tur = 0; tur < a.tls_tur; ++tur) {
        kuralsiz.push_back(tls_yukleme(sunucu_ctx, istemci_ctx, a.tls_sn));
        {
            // The channel opens with the site blocker's filter string se::FILTRE, and the reader
            // passes on every packet it receives untouched.
            auto kanal = platform::paket_kanali_ac(QString::fromLatin1(se::FILTRE));
            std::thread okuyan([&] {
                try {
                    // The loop has no exit of its own. Only an exception from al or gecir ends it,
                    // and the join after kapat waits for that exception.
                    for (;;) {
                        const platform::Paket p = kanal->al();
                        kanal->gecir(p);
                    }
                } catch (const std::exception&) {
                }
            });
            okuyucu.push_back(tls_yukleme(sunucu_ctx, istemci_ctx, a.tls_sn));
            kanal->kapat();
            okuyan.join();
        }
        {
            se::SiteEngelleyici e;
            e.baslat({"engelli.example"});
            // The blocker counts as started only if its rule shows up within 10 s and it reports
            // no error. Otherwise the part ends with no rows printed.
            if (!kanca_bekle(true) || !e.hata().isEmpty()) {
                std::printf("  the site blocker did not start: %s\n", e.hata().toLocal8Bit().constData());
                return;
            }
            engelleyici.push_back(tls_yukleme(sunucu_ctx, istemci_ctx, a.tls_sn));
            e.durdur();
        }
    }
    // Ratios are against the median of the rule-free rounds. For example, 1000 MB/s without rules
    // and 850 MB/s with the blocker prints 0.850x beside the goal of 0.80x.
    const double taban = ortanca(kuralsiz) / 1e6;
    satir("no rules", taban, "MB/s");
    satir("accept-everything queue reader, our rules", ortanca(okuyucu) / 1e6, "MB/s", ortanca(okuyucu) / 1e6 / taban);
    satir("site blocker (connection allowed)", ortanca(engelleyici) / 1e6, "MB/s",
          ortanca(engelleyici) / 1e6 / taban, ">= 0.80x");
    SSL_CTX_free(sunucu_ctx);
    SSL_CTX_free(istemci_ctx);
}

// --- 2. Program blocker ----------------------------------------------------------------

// What a scan cannot do without: every process's stat, read once.
void ham_tarama() {
    DIR* d = ::opendir("/proc");
    if (d == nullptr) return;
    char yol[300];
    char tampon[1024];
    while (const dirent* g = ::readdir(d)) {
        // Only entries whose names start with a digit from 1 to 9 are process directories, so
        // /proc's other entries are skipped.
        if (g->d_name[0] < '1' || g->d_name[0] > '9') continue;
        std::snprintf(yol, sizeof yol, "/proc/%s/stat", g->d_name);
        const int fd = ::open(yol, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        // One read of at most 1 KiB is all the cost measured; the contents are thrown away.
        [[maybe_unused]] const ssize_t n = ::read(fd, tampon, sizeof tampon);
        ::close(fd);
    }
    ::closedir(d);
}

// Counts process directories of /proc the same way ham_tarama picks them.
int surec_sayisi() {
    int n = 0;
    DIR* d = ::opendir("/proc");
    while (const dirent* g = ::readdir(d)) {
        if (g->d_name[0] >= '1' && g->d_name[0] <= '9') ++n;
    }
    ::closedir(d);
    return n;
}

// Idle children that make the process table as long as asked; ended with
// the run.
class EkSurecler {
public:
    // Counts the processes once, then forks until that count plus the children reaches hedef: with
    // 180 existing and hedef 500, it forks 320. A failed fork stops the loop early.
    explicit EkSurecler(int hedef) {
        for (int n = surec_sayisi(); n < hedef; ++n) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                // The child sleeps in pause forever and never returns into the parent's code.
                for (;;) ::pause();
            }
            if (pid < 0) break;
            cocuklar_.push_back(pid);
        }
    }
    // Every child is killed and then reaped with waitpid, so none outlives the part or stays as a
    // zombie.
    ~EkSurecler() {
        for (const pid_t pid : cocuklar_) ::kill(pid, SIGKILL);
        for (const pid_t pid : cocuklar_) ::waitpid(pid, nullptr, 0);
    }

private:
    std::vector<pid_t> cocuklar_;
};

// A thread that does islem every aralik seconds until stopped, sleeping in
// between like the blocker does.
class Periyodik {
public:
    // The thread starts in the initializer list. Because is_ is declared last, the mutex,
    // condition variable, flag and tid already exist when calis begins.
    Periyodik(double aralik, std::function<void()> islem)
        : aralik_(aralik), islem_(std::move(islem)), is_([this] { calis(); }) {}
    ~Periyodik() { durdur(); }
    // Setting the flag under the lock and then notifying wakes a waiting calis at once. The
    // joinable check makes a second call harmless, such as the destructor's after an explicit
    // durdur.
    void durdur() {
        {
            std::lock_guard k(m_);
            dur_ = true;
        }
        cv_.notify_all();
        if (is_.joinable()) is_.join();
    }
    // Blocks until calis has published its thread id, so a caller right after construction never
    // sees 0.
    pid_t tid() {
        std::unique_lock k(m_);
        cv_.wait(k, [&] { return tid_ != 0; });
        return tid_;
    }

private:
    void calis() {
        {
            std::lock_guard k(m_);
            tid_ = iplik_no();
        }
        cv_.notify_all();
        // Deadlines advance by a fixed step from the start, not from the end of each call, so
        // islem's own run time does not stretch the period. If a call overruns, wait_until returns
        // at once and the next call follows immediately.
        auto sonraki = Saat::now();
        std::unique_lock k(m_);
        while (!dur_) {
            // The lock is released while islem runs, so durdur waits only for the current call to
            // finish, not for the lock.
            k.unlock();
            islem_();
            k.lock();
            sonraki += std::chrono::duration_cast<Saat::duration>(std::chrono::duration<double>(aralik_));
            cv_.wait_until(k, sonraki, [&] { return dur_; });
        }
    }

    double aralik_;
    std::function<void()> islem_;
    std::mutex m_;
    std::condition_variable cv_;
    bool dur_ = false;
    pid_t tid_ = 0;
    std::thread is_;
};

void engelleyici_olc(const Ayarlar& a) {
    // The extra children live until this function returns, so both the per-scan and the idle
    // measurements see the enlarged process table.
    EkSurecler ek(a.surec);
    char metin[160];
    std::snprintf(metin, sizeof metin, "2. Program blocker, %d processes, one scan every %.1f s", surec_sayisi(),
                  vesk::ayarlar::TARAMA_SN);
    baslik(metin);

    // Per scan, back to back, after one scan that fills what a scan keeps.
    auto& surecler = platform::surec_hizmeti();
    surecler.listele();
    // Both loops run on this thread and are timed with its CPU clock, so each figure is CPU time
    // per scan, not wall time.
    constexpr int TARAMA = 200;
    double bas = thread_cpu_sn();
    for (int i = 0; i < TARAMA; ++i) ham_tarama();
    const double ham = (thread_cpu_sn() - bas) / TARAMA;
    bas = thread_cpu_sn();
    for (int i = 0; i < TARAMA; ++i) surecler.listele();
    const double liste = (thread_cpu_sn() - bas) / TARAMA;
    satir("bare stat walk, CPU per scan", ham * 1e3, "ms");
    // The blocker's list cost is shown as a multiple of the bare walk: 2 ms against 0.8 ms prints
    // 2.500x.
    satir("process list of the blocker, CPU per scan", liste * 1e3, "ms", liste / ham);

    // Idle: the blocker with a list that matches nothing, beside the bare
    // walk at the same rate.
    vesk::engelleyici::Engelleyici e;
    // The bare walk runs on its own thread at the blocker's interval for the whole idle stretch,
    // so both see the same conditions.
    Periyodik yalin(vesk::ayarlar::TARAMA_SN, ham_tarama);
    e.baslat({QStringLiteral("olcum-olmayan-program")});
    std::optional<pid_t> tid;
    // Up to 100 tries 10 ms apart, about one second in all, for the blocker's thread to appear
    // under its name.
    for (int i = 0; i < 100 && !tid; ++i) {
        tid = adli_iplik("engelleyici");
        if (!tid) std::this_thread::sleep_for(10ms);
    }
    if (!tid) {
        std::printf("  the blocker's thread was not found\n");
        return;
    }
    // Snapshots taken before and after the idle stretch. Their differences over the real elapsed
    // time give CPU share and voluntary switches per second.
    const IplikOlcusu e0 = iplik_olc(*tid);
    const IplikOlcusu y0 = iplik_olc(yalin.tid());
    const auto t0 = Saat::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(a.bosta_sn));
    const IplikOlcusu e1 = iplik_olc(*tid);
    const IplikOlcusu y1 = iplik_olc(yalin.tid());
    const double sure = std::chrono::duration<double>(Saat::now() - t0).count();
    e.durdur();
    yalin.durdur();
    // For example, 0.06 s of CPU over 60 s is 0.001, printed as 0.100 %.
    const double e_cpu = (e1.cpu_sn - e0.cpu_sn) / sure;
    const double y_cpu = (y1.cpu_sn - y0.cpu_sn) / sure;
    std::snprintf(metin, sizeof metin, "idle for %.0f s:", sure);
    std::printf("  %s\n", metin);
    satir("bare stat walk, share of one core", y_cpu * 100, "%");
    satir("program blocker, share of one core", e_cpu * 100, "%", e_cpu / y_cpu, "<= 1.20x");
    satir("bare stat walk, wake-ups per second", static_cast<double>(y1.uyanma - y0.uyanma) / sure, "/s");
    satir("program blocker, wake-ups per second", static_cast<double>(e1.uyanma - e0.uyanma) / sure, "/s",
          std::nullopt, "<= 3/s");
}

// --- 3. Flow source -------------------------------------------------------------------

// n loopback connections, both ends held open.
class Baglantilar {
public:
    explicit Baglantilar(int n) {
        dinleyici_ = Fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in a = geri_donus(0);
        ::bind(dinleyici_.fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(dinleyici_.fd, 4096);
        socklen_t boy = sizeof a;
        ::getsockname(dinleyici_.fd, reinterpret_cast<sockaddr*>(&a), &boy);
        // Connections are made and accepted one at a time. The first failed connect, such as from
        // running out of descriptors, stops the loop, so sayi can be below n.
        for (int i = 0; i < n; ++i) {
            Fd c(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
            if (::connect(c.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) break;
            Fd s(::accept4(dinleyici_.fd, nullptr, nullptr, SOCK_CLOEXEC));
            uclar_.push_back(std::move(c));
            uclar_.push_back(std::move(s));
        }
    }
    // Each connection keeps two ends in uclar_, hence half its size.
    int sayi() const { return static_cast<int>(uclar_.size() / 2); }

private:
    Fd dinleyici_;
    std::vector<Fd> uclar_;
};

using KaynakAcici = std::function<std::unique_ptr<platform::AkisKaynagi>()>;

// Share of a core each source uses while they watch side by side for sure_sn
// seconds, each receiving on a thread of its own: whatever else the machine
// does meanwhile weighs on both alike.
std::vector<double> kaynak_cpu(const std::vector<KaynakAcici>& acicilar, double sure_sn) {
    struct Is {
        std::unique_ptr<platform::AkisKaynagi> kaynak;
        double cpu = 0;
        std::thread iplik;
    };
    std::vector<Is> isler(acicilar.size());
    std::mutex m;
    std::condition_variable cv;
    std::size_t hazir = 0;
    for (std::size_t i = 0; i < acicilar.size(); ++i) {
        // Each thread's CPU clock starts before its source is opened, so the cost of opening
        // counts toward its share.
        isler[i].iplik = std::thread([&, i] {
            const double bas = thread_cpu_sn();
            {
                // Sources open under the mutex, one at a time, and hazir tells the main thread
                // when all are open.
                std::lock_guard k(m);
                isler[i].kaynak = acicilar[i]();
                ++hazir;
            }
            cv.notify_all();
            try {
                // al is called until it throws, which durdur from the main thread is expected to
                // cause. The CPU used up to then is stored.
                for (;;) isler[i].kaynak->al();
            } catch (const std::exception&) {
            }
            isler[i].cpu = thread_cpu_sn() - bas;
        });
    }
    {
        std::unique_lock k(m);
        // The measured stretch starts only after every source is open.
        cv.wait(k, [&] { return hazir == isler.size(); });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(sure_sn));
    std::vector<double> sonuc;
    // All sources are stopped before any join, so none keeps running while another thread is being
    // joined.
    for (auto& is : isler) is.kaynak->durdur();
    for (auto& is : isler) {
        is.iplik.join();
        // Shares are taken over sure_sn, not the actual elapsed time, and are returned in the
        // order of acicilar.
        sonuc.push_back(is.cpu / sure_sn);
    }
    return sonuc;
}

void akis_olc(const Ayarlar& a) {
    baslik("3. Flow source of allow-list mode, watching (share of one core)");
    rlimit r{};
    ::getrlimit(RLIMIT_NOFILE, &r);
    // 2000 connections need 4001 descriptors here, so the soft limit is raised toward 10000. It is
    // capped at the hard limit and never lowered.
    r.rlim_cur = std::max<rlim_t>(r.rlim_cur, std::min<rlim_t>(r.rlim_max, 10000));
    ::setrlimit(RLIMIT_NOFILE, &r);
    for (const int n : {50, 2000}) {
        Baglantilar b(n);
        // Beside the source as it is, the way it read before: the text
        // tables of /proc/net, at the same interval.
        const auto cpu = kaynak_cpu(
            {[] { return platform::akis_tablosu::kaynak_ac(std::chrono::milliseconds(200), platform::akis_tablosu::Okuma::Metin); },
             [] { return platform::akis_kaynagi_ac(); }},
            a.akis_sn);
        char ad[96];
        std::snprintf(ad, sizeof ad, "%d connections, reading /proc/net text", b.sayi());
        satir(ad, cpu[0] * 100, "%");
        std::snprintf(ad, sizeof ad, "%d connections, flow source", b.sayi());
        // The goal applies only to the 2000-connection row. The ratio is the flow source's share
        // over the text reader's.
        satir(ad, cpu[1] * 100, "%", cpu[1] / cpu[0], n == 2000 ? "<= 0.33x" : nullptr);
    }
}

// --- 4. Decision per packet -------------------------------------------------------------

// A channel that hands out a fixed round of packets until n have gone, then
// fails its receive, which ends the run.
class BellekKanali final : public platform::PaketKanali {
public:
    // Only a reference to the packets is held, so the vector must outlive the channel. In
    // karar_suresi it outlives the blocker that owns the channel.
    BellekKanali(const std::vector<Bayt>& paketler, long n) : paketler_(paketler), kalan_(n) {}
    platform::Paket al() override {
        // Counts down before each packet: with n = 3 and two packets a and b, it hands out a, b, a
        // and throws on the fourth call.
        if (kalan_-- <= 0) throw platform::PaketKanaliHatasi("done");
        platform::Paket p;
        // Ids start at 1 and grow by one per packet.
        p.kimlik = ++kimlik_;
        p.veri = paketler_[sira_];
        if (++sira_ == paketler_.size()) sira_ = 0;
        return p;
    }
    // Every outgoing call does nothing, so only the blocker's own work is timed.
    void gecir(const platform::Paket&) override {}
    void gecir_ve_birak(const platform::Paket&) override {}
    void dusur(const platform::Paket&) override {}
    void enjekte_et(const platform::Paket&, std::span<const std::uint8_t>) override {}
    void kapat() noexcept override {}

private:
    const std::vector<Bayt>& paketler_;
    long kalan_;
    std::size_t sira_ = 0;
    std::uint64_t kimlik_ = 0;
};

// Time per packet the blocker takes for this round of packets.
double karar_suresi(const std::vector<Bayt>& paketler, long n) {
    // The blocker gets this channel for any filter string it asks for, along with a real flow
    // source, the process service and the system clock.
    se::SiteEngelleyici e(
        [&](const QString&) { return std::make_unique<BellekKanali>(paketler, n); },
        [] { return platform::akis_kaynagi_ac(); }, platform::surec_hizmeti(), vesk::sistem_saati());
    // The timer starts before baslat, so the figure includes starting and stopping the blocker,
    // spread over n packets.
    const auto bas = Saat::now();
    e.baslat({"engelli.example", "diger.example"});
    while (e.calisiyor_mu()) std::this_thread::sleep_for(1ms);
    return std::chrono::duration<double>(Saat::now() - bas).count() / static_cast<double>(n);
}

double ayristirma_suresi(const std::vector<Bayt>& paketler, long n) {
    std::size_t toplam = 0;
    const auto bas = Saat::now();
    for (long i = 0; i < n; ++i) {
        // Packets are taken in rotation, just as BellekKanali hands them out, so both measurements
        // see the same sequence.
        const Bayt& p = paketler[static_cast<std::size_t>(i) % paketler.size()];
        const auto b = se::basligi_oku(p);
        if (!b) continue;
        const se::Baytlar yuk = se::Baytlar(p).subspan(b->yuk_ofseti, b->yuk_uzunlugu);
        // Only payloads that pass these byte checks go through SNI parsing. A header that fails to
        // parse skips the packet entirely.
        if (yuk.size() >= 6 && yuk[0] == 22 && yuk[5] == 1) {
            if (const auto sni = se::_sni_oku(yuk)) toplam += sni->size();
        }
        // Summing sizes keeps every parse result in use.
        toplam += b->yuk_uzunlugu;
    }
    const double sure = std::chrono::duration<double>(Saat::now() - bas).count();
    if (toplam == 42) std::printf(" ");  // keeps the loop from being optimised away
    return sure / static_cast<double>(n);
}

void paket_olc(const Ayarlar& a) {
    baslik("4. Site blocker's decision per packet, in-memory channel (ns per packet)");
    using vesk::test::istemci_merhabasi;
    using vesk::test::tcp;
    // ClientHellos of new connections, allowed and blocked in turn.
    std::vector<Bayt> merhabalar;
    // 4000 hellos alternate between a name under engelli.example (odd i) and izinli.example. Each
    // comes from its own source port, 20000 to 23999, so every one looks like a new connection.
    for (int i = 0; i < 4000; ++i) {
        merhabalar.push_back(tcp({.yuk = istemci_merhabasi(i % 2 ? "www.engelli.example" : "izinli.example"),
                                  .seq = static_cast<std::uint32_t>(i) * 7919u,
                                  .kaynak_port = static_cast<std::uint16_t>(20000 + i)}));
    }
    // Data segments of one allowed connection, after its hello.
    const Bayt merhaba = istemci_merhabasi("izinli.example");
    std::vector<Bayt> veri = {tcp({.yuk = merhaba, .seq = 1000})};
    // Data segments continue the sequence space after the hello: with a hello of m bytes, the
    // first segment starts at 1000 + m and each next one 1400 later.
    std::uint32_t seq = 1000 + static_cast<std::uint32_t>(merhaba.size());
    for (int i = 0; i < 64; ++i) {
        veri.push_back(tcp({.yuk = Bayt(1400, 0x17), .seq = seq}));
        seq += 1400;
    }
    // The 65-packet data round repeats, so every 65th packet is the hello again.
    const double m_karar = karar_suresi(merhabalar, a.paket / 4);
    const double m_ayr = ayristirma_suresi(merhabalar, a.paket / 4);
    const double v_karar = karar_suresi(veri, a.paket);
    const double v_ayr = ayristirma_suresi(veri, a.paket);
    satir("ClientHello of a new connection: parse only", m_ayr * 1e9, "ns");
    satir("ClientHello of a new connection: decision", m_karar * 1e9, "ns", m_karar / m_ayr);
    satir("data of an allowed connection: parse only", v_ayr * 1e9, "ns");
    satir("data of an allowed connection: decision", v_karar * 1e9, "ns", v_karar / v_ayr);
}

// --- 5. Statistics -----------------------------------------------------------------------

void istatistik_olc(const Ayarlar& a) {
    char metin[120];
    std::snprintf(metin, sizeof metin, "5. Statistics summary over %ld history rows (ms)", a.gecmis_satiri);
    baslik(metin);
    vesk::Json satirlar = vesk::Json::array();
    // Rows start gecmis_satiri hours before 1.7e9 and are 3600 s apart: 100000 rows begin at
    // 1.34e9, and the last starts at 1.7e9 - 3600.
    const double bas_an = 1.7e9 - static_cast<double>(a.gecmis_satiri) * 3600.0;
    for (long i = 0; i < a.gecmis_satiri; ++i) {
        vesk::Json s = vesk::Json::object();
        s["baslangic"] = static_cast<long long>(bas_an) + i * 3600;
        s["sure_sn"] = 1500;
        s["tamamlandi"] = true;
        s["engellenen"] = 2;
        s["adlar"] = vesk::Json::object({{"discord", 2}});
        satirlar.push_back(std::move(s));
    }
    vesk::Json belge = vesk::Json::object();
    belge["oturumlar"] = std::move(satirlar);
    vesk::ayarlar::json_yaz(vesk::ayarlar::GECMIS_DOSYASI(), belge);

    std::vector<double> okuma, ozet;
    // Three rounds, each timing a bare read of the file and then ozet, whose row label says it
    // reads the file itself. The medians are compared.
    for (int i = 0; i < 3; ++i) {
        auto bas = Saat::now();
        const auto b = vesk::ayarlar::json_oku(vesk::ayarlar::GECMIS_DOSYASI());
        okuma.push_back(std::chrono::duration<double>(Saat::now() - bas).count());
        bas = Saat::now();
        const auto o = vesk::istatistik::ozet(1.7e9);
        ozet.push_back(std::chrono::duration<double>(Saat::now() - bas).count());
        // Using both results keeps the calls from being optimised away, like the check in
        // ayristirma_suresi.
        if (b.empty() || o.hafta_sn < 0) std::printf(" ");
    }
    satir("reading the history file", ortanca(okuma) * 1e3, "ms");
    satir("ozet (reads the file, a day per row)", ortanca(ozet) * 1e3, "ms", ortanca(ozet) / ortanca(okuma));
}

// --- 6. Allow-list delay ----------------------------------------------------------------

// Idle children that each hold n descriptors; ended with the run.
class TanimlayiciYuku {
public:
    TanimlayiciYuku(int surec, int n) {
        for (int i = 0; i < surec; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                // Each child opens n descriptors on /dev/null and keeps them until killed.
                for (int j = 0; j < n; ++j) ::open("/dev/null", O_RDONLY);
                for (;;) ::pause();
            }
            if (pid < 0) break;
            cocuklar_.push_back(pid);
        }
        // Until every child holds its descriptors.
        std::this_thread::sleep_for(500ms);
    }
    ~TanimlayiciYuku() {
        for (const pid_t pid : cocuklar_) ::kill(pid, SIGKILL);
        for (const pid_t pid : cocuklar_) ::waitpid(pid, nullptr, 0);
    }

private:
    std::vector<pid_t> cocuklar_;
};

// On failure an Fd of -1 is returned, which izin_olc checks before use.
Fd dinle(std::uint16_t port) {
    Fd f(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int bir = 1;
    ::setsockopt(f.fd, SOL_SOCKET, SO_REUSEADDR, &bir, sizeof bir);
    const sockaddr_in a = geri_donus(port);
    if (::bind(f.fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(f.fd, 64) != 0) return Fd();
    return f;
}

// A connection to the local server and the server's end of it.
struct Cift {
    Fd istemci;
    Fd sunucu;
};

std::optional<Cift> cift_kur(const Fd& dinleyici) {
    Cift c{Fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), Fd()};
    const int bir = 1;
    ::setsockopt(c.istemci.fd, IPPROTO_TCP, TCP_NODELAY, &bir, sizeof bir);
    const sockaddr_in a = geri_donus(443);
    // Always connects to port 443 on loopback, the listener izin_olc opened. Each pair is
    // connected and then accepted before the next one starts.
    if (::connect(c.istemci.fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) return std::nullopt;
    c.sunucu = Fd(::accept4(dinleyici.fd, nullptr, nullptr, SOCK_CLOEXEC));
    if (c.sunucu.fd < 0) return std::nullopt;
    return c;
}

// Waits until n bytes have come on the server's end; when they came, or
// none after a second.
std::optional<Saat::time_point> geldi(const Cift& c, std::size_t n) {
    std::size_t alinan = 0;
    std::uint8_t tampon[4096];
    const auto son = Saat::now() + 1s;
    while (alinan < n) {
        // The one-second deadline covers all reads together. The remaining time is truncated to
        // whole milliseconds, so less than 1 ms left counts as none.
        const auto kalan = std::chrono::duration_cast<std::chrono::milliseconds>(son - Saat::now()).count();
        if (kalan <= 0) return std::nullopt;
        pollfd p{c.sunucu.fd, POLLIN, 0};
        // A timeout or poll error gives up. The received bytes are discarded; only their count
        // matters.
        if (::poll(&p, 1, static_cast<int>(kalan)) <= 0) return std::nullopt;
        const ssize_t r = ::recv(c.sunucu.fd, tampon, sizeof tampon, MSG_DONTWAIT);
        // Zero means the client end closed, which also counts as not arrived.
        if (r <= 0) return std::nullopt;
        alinan += static_cast<std::size_t>(r);
    }
    // The returned time is when the last needed byte was read. The caller measures from just
    // before its send.
    return Saat::now();
}

struct Gecikmeler {
    // Samples are kept apart per kind of hello, each in milliseconds from send to arrival at the
    // server.
    std::vector<double> izinli, baska, arkadaki;  // milliseconds
    // Hellos that failed anywhere: at connection, at send, or by not fully arriving within a
    // second.
    int kayip = 0;
};

// Each hello on a new connection from this process (no browser): the listed
// site's, another site's (its owner is looked up, and it passes), and a
// listed site's sent right after ten other sites' hellos.
Gecikmeler gecikmeleri_olc(const Fd& dinleyici, int n) {
    const Bayt izinli = vesk::test::istemci_merhabasi("www.izinli.example", 300);
    const Bayt baska = vesk::test::istemci_merhabasi("www.baska.example", 300);
    Gecikmeler g;
    // Each measurement uses a fresh connection. Any failure is counted in kayip and leaves no
    // sample.
    const auto bir_merhaba = [&](const Bayt& m, std::vector<double>& hedef) {
        auto c = cift_kur(dinleyici);
        if (!c) {
            ++g.kayip;
            return;
        }
        const auto t0 = Saat::now();
        if (::send(c->istemci.fd, m.data(), m.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(m.size())) {
            ++g.kayip;
            return;
        }
        const auto t1 = geldi(*c, m.size());
        if (!t1) {
            ++g.kayip;
            return;
        }
        hedef.push_back(std::chrono::duration<double, std::milli>(*t1 - t0).count());
    };
    // Pairs of listed and other hellos, with a 20 ms pause between pairs.
    for (int i = 0; i < n; ++i) {
        bir_merhaba(izinli, g.izinli);
        bir_merhaba(baska, g.baska);
        std::this_thread::sleep_for(20ms);
    }
    // Queue rounds number max(3, n / 8): 5 for n = 40, and 3 for n = 12, where 12 / 8 is only 1.
    for (int i = 0; i < std::max(3, n / 8); ++i) {
        std::vector<Cift> onde;
        // All eleven connections are set up before any hello is sent, so the ten other-site hellos
        // go out back to back just ahead of the timed one.
        for (int j = 0; j < 10; ++j) {
            if (auto c = cift_kur(dinleyici)) onde.push_back(std::move(*c));
        }
        auto arka = cift_kur(dinleyici);
        if (!arka) {
            ++g.kayip;
            continue;
        }
        // The front connections' send results are not checked and their server ends are never
        // read; they close when onde goes out of scope.
        for (const Cift& c : onde) ::send(c.istemci.fd, baska.data(), baska.size(), MSG_NOSIGNAL);
        const auto t0 = Saat::now();
        ::send(arka->istemci.fd, izinli.data(), izinli.size(), MSG_NOSIGNAL);
        if (const auto t1 = geldi(*arka, izinli.size())) {
            g.arkadaki.push_back(std::chrono::duration<double, std::milli>(*t1 - t0).count());
        } else {
            ++g.kayip;
        }
        std::this_thread::sleep_for(50ms);
    }
    return g;
}

void izin_olc(const Ayarlar& a) {
    baslik("6. Allow-list mode: a ClientHello reaching a local server (ms, median)");
    if (::geteuid() != 0) {
        std::printf("  skipped: needs root (the firewall, the packet queue and a network namespace)\n");
        return;
    }
    const Fd dinleyici = dinle(443);
    if (dinleyici.fd < 0) {
        std::printf("  skipped: port 443 cannot be taken\n");
        return;
    }
    const auto bir_tur = [&](const char* ne) {
        // Each round begins with a rule-free baseline of max(5, merhaba / 4) pairs, which is 10
        // for the default of 40.
        const Gecikmeler kuralsiz = gecikmeleri_olc(dinleyici, std::max(5, a.merhaba / 4));
        se::SiteEngelleyici e;
        e.baslat({"izinli.example"}, 0, true);
        if (!kanca_bekle(true) || !e.hata().isEmpty()) {
            std::printf("  the site blocker did not start: %s\n", e.hata().toLocal8Bit().constData());
            return;
        }
        const Gecikmeler g = gecikmeleri_olc(dinleyici, a.merhaba);
        e.durdur();
        // Waiting for the rule to vanish makes the next round's baseline run without rules again.
        kanca_bekle(false);
        std::printf("  %s, %d processes:\n", ne, surec_sayisi());
        // Only the listed-site hellos of the baseline serve as the reference value.
        const double taban = ortanca(kuralsiz.izinli);
        satir("no rules", taban, "ms");
        satir("listed site", ortanca(g.izinli), "ms");
        satir("other site (owner looked up, passes)", ortanca(g.baska), "ms", std::nullopt, "<= 2 ms");
        satir("listed site right after 10 other sites", ortanca(g.arkadaki), "ms");
        // The slowest other-site hello is shown only when there is at least one sample.
        if (!g.baska.empty()) {
            satir("other site, slowest", *std::max_element(g.baska.begin(), g.baska.end()), "ms");
        }
        if (g.kayip + kuralsiz.kayip > 0) std::printf("  hellos lost: %d\n", g.kayip + kuralsiz.kayip);
    };
    bir_tur("the machine as it is");
    {
        // The load is created before bir_tur, so this round's baseline also runs with the extra
        // processes. The children are killed when the block ends.
        const TanimlayiciYuku yuk(a.yuk_sureci, a.yuk_tanimlayici);
        const std::string ne = "with " + std::to_string(a.yuk_sureci) + " more processes of " +
                               std::to_string(a.yuk_tanimlayici) + " descriptors";
        bir_tur(ne.c_str());
    }
}

Ayarlar ayarlari_oku(int argc, char** argv) {
    Ayarlar a;
    for (int i = 1; i < argc; ++i) {
        const std::string s = argv[i];
        // Takes the next argument as this option's value and moves i past it. A missing value ends
        // the run with status 2.
        const auto deger = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", s.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        // Options apply in order, so later ones win: "--kisa --bosta 30" keeps 30 s idle, while
        // "--bosta 30 --kisa" ends with 10.
        if (s == "--kisa") {
            a.tls_sn = 1;
            a.tls_tur = 1;
            a.bosta_sn = 10;
            a.akis_sn = 3;
            a.paket = 200000;
            a.gecmis_satiri = 20000;
            a.merhaba = 12;
        } else if (s == "--surec") {
            // atoi turns a non-number into 0.
            a.surec = std::atoi(deger().c_str());
        } else if (s == "--bosta") {
            a.bosta_sn = std::atof(deger().c_str());
        } else if (s == "--bolum") {
            // The list replaces the defaults. "akis,paket" gives {"akis","paket"}. A trailing
            // comma adds an empty name, because bas then equals the size and substr yields "".
            // Empty names match no part.
            a.bolumler.clear();
            std::string liste = deger();
            std::size_t bas = 0;
            while (bas <= liste.size()) {
                const auto virgul = liste.find(',', bas);
                a.bolumler.push_back(liste.substr(bas, virgul == std::string::npos ? std::string::npos : virgul - bas));
                if (virgul == std::string::npos) break;
                bas = virgul + 1;
            }
        } else {
            // Any other argument prints the usage and exits with status 2.
            std::fprintf(stderr,
                         "usage: %s [--kisa] [--surec N] [--bosta SECONDS] "
                         "[--bolum tls,engelleyici,akis,paket,istatistik,izin]\n",
                         argv[0]);
            std::exit(2);
        }
    }
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    const Ayarlar a = ayarlari_oku(argc, argv);
    // Everything the program would write goes to a folder of this run.
    QTemporaryDir gecici(QDir::tempPath() + QStringLiteral("/varnoquill-olcum-XXXXXX"));
    if (!gecici.isValid()) return 2;
    ::setenv("ProgramData", QFile::encodeName(gecici.path()).constData(), 1);
    // The network parts run in a namespace of their own: the machine's own
    // firewall is never touched.
    const bool ag_alani = ::geteuid() == 0 && ::unshare(CLONE_NEWNET) == 0 && arayuz_ayarla(1500);
    if (!ag_alani && (bolum_var(a, "tls") || bolum_var(a, "izin"))) {
        std::printf("no network namespace of its own: the TLS and allow-list parts are skipped\n");
    }
    QCoreApplication uygulama(argc, argv);

    std::printf("Varnoquill benchmark: %u cores\n", std::thread::hardware_concurrency());
    // The network parts run only inside the namespace; the other parts run whether or not the
    // namespace exists.
    if (bolum_var(a, "tls") && ag_alani) tls_olc(a);
    if (bolum_var(a, "engelleyici")) engelleyici_olc(a);
    if (bolum_var(a, "akis")) akis_olc(a);
    if (bolum_var(a, "paket")) paket_olc(a);
    if (bolum_var(a, "istatistik")) istatistik_olc(a);
    if (bolum_var(a, "izin") && ag_alani) izin_olc(a);
    return 0;
}
