#!/usr/bin/env python3
"""Writes the seed corpus of the packet fuzz target into tohumlar/: a few
well-formed packets of the kinds the site blocker sees, plus a bare TLS
record and a bare DNS message. Run it again after changing it; the output
is committed."""

import os
import struct

KLASOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tohumlar")

V4_ISTEMCI = bytes([192, 0, 2, 10])
V4_SUNUCU = bytes([198, 51, 100, 20])
V6_ISTEMCI = bytes.fromhex("20010db800000000000000000000000a")
V6_SUNUCU = bytes.fromhex("20010db8000000000000000000000014")


def toplam(veri, on=0):
    if len(veri) % 2:
        veri += b"\0"
    s = on + sum(struct.unpack("!%dH" % (len(veri) // 2), veri))
    while s >> 16:
        s = (s & 0xFFFF) + (s >> 16)
    return s


def saglama(veri, on=0):
    return ~toplam(veri, on) & 0xFFFF


def tcp(seq, ack, bayrak, secenek=b"", yuk=b"", kaynak=51000, hedef=443):
    uzunluk = 20 + len(secenek)
    return struct.pack("!HHIIBBHHH", kaynak, hedef, seq, ack, (uzunluk // 4) << 4, bayrak, 0xFAF0, 0, 0) + secenek + yuk


def udp(yuk, kaynak=53000, hedef=53):
    return struct.pack("!HHHH", kaynak, hedef, 8 + len(yuk), 0) + yuk


def ust_toplam(ust, protokol, kaynak, hedef):
    alan = 16 if protokol == 6 else 6
    on = toplam(kaynak + hedef) + protokol + len(ust)
    deger = saglama(ust, on)
    if protokol == 17 and deger == 0:
        deger = 0xFFFF
    return ust[:alan] + struct.pack("!H", deger) + ust[alan + 2:]


def ipv4(ust, protokol, secenek=b"", parca=0x4000):
    ihl = 5 + len(secenek) // 4
    if protokol in (6, 17) and parca & 0x3FFF == 0:
        ust = ust_toplam(ust, protokol, V4_ISTEMCI, V4_SUNUCU)
    baslik = struct.pack("!BBHHHBBH", 0x40 | ihl, 0, 20 + len(secenek) + len(ust), 0x1234, parca, 64, protokol, 0)
    baslik += V4_ISTEMCI + V4_SUNUCU + secenek
    baslik = baslik[:10] + struct.pack("!H", saglama(baslik)) + baslik[12:]
    return baslik + ust


def ipv6(ust, ilk, uzantilar=b"", protokol=6, toplam_hesapla=True):
    if toplam_hesapla:
        ust = ust_toplam(ust, protokol, V6_ISTEMCI, V6_SUNUCU)
    return (struct.pack("!IHBB", 0x60000000, len(uzantilar) + len(ust), ilk, 64)
            + V6_ISTEMCI + V6_SUNUCU + uzantilar + ust)


def uzanti(sonraki, birim=0):
    return bytes([sonraki, birim]) + b"\x01\x00\x00\x00\x00\x00" + b"\0" * (8 * birim)


def istemci_merhaba(ad):
    ad = ad.encode()
    sni = struct.pack("!HBH", len(ad) + 3, 0, len(ad)) + ad
    uzantilar = (struct.pack("!HH", 10, 6) + b"\x00\x04\x00\x1d\x00\x17"
                 + struct.pack("!HH", 0, len(sni)) + sni)
    govde = (b"\x03\x03" + bytes(range(32)) + b"\x20" + b"\x11" * 32
             + struct.pack("!H", 32) + b"\x13\x01" * 16 + b"\x01\x00"
             + struct.pack("!H", len(uzantilar)) + uzantilar)
    el = b"\x01" + struct.pack("!I", len(govde))[1:] + govde
    return b"\x16\x03\x01" + struct.pack("!H", len(el)) + el


def dns_sorgusu(ad, tur):
    govde = b"".join(bytes([len(e)]) + e.encode() for e in ad.split(".")) + b"\0"
    return struct.pack("!HHHHHH", 0x1234, 0x0100, 1, 0, 0, 0) + govde + struct.pack("!HH", tur, 1)


ZAMAN_DAMGASI = b"\x01\x01\x08\x0a" + struct.pack("!II", 1, 2)

TOHUMLAR = {
    "ipv4_tcp_istemci_merhaba": ipv4(tcp(1000, 2000, 0x18, ZAMAN_DAMGASI, istemci_merhaba("www.example.com")), 6),
    "ipv4_secenekli_tcp_tek_bayt": ipv4(tcp(0xFFFFFFF0, 7, 0x18, b"", b"x"), 6, secenek=b"\x94\x04\x00\x00"),
    "ipv6_uzantili_tcp": ipv6(tcp(5, 6, 0x18, b"", istemci_merhaba("example.org")), 0, uzanti(60) + uzanti(6, 1)),
    "ipv4_udp_dns_https": ipv4(udp(dns_sorgusu("www.example.com", 65)), 17),
    "ipv6_udp_dns_a": ipv6(udp(dns_sorgusu("example.net", 1)), 17, protokol=17),
    "ipv4_ilk_parca": ipv4(tcp(1, 2, 0x18, b"", b"\x16" * 40), 6, parca=0x2000),
    "ipv6_parca": ipv6(struct.pack("!BBHI", 6, 0, 1448, 0xCAFEF00D) + b"\0" * 32, 44, toplam_hesapla=False),
    "tls_istemci_merhaba": istemci_merhaba("a.example"),
    "dns_sorgusu": dns_sorgusu("example.com", 28),
}


def main():
    os.makedirs(KLASOR, exist_ok=True)
    for ad, veri in TOHUMLAR.items():
        with open(os.path.join(KLASOR, ad), "wb") as f:
            f.write(veri)


if __name__ == "__main__":
    main()
