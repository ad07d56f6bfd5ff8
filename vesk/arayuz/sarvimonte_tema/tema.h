// The theme: the widget style, the application palette built from the colour
// set of the system's light or dark scheme, and one signal after every
// application of the theme. Start-up calls uygula once, before the style
// sheet and before any window; from then on the theme follows the system.
#pragma once

#include "vesk/arayuz/sarvimonte_tema/belirtecler.h"
#include "vesk/platform/arayuz/renk_semasi.h"

#include <QObject>
#include <QPalette>
#include <QString>
#include <QStringList>

class QApplication;

namespace vesk::arayuz::sarvimonte_tema {

// The lowest Windows build that gets the "windows11" style.
inline constexpr int WINDOWS11_TABAN_DERLEME = 22000;

// The one object that carries the theme-changed signal; only the theme makes
// it. Handlers run on the user-interface thread inside the emitting call, in
// the order they were connected, always after the new palette is set:
//   QObject::connect(&tema_degisti_sinyali(), &TemaSinyalleri::degisti, this, ...);
class TemaSinyalleri final : public QObject {
    Q_OBJECT
signals:
    void degisti();

private:
    TemaSinyalleri() = default;
    friend TemaSinyalleri& tema_degisti_sinyali();
};

// Sets the style, applies the palette of the system's current scheme, emits
// the signal, then follows the system's scheme changes.
void uygula(QApplication& app);

// KOYU while the scheme in effect is dark, else ACIK (also before uygula).
const Belirtecler& etkin_belirtecler();

// The signal object, made at first use and kept for the life of the process.
TemaSinyalleri& tema_degisti_sinyali();

// The style for this machine: "windows11" or "Fusion".
QString secilecek_stil();

// --- Inner steps, open for tests ---------------------------------------------

// The pure style decision: "windows11" only on Windows from build 22000 on
// when the style factory offers exactly that name; "Fusion" otherwise.
QString _stil_adi(int derleme, const QString& sistem, const QStringList& mevcut_stiller);

// The palette of a scheme: the dark set's for Dark, the light set's otherwise.
QPalette _palet_kur(platform::RenkSemasi sema);

// Reads the system's scheme (Unknown counts as Light), sets the palette,
// emits the signal.
void _yeniden_uygula(QApplication& app);

}  // namespace vesk::arayuz::sarvimonte_tema
