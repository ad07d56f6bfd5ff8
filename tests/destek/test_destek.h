// Support shared by the tests: each test process has its own data folder in a
// temporary directory, so no test ever touches the real one.
#pragma once

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

namespace vesk::test {

// Empties the data folder ($ProgramData/Varnoquill of this process) before
// each test, so tests of one process cannot see each other's files.
class VeriDiziniTesti : public ::testing::Test {
protected:
    void SetUp() override;
};

// Removes the data folder and everything in it.
void veri_dizinini_temizle();

// Whole content of a file as bytes; empty when unreadable.
QByteArray dosya_oku(const QString& yol);
// Writes bytes to a file (folders created as needed); fails the test if it cannot.
void dosya_yaz(const QString& yol, const QByteArray& icerik);

// Sets TZ for the rest of the process and makes the C library and Qt see it.
void saat_dilimi(const char* tz);

}  // namespace vesk::test
