#include "vesk/arayuz/yardim_penceresi.h"

#include "vesk/arayuz/dil.h"
#include "vesk/ceviri.h"
#include "vesk/gunluk.h"
#include "vesk/platform/arayuz/acici.h"
#include "vesk/yol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSplitter>
#include <QStringDecoder>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk::arayuz::yardim_penceresi {

using ceviri::D;

namespace {

const gunluk::Gunlukcu gunluk_("vesk.arayuz.yardim_penceresi");

QString& yerine_gecen_kok() {
    static QString kok;
    return kok;
}

const QString& program_yardim_koku() {
    static const QString kok = yol::veri_agaci(QStringLiteral("vesk/yardim"));
    return kok;
}

// The line breaks that end a line of a page for its title: those of LF,
// CR (and CR LF), VT, FF, the file/group/record separators, NEL and the
// Unicode line and paragraph separators.
bool satir_sonu_mu(char32_t c) {
    switch (c) {
        case U'\n':
        case U'\r':
        case U'\v':
        case U'\f':
        case 0x1C:
        case 0x1D:
        case 0x1E:
        case 0x85:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            return false;
    }
}

bool bosluk_mu(QChar c) { return c.isSpace() || (c.unicode() >= 0x1C && c.unicode() <= 0x1F); }

QString kirp(const QString& metin) {
    qsizetype bas = 0;
    qsizetype son = metin.size();
    while (bas < son && bosluk_mu(metin.at(bas))) ++bas;
    while (son > bas && bosluk_mu(metin.at(son - 1))) --son;
    return metin.mid(bas, son - bas);
}

// The lines of a text split at every line break; a break at the very end
// adds no empty line, and an empty text has none.
QStringList satirlar(const QString& metin) {
    QStringList sonuc;
    qsizetype bas = 0;
    for (qsizetype i = 0; i < metin.size(); ++i) {
        const char32_t c = metin.at(i).unicode();
        if (!satir_sonu_mu(c)) continue;
        sonuc.append(metin.mid(bas, i - bas));
        if (c == U'\r' && i + 1 < metin.size() && metin.at(i + 1) == QLatin1Char('\n')) ++i;
        bas = i + 1;
    }
    if (bas < metin.size()) sonuc.append(metin.mid(bas));
    return sonuc;
}

// Whether a path lies inside the help folder, links resolved.
bool yardim_klasorunde_mi(const QString& yol) {
    const QString gercek = QFileInfo(yol).canonicalFilePath();
    QString kok = QFileInfo(YARDIM_KOK()).canonicalFilePath();
    if (gercek.isEmpty() || kok.isEmpty()) return false;
    if (!kok.endsWith(QLatin1Char('/'))) kok += QLatin1Char('/');
    return gercek.startsWith(kok);
}

}  // namespace

const QString& YARDIM_KOK() {
    return yerine_gecen_kok().isEmpty() ? program_yardim_koku() : yerine_gecen_kok();
}

void _yardim_kokunu_ayarla(const QString& kok) { yerine_gecen_kok() = kok; }

QString _baslik(const QString& md) {
    const QStringList hepsi = satirlar(md);
    for (const QString& satir : hepsi) {
        if (satir.startsWith(QLatin1String("# "))) return kirp(satir.mid(2));
    }
    return hepsi.isEmpty() ? QString() : hepsi.first();
}

bool _once_mi(const QString& a, const QString& b) {
    const QList<uint> x = a.toLower().toUcs4();
    const QList<uint> y = b.toLower().toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

QString _govde(const QString& dosya_adi) {
    if (dosya_adi.size() > 3 && dosya_adi.endsWith(QLatin1String(".md"), Qt::CaseInsensitive))
        return dosya_adi.chopped(3);
    return dosya_adi;
}

QStringList _sayfa_dosyalari(const QString& klasor) {
    const QDir dizin(klasor);
    if (klasor.isEmpty() || !dizin.exists()) return {};
    QFileInfoList sayfalar;
    for (const QFileInfo& bilgi : dizin.entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort)) {
        if (bilgi.fileName().endsWith(QLatin1String(".md"), Qt::CaseInsensitive)) sayfalar.append(bilgi);
    }
    std::sort(sayfalar.begin(), sayfalar.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return _once_mi(a.fileName(), b.fileName()); });
    QStringList sonuc;
    for (const QFileInfo& bilgi : sayfalar) sonuc.append(QDir::cleanPath(bilgi.absoluteFilePath()));
    return sonuc;
}

