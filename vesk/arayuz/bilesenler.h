// The shared widgets the windows take from one place: the duration text,
// font scaling, badge and dim labels, the countdown ring, the bar chart, and
// the card and statistic box of the theme package passed on.
//
// The labels get their look from the application style sheet (object names
// "rozet" and "soluk"); the ring and the chart read the palette and the token
// set in effect at every paint. None of them stores a colour or listens to
// the theme signal.
#pragma once

#include "vesk/arayuz/sarvimonte_tema/bilesenler.h"

#include <QComboBox>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QAbstractButton;
class QDialogButtonBox;
class QKeyEvent;
class QLabel;
class QWheelEvent;

namespace vesk::arayuz::bilesenler {

using sarvimonte_tema::basa_yasla;
using sarvimonte_tema::IstatistikKutusu;
using sarvimonte_tema::Kart;

// Durations and bar values above this many seconds are taken as this many:
// every whole number up to it is exact in a double.
inline constexpr double SAYI_UST_SINIRI = 9007199254740992.0;  // 2^53

// "1 h 15 min" / "40 min" in the active language ("bicim.sa_dk", "bicim.dk"):
// whole minutes of sn, seconds left over dropped. A value that is not a
// number, infinite or negative counts as 0; huge values are clamped.
QString sure_ozeti(double sn);

// A copy of ebeveyn's font, its point size times carpan (fractions kept),
// bold exactly when kalin is set. ebeveyn is not changed.
QFont yazi_tipi(const QWidget& ebeveyn, double carpan, bool kalin = false);

// metin set apart from the text it is put into (between the Unicode marks
// FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE): a Latin name at the head
// of a right-to-left sentence then neither turns the sentence left to right
// nor takes the words around it into its own order.
QString yalitilmis(const QString& metin);

// Keeps arac at least yukseklik pixels high. The application's style sheet
// gives every push button a minimum height of its own, which replaces one
// set in code whenever the widget is polished (at its first showing and at
// every theme change); this puts the widget's own back each time.
void asgari_yukseklik(QWidget& arac, int yukseklik);

// New labels without a parent; whoever places them owns them.
// rozet: a badge, fixed size in both directions.
QLabel* rozet(const QString& metin);
// soluk: dim text.
QLabel* soluk(const QString& metin = {});

// Puts the single-colour icon ad (boyut pixels) on dugme, and puts it there
// again after every theme change: an icon keeps the text colour it was made
// in, so one made in the light theme would vanish on a dark button.
void tema_simgesi(QAbstractButton& dugme, const QString& ad, int boyut = 20);

// The Close button of kutu, on a desktop that gives dialog buttons icons:
// the toolkit draws its Close icon in one fixed near-black, which all but
// vanishes on the dark theme's buttons, so the theme's "dismiss" icon takes
// its place, at the button's icon size, through tema_simgesi. Where the
// toolkit put no icon on it, the button is left as it is.
void kapat_simgesi(QDialogButtonBox& kutu);

// --- Choice box ----------------------------------------------------------------------

// A combo box whose choice does something large (a profile replaces both
// lists or goes into a schedule, a language rebuilds the window): it changes
// only on an entry picked in its open list. A wheel notch that passes over it
// goes on to its parent, which scrolls, and a key that would step the closed
// box to its neighbour or to a matching name opens the list instead, where
// the arrows and letters only move the highlight until Enter or a click picks.
class SecimKutusu : public QComboBox {
public:
    explicit SecimKutusu(QWidget* ebeveyn = nullptr);

protected:
    void wheelEvent(QWheelEvent* olay) override;
    void keyPressEvent(QKeyEvent* olay) override;
};

// --- Countdown ring ------------------------------------------------------------------

// The session screen's countdown: a track, an arc for the share of the
// period that remains (from 12 o'clock, clockwise), a large centre text and
// a small text below it. Painted from what ayarla last stored.
class HalkaSayac : public QWidget {
    Q_OBJECT
public:
    explicit HalkaSayac(QWidget* ebeveyn = nullptr);

    QSize sizeHint() const override;

