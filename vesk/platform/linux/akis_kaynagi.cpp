// The flow source on Linux: the sockets asked for at a short interval, each
// new socket's owner found through the processes' descriptors.
//
// A stop wakes the waiting receive through an eventfd; the descriptors are
// closed only when the source is destroyed, never while another thread may
// still be polling them.
#include "vesk/platform/akis_kaynagi.h"
#include "vesk/platform/linux/dosya_okuma.h"
#include "vesk/platform/linux/akis_tablosu.h"
#include "vesk/platform/linux/soket_tanilama.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <optional>
#include <poll.h>
#include <set>
#include <string>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace vesk::platform {

namespace akis_tablosu {

std::vector<Kimlik> akislar(const std::vector<baglanti_tablosu::Satir>& satirlar) {
    std::vector<Kimlik> sonuc;
    sonuc.reserve(satirlar.size());
    for (const auto& s : satirlar) {
        const Baglanti& b = s.baglanti;
        if (s.inode == 0 || !b.yerel) continue;
        if (b.protokol == Protokol::Tcp) {
            if (!b.uzak) continue;
            if (b.durum == TcpDurumu::Dinliyor || b.durum == TcpDurumu::Kapali ||
                b.durum == TcpDurumu::ZamanBekleme) {
                continue;
            }
        }
        Kimlik k;
        k.protokol = b.protokol == Protokol::Tcp ? 6 : 17;
        k.inode = s.inode;
        k.yerel_port = b.yerel->port;
        if (b.uzak) {
            k.uzak_var = true;
            k.uzak_adres = b.uzak->adres;
            k.uzak_port = b.uzak->port;
        }
        sonuc.push_back(k);
    }
    return sonuc;
}

std::vector<AkisOlayi> guncelle(AcikAkislar& acik, std::vector<Kimlik> simdiki, const SahipBulucu& sahipler) {
    // Both in order, walked side by side: one pass over thousands of flows
    // at every reading.
    std::sort(simdiki.begin(), simdiki.end());
    simdiki.erase(std::unique(simdiki.begin(), simdiki.end()), simdiki.end());
    std::vector<AkisOlayi> olaylar;
    std::vector<Kimlik> kurulan;
    auto yeni = simdiki.cbegin();
    for (auto yer = acik.begin(); yer != acik.end();) {
        while (yeni != simdiki.cend() && *yeni < yer->first) kurulan.push_back(*yeni++);
        if (yeni != simdiki.cend() && *yeni == yer->first) {
            ++yeni;
            ++yer;
            continue;
        }
        if (yer->second.bildirildi) {
            olaylar.push_back(AkisOlayi{AKIS_KAPANDI, yer->first.protokol, yer->first.yerel_port, yer->second.pid});
        }
        yer = acik.erase(yer);
    }
    kurulan.insert(kurulan.end(), yeni, simdiki.cend());
    if (kurulan.empty()) return olaylar;
    std::set<std::uint64_t> aranan;
    for (const auto& k : kurulan) aranan.insert(k.inode);
    std::set<Pid> bilinen;
    for (const auto& [k, durum] : acik) {
        if (durum.pid > 0) bilinen.insert(durum.pid);
    }
    const auto bulunan = sahipler(std::move(aranan), bilinen);
    for (const auto& k : kurulan) {
        const auto sahip = bulunan.find(k.inode);
        const Pid pid = sahip == bulunan.end() ? 0 : sahip->second;
        acik.emplace(k, AkisDurumu{pid, true});
        olaylar.push_back(AkisOlayi{AKIS_KURULDU, k.protokol, k.yerel_port, pid});
    }
    return olaylar;
}

}  // namespace akis_tablosu

namespace {

using akis_tablosu::Kimlik;

// How often the tables are read. A connection that opens and closes within
// one interval is never seen.
constexpr auto YOKLAMA_ARALIGI = std::chrono::milliseconds(200);

std::string sistem_metni(int kod) { return std::error_code(kod, std::generic_category()).message(); }

using linux_dosya::dosya_oku;

}  // namespace

std::vector<baglanti_tablosu::Satir> akis_tablosu::metin_tablolari_oku() {
    struct Tablo {
        const char* yol;
        Protokol protokol;
        bool v6;
    };
    static constexpr Tablo TABLOLAR[] = {
        {"/proc/net/tcp", Protokol::Tcp, false},
        {"/proc/net/tcp6", Protokol::Tcp, true},
        {"/proc/net/udp", Protokol::Udp, false},
        {"/proc/net/udp6", Protokol::Udp, true},
    };
    std::vector<baglanti_tablosu::Satir> satirlar;
    for (const auto& tablo : TABLOLAR) {
        const auto metin = dosya_oku(tablo.yol);
        if (!metin) {
            const int kod = errno;
            if (kod == ENOENT && tablo.v6) continue;
            throw AkisHatasi(std::string(tablo.yol) + ": " + sistem_metni(kod));
        }
        auto parca = baglanti_tablosu::coz(*metin, tablo.protokol, tablo.v6);
        satirlar.insert(satirlar.end(), parca.begin(), parca.end());
    }
    return satirlar;
}

namespace {

using akis_tablosu::metin_tablolari_oku;

bool sayi_mi(const char* ad) {
    if (*ad == '\0') return false;
    for (const char* c = ad; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return false;
    }
    return true;
}

// Looks through one process's descriptors for the wanted sockets; found ones
// move from aranan to bulunan.
void surecte_ara(Pid pid, std::set<std::uint64_t>& aranan, std::map<std::uint64_t, Pid>& bulunan) {
    const std::string klasor = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dizin = ::opendir(klasor.c_str());
    if (dizin == nullptr) return;  // ended, or another user's
    while (!aranan.empty()) {
        const dirent* girdi = ::readdir(dizin);
        if (girdi == nullptr) break;
        if (!sayi_mi(girdi->d_name)) continue;
        char hedef[PATH_MAX];
        const std::string bag = klasor + "/" + girdi->d_name;
        const ssize_t n = ::readlink(bag.c_str(), hedef, sizeof hedef);
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof hedef) continue;
        const auto inode = baglanti_tablosu::soket_inode(std::string_view(hedef, static_cast<std::size_t>(n)));
        if (!inode) continue;
        if (aranan.erase(*inode) != 0) bulunan.emplace(*inode, pid);
    }
    ::closedir(dizin);
}

