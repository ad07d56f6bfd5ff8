// The small window that closes a focus session: whether it ran its full
// time, how long the user focused, how many attempts were blocked, the day
// streak and the name blocked most often. It only shows what it is given,
// is not modal, and deletes itself when closed.
#pragma once

#include "vesk/oturum.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace vesk::arayuz::ozet_penceresi {

class OzetPenceresi : public QDialog {
    Q_OBJECT
public:
    // adlar: attempts per name in the order the names came; the order only
    // decides between names with the same highest count.
    OzetPenceresi(double sure_sn, bool tamamlandi, std::int64_t engellenen, const oturum::Adlar& adlar,
                  std::int64_t seri_gun, QWidget* ebeveyn = nullptr);
};

// --- Inner steps, open for tests ----------------------------------------------------

// The name with the highest count, the earliest of equals; nothing for no
// names. Counts of 0 are not passed over.
std::optional<std::pair<QString, std::int64_t>> _en_cok(const oturum::Adlar& adlar);

}  // namespace vesk::arayuz::ozet_penceresi
