// Single-colour icons: one SVG drawing per file, shipped beside the program,
// painted in the text colour of the theme in effect.
#pragma once

#include <QIcon>
#include <QString>

#include <stdexcept>
#include <string>

namespace vesk::arayuz::sarvimonte_tema {

// The colour every icon file is drawn in; simge puts the text colour in its place.
inline constexpr char KAYNAK_FILL[] = "#212121";

// Nothing exists at the icon's file path.
class SimgeBulunamadi : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file does not carry KAYNAK_FILL, or the SVG renderer refuses it.
class SimgeGecersiz : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The file exists but cannot be read, or its text is not UTF-8.
class SimgeOkunamadi : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The icon folder: "<exe dir>/vesk/arayuz/sarvimonte_tema/simgeler", made
// absolute with links resolved, worked out once.
const QString& SIMGELER_KLASORU();

// The icon "ic_fluent_<ad>_20_<regular|filled>.svg" as one boyut x boyut
// pixmap in the current text colour. Nothing is cached, and an icon made
// before a theme change keeps its old colour: widgets that care make theirs
// again. User-interface thread only.
// Throws SimgeBulunamadi, SimgeGecersiz or SimgeOkunamadi: a blank icon would
// let a missing file go unnoticed.
QIcon simge(const QString& ad, int boyut = 20, bool dolu = false);

// For tests only: reads icons from klasor instead of SIMGELER_KLASORU; an
// empty text goes back to the shipped folder.
void test_icin_klasor(const QString& klasor);

}  // namespace vesk::arayuz::sarvimonte_tema
