// The history of finished focus sessions ("gecmis.json") and the figures the
// windows show from it. Nothing is kept in memory: every call reads the file.
#pragma once

#include "vesk/json_dosya.h"
#include "vesk/saat.h"

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <utility>
#include <vector>

namespace vesk::istatistik {

// Least total focus of one day (all its sessions together) that keeps the
// streak going.
inline constexpr int SERI_ESIK_SN = 600;

// The seven calendar days that end with the reference day.
struct Haftalik {
    std::vector<std::pair<QDate, qint64>> gunler;  // oldest first, seconds per day
    qint64 toplam_sn = 0;
    qint64 oturum = 0;
    qint64 tamamlanan = 0;
    qint64 engellenen = 0;
    // At most five: most attempts first, equal counts by name in code-point order.
    std::vector<std::pair<QString, qint64>> en_cok;
};

struct Ozet {
    qint64 bugun_sn = 0;
    qint64 hafta_sn = 0;  // from the Monday of the reference day's week on
    qint64 seri_gun = 0;
};

// Appends one row for an ended session. baslangic and bitis are instants;
// both the start and the length are rounded to whole seconds, halves to the
// even neighbour, and a negative length is stored as 0. adlar is an object of
// name -> attempt count (null or empty: none). A history file that is broken,
// or whose "oturumlar" is not a list, is moved aside to "gecmis.json.bozuk"
// (a numbered name when older copies are there; none is replaced) and a new
// file is started. Throws DosyaHatasi when the file cannot be read
// or written (the old file stays), std::invalid_argument for instants that
// are not finite or far out of range, or for adlar that is not an object.
void kaydet(double baslangic, double bitis, bool tamamlandi, qint64 engellenen,
            const Json& adlar = Json());

// Deletes the history file; a missing file is fine. Throws DosyaHatasi on any
// other failure, and the file stays.
void sifirla();

// simdi is the reference instant; 0 means the clock's current time. The days
// are local calendar days.
Haftalik haftalik(double simdi = 0.0, const Saat& saat = sistem_saati());
inline Haftalik haftalik(const Saat& saat) { return haftalik(0.0, saat); }

Ozet ozet(double simdi = 0.0, const Saat& saat = sistem_saati());
inline Ozet ozet(const Saat& saat) { return ozet(0.0, saat); }

}  // namespace vesk::istatistik
