/*
 * Loads single-colour SVG icons by name and paints them in the current text colour. simge builds
 * the path from the icon folder (the shipped one, or the test folder when set) and checks that the
 * file exists. It then reads the file, decodes it as UTF-8, replaces KAYNAK_FILL with
 * etkin_belirtecler().metin, and renders the result into a transparent square pixmap. Each failing
 * step throws its own exception type, and a missing file's message lists what the folder holds.
 */
#include "vesk/arayuz/sarvimonte_tema/simgeler.h"

#include "vesk/arayuz/sarvimonte_tema/tema.h"
#include "vesk/yol.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QStringDecoder>
#include <QStringList>
#include <QSvgRenderer>

#include <algorithm>

namespace vesk::arayuz::sarvimonte_tema {

namespace {

QString test_klasoru;  // set by tests only; user-interface thread

const QString& klasor() { return test_klasoru.isEmpty() ? SIMGELER_KLASORU() : test_klasoru; }

std::string std_metin(const QString& s) { return s.toStdString(); }

// The whole names of the folder's "*.svg" entries (not its sub-folders'),
// matched without regard to case as Windows would, in code-point order;
// "(yok)" when there are none or the folder is missing.
QString mevcut_simgeler(const QString& dizin) {
    QStringList adlar = QDir(dizin).entryList({QStringLiteral("*.svg")},
                                              QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot,
                                              QDir::NoSort);
    if (adlar.isEmpty()) return QStringLiteral("(yok)");
    // Code-point comparison keeps the listed order independent of the locale.
    std::sort(adlar.begin(), adlar.end(),
              [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    return adlar.join(QStringLiteral(", "));
}

}  // namespace

const QString& SIMGELER_KLASORU() {
    static const QString yol = yol::veri_agaci(QStringLiteral("vesk/arayuz/sarvimonte_tema/simgeler"));
    return yol;
}

void test_icin_klasor(const QString& dizin) { test_klasoru = dizin; }

QIcon simge(const QString& ad, int boyut, bool dolu) {
    const QString tur = dolu ? QStringLiteral("filled") : QStringLiteral("regular");
    // For ad "add", dolu false this gives <folder>/ic_fluent_add_20_regular.svg; the 20 in the
    // name is fixed whatever boyut is.
    const QString dosya = klasor() + QStringLiteral("/ic_fluent_") + ad + QStringLiteral("_20_") + tur +
                          QStringLiteral(".svg");
    // Native separators are used only in messages; the file itself is opened by the forward-slash
    // path.
    const QString gosterilen = QDir::toNativeSeparators(dosya);

    if (!QFileInfo::exists(dosya)) {
        throw SimgeBulunamadi(std_metin(
            QStringLiteral("Simge bulunamadi: ") + gosterilen + u'\n' +
            QStringLiteral("Once dosyayi bu paketin simgeler/ klasorune ekleyin (kaynak: Microsoft Fluent UI "
                           "System Icons, bkz. simgeler/KAYNAK.md).") +
            u'\n' + QStringLiteral("Pakette mevcut simgeler: ") + mevcut_simgeler(klasor())));
    }

    QFile dosya_okuyucu(dosya);
    if (!dosya_okuyucu.open(QIODevice::ReadOnly)) {
        throw SimgeOkunamadi(std_metin(gosterilen + QStringLiteral(": ") + dosya_okuyucu.errorString()));
    }
    const QByteArray ham = dosya_okuyucu.readAll();
    // readAll does not report a failure itself, so the device's error state is checked after it.
    if (dosya_okuyucu.error() != QFileDevice::NoError) {
        throw SimgeOkunamadi(std_metin(gosterilen + QStringLiteral(": ") + dosya_okuyucu.errorString()));
    }
    QStringDecoder cozucu(QStringDecoder::Utf8);
    QString metin = cozucu.decode(ham);
    if (cozucu.hasError()) {
        throw SimgeOkunamadi(std_metin(gosterilen + QStringLiteral(": not valid UTF-8")));
    }

    const QString kaynak_renk = QString::fromLatin1(KAYNAK_FILL);
    // Every occurrence is replaced below; a file without the colour at all is refused rather than
    // shown in the wrong colour.
    if (!metin.contains(kaynak_renk)) {
        throw SimgeGecersiz(std_metin(QStringLiteral("Simge beklenmeyen bicimde, fill='") + kaynak_renk +
                                 QStringLiteral("' bulunamadi: ") + gosterilen));
    }
    metin.replace(kaynak_renk, etkin_belirtecler().metin);

    QSvgRenderer cizici(metin.toUtf8());
    if (!cizici.isValid()) {
        throw SimgeGecersiz(std_metin(QStringLiteral("Simge SVG'si Qt tarafindan gecersiz sayildi: ") + gosterilen));
    }

    // The pixmap is boyut x boyut whatever the SVG's own size; render with no target rectangle
    // stretches the drawing over the whole pixmap.
    QPixmap resim(boyut, boyut);
    resim.fill(Qt::transparent);
    QPainter boyaci(&resim);
    cizici.render(&boyaci);
    // The painter is ended before the pixmap is handed to QIcon.
    boyaci.end();
    return QIcon(resim);
}

}  // namespace vesk::arayuz::sarvimonte_tema
