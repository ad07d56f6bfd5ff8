/*
 * Implements the system-independent parts of the process services: failure kind names, IpAdresi
 * helpers and the default tcp_sahibi. tcp_sahibi goes only through the virtual baglantilar and ac,
 * so it works on any backend that provides them.
 */
#include "vesk/platform/surecler.h"

#include <QHostAddress>

namespace vesk::platform {

const char* tur_adi(SurecHataTuru tur) {
    switch (tur) {
        case SurecHataTuru::SurecYok: return "NoSuchProcess";
        case SurecHataTuru::ErisimReddedildi: return "AccessDenied";
        case SurecHataTuru::ZamanAsimi: return "TimeoutExpired";
        case SurecHataTuru::BaslatmaHatasi: return "StartFailure";
        case SurecHataTuru::SistemHatasi: return "SystemError";
    }
    // Reached only for a value outside the listed kinds, such as one cast from an integer.
    return "SystemError";
}

IpAdresi IpAdresi::v4_adresi(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    IpAdresi adres;
    adres.bayt[0] = a;
    adres.bayt[1] = b;
    adres.bayt[2] = c;
    adres.bayt[3] = d;
    return adres;
}

bool IpAdresi::v4_esleme_mi() const {
    if (!v6) return false;
    // A v4-mapped address is ten zero bytes, then 0xff 0xff, then the four v4 bytes; a v4 address
    // always gives false.
    for (int i = 0; i < 10; ++i) {
        if (bayt[i] != 0) return false;
    }
    return bayt[10] == 0xff && bayt[11] == 0xff;
}

IpAdresi IpAdresi::v4e_indir() const {
    if (!v4_esleme_mi()) return *this;
    return v4_adresi(bayt[12], bayt[13], bayt[14], bayt[15]);
}

QString IpAdresi::metin() const {
    if (!v6) {
        return QHostAddress(static_cast<quint32>(bayt[0]) << 24 | static_cast<quint32>(bayt[1]) << 16 |
                            static_cast<quint32>(bayt[2]) << 8 | bayt[3])
            .toString();
    }
    Q_IPV6ADDR ham;
    for (int i = 0; i < 16; ++i) ham[i] = bayt[i];
    return QHostAddress(ham).toString();
}

std::optional<QString> SurecHizmeti::tcp_sahibi(const UcNokta& yerel, const UcNokta& /*uzak*/,
                                                const std::function<bool(const QString&)>& aday) {
    // Only the local port is matched, and the first TCP endpoint on it whose owner id is known and
    // above 4 decides the answer, even when aday then rejects that owner.
    for (const Baglanti& b : baglantilar(true)) {
        // Ids this low are the system's, never the program behind a socket.
        if (b.protokol != Protokol::Tcp || !b.yerel || b.yerel->port != yerel.port || !b.pid || *b.pid <= 4) continue;
        QString ad;
        try {
            ad = ac(*b.pid)->ad();
        } catch (const SurecHatasi& e) {
            // A process that ended in the meantime means no owner; any other failure propagates.
            if (e.tur() == SurecHataTuru::SurecYok) return std::nullopt;
            throw;
        }
        if (!aday(ad)) return std::nullopt;
        return ad;
    }
    return std::nullopt;
}

}  // namespace vesk::platform
