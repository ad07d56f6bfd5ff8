// The system's own folders, and whether a program's path lies in one.
#include "vesk/platform/sistem_klasorleri.h"

#include <gtest/gtest.h>

namespace {

namespace pl = vesk::platform;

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
    EXPECT_FALSE(pl::sistem_klasorunde_mi(QStringLiteral("/usr/bin/x"), {QString()}));
}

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

}  // namespace
