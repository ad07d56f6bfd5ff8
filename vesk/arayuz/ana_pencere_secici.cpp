// The running-program picker of the program list: which running processes
// count as the user's programs, and the dialog that offers them.
#include "vesk/arayuz/ana_pencere.h"

#include "vesk/arayuz/isci.h"
#include "vesk/arayuz/sarvimonte_tema/belirtecler.h"
#include "vesk/arayuz/sarvimonte_tema/tema.h"
#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"
#include "vesk/gunluk.h"
#include "vesk/platform/sistem_klasorleri.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QSet>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk::arayuz::ana_pencere {

using ceviri::D;

namespace {

// The style draws a check box's outline a shade darker than the colour
// behind it, which on the dark theme's fields leaves the unticked boxes all
// but invisible. In this list the boxes are the whole point: their outline
// is drawn in the theme's dim text colour instead.
class BelirginKutular final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* secenek, const QModelIndex& konum) const override {
        QStyledItemDelegate::initStyleOption(secenek, konum);
        const QColor kenar = QColor::fromString(sarvimonte_tema::etkin_belirtecler().metin_soluk);
        secenek->palette.setColor(QPalette::Window, kenar.lighter(140));
    }
};

}  // namespace

QStringList calisan_programlar(platform::SurecHizmeti& surecler, const QStringList& sistem_klasorleri) {
    const platform::Pid kendi_pid = surecler.kendi_pid();
    QSet<QString> adlar;
    for (const platform::SurecBilgisi& surec : surecler.listele()) {
        // Kernel threads have no executable; neither do processes whose
        // path the system keeps from us (another user's).
        if (surec.yol.isEmpty()) continue;
        const QString ad = surec.ad.toLower();
        // The protected names include our own executable's, so the watcher
        // of a hard session, which runs the same file, is left out too.
        if (ad.isEmpty() || surec.pid == kendi_pid || ayarlar::korunan_mu(ad)) continue;
        if (platform::sistem_klasorunde_mi(surec.yol, sistem_klasorleri)) continue;
        // A program run from an anonymous memory file ("memfd:…") or from
        // a file since removed is no program a user could name on disk.
        if (adlar.contains(ad) || !surecler.yurutulebilir_dosya_mi(surec)) continue;
        adlar.insert(ad);
    }
    QStringList sirali(adlar.begin(), adlar.end());
    std::sort(sirali.begin(), sirali.end(), [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    return sirali;
}

QStringList calisan_programlar(platform::SurecHizmeti& surecler) {
    return calisan_programlar(surecler, platform::sistem_klasorleri());
}

ProgramSecici::ProgramSecici(isci::Isci& isci, QSet<QString> zaten, platform::SurecHizmeti& surecler,
                             QWidget* ebeveyn)
    : QDialog(ebeveyn), _zaten(std::move(zaten)) {
    setObjectName(QStringLiteral("ProgramSecici"));
    setWindowTitle(D("secici.baslik"));
    resize(360, 440);

    _durum = new QLabel(D("secici.yukleniyor"));
    // The error text comes from the system: never markup.
    _durum->setTextFormat(Qt::PlainText);
    _durum->setWordWrap(true);
    _liste = new QListWidget;
    _liste->setSelectionMode(QAbstractItemView::NoSelection);
    _liste->setItemDelegate(new BelirginKutular(_liste));

    auto* dugmeler = new QDialogButtonBox(QDialogButtonBox::Cancel);
    _ekle = dugmeler->addButton(D("secici.ekle"), QDialogButtonBox::AcceptRole);
    _ekle->setEnabled(false);
    connect(dugmeler, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(dugmeler, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* duzen = new QVBoxLayout(this);
    duzen->addWidget(_durum);
    duzen->addWidget(_liste, 1);
    duzen->addWidget(dugmeler);

    // With the dialog as the context, an outcome that arrives after the
    // dialog is gone is dropped by the worker.
    platform::SurecHizmeti* hizmet = &surecler;
    isci.calistir([hizmet] { return std::any(calisan_programlar(*hizmet)); },
                  [this](std::any adlar, std::exception_ptr hata) {
                      gunluk::korumali([&] { _doldur(std::move(adlar), hata); });
                  },
                  true, this);
}

QStringList ProgramSecici::secilenler() const {
    QStringList secili;
    for (int i = 0; i < _liste->count(); ++i) {
        const QListWidgetItem* oge = _liste->item(i);
        if (oge->checkState() == Qt::Checked) secili << oge->text();
    }
    return secili;
}

void ProgramSecici::_doldur(std::any adlar, std::exception_ptr hata) {
    const auto* liste = std::any_cast<QStringList>(&adlar);
    if (hata || liste == nullptr) {
        QString metin = isci::hata_metni(hata);
        if (metin.isEmpty()) metin = QStringLiteral("unknown error");
        _durum->setText(D("secici.hata", {{"hata", metin}}));
        return;
    }
    _durum->hide();
    for (const QString& ad : *liste) {
        if (_zaten.contains(ad)) continue;
        auto* oge = new QListWidgetItem(ad, _liste);
        oge->setFlags(oge->flags() | Qt::ItemIsUserCheckable);
        oge->setCheckState(Qt::Unchecked);
    }
    // Connected only now, so that adding the rows runs nothing.
    connect(_liste, &QListWidget::itemChanged, this, [this] { _ekle->setEnabled(!secilenler().isEmpty()); });
}

}  // namespace vesk::arayuz::ana_pencere
