// The theme's own widgets: the card, the statistic box and the primary
// button. Each keeps a style sheet built from the token set in effect and
// builds it again on every theme-changed signal; no colour is written here.
//
// Rules for the windows that use them: at most one BirincilDugme per window
// or dialog (every other action is a plain QPushButton), and at most three
// type sizes per window: body, sub-heading (PUNTO_ALT_BASLIK) and heading
// (PUNTO_BASLIK).
#pragma once

#include <QFont>
#include <QFrame>
#include <QPushButton>
#include <QString>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace vesk::arayuz::sarvimonte_tema {

// A copy of kaynak's font, at punto points unless punto is empty, bold
// exactly when kalin is set (a bold font comes back plain for false).
QFont _yazi(const QWidget& kaynak, std::optional<int> punto, bool kalin);
// The heading font (14 pt, bold) and the sub-heading font (11 pt, bold).
QFont baslik_yazisi(const QWidget& kaynak);
QFont alt_baslik_yazisi(const QWidget& kaynak);

// Puts the text of etiket at the start of the line as the label's layout
// direction has it now (the right edge for right to left), keeping its
// vertical alignment. A label places a text by the direction of its own
// letters, so a value of digits or a Latin name would otherwise sit on the
// left of a right-to-left window. Windows are built anew in a new language,
// so the direction a label has when it is made is the one it keeps.
void basa_yasla(QLabel& etiket);

// A rounded, bordered box on the secondary background. Callers fill duzen;
// a card built with a title shows it first, in the sub-heading font.
class Kart : public QFrame {
    Q_OBJECT
public:
    explicit Kart(const QString& baslik = {}, QWidget* ebeveyn = nullptr);

    // Rewrites the title (after a language change); a card built without a
    // title stays without one.
    void baslik_ayarla(const QString& metin);
    // Sets the card's style sheet from the token set in effect.
    void _boya();

    QVBoxLayout* duzen = nullptr;
    QLabel* baslik_etiketi = nullptr;  // null for a card without a title
};

// A card with one large value ("--" until set) above a dim description.
class IstatistikKutusu : public Kart {
    Q_OBJECT
public:
    explicit IstatistikKutusu(const QString& aciklama = {}, QWidget* ebeveyn = nullptr);

    // The value text, then the box's tool tip (an empty ipucu clears it).
    void ayarla(const QString& deger, const QString& ipucu = {});
    void aciklama_ayarla(const QString& metin);
    // Sets the description's style sheet from the token set in effect.
    void _aciklama_boya();

    QLabel* deger = nullptr;
    QLabel* aciklama = nullptr;
};

// The window's main action: a push button on the accent fill.
class BirincilDugme : public QPushButton {
    Q_OBJECT
public:
    explicit BirincilDugme(const QString& metin = {}, QWidget* ebeveyn = nullptr);

    // Sets the button's style sheet from the token set in effect.
    void _boya();
};

}  // namespace vesk::arayuz::sarvimonte_tema
