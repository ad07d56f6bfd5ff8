// The program's version has its single source here; vesk::ayarlar takes it over.
#pragma once

namespace vesk {
inline constexpr const char SURUM[] = "1.1.2";
}
