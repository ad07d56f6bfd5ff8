// The main of every test binary. Before anything reads it, $ProgramData points
// at a temporary folder of this process, so the data folder of the program
// under test is private to the test run; so does $XDG_CONFIG_HOME, so that
// start at sign-in never reaches the machine's own autostart folder.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

#ifdef VESK_TEST_ARAYUZ
#include <QApplication>
using Uygulama = QApplication;
#else
#include <QCoreApplication>
using Uygulama = QCoreApplication;
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir gecici(QDir::tempPath() + QStringLiteral("/varnoquill-test-XXXXXX"));
    if (!gecici.isValid()) return 2;
    ::setenv("ProgramData", QFile::encodeName(gecici.path()).constData(), 1);
    ::setenv("XDG_CONFIG_HOME", QFile::encodeName(gecici.filePath(QStringLiteral("ayar"))).constData(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Uygulama uygulama(argc, argv);
    return RUN_ALL_TESTS();
}
