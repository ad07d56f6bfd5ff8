// A colour-scheme source that tests set and switch by hand.
#pragma once

#include "vesk/platform/arayuz/renk_semasi.h"

namespace vesk::test {

class SahteRenkSemasi final : public platform::RenkSemasiKaynagi {
public:
    explicit SahteRenkSemasi(platform::RenkSemasi sema = platform::RenkSemasi::Light) : sema_(sema) {}
    platform::RenkSemasi sema() override {
        ++okuma_sayisi;
        return sema_;
    }
    // The system switches: the new scheme is reported and announced.
    void degistir(platform::RenkSemasi yeni) {
        sema_ = yeni;
        emit degisti(yeni);
    }
    int okuma_sayisi = 0;

private:
    platform::RenkSemasi sema_;
};

// Puts a fake in place of the system's source for one scope.
class SahteRenkSemasiYerinde {
public:
    explicit SahteRenkSemasiYerinde(SahteRenkSemasi& sahte) { platform::renk_semasi_kaynagini_ayarla(&sahte); }
    ~SahteRenkSemasiYerinde() { platform::renk_semasi_kaynagini_ayarla(nullptr); }
    SahteRenkSemasiYerinde(const SahteRenkSemasiYerinde&) = delete;
    SahteRenkSemasiYerinde& operator=(const SahteRenkSemasiYerinde&) = delete;
};

}  // namespace vesk::test
