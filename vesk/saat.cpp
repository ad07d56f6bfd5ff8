#include "vesk/saat.h"

#include <chrono>
#include <cmath>

namespace vesk {

namespace {
class SistemSaati final : public Saat {
public:
    double simdi() const override {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    }
    double monotonik() const override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
};
}  // namespace

const Saat& sistem_saati() {
    static const SistemSaati saat;
    return saat;
}

namespace zaman {

// Year 9999 ends near 253402300800 s; anything beyond is not a calendar date.
constexpr double EN_BUYUK_SN = 253402300799.0;
constexpr double EN_KUCUK_SN = -62135596800.0;  // 0001-01-01

bool tamsayiya_sigar_mi(double deger) {
    return std::isfinite(deger) && deger > -9.2e18 && deger < 9.2e18;
}

QDateTime yerel(double epoch_sn) {
    if (!std::isfinite(epoch_sn) || epoch_sn < EN_KUCUK_SN || epoch_sn > EN_BUYUK_SN) {
        return {};
    }
    const auto ms = static_cast<qint64>(std::floor(epoch_sn * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

double epoch(const QDateTime& yerel_zaman) {
    return static_cast<double>(yerel_zaman.toMSecsSinceEpoch()) / 1000.0;
}

}  // namespace zaman
}  // namespace vesk
