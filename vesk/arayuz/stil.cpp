#include "vesk/arayuz/stil.h"

#include "vesk/arayuz/sarvimonte_tema/tema.h"
#include "vesk/ayarlar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QSaveFile>
#include <QSize>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::arayuz::stil {

namespace tema = vesk::arayuz::sarvimonte_tema;

namespace {

const QSize OK_BOYUTU(20, 12);

QString& ayarlanan_klasor() {
    static QString klasor;
    return klasor;
}

// The arrow folder must be ours alone: a folder that anybody else could
// write into would let them choose the images of our interface. True when
// the folder exists (made now with mode 0700 if missing), is no link and
// belongs to us.
bool klasoru_hazirla(const QString& klasor) {
    if (ayarlanan_klasor().isEmpty()) {
        try {
            ayarlar::veri_dizinini_hazirla();
        } catch (const DosyaHatasi&) {
            return false;
        }
    }
    const QByteArray yerel = QFile::encodeName(klasor);
    if (::mkdir(yerel.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat bilgi {};
    if (::lstat(yerel.constData(), &bilgi) != 0) return false;
    return S_ISDIR(bilgi.st_mode) && bilgi.st_uid == ::geteuid();
}

// An image left by an earlier run is used only when it is one: it loads as
// a PNG of the size we draw.
bool kullanilabilir_mi(const QString& yol) {
    QImage resim;
    return resim.load(yol, "PNG") && resim.size() == OK_BOYUTU;
}

QImage ok_ciz(const QColor& renk, bool yukari) {
    QImage resim(OK_BOYUTU, QImage::Format_ARGB32_Premultiplied);
    resim.fill(Qt::transparent);
    QPainter boya(&resim);
    boya.setRenderHint(QPainter::Antialiasing, true);
    boya.setPen(QPen(renk, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    boya.setBrush(Qt::NoBrush);
    const qreal y1 = yukari ? 9 : 3;
    const qreal y2 = yukari ? 3 : 9;
    QPainterPath yol;
    yol.moveTo(4, y1);
    yol.lineTo(10, y2);
    yol.lineTo(16, y1);
    boya.drawPath(yol);
    boya.end();
    return resim;
}

// The style-sheet parser refuses the whole sheet when an unquoted url holds
// a blank, a quote, a parenthesis or a character beyond ASCII (a user name
// with a space or a "ç" in the folder path is enough), so such a path goes
// in double quotes; a plain one stays unquoted.
QString url(const QString& yol) {
    bool duz = true;
    for (const QChar c : yol) {
        const char16_t k = c.unicode();
        if (k <= 0x20 || k >= 0x7F || k == '"' || k == '\'' || k == '(' || k == ')') {
            duz = false;
            break;
        }
    }
    if (duz) return QStringLiteral("url(") + yol + QLatin1Char(')');
    QString kacisli = yol;
    kacisli.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QStringLiteral("url(\"") + kacisli + QStringLiteral("\")");
}

QString ton_rgba(const QColor& ton) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(ton.red()).arg(ton.green()).arg(ton.blue()).arg(ton.alpha());
}

}  // namespace

QString ok_klasoru() {
    const QString& ayarlanan = ayarlanan_klasor();
    if (!ayarlanan.isEmpty()) return ayarlanan;
    return ayarlar::VERI_DIZINI() + QStringLiteral("/oklar");
}

void ok_klasorunu_ayarla(const QString& klasor) { ayarlanan_klasor() = klasor; }

QString _ok_resmi(const QColor& renk, bool yukari) {
    const QString klasor = ok_klasoru();
    const QString ad = QStringLiteral("vesk_ok_") + (yukari ? QLatin1Char('y') : QLatin1Char('a')) +
                       QLatin1Char('_') + renk.name(QColor::HexRgb).mid(1) + QStringLiteral(".png");
    const QString yol = QDir(klasor).filePath(ad);
    if (!kullanilabilir_mi(yol) && klasoru_hazirla(klasor)) {
        // Written beside the target under a fresh name and renamed over it:
        // a reader never sees half an image. A failure stays quiet, since a
        // missing arrow is no reason to refuse the whole sheet, and the file
        // is still missing the next time the sheet is made, which tries again.
        QSaveFile dosya(yol);
        if (dosya.open(QIODevice::WriteOnly)) {
            if (ok_ciz(renk, yukari).save(&dosya, "PNG")) {
                dosya.commit();
            } else {
                dosya.cancelWriting();
            }
        }
    }
    QString sonuc = yol;
    sonuc.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return sonuc;
}

QString _sayfa(const QPalette& p) {
    const tema::Belirtecler& b = tema::etkin_belirtecler();
    const bool koyu = b == tema::KOYU;

    const QString& zemin_alt = b.zemin_alt;
    const QString& cizgi = b.cizgi;
    const QString& vurgu = b.vurgu;
    const QString& metin = b.metin;
    const QString& metin_soluk = b.metin_soluk;
    const QString& vurgu_dolgu = b.vurgu_dolgu;
    const QString& vurgu_dolgu_metin = b.vurgu_dolgu_metin;
    const QString girdi = p.color(QPalette::Base).name();
    const QString secim = p.color(QPalette::Highlight).name();
    const QString secim_yazi = p.color(QPalette::HighlightedText).name();

    QColor ton = QColor::fromString(vurgu);
    ton.setAlpha(koyu ? 46 : 30);
    const QString ton_metni = ton_rgba(ton);

    const QString asagi = url(_ok_resmi(p.color(QPalette::Text), false));
    const QString yukari = url(_ok_resmi(p.color(QPalette::Text), true));
    const QString yaricap = QString::number(YARICAP - 2) + QStringLiteral("px");

    QString s;
    s.reserve(4096);
    auto kural = [&s](const QString& secici, const QStringList& bildirimler) {
        s += secici + QStringLiteral(" {");
        for (const QString& b : bildirimler) s += QLatin1Char(' ') + b + QLatin1Char(';');
        s += QStringLiteral(" }\n");
    };

    kural(QStringLiteral("QLabel#rozet"),
          {"background: " + vurgu_dolgu, "color: " + vurgu_dolgu_metin, QStringLiteral("border-radius: 7px"),
           QStringLiteral("padding: 1px 7px; font-size: 8pt; font-weight: 600")});
    kural(QStringLiteral("QLabel#soluk"), {"color: " + metin_soluk});
    kural(QStringLiteral("QPushButton"),
          {"background: " + zemin_alt, "border: 1px solid " + cizgi, "border-radius: " + yaricap,
           QStringLiteral("padding: 6px 12px; min-height: 18px")});
    kural(QStringLiteral("QPushButton:hover"), {"border-color: " + vurgu});
    kural(QStringLiteral("QPushButton:pressed"), {"background: " + ton_metni});
    kural(QStringLiteral("QPushButton:checked"),
          {"background: " + ton_metni, "border-color: " + vurgu, "color: " + metin});
    kural(QStringLiteral("QPushButton:disabled"), {"color: " + metin_soluk, "border-color: " + cizgi});
    kural(QStringLiteral("QPushButton#cip"), {QStringLiteral("border-radius: 15px; padding: 5px 12px")});
    kural(QStringLiteral("QLineEdit, QSpinBox, QTimeEdit, QComboBox, QPlainTextEdit"),
          {"background: " + girdi, "border: 1px solid " + cizgi, "border-radius: " + yaricap,
           QStringLiteral("padding: 5px 8px"), "selection-background-color: " + secim});
    kural(QStringLiteral("QLineEdit:focus, QSpinBox:focus, QTimeEdit:focus, QComboBox:focus, QPlainTextEdit:focus"),
          {"border-color: " + vurgu});
    kural(QStringLiteral("QComboBox::drop-down"), {QStringLiteral("border: none; width: 24px")});
    kural(QStringLiteral("QComboBox::down-arrow"), {"image: " + asagi, QStringLiteral("width: 10px; height: 6px")});
    kural(QStringLiteral("QSpinBox::up-button, QTimeEdit::up-button, QSpinBox::down-button, QTimeEdit::down-button"),
          {QStringLiteral("border: none; width: 20px; subcontrol-origin: border")});
    kural(QStringLiteral("QSpinBox::up-button, QTimeEdit::up-button"),
          {QStringLiteral("subcontrol-position: top right")});
    kural(QStringLiteral("QSpinBox::down-button, QTimeEdit::down-button"),
          {QStringLiteral("subcontrol-position: bottom right")});
    kural(QStringLiteral("QSpinBox::up-arrow, QTimeEdit::up-arrow"),
          {"image: " + yukari, QStringLiteral("width: 10px; height: 6px")});
    kural(QStringLiteral("QSpinBox::down-arrow, QTimeEdit::down-arrow"),
          {"image: " + asagi, QStringLiteral("width: 10px; height: 6px")});
    kural(QStringLiteral("QComboBox QAbstractItemView"),
          {"background: " + girdi, "border: 1px solid " + cizgi, "selection-background-color: " + secim});
    kural(QStringLiteral("QListWidget"), {"background: " + girdi, "border: 1px solid " + cizgi,
                                          "border-radius: " + yaricap, QStringLiteral("padding: 4px")});
    kural(QStringLiteral("QListWidget::item"), {QStringLiteral("padding: 5px 6px; border-radius: 6px")});
    kural(QStringLiteral("QListWidget::item:hover"), {"background: " + ton_metni});
    kural(QStringLiteral("QListWidget::item:selected"), {"background: " + secim, "color: " + secim_yazi});
    kural(QStringLiteral("QTabWidget::pane"), {QStringLiteral("border: none")});
    kural(QStringLiteral("QTabBar::tab"),
          {QStringLiteral("background: transparent; border: none; border-bottom: 2px solid transparent"),
           QStringLiteral("padding: 6px 14px"), "color: " + metin_soluk, QStringLiteral("font-weight: 600")});
    kural(QStringLiteral("QTabBar::tab:selected"), {"color: " + metin, "border-bottom-color: " + vurgu});
    kural(QStringLiteral("QTabBar::tab:hover"), {"color: " + metin});
    return s;
}

void uygula(QApplication& uygulama) {
    uygulama.setStyleSheet(_sayfa(QApplication::palette()));
    QApplication* u = &uygulama;
    QObject::connect(&tema::tema_degisti_sinyali(), &tema::TemaSinyalleri::degisti, u,
                     [u] { u->setStyleSheet(_sayfa(QApplication::palette())); });
}

}  // namespace vesk::arayuz::stil
