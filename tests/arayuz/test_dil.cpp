#include "vesk/arayuz/dil.h"

#include "destek/arayuz_destek.h"

#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"

#include "destek/test_destek.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

namespace dil = vesk::arayuz::dil;
namespace ay = vesk::ayarlar;
using vesk::Json;

using vesk::test::uygulama;

namespace {

// A standard button's text as the toolkit shows it.
QString iptal() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

class DilTesti : public vesk::test::VeriDiziniTesti {
protected:
    void TearDown() override {
        dil::qt_ceviri_dizinini_ayarla({});
        dil::uygula(uygulama(), "en");
    }
};

}  // namespace

TEST_F(DilTesti, ArapcaSagdanSolaSonraTurkceSoldanSaga) {
    EXPECT_EQ(dil::uygula(uygulama(), "ar"), "ar");
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(QLocale().name(), "ar_SA");
    EXPECT_EQ(vesk::ceviri::aktif_dil(), "ar");

    EXPECT_EQ(dil::uygula(uygulama(), "tr"), "tr");
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(QLocale().name(), "tr_TR");
    EXPECT_EQ(vesk::ceviri::aktif_dil(), "tr");
}

TEST_F(DilTesti, ToolkitCevirisiYuklenirVeTekCevirmenKalir) {
    ASSERT_TRUE(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"));
    dil::uygula(uygulama(), "de");
    QTranslator* ilk = dil::etkin_cevirmen();
    ASSERT_NE(ilk, nullptr);
    EXPECT_NE(iptal(), "Cancel");

    dil::uygula(uygulama(), "de");
    QTranslator* ikinci = dil::etkin_cevirmen();
    ASSERT_NE(ikinci, nullptr);
    EXPECT_NE(ikinci, ilk);
    // The first is no longer installed; the second is.
    EXPECT_FALSE(QCoreApplication::removeTranslator(ilk));
    EXPECT_TRUE(QCoreApplication::removeTranslator(ikinci));
    EXPECT_EQ(iptal(), "Cancel");
    QCoreApplication::installTranslator(ikinci);
}

TEST_F(DilTesti, BilinmeyenKodIngilizceOlurVeSatirYazilmaz) {
    QTemporaryDir bos;
    dil::qt_ceviri_dizinini_ayarla(bos.path());
    testing::internal::CaptureStderr();
    EXPECT_EQ(dil::uygula(uygulama(), "xx"), "en");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(QLocale().name(), "en_US");
    EXPECT_EQ(vesk::ceviri::aktif_dil(), "en");
    EXPECT_EQ(vesk::ceviri::D("acil.baslik"), "Emergency exit");
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(dil::etkin_cevirmen(), nullptr);
}

TEST_F(DilTesti, CevirisiBulunamayanDilTekSatirYazarOncekiniKaldirir) {
    dil::uygula(uygulama(), "de");
    QTranslator* onceki = dil::etkin_cevirmen();
    ASSERT_NE(onceki, nullptr);

    QTemporaryDir bos;
    dil::qt_ceviri_dizinini_ayarla(bos.path());
    testing::internal::CaptureStderr();
    EXPECT_EQ(dil::uygula(uygulama(), "tr"), "tr");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              ("Qt cevirisi yuklenemedi (tr): " + QDir::toNativeSeparators(bos.path()) + "\n").toStdString());
    // The program's own texts are Turkish all the same.
    EXPECT_EQ(vesk::ceviri::aktif_dil(), "tr");
    EXPECT_EQ(vesk::ceviri::D("acil.baslik"), QString::fromUtf8("Acil çıkış"));
    EXPECT_EQ(QLocale().name(), "tr_TR");
    EXPECT_EQ(dil::etkin_cevirmen(), nullptr);
    EXPECT_FALSE(QCoreApplication::removeTranslator(onceki));
    EXPECT_EQ(iptal(), "Cancel");
}

TEST_F(DilTesti, AyarlardakiDilYalnizcaBilinenKodsaKabul) {
    EXPECT_EQ(dil::ayarlar_dili(), std::nullopt);  // no settings file
    struct Durum {
        Json deger;
        std::optional<QString> beklenen;
    } durumlar[] = {
        {"de", QString("de")}, {"ar", QString("ar")}, {"DE", std::nullopt}, {"", std::nullopt},
        {" de", std::nullopt}, {5, std::nullopt},      {nullptr, std::nullopt}, {Json::array({"de"}), std::nullopt},
    };
    for (const Durum& d : durumlar) {
        SCOPED_TRACE(d.deger.dump());
        ay::ayar_yaz("dil", d.deger);
        EXPECT_EQ(dil::ayarlar_dili(), d.beklenen);
        EXPECT_EQ(dil::baslangic_dili(), d.beklenen.value_or(vesk::ceviri::sistem_dili()));
    }
}

TEST_F(DilTesti, BozukAyarDosyasindaSistemDili) {
    vesk::test::dosya_yaz(ay::AYARLAR_DOSYASI(), "{\"dil\": \"de\"");
    EXPECT_EQ(dil::ayarlar_dili(), std::nullopt);
    EXPECT_EQ(dil::baslangic_dili(), vesk::ceviri::sistem_dili());
    const QStringList& kodlar = vesk::ceviri::KODLAR();
    EXPECT_TRUE(kodlar.contains(dil::baslangic_dili()));
}

TEST_F(DilTesti, HerDilinYereliVeYonu) {
    for (const QString& kod : vesk::ceviri::KODLAR()) {
        SCOPED_TRACE(kod.toStdString());
        testing::internal::CaptureStderr();
        EXPECT_EQ(dil::uygula(uygulama(), kod), kod);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(QLocale().name(), vesk::ceviri::yerel_ayar(kod));
        EXPECT_EQ(QGuiApplication::layoutDirection(), kod == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    }
}
