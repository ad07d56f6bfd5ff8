// The weekly report: the last seven calendar days, today included, as four
// figures (focus time, sessions, share completed, blocked attempts), a bar
// per day and the names blocked most often. One snapshot of the history,
// taken when the window is built; it writes nothing and hands nothing back.
#pragma once

#include "vesk/saat.h"

#include <QDialog>
#include <QtGlobal>

namespace vesk::arayuz::rapor_penceresi {

class RaporPenceresi : public QDialog {
    Q_OBJECT
public:
    explicit RaporPenceresi(QWidget* ebeveyn = nullptr);
    // The seven days end with the local day of saat's current time.
    explicit RaporPenceresi(const Saat& saat, QWidget* ebeveyn = nullptr);
};

// --- Inner steps, open for tests ----------------------------------------------------

// The share of sessions that ran to their end, as a whole percent: 0 for no
// sessions, else rounded to the nearest whole number, halves to the even one.
int _tamamlanan_orani(qint64 tamamlanan, qint64 oturum);

}  // namespace vesk::arayuz::rapor_penceresi
