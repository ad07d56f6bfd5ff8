/*
 * Implements the shared widgets and the pure geometry behind them. Values from files are clamped
 * before any integer conversion or painting. The ring's and the chart's paint events each get
 * their rectangles from a geometry function (_halka_geometrisi, _alt_yazi, _cubuk_geometrisi) fed
 * only with sizes and values, so the layout can be checked without painting. AsgariYukseklik is an
 * event filter owned by its widget that puts a minimum height back after each polish, and
 * tema_simgesi rebuilds an icon on every theme change. SecimKutusu ignores the wheel and turns the
 * stepping keys into opening its list.
 */
#include "vesk/arayuz/bilesenler.h"

#include "vesk/arayuz/sarvimonte_tema/simgeler.h"
#include "vesk/arayuz/sarvimonte_tema/tema.h"
#include "vesk/gunluk.h"
#include "vesk/ceviri.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QColor>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPushButton>
#include <QSizePolicy>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vesk::arayuz::bilesenler {

using sarvimonte_tema::Belirtecler;
using sarvimonte_tema::etkin_belirtecler;

// --- Helpers -------------------------------------------------------------------------

double _sayi_sinirla(double deger, double ust) {
    // Values come from files: NaN, infinities and negatives must not reach
    // an integer conversion or a bar height.
    if (!std::isfinite(deger) || !(deger > 0.0)) return 0.0;
    // Both ends of the result are known: 0 for anything not above 0, and at most ust, so the
    // callers' conversions stay in range.
    return deger > ust ? ust : deger;
}

QString sure_ozeti(double sn) {
    // Seconds are truncated, then split. For example, 4530.9 becomes 4530 s, which is 75 min, so
    // sa 1 and dk 15 and the "bicim.sa_dk" form; 59 s gives dk 0 and the "bicim.dk" form.
    const auto butun_sn = static_cast<std::int64_t>(std::trunc(_sayi_sinirla(sn, SAYI_UST_SINIRI)));
    const std::int64_t butun_dk = butun_sn / 60;
    const std::int64_t sa = butun_dk / 60;
    const std::int64_t dk = butun_dk % 60;
    if (sa != 0) return ceviri::D(QStringLiteral("bicim.sa_dk"), {{QStringLiteral("sa"), sa}, {QStringLiteral("dk"), dk}});
    return ceviri::D(QStringLiteral("bicim.dk"), {{QStringLiteral("dk"), dk}});
}

QString yalitilmis(const QString& metin) { return QChar(0x2068) + metin + QChar(0x2069); }

QFont yazi_tipi(const QWidget& ebeveyn, double carpan, bool kalin) {
    QFont yazi = ebeveyn.font();
    // A font sized in pixels reads -1 here; it keeps its size.
    if (yazi.pointSizeF() > 0.0) yazi.setPointSizeF(yazi.pointSizeF() * carpan);
    yazi.setBold(kalin);
    return yazi;
}

namespace {

class AsgariYukseklik final : public QObject {
public:
    // Parented to the widget, so the filter is deleted with it; the height is set at once for a
    // widget that is never polished again.
    AsgariYukseklik(QWidget& arac, int yukseklik) : QObject(&arac), _yukseklik(yukseklik) {
        arac.setMinimumHeight(yukseklik);
        arac.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* nesne, QEvent* olay) override {
        if (olay->type() == QEvent::Polish) {
            // The style polishes the widget in the widget's own handling of
            // this event, after the filters have seen it: let that happen
            // first, then put the height back.
            nesne->event(olay);
            static_cast<QWidget*>(nesne)->setMinimumHeight(_yukseklik);
            // Returning true keeps the widget from handling this Polish a second time, since it
            // has just been delivered by hand.
            return true;
        }
        // A new sheet polishes the widget before telling it of the change.
        if (olay->type() == QEvent::StyleChange) static_cast<QWidget*>(nesne)->setMinimumHeight(_yukseklik);
        // The StyleChange itself still goes on to the widget.
        return false;
    }

private:
    int _yukseklik;
};

}  // namespace

// Ownership passes to arac through the QObject parent; each call adds one more filter.
void asgari_yukseklik(QWidget& arac, int yukseklik) { new AsgariYukseklik(arac, yukseklik); }

QLabel* rozet(const QString& metin) {
    auto* etiket = new QLabel(metin);
    etiket->setObjectName(QStringLiteral("rozet"));
    etiket->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return etiket;
}

