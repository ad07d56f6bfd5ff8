/*
 * Tests where the app reads the system's light or dark scheme. A fake source can be put in place
 * of the global one and is removed again when its guard ends. Below Qt 6.5 the file also tests how
 * desktop-portal values and palettes map to a scheme. It then starts a private D-Bus daemon with a
 * fake settings portal on its own thread and checks that portal_kaynagi reads the value at start,
 * follows SettingChanged for "color-scheme" only, and falls back to the palette's brightness when
 * no portal answers or the portal reports an error.
 */
#include "vesk/platform/arayuz/renk_semasi.h"
#include "destek/test_destek.h"

#include "sahte/sahte_renk_semasi.h"

#include <QSignalSpy>

#include <atomic>
#include <memory>
#include <gtest/gtest.h>

using vesk::platform::RenkSemasi;

// While the guard is alive the global accessor returns the fake; after the block it no longer
// does.
TEST(RenkSemasiKaynagi, YerineKonanKaynakOkunurVeGeriAlinir) {
    vesk::test::SahteRenkSemasi sahte(RenkSemasi::Dark);
    {
        vesk::test::SahteRenkSemasiYerinde yerinde(sahte);
        EXPECT_EQ(&vesk::platform::renk_semasi_kaynagi(), &sahte);
        EXPECT_EQ(vesk::platform::renk_semasi_kaynagi().sema(), RenkSemasi::Dark);
    }
    EXPECT_NE(&vesk::platform::renk_semasi_kaynagi(), &sahte);
}

#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

using vesk::platform::palet_semasi;
using vesk::platform::portal_semasi;

// 0 is Unknown, 1 Dark, 2 Light and other numbers Unknown; a signed 1 is accepted too. One or two
// levels of QDBusVariant are unwrapped, and strings, invalid values and booleans give nullopt,
// meaning the value could not be read.
TEST(PortalSemasi, DegerlerinAnlami) {
    struct Durum {
        QVariant deger;
        std::optional<RenkSemasi> beklenen;
    } durumlar[] = {
        {QVariant::fromValue(0u), RenkSemasi::Unknown},
        {QVariant::fromValue(1u), RenkSemasi::Dark},
        {QVariant::fromValue(2u), RenkSemasi::Light},
        {QVariant::fromValue(7u), RenkSemasi::Unknown},
        {QVariant::fromValue(1), RenkSemasi::Dark},
        // Read answers with a variant in a variant, the change signal with one.
        {QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u))), RenkSemasi::Dark},
        {QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(2u))))),
         RenkSemasi::Light},
        {QVariant(QStringLiteral("dark")), std::nullopt},
        {QVariant(), std::nullopt},
        {QVariant::fromValue(QDBusVariant(QVariant(true))), std::nullopt},
    };
    // Traces each case by its type name, or by "invalid" for an empty QVariant, whose typeName is
    // null.
    for (const Durum& d : durumlar) {
        SCOPED_TRACE(d.deger.typeName() ? d.deger.typeName() : "invalid");
        EXPECT_EQ(portal_semasi(d.deger), d.beklenen);
    }
}

// A palette counts as dark when its window colour is darker than its text colour.
TEST(PaletSemasi, PencereMetindenKoyuysaKoyu) {
    QPalette acik;
    acik.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    acik.setColor(QPalette::WindowText, Qt::black);
    EXPECT_EQ(palet_semasi(acik), RenkSemasi::Light);

    QPalette koyu;
    koyu.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    koyu.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(palet_semasi(koyu), RenkSemasi::Dark);
}

// --- The portal over a private bus ------------------------------------------------

using vesk::test::olay_dongusu;

