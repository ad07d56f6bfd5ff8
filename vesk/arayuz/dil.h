// The interface language on the toolkit's side: one call switches the
// program's own texts, the toolkit's texts and number formats (default
// locale and its "qtbase" translation) and the layout direction together,
// so that no window shows a mix of languages.
#pragma once

#include <QString>

#include <optional>

class QApplication;
class QTranslator;

namespace vesk::arayuz::dil {

// Applies kod (English when it is no supported code) and returns the code
// in effect. Replaces whatever the previous call installed. The toolkit's
// texts come through _kisayol_isaretsiz. A toolkit translation that cannot
// be loaded is no failure: for any language but English one line goes to
// standard error and the toolkit keeps its own texts. Does not store the
// choice.
QString uygula(QApplication& uygulama, const QString& kod);

// The language to start with: the stored choice, else the system's
// language, else English.
QString baslangic_dili();

// The code stored under "dil" in the settings when it is a supported code
// (exact comparison), else nothing.
std::optional<QString> ayarlar_dili();

// The folder of the toolkit's own translation files: where the toolkit says
// they were deployed. Tests put another in its place; an empty text goes
// back to the toolkit's.
QString qt_ceviri_dizini();
void qt_ceviri_dizinini_ayarla(const QString& dizin);

// The toolkit translator the last call installed, or nullptr.
QTranslator* etkin_cevirmen();

// --- Inner steps, open for tests ---------------------------------------------

// A text of the toolkit's translation as the interface shows it: without the
// mark ("&") that names a letter of the Arabic script as the letter Alt picks,
// as in "&نعم". The style underlines the marked letter as a text run of its
// own, which breaks the joining of the letters around it (a lam-alef falls
// apart, a letter takes its lone form): the word comes out wider than the
// width every widget measured for it, and the style cuts it off, under the
// icon on a button that has one. Other marks stay, and so does a literal
// ampersand written "&&".
QString _kisayol_isaretsiz(const QString& metin);

}  // namespace vesk::arayuz::dil
