// The update check: version arithmetic, when the automatic check is due, and
// real exchanges over TLS with a small server of the test's own on loopback.
#include "vesk/guncelleme.h"

#include "destek/test_destek.h"
#include "destek/test_sertifikalari.h"
#include "sahte/sahte_saat.h"
#include "vesk/ayarlar.h"

#include <QDir>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace gn = vesk::guncelleme;
namespace ay = vesk::ayarlar;
using vesk::Json;
using vesk::test::SahteSaat;
using Saniye = std::chrono::duration<double>;

// --- Versions -----------------------------------------------------------------

TEST(SurumDemeti, ReadsDotSeparatedIntegers) {
    // Each row pairs a raw text with the parts it must yield. Blanks around the text are trimmed,
    // and leading zeros vanish because the parts are read as integers. The last row is the largest
    // value an unsigned 64-bit part can hold.
    const struct {
        QString metin;
        gn::SurumDemeti beklenen;
    } durumlar[] = {
        {"1.1.2", {1, 1, 2}},
        {" 1.2.0 ", {1, 2, 0}},
        {"\t1.10.2\n", {1, 10, 2}},
        {"7", {7}},
        {"01.002", {1, 2}},
        {"18446744073709551615", {18446744073709551615ull}},
    };
    for (const auto& d : durumlar) EXPECT_EQ(gn::surum_demeti(d.metin), d.beklenen) << d.metin.toStdString();
}

// Every text here must raise GuncellemeHatasi: empty parts, signs, a prefix, an inner blank, a
// comma separator, a digit outside ASCII, and one past the 64-bit maximum, so an overflow is
// refused rather than wrapped.
TEST(SurumDemeti, RefusesAnyPartThatIsNotAnInteger) {
    for (const char* metin : {"1.2.beta", "1..2", "", " ", "1.2.", ".1", "1.-2", "1.+2", "v1.2", "1. 2", "1,2",
                                "\u0661.2", "18446744073709551616"}) {
        EXPECT_THROW(gn::surum_demeti(QString::fromUtf8(metin)), gn::GuncellemeHatasi) << metin;
    }
}

TEST(SurumDemeti, ComparesAsNumbersNotAsText) {
    const struct {
        const char* sunulan;
        const char* calisan;
        bool yeni;
    } durumlar[] = {
        {"1.10.2", "1.9.5", true},  {"1.1.2", "1.1.2", false},   {"1.1.2.0", "1.1.2", true},
        {"1.1.2", "1.1.2.0", false}, {"2", "1.99.99", true},      {"1.1.10", "1.1.9", true},
        {"1.0", "1.0.0", false},     {"0.9.9", "1.0.0", false},
    };
    for (const auto& d : durumlar) {
        EXPECT_EQ(gn::surum_demeti(d.sunulan) > gn::surum_demeti(d.calisan), d.yeni)
            << d.sunulan << " vs " << d.calisan;
    }
}

// --- When the automatic check is due -------------------------------------------

class ZamaniGeldiMi : public vesk::test::VeriDiziniTesti {};

// A check is due once the clock is at least 86400 seconds past the stamp in guncelleme_son. A
// stamp that is missing, or cannot be read as a finite number, counts as never checked, so the
// check is due at once.
TEST_F(ZamaniGeldiMi, DueADayAfterTheStoredCheck) {
    const double simdi = 1.7e9;
    const SahteSaat saat(simdi);
    // A first argument of 0.0 means the time comes from the clock; with no stamp written yet, the
    // check is due.
    EXPECT_TRUE(gn::zamani_geldi_mi(0.0, saat)) << "never checked";

    // Numeric text counts as a stamp, blanks included: ' 1699999000 ' is 1000 s before now, so it
    // is not due. '1.6999e9' lies 100000 s back, more than a day, so it is due whether it is read
    // or refused.
    const struct {
        Json son;
        bool beklenen;
    } durumlar[] = {
        {simdi - 86400, true},
        {simdi - 86399, false},
        {simdi - 86400.5, true},
        {simdi + 3600, false},  // in the future: not until a day after it
        {0, true},
        {0.0, true},
        {false, true},
        {true, true},  // not a number
        {"", true},
        {"abc", true},
        {std::to_string(simdi - 100), false},
        {" 1699999000 ", false},
        {"1.6999e9", true},
        {"nan", true},
        {"inf", true},
        {"1e999", true},  // would never be due again
        {nullptr, true},
        {Json::array({simdi}), true},
        {Json::object({{"a", simdi}}), true},
    };
    for (const auto& d : durumlar) {
        // Each row overwrites the one setting, so no reset is needed between rows.
        ay::ayar_yaz("guncelleme_son", d.son);
        EXPECT_EQ(gn::zamani_geldi_mi(0.0, saat), d.beklenen) << d.son.dump();
    }
}

