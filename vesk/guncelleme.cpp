#include "vesk/guncelleme.h"

#include "vesk/ayarlar.h"
#include "vesk/json_dosya.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QUrl>

#include <cmath>
#include <limits>
#include <memory>

namespace vesk::guncelleme {

namespace {

[[noreturn]] void hata(const QString& metin) { throw GuncellemeHatasi(utf8(metin)); }

// A JSON value as text: a text as it is, anything else (a number such as 1.5)
// in its JSON form.
QString metin_olarak(const Json& deger) {
    if (deger.is_string()) return metin(deger.get<std::string>());
    return metin(deger.dump());
}

// The stored instant of the last check; 0 for anything that is not a finite
// number or a text holding one.
double son_kontrol(const Json& ayarlar) {
    const auto yer = ayarlar.find("guncelleme_son");
    if (yer == ayarlar.end()) return 0.0;
    double deger = 0.0;
    if (yer->is_number()) {
        deger = yer->get<double>();
    } else if (yer->is_string()) {
        static const QRegularExpression ONDALIK(
            QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
        const QString metin_deger = metin(yer->get<std::string>()).trimmed();
        if (!ONDALIK.match(metin_deger).hasMatch()) return 0.0;
        deger = metin_deger.toDouble();
    }
    // A stamp of NaN or infinity would keep the check from ever being due.
    return std::isfinite(deger) ? deger : 0.0;
}

// The body of one GET, at most EN_BUYUK_YANIT bytes of it.
QByteArray indir(const QUrl& adres, const QString& kullanici_araci, const Secenekler& secenekler) {
    // First, so that a thread that has never run an event loop has its
    // event dispatcher before the client needs one.
    QEventLoop dongu;
    QNetworkAccessManager yonetici;
    yonetici.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkRequest istek(adres);
    istek.setHeader(QNetworkRequest::UserAgentHeader, kullanici_araci);
    istek.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    istek.setTransferTimeout(secenekler.zaman_asimi_ms);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!secenekler.guvenilen_sertifikalar.isEmpty()) ssl.setCaCertificates(secenekler.guvenilen_sertifikalar);
    istek.setSslConfiguration(ssl);

    std::unique_ptr<QNetworkReply> yanit(yonetici.get(istek));
    // The client keeps no more than the limit waiting for us either.
    yanit->setReadBufferSize(EN_BUYUK_YANIT);

    QByteArray govde;
    bool kesildi = false;
    QObject::connect(yanit.get(), &QNetworkReply::readyRead, &dongu, [&] {
        if (kesildi) return;
        govde += yanit->read(EN_BUYUK_YANIT - govde.size());
        if (govde.size() >= EN_BUYUK_YANIT) {
            // The rest is never used: the connection is closed here.
            kesildi = true;
            yanit->abort();
        }
    });
    QObject::connect(yanit.get(), &QNetworkReply::finished, &dongu, &QEventLoop::quit);
    if (!yanit->isFinished()) dongu.exec();

    const int durum = yanit->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!kesildi) {
        if (yanit->error() == QNetworkReply::OperationCanceledError) {
            // The client's own word for this case is only "canceled".
            hata(QStringLiteral("zaman asimi: %1 ms icinde yanit gelmedi").arg(secenekler.zaman_asimi_ms));
        }
        if (yanit->error() != QNetworkReply::NoError) hata(yanit->errorString());
        if (govde.size() < EN_BUYUK_YANIT) govde += yanit->read(EN_BUYUK_YANIT - govde.size());
    }
    if (durum < 200 || durum > 299) hata(QStringLiteral("HTTP durum kodu %1").arg(durum));
    return govde;
}

}  // namespace

SurumDemeti surum_demeti(const QString& surum) {
    SurumDemeti demet;
    for (const QString& parca : surum.trimmed().split(u'.')) {
        bool tamam = !parca.isEmpty();
        std::uint64_t deger = 0;
        for (const QChar k : parca) {
            if (k < u'0' || k > u'9') {
                tamam = false;
                break;
            }
            const unsigned rakam = k.unicode() - u'0';
            if (deger > (std::numeric_limits<std::uint64_t>::max() - rakam) / 10) {
                tamam = false;
                break;
            }
            deger = deger * 10 + rakam;
        }
        if (!tamam) hata(QStringLiteral("surum parcasi bir tamsayi degil: '%1' (%2)").arg(parca, surum));
        demet.push_back(deger);
    }
    return demet;
}

bool zamani_geldi_mi(double simdi, const Saat& saat) {
    const double son = son_kontrol(ayarlar::ayarlari_oku());
    const double an = simdi != 0.0 ? simdi : saat.simdi();
    return an - son >= ayarlar::GUNCELLEME_ARALIK_SN;
}

std::optional<YeniSurum> kontrol_et(const QString& adres, const QString& simdiki, const Secenekler& secenekler) {
    const Saat& saat = secenekler.saat != nullptr ? *secenekler.saat : sistem_saati();

    // Only HTTPS: an answer anyone on the way could write must not reach the
    // user as an offered download.
    const QUrl url(adres, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        hata(QStringLiteral("guvensiz guncelleme adresi: ") + adres);
    }

    const QByteArray govde = indir(url, QString::fromUtf8(ayarlar::UYGULAMA_ADI) + u'/' + simdiki, secenekler);

    Json belge;
    try {
        belge = Json::parse(govde.constBegin(), govde.constEnd());
    } catch (const Json::exception& h) {
        throw GuncellemeHatasi(h.what());
    }

    // A readable version file counts as the day's check, whatever it holds.
    ayarlar::ayar_yaz("guncelleme_son", saat.simdi());

    if (!belge.is_object()) hata(QStringLiteral("surum dosyasi bir nesne degil"));
    for (const char* anahtar : {"surum", "indirme"}) {
        if (!belge.contains(anahtar)) hata(QStringLiteral("surum dosyasinda anahtar yok: ") + QLatin1String(anahtar));
    }
    const QString surum = metin_olarak(belge["surum"]);
    const QString indirme = metin_olarak(belge["indirme"]);
    if (!indirme.startsWith(QLatin1String("https://"))) hata(QStringLiteral("guvensiz indirme adresi: ") + indirme);

    const SurumDemeti sunulan = surum_demeti(surum);
    const SurumDemeti calisan = surum_demeti(simdiki);
    if (sunulan > calisan) return YeniSurum{surum, indirme};
    return std::nullopt;
}

}  // namespace vesk::guncelleme
