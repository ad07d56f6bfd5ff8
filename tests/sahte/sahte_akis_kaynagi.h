// A flow source that plays what the test writes: events, failures, and a
// failing open. The test keeps this object; the tracker gets sources from
// acici(), which share its state, so a source may outlive this object.
//
// Events are handled between two receives, so once the tracker waits in a
// receive again with nothing queued, everything sent before has been handled
// in full: islenmesini_bekle waits for exactly that.
#pragma once

#include "vesk/platform/akis_kaynagi.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vesk::test {

class SahteAkisKaynagi {
public:
    SahteAkisKaynagi();

    // The opener to give the tracker. Each call opens a new source on the
    // same script (or fails, see acma_hatasi).
    std::function<std::unique_ptr<platform::AkisKaynagi>()> acici();

    // Opening fails with this text while set.
    void acma_hatasi(std::optional<std::string> mesaj);
    // Opening waits until acmayi_birak, so a test can act while the tracker's
    // thread has not stored its source yet.
    void acmayi_tut();
    void acmayi_birak();

    void gonder(const platform::AkisOlayi& olay);
    void kuruldu(int protokol, int yerel_port, platform::Pid pid);
    void kapandi(int protokol, int yerel_port, platform::Pid pid = 0);
    // The receive after the events sent so far fails with this text.
    void hata_gonder(const std::string& mesaj);

    // True once all sent events are taken and the receiver waits again.
    bool islenmesini_bekle(std::chrono::milliseconds sure = std::chrono::seconds(5));
    // True once a receive waits (or has failed): the source is open and the
    // thread is past its first test of the stop flag.
    bool beklemeye_gecmesini_bekle(std::chrono::milliseconds sure = std::chrono::seconds(5));

    int acilan() const;          // sources opened (successfully)
    int yok_edilen() const;      // sources destroyed
    int durdurma() const;        // calls of durdur on any source
    int alinan() const;          // events handed out

private:
    struct Ic;
    class Kaynak;
    std::shared_ptr<Ic> ic_;
};

}  // namespace vesk::test