namespace {

// The bus name, object path and interface of the desktop settings portal, which the fake takes
// over on the private bus.
const char* const PORTAL_SERVISI = "org.freedesktop.portal.Desktop";
const char* const PORTAL_YOLU = "/org/freedesktop/portal/desktop";
const char* const PORTAL_ARAYUZU = "org.freedesktop.portal.Settings";

// A settings portal that answers "color-scheme" with a value the test sets,
// or with an error when it has none.
class SahtePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // -1 means the fake has no value and answers with an error. The value is atomic because the
    // test's thread sets it while Read runs on the portal's thread.
    std::atomic<int> deger{-1};

public slots:
    QDBusVariant Read(const QString& ad_alani, const QString& anahtar) {
        // Anything other than the appearance namespace's "color-scheme" key, or no value at all,
        // gets a NotFound error reply.
        if (deger.load() < 0 || ad_alani != "org.freedesktop.appearance" || anahtar != "color-scheme") {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("yok"));
            return {};
        }
        // The portal's Read wraps the value in a second variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(uint(deger.load())))));
    }
};

// A bus of our own for one test, with the fake portal answering on a thread
// of its own (the source's first read blocks the test's thread).
class OzelHat : public ::testing::Test {
protected:
    // Skips when dbus-daemon is missing. Otherwise it writes a session-bus config that listens on
    // a socket in the temporary directory, lets anyone own names and send anywhere, and starts the
    // daemon.
    void SetUp() override {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(gecici_.isValid());
        const QString ayar = gecici_.filePath("hat.conf");
        QFile dosya(ayar);
        ASSERT_TRUE(dosya.open(QIODevice::WriteOnly));
        dosya.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                    "<busconfig><type>session</type><listen>unix:dir=" +
                    QFile::encodeName(gecici_.path()) +
                    "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                    "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                    "<allow own=\"*\"/></policy></busconfig>\n");
        dosya.close();
        // With --nofork the process stays the child, and --print-address=1 writes the bus address
        // to stdout as one line.
        daemon_.start(daemon, {"--config-file=" + ayar, "--nofork", "--print-address=1"});
        ASSERT_TRUE(daemon_.waitForStarted(5000));
        QElapsedTimer sure;
        sure.start();
        while (!daemon_.canReadLine() && sure.elapsed() < 5000) daemon_.waitForReadyRead(100);
        // Waits up to five seconds for that line; an empty address fails the setup.
        adres_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        ASSERT_FALSE(adres_.isEmpty());

        portal_iplik_.start();
        // The portal is moved to its thread before it is registered, so calls to it run there
        // while the test's thread waits for its reply.
        portal_.moveToThread(&portal_iplik_);
        // Registers only the object here; the service name is claimed later by portal_kaydet, so
        // some tests can run with no owner of the portal name.
        QDBusConnection hizmet = QDBusConnection::connectToBus(adres_, QStringLiteral("portal"));
        ASSERT_TRUE(hizmet.isConnected());
        ASSERT_TRUE(hizmet.registerObject(PORTAL_YOLU, &portal_, QDBusConnection::ExportAllSlots));
        // The client connection is separate from the portal's, so the source under test talks to
        // the portal over the bus like a real program.
        istemci_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(adres_, QStringLiteral("istemci")));
        ASSERT_TRUE(istemci_->isConnected());
    }
    // Releases the client, closes both named connections, stops the portal's thread and only then
    // kills the daemon.
    void TearDown() override {
        istemci_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("istemci"));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        portal_iplik_.quit();
        portal_iplik_.wait();
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.kill();
            daemon_.waitForFinished(5000);
        }
    }

    void portal_kaydet() {
        ASSERT_TRUE(QDBusConnection(QStringLiteral("portal")).registerService(PORTAL_SERVISI));
    }
    // Emits SettingChanged as the portal does, with the value wrapped in a single variant; the
    // namespace and key can be changed to send keys that are not ours.
    void portal_bildir(uint deger, const char* ad_alani = "org.freedesktop.appearance",
                       const char* anahtar = "color-scheme") {
        QDBusMessage sinyal = QDBusMessage::createSignal(PORTAL_YOLU, PORTAL_ARAYUZU, "SettingChanged");
        sinyal << QString(ad_alani) << QString(anahtar) << QVariant::fromValue(QDBusVariant(QVariant::fromValue(deger)));
        ASSERT_TRUE(QDBusConnection(QStringLiteral("portal")).send(sinyal));
    }

    // A light or dark palette for the fallback path; in both, the window and text colours differ
    // clearly in brightness.
    static QPalette palet(bool koyu) {
        QPalette p;
        p.setColor(QPalette::Window, koyu ? QColor(0x20, 0x20, 0x20) : QColor(0xF0, 0xF0, 0xF0));
        p.setColor(QPalette::WindowText, koyu ? QColor(0xEE, 0xEE, 0xEE) : QColor(0x10, 0x10, 0x10));
        return p;
    }

    QTemporaryDir gecici_;
    QProcess daemon_;
    QString adres_;
    // The portal's thread is declared before portal_, so portal_ is destroyed first and the thread
    // after it.
    QThread portal_iplik_;
    SahtePortal portal_;
    std::unique_ptr<QDBusConnection> istemci_;
};

}  // namespace

