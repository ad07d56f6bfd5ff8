#include "vesk/main.h"

#include "vesk/ayarlar.h"
#include "vesk/gozcu.h"
#include "vesk/gunluk.h"
#include "vesk/otomatik_baslat.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <limits>
#include <string>
#include <unistd.h>

namespace vesk::main {

namespace {

const QString GOZCU_IZLE = QStringLiteral("--gozcu-izle");
const QString GOZCU = QStringLiteral("--gozcu");
const QString BASLANGICI_KUR = QStringLiteral("--baslangici-kur");
const QString BASLANGICI_KALDIR = QStringLiteral("--baslangici-kaldir");
const QString ARKA_PLAN = QStringLiteral("--arka-plan");

// The process id after the first occurrence of anahtar.
platform::Pid deger_pid(const QStringList& argumanlar, const QString& anahtar) {
    const qsizetype yer = argumanlar.indexOf(anahtar);
    if (yer + 1 >= argumanlar.size()) {
        throw KomutSatiriHatasi(utf8(anahtar) + ": a process id must follow");
    }
    try {
        return pid_oku(argumanlar.at(yer + 1));
    } catch (const KomutSatiriHatasi& h) {
        throw KomutSatiriHatasi(utf8(anahtar) + ": " + h.what());
    }
}

// Until the main window lands, the application role says what this build
// can do and ends.
int uygulama(const QStringList& argumanlar) {
    gunluk::kur();
    gozcu_pid_oku(argumanlar);
    std::printf("%s %s\n", ayarlar::UYGULAMA_ADI, ayarlar::SURUM);
    std::printf("Data folder: %s\n", ayarlar::VERI_DIZINI().toLocal8Bit().constData());
    std::printf(
        "So far this build keeps its settings and log, runs the hard-mode watcher\n"
        "(--gozcu-izle <pid>) and creates or removes the start-at-logon task\n"
        "(--baslangici-kur, --baslangici-kaldir); the focus window is still being built.\n");
    return 0;
}

int calistir(const QStringList& argumanlar) {
    const KomutSatiri komut = komut_satirini_oku(argumanlar);
    switch (komut.rol) {
        case Rol::Gozcu:
            return gozcu::izle(komut.izlenen_pid);
        case Rol::BaslangiciKur:
            return otomatik_baslat::ac().basarili ? 0 : 1;
        case Rol::BaslangiciKaldir:
            return otomatik_baslat::kapat().basarili ? 0 : 1;
        case Rol::Uygulama:
            break;
    }
    return uygulama(argumanlar);
}

}  // namespace

platform::Pid pid_oku(const QString& metin) {
    QString sayi = metin.trimmed();
    if (sayi.startsWith(u'+')) sayi.remove(0, 1);
    if (sayi.isEmpty()) throw KomutSatiriHatasi("'" + utf8(metin) + "' is not a process id");
    platform::Pid pid = 0;
    for (const QChar k : sayi) {
        if (k < u'0' || k > u'9') throw KomutSatiriHatasi("'" + utf8(metin) + "' is not a process id");
        const int rakam = k.unicode() - u'0';
        if (pid > (std::numeric_limits<platform::Pid>::max() - rakam) / 10) {
            throw KomutSatiriHatasi("'" + utf8(metin) + "' is too large for a process id");
        }
        pid = pid * 10 + rakam;
    }
    if (pid <= 0) throw KomutSatiriHatasi("'" + utf8(metin) + "' is not a process id (it must be above 0)");
    return pid;
}

KomutSatiri komut_satirini_oku(const QStringList& argumanlar) {
    KomutSatiri komut;
    komut.arka_plan = argumanlar.contains(ARKA_PLAN);
    if (argumanlar.contains(GOZCU_IZLE)) {
        komut.rol = Rol::Gozcu;
        komut.izlenen_pid = deger_pid(argumanlar, GOZCU_IZLE);
    } else if (argumanlar.contains(BASLANGICI_KUR)) {
        komut.rol = Rol::BaslangiciKur;
    } else if (argumanlar.contains(BASLANGICI_KALDIR)) {
        komut.rol = Rol::BaslangiciKaldir;
    }
    return komut;
}

std::optional<platform::Pid> gozcu_pid_oku(const QStringList& argumanlar) {
    if (!argumanlar.contains(GOZCU)) return std::nullopt;
    return deger_pid(argumanlar, GOZCU);
}

void standart_akislari_tamamla() noexcept {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Not close-on-exec: children inherit these like real streams.
        const int yeni = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (yeni < 0 || yeni == fd) continue;
        ::dup2(yeni, fd);
        ::close(yeni);
    }
}

int main(int argc, char** argv) {
    try {
        QStringList argumanlar;
        for (int i = 1; i < argc; ++i) argumanlar << QFile::decodeName(argv[i]);
        return calistir(argumanlar);
    } catch (...) {
        // Only the application role has a log by now; the others report on
        // the error stream alone.
        gunluk::kanca(std::current_exception());
        return 1;
    }
}

}  // namespace vesk::main
