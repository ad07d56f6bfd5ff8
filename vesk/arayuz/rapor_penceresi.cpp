/*
 * Builds the weekly report from a single istatistik::haftalik snapshot taken with the given clock.
 * Four totals fill the statistic boxes. The per-day seconds become bars, and the most-blocked
 * names become a two-column grid. The window reads the data once and does not refresh it. The
 * constructor without a clock uses the system clock.
 */
#include "vesk/arayuz/rapor_penceresi.h"

#include "vesk/arayuz/bilesenler.h"
#include "vesk/ceviri.h"
#include "vesk/istatistik.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

namespace vesk::arayuz::rapor_penceresi {

using ceviri::D;
namespace b = bilesenler;

// A count of zero or less returns 0 instead of dividing by zero. Otherwise the percentage is
// rounded by the current mode, round-half-even by default. For example, 2 of 3 gives 66.67, shown
// as 67, and 1 of 8 gives 12.5, shown as 12.
int _tamamlanan_orani(qint64 tamamlanan, qint64 oturum) {
    if (oturum <= 0) return 0;
    return static_cast<int>(std::nearbyint(100.0 * static_cast<double>(tamamlanan) / static_cast<double>(oturum)));
}

RaporPenceresi::RaporPenceresi(QWidget* ebeveyn) : RaporPenceresi(sistem_saati(), ebeveyn) {}

RaporPenceresi::RaporPenceresi(const Saat& saat, QWidget* ebeveyn) : QDialog(ebeveyn) {
    setWindowTitle(D("rapor.baslik"));
    setMinimumWidth(500);

    // Read once here, and every box, bar and row below comes from this one snapshot.
    const istatistik::Haftalik veri = istatistik::haftalik(saat);

    auto* baslik = new QLabel(D("rapor.baslik"));
    baslik->setFont(b::yazi_tipi(*this, 1.4, true));

    auto* kutular = new QHBoxLayout;
    const QString degerler[][2] = {
        {D("rapor.toplam"), b::sure_ozeti(static_cast<double>(veri.toplam_sn))},
        {D("rapor.oturum"), QString::number(veri.oturum)},
        {D("rapor.tamamlanan"), D("bicim.yuzde", {{"oran", _tamamlanan_orani(veri.tamamlanan, veri.oturum)}})},
        {D("rapor.engellenen"), QString::number(veri.engellenen)},
    };
    for (const auto& [aciklama, deger] : degerler) {
        auto* kutu = new b::IstatistikKutusu(aciklama);
        kutu->ayarla(deger);
        kutular->addWidget(kutu);
    }

    auto* grafik_karti = new b::Kart(D("rapor.gunluk"));
    auto* grafik = new b::CubukGrafik;
    QList<b::CubukGirisi> cubuklar;
    // A default-constructed QLocale is the default locale. The short day names therefore follow
    // whatever QLocale::setDefault last set.
    const QLocale yerel;
    for (const auto& [gun, sn] : veri.gunler) {
        const auto deger = static_cast<double>(sn);
        // dayOfWeek is 1 for Monday through 7 for Sunday, which is the range dayName takes. The
        // bar keeps the raw seconds as its value and shows the formatted duration as its text.
        cubuklar.append({yerel.dayName(gun.dayOfWeek(), QLocale::ShortFormat), deger, b::sure_ozeti(deger)});
    }
    grafik->ayarla(cubuklar);
    grafik_karti->duzen->addWidget(grafik);

    auto* en_cok_karti = new b::Kart(D("rapor.en_cok"));
    if (!veri.en_cok.empty()) {
        auto* izgara = new QGridLayout;
        // The name column takes all the extra width, so the counts stay in a narrow column on the
        // right.
        izgara->setColumnStretch(0, 1);
        izgara->setColumnStretch(1, 0);
        int satir = 0;
        for (const auto& [ad, sayi] : veri.en_cok) {
            // Names come from the history file: never read as markup.
            auto* ad_etiketi = new QLabel(ad);
            ad_etiketi->setTextFormat(Qt::PlainText);
            b::basa_yasla(*ad_etiketi);
            auto* sayi_etiketi = new QLabel(D("rapor.deneme", {{"sayi", sayi}}));
            sayi_etiketi->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            izgara->addWidget(ad_etiketi, satir, 0);
            izgara->addWidget(sayi_etiketi, satir, 1);
            ++satir;
        }
        en_cok_karti->duzen->addLayout(izgara);
    } else {
        // When there are no names, the card holds a single faint line instead of an empty grid.
        en_cok_karti->duzen->addWidget(b::soluk(D("rapor.bos")));
    }

    // As in the about dialog, the only button ends the dialog rejected.
    auto* dugmeler = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(dugmeler, &QDialogButtonBox::rejected, this, &QDialog::reject);
    b::kapat_simgesi(*dugmeler);

    auto* duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(20, 18, 20, 16);
    duzen->setSpacing(12);
    duzen->addWidget(baslik);
    duzen->addLayout(kutular);
    duzen->addWidget(grafik_karti);
    duzen->addWidget(en_cok_karti);
    duzen->addWidget(dugmeler);
}

}  // namespace vesk::arayuz::rapor_penceresi
