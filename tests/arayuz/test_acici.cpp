/*
 * Checks the link and folder opening policy against a fake opener that records each URL passed to
 * it. Only https and mailto links with something after the scheme pass both the check and the open
 * call. A refusal from the desktop comes back as false, and a folder opens only from an absolute
 * path, as a local-file URL.
 */
#include "vesk/platform/arayuz/acici.h"

#include "sahte/sahte_acici.h"

#include <QDir>
#include <gtest/gtest.h>

using vesk::platform::baglanti_ac;
using vesk::platform::guvenli_baglanti_mi;
using vesk::platform::klasor_ac;
using vesk::test::SahteAcici;

TEST(BaglantiPolitikasi, OnlyHttpsAndMailtoAreOpened) {
    struct Durum {
        const char* adres;
        bool acilir;
    };
    const Durum durumlar[] = {
        {"https://varnoquill.example.org/help", true},
        {"HTTPS://Example.org", true},
        {"mailto:support@example.org", true},
        {"http://example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"data:text/html,hi", false},
        {"sorun.md", false},
        {"#baslik", false},
        {"https://", false},
        {"mailto:", false},
        {"", false},
    };
    for (const auto& d : durumlar) {
        SahteAcici acici;
        const QUrl adres(QString::fromUtf8(d.adres));
        EXPECT_EQ(guvenli_baglanti_mi(adres), d.acilir) << d.adres;
        EXPECT_EQ(baglanti_ac(adres), d.acilir) << d.adres;
        EXPECT_EQ(acici.acilanlar.size(), d.acilir ? 1 : 0) << d.adres;
    }
}

// With sonuc set to false the fake still receives the URL once, so baglanti_ac returns the
// desktop's answer rather than the policy's.
TEST(BaglantiPolitikasi, TheDesktopsRefusalIsReported) {
    SahteAcici acici;
    acici.sonuc = false;
    EXPECT_FALSE(baglanti_ac(QUrl("https://example.org")));
    EXPECT_EQ(acici.acilanlar.size(), 1);
}

TEST(KlasorAcma, AbsoluteFoldersOpenAsLocalFiles) {
    SahteAcici acici;
    EXPECT_TRUE(klasor_ac(QDir::tempPath()));
    ASSERT_EQ(acici.acilanlar.size(), 1);
    EXPECT_TRUE(acici.acilanlar[0].isLocalFile());
    EXPECT_EQ(acici.acilanlar[0].toLocalFile(), QDir::tempPath());

    // An empty path and a relative path are refused before they reach the opener, so the count
    // stays at the single folder opened above.
    EXPECT_FALSE(klasor_ac(QString()));
    EXPECT_FALSE(klasor_ac(QStringLiteral("gorece/klasor")));
    EXPECT_EQ(acici.acilanlar.size(), 1);
}
