// Process and connection services on Linux.
//
// Handles are pidfds: a pidfd keeps meaning the process it was opened on, so
// a signal sent through it never reaches a newcomer that got the same id.
// Children we start are reaped by their handle, or by a small reaper thread
// when the handle goes away first, so no zombie stays behind.
#include "vesk/platform/linux/baglanti_tablosu.h"
#include "vesk/platform/linux/dosya_okuma.h"
#include "vesk/platform/linux/soket_tanilama.h"
#include "vesk/platform/linux/surec_stat.h"
#include "vesk/platform/surecler.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_map>

extern char** environ;

namespace vesk::platform {

namespace {

std::string sistem_metni(int kod) { return std::error_code(kod, std::generic_category()).message(); }

[[noreturn]] void firlat(SurecHataTuru tur, const std::string& islem, int kod) {
    throw SurecHatasi(tur, islem + ": " + sistem_metni(kod), kod);
}

int pidfd_ac(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

int pidfd_sinyal(int fd, int sinyal) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, fd, sinyal, nullptr, 0));
}

using linux_dosya::dosya_oku;

using linux_dosya::bag_oku;

std::string surec_klasoru(Pid pid) { return "/proc/" + std::to_string(pid); }

using surec_stat::StatBilgisi;

std::optional<StatBilgisi> stat_oku(Pid pid) {
    const auto metin = dosya_oku(surec_klasoru(pid) + "/stat");
    if (!metin) return std::nullopt;
    return surec_stat::coz(*metin);
}

std::optional<std::string> exe_oku(Pid pid) { return linux_dosya::yurutulebilir_bagi_oku(surec_klasoru(pid) + "/exe"); }

QString taban_ad(const std::string& yol) {
    const auto bolu = yol.rfind('/');
    return QFile::decodeName(QByteArray::fromStdString(bolu == std::string::npos ? yol : yol.substr(bolu + 1)));
}

// The image name: the executable's file name, or the kernel's short name
// when the executable cannot be read (kernel threads, other users' processes).
QString ad_bul(const std::optional<std::string>& exe, const StatBilgisi& stat) {
    if (exe && !exe->empty()) return taban_ad(*exe);
    return QFile::decodeName(QByteArray::fromStdString(stat.komut));
}

bool sayi_mi(const char* ad) {
    if (*ad == '\0') return false;
    for (const char* c = ad; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return false;
    }
    return true;
}

// Calls islev(pid, its folder's name, a descriptor of /proc) for every
// process folder.
template <typename F>
void surec_klasorlerini_gez(F&& islev) {
    DIR* dizin = ::opendir("/proc");
    if (dizin == nullptr) firlat(SurecHataTuru::SistemHatasi, "/proc", errno);
    const int proc = ::dirfd(dizin);
    while (const dirent* girdi = ::readdir(dizin)) {
        if (!sayi_mi(girdi->d_name)) continue;
        const Pid pid = std::strtoll(girdi->d_name, nullptr, 10);
        if (pid > 0) islev(pid, girdi->d_name, proc);
    }
    ::closedir(dizin);
}

