// Feeds arbitrary bytes to the packet readers: as an IP packet, as a TLS
// record and as a DNS message, and the payload the header reader finds to the
// reader of its kind. Besides the sanitizers' own checks it traps when a
// result breaks what the readers promise, above all that a reset is a
// well-formed TCP packet with correct checksums.
#include "vesk/paket.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace se = vesk::site_engelleyici;

#define GEREK(kosul)                  \
    do {                              \
        if (!(kosul)) __builtin_trap(); \
    } while (0)

namespace {

void baslik_tutarli(const se::PaketBasligi& b, std::size_t boyut) {
    GEREK(b.surum == 4 || b.surum == 6);
    GEREK(b.ip_basligi_uzunlugu <= b.ip_uzunlugu && b.ip_uzunlugu <= boyut);
    GEREK(b.yuk_ofseti >= b.ip_basligi_uzunlugu);
    GEREK(b.yuk_ofseti + b.yuk_uzunlugu <= b.ip_uzunlugu);
    GEREK(!(b.tcp && b.udp));
    GEREK(!(b.parca_mi && (b.tcp || b.udp)));
    if (b.tcp) GEREK(b.tcp->uzunluk >= 20 && b.tcp->uzunluk <= 60);
    if (b.udp) GEREK(b.udp->uzunluk >= 8);
}

void sifirlamayi_denetle(se::Baytlar giris, const se::PaketBasligi& b, const std::vector<std::uint8_t>& rst) {
    const auto r = se::basligi_oku(rst);
    GEREK(r && r->tcp);
    baslik_tutarli(*r, rst.size());
    GEREK(r->surum == b.surum && r->ip_uzunlugu == rst.size() && r->yuk_uzunlugu == 0);
    GEREK(r->kaynak_adresi == b.hedef_adresi && r->hedef_adresi == b.kaynak_adresi);
    GEREK(r->tcp->kaynak_port == b.tcp->hedef_port && r->tcp->hedef_port == b.tcp->kaynak_port);
    GEREK(r->tcp->seq == b.tcp->ack);
    GEREK(r->tcp->ack == static_cast<std::uint32_t>(b.tcp->seq + b.yuk_uzunlugu));
    GEREK((r->tcp->bayraklar & (se::TCP_RST | se::TCP_ACK)) == (se::TCP_RST | se::TCP_ACK));
    GEREK((r->tcp->bayraklar & (se::TCP_PSH | se::TCP_SYN | se::TCP_FIN)) == 0);
    GEREK(r->tcp->uzunluk == b.tcp->uzunluk && r->ip_basligi_uzunlugu == b.ip_basligi_uzunlugu);
    // TCP options and IP options/extension headers come along unchanged.
    for (std::size_t i = r->ip_basligi_uzunlugu + 20; i < rst.size(); ++i) GEREK(rst[i] == giris[i]);
    // Checksums verify: the IPv4 header sums to zero, and computing the
    // checksums again changes nothing.
    if (r->surum == 4) GEREK(se::saglama_toplami(se::Baytlar(rst.data(), r->ip_basligi_uzunlugu)) == 0);
    std::vector<std::uint8_t> yeniden = rst;
    GEREK(se::saglama_toplamlarini_hesapla(yeniden));
    GEREK(yeniden == rst);
}

// The ClientHello collector over the bytes as one stream, fed whole and fed
// in parts whose lengths come from the bytes themselves: the result may not
// depend on how the stream was cut, and never holds more than the hello.
void merhaba_toplamayi_denetle(se::Baytlar giris) {
    se::MerhabaToplama butun;
    butun.ekle(giris);
    se::MerhabaToplama parcali;
    std::size_t bas = 0;
    for (std::size_t i = 0; bas < giris.size(); ++i) {
        const std::size_t n = std::min<std::size_t>(giris.size() - bas, 1 + giris[i % giris.size()] % 23);
        const auto onceki = parcali.durum;
        const auto durum = parcali.ekle(giris.subspan(bas, n));
        // Once it stops collecting it stays where it stopped.
        if (onceki != se::MerhabaToplama::Durum::Eksik) GEREK(durum == onceki);
        bas += n;
    }
    const std::size_t beklenen = butun.akis.beklenen;
    GEREK(parcali.durum == butun.durum && parcali.tampon == butun.tampon && parcali.akis.beklenen == beklenen);
    const auto& t = butun.tampon;
    GEREK(beklenen == 0 || (beklenen >= 9 && beklenen <= 9 + se::MERHABA_MESAJI_EN_FAZLA_BAYT));
    GEREK(t.size() <= (beklenen > 0 ? beklenen : 9));
    GEREK(parcali.tampon.capacity() <= std::max<std::size_t>(t.size(), beklenen > 0 ? beklenen : 9));
    if (butun.durum == se::MerhabaToplama::Durum::Tamam) {
        GEREK(t.size() == beklenen && t[5] == 1);
        (void)se::_sni_oku(t);
    }
    if (!t.empty()) GEREK(t.size() >= 5 && t[0] == 22);
}

// The walk over a client's whole stream: every event with the hello it
// reports, the same however the stream is cut; a hello never held past its
// own length.
struct Olaylar {
    std::vector<std::pair<se::IstemciAkisi::Olay, std::vector<std::uint8_t>>> liste;
    void yurut(se::IstemciAkisi& a, se::Baytlar parca) {
        while (!parca.empty() && !a.bitti()) {
            const auto olay = a.ekle(parca);
            GEREK(a.tuketilen <= parca.size());
            GEREK(a.tuketilen > 0 || a.bitti());
            parca = parca.subspan(a.tuketilen);
            if (a.beklenen > 0) GEREK(a.merhaba.size() <= a.beklenen);
            if (olay == se::IstemciAkisi::Olay::Yok) continue;
            if (olay == se::IstemciAkisi::Olay::Merhaba) {
                GEREK(a.merhaba.size() == a.beklenen && a.merhaba[5] == 1);
                (void)se::_sni_oku(a.merhaba);
                (void)se::_uzanti_var(a.merhaba, se::EXT_ERKEN_VERI);
            }
            liste.emplace_back(olay, olay == se::IstemciAkisi::Olay::Merhaba ? a.merhaba : std::vector<std::uint8_t>{});
        }
    }
};

void istemci_akisini_denetle(se::Baytlar giris) {
    se::IstemciAkisi butun;
    Olaylar butun_olaylar;
    butun_olaylar.yurut(butun, giris);
    se::IstemciAkisi parcali;
    Olaylar parcali_olaylar;
    std::size_t bas = 0;
    for (std::size_t i = 0; bas < giris.size(); ++i) {
        const std::size_t n = std::min<std::size_t>(giris.size() - bas, 1 + giris[(i * 7) % giris.size()] % 31);
        parcali_olaylar.yurut(parcali, giris.subspan(bas, n));
        bas += n;
    }
    GEREK(butun_olaylar.liste == parcali_olaylar.liste);
    GEREK(butun.merhaba_sayisi == parcali.merhaba_sayisi && butun.bitti() == parcali.bitti());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* veri, std::size_t boyut) {
    const se::Baytlar giris(veri, boyut);

    (void)se::_sni_oku(giris);
    (void)se::_dns_tipi(giris);
    if (!giris.empty()) merhaba_toplamayi_denetle(giris);
    if (!giris.empty()) istemci_akisini_denetle(giris);

    const auto b = se::basligi_oku(giris);
    if (b) {
        baslik_tutarli(*b, boyut);
        const se::Baytlar yuk = giris.subspan(b->yuk_ofseti, b->yuk_uzunlugu);
        if (b->tcp) (void)se::_sni_oku(yuk);
        if (b->udp) (void)se::_dns_tipi(yuk);
    }

    std::vector<std::uint8_t> kopya(giris.begin(), giris.end());
    const bool yazildi = se::saglama_toplamlarini_hesapla(kopya);
    GEREK(yazildi == (b && (b->tcp || b->udp)));
    if (yazildi) {
        // Only checksum fields may change, and the packet reads the same.
        const auto k = se::basligi_oku(kopya);
        GEREK(k && k->ip_uzunlugu == b->ip_uzunlugu && k->yuk_ofseti == b->yuk_ofseti);
    }

    const auto rst = se::_rst_paketi(giris);
    GEREK(rst.has_value() == (b && b->tcp));
    if (rst) sifirlamayi_denetle(giris, *b, *rst);
    return 0;
}
