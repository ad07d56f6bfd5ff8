// Construction of the main window, and the program's own services bundle.
#include "vesk/arayuz/ana_pencere.h"

#include "vesk/arayuz/ana_pencere_ic.h"

#include "vesk/arayuz/isci.h"
#include "vesk/arayuz/sorucu.h"
#include "vesk/ayarlar.h"
#include "vesk/engelleyici.h"
#include "vesk/gunluk.h"
#include "vesk/platform/akis_kaynagi.h"
#include "vesk/platform/arayuz/acici.h"
#include "vesk/platform/arayuz/tepsi.h"
#include "vesk/platform/paket_kanali.h"
#include "vesk/platform/yonetici.h"
#include "vesk/zamanlama.h"

#include <QCoreApplication>
#include <QStackedWidget>
#include <QTimer>

#include <stdexcept>

namespace vesk::arayuz::ana_pencere {

namespace {

// Throws std::invalid_argument for the first member of the bundle that is unset. Raw pointers
// count as set when not null, and std::function members when they hold a callable.
void denetle(const Hizmetler& h) {
    const struct {
        bool var;
        const char* ad;
    } uyeler[] = {
        {h.saat != nullptr, "saat"},
        {h.surecler != nullptr, "surecler"},
        {static_cast<bool>(h.kanal_acici), "kanal_acici"},
        {static_cast<bool>(h.akis_acici), "akis_acici"},
        {static_cast<bool>(h.isci_yap), "isci_yap"},
        {h.sorucu != nullptr, "sorucu"},
        {static_cast<bool>(h.tepsi_yap), "tepsi_yap"},
        {static_cast<bool>(h.baglanti_ac), "baglanti_ac"},
        {static_cast<bool>(h.klasor_ac), "klasor_ac"},
        {static_cast<bool>(h.yonetici_mi), "yonetici_mi"},
        {static_cast<bool>(h.olay_dongusunden_cik), "olay_dongusunden_cik"},
    };
    // Members are checked in table order. With both sorucu and tepsi_yap unset, the message is
    // "AnaPencere: missing service sorucu".
    for (const auto& u : uyeler) {
        if (!u.var) throw std::invalid_argument(std::string("AnaPencere: missing service ") + u.ad);
    }
}

}  // namespace

// Sets every member that denetle checks, so a window built with this bundle passes the check. Each
// lambda calls its platform function only when the window invokes it.
Hizmetler gercek_hizmetler() {
    Hizmetler h;
    h.saat = &sistem_saati();
    h.surecler = &platform::surec_hizmeti();
    h.kanal_acici = [](const QString& filtre) { return platform::paket_kanali_ac(filtre); };
    h.akis_acici = [] { return platform::akis_kaynagi_ac(); };
    h.isci_yap = [](QObject* ebeveyn) { return new isci::Isci(ebeveyn); };
    h.sorucu = &mesaj_kutusu_sorucu();
    h.tepsi_yap = [](QObject* ebeveyn) { return platform::sistem_tepsisi(ebeveyn); };
    h.baglanti_ac = [](const QUrl& adres) { return platform::baglanti_ac(adres); };
    h.klasor_ac = [](const QString& yol) { return platform::klasor_ac(yol); };
    h.yonetici_mi = [] { return platform::yonetici_mi(); };
    // QCoreApplication::exit only asks the running event loop to return kod. The loop returns once
    // control reaches it again.
    h.olay_dongusunden_cik = [](int kod) { QCoreApplication::exit(kod); };
    return h;
}

AnaPencere::AnaPencere(Hizmetler hizmetler, std::optional<oturum::Oturum> suren, std::function<void()> dil_degisti,
                       std::optional<platform::Pid> gozcu_pid)
    : QMainWindow(nullptr), _hizmetler(std::move(hizmetler)) {
    // The check runs before anything below uses the bundle: the next lines dereference surecler
    // and saat and call isci_yap, so a missing member would otherwise crash instead of throwing
    // invalid_argument.
    denetle(_hizmetler);
    _gozcu_pid = gozcu_pid;
    _dil_degisti = std::move(dil_degisti);

    setWindowTitle(QString::fromUtf8(ayarlar::UYGULAMA_ADI));
    resize(540, 780);
    setMinimumSize(500, 700);

    _isci = _hizmetler.isci_yap(this);
    _engelleyici = std::make_unique<engelleyici::Engelleyici>(*_hizmetler.surecler, *_hizmetler.saat);
    _site_engelleyici = std::make_unique<site_engelleyici::SiteEngelleyici>(
        _hizmetler.kanal_acici, _hizmetler.akis_acici, *_hizmetler.surecler, *_hizmetler.saat);

    // Read once: from here on the window works on these copies.
    _zamanlamalar = zamanlama::hepsi();
    const QStringList atlananlar = zamanlama::atlananlar();
    _atlanan = QSet<QString>(atlananlar.begin(), atlananlar.end());

    // Set-up page at index 0, session page at index 1. _erisim_adlari runs only after both pages
    // exist because it names widgets of both, and it skips any that are still null.
    _sayfalar = new QStackedWidget;
    _sayfalar->addWidget(_kurulum_sayfasi());
    _sayfalar->addWidget(_oturum_sayfasi());
    _erisim_adlari();
    setCentralWidget(_sayfalar);

    _menu_kur();
    _tepsi_kur();

    _zamanlayici = new QTimer(this);
    // koru wraps the tick, so an exception from _tazele goes to the program-wide handler instead
    // of escaping into the toolkit's signal dispatch.
    connect(_zamanlayici, &QTimer::timeout, this, ic::koru([this] { _tazele(); }));
    _zamanlayici->start(ayarlar::GUNCELLEME_MS);

    // _oturumu_ac runs while _gozcu_pid still holds the id from the command line. It is the only
    // step that can adopt that watcher, so the reset below must come after it.
    if (suren) {
        _oturumu_ac(std::move(*suren));
    } else {
        _gecici_gorevi_kaldir();
    }
    // The id from the command line names the watcher of the session that
    // was running when the program was restarted, and nothing else. Kept
    // for later, it could name an unrelated process by the time another
    // hard session opens.
    _gozcu_pid.reset();
}

// Defined here, where Engelleyici's full type is included, because the header only
// forward-declares it for its unique_ptr.
AnaPencere::~AnaPencere() = default;

}  // namespace vesk::arayuz::ana_pencere
