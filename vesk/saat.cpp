#include "vesk/saat.h"

#include <chrono>
#include <cmath>
#include <ctime>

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

namespace {
std::optional<qint64> milisaniye(double epoch_sn) {
    if (!std::isfinite(epoch_sn) || epoch_sn < EN_KUCUK_SN || epoch_sn > EN_BUYUK_SN) {
        return std::nullopt;
    }
    return static_cast<qint64>(std::floor(epoch_sn * 1000.0));
}
}  // namespace

QDateTime yerel(double epoch_sn) {
    const auto ms = milisaniye(epoch_sn);
    if (!ms) return {};
    return QDateTime::fromMSecsSinceEpoch(*ms, Qt::LocalTime);
}

// Qt's local time asks the C library to look at the zone again (tzset) for
// every conversion; the reentrant conversion of the C library uses the zone
// as last looked at, so one look here serves every day asked for after it.
YerelTakvim::YerelTakvim() {
#ifdef _WIN32
    ::_tzset();
#else
    ::tzset();
#endif
}

std::optional<QDate> YerelTakvim::gun(double epoch_sn) const {
    const auto ms = milisaniye(epoch_sn);
    if (!ms) return std::nullopt;
    // Whole seconds towards the past, as the milliseconds were.
    const qint64 sn = *ms >= 0 ? *ms / 1000 : -((-*ms + 999) / 1000);
    const std::time_t t = static_cast<std::time_t>(sn);
    std::tm tm{};
#ifdef _WIN32
    const bool cevrildi = ::localtime_s(&tm, &t) == 0;
#else
    const bool cevrildi = ::localtime_r(&t, &tm) != nullptr;
#endif
    if (!cevrildi) {
        // The C library's range is its own; Qt's conversion decides then.
        const QDateTime y = yerel(epoch_sn);
        if (!y.isValid()) return std::nullopt;
        return y.date();
    }
    // The C library counts a year 0; QDate goes from 1 BC to AD 1.
    const int yil = tm.tm_year + 1900;
    const QDate gun(yil <= 0 ? yil - 1 : yil, tm.tm_mon + 1, tm.tm_mday);
    if (!gun.isValid()) return std::nullopt;
    return gun;
}

double epoch(const QDateTime& yerel_zaman) {
    return static_cast<double>(yerel_zaman.toMSecsSinceEpoch()) / 1000.0;
}

}  // namespace zaman
}  // namespace vesk
