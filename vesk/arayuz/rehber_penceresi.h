// The first-run guide: three steps that introduce the program and offer the
// ready-made block lists as toggle buttons. It reads and writes nothing; the
// caller reads exec's result and, after an accepted guide, secilenler.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace vesk::arayuz::sarvimonte_tema {
class BirincilDugme;
}
namespace vesk::arayuz::vurgu_dugmesi {
class VurguDugmesi;
}

namespace vesk::arayuz::rehber_penceresi {

class RehberPenceresi : public QDialog {
    Q_OBJECT
public:
    // Builds the guide on its first step; the caller runs exec, which is
    // accepted only by the forward button on the last step.
    explicit RehberPenceresi(QWidget* ebeveyn = nullptr);

    // The categories whose buttons are checked now, in the order of the
    // ready-made lists (not the order they were checked in). Also valid
    // after the dialog has closed.
    QStringList secilenler() const;

    // --- Inner parts, open for tests --------------------------------------------

    // A page: optional product icon, heading, text, and a stretch that keeps
    // them at the top.
    QWidget* _sayfa(const QString& baslik, const QString& metin, bool ikon = false);
    // Moves by yon pages (-1 back, +1 forward, 0 to refresh); forward past
    // the last page accepts the dialog and changes nothing else.
    void _git(int yon);

    // One toggle per ready-made category, in the lists' order.
    std::vector<std::pair<QString, vurgu_dugmesi::VurguDugmesi*>> _cipler;
    QStackedWidget* _sayfalar = nullptr;
    QLabel* _adim = nullptr;
    QPushButton* _geri = nullptr;
    sarvimonte_tema::BirincilDugme* _ileri = nullptr;
};

}  // namespace vesk::arayuz::rehber_penceresi
