// The site blocker's runs: starting and stopping them, and the packet loop
// that judges every diverted packet.
#include "vesk/site_engelleyici.h"

#include "vesk/ayarlar.h"
#include "vesk/calisma_sonu.h"
#include "vesk/ceviri.h"
#include "vesk/gunluk.h"
#include "vesk/paket.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vesk::site_engelleyici {

namespace {

using platform::Paket;
using platform::PaketKanali;
using platform::PaketKanaliHatasi;

// A flow record that has seen no packet for this long is dropped.
constexpr double AKIS_OMRU_SN = 30;
// How long after the start open connections are still reset.
constexpr double SIFIRLAMA_SN = 120;
// Flow records are cleaned up at most this often, when a packet comes.
constexpr double TEMIZLIK_ARALIGI_SN = 5;
// When every send has failed for this long, blocking has in effect stopped
// and the session screen must say so.
constexpr double GONDERME_HATASI_SN = 5;

const gunluk::Gunlukcu& gunlukcu() {
    static const gunluk::Gunlukcu g(QStringLiteral("vesk.site_engelleyici"));
    return g;
}

QString bilinmeyen_hata() { return ceviri::D(QStringLiteral("site_engelleyici.bilinmeyen_hata")); }

// The text an error leaves in hata; a failure without text of its own still
// has to say something, or the session screen would show nothing.
QString hata_metni(const std::exception& e) {
    const QString metin = QString::fromUtf8(e.what());
    return metin.trimmed().isEmpty() ? bilinmeyen_hata() : metin;
}

// Whether the payload's first record is an empty one: then the bytes after
// its header belong to the next record, not to the hello.
bool bos_ilk_kayit(Baytlar veri) { return veri.size() >= 5 && veri[3] == 0 && veri[4] == 0; }

// Whether a connection's payload may start a ClientHello: it starts a
// handshake record, and its first handshake byte, where the segment holds
// it, is a ClientHello's (an empty first record leaves that to the record).
bool merhaba_olabilir(Baytlar veri) {
    if (veri.empty() || veri[0] != 22) return false;
    return veri.size() < 6 || bos_ilk_kayit(veri) || veri[5] == 1;
}

// The same, in plain text: the record and, where the segment holds it, the
// hello carry a protocol version 3.x. An encrypted handshake record of a
// running connection (a TLS 1.2 Finished) can begin with 22 and, by chance,
// 1 at byte 5; its version bytes in the hello are cipher text. A segment too
// short to show them is taken at its word.
bool acik_merhaba_olabilir(Baytlar veri) {
    if (!merhaba_olabilir(veri) || (veri.size() >= 2 && veri[1] != 3)) return false;
    return bos_ilk_kayit(veri) || veri.size() < 10 || veri[9] == 3;
}

bool onun_kuvveti_mi(long n) {
    while (n >= 10 && n % 10 == 0) n /= 10;
    return n == 1;
}

}  // namespace

// What the object and every thread it started share: the counters, the error
// text and the break flag.
struct SiteEngelleyici::Ortak {
    // Guards sayaclar, son_sayim and hata. A thread changes them only while
    // its run has not been told to stop, tested under this lock; durdur sets
    // the flag under it, so once durdur has begun a run changes nothing more.
    mutable std::mutex kilit;
    Sayaclar sayaclar;
    // Kept across runs; a thread that outlived its stop wait may still be
    // deciding while the next run counts, hence under the lock too.
    SonSayim son_sayim;
    QString hata;
    std::atomic<bool> mola{false};
};

// One run: everything it works with belongs to it alone.
struct SiteEngelleyici::Calisma : CalismaSonu {
    // Fixed before the thread starts.
    KanalAcici kanal_acici;
    Siteler siteler;
    bool izin_modu = false;
    std::shared_ptr<akis_izleyici::AkisIzleyici> akis;  // allow-list mode only
    double sifirlama_sonu = 0;
    // Connections open at the start, still to be reset once. Only the
    // thread touches it once it runs.
    BaglantiKumesi sifirlanacak;

    // The stop request; set under Ortak::kilit.
    std::atomic<bool> dur{false};

