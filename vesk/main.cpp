#include "vesk/main.h"

#include "vesk/arayuz/ana_pencere.h"
#include "vesk/arayuz/dil.h"
#include "vesk/arayuz/sarvimonte_tema.h"
#include "vesk/arayuz/sorucu.h"
#include "vesk/arayuz/stil.h"
#include "vesk/arayuz/urun_simge.h"
#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"
#include "vesk/gozcu.h"
#include "vesk/gunluk.h"
#include "vesk/otomatik_baslat.h"
#include "vesk/platform/paket_kanali.h"
#include "vesk/platform/sinyaller.h"
#include "vesk/platform/sistem_klasorleri.h"

#include <QApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <limits>
#include <string>
#include <utility>
#include <unistd.h>

namespace vesk::main {

namespace {

const QString GOZCU_IZLE = QStringLiteral("--gozcu-izle");
const QString GOZCU = QStringLiteral("--gozcu");
const QString BASLANGICI_KUR = QStringLiteral("--baslangici-kur");
const QString BASLANGICI_KALDIR = QStringLiteral("--baslangici-kaldir");
const QString ARKA_PLAN = QStringLiteral("--arka-plan");

// The process id after the first occurrence of anahtar.
platform::Pid deger_pid(const QStringList& argumanlar, const QString& anahtar) {
    const qsizetype yer = argumanlar.indexOf(anahtar);
    if (yer + 1 >= argumanlar.size()) {
        throw KomutSatiriHatasi(utf8(anahtar) + ": a process id must follow");
    }
    try {
        return pid_oku(argumanlar.at(yer + 1));
    } catch (const KomutSatiriHatasi& h) {
        throw KomutSatiriHatasi(utf8(anahtar) + ": " + h.what());
    }
}

const gunluk::Gunlukcu gunluk_("vesk.main");

// --- The real start --------------------------------------------------------------

// While the toolkit loads, its messages are held back: if loading fails they
// become the one line of the failure, else they go out as usual.
QStringList& yukleme_mesajlari() {
    static QStringList mesajlar;
    return mesajlar;
}
QtMessageHandler& onceki_isleyici() {
    static QtMessageHandler isleyici = nullptr;
    return isleyici;
}

void yukleme_isleyicisi(QtMsgType tur, const QMessageLogContext& baglam, const QString& mesaj) {
    if (tur != QtFatalMsg) {
        yukleme_mesajlari() << mesaj;
        return;
    }
    // The toolkit gives up here and would abort: end with our own line and
    // exit code instead.
    QStringList parcalar = yukleme_mesajlari();
    parcalar << mesaj;
    const QString hata = parcalar.join(u' ').simplified();
    std::fputs((qt_yok_metni(hata) + u'\n').toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    Q_UNUSED(baglam);
    std::_Exit(1);
}

class GercekBaslangic final : public Baslangic {
public:
    GercekBaslangic(int& argc, char** argv) : argc_(argc), argv_(argv) {}
    ~GercekBaslangic() override {
        // Windows before the application object; the listener goes with it.
        // The signals stay caught until the window has gone: its blockers
        // are stopped by then.
        delete ana_pencere_.data();
        sinyaller_.reset();
        uygulama_.reset();
    }

    void gunluk_kur() override { gunluk::kur(); }

    std::optional<QString> uygulamayi_kur() override {
        yukleme_mesajlari().clear();
        onceki_isleyici() = qInstallMessageHandler(yukleme_isleyicisi);
        uygulama_ = std::make_unique<QApplication>(argc_, argv_);
        qInstallMessageHandler(onceki_isleyici());
        for (const QString& m : std::exchange(yukleme_mesajlari(), {})) qWarning("%s", qUtf8Printable(m));
        QApplication::setApplicationName(QString::fromUtf8(ayarlar::UYGULAMA_ADI));
        QApplication::setQuitOnLastWindowClosed(false);
        return std::nullopt;
    }

    void dil_uygula() override { arayuz::dil::uygula(*uygulama_, arayuz::dil::baslangic_dili()); }
    void tema_uygula() override { arayuz::sarvimonte_tema::uygula(*uygulama_); }
    void stil_uygula() override { arayuz::stil::uygula(*uygulama_); }
    void ikon_ayarla() override { QApplication::setWindowIcon(arayuz::urun_simge::uygulama_ikonu()); }

    bool kilidi_al() override {
        kilit_ = _tek_ornek_kilidi();
        return kilit_ != nullptr;
    }
    void sinyalleri_yakala() override {
        sinyaller_ = platform::sonlandirma_sinyallerini_yakala([this](const QString& sinyal) {
            gunluk_.bilgi(QStringLiteral("%s sinyali alındı; program kapanıyor"), sinyal);
            // The window is looked up when the signal is handled: after a
            // language change it is another one.
            if (ana_pencere_) {
                ana_pencere_->sinyalle_cik();
            } else {
                QApplication::exit(0);
            }
        });
        // The program still runs; only a signal would then end it on the
        // spot, as before.
        if (!sinyaller_) gunluk_.uyari(QStringLiteral("Sonlandırma sinyalleri yakalanamıyor"));
    }
    void kalintilari_temizle() override { platform::paket_kanali_kalintilarini_kaldir(); }
    bool calisana_goster_de() override { return _calisana_goster_de(); }
    void zaten_calisiyor_de() override {
        const QString ad = QString::fromUtf8(ayarlar::UYGULAMA_ADI);
        arayuz::mesaj_kutusu_sorucu().bilgi(nullptr, ad, ceviri::D("main.zaten_calisiyor", {{"ad", ad}}));
    }

    std::optional<oturum::Oturum> oturumu_yukle() override { return oturum::yukle(); }

    void pencereyi_kur(std::optional<oturum::Oturum> suren, std::optional<platform::Pid> gozcu_pid,
                       std::function<void()> dil_degisti) override {
        ana_pencere_ = new arayuz::ana_pencere::AnaPencere(arayuz::ana_pencere::gercek_hizmetler(),
                                                           std::move(suren), std::move(dil_degisti), gozcu_pid);
    }
    void pencereyi_goster() override { ana_pencere_->show(); }
    void rehberi_goster_gerekirse() override { ana_pencere_->rehberi_goster_gerekirse(); }
    void guncellemeyi_denetle() override { ana_pencere_->guncellemeyi_denetle(); }

    void dinleyiciyi_baslat() override {
        // The window is looked up when a request arrives: after a language
        // change it is another one.
        _goster_istegini_dinle(*uygulama_, [this] {
            if (ana_pencere_) ana_pencere_->pencereyi_goster();
        });
    }

    int olay_dongusu() override { return QApplication::exec(); }

private:
    int& argc_;
    char** argv_;
    std::unique_ptr<QApplication> uygulama_;
    std::unique_ptr<platform::TekOrnekKilidi> kilit_;
    std::unique_ptr<platform::SinyalYakalayici> sinyaller_;
    QPointer<arayuz::ana_pencere::AnaPencere> ana_pencere_;
};

int calistir(int& argc, char** argv, const QStringList& argumanlar) {
    const KomutSatiri komut = komut_satirini_oku(argumanlar);
    switch (komut.rol) {
        case Rol::Gozcu:
            return gozcu::izle(komut.izlenen_pid);
        case Rol::BaslangiciKur:
            return otomatik_baslat::ac().basarili ? 0 : 1;
        case Rol::BaslangiciKaldir:
            return otomatik_baslat::kapat().basarili ? 0 : 1;
        case Rol::Uygulama:
            break;
    }
    GercekBaslangic adimlar(argc, argv);
    return uygulama(argumanlar, adimlar);
}

}  // namespace

QString qt_yok_metni(const QString& hata) { return ceviri::D("main.qt_yok", {{"hata", hata}}); }

QString veri_dizini_yabanci_metni() {
    return ceviri::D("main.veri_dizini_yabanci",
                     {{"ad", QString::fromUtf8(ayarlar::UYGULAMA_ADI)}, {"yol", ayarlar::VERI_DIZINI()}});
}

int uygulama(const QStringList& argumanlar, Baslangic& adimlar) {
    adimlar.gunluk_kur();
    // A data folder somebody else set up (a link, another user's folder, one
    // others may write to) is never used: run as root with the user's
    // environment, the program would put its lock, log and images where the
    // user chose. The log could not open there either, so the reason goes to
    // the error stream.
    if (platform::yabanci_mi(platform::klasor_durumu(ayarlar::VERI_DIZINI()))) {
        std::fputs((veri_dizini_yabanci_metni() + u'\n').toLocal8Bit().constData(), stderr);
        return 1;
    }
    if (const std::optional<QString> hata = adimlar.uygulamayi_kur()) {
        std::fputs((qt_yok_metni(*hata) + u'\n').toLocal8Bit().constData(), stderr);
        return 1;
    }
    adimlar.dil_uygula();
    adimlar.tema_uygula();
    adimlar.stil_uygula();
    adimlar.ikon_ayarla();
    if (!adimlar.kilidi_al()) {
        if (!adimlar.calisana_goster_de()) adimlar.zaten_calisiyor_de();
        return 0;
    }
    // Right after the lock: a desktop that ends the session while the
    // program comes up finds it ready to quit as from its tray.
    adimlar.sinyalleri_yakala();
    const std::optional<platform::Pid> gozcu_pid = gozcu_pid_oku(argumanlar);
    // Before the session is restored, so that a start without a session
    // (or with one that blocks no site) leaves no rules of a killed run
    // behind either.
    adimlar.kalintilari_temizle();
    std::optional<oturum::Oturum> suren;
    try {
        suren = adimlar.oturumu_yukle();
    } catch (const std::exception&) {
        // A session file that can be neither read nor cleared away must not
        // keep the program from coming up: it comes up without a session.
        gunluk_.istisna(QStringLiteral("Oturum dosyasi yuklenemedi"));
    }
    const bool goster = !argumanlar.contains(ARKA_PLAN) || suren.has_value();
    pencere_kur(adimlar, std::move(suren), gozcu_pid, goster);
    adimlar.dinleyiciyi_baslat();
    return adimlar.olay_dongusu();
}

void pencere_kur(Baslangic& adimlar, std::optional<oturum::Oturum> suren, std::optional<platform::Pid> gozcu_pid,
                 bool goster) {
    const bool oturumlu = suren.has_value();
    adimlar.pencereyi_kur(std::move(suren), gozcu_pid, [&adimlar] { pencere_kur(adimlar, std::nullopt); });
    if (goster) {
        adimlar.pencereyi_goster();
        if (!oturumlu) adimlar.rehberi_goster_gerekirse();
    }
    adimlar.guncellemeyi_denetle();
}

std::unique_ptr<platform::TekOrnekKilidi> _tek_ornek_kilidi() {
    return platform::tek_ornek_kilidi_al(QString::fromUtf8(ayarlar::UYGULAMA_ADI));
}

QString _soket_adi() {
    return QString::fromUtf8(ayarlar::UYGULAMA_ADI) + QStringLiteral("-goster-") + platform::kullanici_adi();
}

QStringList _soket_yollari() {
    QStringList klasorler;
    // The runtime folder is the usual place; the data folder, where the
    // single-instance lock lies too, serves when there is none and is the
    // one place two copies that met at that lock always share.
    if (const std::optional<QString> calisma = platform::calisma_zamani_klasoru()) klasorler << *calisma;
    if (platform::klasor_durumu(ayarlar::VERI_DIZINI()) == platform::KlasorDurumu::Uygun) {
        klasorler << ayarlar::VERI_DIZINI();
    }
    QStringList yollar;
    for (const QString& klasor : klasorler) {
        const QString yol = klasor + u'/' + _soket_adi();
        // sun_path holds 108 bytes with the final zero.
        if (QFile::encodeName(yol).size() < 108 && !yollar.contains(yol)) yollar << yol;
    }
    return yollar;
}

bool _calisana_goster_de() {
    for (const QString& yol : _soket_yollari()) {
        QLocalSocket soket;
        soket.connectToServer(yol);
        if (!soket.waitForConnected(1000)) continue;
        soket.write(GOSTER_ISTEGI, sizeof GOSTER_ISTEGI - 1);
        const bool yazildi = soket.waitForBytesWritten(1000);
        soket.disconnectFromServer();
        return yazildi;
    }
    return false;
}

QLocalServer* _goster_istegini_dinle(QObject& ebeveyn, std::function<void()> goster) {
    auto* sunucu = new QLocalServer(&ebeveyn);
    // Only this user's processes may ask; the socket file is theirs alone.
    sunucu->setSocketOptions(QLocalServer::UserAccessOption);
    try {
        ayarlar::veri_dizinini_hazirla();  // made by the lock already, as a rule
    } catch (const DosyaHatasi&) {
        // Then only the runtime folder can serve.
    }
    bool dinliyor = false;
    QString hata = QStringLiteral("no folder of this user's own to put the socket in");
    for (const QString& yol : _soket_yollari()) {
        QLocalServer::removeServer(yol);
        if (sunucu->listen(yol)) {
            dinliyor = true;
            break;
        }
        hata = sunucu->errorString();
    }
    if (!dinliyor) {
        std::fputs(("Tek ornek soketi acilamadi: " + hata + u'\n').toLocal8Bit().constData(), stderr);
        delete sunucu;
        return nullptr;
    }
    QObject::connect(sunucu, &QLocalServer::newConnection, sunucu, [sunucu, goster] {
        gunluk::korumali([&] {
                         // Nothing is read: any connection is a request.
                         while (QLocalSocket* baglanti = sunucu->nextPendingConnection()) {
                             QObject::connect(baglanti, &QLocalSocket::disconnected, baglanti,
                                              &QObject::deleteLater);
                             if (baglanti->state() == QLocalSocket::UnconnectedState) baglanti->deleteLater();
                             goster();
                         }
                     });
    });
    return sunucu;
}

platform::Pid pid_oku(const QString& metin) {
    QString sayi = metin.trimmed();
    if (sayi.startsWith(u'+')) sayi.remove(0, 1);
    if (sayi.isEmpty()) throw KomutSatiriHatasi("'" + utf8(metin) + "' is not a process id");
    platform::Pid pid = 0;
    for (const QChar k : sayi) {
        if (k < u'0' || k > u'9') throw KomutSatiriHatasi("'" + utf8(metin) + "' is not a process id");
        const int rakam = k.unicode() - u'0';
        if (pid > (std::numeric_limits<platform::Pid>::max() - rakam) / 10) {
            throw KomutSatiriHatasi("'" + utf8(metin) + "' is too large for a process id");
        }
        pid = pid * 10 + rakam;
    }
    if (pid <= 0) throw KomutSatiriHatasi("'" + utf8(metin) + "' is not a process id (it must be above 0)");
    return pid;
}

KomutSatiri komut_satirini_oku(const QStringList& argumanlar) {
    KomutSatiri komut;
    komut.arka_plan = argumanlar.contains(ARKA_PLAN);
    if (argumanlar.contains(GOZCU_IZLE)) {
        komut.rol = Rol::Gozcu;
        komut.izlenen_pid = deger_pid(argumanlar, GOZCU_IZLE);
    } else if (argumanlar.contains(BASLANGICI_KUR)) {
        komut.rol = Rol::BaslangiciKur;
    } else if (argumanlar.contains(BASLANGICI_KALDIR)) {
        komut.rol = Rol::BaslangiciKaldir;
    }
    return komut;
}

std::optional<platform::Pid> gozcu_pid_oku(const QStringList& argumanlar) {
    if (!argumanlar.contains(GOZCU)) return std::nullopt;
    return deger_pid(argumanlar, GOZCU);
}

void standart_akislari_tamamla() noexcept {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Not close-on-exec: children inherit these like real streams.
        const int yeni = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (yeni < 0 || yeni == fd) continue;
        ::dup2(yeni, fd);
        ::close(yeni);
    }
}

int main(int argc, char** argv) {
    try {
        QStringList argumanlar;
        for (int i = 1; i < argc; ++i) argumanlar << QFile::decodeName(argv[i]);
        return calistir(argc, argv, argumanlar);
    } catch (...) {
        // Only the application role has a log by now; the others report on
        // the error stream alone.
        gunluk::kanca(std::current_exception());
        return 1;
    }
}

}  // namespace vesk::main
