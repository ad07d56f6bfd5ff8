// A clock that only moves when the test says so. Safe to read from blocker
// threads while the test thread moves it.
#pragma once

#include "vesk/saat.h"

#include <atomic>

namespace vesk::test {

class SahteSaat final : public Saat {
public:
    explicit SahteSaat(double duvar = 1.7e9, double mono = 1000.0) : duvar_(duvar), mono_(mono) {}
    double simdi() const override { return duvar_.load(); }
    double monotonik() const override { return mono_.load(); }
    // It moves only when the test says so, unannounced.
    double bekleme_dilimi() const override { return 0.01; }
    // Moves both clocks forward (or the wall clock back, with a negative value).
    void ilerle(double sn) {
        duvar_.store(duvar_.load() + sn);
        mono_.store(mono_.load() + (sn > 0 ? sn : 0));
    }
    void duvar_ayarla(double deger) { duvar_.store(deger); }
    void mono_ayarla(double deger) { mono_.store(deger); }

private:
    std::atomic<double> duvar_;
    std::atomic<double> mono_;
};

}  // namespace vesk::test
