// Feeds arbitrary bytes to the reader of the program's JSON files (settings,
// session, history), as the content of a file. What it takes must be an
// object, and the writer must write it so that reading the written bytes
// gives the very same value, which the writer then writes byte for byte the
// same again.
#include "vesk/json_dosya.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace jd = vesk::json_dosya;

#define GEREK(kosul)                    \
    do {                                \
        if (!(kosul)) __builtin_trap(); \
    } while (0)

namespace {

// Writing a value nested deeper than its files ever are is not what this
// target tries; the bound keeps every run fast.
constexpr std::size_t YAZMA_DERINLIGI = 64;

std::size_t derinlik(const vesk::Json& deger) {
    std::size_t en = 0;
    std::vector<std::pair<const vesk::Json*, std::size_t>> yigin{{&deger, 1}};
    while (!yigin.empty()) {
        const auto [d, seviye] = yigin.back();
        yigin.pop_back();
        en = std::max(en, seviye);
        if (d->is_structured()) {
            for (const auto& oge : *d) yigin.emplace_back(&oge, seviye + 1);
        }
    }
    return en;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* veri, std::size_t boyut) {
    const std::string icerik(reinterpret_cast<const char*>(veri), boyut);
    const jd::Okuma okuma = jd::coz(icerik);
    GEREK(okuma.durum == jd::Durum::Tamam || okuma.durum == jd::Durum::Bozuk);
    GEREK(okuma.nesne.is_object());
    if (okuma.durum == jd::Durum::Bozuk) {
        GEREK(okuma.nesne.empty());
        return 0;
    }
    GEREK(!icerik.starts_with("\xEF\xBB\xBF"));
    if (derinlik(okuma.nesne) > YAZMA_DERINLIGI) return 0;

    const std::string yazilan = jd::bicimle(okuma.nesne);
    // Line ends are CR LF, and the file ends without one.
    for (std::size_t i = 0; i < yazilan.size(); ++i) {
        if (yazilan[i] == '\n') GEREK(i > 0 && yazilan[i - 1] == '\r');
        if (yazilan[i] == '\r') GEREK(i + 1 < yazilan.size() && yazilan[i + 1] == '\n');
    }
    GEREK(!yazilan.empty() && yazilan.back() != '\n');
    const jd::Okuma tekrar = jd::coz(yazilan);
    GEREK(tekrar.durum == jd::Durum::Tamam && tekrar.nesne == okuma.nesne);
    GEREK(jd::bicimle(tekrar.nesne) == yazilan);
    return 0;
}
