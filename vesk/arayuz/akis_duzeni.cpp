/*
 * Lays out its items in lines that wrap like text, keeping the items in its own vector and
 * deleting them when it is destroyed. heightForWidth and setGeometry share one routine, _diz: the
 * first only measures how tall the lines get at a given width, the second also places each item at
 * its preferred size. Items whose isEmpty is true, such as hidden widgets, are skipped in every
 * measure and placement.
 */
#include "vesk/arayuz/akis_duzeni.h"

#include <QWidget>

#include <algorithm>

namespace vesk::arayuz::akis_duzeni {

AkisDuzeni::AkisDuzeni(int yatay, int dikey, bool sona_yasla, QWidget* ebeveyn)
    : QLayout(ebeveyn), _yatay(yatay), _dikey(dikey), _sona_yasla(sona_yasla) {
    // Only the yatay and dikey spacing separate items by default; any margins set later still
    // enter every measure below.
    setContentsMargins(0, 0, 0, 0);
}

AkisDuzeni::~AkisDuzeni() {
    while (QLayoutItem* oge = takeAt(0)) delete oge;
}

void AkisDuzeni::addItem(QLayoutItem* oge) { _ogeler.push_back(oge); }

int AkisDuzeni::count() const { return static_cast<int>(_ogeler.size()); }

QLayoutItem* AkisDuzeni::itemAt(int sira) const {
    // Out-of-range indices give null, which is how callers walking the items by index find the
    // end.
    return sira >= 0 && sira < count() ? _ogeler[static_cast<std::size_t>(sira)] : nullptr;
}

QLayoutItem* AkisDuzeni::takeAt(int sira) {
    if (sira < 0 || sira >= count()) return nullptr;
    QLayoutItem* oge = _ogeler[static_cast<std::size_t>(sira)];
    _ogeler.erase(_ogeler.begin() + sira);
    return oge;
}

// Packed to the trailing edge, the layout takes the free width of its row, so
// its lines end where the row ends.
Qt::Orientations AkisDuzeni::expandingDirections() const {
    return _sona_yasla ? Qt::Orientations(Qt::Horizontal) : Qt::Orientations();
}

// A narrower width wraps into more lines, so the height must be asked per width.
bool AkisDuzeni::hasHeightForWidth() const { return true; }

int AkisDuzeni::heightForWidth(int genislik) const {
    const QMargins k = contentsMargins();
    // The margins come off the width before wrapping; _diz reads only the rectangle's width, so
    // its height of 0 does not matter.
    return _diz(QRect(0, 0, genislik - k.left() - k.right(), 0), false) + k.top() + k.bottom();
}

void AkisDuzeni::setGeometry(const QRect& alan) {
    QLayout::setGeometry(alan);
    _diz(alan.marginsRemoved(contentsMargins()), true);
}

QSize AkisDuzeni::sizeHint() const {
    int g = 0;
    int y = 0;
    for (const QLayoutItem* oge : _ogeler) {
        if (oge->isEmpty()) continue;
        if (g > 0) g += _yatay;
        g += oge->sizeHint().width();
        y = std::max(y, oge->sizeHint().height());
    }
    const QMargins k = contentsMargins();
    return QSize(g + k.left() + k.right(), y + k.top() + k.bottom());
}

QSize AkisDuzeni::minimumSize() const {
    QSize boyut;
    for (const QLayoutItem* oge : _ogeler) {
        if (!oge->isEmpty()) boyut = boyut.expandedTo(oge->sizeHint());
    }
    const QMargins k = contentsMargins();
    return boyut + QSize(k.left() + k.right(), k.top() + k.bottom());
}

int AkisDuzeni::_diz(const QRect& alan, bool yerlestir) const {
    // Lines first, then their places: a line packed to the trailing edge
    // needs its own width.
    struct Satir {
        std::vector<QLayoutItem*> ogeler;
        int genislik = 0;
        int yukseklik = 0;
    };
    std::vector<Satir> satirlar(1);
    for (QLayoutItem* oge : _ogeler) {
        if (oge->isEmpty()) continue;
        const QSize boyut = oge->sizeHint();
        Satir* satir = &satirlar.back();
        if (!satir->ogeler.empty() && satir->genislik + _yatay + boyut.width() > alan.width()) {
            satirlar.emplace_back();
            satir = &satirlar.back();
        }
        if (!satir->ogeler.empty()) satir->genislik += _yatay;
        satir->ogeler.push_back(oge);
        satir->genislik += boyut.width();
        satir->yukseklik = std::max(satir->yukseklik, boyut.height());
    }

    // In a right-to-left parent each x below is measured from the right edge, mirroring the lines.
    const bool sagdan = parentWidget() != nullptr && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int y = 0;
    for (std::size_t i = 0; i < satirlar.size(); ++i) {
        const Satir& satir = satirlar[i];
        if (i > 0) y += _dikey;
        if (yerlestir) {
            // Distance of the next item from the leading edge.
            int x = _sona_yasla ? std::max(0, alan.width() - satir.genislik) : 0;
            for (QLayoutItem* oge : satir.ogeler) {
                const QSize boyut = oge->sizeHint();
                // Example: area from 0 with width 300 (right edge 299), x = 0 and an item 50 wide
                // in right-to-left gives sol = 250.
                const int sol = sagdan ? alan.right() + 1 - x - boyut.width() : alan.x() + x;
                // Items shorter than their line are centred vertically in it; the integer division
                // rounds any odd pixel down.
                oge->setGeometry(QRect(QPoint(sol, alan.y() + y + (satir.yukseklik - boyut.height()) / 2), boyut));
                x += boyut.width() + _yatay;
            }
        }
        y += satir.yukseklik;
    }
    // Line heights plus dikey between lines, without margins; with no visible item the one empty
    // line gives 0.
    return y;
}

}  // namespace vesk::arayuz::akis_duzeni
