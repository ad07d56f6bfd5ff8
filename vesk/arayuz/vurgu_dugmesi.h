// A push button that paints its own face in the accent colours of the token
// set in effect: the mark of the chosen option among several (a choice chip),
// not the window's main action (that is BirincilDugme).
#pragma once

#include "vesk/arayuz/sarvimonte_tema/belirtecler.h"

#include <QColor>
#include <QPushButton>
#include <QString>

namespace vesk::arayuz::vurgu_dugmesi {

class VurguDugmesi : public QPushButton {
    Q_OBJECT
public:
    // With yalniz_secili the accent face shows only while the button is
    // checked; otherwise the ordinary push button is drawn. It does not make
    // the button checkable: callers that want a toggle call setCheckable.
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
// The face colours: the dim set when disabled, the accent set otherwise,
// with the fill darkened (factor 108) while an enabled button is held down.
YuzRenkleri _yuz_renkleri(const sarvimonte_tema::Belirtecler& b, bool etkin, bool basili);

}  // namespace vesk::arayuz::vurgu_dugmesi
