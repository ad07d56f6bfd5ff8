// Named block lists ("profiles"): a program list and a site list under a name,
// kept in the settings file in the order they were first saved.
#pragma once

#include "vesk/json_dosya.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace vesk::profiller {

inline constexpr const char AYAR[] = "profiller";

// Name -> profile, in stored order. A profile is an object {"programlar": [...],
// "siteler": [...]} as stored; a hand-edited one may lack either member.
using Profiller = std::vector<std::pair<QString, Json>>;

// The stored profiles; members that are not objects are left out, and a
// missing or non-object value gives none. Never throws on the file's content.
Profiller hepsi();

// The profile stored under exactly this name (case counts), or none.
std::optional<Json> getir(const QString& ad);

// Stores copies of the lists under the name: a stored name keeps its place,
// a new one goes last. Throws DosyaHatasi.
void kaydet(const QString& ad, const QStringList& programlar, const QStringList& siteler);

// Removes the name if it is stored and writes the profiles back either way.
// Throws DosyaHatasi.
void sil(const QString& ad);

// One list of a profile ("programlar" or "siteler") for the windows: empty
// when the member is missing or not a list; items that are not texts are
// left out.
QStringList liste(const Json& profil, const char* uye);

}  // namespace vesk::profiller
