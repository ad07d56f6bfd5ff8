#include "vesk/otomatik_baslat.h"

#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"
#include "vesk/yol.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace vesk::otomatik_baslat {

namespace {

QString arac_adi() { return QStringLiteral("schtasks"); }
QString gorev_adi() { return QString::fromUtf8(ayarlar::GOREV_ADI); }

Sonuc basarisiz(const char* anahtar, const AracCiktisi& cikti) {
    return {false, ceviri::D(QString::fromLatin1(anahtar), {{QStringLiteral("ayrinti"), cikti.metin.trimmed()}})};
}

}  // namespace

QString arac_yolu_sec(const char* sistem_klasoru) {
    if (sistem_klasoru == nullptr) return {};
    const QString klasor = QFile::decodeName(sistem_klasoru);
    if (!QDir::isAbsolutePath(klasor)) return {};
    return QDir::cleanPath(klasor + QStringLiteral("/System32/schtasks.exe"));
}

// On Windows the system folder is %SystemRoot% (the tool is
// %SystemRoot%\System32\schtasks.exe). This system has no such folder of its
// own; the same variable stands in for it, and without it no tool is run.
QString arac_yolu() { return arac_yolu_sec(std::getenv("SystemRoot")); }

AracCiktisi _schtasks(const QStringList& argumanlar, platform::SurecHizmeti& surecler) {
    const QString yol = arac_yolu();
    if (yol.isEmpty()) {
        return {1, QStringLiteral("schtasks: the task scheduler is not available on this system"), false};
    }
    try {
        const platform::AracSonucu sonuc =
            surecler.arac_calistir(QStringList{arac_adi()} + argumanlar, ZAMAN_ASIMI_SN, yol);
        return {sonuc.cikis_kodu, sonuc.cikti + sonuc.hata, true};
    } catch (const platform::SurecHatasi& hata) {
        return {1, QString::fromUtf8(hata.what()), false};
    }
}

QString _baslatma_komutu(const QString& yurutulebilir) {
    return u'"' + yurutulebilir + QStringLiteral("\" --arka-plan");
}

QString _baslatma_komutu() { return _baslatma_komutu(yol::yurutulebilir()); }

namespace {

Durum sorgula(platform::SurecHizmeti& surecler, AracCiktisi& cikti) {
    cikti = _schtasks({QStringLiteral("/query"), QStringLiteral("/tn"), gorev_adi()}, surecler);
    if (!cikti.calisti) return Durum::Bilinmiyor;
    if (cikti.cikis_kodu == 0) return Durum::Acik;
    if (cikti.cikis_kodu == 1) return Durum::Kapali;
    return Durum::Bilinmiyor;
}

}  // namespace

Durum acik_mi(platform::SurecHizmeti& surecler) {
    AracCiktisi cikti;
    return sorgula(surecler, cikti);
}

Durum acik_mi(AracCiktisi& cikti, platform::SurecHizmeti& surecler) { return sorgula(surecler, cikti); }

Sonuc ac(platform::SurecHizmeti& surecler) {
    const QString komut = _baslatma_komutu();
    const AracCiktisi cikti = _schtasks({QStringLiteral("/create"), QStringLiteral("/tn"), gorev_adi(),
                                         QStringLiteral("/tr"), komut, QStringLiteral("/sc"),
                                         QStringLiteral("onlogon"), QStringLiteral("/rl"), QStringLiteral("highest"),
                                         QStringLiteral("/f")},
                                        surecler);
    if (cikti.cikis_kodu != 0) return basarisiz("baslangic.olusturulamadi", cikti);
    return {true, ceviri::D(QStringLiteral("baslangic.acildi"))};
}

Sonuc kapat(platform::SurecHizmeti& surecler) {
    AracCiktisi sorgu;
    switch (sorgula(surecler, sorgu)) {
        case Durum::Kapali:
            return {true, ceviri::D(QStringLiteral("baslangic.zaten_kapali"))};
        case Durum::Bilinmiyor:
            return basarisiz("baslangic.silinemedi", sorgu);
        case Durum::Acik:
            break;
    }
    const AracCiktisi cikti =
        _schtasks({QStringLiteral("/delete"), QStringLiteral("/tn"), gorev_adi(), QStringLiteral("/f")}, surecler);
    if (cikti.cikis_kodu != 0) return basarisiz("baslangic.silinemedi", cikti);
    return {true, ceviri::D(QStringLiteral("baslangic.kapatildi"))};
}

}  // namespace vesk::otomatik_baslat
