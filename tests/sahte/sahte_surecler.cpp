/*
 * Fakes the process service with a pid-keyed table of entries, guarded by one mutex. Each entry
 * gets a fresh kimlik from a counter. Handles (Tutamak) and listings carry pid plus kimlik, so
 * they reach a process through bul only while that same entry stands. Test-side setters change
 * entries or store failures. Interface methods read them and append to the call records and
 * counters that the test inspects later. Hooks run with the mutex released, so they may call back
 * into the fake.
 */
#include "sahte/sahte_surecler.h"

#include <QFileInfo>

namespace vesk::test {

using platform::SurecHatasi;

// Holds a reference to the fake, so it must not outlive that SahteSurecler. Every call looks the
// entry up again instead of keeping a copy of it.
class SahteSurecler::Tutamak final : public platform::SurecTutamagi {
public:
    Tutamak(SahteSurecler& sahte, Pid pid, std::uint64_t kimlik) : sahte_(sahte), pid_(pid), kimlik_(kimlik) {}

    Pid pid() const override { return pid_; }

    QString ad() override {
        std::lock_guard kilit(sahte_.m_);
        const Surec* s = sahte_.bul(pid_, kimlik_);
        // A process that has ended is reported before any configured name failure.
        if (s == nullptr) throw SurecHatasi(HataTuru::SurecYok, "process has ended");
        if (s->ad_hatasi) throw SurecHatasi(*s->ad_hatasi, "name cannot be read");
        return s->ad;
    }

    void sonlandir() override {
        std::lock_guard kilit(sahte_.m_);
        const Surec* s = sahte_.bul(pid_, kimlik_);
        if (s == nullptr) throw SurecHatasi(HataTuru::SurecYok, "process has ended");
        // A configured failure kind is checked before the untouchable rule, so it wins even for
        // pid 1 or a kernel thread.
        if (s->sonlandirma_hatasi) throw SurecHatasi(*s->sonlandirma_hatasi, "terminate refused");
        // As the real services do: such a process is refused, whoever asks.
        if (bilgi(pid_, *s).dokunulmaz) throw SurecHatasi(HataTuru::ErisimReddedildi, "never ended");
        // Erasing the entry makes every other handle on this pid see the process gone. Only this
        // path appends to sonlandirilanlar_.
        sahte_.tablo_.erase(pid_);
        sahte_.sonlandirilanlar_.push_back(pid_);
    }

    // Never sleeps. The wait is recorded even when the process is already gone, and in that case
    // it returns at once.
    void bekle(double zaman_asimi_sn) override {
        {
            std::lock_guard kilit(sahte_.m_);
            sahte_.beklemeler_.push_back(zaman_asimi_sn);
            if (sahte_.bul(pid_, kimlik_) == nullptr) return;
        }
        // The lock is released first because the hook may call surec_bitir, which takes m_ itself.
        // Holding the non-recursive mutex here would deadlock.
        if (sahte_.bekleme_oncesi) sahte_.bekleme_oncesi(pid_, zaman_asimi_sn);
        std::lock_guard kilit(sahte_.m_);
        // Times out only if the hook left the entry standing.
        if (sahte_.bul(pid_, kimlik_) != nullptr) throw SurecHatasi(HataTuru::ZamanAsimi, "process still running");
    }

