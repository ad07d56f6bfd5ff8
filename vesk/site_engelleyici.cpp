#include "vesk/site_engelleyici.h"

#include "vesk/platform/yonetici.h"

#include <QChar>
#include <QStringView>
#include <QUrl>

namespace vesk::site_engelleyici {

namespace {

// White space as site names define it. It differs from QChar::isSpace: the
// separators U+001C to U+001F count, and the set does not move with Qt's
// Unicode tables. Every member lies in the basic plane, so one UTF-16 unit is
// one character here.
bool bosluk_mu(char16_t c) {
    return (c >= 0x0009 && c <= 0x000D) || (c >= 0x001C && c <= 0x0020) || c == 0x0085 ||
           c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

QString bosluklari_kirp(const QString& metin) {
    qsizetype bas = 0;
    qsizetype son = metin.size();
    while (bas < son && bosluk_mu(metin.at(bas).unicode())) ++bas;
    while (son > bas && bosluk_mu(metin.at(son - 1).unicode())) --son;
    return metin.mid(bas, son - bas);
}

// A character a label may hold: a letter or number of any plane, or "-".
bool etiket_karakteri_mi(char32_t c) {
    if (c == U'-') return true;
    switch (QChar::category(c)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
            return true;
        default:
            return false;
    }
}

}  // namespace

QString site_adi(const QString& metin) {
    // Full Unicode lower-casing, not locale-bound: U+0130 becomes "i" + U+0307.
    QString ad = bosluklari_kirp(metin).toLower();
    for (const QLatin1StringView onek : {QLatin1StringView("https://"), QLatin1StringView("http://")}) {
        if (ad.startsWith(onek)) ad.remove(0, onek.size());
    }
    const qsizetype bolu = ad.indexOf(u'/');
    if (bolu >= 0) ad.truncate(bolu);
    const qsizetype iki_nokta = ad.indexOf(u':');
    if (iki_nokta >= 0) ad.truncate(iki_nokta);
    qsizetype bas = 0;
    qsizetype son = ad.size();
    while (bas < son && ad.at(bas) == u'.') ++bas;
    while (son > bas && ad.at(son - 1) == u'.') --son;
    ad = ad.mid(bas, son - bas);
    if (ad.startsWith(QLatin1StringView("www."))) ad.remove(0, 4);
    return ad;
}

bool gecerli_site_mi(const QString& ad) {
    if (!ad.contains(u'.')) return false;
    for (const QStringView parca : QStringView(ad).split(u'.')) {
        if (parca.isEmpty()) return false;
        // Whole code points, so a letter outside the basic plane counts as a
        // letter and a lone surrogate (U+FFFD after conversion) does not.
        for (const char32_t c : parca.toUcs4()) {
            if (!etiket_karakteri_mi(c)) return false;
        }
    }
    return true;
}

QString ascii_bicimi(const QString& ad) {
    bool ascii_mi = true;
    for (const QChar c : ad) {
        if (c.unicode() > 0x7F) {
            ascii_mi = false;
            break;
        }
    }
    if (ascii_mi) return ad;
    const QByteArray ace = QUrl::toAce(ad);
    if (ace.isEmpty()) return ad;
    return QString::fromLatin1(ace);
}

bool yonetici_mi() { return platform::yonetici_mi(); }

}  // namespace vesk::site_engelleyici
