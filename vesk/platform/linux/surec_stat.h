// What /proc/<pid>/stat tells about a process, read from its text so that
// the reading can be tried on fixture lines.
#pragma once

#include "vesk/platform/surecler.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::platform::surec_stat {

struct StatBilgisi {
    char durum = '?';
    std::string komut;            // comm: the first 15 bytes of the name it was started by
    Pid ebeveyn = 0;
    std::uint64_t bayraklar = 0;  // the kernel's flags of the process
    std::uint64_t baslangic = 0;  // clock ticks after boot
    // Where the program's code lies in memory; set anew by every exec, and 0
    // for kernel threads (1 when the reader may not look).
    std::uint64_t kod_basi = 0;
    std::uint64_t kod_sonu = 0;
};

// "pid (comm) S ppid ...". The name may hold blanks and parentheses, so it
// ends at the last ')'. None when the line is cut short or malformed; a line
// of an older kernel that ends after the start time leaves the code range 0.
std::optional<StatBilgisi> coz(std::string_view metin);

// A kernel thread (the kernel marks its own threads with a flag, whatever
// their names) or the first process of this pid namespace: nothing the
// program may ever end.
bool dokunulmaz_mi(Pid pid, const StatBilgisi& stat);

}  // namespace vesk::platform::surec_stat