// A file of one process's folder, read relative to /proc without building
// a path on the heap: a scan reads one for every process. None, with errno
// set, when it cannot be read; a text longer than the buffer is cut.
std::optional<std::string_view> klasorden_oku(int proc, const char* klasor, const char* dosya, char* tampon,
                                              std::size_t boy) {
    char yol[64];
    if (std::snprintf(yol, sizeof yol, "%s/%s", klasor, dosya) >= static_cast<int>(sizeof yol)) {
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
    const int fd = ::openat(proc, yol, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::size_t okunan = 0;
    while (okunan < boy) {
        const ssize_t n = ::read(fd, tampon + okunan, boy - okunan);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int kod = errno;
            ::close(fd);
            errno = kod;
            return std::nullopt;
        }
        if (n == 0) break;
        okunan += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return std::string_view(tampon, okunan);
}

// Waits for a started child whose handle went away before it ended.
void arkadan_bic(int pidfd) {
    try {
        std::thread([pidfd] {
            siginfo_t bilgi{};
            while (::waitid(P_PIDFD, static_cast<id_t>(pidfd), &bilgi, WEXITED) < 0 && errno == EINTR) {
            }
            ::close(pidfd);
        }).detach();
    } catch (const std::system_error&) {
        ::close(pidfd);  // no thread to spare: the zombie stays until we exit
    }
}

class LinuxTutamak final : public SurecTutamagi {
public:
    LinuxTutamak(Pid pid, int pidfd, bool cocuk) : pid_(pid), fd_(pidfd), cocuk_(cocuk) {}
    ~LinuxTutamak() override {
        if (cocuk_ && !bicildi_) {
            if (!bic(false)) {
                arkadan_bic(fd_);
                return;
            }
        }
        ::close(fd_);
    }
    LinuxTutamak(const LinuxTutamak&) = delete;
    LinuxTutamak& operator=(const LinuxTutamak&) = delete;

    Pid pid() const override { return pid_; }

    QString ad() override {
        const auto stat = stat_oku(pid_);
        const int stat_hatasi = errno;
        const auto exe = exe_oku(pid_);
        // Only while the process is alive can the id not have been passed on,
        // so what was read belongs to it.
        if (bitti_mi()) throw SurecHatasi(SurecHataTuru::SurecYok, "process has ended");
        if (!stat) {
            if (stat_hatasi == EACCES || stat_hatasi == EPERM) {
                firlat(SurecHataTuru::ErisimReddedildi, "reading the process name", stat_hatasi);
            }
            firlat(SurecHataTuru::SistemHatasi, "reading the process name", stat_hatasi);
        }
        return ad_bul(exe, *stat);
    }

    void sonlandir() override {
        // A process that has ended but is not yet reaped still takes signals;
        // for callers it is gone.
        if (bitti_mi()) throw SurecHatasi(SurecHataTuru::SurecYok, "process has ended");
        // The pidfd holds the id, so what stat says is about this process.
        const auto stat = stat_oku(pid_);
        if (pid_ == 1 || (stat && surec_stat::dokunulmaz_mi(pid_, *stat))) {
            throw SurecHatasi(SurecHataTuru::ErisimReddedildi, "a kernel thread or the first process is never ended");
        }
        if (pidfd_sinyal(fd_, SIGKILL) == 0) return;
        const int kod = errno;
        if (kod == ESRCH) firlat(SurecHataTuru::SurecYok, "terminate", kod);
        if (kod == EPERM || kod == EACCES) firlat(SurecHataTuru::ErisimReddedildi, "terminate", kod);
        firlat(SurecHataTuru::SistemHatasi, "terminate", kod);
    }

    void bekle(double zaman_asimi_sn) override {
        using saat = std::chrono::steady_clock;
        const bool sinirsiz = std::isinf(zaman_asimi_sn) && zaman_asimi_sn > 0;
        const double sn = std::isfinite(zaman_asimi_sn) ? std::max(0.0, zaman_asimi_sn) : 0.0;
        const auto son = saat::now() + std::chrono::duration_cast<saat::duration>(std::chrono::duration<double>(
                                           std::min(sn, 1e9)));
        for (;;) {
            int ms = -1;
            if (!sinirsiz) {
                const auto kalan = std::chrono::duration_cast<std::chrono::milliseconds>(son - saat::now()).count();
                ms = static_cast<int>(std::clamp<long long>(kalan, 0, INT_MAX));
            }
            pollfd p{fd_, POLLIN, 0};
            const int r = ::poll(&p, 1, ms);
            if (r < 0) {
                if (errno == EINTR) continue;
                firlat(SurecHataTuru::SistemHatasi, "wait", errno);
            }
            if (r > 0) {
                bic(false);
                return;
            }
            if (!sinirsiz && saat::now() >= son) {
                throw SurecHatasi(SurecHataTuru::ZamanAsimi, "process still running");
            }
        }
    }

    bool calisiyor_mu() override {
        if (!bitti_mi()) return true;
        bic(false);
        return false;
    }

    // Collects the exit status of a child we started; true once reaped.
    // Only ever through the pidfd, so no other child's status is taken.
    bool bic(bool bekleyerek, int* cikis_kodu = nullptr) {
        if (!cocuk_) return true;
        std::lock_guard kilit(m_);
        if (bicildi_) return true;
        siginfo_t bilgi{};
        for (;;) {
            const int r = ::waitid(P_PIDFD, static_cast<id_t>(fd_), &bilgi, WEXITED | (bekleyerek ? 0 : WNOHANG));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) {
                // ECHILD: someone else reaped it; nothing is left to collect.
                bicildi_ = errno == ECHILD;
                return bicildi_;
            }
            break;
        }
        if (bilgi.si_pid == 0) return false;  // still running
        bicildi_ = true;
        if (cikis_kodu != nullptr) {
            *cikis_kodu = bilgi.si_code == CLD_EXITED ? bilgi.si_status : 128 + bilgi.si_status;
        }
        return true;
    }

    int fd() const { return fd_; }

private:
    bool bitti_mi() const {
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            const int r = ::poll(&p, 1, 0);
            if (r < 0 && errno == EINTR) continue;
            return r > 0;
        }
    }

    std::mutex m_;  // reaping happens once, whoever asks first
    const Pid pid_;
    const int fd_;
    const bool cocuk_;
    bool bicildi_ = false;
};