    bool calisiyor_mu() override {
        std::lock_guard kilit(sahte_.m_);
        return sahte_.bul(pid_, kimlik_) != nullptr;
    }

private:
    SahteSurecler& sahte_;
    const Pid pid_;
    const std::uint64_t kimlik_;
};

// The caller must hold m_. For example, a handle made for pid 100 with kimlik 3 gets nullptr after
// pid_yeniden_kullan(100, ...) stores kimlik 7 under that pid.
const SahteSurecler::Surec* SahteSurecler::bul(Pid pid, std::uint64_t kimlik) const {
    const auto yer = tablo_.find(pid);
    if (yer == tablo_.end() || yer->second.kimlik != kimlik) return nullptr;
    return &yer->second;
}

SahteSurecler::Pid SahteSurecler::surec_ekle(const QString& ad, Pid pid, const QString& yol) {
    std::lock_guard kilit(m_);
    if (pid == 0) {
        while (tablo_.contains(sonraki_pid_) || sonraki_pid_ == kendi_pid_) ++sonraki_pid_;
        pid = sonraki_pid_++;
    }
    tablo_[pid] = Surec{ad, yol, sonraki_kimlik_++, std::nullopt, std::nullopt, false};
    return pid;
}

SahteSurecler::Pid SahteSurecler::cekirdek_ipligi_ekle(const QString& ad) {
    // surec_ekle locks on its own, so the flag is set under a second lock instead of one held
    // across both steps.
    const Pid pid = surec_ekle(ad);
    std::lock_guard kilit(m_);
    tablo_.at(pid).cekirdek = true;
    return pid;
}

platform::SurecBilgisi SahteSurecler::bilgi(Pid pid, const Surec& s) {
    // The last field is true for pid 1 or a kernel thread. sonlandir refuses such a process.
    return {pid, s.ad, s.yol, s.kimlik, pid == 1 || s.cekirdek};
}

void SahteSurecler::surec_bitir(Pid pid) {
    std::lock_guard kilit(m_);
    // Unlike sonlandir, this leaves no record in sonlandirilanlar_.
    tablo_.erase(pid);
}

void SahteSurecler::hepsini_bitir() {
    std::lock_guard kilit(m_);
    tablo_.clear();
}

void SahteSurecler::pid_yeniden_kullan(Pid pid, const QString& yeni_ad) {
    std::lock_guard kilit(m_);
    // The replacement entry has an empty path and clears every failure and flag set on the old
    // one.
    tablo_[pid] = Surec{yeni_ad, {}, sonraki_kimlik_++, std::nullopt, std::nullopt, false};
}

bool SahteSurecler::calisiyor_mu(Pid pid) const {
    std::lock_guard kilit(m_);
    return tablo_.contains(pid);
}

std::vector<platform::SurecBilgisi> SahteSurecler::surecler() const {
    std::lock_guard kilit(m_);
    std::vector<platform::SurecBilgisi> sonuc;
    for (const auto& [pid, s] : tablo_) sonuc.push_back(bilgi(pid, s));
    return sonuc;
}

void SahteSurecler::sonlandirma_hatasi(Pid pid, std::optional<HataTuru> tur) {
    std::lock_guard kilit(m_);
    // Setters ignore a pid that is not in the table. A later surec_ekle or pid_yeniden_kullan on
    // the pid drops what they set.
    if (auto yer = tablo_.find(pid); yer != tablo_.end()) yer->second.sonlandirma_hatasi = tur;
}

void SahteSurecler::ad_hatasi(Pid pid, std::optional<HataTuru> tur) {
    std::lock_guard kilit(m_);
    if (auto yer = tablo_.find(pid); yer != tablo_.end()) yer->second.ad_hatasi = tur;
}

void SahteSurecler::dosyasiz(Pid pid) {
    std::lock_guard kilit(m_);
    if (auto yer = tablo_.find(pid); yer != tablo_.end()) yer->second.dosyasiz = true;
}

void SahteSurecler::listeleme_hatasi(std::optional<SurecHatasi> hata) {
    std::lock_guard kilit(m_);
    listeleme_hatasi_ = std::move(hata);
}

void SahteSurecler::kendi_pid_ayarla(Pid pid) {
    std::lock_guard kilit(m_);
    kendi_pid_ = pid;
}

void SahteSurecler::baglantilari_ayarla(std::vector<platform::Baglanti> baglantilar) {
    std::lock_guard kilit(m_);
    baglantilar_ = std::move(baglantilar);
}

void SahteSurecler::baglanti_hatasi(std::optional<HataTuru> tur) {
    std::lock_guard kilit(m_);
    baglanti_hatasi_ = tur;
}

int SahteSurecler::baglanti_sorgu_sayisi() const {
    std::lock_guard kilit(m_);
    return baglanti_sorgu_sayisi_;
}

void SahteSurecler::baslatma_hatasi(bool hata) {
    std::lock_guard kilit(m_);
    baslatma_hatasi_ = hata;
}

std::vector<SahteSurecler::Baslatma> SahteSurecler::baslatmalar() const {
    std::lock_guard kilit(m_);
    return baslatmalar_;
}

void SahteSurecler::arac_cevabi(std::function<platform::AracSonucu(const QStringList&, double)> cevap) {
    std::lock_guard kilit(m_);
    arac_cevabi_ = std::move(cevap);
}

std::vector<SahteSurecler::AracCagrisi> SahteSurecler::arac_cagrilari() const {
    std::lock_guard kilit(m_);
    return arac_cagrilari_;
}

std::vector<SahteSurecler::Pid> SahteSurecler::sonlandirilanlar() const {
    std::lock_guard kilit(m_);
    return sonlandirilanlar_;
}

int SahteSurecler::listeleme_sayisi() const {
    std::lock_guard kilit(m_);
    return listeleme_sayisi_;
}

std::vector<double> SahteSurecler::beklemeler() const {
    std::lock_guard kilit(m_);
    return beklemeler_;
}

SahteSurecler::Pid SahteSurecler::kendi_pid() const {
    std::lock_guard kilit(m_);
    return kendi_pid_;
}

std::vector<platform::SurecBilgisi> SahteSurecler::listele() {
    // The hook runs before the lock, so it may change the table this listing then reads.
    if (listeleme_oncesi) listeleme_oncesi();
    std::lock_guard kilit(m_);
    // Counted before the stored failure is thrown, so failed listings count too.
    ++listeleme_sayisi_;
    if (listeleme_hatasi_) throw *listeleme_hatasi_;
    std::vector<platform::SurecBilgisi> sonuc;
    for (const auto& [pid, s] : tablo_) sonuc.push_back(bilgi(pid, s));
    return sonuc;
}

bool SahteSurecler::yurutulebilir_dosya_mi(const platform::SurecBilgisi& surec) {
    std::lock_guard kilit(m_);
    const Surec* s = bul(surec.pid, surec.kimlik);
    // A process gone by now is judged by its path, as the system would.
    return s == nullptr ? !surec.yol.isEmpty() : !s->yol.isEmpty() && !s->dosyasiz;
}

std::unique_ptr<platform::SurecTutamagi> SahteSurecler::tutamak(Pid pid, std::optional<std::uint64_t> kimlik) {
    // Runs before the lookup, so openings that then fail are counted as well.
    if (pid > 0 && acma_oncesi) acma_oncesi(pid);
    std::lock_guard kilit(m_);
    const auto yer = tablo_.find(pid);
    if (pid <= 0 || yer == tablo_.end()) {
        throw SurecHatasi(HataTuru::SurecYok, "no process with id " + std::to_string(pid));
    }
    // A kimlik that is absent or 0 accepts whatever process holds the pid now.
    if (kimlik && *kimlik != 0 && *kimlik != yer->second.kimlik) {
        throw SurecHatasi(HataTuru::SurecYok, "process id now belongs to another process");
    }
    // The handle is bound to the entry's current kimlik, so it goes dead once that pid is reused.
    return std::make_unique<Tutamak>(*this, pid, yer->second.kimlik);
}

std::unique_ptr<platform::SurecTutamagi> SahteSurecler::ac(Pid pid) { return tutamak(pid, std::nullopt); }

std::unique_ptr<platform::SurecTutamagi> SahteSurecler::ac_listeden(const platform::SurecBilgisi& surec) {
    return tutamak(surec.pid, surec.kimlik);
}

std::vector<platform::Baglanti> SahteSurecler::baglantilar(bool yalniz_tcp) {
    std::lock_guard kilit(m_);
    // Counted before the stored failure is thrown, so failed reads count too.
    ++baglanti_sorgu_sayisi_;
    if (baglanti_hatasi_) throw SurecHatasi(*baglanti_hatasi_, "connection table unavailable");
    std::vector<platform::Baglanti> sonuc;
    for (const auto& b : baglantilar_) {
        if (!yalniz_tcp || b.protokol == platform::Protokol::Tcp) sonuc.push_back(b);
    }
    return sonuc;
}

std::unique_ptr<platform::SurecTutamagi> SahteSurecler::baslat(const QStringList& argumanlar,
                                                               const QString& calisma_klasoru) {
    {
        std::lock_guard kilit(m_);
        // The empty-argument case is rejected here, before constFirst would be called on an empty
        // list.
        if (baslatma_hatasi_ || argumanlar.isEmpty()) {
            throw SurecHatasi(HataTuru::BaslatmaHatasi, "start failed");
        }
    }
    // For "/usr/bin/curl", the name becomes "curl" and the path stays the whole argument. The lock
    // is released first because surec_ekle takes it itself.
    const Pid pid = surec_ekle(QFileInfo(argumanlar.constFirst()).fileName(), 0, argumanlar.constFirst());
    std::lock_guard kilit(m_);
    baslatmalar_.push_back({argumanlar, calisma_klasoru, pid});
    return std::make_unique<Tutamak>(*this, pid, tablo_.at(pid).kimlik);
}

platform::AracSonucu SahteSurecler::arac_calistir(const QStringList& argumanlar, double zaman_asimi_sn,
                                                  const QString& yurutulebilir) {
    std::function<platform::AracSonucu(const QStringList&, double)> cevap;
    {
        std::lock_guard kilit(m_);
        arac_cagrilari_.push_back({argumanlar, zaman_asimi_sn, yurutulebilir});
        // The callback is copied out so it runs with the lock released and may call back into the
        // fake.
        cevap = arac_cevabi_;
    }
    if (cevap) return cevap(argumanlar, zaman_asimi_sn);
    // Without a callback, the call is still recorded and a default-constructed AracSonucu is
    // returned.
    return {};
}

}  // namespace vesk::test