// A nonzero first argument replaces the clock's reading. From a stamp of 1000, 1000 + 86399 is one
// second short of a day and not due, while 1000 + 86400 is exactly a day and due.
TEST_F(ZamaniGeldiMi, AGivenInstantWinsOverTheClock) {
    ay::ayar_yaz("guncelleme_son", 1000.0);
    const SahteSaat saat(1000.0);
    EXPECT_FALSE(gn::zamani_geldi_mi(0.0, saat));
    EXPECT_FALSE(gn::zamani_geldi_mi(1000.0 + 86399, saat));
    EXPECT_TRUE(gn::zamani_geldi_mi(1000.0 + 86400, saat));
}

// --- A server on loopback --------------------------------------------------------

// What the server does with one request: send these bytes, then close, or
// keep the connection open without a word more until the test ends.
struct Cevap {
    // Raw response bytes, status line and headers included, written exactly as they are.
    QByteArray baytlar;
    // When set, the connection stays open after the bytes are sent, until the server is destroyed
    // or the client hangs up.
    bool beklet = false;
};

// Builds a raw HTTP/1.1 response; any status other than 200 and 302 gets the reason Not Found.
// ek_basliklar goes in before the blank line, so each header in it must end in CR LF. A
// bildirilen_uzunluk of -1 declares the real body size; any other value is sent as Content-Length
// unchanged, which lets a case promise more than it sends.
QByteArray http(int durum, const QByteArray& govde, const QByteArray& ek_basliklar = {},
                qsizetype bildirilen_uzunluk = -1) {
    const QByteArray durum_metni = durum == 200 ? "OK" : durum == 302 ? "Found" : "Not Found";
    return "HTTP/1.1 " + QByteArray::number(durum) + " " + durum_metni +
           "\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(bildirilen_uzunluk < 0 ? govde.size() : bildirilen_uzunluk) +
           "\r\nConnection: close\r\n" + ek_basliklar + "\r\n" + govde;
}

// An HTTPS server on 127.0.0.1 with the test certificate, on a thread of its
// own with blocking sockets, one connection at a time.
class YerelSunucu {
public:
    using Isleyici = std::function<Cevap(const QByteArray& istek)>;

    // Blocks until the server thread has bound a port, so adres() can be used at once; the port is
    // 0 if listening failed. The promise is move-only, hence the mutable lambda that moves it in.
    explicit YerelSunucu(Isleyici isleyici) : isleyici_(std::move(isleyici)) {
        std::promise<quint16> port;
        auto hazir = port.get_future();
        is_ = std::thread([this, p = std::move(port)]() mutable { calis(std::move(p)); });
        port_ = hazir.get();
    }
    // The wait loops on the server thread poll dur_, so setting it before join lets the thread
    // leave, including from a connection held open by beklet.
    ~YerelSunucu() {
        dur_ = true;
        is_.join();
    }

