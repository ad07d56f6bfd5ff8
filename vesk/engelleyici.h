// The program blocker: while a session runs, every process whose program key
// is on the session's list is ended, once every TARAMA_SN, and attempts are
// counted by name for the session screen, the record and the history.
#pragma once

#include "vesk/platform/surecler.h"
#include "vesk/saat.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace vesk::engelleyici {

// Attempts per program key, in the order the names were first counted.
using Sayimlar = std::vector<std::pair<QString, int>>;

// The counters as one consistent copy.
struct Anlik {
    int deneme = 0;
    Sayimlar sayimlar;
    std::optional<QString> son_engellenen;
    QSet<QString> erisilemeyen;  // termination refused since the last baslat
    // Why the last scan failed (from the system); empty when it went through.
    // Blocking goes on: the next scan tries again.
    QString hata;
};

class Engelleyici {
public:
    // The system's process services and clock.
    Engelleyici();
    // Both must outlive every run of this blocker, also one whose stop wait
    // ran out.
    Engelleyici(platform::SurecHizmeti& surecler, const Saat& saat);
    ~Engelleyici();
    Engelleyici(const Engelleyici&) = delete;
    Engelleyici& operator=(const Engelleyici&) = delete;

    // Stops the current run, then blocks these program keys (less the
    // protected ones) on a new thread "engelleyici"; deneme becomes
    // onceki_deneme, erisilemeyen and hata are emptied.
    void baslat(const QStringList& programlar, int onceki_deneme = 0);
    // Asks the run to stop and waits for it at most 3 s; forgets it anyway.
    void durdur();
    bool calisiyor_mu() const;

    Anlik anlik() const;
    int deneme() const;
    Sayimlar sayimlar() const;
    std::optional<QString> son_engellenen() const;
    QSet<QString> erisilemeyen() const;
    QString hata() const;

    // The main window's own writes before a session opens.
    void deneme_ayarla(int deneme);
    void sayimlari_ayarla(Sayimlar sayimlar);

    // What a stop waits for a run at most.
    static constexpr double DURMA_BEKLEMESI_SN = 3.0;

private:
    struct Ortak;
    struct Calisma;

    static void dongu(std::shared_ptr<Ortak> ortak, std::shared_ptr<Calisma> calisma, QSet<QString> programlar,
                      platform::SurecHizmeti& surecler, const Saat& saat, platform::Pid kendi_pid);

    platform::SurecHizmeti& surecler_;
    const Saat& saat_;
    const platform::Pid kendi_pid_;
    // Shared with the threads, so one that outlived its stop wait still
    // finds its lock and flag alive after this object is gone.
    std::shared_ptr<Ortak> ortak_;
    std::shared_ptr<Calisma> calisma_;  // the current run, or none
    std::thread thread_;
    QSet<QString> programlar_;
};

}  // namespace vesk::engelleyici