std::unique_ptr<LinuxTutamak> tutamak_ac(Pid pid) {
    if (pid <= 0 || pid > INT_MAX) {
        // On Linux 0 and negative ids name whole process groups.
        throw SurecHatasi(SurecHataTuru::SurecYok, "no process with id " + std::to_string(pid));
    }
    const int fd = pidfd_ac(static_cast<pid_t>(pid));
    if (fd < 0) {
        const int kod = errno;
        if (kod == ESRCH || kod == EINVAL) firlat(SurecHataTuru::SurecYok, "open process", kod);
        firlat(SurecHataTuru::SistemHatasi, "open process", kod);
    }
    return std::make_unique<LinuxTutamak>(pid, fd, false);
}

struct ArgumanListesi {
    std::vector<QByteArray> baytlar;
    std::vector<char*> isaretciler;
    explicit ArgumanListesi(const QStringList& argumanlar) {
        for (const auto& a : argumanlar) baytlar.push_back(QFile::encodeName(a));
        for (auto& b : baytlar) isaretciler.push_back(b.data());
        isaretciler.push_back(nullptr);
    }
};

// Starting attributes shared by children and tools: default signal
// handling and an empty mask whatever ours are, and a session of their own,
// so they neither belong to a terminal nor get its signals. Only standard
// input, output and error pass to the child: a descriptor it inherited would
// keep what it names alive as long as the child lives (a packet queue that
// the kernel then counts as read though nobody answers it), and one another
// thread opens while we start is closed in the child all the same, whatever
// its flags.
struct BaslatmaAyari {
    posix_spawnattr_t ayar;
    posix_spawn_file_actions_t eylemler;
    BaslatmaAyari() {
        ::posix_spawnattr_init(&ayar);
        ::posix_spawn_file_actions_init(&eylemler);
        sigset_t bos;
        sigemptyset(&bos);
        sigset_t hepsi;
        sigfillset(&hepsi);
        ::posix_spawnattr_setsigmask(&ayar, &bos);
        ::posix_spawnattr_setsigdefault(&ayar, &hepsi);
        ::posix_spawnattr_setflags(&ayar, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    }
    ~BaslatmaAyari() {
        ::posix_spawn_file_actions_destroy(&eylemler);
        ::posix_spawnattr_destroy(&ayar);
    }
    BaslatmaAyari(const BaslatmaAyari&) = delete;
    BaslatmaAyari& operator=(const BaslatmaAyari&) = delete;

    // Starts the child; arama looks dosya up on the search path. The closing
    // comes after every other action, which may still move a descriptor onto
    // a standard stream; the C library closes with close_range, or one by one
    // from /proc/self/fd where the kernel lacks it.
    int baslat(pid_t& pid, const char* dosya, char* const* argumanlar, bool arama) {
        if (::posix_spawn_file_actions_addclosefrom_np(&eylemler, 3) != 0) return ENOMEM;
        return arama ? ::posix_spawnp(&pid, dosya, &eylemler, &ayar, argumanlar, environ)
                     : ::posix_spawn(&pid, dosya, &eylemler, &ayar, argumanlar, environ);
    }
};

// A child that has just been started: its id cannot pass to anyone before we
// reap it, so the pidfd opened now is on that very child.
std::unique_ptr<LinuxTutamak> cocuk_tutamagi(pid_t pid) {
    const int fd = pidfd_ac(pid);
    if (fd < 0) {
        const int kod = errno;
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        firlat(SurecHataTuru::BaslatmaHatasi, "open started process", kod);
    }
    return std::make_unique<LinuxTutamak>(pid, fd, true);
}

QString metne_cevir(const QByteArray& baytlar) {
    // The system's text encoding here is UTF-8; bad bytes become U+FFFD.
    QString metin = QString::fromUtf8(baytlar);
    metin.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    metin.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return metin;
}

class LinuxSurecHizmeti final : public SurecHizmeti {
public:
    Pid kendi_pid() const override { return ::getpid(); }

