// A push button drawn in the accent colours of the theme in effect. It shows
// which of several options is picked, like a chip; a window's main action
// uses BirincilDugme instead.
#pragma once

#include "vesk/arayuz/sarvimonte_tema/belirtecler.h"

#include <QColor>
#include <QPushButton>
#include <QString>

namespace vesk::arayuz::vurgu_dugmesi {

class VurguDugmesi : public QPushButton {
    Q_OBJECT
public:
    // With yalniz_secili the accent look appears only while the button is
    // checked, and the style sheet's ordinary button otherwise. Whether the
    // button can be checked at all stays the caller's choice (setCheckable).
    explicit VurguDugmesi(const QString& metin, bool yalniz_secili = false, QWidget* ebeveyn = nullptr);

protected:
    void paintEvent(QPaintEvent* olay) override;

private:
    bool _yalniz_secili;
};

// --- Inner steps, open for tests ----------------------------------------------------

struct YuzRenkleri {
    QColor dolgu;
    QColor cizgi;
    QColor metin;
};
// The colours to paint with: muted ones when disabled, accent ones otherwise;
// a held-down button gets a slightly darker fill (QColor::darker(108)) so
// the press is felt.
YuzRenkleri _yuz_renkleri(const sarvimonte_tema::Belirtecler& b, bool etkin, bool basili);

}  // namespace vesk::arayuz::vurgu_dugmesi
