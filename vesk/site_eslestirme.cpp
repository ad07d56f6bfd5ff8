/*
 * Decides which list entry covers a TLS server name and whether an allow-list connection is cut.
 * It also books blocked attempts against their last block times, and builds the hashed connection
 * keys that tie packets to the system's open-connection table. The functions hold no state:
 * callers pass in the entries, counters, last-block map and clock. _eslesen and _izin_disi compare
 * against the forms siteleri_hazirla prepares.
 */
#include "vesk/site_eslestirme.h"

#include "vesk/akis_izleyici.h"
#include "vesk/ayarlar.h"
#include "vesk/site_engelleyici.h"

#include <QStringView>

#include <algorithm>
#include <functional>

namespace vesk::site_engelleyici {

Siteler siteleri_hazirla(const QStringList& siteler) {
    Siteler sonuc;
    sonuc.reserve(static_cast<std::size_t>(siteler.size()));
    // Each entry keeps its given text for reporting and its ASCII form for comparing; order is
    // kept, so the first covering entry wins in _eslesen.
    for (const QString& ad : siteler) sonuc.push_back(SiteGirisi{ad, ascii_bicimi(ad)});
    return sonuc;
}

std::optional<QString> _eslesen(const Siteler& siteler, const QString& sni) {
    for (const SiteGirisi& giris : siteler) {
        const QString& k = giris.karsilastirma;
        if (sni == k) return giris.ad;
        // ".entry" at the end, so only whole labels are covered. An empty
        // entry would cover every name ending in "."; server names never do.
        if (sni.size() > k.size() && sni.endsWith(k) && sni.at(sni.size() - k.size() - 1) == u'.') {
            return giris.ad;
        }
    }
    return std::nullopt;
}

std::optional<QString> _izin_disi(const Siteler& siteler, const akis_izleyici::AkisIzleyici* akis,
                                  const QString& sni, const BaglantiAnahtari& baglanti) {
    if (_eslesen(siteler, sni)) return std::nullopt;
    if (!_tarayici_mi(akis, baglanti)) return std::nullopt;
    if (sni.startsWith(QLatin1StringView("www."))) return sni.mid(4);
    return sni;
}

bool _tarayici_mi(const akis_izleyici::AkisIzleyici* akis, const BaglantiAnahtari& baglanti) {
    if (akis == nullptr) return false;
    const auto sahip = akis->tarayici_sor(platform::UcNokta{baglanti.yerel_adres, baglanti.yerel_port},
                                          platform::UcNokta{baglanti.uzak_adres, baglanti.uzak_port});
    // No answer from the tracker gives false, so such a connection passes.
    return sahip && ayarlar::TARAYICI_SURECLERI().contains(sahip->ad.toLower());
}

bool _say(Sayaclar& sayaclar, SonSayim& son_sayim, const QString& site, const Saat& saat) {
    const double simdi = saat.monotonik();
    const auto onceki = son_sayim.constFind(site);
    // The gap is measured from the last block, not the first, because the time is stored below
    // either way: with an interval of 5, blocks at 0, 3 and 7 count once.
    const bool yeni = onceki == son_sayim.constEnd() || simdi - *onceki > ayarlar::DENEME_ARALIGI_SN;
    if (yeni) {
        ++sayaclar.deneme;
        sayaclar.son_engellenen = site;
        // A linear search keeps sayimlar in first-counted order; a name not yet present is
        // appended with 1.
        const auto yer = std::find_if(sayaclar.sayimlar.begin(), sayaclar.sayimlar.end(),
                                      [&](const auto& girdi) { return girdi.first == site; });
        if (yer == sayaclar.sayimlar.end()) {
            sayaclar.sayimlar.emplace_back(site, 1);
        } else {
            ++yer->second;
        }
    }
    son_sayim.insert(site, simdi);
    return yeni;
}

void son_sayimi_buda(SonSayim& son_sayim, double simdi) {
    son_sayim.removeIf([simdi](const SonSayim::iterator& girdi) {
        // This is the same test as in _say, so a dropped name would have counted as new anyway.
        return simdi - girdi.value() > ayarlar::DENEME_ARALIGI_SN;
    });
}

Akis::Akis(std::uint32_t baslangic_, std::optional<std::uint32_t> isn_, const Saat& saat)
    : baslangic(baslangic_), isn(isn_), zaman(saat.monotonik()) {}

std::size_t BaglantiOzeti::operator()(const BaglantiAnahtari& a) const noexcept {
    // Ports are packed local high, remote low: local 50000 and remote 443 give 50000*65536+443
    // before hashing.
    std::size_t ozet = std::hash<std::uint32_t>{}(static_cast<std::uint32_t>(a.yerel_port) << 16 | a.uzak_port);
    // Each address folds in its v6 flag and then each byte by multiply-and-add, local before
    // remote, so swapping the ends usually changes the result.
    const auto kat = [&ozet](const platform::IpAdresi& adres) {
        ozet = ozet * 1099511628211ull + adres.v6;
        for (const auto b : adres.bayt) ozet = ozet * 1099511628211ull + b;
    };
    kat(a.yerel_adres);
    kat(a.uzak_adres);
    return ozet;
}

namespace {

platform::IpAdresi adres(std::uint8_t surum, const std::array<std::uint8_t, 16>& bayt) {
    platform::IpAdresi sonuc;
    sonuc.v6 = surum == 6;
    sonuc.bayt = bayt;
    // A v4-mapped address never appears on the wire, but if one did it would
    // name the same connection as its v4 form.
    return sonuc.v4e_indir();
}

}  // namespace

std::optional<BaglantiAnahtari> akis_anahtari(const PaketBasligi& paket) {
    if (!paket.tcp) return std::nullopt;
    return BaglantiAnahtari{adres(paket.surum, paket.kaynak_adresi), paket.tcp->kaynak_port,
                            adres(paket.surum, paket.hedef_adresi), paket.tcp->hedef_port};
}

BaglantiKumesi _acik_https_baglantilari(platform::SurecHizmeti& surecler) {
    BaglantiKumesi sonuc;
    for (const platform::Baglanti& b : surecler.baglantilar(true)) {
        // Non-TCP entries and entries lacking either end are skipped.
        if (b.protokol != platform::Protokol::Tcp || !b.yerel || !b.uzak) continue;
        if (b.uzak->port != 443 || b.durum != platform::TcpDurumu::Kurulu) continue;
        // Both ends are reduced from v4-mapped form, so these keys equal the ones akis_anahtari
        // builds from packets.
        sonuc.insert(BaglantiAnahtari{b.yerel->adres.v4e_indir(), b.yerel->port, b.uzak->adres.v4e_indir(),
                                      b.uzak->port});
    }
    return sonuc;
}

}  // namespace vesk::site_engelleyici
