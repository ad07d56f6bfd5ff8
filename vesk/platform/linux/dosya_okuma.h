// Reading the small text files of /proc in one piece.
#pragma once

#include <optional>
#include <string>

namespace vesk::platform::linux_dosya {

// Whole content of a small file; none, with errno set, when it cannot be read.
std::optional<std::string> dosya_oku(const std::string& yol);

}  // namespace vesk::platform::linux_dosya
