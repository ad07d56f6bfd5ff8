// The system's own folders, and whether a program's path lies in one.
#include "vesk/platform/sistem_klasorleri.h"

#include "destek/test_destek.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace pl = vesk::platform;

// A path counts only when it lies strictly inside a folder, with a missing final "/" implied. So
// "/usr/libexecutables/editor" fails, and so does the folder path "/usr/libexec" itself. Case
// matters, and an empty path never matches.
TEST(SistemKlasorleri, WholeFolderNamesAreCompared) {
    const QStringList klasorler{QStringLiteral("/usr/libexec/"), QStringLiteral("/opt/helpers")};
    const struct {
        const char* yol;
        bool icinde;
    } durumlar[] = {
        {"/usr/libexec/gvfsd", true},
        {"/usr/libexec/at-spi/at-spi-bus-launcher", true},
        // A folder beside it whose name merely begins the same way.
        {"/usr/libexecutables/editor", false},
        {"/usr/libexec", false},
        // Given without its final separator: still the whole folder.
        {"/opt/helpers/agent", true},
        {"/opt/helpers-extra/agent", false},
        // Paths on this system are case-sensitive.
        {"/USR/LIBEXEC/gvfsd", false},
        {"/usr/bin/firefox", false},
        {"", false},
    };
    for (const auto& d : durumlar) {
        EXPECT_EQ(pl::sistem_klasorunde_mi(QString::fromUtf8(d.yol), klasorler), d.icinde) << d.yol;
    }
    // An empty folder entry must not turn into a prefix that every path matches.
    EXPECT_FALSE(pl::sistem_klasorunde_mi(QStringLiteral("/usr/bin/x"), {QString()}));
}

// Checks the real list: each entry is absolute and ends in "/". It covers the folders of system
// daemons, and it names particular subfolders of /usr/lib rather than /usr/lib itself, since
// /usr/lib/xorg matches but /usr/lib/firefox does not.
TEST(SistemKlasorleri, TheListNamesTheHelperFoldersAndNotWhereProgramsLive) {
    const QStringList& klasorler = pl::sistem_klasorleri();
    for (const QString& k : klasorler) {
        EXPECT_TRUE(k.startsWith(u'/') && k.endsWith(u'/')) << k.toStdString();
    }
    for (const char* yol : {"/usr/libexec/gvfsd", "/usr/lib/systemd/systemd", "/usr/sbin/NetworkManager",
                            "/usr/lib/xorg/Xorg"}) {
        EXPECT_TRUE(pl::sistem_klasorunde_mi(QString::fromUtf8(yol), klasorler)) << yol;
    }
    for (const char* yol : {"/usr/bin/firefox-esr", "/usr/lib/firefox/firefox", "/usr/lib/thunderbird/thunderbird",
                            "/opt/discord/Discord", "/home/ada/.local/bin/game", "/usr/local/bin/steam"}) {
        EXPECT_FALSE(pl::sistem_klasorunde_mi(QString::fromUtf8(yol), klasorler)) << yol;
    }
}

// --- Folders of our own -----------------------------------------------------

// One folder prepared per case under a temporary folder of this test.
class KendiKlasorumuz : public ::testing::Test {
protected:
    // If the temporary root could not be made, the test stops here before any folder is created.
    void SetUp() override { ASSERT_TRUE(kok_.isValid()); }
    // Absolute path of a name under the temporary root; the name need not exist yet.
    QString yol(const char* ad) const { return kok_.path() + u'/' + QString::fromUtf8(ad); }
    // Sets the mode with chmod after mkdir, because mkdir's mode is reduced by the umask and 01777
    // carries the sticky bit. A group of -1 leaves the group unchanged, and handing the folder to
    // another owner succeeds only as root.
    void klasor(const char* ad, unsigned kip, uid_t sahip = ::geteuid()) {
        const QByteArray yerel = QFile::encodeName(yol(ad));
        ASSERT_EQ(::mkdir(yerel.constData(), 0700), 0);
        ASSERT_EQ(::chmod(yerel.constData(), kip), 0);
        ASSERT_EQ(::chown(yerel.constData(), sahip, static_cast<gid_t>(-1)), 0);
    }
    QTemporaryDir kok_;
};