    // Every process's stat is read at every call; its executable link only
    // when the process is new to the list or has run exec since the last
    // call. A process keeps its id and start time across an exec, and often
    // its short name too (a wrapper script that execs the program of the same
    // name), so an exec is told by the code range stat shows, which every
    // exec sets anew.
    std::vector<SurecBilgisi> listele() override {
        std::vector<SurecBilgisi> sonuc;
        std::lock_guard kilit(liste_kilidi_);
        sonuc.reserve(bilinen_.size() + 16);
        ++tarama_;
        char tampon[2048];
        surec_klasorlerini_gez([&](Pid pid, const char* klasor, int proc) {
            const auto metin = klasorden_oku(proc, klasor, "stat", tampon, sizeof tampon);
            if (!metin) return;  // ended meanwhile
            const auto stat = surec_stat::coz(*metin);
            if (!stat) return;
            // A zombie has ended; only its parent has yet to collect it.
            if (stat->durum == 'Z' || stat->durum == 'X' || stat->durum == 'x') return;
            BilinenSurec& b = bilinen_[pid];
            if (b.tarama == 0 || b.baslangic != stat->baslangic || b.komut != stat->komut ||
                b.kod_basi != stat->kod_basi || b.kod_sonu != stat->kod_sonu) {
                char yol[PATH_MAX];
                const auto bag = klasorden_bag_oku(proc, klasor, yol, sizeof yol);
                const auto exe = bag ? std::optional<std::string>(*bag) : std::nullopt;
                b.ad = ad_bul(exe, *stat);
                b.yol = exe ? QFile::decodeName(QByteArray::fromStdString(*exe)) : QString();
                b.baslangic = stat->baslangic;
                b.komut = stat->komut;
                b.kod_basi = stat->kod_basi;
                b.kod_sonu = stat->kod_sonu;
            }
            b.tarama = tarama_;
            SurecBilgisi bilgi;
            bilgi.pid = pid;
            bilgi.ad = b.ad;
            bilgi.yol = b.yol;
            bilgi.kimlik = stat->baslangic;
            bilgi.dokunulmaz = surec_stat::dokunulmaz_mi(pid, *stat);
            sonuc.push_back(std::move(bilgi));
        });
        // Processes gone since are forgotten.
        std::erase_if(bilinen_, [this](const auto& girdi) { return girdi.second.tarama != tarama_; });
        return sonuc;
    }

    bool yurutulebilir_dosya_mi(const SurecBilgisi& surec) override {
        // The kernel names a memory file "/memfd:<name>", a path with no
        // file behind it; a removed file's path leads nowhere either, unless
        // an upgrade has put the program's new file there.
        if (surec.yol.isEmpty()) return false;
        struct stat bilgi {};
        if (::stat(QFile::encodeName(surec.yol).constData(), &bilgi) != 0) return false;
        return S_ISREG(bilgi.st_mode);
    }

    std::unique_ptr<SurecTutamagi> ac(Pid pid) override { return tutamak_ac(pid); }

    std::unique_ptr<SurecTutamagi> ac_listeden(const SurecBilgisi& surec) override {
        auto tutamak = tutamak_ac(surec.pid);
        if (surec.kimlik != 0) {
            // The pidfd is open, so the id now stays with the process it names
            // until that one ends; the start time read after it tells whether
            // that is still the listed process.
            const auto stat = stat_oku(surec.pid);
            if (!stat || stat->baslangic != surec.kimlik) {
                throw SurecHatasi(SurecHataTuru::SurecYok, "process id now belongs to another process");
            }
        }
        return tutamak;
    }