    QString adres(const QString& yol = "/surum.json") const {
        return "https://127.0.0.1:" + QString::number(port_) + yol;
    }
    quint16 port() const { return port_; }
    // Returns a copy under the lock, because the server thread appends while the test thread
    // reads.
    std::vector<QByteArray> istekler() const {
        std::lock_guard kilit(m_);
        return istekler_;
    }
    // Counts every accepted descriptor, including those whose TLS handshake then failed.
    int baglantilar() const { return baglantilar_; }

private:
    // Keeps the raw descriptors instead of letting QTcpServer wrap them in plain QTcpSocket
    // objects, so that each can be handed to a QSslSocket.
    class Dinleyici : public QTcpServer {
    public:
        std::vector<qintptr> bekleyenler;

    protected:
        void incomingConnection(qintptr tanitici) override { bekleyenler.push_back(tanitici); }
    };

    // Runs on the server thread: binds an ephemeral loopback port, reports it through the promise,
    // then serves connections one after another until dur_ is set.
    void calis(std::promise<quint16> port) {
        Dinleyici dinleyici;
        if (!dinleyici.listen(QHostAddress::LocalHost, 0)) {
            port.set_value(0);
            return;
        }
        port.set_value(dinleyici.serverPort());
        while (!dur_) {
            // The 50 ms wait bounds how long a stop request goes unnoticed.
            if (!dinleyici.waitForNewConnection(50)) continue;
            // Moves the pending descriptors out before serving them. The clear() is needed because
            // a moved-from vector is only in a valid, unspecified state.
            auto bekleyenler = std::move(dinleyici.bekleyenler);
            dinleyici.bekleyenler.clear();
            for (const qintptr t : bekleyenler) hizmet_et(t);
        }
    }

    // Serves one connection: a TLS handshake with the test certificate, a read up to the end of
    // the headers, the request recorded, the handler's bytes sent, an optional hold, then a close.
    void hizmet_et(qintptr tanitici) {
        ++baglantilar_;
        QSslSocket soket;
        if (!soket.setSocketDescriptor(tanitici)) return;
        soket.setLocalCertificate(QSslCertificate(vesk::test::TEST_SUNUCU_SERTIFIKASI));
        soket.setPrivateKey(QSslKey(QByteArray(vesk::test::TEST_SUNUCU_ANAHTARI), QSsl::Ec));
        // The client is not asked for a certificate.
        soket.setPeerVerifyMode(QSslSocket::VerifyNone);
        soket.startServerEncryption();
        if (!soket.waitForEncrypted(5000)) return;  // the client refused us
        // The request may have come with the handshake: what is buffered
        // already raises no new readyRead.
        QByteArray istek = soket.readAll();
        // Only the headers are awaited, since the client sends a GET without a body; the loop
        // leaves if the client hangs up or the server is stopping.
        while (!istek.contains("\r\n\r\n")) {
            if (dur_ || soket.state() != QAbstractSocket::ConnectedState) return;
            soket.waitForReadyRead(50);
            istek += soket.readAll();
        }
        {
            std::lock_guard kilit(m_);
            istekler_.push_back(istek);
        }
        // The handler runs on the server thread, so anything it captures by reference must outlive
        // the server.
        const Cevap cevap = isleyici_(istek);
        soket.write(cevap.baytlar);
        // Waits until every byte has left the buffer, or a 2 s wait fails, before holding or
        // closing, so the client gets the full response.
        while (soket.bytesToWrite() > 0 && soket.waitForBytesWritten(2000)) {
        }
        if (cevap.beklet) {
            while (!dur_ && soket.state() == QAbstractSocket::ConnectedState) {
                soket.waitForReadyRead(50);
                // Incoming bytes are read and dropped, so the loop ends only on a state change or
                // a stop request.
                soket.readAll();
            }
        }
        // A graceful close, waited for up to 1 s, so the client can read the end of the stream
        // before the socket object goes away.
        soket.disconnectFromHost();
        if (soket.state() != QAbstractSocket::UnconnectedState) soket.waitForDisconnected(1000);
    }

    Isleyici isleyici_;
    std::thread is_;
    quint16 port_ = 0;
    // Written by the test thread and read by the server thread, hence atomic.
    std::atomic<bool> dur_{false};
    std::atomic<int> baglantilar_{0};
    // Mutable so that the const istekler() can lock it; it guards istekler_ only.
    mutable std::mutex m_;
    std::vector<QByteArray> istekler_;
};