    std::shared_ptr<PaketKanali> kanal;  // under m: the open channel, until one side takes it to close it

    // Publishes the channel the thread has opened, unless the stop came
    // first: then the thread closes it itself, before any receive.
    bool kanali_yerlestir(std::shared_ptr<PaketKanali> yeni) {
        std::lock_guard k(m);
        if (dur.load()) return false;
        kanal = std::move(yeni);
        return true;
    }
    // Takes the channel out, so exactly one of durdur and the thread closes it.
    std::shared_ptr<PaketKanali> kanali_al() {
        std::lock_guard k(m);
        return std::exchange(kanal, nullptr);
    }
};

// The thread of one run. The flow records are its own, nothing else sees them.
class SiteEngelleyici::Iplik {
public:
    Iplik(std::shared_ptr<Ortak> ortak, std::shared_ptr<Calisma> calisma, const Saat& saat)
        : ortak_(std::move(ortak)), calisma_(std::move(calisma)), saat_(saat) {}

    void calis() {
        ::pthread_setname_np(::pthread_self(), "site_engelleyic");
        std::optional<QString> hata;
        try {
            hata = _calis();
        } catch (const std::exception& e) {
            hata = hata_metni(e);
        } catch (...) {
            hata = bilinmeyen_hata();
        }
        // A run that ends without being asked to always says why: blocking
        // must never stop in silence.
        bool yazildi = false;
        {
            std::lock_guard k(ortak_->kilit);
            if (!calisma_->dur.load()) {
                ortak_->hata = hata && !hata->isEmpty() ? *hata : bilinmeyen_hata();
                hata = ortak_->hata;
                yazildi = true;
            }
        }
        if (yazildi) gunlukcu().uyari(QStringLiteral("Site engelleme durdu: %s"), *hata);
        if (gonderme_hatasi_ > 0) {
            gunlukcu().uyari(QStringLiteral("Bu çalışmada gönderilemeyen paket: %s"), gonderme_hatasi_);
        }
        calisma_->bitir();
    }

private:
    // The flow record with where its own stream began, so that a retransmission
    // of the connection's first segment is told from a new connection on the
    // same four values.
    struct AkisKaydi {
        Akis akis;
        std::uint32_t ilk_seq = 0;
    };

    std::unordered_map<BaglantiAnahtari, AkisKaydi, BaglantiOzeti> akislar_;
    // What the records' buffers hold together, in allocated bytes.
    std::size_t tutulan_bayt_ = 0;

    // Opens the channel and runs the loop; the error to report, none after a
    // stop request.
    std::optional<QString> _calis() {
        std::shared_ptr<PaketKanali> kanal;
        try {
            kanal = calisma_->kanal_acici(QString::fromLatin1(FILTRE));
        } catch (const std::exception& e) {
            return hata_metni(e);
        }
        if (!kanal) return bilinmeyen_hata();
        if (!calisma_->kanali_yerlestir(kanal)) {
            kanal->kapat();
            return std::nullopt;
        }
        std::optional<QString> hata;
        try {
            _dongu(*kanal);
        } catch (const std::exception& e) {
            hata = hata_metni(e);
        } catch (...) {
            hata = bilinmeyen_hata();
        }
        if (const auto k = calisma_->kanali_al()) k->kapat();
        return hata;
    }

    // Only a failing receive (or a failure that is no send) ends the loop;
    // a stop request ends it through the receive that the closed channel
    // fails.
    void _dongu(PaketKanali& kanal) {
        son_temizlik_ = saat_.monotonik();
        while (!calisma_->dur.load()) {
            const Paket paket = kanal.al();
            if (_isle(kanal, paket)) _temizle();
        }
    }

