#include "vesk/yol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <unistd.h>

namespace vesk::yol {

QString yurutulebilir() {
    char tampon[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", tampon, sizeof tampon);
    if (n > 0 && static_cast<size_t>(n) < sizeof tampon) {
        return QFile::decodeName(QByteArray(tampon, static_cast<qsizetype>(n)));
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
