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
#include <QPointF>
#include <QSaveFile>
#include <QSize>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::arayuz::stil {

namespace tema = vesk::arayuz::sarvimonte_tema;

namespace {

// Drawn at twice the size they are shown at, so they stay sharp on screens
// that scale by two.
const QSize OK_BOYUTU(20, 12);
const QSize TIK_BOYUTU(24, 24);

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
bool kullanilabilir_mi(const QString& yol, const QSize& boyut) {
    QImage resim;
    return resim.load(yol, "PNG") && resim.size() == boyut;
}

// The path of the image named ad in the image folder, drawn by ciz unless a
// usable one of that size is there ("/" separators).
template <typename Ciz>
QString resim_yolu(const QString& ad, const QSize& boyut, Ciz ciz) {
    const QString klasor = ok_klasoru();
    const QString yol = QDir(klasor).filePath(ad);
    if (!kullanilabilir_mi(yol, boyut) && klasoru_hazirla(klasor)) {
        // Written beside the target under a fresh name and renamed over it:
        // a reader never sees half an image. A failure is not reported; the
        // sheet refers to the path all the same and the next generation of
        // the sheet tries again.
        QSaveFile dosya(yol);
        if (dosya.open(QIODevice::WriteOnly)) {
            if (ciz().save(&dosya, "PNG")) {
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

QString renk_eki(const QColor& renk) { return renk.name(QColor::HexRgb).mid(1); }

// A round-ended line through three points on a transparent image: the
// arrows and the tick.
QImage cizgi_ciz(const QSize& boyut, const QColor& renk, qreal kalinlik, QPointF a, QPointF b, QPointF c) {
    QImage resim(boyut, QImage::Format_ARGB32_Premultiplied);
    resim.fill(Qt::transparent);
    QPainter boya(&resim);
    boya.setRenderHint(QPainter::Antialiasing, true);
    boya.setPen(QPen(renk, kalinlik, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    boya.setBrush(Qt::NoBrush);
    QPainterPath yol;
    yol.moveTo(a);
    yol.lineTo(b);
    yol.lineTo(c);
    boya.drawPath(yol);
    boya.end();
    return resim;
}

QImage tik_ciz(const QColor& renk) { return cizgi_ciz(TIK_BOYUTU, renk, 3.6, {5, 12}, {9.5, 17}, {19, 5.5}); }

QImage ok_ciz(const QColor& renk, bool yukari) {
    const qreal y1 = yukari ? 9 : 3;
    const qreal y2 = yukari ? 3 : 9;
    return cizgi_ciz(OK_BOYUTU, renk, 2.4, {4, y1}, {10, y2}, {16, y1});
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
    const QString ad = QStringLiteral("vesk_ok_") + (yukari ? QLatin1Char('y') : QLatin1Char('a')) +
                       QLatin1Char('_') + renk_eki(renk) + QStringLiteral(".png");
    return resim_yolu(ad, OK_BOYUTU, [&] { return ok_ciz(renk, yukari); });
}

QString _tik_resmi(const QColor& renk) {
    return resim_yolu(QStringLiteral("vesk_tik_") + renk_eki(renk) + QStringLiteral(".png"), TIK_BOYUTU,
                      [&] { return tik_ciz(renk); });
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

    // The style draws the box's outline from the window colour, which on the
    // dark background leaves an unticked box all but invisible. Once the
    // sheet gives the box a border, the style draws no tick of its own.
    QColor kenar = QColor::fromString(metin_soluk);
    kenar.setAlpha(koyu ? 150 : 90);
    const QString kutu_kenari = ton_rgba(kenar);
    const QString tik = url(_tik_resmi(p.color(QPalette::Text)));
    const QString soluk_tik = url(_tik_resmi(p.color(QPalette::Disabled, QPalette::Text)));
    const QString soluk_girdi = p.color(QPalette::Disabled, QPalette::Base).name();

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
    // Spacing and padding keep the box and its text where the style put them.
    kural(QStringLiteral("QCheckBox"), {QStringLiteral("spacing: 5px; padding: 3px 5px 2px 0px")});
    kural(QStringLiteral("QCheckBox::indicator"), {QStringLiteral("width: 12px; height: 12px"), "background: " + girdi,
                                                   "border: 1px solid " + kutu_kenari});
    kural(QStringLiteral("QCheckBox::indicator:checked"), {"image: " + tik});
    kural(QStringLiteral("QCheckBox::indicator:disabled"), {"background: " + soluk_girdi});
    kural(QStringLiteral("QCheckBox::indicator:checked:disabled"), {"image: " + soluk_tik});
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
