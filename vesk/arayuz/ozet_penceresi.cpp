/*
 * Builds the end-of-session summary from values the caller passes in. The title and subtitle
 * depend on whether the session completed. Three statistic boxes show the duration, the blocked
 * attempts and the day streak. The most-blocked name is added only when _en_cok finds one, and it
 * is shown as plain text.
 */
#include "vesk/arayuz/ozet_penceresi.h"

#include "vesk/arayuz/bilesenler.h"
#include "vesk/arayuz/urun_simge.h"
#include "vesk/ceviri.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vesk::arayuz::ozet_penceresi {

using ceviri::D;

// The strict ">" keeps the first of equal counts. For example, [("a",3),("b",5),("c",5)] gives
// ("b",5). An empty list leaves secilen empty.
std::optional<std::pair<QString, std::int64_t>> _en_cok(const oturum::Adlar& adlar) {
    std::optional<std::pair<QString, std::int64_t>> secilen;
    for (const auto& ad : adlar) {
        if (!secilen || ad.second > secilen->second) secilen = ad;
    }
    return secilen;
}

OzetPenceresi::OzetPenceresi(double sure_sn, bool tamamlandi, std::int64_t engellenen, const oturum::Adlar& adlar,
                             std::int64_t seri_gun, QWidget* ebeveyn)
    : QDialog(ebeveyn) {
    setWindowTitle(D("ozet.pencere"));
    setMinimumWidth(420);
    // The dialog deletes itself when closed, so a caller that shows it non-modally must not keep
    // or delete the pointer.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* ikon = new QLabel;
    ikon->setPixmap(urun_simge::uygulama_ikonu().pixmap(48, 48));
    ikon->setAlignment(Qt::AlignCenter);

    auto* baslik = new QLabel(D(tamamlandi ? "ozet.tamamlandi" : "ozet.bitti"));
    baslik->setFont(bilesenler::yazi_tipi(*this, 1.5, true));
    baslik->setAlignment(Qt::AlignCenter);

    QLabel* alt = bilesenler::soluk(D(tamamlandi ? "ozet.tamamlandi_alt" : "ozet.bitti_alt"));
    alt->setAlignment(Qt::AlignCenter);
    alt->setWordWrap(true);

    auto* kutular = new QHBoxLayout;
    kutular->setContentsMargins(0, 0, 0, 0);
    // Each row is a label and an already formatted value. The loop turns each row into one box, in
    // this order.
    const QString degerler[][2] = {
        {D("ozet.sure"), bilesenler::sure_ozeti(sure_sn)},
        {D("oturum.deneme_kisa"), QString::number(engellenen)},
        {D("istatistik.seri"), D("bicim.gun", {{"sayi", seri_gun}})},
    };
    for (const auto& [aciklama, deger] : degerler) {
        auto* kutu = new bilesenler::IstatistikKutusu(aciklama);
        kutu->ayarla(deger);
        kutular->addWidget(kutu);
    }

    auto* duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(24, 20, 24, 16);
    duzen->setSpacing(12);
    duzen->addWidget(ikon);
    duzen->addWidget(baslik);
    duzen->addWidget(alt);
    duzen->addLayout(kutular);

    // With no names, the row is left out entirely instead of showing an empty line.
    if (const auto en_cok = _en_cok(adlar)) {
        QLabel* satir = bilesenler::soluk(D("ozet.en_cok", {{"ad", en_cok->first}, {"sayi", en_cok->second}}));
        // The name comes from the session file: never read as markup.
        satir->setTextFormat(Qt::PlainText);
        satir->setAlignment(Qt::AlignCenter);
        duzen->addWidget(satir);
    }

    // The only button is Ok, which accepts and closes the dialog.
    auto* dugmeler = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(dugmeler, &QDialogButtonBox::accepted, this, &QDialog::accept);
    duzen->addWidget(dugmeler);
}

}  // namespace vesk::arayuz::ozet_penceresi
