// Process services that only pretend: a process table the test writes,
// handles on its entries, a connection table, and a record of every start,
// termination and tool run. Safe to use from a blocker thread while the test
// thread changes the table.
#pragma once

#include "vesk/platform/surecler.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace vesk::test {

class SahteSurecler final : public platform::SurecHizmeti {
public:
    using Pid = platform::Pid;
    using HataTuru = platform::SurecHataTuru;

    struct Baslatma {
        QStringList argumanlar;
        QString calisma_klasoru;
        Pid pid = 0;
    };
    struct AracCagrisi {
        QStringList argumanlar;
        double zaman_asimi_sn = 0;
        QString yurutulebilir;  // the full path asked for; empty: looked up by name
    };

    // --- The process table ---------------------------------------------------
    // Adds a running process; pid 0 picks the next free id. Returns its id.
    // Like the system, the fake counts pid 1 as a process never to be ended.
    Pid surec_ekle(const QString& ad, Pid pid = 0, const QString& yol = {});
    // Adds a kernel thread: listed as never to be ended, whatever its name.
    Pid cekirdek_ipligi_ekle(const QString& ad);
    // The process ends by itself (it leaves the list; handles see it gone).
    void surec_bitir(Pid pid);
    // Every process ends; the table is empty.
    void hepsini_bitir();
    // The pid passes to a new process: the old one has ended, and handles
    // or listings taken before no longer reach the new one.
    void pid_yeniden_kullan(Pid pid, const QString& yeni_ad);
    bool calisiyor_mu(Pid pid) const;
    std::vector<platform::SurecBilgisi> surecler() const;

    // Terminating this process fails with this kind (it keeps running);
    // none: terminating ends it again.
    void sonlandirma_hatasi(Pid pid, std::optional<HataTuru> tur);
    // The executable of this process is no regular file on disk (an
    // anonymous memory file): yurutulebilir_dosya_mi says false for it.
    void dosyasiz(Pid pid);
    // The image name of this process cannot be read (handles' ad()).
    void ad_hatasi(Pid pid, std::optional<HataTuru> tur);
    // Every listing fails with this error until cleared.
    void listeleme_hatasi(std::optional<platform::SurecHatasi> hata);
    void kendi_pid_ayarla(Pid pid);

    // --- Connections -----------------------------------------------------------
    void baglantilari_ayarla(std::vector<platform::Baglanti> baglantilar);
    void baglanti_hatasi(std::optional<HataTuru> tur);
    int baglanti_sorgu_sayisi() const;

    // --- Starts and tools ----------------------------------------------------
    // Starting fails with BaslatmaHatasi while set.
    void baslatma_hatasi(bool hata);
    // The image name a started process gets: the last component of its first
    // argument. Starts are recorded.
    std::vector<Baslatma> baslatmalar() const;
    // Answers tool runs; by default exit code 0 and no output. It may throw
    // SurecHatasi (ZamanAsimi, BaslatmaHatasi) like the real runner.
    void arac_cevabi(std::function<platform::AracSonucu(const QStringList&, double)> cevap);
    std::vector<AracCagrisi> arac_cagrilari() const;

    // --- What happened -------------------------------------------------------
    // Processes ended by terminate, in order.
    std::vector<Pid> sonlandirilanlar() const;
    int listeleme_sayisi() const;
    // Seconds asked of each wait on a handle, in order.
    std::vector<double> beklemeler() const;

    // --- Hooks, called on the caller's thread outside the fake's lock -------
    // Before each listing; may change the table or block.
    std::function<void()> listeleme_oncesi;
    // Before a handle is opened on this id (ac, ac_listeden).
    std::function<void(Pid)> acma_oncesi;
    // When a wait would time out because the process still runs; may end it.
    std::function<void(Pid, double)> bekleme_oncesi;

    // --- The interface -------------------------------------------------------
    Pid kendi_pid() const override;
    std::vector<platform::SurecBilgisi> listele() override;
    bool yurutulebilir_dosya_mi(const platform::SurecBilgisi& surec) override;
    std::unique_ptr<platform::SurecTutamagi> ac(Pid pid) override;
    std::unique_ptr<platform::SurecTutamagi> ac_listeden(const platform::SurecBilgisi& surec) override;
    std::vector<platform::Baglanti> baglantilar(bool yalniz_tcp = false) override;
    std::unique_ptr<platform::SurecTutamagi> baslat(const QStringList& argumanlar,
                                                    const QString& calisma_klasoru = {}) override;
    platform::AracSonucu arac_calistir(const QStringList& argumanlar, double zaman_asimi_sn,
                                       const QString& yurutulebilir = {}) override;

private:
    class Tutamak;
    struct Surec {
        QString ad;
        QString yol;
        std::uint64_t kimlik = 0;
        std::optional<HataTuru> sonlandirma_hatasi;
        std::optional<HataTuru> ad_hatasi;
        bool cekirdek = false;
        bool dosyasiz = false;
    };

    static platform::SurecBilgisi bilgi(Pid pid, const Surec& s);

    std::unique_ptr<platform::SurecTutamagi> tutamak(Pid pid, std::optional<std::uint64_t> kimlik);
    // The entry of that very process, or nullptr once it has ended.
    const Surec* bul(Pid pid, std::uint64_t kimlik) const;

    mutable std::mutex m_;
    std::map<Pid, Surec> tablo_;
    Pid sonraki_pid_ = 100;
    std::uint64_t sonraki_kimlik_ = 1;
    Pid kendi_pid_ = 4242;
    std::optional<platform::SurecHatasi> listeleme_hatasi_;
    std::vector<platform::Baglanti> baglantilar_;
    std::optional<HataTuru> baglanti_hatasi_;
    int baglanti_sorgu_sayisi_ = 0;
    bool baslatma_hatasi_ = false;
    std::vector<Baslatma> baslatmalar_;
    std::function<platform::AracSonucu(const QStringList&, double)> arac_cevabi_;
    std::vector<AracCagrisi> arac_cagrilari_;
    std::vector<Pid> sonlandirilanlar_;
    int listeleme_sayisi_ = 0;
    std::vector<double> beklemeler_;
};

}  // namespace vesk::test
