#include "vesk/istatistik.h"

#include "vesk/ayarlar.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>

namespace vesk::istatistik {

namespace {

constexpr size_t EN_COK_SAYISI = 5;
constexpr qint64 EN_BUYUK = std::numeric_limits<qint64>::max();
constexpr qint64 EN_KUCUK = std::numeric_limits<qint64>::min();

// The history file may be edited by hand; sums of absurd values must not
// overflow, so they stop at the ends of the range.
void ekle(qint64& toplam, qint64 deger) {
    if (__builtin_add_overflow(toplam, deger, &toplam)) {
        toplam = deger > 0 ? EN_BUYUK : EN_KUCUK;
    }
}

std::string_view kirp(std::string_view metin) {
    constexpr std::string_view bosluk = " \t\n\r\f\v";
    const size_t bas = metin.find_first_not_of(bosluk);
    if (bas == std::string_view::npos) return {};
    const size_t son = metin.find_last_not_of(bosluk);
    return metin.substr(bas, son - bas + 1);
}

// A leading "+" is allowed in our texts, but from_chars does not take it.
std::optional<std::string_view> isaretsiz_arti(std::string_view metin) {
    if (!metin.empty() && metin.front() == '+') {
        metin.remove_prefix(1);
        if (metin.empty() || metin.front() == '+' || metin.front() == '-') return std::nullopt;
    }
    return metin;
}

// A value read as a number: numbers, true/false as 1/0 and decimal texts;
// never NaN or infinite.
std::optional<double> sayi_oku(const Json& deger) {
    double sonuc = 0.0;
    switch (deger.type()) {
        case Json::value_t::boolean:
            return deger.get<bool>() ? 1.0 : 0.0;
        case Json::value_t::number_integer:
            return static_cast<double>(deger.get<std::int64_t>());
        case Json::value_t::number_unsigned:
            return static_cast<double>(deger.get<std::uint64_t>());
        case Json::value_t::number_float:
            sonuc = deger.get<double>();
            break;
        case Json::value_t::string: {
            const auto metin = isaretsiz_arti(kirp(deger.get_ref<const std::string&>()));
            if (!metin || metin->empty()) return std::nullopt;
            const char* son = metin->data() + metin->size();
            const auto [kalan, hata] = std::from_chars(metin->data(), son, sonuc);
            if (hata != std::errc() || kalan != son) return std::nullopt;
            break;
        }
        default:
            return std::nullopt;
    }
    if (!std::isfinite(sonuc)) return std::nullopt;
    return sonuc;
}

// A value read as a whole number: integers as they are, fractions cut toward
// zero, true/false as 1/0, texts holding an integer. Values outside 64 bits
// fail instead of being converted.
std::optional<qint64> tam_oku(const Json& deger) {
    switch (deger.type()) {
        case Json::value_t::boolean:
            return deger.get<bool>() ? 1 : 0;
        case Json::value_t::number_integer:
            return deger.get<std::int64_t>();
        case Json::value_t::number_unsigned: {
            const std::uint64_t u = deger.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(EN_BUYUK)) return std::nullopt;
            return static_cast<qint64>(u);
        }
        case Json::value_t::number_float: {
            const double d = deger.get<double>();
            if (!zaman::tamsayiya_sigar_mi(d)) return std::nullopt;
            return static_cast<qint64>(std::trunc(d));
        }
        case Json::value_t::string: {
            const auto metin = isaretsiz_arti(kirp(deger.get_ref<const std::string&>()));
            if (!metin || metin->empty()) return std::nullopt;
            qint64 sonuc = 0;
            const char* son = metin->data() + metin->size();
            const auto [kalan, hata] = std::from_chars(metin->data(), son, sonuc);
            if (hata != std::errc() || kalan != son) return std::nullopt;
            return sonuc;
        }
        default:
            return std::nullopt;
    }
}

// The local calendar day of a row's start, when it can be read at all.
std::optional<QDate> gun_oku(const Json& satir, const zaman::YerelTakvim& takvim) {
    const auto it = satir.find("baslangic");
    if (it == satir.end()) return std::nullopt;
    const auto an = sayi_oku(*it);
    if (!an) return std::nullopt;
    return takvim.gun(*an);
}

std::optional<qint64> uye_tam(const Json& satir, const char* anahtar) {
    const auto it = satir.find(anahtar);
    if (it == satir.end()) return std::nullopt;
    return tam_oku(*it);
}

// The rows of the file; a missing or broken file, or an "oturumlar" that is
// not a list, has none.
Json satirlar() {
    Json belge = ayarlar::json_oku(ayarlar::GECMIS_DOSYASI());
    const auto it = belge.find("oturumlar");
    if (it == belge.end() || !it->is_array()) return Json::array();
    return std::move(*it);
}

QDate referans_gunu(double simdi, const Saat& saat) {
    const double an = simdi == 0.0 ? saat.simdi() : simdi;
    const QDateTime yerel = zaman::yerel(an);
    if (!yerel.isValid()) {
        throw std::invalid_argument("reference instant is not a calendar date");
    }
    return yerel.date();
}

}  // namespace

