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

QString& ayarlanan_dizin() {
    static QString dizin;
    return dizin;
}

}  // namespace

QString qt_ceviri_dizini() {
    if (!ayarlanan_dizin().isEmpty()) return ayarlanan_dizin();
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

void qt_ceviri_dizinini_ayarla(const QString& dizin) { ayarlanan_dizin() = dizin; }

QTranslator* etkin_cevirmen() { return cevirmen.data(); }

QString uygula(QApplication& uygulama, const QString& istenen) {
    const QString kod = ceviri::dili_ayarla(istenen);
    const QLocale yerel(ceviri::yerel_ayar(kod));
    QLocale::setDefault(yerel);

    if (!cevirmen.isNull()) {
        QCoreApplication::removeTranslator(cevirmen.data());
        cevirmen = nullptr;
    }

    const QString dizin = qt_ceviri_dizini();
    auto* yeni = new QTranslator(&uygulama);
    if (yeni->load(yerel, QStringLiteral("qtbase"), QStringLiteral("_"), dizin)) {
        QCoreApplication::installTranslator(yeni);
        cevirmen = yeni;
    } else {
        delete yeni;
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
    if (!ceviri::KODLAR().contains(kod, Qt::CaseSensitive)) return std::nullopt;
    return kod;
}

QString baslangic_dili() {
    if (const std::optional<QString> kod = ayarlar_dili()) return *kod;
    return ceviri::sistem_dili();
}

}  // namespace vesk::arayuz::dil
