// The update check: reads one small version file (JSON) from the build's
// update address and tells whether it offers a newer version than this one.
// It is the only request the program sends itself; it carries nothing of the
// user's, only the product name and version in its User-Agent. It downloads
// nothing else and shows nothing.
//
// With no update address in the build (GUNCELLEME_ADRESI empty) no caller
// starts a check at all.
#pragma once

#include "vesk/saat.h"
#include "vesk/surum.h"

#include <QList>
#include <QSslCertificate>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vesk::guncelleme {

// Seconds the client waits for the connection and for each piece of data.
inline constexpr int ZAMAN_ASIMI_SN = 8;
// Bytes of the response body that are read and parsed at most.
inline constexpr qsizetype EN_BUYUK_YANIT = 16384;

// A check that failed: network, certificate, status, JSON or content. The
// text is the network client's or the parser's own, or one of ours for the
// content ("guvensiz indirme adresi: " + the address as read).
class GuncellemeHatasi : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A version as the list of its dot-separated integers, compared element by
// element (a longer list that starts with a shorter one is the greater), so
// that 1.10 is newer than 1.9.
using SurumDemeti = std::vector<std::uint64_t>;

// The sequence of a version text: blanks at both ends removed, split at every
// ".", each part a decimal integer. A part that is empty or not all digits
// (or too large) throws GuncellemeHatasi.
SurumDemeti surum_demeti(const QString& surum);

// True when the automatic check is due: at least GUNCELLEME_ARALIK_SN after
// the stored "guncelleme_son" (a missing, false, empty, zero, non-numeric or
// non-finite value counts as never). simdi: the current instant, else (0)
// the clock's.
bool zamani_geldi_mi(double simdi = 0.0, const Saat& saat = sistem_saati());

// What a check found: a newer version, with the texts as the file has them.
struct YeniSurum {
    QString surum;
    QString indirme;
    friend bool operator==(const YeniSurum&, const YeniSurum&) = default;
};

// Settings of the exchange; the defaults are the program's.
struct Secenekler {
    // Certificate authorities trusted instead of the system's; empty: the
    // system's.
    QList<QSslCertificate> guvenilen_sertifikalar;
    // Clock for the "guncelleme_son" stamp; nullptr: the system clock.
    const Saat* saat = nullptr;
    // Wait for the connection and for each piece of data.
    int zaman_asimi_ms = ZAMAN_ASIMI_SN * 1000;
};

// One GET of the version file at adres (an https address) with the User-Agent
// "Varnoquill/<simdiki>", the server's certificate verified and no redirect to
// a less safe address; at most EN_BUYUK_YANIT bytes of the body are read.
// Once the body parses as JSON, "guncelleme_son" is written with the current
// time, before the content is looked at. Returns the offered version when it
// is newer than simdiki, else none. Throws GuncellemeHatasi on any failure
// (DosyaHatasi when the settings cannot be written).
//
// Blocks its thread for the whole exchange (it runs an event loop of its
// own), so it belongs on a background thread; a Qt application object must
// exist in the process.
std::optional<YeniSurum> kontrol_et(const QString& adres, const QString& simdiki = QString::fromUtf8(SURUM),
                                    const Secenekler& secenekler = {});

}  // namespace vesk::guncelleme
