// Reading and writing the program's JSON files: tolerant reading, byte-exact
// atomic writing. Every JSON file of the data folder goes through here.
#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace vesk {

// Member order matters in our files (profiles keep their order, a key that is
// set again keeps its place), so every object is an ordered one.
using Json = nlohmann::ordered_json;

// A file could not be written; the target keeps its previous content.
class DosyaHatasi : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace json_dosya {

enum class Durum {
    Yok,        // no such file
    Tamam,      // one JSON object was read
    Bozuk,      // the path holds no JSON object: bad content, nesting deeper
                // than EN_DERIN, or something that is neither a file nor a
                // folder (a pipe, a socket, a device)
    Okunamadi,  // the file is there but cannot be read right now (or is a folder)
};

struct Okuma {
    Durum durum = Durum::Yok;
    Json nesne = Json::object();  // an empty object unless durum is Tamam
};

// How deeply values may nest in our files, the top object counting as 1. What
// the program writes goes four levels deep (a profile's list in the settings,
// a history row's names); the limit leaves room for hand-made additions that
// are written back unchanged, while reading, copying and writing a value stay
// far from exhausting the stack, and the indented form of a file stays near
// its compact size.
inline constexpr int EN_DERIN = 64;

// Reads one file. Never throws for a file condition and never waits: a pipe
// or device in the file's place is not opened for a blocking read.
Okuma oku(const QString& yol);

// Parses file content: an object, or nullopt-like empty result with Bozuk.
// A leading byte-order mark, invalid UTF-8, trailing text, non-objects and
// nesting deeper than EN_DERIN are all refused.
Okuma coz(const std::string& icerik);

// The exact bytes of a file: two-space indent, CR LF, non-ASCII as itself,
// floats in the shortest round-trip form with ".0" for whole numbers, no
// final line break. NaN and infinities cannot be expressed, nor nesting
// deeper than EN_DERIN: DosyaHatasi.
std::string bicimle(const Json& veri);

// Writes atomically: "<yol>.yeni" is created exclusively without following
// links, written, flushed and renamed over the target. The parent folder must
// exist. On failure DosyaHatasi is thrown and the target is unchanged.
void yaz(const QString& yol, const Json& veri);

// How many broken copies of one file are kept; beyond that the oldest go.
inline constexpr int BOZUK_EN_FAZLA = 5;

// Moves a broken file aside, so that the next write does not destroy what
// the user may want back: to "<yol>.bozuk", or, while older copies are there,
// to "<yol>.bozuk.2", ".bozuk.3" and so on (the number grows with each one),
// never over another copy. Of all copies the BOZUK_EN_FAZLA newest stay.
// Returns the new path, or nothing when there was no file; DosyaHatasi when
// the file cannot be moved (it then stays where it was).
QString kenara_al(const QString& yol);

// For read-modify-write: the object to start from. A missing file gives {};
// a broken one is moved aside first and gives {}; a file that exists but
// cannot be read throws DosyaHatasi, so that nothing writes over it.
Json yazmak_icin_oku(const QString& yol);

}  // namespace json_dosya

// Conversions between our texts and the UTF-8 strings of JSON values.
std::string utf8(const QString& metin);
QString metin(const std::string& utf8_metin);

}  // namespace vesk
