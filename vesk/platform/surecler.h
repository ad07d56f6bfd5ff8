// Process and connection services: what enforcement needs from the operating
// system. The Linux backend lives in platform/linux; tests use a fake.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vesk::platform {

using Pid = std::int64_t;

// Callers react differently to each of these, so a failure names its kind.
enum class SurecHataTuru {
    SurecYok,          // no such process
    ErisimReddedildi,  // access denied
    ZamanAsimi,        // time-out expired
    BaslatmaHatasi,    // start failure
    SistemHatasi,      // any other system error
};

class SurecHatasi : public std::runtime_error {
public:
    SurecHatasi(SurecHataTuru tur, const std::string& mesaj, int sistem_kodu = 0)
        : std::runtime_error(mesaj), tur_(tur), sistem_kodu_(sistem_kodu) {}
    SurecHataTuru tur() const { return tur_; }
    int sistem_kodu() const { return sistem_kodu_; }

private:
    SurecHataTuru tur_;
    int sistem_kodu_;
};

// Name of a failure kind, for texts that would otherwise be empty.
const char* tur_adi(SurecHataTuru tur);

struct SurecBilgisi {
    Pid pid = 0;
    QString ad;   // image name as the system reports it; empty when unreadable
    QString yol;  // full path of the executable; empty when unreadable
    // Tells this process from a later one that gets the same id (on Linux its
    // start time); 0 when unknown.
    std::uint64_t kimlik = 0;
    // Never to be ended, whatever its name: a kernel thread, or the first
    // process of the system (on Linux pid 1, which the whole system or
    // container stands on). A handle refuses to end it as well.
    bool dokunulmaz = false;
};

// A handle on one process. It keeps meaning that very process: once the
// process has ended, a new process that reuses its id is never reached.
class SurecTutamagi {
public:
    virtual ~SurecTutamagi() = default;
    virtual Pid pid() const = 0;
    // Image name; SurecYok, ErisimReddedildi or SistemHatasi.
    virtual QString ad() = 0;
    // Kills the process outright (no polite request first). SurecYok when it
    // is already gone, its id possibly taken by a newcomer; ErisimReddedildi
    // when the system says no, or when the process is dokunulmaz.
    virtual void sonlandir() = 0;
    // Blocks until the process is gone, or throws ZamanAsimi when the time
    // runs out first; a process that is already gone returns straight away.
    virtual void bekle(double zaman_asimi_sn) = 0;
    // Whether the process this handle was opened on is still alive.
    virtual bool calisiyor_mu() = 0;
};

// An IP address, v4 or v6, in network byte order.
struct IpAdresi {
    bool v6 = false;
    std::array<std::uint8_t, 16> bayt{};  // a v4 address uses the first four bytes

    static IpAdresi v4_adresi(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);
    // An IPv6 address of the form ::ffff:a.b.c.d
    bool v4_esleme_mi() const;
    // The v4 address inside a v4-mapped v6 one; itself otherwise.
    IpAdresi v4e_indir() const;
    QString metin() const;
    friend bool operator==(const IpAdresi&, const IpAdresi&) = default;
    friend auto operator<=>(const IpAdresi&, const IpAdresi&) = default;
};

struct UcNokta {
    IpAdresi adres;
    std::uint16_t port = 0;
    friend bool operator==(const UcNokta&, const UcNokta&) = default;
};

enum class Protokol { Tcp, Udp };

enum class TcpDurumu {
    Yok,  // UDP endpoints carry no state
    Kapali,
    Dinliyor,
    SynGonderildi,
    SynAlindi,
    Kurulu,
    FinBekleme1,
    FinBekleme2,
    KapanisBekleme,
    Kapaniyor,
    SonAck,
    ZamanBekleme,
};

