// Session control: a record becomes the window's running session, the
// program blocker follows the breaks, the tick keeps the session page up to
// date, and the end takes everything down again.
#include "vesk/arayuz/ana_pencere.h"

#include "vesk/arayuz/ana_pencere_ic.h"

#include "vesk/arayuz/acil_cikis.h"
#include "vesk/arayuz/bilesenler.h"
#include "vesk/arayuz/ozet_penceresi.h"
#include "vesk/arayuz/pencere_ac.h"
#include "vesk/arayuz/sarvimonte_tema.h"
#include "vesk/arayuz/sorucu.h"
#include "vesk/arayuz/urun_simge.h"
#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"
#include "vesk/engelleyici.h"
#include "vesk/gozcu.h"
#include "vesk/gunluk.h"
#include "vesk/istatistik.h"
#include "vesk/platform/arayuz/tepsi.h"
#include "vesk/yol.h"
#include "vesk/zamanlama.h"

#include <QAction>
#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>

namespace vesk::arayuz::ana_pencere {

using ceviri::D;

namespace {


int int_sinirla(std::int64_t deger) {
    return static_cast<int>(std::clamp<std::int64_t>(deger, 0, std::numeric_limits<int>::max()));
}

void adlari_ekle(oturum::Adlar& adlar, const engelleyici::Sayimlar& sayimlar) {
    for (const auto& [ad, sayi] : sayimlar) {
        auto yer = std::find_if(adlar.begin(), adlar.end(), [&](const auto& g) { return g.first == ad; });
        if (yer == adlar.end()) {
            adlar.emplace_back(ad, sayi);
        } else {
            yer->second += sayi;
        }
    }
}

// Whether two paths name the same executable file.
bool ayni_program(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    if (a == b) return true;
    const QString ka = QFileInfo(a).canonicalFilePath();
    return !ka.isEmpty() && ka == QFileInfo(b).canonicalFilePath();
}

}  // namespace

QString sure_metni(double sn) {
    if (!std::isfinite(sn)) sn = 0.0;
    // Far beyond any session: keep the arithmetic below inside 64 bits.
    sn = std::clamp(sn, -1e15, 1e15);
    const auto s = static_cast<std::int64_t>(std::nearbyint(sn));
    std::int64_t saat = s / 3600;
    if (s % 3600 < 0) --saat;
    const std::int64_t kalan = s - 3600 * saat;
    const std::int64_t dk = kalan / 60;
    const std::int64_t saniye = kalan - 60 * dk;
    const QString dk_sn = QStringLiteral("%1:%2").arg(dk, 2, 10, QLatin1Char('0')).arg(saniye, 2, 10, QLatin1Char('0'));
    if (saat == 0) return dk_sn;
    return QString::number(saat) + u':' + dk_sn;
}

int AnaPencere::_toplam_deneme() { return _engelleyici->deneme() + _site_engelleyici->deneme(); }

void AnaPencere::_oturumu_ac(oturum::Oturum o) {
    const Saat& saat = *_hizmetler.saat;
    _oturum = std::move(o);
    ++_oturum_no;
    const oturum::Oturum& ot = *_oturum;

    // The saved total already holds both blockers' attempts of earlier runs:
    // it goes on the program blocker, the site blocker starts from 0.
    _kayitli_deneme = ot.engellenen;
    _engelleyici->deneme_ayarla(int_sinirla(ot.engellenen));
    _site_engelleyici->deneme_ayarla(0);
    _onceki_adlar = ot.adlar;
    _engelleyici->sayimlari_ayarla({});
    _site_engelleyici->sayimlari_ayarla({});
    // Names blocked in an earlier session are not this session's: only a
    // count that rises from here on names the last blocked item.
    _son_denemeler = {_site_engelleyici->deneme(), _engelleyici->deneme()};
    _gozcu_hatasi.clear();
    _kayit_hatasi.clear();
    _site_engelleyici->mola_ayarla(ot.molada_mi(saat));
    _site_engelleyici->baslat(ot.siteler, 0, ot.izin_modu);
    _engelleme_acik = false;
    _engellemeyi_uygula();

    const QDateTime bitis = zaman::yerel(std::trunc(ot.bitis));
    const QString bitis_saati = bitis.isValid() ? QLocale().toString(bitis.time(), QLocale::ShortFormat) : QString();
    _bitis_metni = D("oturum.bitis", {{"saat", bitis_saati}});
    _kapsam->setText(D(ot.izin_modu ? "oturum.kapsam_izin" : "oturum.kapsam",
                       {{"program", ot.programlar.size()}, {"site", ot.siteler.size()}}));
    _son_kutusu->ayarla(QStringLiteral("\u2013"));
    _uyari->hide();
    _zorlu_etiketi->setVisible(ot.zorlu);
    _bitir->setText(D(ot.zorlu ? "oturum.acil_cikis" : "oturum.bitir"));
    _cik_eylemi->setEnabled(!ot.zorlu);
    _baslangic_eylemini_ayarla();
    if (ot.zorlu) {
        _gozcuyu_sahiplen();
        _gecici_gorevi_kur();
    }
    _sayfalar->setCurrentIndex(1);
    _tepsi->simge_ayarla(
        urun_simge::uygulama_ikonu(QColor::fromString(sarvimonte_tema::etkin_belirtecler().olumlu)));
    _tazele();
}

void AnaPencere::_engellemeyi_uygula() {
    const oturum::Oturum& o = *_oturum;
    const bool acik = !o.molada_mi(*_hizmetler.saat);
    if (acik == _engelleme_acik) return;
    const bool gecis = acik ? _site_engelleyici->mola() : _engelleme_acik;
    _engelleme_acik = acik;
    _site_engelleyici->mola_ayarla(!acik);
    if (acik) {
        _engelleyici->baslat(o.programlar, _engelleyici->deneme());
    } else {
        _engelleyici->durdur();
    }
    if (gecis && acik) {
        _tepsi->balon_goster(D("bildirim.baslik"), D("oturum.mola_bitti"));
    } else if (gecis && o.pomodoro) {
        _tepsi->balon_goster(D("oturum.pomodoro_mola"), D("oturum.pomodoro_mola_bildirim"));
    }
}

void AnaPencere::_tazele() {
    const Saat& saat = *_hizmetler.saat;
    if (!_oturum) {
        _tepsi->ipucu_ayarla(D("tepsi.ipucu_bos", {{"ad", ic::urun_adi()}}));
        _zamanlamayi_denetle();
        return;
    }
    if (_oturum->bitti_mi(saat)) {
        _oturumu_kapat(true);
        return;
    }
    _engellemeyi_uygula();
    oturum::Oturum& o = *_oturum;

    _mola->setVisible(!o.pomodoro);
    if (o.molada_mi(saat)) {
        _mola->setText(D("oturum.molada", {{"kalan", sure_metni(o.mola_bitis - saat.simdi())}}));
        _mola->setEnabled(false);
    } else {
        const int hak = o.mola_hakki(saat);
        _mola->setText(D("oturum.mola", {{"hak", hak}}));
        _mola->setEnabled(hak > 0);
    }

    if (o.zorlu && (!_gozcu || !_gozcu->calisiyor_mu())) _gozcuyu_baslat();

    const QString kalan = sure_metni(o.kalan_sn(saat));
    const bool molada = o.molada_mi(saat);
    if (o.pomodoro) {
        const oturum::PomodoroDurumu p = o.pomodoro_durumu(saat);
        const QString alt =
            D("oturum.pomodoro_alt", {{"no", p.no}, {"toplam", p.toplam}, {"bitis", _bitis_metni}});
        _halka->ayarla(p.evre_kalan / p.evre_uzunluk, sure_metni(p.evre_kalan), alt, molada);
        _ust->setText(D(molada ? "oturum.pomodoro_mola" : "oturum.pomodoro_vesk"));
    } else {
        const double oran = o.kalan_sn(saat) / std::max(1.0, o.bitis - o.baslangic);
        _halka->ayarla(oran, kalan, _bitis_metni, molada);
        _ust->setText(D(molada ? "oturum.molada_ust" : "oturum.ust"));
    }
    _tepsi->ipucu_ayarla(D("tepsi.ipucu_oturum", {{"ad", ic::urun_adi()}, {"kalan", kalan}}));

    o.engellenen = _toplam_deneme();
    _deneme_kutusu->ayarla(QString::number(o.engellenen));
    if (o.engellenen != _kayitli_deneme) {
        // A save that fails (a full disk, say) is tried again on the next
        // tick, since the saved total is not advanced, and shows among the
        // warnings until one succeeds. What the user sees of the new attempts
        // does not wait for the file: the last-blocked box and the balloon
        // follow the count all the same.
        o.adlar = _birlesik_adlar();
        try {
            o.kaydet();
            _kayitli_deneme = o.engellenen;
            _kayit_hatasi.clear();
        } catch (const std::exception& e) {
            QString metin = QString::fromLocal8Bit(e.what()).trimmed();
            if (metin.isEmpty()) metin = QStringLiteral("unknown error");
            // Logged when saving starts failing, not on every tick.
            if (_kayit_hatasi.isEmpty()) ic::gunlukcu().istisna(QStringLiteral("Oturum dosyasi kaydedilemedi"));
            _kayit_hatasi = metin;
        }
        gunluk::korumali([&] {
            const std::optional<QString> son = _son_engellenen_adi();
            if (son && !son->isEmpty()) _son_kutusu->ayarla(*son);
            _bildir(son);
        });
    }
    _uyarilari_goster();
}

void AnaPencere::_gozcuyu_baslat() {
    try {
        _gozcu = gozcu::gozcuyu_ac(_hizmetler.surecler->kendi_pid(), *_hizmetler.surecler);
        _gozcu_hatasi.clear();
    } catch (const std::exception& e) {
        // Tried again on every tick: logged only when it starts failing.
        QString metin = QString::fromLocal8Bit(e.what()).trimmed();
        if (metin.isEmpty()) metin = QStringLiteral("unknown error");
        if (_gozcu_hatasi.isEmpty()) ic::gunlukcu().hata("Gozcu baslatilamadi: %s", metin);
        _gozcu_hatasi = metin;
    }
}

void AnaPencere::_uyarilari_goster() {
    const engelleyici::Anlik program = _engelleyici->anlik();
    const QString site_hatasi = _site_engelleyici->hata();
    QStringList uyarilar;
    if (!program.erisilemeyen.isEmpty()) {
        QStringList adlar(program.erisilemeyen.begin(), program.erisilemeyen.end());
        std::sort(adlar.begin(), adlar.end(),
                  [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
        uyarilar << D("oturum.erisilemeyen", {{"liste", adlar.join(QStringLiteral(", "))}});
    }
    if (!program.hata.isEmpty()) uyarilar << D("oturum.program_hata", {{"hata", program.hata}});
    if (!site_hatasi.isEmpty()) uyarilar << D("oturum.site_hata", {{"hata", site_hatasi}});
    if (!_gozcu_hatasi.isEmpty()) uyarilar << D("oturum.gozcu_hata", {{"hata", _gozcu_hatasi}});
    if (!_kayit_hatasi.isEmpty()) uyarilar << D("oturum.kayit_hata", {{"hata", _kayit_hatasi}});
    _uyari->setText(uyarilar.join(u'\n'));
    _uyari->setVisible(!uyarilar.isEmpty());
}

oturum::Adlar AnaPencere::_birlesik_adlar() {
    oturum::Adlar adlar = _onceki_adlar;
    adlari_ekle(adlar, _engelleyici->sayimlar());
    adlari_ekle(adlar, _site_engelleyici->sayimlar());
    return adlar;
}

std::optional<QString> AnaPencere::_son_engellenen_adi() {
    const site_engelleyici::Anlik site = _site_engelleyici->anlik();
    const engelleyici::Anlik program = _engelleyici->anlik();
    const auto [site_once, program_once] = _son_denemeler;
    _son_denemeler = {site.deneme, program.deneme};
    // A blocker keeps its last name across runs and sessions; it names what
    // was blocked just now only when its own count rose. When both rose,
    // the site wins.
    if (site.deneme > site_once && site.son_engellenen && !site.son_engellenen->isEmpty()) {
        return site.son_engellenen;
    }
    if (program.deneme > program_once && program.son_engellenen && !program.son_engellenen->isEmpty()) {
        return program.son_engellenen;
    }
    return std::nullopt;
}

void AnaPencere::_bildir(const std::optional<QString>& ad) {
    if (!ayarlar::tercih("bildirim_acik")) return;
    if (!_oturum || _oturum->izin_modu) return;
    const Saat& saat = *_hizmetler.saat;
    const double simdi = saat.monotonik();
    if (!ad || ad->isEmpty()) return;
    if (_son_bildirim && simdi - *_son_bildirim < ayarlar::BILDIRIM_ARALIGI_SN) return;
    _son_bildirim = simdi;
    _tepsi->balon_goster(D("bildirim.baslik"),
                         D("bildirim.engellendi", {{"ad", *ad}, {"kalan", sure_metni(_oturum->kalan_sn(saat))}}));
}

void AnaPencere::_mola_tiklandi() {
    if (_oturum && _oturum->molaya_cik(*_hizmetler.saat)) _tazele();
}

void AnaPencere::_gozcuyu_sahiplen() {
    if (!_gozcu_pid) return;
    const platform::Pid pid = *_gozcu_pid;
    _gozcu_pid.reset();
    _gozcu.reset();
    // The id came on a command line: take it only for a process that runs
    // this very program, so that a process that merely got the id is
    // never taken for the watcher.
    try {
        const QString kendisi = yol::yurutulebilir();
        for (const platform::SurecBilgisi& surec : _hizmetler.surecler->listele()) {
            if (surec.pid != pid) continue;
            if (ayni_program(surec.yol, kendisi)) _gozcu = _hizmetler.surecler->ac_listeden(surec);
            break;
        }
    } catch (const platform::SurecHatasi&) {
        _gozcu.reset();
    }
    if (!_gozcu) ic::gunlukcu().uyari("Gozcu benimsenmedi: %s", pid);
}

void AnaPencere::_bitir_tiklandi() {
    if (!_oturum) return;
    // The question and the emergency exit run a nested event loop, in which
    // the tick may end this session or a schedule may start another: the
    // answer ends only the session it was given for.
    const std::uint64_t sorulan = _oturum_no;
    if (_oturum->zorlu) {
        // A hard session ends early only through the typed text, never
        // through a plain Yes.
        const auto cikis = pencere_ac::ac<acil_cikis::AcilCikis>(this);
        if (!cikis || _hizmetler.sorucu->calistir(*cikis) != QDialog::Accepted) return;
    } else {
        const QString kalan = sure_metni(_oturum->kalan_sn(*_hizmetler.saat));
        if (!_hizmetler.sorucu->soru(this, D("oturum.bitir"), D("oturum.bitir_soru", {{"kalan", kalan}}))) return;
    }
    if (_oturum && _oturum_no == sorulan) _oturumu_kapat(false);
}

void AnaPencere::_oturumu_kapat(bool tamamlandi) {
    const Saat& saat = *_hizmetler.saat;
    const std::optional<oturum::Oturum> kayit = _oturum;
    // Every step stands on its own: one that fails is logged and the rest
    // still run, so the window always leaves the session and the history
    // row is never lost to, say, a session file that cannot be deleted.
    gunluk::korumali([this] { _engelleyici->durdur(); });
    gunluk::korumali([this] { _site_engelleyici->durdur(); });
    // Read once both blockers have stopped, so the last half second counts
    // and the total is the sum of the per-name counts.
    const std::int64_t toplam = _toplam_deneme();
    const oturum::Adlar adlar = _birlesik_adlar();
    gunluk::korumali([] { oturum::sil(); });
    _oturum.reset();
    _engelleme_acik = false;
    _site_engelleyici->mola_ayarla(false);
    _gozcu.reset();
    _gozcu_hatasi.clear();
    _kayit_hatasi.clear();
    _cik_eylemi->setEnabled(true);
    _baslangic_eylemini_ayarla();
    gunluk::korumali([this] { _gecici_gorevi_kaldir(); });
    _sayfalar->setCurrentIndex(0);
    _tepsi->simge_ayarla(urun_simge::uygulama_ikonu());
    if (!kayit) return;

    if (!kayit->kaynak.isEmpty() && !tamamlandi) {
        // Kept in memory even when the stored list cannot be written, so
        // this run of the program never starts the occurrence again.
        _atlanan.insert(kayit->kaynak);
        gunluk::korumali([&] { zamanlama::atla(kayit->kaynak); });
    }
    // Whole seconds: the row, the summary's threshold and its focused time
    // all use the same figure.
    const double sure = kayit->odak_sn(saat);
    Json adlar_json = Json::object();
    for (const auto& [ad, sayi] : adlar) adlar_json[ad.toStdString()] = sayi;
    gunluk::korumali(
        [&] { istatistik::kaydet(kayit->baslangic, kayit->baslangic + sure, tamamlandi, toplam, adlar_json); });
    gunluk::korumali([this] { _istatistigi_tazele(); });
    if (tamamlandi) {
        const auto dk = static_cast<std::int64_t>(std::nearbyint((kayit->bitis - kayit->baslangic) / 60.0));
        _tepsi->balon_goster(D("oturum.tamamlandi_baslik"), D("oturum.tamamlandi", {{"dk", dk}, {"sayi", toplam}}));
        pencereyi_goster();
    }
    if (sure >= OZET_ESIK_SN && ayarlar::tercih("ozet_acik")) {
        // The streak counts this session already. Without it the summary
        // would show a wrong figure, so it is left out then.
        std::optional<std::int64_t> seri_gun;
        gunluk::korumali([&] { seri_gun = istatistik::ozet(saat).seri_gun; });
        if (!seri_gun) return;
        // It deletes itself when closed.
        if (auto ozet =
                pencere_ac::ac<ozet_penceresi::OzetPenceresi>(sure, tamamlandi, toplam, adlar, *seri_gun, this)) {
            ozet.release()->show();
        }
    }
}

}  // namespace vesk::arayuz::ana_pencere
