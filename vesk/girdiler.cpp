#include "vesk/girdiler.h"

#include "vesk/ayarlar.h"
#include "vesk/site_engelleyici.h"

#include <QSet>
#include <QStringView>

namespace vesk::girdiler {

namespace {

// Labels of ASCII digits only ("192.0.2.1", "10.1"): a dotted address in one
// of the forms resolvers accept. A TLS server name never holds one.
bool ip_adresi_mi(const QString& ad) {
    for (const QStringView parca : QStringView(ad).split(u'.')) {
        if (parca.isEmpty()) return false;
        for (const QChar c : parca) {
            if (c < u'0' || c > u'9') return false;
        }
    }
    return true;
}

// The blocker compares an entry in its ASCII form; a name with letters
// beyond ASCII that has none (ascii_bicimi hands such a name back as it
// was) could never match a server name.
bool ascii_bicimi_var_mi(const QString& ad) {
    const QString ascii = site_engelleyici::ascii_bicimi(ad);
    for (const QChar c : ascii) {
        if (c.unicode() > 0x7F) return false;
    }
    return true;
}

}  // namespace

Girdi program_girdisi(const QString& yol_ya_da_ad) {
    const QString anahtar = ayarlar::surec_adi(yol_ya_da_ad);
    if (anahtar.trimmed().isEmpty()) return {anahtar, Red::Bos};
    if (ayarlar::korunan_mu(anahtar)) return {anahtar, Red::Korunan};
    return {anahtar, Red::Yok};
}

Girdi site_girdisi(const QString& metin) {
    if (metin.trimmed().isEmpty()) return {{}, Red::Bos};
    const QString ad = site_engelleyici::site_adi(metin);
    if (!site_engelleyici::gecerli_site_mi(ad)) return {ad, Red::Gecersiz};
    if (ip_adresi_mi(ad)) return {ad, Red::IpAdresi};
    if (!ascii_bicimi_var_mi(ad)) return {ad, Red::Gecersiz};
    return {ad, Red::Yok};
}

Listeler listeleri_ayikla(const QStringList& programlar, const QStringList& siteler) {
    const auto ayikla = [](const QStringList& girdiler, Girdi (*donustur)(const QString&)) {
        QStringList sonuc;
        QSet<QString> gorulen;
        for (const QString& g : girdiler) {
            const Girdi girdi = donustur(g);
            if (!girdi.alindi_mi() || gorulen.contains(girdi.ad)) continue;
            gorulen.insert(girdi.ad);
            sonuc << girdi.ad;
        }
        return sonuc;
    };
    return {ayikla(programlar, &program_girdisi), ayikla(siteler, &site_girdisi)};
}

}  // namespace vesk::girdiler
