#include "vesk/engelleyici.h"

#include "vesk/ayarlar.h"
#include "vesk/calisma_sonu.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <pthread.h>
#include <system_error>

namespace vesk::engelleyici {

namespace {

bool kod_noktasi_kucuk(const QString& a, const QString& b) {
    const auto x = a.toUcs4();
    const auto y = b.toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

QString hata_metni(const std::exception& e) {
    QString metin = QString::fromLocal8Bit(e.what());
    if (metin.isEmpty()) {
        if (const auto* s = dynamic_cast<const platform::SurecHatasi*>(&e)) {
            metin = QString::fromLatin1(platform::tur_adi(s->tur()));
        } else {
            metin = QStringLiteral("unknown error");
        }
    }
    return metin;
}

}  // namespace

// The counters, guarded by one lock.
struct Engelleyici::Ortak {
    mutable std::mutex kilit;
    int deneme = 0;
    Sayimlar sayimlar;
    std::optional<QString> son_engellenen;
    QSet<QString> erisilemeyen;
    QString hata;
};

// One run: its stop flag, and whether its thread has finished.
struct Engelleyici::Calisma : CalismaSonu {
    bool dur = false;  // under m

    void durdur() {
        std::lock_guard kilit(m);
        dur = true;
        cv.notify_all();
    }
    bool dur_mu() {
        std::lock_guard kilit(m);
        return dur;
    }
    // Waits sn seconds of the clock; true when the flag was set meanwhile.
    // On the system clock it sleeps once, until the time or the stop.
    bool bekle(double sn, const Saat& saat) {
        const double hedef = saat.monotonik() + sn;
        std::unique_lock kilit(m);
        while (!dur) {
            const double kalan = hedef - saat.monotonik();
            if (kalan <= 0) return false;
            cv.wait_for(kilit, std::chrono::duration<double>(std::min(kalan, saat.bekleme_dilimi())));
        }
        return true;
    }
};

Engelleyici::Engelleyici() : Engelleyici(platform::surec_hizmeti(), sistem_saati()) {}

Engelleyici::Engelleyici(platform::SurecHizmeti& surecler, const Saat& saat)
    : surecler_(surecler), saat_(saat), kendi_pid_(surecler.kendi_pid()), ortak_(std::make_shared<Ortak>()) {}

Engelleyici::~Engelleyici() { durdur(); }

void Engelleyici::baslat(const QStringList& programlar, int onceki_deneme) {
    durdur();
    programlar_.clear();
    for (const QString& ad : programlar) {
        // A process whose name cannot be read has the empty name; an empty
        // entry must not turn into "every such process".
        if (!ad.isEmpty() && !ayarlar::korunan_mu(ad)) programlar_.insert(ad);
    }
    {
        std::lock_guard kilit(ortak_->kilit);
        ortak_->deneme = onceki_deneme;
        ortak_->erisilemeyen.clear();
        ortak_->hata.clear();
    }
    calisma_ = std::make_shared<Calisma>();
    try {
        thread_ = std::thread(&Engelleyici::dongu, ortak_, calisma_, programlar_, std::ref(surecler_),
                              std::cref(saat_), kendi_pid_);
    } catch (const std::system_error& e) {
        calisma_.reset();
        std::lock_guard kilit(ortak_->kilit);
        ortak_->hata = QString::fromLocal8Bit(e.what());
    }
}

void Engelleyici::durdur() {
    if (!calisma_) return;
    {
        // Under the counters' lock: a run checks its flag under the same lock
        // before it publishes, so once this returns it publishes nothing more.
        std::lock_guard kilit(ortak_->kilit);
        calisma_->durdur();
    }
    if (thread_.joinable()) {
        if (calisma_->bitmesini_bekle(DURMA_BEKLEMESI_SN)) {
            thread_.join();
        } else {
            // It ends after the scan it is in; it holds its own share of the
            // state, so nothing it touches goes away before it does.
            thread_.detach();
        }
    }
    calisma_.reset();
}

bool Engelleyici::calisiyor_mu() const { return calisma_ && !calisma_->bitti_mi(); }

Anlik Engelleyici::anlik() const {
    std::lock_guard kilit(ortak_->kilit);
    return Anlik{ortak_->deneme, ortak_->sayimlar, ortak_->son_engellenen, ortak_->erisilemeyen, ortak_->hata};
}

int Engelleyici::deneme() const {
    std::lock_guard kilit(ortak_->kilit);
    return ortak_->deneme;
}

Sayimlar Engelleyici::sayimlar() const {
    std::lock_guard kilit(ortak_->kilit);
    return ortak_->sayimlar;
}

std::optional<QString> Engelleyici::son_engellenen() const {
    std::lock_guard kilit(ortak_->kilit);
    return ortak_->son_engellenen;
}

QSet<QString> Engelleyici::erisilemeyen() const {
    std::lock_guard kilit(ortak_->kilit);
    return ortak_->erisilemeyen;
}

QString Engelleyici::hata() const {
    std::lock_guard kilit(ortak_->kilit);
    return ortak_->hata;
}

void Engelleyici::deneme_ayarla(int deneme) {
    std::lock_guard kilit(ortak_->kilit);
    ortak_->deneme = deneme;
}

void Engelleyici::sayimlari_ayarla(Sayimlar sayimlar) {
    std::lock_guard kilit(ortak_->kilit);
    ortak_->sayimlar = std::move(sayimlar);
}

namespace {

struct Tarama {
    bool listelendi = false;
    QSet<QString> kapatilan;
    QString hata;
};

}  // namespace

void Engelleyici::dongu(std::shared_ptr<Ortak> ortak, std::shared_ptr<Calisma> calisma, QSet<QString> programlar,
                        platform::SurecHizmeti& surecler, const Saat& saat, platform::Pid kendi_pid) {
    ::pthread_setname_np(::pthread_self(), "engelleyici");

    // One scan: ends every listed process and names what it ended.
    const auto tara = [&]() {
        Tarama t;
        std::vector<platform::SurecBilgisi> liste;
        try {
            liste = surecler.listele();
        } catch (const std::exception& e) {
            t.hata = hata_metni(e);
            return t;
        }
        t.listelendi = true;
        for (const auto& surec : liste) {
            const QString ad = surec.ad.toLower();
            // Kernel threads and the first process are never ended, whatever
            // name they carry.
            if (!programlar.contains(ad) || surec.pid == kendi_pid || surec.dokunulmaz) continue;
            // A run that has been told to stop ends nothing more: a break may
            // have begun.
            if (calisma->dur_mu()) break;
            try {
                // Opened from the listing, so a process that took over the id
                // meanwhile is never the one ended.
                surecler.ac_listeden(surec)->sonlandir();
                t.kapatilan.insert(ad);
            } catch (const platform::SurecHatasi& h) {
                if (h.tur() == platform::SurecHataTuru::SurecYok) continue;  // ended on its own
                if (h.tur() == platform::SurecHataTuru::ErisimReddedildi) {
                    std::lock_guard kilit(ortak->kilit);
                    if (!calisma->dur_mu()) ortak->erisilemeyen.insert(ad);
                    continue;
                }
                t.hata = hata_metni(h);
            } catch (const std::exception& e) {
                t.hata = hata_metni(e);
            }
        }
        return t;
    };

    QSet<QString> onceki_tarama;
    QString son_bildirilen;
    while (!calisma->dur_mu()) {
        const Tarama t = tara();
        {
            std::lock_guard kilit(ortak->kilit);
            if (calisma->dur_mu()) break;
            // A failed listing tells nothing about what runs, so the scan
            // before it stays the one that new names are measured against.
            if (t.listelendi) {
                QList<QString> yeni;
                for (const auto& ad : t.kapatilan) {
                    if (!onceki_tarama.contains(ad)) yeni.append(ad);
                }
                std::sort(yeni.begin(), yeni.end(), kod_noktasi_kucuk);
                if (!yeni.isEmpty()) {
                    ortak->deneme += static_cast<int>(yeni.size());
                    ortak->son_engellenen = yeni.constFirst();
                    for (const auto& ad : yeni) {
                        auto yer = std::find_if(ortak->sayimlar.begin(), ortak->sayimlar.end(),
                                                [&](const auto& girdi) { return girdi.first == ad; });
                        if (yer == ortak->sayimlar.end()) {
                            ortak->sayimlar.emplace_back(ad, 1);
                        } else {
                            ++yer->second;
                        }
                    }
                }
                onceki_tarama = t.kapatilan;
            }
            ortak->hata = t.hata;
        }
        if (!t.hata.isEmpty() && t.hata != son_bildirilen) {
            std::fprintf(stderr, "engelleyici: scan failed: %s\n", t.hata.toLocal8Bit().constData());
        }
        son_bildirilen = t.hata;
        if (calisma->bekle(ayarlar::TARAMA_SN, saat)) break;
    }
    calisma->bitir();
}

}  // namespace vesk::engelleyici
