/*
 * Builds the dialog that allows ending only after a randomly drawn text is typed by hand. The
 * constructor draws the target once from the strong 32-bit source and shows it grouped in a
 * fixed-width font that cannot be selected. It wires every text change of the entry to _kontrol,
 * which cleans the entry, reports how many leading characters match and enables the end button
 * only on an exact match. The free helpers do the drawing, grouping, cleaning, comparing and paste
 * detection, so tests can call them without a dialog; YapistirmaEngeli applies _engellenir_mi to
 * the entry.
 */
#include "vesk/arayuz/acil_cikis.h"

#include "vesk/ceviri.h"
#include "vesk/gunluk.h"
#include "vesk/rastgele.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk::arayuz::acil_cikis {

using ceviri::D;

namespace {

// No 0/o, 1/l/i: nothing in the text can be misread for something else.
constexpr char16_t ALFABE[] = u"abcdefghjkmnpqrstuvwxyz23456789";
// std::size counts the terminating null of the u"" literal, so one is taken off to get the 31
// usable characters; the static_assert breaks the build if the alphabet is edited to another
// length.
constexpr quint32 ALFABE_UZUNLUGU = std::size(ALFABE) - 1;
static_assert(ALFABE_UZUNLUGU == 31);

// Installed on the entry; see _engellenir_mi.
class YapistirmaEngeli final : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the event before the entry sees it; the watched object is ignored,
    // so the filter judges only the event itself.
    bool eventFilter(QObject*, QEvent* olay) override { return _engellenir_mi(*olay); }
};

}  // namespace

QString _hedef_ciz(const std::function<quint32()>& kaynak) {
    QString hedef;
    hedef.reserve(UZUNLUK);
    // Each character is an index below ALFABE_UZUNLUGU taken from rastgele::tekduze over kaynak,
    // so a test that passes a fixed source gets a fixed text.
    for (int i = 0; i < UZUNLUK; ++i) hedef += QChar(ALFABE[rastgele::tekduze(ALFABE_UZUNLUGU, kaynak)]);
    return hedef;
}

QString _gosterim(const QString& hedef) {
    QStringList gruplar;
    // Example: 50 characters give ten groups of 5 and nine spaces, 59 shown in all; a last group
    // shorter than GRUP would be kept as it is.
    for (qsizetype i = 0; i < hedef.size(); i += GRUP) gruplar << hedef.mid(i, GRUP);
    return gruplar.join(u' ');
}

QString _sade(const QString& metin) {
    QString sade;
    sade.reserve(metin.size());
    for (const QChar c : metin) {
        // Dropping all white space accepts the entry with or without the grouping spaces;
        // lower-casing makes Caps Lock harmless, as the alphabet has no capitals.
        if (!c.isSpace()) sade += c;
    }
    return sade.toLower();
}

int _dogru(const QString& yazilan, const QString& hedef) {
    const qsizetype n = std::min(yazilan.size(), hedef.size());
    qsizetype i = 0;
    while (i < n && yazilan[i] == hedef[i]) ++i;
    return static_cast<int>(i);
}

bool _yapistirma_mi(const QKeyEvent& olay) {
    if (olay.matches(QKeySequence::Paste)) return true;
    return olay.key() == Qt::Key_Insert && olay.modifiers().testFlag(Qt::ShiftModifier);
}

bool _engellenir_mi(const QEvent& olay) {
    switch (olay.type()) {
        case QEvent::KeyPress:
            return _yapistirma_mi(static_cast<const QKeyEvent&>(olay));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return static_cast<const QMouseEvent&>(olay).button() == Qt::MiddleButton;
        default:
            return false;
    }
}

AcilCikis::AcilCikis(QWidget* ebeveyn) : QDialog(ebeveyn) {
    setWindowTitle(D("acil.baslik"));
    setMinimumWidth(460);

    // Drawn once per dialog, so every new dialog asks for a different text.
    _hedef = _hedef_ciz(rastgele::guclu_32);

    auto* aciklama = new QLabel(D("acil.aciklama", {{"sayi", UZUNLUK}}));
    aciklama->setWordWrap(true);

    const QFont sabit = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto* metin = new QLabel(_gosterim(_hedef));
    metin->setFont(sabit);
    // Nothing to select, so nothing to copy.
    metin->setTextInteractionFlags(Qt::NoTextInteraction);
    metin->setWordWrap(true);
    metin->setAlignment(Qt::AlignCenter);

    _girdi = new QLineEdit;
    _girdi->setFont(sabit);
    _girdi->setContextMenuPolicy(Qt::NoContextMenu);
    _girdi->setAcceptDrops(false);
    _engel = new YapistirmaEngeli(this);
    _girdi->installEventFilter(_engel);

    _durum = new QLabel;

    auto* dugmeler = new QDialogButtonBox(QDialogButtonBox::Cancel);
    _bitir = dugmeler->addButton(D("oturum.bitir"), QDialogButtonBox::AcceptRole);
    _bitir->setEnabled(false);
    connect(dugmeler, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(dugmeler, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(_girdi, &QLineEdit::textChanged, this, gunluk::korunan([this](const QString&) { _kontrol(); }));

    auto* duzen = new QVBoxLayout(this);
    duzen->addWidget(aciklama);
    duzen->addWidget(metin);
    duzen->addWidget(_girdi);
    duzen->addWidget(_durum);
    duzen->addWidget(dugmeler);

    // Enter in the entry goes to the end button, which does nothing while it
    // is disabled; were Cancel the default, one Enter would throw away
    // everything typed so far. Set once the buttons are inside the dialog,
    // so the dialog knows its default button.
    _bitir->setDefault(true);
    if (QPushButton* vazgec = dugmeler->button(QDialogButtonBox::Cancel)) {
        vazgec->setAutoDefault(false);
        vazgec->setDefault(false);
    }

    _girdi->setFocus();
    // Run once by hand, so the progress line shows zero before the first key and the button's
    // state is set.
    _kontrol();
}

void AcilCikis::_kontrol() {
    const QString yazilan = _sade(_girdi->text());
    _durum->setText(D("acil.ilerleme", {{"dogru", _dogru(yazilan, _hedef)}, {"toplam", UZUNLUK}}));
    // Full equality rather than a count of UZUNLUK: an entry with extra characters past the target
    // still reports 50 correct but keeps the button disabled.
    _bitir->setEnabled(yazilan == _hedef);
}

}  // namespace vesk::arayuz::acil_cikis
