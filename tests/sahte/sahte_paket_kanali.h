// A packet channel that plays what the test writes. The test keeps this
// object and gives the blocker acici(); every open makes a new channel with
// its own script (SahteKanal), which the test reaches through kanal(n). A
// channel records every verdict and injection, and can be made to fail on
// open, on a receive or on a send; an open can be held until the test lets
// it go. Safe to use from blocker threads while the test thread writes the
// script.
//
// Packets are handled between two receives, so once the blocker waits in a
// receive again with nothing queued, everything sent before has been handled
// in full: islenmesini_bekle waits for exactly that.
#pragma once

#include "vesk/platform/paket_kanali.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::test {

using Bayt = std::vector<std::uint8_t>;

namespace sahte_kanal {
struct Ortak;
struct KanalDurumu;
}  // namespace sahte_kanal

class SahteKanal {
public:
    // GecirVeBirak: forwarded, and the connection let go for good.
    enum class Tur { Gecir, Dusur, Enjekte, GecirVeBirak };
    // One thing the blocker did on the channel. For Gecir, GecirVeBirak and
    // Dusur, veri is the packet as it was sent in; for Enjekte the injected
    // bytes, and kimlik names the packet it answers.
    struct Kayit {
        Tur tur = Tur::Gecir;
        std::uint64_t kimlik = 0;
        Bayt veri;
        friend bool operator==(const Kayit&, const Kayit&) = default;
    };

    // Queues a packet for the blocker; returns its id (1, 2, ... per channel).
    std::uint64_t gonder(const Bayt& paket);
    // The receive after the packets queued so far fails with this text.
    void alma_hatasi(const std::string& mesaj);
    // Every call of this kind fails with this text while set (it is then not
    // recorded); none: it goes through again.
    void gonderme_hatasi(Tur tur, std::optional<std::string> mesaj);

    // True once everything queued has been taken and the blocker waits in a
    // receive again (or its receive has failed, or the channel is closed).
    bool islenmesini_bekle(std::chrono::milliseconds sure = std::chrono::seconds(5)) const;
    // True once a receive waits (or has failed).
    bool beklemeye_gecmesini_bekle(std::chrono::milliseconds sure = std::chrono::seconds(5)) const;
    // True once the channel object has been destroyed.
    bool yok_edilmesini_bekle(std::chrono::milliseconds sure = std::chrono::seconds(5)) const;

    std::vector<Kayit> kayitlar() const;
    // The records of one kind, their bytes only, in order.
    std::vector<Bayt> kayitlar(Tur tur) const;
    int alinan() const;               // packets handed out by al
    int basarisiz_gonderme() const;   // sends that failed on purpose
    int kapatma() const;              // calls of kapat
    bool yok_edildi() const;

    // Made by SahtePaketKanali::kanal.
    SahteKanal(std::shared_ptr<sahte_kanal::Ortak> ortak, std::shared_ptr<sahte_kanal::KanalDurumu> ic)
        : ortak_(std::move(ortak)), ic_(std::move(ic)) {}

private:
    std::shared_ptr<sahte_kanal::Ortak> ortak_;
    std::shared_ptr<sahte_kanal::KanalDurumu> ic_;
};

class SahtePaketKanali {
public:
    using Acici = std::function<std::unique_ptr<platform::PaketKanali>(const QString& filtre)>;

    SahtePaketKanali();

    // The opener to give the blocker.
    Acici acici();

    // Opening fails with this text while set ("" gives an error without text).
    void acma_hatasi(std::optional<std::string> mesaj);
    // The next open to start waits until acmayi_birak, so a test can act
    // while that run's thread has no channel yet; later opens go through.
    void acmayi_tut();
    void acmayi_birak();
    // True once an open waits because it is held.
    bool tutulan_acmayi_bekle(std::chrono::milliseconds sure = std::chrono::seconds(5)) const;

    int acilan() const;          // channels opened
    int acma_denemesi() const;   // opens tried, failed ones included
    QStringList filtreler() const;  // the filter of every open tried, in order
    // The script of the n-th channel opened (from 0); waits for it to be
    // opened, nullptr when it is not within the time.
    std::shared_ptr<SahteKanal> kanal(int n = 0, std::chrono::milliseconds sure = std::chrono::seconds(5)) const;

private:
    std::shared_ptr<sahte_kanal::Ortak> ortak_;
};

}  // namespace vesk::test
