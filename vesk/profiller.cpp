#include "vesk/profiller.h"

#include "vesk/ayarlar.h"

namespace vesk::profiller {

namespace {

// The stored profiles as an object in stored order, without members that are
// not objects. Both writers start from here, so such members and a stored
// value that is not an object are gone after the next write.
Json nesne() {
    const Json ayarlar = ayarlar::ayarlari_oku();
    Json sonuc = Json::object();
    const auto it = ayarlar.find(AYAR);
    if (it == ayarlar.end() || !it->is_object()) return sonuc;
    for (auto uye = it->begin(); uye != it->end(); ++uye) {
        if (uye.value().is_object()) sonuc[uye.key()] = uye.value();
    }
    return sonuc;
}

Json metin_listesi(const QStringList& liste) {
    Json dizi = Json::array();
    for (const QString& oge : liste) dizi.push_back(utf8(oge));
    return dizi;
}

}  // namespace

Profiller hepsi() {
    const Json profiller = nesne();
    Profiller sonuc;
    sonuc.reserve(profiller.size());
    for (auto it = profiller.begin(); it != profiller.end(); ++it) {
        sonuc.emplace_back(metin(it.key()), it.value());
    }
    return sonuc;
}

std::optional<Json> getir(const QString& ad) {
    const Json profiller = nesne();
    const auto it = profiller.find(utf8(ad));
    if (it == profiller.end()) return std::nullopt;
    return *it;
}

void kaydet(const QString& ad, const QStringList& programlar, const QStringList& siteler) {
    Json profiller = nesne();
    Json profil = Json::object();
    profil["programlar"] = metin_listesi(programlar);
    profil["siteler"] = metin_listesi(siteler);
    // An ordered object keeps a key that is set again in its place.
    profiller[utf8(ad)] = std::move(profil);
    ayarlar::ayar_yaz(AYAR, profiller);
}

void sil(const QString& ad) {
    Json profiller = nesne();
    profiller.erase(utf8(ad));
    ayarlar::ayar_yaz(AYAR, profiller);
}

QStringList liste(const Json& profil, const char* uye) {
    QStringList sonuc;
    if (!profil.is_object()) return sonuc;
    const auto it = profil.find(uye);
    if (it == profil.end() || !it->is_array()) return sonuc;
    for (const Json& oge : *it) {
        if (oge.is_string()) sonuc.append(metin(oge.get_ref<const std::string&>()));
    }
    return sonuc;
}

}  // namespace vesk::profiller
