// Schedules and profiles on the set-up page, and the scheduled start of a
// session by the tick.
#include "vesk/arayuz/ana_pencere.h"

#include "vesk/arayuz/ana_pencere_ic.h"

#include "vesk/arayuz/pencere_ac.h"
#include "vesk/arayuz/sorucu.h"
#include "vesk/arayuz/zamanlama_penceresi.h"
#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"
#include "vesk/girdiler.h"
#include "vesk/otomatik_baslat.h"
#include "vesk/platform/arayuz/tepsi.h"
#include "vesk/profiller.h"
#include "vesk/zamanlama.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <exception>

namespace vesk::arayuz::ana_pencere {

using ceviri::D;

namespace {

// After a scheduled start fails, the next try waits this long, then twice
// as long after each further failure, up to the upper bound: a session file
// that cannot be written is not tried twice a second.
constexpr double ILK_BEKLEME_SN = 2.0;
constexpr double EN_UZUN_BEKLEME_SN = 60.0;

// The question after a schedule edit names the system that starts the
// program: Windows only where the program runs on it.
#ifdef Q_OS_WIN
constexpr char SISTEMLE_SORU[] = "zamanlama.windows_ile_soru";
#else
constexpr char SISTEMLE_SORU[] = "zamanlama.sistemle_soru";
#endif

QString metin_uyesi(const Json& nesne, const char* anahtar) {
    if (!nesne.is_object()) return {};
    const auto it = nesne.find(anahtar);
    if (it == nesne.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>());
}

void listeyi_doldur(QListWidget& liste, const QStringList& ogeler) {
    liste.clear();
    liste.addItems(ogeler);
}

}  // namespace

// --- Profiles ----------------------------------------------------------------------

void AnaPencere::_profilleri_doldur(const QString& secili) {
    _profil->clear();
    _profil->addItem(D("profil.yok"), QString());
    for (const auto& [ad, profil] : profiller::hepsi()) _profil->addItem(ad, ad);
    _profil->setCurrentIndex(std::max(0, _profil->findData(secili)));
    _profil_sil->setEnabled(!_profil->currentData().toString().isEmpty());
}

void AnaPencere::_profil_secildi() {
    const QString ad = _profil->currentData().toString();
    ayarlar::ayar_yaz("profil", ad.toStdString());
    _profil_sil->setEnabled(!ad.isEmpty());
    if (ad.isEmpty()) return;
    const std::optional<Json> profil = profiller::getir(ad);
    if (!profil) return;
    // A profile comes from the file and may have been edited by hand: its
    // entries are taken as the set-up screen would take them.
    const girdiler::Listeler listeler = girdiler::listeleri_ayikla(profiller::liste(*profil, "programlar"),
                                                                   profiller::liste(*profil, "siteler"));
    listeyi_doldur(*_programlar, listeler.programlar);
    listeyi_doldur(*_siteler, listeler.siteler);
    _kurulum_durumu();
}

void AnaPencere::_profil_kaydet() {
    const std::optional<QString> girilen = _hizmetler.sorucu->metin_iste(
        this, D("profil.kaydet"), D("profil.ad_sor"), _profil->currentData().toString());
    if (!girilen) return;
    const QString ad = girilen->trimmed();
    if (ad.isEmpty()) return;
    profiller::kaydet(ad, _ogeler(*_programlar), _ogeler(*_siteler));
    ayarlar::ayar_yaz("profil", ad.toStdString());
    _profilleri_doldur(ad);
}

void AnaPencere::_profil_sil_tiklandi() {
    const QString ad = _profil->currentData().toString();
    if (ad.isEmpty()) return;
    if (!_hizmetler.sorucu->soru(this, D("profil.sil"), D("profil.sil_soru", {{"ad", ad}}))) return;
    profiller::sil(ad);
    ayarlar::ayar_yaz("profil", std::string());
    _profilleri_doldur(QString());
}

// --- Schedules ---------------------------------------------------------------------

void AnaPencere::_zamanlama_metni() {
    _zamanlama_dugmesi->setText(D("kurulum.zamanlama", {{"sayi", _zamanlamalar.size()}}));
}

void AnaPencere::_zamanlamayi_duzenle() {
    const auto duzenleyici =
        pencere_ac::ac<zamanlama_penceresi::ZamanlamaPenceresi>(_zamanlamalar, _hizmetler.sorucu, this);
    if (!duzenleyici || _hizmetler.sorucu->calistir(*duzenleyici) != QDialog::Accepted) return;
    _zamanlamalar = duzenleyici->zamanlamalar();
    zamanlama::kaydet(_zamanlamalar);
    _listeleri_kaydet();
    _zamanlama_metni();
    // While the entry is disabled its tick means nothing: the task's state
    // is still being asked for or changed, or a hard session (possibly one
    // a schedule started while the editor was open) holds a temporary task
    // that its end removes again, and the user's choice with it.
    if (_zamanlamalar.empty()) return;
    if (!otomatik_baslat::kullanilabilir_mi(_hizmetler.yonetici_mi())) {
        // Asking would offer what cannot be done; saying why once is enough.
        if (!_baslangic_yok_denildi) {
            _baslangic_yok_denildi = true;
            _hizmetler.sorucu->bilgi(this, D("zamanlama.baslik"), otomatik_baslat::yonetici_metni());
        }
        return;
    }
    if (_baslangic_eylemi->isChecked() || !_baslangic_eylemi->isEnabled()) return;
    if (_hizmetler.sorucu->soru(this, D("zamanlama.baslik"), D(QString::fromLatin1(SISTEMLE_SORU)))) {
        _baslangic_degistir(true);
    }
}

void AnaPencere::_zamanlamayi_denetle() {
    if (_zamanlamalar.empty()) return;
    const Saat& saat = *_hizmetler.saat;
    const std::optional<zamanlama::Aralik> aralik = zamanlama::aktif_aralik(_zamanlamalar, zaman::yerel(saat.simdi()));
    if (!aralik || _atlanan.contains(aralik->anahtar)) return;
    if (_zamanlama_denemesi && _zamanlama_denemesi->anahtar == aralik->anahtar &&
        saat.monotonik() < _zamanlama_denemesi->sonraki) {
        return;
    }

    const bool zorlu = ic::tercih_dogru(aralik->zamanlama, "zorlu");
    const QString profil_adi = metin_uyesi(aralik->zamanlama, "profil");
    const std::optional<Json> profil = profil_adi.isEmpty() ? std::nullopt : profiller::getir(profil_adi);
    QStringList programlar;
    QStringList siteler;
    if (profil) {
        girdiler::Listeler listeler = girdiler::listeleri_ayikla(profiller::liste(*profil, "programlar"),
                                                                 profiller::liste(*profil, "siteler"));
        programlar = std::move(listeler.programlar);
        siteler = std::move(listeler.siteler);
    } else {
        programlar = _ogeler(*_programlar);
        siteler = _ogeler(*_siteler);
    }
    bool izin = _izin_modu->isChecked();
    if ((!siteler.isEmpty() || izin) && !_hizmetler.yonetici_mi()) {
        siteler.clear();
        izin = false;
        if (_yonetici_bildirilen != aralik->anahtar) {
            _yonetici_bildirilen = aralik->anahtar;
            _tepsi->balon_goster(ic::urun_adi(), D("kurulum.yonetici_gerekli"));
        }
    }
    // The session ends with the occurrence. An end that is not ahead (a
    // wall-clock hour that repeats when the clocks go back) would give a
    // session that is over at once, and the next tick would start it again.
    const double sure_sn = zaman::epoch(aralik->bitis) - saat.simdi();
    if ((programlar.isEmpty() && siteler.isEmpty() && !izin) || !(sure_sn > 0.0)) {
        _atlanan.insert(aralik->anahtar);
        return;
    }

    std::optional<oturum::Oturum> yeni;
    try {
        yeni = oturum::yeni(sure_sn, programlar, siteler, zorlu, aralik->anahtar, false, izin, saat);
    } catch (const std::exception& e) {
        // The occurrence stays due and is tried again after a while; the
        // user and the log hear of it once per occurrence.
        const bool ilk = !_zamanlama_denemesi || _zamanlama_denemesi->anahtar != aralik->anahtar;
        if (ilk) _zamanlama_denemesi = ZamanlamaDenemesi{aralik->anahtar, 0.0, ILK_BEKLEME_SN};
        ZamanlamaDenemesi& deneme = *_zamanlama_denemesi;
        deneme.sonraki = saat.monotonik() + deneme.bekleme;
        deneme.bekleme = std::min(deneme.bekleme * 2.0, EN_UZUN_BEKLEME_SN);
        if (ilk) {
            const QString hata = QString::fromLocal8Bit(e.what()).trimmed();
            ic::gunlukcu().hata("Zamanlanmis oturum baslatilamadi: %s", hata);
            _tepsi->balon_goster(D("zamanlama.basladi_baslik"), D("zamanlama.baslatilamadi", {{"hata", hata}}));
        }
        return;
    }
    _zamanlama_denemesi.reset();
    _oturumu_ac(std::move(*yeni));
    _tepsi->balon_goster(D("zamanlama.basladi_baslik"),
                         D("zamanlama.basladi", {{"saat", aralik->bitis.toString(QStringLiteral("HH:mm"))}}));
}

}  // namespace vesk::arayuz::ana_pencere
