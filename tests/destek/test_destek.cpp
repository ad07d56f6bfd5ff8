#include "destek/test_destek.h"

#include "vesk/ayarlar.h"
#include "vesk/gunluk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <cstdlib>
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

}  // namespace vesk::test
