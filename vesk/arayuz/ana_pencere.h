// The main window: the one window through which the user prepares, starts,
// watches and ends focus sessions. It owns, for its whole life, the
// background worker, both blockers, the running session record (or none),
// the page stack with the set-up page and the session page, the menu bar,
// the tray icon and the 500 ms timer that drives the program's recurring
// work.
//
// One class, one header; the implementation is split by concern:
//   ana_pencere.cpp                 construction, the services bundle
//   ana_pencere_oturum_sayfasi.cpp  the session page
//   ana_pencere_oturum.cpp          session control: open, tick, break, end
//   ana_pencere_kurulum.cpp         the set-up page
//   ana_pencere_listeler.cpp        the program and site lists
//   ana_pencere_zamanlama.cpp       schedules and profiles
//   ana_pencere_secici.cpp          the running-program picker
//   ana_pencere_tepsi.cpp           tray, menus, showing, quitting, closing,
//                                   logon task, guide offer, update check
//
// Everything outside the window (clock, processes, packet channel, flow
// source, worker, message boxes, tray, link opener, administrator check, the
// event loop's exit) comes in one bundle, so tests build the window with
// fakes and drive it offscreen.
#pragma once

#include "vesk/akis_izleyici.h"
#include "vesk/guncelleme.h"
#include "vesk/json_dosya.h"
#include "vesk/oturum.h"
#include "vesk/platform/surecler.h"
#include "vesk/saat.h"
#include "vesk/site_engelleyici.h"

#include <QDialog>
#include <QMainWindow>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <any>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTimer;

namespace vesk::engelleyici {
class Engelleyici;
}
namespace vesk::platform {
class Tepsi;
}
namespace vesk::arayuz {
class Sorucu;
namespace isci {
class Isci;
}
namespace bilesenler {
class HalkaSayac;
}
namespace sarvimonte_tema {
class BirincilDugme;
class IstatistikKutusu;
}  // namespace sarvimonte_tema
}  // namespace vesk::arayuz

namespace vesk::arayuz::ana_pencere {

// The id of the Pomodoro toggle in the duration button group (the
// ready-made toggles have their minutes as ids, the custom toggle 0).
inline constexpr int POMODORO = -2;
// The least real length, in seconds, of a session whose end opens the
// summary window.
inline constexpr int OZET_ESIK_SN = 60;

// The countdown text of sn seconds: "49:12" below an hour, "1:05:00" from
// one hour on. Rounds half to even; negative values count down from the
// hour below ("-1:59:59" for -1); a value that is not a number or infinite
// gives "00:00".
QString sure_metni(double sn);

// The codes of KODLAR, in that order, that have a language file in the
// folder the translations are read from: the languages the set-up page
// offers.
QStringList ceviri_olan_diller();

// What the window takes from outside. Every member must be set;
// gercek_hizmetler() gives the program's own.
struct Hizmetler {
    const Saat* saat = nullptr;
    platform::SurecHizmeti* surecler = nullptr;
    // The site blocker's packet channel and flow source.
    site_engelleyici::SiteEngelleyici::KanalAcici kanal_acici;
    akis_izleyici::AkisIzleyici::KaynakAcici akis_acici;
    // Makes the window's background worker as a child of the given object.
    std::function<isci::Isci*(QObject* ebeveyn)> isci_yap;
    // Every box and modal dialog of the window.
    Sorucu* sorucu = nullptr;
    // Makes the tray icon as a child of the given object.
    std::function<platform::Tepsi*(QObject* ebeveyn)> tepsi_yap;
    // Web and mail links (https and mailto only), and local folders.
    std::function<bool(const QUrl&)> baglanti_ac;
    std::function<bool(const QString&)> klasor_ac;
    std::function<bool()> yonetici_mi;
    // Leaves the application's event loop with this exit code.
    std::function<void(int)> olay_dongusunden_cik;
};

Hizmetler gercek_hizmetler();

// The running programs worth offering for the program list, as program keys
// in ascending order, each once: processes whose executable can be read,
// less protected names, this program itself (by process id and by name)
// and whatever runs from one of sistem_klasorleri. Walks the process list,
// so it runs on the worker; a failed listing throws SurecHatasi.
QStringList calisan_programlar(platform::SurecHizmeti& surecler, const QStringList& sistem_klasorleri);
QStringList calisan_programlar(platform::SurecHizmeti& surecler);

// The running-program picker: lists the running programs on the worker as
// soon as it is built, then offers those not already in the caller's list
// with check boxes. Accepted through its Add button, which is enabled
// while a row is ticked.
class ProgramSecici : public QDialog {
    Q_OBJECT
public:
    // zaten: the names the caller's list already holds (kept as a copy, so a
    // result that comes late never reads the caller's memory). The process
    // service must outlive the job that lists the processes.
    ProgramSecici(isci::Isci& isci, QSet<QString> zaten, platform::SurecHizmeti& surecler,
                  QWidget* ebeveyn = nullptr);