    // Gives the packet its verdict; false when it was turned into a reset,
    // which skips the clean-up.
    bool _isle(PaketKanali& kanal, const Paket& paket) {
        const bool mola = ortak_->mola.load();
        const auto baslik = basligi_oku(paket.veri);
        if (!baslik || (!baslik->tcp && !baslik->udp)) {
            _karar(kanal, paket, true);
            return true;
        }
        const Baytlar veri = Baytlar(paket.veri).subspan(baslik->yuk_ofseti, baslik->yuk_uzunlugu);

        if (baslik->udp) {
            // QUIC would carry the server name past us, and an HTTPS record
            // from DNS would hide it in an encrypted ClientHello.
            const bool engel = baslik->udp->hedef_port == 443 || _dns_tipi(veri) == DNS_HTTPS;
            _karar(kanal, paket, mola || !engel);
            return true;
        }

        const BaglantiAnahtari anahtar = *akis_anahtari(*baslik);
        const std::uint32_t seq = _veri_seq(*baslik->tcp);
        const bool merhaba = merhaba_olabilir(veri);
        auto yer = akislar_.find(anahtar);
        if (yer != akislar_.end() && merhaba && _yeni_baglanti_mi(yer->second, seq, veri)) {
            _sil(yer);
            yer = akislar_.end();
        }
        if (yer == akislar_.end()) {
            if (!merhaba) return _kayitsiz(kanal, paket, anahtar, mola);
            if (akislar_.size() >= AKIS_EN_FAZLA) _yer_ac();
            yer = akislar_.insert_or_assign(anahtar, AkisKaydi{Akis(seq, veri, saat_), seq}).first;
            tutulan_bayt_ += yer->second.akis.tampon.capacity();
        } else {
            _ekle(yer->second.akis, seq, veri);
        }

        Akis& akis = yer->second.akis;
        if (akis.durum == Akis::Durum::MerhabaDegil) {
            // No hello after all: the connection goes on as one without a
            // record.
            _sil(yer);
            return _kayitsiz(kanal, paket, anahtar, mola);
        }
        akis.zaman = saat_.monotonik();
        if (!akis.engel && (akis.durum != Akis::Durum::Eksik || tutulan_bayt_ > AKIS_BAYT_EN_FAZLA)) {
            const auto ad = _karar_ver(akis, anahtar);
            if (*akis.engel && !mola) {
                if (ad) _say(*ad);
                _sifirla(kanal, paket);
                return false;
            }
        }
        if (akis.engel == false) {
            // Allowed for good: the connection's later packets would all be
            // forwarded, so the channel may let them pass without us. A
            // connection decided blocked is never let go, not even during a
            // break: once the break ends its packets are dropped again.
            _gonder([&] { kanal.gecir_ve_birak(paket); });
            return true;
        }
        _karar(kanal, paket, akis.engel != true || mola);
        return true;
    }

    // A packet of a connection without a record: the one reset of a
    // connection that was open at the start, else it passes.
    bool _kayitsiz(PaketKanali& kanal, const Paket& paket, const BaglantiAnahtari& anahtar, bool mola) {
        if (!mola && calisma_->sifirlanacak.erase(anahtar) > 0) {
            _sifirla(kanal, paket);
            return false;
        }
        _karar(kanal, paket, true);
        return true;
    }

    // The sequence number of the segment's first data byte. A SYN (one that
    // carries data, as with TCP Fast Open) takes one number for itself.
    static std::uint32_t _veri_seq(const TcpBasligi& tcp) {
        return tcp.seq + ((tcp.bayraklar & TCP_SYN) != 0 ? 1u : 0u);
    }

    // Forgets a record and what it held.
    void _sil(decltype(akislar_)::iterator yer) {
        tutulan_bayt_ -= yer->second.akis.tampon.capacity();
        akislar_.erase(yer);
    }

    // Drops the records no packet has come for in AKIS_OMRU_SN.
    void _eskileri_sil(double simdi) {
        std::erase_if(akislar_, [&](const auto& girdi) {
            if (simdi - girdi.second.akis.zaman <= AKIS_OMRU_SN) return false;
            tutulan_bayt_ -= girdi.second.akis.tampon.capacity();
            return true;
        });
    }

    // A ClientHello start on a key that already has a record is a new
    // connection on the same four values when it is plain text and lies
    // outside what the record has seen of its own stream: retransmissions of
    // the old connection start inside it, and its in-order continuation at
    // its end.
    static bool _yeni_baglanti_mi(const AkisKaydi& kayit, std::uint32_t seq, Baytlar veri) {
        if (!acik_merhaba_olabilir(veri)) return false;
        const std::uint32_t gorulen = kayit.akis.sonraki_seq - kayit.ilk_seq;
        return seq - kayit.ilk_seq > gorulen;
    }

