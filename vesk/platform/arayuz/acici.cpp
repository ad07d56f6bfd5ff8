/*
 * Checks each address against a fixed rule and then hands it to the desktop's opener, or to the
 * opener put in its place by acici_ayarla. baglanti_ac and klasor_ac do the checking, and both end
 * in ac, which picks the opener.
 */
#include "vesk/platform/arayuz/acici.h"

#include "vesk/platform/surecler.h"

#include <QDesktopServices>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>

namespace vesk::platform {

namespace {

QMutex& kilit() {
    static QMutex m;
    return m;
}

Acici& yerine_gecen() {
    static Acici acici;
    return acici;
}

bool ac(const QUrl& adres) {
    Acici acici;
    {
        // The opener is copied under the lock and called after the lock is released. A fake that
        // calls acici_ayarla cannot deadlock on the non-recursive mutex, and a concurrent swap
        // cannot destroy the function while it runs.
        QMutexLocker k(&kilit());
        acici = yerine_gecen();
    }
    if (acici) return acici(adres);
    // The toolkit starts the desktop's opener with whatever we hold open,
    // and the browser or file manager it starts would keep it.
    tanimlayicilari_cocuklardan_sakla();
    return QDesktopServices::openUrl(adres);
}

}  // namespace

bool guvenli_baglanti_mi(const QUrl& adres) {
    if (!adres.isValid() || adres.isRelative()) return false;
    const QString sema = adres.scheme().toLower();
    if (sema == QLatin1String("https")) return !adres.host().isEmpty();
    if (sema == QLatin1String("mailto")) return !adres.path().isEmpty();
    return false;
}

bool baglanti_ac(const QUrl& adres) {
    if (!guvenli_baglanti_mi(adres)) return false;
    return ac(adres);
}

bool klasor_ac(const QString& yol) {
    // A relative path is refused before fromLocalFile, which would otherwise turn it into a file
    // address.
    if (yol.isEmpty() || QDir::isRelativePath(yol)) return false;
    return ac(QUrl::fromLocalFile(yol));
}

void acici_ayarla(Acici acici) {
    QMutexLocker k(&kilit());
    yerine_gecen() = std::move(acici);
}

}  // namespace vesk::platform
