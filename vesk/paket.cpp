#include "vesk/paket.h"

#include <algorithm>

namespace vesk::site_engelleyici {

namespace {

// Callers check the bounds first; the casts keep the shifts in unsigned
// arithmetic, so a high byte never overflows a signed int.
std::uint16_t oku16(Baytlar v, std::size_t i) {
    return static_cast<std::uint16_t>((static_cast<unsigned>(v[i]) << 8) | v[i + 1]);
}

std::uint32_t oku32(Baytlar v, std::size_t i) {
    return (static_cast<std::uint32_t>(v[i]) << 24) | (static_cast<std::uint32_t>(v[i + 1]) << 16) |
           (static_cast<std::uint32_t>(v[i + 2]) << 8) | static_cast<std::uint32_t>(v[i + 3]);
}

void yaz16(std::span<std::uint8_t> v, std::size_t i, std::uint16_t deger) {
    v[i] = static_cast<std::uint8_t>(deger >> 8);
    v[i + 1] = static_cast<std::uint8_t>(deger);
}

void yaz32(std::span<std::uint8_t> v, std::size_t i, std::uint32_t deger) {
    v[i] = static_cast<std::uint8_t>(deger >> 24);
    v[i + 1] = static_cast<std::uint8_t>(deger >> 16);
    v[i + 2] = static_cast<std::uint8_t>(deger >> 8);
    v[i + 3] = static_cast<std::uint8_t>(deger);
}

// --- IP headers ----------------------------------------------------------------

constexpr std::size_t IPV4_EN_KISA = 20;
constexpr std::size_t IPV6_SABIT = 40;

// IPv6 extension headers that share the generic layout (Next Header, then
// the length in 8-byte units not counting the first 8): hop-by-hop options,
// routing, destination options, mobility, HIP, shim6 and the two
// experimental types.
bool genel_uzanti_mi(std::uint8_t tur) {
    switch (tur) {
        case 0: case 43: case 60: case 135: case 139: case 140: case 253: case 254:
            return true;
        default:
            return false;
    }
}
constexpr std::uint8_t UZANTI_PARCA = 44;
constexpr std::uint8_t UZANTI_AH = 51;

bool ipv4_oku(Baytlar p, PaketBasligi& b) {
    if (p.size() < IPV4_EN_KISA) return false;
    const std::size_t ihl = static_cast<std::size_t>(p[0] & 0x0F) * 4;
    const std::size_t toplam = oku16(p, 2);
    if (ihl < IPV4_EN_KISA || toplam < ihl || toplam > p.size()) return false;
    const std::uint16_t parca = oku16(p, 6);
    b.daha_parca_var = (parca & 0x2000) != 0;
    b.parca_ofseti = static_cast<std::uint32_t>(parca & 0x1FFF) * 8;
    b.parca_mi = b.daha_parca_var || b.parca_ofseti != 0;
    b.protokol = p[9];
    std::copy_n(p.begin() + 12, 4, b.kaynak_adresi.begin());
    std::copy_n(p.begin() + 16, 4, b.hedef_adresi.begin());
    b.ip_basligi_uzunlugu = ihl;
    b.ip_uzunlugu = toplam;
    return true;
}

bool ipv6_oku(Baytlar p, PaketBasligi& b) {
    if (p.size() < IPV6_SABIT) return false;
    const std::size_t son = IPV6_SABIT + oku16(p, 4);
    if (son > p.size()) return false;
    std::copy_n(p.begin() + 8, 16, b.kaynak_adresi.begin());
    std::copy_n(p.begin() + 24, 16, b.hedef_adresi.begin());
    b.ip_uzunlugu = son;

    // Each extension header is at least 8 bytes long and must end within the
    // packet, so the walk ends after at most (length / 8) steps. A jumbogram
    // declares payload length 0 and carries its length in a hop-by-hop
    // option; its hop-by-hop header then lies past the declared end and the
    // packet is refused here.
    std::uint8_t sonraki = p[6];
    std::size_t q = IPV6_SABIT;
    bool parca_basligi_goruldu = false;
    while (true) {
        if (genel_uzanti_mi(sonraki) || sonraki == UZANTI_AH) {
            if (q + 2 > son) return false;
            const std::size_t uzunluk = sonraki == UZANTI_AH ? (static_cast<std::size_t>(p[q + 1]) + 2) * 4
                                                             : (static_cast<std::size_t>(p[q + 1]) + 1) * 8;
            if (q + uzunluk > son) return false;
            sonraki = p[q];
            q += uzunluk;
        } else if (sonraki == UZANTI_PARCA) {
            if (parca_basligi_goruldu || q + 8 > son) return false;
            parca_basligi_goruldu = true;
            const std::uint16_t alan = oku16(p, q + 2);
            b.parca_ofseti = static_cast<std::uint32_t>(alan & 0xFFF8);
            b.daha_parca_var = (alan & 0x0001) != 0;
            // An atomic fragment (offset 0, no more fragments) carries the
            // whole datagram and is read like any other packet.
            b.parca_mi = b.daha_parca_var || b.parca_ofseti != 0;
            sonraki = p[q];
            q += 8;
            // Past a later fragment's header there are only data bytes.
            if (b.parca_ofseti != 0) break;
        } else {
            break;
        }
    }
    b.protokol = sonraki;
    b.ip_basligi_uzunlugu = q;
    return true;
}

// Reads the TCP or UDP header that starts at b.ip_basligi_uzunlugu; false when
// it is cut or its length is impossible.
bool tasima_oku(Baytlar p, PaketBasligi& b) {
    const std::size_t bas = b.ip_basligi_uzunlugu;
    const std::size_t kalan = b.ip_uzunlugu - bas;
    b.yuk_ofseti = bas;
    b.yuk_uzunlugu = kalan;
    if (b.parca_mi) return true;
    if (b.protokol == PROTOKOL_TCP) {
        if (kalan < 20) return false;
        const std::size_t uzunluk = static_cast<std::size_t>(p[bas + 12] >> 4) * 4;
        if (uzunluk < 20 || uzunluk > kalan) return false;
        TcpBasligi t;
        t.kaynak_port = oku16(p, bas);
        t.hedef_port = oku16(p, bas + 2);
        t.seq = oku32(p, bas + 4);
        t.ack = oku32(p, bas + 8);
        t.bayraklar = static_cast<std::uint16_t>(((p[bas + 12] & 0x01u) << 8) | p[bas + 13]);
        t.acil_isaretci = oku16(p, bas + 18);
        t.uzunluk = uzunluk;
        b.tcp = t;
        b.yuk_ofseti = bas + uzunluk;
        b.yuk_uzunlugu = kalan - uzunluk;
    } else if (b.protokol == PROTOKOL_UDP) {
        if (kalan < 8) return false;
        UdpBasligi u;
        u.kaynak_port = oku16(p, bas);
        u.hedef_port = oku16(p, bas + 2);
        u.uzunluk = oku16(p, bas + 4);
        // Bytes after the datagram's own length are IP padding, not payload.
        if (u.uzunluk < 8 || u.uzunluk > kalan) return false;
        b.udp = u;
        b.yuk_ofseti = bas + 8;
        b.yuk_uzunlugu = u.uzunluk - 8u;
    }
    return true;
}

// --- Checksums -------------------------------------------------------------------

// One's-complement sum of 16-bit big-endian words, folded at the end. 32 bits
// hold the unfolded sum of up to 65537 words, more than any IP packet (at
// most 64 KiB) plus its pseudo-header.
std::uint32_t topla(Baytlar v, std::uint32_t toplam = 0) {
    std::size_t i = 0;
    for (; i + 1 < v.size(); i += 2) toplam += oku16(v, i);
    if (i < v.size()) toplam += static_cast<std::uint32_t>(v[i]) << 8;
    return toplam;
}

std::uint16_t katla(std::uint32_t toplam) {
    while (toplam >> 16) toplam = (toplam & 0xFFFF) + (toplam >> 16);
    return static_cast<std::uint16_t>(~toplam);
}

// The pseudo-header of TCP and UDP: addresses, protocol and upper-layer length.
std::uint32_t sozde_baslik(const PaketBasligi& b, std::size_t uzunluk) {
    const std::size_t adres = b.surum == 4 ? 4 : 16;
    std::uint32_t toplam = topla(Baytlar(b.kaynak_adresi.data(), adres));
    toplam = topla(Baytlar(b.hedef_adresi.data(), adres), toplam);
    toplam += b.protokol;
    toplam += static_cast<std::uint32_t>(uzunluk >> 16) + static_cast<std::uint32_t>(uzunluk & 0xFFFF);
    return toplam;
}

}  // namespace

std::optional<PaketBasligi> basligi_oku(Baytlar paket) {
    if (paket.empty()) return std::nullopt;
    PaketBasligi b;
    b.surum = static_cast<std::uint8_t>(paket[0] >> 4);
    bool tamam = false;
    if (b.surum == 4) {
        tamam = ipv4_oku(paket, b);
    } else if (b.surum == 6) {
        tamam = ipv6_oku(paket, b);
    }
    if (!tamam || !tasima_oku(paket, b)) return std::nullopt;
    return b;
}

namespace {

// Where the first extension of type tur starts (its type field) inside the
// declared extension block of a hello in record form; none when there is no
// such extension or a field on the way reaches past the end of veri.
std::optional<std::size_t> uzanti_konumu(Baytlar veri, std::uint16_t aranan) {
    const std::size_t n = veri.size();
    // The record and handshake headers, the client version and the random
    // are skipped unread; the walk starts at the session id length.
    std::size_t q = 43;
    if (q + 1 > n) return std::nullopt;
    q += 1 + static_cast<std::size_t>(veri[q]);       // session id
    if (q + 2 > n) return std::nullopt;
    q += 2 + static_cast<std::size_t>(oku16(veri, q));  // cipher suites
    if (q + 1 > n) return std::nullopt;
    q += 1 + static_cast<std::size_t>(veri[q]);       // compression methods
    if (q + 2 > n) return std::nullopt;
    const std::size_t son = q + 2 + oku16(veri, q);     // end of the extension block
    q += 2;
    while (q + 4 <= son) {
        if (q + 4 > n) return std::nullopt;
        if (oku16(veri, q) == aranan) return q;
        q += 4 + static_cast<std::size_t>(oku16(veri, q + 2));
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> _sni_oku(Baytlar veri) {
    const std::size_t n = veri.size();
    const auto yer = uzanti_konumu(veri, EXT_SNI);
    if (!yer) return std::nullopt;
    const std::size_t q = *yer;
    // Only the first entry of the list counts; its name type and the list
    // length are not looked at, and the name may reach past the extension
    // block as long as it lies within the record.
    if (q + 9 > n) return std::nullopt;
    const std::size_t ad_uzunlugu = oku16(veri, q + 7);
    if (q + 9 + ad_uzunlugu > n) return std::nullopt;
    std::string ad;
    ad.reserve(ad_uzunlugu);
    for (const std::uint8_t c : veri.subspan(q + 9, ad_uzunlugu)) {
        if (c >= 0x80) {
            ad += "\xEF\xBF\xBD";  // U+FFFD
        } else if (c >= 'A' && c <= 'Z') {
            ad += static_cast<char>(c - 'A' + 'a');
        } else {
            ad += static_cast<char>(c);
        }
    }
    while (!ad.empty() && ad.back() == '.') ad.pop_back();
    return ad;
}

bool _uzanti_var(Baytlar veri, std::uint16_t tur) { return uzanti_konumu(veri, tur).has_value(); }

namespace {

constexpr std::uint8_t KAYIT_CCS = 20;
constexpr std::uint8_t KAYIT_UYARI = 21;
constexpr std::uint8_t KAYIT_EL_SIKISMA = 22;
constexpr std::uint8_t MESAJ_MERHABA = 1;
// The record and handshake headers before a hello's body.
constexpr std::size_t BASLIKLAR = 5 + 4;

}  // namespace

IstemciAkisi::Olay IstemciAkisi::ekle(Baytlar yeni) {
    tuketilen = 0;
    while (!bitti_ && tuketilen < yeni.size()) {
        const Baytlar kalan = yeni.subspan(tuketilen);
        Olay olay = Olay::Yok;
        if (kayit_kalan_ == 0) {
            // A record header, perhaps cut over segments.
            const std::size_t n = std::min(baslik_.size() - baslik_dolu_, kalan.size());
            std::copy_n(kalan.begin(), n, baslik_.begin() + static_cast<std::ptrdiff_t>(baslik_dolu_));
            baslik_dolu_ += n;
            tuketilen += n;
            if (merhaba_sayisi == 0 && mesaj_ == Mesaj::Basta && baslik_[0] != KAYIT_EL_SIKISMA &&
                baslik_[0] != KAYIT_CCS && baslik_[0] != KAYIT_UYARI) {
                // Known at the first byte: no server reads this as TLS.
                return _bitir(Olay::MerhabaDegil);
            }
            if (baslik_dolu_ < baslik_.size()) continue;
            baslik_dolu_ = 0;
            olay = _baslik_bitti();
        } else {
            const std::size_t n = std::min(kayit_kalan_, kalan.size());
            olay = _govde(kalan.first(n));
        }
        if (olay != Olay::Yok) return olay;
    }
    return Olay::Yok;
}

IstemciAkisi::Olay IstemciAkisi::_baslik_bitti() {
    kayit_basligi_ = baslik_;
    const std::uint8_t tur = baslik_[0];
    kayit_kalan_ = static_cast<std::size_t>(baslik_[3]) << 8 | baslik_[4];
    const bool ilk = merhaba_sayisi == 0;
    if (baslik_[1] != 3) {
        // No TLS server reads on past a record that is not TLS; nor can we.
        if (ilk) return _bitir(mesaj_ == Mesaj::Topla ? Olay::Kesik : Olay::MerhabaDegil);
        return _bitir(Olay::Diger);
    }
    if (tur == KAYIT_CCS || tur == KAYIT_UYARI) return Olay::Yok;  // skipped whole, in every state
    if (tur == KAYIT_EL_SIKISMA) {
        if (kayit_kalan_ > static_cast<std::size_t>(MERHABA_EN_FAZLA_BAYT - 5)) {
            if (ilk) return _bitir(Olay::CokUzun);
            // Past the first hello it may be cipher text, which may be longer.
            mesaj_ = Mesaj::Atla;
            std::vector<std::uint8_t>().swap(merhaba);
            return Olay::Diger;
        }
        // Each handshake record starts reading afresh unless a hello goes
        // on in it: a skipped message may have claimed any length.
        if (mesaj_ == Mesaj::Atla) mesaj_ = Mesaj::Basta;
        if (ilk && !ilk_baslik_var_) {
            ilk_baslik_ = baslik_;
            ilk_baslik_var_ = true;
        }
        return Olay::Yok;
    }
    // Application data or another kind of record.
    if (mesaj_ == Mesaj::Topla) {
        if (ilk) return _bitir(Olay::Kesik);
        // A server would break off a hello cut like this, so nothing of it
        // can reach one.
        std::vector<std::uint8_t>().swap(merhaba);
        beklenen = 0;
    } else if (ilk) {
        return _bitir(Olay::MerhabaDegil);
    }
    mesaj_ = Mesaj::Atla;
    return Olay::Diger;
}

IstemciAkisi::Olay IstemciAkisi::_govde(Baytlar veri) {
    if (kayit_basligi_[0] != KAYIT_EL_SIKISMA || mesaj_ == Mesaj::Atla) {
        kayit_kalan_ -= veri.size();
        tuketilen += veri.size();
        return Olay::Yok;
    }
    const bool ilk = merhaba_sayisi == 0;
    if (mesaj_ == Mesaj::Basta) {
        const std::array<std::uint8_t, 5> baslik = ilk ? ilk_baslik_ : kayit_basligi_;
        merhaba.assign(baslik.begin(), baslik.end());
        beklenen = 0;
        mesaj_ = Mesaj::Topla;
    }
    // The handshake type alone first (a stream that is no hello stops right
    // there), the rest of the handshake header (and, for a later hello, the
    // major version that tells plain text from cipher text), then as much
    // of the hello as its length leaves.
    const std::size_t hedef = beklenen > 0 ? beklenen : merhaba.size() < 6 ? 6 : BASLIKLAR + (ilk ? 0 : 1);
    const std::size_t n = std::min(veri.size(), hedef - merhaba.size());
    if (merhaba.size() + n > merhaba.capacity()) {
        // Grows by doubling, never past the hello itself.
        merhaba.reserve(std::min(std::max(merhaba.size() + n, 2 * merhaba.capacity()), std::max(hedef, BASLIKLAR)));
    }
    merhaba.insert(merhaba.end(), veri.begin(), veri.begin() + static_cast<std::ptrdiff_t>(n));
    kayit_kalan_ -= n;
    tuketilen += n;

    const auto baska_mesaj = [&] {
        mesaj_ = Mesaj::Atla;
        std::vector<std::uint8_t>().swap(merhaba);
        beklenen = 0;
        return Olay::Diger;
    };
    if (merhaba.size() > 5 && merhaba[5] != MESAJ_MERHABA) {
        return ilk ? _bitir(Olay::MerhabaDegil) : baska_mesaj();
    }
    if (beklenen == 0 && merhaba.size() >= BASLIKLAR) {
        const std::size_t uzunluk = static_cast<std::size_t>(merhaba[6]) << 16 | merhaba[7] << 8 | merhaba[8];
        if (uzunluk > static_cast<std::size_t>(MERHABA_MESAJI_EN_FAZLA_BAYT)) {
            return ilk ? _bitir(Olay::CokUzun) : baska_mesaj();
        }
        // A later hello must show its version, so it cannot be empty.
        if (!ilk && uzunluk < 2) return baska_mesaj();
        beklenen = BASLIKLAR + uzunluk;
    }
    if (!ilk && merhaba.size() > BASLIKLAR && merhaba[BASLIKLAR] != 3) return baska_mesaj();
    if (beklenen > 0 && merhaba.size() == beklenen) {
        ++merhaba_sayisi;
        mesaj_ = Mesaj::Basta;
        return Olay::Merhaba;
    }
    return Olay::Yok;
}

MerhabaToplama::Durum MerhabaToplama::ekle(Baytlar yeni) {
    if (durum != Durum::Eksik) return durum;
    switch (akis.ekle(yeni)) {
        case IstemciAkisi::Olay::Yok:
        case IstemciAkisi::Olay::Diger:  // only ever after a hello
            break;
        case IstemciAkisi::Olay::Merhaba:
            durum = Durum::Tamam;
            break;
        case IstemciAkisi::Olay::MerhabaDegil:
            durum = Durum::MerhabaDegil;
            break;
        case IstemciAkisi::Olay::Kesik:
            durum = Durum::Kesik;
            break;
        case IstemciAkisi::Olay::CokUzun:
            durum = Durum::CokUzun;
            break;
    }
    return durum;
}

std::optional<std::uint16_t> _dns_tipi(Baytlar veri) {
    std::size_t q = 12;
    while (q < veri.size() && veri[q] != 0) q += 1 + static_cast<std::size_t>(veri[q]);
    if (q + 3 > veri.size()) return std::nullopt;
    return oku16(veri, q + 1);
}

std::uint16_t saglama_toplami(Baytlar veri) { return katla(topla(veri)); }

bool saglama_toplamlarini_hesapla(std::span<std::uint8_t> paket) {
    const auto b = basligi_oku(paket);
    if (!b || (!b->tcp && !b->udp)) return false;
    if (b->surum == 4) {
        yaz16(paket, 10, 0);
        yaz16(paket, 10, saglama_toplami(Baytlar(paket.data(), b->ip_basligi_uzunlugu)));
    }
    const std::size_t bas = b->ip_basligi_uzunlugu;
    // UDP covers its own length only; IP padding after it stays outside.
    const std::size_t uzunluk = b->udp ? b->udp->uzunluk : b->ip_uzunlugu - bas;
    const std::size_t alan = bas + (b->tcp ? 16 : 6);
    yaz16(paket, alan, 0);
    std::uint16_t toplam = katla(topla(Baytlar(paket.data() + bas, uzunluk), sozde_baslik(*b, uzunluk)));
    // In UDP a stored zero means "no checksum"; a computed zero goes out as
    // all ones (the same value in one's-complement arithmetic).
    if (b->udp && toplam == 0) toplam = 0xFFFF;
    yaz16(paket, alan, toplam);
    return true;
}

std::optional<std::vector<std::uint8_t>> _rst_paketi(Baytlar paket) {
    const auto b = basligi_oku(paket);
    if (!b || !b->tcp) return std::nullopt;
    const TcpBasligi& t = *b->tcp;
    const std::size_t ip = b->ip_basligi_uzunlugu;
    const std::size_t yeni_uzunluk = ip + t.uzunluk;

    std::vector<std::uint8_t> rst(paket.begin(), paket.begin() + static_cast<std::ptrdiff_t>(yeni_uzunluk));
    const std::span<std::uint8_t> r(rst);

    const std::size_t adres = b->surum == 4 ? 4 : 16;
    const std::size_t kaynak = b->surum == 4 ? 12 : 8;
    std::copy_n(b->hedef_adresi.begin(), adres, r.begin() + static_cast<std::ptrdiff_t>(kaynak));
    std::copy_n(b->kaynak_adresi.begin(), adres, r.begin() + static_cast<std::ptrdiff_t>(kaynak + adres));
    if (b->surum == 4) {
        yaz16(r, 2, static_cast<std::uint16_t>(yeni_uzunluk));
    } else {
        yaz16(r, 4, static_cast<std::uint16_t>(yeni_uzunluk - IPV6_SABIT));
    }

    yaz16(r, ip, t.hedef_port);
    yaz16(r, ip + 2, t.kaynak_port);
    // The browser accepts the reset only with the sequence number it expects
    // from the server: its own acknowledgment number.
    yaz32(r, ip + 4, t.ack);
    yaz32(r, ip + 8, static_cast<std::uint32_t>(t.seq + b->yuk_uzunlugu));
    const auto bayraklar = static_cast<std::uint8_t>(((t.bayraklar & ~(TCP_PSH | TCP_SYN | TCP_FIN)) | TCP_RST | TCP_ACK) & 0xFF);
    r[ip + 13] = bayraklar;  // NS lives in byte 12 and stays as captured

    saglama_toplamlarini_hesapla(r);
    return rst;
}

void _bos_segment(Baytlar paket, const PaketBasligi& b, std::vector<std::uint8_t>& hedef) {
    hedef.assign(paket.begin(), paket.begin() + static_cast<std::ptrdiff_t>(b.yuk_ofseti));
    if (b.surum == 4) {
        yaz16(hedef, 2, static_cast<std::uint16_t>(b.yuk_ofseti));
    } else {
        yaz16(hedef, 4, static_cast<std::uint16_t>(b.yuk_ofseti - IPV6_SABIT));
    }
    const std::size_t tcp = b.ip_basligi_uzunlugu;
    yaz32(hedef, tcp + 4, b.tcp->seq + static_cast<std::uint32_t>(b.yuk_uzunlugu));
}

}  // namespace vesk::site_engelleyici
