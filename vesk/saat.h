// The one clock of the program. Everything that reads the time takes a Saat,
// so tests can drive it with a fake and production uses the system clock.
#pragma once

#include <QDateTime>

#include <limits>
#include <optional>

namespace vesk {

class Saat {
public:
    virtual ~Saat() = default;
    // Wall-clock instant: seconds since the Unix epoch.
    virtual double simdi() const = 0;
    // Monotonic seconds for intervals and ages; only differences mean anything.
    virtual double monotonik() const = 0;
    // How long a wait for this clock to reach a time may sleep before it
    // reads the clock again. The system clock moves by itself, so a wait
    // sleeps right up to its time and wakes once; a test's clock jumps when
    // the test moves it, without telling anyone, so waits on it look again
    // every so often.
    virtual double bekleme_dilimi() const { return std::numeric_limits<double>::infinity(); }
};

// The real clock; lives for the whole process.
const Saat& sistem_saati();

namespace zaman {
// Local calendar time of a wall-clock instant (follows TZ). Instants that do
// not fit a calendar date (NaN, infinities, far beyond year 9999) give an
// invalid QDateTime instead of undefined behaviour.
QDateTime yerel(double epoch_sn);
// The instant of a local date and time (first of two on a fall-back hour).
double epoch(const QDateTime& yerel_zaman);
// True when a double read from a file can be converted to an integer type of
// 64 bits without undefined behaviour.
bool tamsayiya_sigar_mi(double deger);

// Local calendar days of many instants, as yerel() gives them. yerel() looks
// at the time zone again for every instant, which costs more than reading a
// whole history file; this reads it once, when it is made, so make one for
// each pass over many instants.
class YerelTakvim {
public:
    YerelTakvim();
    // The local day of an instant; none for an instant yerel() refuses.
    std::optional<QDate> gun(double epoch_sn) const;
};
}  // namespace zaman

}  // namespace vesk
