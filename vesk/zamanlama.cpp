#include "vesk/zamanlama.h"

#include "vesk/ayarlar.h"
#include "vesk/rastgele.h"

#include <QStringView>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace vesk::zamanlama {

namespace {

bool rakam_mi(QChar c) { return c >= u'0' && c <= u'9'; }
int rakam(QChar c) { return c.unicode() - u'0'; }

// The rules of "%H:%M" as our files have always been read: see _saat.
std::optional<QTime> saat_coz(QStringView metin) {
    const qsizetype iki_nokta = metin.indexOf(u':');
    if (iki_nokta < 0) return std::nullopt;
    const QStringView saat = metin.left(iki_nokta);
    const QStringView dakika = metin.mid(iki_nokta + 1);
    int s = 0;
    if (saat.size() == 1 && rakam_mi(saat[0])) {
        s = rakam(saat[0]);
    } else if (saat.size() == 2 && saat[0] == u' ' && rakam_mi(saat[1])) {
        s = rakam(saat[1]);
    } else if (saat.size() == 2 && rakam_mi(saat[0]) && rakam_mi(saat[1])) {
        s = rakam(saat[0]) * 10 + rakam(saat[1]);
    } else {
        return std::nullopt;
    }
    int d = 0;
    if (dakika.size() == 1 && rakam_mi(dakika[0])) {
        d = rakam(dakika[0]);
    } else if (dakika.size() == 2 && rakam_mi(dakika[0]) && rakam_mi(dakika[1])) {
        d = rakam(dakika[0]) * 10 + rakam(dakika[1]);
    } else {
        return std::nullopt;
    }
    if (s > 23 || d > 59) return std::nullopt;
    return QTime(s, d);
}

std::optional<QTime> uye_saati(const Json& z, const char* ad) {
    const auto it = z.find(ad);
    if (it == z.end() || !it->is_string()) return std::nullopt;
    return saat_coz(metin(it->get_ref<const std::string&>()));
}

// Local wall-clock values compared as (date, time), without a time zone.
bool once_mi(const QDate& ag, const QTime& as, const QDate& bg, const QTime& bs) {
    return ag < bg || (ag == bg && as < bs);
}

// A local date and time as a point in time. One that no clock shows (it
// lies in the hour skipped when the clocks go forward) becomes the first
// instant after the skip, so an occurrence never ends at an invalid time.
QDateTime gecerli_an(const QDate& gun, const QTime& saat) {
    const QDateTime an(gun, saat);
    if (an.isValid()) return an;
    // The wall-clock values after it, counted without a zone: gaps are a
    // whole number of minutes long in practice, then the seconds before the
    // first valid minute are looked at for the zones that are not.
    const QDateTime duz(gun, saat, Qt::UTC);
    const auto yerelde = [&duz](qint64 sn) {
        const QDateTime d = duz.addSecs(sn);
        return QDateTime(d.date(), d.time());
    };
    constexpr qint64 GUN_SN = 24 * 3600;
    for (qint64 sn = 60; sn <= GUN_SN; sn += 60) {
        if (!yerelde(sn).isValid()) continue;
        qint64 ilk = sn;
        while (ilk - 1 > sn - 60 && yerelde(ilk - 1).isValid()) --ilk;
        return yerelde(ilk);
    }
    return an;
}

}  // namespace

std::optional<std::array<bool, 7>> gun_kumesi(const Json& z) {
    if (!z.is_object()) return std::nullopt;
    const auto it = z.find("gunler");
    if (it == z.end() || !it->is_array()) return std::nullopt;
    std::array<bool, 7> kume{};
    for (const Json& g : *it) {
        if (!g.is_number()) continue;
        const double d = g.get<double>();
        if (d >= 0 && d <= 6 && d == std::floor(d)) kume[static_cast<size_t>(d)] = true;
    }
    return kume;
}

QTime _saat(const QString& metin) {
    const auto saat = saat_coz(metin);
    if (!saat) throw std::invalid_argument("not a time of day (HH:MM)");
    return *saat;
}