// Neither yeni nor hata set means the check succeeded with nothing newer. sure_sn is the wall time
// of kontrol_et, failures included.
struct Sonuc {
    std::optional<gn::YeniSurum> yeni;
    std::optional<std::string> hata;
    double sure_sn = 0;
};

// kontrol_et runs on a background thread in the program, so here too.
Sonuc arka_planda(const QString& adres, const QString& simdiki, const gn::Secenekler& secenekler) {
    // Joins at once, so the call blocks like a plain call; the thread only moves kontrol_et off
    // the test's own thread. Capturing by reference is sound because the join comes before the
    // return.
    Sonuc sonuc;
    std::thread is([&] {
        const auto bas = std::chrono::steady_clock::now();
        try {
            sonuc.yeni = gn::kontrol_et(adres, simdiki, secenekler);
        } catch (const std::exception& h) {
            sonuc.hata = h.what();
        }
        sonuc.sure_sn = Saniye(std::chrono::steady_clock::now() - bas).count();
    });
    is.join();
    return sonuc;
}

class KontrolEt : public vesk::test::VeriDiziniTesti {
protected:
    // Trusts only the test root, so the loopback server's certificate verifies. It also points the
    // options at the fake clock, so a written stamp equals 1.7e9 exactly.
    void SetUp() override {
        VeriDiziniTesti::SetUp();
        // Without a TLS backend, none of these cases can run.
        ASSERT_TRUE(QSslSocket::supportsSsl());
        secenekler_.guvenilen_sertifikalar = {QSslCertificate(vesk::test::TEST_KOK_SERTIFIKASI)};
        // A certificate that failed to parse would make every handshake fail for the wrong reason.
        ASSERT_FALSE(secenekler_.guvenilen_sertifikalar.constFirst().isNull());
        secenekler_.saat = &saat_;
    }
    // The stamp of the last check, or null when none was written.
    Json son() const {
        const Json ayarlar = ay::ayarlari_oku();
        // The key is looked up only when present, so a missing stamp comes back as null and cannot
        // be mistaken for a written value.
        return ayarlar.contains("guncelleme_son") ? ayarlar["guncelleme_son"] : Json();
    }

    SahteSaat saat_{1.7e9};
    gn::Secenekler secenekler_;
};

