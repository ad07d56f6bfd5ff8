// The single-instance lock and the login name.
#include "vesk/platform/tek_ornek.h"

#include "destek/test_destek.h"
#include "vesk/ayarlar.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace pl = vesk::platform;

class TekOrnek : public vesk::test::VeriDiziniTesti {};

TEST_F(TekOrnek, OneHolderAtATime) {
    auto ilk = pl::tek_ornek_kilidi_al("Varnoquill");
    ASSERT_NE(ilk, nullptr);
    EXPECT_TRUE(ilk->tutuluyor_mu());
    EXPECT_EQ(pl::tek_ornek_kilidi_al("Varnoquill"), nullptr);
    // Another name is another lock.
    EXPECT_NE(pl::tek_ornek_kilidi_al("Baska"), nullptr);
    // Only the owner may open the file.
    const auto izinler = QFile::permissions(vesk::ayarlar::VERI_DIZINI() + "/Varnoquill.kilit");
    EXPECT_EQ(izinler & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());
    ilk.reset();
    EXPECT_NE(pl::tek_ornek_kilidi_al("Varnoquill"), nullptr);
}

TEST_F(TekOrnek, AnotherProcessSeesItTakenUntilTheHolderEnds) {
    auto kilit = pl::tek_ornek_kilidi_al("Varnoquill");
    ASSERT_NE(kilit, nullptr);
    const pid_t cocuk = ::fork();
    ASSERT_GE(cocuk, 0);
    if (cocuk == 0) ::_exit(pl::tek_ornek_kilidi_al("Varnoquill") == nullptr ? 0 : 1);
    int durum = 0;
    ASSERT_EQ(::waitpid(cocuk, &durum, 0), cocuk);
    EXPECT_TRUE(WIFEXITED(durum) && WEXITSTATUS(durum) == 0);
}

TEST_F(TekOrnek, AChildStartedMeanwhileDoesNotKeepIt) {
    auto kilit = pl::tek_ornek_kilidi_al("Varnoquill");
    ASSERT_NE(kilit, nullptr);
    QProcess cocuk;
    cocuk.start("sleep", {"30"});
    ASSERT_TRUE(cocuk.waitForStarted(5000));
    kilit.reset();
    EXPECT_NE(pl::tek_ornek_kilidi_al("Varnoquill"), nullptr);
    cocuk.kill();
    cocuk.waitForFinished(5000);
}

TEST_F(TekOrnek, ALockThatCannotBeSetUpLetsTheProgramRun) {
    // A folder where the lock file should be.
    ASSERT_TRUE(QDir().mkpath(vesk::ayarlar::VERI_DIZINI() + "/Varnoquill.kilit"));
    auto kilit = pl::tek_ornek_kilidi_al("Varnoquill");
    ASSERT_NE(kilit, nullptr);
    EXPECT_FALSE(kilit->tutuluyor_mu());
}

TEST(KullaniciAdi, NeverEmptyAndNoSlash) {
    const QString ad = pl::kullanici_adi();
    EXPECT_FALSE(ad.isEmpty());
    EXPECT_FALSE(ad.contains('/'));
    if (::geteuid() == 0) {
        EXPECT_EQ(ad, "root");
    }
}

}  // namespace
