// The site blocker on the real Linux packet channel against real TLS
// servers (OpenSSL's, and GnuTLS's where it takes what OpenSSL's refuses),
// with clients that are ordinary programs: each test sends a ClientHello for
// a blocked name in a shape some server reads, and checks that the server's
// TLS library never reads that name. The servers record every server name
// they read in a ClientHello, so a hello that got past the blocker shows up
// whatever the blocker made of it. Every test runs in a network namespace of
// its own (destek/ag_alani.h) and skips without root.
#include "destek/ag_alani.h"
#include "destek/paket_uretici.h"
#include "destek/test_destek.h"
#include "destek/test_sertifikalari.h"
#include "sahte/sahte_saat.h"
#include "vesk/paket.h"
#include "vesk/platform/akis_kaynagi.h"
#include "vesk/platform/paket_kanali.h"
#include "vesk/platform/surecler.h"
#include "vesk/site_engelleyici.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <gnutls/gnutls.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/sockios.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <set>
#include <string>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Bayt = std::vector<std::uint8_t>;
using vesk::site_engelleyici::SiteEngelleyici;
using vesk::test::TlsMerhaba;
using vesk::test::tls_istemci_merhabasi;

namespace se = vesk::site_engelleyici;

// How long to wait for something that should come at once; a pass never
// waits it out, so it is generous.
constexpr auto GENIS = 5s;

const std::string ENGELLI = "www.engelli.example";
const std::string IZINLI = "izinli.example";
const QStringList SITELER = {QStringLiteral("engelli.example")};

constexpr char YEREL[] = "127.0.0.1";

// --- Sockets ----------------------------------------------------------------------------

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

sockaddr_in adres(const char* ip, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    EXPECT_EQ(::inet_pton(AF_INET, ip, &a.sin_addr), 1) << ip;
    return a;
}

