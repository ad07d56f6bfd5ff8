// The schedule editor: the recurring schedules as one summary line each, a
// button that removes the selected ones, and a form that adds a new one. The
// dialog edits a copy; the caller stores the result of zamanlamalar() only
// when the dialog was accepted, so Cancel loses nothing.
#pragma once

#include "vesk/json_dosya.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <array>
#include <set>
#include <vector>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QTimeEdit;

namespace vesk::arayuz {
class Sorucu;
}

namespace vesk::arayuz::zamanlama_penceresi {

// Monday to Friday, the days a new schedule starts with.
inline const std::set<int> HAFTA_ICI{0, 1, 2, 3, 4};
// How the times are shown and written into an entry: "09:00".
inline constexpr char SAAT[] = "HH:mm";

// The one-line summary of an entry: its days ("Every day", "Weekdays" or
// short day names from Monday on), its times as stored, then its profile
// name and "Hard mode" when set, joined with " · ". Day numbers outside 0-6,
// which name no day, are left out. Reads nothing but the entry; never throws
// on a hand-edited one.
QString ozet(const Json& z);

class ZamanlamaPenceresi : public QDialog {
    Q_OBJECT
public:
    // sorucu shows the warning about an incomplete form; nullptr means the
    // toolkit's message boxes.
    explicit ZamanlamaPenceresi(const std::vector<Json>& zamanlamalar, Sorucu* sorucu = nullptr,
                                QWidget* ebeveyn = nullptr);

    // The entries of the list from top to bottom, each exactly as it came in
    // or as it was built by the add button.
    std::vector<Json> zamanlamalar() const;

private:
    void _liste_ekle(const Json& z);
    void _ekle();
    void _kaldir();

    Sorucu* _sorucu = nullptr;
    QListWidget* _liste = nullptr;
    std::array<QPushButton*, 7> _gunler{};
    QTimeEdit* _bas = nullptr;
    QTimeEdit* _bit = nullptr;
    QCheckBox* _zorlu = nullptr;
    QComboBox* _profil = nullptr;
};

}  // namespace vesk::arayuz::zamanlama_penceresi
