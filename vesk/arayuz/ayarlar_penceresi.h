// The settings window: the three on/off preferences (stored only on OK), a
// manual update check on the main window's worker, the deletion of the
// session history, the about window and the version line.
//
// The preferences themselves, their defaults and their reader tercih live in
// the settings store; they are named here too because the main window reads
// them as this window's.
#pragma once

#include "vesk/ayarlar.h"
#include "vesk/guncelleme.h"

#include <QDialog>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace vesk::arayuz {
class Sorucu;
namespace isci {
class Isci;
}
}  // namespace vesk::arayuz

namespace vesk::arayuz::ayarlar_penceresi {

using ayarlar::tercih;
using ayarlar::VARSAYILAN;

// The check the window hands to the worker: the version file's address and
// the operation that fetches and judges it.
using Denetleyici = std::function<std::optional<guncelleme::YeniSurum>(const QString& adres)>;

class AyarlarPenceresi : public QDialog {
    Q_OBJECT
public:
    // isci: the main window's worker, which runs the manual update check.
    // istatistik_silindi: called after the history has been deleted.
    // sorucu: the door for questions, warnings and the about window
    // (nullptr: the message boxes).
    explicit AyarlarPenceresi(isci::Isci& isci, std::function<void()> istatistik_silindi = {},
                              Sorucu* sorucu = nullptr, QWidget* ebeveyn = nullptr);

    // --- Inner parts, open for tests --------------------------------------------

    // OK: writes the three preferences as booleans, then accepts. When a
    // write fails a warning says so and the window stays open with the
    // user's choices.
    void _kaydet();
    // Starts a check on the worker; the button stays disabled until it ends.
    void _simdi_kontrol();
    // The check's outcome, on the user-interface thread. A window that has
    // been closed meanwhile takes no notice of it.
    void _kontrol_bitti(const std::optional<guncelleme::YeniSurum>& yeni, std::exception_ptr hata);
    // Asks, then deletes the history; a failed deletion is shown.
    void _istatistigi_sifirla();
    void _hakkinda_ac();

    isci::Isci* _isci;
    std::function<void()> _istatistik_silindi;
    Sorucu* _sorucu;
    QCheckBox* _bildirim = nullptr;
    QCheckBox* _ozet = nullptr;
    QCheckBox* _guncelleme = nullptr;
    QPushButton* _kontrol = nullptr;
    QLabel* _durum = nullptr;
    bool _kapandi = false;
};

// The address and check the window uses (and the main window's automatic
// check too): the build's GUNCELLEME_ADRESI and guncelleme::kontrol_et,
// unless a test put others in place with _denetimi_ayarla (an empty
// denetleyici goes back to the build's).
QString _guncelleme_adresi();
Denetleyici _denetleyici();
void _denetimi_ayarla(const QString& adres, Denetleyici denetleyici);

}  // namespace vesk::arayuz::ayarlar_penceresi
