/*
 * Every channel made by one opener shares Ortak's mutex and condition variable, while each channel
 * keeps its own KanalDurumu. The Kanal given to the blocker and each SahteKanal handle given to
 * the test point at the same KanalDurumu, so the script and the blocker's calls meet there.
 * Packets and receive failures go into one queue in order. Verdicts and injections are recorded by
 * kaydet unless the channel is closed or a send failure is set for that kind. Holds on open are
 * numbered by generation so that one release frees exactly the opens held so far.
 */
#include "sahte/sahte_paket_kanali.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <variant>

namespace vesk::test {

using platform::Paket;
using platform::PaketKanaliHatasi;

namespace sahte_kanal {

// One lock and one condition for the opener and every channel it made.
struct Ortak {
    mutable std::mutex m;
    mutable std::condition_variable cv;
    std::optional<std::string> acma_hatasi;
    bool sonraki_tutulur = false;  // the next open to start is held
    int tutma_nesli = 0;           // holds given out
    int birakilan_nesil = 0;       // holds let go
    int tutulan = 0;               // opens held now
    int acilan = 0;
    int acma_denemesi = 0;
    QStringList filtreler;
    std::vector<std::shared_ptr<KanalDurumu>> kanallar;
};

struct KanalDurumu {
    using Tur = SahteKanal::Tur;
    using Kayit = SahteKanal::Kayit;
    // A packet, or the text of a failing receive.
    std::deque<std::variant<Paket, std::string>> kuyruk;
    // Ids count per channel from 1, so the first packet of every channel gets 1.
    std::uint64_t sonraki_kimlik = 1;
    int bekleyen = 0;
    bool alma_basarisiz = false;
    // Set by kapat and never cleared: the waiting receive throws, and so does every later verdict
    // or injection.
    bool kapali = false;
    bool yok_edildi = false;
    int kapatma = 0;
    int alinan = 0;
    int basarisiz_gonderme = 0;
    std::map<Tur, std::string> gonderme_hatalari;
    std::vector<Kayit> kayitlar;
};

class Kanal final : public platform::PaketKanali {
public:
    Kanal(std::shared_ptr<Ortak> ortak, std::shared_ptr<KanalDurumu> ic)
        : ortak_(std::move(ortak)), ic_(std::move(ic)) {}
    ~Kanal() override {
        std::lock_guard k(ortak_->m);
        ic_->yok_edildi = true;
        ortak_->cv.notify_all();
    }

    Paket al() override {
        std::unique_lock k(ortak_->m);
        ++ic_->bekleyen;
        ortak_->cv.notify_all();
        ortak_->cv.wait(k, [&] { return ic_->kapali || !ic_->kuyruk.empty(); });
        --ic_->bekleyen;
        // A closed channel throws even with packets still queued; those packets stay in the queue.
        if (ic_->kapali) {
            ic_->alma_basarisiz = true;
            ortak_->cv.notify_all();
            throw PaketKanaliHatasi("channel closed");
        }
        auto oge = std::move(ic_->kuyruk.front());
        ic_->kuyruk.pop_front();
        ortak_->cv.notify_all();
        if (auto* mesaj = std::get_if<std::string>(&oge)) {
            ic_->alma_basarisiz = true;
            throw PaketKanaliHatasi(*mesaj);
        }
        ++ic_->alinan;
        return std::get<Paket>(std::move(oge));
    }

    void gecir(const Paket& paket) override { kaydet(SahteKanal::Tur::Gecir, paket.kimlik, paket.veri); }
    void gecir_ve_birak(const Paket& paket) override {
        kaydet(SahteKanal::Tur::GecirVeBirak, paket.kimlik, paket.veri);
    }
    void dusur(const Paket& paket) override { kaydet(SahteKanal::Tur::Dusur, paket.kimlik, paket.veri); }
    void enjekte_et(const Paket& yanitlanan, std::span<const std::uint8_t> yeni) override {
        kaydet(SahteKanal::Tur::Enjekte, yanitlanan.kimlik, Bayt(yeni.begin(), yeni.end()));
    }

