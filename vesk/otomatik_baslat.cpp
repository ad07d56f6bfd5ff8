/*
 * Turns the start-at-logon setting on or off and reports its state, with a backend chosen at build
 * time. On Windows it runs the system's task scheduler tool to create, query and delete a named
 * task that starts the program with "--arka-plan" at logon with the highest rights. Elsewhere it
 * checks, writes and removes the desktop's autostart entry, and refuses every call when yonetici
 * is set. Both backends answer with Sonuc (a success flag and a translated message) and Durum. The
 * status check can also hand back the tool's raw output in AracCiktisi. kapat queries first, so a
 * task or entry that is already gone counts as success.
 */
#include "vesk/otomatik_baslat.h"

#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"
#include "vesk/yol.h"

#ifdef _WIN32
#include <QDir>
#include <QFile>

#include <cstdlib>
#else
#include "vesk/platform/acilis_girdisi.h"
#endif

namespace vesk::otomatik_baslat {

// The path is wrapped in quotes so that a path with spaces stays one argument; for example,
// C:\Program Files\v.exe becomes "C:\Program Files\v.exe" --arka-plan.
QString _baslatma_komutu(const QString& yurutulebilir) {
    return u'"' + yurutulebilir + QStringLiteral("\" --arka-plan");
}

QString _baslatma_komutu() { return _baslatma_komutu(yol::yurutulebilir()); }

QString yonetici_metni() {
    return ceviri::D(QStringLiteral("baslangic.yonetici"), {{QStringLiteral("ad"), QString::fromUtf8(ayarlar::UYGULAMA_ADI)}});
}

#ifdef _WIN32

// On this backend the yonetici flag is ignored by every call, so the scheduler is used whoever
// runs the program.
bool kullanilabilir_mi(bool) { return true; }

namespace {

QString arac_adi() { return QStringLiteral("schtasks"); }
QString gorev_adi() { return QString::fromUtf8(ayarlar::GOREV_ADI); }

Sonuc basarisiz(const char* anahtar, const AracCiktisi& cikti) {
    return {false, ceviri::D(QString::fromLatin1(anahtar), {{QStringLiteral("ayrinti"), cikti.metin.trimmed()}})};
}

}  // namespace

// Empty when the variable is unset or is not an absolute path, so a relative value can never point
// the tool into the working folder; otherwise the result is the cleaned System32 path under it.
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

// Never throws. A missing tool or a process error becomes exit code 1 with calisti false, so
// callers can tell "the tool did not run" from "the tool said no". Otherwise the tool's output and
// error text are joined into one text.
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

namespace {

// Exit code 0 means the task exists and 1 means it does not; any other code, or a tool that did
// not run, is Bilinmiyor. cikti is filled in every case.
Durum sorgula(platform::SurecHizmeti& surecler, AracCiktisi& cikti) {
    cikti = _schtasks({QStringLiteral("/query"), QStringLiteral("/tn"), gorev_adi()}, surecler);
    if (!cikti.calisti) return Durum::Bilinmiyor;
    if (cikti.cikis_kodu == 0) return Durum::Acik;
    if (cikti.cikis_kodu == 1) return Durum::Kapali;
    return Durum::Bilinmiyor;
}

}  // namespace

Durum acik_mi(platform::SurecHizmeti& surecler, bool) {
    AracCiktisi cikti;
    return sorgula(surecler, cikti);
}

Durum acik_mi(AracCiktisi& cikti, platform::SurecHizmeti& surecler, bool) { return sorgula(surecler, cikti); }

// /f replaces an existing task of the same name, so calling this twice still leaves one task. Any
// nonzero exit, including a tool that did not run (code 1), is reported as a failure with the
// tool's text as the detail.
Sonuc ac(platform::SurecHizmeti& surecler, bool) {
    const QString komut = _baslatma_komutu();
    const AracCiktisi cikti = _schtasks({QStringLiteral("/create"), QStringLiteral("/tn"), gorev_adi(),
                                         QStringLiteral("/tr"), komut, QStringLiteral("/sc"),
                                         QStringLiteral("onlogon"), QStringLiteral("/rl"), QStringLiteral("highest"),
                                         QStringLiteral("/f")},
                                        surecler);
    if (cikti.cikis_kodu != 0) return basarisiz("baslangic.olusturulamadi", cikti);
    return {true, ceviri::D(QStringLiteral("baslangic.acildi"))};
}

// An unknown state fails with the query's output as the detail, and no delete is attempted in that
// case.
Sonuc kapat(platform::SurecHizmeti& surecler, bool) {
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

#else

// No scheduler here: the desktop's autostart entry does the same work, and
// nothing named by the environment (a Windows system folder least of all)
// is ever run.

namespace {

using platform::AcilisGirdisiHatasi;

// The system error text is filled in only when a nonzero system error code is set. Every kind of
// error passes the path and that text to its message; a kind that is not listed gives an empty
// reason.
QString neden(const AcilisGirdisiHatasi& hata) {
    const QString sistem = hata.sistem_hatasi != 0 ? qt_error_string(hata.sistem_hatasi) : QString();
    const auto D = [&](const char* anahtar) {
        return ceviri::D(QString::fromLatin1(anahtar),
                         {{QStringLiteral("yol"), hata.yol}, {QStringLiteral("hata"), sistem}});
    };
    switch (hata.tur) {
        case AcilisGirdisiHatasi::Tur::KlasorBilinmiyor:
            return D("baslangic.klasor_yok");
        case AcilisGirdisiHatasi::Tur::Yabanci:
            return D("baslangic.yabanci");
        case AcilisGirdisiHatasi::Tur::Okunamadi:
            return D("baslangic.okunamadi");
        case AcilisGirdisiHatasi::Tur::Yazilamadi:
            return D("baslangic.yazilamadi");
        case AcilisGirdisiHatasi::Tur::Silinemedi:
            return D("baslangic.kaldirilamadi");
    }
    return {};
}

Sonuc basarisiz(const char* anahtar, const AcilisGirdisiHatasi& hata) {
    return {false, ceviri::D(QString::fromLatin1(anahtar), {{QStringLiteral("ayrinti"), neden(hata)}})};
}

}  // namespace

// The autostart entry is refused to the administrator. Every call below mirrors this, answering
// Bilinmiyor or a failure that carries yonetici_metni.
bool kullanilabilir_mi(bool yonetici) { return !yonetici; }

// cikti imitates tool output so callers can read either backend the same way: exit 0 with empty
// text on success, or calisti false with the reason on failure. Only an entry reported as Bizim
// counts as Acik; any other state that is reported is Kapali.
Durum acik_mi(AracCiktisi& cikti, platform::SurecHizmeti&, bool yonetici) {
    if (yonetici) {
        cikti = {1, yonetici_metni(), false};
        return Durum::Bilinmiyor;
    }
    const platform::AcilisGirdisiSorgusu sorgu = platform::acilis_girdisi_durumu(platform::acilis_klasoru());
    if (sorgu.hata) {
        cikti = {1, neden(*sorgu.hata), false};
        return Durum::Bilinmiyor;
    }
    cikti = {0, {}, true};
    return sorgu.durum == platform::AcilisGirdisiDurumu::Bizim ? Durum::Acik : Durum::Kapali;
}

Durum acik_mi(platform::SurecHizmeti& surecler, bool yonetici) {
    AracCiktisi cikti;
    return acik_mi(cikti, surecler, yonetici);
}

Sonuc ac(platform::SurecHizmeti&, bool yonetici) {
    if (yonetici) return {false, yonetici_metni()};
    if (const auto hata = platform::acilis_girdisi_yaz(platform::acilis_klasoru(), yol::yurutulebilir())) {
        return basarisiz("baslangic.olusturulamadi", *hata);
    }
    return {true, ceviri::D(QStringLiteral("baslangic.acildi"))};
}

// A query error fails, and an absent entry succeeds as already off. Any state other than Yok is
// passed on to the delete, whose error becomes the failure's detail.
Sonuc kapat(platform::SurecHizmeti&, bool yonetici) {
    if (yonetici) return {false, yonetici_metni()};
    const QString klasor = platform::acilis_klasoru();
    const platform::AcilisGirdisiSorgusu sorgu = platform::acilis_girdisi_durumu(klasor);
    if (sorgu.hata) return basarisiz("baslangic.silinemedi", *sorgu.hata);
    if (sorgu.durum == platform::AcilisGirdisiDurumu::Yok) return {true, ceviri::D(QStringLiteral("baslangic.zaten_kapali"))};
    if (const auto hata = platform::acilis_girdisi_sil(klasor)) return basarisiz("baslangic.silinemedi", *hata);
    return {true, ceviri::D(QStringLiteral("baslangic.kapatildi"))};
}
#endif

}  // namespace vesk::otomatik_baslat
