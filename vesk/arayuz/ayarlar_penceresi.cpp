/*
 * Builds the settings dialog from three cards (notification preferences, update check, data and
 * about) plus a version line, and sends the OK, check, reset and about buttons through
 * gunluk::korumali. The manual check runs on the worker from _simdi_kontrol, whose callback
 * unpacks the std::any result and hands it to _kontrol_bitti. The _kapandi flag, set on finished,
 * keeps a late result from touching a closed window. A function-local Denetim lets tests replace
 * the update address and check; while its denetleyici is empty, the build's address and
 * guncelleme::kontrol_et are used.
 */
#include "vesk/arayuz/ayarlar_penceresi.h"

#include "vesk/arayuz/bilesenler.h"
#include "vesk/arayuz/hakkinda_penceresi.h"
#include "vesk/arayuz/isci.h"
#include "vesk/arayuz/sorucu.h"
#include "vesk/ceviri.h"
#include "vesk/gunluk.h"
#include "vesk/istatistik.h"
#include "vesk/platform/arayuz/acici.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <any>
#include <utility>

namespace vesk::arayuz::ayarlar_penceresi {

using bilesenler::Kart;
using bilesenler::soluk;
using ceviri::D;
using guncelleme::YeniSurum;

namespace {

// An error text from outside (the network client, the server's answer) is
// cut to this many characters before it goes into the status line, so a
// long address cannot stretch the window.
constexpr qsizetype HATA_METNI_SINIRI = 300;

// The test override pair: an empty denetleyici means no override, and adres is then ignored.
struct Denetim {
    QString adres;
    Denetleyici denetleyici;
};

// A function-local static, built on first use, so the two readers and _denetimi_ayarla all share
// one instance.
Denetim& yerine_gecen() {
    static Denetim denetim;
    return denetim;
}

}  // namespace

// Callers always get a callable: the override when one is set, otherwise a lambda around
// guncelleme::kontrol_et.
Denetleyici _denetleyici() {
    if (yerine_gecen().denetleyici) return yerine_gecen().denetleyici;
    return [](const QString& adres) { return guncelleme::kontrol_et(adres); };
}

QString _guncelleme_adresi() {
    // The address follows the denetleyici, so an override with an empty adres still replaces the
    // build's address, and the constructor then treats the window as having no address.
    if (yerine_gecen().denetleyici) return yerine_gecen().adres;
    return QString::fromUtf8(ayarlar::GUNCELLEME_ADRESI);
}

void _denetimi_ayarla(const QString& adres, Denetleyici denetleyici) {
    // Both fields are replaced together; an empty denetleyici brings back the build's address and
    // check, whatever adres holds.
    yerine_gecen() = Denetim{adres, std::move(denetleyici)};
}

AyarlarPenceresi::AyarlarPenceresi(isci::Isci& isci, std::function<void()> istatistik_silindi, Sorucu* sorucu,
                                   QWidget* ebeveyn)
    : QDialog(ebeveyn),
      _isci(&isci),
      _istatistik_silindi(std::move(istatistik_silindi)),
      _sorucu(sorucu ? sorucu : &mesaj_kutusu_sorucu()) {
    setWindowTitle(D("ayarlar.baslik"));
    setMinimumWidth(460);

    auto* bildirim_karti = new Kart(D("ayarlar.bildirimler"));
    _bildirim = new QCheckBox(D("ayarlar.bildirim_acik"));
    _ozet = new QCheckBox(D("ayarlar.ozet_acik"));
    // Both notification boxes get the same setup: checked from the stored preference under their
    // key, then added to the card.
    for (auto [kutu, anahtar] : {std::pair{_bildirim, "bildirim_acik"}, std::pair{_ozet, "ozet_acik"}}) {
        kutu->setChecked(tercih(anahtar));
        bildirim_karti->duzen->addWidget(kutu);
    }

    auto* guncelleme_karti = new Kart(D("ayarlar.guncelleme"));
    _guncelleme = new QCheckBox(D("ayarlar.guncelleme_acik"));
    _guncelleme->setChecked(tercih("guncelleme_acik"));
    QLabel* aciklama = soluk(D("ayarlar.guncelleme_aciklama"));
    aciklama->setWordWrap(true);
    _kontrol = new QPushButton(D("ayarlar.simdi_kontrol"));
    connect(_kontrol, &QPushButton::clicked, this, [this] { gunluk::korumali([this] { _simdi_kontrol(); }); });
    _durum = soluk();
    _durum->setWordWrap(true);
    // It may show an error text from the network or the server.
    _durum->setTextFormat(Qt::PlainText);
    auto* satir = new QHBoxLayout;
    satir->addWidget(_kontrol, 0);
    satir->addWidget(_durum, 1);
    guncelleme_karti->duzen->addWidget(_guncelleme);
    guncelleme_karti->duzen->addWidget(aciklama);
    guncelleme_karti->duzen->addLayout(satir);
    // With no address, the update preference and the manual check are both disabled, so
    // _simdi_kontrol cannot be started from this window.
    if (_guncelleme_adresi().isEmpty()) {
        _guncelleme->setEnabled(false);
        _kontrol->setEnabled(false);
        _durum->setText(D("ayarlar.adres_yok"));
    }

    auto* veri_karti = new Kart(D("ayarlar.veri"));
    auto* sifirla = new QPushButton(D("ayarlar.istatistik_sifirla"));
    connect(sifirla, &QPushButton::clicked, this, [this] { gunluk::korumali([this] { _istatistigi_sifirla(); }); });
    auto* hakkinda = new QPushButton(D("hakkinda.baslik"));
    connect(hakkinda, &QPushButton::clicked, this, [this] { gunluk::korumali([this] { _hakkinda_ac(); }); });
    veri_karti->duzen->addWidget(sifirla);
    veri_karti->duzen->addWidget(hakkinda);

    QLabel* surum = soluk(D("ayarlar.surum", {{"ad", bilesenler::yalitilmis(QString::fromUtf8(ayarlar::UYGULAMA_ADI))},
                                              {"surum", ayarlar::SURUM}}));

    // OK goes through _kaydet, which decides whether to accept; Cancel rejects at once and writes
    // nothing.
    auto* dugmeler = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(dugmeler, &QDialogButtonBox::accepted, this, [this] { gunluk::korumali([this] { _kaydet(); }); });
    connect(dugmeler, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // A check still running when the window closes must not raise its
    // question over a window the user has left.
    connect(this, &QDialog::finished, this, [this] { _kapandi = true; });

    auto* duzen = new QVBoxLayout(this);
    duzen->setSpacing(12);
    duzen->addWidget(bildirim_karti);
    duzen->addWidget(guncelleme_karti);
    duzen->addWidget(veri_karti);
    duzen->addWidget(surum);
    duzen->addWidget(dugmeler);
}

void AyarlarPenceresi::_kaydet() {
    // These keys must match the ones the constructor reads through tercih.
    const std::pair<QCheckBox*, const char*> kutular[] = {
        {_bildirim, "bildirim_acik"}, {_ozet, "ozet_acik"}, {_guncelleme, "guncelleme_acik"}};
    try {
        // The writes run in order, so if the second one throws, the first is already stored and
        // the third is never written.
        for (const auto& [kutu, anahtar] : kutular) ayarlar::ayar_yaz(anahtar, kutu->isChecked());
    } catch (const std::exception& hata) {
        _sorucu->uyari(this, D("ayarlar.baslik"), D("ayarlar.kaydetme_hata", {{"hata", hata}}));
        return;
    }
    accept();
}

void AyarlarPenceresi::_simdi_kontrol() {
    // Stays disabled until _kontrol_bitti enables it again, so a second click cannot start an
    // overlapping check.
    _kontrol->setEnabled(false);
    _durum->setText(D("ayarlar.kontrol_ediliyor"));
    _isci->calistir(
        [adres = _guncelleme_adresi(), denetle = _denetleyici()]() -> std::any { return denetle(adres); },
        [this](std::any sonuc, std::exception_ptr hata) {
            gunluk::korumali([&] {
                std::optional<YeniSurum> yeni;
                // Any other content, an empty any included, leaves yeni empty, and hata then
                // decides which message is shown.
                if (auto* deger = std::any_cast<std::optional<YeniSurum>>(&sonuc)) yeni = *deger;
                _kontrol_bitti(yeni, hata);
            });
        },
        false, this);
}

void AyarlarPenceresi::_kontrol_bitti(const std::optional<YeniSurum>& yeni, std::exception_ptr hata) {
    // Returns before the button is enabled again, so nothing in a closed window is touched.
    if (_kapandi) return;
    _kontrol->setEnabled(true);
    if (hata) {
        const QString metin = gunluk::guvenli(isci::hata_metni(hata), HATA_METNI_SINIRI);
        _durum->setText(D("ayarlar.kontrol_hata", {{"hata", metin}}));
        return;
    }
    if (!yeni) {
        _durum->setText(D("ayarlar.guncel"));
        return;
    }
    _durum->setText(D("guncelleme.var", {{"surum", yeni->surum}}));
    // The answer comes from a nested event loop: keep what is needed, not
    // this window, which may be gone by then.
    const QString indirme = yeni->indirme;
    // The status line already shows the new version; only a yes hands the saved download address
    // to the platform.
    if (_sorucu->soru(this, D("ayarlar.guncelleme"), D("guncelleme.indir_soru", {{"surum", yeni->surum}}))) {
        platform::baglanti_ac(QUrl(indirme));
    }
}

void AyarlarPenceresi::_istatistigi_sifirla() {
    // The QPointer turns null if the window is destroyed while the question's loop runs, and in
    // that case nothing is deleted.
    QPointer<AyarlarPenceresi> bu(this);
    const bool evet = _sorucu->soru(this, D("ayarlar.veri"), D("ayarlar.sifirla_soru"));
    if (!evet || bu.isNull()) return;
    try {
        istatistik::sifirla();
    } catch (const std::exception& hata) {
        _sorucu->uyari(this, D("ayarlar.veri"), D("ayarlar.sifirlama_hata", {{"hata", hata}}));
        return;
    }
    // Runs only after a successful reset; a failure shows its warning and returns first.
    if (_istatistik_silindi) _istatistik_silindi();
}

void AyarlarPenceresi::_hakkinda_ac() {
    // The about window lives on the stack for the length of calistir and is destroyed when it
    // returns.
    hakkinda_penceresi::HakkindaPenceresi pencere(this);
    _sorucu->calistir(pencere);
}

}  // namespace vesk::arayuz::ayarlar_penceresi