    // The ticked names, in row order.
    QStringList secilenler() const;

    // The listing's outcome, delivered on the user-interface thread; never
    // after the dialog is gone.
    void _doldur(std::any adlar, std::exception_ptr hata);

    QSet<QString> _zaten;
    QLabel* _durum = nullptr;
    QListWidget* _liste = nullptr;
    QPushButton* _ekle = nullptr;
};

class AnaPencere : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window, hidden: the caller shows it. With suren, the
    // restored session is opened at once (session page, blocking started);
    // gozcu_pid, the watcher that restarted the program, is adopted only by
    // that opening. dil_degisti rebuilds the window after a language change.
    // std::invalid_argument when a member of hizmetler is missing.
    explicit AnaPencere(Hizmetler hizmetler, std::optional<oturum::Oturum> suren = std::nullopt,
                        std::function<void()> dil_degisti = {},
                        std::optional<platform::Pid> gozcu_pid = std::nullopt);
    ~AnaPencere() override;

    AnaPencere(const AnaPencere&) = delete;
    AnaPencere& operator=(const AnaPencere&) = delete;

    // Shows the window in its normal state (also when hidden or
    // minimised), raises and activates it.
    void pencereyi_goster();
    // Offers the first-run guide 400 ms later unless it has been seen.
    void rehberi_goster_gerekirse();
    // Starts the automatic update check on the worker when the build has an
    // address, the user allows it and it is due.
    void guncellemeyi_denetle();
    // Ends the program as the tray's Quit does, but without its question and
    // also during a hard session: the system or the user has asked for the
    // end by a signal (sign-out, shut-down, kill), and nobody may be there to
    // answer. A running session stays saved for the next start. Safe to call
    // again, and while a question of the window is open.
    void sinyalle_cik();

protected:
    void closeEvent(QCloseEvent* olay) override;

    // The members below are the window's own. They are reachable from
    // outside the class only so that tests can drive and inspect the window
    // offscreen; no other code uses them.
public:
    // --- Set-up page (ana_pencere_kurulum.cpp) --------------------------------
    QWidget* _kurulum_sayfasi();
    void _erisim_adlari();
    QPushButton* _sure_dugmesi(const QString& metin, int kimlik);
    void _sure_degisti();
    int _secili_sure_dk();
    void _izin_degisti(bool acik);
    void _baslat_tiklandi();
    void _istatistigi_tazele();
    void _dil_secildi();

    // --- Program and site lists (ana_pencere_listeler.cpp) -------------------
    QWidget* _program_sekmesi(const Json& tercih);
    QWidget* _site_sekmesi(const Json& tercih);
    void _kurulum_durumu();
    static QStringList _ogeler(const QListWidget& liste);
    void _listeleri_kaydet();
    void _program_ekle(const QStringList& adlar);
    void _site_ekle(const QStringList& adlar);
    void _hazir_ekle(const QString& anahtar);
    void _site_girdisini_ekle();
    void _calisanlardan_ekle();
    void _exe_sec();
    static void _secileni_kaldir(QListWidget& liste);