std::optional<QString> _sayfa_oku(const QString& yol, QString* neden) {
    QFile dosya(yol);
    if (!dosya.open(QIODevice::ReadOnly)) {
        if (neden) *neden = dosya.errorString();
        return std::nullopt;
    }
    const QByteArray bayt = dosya.readAll();
    if (dosya.error() != QFileDevice::NoError) {
        if (neden) *neden = dosya.errorString();
        return std::nullopt;
    }
    // Strict: an invalid or cut-off sequence is an error, and a byte-order
    // mark stays the first character (so a heading behind it is no title).
    QStringDecoder cozucu(QStringConverter::Utf8,
                          QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString metin = cozucu.decode(bayt);
    if (cozucu.hasError()) {
        if (neden) *neden = QStringLiteral("not UTF-8");
        return std::nullopt;
    }
    metin.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    metin.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return metin;
}

// --- The view -----------------------------------------------------------------------

YardimGorunumu::YardimGorunumu(const QString& klasor, QWidget* ebeveyn) : QTextBrowser(ebeveyn), _klasor(klasor) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant YardimGorunumu::loadResource(int tur, const QUrl& ad) {
    // Only pictures of the pages; a page never pulls in style sheets or
    // other documents, and nothing from outside the help folder.
    if (tur != QTextDocument::ImageResource) return {};
    QString yol;
    if (ad.scheme().isEmpty() && ad.host().isEmpty()) {
        const QString goreli = ad.path(QUrl::FullyDecoded);
        if (goreli.isEmpty()) return {};
        yol = QDir(_klasor).absoluteFilePath(goreli);
    } else if (ad.isLocalFile()) {
        yol = ad.toLocalFile();
    } else {
        return {};
    }
    if (!yardim_klasorunde_mi(yol)) return {};
    QFile dosya(yol);
    if (!dosya.open(QIODevice::ReadOnly)) return {};
    return dosya.readAll();
}

// --- The window ---------------------------------------------------------------------

YardimPenceresi::YardimPenceresi(QWidget* ebeveyn, const QString& konu) : QDialog(ebeveyn) {
    setWindowTitle(D("menu.yardim"));
    resize(760, 560);

    _klasor = YARDIM_KOK() + QLatin1Char('/') + dil::baslangic_dili();
    if (!QFileInfo(_klasor).isDir()) _klasor = YARDIM_KOK() + QStringLiteral("/en");

    _liste = new QListWidget;
    _icerik = new YardimGorunumu(_klasor);
    _icerik->document()->setDocumentMargin(12);
    connect(_icerik, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& adres) { gunluk::korumali([&] { _baglanti(adres); }); });

    for (const QString& yol : _sayfa_dosyalari(_klasor)) {
        QString neden;
        std::optional<QString> metin = _sayfa_oku(yol, &neden);
        if (!metin) {
            // One bad page must not keep the user from the others.
            gunluk_.uyari("Yardim sayfasi atlandi: %s (%s)", QFileInfo(yol).fileName(), neden);
            continue;
        }
        _dosyalar.append(yol);
        _metinler.append(*metin);
        _liste->addItem(_baslik(*metin));
    }
    _liste->setMaximumWidth(220);
    // A long title wraps instead of hiding behind a sideways scroll bar.
    _liste->setWordWrap(true);
    _liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(_liste, &QListWidget::currentRowChanged, this,
            [this](int satir) { gunluk::korumali([&] { _goster(satir); }); });

    auto* bolucu = new QSplitter;
    auto* sol = new QWidget;
    (new QVBoxLayout(sol))->addWidget(_liste);
    auto* sag = new QWidget;
    (new QVBoxLayout(sag))->addWidget(_icerik);
    bolucu->addWidget(sol);
    bolucu->addWidget(sag);
    // The list is capped at 220 px; without these its pane would still take
    // half of the width and leave an empty band beside the list.
    bolucu->setStretchFactor(0, 0);
    bolucu->setStretchFactor(1, 1);
    (new QHBoxLayout(this))->addWidget(bolucu);

    _liste->setCurrentRow(konu.isEmpty() ? 0 : _konu_satiri(konu));
}

int YardimPenceresi::_konu_satiri(const QString& konu) const {
    QString parca = konu;
    for (const KonuEslemesi& e : KONU_ESLEME) {
        if (konu == QLatin1String(e.konu)) parca = QString::fromUtf8(e.parca);
    }
    for (qsizetype i = 0; i < _dosyalar.size(); ++i) {
        if (_govde(QFileInfo(_dosyalar.at(i)).fileName()).contains(parca, Qt::CaseSensitive))
            return static_cast<int>(i);
    }
    return 0;
}

void YardimPenceresi::_goster(int satir) {
    if (satir < 0 || satir >= _metinler.size()) return;
    _icerik->setMarkdown(_metinler.at(satir));
}

void YardimPenceresi::_baglanti(const QUrl& adres) {
    const QString sema = adres.scheme().toLower();
    if (sema == QLatin1String("https") || sema == QLatin1String("mailto")) {
        platform::baglanti_ac(adres);
        return;
    }
    // Any other scheme (file, http, javascript, the toolkit's resources)
    // goes nowhere.
    if (!sema.isEmpty() || !adres.host().isEmpty()) return;
    const QString yol = adres.path(QUrl::FullyDecoded);
    const QString parca = adres.fragment(QUrl::FullyDecoded);
    if (!yol.isEmpty()) {
        const int satir = static_cast<int>(_dosyalar.indexOf(QDir::cleanPath(QDir(_klasor).absoluteFilePath(yol))));
        if (satir < 0) return;
        _liste->setCurrentRow(satir);
    }
    if (!parca.isEmpty()) _icerik->scrollToAnchor(parca);
}

}  // namespace vesk::arayuz::yardim_penceresi