    std::vector<Baglanti> baglantilar(bool yalniz_tcp) override {
        struct Tablo {
            const char* yol;
            Protokol protokol;
            bool v6;
        };
        const Tablo tablolar[] = {
            {"/proc/net/tcp", Protokol::Tcp, false},
            {"/proc/net/tcp6", Protokol::Tcp, true},
            {"/proc/net/udp", Protokol::Udp, false},
            {"/proc/net/udp6", Protokol::Udp, true},
        };
        std::vector<baglanti_tablosu::Satir> satirlar;
        for (const auto& tablo : tablolar) {
            if (yalniz_tcp && tablo.protokol != Protokol::Tcp) continue;
            const auto metin = dosya_oku(tablo.yol);
            if (!metin) {
                const int kod = errno;
                if (kod == ENOENT) continue;  // no IPv6 on this machine
                if (kod == EACCES || kod == EPERM) firlat(SurecHataTuru::ErisimReddedildi, tablo.yol, kod);
                firlat(SurecHataTuru::SistemHatasi, tablo.yol, kod);
            }
            auto parca = baglanti_tablosu::coz(*metin, tablo.protokol, tablo.v6);
            satirlar.insert(satirlar.end(), parca.begin(), parca.end());
        }

        const auto sahipler = soket_sahipleri(satirlar);
        std::vector<Baglanti> sonuc;
        sonuc.reserve(satirlar.size());
        for (auto& satir : satirlar) {
            if (satir.inode != 0) {
                const auto bulunan = sahipler.find(satir.inode);
                if (bulunan != sahipler.end()) satir.baglanti.pid = bulunan->second;
            }
            sonuc.push_back(satir.baglanti);
        }
        return sonuc;
    }

    // The socket itself through one socket-diagnostics question for its four
    // values, then the descriptors of only the processes the caller asks
    // about. A desktop has hundreds of processes holding thousands of
    // descriptors between them, a browser a handful of processes; reading
    // every descriptor link is what made the question slow. Names are kept
    // for AD_OMRU, so a question reads the list of process folders, the names
    // of processes new to it, and the descriptors of the candidates.
    std::optional<QString> tcp_sahibi(const UcNokta& yerel, const UcNokta& uzak,
                                      const std::function<bool(const QString&)>& aday) override {
        std::unique_lock kilit(sahip_kilidi_);
        if (!tanilama_denendi_) {
            tanilama_ = soket_tanilama::Okuyucu::ac();
            tanilama_denendi_ = true;
        }
        if (!tanilama_) {
            kilit.unlock();
            return SurecHizmeti::tcp_sahibi(yerel, uzak, aday);
        }
        std::optional<std::uint64_t> inode;
        try {
            inode = tanilama_->tcp_inode(yerel, uzak);
        } catch (const std::system_error& e) {
            firlat(SurecHataTuru::SistemHatasi, "sock_diag", e.code().value());
        }
        if (!inode) return std::nullopt;
        const std::string hedef = "socket:[" + std::to_string(*inode) + "]";
        const auto simdi = std::chrono::steady_clock::now();
        std::optional<QString> bulunan;
        // One process in rising order of ids: the lowest holder wins, as in
        // baglantilar.
        const auto bak = [&](Pid pid, const char* klasor, int proc) {
            AdKaydi& k = adlar_[pid];
            if (k.tarama == 0 || simdi - k.okuma > AD_OMRU) {
                k.ad = klasordeki_ad(proc, klasor);
                k.okuma = simdi;
            }
            k.tarama = ad_taramasi_;
            if (!bulunan && !k.ad.isEmpty() && aday(k.ad) && tanimlayicisi_mi(proc, klasor, hedef)) bulunan = k.ad;
        };
        // Listing the process folders is most of the cost of a question. No
        // process has been made since the last listing while the last id the
        // kernel handed out is the same (it counts up), so the kept list is
        // walked instead.
        const auto son = son_verilen_pid();
        ++ad_taramasi_;
        if (son && son == son_pid_ && !adlar_.empty()) {
            const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (proc < 0) firlat(SurecHataTuru::SistemHatasi, "/proc", errno);
            std::vector<Pid> pidler;
            pidler.reserve(adlar_.size());
            for (const auto& [pid, k] : adlar_) pidler.push_back(pid);
            for (const Pid pid : pidler) {
                const std::string klasor = std::to_string(pid);
                bak(pid, klasor.c_str(), proc);
            }
            ::close(proc);
            // A process that has ended shows no name.
            std::erase_if(adlar_, [](const auto& girdi) { return girdi.second.ad.isEmpty(); });
        } else {
            son_pid_ = son;
            surec_klasorlerini_gez(bak);
            std::erase_if(adlar_, [this](const auto& girdi) { return girdi.second.tarama != ad_taramasi_; });
        }
        return bulunan;
    }