Json yeni(const QList<int>& gunler, const QString& baslangic, const QString& bitis, bool zorlu,
          const QString& profil) {
    QList<int> gun = gunler;
    std::sort(gun.begin(), gun.end());
    gun.erase(std::unique(gun.begin(), gun.end()), gun.end());

    const quint32 kimlik = rastgele::guclu_32();
    Json z = Json::object();
    z["id"] = utf8(QStringLiteral("%1").arg(kimlik, 8, 16, QLatin1Char('0')));
    z["gunler"] = Json::array();
    for (const int g : gun) z["gunler"].push_back(g);
    z["baslangic"] = utf8(baslangic);
    z["bitis"] = utf8(bitis);
    z["zorlu"] = zorlu;
    z["profil"] = utf8(profil);
    return z;
}

bool _gecerli(const Json& z) {
    if (!z.is_object()) return false;
    if (!uye_saati(z, "baslangic") || !uye_saati(z, "bitis")) return false;
    const auto gunler = z.find("gunler");
    if (gunler == z.end() || !ayarlar::dogru_mu(*gunler)) return false;
    // The texts are compared, not the times: "9:00" and "09:00" differ and
    // make a 24-hour range.
    return z.at("baslangic") != z.at("bitis");
}

std::vector<Json> hepsi() {
    const Json ayarlar = ayarlar::ayarlari_oku();
    std::vector<Json> sonuc;
    const auto it = ayarlar.find(AYAR);
    if (it == ayarlar.end() || !it->is_array()) return sonuc;
    for (const Json& z : *it) {
        if (_gecerli(z)) sonuc.push_back(z);
    }
    return sonuc;
}

void kaydet(const std::vector<Json>& zamanlamalar) {
    Json liste = Json::array();
    for (const Json& z : zamanlamalar) liste.push_back(z);
    ayarlar::ayar_yaz(AYAR, liste);
}

std::optional<Aralik> aktif_aralik(const std::vector<Json>& zamanlamalar, const QDateTime& simdi) {
    if (!simdi.isValid()) return std::nullopt;
    const QDateTime yerel = simdi.toLocalTime();
    const QDate bugun = yerel.date();
    const QTime saat = yerel.time();

    for (const Json& z : zamanlamalar) {
        if (!z.is_object()) continue;
        const auto id = z.find("id");
        if (id == z.end() || !id->is_string()) continue;
        const auto bas = uye_saati(z, "baslangic");
        const auto bit = uye_saati(z, "bitis");
        const auto gunler = gun_kumesi(z);
        if (!bas || !bit || !gunler) continue;

        // A range whose end is not later than its start belongs to the day
        // it starts on: tonight's occurrence, or last night's still running.
        std::array<std::pair<QDate, QDate>, 2> adaylar;
        size_t aday_sayisi = 0;
        if (*bas < *bit) {
            adaylar[aday_sayisi++] = {bugun, bugun};
        } else {
            adaylar[aday_sayisi++] = {bugun, bugun.addDays(1)};
            adaylar[aday_sayisi++] = {bugun.addDays(-1), bugun};
        }
        for (size_t i = 0; i < aday_sayisi; ++i) {
            const auto& [bas_gun, bit_gun] = adaylar[i];
            if (!(*gunler)[static_cast<size_t>(bas_gun.dayOfWeek() - 1)]) continue;
            if (once_mi(bugun, saat, bas_gun, *bas)) continue;
            if (!once_mi(bugun, saat, bit_gun, *bit)) continue;
            return Aralik{metin(id->get_ref<const std::string&>()) + u'|' + bas_gun.toString(Qt::ISODate),
                          gecerli_an(bit_gun, *bit), z};
        }
    }
    return std::nullopt;
}

QStringList atlananlar() {
    const Json ayarlar = ayarlar::ayarlari_oku();
    QStringList sonuc;
    const auto it = ayarlar.find(ATLANAN_AYAR);
    if (it == ayarlar.end() || !it->is_array()) return sonuc;
    for (const Json& anahtar : *it) {
        if (anahtar.is_string()) sonuc.append(metin(anahtar.get_ref<const std::string&>()));
    }
    return sonuc;
}

void atla(const QString& anahtar) {
    QStringList liste = atlananlar();
    liste.removeAll(anahtar);
    liste.append(anahtar);
    while (liste.size() > ATLANAN_EN_FAZLA) liste.removeFirst();
    Json deger = Json::array();
    for (const QString& a : liste) deger.push_back(utf8(a));
    ayarlar::ayar_yaz(ATLANAN_AYAR, deger);
}

}  // namespace vesk::zamanlama
