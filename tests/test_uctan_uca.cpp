// End to end: the built program, run as a user runs it, blocks real programs
// and real sites on Linux.
//
// Each test runs as root in a child with its own network namespace, its own
// process ids, /proc and /tmp (destek/ag_alani.h): a virtual X server
// (Xvfb, reached with an X authority file), a session bus of its own with the
// accessibility bus behind it, a settings portal that answers the light or
// dark question, an HTTPS listener on port 443 (IPv4 and IPv6 loopback) and a
// DNS listener on port 53. The program (bin/varnoquill, with an empty data
// folder of its own) is driven only through what it shows to assistive
// technology over AT-SPI: controls are found by role and accessible name,
// pressed, toggled and filled in. Real clients knock on the sites: curl,
// a copy of curl named like a browser, and dig.
//
// Without root, namespaces, Xvfb, the accessibility bus, curl or dig, or in
// a build without the AT-SPI library, the tests report themselves skipped,
// with the reason; they never pass without having run.
#include "destek/ag_alani.h"
#include "destek/test_destek.h"
#include "destek/test_sertifikalari.h"
#include "vesk/arayuz/acil_cikis.h"
#include "vesk/arayuz/ana_pencere.h"
#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"
#include "vesk/yol.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRect>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#ifdef VESK_ATSPI
#include <atspi/atspi.h>
#include <xcb/xcb.h>
#endif

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using vesk::ceviri::D;
using vesk::test::Ayrilik;
using Saat = std::chrono::steady_clock;
using ms = std::chrono::milliseconds;

// What a whole test may take in its child: a session of the first test runs
// a little over a minute, so that its end opens the summary window.
constexpr auto TEST_SINIRI = 200s;
// How long to wait for something the program should do at once (a window,
// a page, a press taking effect). A pass never waits it out, so it is
// generous: a machine busy with other tests must not fail one.
constexpr auto GENIS = 30s;
// The program blocker looks every half second; the issue asks for a kill
// within a second. Two seconds leave room for a machine under load.
constexpr auto OLDURME_SINIRI = 2s;
// The watcher notices the end at once and waits one second before it starts
// the program again.
constexpr auto DONUS_SINIRI = 2s;

const QString ENGELLI = QStringLiteral("engelli.test");
const QString IZINLI = QStringLiteral("izinli.test");
constexpr std::uint16_t DNS_HTTPS = 65;
constexpr std::uint16_t DNS_A = 1;

#ifdef VESK_ATSPI

// Runs until kosul holds or sinir has passed; meanwhile the toolkit's and the
// accessibility library's events are handled.
bool bekle(const std::function<bool()>& kosul, std::chrono::milliseconds sinir) {
    const auto son = Saat::now() + sinir;
    for (;;) {
        if (kosul()) return true;
        if (Saat::now() >= son) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(20ms);
    }
}

std::string s(const QString& metin) { return metin.toStdString(); }

QString arac(const char* ad) {
    for (const char* klasor : {"/usr/bin", "/usr/sbin", "/bin", "/usr/libexec", "/usr/lib/at-spi2-core"}) {
        const QString yol = QString::fromLatin1(klasor) + u'/' + QLatin1String(ad);
        if (QFileInfo(yol).isExecutable()) return yol;
    }
    return {};
}

// --- Processes of the namespace -------------------------------------------------------

struct Surec {
    pid_t pid = 0;
    QStringList argumanlar;
};

// Every process of the namespace, with its command line; zombies, which have
// none, are left out.
std::vector<Surec> surecler() {
    std::vector<Surec> liste;
    for (const QString& ad : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool sayi = false;
        const int pid = ad.toInt(&sayi);
        if (!sayi) continue;
        const QByteArray satir = vesk::test::dosya_oku(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (satir.isEmpty()) continue;
        Surec s{pid, {}};
        for (const QByteArray& a : satir.split('\0')) {
            if (!a.isEmpty()) s.argumanlar << QString::fromLocal8Bit(a);
        }
        liste.push_back(std::move(s));
    }
    return liste;
}

std::optional<pid_t> surec_bul(const std::function<bool(const QStringList&)>& uyan) {
    for (const Surec& s : surecler()) {
        if (uyan(s.argumanlar)) return s.pid;
    }
    return std::nullopt;
}

// Running: neither gone nor a zombie.
bool calisiyor_mu(pid_t pid) {
    const QByteArray stat = vesk::test::dosya_oku(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype kapanis = stat.lastIndexOf(')');
    return kapanis > 0 && kapanis + 2 < stat.size() && stat.at(kapanis + 2) != 'Z';
}

QString program_yolu() { return vesk::yol::program_klasoru() + QStringLiteral("/varnoquill"); }

// The program in some role: its own executable and, after it, the switch.
bool program_mi(const QStringList& a, const QString& anahtar, pid_t deger) {
    if (a.isEmpty() || QFileInfo(a.at(0)).canonicalFilePath() != QFileInfo(program_yolu()).canonicalFilePath()) {
        return false;
    }
    const qsizetype yer = a.indexOf(anahtar);
    return yer > 0 && yer + 1 < a.size() && a.at(yer + 1) == QString::number(deger);
}

// --- Servers of the namespace ---------------------------------------------------------

// HTTPS on port 443 of both loopback addresses, with the tests' certificate:
// it answers every request with "200 OK". Connections are handled side by
// side on a thread of its own, so one that a reset left half open never
// holds up the next.
class HttpsSunucusu : public QObject {
public:
    bool baslat(QString& hata) {
        moveToThread(&iplik_);
        iplik_.start();
        bool tamam = false;
        QMetaObject::invokeMethod(
            this, [&] { tamam = _dinle(hata); }, Qt::BlockingQueuedConnection);
        return tamam;
    }
    ~HttpsSunucusu() override {
        if (!iplik_.isRunning()) return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                for (QSslServer* s : sunucular_) delete s;
                sunucular_.clear();
            },
            Qt::BlockingQueuedConnection);
        iplik_.quit();
        iplik_.wait();
    }
    // Requests answered so far.
    int yanitlanan() const { return yanitlanan_.load(); }

private:
    bool _dinle(QString& hata) {
        QSslConfiguration ayar = QSslConfiguration::defaultConfiguration();
        ayar.setLocalCertificate(QSslCertificate(QByteArray(vesk::test::TEST_SUNUCU_SERTIFIKASI)));
        ayar.setPrivateKey(QSslKey(QByteArray(vesk::test::TEST_SUNUCU_ANAHTARI), QSsl::Ec));
        ayar.setPeerVerifyMode(QSslSocket::VerifyNone);
        for (const QHostAddress& adres : {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)}) {
            auto* sunucu = new QSslServer;
            sunucu->setSslConfiguration(ayar);
            sunucu->setHandshakeTimeout(60000);
            QObject::connect(sunucu, &QTcpServer::pendingConnectionAvailable, sunucu, [this, sunucu] {
                while (QTcpSocket* baglanti = sunucu->nextPendingConnection()) _hizmet_et(baglanti);
            });
            if (!sunucu->listen(adres, 443)) {
                hata = adres.toString() + QStringLiteral(": ") + sunucu->errorString();
                delete sunucu;
                continue;
            }
            sunucular_.push_back(sunucu);
        }
        return !sunucular_.empty();
    }
    void _hizmet_et(QTcpSocket* baglanti) {
        QObject::connect(baglanti, &QTcpSocket::disconnected, baglanti, &QObject::deleteLater);
        auto istek = std::make_shared<QByteArray>();
        QObject::connect(baglanti, &QTcpSocket::readyRead, baglanti, [this, baglanti, istek] {
            istek->append(baglanti->readAll());
            if (!istek->contains("\r\n\r\n")) return;
            baglanti->write("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\nok\n");
            baglanti->disconnectFromHost();
            ++yanitlanan_;
        });
    }

    QThread iplik_;
    std::vector<QSslServer*> sunucular_;
    std::atomic<int> yanitlanan_{0};
};