struct Baglanti {
    Protokol protokol = Protokol::Tcp;
    std::optional<UcNokta> yerel;
    std::optional<UcNokta> uzak;  // absent for listening or unconnected endpoints
    TcpDurumu durum = TcpDurumu::Yok;
    std::optional<Pid> pid;       // absent when the owner cannot be told
};

struct AracSonucu {
    int cikis_kodu = 0;
    QString cikti;  // standard output, "\n" line ends, bad bytes replaced
    QString hata;   // standard error, likewise
};

class SurecHizmeti {
public:
    virtual ~SurecHizmeti() = default;

    virtual Pid kendi_pid() const = 0;
    // A snapshot of what runs: no process twice, and none that ended while
    // the list was being read.
    virtual std::vector<SurecBilgisi> listele() = 0;
    // Whether the path listele gave for this process names a regular file
    // on disk: not so for a program run from an anonymous memory file
    // ("memfd:…"), nor for one whose file has gone. It looks at the disk, so
    // it is asked off the blocker's scans (the running-program picker).
    virtual bool yurutulebilir_dosya_mi(const SurecBilgisi& surec) = 0;
    // A handle on the process with this id; SurecYok (also for an id <= 0).
    virtual std::unique_ptr<SurecTutamagi> ac(Pid pid) = 0;
    // A handle on a process from listele, but only while its id still belongs
    // to that very process: SurecYok once it has ended, also when the id has
    // meanwhile passed to another process.
    virtual std::unique_ptr<SurecTutamagi> ac_listeden(const SurecBilgisi& surec) = 0;
    // TCP and UDP endpoints of v4 and v6 (TCP only when asked);
    // ErisimReddedildi or SistemHatasi.
    virtual std::vector<Baglanti> baglantilar(bool yalniz_tcp = false) = 0;
    // The image name of the process that holds the socket of the TCP
    // connection from yerel to uzak, sought only among the processes whose
    // image name aday accepts: none when none of them holds it (its owner is
    // another program, or it is gone). For a question asked while the
    // connection's packet waits, so an implementation reads as little as it
    // can. The default looks the local port up in baglantilar and names its
    // owner. ErisimReddedildi or SistemHatasi when nothing can be told.
    virtual std::optional<QString> tcp_sahibi(const UcNokta& yerel, const UcNokta& uzak,
                                              const std::function<bool(const QString&)>& aday);
    // Starts argumanlar[0] with the rest as its arguments, each passed
    // unchanged, in calisma_klasoru (inherited when empty), without a console
    // (on Linux: in a session of its own, without a controlling terminal)
    // and without redirecting a standard stream; it inherits no other
    // descriptor of ours. A relative argumanlar[0] is
    // taken from calisma_klasoru. Returns at once with a handle on the child;
    // BaslatmaHatasi. The child is reaped once it ends, also when the handle
    // is gone by then.
    virtual std::unique_ptr<SurecTutamagi> baslat(const QStringList& argumanlar,
                                                  const QString& calisma_klasoru = {}) = 0;
    // Runs a tool with captured output and nothing on its standard input. Its
    // exit code is the caller's to judge, so no code counts as a failure here
    // (one ended by a signal gives 128 + the signal). The file run is yurutulebilir when given, which must be a full
    // path and is never looked up (argumanlar[0] then only names the tool to
    // itself); else argumanlar[0], found on the search path. The tool gets
    // no descriptor of ours beyond its three streams. BaslatmaHatasi,
    // or ZamanAsimi after the tool and what it started have been ended.
    virtual AracSonucu arac_calistir(const QStringList& argumanlar, double zaman_asimi_sn,
                                     const QString& yurutulebilir = {}) = 0;
};

// The system's process services, alive for the whole process.
SurecHizmeti& surec_hizmeti();

// Marks every descriptor of this process beyond standard input, output and
// error close-on-exec, before a library starts a program that we cannot tell
// what to close in the child (the desktop's link opener).
void tanimlayicilari_cocuklardan_sakla() noexcept;

}  // namespace vesk::platform
