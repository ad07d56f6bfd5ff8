#include "vesk/rastgele.h"

#include <QRandomGenerator>

#include <stdexcept>

namespace vesk::rastgele {

quint32 guclu_32() { return QRandomGenerator::system()->generate(); }

quint32 tekduze(quint32 ust, const std::function<quint32()>& kaynak) {
    if (ust == 0) throw std::invalid_argument("tekduze: empty range");
    constexpr quint64 ARALIK = quint64(1) << 32;
    // The largest multiple of ust that fits in 32 bits: draws below it map
    // onto every result the same number of times.
    const quint64 sinir = ARALIK - ARALIK % ust;
    for (;;) {
        const quint64 cekilen = kaynak();
        if (cekilen < sinir) return static_cast<quint32>(cekilen % ust);
    }
}

}  // namespace vesk::rastgele