QLabel* soluk(const QString& metin) {
    auto* etiket = new QLabel(metin);
    etiket->setObjectName(QStringLiteral("soluk"));
    return etiket;
}

void tema_simgesi(QAbstractButton& dugme, const QString& ad, int boyut) {
    dugme.setIcon(sarvimonte_tema::simge(ad, boyut));
    // The connection's context is dugme, so it goes away when dugme is destroyed, and the captured
    // reference is never used after that; ad and boyut are copied.
    QObject::connect(&sarvimonte_tema::tema_degisti_sinyali(), &sarvimonte_tema::TemaSinyalleri::degisti, &dugme,
                     [&dugme, ad, boyut] {
                         gunluk::korumali([&] { dugme.setIcon(sarvimonte_tema::simge(ad, boyut)); });
                     });
}

void kapat_simgesi(QDialogButtonBox& kutu) {
    QPushButton* kapat = kutu.button(QDialogButtonBox::Close);
    // Returns when there is no Close button or the toolkit gave it no icon.
    if (kapat == nullptr || kapat->icon().isNull()) return;
    tema_simgesi(*kapat, QStringLiteral("dismiss"), kapat->iconSize().width());
}

// --- Choice box -----------------------------------------------------------------------

SecimKutusu::SecimKutusu(QWidget* ebeveyn) : QComboBox(ebeveyn) {
    // The wheel would otherwise take the focus on its way past.
    setFocusPolicy(Qt::StrongFocus);
}

// The ignored wheel event goes on to the parent, which scrolls, and the current entry stays
// unchanged.
void SecimKutusu::wheelEvent(QWheelEvent* olay) { olay->ignore(); }

void SecimKutusu::keyPressEvent(QKeyEvent* olay) {
    switch (olay->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // These keys would step a closed box to another entry; here they only open the list.
        showPopup();
        return;
    default:
        break;
    }
    const QString metin = olay->text();
    // A printable character opens the list and moves its highlight with keyboardSearch; Space and
    // non-text keys go to the base handler.
    if (olay->key() != Qt::Key_Space && !metin.isEmpty() && metin.front().isPrint()) {
        showPopup();
        view()->keyboardSearch(metin);
        return;
    }
    QComboBox::keyPressEvent(olay);
}

// --- Countdown ring -------------------------------------------------------------------

double _oran_sinirla(double oran) {
    if (!std::isfinite(oran)) return 0.0;
    return std::min(1.0, std::max(0.0, oran));
}

// The span in sixteenths of a degree, negative so it runs clockwise; an oran of 0.25 gives -1440,
// a quarter circle.
int _yay_acisi(double oran) { return static_cast<int>(-_oran_sinirla(oran) * 360.0 * 16.0); }

HalkaGeometrisi _halka_geometrisi(int genislik, int yukseklik) {
    HalkaGeometrisi g;
    // Worked for 260×260: cap 244; kalinlik max(8, 10.98) = 10.98; kutu is 233.02 wide around
    // (130, 130); merkez_piksel 46; alt_piksel 14.
    g.cap = std::min(genislik, yukseklik) - 16;
    g.kalinlik = std::max(8.0, g.cap * 0.045);
    g.kutu = QRectF((genislik - g.cap) / 2.0, (yukseklik - g.cap) / 2.0, g.cap, g.cap)
                 .adjusted(g.kalinlik / 2, g.kalinlik / 2, -g.kalinlik / 2, -g.kalinlik / 2);
    g.merkez_piksel = std::max(12, static_cast<int>(g.cap * 0.19));
    g.merkez_kutusu = QRectF(g.kutu.left(), g.kutu.center().y() - g.cap * 0.16, g.kutu.width(), g.cap * 0.24);
    g.alt_piksel = std::max(10, static_cast<int>(g.cap * 0.058));
    g.alt_kutusu = QRectF(g.kutu.left(), g.kutu.center().y() + g.cap * 0.1, g.kutu.width(), g.cap * 0.1);
    // The text sits below the centre, where the circle is already narrower
    // than its box; a quarter em of air on either side keeps it off the
    // stroke.
    const double ic_yaricap = g.kutu.width() / 2.0 - g.kalinlik / 2.0;
    const double asagi = g.alt_kutusu.bottom() - g.kutu.center().y();
    // Continuing the example: the inner radius is 111.02 and asagi is 48.8, so the chord is about
    // 199.4 and alt_genislik about 192.4. When the box's lower edge lies outside the inner circle,
    // the chord and alt_genislik are 0.
    const double kiris = ic_yaricap > asagi ? 2.0 * std::sqrt(ic_yaricap * ic_yaricap - asagi * asagi) : 0.0;
    g.alt_genislik = std::max(0.0, kiris - g.alt_piksel / 2.0);
    return g;
}