TEST_F(KontrolEt, SendsOneGetWithTheProductAsUserAgentAndReportsANewerVersion) {
    YerelSunucu sunucu([](const QByteArray&) {
        return Cevap{http(200, R"({"surum": "1.10.2", "indirme": "https://example.org/indir", "not": 1})")};
    });
    const Sonuc s = arka_planda(sunucu.adres(), "1.9.5", secenekler_);
    ASSERT_FALSE(s.hata) << *s.hata;
    ASSERT_TRUE(s.yeni);
    EXPECT_EQ(*s.yeni, (gn::YeniSurum{"1.10.2", "https://example.org/indir"}));
    // The stamp is the fake clock's time, not the wall clock's.
    EXPECT_EQ(son(), Json(1.7e9));

    ASSERT_EQ(sunucu.istekler().size(), 1u);
    const QByteArray istek = sunucu.istekler()[0];
    EXPECT_TRUE(istek.startsWith("GET /surum.json HTTP/1.1\r\n")) << istek.toStdString();
    // The User-Agent carries the running version passed in, not the offered one.
    EXPECT_TRUE(istek.contains("\r\nUser-Agent: Varnoquill/1.9.5\r\n")) << istek.toStdString();

    // By default the running version is this build's.
    ASSERT_FALSE(arka_planda(sunucu.adres(), vesk::SURUM, secenekler_).hata);
    // The second request must name the build's own version.
    EXPECT_TRUE(sunucu.istekler()[1].contains("\r\nUser-Agent: Varnoquill/1.1.2\r\n"));
}

// What the version file holds decides the answer; once it parses, the day's
// check counts as done whatever it holds.
TEST_F(KontrolEt, ContentOfTheVersionFile) {
    // Each row runs against a fresh server and data folder. The offered version keeps its blanks
    // in the result, though they are trimmed for comparing, and a JSON number is turned into text.
    // An invalid running version fails too, and a download address that is not https fails even
    // when the offer is older, uppercase HTTPS included. Only a body that does not parse leaves
    // the stamp unwritten.
    const struct {
        const char* ad;
        QByteArray govde;
        QString simdiki;
        std::optional<gn::YeniSurum> yeni;
        std::string hata;  // part of the error text; empty: no error
        bool damga;        // guncelleme_son written
    } durumlar[] = {
        {"newer", R"({"surum": "1.10.2", "indirme": "https://x.example/a"})", "1.9.5",
         gn::YeniSurum{"1.10.2", "https://x.example/a"}, "", true},
        {"equal", R"({"surum": "1.1.2", "indirme": "https://x.example/a"})", "1.1.2", std::nullopt, "", true},
        {"older", R"({"surum": "1.0.9", "indirme": "https://x.example/a"})", "1.1.2", std::nullopt, "", true},
        {"longer", R"({"surum": "1.1.2.0", "indirme": "https://x.example/a"})", "1.1.2",
         gn::YeniSurum{"1.1.2.0", "https://x.example/a"}, "", true},
        {"blanks kept", R"({"surum": " 1.2.0 ", "indirme": "https://x.example/a"})", "1.1.2",
         gn::YeniSurum{" 1.2.0 ", "https://x.example/a"}, "", true},
        {"number", R"({"surum": 2, "indirme": "https://x.example/a"})", "1.1.2",
         gn::YeniSurum{"2", "https://x.example/a"}, "", true},
        {"beta", R"({"surum": "1.2.beta", "indirme": "https://x.example/a"})", "1.1.2", std::nullopt, "1.2.beta",
         true},
        {"empty part", R"({"surum": "1..2", "indirme": "https://x.example/a"})", "1.1.2", std::nullopt, "1..2", true},
        {"bad running version", R"({"surum": "1.2", "indirme": "https://x.example/a"})", "1.x", std::nullopt, "1.x",
         true},
        {"plain http", R"({"surum": "9.0", "indirme": "http://x.example/a"})", "1.1.2", std::nullopt,
         "guvensiz indirme adresi: http://x.example/a", true},
        {"capitals", R"({"surum": "9.0", "indirme": "HTTPS://x.example/a"})", "1.1.2", std::nullopt,
         "guvensiz indirme adresi: HTTPS://x.example/a", true},
        {"not https even when older", R"({"surum": "0.1", "indirme": "ftp://x"})", "1.1.2", std::nullopt,
         "guvensiz indirme adresi: ftp://x", true},
        {"no indirme", R"({"surum": "9.0"})", "1.1.2", std::nullopt, "indirme", true},
        {"not an object", R"(["9.0", "https://x.example/a"])", "1.1.2", std::nullopt, "nesne", true},
        {"not json", "<html>hata</html>", "1.1.2", std::nullopt, "parse", false},
        {"cut document", R"({"surum": "9.0", "indir)", "1.1.2", std::nullopt, "parse", false},
        {"empty body", "", "1.1.2", std::nullopt, "parse", false},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        // Clears the stamp left by the previous row.
        vesk::test::veri_dizinini_temizle();
        // Capturing d by reference holds because the server is destroyed at the end of this
        // iteration.
        YerelSunucu sunucu([&](const QByteArray&) { return Cevap{http(200, d.govde)}; });
        const Sonuc s = arka_planda(sunucu.adres(), d.simdiki, secenekler_);
        if (d.hata.empty()) {
            EXPECT_FALSE(s.hata) << *s.hata;
            EXPECT_EQ(s.yeni, d.yeni);
        } else {
            ASSERT_TRUE(s.hata);
            // The expected error is matched as a substring of the message.
            EXPECT_NE(s.hata->find(d.hata), std::string::npos) << *s.hata;
        }
        EXPECT_EQ(son(), d.damga ? Json(1.7e9) : Json());
    }
}

// Bytes past EN_BUYUK_YANIT are never read. So a document whose part beyond the limit is blank, or
// holds stray text only beyond the limit, still parses. Text inside the limit after the document
// fails, and so does a document that runs past the limit.
TEST_F(KontrolEt, ReadsNoMoreThanTheLimitOfTheBody) {
    const QByteArray belge = R"({"surum": "9.0", "indirme": "https://x.example/a"})";
    const struct {
        const char* ad;
        QByteArray govde;
        bool gecerli;
    } durumlar[] = {
        // Only blanks fall after the limit: the document is whole.
        {"blanks cut", belge + QByteArray(20000 - belge.size(), ' '), true},
        {"exactly the limit", belge + QByteArray(gn::EN_BUYUK_YANIT - belge.size(), '\n'), true},
        // The document itself goes on after the limit.
        {"document cut",
         R"({"surum": "9.0", "indirme": "https://x.example/a", "dolgu": ")" + QByteArray(20000, 'a') + "\"}",
         false},
        {"text after the document", belge + QByteArray(gn::EN_BUYUK_YANIT - belge.size(), ' ') + "x", true},
        {"text within the limit", belge + " x" + QByteArray(20000, ' '), false},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        vesk::test::veri_dizinini_temizle();
        YerelSunucu sunucu([&](const QByteArray&) { return Cevap{http(200, d.govde)}; });
        const Sonuc s = arka_planda(sunucu.adres(), "1.1.2", secenekler_);
        // A failed parse must also leave the stamp unwritten.
        EXPECT_EQ(!s.hata, d.gecerli) << s.hata.value_or("");
        EXPECT_EQ(son(), d.gecerli ? Json(1.7e9) : Json());
    }
}

TEST_F(KontrolEt, ClosesTheConnectionAtTheLimitInsteadOfWaitingForTheRest) {
    // The server promises far more than it sends and then goes quiet.
    const QByteArray belge = R"({"surum": "9.0", "indirme": "https://x.example/a"})";
    // Sends 10 bytes beyond the limit, so the client reaches its limit while the connection is
    // still open and the declared million bytes are far from arriving.
    const QByteArray ilk = belge + QByteArray(gn::EN_BUYUK_YANIT - belge.size() + 10, ' ');
    YerelSunucu sunucu([&](const QByteArray&) { return Cevap{http(200, ilk, {}, 1'000'000), true}; });
    const Sonuc s = arka_planda(sunucu.adres(), "1.1.2", secenekler_);
    ASSERT_FALSE(s.hata) << *s.hata;
    EXPECT_EQ(s.yeni, (gn::YeniSurum{"9.0", "https://x.example/a"}));
    // The bound separates stopping at the limit from waiting for the rest; this server closes only
    // when it is destroyed, after the check returns.
    EXPECT_LT(s.sure_sn, 4.0) << "waited for the rest of the body";
}

// Every failure below must give an error, no result and an unchanged stamp, within 5 s.
TEST_F(KontrolEt, NetworkFailuresLeaveTheStampAlone) {
    const QByteArray iyi = R"({"surum": "9.0", "indirme": "https://x.example/a"})";
    const struct {
        const char* ad;
        std::function<Cevap(const YerelSunucu&)> cevap;
        bool kok_guvenilir;
        std::string hata;
    } durumlar[] = {
        {"not found", [](const YerelSunucu&) { return Cevap{http(404, "{}")}; }, true, "Not Found"},
        {"redirect to plain http",
         [](const YerelSunucu& s) {
             // Redirects to plain http on the same port; the client must refuse to follow.
             return Cevap{http(302, {}, "Location: http://127.0.0.1:" + QByteArray::number(s.port()) + "/x\r\n")};
         },
         true, "Insecure redirect"},
        {"untrusted certificate", [&](const YerelSunucu&) { return Cevap{http(200, iyi)}; }, false,
         "SSL handshake failed"},
        {"silent server", [](const YerelSunucu&) { return Cevap{{}, true}; }, true, "zaman asimi"},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        vesk::test::veri_dizinini_temizle();
        // The handler needs the server's own port, which exists only after construction. The
        // pointer is set before any request can arrive, since the request comes from arka_planda
        // further down.
        const YerelSunucu* kendisi = nullptr;
        YerelSunucu sunucu([&](const QByteArray&) { return d.cevap(*kendisi); });
        kendisi = &sunucu;
        gn::Secenekler secenekler = secenekler_;
        // Short only where the wait itself is the point: a slow handshake
        // must not turn the other cases into time-outs.
        if (d.hata == "zaman asimi") secenekler.zaman_asimi_ms = 500;
        if (!d.kok_guvenilir) secenekler.guvenilen_sertifikalar.clear();  // the system's authorities
        const Sonuc s = arka_planda(sunucu.adres(), "1.1.2", secenekler);
        ASSERT_TRUE(s.hata);
        EXPECT_NE(s.hata->find(d.hata), std::string::npos) << *s.hata;
        EXPECT_FALSE(s.yeni);
        EXPECT_LT(s.sure_sn, 5.0);
        // A failure must not count as the day's check.
        EXPECT_EQ(son(), Json());
        // Nothing was fetched after a refused redirect or certificate.
        EXPECT_LE(sunucu.istekler().size(), 1u);
    }
}

TEST_F(KontrolEt, AHandshakeThatIsNeverAnsweredTimesOut) {
    // The system accepts the connection for a listener that never reads.
    QTcpServer dilsiz;
    // This listener is never asked for its connections, so the TCP connection completes in the
    // system's backlog but no TLS answer ever comes.
    ASSERT_TRUE(dilsiz.listen(QHostAddress::LocalHost, 0));
    gn::Secenekler secenekler = secenekler_;
    // A short time-out keeps the case fast, and the 3 s bound shows that the handshake wait is
    // limited by it.
    secenekler.zaman_asimi_ms = 300;
    const Sonuc s =
        arka_planda("https://127.0.0.1:" + QString::number(dilsiz.serverPort()) + "/surum.json", "1.1.2", secenekler);
    ASSERT_TRUE(s.hata);
    EXPECT_NE(s.hata->find("zaman asimi"), std::string::npos) << *s.hata;
    EXPECT_LT(s.sure_sn, 3.0);
    EXPECT_EQ(son(), Json());
}

// Addresses that are not https, an empty one included, are refused before any connection is made;
// zero connections on the server proves nothing was sent.
TEST_F(KontrolEt, AnAddressThatIsNotHttpsIsNeverAsked) {
    YerelSunucu sunucu([](const QByteArray&) { return Cevap{http(200, "{}")}; });
    for (const QString& adres : {"http://127.0.0.1:" + QString::number(sunucu.port()) + "/surum.json",
                                QString("ftp://127.0.0.1/surum.json"), QString("surum.json"), QString()}) {
        const Sonuc s = arka_planda(adres, "1.1.2", secenekler_);
        ASSERT_TRUE(s.hata) << adres.toStdString();
        EXPECT_NE(s.hata->find("guvensiz guncelleme adresi"), std::string::npos) << *s.hata;
    }
    EXPECT_EQ(sunucu.baglantilar(), 0);
    EXPECT_EQ(son(), Json());
}

TEST_F(KontrolEt, ASettingsFileThatCannotBeWrittenFailsTheCheck) {
    // A folder in the settings file's place: the stamp cannot be written.
    ASSERT_TRUE(QDir().mkpath(ay::AYARLAR_DOSYASI()));
    YerelSunucu sunucu([](const QByteArray&) {
        return Cevap{http(200, R"({"surum": "9.0", "indirme": "https://x.example/a"})")};
    });
    const Sonuc s = arka_planda(sunucu.adres(), "1.1.2", secenekler_);
    // A newer version was offered, yet failing to write the stamp fails the whole check and
    // returns no result.
    EXPECT_TRUE(s.hata);
    EXPECT_FALSE(s.yeni);
}

}  // namespace
