// The flow tracker: which program owns a local port. In allow-list mode the
// site blocker asks it about every connection it judges, since only browsers
// are held to the list.
//
// A thread of its own follows the system's flow events and keeps the owner
// of each (protocol, local port). Packets never wait for that bookkeeping: a
// lookup costs one map access under a lock taken for nothing else. Reading
// the whole connection table is slow, so it happens only when an event names
// no believable owner, and never twice within a second.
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

// Ids this low belong to the system itself (0 and 4 on Windows), never to
// the program behind a connection; the connection table names that one.
inline constexpr platform::Pid SISTEM_PID_SINIRI = 4;
// A snapshot of the connection table younger than this is good enough.
inline constexpr double TABLO_TAZELEME_SN = 1.0;
// How long a resolved process id is trusted before its name is read again.
inline constexpr double PID_ONBELLEK_OMRU_SN = 30.0;
// Size at which stale ids are swept from that cache, keeping it small.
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
    // The owner of (protokol, yerel_port), or none. Safe from any thread at
    // any moment; before start nothing is known, and after the thread has
    // ended its last map still answers.
    std::shared_ptr<const Uygulama> uygulama_bul(int protokol, int yerel_port) const;
    // The owner for a TCP connection that is being judged right now, where
    // only a browser owner matters: the map's answer or, when the map does
    // not know the port yet, the owner of the connection from yerel to uzak
    // when that is a browser (TARAYICI_SURECLERI), none otherwise. A flow
    // event can come after the connection's first data (on Linux the socket
    // tables are read only every 200 ms, while a ClientHello follows the
    // handshake at once); without this look-up, every new connection of a
    // browser would be taken for an unknown program's. Only browsers'
    // descriptors are read, since a packet waits for the answer. What the
    // look-up tells is not kept: a connection that ended unseen would leave
    // its owner on the port for the next one. Any thread.
    std::shared_ptr<const Uygulama> tarayici_sor(const platform::UcNokta& yerel, const platform::UcNokta& uzak) const;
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
