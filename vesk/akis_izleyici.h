// The flow tracker: which program owns a local port. The site blocker asks it
// in allow-list mode for each connection it judges, and cuts only browsers.
//
// It listens to the system's flow events (established, deleted, with the
// owning process) on a thread of its own and keeps a map from (protocol,
// local port) to the owner. The work is done once per flow event; a lookup is
// one map access under a lock held for that access alone. The connection
// table, which is expensive to read, is read only for events whose process id
// names the idle or system process, and at most once a second.
//
// Use (on the thread that owns it):
//     auto izleyici = std::make_unique<AkisIzleyici>();
//     izleyici->start();
//     ... izleyici->uygulama_bul(6, yerel_port) from any thread ...
//     izleyici->durdur();  // returns at once
//     izleyici.reset();    // the thread ends by itself soon after
#pragma once

#include "vesk/platform/akis_kaynagi.h"
#include "vesk/platform/surecler.h"
#include "vesk/saat.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <thread>

namespace vesk::akis_izleyici {

inline constexpr int OLAY_KURULDU = 1;
inline constexpr int OLAY_KAPANDI = 2;
static_assert(OLAY_KURULDU == platform::AKIS_KURULDU && OLAY_KAPANDI == platform::AKIS_KAPANDI);

// An event whose process id is at most this (0 idle, 4 system) has a suspect
// owner; the connection table is asked instead.
inline constexpr platform::Pid SISTEM_PID_SINIRI = 4;
// The connection table is read again only when its snapshot is older.
inline constexpr double TABLO_TAZELEME_SN = 1.0;
// Life of an entry of the process-id cache.
inline constexpr double PID_ONBELLEK_OMRU_SN = 30.0;
// Entries at which the process-id cache is pruned before one is added.
inline constexpr std::size_t PID_ONBELLEK_SINIRI = 512;

// The owner of a flow: the image name of its process exactly as the system
// reports it ("chrome.exe", "Chrome.exe", "firefox-esr"), not normalised.
// Made once per resolved process id and never changed; shared read-only.
struct Uygulama {
    QString ad;
};

class AkisIzleyici {
public:
    // Opens a flow source; AkisHatasi (or any exception) with the reason when
    // it cannot.
    using KaynakAcici = std::function<std::unique_ptr<platform::AkisKaynagi>()>;

    // The system's flow source, process services and clock. Neither opens
    // nor starts anything.
    AkisIzleyici();
    // The services must outlive the thread, which may end after this object
    // is gone; the opener is kept by the thread itself.
    AkisIzleyici(KaynakAcici acici, platform::SurecHizmeti& surecler, const Saat& saat);
    // Stops and lets the thread end by itself; never waits for it.
    ~AkisIzleyici();
    AkisIzleyici(const AkisIzleyici&) = delete;
    AkisIzleyici& operator=(const AkisIzleyici&) = delete;

    // Starts tracking on the thread "akis-izleyici", which opens the flow
    // source. Once per tracker; later calls do nothing.
    void start();
    // The owner of (protokol, yerel_port), or none. Any thread, any time:
    // before start (none), while tracking, and after the thread has ended
    // (the map as the thread left it).
    std::shared_ptr<const Uygulama> uygulama_bul(int protokol, int yerel_port) const;
    // Asks the thread to stop and wakes its waiting receive. Returns at once
    // and never waits for the thread; again, or before start, it does nothing
    // more.
    void durdur();

    // Why tracking is not in force: the flow source could not be opened, or
    // it failed later without being asked to stop (the map then stays as it
    // was, and no removal is carried out any more). Empty otherwise. With a
    // text here, every port unknown to the map has no owner, so allow-list
    // mode lets such connections pass.
    QString hata() const;
    // True from start until the thread has ended.
    bool calisiyor_mu() const;

private:
    struct Ortak;
    class Iplik;

    KaynakAcici acici_;
    platform::SurecHizmeti& surecler_;
    const Saat& saat_;
    // Shared with the thread, which may outlive this object.
    std::shared_ptr<Ortak> ortak_;
    std::thread thread_;
    bool baslatildi_ = false;
};

}  // namespace vesk::akis_izleyici