void kaydet(double baslangic, double bitis, bool tamamlandi, qint64 engellenen, const Json& adlar) {
    if (!adlar.is_null() && !adlar.is_object()) {
        throw std::invalid_argument("adlar must be an object of name to count");
    }
    // Both values are rounded from the unrounded instants, so the stored
    // start plus length may differ by a second from the rounded end.
    const double fark = bitis - baslangic;
    if (!zaman::tamsayiya_sigar_mi(baslangic) || !zaman::tamsayiya_sigar_mi(fark)) {
        throw std::invalid_argument("session instants are not finite or out of range");
    }
    Json satir = Json::object();
    satir["baslangic"] = static_cast<qint64>(std::nearbyint(baslangic));
    satir["sure_sn"] = std::max<qint64>(0, static_cast<qint64>(std::nearbyint(fark)));
    satir["tamamlandi"] = tamamlandi;
    satir["engellenen"] = engellenen;
    satir["adlar"] = adlar.is_object() ? adlar : Json::object();

    const QString& yol = ayarlar::GECMIS_DOSYASI();
    // A broken file is moved aside here rather than overwritten, and one that
    // cannot be read right now stops the append: the user's history is never
    // replaced by a file holding only the new row.
    Json belge = json_dosya::yazmak_icin_oku(yol);
    Json oturumlar = Json::array();
    if (const auto it = belge.find("oturumlar"); it != belge.end()) {
        if (it->is_array()) {
            oturumlar = std::move(*it);
        } else {
            json_dosya::kenara_al(yol);
        }
    }
    oturumlar.push_back(std::move(satir));
    Json yeni = Json::object();
    yeni["oturumlar"] = std::move(oturumlar);
    ayarlar::json_yaz(yol, yeni);
}

void sifirla() {
    const QByteArray yol = QFile::encodeName(ayarlar::GECMIS_DOSYASI());
    if (::unlink(yol.constData()) != 0) {
        const int kod = errno;
        if (kod == ENOENT) return;
        throw DosyaHatasi("cannot delete " + utf8(ayarlar::GECMIS_DOSYASI()) + ": " + std::strerror(kod));
    }
}

Haftalik haftalik(double simdi, const Saat& saat) {
    const QDate bugun = referans_gunu(simdi, saat);
    const QDate ilk = bugun.addDays(-6);
    Haftalik sonuc;
    for (int i = 0; i < 7; ++i) sonuc.gunler.emplace_back(ilk.addDays(i), 0);
    // UTF-8 byte order is code-point order, so the names sort right as bytes.
    std::map<std::string, qint64> ad_toplami;

    const zaman::YerelTakvim takvim;
    for (const Json& satir : satirlar()) {
        if (!satir.is_object()) continue;
        const auto gun = gun_oku(satir, takvim);
        if (!gun) continue;
        const qint64 sira = ilk.daysTo(*gun);
        if (sira < 0 || sira > 6) continue;
        const auto sure = uye_tam(satir, "sure_sn");
        if (!sure) continue;
        ekle(sonuc.gunler[static_cast<size_t>(sira)].second, *sure);
        ++sonuc.oturum;
        if (const auto it = satir.find("tamamlandi"); it != satir.end() && ayarlar::dogru_mu(*it)) {
            ++sonuc.tamamlanan;
        }
        // From here a field that cannot be read ends the row; what it added
        // so far stays counted.
        qint64 engellenen = 0;
        if (const auto it = satir.find("engellenen"); it != satir.end()) {
            const auto deger = tam_oku(*it);
            if (!deger) continue;
            engellenen = *deger;
        }
        ekle(sonuc.engellenen, engellenen);
        const auto adlar = satir.find("adlar");
        if (adlar == satir.end()) continue;
        if (!adlar->is_object()) continue;
        for (auto it = adlar->begin(); it != adlar->end(); ++it) {
            const auto sayi = tam_oku(it.value());
            if (!sayi) break;
            ekle(ad_toplami[it.key()], *sayi);
        }
    }

    for (const auto& [gun, sn] : sonuc.gunler) ekle(sonuc.toplam_sn, sn);
    std::vector<std::pair<std::string, qint64>> sirali(ad_toplami.begin(), ad_toplami.end());
    std::stable_sort(sirali.begin(), sirali.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (sirali.size() > EN_COK_SAYISI) sirali.resize(EN_COK_SAYISI);
    for (const auto& [ad, sayi] : sirali) sonuc.en_cok.emplace_back(metin(ad), sayi);
    return sonuc;
}

Ozet ozet(double simdi, const Saat& saat) {
    const QDate bugun = referans_gunu(simdi, saat);
    const QDate hafta_basi = bugun.addDays(1 - bugun.dayOfWeek());  // Monday
    std::map<QDate, qint64> gunluk;
    const zaman::YerelTakvim takvim;
    for (const Json& satir : satirlar()) {
        if (!satir.is_object()) continue;
        const auto gun = gun_oku(satir, takvim);
        if (!gun) continue;
        const auto sure = uye_tam(satir, "sure_sn");
        if (!sure) continue;
        ekle(gunluk[*gun], *sure);
    }

    auto toplam = [&](const QDate& gun) -> qint64 {
        const auto it = gunluk.find(gun);
        return it == gunluk.end() ? 0 : it->second;
    };
    Ozet sonuc;
    sonuc.bugun_sn = toplam(bugun);
    // Rows dated after today count too: the week has no upper end here.
    for (auto it = gunluk.lower_bound(hafta_basi); it != gunluk.end(); ++it) ekle(sonuc.hafta_sn, it->second);
    // Today joins the streak once it reaches the threshold; until then the
    // streak that ended yesterday still counts.
    QDate gun = toplam(bugun) >= SERI_ESIK_SN ? bugun : bugun.addDays(-1);
    while (toplam(gun) >= SERI_ESIK_SN) {
        ++sonuc.seri_gun;
        gun = gun.addDays(-1);
    }
    return sonuc;
}

}  // namespace vesk::istatistik
