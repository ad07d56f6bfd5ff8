/*
 * Tells which colour scheme the system uses, light or dark, and signals when it changes. On Qt 6.5
 * and later it forwards QStyleHints. Older Qt reads the settings portal once, blocking with a
 * timeout, and keeps a palette-based guess as the fallback while the portal gives no usable value.
 * renk_semasi_kaynagi returns a source set from outside if there is one, otherwise a system source
 * built lazily and never freed.
 */
#include "vesk/platform/arayuz/renk_semasi.h"

#include <QGuiApplication>

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#include <QStyleHints>
#else
#include <QColor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#endif

namespace vesk::platform {

#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)

std::optional<RenkSemasi> portal_semasi(const QVariant& deger) {
    QVariant ic = deger;
    // Read answers with a variant inside a variant; the change signal with one.
    for (int i = 0; i < 3 && ic.metaType() == QMetaType::fromType<QDBusVariant>(); ++i) {
        ic = ic.value<QDBusVariant>().variant();
    }
    // Only integer types are accepted. A string or bool gives nullopt, so the caller keeps the
    // value it had.
    switch (ic.metaType().id()) {
        case QMetaType::UInt:
        case QMetaType::Int:
        case QMetaType::UShort:
        case QMetaType::Short:
        case QMetaType::UChar:
        case QMetaType::ULongLong:
        case QMetaType::LongLong:
            break;
        default:
            return std::nullopt;
    }
    // 1 maps to Dark and 2 to Light. Any other number maps to Unknown, for example 0 (no
    // preference) or 7.
    switch (ic.toLongLong()) {
        case 1:
            return RenkSemasi::Dark;
        case 2:
            return RenkSemasi::Light;
        default:
            return RenkSemasi::Unknown;
    }
}

RenkSemasi palet_semasi(const QPalette& palet) {
    const int zemin = palet.color(QPalette::Active, QPalette::Window).lightness();
    const int metin = palet.color(QPalette::Active, QPalette::WindowText).lightness();
    // A white window (lightness 255) with black text (0) gives Light. Equal lightness also gives
    // Light.
    return zemin < metin ? RenkSemasi::Dark : RenkSemasi::Light;
}

namespace {

const QString PORTAL_SERVISI = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PORTAL_YOLU = QStringLiteral("/org/freedesktop/portal/desktop");
const QString PORTAL_ARAYUZU = QStringLiteral("org.freedesktop.portal.Settings");
const QString GORUNUM = QStringLiteral("org.freedesktop.appearance");
const QString RENK_ANAHTARI = QStringLiteral("color-scheme");
// The first read happens at start-up on the user-interface thread; a portal
// that does not answer in this time counts as absent.
constexpr int PORTAL_ZAMAN_ASIMI_MS = 1000;

class PortalRenkSemasi final : public RenkSemasiKaynagi {
    Q_OBJECT
public:
    PortalRenkSemasi(QDBusConnection hat, const QPalette& sistem_paleti)
        : palet_semasi_(palet_semasi(sistem_paleti)) {
        if (!hat.isConnected()) return;
        QDBusMessage istek = QDBusMessage::createMethodCall(PORTAL_SERVISI, PORTAL_YOLU, PORTAL_ARAYUZU,
                                                             QStringLiteral("Read"));
        istek << GORUNUM << RENK_ANAHTARI;
        // Blocks the calling thread for at most PORTAL_ZAMAN_ASIMI_MS. An error reply or a timeout
        // leaves portal_semasi_ empty, so sema falls back to the palette.
        const QDBusMessage yanit = hat.call(istek, QDBus::Block, PORTAL_ZAMAN_ASIMI_MS);
        if (yanit.type() == QDBusMessage::ReplyMessage && !yanit.arguments().isEmpty()) {
            portal_semasi_ = portal_semasi(yanit.arguments().constFirst());
        }
        // The subscription is made even when the read failed, so a later SettingChanged from the
        // portal still updates the scheme.
        hat.connect(PORTAL_SERVISI, PORTAL_YOLU, PORTAL_ARAYUZU, QStringLiteral("SettingChanged"), this,
                    SLOT(ayar_degisti(QString, QString, QDBusVariant)));
    }

    // Once the portal has answered, even with Unknown, the palette guess is no longer used.
    RenkSemasi sema() override { return portal_semasi_.value_or(palet_semasi_); }

private slots:
    void ayar_degisti(const QString& ad_alani, const QString& anahtar, const QDBusVariant& deger) {
        if (ad_alani != GORUNUM || anahtar != RENK_ANAHTARI) return;
        const std::optional<RenkSemasi> yeni = portal_semasi(QVariant::fromValue(deger));
        // A value that is not a number changes nothing and emits nothing.
        if (!yeni) return;
        portal_semasi_ = yeni;
        emit degisti(*yeni);
    }

private:
    RenkSemasi palet_semasi_ = RenkSemasi::Light;
    std::optional<RenkSemasi> portal_semasi_;
};

}  // namespace

std::unique_ptr<RenkSemasiKaynagi> portal_kaynagi(const QDBusConnection& hat, const QPalette& sistem_paleti) {
    return std::make_unique<PortalRenkSemasi>(hat, sistem_paleti);
}

namespace {
RenkSemasiKaynagi* sistem_kaynagi_yap() {
    // The palette is read before the theme puts its own in place: later the
    // application palette is ours and tells nothing about the system.
    return portal_kaynagi(QDBusConnection::sessionBus(), QGuiApplication::palette()).release();
}
}  // namespace

#else

namespace {

class SistemRenkSemasi final : public RenkSemasiKaynagi {
    Q_OBJECT
public:
    // Forwards the toolkit's change signal signal-to-signal, so degisti carries exactly the
    // toolkit's value.
    SistemRenkSemasi() {
        connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this,
                &RenkSemasiKaynagi::degisti);
    }
    RenkSemasi sema() override { return QGuiApplication::styleHints()->colorScheme(); }
};

RenkSemasiKaynagi* sistem_kaynagi_yap() { return new SistemRenkSemasi; }

}  // namespace

#endif

namespace {
// Not owned here. The caller keeps the object alive while it stays set.
RenkSemasiKaynagi* yerine_konan = nullptr;
}  // namespace

RenkSemasiKaynagi& renk_semasi_kaynagi() {
    // The override is checked on every call, so setting nullptr goes straight back to the system
    // source. That source is built at most once.
    if (yerine_konan != nullptr) return *yerine_konan;
    // Kept until the process ends; never destroyed, so no D-Bus connection is
    // torn down after the application object has gone.
    static RenkSemasiKaynagi* const sistem = sistem_kaynagi_yap();
    return *sistem;
}

void renk_semasi_kaynagini_ayarla(RenkSemasiKaynagi* kaynak) { yerine_konan = kaynak; }

}  // namespace vesk::platform

#include "renk_semasi.moc"
