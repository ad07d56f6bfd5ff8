// Builds the main window with every outside service faked, for tests that
// drive it offscreen: a fake clock, process table, packet channel and flow
// source, a scripted asker, a recording tray and opener, an administrator
// check the test sets, and a recorded exit of the event loop.
//
//     vesk::test::AnaPencereOrtami ortam;
//     auto pencere = ortam.pencere();                  // no session
//     auto pencere = ortam.pencere(ortam.oturum(600)); // a restored session
//     ortam.tepsi()->balonlar ...; ortam.sorucu.evet(); ortam.cikis_kodlari ...
#pragma once

#include "destek/test_destek.h"
#include "sahte/sahte_acici.h"
#include "sahte/sahte_akis_kaynagi.h"
#include "sahte/sahte_paket_kanali.h"
#include "sahte/sahte_saat.h"
#include "sahte/sahte_sorucu.h"
#include "sahte/sahte_surecler.h"
#include "sahte/sahte_tepsi.h"
#include "vesk/arayuz/ana_pencere.h"
#include "vesk/arayuz/isci.h"
#include "vesk/otomatik_baslat.h"
#include "vesk/oturum.h"
#include "vesk/platform/acilis_girdisi.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vesk::test {

class AnaPencereOrtami {
public:
    AnaPencereOrtami() { QApplication::setQuitOnLastWindowClosed(false); }

    SahteSaat saat;
    SahteSurecler surecler;
    SahtePaketKanali kanal;
    SahteAkisKaynagi akis;
    SahteSorucu sorucu;
    SahteAcici acici;
    bool yonetici = false;
    // Exit codes the window asked the event loop to leave with.
    std::vector<int> cikis_kodlari;

    arayuz::ana_pencere::Hizmetler hizmetler() {
        arayuz::ana_pencere::Hizmetler h;
        h.saat = &saat;
        h.surecler = &surecler;
        h.kanal_acici = kanal.acici();
        h.akis_acici = akis.acici();
        h.isci_yap = [](QObject* ebeveyn) { return new arayuz::isci::Isci(ebeveyn); };
        h.sorucu = &sorucu;
        h.tepsi_yap = [this](QObject* ebeveyn) {
            auto* t = new SahteTepsi(ebeveyn);
            tepsi_ = t;
            return t;
        };
        h.baglanti_ac = [](const QUrl& adres) { return platform::baglanti_ac(adres); };
        h.klasor_ac = [](const QString& yol) { return platform::klasor_ac(yol); };
        h.yonetici_mi = [this] { return yonetici; };
        h.olay_dongusunden_cik = [this](int kod) { cikis_kodlari.push_back(kod); };
        return h;
    }

    // A window built like the start-up builds it; not shown.
    std::unique_ptr<arayuz::ana_pencere::AnaPencere> pencere(std::optional<oturum::Oturum> suren = std::nullopt,
                                                             std::function<void()> dil_degisti = {},
                                                             std::optional<platform::Pid> gozcu_pid = std::nullopt) {
        return std::make_unique<arayuz::ana_pencere::AnaPencere>(hizmetler(), std::move(suren),
                                                                 std::move(dil_degisti), gozcu_pid);
    }

    // A session of sure_sn seconds from the fake clock's now, saved to the
    // session file as the start button would.
    oturum::Oturum oturum(double sure_sn, const QStringList& programlar = {QStringLiteral("oyun")},
                          const QStringList& siteler = {}, bool zorlu = false) {
        return oturum::yeni(sure_sn, programlar, siteler, zorlu, {}, false, false, saat);
    }

    // The tray of the window built last.
    SahteTepsi* tepsi() const { return tepsi_; }

private:
    QPointer<SahteTepsi> tepsi_;
};

// A config folder of its own ($XDG_CONFIG_HOME) for as long as it lives, so
// the real start-at-sign-in entry can be made, looked at and removed.
class AcilisOrtami {
public:
    // The entry's path.
    QString girdi() const { return platform::acilis_girdisi_yolu(platform::acilis_klasoru()); }
    bool var() const { return QFileInfo::exists(girdi()); }
    bool bizim() const { return platform::acilis_girdisi_durumu(platform::acilis_klasoru()).durum ==
                                platform::AcilisGirdisiDurumu::Bizim; }
    // Makes the entry as the program does; false when that failed.
    bool olustur() const { return otomatik_baslat::ac(platform::surec_hizmeti(), false).basarili; }
    // A file of the same name that is not the program's.
    void yabanci_yaz() const { dosya_yaz(girdi(), "[Desktop Entry]\nType=Application\nExec=baska\n"); }
    void temizle() const { QDir(platform::acilis_klasoru()).removeRecursively(); }

private:
    QTemporaryDir kok_;
    OrtamDegiskeni xdg_{"XDG_CONFIG_HOME", QFile::encodeName(kok_.path()).constData()};
};

}  // namespace vesk::test
