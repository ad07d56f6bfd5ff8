/*
 * Sets up the interface language on the toolkit's side, so the toolkit's own texts follow the
 * program's. uygula picks the code, sets the default locale from it, swaps the one toolkit
 * translator this module keeps in cevirmen, and sets the layout direction, in that order. Texts
 * from that translator pass through _kisayol_isaretsiz before they reach a widget. The translation
 * folder comes from qt_ceviri_dizini, which a test can override. The starting language is looked
 * up in the settings first.
 */
#include "vesk/arayuz/dil.h"

#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <cstdio>

namespace vesk::arayuz::dil {

namespace {

// The toolkit translator this module installed; touched on the
// user-interface thread only.
QPointer<QTranslator> cevirmen;

// Built on first use. An empty value means no override was set, so qt_ceviri_dizini falls back to
// the toolkit's folder.
QString& ayarlanan_dizin() {
    static QString dizin;
    return dizin;
}

// The toolkit's translation as loaded, each text passed through
// _kisayol_isaretsiz on its way out.
class QtCevirmeni final : public QTranslator {
public:
    using QTranslator::QTranslator;

    // Every lookup the toolkit makes through this translator is filtered here. A null "not found"
    // result stays null, because _kisayol_isaretsiz returns a text with no '&' unchanged.
    QString translate(const char* baglam, const char* kaynak, const char* ayrim, int n) const override {
        return _kisayol_isaretsiz(QTranslator::translate(baglam, kaynak, ayrim, n));
    }
};

}  // namespace

QString _kisayol_isaretsiz(const QString& metin) {
    // A null text is the translator's "not found", after which the toolkit
    // asks the next translator; it must not come back as an empty one.
    if (!metin.contains(u'&')) return metin;
    QString sonuc;
    sonuc.reserve(metin.size());
    for (qsizetype i = 0; i < metin.size(); ++i) {
        const QChar c = metin.at(i);
        if (c == u'&' && i + 1 < metin.size()) {
            const QChar sonraki = metin.at(i + 1);
            if (sonraki == u'&') {
                // A literal ampersand, written twice; both stay.
                sonuc += c;
                sonuc += sonraki;
                ++i;
                continue;
            }
            // The '&' is dropped only before an Arabic letter, so "&نعم" becomes "نعم" while
            // "&Yes" is kept. A '&' at the very end is also kept, because no next character
            // exists.
            if (sonraki.script() == QChar::Script_Arabic) continue;
        }
        sonuc += c;
    }
    return sonuc;
}

QString qt_ceviri_dizini() {
    if (!ayarlanan_dizin().isEmpty()) return ayarlanan_dizin();
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

void qt_ceviri_dizinini_ayarla(const QString& dizin) { ayarlanan_dizin() = dizin; }

QTranslator* etkin_cevirmen() { return cevirmen.data(); }

QString uygula(QApplication& uygulama, const QString& istenen) {
    const QString kod = ceviri::dili_ayarla(istenen);
    const QLocale yerel(ceviri::yerel_ayar(kod));
    // Set before the load below, which picks the file from this same locale.
    QLocale::setDefault(yerel);

    // Keeps at most one toolkit translator installed. The QPointer is already null if the old one
    // was deleted elsewhere.
    if (!cevirmen.isNull()) {
        QCoreApplication::removeTranslator(cevirmen.data());
        cevirmen = nullptr;
    }

    const QString dizin = qt_ceviri_dizini();
    // Parented to the application, so an installed translator lives as long as the application
    // does.
    auto* yeni = new QtCevirmeni(&uygulama);
    // Looks in dizin for the "qtbase" files for this locale, with "_" between the name and the
    // language, such as "qtbase_tr.qm".
    if (yeni->load(yerel, QStringLiteral("qtbase"), QStringLiteral("_"), dizin)) {
        QCoreApplication::installTranslator(yeni);
        cevirmen = yeni;
    } else {
        delete yeni;
        // The fallback code gets no warning, since the toolkit already shows its own texts.
        if (kod != QLatin1String(ceviri::YEDEK)) {
            const QByteArray satir = QStringLiteral("Qt cevirisi yuklenemedi (%1): %2\n")
                                         .arg(kod, QDir::toNativeSeparators(dizin))
                                         .toUtf8();
            std::fputs(satir.constData(), stderr);
            std::fflush(stderr);
        }
    }

    QGuiApplication::setLayoutDirection(ceviri::sagdan_sola(kod) ? Qt::RightToLeft : Qt::LeftToRight);
    return kod;
}

std::optional<QString> ayarlar_dili() {
    const Json ayarlar = ayarlar::ayarlari_oku();
    const auto yer = ayarlar.find("dil");
    if (yer == ayarlar.end() || !yer->is_string()) return std::nullopt;
    const QString kod = metin(yer->get<std::string>());
    // The check is case-sensitive, so a stored code that differs from a supported one only in
    // letter case is rejected.
    if (!ceviri::KODLAR().contains(kod, Qt::CaseSensitive)) return std::nullopt;
    return kod;
}

QString baslangic_dili() {
    if (const std::optional<QString> kod = ayarlar_dili()) return *kod;
    return ceviri::sistem_dili();
}

}  // namespace vesk::arayuz::dil