    // The last process id handed out in this namespace (the fourth field of
    // /proc/loadavg); none when it cannot be read.
    static std::optional<Pid> son_verilen_pid() {
        char tampon[128];
        const auto metin = klasorden_oku(AT_FDCWD, "/proc", "loadavg", tampon, sizeof tampon - 1);
        if (!metin) return std::nullopt;
        const auto bolu = metin->rfind(' ');
        if (bolu == std::string_view::npos) return std::nullopt;
        tampon[metin->size()] = '\0';
        const Pid pid = std::strtoll(tampon + bolu + 1, nullptr, 10);
        if (pid <= 0) return std::nullopt;
        return pid;
    }

    std::unique_ptr<SurecTutamagi> baslat(const QStringList& argumanlar, const QString& calisma_klasoru) override {
        if (argumanlar.isEmpty() || argumanlar.constFirst().isEmpty()) {
            throw SurecHatasi(SurecHataTuru::BaslatmaHatasi, "nothing to start");
        }
        ArgumanListesi arg(argumanlar);
        BaslatmaAyari ayar;
        const QByteArray klasor = QFile::encodeName(calisma_klasoru);
        if (!calisma_klasoru.isEmpty()) ::posix_spawn_file_actions_addchdir_np(&ayar.eylemler, klasor.constData());
        pid_t pid = 0;
        const int r = ayar.baslat(pid, arg.isaretciler[0], arg.isaretciler.data(), false);
        if (r != 0) firlat(SurecHataTuru::BaslatmaHatasi, "start", r);
        return cocuk_tutamagi(pid);
    }

