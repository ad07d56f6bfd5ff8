#include "vesk/yol.h"

#include "vesk/platform/linux/dosya_okuma.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vesk::yol {

QString yurutulebilir() {
    // After an upgrade replaced the file, the path still names where the
    // program is installed, which is what a restart must start.
    if (const auto yol = platform::linux_dosya::yurutulebilir_bagi_oku("/proc/self/exe"); yol && !yol->empty()) {
        return QFile::decodeName(QByteArray::fromStdString(*yol));
    }
    // Without /proc the name we were started by, made absolute, is the best
    // there is.
    if (QCoreApplication::instance() != nullptr && !QCoreApplication::arguments().isEmpty()) {
        return QFileInfo(QCoreApplication::arguments().constFirst()).absoluteFilePath();
    }
    return {};
}

QString program_klasoru() { return QFileInfo(yurutulebilir()).absolutePath(); }

QString veri_agaci(const QString& goreli) {
    const QFileInfo bilgi(program_klasoru() + QLatin1Char('/') + goreli);
    const QString gercek = bilgi.canonicalFilePath();
    return gercek.isEmpty() ? QDir::cleanPath(bilgi.absoluteFilePath()) : gercek;
}

}  // namespace vesk::yol
