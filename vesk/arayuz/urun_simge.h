// The program's own icon, painted in code: a rounded square in the brand
// colour with a white target, optionally with a status dot at the lower
// right. It keeps its colours under both themes.
#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

#include <array>
#include <optional>

namespace vesk::arayuz::urun_simge {

// The brand colour (the light set's accent, kept under the dark set too).
inline constexpr char MARKA[] = "#3a7bfd";

// The square pixmaps the icon holds, in the order they are painted.
inline constexpr std::array<int, 9> BOYUTLAR{16, 20, 24, 32, 48, 64, 128, 256, 512};

// A new icon with one pixmap per size of BOYUTLAR; with rozet, each carries
// the status dot in that colour. Painted anew at every call. User-interface
// thread only.
QIcon uygulama_ikonu(std::optional<QColor> rozet = std::nullopt);

// --- Inner steps, open for tests ----------------------------------------------------

// Where the shapes of one pixmap of side S go (floating-point pixels).
struct IkonOlculeri {
    double kenar_boslugu = 0.0;  // m
    QRectF kare;                 // the rounded square
    double kose = 0.0;           // its corner radii
    QRectF halka;                // the ring's circle
    double halka_kalem = 0.0;    // the ring's pen width
    QRectF merkez;               // the centre dot
    QRectF rozet;                // the status dot
    double rozet_kalem = 0.0;    // the status dot's outline width
};
IkonOlculeri _olculer(int S);

}  // namespace vesk::arayuz::urun_simge