    // Stores the fraction clamped to 0..1 (not a number or infinite: 0), the
    // two texts and the break flag (arc in the warning colour), then asks
    // for a repaint.
    void ayarla(double oran, const QString& metin, const QString& alt, bool mola = false);

    double oran() const { return _oran; }
    const QString& metin() const { return _metin; }
    const QString& alt() const { return _alt; }
    bool mola() const { return _mola; }

protected:
    void paintEvent(QPaintEvent* olay) override;

private:
    double _oran = 1.0;
    QString _metin;
    QString _alt;
    bool _mola = false;
};

// --- Bar chart ---------------------------------------------------------------------

// One bar: the label under it, the value that sets its height (seconds) and
// the text above it.
struct CubukGirisi {
    QString etiket;
    double deger = 0.0;
    QString metin;

    friend bool operator==(const CubukGirisi&, const CubukGirisi&) = default;
};

// Daily focus time as bars, left to right; the last bar (today) in the
// accent colour, the others faded.
class CubukGrafik : public QWidget {
    Q_OBJECT
public:
    explicit CubukGrafik(QWidget* ebeveyn = nullptr);

    // Replaces the bars and asks for a repaint. Values that are not a
    // number, infinite or negative count as 0; huge values are clamped.
    void ayarla(const QList<CubukGirisi>& veri);
    const QList<CubukGirisi>& veri() const { return _veri; }

protected:
    void paintEvent(QPaintEvent* olay) override;

private:
    QList<CubukGirisi> _veri;
};

// --- Inner steps, open for tests ------------------------------------------------------

// 0 for a value that is not a number, infinite or not above 0; ust for one
// above ust; the value itself otherwise.
double _sayi_sinirla(double deger, double ust);

// The ring's fraction: within 0..1, and 0 for a value that is not a number
// or infinite.
double _oran_sinirla(double oran);

// Where the arc starts (12 o'clock) and its span for a fraction, in
// sixteenths of a degree; the span is negative (clockwise), truncated
// toward zero.
inline constexpr int HALKA_BASLANGIC_ACISI = 90 * 16;
int _yay_acisi(double oran);

// Everything the ring's painting places, for a widget of that size.
struct HalkaGeometrisi {
    int cap = 0;               // the shorter side minus 16
    double kalinlik = 0.0;     // pen width of track and arc
    QRectF kutu;               // the ring's square, inset by half the pen
    int merkez_piksel = 0;     // centre text, pixel size (bold)
    QRectF merkez_kutusu;
    int alt_piksel = 0;        // sub-text, pixel size
    QRectF alt_kutusu;
    // The widest the sub-text may be: the chord inside the track at the
    // lower edge of its box, less a margin, so it never reaches the stroke.
    double alt_genislik = 0.0;
};
HalkaGeometrisi _halka_geometrisi(int genislik, int yukseklik);

// The sub-text as painted: a font a little smaller than yazi and, if even
// that is too wide, the text elided in its middle, so that it fits within
// g.alt_genislik. yazi comes in at g.alt_piksel.
struct AltYazi {
    QFont yazi;
    QString metin;
};
AltYazi _alt_yazi(const HalkaGeometrisi& g, const QFont& yazi, const QString& metin);

// Where each bar and its two texts go.
struct CubukYeri {
    QRectF cubuk;                        // the bar (corner radii 5)
    QRectF etiket_kutusu;                // label under the bar
    std::optional<QRectF> metin_kutusu;  // text above the bar; none for a value of 0
    bool vurgulu = false;                // the last bar: full accent colour
};
struct CubukGeometrisi {
    double en_buyuk = 1.0;  // the largest value, 1.0 when all are 0
    double aralik = 0.0;    // width of each bar's slot
    double cubuk_g = 0.0;   // width of each bar
    double ust = 0.0;       // top of a full-height bar
    double alt = 0.0;       // bottom edge of every bar
    std::vector<CubukYeri> cubuklar;
};
// degerler are taken as _sayi_sinirla leaves them. Empty for no values.
CubukGeometrisi _cubuk_geometrisi(double genislik, double yukseklik, int yazi_h, const std::vector<double>& degerler);

}  // namespace vesk::arayuz::bilesenler
