// The program and site lists of the set-up page: their working copy in two
// list widgets, adding and removing entries, and storing them.
#include "vesk/arayuz/ana_pencere.h"

#include "vesk/arayuz/ana_pencere_ic.h"

#include "vesk/arayuz/akis_duzeni.h"
#include "vesk/arayuz/bilesenler.h"
#include "vesk/arayuz/pencere_ac.h"
#include "vesk/arayuz/sarvimonte_tema/bilesenler.h"
#include "vesk/arayuz/sorucu.h"
#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"
#include "vesk/girdiler.h"
#include "vesk/gunluk.h"
#include "vesk/profiller.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vesk::arayuz::ana_pencere {

using ceviri::D;

namespace {

// The file chooser's name filter. Windows programs end in ".exe"; programs
// of other systems carry no mark in their name, so there the filter lets
// every file be chosen.
#ifdef Q_OS_WIN
constexpr char PROGRAM_SUZGECI[] = "kurulum.exe_filtre";
#else
constexpr char PROGRAM_SUZGECI[] = "kurulum.program_filtre";
#endif

Json json_listesi(const QStringList& metinler) {
    Json liste = Json::array();
    for (const QString& m : metinler) liste.push_back(m.toStdString());
    return liste;
}

QListWidget* liste_yap(const QStringList& ogeler) {
    auto* liste = new QListWidget;
    liste->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Entries come from files and the user: shown as they are, never as
    // markup (list items are plain text).
    liste->addItems(ogeler);
    // Two rows stay in sight however small the window gets (a row is a
    // line with 5 px above and below it, the list has 4 px inside a 1 px
    // border: the application's style sheet).
    liste->setMinimumHeight(2 * (liste->fontMetrics().height() + 10) + 10);
    // Beyond that it takes whatever height the page leaves: the toolkit's
    // preferred height for lists would make the page scroll instead.
    liste->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    return liste;
}

QVBoxLayout* sekme_duzeni(QWidget* sekme) {
    auto* duzen = new QVBoxLayout(sekme);
    duzen->setContentsMargins(0, 6, 0, 0);
    duzen->setSpacing(6);
    return duzen;
}

}  // namespace

QWidget* AnaPencere::_program_sekmesi(const Json& tercih) {
    auto* sekme = new QWidget;
    auto* duzen = sekme_duzeni(sekme);

    // The ways in above the list, as on the site tab; in languages with
    // long texts the second button moves below the first.
    auto* ekleme_satiri = new akis_duzeni::AkisDuzeni(6, 6);
    auto* calisanlar = new QPushButton(D("kurulum.calisanlardan"));
    bilesenler::tema_simgesi(*calisanlar, QStringLiteral("add"));
    connect(calisanlar, &QPushButton::clicked, this, ic::koru([this] { _calisanlardan_ekle(); }));
    auto* dosyalar = new QPushButton(D("kurulum.exe_sec"));
    connect(dosyalar, &QPushButton::clicked, this, ic::koru([this] { _exe_sec(); }));
    ekleme_satiri->addWidget(calisanlar);
    ekleme_satiri->addWidget(dosyalar);
    duzen->addLayout(ekleme_satiri);

    _programlar = liste_yap(girdiler::listeleri_ayikla(profiller::liste(tercih, "programlar"), {}).programlar);
    duzen->addWidget(_programlar, 1);

    auto* alt_satir = new QHBoxLayout;
    _program_kaldir = new QPushButton(D("kurulum.kaldir"));
    bilesenler::tema_simgesi(*_program_kaldir, QStringLiteral("delete"));
    connect(_program_kaldir, &QPushButton::clicked, this, ic::koru([this] { _secileni_kaldir(*_programlar); }));
    alt_satir->addStretch(1);
    alt_satir->addWidget(_program_kaldir);
    duzen->addLayout(alt_satir);
    return sekme;
}

QWidget* AnaPencere::_site_sekmesi(const Json& tercih) {
    auto* sekme = new QWidget;
    auto* duzen = sekme_duzeni(sekme);

    auto* girdi_satiri = new QHBoxLayout;
    girdi_satiri->setSpacing(6);
    _site_girdisi = new QLineEdit;
    _site_girdisi->setPlaceholderText(D("kurulum.site_ornek"));
    auto* ekle = new QPushButton(D("secici.ekle"));
    bilesenler::tema_simgesi(*ekle, QStringLiteral("add"));
    connect(_site_girdisi, &QLineEdit::returnPressed, this, ic::koru([this] { _site_girdisini_ekle(); }));
    connect(ekle, &QPushButton::clicked, this, ic::koru([this] { _site_girdisini_ekle(); }));
    girdi_satiri->addWidget(_site_girdisi, 1);
    girdi_satiri->addWidget(ekle);
    duzen->addLayout(girdi_satiri);

    _siteler = liste_yap(girdiler::listeleri_ayikla({}, profiller::liste(tercih, "siteler")).siteler);
    duzen->addWidget(_siteler, 1);

    // The allow-list box shares its row with the remove button; the
    // warning, when shown, gets the whole width below them.
    auto* izin_satiri = new QHBoxLayout;
    _izin_modu = new QCheckBox(D("kurulum.izin_modu"));
    _izin_modu->setToolTip(D("kurulum.izin_ipucu"));
    _izin_modu->setChecked(ic::tercih_dogru(tercih, "izin_modu"));
    connect(_izin_modu, &QCheckBox::toggled, this, gunluk::korunan([this](bool acik) { _izin_degisti(acik); }));
    _site_kaldir = new QPushButton(D("kurulum.kaldir"));
    bilesenler::tema_simgesi(*_site_kaldir, QStringLiteral("delete"));
    connect(_site_kaldir, &QPushButton::clicked, this, ic::koru([this] { _secileni_kaldir(*_siteler); }));
    izin_satiri->addWidget(_izin_modu);
    izin_satiri->addStretch(1);
    izin_satiri->addWidget(_site_kaldir);
    duzen->addLayout(izin_satiri);

    _yonetici_uyarisi = new QLabel(D("kurulum.yonetici_gerekli"));
    _yonetici_uyarisi->setWordWrap(true);
    _yonetici_uyarisi->setForegroundRole(QPalette::BrightText);
    _yonetici_uyarisi->setVisible(!_hizmetler.yonetici_mi());
    duzen->addWidget(_yonetici_uyarisi);
    return sekme;
}