    // Feeds the record what the segment brings past the reassembly point. A
    // segment that starts there adds all of it; a retransmission that starts
    // earlier and reaches beyond adds only its new bytes; one that ends
    // before it, or starts after a gap, adds nothing.
    void _ekle(Akis& akis, std::uint32_t seq, Baytlar veri) {
        if (akis.engel) return;
        // How far the segment starts before the reassembly point; a segment
        // after a gap wraps round to a huge value.
        const std::uint32_t geride = akis.sonraki_seq - seq;
        if (geride >= veri.size()) return;
        akis.sonraki_seq = seq + static_cast<std::uint32_t>(veri.size());
        const std::size_t once = akis.tampon.capacity();
        akis.ekle(veri.subspan(geride));
        tutulan_bayt_ += akis.tampon.capacity() - once;
    }

    // At the bound: the records no packet has come for longest go, an eighth
    // of them at a time, so that a flood costs one pass over them per many
    // new connections rather than one per connection.
    void _yer_ac() {
        _eskileri_sil(saat_.monotonik());
        if (akislar_.size() < AKIS_EN_FAZLA) return;
        std::vector<std::pair<double, BaglantiAnahtari>> yaslar;
        yaslar.reserve(akislar_.size());
        for (const auto& [anahtar, kayit] : akislar_) yaslar.emplace_back(kayit.akis.zaman, anahtar);
        const std::size_t giden = std::max<std::size_t>(1, AKIS_EN_FAZLA / 8);
        std::nth_element(yaslar.begin(), yaslar.begin() + static_cast<std::ptrdiff_t>(giden - 1), yaslar.end());
        for (std::size_t i = 0; i < giden; ++i) _sil(akislar_.find(yaslar[i].second));
    }

    // Decides the flow from its hello; the name to count when it is cut,
    // none when it passes or has no name to count under. A hello that is
    // not whole (the records' bytes reached their bound, or another record
    // broke into it) is judged on the part it holds: a name there counts as
    // usual; without one it is cut, as no server would take what it sent.
    std::optional<QString> _karar_ver(Akis& akis, const BaglantiAnahtari& anahtar) {
        std::optional<std::string> sni;
        bool adsiz_engel = false;
        switch (akis.durum) {
            case Akis::Durum::Tamam:
                sni = _sni_oku(akis.tampon);
                break;
            case Akis::Durum::CokUzun:
                // Longer than servers accept: no name we would read.
                break;
            case Akis::Durum::Eksik:
            case Akis::Durum::Kesik:
            case Akis::Durum::MerhabaDegil:
                sni = _sni_oku(akis.tampon);
                adsiz_engel = true;
                break;
        }
        std::optional<QString> ad;
        bool engel = false;
        if (calisma_->izin_modu) {
            if (!sni || sni->empty()) {
                // A browser must not reach an unnamed site by leaving the
                // name out; there is nothing to count it under.
                engel = _tarayici_mi(calisma_->akis.get(), anahtar);
            } else {
                ad = _izin_disi(calisma_->siteler, calisma_->akis.get(), QString::fromUtf8(*sni), anahtar);
                engel = ad.has_value();
            }
        } else if (sni) {
            ad = _eslesen(calisma_->siteler, QString::fromUtf8(*sni));
            engel = ad.has_value();
        } else {
            engel = adsiz_engel;
        }
        akis.engel = engel;
        tutulan_bayt_ -= akis.tampon.capacity();
        std::vector<std::uint8_t>().swap(akis.tampon);
        if (ad && ad->isEmpty()) ad.reset();
        return ad;
    }

    void _say(const QString& ad) {
        std::lock_guard k(ortak_->kilit);
        if (calisma_->dur.load()) return;
        site_engelleyici::_say(ortak_->sayaclar, ortak_->son_sayim, ad, saat_);
    }

