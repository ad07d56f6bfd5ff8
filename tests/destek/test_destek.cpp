#include "destek/test_destek.h"

#include "vesk/ayarlar.h"
#include "vesk/gunluk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <ctime>

namespace vesk::test {

void gunlugu_ac() {
    gunluk::test_icin_sifirla();
    gunluk::kur();
    ASSERT_TRUE(gunluk::acik_mi());
}

void gunlugu_kapat() { gunluk::test_icin_sifirla(); }

QString gunluk_metni() { return QString::fromUtf8(dosya_oku(gunluk::DOSYA())); }

void veri_dizinini_temizle() { QDir(ayarlar::VERI_DIZINI()).removeRecursively(); }

void VeriDiziniTesti::SetUp() { veri_dizinini_temizle(); }

QByteArray dosya_oku(const QString& yol) {
    QFile dosya(yol);
    if (!dosya.open(QIODevice::ReadOnly)) return {};
    return dosya.readAll();
}

void dosya_yaz(const QString& yol, const QByteArray& icerik) {
    QDir().mkpath(QFileInfo(yol).absolutePath());
    QFile dosya(yol);
    ASSERT_TRUE(dosya.open(QIODevice::WriteOnly | QIODevice::Truncate)) << yol.toStdString();
    ASSERT_EQ(dosya.write(icerik), icerik.size());
}

void saat_dilimi(const char* tz) {
    ::setenv("TZ", tz, 1);
    ::tzset();
}

std::map<int, QString> tanimlayicilar(long long pid) {
    const QString klasor = pid == 0 ? QStringLiteral("/proc/self/fd") : QStringLiteral("/proc/%1/fd").arg(pid);
    std::map<int, QString> sonuc;
    // The listing's own descriptor is gone by the time its links are read,
    // so it never shows.
    for (const QString& ad : QDir(klasor).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        bool sayi = false;
        const int fd = ad.toInt(&sayi);
        if (!sayi || fd <= 2) continue;
        char hedef[4096];
        const ssize_t n = ::readlink(QFile::encodeName(klasor + u'/' + ad).constData(), hedef, sizeof hedef);
        if (n > 0) sonuc.emplace(fd, QFile::decodeName(QByteArray(hedef, static_cast<int>(n))));
    }
    return sonuc;
}

std::vector<int> devredilenler() {
    std::vector<int> sonuc;
    for (const auto& [fd, hedef] : tanimlayicilar()) {
        const int bayraklar = ::fcntl(fd, F_GETFD);
        if (bayraklar >= 0 && (bayraklar & FD_CLOEXEC) == 0) sonuc.push_back(fd);
    }
    return sonuc;
}

namespace {

// Makes the folder with this mode, and hands it to sahip (root only, unless
// sahip is this user).
void klasor_yap(const QString& dizin, unsigned kip, uid_t sahip) {
    const QByteArray yerel = QFile::encodeName(dizin);
    ASSERT_TRUE(QDir().mkpath(dizin));
    ASSERT_EQ(::chmod(yerel.constData(), kip), 0);
    ASSERT_EQ(::chown(yerel.constData(), sahip, static_cast<gid_t>(-1)), 0);
}

}  // namespace

std::vector<YabanciKlasor> yabanci_klasorler(const QString& dizin, const QString& hedef) {
    return {
        {"a link to a folder of the user's choice",
         [dizin, hedef] {
             ASSERT_TRUE(QDir().mkpath(hedef));
             ASSERT_TRUE(QFile::link(hedef, dizin));
         },
         hedef},
        {"a folder everyone may write to", [dizin] { klasor_yap(dizin, 0777, ::geteuid()); }, dizin},
        {"a folder its group may write to", [dizin] { klasor_yap(dizin, 0770, ::geteuid()); }, dizin},
    };
}

YabanciKlasor baskasinin_klasoru(const QString& dizin) {
    return {"another user's folder", [dizin] { klasor_yap(dizin, 0700, 65534); }, dizin};
}

void yabanci_klasoru_kaldir(const QString& dizin) {
    if (QFileInfo(dizin).isSymLink()) {
        ASSERT_TRUE(QFile::remove(dizin));
    }
    QDir(dizin).removeRecursively();
}

QStringList klasor_icerigi(const QString& dizin) {
    return QDir(dizin).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

}  // namespace vesk::test