// Only a real folder (not a link, even one to a fit folder) with no group or other write bit is
// Uygun. So 0755 passes, while 0770, 0757 and sticky 01777 fail. In this table, yabanci_mi is true
// for the write and link cases but not for a plain file or a missing path, and every state has a
// non-empty text.
TEST_F(KendiKlasorumuz, OnlyARealFolderOfOursThatNobodyElseCanWriteToIsFit) {
    using D = pl::KlasorDurumu;
    klasor("ozel", 0700);
    klasor("okunur", 0755);  // others may look, not write
    klasor("grup", 0770);
    klasor("herkes", 0757);
    klasor("yapiskan", 01777);  // like /tmp: anybody can still create names
    ASSERT_TRUE(QFile::link(yol("ozel"), yol("bag")));
    ASSERT_TRUE(QFile::link(yol("yok"), yol("kopuk_bag")));
    QFile dosya(yol("dosya"));
    ASSERT_TRUE(dosya.open(QIODevice::WriteOnly));
    dosya.close();
    const struct {
        QString yol;
        D durum;
        bool yabanci;
    } durumlar[] = {
        {yol("ozel"), D::Uygun, false},
        {yol("okunur"), D::Uygun, false},
        {yol("grup"), D::BaskalariYazabilir, true},
        {yol("herkes"), D::BaskalariYazabilir, true},
        {yol("yapiskan"), D::BaskalariYazabilir, true},
        {yol("bag"), D::Bag, true},
        {yol("kopuk_bag"), D::Bag, true},
        {yol("dosya"), D::KlasorDegil, false},
        {yol("yok"), D::Yok, false},
        {QString(), D::Yok, false},
    };
    for (const auto& d : durumlar) {
        EXPECT_EQ(pl::klasor_durumu(d.yol), d.durum) << d.yol.toStdString();
        EXPECT_EQ(pl::yabanci_mi(d.durum), d.yabanci) << d.yol.toStdString();
        EXPECT_NE(std::string(pl::durum_metni(d.durum)), "") << d.yol.toStdString();
    }
}

// The folder is 0700, so only its different owner can make it unfit.
TEST_F(KendiKlasorumuz, AnotherUsersFolderIsNotFit) {
    KOK_GEREKIR("only root can hand a folder to another user");
    klasor("baskasinin", 0700, 65534);
    EXPECT_EQ(pl::klasor_durumu(yol("baskasinin")), pl::KlasorDurumu::BaskasininKlasoru);
    EXPECT_TRUE(pl::yabanci_mi(pl::KlasorDurumu::BaskasininKlasoru));
    EXPECT_NE(std::string(pl::durum_metni(pl::KlasorDurumu::BaskasininKlasoru)), "");
}

// Whether XDG_RUNTIME_DIR names a runtime folder, for each value (null:
// unset); the variable is put back afterwards.
struct CalismaKlasoruDurumu {
    // A null value means the variable is unset, while an empty but non-null value sets it to the
    // empty string.
    QByteArray deger;
    bool gecerli;
};

// Saves XDG_RUNTIME_DIR, tries each value and then restores it, unsetting it if it was unset
// before. Only EXPECT is used inside the loop, so a failed check does not return early and skip
// the restore.
void calisma_klasorlerine_bak(const std::vector<CalismaKlasoruDurumu>& durumlar) {
    const QByteArray eski = qgetenv("XDG_RUNTIME_DIR");
    for (const auto& d : durumlar) {
        if (d.deger.isNull()) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            qputenv("XDG_RUNTIME_DIR", d.deger);
        }
        const std::optional<QString> klasor = pl::calisma_zamani_klasoru();
        EXPECT_EQ(klasor.has_value(), d.gecerli) << d.deger.toStdString();
        // On success the folder returned is the variable's value decoded as a file name, with
        // nothing added or trimmed.
        if (d.gecerli && klasor) {
            EXPECT_EQ(*klasor, QFile::decodeName(d.deger));
        }
    }
    if (eski.isNull()) {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        qputenv("XDG_RUNTIME_DIR", eski);
    }
}

// The runtime folder is accepted only when the variable is set, absolute, and names a real folder
// of ours that no one else can write to. Unset, empty, relative, 0777, link and missing values all
// give no folder.
TEST_F(KendiKlasorumuz, TheRuntimeFolderCountsOnlyWhileItIsOurs) {
    klasor("ozel", 0700);
    klasor("herkes", 0777);
    ASSERT_TRUE(QFile::link(yol("ozel"), yol("bag")));
    calisma_klasorlerine_bak({
        {QFile::encodeName(yol("ozel")), true},
        {QByteArray(), false},
        {"", false},
        {"goreli/klasor", false},
        {QFile::encodeName(yol("herkes")), false},
        {QFile::encodeName(yol("bag")), false},
        {QFile::encodeName(yol("yok")), false},
    });
}

// A private folder owned by another user is refused as a runtime folder, like an unfit one.
TEST_F(KendiKlasorumuz, ARuntimeFolderOfAnotherUserDoesNotCount) {
    KOK_GEREKIR("only root can hand a folder to another user");
    klasor("baskasinin", 0700, 65534);
    calisma_klasorlerine_bak({{QFile::encodeName(yol("baskasinin")), false}});
}

}  // namespace
