// The system's light or dark colour scheme and its change notice.
//
// Qt 6.5 and later report the scheme through QStyleHints; for older Qt the
// source of ours asks the freedesktop settings portal
// ("org.freedesktop.appearance" / "color-scheme") over D-Bus and follows its
// change signal, and without the portal it judges the lightness of the
// system palette. The theme reads only the source in effect, so tests put a
// fake in its place.
#pragma once

#include <QObject>
#include <QtGlobal>

#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
#include <QPalette>
#include <QVariant>
#include <memory>
#include <optional>
class QDBusConnection;
#endif

namespace vesk::platform {

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
using RenkSemasi = Qt::ColorScheme;
#else
// The same values as Qt::ColorScheme of newer Qt.
enum class RenkSemasi { Unknown, Light, Dark };
#endif

class RenkSemasiKaynagi : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The scheme now; Unknown when the system does not tell.
    virtual RenkSemasi sema() = 0;

signals:
    // The system's scheme has changed (emitted on the user-interface thread).
    void degisti(vesk::platform::RenkSemasi yeni);
};

// The source in effect: the one set by renk_semasi_kaynagini_ayarla, else
// the system's, made at first use (a QGuiApplication must exist by then) and
// kept for the life of the process.
RenkSemasiKaynagi& renk_semasi_kaynagi();

// Puts a source (a fake in tests) in place of the system's; nullptr goes back
// to the system's. The caller keeps ownership.
void renk_semasi_kaynagini_ayarla(RenkSemasiKaynagi* kaynak);

#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
// The portal's "color-scheme" value (a uint, possibly wrapped in D-Bus
// variants): 1 dark, 2 light, 0 or anything else no preference (Unknown).
// nullopt when the value is no number at all.
std::optional<RenkSemasi> portal_semasi(const QVariant& deger);

// Dark when the window is darker than its text, else light.
RenkSemasi palet_semasi(const QPalette& palet);

// The portal-backed source on the bus `hat`: it reads the portal once at
// once and then follows its change signal; while the portal gives no usable
// answer it judges `sistem_paleti`. The system's source is one of these on
// the session bus with the palette in place before the theme sets its own.
std::unique_ptr<RenkSemasiKaynagi> portal_kaynagi(const QDBusConnection& hat, const QPalette& sistem_paleti);
#endif

}  // namespace vesk::platform
