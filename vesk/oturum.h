// The running focus session: its record, the file "oturum.json" that keeps it
// across restarts, and the break and Pomodoro arithmetic on it.
//
// Nothing here is a countdown: every answer is computed from the stored
// instants and the clock read at the moment of the question, so a session goes
// on correctly after the program was quit, crashed or the clock was changed.
#pragma once

#include "vesk/saat.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vesk::oturum {

// Blocked attempts per program or site name, in the order the names came.
using Adlar = std::vector<std::pair<QString, std::int64_t>>;

// Where a Pomodoro session stands at one instant.
struct PomodoroDurumu {
    int no = 1;                 // current cycle, 1 .. toplam
    int toplam = 1;             // cycles of the session, at least 1
    bool molada = false;        // a break phase runs
    double evre_kalan = 0.0;    // seconds left in the current phase, never below 0
    double evre_uzunluk = 0.0;  // length of the current phase: focus or break length
};

// One focus session. Instants are wall-clock seconds since the Unix epoch.
// The fields are written to the file in this order.
struct Oturum {
    // bitis and programlar have no default; baslangic starts as the clock's
    // reading at construction. Every other field starts at its default.
    Oturum(double bitis, QStringList programlar, const Saat& saat = sistem_saati());

    double bitis;
    QStringList programlar;
    QStringList siteler;
    bool zorlu = false;
    QString kaynak;             // empty: started by hand; else the schedule occurrence key
    double mola_bitis = 0.0;    // end of the latest manual break; 0.0 before the first
    std::int64_t kullanilan_mola = 0;
    bool pomodoro = false;
    Adlar adlar;
    bool izin_modu = false;     // siteler are the sites that stay reachable
    double baslangic;
    std::int64_t engellenen = 0;

    // Writes the whole record to the session file, replacing it atomically.
    // Throws DosyaHatasi; the record and the previous file are then unchanged.
    void kaydet() const;

    // Seconds left, never below 0.
    double kalan_sn(const Saat& saat = sistem_saati()) const;
    // True from the instant bitis on.
    bool bitti_mi(const Saat& saat = sistem_saati()) const;
    // Seconds focused from baslangic up to now or bitis, whichever comes
    // first, in the whole seconds a history row keeps (half to even, never
    // below 0), so that everything shown at the end agrees with that row.
    double odak_sn(const Saat& saat = sistem_saati()) const;

    // True while a manual break runs or, in a Pomodoro session, a break phase.
    bool molada_mi(const Saat& saat = sistem_saati()) const;
    // The current cycle and phase; meaningful for every record, asked for
    // Pomodoro sessions.
    PomodoroDurumu pomodoro_durumu(const Saat& saat = sistem_saati()) const;
    // Manual breaks available now: one from the start and one more at every
    // full hour after baslangic, less those taken; never below 0.
    int mola_hakki(const Saat& saat = sistem_saati()) const;
    // Starts a manual break of MOLA_SN seconds, cut off at bitis, and saves the
    // record. Refused (false, nothing changed or written) while on a break,
    // without allowance, or once the session is over. When the save throws,
    // the break is already in effect in this record.
    bool molaya_cik(const Saat& saat = sistem_saati());
};

// Creates a session of sure_sn seconds from now with both lists sorted in
// code-point order and free of duplicates, and saves it, replacing any session
// file. Throws DosyaHatasi when the file cannot be written.
Oturum yeni(double sure_sn, const QStringList& programlar, const QStringList& siteler, bool zorlu = false,
            const QString& kaynak = {}, bool pomodoro = false, bool izin_modu = false,
            const Saat& saat = sistem_saati());

// How far ahead of its start, and of the moment it is read, a session may end.
// The longest session the program starts is a scheduled one whose range runs
// past midnight: just under a day, and up to an hour or two more when the
// clocks go back that night. A length typed by hand stops at 12 hours and
// Pomodoro cycles at under 4. Twice the longest leaves room for a clock set
// back a little while a session runs; an end further ahead was never written
// by the program, and such a file is malformed.
inline constexpr double EN_UZUN_OTURUM_SN = 2 * 24 * 3600.0;

// What a load may do to a file whose session is over or whose content is broken.
enum class Kip {
    // The application: an expired file is deleted, a broken one is moved aside
    // to "oturum.json.bozuk" (or a numbered name beside older copies).
    Temizle,
    // The hard-mode watcher: reads only, so that it never removes a session
    // that the application has just written over the one it read.
    SaltOkunur,
};

// The running session from the session file, or none. A file that cannot be
// read, is missing or holds an empty object gives none and is left alone. A
// session that would end more than EN_UZUN_OTURUM_SN after its start or after
// now is malformed.
// Throws DosyaHatasi only when, in Kip::Temizle, the file cannot be removed.
std::optional<Oturum> yukle(Kip kip = Kip::Temizle, const Saat& saat = sistem_saati());
std::optional<Oturum> yukle(const Saat& saat);

// Deletes the session file; a missing file is not an error. A file that
// cannot be deleted (a folder or a file that may not be changed) is made
// harmless in place, so that no load finds the session again: emptied to {}
// or, where it may only grow, broken by an ending. Throws DosyaHatasi when
// even that fails.
void sil();

}  // namespace vesk::oturum
