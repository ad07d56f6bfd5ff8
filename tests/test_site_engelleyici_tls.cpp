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

using vesk::test::Fd;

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

std::uint16_t yerel_port(const Fd& f) {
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

// Waits until the peer's stack has acknowledged every byte written so far,
// so that all of them have had the blocker's verdict; false when the
// connection ended first (a reset is a verdict too), or after GENIS. Any
// program can ask both.
bool onaylandi(const Fd& f) {
    bool onay = false;
    vesk::test::kosulu_bekle(
        [&] {
            tcp_info bilgi{};
            socklen_t boy = sizeof bilgi;
            if (::getsockopt(f.fd, IPPROTO_TCP, TCP_INFO, &bilgi, &boy) != 0 || bilgi.tcpi_state == TCP_CLOSE) return true;
            int kalan = 0;
            onay = ::ioctl(f.fd, SIOCOUTQ, &kalan) == 0 && kalan == 0;
            return onay;
        },
        GENIS, 1ms);
    return onay;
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
Bayt kayit_oku(const Fd& f) {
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
    // Ends the server's side of every connection it holds. What has already
    // arrived is still read: the stack hands out the bytes it holds before
    // the end.
    void baglantilari_bitir() {
        std::lock_guard k(m_);
        // A connection the accepting thread has not taken yet is taken here,
        // so that none is left to be taken after the end.
        for (;;) {
            const int fd = ::accept4(dinleyici_.fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) break;
            _isleyici_baslat(fd);
        }
        for (const int fd : acik_) ::shutdown(fd, SHUT_RDWR);
    }

protected:
    TlsSunucu() = default;

    void baslat(Fd dinleyici) {
        dinleyici_ = std::move(dinleyici);
        // Two threads take connections (see baglantilari_bitir): an accept
        // that finds none returns at once instead of waiting.
        ::fcntl(dinleyici_.fd, F_SETFL, ::fcntl(dinleyici_.fd, F_GETFL) | O_NONBLOCK);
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
            std::lock_guard k(m_);
            const int fd = ::accept4(dinleyici_.fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) _isleyici_baslat(fd);
        }
    }

    // Under m_: a thread of its own for the connection fd.
    void _isleyici_baslat(int fd) {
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

    Fd dinleyici_;
    Fd uyandirma_;
    std::thread kabulcu_;
    std::vector<std::thread> isleyiciler_;  // added to under m_, until the accepting thread is joined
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
// connection has ended (the blocker's reset, which the server never
// learns of), whichever comes first. Then the client leaves with a reset,
// the server ends its side of every connection after reading what has
// arrived, and the wait is for it to be done: what it has read by then is
// all it ever reads of the attempt. No sleep decides anything.
void denemeyi_bitir(Fd& istemci, TlsSunucu& sunucu, const std::string& ad) {
    vesk::test::kosulu_bekle([&] { return sunucu.gordu_mu(ad) || bitti_mi(istemci); }, GENIS, 5ms);
    sifirla_ve_kapat(istemci);
    sunucu.baglantilari_bitir();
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

// --- A decoy the server never takes ------------------------------------------------------

// Three network namespaces in a row: this one (the client's, where the
// blocker runs), a router's and the server's, joined by veth pairs:
//
//     client 192.0.2.1 -- 192.0.2.2 router 198.51.100.1 -- 198.51.100.2 server
//
// The addresses (documentation ranges) exist only inside these namespaces.
constexpr char ISTEMCI_ADRESI[] = "192.0.2.1";
constexpr char SUNUCU_ADRESI[] = "198.51.100.2";
const QString IP = QStringLiteral("/sbin/ip");

class YonlendiriciliAg {
public:
    // Builds it; the calling thread is back in this namespace afterwards.
    void kur() {
        asil_ = alan();
        ASSERT_EQ(::unshare(CLONE_NEWNET), 0) << std::strerror(errno);
        yonlendirici_ = alan();
        ASSERT_EQ(::setns(asil_.fd, CLONE_NEWNET), 0) << std::strerror(errno);
        ASSERT_EQ(::unshare(CLONE_NEWNET), 0) << std::strerror(errno);
        sunucu_ = alan();
        ASSERT_EQ(::setns(asil_.fd, CLONE_NEWNET), 0) << std::strerror(errno);

        const QString yon = yol(yonlendirici_);
        ip({"link", "add", "istemci0", "type", "veth", "peer", "name", "yonl0", "netns", yon});
        ip({"link", "add", "yonl1", "type", "veth", "peer", "name", "sunucu0", "netns", yol(sunucu_)});
        ip({"link", "set", "yonl1", "netns", yon});
        ip({"addr", "add", "192.0.2.1/24", "dev", "istemci0"});
        ip({"link", "set", "istemci0", "up"});
        ip({"route", "add", "198.51.100.0/24", "via", "192.0.2.2"});
        alaninda(yonlendirici_, [] {
            ip({"addr", "add", "192.0.2.2/24", "dev", "yonl0"});
            ip({"link", "set", "yonl0", "up"});
            ip({"addr", "add", "198.51.100.1/24", "dev", "yonl1"});
            ip({"link", "set", "yonl1", "up"});
            Fd ayar(::open("/proc/sys/net/ipv4/ip_forward", O_WRONLY | O_CLOEXEC));
            ASSERT_GE(ayar.fd, 0) << std::strerror(errno);
            ASSERT_EQ(::write(ayar.fd, "1\n", 2), 2) << std::strerror(errno);
        });
        alaninda(sunucu_, [] {
            ASSERT_NO_FATAL_FAILURE(vesk::test::loopback_ac());
            ip({"addr", "add", "198.51.100.2/24", "dev", "sunucu0"});
            ip({"link", "set", "sunucu0", "up"});
            ip({"route", "add", "default", "via", "198.51.100.1"});
        });
    }

    // Runs f with the calling thread in the server's namespace: the sockets
    // it makes live there.
    template <class F>
    void sunucu_alaninda(F f) {
        alaninda(sunucu_, f);
    }

private:
    static Fd alan() {
        Fd f(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC));
        EXPECT_GE(f.fd, 0) << std::strerror(errno);
        return f;
    }
    // A path through which the ip tool opens a namespace this process holds.
    static QString yol(const Fd& f) { return QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(f.fd); }
    // The tool runs in the namespace of the calling thread.
    static void ip(const QStringList& argumanlar) {
        const auto s = vesk::platform::surec_hizmeti().arac_calistir(QStringList{QStringLiteral("ip")} + argumanlar, 10, IP);
        ASSERT_EQ(s.cikis_kodu, 0) << argumanlar.join(' ').toStdString() << ": " << s.hata.toStdString();
    }
    template <class F>
    void alaninda(const Fd& alan, F f) {
        ASSERT_EQ(::setns(alan.fd, CLONE_NEWNET), 0) << std::strerror(errno);
        f();
        ASSERT_EQ(::setns(asil_.fd, CLONE_NEWNET), 0) << std::strerror(errno);
    }

    Fd asil_;
    Fd yonlendirici_;
    Fd sunucu_;
};

// Where the connection's next byte goes out and the next byte from the
// server is expected. Read as root, through the kernel's repair mode for
// moving connections, which leaves the connection as it was.
std::pair<std::uint32_t, std::uint32_t> sira_numaralari(const Fd& f) {
    std::uint32_t seq = 0;
    std::uint32_t ack = 0;
    socklen_t boy = sizeof seq;
    int deger = TCP_REPAIR_ON;
    EXPECT_EQ(::setsockopt(f.fd, IPPROTO_TCP, TCP_REPAIR, &deger, sizeof deger), 0) << std::strerror(errno);
    deger = TCP_SEND_QUEUE;
    EXPECT_EQ(::setsockopt(f.fd, IPPROTO_TCP, TCP_REPAIR_QUEUE, &deger, sizeof deger), 0) << std::strerror(errno);
    EXPECT_EQ(::getsockopt(f.fd, IPPROTO_TCP, TCP_QUEUE_SEQ, &seq, &boy), 0) << std::strerror(errno);
    deger = TCP_RECV_QUEUE;
    EXPECT_EQ(::setsockopt(f.fd, IPPROTO_TCP, TCP_REPAIR_QUEUE, &deger, sizeof deger), 0) << std::strerror(errno);
    EXPECT_EQ(::getsockopt(f.fd, IPPROTO_TCP, TCP_QUEUE_SEQ, &ack, &boy), 0) << std::strerror(errno);
    deger = TCP_REPAIR_OFF_NO_WP;
    EXPECT_EQ(::setsockopt(f.fd, IPPROTO_TCP, TCP_REPAIR, &deger, sizeof deger), 0) << std::strerror(errno);
    return {seq, ack};
}

// The decoy: a segment of the client's connection at the sequence number of
// its next byte, carrying yuk, that dies before it reaches the server's TLS
// library: its TTL runs out at the router, or the server's stack drops it
// for its checksum.
struct Yem {
    const char* ad;
    std::uint8_t ttl = 64;
    bool bozuk_saglama = false;
};

void yem_gonder(const Fd& istemci, const Yem& yem, const Bayt& yuk) {
    namespace t = vesk::test;
    const auto [seq, ack] = sira_numaralari(istemci);
    Bayt p = {0x45, 0};
    t::ekle16(p, static_cast<std::uint32_t>(40 + yuk.size()));
    t::ekle16(p, 0x2727);
    t::ekle16(p, 0x4000);
    p.push_back(yem.ttl);
    p.push_back(se::PROTOKOL_TCP);
    t::ekle16(p, 0);
    const sockaddr_in kaynak = adres(ISTEMCI_ADRESI, 0);
    const sockaddr_in hedef = adres(SUNUCU_ADRESI, 0);
    const auto* k = reinterpret_cast<const std::uint8_t*>(&kaynak.sin_addr);
    const auto* h = reinterpret_cast<const std::uint8_t*>(&hedef.sin_addr);
    p.insert(p.end(), k, k + 4);
    p.insert(p.end(), h, h + 4);
    t::ekle16(p, yerel_port(istemci));
    t::ekle16(p, 443);
    t::ekle32(p, seq);
    t::ekle32(p, ack);
    p.push_back(0x50);
    p.push_back(static_cast<std::uint8_t>(se::TCP_PSH | se::TCP_ACK));
    t::ekle16(p, 0xFFFF);
    t::ekle16(p, 0);
    t::ekle16(p, 0);
    t::ekle(p, yuk);
    ASSERT_TRUE(se::saglama_toplamlarini_hesapla(p));
    if (yem.bozuk_saglama) p[20 + 16] ^= 0x5A;
    Fd ham(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_RAW));
    ASSERT_GE(ham.fd, 0) << std::strerror(errno);
    ASSERT_EQ(::sendto(ham.fd, p.data(), p.size(), 0, reinterpret_cast<const sockaddr*>(&hedef), sizeof hedef),
              static_cast<ssize_t>(p.size()))
        << std::strerror(errno);
}

// The harness, root in its namespace, sends the decoy (an evasion tool
// would need the same rights); the client's real hello goes out after it
// from an ordinary socket, on the same sequence numbers.
TEST_F(SiteEngelleyiciTls, ADecoyHelloTheServerNeverTakesDoesNotDecideTheConnection) {
    AG_ALANINDA();
    if (!QFileInfo(IP).isExecutable()) ICERIDE_ATLA(IP.toStdString() + " is missing (package iproute2)");
    YonlendiriciliAg ag;
    ASSERT_NO_FATAL_FAILURE(ag.kur());
    Fd dinleyen;
    ag.sunucu_alaninda([&] { dinleyen = dinleyici(SUNUCU_ADRESI); });
    OpensslSunucu sunucu(std::move(dinleyen));

    const Yem yemler[] = {
        {"a decoy whose TTL ends at the router", 1, false},
        {"a decoy with a wrong TCP checksum", 64, true},
    };
    const Bayt izinli = merhaba(IZINLI);
    const Bayt engelli = merhaba(ENGELLI);
    // Without the blocker the server reads the real hello and never the
    // decoy.
    for (const Yem& y : yemler) {
        SCOPED_TRACE(std::string("without the blocker: ") + y.ad);
        Fd f = baglan(SUNUCU_ADRESI);
        ASSERT_NO_FATAL_FAILURE(yem_gonder(f, y, izinli));
        ASSERT_TRUE(yaz(f, engelli));
        denemeyi_bitir(f, sunucu, ENGELLI);
        ASSERT_EQ(sunucu.adlar(), std::vector<std::string>{ENGELLI});
        sunucu.unut();
    }

    SiteEngelleyici e;
    ASSERT_NO_FATAL_FAILURE(baslat(e));
    for (const Yem& y : yemler) {
        SCOPED_TRACE(y.ad);
        Fd f = baglan(SUNUCU_ADRESI);
        ASSERT_NO_FATAL_FAILURE(yem_gonder(f, y, izinli));
        yaz(f, engelli);
        denemeyi_bitir(f, sunucu, ENGELLI);
        EXPECT_FALSE(sunucu.gordu_mu(ENGELLI)) << "the server read the blocked name: " << listele(sunucu.adlar());
        sunucu.unut();
    }
    izinli_gecer(sunucu, SUNUCU_ADRESI);
    e.durdur();
}

// --- A second hello ---------------------------------------------------------------------------

// The random of a ServerHello that is a HelloRetryRequest (RFC 8446).
constexpr std::uint8_t HRR_RASTGELE[32] = {0xcf, 0x21, 0xad, 0x74, 0xe5, 0x9a, 0x61, 0x11, 0xbe, 0x1d, 0x8c,
                                           0x02, 0x1e, 0x65, 0xb8, 0x91, 0xc2, 0xa2, 0x11, 0x16, 0x7a, 0xbb,
                                           0x8c, 0x5e, 0x07, 0x9e, 0x09, 0xe2, 0xc8, 0xa8, 0x33, 0x9c};

bool hrr_mi(const Bayt& kayit) {
    return kayit.size() >= 11 + 32 && kayit[0] == 22 && kayit[5] == 2 &&
           std::equal(std::begin(HRR_RASTGELE), std::end(HRR_RASTGELE), kayit.begin() + 11);
}

// A client whose first hello names an allowed site, with a key share the
// server does not take, gets a HelloRetryRequest; the second hello it then
// sends may name another site, and the server reads that one.
TEST_F(SiteEngelleyiciTls, ASecondHelloAfterAHelloRetryRequestIsJudgedToo) {
    AG_ALANINDA();
    // The server takes P-256 only: a key share for X25519 alone gets a
    // HelloRetryRequest for P-256.
    OpensslSunucu sunucu(dinleyici(YEREL), "P-256");
    TlsMerhaba ilk;
    ilk.sni = IZINLI;
    ilk.anahtar_paylari = {vesk::test::GRUP_X25519};
    // The first hello, the server's HelloRetryRequest, then the second hello
    // with a key share for P-256, naming ad. False when something failed.
    const auto gonder = [&](const Fd& f, const std::string& ad) {
        if (!yaz(f, tls_istemci_merhabasi(ilk))) return false;
        const Bayt cevap = kayit_oku(f);
        if (!hrr_mi(cevap)) return false;
        TlsMerhaba ikinci;
        ikinci.sni = ad;
        ikinci.anahtar_paylari = {vesk::test::GRUP_P256};
        return yaz(f, tls_istemci_merhabasi(ikinci));
    };
    {
        SCOPED_TRACE("without the blocker");
        Fd f = baglan(YEREL);
        ASSERT_TRUE(gonder(f, ENGELLI)) << "no HelloRetryRequest came";
        denemeyi_bitir(f, sunucu, ENGELLI);
        ASSERT_EQ(sunucu.adlar(), (std::vector<std::string>{IZINLI, ENGELLI}));
        sunucu.unut();
    }

    SiteEngelleyici e;
    ASSERT_NO_FATAL_FAILURE(baslat(e));
    {
        SCOPED_TRACE("the blocked name in the second hello");
        Fd f = baglan(YEREL);
        gonder(f, ENGELLI);
        denemeyi_bitir(f, sunucu, ENGELLI);
        EXPECT_FALSE(sunucu.gordu_mu(ENGELLI)) << "the server read the blocked name: " << listele(sunucu.adlar());
        sunucu.unut();
    }
    {
        SCOPED_TRACE("the allowed name in both hellos");
        Fd f = baglan(YEREL);
        EXPECT_TRUE(gonder(f, IZINLI)) << "no HelloRetryRequest came";
        EXPECT_TRUE(vesk::test::kosulu_bekle([&] { return sunucu.kac_kez(IZINLI) == 2; }, GENIS))
            << listele(sunucu.adlar());
        EXPECT_FALSE(bitti_mi(f)) << "the allowed connection was cut";
        denemeyi_bitir(f, sunucu, IZINLI);
        sunucu.unut();
    }
    {
        SCOPED_TRACE("a real client through a HelloRetryRequest");
        Fd f = baglan(YEREL);
        EXPECT_TRUE(gercek_istemci(f, IZINLI, "X25519:P-256")) << "the allowed name was cut";
        EXPECT_EQ(sunucu.adlar(), (std::vector<std::string>{IZINLI, IZINLI}));
    }
    e.durdur();
}

// --- A record before the hello -------------------------------------------------------------

// TLS 1.3 clients send a ChangeCipherSpec record for the sake of middle
// boxes; GnuTLS's server skips one that comes before the ClientHello, so a
// client may put one in front of its hello, in the same segment.
TEST_F(SiteEngelleyiciTls, AChangeCipherSpecRecordBeforeTheHelloDoesNotHideIt) {
    AG_ALANINDA();
    GnutlsSunucu sunucu(dinleyici(YEREL));
    Bayt gonderilen = {20, 3, 3, 0, 1, 1};
    vesk::test::ekle(gonderilen, merhaba(ENGELLI));
    {
        SCOPED_TRACE("without the blocker");
        Fd f = baglan(YEREL);
        ASSERT_TRUE(yaz(f, gonderilen));
        denemeyi_bitir(f, sunucu, ENGELLI);
        ASSERT_EQ(sunucu.adlar(), std::vector<std::string>{ENGELLI});
        sunucu.unut();
    }

    SiteEngelleyici e;
    ASSERT_NO_FATAL_FAILURE(baslat(e));
    Fd f = baglan(YEREL);
    yaz(f, gonderilen);
    denemeyi_bitir(f, sunucu, ENGELLI);
    EXPECT_FALSE(sunucu.gordu_mu(ENGELLI)) << "the server read the blocked name: " << listele(sunucu.adlar());
    izinli_gecer(sunucu);
    e.durdur();
}

// --- The same four values -------------------------------------------------------------------

// Linux numbers a new connection's bytes from a hash of its four values
// plus a clock that runs at one step per 64 ns. A second connection on the
// four values of a first one that was reset a moment ago therefore starts
// its bytes a little way past where the first one's started: inside what the
// first one sent, when that was a long hello and the second follows within a
// few milliseconds.
TEST_F(SiteEngelleyiciTls, ANewConnectionOnTheFourValuesOfAResetOneIsJudgedAfresh) {
    AG_ALANINDA();
    OpensslSunucu sunucu(dinleyici(YEREL));
    TlsMerhaba uzun;
    uzun.sni = IZINLI;
    uzun.boy = 120040;
    const Bayt ilk = vesk::test::kayitlara_bol(tls_istemci_merhabasi(uzun), {});
    SiteEngelleyici e;
    ASSERT_NO_FATAL_FAILURE(baslat(e));

    // The first connection sends the long allowed hello, waits until it has
    // all passed and ends with a reset; the second comes at once from the
    // same port.
    const auto ikinci_baglanti = [&] {
        Fd f = baglan(YEREL);
        const int boy = 1 << 20;
        ::setsockopt(f.fd, SOL_SOCKET, SO_SNDBUF, &boy, sizeof boy);
        const std::uint16_t port = yerel_port(f);
        EXPECT_TRUE(yaz(f, ilk)) << std::strerror(errno);
        EXPECT_TRUE(onaylandi(f));
        sifirla_ve_kapat(f);
        return baglan(YEREL, port);
    };
    {
        SCOPED_TRACE("a blocked name on the second connection");
        // A few tries: a moment's delay between the two may put the second
        // past the first's bytes, which shows nothing either way.
        for (int i = 0; i < 10 && !sunucu.gordu_mu(ENGELLI); ++i) {
            Fd f = ikinci_baglanti();
            yaz(f, merhaba(ENGELLI));
            denemeyi_bitir(f, sunucu, ENGELLI);
        }
        EXPECT_FALSE(sunucu.gordu_mu(ENGELLI)) << "the server read the blocked name: " << listele(sunucu.adlar());
        sunucu.unut();
    }
    {
        SCOPED_TRACE("an allowed name on the second connection");
        Fd f = ikinci_baglanti();
        EXPECT_TRUE(gercek_istemci(f, IZINLI)) << "the allowed name was cut";
    }
    e.durdur();
}

// --- Bounds of the records ------------------------------------------------------------------

// Where a flood goes: a listener on another loopback address that takes
// each connection, reads its byte and closes it.
constexpr char SEL[] = "127.0.0.2";

class Yutan {
public:
    Yutan() : dinleyen_(dinleyici(SEL)), is_([this] { calis(); }) {}
    ~Yutan() {
        bitti_.store(true);
        is_.join();
    }

private:
    void calis() {
        while (!bitti_.load()) {
            pollfd p{dinleyen_.fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const Fd c(::accept4(dinleyen_.fd, nullptr, nullptr, SOCK_CLOEXEC));
            pollfd v{c.fd, POLLIN, 0};
            std::uint8_t b = 0;
            if (c.fd >= 0 && ::poll(&v, 1, 1000) > 0 && ::recv(c.fd, &b, 1, 0) < 0) continue;
        }
    }

    Fd dinleyen_;
    std::atomic<bool> bitti_{false};
    std::thread is_;
};

// A hello that waits for its end while a flood of new connections, each
// sending the first byte of a hello, passes the most records the blocker
// keeps.
TEST_F(SiteEngelleyiciTls, AFloodOfNewConnectionsDoesNotPushOutAWaitingHello) {
    AG_ALANINDA();
    OpensslSunucu sunucu(dinleyici(YEREL));
    Yutan yutan;
    SiteEngelleyici e;
    ASSERT_NO_FATAL_FAILURE(baslat(e));

    const Bayt engelli = merhaba(ENGELLI);
    ASSERT_GT(ad_yeri(engelli, ENGELLI), 100u);
    Fd f = baglan(YEREL);
    ASSERT_TRUE(yaz(f, parca(engelli, 0, 100)));
    ASSERT_TRUE(onaylandi(f));
    // More new connections than the blocker keeps records. A batch at a
    // time, each one's byte acknowledged, so that every byte has had its
    // verdict and the queue never fills (a full queue lets packets pass
    // unseen).
    constexpr int SELDEKI = 4200;
    constexpr int PARTI = 100;
    // Each from a port of its own: the system would hand a port freed by a
    // reset out again, and a new connection on old four values makes no
    // new record.
    constexpr std::uint16_t ILK_PORT = 20000;
    for (int i = 0; i < SELDEKI; i += PARTI) {
        std::vector<Fd> parti;
        for (int j = 0; j < PARTI; ++j) {
            parti.push_back(baglan(SEL, static_cast<std::uint16_t>(ILK_PORT + i + j)));
            ASSERT_TRUE(yaz(parti.back(), {22})) << std::strerror(errno);
        }
        for (Fd& p : parti) {
            // Acknowledged or cut: either way its byte has had its verdict.
            onaylandi(p);
            sifirla_ve_kapat(p);
        }
    }
    yaz(f, parca(engelli, 100, engelli.size()));
    denemeyi_bitir(f, sunucu, ENGELLI);
    EXPECT_FALSE(sunucu.gordu_mu(ENGELLI)) << "the server read the blocked name: " << listele(sunucu.adlar());
    izinli_gecer(sunucu);
    e.durdur();
}

// A hello that stops half-way for longer than the blocker keeps a record
// without a packet. The blocker's clock is the test's: an hour passes on it
// at once, and the server waits as patiently as a real one would.
TEST_F(SiteEngelleyiciTls, AHelloThatPausesLongerThanARecordLivesIsStillJudged) {
    AG_ALANINDA();
    OpensslSunucu sunucu(dinleyici(YEREL));
    vesk::test::SahteSaat saat;
    const auto e = saatli_engelleyici(saat);
    ASSERT_NO_FATAL_FAILURE(baslat(*e));

    const Bayt engelli = merhaba(ENGELLI);
    ASSERT_GT(ad_yeri(engelli, ENGELLI), 100u);
    Fd f = baglan(YEREL);
    ASSERT_TRUE(yaz(f, parca(engelli, 0, 100)));
    ASSERT_TRUE(onaylandi(f));
    saat.ilerle(3600);
    // Another connection's packet wakes the blocker: an allowed one, which
    // goes through.
    izinli_gecer(sunucu);
    yaz(f, parca(engelli, 100, engelli.size()));
    denemeyi_bitir(f, sunucu, ENGELLI);
    EXPECT_FALSE(sunucu.gordu_mu(ENGELLI)) << "the server read the blocked name: " << listele(sunucu.adlar());
    e->durdur();
}

}  // namespace
