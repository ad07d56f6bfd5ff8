#include "vesk/arayuz/zamanlama_penceresi.h"

#include "vesk/arayuz/bilesenler.h"
#include "vesk/arayuz/sorucu.h"
#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"
#include "vesk/gunluk.h"
#include "vesk/profiller.h"
#include "vesk/zamanlama.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QStringList>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <exception>

namespace vesk::arayuz::zamanlama_penceresi {

using ceviri::D;

namespace {

const gunluk::Gunlukcu gunlukcu(QStringLiteral("vesk.arayuz.zamanlama_penceresi"));

// A row keeps its entry whole, so the caller gets back exactly what it gave.
struct Satir {
    Json z;
};

// Short name of weekday g (0 = Monday) in the interface language.
QString gun_adi(int g) { return QLocale().dayName(g + 1, QLocale::ShortFormat); }

QString metin_uyesi(const Json& z, const char* ad) {
    const auto it = z.find(ad);
    if (it == z.end() || !it->is_string()) return {};
    return metin(it->get_ref<const std::string&>());
}

// An icon from the theme on dugme, made again at every theme change; a
// missing or broken icon file is logged and the button goes without it
// rather than the editor failing to open.
void simge_koy(QPushButton& dugme, const QString& ad) {
    try {
        bilesenler::tema_simgesi(dugme, ad);
    } catch (const std::exception& hata) {
        gunlukcu.uyari(QStringLiteral("Simge yuklenemedi (%s): %s"), ad, hata);
    }
}

}  // namespace

QString ozet(const Json& z) {
    if (!z.is_object()) return {};
    const std::array<bool, 7> kume = zamanlama::gun_kumesi(z).value_or(std::array<bool, 7>{});
    std::set<int> gunler;
    for (int g = 0; g < 7; ++g)
        if (kume[static_cast<size_t>(g)]) gunler.insert(g);

    QString gun_metni;
    if (gunler.size() == 7) {
        gun_metni = D("zamanlama.her_gun");
    } else if (gunler == HAFTA_ICI) {
        gun_metni = D("zamanlama.hafta_ici");
    } else {
        QStringList adlar;
        for (const int g : gunler) adlar << gun_adi(g);
        gun_metni = adlar.join(QStringLiteral(", "));
    }

    QStringList parcalar;
    parcalar << D("zamanlama.ozet", {{"gunler", gun_metni},
                                     {"bas", metin_uyesi(z, "baslangic")},
                                     {"bit", metin_uyesi(z, "bitis")}});
    const QString profil = metin_uyesi(z, "profil");
    if (!profil.isEmpty()) parcalar << profil;
    const auto zorlu = z.find("zorlu");
    if (zorlu != z.end() && ayarlar::dogru_mu(*zorlu)) parcalar << D("zamanlama.zorlu");
    return parcalar.join(QStringLiteral(" \u00B7 "));
}

ZamanlamaPenceresi::ZamanlamaPenceresi(const std::vector<Json>& zamanlamalar, Sorucu* sorucu, QWidget* ebeveyn)
    : QDialog(ebeveyn), _sorucu(sorucu ? sorucu : &mesaj_kutusu_sorucu()) {
    setWindowTitle(D("zamanlama.baslik"));
    setMinimumWidth(460);

    auto* aciklama = new QLabel(D("zamanlama.aciklama"));
    aciklama->setWordWrap(true);

    _liste = new QListWidget;
    _liste->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The style sheet's row padding must be in effect before the first rows
    // go in: rows laid out unpolished keep their short spacing after the
    // first show and overlap.
    _liste->ensurePolished();
    for (const Json& z : zamanlamalar) _liste_ekle(z);

    auto* kaldir = new QPushButton(D("kurulum.kaldir"));
    simge_koy(*kaldir, QStringLiteral("delete"));
    connect(kaldir, &QPushButton::clicked, this, gunluk::korunan([this](bool) { _kaldir(); }));

    auto* gun_satiri = new QHBoxLayout;
    for (int g = 0; g < 7; ++g) {
        auto* dugme = new QPushButton(gun_adi(g));
        dugme->setCheckable(true);
        dugme->setChecked(HAFTA_ICI.contains(g));
        _gunler[static_cast<size_t>(g)] = dugme;
        gun_satiri->addWidget(dugme);
    }

    // A time reads hours first in every language. Laid out right to left the
    // field turns its parts round, and the part on the right, which a user
    // takes for the minutes, steps the hours. The field reverses its format
    // at the moment the format is set, so the direction comes first.
    _bas = new QTimeEdit(QTime(9, 0));
    _bit = new QTimeEdit(QTime(12, 0));
    for (QTimeEdit* alan : {_bas, _bit}) {
        alan->setLayoutDirection(Qt::LeftToRight);
        alan->setDisplayFormat(QLatin1String(SAAT));
    }

    _zorlu = new QCheckBox(D("zamanlama.zorlu"));

    // The profile goes into the schedule at the next add: a wheel notch or a
    // key that only passes over the box must not change it.
    _profil = new bilesenler::SecimKutusu;
    _profil->addItem(D("zamanlama.mevcut_liste"), QString());
    for (const auto& [ad, profil] : profiller::hepsi()) _profil->addItem(ad, ad);
    _profil->setCurrentIndex(0);

    auto* ekle = new QPushButton(D("secici.ekle"));
    simge_koy(*ekle, QStringLiteral("add"));
    connect(ekle, &QPushButton::clicked, this, gunluk::korunan([this](bool) { _ekle(); }));

    auto* saat_satiri = new QHBoxLayout;
    saat_satiri->addWidget(new QLabel(D("zamanlama.saat")));
    saat_satiri->addWidget(_bas);
    saat_satiri->addWidget(new QLabel(QStringLiteral("\u2013")));
    saat_satiri->addWidget(_bit);
    saat_satiri->addWidget(_profil);
    saat_satiri->addWidget(_zorlu);
    saat_satiri->addStretch(1);
    saat_satiri->addWidget(ekle);

    auto* dugmeler = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(dugmeler, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(dugmeler, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* duzen = new QVBoxLayout(this);
    duzen->addWidget(aciklama);
    duzen->addWidget(_liste, 1);
    duzen->addWidget(kaldir, 0, Qt::AlignRight);
    duzen->addSpacing(8);
    duzen->addWidget(new QLabel(D("zamanlama.yeni")));
    duzen->addLayout(gun_satiri);
    duzen->addLayout(saat_satiri);
    duzen->addWidget(dugmeler);
}

std::vector<Json> ZamanlamaPenceresi::zamanlamalar() const {
    std::vector<Json> sonuc;
    sonuc.reserve(static_cast<size_t>(_liste->count()));
    for (int i = 0; i < _liste->count(); ++i) sonuc.push_back(_liste->item(i)->data(Qt::UserRole).value<Satir>().z);
    return sonuc;
}

void ZamanlamaPenceresi::_liste_ekle(const Json& z) {
    auto* oge = new QListWidgetItem(ozet(z));
    oge->setData(Qt::UserRole, QVariant::fromValue(Satir{z}));
    _liste->addItem(oge);
}

void ZamanlamaPenceresi::_ekle() {
    QList<int> gunler;
    for (int g = 0; g < 7; ++g)
        if (_gunler[static_cast<size_t>(g)]->isChecked()) gunler << g;
    const QString bas = _bas->time().toString(QLatin1String(SAAT));
    const QString bit = _bit->time().toString(QLatin1String(SAAT));
    if (gunler.isEmpty() || bas == bit) {
        _sorucu->uyari(this, D("zamanlama.baslik"), D("zamanlama.gecersiz"));
        return;
    }
    // An end before the start is a range over midnight, which the schedule
    // check runs from the start day on.
    _liste_ekle(zamanlama::yeni(gunler, bas, bit, _zorlu->isChecked(), _profil->currentData().toString()));
}

void ZamanlamaPenceresi::_kaldir() {
    for (QListWidgetItem* oge : _liste->selectedItems()) delete _liste->takeItem(_liste->row(oge));
}

}  // namespace vesk::arayuz::zamanlama_penceresi
