#include "vesk/platform/arayuz/renk_semasi.h"

#include "sahte/sahte_renk_semasi.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using vesk::platform::RenkSemasi;

TEST(RenkSemasiKaynagi, YerineKonanKaynakOkunurVeGeriAlinir) {
    vesk::test::SahteRenkSemasi sahte(RenkSemasi::Dark);
    {
        vesk::test::SahteRenkSemasiYerinde yerinde(sahte);
        EXPECT_EQ(&vesk::platform::renk_semasi_kaynagi(), &sahte);
        EXPECT_EQ(vesk::platform::renk_semasi_kaynagi().sema(), RenkSemasi::Dark);
    }
    EXPECT_NE(&vesk::platform::renk_semasi_kaynagi(), &sahte);
}

#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
#include <QDBusVariant>

using vesk::platform::palet_semasi;
using vesk::platform::portal_semasi;

TEST(PortalSemasi, DegerlerinAnlami) {
    struct Durum {
        QVariant deger;
        std::optional<RenkSemasi> beklenen;
    } durumlar[] = {
        {QVariant::fromValue(0u), RenkSemasi::Unknown},
        {QVariant::fromValue(1u), RenkSemasi::Dark},
        {QVariant::fromValue(2u), RenkSemasi::Light},
        {QVariant::fromValue(7u), RenkSemasi::Unknown},
        {QVariant::fromValue(1), RenkSemasi::Dark},
        // Read answers with a variant in a variant, the change signal with one.
        {QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u))), RenkSemasi::Dark},
        {QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(2u))))),
         RenkSemasi::Light},
        {QVariant(QStringLiteral("dark")), std::nullopt},
        {QVariant(), std::nullopt},
        {QVariant::fromValue(QDBusVariant(QVariant(true))), std::nullopt},
    };
    for (const Durum& d : durumlar) {
        SCOPED_TRACE(d.deger.typeName() ? d.deger.typeName() : "invalid");
        EXPECT_EQ(portal_semasi(d.deger), d.beklenen);
    }
}

TEST(PaletSemasi, PencereMetindenKoyuysaKoyu) {
    QPalette acik;
    acik.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    acik.setColor(QPalette::WindowText, Qt::black);
    EXPECT_EQ(palet_semasi(acik), RenkSemasi::Light);

    QPalette koyu;
    koyu.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    koyu.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(palet_semasi(koyu), RenkSemasi::Dark);
}
#endif