AltYazi _alt_yazi(const HalkaGeometrisi& g, const QFont& yazi, const QString& metin) {
    AltYazi alt{yazi, metin};
    const auto genislik = [&metin](const QFont& f) { return QFontMetricsF(f).horizontalAdvance(metin); };
    const double tam = genislik(yazi);
    if (tam <= g.alt_genislik) return alt;
    // A long translation first gets a smaller size, down to two thirds
    // (never below 10 px, to stay readable); what still does not fit loses
    // its middle, so the cycle at the start and the end time stay.
    const int en_kucuk = std::max(10, static_cast<int>(std::ceil(g.alt_piksel * 2.0 / 3.0)));
    // A proportional first guess. With alt_piksel 14, alt_genislik 192.4 and a full width of 210,
    // this gives floor(12.83) = 12, which is clamped between en_kucuk (10) and 14.
    int piksel = std::clamp(static_cast<int>(std::floor(g.alt_piksel * g.alt_genislik / tam)), en_kucuk,
                            std::max(en_kucuk, g.alt_piksel));
    alt.yazi.setPixelSize(piksel);
    // Widths do not shrink exactly with the size.
    while (piksel > en_kucuk && genislik(alt.yazi) > g.alt_genislik) alt.yazi.setPixelSize(--piksel);
    // Still too wide at the smallest allowed size: the middle is replaced by an ellipsis so that
    // the text fits exactly.
    if (genislik(alt.yazi) > g.alt_genislik) {
        alt.metin = QFontMetricsF(alt.yazi).elidedText(metin, Qt::ElideMiddle, g.alt_genislik);
    }
    return alt;
}