    AracSonucu arac_calistir(const QStringList& argumanlar, double zaman_asimi_sn,
                             const QString& yurutulebilir) override {
        if (argumanlar.isEmpty() || argumanlar.constFirst().isEmpty()) {
            throw SurecHatasi(SurecHataTuru::BaslatmaHatasi, "no tool given");
        }
        // A tool given by its path runs from exactly there: a relative path
        // would depend on the working folder, so it is refused.
        if (!yurutulebilir.isEmpty() && !yurutulebilir.startsWith(QLatin1Char('/'))) {
            throw SurecHatasi(SurecHataTuru::BaslatmaHatasi, "tool path is not a full path");
        }
        const QByteArray dosya = QFile::encodeName(yurutulebilir);
        int cikti_boru[2];
        int hata_boru[2];
        if (::pipe2(cikti_boru, O_CLOEXEC) != 0) firlat(SurecHataTuru::BaslatmaHatasi, "pipe", errno);
        if (::pipe2(hata_boru, O_CLOEXEC) != 0) {
            const int kod = errno;
            ::close(cikti_boru[0]);
            ::close(cikti_boru[1]);
            firlat(SurecHataTuru::BaslatmaHatasi, "pipe", kod);
        }

        ArgumanListesi arg(argumanlar);
        BaslatmaAyari ayar;
        // Nothing to read from: a tool that asks a question gets end of input
        // instead of waiting for its time-out.
        ::posix_spawn_file_actions_addopen(&ayar.eylemler, 0, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_adddup2(&ayar.eylemler, cikti_boru[1], 1);
        ::posix_spawn_file_actions_adddup2(&ayar.eylemler, hata_boru[1], 2);
        pid_t pid = 0;
        const int r = yurutulebilir.isEmpty()
                          ? ayar.baslat(pid, arg.isaretciler[0], arg.isaretciler.data(), true)
                          : ayar.baslat(pid, dosya.constData(), arg.isaretciler.data(), false);
        ::close(cikti_boru[1]);
        ::close(hata_boru[1]);
        if (r != 0) {
            ::close(cikti_boru[0]);
            ::close(hata_boru[0]);
            firlat(SurecHataTuru::BaslatmaHatasi, "start tool", r);
        }
        std::unique_ptr<LinuxTutamak> cocuk;
        try {
            cocuk = cocuk_tutamagi(pid);
        } catch (...) {
            ::close(cikti_boru[0]);
            ::close(hata_boru[0]);
            throw;
        }

        using saat = std::chrono::steady_clock;
        const bool sinirsiz = std::isinf(zaman_asimi_sn) && zaman_asimi_sn > 0;
        const double sn = std::isfinite(zaman_asimi_sn) ? std::clamp(zaman_asimi_sn, 0.0, 1e9) : 0.0;
        const auto son = saat::now() + std::chrono::duration_cast<saat::duration>(std::chrono::duration<double>(sn));

        QByteArray cikti;
        QByteArray hata;
        pollfd p[3] = {{cikti_boru[0], POLLIN, 0}, {hata_boru[0], POLLIN, 0}, {cocuk->fd(), POLLIN, 0}};
        QByteArray* hedefler[2] = {&cikti, &hata};
        bool zaman_doldu = false;
        bool bitti = false;
        while (p[0].fd >= 0 || p[1].fd >= 0 || !bitti) {
            int ms = -1;
            if (!sinirsiz) {
                const auto kalan = std::chrono::duration_cast<std::chrono::milliseconds>(son - saat::now()).count();
                if (kalan <= 0) {
                    zaman_doldu = !bitti;
                    break;
                }
                ms = static_cast<int>(std::min<long long>(kalan, INT_MAX));
            }
            const int n = ::poll(p, 3, ms);
            if (n < 0) {
                if (errno == EINTR) continue;
                const int kod = errno;
                ::killpg(pid, SIGKILL);
                kapat(p);
                firlat(SurecHataTuru::SistemHatasi, "wait for tool", kod);
            }
            for (int i = 0; i < 2; ++i) {
                if (p[i].fd < 0 || p[i].revents == 0) continue;
                char tampon[8192];
                const ssize_t okunan = ::read(p[i].fd, tampon, sizeof tampon);
                if (okunan > 0) {
                    hedefler[i]->append(tampon, okunan);
                } else if (okunan == 0 || (errno != EINTR && errno != EAGAIN)) {
                    ::close(p[i].fd);
                    p[i].fd = -1;
                }
            }
            if (p[2].fd >= 0 && p[2].revents != 0) {
                bitti = true;
                p[2].fd = -1;  // stays readable; would wake every poll
            }
        }
        kapat(p);
        if (zaman_doldu) {
            // The tool and everything it started are in a group of their own;
            // the group's id is the child's, which cannot pass on before we
            // reap it below.
            ::killpg(pid, SIGKILL);
            cocuk->bic(true);
            throw SurecHatasi(SurecHataTuru::ZamanAsimi, "tool did not finish in time");
        }
        AracSonucu sonuc;
        cocuk->bic(true, &sonuc.cikis_kodu);
        sonuc.cikti = metne_cevir(cikti);
        sonuc.hata = metne_cevir(hata);
        return sonuc;
    }

private:
    static void kapat(pollfd (&p)[3]) {
        for (int i = 0; i < 2; ++i) {
            if (p[i].fd >= 0) ::close(p[i].fd);
            p[i].fd = -1;
        }
    }

    // The executable link of one process folder, " (deleted)" dropped as
    // yurutulebilir_bagi_oku does.
    static std::optional<std::string_view> klasorden_bag_oku(int proc, const char* klasor, char* tampon,
                                                             std::size_t boy) {
        char bag[64];
        if (std::snprintf(bag, sizeof bag, "%s/exe", klasor) >= static_cast<int>(sizeof bag)) return std::nullopt;
        const ssize_t n = ::readlinkat(proc, bag, tampon, boy);
        if (n < 0 || static_cast<std::size_t>(n) >= boy) return std::nullopt;
        return linux_dosya::silinmis_ekini_at(std::string_view(tampon, static_cast<std::size_t>(n)));
    }

    // What a scan knows of a process, to tell whether its link must be read
    // again.
    struct BilinenSurec {
        std::uint64_t tarama = 0;  // the last scan that saw it
        std::uint64_t baslangic = 0;
        std::string komut;
        std::uint64_t kod_basi = 0;
        std::uint64_t kod_sonu = 0;
        QString ad;
        QString yol;
    };
    // The image name of one process folder, as ad_bul gives it; empty when
    // the process is gone.
    static QString klasordeki_ad(int proc, const char* klasor) {
        char yol[PATH_MAX];
        if (const auto bag = klasorden_bag_oku(proc, klasor, yol, sizeof yol); bag && !bag->empty()) {
            return taban_ad(std::string(*bag));
        }
        char tampon[2048];
        const auto metin = klasorden_oku(proc, klasor, "stat", tampon, sizeof tampon);
        if (!metin) return {};
        const auto stat = surec_stat::coz(*metin);
        return stat ? QFile::decodeName(QByteArray::fromStdString(stat->komut)) : QString();
    }

    // Calls islev with the link of each descriptor of one process folder
    // until it returns true; whether one did. Nothing for a process that has
    // ended or is out of reach.
    template <typename F>
    static bool tanimlayicilari_gez(int proc, const char* klasor, F&& islev) {
        char yol[64];
        if (std::snprintf(yol, sizeof yol, "%s/fd", klasor) >= static_cast<int>(sizeof yol)) return false;
        const int fd = ::openat(proc, yol, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        DIR* dizin = ::fdopendir(fd);
        if (dizin == nullptr) {
            ::close(fd);
            return false;
        }
        bool bulundu = false;
        char bag[64];  // "socket:[<inode>]" and the like; longer links are no socket
        while (const dirent* girdi = ::readdir(dizin)) {
            if (!sayi_mi(girdi->d_name)) continue;
            const ssize_t n = ::readlinkat(::dirfd(dizin), girdi->d_name, bag, sizeof bag);
            if (n <= 0 || n >= static_cast<ssize_t>(sizeof bag)) continue;
            if (islev(std::string_view(bag, static_cast<std::size_t>(n)))) {
                bulundu = true;
                break;
            }
        }
        ::closedir(dizin);
        return bulundu;
    }

    // Whether one of the process's descriptors links to hedef.
    static bool tanimlayicisi_mi(int proc, const char* klasor, const std::string& hedef) {
        return tanimlayicilari_gez(proc, klasor, [&hedef](std::string_view bag) { return bag == hedef; });
    }

    // How long a process's name read by tcp_sahibi is trusted.
    static constexpr std::chrono::seconds AD_OMRU{1};
    struct AdKaydi {
        QString ad;
        std::chrono::steady_clock::time_point okuma;
        std::uint64_t tarama = 0;  // the last question that saw the process
    };
    std::mutex sahip_kilidi_;
    bool tanilama_denendi_ = false;                           // under sahip_kilidi_
    std::unique_ptr<soket_tanilama::Okuyucu> tanilama_;       // under sahip_kilidi_; none without diagnostics
    std::map<Pid, AdKaydi> adlar_;                            // under sahip_kilidi_, in order of ids
    std::uint64_t ad_taramasi_ = 0;                           // under sahip_kilidi_
    std::optional<Pid> son_pid_;                              // under sahip_kilidi_: son_verilen_pid at the last listing

    std::mutex liste_kilidi_;
    std::unordered_map<Pid, BilinenSurec> bilinen_;  // under liste_kilidi_
    std::uint64_t tarama_ = 0;                       // under liste_kilidi_

    // inode -> owning pid for the sockets in the rows, by walking every
    // process's descriptors; the lowest pid wins when several share one.
    static std::map<std::uint64_t, Pid> soket_sahipleri(const std::vector<baglanti_tablosu::Satir>& satirlar) {
        std::set<std::uint64_t> aranan;
        for (const auto& s : satirlar) {
            if (s.inode != 0) aranan.insert(s.inode);
        }
        std::map<std::uint64_t, Pid> sahipler;
        if (aranan.empty()) return sahipler;
        surec_klasorlerini_gez([&](Pid pid, const char* klasor, int proc) {
            tanimlayicilari_gez(proc, klasor, [&](std::string_view bag) {
                const auto inode = baglanti_tablosu::soket_inode(bag);
                if (inode && aranan.contains(*inode)) {
                    auto [yer, yeni] = sahipler.emplace(*inode, pid);
                    if (!yeni && pid < yer->second) yer->second = pid;
                }
                return false;
            });
        });
        return sahipler;
    }
};

}  // namespace

SurecHizmeti& surec_hizmeti() {
    static LinuxSurecHizmeti hizmet;
    return hizmet;
}

void tanimlayicilari_cocuklardan_sakla() noexcept {
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    // Kernels before 5.11: one by one, all but the listing's own, which
    // closes with it.
    DIR* klasor = ::opendir("/proc/self/fd");
    if (klasor == nullptr) return;
    const int kendi = ::dirfd(klasor);
    while (const dirent* girdi = ::readdir(klasor)) {
        char* son = nullptr;
        const long fd = std::strtol(girdi->d_name, &son, 10);
        if (son == girdi->d_name || *son != '\0' || fd <= 2 || fd == kendi || fd > INT_MAX) continue;
        const int bayraklar = ::fcntl(static_cast<int>(fd), F_GETFD);
        if (bayraklar >= 0) ::fcntl(static_cast<int>(fd), F_SETFD, bayraklar | FD_CLOEXEC);
    }
    ::closedir(klasor);
}

}  // namespace vesk::platform
