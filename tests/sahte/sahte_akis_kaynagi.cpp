/*
 * The fake flow source keeps all its state in one shared Ic, guarded by a single mutex and
 * condition variable. The test-facing object, the opener lambda and every Kaynak that lambda opens
 * all hold that Ic. The test's calls (gonder, kuruldu, kapandi, hata_gonder) append to one queue
 * in order, and Kaynak::al pops from that queue on the tracker's thread. Every change notifies the
 * one condition, so each waiting helper and receive re-checks its own predicate. The counters
 * record successful opens, destructions, stops and events taken, for assertions.
 */
#include "sahte/sahte_akis_kaynagi.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <variant>

namespace vesk::test {

using platform::AkisHatasi;
using platform::AkisOlayi;

struct SahteAkisKaynagi::Ic {
    std::mutex m;
    std::condition_variable cv;
    std::optional<std::string> acma_hatasi;
    bool acma_tutuluyor = false;
    // An event, or the text of a failing receive.
    std::deque<std::variant<AkisOlayi, std::string>> kuyruk;
    int bekleyen = 0;  // receives waiting now
    // Set once a receive has thrown, from a stop or from a scripted failure, and never cleared.
    // This lets the wait helpers return when the receiver has given up instead of waiting.
    bool alma_basarisiz = false;
    int acilan = 0;
    int yok_edilen = 0;
    int durdurma = 0;
    int alinan = 0;
};

class SahteAkisKaynagi::Kaynak final : public platform::AkisKaynagi {
public:
    explicit Kaynak(std::shared_ptr<Ic> ic) : ic_(std::move(ic)) {}
    ~Kaynak() override {
        std::lock_guard k(ic_->m);
        ++ic_->yok_edilen;
        ic_->cv.notify_all();
    }

    AkisOlayi al() override {
        std::unique_lock k(ic_->m);
        ++ic_->bekleyen;
        ic_->cv.notify_all();
        // Counting bekleyen and notifying before the wait is what lets islenmesini_bekle see the
        // receiver idle. The predicate wakes on this source's stop or on any queued item.
        ic_->cv.wait(k, [&] { return durduruldu_ || !ic_->kuyruk.empty(); });
        --ic_->bekleyen;
        // A stop wins over queued items: with both present the receive throws and leaves the queue
        // untouched.
        if (durduruldu_) {
            ic_->alma_basarisiz = true;
            ic_->cv.notify_all();
            throw AkisHatasi("flow source stopped");
        }
        auto oge = std::move(ic_->kuyruk.front());
        ic_->kuyruk.pop_front();
        ic_->cv.notify_all();
        // A queued string stands for a failing receive; it is popped first, so the receive after
        // it takes the next item.
        if (auto* mesaj = std::get_if<std::string>(&oge)) {
            ic_->alma_basarisiz = true;
            throw AkisHatasi(*mesaj);
        }
        ++ic_->alinan;
        return std::get<AkisOlayi>(oge);
    }

    void durdur() noexcept override {
        std::lock_guard k(ic_->m);
        durduruldu_ = true;
        ++ic_->durdurma;
        ic_->cv.notify_all();
    }

private:
    std::shared_ptr<Ic> ic_;
    // Per-source flag. The shared notify wakes every waiter, but only the stopped source's receive
    // throws.
    bool durduruldu_ = false;  // under ic_->m
};

SahteAkisKaynagi::SahteAkisKaynagi() : ic_(std::make_shared<Ic>()) {}

std::function<std::unique_ptr<platform::AkisKaynagi>()> SahteAkisKaynagi::acici() {
    return [ic = ic_]() -> std::unique_ptr<platform::AkisKaynagi> {
        std::unique_lock k(ic->m);
        // A held open blocks here, releasing the lock, until acmayi_birak clears the flag. The
        // error check comes after the wait, so an error set while the open is held still makes it
        // fail, and a failed open is not counted.
        ic->cv.wait(k, [&] { return !ic->acma_tutuluyor; });
        if (ic->acma_hatasi) throw AkisHatasi(*ic->acma_hatasi);
        ++ic->acilan;
        return std::make_unique<Kaynak>(ic);
    };
}

void SahteAkisKaynagi::acma_hatasi(std::optional<std::string> mesaj) {
    std::lock_guard k(ic_->m);
    ic_->acma_hatasi = std::move(mesaj);
}

void SahteAkisKaynagi::acmayi_tut() {
    std::lock_guard k(ic_->m);
    ic_->acma_tutuluyor = true;
}

void SahteAkisKaynagi::acmayi_birak() {
    std::lock_guard k(ic_->m);
    ic_->acma_tutuluyor = false;
    ic_->cv.notify_all();
}

void SahteAkisKaynagi::gonder(const AkisOlayi& olay) {
    std::lock_guard k(ic_->m);
    ic_->kuyruk.emplace_back(olay);
    ic_->cv.notify_all();
}

void SahteAkisKaynagi::kuruldu(int protokol, int yerel_port, platform::Pid pid) {
    gonder(AkisOlayi{platform::AKIS_KURULDU, protokol, yerel_port, pid});
}

void SahteAkisKaynagi::kapandi(int protokol, int yerel_port, platform::Pid pid) {
    gonder(AkisOlayi{platform::AKIS_KAPANDI, protokol, yerel_port, pid});
}

void SahteAkisKaynagi::hata_gonder(const std::string& mesaj) {
    std::lock_guard k(ic_->m);
    ic_->kuyruk.emplace_back(mesaj);
    ic_->cv.notify_all();
}

bool SahteAkisKaynagi::islenmesini_bekle(std::chrono::milliseconds sure) {
    std::unique_lock k(ic_->m);
    // Both parts are needed. Right after al pops an event the queue is already empty while the
    // event is still being handled. Only bekleyen > 0 shows that al has been called again.
    return ic_->cv.wait_for(k, sure, [&] { return ic_->kuyruk.empty() && (ic_->bekleyen > 0 || ic_->alma_basarisiz); });
}

bool SahteAkisKaynagi::beklemeye_gecmesini_bekle(std::chrono::milliseconds sure) {
    std::unique_lock k(ic_->m);
    return ic_->cv.wait_for(k, sure, [&] { return ic_->bekleyen > 0 || ic_->alma_basarisiz; });
}

int SahteAkisKaynagi::acilan() const {
    std::lock_guard k(ic_->m);
    return ic_->acilan;
}

int SahteAkisKaynagi::yok_edilen() const {
    std::lock_guard k(ic_->m);
    return ic_->yok_edilen;
}

int SahteAkisKaynagi::durdurma() const {
    std::lock_guard k(ic_->m);
    return ic_->durdurma;
}

int SahteAkisKaynagi::alinan() const {
    std::lock_guard k(ic_->m);
    return ic_->alinan;
}

}  // namespace vesk::test