HalkaSayac::HalkaSayac(QWidget* ebeveyn) : QWidget(ebeveyn) {
    setMinimumSize(220, 220);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize HalkaSayac::sizeHint() const { return {260, 260}; }

void HalkaSayac::ayarla(double oran, const QString& metin, const QString& alt, bool mola) {
    _oran = _oran_sinirla(oran);
    _metin = metin;
    _alt = alt;
    _mola = mola;
    update();
}

void HalkaSayac::paintEvent(QPaintEvent*) {
    const QPalette palet = palette();
    const Belirtecler& b = etkin_belirtecler();
    const HalkaGeometrisi g = _halka_geometrisi(width(), height());

    QPainter boyaci(this);
    boyaci.setRenderHint(QPainter::Antialiasing);

    // The track is painted as a full circle first, and the arc is painted over it.
    boyaci.setPen(QPen(QColor::fromString(b.cizgi), g.kalinlik));
    boyaci.drawEllipse(g.kutu);

    QPen yay(QColor::fromString(_mola ? b.uyari : b.vurgu), g.kalinlik);
    yay.setCapStyle(Qt::RoundCap);
    boyaci.setPen(yay);
    boyaci.drawArc(g.kutu, HALKA_BASLANGIC_ACISI, _yay_acisi(_oran));

    // Pixel sizes: the texts follow the ring, not the system's font size.
    QFont yazi = font();
    yazi.setPixelSize(g.merkez_piksel);
    yazi.setBold(true);
    boyaci.setFont(yazi);
    boyaci.setPen(palet.color(QPalette::WindowText));
    boyaci.drawText(g.merkez_kutusu, Qt::AlignCenter, _metin);

    yazi.setPixelSize(g.alt_piksel);
    yazi.setBold(false);
    const AltYazi alt = _alt_yazi(g, yazi, _alt);
    boyaci.setFont(alt.yazi);
    boyaci.setPen(palet.color(QPalette::PlaceholderText));
    boyaci.drawText(g.alt_kutusu, Qt::AlignCenter, alt.metin);
    boyaci.end();
}

// --- Bar chart ---------------------------------------------------------------------

CubukGeometrisi _cubuk_geometrisi(double genislik, double yukseklik, int yazi_h, const std::vector<double>& degerler) {
    CubukGeometrisi g;
    // With no values the result has no bars, and en_buyuk keeps its default of 1.0.
    if (degerler.empty()) return g;
    std::vector<double> temiz;
    temiz.reserve(degerler.size());
    for (double d : degerler) temiz.push_back(_sayi_sinirla(d, SAYI_UST_SINIRI));

    g.en_buyuk = *std::max_element(temiz.begin(), temiz.end());
    // When every value is 0 the divisor becomes 1, so no division by zero happens and every bar is
    // the 3 px minimum.
    if (g.en_buyuk == 0.0) g.en_buyuk = 1.0;
    const auto n = static_cast<double>(temiz.size());
    g.aralik = genislik / n;
    // For example, a width of 700 with 7 values gives slots 100 wide and bars min(38, 55) = 38
    // wide, centred in their slots.
    g.cubuk_g = std::min(38.0, g.aralik * 0.55);
    g.ust = yazi_h + 6.0;
    g.alt = yukseklik - yazi_h - 8.0;

    for (std::size_t i = 0; i < temiz.size(); ++i) {
        const double deger = temiz[i];
        const double sol = static_cast<double>(i) * g.aralik;
        // Heights are scaled to the largest value, with a minimum of 3 px. With yazi_h 14 and a
        // height of 190, ust is 20 and alt is 168, so a value half the largest gets 74 px.
        const double h = deger != 0.0 ? std::max(3.0, (g.alt - g.ust) * deger / g.en_buyuk) : 3.0;
        CubukYeri yer;
        yer.cubuk = QRectF(sol + (g.aralik - g.cubuk_g) / 2.0, g.alt - h, g.cubuk_g, h);
        yer.etiket_kutusu = QRectF(sol, g.alt + 4.0, g.aralik, yazi_h);
        // A bar of value 0 gets no text box, so its text is never painted.
        if (deger != 0.0) yer.metin_kutusu = QRectF(sol, g.alt - h - yazi_h - 2.0, g.aralik, yazi_h);
        // Only the last bar is highlighted.
        yer.vurgulu = i + 1 == temiz.size();
        g.cubuklar.push_back(yer);
    }
    return g;
}

CubukGrafik::CubukGrafik(QWidget* ebeveyn) : QWidget(ebeveyn) { setMinimumHeight(190); }

void CubukGrafik::ayarla(const QList<CubukGirisi>& veri) {
    _veri = veri;
    // The stored values are clamped too, so veri() returns them as they are drawn.
    for (CubukGirisi& giris : _veri) giris.deger = _sayi_sinirla(giris.deger, SAYI_UST_SINIRI);
    update();
}

void CubukGrafik::paintEvent(QPaintEvent*) {
    if (_veri.isEmpty()) return;
    const QPalette palet = palette();
    QPainter boyaci(this);
    boyaci.setRenderHint(QPainter::Antialiasing);

    QFont kucuk = font();
    // A point-sized font is shrunk to 85%; a pixel-sized font keeps its size.
    if (kucuk.pointSizeF() > 0.0) kucuk.setPointSizeF(kucuk.pointSizeF() * 0.85);
    boyaci.setFont(kucuk);
    const int yazi_h = boyaci.fontMetrics().height();

    std::vector<double> degerler;
    degerler.reserve(static_cast<std::size_t>(_veri.size()));
    for (const CubukGirisi& giris : _veri) degerler.push_back(giris.deger);
    const CubukGeometrisi g = _cubuk_geometrisi(width(), height(), yazi_h, degerler);

    const QColor vurgu = QColor::fromString(etkin_belirtecler().vurgu);
    QColor soluk_renk = vurgu;
    soluk_renk.setAlpha(90);

    for (qsizetype i = 0; i < _veri.size(); ++i) {
        // cubuklar has one entry per _veri item, because degerler was built from _veri in the same
        // order, so the indices line up.
        const CubukYeri& yer = g.cubuklar[static_cast<std::size_t>(i)];
        boyaci.setPen(Qt::NoPen);
        boyaci.setBrush(yer.vurgulu ? vurgu : soluk_renk);
        boyaci.drawRoundedRect(yer.cubuk, 5, 5);

        boyaci.setPen(palet.color(QPalette::PlaceholderText));
        boyaci.drawText(yer.etiket_kutusu, Qt::AlignCenter, _veri[i].etiket);

        if (yer.metin_kutusu) {
            boyaci.setPen(palet.color(QPalette::WindowText));
            boyaci.drawText(*yer.metin_kutusu, Qt::AlignCenter, _veri[i].metin);
        }
    }
    boyaci.end();
}

}  // namespace vesk::arayuz::bilesenler
