// The theme package's public face: the colour sets, the theme operations,
// the single-colour icons and the theme's own widgets under one include.
// Modules outside the package include this; the package's own modules
// include each other directly.
#pragma once

#include "vesk/arayuz/sarvimonte_tema/belirtecler.h"
#include "vesk/arayuz/sarvimonte_tema/bilesenler.h"
#include "vesk/arayuz/sarvimonte_tema/simgeler.h"
#include "vesk/arayuz/sarvimonte_tema/tema.h"
