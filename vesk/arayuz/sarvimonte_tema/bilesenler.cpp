/*
 * Implements the theme's font helpers and shared widgets. Each widget builds a style sheet from
 * etkin_belirtecler() and the spacing and radius constants. It applies the sheet in its
 * constructor and connects the same painting method to the theme-changed signal, so it repaints
 * after every theme application. IstatistikKutusu builds on Kart's layout and repaints only its
 * description's colour, alongside the repaint Kart keeps doing for the frame.
 */
#include "vesk/arayuz/sarvimonte_tema/bilesenler.h"

#include "vesk/arayuz/sarvimonte_tema/belirtecler.h"
#include "vesk/arayuz/sarvimonte_tema/tema.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vesk::arayuz::sarvimonte_tema {

QFont _yazi(const QWidget& kaynak, std::optional<int> punto, bool kalin) {
    // Starting from the widget's own font keeps its family and other settings; only the size and
    // the weight change.
    QFont yazi = kaynak.font();
    if (punto) yazi.setPointSize(*punto);
    yazi.setBold(kalin);
    return yazi;
}

QFont baslik_yazisi(const QWidget& kaynak) { return _yazi(kaynak, PUNTO_BASLIK, KALIN_BASLIK); }

QFont alt_baslik_yazisi(const QWidget& kaynak) { return _yazi(kaynak, PUNTO_ALT_BASLIK, KALIN_ALT_BASLIK); }

void basa_yasla(QLabel& etiket) {
    const Qt::Alignment dikey = etiket.alignment() & Qt::AlignVertical_Mask;
    // AlignAbsolute makes Left and Right mean the physical edges, so a right-to-left label really
    // gets the right edge instead of having it mirrored back. Only the vertical bits of the old
    // alignment survive.
    etiket.setAlignment(Qt::AlignAbsolute | (etiket.isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | dikey);
}

// --- Kart ------------------------------------------------------------------------

Kart::Kart(const QString& baslik, QWidget* ebeveyn) : QFrame(ebeveyn) {
    setObjectName(QStringLiteral("SarvimonteKart"));
    duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(BOSLUK_16, BOSLUK_16, BOSLUK_16, BOSLUK_16);
    duzen->setSpacing(BOSLUK_8);
    // Set before the check so a card without a title keeps a null label, which baslik_ayarla then
    // skips.
    baslik_etiketi = nullptr;
    if (!baslik.isEmpty()) {
        baslik_etiketi = new QLabel(baslik, this);
        baslik_etiketi->setFont(alt_baslik_yazisi(*this));
        duzen->addWidget(baslik_etiketi);
    }
    // Painted once now, then again through the connection below on each theme change.
    _boya();
    connect(&tema_degisti_sinyali(), &TemaSinyalleri::degisti, this, &Kart::_boya);
}

void Kart::baslik_ayarla(const QString& metin) {
    if (baslik_etiketi != nullptr) baslik_etiketi->setText(metin);
}

void Kart::_boya() {
    const Belirtecler& b = etkin_belirtecler();
    // The rule selects by object name, so labels inside the card (QLabel is
    // a QFrame too) keep their own look.
    setStyleSheet(QStringLiteral("QFrame#SarvimonteKart { background-color: ") + b.zemin_alt +
                  QStringLiteral("; border: 1px solid ") + b.cizgi + QStringLiteral("; border-radius: ") +
                  QString::number(YARICAP_PANEL) + QStringLiteral("px; }"));
}

// --- IstatistikKutusu --------------------------------------------------------------

IstatistikKutusu::IstatistikKutusu(const QString& aciklama_metni, QWidget* ebeveyn) : Kart(QString(), ebeveyn) {
    // Tighter than Kart's BOSLUK_8, so value and description read as one unit. The card was given
    // an empty title, so the layout holds only these two labels.
    duzen->setSpacing(BOSLUK_4);
    deger = new QLabel(QStringLiteral("--"), this);
    deger->setFont(baslik_yazisi(*deger));
    basa_yasla(*deger);
    duzen->addWidget(deger);
    aciklama = new QLabel(aciklama_metni, this);
    basa_yasla(*aciklama);
    // Only the description's colour is set here; the card's frame style comes from Kart::_boya,
    // which also keeps running on theme changes.
    _aciklama_boya();
    duzen->addWidget(aciklama);
    connect(&tema_degisti_sinyali(), &TemaSinyalleri::degisti, this, &IstatistikKutusu::_aciklama_boya);
}

void IstatistikKutusu::ayarla(const QString& deger_metni, const QString& ipucu) {
    deger->setText(deger_metni);
    // The tool tip sits on the whole box, not on the value label alone.
    setToolTip(ipucu);
}

void IstatistikKutusu::aciklama_ayarla(const QString& metin) { aciklama->setText(metin); }

void IstatistikKutusu::_aciklama_boya() {
    aciklama->setStyleSheet(QStringLiteral("color: ") + etkin_belirtecler().metin_soluk + QStringLiteral(";"));
}

// --- BirincilDugme -----------------------------------------------------------------

BirincilDugme::BirincilDugme(const QString& metin, QWidget* ebeveyn) : QPushButton(metin, ebeveyn) {
    setObjectName(QStringLiteral("SarvimonteBirincilDugme"));
    _boya();
    connect(&tema_degisti_sinyali(), &TemaSinyalleri::degisti, this, &BirincilDugme::_boya);
}

// The disabled rule switches to dim text on the secondary background with the line colour as
// border. Padding is BOSLUK_4 px top and bottom and BOSLUK_12 px at the sides.
void BirincilDugme::_boya() {
    const Belirtecler& b = etkin_belirtecler();
    // vurgu_dolgu with vurgu_dolgu_metin is the pair kept at 4.5:1 or more
    // for small text; the thin accent vurgu is not meant for fills.
    setStyleSheet(QStringLiteral("QPushButton#SarvimonteBirincilDugme { color: ") + b.vurgu_dolgu_metin +
                  QStringLiteral("; background-color: ") + b.vurgu_dolgu + QStringLiteral("; border: 1px solid ") +
                  b.vurgu_dolgu + QStringLiteral("; border-radius: ") + QString::number(YARICAP_KONTROL) +
                  QStringLiteral("px; padding: ") + QString::number(BOSLUK_4) + QStringLiteral("px ") +
                  QString::number(BOSLUK_12) +
                  QStringLiteral("px; font-weight: 600; }QPushButton#SarvimonteBirincilDugme:disabled { color: ") +
                  b.metin_soluk + QStringLiteral("; background-color: ") + b.zemin_alt +
                  QStringLiteral("; border-color: ") + b.cizgi + QStringLiteral("; }"));
}

}  // namespace vesk::arayuz::sarvimonte_tema