    // --- Schedules and profiles (ana_pencere_zamanlama.cpp) ------------------
    void _profilleri_doldur(const QString& secili);
    void _profil_secildi();
    void _profil_kaydet();
    void _profil_sil_tiklandi();
    void _zamanlama_metni();
    void _zamanlamayi_duzenle();
    void _zamanlamayi_denetle();

    // --- Session page (ana_pencere_oturum_sayfasi.cpp) -----------------------
    QWidget* _oturum_sayfasi();

    // --- Session control (ana_pencere_oturum.cpp) ----------------------------
    int _toplam_deneme();
    void _oturumu_ac(oturum::Oturum o);
    void _engellemeyi_uygula();
    void _tazele();
    // Starts a watcher for the hard session; a failure is kept in
    // _gozcu_hatasi, and the next tick tries again.
    void _gozcuyu_baslat();
    // The blockers' failures, a watcher that could not be started and a
    // session record that could not be saved, on the session page.
    void _uyarilari_goster();
    oturum::Adlar _birlesik_adlar();
    std::optional<QString> _son_engellenen_adi();
    void _bildir(const std::optional<QString>& ad);
    void _mola_tiklandi();
    void _gozcuyu_sahiplen();
    void _bitir_tiklandi();
    void _oturumu_kapat(bool tamamlandi);

    // --- Tray, menus and window openers (ana_pencere_tepsi.cpp) -------------
    void _menu_kur();
    void _tepsi_kur();
    void _cik();
    // The quit itself, shared by every way out: the blockers stop, the
    // worker is given its time, the tray goes and the event loop is left.
    // Runs once in the window's life.
    void _cikisi_tamamla();
    void _ayarlari_ac();
    void _hakkinda_ac();
    void _yardimi_ac(const std::optional<QString>& konu = std::nullopt);
    void _rapor_ac();
    void _rehberi_ac();
    void _guncelleme_sonucu(std::any yeni, std::exception_ptr hata);
    void _bildirime_tiklandi();
    void _gecici_gorevi_kur();
    void _gecici_gorevi_kaldir();
    // Queues a query whether the logon task exists; its answer goes to
    // _baslangic_durumu. degisiklik_sonu: the query that follows a change of
    // the user's, whose answer ends that change.
    void _baslangic_durumu_sor(bool degisiklik_sonu = false);
    void _baslangic_durumu(std::any acik, std::exception_ptr hata);
    // The start-with-system entry is usable once a query has answered, while
    // no change of the user's runs and no hard session is held.
    void _baslangic_eylemini_ayarla();
    void _baslangic_degistir(bool acilsin);
    void _baslangic_sonucu(std::any sonuc, std::exception_ptr hata);

