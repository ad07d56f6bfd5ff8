/*
 * Paints the program icon at every size it ships in. _olculer turns a side length S into
 * rectangles and pen widths, each a fixed fraction of S, and ciz paints the rounded square, the
 * white ring, the centre dot and then the optional status dot onto a transparent pixmap in that
 * order. uygulama_ikonu repeats this for each size in BOYUTLAR.
 */
#include "vesk/arayuz/urun_simge.h"

#include <QPainter>
#include <QPen>
#include <QPixmap>

#include <algorithm>

namespace vesk::arayuz::urun_simge {

namespace {

const QColor BEYAZ(QStringLiteral("#ffffff"));

QPixmap ciz(int S, const std::optional<QColor>& rozet) {
    const IkonOlculeri o = _olculer(S);
    QPixmap resim(S, S);
    resim.fill(Qt::transparent);
    QPainter boyaci(&resim);
    boyaci.setRenderHint(QPainter::Antialiasing);

    boyaci.setPen(Qt::NoPen);
    boyaci.setBrush(QColor(QString::fromLatin1(MARKA)));
    boyaci.drawRoundedRect(o.kare, o.kose, o.kose);

    QPen halka(BEYAZ, o.halka_kalem);
    halka.setCapStyle(Qt::RoundCap);
    halka.setJoinStyle(Qt::RoundJoin);
    boyaci.setPen(halka);
    boyaci.setBrush(Qt::NoBrush);
    boyaci.drawEllipse(o.halka);

    boyaci.setPen(Qt::NoPen);
    boyaci.setBrush(BEYAZ);
    boyaci.drawEllipse(o.merkez);

    // The status dot is drawn last so it covers the square's corner. Its white outline keeps it
    // apart from the square.
    if (rozet) {
        boyaci.setPen(QPen(BEYAZ, o.rozet_kalem));
        boyaci.setBrush(*rozet);
        boyaci.drawEllipse(o.rozet);
    }
    boyaci.end();
    return resim;
}

}  // namespace

IkonOlculeri _olculer(int S) {
    IkonOlculeri o;
    const double s = S;
    const double m = s * 0.06;
    o.kenar_boslugu = m;
    o.kare = QRectF(m, m, s - 2 * m, s - 2 * m);
    // Taken from S, not from the square's side.
    o.kose = s * 0.22;
    // The floor never bites for the listed sizes, since the smallest, 16, gives 1.44.
    o.halka_kalem = std::max(s * 0.09, 1.4);
    o.halka = QRectF(s * 0.24, s * 0.24, s * 0.52, s * 0.52);
    o.merkez = QRectF(s * 0.41, s * 0.41, s * 0.18, s * 0.18);
    const double d = s * 0.42;
    // The dot's lower-right edge lands on the square's edge. At S = 32, m is 1.92 and d is 13.44,
    // so the dot starts at 16.64 and ends at 30.08.
    o.rozet = QRectF(s - d - m, s - d - m, d, d);
    // At S = 16 the width 0.8 is raised to 1.0.
    o.rozet_kalem = std::max(s * 0.05, 1.0);
    return o;
}

QIcon uygulama_ikonu(std::optional<QColor> rozet) {
    QIcon ikon;
    for (int S : BOYUTLAR) ikon.addPixmap(ciz(S, rozet));
    return ikon;
}

}  // namespace vesk::arayuz::urun_simge
