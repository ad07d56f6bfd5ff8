#include "vesk/gozcu.h"

#include "vesk/ayarlar.h"
#include "vesk/oturum.h"
#include "vesk/platform/sistem_klasorleri.h"
#include "vesk/platform/tek_ornek.h"
#include "vesk/yol.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace vesk::gozcu {

namespace {

// Working folder of every process started here: the executable's own, so a
// start never depends on where the starter happened to be.
QString kok() { return yol::program_klasoru(); }

void gercekten_uyu(double sn) { std::this_thread::sleep_for(std::chrono::duration<double>(sn)); }

}  // namespace

QStringList _komut(const QStringList& argumanlar) { return QStringList{yol::yurutulebilir()} + argumanlar; }

std::unique_ptr<platform::SurecTutamagi> _ac(const QStringList& argumanlar, platform::SurecHizmeti& surecler) {
    return surecler.baslat(_komut(argumanlar), kok());
}

std::unique_ptr<platform::SurecTutamagi> uygulamayi_ac(platform::Pid gozcu_pid, platform::SurecHizmeti& surecler) {
    return _ac({QStringLiteral("--gozcu"), QString::number(gozcu_pid)}, surecler);
}

std::unique_ptr<platform::SurecTutamagi> gozcuyu_ac(platform::Pid uygulama_pid, platform::SurecHizmeti& surecler) {
    if (const auto gozcu = platform::kilit_sahibi(gozcu_kilidi_adi()); gozcu && *gozcu != surecler.kendi_pid()) {
        try {
            return surecler.ac(*gozcu);
        } catch (const platform::SurecHatasi&) {
            // It ended just now: a new one is started below.
        }
    }
    return _ac({QStringLiteral("--gozcu-izle"), QString::number(uygulama_pid)}, surecler);
}

QString gozcu_kilidi_adi() { return QString::fromUtf8(ayarlar::UYGULAMA_ADI) + QStringLiteral("-gozcu"); }

std::optional<platform::Pid> calisan_kopya() {
    return platform::kilit_sahibi(QString::fromUtf8(ayarlar::UYGULAMA_ADI));
}

bool _zorlu_suruyor(const Saat& saat) {
    // The application refuses such a folder, so a restart would end at once.
    if (platform::yabanci_mi(platform::klasor_durumu(ayarlar::VERI_DIZINI()))) return false;
    const auto oturum = oturum::yukle(oturum::Kip::SaltOkunur, saat);
    return oturum && oturum->zorlu;
}

int izle(platform::Pid pid) { return izle(pid, platform::surec_hizmeti(), sistem_saati(), gercekten_uyu); }

int izle(platform::Pid pid, platform::SurecHizmeti& surecler, const Saat& saat,
         const std::function<void(double)>& uyu, const std::function<std::optional<platform::Pid>()>& kopya) {
    if (pid <= 0) throw std::invalid_argument("process id must be positive: " + std::to_string(pid));

    // Taken before anything else: from now on this handle means the very
    // process we were started for, whatever later gets its id. None: that
    // process has already ended.
    std::unique_ptr<platform::SurecTutamagi> uygulama;
    try {
        uygulama = surecler.ac(pid);
    } catch (const platform::SurecHatasi& hata) {
        if (hata.tur() != platform::SurecHataTuru::SurecYok) throw;
    }

    std::unique_ptr<platform::TekOrnekKilidi> gozcu_kilidi;
    while (_zorlu_suruyor(saat)) {
        if (!gozcu_kilidi) {
            // Another watcher already keeps the program alive: two would
            // each start a copy when it ends, and one of those would only
            // meet the other's lock.
            gozcu_kilidi = platform::tek_ornek_kilidi_al(gozcu_kilidi_adi());
            if (!gozcu_kilidi) return 0;
        }
        if (uygulama) {
            try {
                uygulama->bekle(BEKLEME_SN);
            } catch (const platform::SurecHatasi& hata) {
                if (hata.tur() != platform::SurecHataTuru::ZamanAsimi) throw;
                continue;  // still running: look at the session again
            }
        }
        if (!_zorlu_suruyor(saat)) return 0;
        uyu(UYKU_SN);
        // A copy started meanwhile (by hand, at logon) holds the lock: a new
        // one would show that copy's window and end, again and again. That
        // copy is the one to keep alive now.
        if (const std::optional<platform::Pid> calisan = kopya(); calisan && *calisan != surecler.kendi_pid()) {
            try {
                uygulama = surecler.ac(*calisan);
                continue;
            } catch (const platform::SurecHatasi&) {
                // Gone already: start one as usual.
            }
        }
        uygulama = uygulamayi_ac(surecler.kendi_pid(), surecler);
    }
    return 0;
}

}  // namespace vesk::gozcu
