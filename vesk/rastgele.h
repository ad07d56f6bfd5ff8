// Random numbers that a person must not be able to predict: schedule ids and
// the emergency-exit text. They come from the operating system's strong
// random source, never from a seeded generator.
#pragma once

#include <QtGlobal>

#include <functional>

namespace vesk::rastgele {

// 32 bits from the system's strong random source.
quint32 guclu_32();

// A whole number from 0 to ust - 1, every one equally likely, from 32-bit
// draws of kaynak. A draw from the incomplete band at the top of the 32-bit
// range (where taking the remainder would favour the small numbers) is
// thrown away and drawn again. Throws std::invalid_argument for ust 0.
quint32 tekduze(quint32 ust, const std::function<quint32()>& kaynak = guclu_32);

}  // namespace vesk::rastgele
