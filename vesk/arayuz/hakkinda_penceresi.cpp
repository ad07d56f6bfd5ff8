/*
 * Builds the about dialog from fixed product constants and translated texts. Each link is an
 * HTML-escaped anchor made by _baglanti. Automatic opening is turned off on the labels, so their
 * clicks come back through linkActivated. From there _baglantiyi_ac passes them to the platform
 * opener. Each click handler runs under gunluk::korumali, so a failure while opening is logged and
 * the dialog stays up.
 */
#include "vesk/arayuz/hakkinda_penceresi.h"

#include "vesk/arayuz/bilesenler.h"
#include "vesk/arayuz/urun_simge.h"
#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"
#include "vesk/gunluk.h"
#include "vesk/platform/arayuz/acici.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vesk::arayuz::hakkinda_penceresi {

using bilesenler::soluk;
using bilesenler::yazi_tipi;
using ceviri::D;

namespace {

// Turns the UTF-8 constants from the settings header into QString.
QString metin(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// For example, adres "a&b" and metin "<x>" give '<a href="a&amp;b">&lt;x&gt;</a>'. Escaping the
// quote keeps the address from closing the attribute.
QString _baglanti(const QString& adres, const QString& metin) {
    return QStringLiteral("<a href=\"") + adres.toHtmlEscaped() + QStringLiteral("\">") + metin.toHtmlEscaped() +
           QStringLiteral("</a>");
}

void _baglantiyi_ac(const QString& adres) { platform::baglanti_ac(QUrl(adres)); }

HakkindaPenceresi::HakkindaPenceresi(QWidget* ebeveyn) : QDialog(ebeveyn) {
    setWindowTitle(D("hakkinda.baslik"));
    setMinimumWidth(420);

    auto* ikon = new QLabel;
    ikon->setPixmap(urun_simge::uygulama_ikonu().pixmap(56, 56));

    auto* ad = new QLabel(metin(ayarlar::UYGULAMA_ADI));
    ad->setFont(yazi_tipi(*this, 1.6, true));
    QLabel* surum = soluk(D("hakkinda.surum", {{"surum", ayarlar::SURUM}}));

    auto* ust = new QVBoxLayout;
    ust->addWidget(ad);
    ust->addWidget(surum);

    auto* ust_satir = new QHBoxLayout;
    ust_satir->addWidget(ikon);
    ust_satir->addLayout(ust);
    ust_satir->addStretch(1);

    QLabel* telif = soluk(D("hakkinda.telif", {{"sirket", bilesenler::yalitilmis(metin(ayarlar::SIRKET))}}));

    // Links go through our opener instead of the label's own, so only https
    // and mailto ever leave the program.
    const QString eposta = metin(ayarlar::DESTEK_EPOSTA);
    // The address is both the href, with "mailto:" in front, and the visible text. The anchor is
    // built escaped before D places it into the translated sentence.
    auto* destek = new QLabel(D("hakkinda.destek", {{"eposta", _baglanti(QStringLiteral("mailto:") + eposta, eposta)}}));
    // With automatic opening off, the label only emits linkActivated, and the handler below
    // decides what to open.
    destek->setOpenExternalLinks(false);
    connect(destek, &QLabel::linkActivated, this,
            [](const QString& adres) { gunluk::korumali([&] { _baglantiyi_ac(adres); }); });

    const QStringList capalar{
        _baglanti(metin(ayarlar::GIZLILIK_ADRESI), D("hakkinda.gizlilik")),
        _baglanti(metin(ayarlar::UCUNCU_TARAF_ADRESI), D("hakkinda.ucuncu_taraf")),
        _baglanti(metin(ayarlar::SITE_ADRESI), D("hakkinda.site")),
    };
    // The three anchors are joined with a spaced middle dot.
    auto* baglantilar = new QLabel(capalar.join(QString::fromUtf8(" \u00B7 ")));
    baglantilar->setOpenExternalLinks(false);
    // Lets the links be reached by keyboard as well as mouse.
    baglantilar->setTextInteractionFlags(Qt::TextBrowserInteraction);
    connect(baglantilar, &QLabel::linkActivated, this,
            [](const QString& adres) { gunluk::korumali([&] { _baglantiyi_ac(adres); }); });

    auto* log = new QPushButton(D("hakkinda.log_ac"));
    // The folder is asked for anew at every click; a folder that cannot be
    // shown gives no message.
    connect(log, &QPushButton::clicked, this,
            [] { gunluk::korumali([] { platform::klasor_ac(gunluk::klasor()); }); });

    // The only button emits rejected, which is wired to reject. No path reaches accept.
    auto* dugmeler = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(dugmeler, &QDialogButtonBox::rejected, this, &QDialog::reject);
    bilesenler::kapat_simgesi(*dugmeler);

    // Passing this makes the layout the dialog's own. The added widgets and layouts become its
    // children and are deleted with it.
    auto* duzen = new QVBoxLayout(this);
    duzen->setSpacing(12);
    duzen->addLayout(ust_satir);
    duzen->addWidget(telif);
    duzen->addWidget(destek);
    duzen->addWidget(baglantilar);
    duzen->addWidget(log, 0, Qt::AlignLeft);
    duzen->addStretch(1);
    duzen->addWidget(dugmeler);
}

}  // namespace vesk::arayuz::hakkinda_penceresi
