#include "vesk/akis_izleyici.h"

#include "vesk/ayarlar.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <system_error>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vesk::akis_izleyici {

namespace {

using platform::Pid;
using platform::SurecHataTuru;
using platform::SurecHatasi;

// (protocol number, local port). Address family and addresses are no part of
// it: a v4 and a v6 flow on the same port share one key.
struct Anahtar {
    int protokol = 0;
    int yerel_port = 0;
    friend bool operator==(const Anahtar&, const Anahtar&) = default;
};

struct AnahtarOzeti {
    std::size_t operator()(const Anahtar& a) const noexcept {
        return std::hash<std::uint64_t>{}(static_cast<std::uint64_t>(static_cast<std::uint32_t>(a.protokol)) << 32 |
                                          static_cast<std::uint32_t>(a.yerel_port));
    }
};

// A mapping with the number of the insertion that made it, so that a removal
// queued for one flow can tell a later flow on the same key from its own.
struct Eslesme {
    std::shared_ptr<const Uygulama> uygulama;
    std::uint64_t nesil = 0;
};

QString hata_metni(const std::exception& e) {
    QString metin = QString::fromLocal8Bit(e.what());
    if (metin.isEmpty()) {
        if (const auto* s = dynamic_cast<const SurecHatasi*>(&e)) {
            metin = QString::fromLatin1(platform::tur_adi(s->tur()));
        } else {
            metin = QStringLiteral("unknown error");
        }
    }
    return metin;
}

// The failures of a process or table query that mean "no answer" rather than
// a broken tracker.
bool yanitsiz_mi(const SurecHatasi& e) {
    return e.tur() == SurecHataTuru::SurecYok || e.tur() == SurecHataTuru::ErisimReddedildi ||
           e.tur() == SurecHataTuru::SistemHatasi;
}

}  // namespace

// What the thread and the owning object share.
struct AkisIzleyici::Ortak {
    // Guards port_uygulama and nothing else, for one map operation at a time.
    mutable std::mutex kilit;
    std::unordered_map<Anahtar, Eslesme, AnahtarOzeti> port_uygulama;

    std::atomic<bool> dur{false};
    std::atomic<bool> calisiyor{false};

    // Guards w and hata.
    mutable std::mutex tutamak_kilidi;
    // The open source, published so that durdur can wake its receive; the
    // thread keeps its own reference, so the source is destroyed (and its
    // descriptors closed) only once neither side uses it.
    std::shared_ptr<platform::AkisKaynagi> w;
    QString hata;

    void hata_yaz(const QString& metin) {
        std::lock_guard k(tutamak_kilidi);
        hata = metin;
    }
};

// The thread's own state: the removal queue, the process-id cache and the
// connection-table snapshot need no lock, nothing else touches them.
class AkisIzleyici::Iplik {
public:
    Iplik(std::shared_ptr<Ortak> ortak, KaynakAcici acici, platform::SurecHizmeti& surecler, const Saat& saat)
        : ortak_(std::move(ortak)), acici_(std::move(acici)), surecler_(surecler), saat_(saat) {}

    void run() {
        ::pthread_setname_np(::pthread_self(), "akis-izleyici");
        std::shared_ptr<platform::AkisKaynagi> kaynak;
        try {
            kaynak = acici_();
            if (!kaynak) throw platform::AkisHatasi("no flow source");
        } catch (const std::exception& e) {
            ortak_->hata_yaz(hata_metni(e));
        } catch (...) {
            ortak_->hata_yaz(QStringLiteral("unknown error"));
        }
        if (kaynak) {
            {
                std::lock_guard k(ortak_->tutamak_kilidi);
                ortak_->w = kaynak;
            }
            // Stored before the first test of the flag: a durdur that comes
            // now either is seen below or finds the source and wakes it.
            try {
                while (!ortak_->dur.load()) {
                    const platform::AkisOlayi olay = kaynak->al();
                    const Anahtar anahtar{olay.protokol, olay.yerel_port};
                    if (olay.olay == OLAY_KURULDU) {
                        _kurulma_olayi(anahtar, olay.pid);
                    } else if (olay.olay == OLAY_KAPANDI) {
                        _kapanma_olayi(anahtar);
                    }
                    _gecikmis_silme(saat_.monotonik());
                }
            } catch (const std::exception& e) {
                // A stop ends the receive with a failure too; that one is no
                // error.
                if (!ortak_->dur.load()) ortak_->hata_yaz(hata_metni(e));
            } catch (...) {
                if (!ortak_->dur.load()) ortak_->hata_yaz(QStringLiteral("unknown error"));
            }
            {
                std::lock_guard k(ortak_->tutamak_kilidi);
                ortak_->w.reset();
            }
            kaynak.reset();
        }
        ortak_->calisiyor.store(false);
    }

private:
    struct Silme {
        double zaman = 0;
        Anahtar anahtar;
        std::uint64_t nesil = 0;  // of the mapping at the close; 0: none
    };
    struct OnbellekGirdisi {
        std::shared_ptr<const Uygulama> uygulama;
        double yazma = 0;
        std::uint64_t sira = 0;  // insertion order, for equal write times
    };

