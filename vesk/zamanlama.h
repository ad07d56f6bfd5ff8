// Recurring schedules that start focus sessions by themselves, and the skip
// list of occurrences the user ended early. Both live in the settings file;
// nothing is kept in memory between calls.
//
// A schedule entry is a JSON object, members in this order: "id" (8 lower-case
// hex digits), "gunler" (weekdays, 0 = Monday), "baslangic" and "bitis"
// ("HH:MM"; an end not later than the start runs into the next day), "zorlu"
// and "profil" ("" = the set-up screen's own lists).
#pragma once

#include "vesk/json_dosya.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <optional>
#include <vector>

namespace vesk::zamanlama {

inline constexpr const char AYAR[] = "zamanlamalar";
inline constexpr const char ATLANAN_AYAR[] = "zamanlama_atlanan";
inline constexpr int ATLANAN_EN_FAZLA = 50;

// The time of day a text denotes: an hour 0-23 written as two digits, one
// digit or a space and one digit, a colon, a minute 0-59 of one or two
// digits, nothing else. Throws std::invalid_argument otherwise.
QTime _saat(const QString& metin);

// The weekdays an entry names, index 0 = Monday. Numbers 0-6 count; anything
// else in the list names no day. Nothing when the entry is not an object or
// its "gunler" is not a list: the entry cannot be evaluated.
std::optional<std::array<bool, 7>> gun_kumesi(const Json& z);

// A new entry (not stored) with a fresh random id; the weekdays come back
// sorted without repeats, everything else unchanged and unchecked.
Json yeni(const QList<int>& gunler, const QString& baslangic, const QString& bitis, bool zorlu,
          const QString& profil = QString());

// True when both times are present texts that read as times, "gunler" is
// present and not empty, and the two time texts differ. Never throws.
bool _gecerli(const Json& z);

// The valid stored entries in stored order, exactly as stored.
std::vector<Json> hepsi();

// Stores the list as given, replacing the stored one. Throws DosyaHatasi.
void kaydet(const std::vector<Json>& zamanlamalar);

// An occurrence that holds a moment.
struct Aralik {
    QString anahtar;   // "<id>|YYYY-MM-DD", the day the occurrence started
    // Local date and time at which it ends; an end the clocks skip when
    // they go forward is the first instant after the skip.
    QDateTime bitis;
    Json zamanlama;    // the entry itself
};

// The first entry in list order with an occurrence that holds simdi (start
// inclusive, end exclusive), compared as local wall-clock values. Entries it
// cannot evaluate (no text id, weekdays not a list, unreadable times) are
// passed over, so a hand-edited settings file never stops the caller's tick.
// Reads no file.
std::optional<Aralik> aktif_aralik(const std::vector<Json>& zamanlamalar, const QDateTime& simdi);

// The stored skip list, oldest first; anything but texts is left out.
QStringList atlananlar();

// Records an occurrence ended early: the key moves to (or is added at) the
// end and only the newest ATLANAN_EN_FAZLA stay. Throws DosyaHatasi.
void atla(const QString& anahtar);

}  // namespace vesk::zamanlama