struct DnsSorusu {
    QString ad;
    std::uint16_t tip = 0;
};

// DNS on port 53 of both loopback addresses: records every question and
// answers it with an empty, successful answer.
class DnsSunucusu {
public:
    bool baslat(bool v6, QString& hata) {
        if (::pipe2(durdur_, O_CLOEXEC) != 0) return false;
        for (const bool aile : v6 ? std::vector<bool>{false, true} : std::vector<bool>{false}) {
            const int f = ::socket(aile ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_storage ss{};
            socklen_t boy = 0;
            if (aile) {
                auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
                a->sin6_family = AF_INET6;
                a->sin6_addr = in6addr_loopback;
                a->sin6_port = htons(53);
                boy = sizeof *a;
                const int bir = 1;
                ::setsockopt(f, IPPROTO_IPV6, IPV6_V6ONLY, &bir, sizeof bir);
            } else {
                auto* a = reinterpret_cast<sockaddr_in*>(&ss);
                a->sin_family = AF_INET;
                a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                a->sin_port = htons(53);
                boy = sizeof *a;
            }
            if (f < 0 || ::bind(f, reinterpret_cast<const sockaddr*>(&ss), boy) != 0) {
                hata = QStringLiteral("DNS listener: ") + QString::fromLocal8Bit(std::strerror(errno));
                if (f >= 0) ::close(f);
                return false;
            }
            soketler_.push_back(f);
        }
        is_ = std::thread([this] { _calis(); });
        return true;
    }
    ~DnsSunucusu() {
        if (is_.joinable()) {
            const char b = 0;
            if (::write(durdur_[1], &b, 1) < 0) {
            }
            is_.join();
        }
        for (const int f : soketler_) ::close(f);
        for (const int f : durdur_) {
            if (f >= 0) ::close(f);
        }
    }
    std::vector<DnsSorusu> sorular() const {
        std::lock_guard k(kilit_);
        return sorular_;
    }

private:
    void _calis() {
        std::vector<pollfd> p;
        for (const int f : soketler_) p.push_back({f, POLLIN, 0});
        p.push_back({durdur_[0], POLLIN, 0});
        for (;;) {
            if (::poll(p.data(), p.size(), -1) < 0 && errno != EINTR) return;
            if (p.back().revents != 0) return;
            for (std::size_t i = 0; i + 1 < p.size(); ++i) {
                if ((p[i].revents & POLLIN) == 0) continue;
                std::uint8_t b[1500];
                sockaddr_storage kimden{};
                socklen_t boy = sizeof kimden;
                const ssize_t n = ::recvfrom(p[i].fd, b, sizeof b, 0, reinterpret_cast<sockaddr*>(&kimden), &boy);
                if (n < 12) continue;
                // The question: labels, then type and class.
                std::size_t yer = 12;
                QStringList etiketler;
                while (yer < static_cast<std::size_t>(n) && b[yer] != 0 && b[yer] < 64) {
                    const std::size_t uzunluk = b[yer];
                    if (yer + 1 + uzunluk > static_cast<std::size_t>(n)) break;
                    etiketler << QString::fromLatin1(reinterpret_cast<const char*>(b + yer + 1),
                                                     static_cast<qsizetype>(uzunluk));
                    yer += 1 + uzunluk;
                }
                if (yer + 5 > static_cast<std::size_t>(n)) continue;
                const std::uint16_t tip = static_cast<std::uint16_t>(b[yer + 1] << 8 | b[yer + 2]);
                {
                    std::lock_guard k(kilit_);
                    sorular_.push_back({etiketler.join(u'.').toLower(), tip});
                }
                // The answer: the same id and question, no records.
                std::vector<std::uint8_t> yanit(b, b + yer + 5);
                yanit[2] = static_cast<std::uint8_t>(0x80 | (b[2] & 0x79));
                yanit[3] = 0x80;
                for (int j = 6; j < 12; ++j) yanit[static_cast<std::size_t>(j)] = 0;
                ::sendto(p[i].fd, yanit.data(), yanit.size(), 0, reinterpret_cast<const sockaddr*>(&kimden), boy);
            }
        }
    }

    std::vector<int> soketler_;
    int durdur_[2] = {-1, -1};
    std::thread is_;
    mutable std::mutex kilit_;
    std::vector<DnsSorusu> sorular_;
};

// A settings portal on the test's session bus: the program asks it whether
// the desktop is light or dark, and follows its change notices.
class SahtePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    std::atomic<uint> deger{2};

public slots:
    QDBusVariant Read(const QString& ad_alani, const QString& anahtar) {
        if (ad_alani != "org.freedesktop.appearance" || anahtar != "color-scheme") {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("yok"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(deger.load()))));
    }
};

// --- Clients ----------------------------------------------------------------------------

struct Sonuc {
    int kod = -1;  // exit code; -1 when it did not end normally
    QString cikti;
    QString hata;
};

Sonuc calistir(const QString& program, const QStringList& argumanlar, std::chrono::milliseconds sinir = GENIS,
               const std::optional<QProcessEnvironment>& ortam = std::nullopt) {
    QProcess p;
    if (ortam) p.setProcessEnvironment(*ortam);
    p.start(program, argumanlar);
    Sonuc c;
    if (!p.waitForStarted(10000)) {
        c.hata = p.errorString();
        return c;
    }
    if (!p.waitForFinished(static_cast<int>(sinir.count()))) {
        p.kill();
        p.waitForFinished();
        c.hata = QStringLiteral("did not end in time");
        return c;
    }
    c.cikti = QString::fromLocal8Bit(p.readAllStandardOutput());
    c.hata = QString::fromLocal8Bit(p.readAllStandardError());
    if (p.exitStatus() == QProcess::NormalExit) c.kod = p.exitCode();
    return c;
}

// An HTTPS request from a real client to site, resolved to the loopback
// address of one family.
Sonuc https(const QString& istemci, const QString& site, bool v6) {
    const QString adres = v6 ? QStringLiteral("[::1]") : QStringLiteral("127.0.0.1");
    return calistir(istemci, {"-sS", "-k", "--max-time", "20", "--resolve", site + ":443:" + adres,
                              "-o", "/dev/null", "-w", "%{http_code}", "https://" + site + "/"});
}

