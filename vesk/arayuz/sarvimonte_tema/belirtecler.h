// The fixed design values of the interface: the light and the dark colour
// set, and the spacing, radius and heading values of the shared widgets.
// Which colour set is in effect is the theme's business (tema.h).
#pragma once

#include <QString>

namespace vesk::arayuz::sarvimonte_tema {

// Twelve colours, each "#RRGGBB" with upper-case digits and no alpha, so the
// text can go into style sheets and SVG as it is. Only ACIK and KOYU exist.
struct Belirtecler {
    QString vurgu;              // accent
    QString vurgu_dolgu;        // accent fill
    QString vurgu_dolgu_metin;  // text on an accent fill
    QString vurgu_acik;         // soft accent background
    QString metin;              // text
    QString metin_soluk;        // dim text
    QString zemin;              // window background
    QString zemin_alt;          // secondary background
    QString cizgi;              // lines and borders
    QString olumlu;             // positive
    QString uyari;              // warning
    QString olumsuz;            // negative

    friend bool operator==(const Belirtecler&, const Belirtecler&) = default;
};

// The light and the dark set. Code outside the theme package reads colours
// only through etkin_belirtecler() (tema.h); comparing that with KOYU tells
// the dark set from the light one.
extern const Belirtecler ACIK;
extern const Belirtecler KOYU;

// Spacing, corner radii (px) and heading fonts (pt) of the shared widgets.
inline constexpr int BOSLUK_4 = 4;
inline constexpr int BOSLUK_8 = 8;
inline constexpr int BOSLUK_12 = 12;
inline constexpr int BOSLUK_16 = 16;
inline constexpr int YARICAP_KONTROL = 4;
inline constexpr int YARICAP_PANEL = 8;
inline constexpr int PUNTO_BASLIK = 14;
inline constexpr bool KALIN_BASLIK = true;
inline constexpr int PUNTO_ALT_BASLIK = 11;
inline constexpr bool KALIN_ALT_BASLIK = true;

}  // namespace vesk::arayuz::sarvimonte_tema
