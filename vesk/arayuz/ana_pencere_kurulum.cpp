// The set-up page: duration, lists, profiles, hard mode, schedules,
// statistics tiles, language, and the start of a session.
#include "vesk/arayuz/ana_pencere.h"

#include "vesk/arayuz/ana_pencere_ic.h"

#include "vesk/arayuz/akis_duzeni.h"
#include "vesk/arayuz/bilesenler.h"
#include "vesk/arayuz/dil.h"
#include "vesk/arayuz/sorucu.h"
#include "vesk/arayuz/urun_simge.h"
#include "vesk/arayuz/vurgu_dugmesi.h"
#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"
#include "vesk/istatistik.h"
#include "vesk/oturum.h"
#include "vesk/platform/arayuz/tepsi.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>

namespace vesk::arayuz::ana_pencere {

using ceviri::D;
namespace tema = sarvimonte_tema;

namespace {

// A stored whole number (minutes, cycles) within alt..ust: a number is
// clamped first and only then cut toward zero, so no value of the file can
// overflow the conversion; anything that is not a number (a text, null, a
// truth value, a list) or an absent key gives varsayilan.
int tam_sayi(const Json& tercih, const char* anahtar, int varsayilan, int alt, int ust) {
    if (!tercih.is_object()) return varsayilan;
    const auto it = tercih.find(anahtar);
    if (it == tercih.end() || !it->is_number()) return varsayilan;
    const double deger = it->get<double>();
    if (std::isnan(deger)) return varsayilan;
    return static_cast<int>(std::trunc(std::clamp(deger, static_cast<double>(alt), static_cast<double>(ust))));
}

QString metin(const Json& tercih, const char* anahtar) {
    if (!tercih.is_object()) return {};
    const auto it = tercih.find(anahtar);
    if (it == tercih.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>());
}

bool hazir_sure_mi(int dk) {
    return std::find(std::begin(ayarlar::HAZIR_SURELER_DK), std::end(ayarlar::HAZIR_SURELER_DK), dk) !=
           std::end(ayarlar::HAZIR_SURELER_DK);
}

// The language combo is as wide as the name of the language in effect: it
// never shows another one, since choosing one rebuilds the window, so the
// longest name need not widen the header. The list that opens is as wide
// as its entries need.
class DilKutusu final : public bilesenler::SecimKutusu {
public:
    QSize sizeHint() const override {
        QStyleOptionComboBox secenek;
        initStyleOption(&secenek);
        const QSize metin(fontMetrics().horizontalAdvance(currentText()), fontMetrics().height());
        return style()->sizeFromContents(QStyle::CT_ComboBox, &secenek, metin, this);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// Scrolls the page only when it does not fit: whether it fits is judged at
// the full width, without the scroll bar. Left to itself the area can keep a
// scroll bar that it no longer needs, since the bar itself takes the width
// that lets rows of buttons stay on one line.
class KaydirmaAlani final : public QScrollArea {
public:
    KaydirmaAlani() {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    void icerik_ayarla(QWidget* icerik) {
        setWidget(icerik);
        icerik->installEventFilter(this);
        _uyarla();
    }

protected:
    void resizeEvent(QResizeEvent* olay) override {
        _uyarla();
        QScrollArea::resizeEvent(olay);
    }
    bool eventFilter(QObject* nesne, QEvent* olay) override {
        if (nesne == widget() && olay->type() == QEvent::LayoutRequest) _uyarla();
        return QScrollArea::eventFilter(nesne, olay);
    }

private:
    void _uyarla() {
        QWidget* icerik = widget();
        if (icerik == nullptr) return;
        const QRect alan = contentsRect();
        const int gereken = icerik->hasHeightForWidth() ? icerik->heightForWidth(alan.width())
                                                        : icerik->minimumSizeHint().height();
        const Qt::ScrollBarPolicy yeni = gereken <= alan.height() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
        if (verticalScrollBarPolicy() != yeni) setVerticalScrollBarPolicy(yeni);
    }
};

// Cards of this page sit close together; a little less room inside them
// leaves more for the lists.
void sik_kart(bilesenler::Kart& kart) {
    kart.duzen->setContentsMargins(12, 10, 12, 12);
    kart.duzen->setSpacing(6);
}

// A button that shows only an icon: as narrow as it is high.
void simge_dugmesi(QPushButton& dugme, const QString& simge_adi, const QString& ipucu) {
    bilesenler::tema_simgesi(dugme, simge_adi);
    dugme.setToolTip(ipucu);
    dugme.setStyleSheet(QStringLiteral("padding: 6px;"));
}

}  // namespace

QStringList ceviri_olan_diller() {
    const QString dizin = ceviri::dil_dizini() + u'/';
    QStringList kodlar;
    for (const QString& kod : ceviri::KODLAR()) {
        if (QFileInfo::exists(dizin + kod + QStringLiteral(".json"))) kodlar << kod;
    }
    return kodlar;
}

QWidget* AnaPencere::_kurulum_sayfasi() {
    auto* sayfa = new QWidget;
    auto* duzen = new QVBoxLayout(sayfa);
    duzen->setContentsMargins(18, 14, 18, 14);
    duzen->setSpacing(10);
    const Json tercih = ayarlar::ayarlari_oku();

    // Language: filled and selected before anyone listens, so building the
    // page switches nothing.
    _dil = new DilKutusu;
    for (const QString& kod : ceviri_olan_diller()) _dil->addItem(ceviri::dil_adi(kod), kod);
    _dil->setCurrentIndex(std::max(0, _dil->findData(ceviri::aktif_dil())));
    connect(_dil, &QComboBox::currentIndexChanged, this, ic::koru([this] { _dil_secildi(); }));

    // Header. The three controls on the right move below the product name
    // together when a language makes them too wide for one line.
    auto* ust_satir = new QHBoxLayout;
    ust_satir->setSpacing(6);
    auto* ikon = new QLabel;
    ikon->setPixmap(urun_simge::uygulama_ikonu().pixmap(34, 34));
    ikon->setFixedSize(34, 34);
    auto* urun = new QLabel(ic::urun_adi());
    urun->setFont(bilesenler::yazi_tipi(*this, 1.6, true));
    urun->setMinimumHeight(34);
    _ayar_dugmesi = new QPushButton;
    simge_dugmesi(*_ayar_dugmesi, QStringLiteral("settings"), D("ayarlar.baslik"));
    connect(_ayar_dugmesi, &QPushButton::clicked, this, ic::koru([this] { _ayarlari_ac(); }));
    _rapor = new QPushButton(D("rapor.dugme"));
    connect(_rapor, &QPushButton::clicked, this, ic::koru([this] { _rapor_ac(); }));
    auto* denetimler = new akis_duzeni::AkisDuzeni(6, 6, true);
    denetimler->addWidget(_ayar_dugmesi);
    denetimler->addWidget(_rapor);
    denetimler->addWidget(_dil);
    ust_satir->addWidget(ikon, 0, Qt::AlignTop);
    ust_satir->addWidget(urun, 0, Qt::AlignTop);
    ust_satir->addLayout(denetimler, 1);
    duzen->addLayout(ust_satir);

    // Statistics tiles.
    auto* kutular = new QHBoxLayout;
    _bugun = new tema::IstatistikKutusu(D("istatistik.bugun"));
    _hafta = new tema::IstatistikKutusu(D("istatistik.hafta"));
    _seri = new tema::IstatistikKutusu(D("istatistik.seri"));
    kutular->addWidget(_bugun, 1);
    kutular->addWidget(_hafta, 1);
    kutular->addWidget(_seri, 1);
    for (tema::IstatistikKutusu* kutu : {_bugun, _hafta, _seri}) kutu->duzen->setContentsMargins(10, 8, 10, 8);
    duzen->addLayout(kutular);
    _istatistigi_tazele();

    // Duration card.
    auto* sure_karti = new bilesenler::Kart(D("kurulum.sure"));
    sik_kart(*sure_karti);
    _sure_grubu = new QButtonGroup(this);
    const int son_sure = tam_sayi(tercih, "sure_dk", ayarlar::VARSAYILAN_SURE_DK, 1, ayarlar::EN_UZUN_SURE_DK);
    auto* satir = new QHBoxLayout;
    satir->setSpacing(6);
    for (const int dk : ayarlar::HAZIR_SURELER_DK) satir->addWidget(_sure_dugmesi(D("kurulum.dk", {{"dk", dk}}), dk));
    _ozel = _sure_dugmesi(D("kurulum.ozel"), 0);
    _pomodoro = _sure_dugmesi(D("kurulum.pomodoro"), POMODORO);
    satir->addWidget(_ozel);
    satir->addWidget(_pomodoro);
    sure_karti->duzen->addLayout(satir);

    _ozel_dk = new QSpinBox;
    _ozel_dk->setRange(1, ayarlar::EN_UZUN_SURE_DK);
    _ozel_dk->setSuffix(D("kurulum.dk_sonek"));
    _ozel_dk->setValue(son_sure);
    sure_karti->duzen->addWidget(_ozel_dk, 0, Qt::AlignLeading);

    auto* pomodoro_satiri = new QHBoxLayout;
    pomodoro_satiri->setSpacing(10);
    _pomodoro_dongu = new QSpinBox;
    _pomodoro_dongu->setRange(1, 8);
    _pomodoro_dongu->setSuffix(D("kurulum.pomodoro_sonek"));
    _pomodoro_dongu->setValue(
        tam_sayi(tercih, "pomodoro_dongu", ayarlar::POMODORO_VARSAYILAN_DONGU, 1, 8));
    _pomodoro_aciklama = bilesenler::soluk();
    _pomodoro_aciklama->setWordWrap(true);
    pomodoro_satiri->addWidget(_pomodoro_dongu, 0, Qt::AlignTop);
    pomodoro_satiri->addWidget(_pomodoro_aciklama, 1);
    sure_karti->duzen->addLayout(pomodoro_satiri);
    connect(_pomodoro_dongu, &QSpinBox::valueChanged, this, ic::koru([this] { _sure_degisti(); }));

    // Only a ready-made length is chosen by its stored minutes: every other
    // value, whatever it is, means the custom toggle. Pomodoro comes only
    // from its own flag.
    if (ic::tercih_dogru(tercih, "pomodoro")) {
        _pomodoro->setChecked(true);
    } else if (hazir_sure_mi(son_sure)) {
        _sure_grubu->button(son_sure)->setChecked(true);
    } else {
        _ozel->setChecked(true);
    }
    connect(_sure_grubu, &QButtonGroup::idToggled, this, ic::koru([this] { _sure_degisti(); }));
    _sure_degisti();
    duzen->addWidget(sure_karti);

    // Lists card.
    auto* engel_karti = new bilesenler::Kart(D("kurulum.ne_engellensin"));
    sik_kart(*engel_karti);
    auto* hazir = new akis_duzeni::AkisDuzeni(6, 6);
    for (const ayarlar::HazirListe& liste : ayarlar::HAZIR_LISTELER()) {
        auto* cip = new QPushButton(D(QStringLiteral("hazir.") + liste.kategori));
        bilesenler::tema_simgesi(*cip, QStringLiteral("add"), 16);
        cip->setObjectName(QStringLiteral("cip"));
        cip->setIconSize(QSize(16, 16));
        cip->setStyleSheet(QStringLiteral("padding: 4px 9px;"));
        const QString anahtar = liste.kategori;
        connect(cip, &QPushButton::clicked, this, ic::koru([this, anahtar] { _hazir_ekle(anahtar); }));
        hazir->addWidget(cip);
    }
    engel_karti->duzen->addLayout(hazir);

    auto* profil_satiri = new QHBoxLayout;
    profil_satiri->setSpacing(6);
    auto* profil_etiketi = new QLabel(D("profil.etiket"));
    _profil = new bilesenler::SecimKutusu;
    // Narrower than the names it may show, so the row fits the smallest
    // window in every language; it takes the free width of the row.
    _profil->setMinimumWidth(130);
    auto* profil_kaydet = new QPushButton(D("profil.kaydet"));
    _profil_sil = new QPushButton;
    simge_dugmesi(*_profil_sil, QStringLiteral("delete"), D("profil.sil"));
    profil_satiri->addWidget(profil_etiketi);
    profil_satiri->addWidget(_profil, 1);
    profil_satiri->addWidget(profil_kaydet);
    profil_satiri->addWidget(_profil_sil);
    engel_karti->duzen->addLayout(profil_satiri);
    _profilleri_doldur(metin(tercih, "profil"));
    connect(_profil, &QComboBox::activated, this, ic::koru([this] { _profil_secildi(); }));
    connect(profil_kaydet, &QPushButton::clicked, this, ic::koru([this] { _profil_kaydet(); }));
    connect(_profil_sil, &QPushButton::clicked, this, ic::koru([this] { _profil_sil_tiklandi(); }));

    _sekmeler = new QTabWidget;
    _sekmeler->setDocumentMode(true);
    // The selected tab is underlined; the style's base line across the bar
    // would be drawn in a colour of its own that the dark theme does not set.
    _sekmeler->tabBar()->setDrawBase(false);
    _sekmeler->addTab(_program_sekmesi(tercih), QString());
    _sekmeler->addTab(_site_sekmesi(tercih), QString());
    engel_karti->duzen->addWidget(_sekmeler, 1);
    duzen->addWidget(engel_karti, 1);

    // Hard mode and schedules.
    auto* alt_satir = new QHBoxLayout;
    _zorlu = new QCheckBox(D("kurulum.zorlu"));
    _zorlu->setToolTip(D("kurulum.zorlu_ipucu"));
    _zorlu->setChecked(ic::tercih_dogru(tercih, "zorlu"));
    _zamanlama_dugmesi = new QPushButton;
    connect(_zamanlama_dugmesi, &QPushButton::clicked, this, ic::koru([this] { _zamanlamayi_duzenle(); }));
    _zamanlama_metni();
    alt_satir->addWidget(_zorlu);
    alt_satir->addStretch(1);
    alt_satir->addWidget(_zamanlama_dugmesi);
    duzen->addLayout(alt_satir);

    _baslat = new tema::BirincilDugme(D("kurulum.baslat"));
    _baslat->setDefault(true);
    bilesenler::asgari_yukseklik(*_baslat, 48);
    _baslat->setFont(bilesenler::yazi_tipi(*this, 1.15, true));
    connect(_baslat, &QPushButton::clicked, this, ic::koru([this] { _baslat_tiklandi(); }));
    duzen->addWidget(_baslat);

    // Wired only now that the tab builders have filled the lists.
    for (QListWidget* liste : {_programlar, _siteler}) {
        connect(liste->model(), &QAbstractItemModel::rowsInserted, this, ic::koru([this] { _kurulum_durumu(); }));
        connect(liste->model(), &QAbstractItemModel::rowsRemoved, this, ic::koru([this] { _kurulum_durumu(); }));
        connect(liste, &QListWidget::itemSelectionChanged, this, ic::koru([this] { _kurulum_durumu(); }));
    }
    _kurulum_durumu();

    // With the system's fonts larger than the page was laid out for, the
    // page scrolls instead of squeezing its controls or cutting their text.
    auto* kaydirma = new KaydirmaAlani;
    kaydirma->icerik_ayarla(sayfa);
    return kaydirma;
}

void AnaPencere::_erisim_adlari() {
    const std::pair<QWidget*, const char*> adlar[] = {
        {_ayar_dugmesi, "ayarlar.baslik"},
        {_profil_sil, "profil.sil"},
        {_dil, "eris.dil"},
        {_ozel_dk, "eris.ozel_sure"},
        {_pomodoro_dongu, "eris.pomodoro_dongu"},
        {_site_girdisi, "eris.site_girdisi"},
        {_programlar, "eris.programlar"},
        {_siteler, "eris.siteler"},
        {_zorlu, "kurulum.zorlu"},
        {_izin_modu, "kurulum.izin_modu"},
        {_profil, "eris.profil"},
        {_zamanlama_dugmesi, "eris.zamanlama"},
        {_rapor, "rapor.dugme"},
        {_mola, "eris.mola"},
    };
    for (const auto& [arac, anahtar] : adlar) {
        if (arac != nullptr) arac->setAccessibleName(D(QString::fromLatin1(anahtar)));
    }
}

// --- Duration ---------------------------------------------------------------------

QPushButton* AnaPencere::_sure_dugmesi(const QString& metin, int kimlik) {
    auto* dugme = new vurgu_dugmesi::VurguDugmesi(metin, true);
    dugme->setCheckable(true);
    bilesenler::asgari_yukseklik(*dugme, 34);
    _sure_grubu->addButton(dugme, kimlik);
    return dugme;
}

void AnaPencere::_sure_degisti() {
    _ozel_dk->setVisible(_ozel->isChecked());
    const bool pomodoro = _pomodoro->isChecked();
    _pomodoro_dongu->setVisible(pomodoro);
    _pomodoro_aciklama->setVisible(pomodoro);
    _pomodoro_aciklama->setText(
        D("kurulum.pomodoro_aciklama", {{"toplam", bilesenler::sure_ozeti(_secili_sure_dk() * 60.0)}}));
}

int AnaPencere::_secili_sure_dk() {
    const int kimlik = _sure_grubu->checkedId();
    if (kimlik == POMODORO) {
        const int dongu_dk = (ayarlar::POMODORO_VESK_SN + ayarlar::POMODORO_MOLA_SN) / 60;
        return _pomodoro_dongu->value() * dongu_dk - ayarlar::POMODORO_MOLA_SN / 60;
    }
    if (kimlik <= 0) return _ozel_dk->value();
    return kimlik;
}

// --- Start by hand ----------------------------------------------------------------

void AnaPencere::_izin_degisti(bool /*acik*/) { _kurulum_durumu(); }

void AnaPencere::_baslat_tiklandi() {
    if (_oturum) return;
    // Each question runs a nested event loop in which the tick goes on and
    // may open a scheduled session. An answer then no longer fits what the
    // window holds, so the start gives way to that session.
    const std::uint64_t oturum_no = _oturum_no;
    const auto baska_oturum_basladi = [&] { return _oturum || _oturum_no != oturum_no; };
    Sorucu& sorucu = *_hizmetler.sorucu;

    const QStringList programlar = _ogeler(*_programlar);
    QStringList siteler = _ogeler(*_siteler);
    bool izin = _izin_modu->isChecked();
    if ((!siteler.isEmpty() || izin) && !_hizmetler.yonetici_mi()) {
        if (!sorucu.soru(this, ic::urun_adi(), D("kurulum.yonetici_soru")) || baska_oturum_basladi()) return;
        // For this session only: the screen keeps its sites and its box.
        siteler.clear();
        izin = false;
    }
    if (programlar.isEmpty() && siteler.isEmpty() && !izin) {
        sorucu.bilgi(this, ic::urun_adi(), D("kurulum.program_yok"));
        return;
    }
    const int dk = _secili_sure_dk();
    const bool zorlu = _zorlu->isChecked();
    if (zorlu) {
        if (!sorucu.soru(this, D("kurulum.zorlu"), D("kurulum.zorlu_soru", {{"dk", dk}})) || baska_oturum_basladi()) {
            return;
        }
    }
    const bool pomodoro = _pomodoro->isChecked();

    // The choices become the defaults of the next start. The lists are
    // stored as the screen shows them, also the sites dropped above.
    _listeleri_kaydet();
    ayarlar::ayar_yaz("pomodoro", pomodoro);
    if (pomodoro) {
        ayarlar::ayar_yaz("pomodoro_dongu", _pomodoro_dongu->value());
    } else {
        ayarlar::ayar_yaz("sure_dk", dk);
    }
    ayarlar::ayar_yaz("zorlu", zorlu);
    ayarlar::ayar_yaz("izin_modu", izin);

    _oturumu_ac(oturum::yeni(dk * 60.0, programlar, siteler, zorlu, {}, pomodoro, izin, *_hizmetler.saat));
}

// --- Statistics tiles and language ---------------------------------------------------

void AnaPencere::_istatistigi_tazele() {
    const istatistik::Ozet o = istatistik::ozet(*_hizmetler.saat);
    _bugun->ayarla(bilesenler::sure_ozeti(static_cast<double>(o.bugun_sn)));
    _hafta->ayarla(bilesenler::sure_ozeti(static_cast<double>(o.hafta_sn)));
    _seri->ayarla(D("bicim.gun", {{"sayi", o.seri_gun}}));
}

void AnaPencere::_dil_secildi() {
    const QString kod = _dil->currentData().toString();
    if (kod.isEmpty()) return;
    try {
        ayarlar::ayar_yaz("dil", kod.toStdString());
        _listeleri_kaydet();
    } catch (...) {
        // The settings cannot be written: the language stays as it is, and
        // so does the choice the combo shows.
        const QSignalBlocker sessiz(_dil);
        _dil->setCurrentIndex(std::max(0, _dil->findData(ceviri::aktif_dil())));
        throw;
    }
    if (auto* uygulama = qobject_cast<QApplication*>(QCoreApplication::instance())) dil::uygula(*uygulama, kod);
    // Without a way to build a new window this one keeps the texts it was
    // built with; the choice takes effect at the next start.
    if (!_dil_degisti) return;
    // This window is done: it must run no more ticks (and so start no
    // scheduled session) while its successor takes over the tray.
    _zamanlayici->stop();
    _tepsi->gizle();
    hide();
    // Deleted later, not now: this runs inside a signal of its own combo box.
    deleteLater();
    _dil_degisti();
}

// --- Handled elsewhere --------------------------------------------------------------

}  // namespace vesk::arayuz::ana_pencere
