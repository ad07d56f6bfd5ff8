// Running a test in a child process inside namespaces of its own, as root, so
// that a test that changes the firewall (or starts programs that do) never
// touches this machine's own firewall, and tests that ctest runs side by side
// never see each other's rules.
//
// The parent forks; the child enters new namespaces and executes the test
// binary once more with only the current test selected; the parent reports
// what the child's run gave. Where that cannot be done (not root, no
// namespaces, no iptables, built without the queue library) the test reports
// itself as skipped, with the reason.
#pragma once

#include <QString>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <unistd.h>
#include <utility>

namespace vesk::test {

// A socket or other descriptor of a test, closed when it goes.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(Fd&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            if (fd >= 0) ::close(fd);
            fd = std::exchange(o.fd, -1);
        }
        return *this;
    }
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};


inline constexpr char ZINCIR[] = "VARNOQUILL";
inline const QString IPTABLES = QStringLiteral("/usr/sbin/iptables");
inline const QString IP6TABLES = QStringLiteral("/usr/sbin/ip6tables");
inline const QString IPTABLES_SAVE = QStringLiteral("/usr/sbin/iptables-save");
inline const QString IP6TABLES_SAVE = QStringLiteral("/usr/sbin/ip6tables-save");

enum class Ayrilik {
    // A network namespace of its own: its own firewall and loopback.
    Ag,
    // Also a process-id namespace with its own /proc and its own /tmp: the
    // child sees only the processes it started, a program under test can end
    // nothing outside it, nothing it leaves in /tmp (X sockets and locks, bus
    // sockets) meets another test's, and every process still running when the
    // test ends is ended with it, whatever path it took.
    AgVeSurecler,
};

// The path of the running test binary, for running it once more.
std::string calisan_dosya();

// True in the child, false in the parent.
bool iceride_mi();

// The identity of this process's network namespace.
std::string ag_alani();
// In the child: the identity of the parent's, which the child must not share.
std::string dis_ag_alani();

// The parent's half: runs the current test in a child in new namespaces and
// reports its result as this test's result. A child that has not ended
// within sinir is ended and the test fails.
void ag_alaninda_calistir(Ayrilik ayrilik = Ayrilik::Ag, std::chrono::seconds sinir = std::chrono::seconds(100));

// In the child: lets the parent know why the test skips (see ICERIDE_ATLA).
void atlama_nedeni_bildir(const std::string& neden);

// Brings the namespace's loopback interface up: a new namespace starts with
// it down.
void loopback_ac();

// Whether the namespace can use IPv6 on its loopback.
bool ipv6_var_mi();

// The output of an iptables save tool (the test fails when it cannot run).
QString arac_ciktisi(const QString& arac);

// Every rule of both families, as iptables-save and ip6tables-save show them.
QString kurallar();

// Whether our rules are complete: the hook into our chain comes last, so one
// hook in each family (IPv6 only where the namespace has it) means every
// packet of the filter now waits for the blocker.
bool kurallar_tamam_mi(bool v6);

// Our own chain and what hooks it or queues from it, as a comparable text:
// the save tools stamp their output with the time of day and the chains with
// packet counters, which change between two saves without any rule changing.
QString bizim_kurallarimiz();

}  // namespace vesk::test

// Skips the test inside the child, and lets the parent know why.
#define ICERIDE_ATLA(neden)                                  \
    do {                                                     \
        const std::string neden_ = (neden);                  \
        vesk::test::atlama_nedeni_bildir(neden_);            \
        GTEST_SKIP() << neden_;                              \
    } while (false)

// Runs the rest of the test in a child in namespaces of its own; the
// arguments, if any, go to ag_alaninda_calistir.
#define AG_ALANINDA(...)                                       \
    if (!vesk::test::iceride_mi()) {                           \
        vesk::test::ag_alaninda_calistir(__VA_ARGS__);         \
        return;                                                \
    }
