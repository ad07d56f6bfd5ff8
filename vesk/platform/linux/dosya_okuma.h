// Reading the small text files and links of /proc.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vesk::platform::linux_dosya {

// Whole content of a small file; none, with errno set, when it cannot be read.
std::optional<std::string> dosya_oku(const std::string& yol);

// Target of a symbolic link; none when it cannot be read.
std::optional<std::string> bag_oku(const std::string& yol);

// The file a process runs, from its link in /proc ("/proc/self/exe",
// "/proc/<pid>/exe"). Once that file has been removed or replaced while the
// process runs (an upgrade does that), the kernel appends " (deleted)" to
// the path; that is no part of the name and is dropped, so the path names
// the file now installed there.
std::optional<std::string> yurutulebilir_bagi_oku(const std::string& bag);

// The same for a link target already read: without " (deleted)".
std::string_view silinmis_ekini_at(std::string_view hedef);

}  // namespace vesk::platform::linux_dosya