    void _kurulma_olayi(const Anahtar& anahtar, Pid pid) {
        if (pid <= SISTEM_PID_SINIRI) {
            {
                std::lock_guard k(ortak_->kilit);
                if (ortak_->port_uygulama.contains(anahtar)) return;
            }
            if (const auto gercek = _gercek_sahip(anahtar.protokol, anahtar.yerel_port)) pid = *gercek;
        }
        auto uygulama = _pid_uygulama(pid);
        if (!uygulama) return;
        const std::uint64_t nesil = sonraki_nesil_++;
        std::lock_guard k(ortak_->kilit);
        ortak_->port_uygulama.insert_or_assign(anahtar, Eslesme{std::move(uygulama), nesil});
    }

    // The mapping stays for AKIS_BEKLETME_SN after the close, so packets that
    // trail the close are still judged by their owner.
    void _kapanma_olayi(const Anahtar& anahtar) {
        std::uint64_t nesil = 0;
        {
            std::lock_guard k(ortak_->kilit);
            const auto yer = ortak_->port_uygulama.find(anahtar);
            if (yer != ortak_->port_uygulama.end()) nesil = yer->second.nesil;
        }
        silme_kuyrugu_.push_back(Silme{saat_.monotonik() + ayarlar::AKIS_BEKLETME_SN, anahtar, nesil});
    }

    // Removes only the mapping a removal was queued for: a key established
    // again since its close belongs to a flow that is open now, and keeps its
    // owner. The queue is in due order, as every entry has the same delay on
    // a clock that never goes back.
    void _gecikmis_silme(double simdi) {
        while (!silme_kuyrugu_.empty() && silme_kuyrugu_.front().zaman <= simdi) {
            const Silme silme = silme_kuyrugu_.front();
            silme_kuyrugu_.pop_front();
            if (silme.nesil == 0) continue;
            std::lock_guard k(ortak_->kilit);
            const auto yer = ortak_->port_uygulama.find(silme.anahtar);
            if (yer != ortak_->port_uygulama.end() && yer->second.nesil == silme.nesil) {
                ortak_->port_uygulama.erase(yer);
            }
        }
    }

    std::shared_ptr<const Uygulama> _pid_uygulama(Pid pid) {
        if (pid <= 0) return nullptr;
        const double simdi = saat_.monotonik();
        if (const auto yer = pid_onbellek_.find(pid); yer != pid_onbellek_.end()) {
            if (simdi - yer->second.yazma < PID_ONBELLEK_OMRU_SN) return yer->second.uygulama;
            pid_onbellek_.erase(yer);
        }
        if (pid_onbellek_.size() >= PID_ONBELLEK_SINIRI) _onbellegi_buda(simdi);
        QString ad;
        try {
            ad = surecler_.ac(pid)->ad();
        } catch (const SurecHatasi& e) {
            // Nothing is cached, so the next event with this id tries again.
            if (yanitsiz_mi(e)) return nullptr;
            throw;
        }
        auto uygulama = std::make_shared<const Uygulama>(Uygulama{ad});
        pid_onbellek_.insert_or_assign(pid, OnbellekGirdisi{uygulama, simdi, sonraki_sira_++});
        return uygulama;
    }

    // Every expired entry when there is one, otherwise the oldest quarter.
    void _onbellegi_buda(double simdi) {
        std::vector<Pid> eskiler;
        for (const auto& [pid, girdi] : pid_onbellek_) {
            if (simdi - girdi.yazma >= PID_ONBELLEK_OMRU_SN) eskiler.push_back(pid);
        }
        if (eskiler.empty()) {
            std::vector<std::tuple<double, std::uint64_t, Pid>> sirali;
            sirali.reserve(pid_onbellek_.size());
            for (const auto& [pid, girdi] : pid_onbellek_) sirali.emplace_back(girdi.yazma, girdi.sira, pid);
            std::sort(sirali.begin(), sirali.end());
            const std::size_t adet = std::min(sirali.size(), PID_ONBELLEK_SINIRI / 4);
            for (std::size_t i = 0; i < adet; ++i) eskiler.push_back(std::get<2>(sirali[i]));
        }
        for (const Pid pid : eskiler) pid_onbellek_.erase(pid);
    }

