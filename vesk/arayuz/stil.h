// The application-wide style sheet, generated from the colour set in effect
// and the application palette, and generated again on every theme change so
// that open windows recolour at once. Start-up calls uygula once, after the
// theme's uygula and before the window icon is set.
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QApplication;

namespace vesk::arayuz::stil {

// The base corner radius; push buttons, input boxes and lists use YARICAP - 2.
inline constexpr int YARICAP = 10;

// Sets the sheet for the application palette and keeps it in step with the
// theme: each call connects the regeneration once more, so call it once.
void uygula(QApplication& uygulama);

// The folder of the arrow and tick images: a folder of the program's own inside the
// data folder ("oklar"), made private to the user. Tests put another in its
// place with ok_klasorunu_ayarla; an empty text goes back to the default.
QString ok_klasoru();
void ok_klasorunu_ayarla(const QString& klasor);

// --- Inner steps, open for tests ---------------------------------------------

// The whole sheet for a palette and the colour set in effect. The arrow
// images it points to are drawn first if this colour has none yet.
QString _sayfa(const QPalette& p);

// Path of the arrow image of that colour and direction ("/" separators). The
// file is drawn, and written atomically, unless a usable image is there.
QString _ok_resmi(const QColor& renk, bool yukari);

// Path of the check-box tick image of that colour, drawn likewise.
QString _tik_resmi(const QColor& renk);

}  // namespace vesk::arayuz::stil