    // The packet becomes a reset from the server towards the local program;
    // the packet itself never leaves.
    void _sifirla(PaketKanali& kanal, const Paket& paket) {
        if (const auto rst = _rst_paketi(paket.veri)) {
            _gonder([&] { kanal.enjekte_et(paket, *rst); });
        }
        _gonder([&] { kanal.dusur(paket); });
    }

    void _karar(PaketKanali& kanal, const Paket& paket, bool gecir) {
        if (gecir) {
            _gonder([&] { kanal.gecir(paket); });
        } else {
            _gonder([&] { kanal.dusur(paket); });
        }
    }

    // A send that fails loses one packet, not the blocking: it is counted,
    // logged (the 1st, 10th, 100th ... time, so a failing channel cannot
    // flood the log) and the loop goes on. Only when nothing has gone out for
    // GONDERME_HATASI_SN does hata say that blocking no longer works; the
    // first send that goes through again takes that back. After a stop
    // request the channel is closed on purpose and nothing is noted.
    template <typename F>
    void _gonder(F&& islem) {
        try {
            islem();
        } catch (const PaketKanaliHatasi& e) {
            if (calisma_->dur.load()) return;
            ++gonderme_hatasi_;
            if (onun_kuvveti_mi(gonderme_hatasi_)) {
                gunlukcu().uyari(QStringLiteral("Paket gönderilemedi (%s. kez): %s"), gonderme_hatasi_, e);
            }
            _gonderilemedi(e);
            return;
        }
        _gonderildi();
    }

    void _gonderilemedi(const PaketKanaliHatasi& e) {
        const double simdi = saat_.monotonik();
        if (!ilk_basarisiz_) ilk_basarisiz_ = simdi;
        if (gosterilen_hata_ || simdi - *ilk_basarisiz_ < GONDERME_HATASI_SN) return;
        const QString metin = ceviri::D(QStringLiteral("site_engelleyici.gonderme_durdu"), {{QStringLiteral("hata"), e}});
        {
            std::lock_guard k(ortak_->kilit);
            if (calisma_->dur.load()) return;
            ortak_->hata = metin;
        }
        gosterilen_hata_ = metin;
        gunlukcu().uyari(QStringLiteral("Site engelleme işlemiyor: %s"), metin);
    }

    void _gonderildi() {
        ilk_basarisiz_.reset();
        if (!gosterilen_hata_) return;
        {
            std::lock_guard k(ortak_->kilit);
            if (!calisma_->dur.load() && ortak_->hata == *gosterilen_hata_) ortak_->hata.clear();
        }
        gosterilen_hata_.reset();
        gunlukcu().bilgi(QStringLiteral("Paketler yeniden gönderiliyor"));
    }

    void _temizle() {
        const double simdi = saat_.monotonik();
        if (simdi - son_temizlik_ <= TEMIZLIK_ARALIGI_SN) return;
        son_temizlik_ = simdi;
        _eskileri_sil(simdi);
        if (!calisma_->sifirlanacak.empty() && simdi > calisma_->sifirlama_sonu) calisma_->sifirlanacak.clear();
        std::lock_guard k(ortak_->kilit);
        son_sayimi_buda(ortak_->son_sayim, simdi);
    }

    const std::shared_ptr<Ortak> ortak_;
    const std::shared_ptr<Calisma> calisma_;
    const Saat& saat_;
    double son_temizlik_ = 0;
    long gonderme_hatasi_ = 0;
    // Since when every send has failed; none while sends go through.
    std::optional<double> ilk_basarisiz_;
    // The text this run put in hata for its failing sends, while it is there.
    std::optional<QString> gosterilen_hata_;
};

SiteEngelleyici::SiteEngelleyici()
    : SiteEngelleyici([](const QString& filtre) { return platform::paket_kanali_ac(filtre); },
                      [] { return platform::akis_kaynagi_ac(); }, platform::surec_hizmeti(), sistem_saati()) {}

SiteEngelleyici::SiteEngelleyici(KanalAcici kanal_acici, akis_izleyici::AkisIzleyici::KaynakAcici akis_acici,
                                 platform::SurecHizmeti& surecler, const Saat& saat)
    : kanal_acici_(std::move(kanal_acici)),
      akis_acici_(std::move(akis_acici)),
      surecler_(surecler),
      saat_(saat),
      ortak_(std::make_shared<Ortak>()) {}