// The portal holds 1 before the source is built, so the first read gives Dark.
TEST_F(OzelHat, PortalinDegeriOkunurVeDegisimiIzlenir) {
    portal_.deger = 1;
    portal_kaydet();
    auto kaynak = vesk::platform::portal_kaynagi(*istemci_, palet(false));
    EXPECT_EQ(kaynak->sema(), RenkSemasi::Dark);

    QSignalSpy dinleyici(kaynak.get(), &vesk::platform::RenkSemasiKaynagi::degisti);
    // Other keys of the portal are not ours.
    portal_bildir(2, "org.freedesktop.appearance", "accent-color");
    // The accent-color signal sent before this one must not count: after the first change a
    // further 100 ms pass and still exactly one degisti, carrying Light, must have arrived.
    portal_bildir(2);
    ASSERT_TRUE(olay_dongusu([&] { return dinleyici.count() >= 1; }));
    olay_dongusu([] { return false; }, 100);
    ASSERT_EQ(dinleyici.count(), 1);
    EXPECT_EQ(dinleyici.at(0).at(0).value<RenkSemasi>(), RenkSemasi::Light);
    EXPECT_EQ(kaynak->sema(), RenkSemasi::Light);

    // "No preference" reads as Unknown, which the theme treats as light.
    portal_bildir(0);
    // Value 0 arrives as a second change and reads as Unknown.
    ASSERT_TRUE(olay_dongusu([&] { return dinleyici.count() == 2; }));
    EXPECT_EQ(kaynak->sema(), RenkSemasi::Unknown);
}

// The name has no owner on this bus, so the result follows the palette: dark palette Dark, light
// palette Light.
TEST_F(OzelHat, PortalYoksaPaletinAydinligi) {
    // Nobody owns the portal's name on this bus.
    EXPECT_EQ(vesk::platform::portal_kaynagi(*istemci_, palet(true))->sema(), RenkSemasi::Dark);
    // A connection name that was never opened gives no bus at all and also falls back to the
    // palette.
    EXPECT_EQ(vesk::platform::portal_kaynagi(*istemci_, palet(false))->sema(), RenkSemasi::Light);
    // Nor without any bus.
    EXPECT_EQ(vesk::platform::portal_kaynagi(QDBusConnection(QStringLiteral("yok")), palet(true))->sema(),
              RenkSemasi::Dark);
}

// The portal owns its name but replies with an error, and the dark palette decides.
TEST_F(OzelHat, AnahtariBilmeyenPortaldePaletinAydinligi) {
    portal_.deger = -1;  // answers with an error, as an older portal does
    portal_kaydet();
    EXPECT_EQ(vesk::platform::portal_kaynagi(*istemci_, palet(true))->sema(), RenkSemasi::Dark);
}
#endif

#include "test_renk_semasi.moc"
