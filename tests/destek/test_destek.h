// Support shared by the tests: each test process has its own data folder in a
// temporary directory, so no test ever touches the real one.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <cstdlib>
#include <unistd.h>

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

// Runs the event loop until kosul holds or ms milliseconds have passed;
// false when the time ran out.
template <class Kosul>
bool olay_dongusu(Kosul kosul, int ms = 5000) {
    QElapsedTimer sure;
    sure.start();
    while (!kosul()) {
        if (sure.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Looks at kosul every aralik until it holds or sinir has passed, without an
// event loop (for state outside the process: files, rules, other
// processes); false when the time ran out.
template <class Kosul>
bool kosulu_bekle(Kosul kosul, std::chrono::milliseconds sinir,
                  std::chrono::milliseconds aralik = std::chrono::milliseconds(20)) {
    const auto son = std::chrono::steady_clock::now() + sinir;
    while (!kosul()) {
        if (std::chrono::steady_clock::now() >= son) return false;
        std::this_thread::sleep_for(aralik);
    }
    return true;
}

// Sets the log up afresh in this process's data folder (after the folder was
// emptied) and fails the test when it cannot be opened; gunlugu_kapat closes
// it again, so the next test starts without a log.
void gunlugu_ac();
void gunlugu_kapat();
// Everything written to the log file so far.
QString gunluk_metni();

// A data folder of its own and a log open in it for each test.
class GunlukluTest : public VeriDiziniTesti {
protected:
    void SetUp() override {
        VeriDiziniTesti::SetUp();
        gunlugu_ac();
    }
    void TearDown() override { gunlugu_kapat(); }
    static QString gunluk() { return gunluk_metni(); }
};

// A gate that jobs on another thread wait on until the test opens it.
class Kapi {
public:
    void ac() {
        std::lock_guard k(kilit_);
        acik_ = true;
        kosul_.notify_all();
    }
    void bekle() {
        std::unique_lock k(kilit_);
        kosul_.wait(k, [this] { return acik_; });
    }

private:
    std::mutex kilit_;
    std::condition_variable kosul_;
    bool acik_ = false;
};

// Sets TZ for the rest of the process and makes the C library and Qt see it.
void saat_dilimi(const char* tz);

// Sets an environment variable (nullptr: removes it) for one scope and puts
// the old value back at its end.
class OrtamDegiskeni {
public:
    OrtamDegiskeni(const char* ad, const char* deger) : ad_(ad) {
        if (const char* eski = std::getenv(ad)) eski_ = eski;
        ayarla(deger);
    }
    ~OrtamDegiskeni() { ayarla(eski_ ? eski_->c_str() : nullptr); }
    OrtamDegiskeni(const OrtamDegiskeni&) = delete;
    OrtamDegiskeni& operator=(const OrtamDegiskeni&) = delete;

private:
    void ayarla(const char* deger) {
        if (deger) {
            ::setenv(ad_.c_str(), deger, 1);
        } else {
            ::unsetenv(ad_.c_str());
        }
    }
    std::string ad_;
    std::optional<std::string> eski_;
};

// The descriptors of a process (0: this one) beyond standard input, output
// and error, each with what it names ("pipe:[1234]", "socket:[99]", a path);
// empty when the process is gone.
std::map<int, QString> tanimlayicilar(long long pid = 0);
// Those of this process that a program it starts would inherit: the ones
// without close-on-exec.
std::vector<int> devredilenler();

// The data folders the program must refuse: set up at `dizin` by someone
// other than the user it runs as. `bakilacak` is where nothing may appear.
struct YabanciKlasor {
    const char* ad;
    std::function<void()> hazirla;
    QString bakilacak;
};
// Those any user can make: a link to `hedef`, folders that others may write
// to.
std::vector<YabanciKlasor> yabanci_klasorler(const QString& dizin, const QString& hedef);
// Another user's folder, which only root can hand over (see KOK_GEREKIR).
YabanciKlasor baskasinin_klasoru(const QString& dizin);
// Clears what a case left at `dizin`; a link goes, what it names stays.
void yabanci_klasoru_kaldir(const QString& dizin);
// Every name in a folder, hidden ones too.
QStringList klasor_icerigi(const QString& dizin);

}  // namespace vesk::test

// Skips the rest of a test that only root can run (it hands a file to
// another user), with the reason, when the tests run as a normal user.
#define KOK_GEREKIR(neden)                                                   \
    do {                                                                     \
        if (::geteuid() != 0) GTEST_SKIP() << "needs root: " << (neden);      \
    } while (false)
