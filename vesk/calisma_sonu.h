// The end of one run of a blocker thread, as the thread that stops it sees
// it. Each run has its own, shared with its thread, so a thread that outlives
// the stop wait still has valid state to report to.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vesk {

struct CalismaSonu {
    // Also guards the state a run adds on top.
    std::mutex m;
    std::condition_variable cv;
    bool bitti = false;  // under m

    void bitir() {
        std::lock_guard kilit(m);
        bitti = true;
        cv.notify_all();
    }
    bool bitti_mi() {
        std::lock_guard kilit(m);
        return bitti;
    }
    // Real time, whatever clock the run uses: this bounds how long the
    // user-interface thread is held.
    bool bitmesini_bekle(double sn) {
        std::unique_lock kilit(m);
        return cv.wait_for(kilit, std::chrono::duration<double>(sn), [this] { return bitti; });
    }
};

}  // namespace vesk
