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
#include <deque>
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

// A flow record that has seen no packet for this long ends (see _bitir).
constexpr double AKIS_OMRU_SN = 30;
// A hello that offers early data lets the client send application data
// before the answer. A server that answers with a HelloRetryRequest skips
// such data (up to a limit of its own) while it waits for the second hello,
// so such a connection is let go only once more than any server skips has
// come after the answer.
constexpr std::size_t ERKEN_VERI_SINIRI = std::size_t{64} << 10;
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

// Whether a segment may open a connection's stream when no record follows
// it: a hello start, or a ChangeCipherSpec or alert record (which servers
// skip before the hello) in plain text.
bool akis_baslatir(Baytlar veri) {
    if (merhaba_olabilir(veri)) return true;
    return !veri.empty() && (veri[0] == 20 || veri[0] == 21) && (veri.size() < 2 || veri[1] == 3);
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

// A stream start in plain text: a hello's, or a ChangeCipherSpec or alert
// record's whose version shows.
bool acik_akis_baslatir(Baytlar veri) {
    if (acik_merhaba_olabilir(veri)) return true;
    return veri.size() >= 2 && (veri[0] == 20 || veri[0] == 21) && veri[1] == 3;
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
    using Akislar = std::unordered_map<BaglantiAnahtari, Akis, BaglantiOzeti>;

    // A connection that was cut while no packet of it was at hand: the reset
    // sent then may have missed, so its next packet gets one too. A SYN with
    // another initial sequence number opens a new connection on the key.
    struct Mezar {
        std::optional<std::uint32_t> isn;
        std::uint64_t no = 0;
    };

    Akislar akislar_;
    // What the records' buffers hold together, in allocated bytes.
    std::size_t tutulan_bayt_ = 0;
    std::unordered_map<BaglantiAnahtari, Mezar, BaglantiOzeti> mezarlar_;
    std::deque<std::pair<BaglantiAnahtari, std::uint64_t>> mezar_sirasi_;
    std::uint64_t mezar_no_ = 0;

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
            if (_isle(kanal, paket)) _temizle(kanal);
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
        const TcpBasligi& tcp = *baslik->tcp;
        const bool syn = (tcp.bayraklar & TCP_SYN) != 0;
        auto yer = akislar_.find(anahtar);
        // A key has a record or a tombstone, never both: the common path
        // (a connection with a record) stays one look-up.
        if (yer == akislar_.end() && !mezarlar_.empty()) {
            if (const auto m = mezarlar_.find(anahtar); m != mezarlar_.end()) {
                if (syn && m->second.isn != tcp.seq) {
                    mezarlar_.erase(m);
                } else {
                    if (!mola) {
                        _sifirla(kanal, paket);
                        return false;
                    }
                    _karar(kanal, paket, true);
                    return true;
                }
            }
        }
        if (syn) {
            // The opening tells a new connection from an old one on the same
            // four values, wherever its sequence numbers fall; a SYN sent
            // again keeps its record.
            calisma_->sifirlanacak.erase(anahtar);
            if (yer == akislar_.end() || yer->second.isn != tcp.seq) {
                if (yer != akislar_.end()) _sil(yer);
                yer = _yeni_kayit(kanal, anahtar, tcp.seq + 1, tcp.seq);
            }
        } else if (yer == akislar_.end()) {
            if (!akis_baslatir(veri)) return _kayitsiz(kanal, paket, anahtar, mola);
            yer = _yeni_kayit(kanal, anahtar, tcp.seq, std::nullopt);
        } else if (!yer->second.isn && acik_akis_baslatir(veri) && _yeni_baglanti_mi(yer->second, tcp.seq)) {
            _sil(yer);
            yer = _yeni_kayit(kanal, anahtar, tcp.seq, std::nullopt);
        }

        Akis& akis = yer->second;
        akis.zaman = saat_.monotonik();
        if (akis.engel == true) {
            // A connection decided blocked is never let go, not even during
            // a break: once the break ends its packets are dropped again.
            _karar(kanal, paket, mola);
            return true;
        }
        if (akis.birakildi) {
            _gonder([&] { kanal.gecir_ve_birak(paket); });
            return true;
        }
        {
            const std::size_t once = akis.son_baslik.capacity();
            _bos_segment(paket.veri, *baslik, akis.son_baslik);
            tutulan_bayt_ += akis.son_baslik.capacity() - once;
        }
        // The server's kernel takes urgent data out of the stream, so what
        // the server reads is not what we would judge.
        if ((tcp.bayraklar & TCP_URG) != 0 || tcp.acil_isaretci != 0) {
            return _okunamaz(kanal, paket, yer, std::nullopt, mola);
        }
        if (akis.engel == false && !akis.cevaplandi && (tcp.bayraklar & TCP_ACK) != 0 &&
            static_cast<std::int32_t>(tcp.ack - akis.merhaba_acki) > 0) {
            akis.cevaplandi = true;
        }

        if (!veri.empty()) {
            std::uint32_t konum = _veri_seq(tcp) - akis.baslangic;
            Baytlar yeni = veri;
            if (konum >= 0x80000000u) {
                // Bytes before the stream's start are none of the server's.
                const std::uint32_t once = 0u - konum;
                if (once >= yeni.size()) {
                    _karar(kanal, paket, true);
                    return true;
                }
                yeni = yeni.subspan(once);
                konum = 0;
            }
            if (konum > akis.ham.size()) {
                // After a gap: the server would keep it aside, and we could
                // not read it in order. Dropped, the client sends it again
                // once the gap is filled.
                _karar(kanal, paket, mola);
                return true;
            }
            const std::size_t ortak = std::min<std::size_t>(yeni.size(), akis.ham.size() - konum);
            if (!std::equal(yeni.begin(), yeni.begin() + static_cast<std::ptrdiff_t>(ortak),
                            akis.ham.begin() + konum)) {
                // The same sequence numbers with other bytes: one of the two
                // versions never reached the server, and we cannot tell
                // which.
                return _okunamaz(kanal, paket, yer, _baska_surumde_ad(akis, yer->first, konum, yeni), mola);
            }
            if (ortak < yeni.size()) {
                const int sonuc = _oku(kanal, paket, yer, yeni.subspan(ortak), tcp.ack, mola);
                if (sonuc != 0) return sonuc > 0;
            }
        }
        if (akis.engel == false && akis.cevaplandi && akis.sonrasi &&
            (!akis.erken_veri || akis.erken_bayt > ERKEN_VERI_SINIRI)) {
            // The server has taken the hello and the client has moved on:
            // no hello can come any more. The connection's later packets
            // would all be forwarded, so the channel may let them pass
            // without us.
            _birak(akis);
            _gonder([&] { kanal.gecir_ve_birak(paket); });
            return true;
        }
        if (tutulan_bayt_ > AKIS_BAYT_EN_FAZLA) return _bitir(kanal, yer, &paket, mola);
        _karar(kanal, paket, true);
        return true;
    }

    // Adds the stream's new bytes to the record and walks them, judging
    // every hello. 0: go on with the packet; otherwise the packet has had
    // its verdict, and the value is what _isle returns (1 true, -1 false).
    int _oku(PaketKanali& kanal, const Paket& paket, Akislar::iterator yer, Baytlar ek, std::uint32_t ack, bool mola) {
        Akis& akis = yer->second;
        std::size_t once = akis.tutulan();
        const auto say = [&] {
            tutulan_bayt_ = tutulan_bayt_ - once + akis.tutulan();
            once = akis.tutulan();
        };
        akis.ham.insert(akis.ham.end(), ek.begin(), ek.end());
        akis.gorulen += static_cast<std::uint32_t>(ek.size());
        while (!ek.empty() && !akis.istemci.bitti()) {
            const auto olay = akis.istemci.ekle(ek);
            if (akis.sonrasi) akis.erken_bayt += akis.istemci.tuketilen;
            ek = ek.subspan(akis.istemci.tuketilen);
            if (olay == IstemciAkisi::Olay::Yok) continue;
            if (olay == IstemciAkisi::Olay::Diger) {
                if (akis.cevaplandi) akis.sonrasi = true;
                continue;
            }
            if (olay == IstemciAkisi::Olay::MerhabaDegil && akis.istemci.merhaba_sayisi > 0) continue;
            say();
            if (olay == IstemciAkisi::Olay::MerhabaDegil) {
                // No hello after all: the connection goes on as one without
                // a record.
                const BaglantiAnahtari anahtar = yer->first;
                _sil(yer);
                return _kayitsiz(kanal, paket, anahtar, mola) ? 1 : -1;
            }
            // A hello that is not whole is judged on the part it holds; one
            // longer than servers accept has no name we would read.
            const bool butun = olay == IstemciAkisi::Olay::Merhaba;
            const bool okunur = olay != IstemciAkisi::Olay::CokUzun;
            const Karar karar = _karar_ver(akis, yer->first, okunur ? _sni_oku(akis.istemci.merhaba) : std::nullopt,
                                           olay == IstemciAkisi::Olay::Kesik);
            akis.istemci.merhabayi_birak();
            say();
            if (*akis.engel) return _kes(kanal, paket, yer, karar.ad, mola);
            if (karar.birak || !butun) {
                // Nothing more to judge: no other hello of this owner would
                // be cut, or the walk has ended.
                _birak(akis);
                _gonder([&] { kanal.gecir_ve_birak(paket); });
                return 1;
            }
            akis.merhaba_acki = ack;
            akis.cevaplandi = false;
            akis.sonrasi = false;
            akis.erken_bayt = 0;
        }
        say();
        return 0;
    }

    struct Karar {
        std::optional<QString> ad;  // the name to count when cut
        bool birak = false;         // allowed whatever else the connection sends
    };

    // Decides the connection from one of its hellos and stores it in
    // akis.engel. adsiz_engel: the hello is not whole (the records' bytes
    // reached their bound, or another record broke into it), so without a
    // name it is cut, as no server would take what it sent.
    Karar _karar_ver(Akis& akis, const BaglantiAnahtari& anahtar, const std::optional<std::string>& sni,
                     bool adsiz_engel) {
        Karar karar;
        bool engel = false;
        if (calisma_->izin_modu) {
            if (!sni || sni->empty()) {
                // A browser must not reach an unnamed site by leaving the
                // name out; there is nothing to count it under.
                engel = _tarayici_mi(calisma_->akis.get(), anahtar);
                karar.birak = !engel;
            } else {
                const QString ad = QString::fromUtf8(*sni);
                karar.ad = _izin_disi(calisma_->siteler, calisma_->akis.get(), ad, anahtar);
                engel = karar.ad.has_value();
                // Not covered and still allowed: its owner is no browser.
                karar.birak = !engel && !_eslesen(calisma_->siteler, ad);
            }
        } else if (sni) {
            karar.ad = _eslesen(calisma_->siteler, QString::fromUtf8(*sni));
            engel = karar.ad.has_value();
        } else {
            engel = adsiz_engel;
        }
        if (_erken_veri_var(akis)) akis.erken_veri = true;
        akis.engel = engel;
        if (karar.ad && karar.ad->isEmpty()) karar.ad.reset();
        return karar;
    }

    static bool _erken_veri_var(const Akis& akis) {
        const auto& m = akis.istemci.merhaba;
        return akis.istemci.beklenen > 0 && m.size() == akis.istemci.beklenen && _uzanti_var(m, EXT_ERKEN_VERI);
    }

    // Cuts the connection whose packet this is: counted under ad, reset
    // unless during a break. What _isle returns.
    int _kes(PaketKanali& kanal, const Paket& paket, Akislar::iterator yer, const std::optional<QString>& ad, bool mola) {
        yer->second.engel = true;
        _birak(yer->second);
        if (mola) {
            _karar(kanal, paket, true);
            return 1;
        }
        if (ad) _say(*ad);
        _sifirla(kanal, paket);
        return -1;
    }

    // A connection whose stream the server reads otherwise than we would:
    // cut as one whose name cannot be read (ad: a blocked name one version
    // carried). In allow-list mode only a browser is held to that; any other
    // owner is let go.
    bool _okunamaz(PaketKanali& kanal, const Paket& paket, Akislar::iterator yer, std::optional<QString> ad, bool mola) {
        if (calisma_->izin_modu && !_tarayici_mi(calisma_->akis.get(), yer->first)) {
            yer->second.engel = false;
            _birak(yer->second);
            _gonder([&] { kanal.gecir_ve_birak(paket); });
            return true;
        }
        return _kes(kanal, paket, yer, ad, mola) > 0;
    }

    // The blocked name, if any, that a hello of the stream carries when its
    // bytes from konum on are yeni instead of what came first.
    std::optional<QString> _baska_surumde_ad(const Akis& akis, const BaglantiAnahtari& anahtar, std::uint32_t konum,
                                            Baytlar yeni) {
        std::vector<std::uint8_t> akim(akis.ham.begin(), akis.ham.begin() + konum);
        akim.insert(akim.end(), yeni.begin(), yeni.end());
        IstemciAkisi yurutucu;
        Baytlar kalan = akim;
        for (;;) {
            const auto olay = yurutucu.ekle(kalan);
            kalan = kalan.subspan(yurutucu.tuketilen);
            const bool son = olay == IstemciAkisi::Olay::Yok || yurutucu.bitti();
            if (olay == IstemciAkisi::Olay::Merhaba || son) {
                if (const auto sni = _sni_oku(yurutucu.merhaba)) {
                    const QString ad = QString::fromUtf8(*sni);
                    auto engellenen = calisma_->izin_modu
                                          ? _izin_disi(calisma_->siteler, calisma_->akis.get(), ad, anahtar)
                                          : _eslesen(calisma_->siteler, ad);
                    if (engellenen && !engellenen->isEmpty()) return engellenen;
                }
            }
            if (son) return std::nullopt;
        }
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

    Akislar::iterator _yeni_kayit(PaketKanali& kanal, const BaglantiAnahtari& anahtar, std::uint32_t baslangic,
                                  std::optional<std::uint32_t> isn) {
        if (akislar_.size() >= AKIS_EN_FAZLA) _yer_ac(kanal);
        const auto yer = akislar_.insert_or_assign(anahtar, Akis(baslangic, isn, saat_)).first;
        tutulan_bayt_ += yer->second.tutulan();
        return yer;
    }

    // Forgets a record and what it held.
    void _sil(Akislar::iterator yer) {
        tutulan_bayt_ -= yer->second.tutulan();
        akislar_.erase(yer);
    }

    // Nothing more of the connection is read: its buffers go.
    void _birak(Akis& akis) {
        tutulan_bayt_ -= akis.tutulan();
        akis.birakildi = !akis.engel.value_or(false);
        // Swapped with empty ones: assigning {} would keep the capacity.
        std::vector<std::uint8_t>().swap(akis.ham);
        std::vector<std::uint8_t>().swap(akis.istemci.merhaba);
        std::vector<std::uint8_t>().swap(akis.son_baslik);
        tutulan_bayt_ += akis.tutulan();
    }

    // The sequence number of the segment's first data byte. A SYN (one that
    // carries data, as with TCP Fast Open) takes one number for itself.
    static std::uint32_t _veri_seq(const TcpBasligi& tcp) {
        return tcp.seq + ((tcp.bayraklar & TCP_SYN) != 0 ? 1u : 0u);
    }

    // A stream start on a key whose record did not see the opening SYN is a
    // new connection on the same four values when it lies outside what the
    // record has seen of its own stream, before it or after: retransmissions
    // of the old connection start inside it, and its in-order continuation
    // at its end. Without the SYN the record cannot know where the stream
    // really began, so a start before it is taken as one too.
    static bool _yeni_baglanti_mi(const Akis& akis, std::uint32_t seq) {
        return seq - akis.baslangic > akis.gorulen;
    }

    // A record ends without a packet of its connection at hand: it lived
    // too long without one, or makes room for others. What it holds decides:
    // - a hello not yet judged is judged on its part (a name decides; none,
    //   and nothing there to read, cuts); nothing of a stream yet: the
    //   record just goes;
    // - a connection whose hellos were all allowed but that has not been
    //   let go may still send one, and our record of where it stands goes:
    //   only when it stands between records and offered no early data can
    //   a later hello still be told (a new segment must then start one),
    //   otherwise it is cut;
    // - a cut connection is remembered as such.
    // A connection cut here gets a reset built from its last packet, and its
    // next packet another one. With paket the record is the one of that
    // packet (the records' bytes reached their bound): its verdict follows
    // (what _isle returns).
    bool _bitir(PaketKanali& kanal, Akislar::iterator yer, const Paket* paket, bool mola) {
        Akis& akis = yer->second;
        bool kes = false;
        bool karar_simdi = false;
        std::optional<QString> ad;
        if (akis.engel == true) {
            kes = true;
        } else if (akis.birakildi) {
            // Let go: nothing to judge, the record just goes.
        } else if (!akis.engel) {
            if (!akis.ham.empty()) {
                const Karar karar = _karar_ver(akis, yer->first, _sni_oku(akis.istemci.merhaba), true);
                kes = *akis.engel;
                ad = karar.ad;
                karar_simdi = true;
            }
        } else {
            kes = !akis.istemci.kayit_sinirinda() || akis.erken_veri;
        }
        if (paket != nullptr) {
            if (kes) return _kes(kanal, *paket, yer, ad, mola) > 0;
            if (karar_simdi) {
                // Judged now by the name in the part it holds: allowed.
                _birak(akis);
                _gonder([&] { kanal.gecir_ve_birak(*paket); });
                return true;
            }
            _sil(yer);
            _karar(kanal, *paket, true);
            return true;
        }
        if (kes && !mola) {
            if (ad) _say(*ad);
            if (!akis.son_baslik.empty()) {
                if (const auto rst = _rst_paketi(akis.son_baslik)) _gonder([&] { kanal.enjekte_et(Paket{}, *rst); });
            }
        }
        const BaglantiAnahtari anahtar = yer->first;
        const auto isn = akis.isn;
        _sil(yer);
        if (kes) _mezara(anahtar, isn);
        return true;
    }

    void _mezara(const BaglantiAnahtari& anahtar, std::optional<std::uint32_t> isn) {
        const std::uint64_t no = ++mezar_no_;
        mezarlar_.insert_or_assign(anahtar, Mezar{isn, no});
        mezar_sirasi_.emplace_back(anahtar, no);
        while (mezar_sirasi_.size() > MEZAR_EN_FAZLA) {
            const auto [eski, eski_no] = mezar_sirasi_.front();
            mezar_sirasi_.pop_front();
            const auto m = mezarlar_.find(eski);
            if (m != mezarlar_.end() && m->second.no == eski_no) mezarlar_.erase(m);
        }
    }

    // Ends the records no packet has come for in AKIS_OMRU_SN.
    void _eskileri_bitir(PaketKanali& kanal, double simdi) {
        std::vector<BaglantiAnahtari> eskiler;
        for (const auto& [anahtar, akis] : akislar_) {
            if (simdi - akis.zaman > AKIS_OMRU_SN) eskiler.push_back(anahtar);
        }
        const bool mola = ortak_->mola.load();
        for (const auto& anahtar : eskiler) _bitir(kanal, akislar_.find(anahtar), nullptr, mola);
    }

    // At the bound: the records no packet has come for longest end, an
    // eighth of them at a time, so that a flood costs one pass over them
    // per many new connections rather than one per connection.
    void _yer_ac(PaketKanali& kanal) {
        _eskileri_bitir(kanal, saat_.monotonik());
        if (akislar_.size() < AKIS_EN_FAZLA) return;
        std::vector<std::pair<double, BaglantiAnahtari>> yaslar;
        yaslar.reserve(akislar_.size());
        for (const auto& [anahtar, akis] : akislar_) yaslar.emplace_back(akis.zaman, anahtar);
        const std::size_t giden = std::max<std::size_t>(1, AKIS_EN_FAZLA / 8);
        std::nth_element(yaslar.begin(), yaslar.begin() + static_cast<std::ptrdiff_t>(giden - 1), yaslar.end());
        const bool mola = ortak_->mola.load();
        for (std::size_t i = 0; i < giden; ++i) _bitir(kanal, akislar_.find(yaslar[i].second), nullptr, mola);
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

    void _temizle(PaketKanali& kanal) {
        const double simdi = saat_.monotonik();
        if (simdi - son_temizlik_ <= TEMIZLIK_ARALIGI_SN) return;
        son_temizlik_ = simdi;
        _eskileri_bitir(kanal, simdi);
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
