/*
 * Parses one /proc/<pid>/stat line into StatBilgisi and tells a kernel thread or pid 1 apart from
 * the rest. coz takes the name between the first '(' and the last ')', then walks the
 * blank-separated fields after it by number and keeps six of them.
 */
#include "vesk/platform/linux/surec_stat.h"

#include <charconv>

namespace vesk::platform::surec_stat {

namespace {

// PF_KTHREAD of the kernel's process flags.
constexpr std::uint64_t CEKIRDEK_IPLIGI = 0x00200000;

// True only when the whole text is a number that fits T: "12x", "" or a value too big for T fail.
template <typename T>
bool sayi_oku(std::string_view metin, T& deger) {
    const auto [son, hata] = std::from_chars(metin.data(), metin.data() + metin.size(), deger);
    return hata == std::errc() && son == metin.data() + metin.size();
}

}  // namespace

std::optional<StatBilgisi> coz(std::string_view metin) {
    const auto ac = metin.find('(');
    const auto kapa = metin.rfind(')');
    if (ac == std::string_view::npos || kapa == std::string_view::npos || kapa < ac) return std::nullopt;
    StatBilgisi bilgi;
    bilgi.komut = std::string(metin.substr(ac + 1, kapa - ac - 1));
    // Fields after the name, starting with the state (field 3): the parent
    // is field 4, the flags field 9, the start time field 22 and the code
    // range fields 26 and 27.
    std::size_t i = kapa + 1;
    // Counting starts at 3 because the pid and the name are fields 1 and 2.
    int alan = 3;
    while (i < metin.size() && alan <= 27) {
        while (i < metin.size() && metin[i] == ' ') ++i;
        const std::size_t bas = i;
        while (i < metin.size() && metin[i] != ' ' && metin[i] != '\n') ++i;
        // A newline or the end of the text yields an empty field and stops the walk.
        if (i == bas) break;
        const std::string_view deger = metin.substr(bas, i - bas);
        bool tamam = true;
        // The state is the field's first letter.
        if (alan == 3) bilgi.durum = deger.front();
        if (alan == 4) tamam = sayi_oku(deger, bilgi.ebeveyn);
        if (alan == 9) tamam = sayi_oku(deger, bilgi.bayraklar);
        if (alan == 22) tamam = sayi_oku(deger, bilgi.baslangic);
        if (alan == 26) tamam = sayi_oku(deger, bilgi.kod_basi);
        if (alan == 27) tamam = sayi_oku(deger, bilgi.kod_sonu);
        if (!tamam) return std::nullopt;
        ++alan;
    }
    // Fields up to 22 read leave alan at 23 and pass; a line cut before the start time is refused.
    if (alan <= 22) return std::nullopt;
    return bilgi;
}

bool dokunulmaz_mi(Pid pid, const StatBilgisi& stat) { return pid == 1 || (stat.bayraklar & CEKIRDEK_IPLIGI) != 0; }

}  // namespace vesk::platform::surec_stat
