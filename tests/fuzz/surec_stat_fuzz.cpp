// Feeds arbitrary bytes to the reader of /proc/<pid>/stat lines. A process
// picks its own name (blanks, parentheses and line feeds included) and the
// kernel prints it unescaped, so besides reading any line safely the reader
// must never let a name decide the fields after it. Every input is tried as
// a whole line and, when short enough, as the name inside a line whose
// fields are known.
#include "vesk/platform/linux/surec_stat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace st = vesk::platform::surec_stat;

#define GEREK(kosul)                    \
    do {                                \
        if (!(kosul)) __builtin_trap(); \
    } while (0)

namespace {

bool ayni(const st::StatBilgisi& a, const st::StatBilgisi& b) {
    return a.durum == b.durum && a.ebeveyn == b.ebeveyn && a.bayraklar == b.bayraklar &&
           a.baslangic == b.baslangic && a.kod_basi == b.kod_basi && a.kod_sonu == b.kod_sonu;
}

// The line as the reader sees it: the name between the first '(' and the
// last ')', the fields after that. Whatever the name holds, another name in
// its place reads the same fields.
void satiri_dene(std::string_view metin) {
    const auto sonuc = st::coz(metin);
    const auto ac = metin.find('(');
    const auto kapa = metin.rfind(')');
    if (ac == std::string_view::npos || kapa == std::string_view::npos || kapa < ac) {
        GEREK(!sonuc);
        return;
    }
    std::string baska = "1 (x";
    baska += metin.substr(kapa);
    const auto baska_sonuc = st::coz(baska);
    GEREK(sonuc.has_value() == baska_sonuc.has_value());
    if (!sonuc) return;
    GEREK(sonuc->komut == metin.substr(ac + 1, kapa - ac - 1));
    GEREK(baska_sonuc->komut == "x");
    GEREK(ayni(*sonuc, *baska_sonuc));
    GEREK(sonuc->durum != ' ' && sonuc->durum != '\n');
}

// A line of a real kernel, with the given name.
void ad_olarak_dene(std::string_view ad) {
    std::string satir = "4242 (";
    satir += ad;
    satir += ") S 17 4242 4242 0 -1 4194560 301 0 0 0 2 1 0 0 20 0 1 0 123456 1093632 182 "
             "18446744073709551615 94217288437760 94217288479761 140726793717632 0 0 0 0 0 0 0 0 0 17 3 0 0 0 0 0\n";
    const auto sonuc = st::coz(satir);
    GEREK(sonuc);
    GEREK(sonuc->komut == ad);
    GEREK(sonuc->durum == 'S' && sonuc->ebeveyn == 17 && sonuc->bayraklar == 4194560);
    GEREK(sonuc->baslangic == 123456 && sonuc->kod_basi == 94217288437760 && sonuc->kod_sonu == 94217288479761);
    GEREK(!st::dokunulmaz_mi(4242, *sonuc));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* veri, std::size_t boyut) {
    const std::string_view metin(reinterpret_cast<const char*>(veri), boyut);
    satiri_dene(metin);
    // The kernel keeps 15 bytes of a name and never a NUL; a longer name
    // must read the same all the same.
    if (boyut <= 64 && metin.find('\0') == std::string_view::npos) ad_olarak_dene(metin);
    return 0;
}