// A listening socket; big receive buffers, so a long hello never waits for
// the server to read.
Fd dinleyici(const char* ip, std::uint16_t port = 443) {
    Fd f(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    EXPECT_GE(f.fd, 0) << std::strerror(errno);
    const int bir = 1;
    ::setsockopt(f.fd, SOL_SOCKET, SO_REUSEADDR, &bir, sizeof bir);
    const int boy = 4 << 20;
    ::setsockopt(f.fd, SOL_SOCKET, SO_RCVBUFFORCE, &boy, sizeof boy);
    const sockaddr_in a = adres(ip, port);
    EXPECT_EQ(::bind(f.fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0) << ip << ": " << std::strerror(errno);
    EXPECT_EQ(::listen(f.fd, 4096), 0) << std::strerror(errno);
    return f;
}

// A client's connection, as any program opens one; from yerel_port when
// given (the four values of an earlier connection, once that one is gone).
Fd baglan(const char* ip, std::uint16_t yerel_port = 0) {
    Fd f(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    EXPECT_GE(f.fd, 0) << std::strerror(errno);
    const int bir = 1;
    ::setsockopt(f.fd, IPPROTO_TCP, TCP_NODELAY, &bir, sizeof bir);
    ::setsockopt(f.fd, SOL_SOCKET, SO_REUSEADDR, &bir, sizeof bir);
    const timeval tv{5, 0};
    ::setsockopt(f.fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    ::setsockopt(f.fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (yerel_port != 0) {
        sockaddr_in y{};
        y.sin_family = AF_INET;
        y.sin_port = htons(yerel_port);
        EXPECT_EQ(::bind(f.fd, reinterpret_cast<const sockaddr*>(&y), sizeof y), 0)
            << "bind port " << yerel_port << ": " << std::strerror(errno);
    }
    const sockaddr_in a = adres(ip, 443);
    EXPECT_EQ(::connect(f.fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0) << ip << ": " << std::strerror(errno);
    return f;
}

[[maybe_unused]] std::uint16_t yerel_port(const Fd& f) {
    sockaddr_in a{};
    socklen_t boy = sizeof a;
    EXPECT_EQ(::getsockname(f.fd, reinterpret_cast<sockaddr*>(&a), &boy), 0);
    return ntohs(a.sin_port);
}

bool yaz(const Fd& f, const Bayt& b, int bayraklar = 0) {
    std::size_t giden = 0;
    while (giden < b.size()) {
        const ssize_t n = ::send(f.fd, b.data() + giden, b.size() - giden, MSG_NOSIGNAL | bayraklar);
        if (n <= 0) return false;
        giden += static_cast<std::size_t>(n);
    }
    return true;
}

Bayt parca(const Bayt& b, std::size_t bas, std::size_t son) {
    return Bayt(b.begin() + static_cast<long>(bas), b.begin() + static_cast<long>(son));
}

// Whether the peer's stack has acknowledged every byte written so far: they
// have all passed the blocker's verdict. Any program can ask this.
bool onaylandi(const Fd& f) {
    return vesk::test::kosulu_bekle(
        [&] {
            int kalan = 0;
            return ::ioctl(f.fd, SIOCOUTQ, &kalan) != 0 || kalan == 0;
        },
        GENIS, 1ms);
}

// Ends a connection with a reset: its four values are free at once and the
// server's side learns at once.
void sifirla_ve_kapat(Fd& f) {
    if (f.fd < 0) return;
    const linger l{1, 0};
    ::setsockopt(f.fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    f = Fd();
}

// Whether the connection has ended for the client (the blocker's reset, or
// the server's close); whatever the server sent before is read and dropped.
bool bitti_mi(const Fd& f) {
    for (;;) {
        pollfd p{f.fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) return false;
        std::uint8_t tampon[4096];
        const ssize_t n = ::recv(f.fd, tampon, sizeof tampon, MSG_DONTWAIT);
        if (n == 0) return true;
        if (n < 0) return errno != EAGAIN && errno != EINTR;
    }
}

// Reads one whole TLS record, at most GENIS; empty when none came whole.
[[maybe_unused]] Bayt kayit_oku(const Fd& f) {
    Bayt b;
    const auto son = std::chrono::steady_clock::now() + GENIS;
    while (std::chrono::steady_clock::now() < son) {
        if (b.size() >= 5 && b.size() >= 5 + (static_cast<std::size_t>(b[3]) << 8 | b[4])) {
            b.resize(5 + (static_cast<std::size_t>(b[3]) << 8 | b[4]));
            return b;
        }
        pollfd p{f.fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        // One byte at a time: nothing past this record is taken.
        std::uint8_t c;
        const ssize_t n = ::recv(f.fd, &c, 1, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
        if (n == 1) b.push_back(c);
    }
    return {};
}

// Where the server name starts in a hello.
std::size_t ad_yeri(const Bayt& merhaba, const std::string& ad) {
    const auto yer = std::search(merhaba.begin(), merhaba.end(), ad.begin(), ad.end());
    EXPECT_NE(yer, merhaba.end());
    return static_cast<std::size_t>(yer - merhaba.begin());
}

Bayt merhaba(const std::string& ad) {
    TlsMerhaba m;
    m.sni = ad;
    return tls_istemci_merhabasi(m);
}

// --- TLS servers --------------------------------------------------------------------------

// The host name in the body of a server_name extension; empty when it holds
// none.
std::string sni_ayikla(const unsigned char* p, std::size_t n) {
    if (n < 2) return {};
    const std::size_t son = std::min(n, 2 + (static_cast<std::size_t>(p[0]) << 8 | p[1]));
    for (std::size_t i = 2; i + 3 <= son;) {
        const std::size_t boy = static_cast<std::size_t>(p[i + 1]) << 8 | p[i + 2];
        if (i + 3 + boy > son) break;
        if (p[i] == 0) return std::string(reinterpret_cast<const char*>(p + i + 3), boy);
        i += 3 + boy;
    }
    return {};
}

// A TLS server on a listening socket: every connection is handled on a
// thread of its own by the TLS library, which finishes the handshake if it
// can, sends "tamam" over it and reads until the client leaves. Every server
// name the library reads in a ClientHello is recorded ("" for a hello
// without one).
class TlsSunucu {
public:
    virtual ~TlsSunucu() = default;
    TlsSunucu(const TlsSunucu&) = delete;
    TlsSunucu& operator=(const TlsSunucu&) = delete;

    std::vector<std::string> adlar() const {
        std::lock_guard k(m_);
        return adlar_;
    }
    int kac_kez(const std::string& ad) const {
        std::lock_guard k(m_);
        return static_cast<int>(std::count(adlar_.begin(), adlar_.end(), ad));
    }
    bool gordu_mu(const std::string& ad) const { return kac_kez(ad) > 0; }
    int tamamlanan() const { return tamamlanan_.load(); }
    // Whether every connection accepted so far has been dealt with.
    bool bosta_mi() const { return biten_.load() == kabul_.load(); }
    void ad_ekle(const std::string& ad) {
        std::lock_guard k(m_);
        adlar_.push_back(ad);
    }
    void unut() {
        std::lock_guard k(m_);
        adlar_.clear();
    }

protected:
    TlsSunucu() = default;

    void baslat(Fd dinleyici) {
        dinleyici_ = std::move(dinleyici);
        uyandirma_ = Fd(::eventfd(0, EFD_CLOEXEC));
        kabulcu_ = std::thread([this] { kabul_et(); });
    }

    // Every derived destructor calls this first: no connection thread may
    // outlive what it uses.
    void durdur() {
        if (!kabulcu_.joinable()) return;
        const std::uint64_t bir = 1;
        if (::write(uyandirma_.fd, &bir, sizeof bir) < 0) {
        }
        kabulcu_.join();
        {
            std::lock_guard k(m_);
            durdu_ = true;
            for (const int fd : acik_) ::shutdown(fd, SHUT_RDWR);
        }
        for (std::thread& t : isleyiciler_) t.join();
    }

    // One connection, until it is over.
    virtual void isle(int fd) = 0;
    void tamamlandi() { ++tamamlanan_; }

private:
    void kabul_et() {
        for (;;) {
            pollfd p[2] = {{dinleyici_.fd, POLLIN, 0}, {uyandirma_.fd, POLLIN, 0}};
            if (::poll(p, 2, -1) < 0) continue;
            if (p[1].revents != 0) return;
            const int fd = ::accept4(dinleyici_.fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::lock_guard k(m_);
            acik_.insert(fd);
            ++kabul_;
            isleyiciler_.emplace_back([this, fd] {
                isle(fd);
                std::lock_guard k2(m_);
                acik_.erase(fd);
                ::close(fd);
                ++biten_;
            });
        }
    }

    Fd dinleyici_;
    Fd uyandirma_;
    std::thread kabulcu_;
    std::vector<std::thread> isleyiciler_;  // only the accepting thread adds, until it is joined
    mutable std::mutex m_;
    std::vector<std::string> adlar_;
    std::set<int> acik_;
    bool durdu_ = false;
    std::atomic<int> kabul_{0};
    std::atomic<int> biten_{0};
    std::atomic<int> tamamlanan_{0};
};

class OpensslSunucu final : public TlsSunucu {
public:
    // gruplar: the key exchange groups the server takes (OpenSSL's list
    // syntax); its defaults when empty.
    explicit OpensslSunucu(Fd dinleyici, const char* gruplar = nullptr) {
        ctx_ = SSL_CTX_new(TLS_server_method());
        BIO* s = BIO_new_mem_buf(vesk::test::TEST_SUNUCU_SERTIFIKASI, -1);
        BIO* a = BIO_new_mem_buf(vesk::test::TEST_SUNUCU_ANAHTARI, -1);
        X509* sertifika = PEM_read_bio_X509(s, nullptr, nullptr, nullptr);
        EVP_PKEY* anahtar = PEM_read_bio_PrivateKey(a, nullptr, nullptr, nullptr);
        EXPECT_EQ(SSL_CTX_use_certificate(ctx_, sertifika), 1);
        EXPECT_EQ(SSL_CTX_use_PrivateKey(ctx_, anahtar), 1);
        X509_free(sertifika);
        EVP_PKEY_free(anahtar);
        BIO_free(s);
        BIO_free(a);
        if (gruplar != nullptr) {
            EXPECT_EQ(SSL_CTX_set1_groups_list(ctx_, gruplar), 1);
        }
        SSL_CTX_set_client_hello_cb(ctx_, &merhaba_geldi, this);
        baslat(std::move(dinleyici));
    }
    ~OpensslSunucu() override {
        durdur();
        SSL_CTX_free(ctx_);
    }

private:
    // Called for every ClientHello the library reads, the second one after
    // a HelloRetryRequest too, before anything in it is acted on.
    static int merhaba_geldi(SSL* ssl, int*, void* arg) {
        const unsigned char* p = nullptr;
        std::size_t n = 0;
        std::string ad;
        if (SSL_client_hello_get0_ext(ssl, TLSEXT_TYPE_server_name, &p, &n) == 1) ad = sni_ayikla(p, n);
        static_cast<OpensslSunucu*>(arg)->ad_ekle(ad);
        return SSL_CLIENT_HELLO_SUCCESS;
    }

    void isle(int fd) override {
        SSL* ssl = SSL_new(ctx_);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            tamamlandi();
            SSL_write(ssl, "tamam", 5);
            char b[4096];
            while (SSL_read(ssl, b, sizeof b) > 0) {
            }
        }
        SSL_free(ssl);
        ERR_clear_error();
    }

    SSL_CTX* ctx_ = nullptr;
};

class GnutlsSunucu final : public TlsSunucu {
public:
    explicit GnutlsSunucu(Fd dinleyici) {
        EXPECT_EQ(gnutls_certificate_allocate_credentials(&kimlik_), 0);
        gnutls_datum_t s{reinterpret_cast<unsigned char*>(const_cast<char*>(vesk::test::TEST_SUNUCU_SERTIFIKASI)),
                         static_cast<unsigned>(std::strlen(vesk::test::TEST_SUNUCU_SERTIFIKASI))};
        gnutls_datum_t a{reinterpret_cast<unsigned char*>(const_cast<char*>(vesk::test::TEST_SUNUCU_ANAHTARI)),
                         static_cast<unsigned>(std::strlen(vesk::test::TEST_SUNUCU_ANAHTARI))};
        EXPECT_EQ(gnutls_certificate_set_x509_key_mem(kimlik_, &s, &a, GNUTLS_X509_FMT_PEM), 0);
        baslat(std::move(dinleyici));
    }
    ~GnutlsSunucu() override {
        durdur();
        gnutls_certificate_free_credentials(kimlik_);
    }

private:
    // Called once the library has read a ClientHello.
    static int merhaba_geldi(gnutls_session_t oturum) {
        char ad[256];
        std::size_t boy = sizeof ad;
        unsigned tur = 0;
        auto* sunucu = static_cast<GnutlsSunucu*>(gnutls_session_get_ptr(oturum));
        if (gnutls_server_name_get(oturum, ad, &boy, &tur, 0) == 0 && tur == GNUTLS_NAME_DNS) {
            sunucu->ad_ekle(std::string(ad, strnlen(ad, std::min(boy, sizeof ad))));
        } else {
            sunucu->ad_ekle({});
        }
        return 0;
    }

    void isle(int fd) override {
        gnutls_session_t oturum = nullptr;
        if (gnutls_init(&oturum, GNUTLS_SERVER) != 0) return;
        gnutls_set_default_priority(oturum);
        gnutls_credentials_set(oturum, GNUTLS_CRD_CERTIFICATE, kimlik_);
        gnutls_session_set_ptr(oturum, this);
        gnutls_handshake_set_post_client_hello_function(oturum, &merhaba_geldi);
        gnutls_transport_set_int(oturum, fd);
        int r = 0;
        do {
            r = gnutls_handshake(oturum);
        } while (r < 0 && gnutls_error_is_fatal(r) == 0);
        if (r == 0) {
            tamamlandi();
            gnutls_record_send(oturum, "tamam", 5);
            char b[4096];
            while (gnutls_record_recv(oturum, b, sizeof b) > 0) {
            }
        }
        gnutls_deinit(oturum);
    }

    gnutls_certificate_credentials_t kimlik_ = nullptr;
};

// A whole handshake by OpenSSL's own client naming ad, over f; true when it
// finished and the server's "tamam" came back. gruplar as for the server:
// the client offers a key share for the first one only.
bool gercek_istemci(const Fd& f, const std::string& ad, const char* gruplar = nullptr) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
    if (gruplar != nullptr) SSL_CTX_set1_groups_list(ctx, gruplar);
    SSL* ssl = SSL_new(ctx);
    SSL_set_tlsext_host_name(ssl, ad.c_str());
    SSL_set_fd(ssl, f.fd);
    bool tamam = false;
    if (SSL_connect(ssl) == 1) {
        char b[5];
        tamam = SSL_read(ssl, b, sizeof b) == 5 && std::memcmp(b, "tamam", 5) == 0;
    }
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    ERR_clear_error();
    return tamam;
}

// --- An attempt and its end ---------------------------------------------------------------

// Waits until the server has read a hello naming ad, or the client's
// connection has ended (the blocker's reset), whichever comes first. Then
// the client leaves with a reset and the wait is for the server to be done
// with every connection: what it has read by then is all it ever reads of
// the attempt. No sleep decides anything.
void denemeyi_bitir(Fd& istemci, const TlsSunucu& sunucu, const std::string& ad) {
    vesk::test::kosulu_bekle([&] { return sunucu.gordu_mu(ad) || bitti_mi(istemci); }, GENIS, 5ms);
    sifirla_ve_kapat(istemci);
    EXPECT_TRUE(vesk::test::kosulu_bekle([&] { return sunucu.bosta_mi(); }, GENIS)) << "the server kept a connection";
}

std::string listele(const std::vector<std::string>& adlar) {
    std::string s;
    for (const std::string& ad : adlar) s += (s.empty() ? "" : ", ") + (ad.empty() ? std::string("(none)") : ad);
    return "[" + s + "]";
}

// --- Fixture --------------------------------------------------------------------------------

int say(const QString& metin, const QString& aranan) { return static_cast<int>(metin.count(aranan)); }

class SiteEngelleyiciTls : public ::testing::Test {
protected:
    void SetUp() override {
        if (!vesk::test::iceride_mi()) return;
        // Never the machine's own firewall.
        ASSERT_NE(vesk::test::ag_alani(), vesk::test::dis_ag_alani()) << "not in a network namespace of its own";
        ASSERT_NO_FATAL_FAILURE(vesk::test::loopback_ac());
        // A server writing to a connection the client has reset must not end
        // the test.
        std::signal(SIGPIPE, SIG_IGN);
    }

    // Starts the blocker on the blocked site and waits until its rules are
    // in place: from then on every packet of the filter waits for it.
    static void baslat(SiteEngelleyici& e) {
        e.baslat(SITELER);
        const bool v6 = vesk::test::ipv6_var_mi();
        const QString kanca = QStringLiteral("-A OUTPUT -j ") + QLatin1StringView(vesk::test::ZINCIR);
        const bool kuruldu = vesk::test::kosulu_bekle(
            [&] {
                if (!e.hata().isEmpty()) return true;
                return say(vesk::test::arac_ciktisi(vesk::test::IPTABLES_SAVE), kanca) == 1 &&
                       (!v6 || say(vesk::test::arac_ciktisi(vesk::test::IP6TABLES_SAVE), kanca) == 1);
            },
            10s);
        ASSERT_TRUE(e.hata().isEmpty()) << e.hata().toStdString();
        ASSERT_TRUE(kuruldu) << "the rules did not appear:\n" << vesk::test::kurallar().toStdString();
        ASSERT_TRUE(e.calisiyor_mu());
    }

    // The blocker on the system's channel, with this clock.
    static std::unique_ptr<SiteEngelleyici> saatli_engelleyici(const vesk::Saat& saat) {
        return std::make_unique<SiteEngelleyici>(
            [](const QString& filtre) { return vesk::platform::paket_kanali_ac(filtre); },
            [] { return vesk::platform::akis_kaynagi_ac(); }, vesk::platform::surec_hizmeti(), saat);
    }

    // An allowed name still goes through: a whole handshake by a real
    // client, which the server reads under that name.
    static void izinli_gecer(TlsSunucu& sunucu, const char* ip = YEREL) {
        Fd f = baglan(ip);
        const int once = sunucu.kac_kez(IZINLI);
        EXPECT_TRUE(gercek_istemci(f, IZINLI)) << "the allowed name was cut";
        EXPECT_EQ(sunucu.kac_kez(IZINLI), once + 1) << listele(sunucu.adlar());
        f = Fd();
    }
};

// --- Urgent data ----------------------------------------------------------------------------

// An urgent byte (MSG_OOB) is taken out of the stream by the receiving
// stack: the server's TLS library never reads it, while a blocker that
// reads the stream as it passes sees it in place.
TEST_F(SiteEngelleyiciTls, AnUrgentByteBeforeOrInsideTheHelloDoesNotHideTheName) {
    AG_ALANINDA();
    OpensslSunucu sunucu(dinleyici(YEREL));
    const Bayt engelli = merhaba(ENGELLI);
    struct Bicim {
        const char* ad;
        std::function<bool(const Fd&, const Bayt&)> gonder;
    };
    const std::vector<Bicim> bicimler = {
        {"the urgent byte 22 before the hello",
         [](const Fd& f, const Bayt& m) { return yaz(f, {22}, MSG_OOB) && yaz(f, m); }},
        {"an urgent byte three bytes into the name",
         [](const Fd& f, const Bayt& m) {
             const std::size_t k = ad_yeri(m, ENGELLI) + 3;
             return yaz(f, parca(m, 0, k)) && onaylandi(f) && yaz(f, {'x'}, MSG_OOB) && onaylandi(f) &&
                    yaz(f, parca(m, k, m.size()));
         }},
    };
    // Without the blocker the server reads the name: the shape is a hello it
    // takes.
    for (const Bicim& b : bicimler) {
        SCOPED_TRACE(std::string("without the blocker: ") + b.ad);
        Fd f = baglan(YEREL);
        ASSERT_TRUE(b.gonder(f, engelli)) << std::strerror(errno);
        denemeyi_bitir(f, sunucu, ENGELLI);
        ASSERT_EQ(sunucu.adlar(), std::vector<std::string>{ENGELLI});
        sunucu.unut();
    }

    SiteEngelleyici e;
    ASSERT_NO_FATAL_FAILURE(baslat(e));
    for (const Bicim& b : bicimler) {
        SCOPED_TRACE(b.ad);
        Fd f = baglan(YEREL);
        b.gonder(f, engelli);
        denemeyi_bitir(f, sunucu, ENGELLI);
        EXPECT_FALSE(sunucu.gordu_mu(ENGELLI)) << "the server read the blocked name: " << listele(sunucu.adlar());
        sunucu.unut();
    }
    izinli_gecer(sunucu);
    e.durdur();
}

}  // namespace