::testing::AssertionResult kesildi(const Sonuc& c) {
    if (c.kod > 0 && c.hata.contains(QStringLiteral("reset by peer"))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected a reset; exit " << c.kod << ", output '" << s(c.cikti)
                                         << "', error '" << s(c.hata) << "'";
}

::testing::AssertionResult baglandi(const Sonuc& c) {
    if (c.kod == 0 && c.cikti == QStringLiteral("200")) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected 200; exit " << c.kod << ", output '" << s(c.cikti)
                                         << "', error '" << s(c.hata) << "'";
}

// A DNS question with dig to the loopback address of one family; dig ends
// with 9 when no answer came within its two seconds.
Sonuc dns(const QString& dig, const QString& ad, std::uint16_t tip, bool v6) {
    return calistir(dig, {v6 ? "@::1" : "@127.0.0.1", "-p", "53", "+tries=1", "+time=2", "+noedns", ad,
                          "TYPE" + QString::number(tip)});
}

// A copy of a program under another name, in a folder of the test.
QString kopya(const QString& kaynak, const QString& klasor, const QString& ad) {
    const QString hedef = klasor + u'/' + ad;
    QFile::remove(hedef);
    if (!QFile::copy(kaynak, hedef)) return {};
    QFile::setPermissions(hedef, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                     QFileDevice::ExeOther);
    return hedef;
}

// The files the program writes, read as it left them.
vesk::Json oturum_dosyasi() { return vesk::ayarlar::json_oku(vesk::ayarlar::OTURUM_DOSYASI()); }
vesk::Json gecmis_satirlari() {
    const vesk::Json belge = vesk::ayarlar::json_oku(vesk::ayarlar::GECMIS_DOSYASI());
    const auto it = belge.find("oturumlar");
    return it != belge.end() && it->is_array() ? *it : vesk::Json::array();
}
std::int64_t sayim(const vesk::Json& nesne, const char* anahtar, const QString& ad) {
    const auto adlar = nesne.find(anahtar);
    if (adlar == nesne.end() || !adlar->is_object()) return 0;
    const auto it = adlar->find(ad.toStdString());
    return it != adlar->end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

// --- What the program shows to assistive technology ------------------------------------

// One accessible object of another process, held by reference.
class Oge {
public:
    Oge() = default;
    explicit Oge(AtspiAccessible* a) : p_(a, [](AtspiAccessible* x) { g_object_unref(x); }) {}
    explicit operator bool() const { return p_ != nullptr; }
    AtspiAccessible* ham() const { return p_.get(); }

    QString ad() const {
        GError* h = nullptr;
        gchar* m = atspi_accessible_get_name(ham(), &h);
        return sonuc(m, h);
    }
    AtspiRole rol() const {
        GError* h = nullptr;
        const AtspiRole r = atspi_accessible_get_role(ham(), &h);
        if (h != nullptr) {
            g_error_free(h);
            return ATSPI_ROLE_INVALID;
        }
        return r;
    }
    bool durum(AtspiStateType tur) const {
        AtspiStateSet* k = atspi_accessible_get_state_set(ham());
        if (k == nullptr) return false;
        const bool var = atspi_state_set_contains(k, tur);
        g_object_unref(k);
        return var;
    }
    bool gorunur() const { return durum(ATSPI_STATE_SHOWING); }
    pid_t pid() const {
        GError* h = nullptr;
        const guint p = atspi_accessible_get_process_id(ham(), &h);
        if (h != nullptr) {
            g_error_free(h);
            return 0;
        }
        return static_cast<pid_t>(p);
    }
    std::vector<Oge> cocuklar() const {
        std::vector<Oge> liste;
        GError* h = nullptr;
        const gint n = atspi_accessible_get_child_count(ham(), &h);
        if (h != nullptr) {
            g_error_free(h);
            return liste;
        }
        for (gint i = 0; i < n; ++i) {
            AtspiAccessible* c = atspi_accessible_get_child_at_index(ham(), i, &h);
            if (h != nullptr) {
                g_error_free(h);
                h = nullptr;
                continue;
            }
            if (c != nullptr) liste.emplace_back(c);
        }
        return liste;
    }
    // Where it is on the screen.
    QRect alan() const {
        AtspiComponent* b = atspi_accessible_get_component_iface(ham());
        if (b == nullptr) return {};
        GError* h = nullptr;
        AtspiRect* r = atspi_component_get_extents(b, ATSPI_COORD_TYPE_SCREEN, &h);
        g_object_unref(b);
        if (h != nullptr) g_error_free(h);
        if (r == nullptr) return {};
        const QRect alan(r->x, r->y, r->width, r->height);
        g_free(r);
        return alan;
    }
    // Its action of this name ("Press", "Toggle"); false when it has none.
    bool eylem(const char* ad) const {
        AtspiAction* e = atspi_accessible_get_action_iface(ham());
        if (e == nullptr) return false;
        GError* h = nullptr;
        bool yapildi = false;
        const gint n = atspi_action_get_n_actions(e, &h);
        for (gint i = 0; h == nullptr && i < n && !yapildi; ++i) {
            gchar* bu = atspi_action_get_action_name(e, i, &h);
            if (bu != nullptr && std::strcmp(bu, ad) == 0) yapildi = atspi_action_do_action(e, i, &h);
            g_free(bu);
        }
        if (h != nullptr) g_error_free(h);
        g_object_unref(e);
        return yapildi;
    }
    bool metin_yaz(const QString& metin) const {
        AtspiEditableText* m = atspi_accessible_get_editable_text_iface(ham());
        if (m == nullptr) return false;
        GError* h = nullptr;
        const bool yazildi = atspi_editable_text_set_text_contents(m, metin.toUtf8().constData(), &h);
        g_object_unref(m);
        if (h != nullptr) g_error_free(h);
        return yazildi && h == nullptr;
    }
    bool deger_ayarla(double deger) const {
        AtspiValue* d = atspi_accessible_get_value_iface(ham());
        if (d == nullptr) return false;
        GError* h = nullptr;
        const bool ayarlandi = atspi_value_set_current_value(d, deger, &h);
        g_object_unref(d);
        if (h != nullptr) g_error_free(h);
        return ayarlandi && h == nullptr;
    }

private:
    static QString sonuc(gchar* m, GError* h) {
        if (h != nullptr) g_error_free(h);
        const QString metin = QString::fromUtf8(m);
        g_free(m);
        return metin;
    }
    std::shared_ptr<AtspiAccessible> p_;
};

using Uyan = std::function<bool(const Oge&)>;

Uyan rol_ad(AtspiRole rol, const QString& ad) {
    return [rol, ad](const Oge& o) { return o.rol() == rol && o.ad() == ad; };
}

// The first object in sight under kok (kok too) that uyan accepts; objects
// out of sight are not entered.
Oge ara(const Oge& kok, const Uyan& uyan, int derinlik = 0) {
    if (uyan(kok)) return kok;
    if (derinlik > 60) return {};
    for (const Oge& c : kok.cocuklar()) {
        if (!c.gorunur()) continue;
        if (Oge o = ara(c, uyan, derinlik + 1)) return o;
    }
    return {};
}

void ara_hepsi(const Oge& kok, const Uyan& uyan, std::vector<Oge>& bulunan, int derinlik = 0) {
    if (uyan(kok)) bulunan.push_back(kok);
    if (derinlik > 60) return;
    for (const Oge& c : kok.cocuklar()) {
        if (c.gorunur()) ara_hepsi(c, uyan, bulunan, derinlik + 1);
    }
}

// The labels of a frame in sight, as one text for messages.
QString icerik(const Oge& kok) {
    std::vector<Oge> hepsi;
    ara_hepsi(kok, [](const Oge& o) { return !o.ad().isEmpty(); }, hepsi);
    QStringList adlar;
    for (const Oge& o : hepsi) adlar << o.ad();
    return adlar.join(QStringLiteral(" | "));
}

// --- The fixture -----------------------------------------------------------------------

class UctanUca : public vesk::test::VeriDiziniTesti {
protected:
    void SetUp() override {
        if (!vesk::test::iceride_mi()) return;
        VeriDiziniTesti::SetUp();
        ASSERT_NE(vesk::test::ag_alani(), vesk::test::dis_ag_alani()) << "not in a network namespace of its own";
        ASSERT_EQ(::getpid(), 2) << "not in a process-id namespace of its own";
        for (const char* ad : {"Xvfb", "xauth", "dbus-daemon", "at-spi-bus-launcher", "curl", "dig", "sleep"}) {
            if (arac(ad).isEmpty()) {
                atla_ = QStringLiteral("%1 is not installed (see .ci/paketler)").arg(QLatin1String(ad));
                ICERIDE_ATLA(s(atla_));
            }
        }
        gecici_.emplace(QDir::tempPath() + QStringLiteral("/uctan-uca-XXXXXX"));
        ASSERT_TRUE(gecici_->isValid());
        ASSERT_NO_FATAL_FAILURE(vesk::test::loopback_ac());
        v6_ = vesk::test::ipv6_var_mi();
        vesk::ceviri::dili_ayarla(QStringLiteral("en"));

        ASSERT_NO_FATAL_FAILURE(ekrani_ac());
        ASSERT_NO_FATAL_FAILURE(hatti_ac());

        QString hata;
        ASSERT_TRUE(https_.baslat(hata)) << s(hata);
        ASSERT_TRUE(dns_.baslat(v6_, hata)) << s(hata);
        hedef_ = kopya(arac("sleep"), gecici_->path(), QStringLiteral("hedef.exe"));
        ASSERT_FALSE(hedef_.isEmpty());
        tarayici_ = kopya(arac("curl"), gecici_->path(), QStringLiteral("chromium"));
        ASSERT_FALSE(tarayici_.isEmpty());
        // Before the program: the clients and the servers meet.
        ASSERT_TRUE(baglandi(https(arac("curl"), ENGELLI, false)));
    }

    void TearDown() override {
        if (!vesk::test::iceride_mi()) return;
        // Whatever the path to here, nothing of the program stays running:
        // the program, its watcher and whatever the watcher started. (The
        // namespace would end them anyway when this process ends.)
        for (const Surec& p : surecler()) {
            if (!p.argumanlar.isEmpty() &&
                QFileInfo(p.argumanlar.at(0)).canonicalFilePath() == QFileInfo(program_yolu()).canonicalFilePath()) {
                ::kill(p.pid, SIGKILL);
            }
        }
        if (uygulama_.state() != QProcess::NotRunning) {
            uygulama_.kill();
            uygulama_.waitForFinished(10000);
        }
        if (atspi_hazir_) atspi_exit();
        if (xcb_ != nullptr) xcb_disconnect(xcb_);
        portali_kapat();
        for (QProcess* p : {&hat_, &ekran_}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
    }

    // An X server of its own, reached only with the cookie in an X authority
    // file, as a desktop's display is.
    void ekrani_ac() {
        yetki_ = gecici_->filePath(QStringLiteral("Xauthority"));
        QByteArray cerez = QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0') +
                           QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
        const Sonuc x = calistir(arac("xauth"), {"-f", yetki_, "add", ":" + QString::number(EKRAN), "MIT-MAGIC-COOKIE-1",
                                                 QString::fromLatin1(cerez)});
        ASSERT_EQ(x.kod, 0) << s(x.hata);
        ekran_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        ekran_.setStandardOutputFile(QProcess::nullDevice());
        ekran_.start(arac("Xvfb"), {":" + QString::number(EKRAN), "-auth", yetki_, "-screen", "0", "1280x1000x24",
                                    "-nolisten", "tcp", "-noreset"});
        ASSERT_TRUE(ekran_.waitForStarted(10000));
        const QByteArray ekran_adi = ":" + QByteArray::number(EKRAN);
        ::setenv("DISPLAY", ekran_adi.constData(), 1);
        ::setenv("XAUTHORITY", QFile::encodeName(yetki_).constData(), 1);
        ASSERT_TRUE(bekle(
            [&] {
                if (ekran_.state() == QProcess::NotRunning) return true;
                xcb_connection_t* b = xcb_connect(nullptr, nullptr);
                if (xcb_connection_has_error(b) == 0) {
                    xcb_ = b;
                    return true;
                }
                xcb_disconnect(b);
                return false;
            },
            GENIS));
        ASSERT_NE(xcb_, nullptr) << "Xvfb did not come up";
    }

    // A session bus of its own (the accessibility bus is started on it when
    // first asked for), the settings portal on it, and this process's
    // accessibility library on them.
    void hatti_ac() {
        const QString calisma = gecici_->filePath(QStringLiteral("calisma"));
        QDir().mkpath(calisma);
        QFile::setPermissions(calisma, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(calisma).constData(), 1);
        hat_.setProcessChannelMode(QProcess::SeparateChannels);
        hat_.setReadChannel(QProcess::StandardOutput);
        hat_.setStandardErrorFile(QProcess::nullDevice());
        hat_.start(arac("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(hat_.waitForStarted(10000));
        ASSERT_TRUE(bekle([&] { return hat_.canReadLine() || hat_.state() == QProcess::NotRunning; }, GENIS));
        const QByteArray adres = hat_.readLine().trimmed();
        ASSERT_FALSE(adres.isEmpty()) << "dbus-daemon gave no address";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", adres.constData(), 1);

        portal_iplik_.start();
        portal_.moveToThread(&portal_iplik_);
        QDBusConnection portal = QDBusConnection::connectToBus(QString::fromUtf8(adres), QStringLiteral("portal"));
        ASSERT_TRUE(portal.isConnected());
        ASSERT_TRUE(portal.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal_,
                                          QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(portal.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

        ASSERT_EQ(atspi_init(), 0) << "the accessibility library could not start";
        atspi_hazir_ = true;
        // Ask the program every time: the library's cache follows the
        // program only through events, which this process reads late.
        Oge masa(atspi_get_desktop(0));
        atspi_accessible_set_cache_mask(masa.ham(), ATSPI_CACHE_NONE);
    }

    void portali_kapat() {
        if (!portal_iplik_.isRunning()) return;
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        portal_iplik_.quit();
        portal_iplik_.wait();
    }

    // The desktop's light or dark setting changes.
    void renk_semasi(bool koyu) {
        portal_.deger = koyu ? 1u : 2u;
        QDBusMessage sinyal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        sinyal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(QVariant::fromValue(portal_.deger.load())));
        ASSERT_TRUE(QDBusConnection(QStringLiteral("portal")).send(sinyal));
    }

    // --- The program -------------------------------------------------------------------

    QProcessEnvironment program_ortami() const {
        QProcessEnvironment o = QProcessEnvironment::systemEnvironment();
        o.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        o.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        o.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        for (const char* ad : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "QT_SCALE_FACTOR"}) o.remove(QLatin1String(ad));
        return o;
    }

    // Starts the program as a user would, with nothing in its data folder,
    // and waits for its set-up screen.
    void programi_ac(const std::optional<QProcessEnvironment>& ortam = std::nullopt) {
        uygulama_.setProcessEnvironment(ortam.value_or(program_ortami()));
        uygulama_.setProcessChannelMode(QProcess::ForwardedChannels);
        uygulama_.start(program_yolu(), {});
        ASSERT_TRUE(uygulama_.waitForStarted(10000)) << s(uygulama_.errorString());
        pid_ = static_cast<pid_t>(uygulama_.processId());
        ASSERT_TRUE(bul(rol_ad(ATSPI_ROLE_PUSH_BUTTON, D("kurulum.baslat")), 60s))
            << "the set-up screen did not come up";
        ASSERT_NO_FATAL_FAILURE(rehberi_gec());
    }

    // The first-run guide comes up over the set-up screen of a new data
    // folder: stepped through to its end, with no ready-made list chosen.
    void rehberi_gec() {
        const Oge rehber = pencere(D("rehber.pencere"));
        ASSERT_TRUE(rehber) << "no first-run guide: " << s(pencere_icerigi());
        for (int adim = 1;; ++adim) {
            ASSERT_LT(adim, 10) << "the guide does not end: " << s(icerik(rehber));
            if (const Oge bitir = ara(rehber, rol_ad(ATSPI_ROLE_PUSH_BUTTON, D("rehber.bitir")))) {
                ASSERT_TRUE(bekle([&] { return bitir.eylem("Press"); }, GENIS));
                break;
            }
            ASSERT_NO_FATAL_FAILURE(bas(ATSPI_ROLE_PUSH_BUTTON, D("rehber.ileri")));
            const QString sonraki = D("rehber.adim", {{"no", adim + 1}, {"toplam", 999}}).section(QStringLiteral("999"), 0, 0);
            ASSERT_TRUE(bul([&](const Oge& o) { return o.rol() == ATSPI_ROLE_LABEL && o.ad().startsWith(sonraki); }))
                << "the guide did not go on: " << s(icerik(rehber));
        }
        ASSERT_TRUE(bekle([&] { return gorunmuyor(rol_ad(ATSPI_ROLE_PUSH_BUTTON, D("rehber.bitir"))); }, GENIS))
            << "the guide stayed open";
    }

    // The program's own object on the accessibility bus.
    Oge uygulama() const {
        Oge masa(atspi_get_desktop(0));
        for (const Oge& u : masa.cocuklar()) {
            if (u.pid() == pid_) return u;
        }
        return {};
    }

    // Waits for an object in sight in any window of the program.
    Oge bul(const Uyan& uyan, std::chrono::milliseconds sinir = GENIS) const {
        Oge bulunan;
        bekle(
            [&] {
                const Oge u = uygulama();
                if (u) bulunan = ara(u, uyan);
                return static_cast<bool>(bulunan);
            },
            sinir);
        return bulunan;
    }

    // Whether an object stays out of sight (checked once, now).
    bool gorunmuyor(const Uyan& uyan) const {
        const Oge u = uygulama();
        return !u || !ara(u, uyan);
    }

    // Waits for a control, then for it to take the action (a disabled one
    // offers none).
    void bas(AtspiRole rol, const QString& ad, const char* eylem = "Press") {
        const Oge o = bul(rol_ad(rol, ad));
        ASSERT_TRUE(o) << "no " << s(ad) << " in sight: " << s(pencere_icerigi());
        ASSERT_TRUE(bekle([&] { return o.eylem(eylem); }, GENIS)) << s(ad) << " did not take '" << eylem << "'";
    }

    QString pencere_icerigi() const {
        const Oge u = uygulama();
        return u ? icerik(u) : QStringLiteral("(the program is not on the accessibility bus)");
    }

    // A top-level window of the program in sight, by title.
    Oge pencere(const QString& baslik, std::chrono::milliseconds sinir = GENIS) const {
        return bul(
            [&](const Oge& o) {
                const AtspiRole r = o.rol();
                return (r == ATSPI_ROLE_FRAME || r == ATSPI_ROLE_DIALOG || r == ATSPI_ROLE_ALERT) && o.ad() == baslik;
            },
            sinir);
    }

    // --- The set-up screen, as a user fills it in -----------------------------------------

    // A program through the file chooser: the full path typed into its name
    // box, then Open.
    void program_ekle(const QString& yol) {
        ASSERT_NO_FATAL_FAILURE(sekme(QStringLiteral("kurulum.sekme_program")));
        ASSERT_NO_FATAL_FAILURE(bas(ATSPI_ROLE_PUSH_BUTTON, D("kurulum.exe_sec")));
        const Oge secici = pencere(D("kurulum.exe_sec"));
        ASSERT_TRUE(secici) << "the file chooser did not open";
        const Oge ad = bul([](const Oge& o) { return o.rol() == ATSPI_ROLE_TEXT && o.ad().startsWith("File name"); });
        ASSERT_TRUE(ad) << s(icerik(secici));
        ASSERT_TRUE(ad.metin_yaz(yol));
        ASSERT_NO_FATAL_FAILURE(bas(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Open")));
        ASSERT_TRUE(bul(rol_ad(ATSPI_ROLE_LIST_ITEM, QFileInfo(yol).fileName())))
            << "the program did not reach the list: " << s(pencere_icerigi());
    }

    void site_ekle(const QString& site) {
        ASSERT_NO_FATAL_FAILURE(sekme(QStringLiteral("kurulum.sekme_site")));
        const Oge girdi = bul(rol_ad(ATSPI_ROLE_TEXT, D("eris.site_girdisi")));
        ASSERT_TRUE(girdi) << s(pencere_icerigi());
        ASSERT_TRUE(girdi.metin_yaz(site));
        ASSERT_NO_FATAL_FAILURE(bas(ATSPI_ROLE_PUSH_BUTTON, D("secici.ekle")));
        ASSERT_TRUE(bul(rol_ad(ATSPI_ROLE_LIST_ITEM, site))) << "the site did not reach the list: " << s(pencere_icerigi());
    }

    // The tab whose title comes from this key (its count does not matter).
    void sekme(const QString& anahtar) {
        const QString bas_metni = D(anahtar, {{"sayi", 0}}).section(u'(', 0, 0);
        const Oge o = bul([&](const Oge& o) { return o.rol() == ATSPI_ROLE_PAGE_TAB && o.ad().startsWith(bas_metni); });
        ASSERT_TRUE(o) << s(pencere_icerigi());
        ASSERT_TRUE(bekle([&] { return o.eylem("Press"); }, GENIS));
    }

    // A check box set on (it is toggled only when it is off).
    void isaretle(const QString& ad) {
        const Oge o = bul(rol_ad(ATSPI_ROLE_CHECK_BOX, ad));
        ASSERT_TRUE(o) << s(pencere_icerigi());
        if (!o.durum(ATSPI_STATE_CHECKED)) {
            ASSERT_TRUE(o.eylem("Toggle"));
        }
        ASSERT_TRUE(bekle([&] { return o.durum(ATSPI_STATE_CHECKED); }, GENIS)) << s(ad) << " did not get checked";
    }

    // The custom length, in minutes.
    void sure_sec(int dk) {
        ASSERT_NO_FATAL_FAILURE(isaretle(D("kurulum.ozel")));
        const Oge kutu = bul(rol_ad(ATSPI_ROLE_SPIN_BUTTON, D("eris.ozel_sure")));
        ASSERT_TRUE(kutu) << s(pencere_icerigi());
        ASSERT_TRUE(kutu.deger_ayarla(dk));
    }

    // Start; the session screen shows its end button.
    void baslat(bool zorlu, int dk) {
        ASSERT_NO_FATAL_FAILURE(bas(ATSPI_ROLE_PUSH_BUTTON, D("kurulum.baslat")));
        if (zorlu) {
            const Oge soru = bul([&](const Oge& o) {
                return o.rol() == ATSPI_ROLE_LABEL && o.ad() == D("kurulum.zorlu_soru", {{"dk", dk}});
            });
            ASSERT_TRUE(soru) << "no hard-mode question: " << s(pencere_icerigi());
            ASSERT_NO_FATAL_FAILURE(bas(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Yes")));
        }
        ASSERT_TRUE(bul(rol_ad(ATSPI_ROLE_PUSH_BUTTON, D(zorlu ? "oturum.acil_cikis" : "oturum.bitir"))))
            << "the session screen did not come up: " << s(pencere_icerigi());
    }

    // --- Screenshots ------------------------------------------------------------------------

    QImage goruntu(const QRect& alan) const {
        const xcb_screen_t* ekran = xcb_setup_roots_iterator(xcb_get_setup(xcb_)).data;
        const QRect kirpik = alan.intersected(QRect(0, 0, ekran->width_in_pixels, ekran->height_in_pixels));
        if (kirpik.isEmpty()) return {};
        xcb_get_image_reply_t* yanit = xcb_get_image_reply(
            xcb_,
            xcb_get_image(xcb_, XCB_IMAGE_FORMAT_Z_PIXMAP, ekran->root, static_cast<int16_t>(kirpik.x()),
                          static_cast<int16_t>(kirpik.y()), static_cast<uint16_t>(kirpik.width()),
                          static_cast<uint16_t>(kirpik.height()), ~0u),
            nullptr);
        if (yanit == nullptr) return {};
        const int uzunluk = xcb_get_image_data_length(yanit);
        QImage resim;
        if (uzunluk == kirpik.width() * kirpik.height() * 4) {
            resim = QImage(xcb_get_image_data(yanit), kirpik.width(), kirpik.height(), QImage::Format_RGB32).copy();
        }
        std::free(yanit);
        return resim;
    }

    // Saves the window with this title into the build's screenshot folder
    // once its background has the lightness of the theme asked for: the
    // theme switch repaints it a little later.
    void goruntu_kaydet(const QString& baslik, const QString& ad, bool koyu) {
        const Oge p = pencere(baslik);
        ASSERT_TRUE(p) << "no window '" << s(baslik) << "'";
        QImage resim;
        const bool hazir = bekle(
            [&] {
                resim = goruntu(p.alan());
                if (resim.isNull()) return false;
                const int acik = QColor(resim.pixel(resim.width() / 2, 2)).lightness();
                return koyu ? acik < 100 : acik > 155;
            },
            GENIS);
        ASSERT_TRUE(hazir) << "the window '" << s(baslik) << "' did not turn " << (koyu ? "dark" : "light");
        const QString klasor = vesk::yol::program_klasoru() + QStringLiteral("/ekran_goruntuleri");
        QDir().mkpath(klasor);
        const QString yol = klasor + u'/' + ad + (koyu ? QStringLiteral("_koyu.png") : QStringLiteral("_acik.png"));
        ASSERT_TRUE(resim.save(yol)) << s(yol);
    }

    void iki_temada_kaydet(const QString& baslik, const QString& ad) {
        ASSERT_NO_FATAL_FAILURE(renk_semasi(false));
        ASSERT_NO_FATAL_FAILURE(goruntu_kaydet(baslik, ad, false));
        ASSERT_NO_FATAL_FAILURE(renk_semasi(true));
        ASSERT_NO_FATAL_FAILURE(goruntu_kaydet(baslik, ad, true));
        ASSERT_NO_FATAL_FAILURE(renk_semasi(false));
        ASSERT_NO_FATAL_FAILURE(goruntu_kaydet(baslik, ad, false));
    }

    // --- The firewall ---------------------------------------------------------------------

    bool kural_var_mi() const { return !vesk::test::bizim_kurallarimiz().isEmpty(); }

    static constexpr int EKRAN = 7;

    QString atla_;
    // Made only in the child, in its own /tmp.
    std::optional<QTemporaryDir> gecici_;
    bool v6_ = false;
    QString yetki_;
    QProcess ekran_;
    QProcess hat_;
    xcb_connection_t* xcb_ = nullptr;
    QThread portal_iplik_;
    SahtePortal portal_;
    bool atspi_hazir_ = false;
    HttpsSunucusu https_;
    DnsSunucusu dns_;
    QString hedef_;
    QString tarayici_;
    QProcess uygulama_;
    pid_t pid_ = 0;
};

#define UCTAN_UCA() AG_ALANINDA(Ayrilik::AgVeSurecler, TEST_SINIRI)

#else  // without the AT-SPI library

class UctanUca : public ::testing::Test {};
#define UCTAN_UCA() GTEST_SKIP() << "built without the AT-SPI library (libatspi2.0-dev): nothing can drive the program"

#endif

// --- 1. Programs and sites -----------------------------------------------------------

TEST_F(UctanUca, ProgramsAndSitesAreBlockedAndTheEndIsRecordedWithASummary) {
    UCTAN_UCA();
#ifdef VESK_ATSPI
    ASSERT_NO_FATAL_FAILURE(programi_ac());
    const QString urun = QString::fromUtf8(vesk::ayarlar::UYGULAMA_ADI);
    ASSERT_NO_FATAL_FAILURE(program_ekle(hedef_));
    ASSERT_NO_FATAL_FAILURE(site_ekle(ENGELLI));
    ASSERT_NO_FATAL_FAILURE(sure_sec(2));
    ASSERT_NO_FATAL_FAILURE(iki_temada_kaydet(urun, QStringLiteral("program_kurulum")));
    ASSERT_NO_FATAL_FAILURE(baslat(false, 2));
    ASSERT_TRUE(bekle([&] { return vesk::test::kurallar_tamam_mi(v6_); }, GENIS))
        << "the site blocker's rules did not appear: " << s(vesk::test::kurallar());

    // A listed program started now is ended within the blocker's look, and
    // counted.
    QProcess hedef;
    hedef.start(hedef_, {"300"});
    ASSERT_TRUE(hedef.waitForStarted(10000));
    const auto basladi = Saat::now();
    ASSERT_TRUE(hedef.waitForFinished(static_cast<int>(ms(GENIS).count())));
    const auto gecen = std::chrono::duration_cast<ms>(Saat::now() - basladi);
    EXPECT_EQ(hedef.exitStatus(), QProcess::CrashExit) << "it ended by itself";
    EXPECT_LE(gecen, OLDURME_SINIRI) << "ended after " << gecen.count() << " ms";
    std::printf("hedef.exe ended %lld ms after it started\n", static_cast<long long>(gecen.count()));
    EXPECT_TRUE(bekle([&] { return sayim(oturum_dosyasi(), "adlar", QStringLiteral("hedef.exe")) >= 1; }, GENIS))
        << "the session file does not count it";

    // The blocked site is cut in both families; another site connects.
    const QString curl = arac("curl");
    std::vector<bool> aileler = {false};
    if (v6_) aileler.push_back(true);
    for (const bool v6 : aileler) {
        SCOPED_TRACE(v6 ? "IPv6" : "IPv4");
        EXPECT_TRUE(kesildi(https(curl, ENGELLI, v6)));
        EXPECT_TRUE(baglandi(https(curl, IZINLI, v6)));
        EXPECT_TRUE(kesildi(https(curl, QStringLiteral("www.") + ENGELLI, v6))) << "a sub-domain is covered too";
    }
    EXPECT_TRUE(bekle([&] { return sayim(oturum_dosyasi(), "adlar", ENGELLI) >= 1; }, GENIS));

    // The question for the blocked name's HTTPS record never reaches the
    // server, and its client gets no answer; its address question does.
    const QString dig = arac("dig");
    for (const bool v6 : aileler) {
        SCOPED_TRACE(v6 ? "IPv6" : "IPv4");
        const Sonuc kayit = dns(dig, ENGELLI, DNS_HTTPS, v6);
        EXPECT_EQ(kayit.kod, 9) << s(kayit.cikti);
        const Sonuc adres = dns(dig, ENGELLI, DNS_A, v6);
        EXPECT_EQ(adres.kod, 0) << s(adres.cikti) << s(adres.hata);
        EXPECT_TRUE(adres.cikti.contains(QStringLiteral("status: NOERROR"))) << s(adres.cikti);
    }
    int https_sorusu = 0;
    int adres_sorusu = 0;
    for (const DnsSorusu& soru : dns_.sorular()) {
        if (soru.ad != ENGELLI) continue;
        if (soru.tip == DNS_HTTPS) ++https_sorusu;
        if (soru.tip == DNS_A) ++adres_sorusu;
    }
    EXPECT_EQ(https_sorusu, 0);
    EXPECT_EQ(adres_sorusu, static_cast<int>(aileler.size()));

    ASSERT_NO_FATAL_FAILURE(iki_temada_kaydet(urun, QStringLiteral("program_oturum")));

    // Ended by hand once it has lasted long enough for a summary.
    const double baslangic = oturum_dosyasi().value("baslangic", 0.0);
    ASSERT_GT(baslangic, 0.0);
    ASSERT_TRUE(bekle(
        [&] {
            return QDateTime::currentMSecsSinceEpoch() / 1000.0 >=
                   baslangic + vesk::arayuz::ana_pencere::OZET_ESIK_SN + 1;
        },
        120s));
    ASSERT_NO_FATAL_FAILURE(bas(ATSPI_ROLE_PUSH_BUTTON, D("oturum.bitir")));
    ASSERT_NO_FATAL_FAILURE(bas(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Yes")));
    const Oge ozet = pencere(D("ozet.pencere"));
    ASSERT_TRUE(ozet) << "no summary window: " << s(pencere_icerigi());
    ASSERT_NO_FATAL_FAILURE(iki_temada_kaydet(D("ozet.pencere"), QStringLiteral("program_ozet")));
    EXPECT_TRUE(bul(rol_ad(ATSPI_ROLE_PUSH_BUTTON, D("kurulum.baslat")))) << "the set-up screen is not back";

    // One history row with the attempts; no session file and no rule left.
    const vesk::Json satirlar = gecmis_satirlari();
    ASSERT_EQ(satirlar.size(), 1u) << satirlar.dump();
    const vesk::Json& satir = satirlar.at(0);
    EXPECT_EQ(satir.value("tamamlandi", true), false);
    EXPECT_GE(satir.value("sure_sn", 0), vesk::arayuz::ana_pencere::OZET_ESIK_SN);
    EXPECT_GE(sayim(satir, "adlar", QStringLiteral("hedef.exe")), 1);
    EXPECT_GE(sayim(satir, "adlar", ENGELLI), 1);
    EXPECT_EQ(satir.value("engellenen", std::int64_t{0}),
              sayim(satir, "adlar", QStringLiteral("hedef.exe")) + sayim(satir, "adlar", ENGELLI));
    EXPECT_FALSE(QFileInfo::exists(vesk::ayarlar::OTURUM_DOSYASI()));
    EXPECT_FALSE(kural_var_mi()) << s(vesk::test::kurallar());
    EXPECT_TRUE(baglandi(https(curl, ENGELLI, false))) << "the site is still cut after the end";
#endif
}

// --- 2. Allow-list mode -----------------------------------------------------------------

TEST_F(UctanUca, AllowListModeHoldsBrowsersAloneToTheList) {
    UCTAN_UCA();
#ifdef VESK_ATSPI
    ASSERT_NO_FATAL_FAILURE(programi_ac());
    ASSERT_NO_FATAL_FAILURE(site_ekle(IZINLI));
    ASSERT_NO_FATAL_FAILURE(isaretle(D("kurulum.izin_modu")));
    ASSERT_NO_FATAL_FAILURE(sure_sec(2));
    ASSERT_NO_FATAL_FAILURE(baslat(false, 2));
    ASSERT_TRUE(bekle([&] { return vesk::test::kurallar_tamam_mi(v6_); }, GENIS))
        << "the site blocker's rules did not appear: " << s(vesk::test::kurallar());

    // A client named like a browser reaches only the listed site; any other
    // client is not judged.
    const QString curl = arac("curl");
    std::vector<bool> aileler = {false};
    if (v6_) aileler.push_back(true);
    for (const bool v6 : aileler) {
        SCOPED_TRACE(v6 ? "IPv6" : "IPv4");
        EXPECT_TRUE(kesildi(https(tarayici_, ENGELLI, v6)));
        EXPECT_TRUE(baglandi(https(tarayici_, IZINLI, v6)));
        EXPECT_TRUE(baglandi(https(curl, ENGELLI, v6)));
    }

    ASSERT_NO_FATAL_FAILURE(bas(ATSPI_ROLE_PUSH_BUTTON, D("oturum.bitir")));
    ASSERT_NO_FATAL_FAILURE(bas(ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Yes")));
    EXPECT_TRUE(bul(rol_ad(ATSPI_ROLE_PUSH_BUTTON, D("kurulum.baslat")))) << "the set-up screen is not back";
    EXPECT_EQ(gecmis_satirlari().size(), 1u) << gecmis_satirlari().dump();
    EXPECT_TRUE(bekle([&] { return !kural_var_mi(); }, GENIS)) << s(vesk::test::kurallar());
    EXPECT_TRUE(baglandi(https(tarayici_, ENGELLI, false))) << "the browser is still held after the end";
#endif
}

// --- 3. Hard mode ------------------------------------------------------------------------

TEST_F(UctanUca, HardModeComesBackAfterAKillAndItsEndLeavesNothingBehind) {
    UCTAN_UCA();
#ifdef VESK_ATSPI
    namespace acil = vesk::arayuz::acil_cikis;
    ASSERT_NO_FATAL_FAILURE(programi_ac());
    ASSERT_NO_FATAL_FAILURE(site_ekle(ENGELLI));
    ASSERT_NO_FATAL_FAILURE(isaretle(D("kurulum.zorlu")));
    ASSERT_NO_FATAL_FAILURE(sure_sec(2));
    ASSERT_NO_FATAL_FAILURE(baslat(true, 2));
    ASSERT_TRUE(bekle([&] { return vesk::test::kurallar_tamam_mi(v6_); }, GENIS))
        << "the site blocker's rules did not appear: " << s(vesk::test::kurallar());
    std::optional<pid_t> gozcu;
    ASSERT_TRUE(bekle([&] { return (gozcu = surec_bul([&](const QStringList& a) {
                                        return program_mi(a, QStringLiteral("--gozcu-izle"), pid_);
                                    })).has_value(); },
                      GENIS))
        << "no watcher";

    // Killed outright, the program is back, started by its watcher, on its
    // session screen.
    ASSERT_EQ(::kill(pid_, SIGKILL), 0);
    const auto olduruldu = Saat::now();
    std::optional<pid_t> yeni;
    ASSERT_TRUE(bekle([&] { return (yeni = surec_bul([&](const QStringList& a) {
                                        return program_mi(a, QStringLiteral("--gozcu"), *gozcu);
                                    })).has_value(); },
                      GENIS))
        << "the watcher did not start the program again";
    const auto gecen = std::chrono::duration_cast<ms>(Saat::now() - olduruldu);
    EXPECT_LE(gecen, DONUS_SINIRI) << "back after " << gecen.count() << " ms";
    std::printf("the program was back %lld ms after it was killed\n", static_cast<long long>(gecen.count()));
    uygulama_.waitForFinished(10000);
    pid_ = *yeni;
    ASSERT_TRUE(bul(rol_ad(ATSPI_ROLE_PUSH_BUTTON, D("oturum.acil_cikis")), 60s))
        << "the restarted program is not on its session screen";
    EXPECT_TRUE(calisiyor_mu(*gozcu)) << "the watcher did not stay";
    // The rules of the killed run are still there (and let everything pass
    // with nobody at the queue) until the restarted one has set its own: the
    // site is cut again once it has.
    Sonuc son;
    EXPECT_TRUE(bekle([&] { return kesildi(son = https(arac("curl"), ENGELLI, false)); }, GENIS))
        << "the restarted program does not cut the site: " << kesildi(son).message();

    // The emergency exit, its text typed in.
    ASSERT_NO_FATAL_FAILURE(bas(ATSPI_ROLE_PUSH_BUTTON, D("oturum.acil_cikis")));
    const Oge cikis = pencere(D("acil.baslik"));
    ASSERT_TRUE(cikis) << "no emergency-exit window: " << s(pencere_icerigi());
    const Oge hedef_metin = ara(cikis, [](const Oge& o) {
        if (o.rol() != ATSPI_ROLE_LABEL) return false;
        static const QRegularExpression bicim(QStringLiteral("^[a-z2-9]+$"));
        const QString sade = acil::_sade(o.ad());
        return sade.size() == acil::UZUNLUK && bicim.match(sade).hasMatch();
    });
    ASSERT_TRUE(hedef_metin) << s(icerik(cikis));
    const Oge girdi = ara(cikis, [](const Oge& o) { return o.rol() == ATSPI_ROLE_TEXT; });
    ASSERT_TRUE(girdi) << s(icerik(cikis));
    ASSERT_TRUE(girdi.metin_yaz(hedef_metin.ad()));
    const Oge bitir = ara(cikis, rol_ad(ATSPI_ROLE_PUSH_BUTTON, D("oturum.bitir")));
    ASSERT_TRUE(bitir) << s(icerik(cikis));
    ASSERT_TRUE(bekle([&] { return bitir.eylem("Press"); }, GENIS)) << "the end button stayed disabled";

    // The end stops the watcher and takes every rule of ours away.
    EXPECT_TRUE(bul(rol_ad(ATSPI_ROLE_PUSH_BUTTON, D("kurulum.baslat")))) << "the set-up screen is not back";
    EXPECT_TRUE(bekle([&] { return !calisiyor_mu(*gozcu); }, GENIS)) << "the watcher runs on";
    EXPECT_TRUE(bekle([&] { return !kural_var_mi(); }, GENIS)) << s(vesk::test::kurallar());
    EXPECT_EQ(vesk::test::bizim_kurallarimiz(), QString());
    EXPECT_TRUE(baglandi(https(arac("curl"), ENGELLI, false)));
    EXPECT_EQ(gecmis_satirlari().size(), 1u) << gecmis_satirlari().dump();
    EXPECT_FALSE(QFileInfo::exists(vesk::ayarlar::OTURUM_DOSYASI()));
#endif
}

// --- Root on the user's display -------------------------------------------------------

// As root the program still needs the cookie of the user's display: without
// it the toolkit cannot open a window, and the program says so and ends.
// With it (the README's "XAUTHORITY"; the fixture's program runs so in every
// other test), or once the display's owner has let root in by name
// ("xhost +si:localuser:root"), it comes up.
TEST_F(UctanUca, WithoutTheDisplaysCookieTheProgramSaysSoAndEnds) {
    UCTAN_UCA();
#ifdef VESK_ATSPI
    QProcessEnvironment ortam = program_ortami();
    ortam.insert(QStringLiteral("XAUTHORITY"), gecici_->filePath(QStringLiteral("yok")));
    const Sonuc c = calistir(program_yolu(), {}, GENIS, ortam);
    EXPECT_EQ(c.kod, 1) << s(c.hata);
    EXPECT_TRUE(c.hata.contains(D("main.qt_yok", {{"hata", QString()}}).trimmed())) << s(c.hata);

    const QString xhost = arac("xhost");
    if (xhost.isEmpty()) ICERIDE_ATLA("xhost is not installed (see .ci/paketler)");
    const Sonuc izin = calistir(xhost, {"+si:localuser:root"});
    ASSERT_EQ(izin.kod, 0) << s(izin.hata);
    ASSERT_NO_FATAL_FAILURE(programi_ac(ortam));
#endif
}

}  // namespace

#ifdef VESK_ATSPI
#include "test_uctan_uca.moc"
#endif
