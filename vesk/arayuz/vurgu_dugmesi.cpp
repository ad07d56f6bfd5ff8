/*
 * Paints VurguDugmesi from the theme's colour set in effect. _yuz_renkleri chooses the fill,
 * outline and text colours from the enabled and pressed states, and paintEvent draws the rounded
 * face, the focus ring and the centred text with them. The theme-change connection only asks for a
 * repaint, so each paint reads the current set.
 */
#include "vesk/arayuz/vurgu_dugmesi.h"

#include "vesk/arayuz/sarvimonte_tema/tema.h"
#include "vesk/arayuz/stil.h"

#include <QPainter>
#include <QPen>

namespace vesk::arayuz::vurgu_dugmesi {

YuzRenkleri _yuz_renkleri(const sarvimonte_tema::Belirtecler& b, bool etkin, bool basili) {
    if (!etkin) {
        return {QColor::fromString(b.zemin_alt), QColor::fromString(b.cizgi), QColor::fromString(b.metin_soluk)};
    }
    YuzRenkleri r{QColor::fromString(b.vurgu_acik), QColor::fromString(b.vurgu), QColor::fromString(b.metin)};
    // darker(108) divides the brightness by 1.08. A fill of value 216 becomes 200.
    if (basili) r.dolgu = r.dolgu.darker(108);
    return r;
}

VurguDugmesi::VurguDugmesi(const QString& metin, bool yalniz_secili, QWidget* ebeveyn)
    : QPushButton(metin, ebeveyn), _yalniz_secili(yalniz_secili) {
    // Lets the widget receive hover changes, which the style sheet's :hover rule needs when the
    // ordinary look is drawn.
    setAttribute(Qt::WA_Hover);
    // Each theme change only schedules a paint; the paint reads the new set.
    connect(&sarvimonte_tema::tema_degisti_sinyali(), &sarvimonte_tema::TemaSinyalleri::degisti, this,
            qOverload<>(&QWidget::update));
}

void VurguDugmesi::paintEvent(QPaintEvent* olay) {
    // Leaves an unchecked button to the style sheet's ordinary button look.
    if (_yalniz_secili && !isChecked()) {
        QPushButton::paintEvent(olay);
        return;
    }
    const YuzRenkleri renk = _yuz_renkleri(sarvimonte_tema::etkin_belirtecler(), isEnabled(), isDown());

    QPainter boyaci(this);
    boyaci.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px outline on pixel centres, so it is neither clipped at the
    // widget's edge nor smeared over two pixels.
    const QRectF yuz = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    boyaci.setPen(QPen(renk.cizgi, 1));
    boyaci.setBrush(renk.dolgu);
    boyaci.drawRoundedRect(yuz, stil::YARICAP - 2, stil::YARICAP - 2);

    if (hasFocus()) {
        boyaci.setPen(QPen(renk.metin, 1, Qt::DotLine));
        boyaci.setBrush(Qt::NoBrush);
        // The ring sits 3 px inside the face. Its radius is 2 less than the face's (6 against 8),
        // so both sets of corners stay roughly parallel.
        boyaci.drawRoundedRect(yuz.adjusted(3, 3, -3, -3), stil::YARICAP - 4, stil::YARICAP - 4);
    }

    boyaci.setPen(QPen(renk.metin, 1));
    boyaci.setFont(font());
    boyaci.drawText(yuz, Qt::AlignCenter, text());
    boyaci.end();
}

}  // namespace vesk::arayuz::vurgu_dugmesi
