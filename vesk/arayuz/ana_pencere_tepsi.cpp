// The tray icon and its menu, the menu bar and the window openers, showing,
// quitting and closing, the start-at-logon task behind the tray's
// start-with-Windows entry, the first-run guide offer and the automatic
// update check, whose balloon the tray shows.
#include "vesk/arayuz/ana_pencere.h"

#include "vesk/arayuz/ana_pencere_ic.h"

#include "vesk/arayuz/ayarlar_penceresi.h"
#include "vesk/arayuz/hakkinda_penceresi.h"
#include "vesk/arayuz/isci.h"
#include "vesk/arayuz/pencere_ac.h"
#include "vesk/arayuz/rapor_penceresi.h"
#include "vesk/arayuz/rehber_penceresi.h"
#include "vesk/arayuz/sorucu.h"
#include "vesk/arayuz/urun_simge.h"
#include "vesk/arayuz/yardim_penceresi.h"
#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"
#include "vesk/engelleyici.h"
#include "vesk/gunluk.h"
#include "vesk/otomatik_baslat.h"
#include "vesk/platform/arayuz/tepsi.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include <stdexcept>

namespace vesk::arayuz::ana_pencere {

using ceviri::D;

namespace {

// Where the maker's frequently asked questions live below the web site.
constexpr char SSS_YOLU[] = "/sss";

// How long the first-run guide waits after the window, so the window is on
// the screen first.
constexpr int REHBER_GECIKMESI_MS = 400;

// The start-with-system entry's text: on Windows the logon task is the task
// scheduler's; elsewhere it is the desktop's autostart entry, and the entry
// must not name Windows.
#ifdef Q_OS_WIN
constexpr char BASLANGIC_ANAHTARI[] = "tepsi.windows_ile";
#else
constexpr char BASLANGIC_ANAHTARI[] = "tepsi.sistemle";
#endif

// The success flag of a change's result pair; false when the job failed.
bool degisiklik_basarili(const std::any& sonuc, const std::exception_ptr& hata) {
    const auto* s = std::any_cast<otomatik_baslat::Sonuc>(&sonuc);
    return !hata && s != nullptr && s->basarili;
}

}  // namespace

// --- Menu bar --------------------------------------------------------------------

void AnaPencere::_menu_kur() {
    QMenuBar* cubuk = menuBar();

    QMenu* dosya = cubuk->addMenu(D("menu.dosya"));
    auto* cik = new QAction(D("tepsi.cik"), this);
    connect(cik, &QAction::triggered, this, ic::koru([this] { _cik(); }));
    dosya->addAction(cik);

    QMenu* araclar = cubuk->addMenu(D("menu.araclar"));
    auto* ayarlar_eylemi = new QAction(D("ayarlar.baslik"), this);
    connect(ayarlar_eylemi, &QAction::triggered, this, ic::koru([this] { _ayarlari_ac(); }));
    araclar->addAction(ayarlar_eylemi);

    QMenu* yardim = cubuk->addMenu(D("menu.yardim"));
    auto* kilavuz = new QAction(D("menu.kilavuz"), this);
    kilavuz->setShortcut(QKeySequence(QStringLiteral("F1")));
    connect(kilavuz, &QAction::triggered, this, ic::koru([this] { _yardimi_ac(); }));
    yardim->addAction(kilavuz);

    auto* sss = new QAction(D("menu.sss"), this);
    connect(sss, &QAction::triggered, this, ic::koru([this] {
                _hizmetler.baglanti_ac(QUrl(QString::fromUtf8(ayarlar::SITE_ADRESI) + QLatin1String(SSS_YOLU)));
            }));
    yardim->addAction(sss);
    yardim->addSeparator();

    auto* gunluk_klasoru = new QAction(D("hakkinda.log_ac"), this);
    connect(gunluk_klasoru, &QAction::triggered, this,
            ic::koru([this] { _hizmetler.klasor_ac(ayarlar::VERI_DIZINI()); }));
    yardim->addAction(gunluk_klasoru);

    auto* destek = new QAction(D("menu.destek"), this);
    connect(destek, &QAction::triggered, this, ic::koru([this] {
                _hizmetler.baglanti_ac(QUrl(QStringLiteral("mailto:") + QString::fromUtf8(ayarlar::DESTEK_EPOSTA)));
            }));
    yardim->addAction(destek);
    yardim->addSeparator();

    auto* hakkinda = new QAction(D("hakkinda.baslik"), this);
    connect(hakkinda, &QAction::triggered, this, ic::koru([this] { _hakkinda_ac(); }));
    yardim->addAction(hakkinda);
}

// --- Window openers ---------------------------------------------------------------
// Each opening builds a new window and forgets it after its modal run, so
// every window shows what is stored now. A window that cannot be built
// opens nothing (the opener logs why).

void AnaPencere::_ayarlari_ac() {
    // Called from the settings window's own handler: the main window is its
    // parent and outlives it, but the guard costs nothing.
    QPointer<AnaPencere> bu(this);
    std::function<void()> istatistik_silindi = [bu] {
        if (bu) gunluk::korumali([&] { bu->_istatistigi_tazele(); });
    };
    if (auto pencere = pencere_ac::ac<ayarlar_penceresi::AyarlarPenceresi>(*_isci, std::move(istatistik_silindi),
                                                                           _hizmetler.sorucu, this)) {
        _hizmetler.sorucu->calistir(*pencere);
    }
}

void AnaPencere::_hakkinda_ac() {
    if (auto pencere = pencere_ac::ac<hakkinda_penceresi::HakkindaPenceresi>(this)) {
        _hizmetler.sorucu->calistir(*pencere);
    }
}

void AnaPencere::_yardimi_ac(const std::optional<QString>& konu) {
    if (auto pencere = pencere_ac::ac<yardim_penceresi::YardimPenceresi>(this, konu.value_or(QString()))) {
        _hizmetler.sorucu->calistir(*pencere);
    }
}

void AnaPencere::_rapor_ac() {
    if (auto pencere = pencere_ac::ac<rapor_penceresi::RaporPenceresi>(*_hizmetler.saat, this)) {
        _hizmetler.sorucu->calistir(*pencere);
    }
}

// --- Tray ------------------------------------------------------------------------

void AnaPencere::_tepsi_kur() {
    _tepsi = _hizmetler.tepsi_yap(this);
    _tepsi->simge_ayarla(urun_simge::uygulama_ikonu());

    auto* menu = new QMenu(this);
    auto* goster = new QAction(D("tepsi.goster"), this);
    connect(goster, &QAction::triggered, this, ic::koru([this] { pencereyi_goster(); }));

    _baslangic_eylemi = new QAction(D(QString::fromLatin1(BASLANGIC_ANAHTARI)), this);
    _baslangic_eylemi->setCheckable(true);
    _baslangic_eylemi->setEnabled(false);
    // Only the user's click changes the task; a check mark set from a
    // state query does not come back here.
    connect(_baslangic_eylemi, &QAction::triggered, this,
            [this](bool acilsin) { gunluk::korumali([&] { _baslangic_degistir(acilsin); }); });

    auto* ayarlar_eylemi = new QAction(D("ayarlar.baslik") + QStringLiteral("\u2026"), this);
    connect(ayarlar_eylemi, &QAction::triggered, this, ic::koru([this] { _ayarlari_ac(); }));
    auto* rehber = new QAction(D("rehber.pencere"), this);
    connect(rehber, &QAction::triggered, this, ic::koru([this] { _rehberi_ac(); }));
    auto* hakkinda = new QAction(D("hakkinda.baslik"), this);
    connect(hakkinda, &QAction::triggered, this, ic::koru([this] { _hakkinda_ac(); }));

    _cik_eylemi = new QAction(D("tepsi.cik"), this);
    connect(_cik_eylemi, &QAction::triggered, this, ic::koru([this] { _cik(); }));

    menu->addAction(goster);
    menu->addAction(_baslangic_eylemi);
    menu->addAction(ayarlar_eylemi);
    menu->addAction(rehber);
    menu->addAction(hakkinda);
    menu->addSeparator();
    menu->addAction(_cik_eylemi);

    _baslangic_durumu_sor();

    _tepsi->menu_ayarla(menu);
    connect(_tepsi, &platform::Tepsi::balon_tiklandi, this, ic::koru([this] { _bildirime_tiklandi(); }));
    // A click is taken for the balloon shown last: once another balloon has
    // replaced the new-version one, no click opens the download any more.
    connect(_tepsi, &platform::Tepsi::balon_gosterildi, this, [this] { _yeni_surum.reset(); });
    connect(_tepsi, &platform::Tepsi::etkinlestirildi, this, [this](platform::Tepsi::Neden neden) {
                if (neden == platform::Tepsi::Neden::Tiklama) gunluk::korumali([this] { pencereyi_goster(); });
            });
    _tepsi->goster();
}

void AnaPencere::pencereyi_goster() {
    showNormal();
    raise();
    activateWindow();
}

// --- Quitting and closing --------------------------------------------------------

void AnaPencere::_cik() {
    // Already on the way out (a signal came first): nothing to ask.
    if (_cikiliyor) return;
    // The question runs a nested event loop, in which the tick may end the
    // session or a schedule may start another. The answer counts only for
    // the session it was given for: after it the decision is taken again.
    std::optional<std::uint64_t> onaylanan;
    while (_oturum) {
        if (_oturum->zorlu) return;
        if (onaylanan == _oturum_no) break;
        const std::uint64_t sorulan = _oturum_no;
        if (!_hizmetler.sorucu->soru(this, ic::urun_adi(), D("tepsi.cik_soru"))) return;
        onaylanan = sorulan;
    }
    _cikisi_tamamla();
}

void AnaPencere::sinyalle_cik() { _cikisi_tamamla(); }

void AnaPencere::_cikisi_tamamla() {
    // A signal handled inside the quit question's loop has quit already, and
    // so has the first of two signals.
    if (_cikiliyor) return;
    _cikiliyor = true;
    // A tick after this point could start the program blocker again at the
    // end of a break.
    _zamanlayici->stop();
    if (!_oturum) {
        // Settings that cannot be written must not keep the program from
        // quitting; the failure is logged.
        gunluk::korumali([this] { _listeleri_kaydet(); });
    }
    // Nothing may keep the program from ending once this began: a step
    // that fails is logged and the rest still run.
    gunluk::korumali([this] { _engelleyici->durdur(); });
    gunluk::korumali([this] { _site_engelleyici->durdur(); });
    _isci->bekle(3000);
    _tepsi->gizle();
    _hizmetler.olay_dongusunden_cik(0);
}

void AnaPencere::closeEvent(QCloseEvent* olay) {
    gunluk::korumali([&] {
        if (!_oturum) {
            olay->accept();
            _cik();
            return;
        }
        olay->ignore();
        if (_tepsi->kullanilabilir_mi()) {
            hide();
            if (!_tepsi_uyarisi_verildi) {
                _tepsi->balon_goster(ic::urun_adi(), D("tepsi.arka_planda", {{"ad", ic::urun_adi()}}));
                _tepsi_uyarisi_verildi = true;
            }
        } else {
            // Without a tray there would be no way back to a hidden window:
            // it goes to the taskbar instead.
            showMinimized();
        }
    });
}

// --- First-run guide and update check --------------------------------------------

void AnaPencere::rehberi_goster_gerekirse() {
    const Json tercih = ayarlar::ayarlari_oku();
    const auto goruldu = tercih.find("rehber_goruldu");
    if (goruldu != tercih.end() && ayarlar::dogru_mu(*goruldu)) return;
    QTimer::singleShot(REHBER_GECIKMESI_MS, this, ic::koru([this] { _rehberi_ac(); }));
}

void AnaPencere::_rehberi_ac() {
    if (_oturum) return;
    pencereyi_goster();
    const auto rehber = pencere_ac::ac<rehber_penceresi::RehberPenceresi>(this);
    if (!rehber) return;
    // The guide is modal: meanwhile the tick runs on, and a scheduled
    // session may start; the chosen lists are added all the same.
    const bool kabul = _hizmetler.sorucu->calistir(*rehber) == QDialog::Accepted;
    ayarlar::ayar_yaz("rehber_goruldu", true);
    if (!kabul) return;
    for (const QString& anahtar : rehber->secilenler()) _hazir_ekle(anahtar);
    _listeleri_kaydet();
}

void AnaPencere::guncellemeyi_denetle() {
    // The same address and check as the settings window's button.
    const QString adres = ayarlar_penceresi::_guncelleme_adresi();
    if (adres.isEmpty()) return;
    if (!ayarlar::tercih("guncelleme_acik")) return;
    if (!guncelleme::zamani_geldi_mi(0.0, *_hizmetler.saat)) return;
    _isci->calistir(
        [adres, denetle = ayarlar_penceresi::_denetleyici()] { return std::any(denetle(adres)); },
        [this](std::any yeni, std::exception_ptr hata) {
            gunluk::korumali([&] { _guncelleme_sonucu(std::move(yeni), hata); });
        },
        true, this);
}

void AnaPencere::_guncelleme_sonucu(std::any yeni, std::exception_ptr hata) {
    if (hata) {
        ic::gunlukcu().uyari("Guncelleme kontrolu basarisiz: %s", isci::hata_metni(hata));
        return;
    }
    const auto* surum = std::any_cast<std::optional<guncelleme::YeniSurum>>(&yeni);
    if (surum == nullptr || !*surum) return;
    _tepsi->balon_goster(D("guncelleme.baslik"), D("guncelleme.var", {{"surum", (*surum)->surum}}));
    // Set after the balloon: showing it forgets any earlier offer.
    _yeni_surum = **surum;
}

void AnaPencere::_bildirime_tiklandi() {
    if (_yeni_surum) {
        const QUrl indirme(_yeni_surum->indirme);
        _yeni_surum.reset();
        _hizmetler.baglanti_ac(indirme);
        return;
    }
    pencereyi_goster();
}

// --- Start-at-logon task ---------------------------------------------------------

void AnaPencere::_gecici_gorevi_kur() {
    const bool yonetici = _hizmetler.yonetici_mi();
    // Run as the administrator, no entry would bring the program back at
    // the user's sign-in: there is nothing to make, and nothing to say at
    // every opening of a hard session (the watcher's restarts included).
    if (!otomatik_baslat::kullanilabilir_mi(yonetici)) return;
    platform::SurecHizmeti* surecler = _hizmetler.surecler;
    _isci->calistir(
        [surecler, yonetici] {
            otomatik_baslat::AracCiktisi sorgu;
            switch (otomatik_baslat::acik_mi(sorgu, *surecler, yonetici)) {
                case otomatik_baslat::Durum::Acik:
                    return std::any(false);
                case otomatik_baslat::Durum::Bilinmiyor:
                    // A task that may exist is neither replaced nor claimed:
                    // it may be the user's own, which the end of the session
                    // would then delete.
                    throw std::runtime_error(
                        D("baslangic.olusturulamadi", {{"ayrinti", sorgu.metin.trimmed()}}).toStdString());
                case otomatik_baslat::Durum::Kapali:
                    break;
            }
            const otomatik_baslat::Sonuc sonuc = otomatik_baslat::ac(*surecler, yonetici);
            if (!sonuc.basarili) throw std::runtime_error(sonuc.mesaj.toStdString());
            return std::any(true);
        },
        [this](std::any kuruldu, std::exception_ptr hata) {
            gunluk::korumali([&] {
                if (hata) {
                    _tepsi->balon_goster(ic::urun_adi(), isci::hata_metni(hata));
                } else if (std::any_cast<bool>(kuruldu)) {
                    ayarlar::ayar_yaz("gecici_gorev", true);
                }
            });
            gunluk::korumali([&] { _baslangic_durumu_sor(); });
        },
        true, this);
}

void AnaPencere::_gecici_gorevi_kaldir() {
    if (!ic::tercih_dogru(ayarlar::ayarlari_oku(), "gecici_gorev")) return;
    platform::SurecHizmeti* surecler = _hizmetler.surecler;
    const bool yonetici = _hizmetler.yonetici_mi();
    _isci->calistir([surecler, yonetici] { return std::any(otomatik_baslat::kapat(*surecler, yonetici)); },
                    [this](std::any sonuc, std::exception_ptr hata) {
                        gunluk::korumali([&] {
                            if (!hata && std::any_cast<otomatik_baslat::Sonuc>(sonuc).basarili) {
                                ayarlar::ayar_yaz("gecici_gorev", false);
                            }
                        });
                        gunluk::korumali([&] { _baslangic_durumu_sor(); });
                    },
                    true, this);
}

void AnaPencere::_baslangic_durumu_sor(bool degisiklik_sonu) {
    platform::SurecHizmeti* surecler = _hizmetler.surecler;
    const bool yonetici = _hizmetler.yonetici_mi();
    _isci->calistir([surecler, yonetici] { return std::any(otomatik_baslat::acik_mi(*surecler, yonetici)); },
                    [this, degisiklik_sonu](std::any acik, std::exception_ptr hata) {
                        if (degisiklik_sonu && _baslangic_degisiyor > 0) --_baslangic_degisiyor;
                        gunluk::korumali([&] { _baslangic_durumu(std::move(acik), hata); });
                    },
                    true, this);
}

void AnaPencere::_baslangic_durumu(std::any acik, std::exception_ptr hata) {
    _baslangic_yanitlandi = true;
    _baslangic_eylemini_ayarla();
    if (hata) return;
    const auto* durum = std::any_cast<otomatik_baslat::Durum>(&acik);
    // A query that could not tell leaves the check mark as it was.
    if (durum == nullptr || *durum == otomatik_baslat::Durum::Bilinmiyor) return;
    _baslangic_eylemi->setChecked(*durum == otomatik_baslat::Durum::Acik);
}

void AnaPencere::_baslangic_eylemini_ayarla() {
    _baslangic_eylemi->setEnabled(_baslangic_yanitlandi && _baslangic_degisiyor == 0 && !(_oturum && _oturum->zorlu));
}

void AnaPencere::_baslangic_degistir(bool acilsin) {
    ++_baslangic_degisiyor;
    _baslangic_eylemini_ayarla();
    platform::SurecHizmeti* surecler = _hizmetler.surecler;
    const bool yonetici = _hizmetler.yonetici_mi();
    _isci->calistir(
        [surecler, acilsin, yonetici] {
            return std::any(acilsin ? otomatik_baslat::ac(*surecler, yonetici)
                                    : otomatik_baslat::kapat(*surecler, yonetici));
        },
        [this, acilsin](std::any sonuc, std::exception_ptr hata) {
            // The click has already moved the check mark. When the change
            // failed and the query cannot tell (no task tool at all), it
            // would be left claiming what did not happen.
            if (!degisiklik_basarili(sonuc, hata)) _baslangic_eylemi->setChecked(!acilsin);
            gunluk::korumali([&] { _baslangic_sonucu(std::move(sonuc), hata); });
        },
        false, this);
}

void AnaPencere::_baslangic_sonucu(std::any sonuc, std::exception_ptr hata) {
    // The follow-up query is queued first, so that the entry comes back
    // whatever happens below.
    _baslangic_durumu_sor(true);
    if (!degisiklik_basarili(sonuc, hata)) {
        const auto* s = std::any_cast<otomatik_baslat::Sonuc>(&sonuc);
        _hizmetler.sorucu->uyari(this, ic::urun_adi(), hata || s == nullptr ? isci::hata_metni(hata) : s->mesaj);
        return;
    }
    // The task is now the user's choice, or gone: a task the program once
    // made for a hard session is no longer its to delete.
    if (ic::tercih_dogru(ayarlar::ayarlari_oku(), "gecici_gorev")) ayarlar::ayar_yaz("gecici_gorev", false);
}

}  // namespace vesk::arayuz::ana_pencere