    // The owner the connection table names for a port. The table is read at
    // most once per TABLO_TAZELEME_SN; between reads the snapshot answers,
    // however old it is.
    std::optional<Pid> _gercek_sahip(int protokol, int yerel_port) {
        const double simdi = saat_.monotonik();
        if (!tablo_zamani_ || simdi - *tablo_zamani_ > TABLO_TAZELEME_SN) {
            std::unordered_map<Anahtar, Pid, AnahtarOzeti> yeni;
            try {
                for (const auto& b : surecler_.baglantilar()) {
                    if (!b.yerel || !b.pid || *b.pid <= 0) continue;
                    yeni[Anahtar{b.protokol == platform::Protokol::Tcp ? 6 : 17, b.yerel->port}] = *b.pid;
                }
            } catch (const SurecHatasi& e) {
                // The table comes whole or not at all: an empty snapshot,
                // kept for its second like any other.
                if (e.tur() != SurecHataTuru::ErisimReddedildi && e.tur() != SurecHataTuru::SistemHatasi) throw;
                yeni.clear();
            }
            tablo_ = std::move(yeni);
            tablo_zamani_ = simdi;
        }
        const auto yer = tablo_.find(Anahtar{protokol, yerel_port});
        if (yer == tablo_.end()) return std::nullopt;
        return yer->second;
    }

    const std::shared_ptr<Ortak> ortak_;
    const KaynakAcici acici_;
    platform::SurecHizmeti& surecler_;
    const Saat& saat_;

    std::deque<Silme> silme_kuyrugu_;
    std::unordered_map<Pid, OnbellekGirdisi> pid_onbellek_;
    std::unordered_map<Anahtar, Pid, AnahtarOzeti> tablo_;
    std::optional<double> tablo_zamani_;  // none: never read
    std::uint64_t sonraki_nesil_ = 1;
    std::uint64_t sonraki_sira_ = 0;
};

AkisIzleyici::AkisIzleyici()
    : AkisIzleyici([] { return platform::akis_kaynagi_ac(); }, platform::surec_hizmeti(), sistem_saati()) {}

AkisIzleyici::AkisIzleyici(KaynakAcici acici, platform::SurecHizmeti& surecler, const Saat& saat)
    : acici_(std::move(acici)), surecler_(surecler), saat_(saat), ortak_(std::make_shared<Ortak>()) {}

AkisIzleyici::~AkisIzleyici() {
    durdur();
    if (thread_.joinable()) thread_.detach();
}

void AkisIzleyici::start() {
    if (baslatildi_) return;
    baslatildi_ = true;
    ortak_->calisiyor.store(true);
    try {
        auto iplik = std::make_unique<Iplik>(ortak_, acici_, surecler_, saat_);
        thread_ = std::thread([iplik = std::move(iplik)] { iplik->run(); });
    } catch (const std::system_error& e) {
        ortak_->hata_yaz(QString::fromLocal8Bit(e.what()));
        ortak_->calisiyor.store(false);
    }
}

std::shared_ptr<const Uygulama> AkisIzleyici::uygulama_bul(int protokol, int yerel_port) const {
    std::lock_guard k(ortak_->kilit);
    const auto yer = ortak_->port_uygulama.find(Anahtar{protokol, yerel_port});
    if (yer == ortak_->port_uygulama.end()) return nullptr;
    return yer->second.uygulama;
}

std::shared_ptr<const Uygulama> AkisIzleyici::tarayici_sor(const platform::UcNokta& yerel,
                                                           const platform::UcNokta& uzak) const {
    if (auto bilinen = uygulama_bul(6, yerel.port)) return bilinen;
    try {
        const auto ad = surecler_.tcp_sahibi(yerel, uzak, [](const QString& aday) {
            return ayarlar::TARAYICI_SURECLERI().contains(aday.toLower());
        });
        if (ad) return std::make_shared<const Uygulama>(Uygulama{*ad});
    } catch (const SurecHatasi&) {
        // The owner ended meanwhile, or nothing can be read: no owner.
    }
    return nullptr;
}

void AkisIzleyici::durdur() {
    ortak_->dur.store(true);
    std::shared_ptr<platform::AkisKaynagi> w;
    {
        std::lock_guard k(ortak_->tutamak_kilidi);
        w = std::move(ortak_->w);
        ortak_->w.reset();
    }
    if (w) w->durdur();
}

QString AkisIzleyici::hata() const {
    std::lock_guard k(ortak_->tutamak_kilidi);
    return ortak_->hata;
}

bool AkisIzleyici::calisiyor_mu() const { return ortak_->calisiyor.load(); }

}  // namespace vesk::akis_izleyici