void AnaPencere::_kurulum_durumu() {
    const int programlar = _programlar->count();
    const int siteler = _siteler->count();
    const bool izin = _izin_modu->isChecked();
    _sekmeler->setTabText(0, D("kurulum.sekme_program", {{"sayi", programlar}}));
    _sekmeler->setTabText(1, D(izin ? "kurulum.sekme_izin" : "kurulum.sekme_site", {{"sayi", siteler}}));
    _baslat->setEnabled(programlar > 0 || siteler > 0 || izin);
    _program_kaldir->setEnabled(!_programlar->selectedItems().isEmpty());
    _site_kaldir->setEnabled(!_siteler->selectedItems().isEmpty());
}

QStringList AnaPencere::_ogeler(const QListWidget& liste) {
    QStringList metinler;
    for (int i = 0; i < liste.count(); ++i) metinler << liste.item(i)->text();
    return metinler;
}

void AnaPencere::_listeleri_kaydet() {
    // A page without its lists has nothing of the user's to store, and must
    // not write empty lists over the stored ones.
    if (_programlar == nullptr || _siteler == nullptr) return;
    ayarlar::ayar_yaz("programlar", json_listesi(_ogeler(*_programlar)));
    ayarlar::ayar_yaz("siteler", json_listesi(_ogeler(*_siteler)));
}

void AnaPencere::_program_ekle(const QStringList& adlar) {
    const QStringList mevcut = _ogeler(*_programlar);
    QSet<QString> olanlar(mevcut.begin(), mevcut.end());
    for (const QString& ad : adlar) {
        const girdiler::Girdi girdi = girdiler::program_girdisi(ad);
        if (girdi.red == girdiler::Red::Korunan) {
            _hizmetler.sorucu->uyari(this, ic::urun_adi(), D("kurulum.korunan", {{"ad", girdi.ad}}));
            continue;
        }
        if (!girdi.alindi_mi() || olanlar.contains(girdi.ad)) continue;
        olanlar.insert(girdi.ad);
        _programlar->addItem(girdi.ad);
    }
}

void AnaPencere::_site_ekle(const QStringList& adlar) {
    const QStringList mevcut = _ogeler(*_siteler);
    QSet<QString> olanlar(mevcut.begin(), mevcut.end());
    for (const QString& ad : adlar) {
        if (olanlar.contains(ad)) continue;
        olanlar.insert(ad);
        _siteler->addItem(ad);
    }
}

void AnaPencere::_hazir_ekle(const QString& anahtar) {
    for (const ayarlar::HazirListe& liste : ayarlar::HAZIR_LISTELER()) {
        if (liste.kategori != anahtar) continue;
        _program_ekle(liste.programlar);
        _site_ekle(liste.siteler);
        _sekmeler->setCurrentIndex(liste.siteler.isEmpty() ? 0 : 1);
        return;
    }
}

void AnaPencere::_site_girdisini_ekle() {
    const QString yazilan = _site_girdisi->text();
    const girdiler::Girdi girdi = girdiler::site_girdisi(yazilan);
    switch (girdi.red) {
        case girdiler::Red::Bos:
            return;
        case girdiler::Red::IpAdresi:
            _hizmetler.sorucu->uyari(this, ic::urun_adi(), D("kurulum.site_ip", {{"ad", yazilan.trimmed()}}));
            return;
        case girdiler::Red::Yok:
            _site_ekle({girdi.ad});
            _site_girdisi->clear();
            return;
        case girdiler::Red::Gecersiz:
        case girdiler::Red::Korunan:
            break;
    }
    _hizmetler.sorucu->uyari(this, ic::urun_adi(), D("kurulum.site_gecersiz", {{"ad", yazilan.trimmed()}}));
}

void AnaPencere::_calisanlardan_ekle() {
    const QStringList mevcut = _ogeler(*_programlar);
    // Destroyed on return: a listing still under way is then dropped.
    const auto secici = pencere_ac::ac<ProgramSecici>(*_isci, QSet<QString>(mevcut.begin(), mevcut.end()),
                                                      *_hizmetler.surecler, this);
    if (!secici || _hizmetler.sorucu->calistir(*secici) != QDialog::Accepted) return;
    _program_ekle(secici->secilenler());
}

void AnaPencere::_exe_sec() {
    _program_ekle(
        _hizmetler.sorucu->dosya_sec(this, D("kurulum.exe_sec"), QString(), D(QString::fromLatin1(PROGRAM_SUZGECI))));
}

void AnaPencere::_secileni_kaldir(QListWidget& liste) {
    const QList<QListWidgetItem*> secili = liste.selectedItems();
    for (QListWidgetItem* oge : secili) delete liste.takeItem(liste.row(oge));
}

}  // namespace vesk::arayuz::ana_pencere