// The owners of the wanted sockets. The processes that own flows already come
// first: a new connection most often belongs to a program that has others,
// and then the walk over every process is spared. Sockets of processes whose
// descriptors cannot be read stay unfound.
std::map<std::uint64_t, Pid> sahipleri_bul(std::set<std::uint64_t> aranan, const std::set<Pid>& once) {
    std::map<std::uint64_t, Pid> bulunan;
    for (const Pid pid : once) {
        if (aranan.empty()) return bulunan;
        surecte_ara(pid, aranan, bulunan);
    }
    if (aranan.empty()) return bulunan;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return bulunan;
    while (!aranan.empty()) {
        const dirent* girdi = ::readdir(proc);
        if (girdi == nullptr) break;
        if (!sayi_mi(girdi->d_name)) continue;
        const Pid pid = std::strtoll(girdi->d_name, nullptr, 10);
        if (pid <= 0 || once.contains(pid)) continue;
        surecte_ara(pid, aranan, bulunan);
    }
    ::closedir(proc);
    return bulunan;
}

class LinuxAkisKaynagi final : public AkisKaynagi {
public:
    LinuxAkisKaynagi(std::chrono::milliseconds yoklama_araligi, akis_tablosu::Okuma okuma) : aralik_(yoklama_araligi) {
        uyandirma_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (uyandirma_ < 0) throw AkisHatasi("eventfd: " + sistem_metni(errno));
        try {
            std::vector<baglanti_tablosu::Satir> ilk;
            if (okuma == akis_tablosu::Okuma::Tanilama) {
                tanilama_ = soket_tanilama::Okuyucu::ac();
                try {
                    if (tanilama_) ilk = tanilama_->oku(soket_tanilama::akis_durumlari());
                } catch (const std::system_error&) {
                    tanilama_.reset();
                }
            }
            // Without an answer from the kernel, the tables.
            if (!tanilama_) ilk = metin_tablolari_oku();
            // What is open now is never reported, not even its end.
            for (const auto& k : akis_tablosu::akislar(ilk)) acik_.emplace(k, akis_tablosu::AkisDurumu{0, false});
        } catch (...) {
            ::close(uyandirma_);
            throw;
        }
        sonraki_yoklama_ = std::chrono::steady_clock::now() + aralik_;
    }

    ~LinuxAkisKaynagi() override { ::close(uyandirma_); }

    AkisOlayi al() override {
        for (;;) {
            if (durduruldu_.load()) throw AkisHatasi("flow source stopped");
            if (!bekleyen_.empty()) {
                const AkisOlayi olay = bekleyen_.front();
                bekleyen_.pop_front();
                return olay;
            }
            const auto kalan = std::chrono::ceil<std::chrono::milliseconds>(sonraki_yoklama_ -
                                                                             std::chrono::steady_clock::now());
            if (kalan.count() > 0) {
                pollfd p{uyandirma_, POLLIN, 0};
                const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(kalan.count(), INT_MAX)));
                if (n < 0) {
                    if (errno == EINTR) continue;
                    throw AkisHatasi("poll: " + sistem_metni(errno));
                }
                // The counter is never read back, so it stays readable and
                // every later call fails at once as well.
                if (n > 0) throw AkisHatasi("flow source stopped");
                continue;
            }
            yokla();
            sonraki_yoklama_ = std::chrono::steady_clock::now() + aralik_;
        }
    }

    void durdur() noexcept override {
        durduruldu_.store(true);
        const std::uint64_t bir = 1;
        // A failed write can only mean the counter is already non-zero.
        [[maybe_unused]] const ssize_t yazilan = ::write(uyandirma_, &bir, sizeof bir);
    }

private:
    void yokla() {
        for (const auto& olay : akis_tablosu::guncelle(acik_, akis_tablosu::akislar(oku()), sahipleri_bul)) {
            bekleyen_.push_back(olay);
        }
    }

    std::vector<baglanti_tablosu::Satir> oku() {
        if (!tanilama_) return metin_tablolari_oku();
        try {
            return tanilama_->oku(soket_tanilama::akis_durumlari());
        } catch (const std::system_error& e) {
            throw AkisHatasi(std::string("socket diagnostics: ") + e.code().message());
        }
    }

    const std::chrono::milliseconds aralik_;
    std::unique_ptr<soket_tanilama::Okuyucu> tanilama_;  // none: the text tables
    int uyandirma_ = -1;
    std::atomic<bool> durduruldu_{false};
    // Used by the receiving thread only.
    akis_tablosu::AcikAkislar acik_;
    std::deque<AkisOlayi> bekleyen_;
    std::chrono::steady_clock::time_point sonraki_yoklama_;
};

}  // namespace

std::unique_ptr<AkisKaynagi> akis_tablosu::kaynak_ac(std::chrono::milliseconds yoklama_araligi, Okuma okuma) {
    return std::make_unique<LinuxAkisKaynagi>(yoklama_araligi, okuma);
}

std::unique_ptr<AkisKaynagi> akis_kaynagi_ac() { return akis_tablosu::kaynak_ac(YOKLAMA_ARALIGI); }

}  // namespace vesk::platform