    // --- Fields of the construction -------------------------------------------
    Hizmetler _hizmetler;
    std::unique_ptr<platform::SurecTutamagi> _gozcu;  // the supervised watcher
    std::optional<platform::Pid> _gozcu_pid;          // the watcher that restarted us
    std::function<void()> _dil_degisti;
    isci::Isci* _isci = nullptr;
    std::unique_ptr<engelleyici::Engelleyici> _engelleyici;
    std::unique_ptr<site_engelleyici::SiteEngelleyici> _site_engelleyici;
    std::optional<oturum::Oturum> _oturum;
    // Counts the openings, so that an answer given in a nested event loop
    // can tell whether the session it was asked about is still the one held.
    std::uint64_t _oturum_no = 0;
    std::int64_t _kayitli_deneme = 0;
    // Monotonic instant of the last blocked-item balloon; none before the
    // first.
    std::optional<double> _son_bildirim;
    std::optional<guncelleme::YeniSurum> _yeni_surum;
    oturum::Adlar _onceki_adlar;
    bool _engelleme_acik = false;
    // The site blocker's and the program blocker's attempt counts when the
    // last-blocked name was last picked: the name shown comes from a blocker
    // whose count rose since.
    std::pair<int, int> _son_denemeler;
    // Why the hard-mode watcher could not be started; empty while it could.
    QString _gozcu_hatasi;
    // Why the session record could not be saved; empty since the last save
    // that succeeded.
    QString _kayit_hatasi;
    std::vector<Json> _zamanlamalar;
    QSet<QString> _atlanan;
    // A scheduled start whose session could not be created: its occurrence,
    // when it may be tried again (monotonic seconds) and the wait after the
    // next failure. The user is told once per occurrence.
    struct ZamanlamaDenemesi {
        QString anahtar;
        double sonraki = 0.0;
        double bekleme = 0.0;
    };
    std::optional<ZamanlamaDenemesi> _zamanlama_denemesi;
    // The occurrence for which the balloon about missing administrator
    // rights was shown: once per occurrence, also when its start is retried.
    QString _yonetici_bildirilen;
    bool _tepsi_uyarisi_verildi = false;
    // The quit has begun: nothing starts a blocker again, nothing quits twice.
    bool _cikiliyor = false;
    QStackedWidget* _sayfalar = nullptr;
    QTimer* _zamanlayici = nullptr;

    // --- Fields of the set-up page ----------------------------------------------
    QComboBox* _dil = nullptr;
    QPushButton* _ayar_dugmesi = nullptr;
    QPushButton* _rapor = nullptr;
    sarvimonte_tema::IstatistikKutusu* _bugun = nullptr;
    sarvimonte_tema::IstatistikKutusu* _hafta = nullptr;
    sarvimonte_tema::IstatistikKutusu* _seri = nullptr;
    QButtonGroup* _sure_grubu = nullptr;
    QPushButton* _ozel = nullptr;
    QPushButton* _pomodoro = nullptr;
    QSpinBox* _ozel_dk = nullptr;
    QSpinBox* _pomodoro_dongu = nullptr;
    QLabel* _pomodoro_aciklama = nullptr;
    QComboBox* _profil = nullptr;
    QPushButton* _profil_sil = nullptr;
    QTabWidget* _sekmeler = nullptr;
    QCheckBox* _zorlu = nullptr;
    QPushButton* _zamanlama_dugmesi = nullptr;
    sarvimonte_tema::BirincilDugme* _baslat = nullptr;
    QListWidget* _programlar = nullptr;
    QPushButton* _program_kaldir = nullptr;
    QLineEdit* _site_girdisi = nullptr;
    QListWidget* _siteler = nullptr;
    QCheckBox* _izin_modu = nullptr;
    QLabel* _yonetici_uyarisi = nullptr;
    QPushButton* _site_kaldir = nullptr;

    // --- Fields of the session page ---------------------------------------------
    QLabel* _ust = nullptr;
    bilesenler::HalkaSayac* _halka = nullptr;
    QString _bitis_metni;
    sarvimonte_tema::IstatistikKutusu* _deneme_kutusu = nullptr;
    sarvimonte_tema::IstatistikKutusu* _son_kutusu = nullptr;
    QLabel* _kapsam = nullptr;
    QLabel* _uyari = nullptr;
    QLabel* _zorlu_etiketi = nullptr;
    QPushButton* _mola = nullptr;
    QPushButton* _bitir = nullptr;

    // --- Fields of the tray ---------------------------------------------------------
    platform::Tepsi* _tepsi = nullptr;
    QAction* _cik_eylemi = nullptr;
    QAction* _baslangic_eylemi = nullptr;
    // A state query of the logon task has answered in this window's life.
    bool _baslangic_yanitlandi = false;
    // Changes of the user's whose follow-up query has not answered yet.
    int _baslangic_degisiyor = 0;
    // The schedule editor has said that start at sign-in is not available
    // to a program run as the administrator; it says so once.
    bool _baslangic_yok_denildi = false;
};

}  // namespace vesk::arayuz::ana_pencere