    void kapat() noexcept override {
        std::lock_guard k(ortak_->m);
        ic_->kapali = true;
        ++ic_->kapatma;
        ortak_->cv.notify_all();
    }

private:
    // A closed channel throws before the failure table is checked, so basarisiz_gonderme counts
    // only sends that met a scripted failure; a failed send leaves no record.
    void kaydet(SahteKanal::Tur tur, std::uint64_t kimlik, Bayt veri) {
        std::lock_guard k(ortak_->m);
        if (ic_->kapali) throw PaketKanaliHatasi("channel closed");
        if (const auto yer = ic_->gonderme_hatalari.find(tur); yer != ic_->gonderme_hatalari.end()) {
            ++ic_->basarisiz_gonderme;
            throw PaketKanaliHatasi(yer->second);
        }
        ic_->kayitlar.push_back(SahteKanal::Kayit{tur, kimlik, std::move(veri)});
    }

    std::shared_ptr<Ortak> ortak_;
    std::shared_ptr<KanalDurumu> ic_;
};

}  // namespace sahte_kanal

using sahte_kanal::KanalDurumu;

// --- The script of one channel -------------------------------------------------

std::uint64_t SahteKanal::gonder(const Bayt& paket) {
    std::lock_guard k(ortak_->m);
    // Post-increment: the first call returns 1, the next 2, and so on.
    const std::uint64_t kimlik = ic_->sonraki_kimlik++;
    ic_->kuyruk.emplace_back(Paket{kimlik, paket});
    ortak_->cv.notify_all();
    return kimlik;
}

void SahteKanal::alma_hatasi(const std::string& mesaj) {
    std::lock_guard k(ortak_->m);
    ic_->kuyruk.emplace_back(mesaj);
    ortak_->cv.notify_all();
}

// A text replaces any earlier one for the same kind; nullopt erases it, and sends of that kind are
// recorded again.
void SahteKanal::gonderme_hatasi(Tur tur, std::optional<std::string> mesaj) {
    std::lock_guard k(ortak_->m);
    if (mesaj) {
        ic_->gonderme_hatalari[tur] = *mesaj;
    } else {
        ic_->gonderme_hatalari.erase(tur);
    }
}

bool SahteKanal::islenmesini_bekle(std::chrono::milliseconds sure) const {
    std::unique_lock k(ortak_->m);
    return ortak_->cv.wait_for(k, sure, [&] {
        // A closed channel also counts as idle here, but only once its queue is empty.
        return ic_->kuyruk.empty() && (ic_->bekleyen > 0 || ic_->alma_basarisiz || ic_->kapali);
    });
}

bool SahteKanal::beklemeye_gecmesini_bekle(std::chrono::milliseconds sure) const {
    std::unique_lock k(ortak_->m);
    return ortak_->cv.wait_for(k, sure, [&] { return ic_->bekleyen > 0 || ic_->alma_basarisiz; });
}

bool SahteKanal::yok_edilmesini_bekle(std::chrono::milliseconds sure) const {
    std::unique_lock k(ortak_->m);
    return ortak_->cv.wait_for(k, sure, [&] { return ic_->yok_edildi; });
}

std::vector<SahteKanal::Kayit> SahteKanal::kayitlar() const {
    std::lock_guard k(ortak_->m);
    return ic_->kayitlar;
}

std::vector<Bayt> SahteKanal::kayitlar(Tur tur) const {
    std::lock_guard k(ortak_->m);
    std::vector<Bayt> sonuc;
    for (const auto& kayit : ic_->kayitlar) {
        if (kayit.tur == tur) sonuc.push_back(kayit.veri);
    }
    return sonuc;
}

int SahteKanal::alinan() const {
    std::lock_guard k(ortak_->m);
    return ic_->alinan;
}

int SahteKanal::basarisiz_gonderme() const {
    std::lock_guard k(ortak_->m);
    return ic_->basarisiz_gonderme;
}

int SahteKanal::kapatma() const {
    std::lock_guard k(ortak_->m);
    return ic_->kapatma;
}

bool SahteKanal::yok_edildi() const {
    std::lock_guard k(ortak_->m);
    return ic_->yok_edildi;
}

// --- The opener ------------------------------------------------------------------

SahtePaketKanali::SahtePaketKanali() : ortak_(std::make_shared<sahte_kanal::Ortak>()) {}

SahtePaketKanali::Acici SahtePaketKanali::acici() {
    return [ortak = ortak_](const QString& filtre) -> std::unique_ptr<platform::PaketKanali> {
        std::unique_lock k(ortak->m);
        ++ortak->acma_denemesi;
        ortak->filtreler.append(filtre);
        // Only the first open to start after acmayi_tut is held, because the flag is cleared at
        // once. For example, the first hold gets generation 1 and waits until birakilan_nesil
        // reaches 1; later holds get 2, 3 and so on.
        if (ortak->sonraki_tutulur) {
            ortak->sonraki_tutulur = false;
            const int nesil = ++ortak->tutma_nesli;
            ++ortak->tutulan;
            ortak->cv.notify_all();
            // The wait releases the lock, so other opens and the test's script can go on
            // meanwhile.
            ortak->cv.wait(k, [&] { return ortak->birakilan_nesil >= nesil; });
            --ortak->tutulan;
        }
        // Checked after the hold, so an error set while the open is held makes it fail. A failed
        // open still counts as a try and keeps its filter, but makes no channel.
        if (ortak->acma_hatasi) throw PaketKanaliHatasi(*ortak->acma_hatasi);
        auto ic = std::make_shared<KanalDurumu>();
        // Kept here before returning, so kanal(n) reaches channels by opening order even after the
        // blocker destroys the Kanal.
        ortak->kanallar.push_back(ic);
        ++ortak->acilan;
        ortak->cv.notify_all();
        return std::make_unique<sahte_kanal::Kanal>(ortak, std::move(ic));
    };
}

void SahtePaketKanali::acma_hatasi(std::optional<std::string> mesaj) {
    std::lock_guard k(ortak_->m);
    ortak_->acma_hatasi = std::move(mesaj);
}

void SahtePaketKanali::acmayi_tut() {
    std::lock_guard k(ortak_->m);
    ortak_->sonraki_tutulur = true;
}

void SahtePaketKanali::acmayi_birak() {
    std::lock_guard k(ortak_->m);
    ortak_->sonraki_tutulur = false;
    // Copying the latest generation frees every open held so far at once; clearing the flag
    // cancels a hold no open has taken yet.
    ortak_->birakilan_nesil = ortak_->tutma_nesli;
    ortak_->cv.notify_all();
}

bool SahtePaketKanali::tutulan_acmayi_bekle(std::chrono::milliseconds sure) const {
    std::unique_lock k(ortak_->m);
    return ortak_->cv.wait_for(k, sure, [&] { return ortak_->tutulan > 0; });
}

int SahtePaketKanali::acilan() const {
    std::lock_guard k(ortak_->m);
    return ortak_->acilan;
}

int SahtePaketKanali::acma_denemesi() const {
    std::lock_guard k(ortak_->m);
    return ortak_->acma_denemesi;
}

QStringList SahtePaketKanali::filtreler() const {
    std::lock_guard k(ortak_->m);
    return ortak_->filtreler;
}

std::shared_ptr<SahteKanal> SahtePaketKanali::kanal(int n, std::chrono::milliseconds sure) const {
    std::unique_lock k(ortak_->m);
    // Waits until at least n+1 channels exist; for example, kanal(1) returns once the second open
    // has succeeded. Each call makes a new handle on the same state.
    if (!ortak_->cv.wait_for(k, sure, [&] { return static_cast<int>(ortak_->kanallar.size()) > n; })) {
        return nullptr;
    }
    return std::make_shared<SahteKanal>(ortak_, ortak_->kanallar[static_cast<std::size_t>(n)]);
}

}  // namespace vesk::test