SiteEngelleyici::~SiteEngelleyici() { durdur(); }

void SiteEngelleyici::baslat(const QStringList& siteler, int onceki_deneme, bool izin_modu) {
    durdur();
    auto calisma = std::make_shared<Calisma>();
    calisma->izin_modu = izin_modu;
    // The user's entries first: the first covering entry is the one counted.
    calisma->siteler = siteleri_hazirla(izin_modu ? siteler + ayarlar::TEMEL_IZINLER() : siteler);
    {
        std::lock_guard k(ortak_->kilit);
        ortak_->sayaclar.deneme = onceki_deneme;
        ortak_->hata.clear();
    }
    if (siteler.isEmpty() && !izin_modu) return;

    calisma->kanal_acici = kanal_acici_;
    if (izin_modu) {
        calisma->akis = std::make_shared<akis_izleyici::AkisIzleyici>(akis_acici_, surecler_, saat_);
        calisma->akis->start();
    }
    try {
        calisma->sifirlanacak = _acik_https_baglantilari(surecler_);
    } catch (const std::exception& e) {
        // Without the snapshot only the tabs open now stay unjudged until
        // they reconnect; everything new is still judged, so blocking starts.
        gunlukcu().uyari(QStringLiteral("Açık HTTPS bağlantıları okunamadı: %s"), e);
    }
    calisma->sifirlama_sonu = saat_.monotonik() + SIFIRLAMA_SN;

    calisma_ = calisma;
    try {
        thread_ = std::thread([ortak = ortak_, calisma, &saat = saat_] { Iplik(ortak, calisma, saat).calis(); });
    } catch (const std::system_error& e) {
        if (calisma->akis) calisma->akis->durdur();
        calisma_.reset();
        std::lock_guard k(ortak_->kilit);
        ortak_->hata = hata_metni(e);
    }
}

void SiteEngelleyici::durdur() {
    if (!calisma_) return;
    {
        std::lock_guard k(ortak_->kilit);
        calisma_->dur.store(true);
    }
    if (calisma_->akis) calisma_->akis->durdur();
    if (const auto kanal = calisma_->kanali_al()) kanal->kapat();
    if (thread_.joinable()) {
        if (calisma_->bitmesini_bekle(DURMA_BEKLEMESI_SN)) {
            thread_.join();
        } else {
            // It ends on its own flag and closed channel; it holds its own
            // share of everything it touches.
            thread_.detach();
        }
    }
    calisma_.reset();
}

bool SiteEngelleyici::calisiyor_mu() const { return calisma_ && !calisma_->bitti_mi(); }

bool SiteEngelleyici::mola() const { return ortak_->mola.load(); }

void SiteEngelleyici::mola_ayarla(bool mola) { ortak_->mola.store(mola); }

Anlik SiteEngelleyici::anlik() const {
    std::lock_guard k(ortak_->kilit);
    return Anlik{ortak_->sayaclar.deneme, ortak_->sayaclar.sayimlar, ortak_->sayaclar.son_engellenen, ortak_->hata};
}

int SiteEngelleyici::deneme() const {
    std::lock_guard k(ortak_->kilit);
    return ortak_->sayaclar.deneme;
}

Sayimlar SiteEngelleyici::sayimlar() const {
    std::lock_guard k(ortak_->kilit);
    return ortak_->sayaclar.sayimlar;
}

std::optional<QString> SiteEngelleyici::son_engellenen() const {
    std::lock_guard k(ortak_->kilit);
    return ortak_->sayaclar.son_engellenen;
}

QString SiteEngelleyici::hata() const {
    std::lock_guard k(ortak_->kilit);
    return ortak_->hata;
}

void SiteEngelleyici::deneme_ayarla(int deneme) {
    std::lock_guard k(ortak_->kilit);
    ortak_->sayaclar.deneme = deneme;
}

void SiteEngelleyici::sayimlari_ayarla(Sayimlar sayimlar) {
    std::lock_guard k(ortak_->kilit);
    ortak_->sayaclar.sayimlar = std::move(sayimlar);
}

}  // namespace vesk::site_engelleyici
