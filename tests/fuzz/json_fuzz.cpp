// Feeds arbitrary bytes to the reader of the program's JSON files, as the
// content of a file. What it takes must be an object, and the writer must
// write it so that reading the written bytes gives the very same value,
// which the writer then writes byte for byte the same again. The same bytes
// then become the settings, session and history files of a private data
// folder, and the readers of those files take what they find: whatever a
// value holds, they must neither crash nor reach undefined behaviour, and a
// session they accept must be one that can run.
#include "vesk/ayarlar.h"
#include "vesk/istatistik.h"
#include "vesk/json_dosya.h"
#include "vesk/oturum.h"
#include "tests/sahte/sahte_saat.h"

#include <QByteArray>
#include <QFile>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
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

void yaz(const QString& yol, const std::string& icerik) {
    QFile f(yol);
    GEREK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    GEREK(f.write(icerik.data(), static_cast<qint64>(icerik.size())) == static_cast<qint64>(icerik.size()));
}

void bicimi_dene(const std::string& icerik) {
    const jd::Okuma okuma = jd::coz(icerik);
    GEREK(okuma.durum == jd::Durum::Tamam || okuma.durum == jd::Durum::Bozuk);
    GEREK(okuma.nesne.is_object());
    if (okuma.durum == jd::Durum::Bozuk) {
        GEREK(okuma.nesne.empty());
        return;
    }
    GEREK(!icerik.starts_with("\xEF\xBB\xBF"));
    if (derinlik(okuma.nesne) > YAZMA_DERINLIGI) return;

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
}

void oturumu_dene(const std::string& icerik) {
    yaz(vesk::ayarlar::OTURUM_DOSYASI(), icerik);
    const vesk::test::SahteSaat saat(1.7e9);
    // The watcher's way: nothing is moved or deleted, so every input meets
    // the same folder.
    const auto o = vesk::oturum::yukle(vesk::oturum::Kip::SaltOkunur, saat);
    if (!o) return;
    GEREK(std::isfinite(o->bitis) && o->bitis > saat.simdi());
    GEREK(std::isfinite(o->baslangic) && std::isfinite(o->mola_bitis));
    const double kalan = o->kalan_sn(saat);
    GEREK(kalan > 0 && std::isfinite(kalan));
    GEREK(!o->bitti_mi(saat));
    (void)o->molada_mi(saat);
    GEREK(o->mola_hakki(saat) >= 0);
    const auto p = o->pomodoro_durumu(saat);
    GEREK(p.toplam >= 1 && p.no >= 1 && p.no <= p.toplam);
    GEREK(p.evre_kalan >= 0 && std::isfinite(p.evre_kalan) && std::isfinite(p.evre_uzunluk));
}

void gecmisi_dene(const std::string& icerik) {
    yaz(vesk::ayarlar::GECMIS_DOSYASI(), icerik);
    const vesk::test::SahteSaat saat(1.7e9);
    // A hand-edited row may hold any count, negative ones too; the figures
    // only have to keep their shape.
    const auto h = vesk::istatistik::haftalik(saat);
    GEREK(h.gunler.size() == 7 && h.en_cok.size() <= 5 && h.tamamlanan <= h.oturum);
    for (std::size_t i = 0; i < h.gunler.size(); ++i) {
        GEREK(h.gunler[i].first.isValid());
        if (i > 0) GEREK(h.gunler[i - 1].first.daysTo(h.gunler[i].first) == 1);
    }
    const auto z = vesk::istatistik::ozet(saat);
    GEREK(z.seri_gun >= 0);
}

void ayarlari_dene(const std::string& icerik) {
    yaz(vesk::ayarlar::AYARLAR_DOSYASI(), icerik);
    // Each preference reads the file anew; one does, and every value of the
    // file is then taken as a preference would take it.
    (void)vesk::ayarlar::tercih(vesk::ayarlar::VARSAYILAN[0].anahtar);
    const vesk::Json ayarlar = vesk::ayarlar::ayarlari_oku();
    for (const auto& [anahtar, deger] : ayarlar.items()) (void)vesk::ayarlar::dogru_mu(deger);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A data folder of this run's own, never the user's; in memory where the
    // machine has it, as every input is written three times.
    static std::string klasor = [] {
        const char* ust = std::getenv("TMPDIR");
        if (ust == nullptr) ust = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string k = ust + std::string("/json_fuzz.XXXXXX");
        GEREK(::mkdtemp(k.data()) != nullptr);
        return k;
    }();
    std::atexit([] {
        std::error_code hata;
        std::filesystem::remove_all(klasor, hata);
    });
    ::setenv("ProgramData", klasor.c_str(), 1);
    // Calendar days follow a fixed zone with summer time, so a finding
    // replays the same on any machine.
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    vesk::ayarlar::veri_dizinini_hazirla();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* veri, std::size_t boyut) {
    const std::string icerik(reinterpret_cast<const char*>(veri), boyut);
    bicimi_dene(icerik);
    oturumu_dene(icerik);
    gecmisi_dene(icerik);
    ayarlari_dene(icerik);
    return 0;
}
