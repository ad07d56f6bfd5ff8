#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets, one folder per target under
tohumlar/: for the packet readers a few well-formed packets of the kinds the
site blocker sees plus a bare TLS record and a bare DNS message; for the
other readers a few texts and answers as this machine's kernel writes them,
and files as the program writes them. Run it again after changing it; the
output is committed."""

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

def kayitlara_bol(kayit, boylar):
    """The handshake message of a one-record hello in records of these
    lengths (0: an empty record), the rest in one more."""
    mesaj = kayit[5:]
    sonuc = b""
    for n in boylar + [len(mesaj)]:
        parca, mesaj = mesaj[:n], mesaj[n:]
        sonuc += b"\x16\x03\x01" + struct.pack("!H", len(parca)) + parca
    return sonuc


PAKET = {
    "ipv4_tcp_istemci_merhaba": ipv4(tcp(1000, 2000, 0x18, ZAMAN_DAMGASI, istemci_merhaba("www.example.com")), 6),
    "ipv4_secenekli_tcp_tek_bayt": ipv4(tcp(0xFFFFFFF0, 7, 0x18, b"", b"x"), 6, secenek=b"\x94\x04\x00\x00"),
    "ipv6_uzantili_tcp": ipv6(tcp(5, 6, 0x18, b"", istemci_merhaba("example.org")), 0, uzanti(60) + uzanti(6, 1)),
    "ipv4_udp_dns_https": ipv4(udp(dns_sorgusu("www.example.com", 65)), 17),
    "ipv6_udp_dns_a": ipv6(udp(dns_sorgusu("example.net", 1)), 17, protokol=17),
    "ipv4_ilk_parca": ipv4(tcp(1, 2, 0x18, b"", b"\x16" * 40), 6, parca=0x2000),
    "ipv6_parca": ipv6(struct.pack("!BBHI", 6, 0, 1448, 0xCAFEF00D) + b"\0" * 32, 44, toplam_hesapla=False),
    "tls_istemci_merhaba": istemci_merhaba("a.example"),
    "tls_kayitlara_bolunmus_merhaba": kayitlara_bol(istemci_merhaba("b.example"), [0, 1, 7, 40]),
    "dns_sorgusu": dns_sorgusu("example.com", 28),
}


# --- /proc/<pid>/stat ---------------------------------------------------------

def stat_satiri(pid, ad, durum=b"S", ebeveyn=1, bayrak=4194560, baslangic=123456, kod=(94217288437760, 94217288479761)):
    alanlar = [durum, b"%d" % ebeveyn, b"%d" % pid, b"%d" % pid, b"0", b"-1", b"%d" % bayrak,
               b"301", b"0", b"0", b"0", b"2", b"1", b"0", b"0", b"20", b"0", b"1", b"0", b"%d" % baslangic,
               b"1093632", b"182", b"18446744073709551615", b"%d" % kod[0], b"%d" % kod[1],
               b"140726793717632", b"0", b"0", b"0", b"0", b"0", b"0", b"0", b"0", b"0", b"17", b"3"]
    return b"%d (" % pid + ad + b") " + b" ".join(alanlar) + b"\n"


SUREC_STAT = {
    "surec": stat_satiri(4242, b"firefox-esr"),
    "cekirdek_ipligi": stat_satiri(57, b"kworker/3:1-events", durum=b"I", ebeveyn=2, bayrak=69238880, kod=(0, 0)),
    "ad_parantezli": stat_satiri(777, b"a) R 1 (b"),
    "ad_bosluklu_satirli": stat_satiri(778, b"x y\n) Z 0"),
    "eski_cekirdek": stat_satiri(9, b"init").split(b" 1093632 ")[0] + b"\n",
}


# --- /proc/net/{tcp,tcp6,udp,udp6} and descriptor links -----------------------

def kelimeler(bayt):
    # Each 32-bit word as this (little-endian) machine holds it.
    return "".join("%08X" % struct.unpack("<I", bayt[i:i + 4])[0] for i in range(0, len(bayt), 4))


def tablo_satiri(sira, yerel, yerel_port, uzak, uzak_port, durum, inode):
    return ("%4d: %s:%04X %s:%04X %02X 00000000:00000000 00:00000000 00000000  1000        0 %d 1 "
            "0000000000000000 20 4 30 10 -1\n" % (sira, kelimeler(yerel), yerel_port, kelimeler(uzak), uzak_port,
                                                 durum, inode))


TABLO_BASLIGI = ("  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
                 "inode\n")

BAGLANTI_TABLOSU = {
    "tcp": (TABLO_BASLIGI + tablo_satiri(0, bytes([127, 0, 0, 1]), 631, bytes(4), 0, 0x0A, 23456)
            + tablo_satiri(1, V4_ISTEMCI, 51000, V4_SUNUCU, 443, 0x01, 98765)
            + tablo_satiri(2, V4_ISTEMCI, 51002, V4_SUNUCU, 80, 0x06, 0)).encode(),
    "tcp6": (TABLO_BASLIGI + tablo_satiri(0, bytes(16), 22, bytes(16), 0, 0x0A, 1111)
             + tablo_satiri(1, V6_ISTEMCI, 40000, V6_SUNUCU, 443, 0x01, 2222)).encode(),
    "udp": (TABLO_BASLIGI + tablo_satiri(0, bytes(4), 5353, bytes(4), 0, 0x07, 3333)).encode(),
    "udp6": (TABLO_BASLIGI + tablo_satiri(0, V6_ISTEMCI, 546, V6_SUNUCU, 547, 0x01, 4444)).encode(),
    "soket_bagi": b"socket:[98765]",
    "silinmis_yol": b"/usr/lib/firefox-esr/firefox-esr (deleted)",
}


# --- netlink answers ------------------------------------------------------------

SIRA = 7


def nl_ileti(tur, govde, bayrak=2, sira=SIRA):
    boy = 16 + len(govde)
    return struct.pack("<IHHII", boy, tur, bayrak, sira, 4321) + govde + b"\0" * (-boy % 4)


def tani_iletisi(aile, durum, kaynak, kaynak_port, hedef, hedef_port, inode):
    adres = lambda a: a + b"\0" * (16 - len(a))
    kimlik = struct.pack("!HH", kaynak_port, hedef_port) + adres(kaynak) + adres(hedef) + struct.pack("<III", 0, 1, 2)
    return struct.pack("<BBBB", aile, durum, 0, 0) + kimlik + struct.pack("<IIIII", 0, 0, 0, 1000, inode)


def oznitelik(tur, veri, ic_ice=False):
    boy = 4 + len(veri)
    return struct.pack("<HH", boy, tur | (0x8000 if ic_ice else 0)) + veri + b"\0" * (-boy % 4)


def izleme_girdisi(kaynak, hedef, isaret):
    demet = oznitelik(1, oznitelik(1, oznitelik(1, kaynak) + oznitelik(2, hedef), True)
                      + oznitelik(2, oznitelik(1, b"\x06") + oznitelik(2, struct.pack("!H", 51000))
                                  + oznitelik(3, struct.pack("!H", 443)), True), True)
    govde = struct.pack("!BBH", 2, 0, 0) + demet + oznitelik(8, struct.pack("!I", isaret)) + oznitelik(18, b"\0\0")
    return nl_ileti(0x100, govde)


def datagram(*iletiler):
    return struct.pack("<I", SIRA) + b"".join(iletiler)


BITTI = nl_ileti(3, struct.pack("<i", 0))

NETLINK = {
    "soket_tanilama_dokumu": datagram(
        nl_ileti(20, tani_iletisi(2, 1, V4_ISTEMCI, 51000, V4_SUNUCU, 443, 98765)),
        nl_ileti(20, tani_iletisi(10, 10, bytes(16), 22, bytes(16), 0, 1111)),
        nl_ileti(18, tani_iletisi(2, 8, V4_ISTEMCI, 51002, V4_SUNUCU, 80, 5555)),
        BITTI),
    "eski_istekten_artan": datagram(nl_ileti(20, tani_iletisi(2, 1, V4_ISTEMCI, 1, V4_SUNUCU, 2, 3), sira=6),
                                    nl_ileti(2, struct.pack("<i", -22) + b"\0" * 16)),
    "izleme_dokumu": datagram(izleme_girdisi(V4_ISTEMCI, V4_SUNUCU, 0x100),
                              izleme_girdisi(V4_SUNUCU, V4_ISTEMCI, 0), BITTI),
}


# --- JSON files (as the program writes them) --------------------------------------

def dosya(metin):
    return metin.strip("\n").replace("\n", "\r\n").encode()


JSON = {
    "ayarlar": dosya("""
{
  "dil": "tr",
  "tema": "koyu",
  "bildirimler": true,
  "profiller": {
    "Çalışma": {
      "programlar": [
        "discord"
      ],
      "siteler": [
        "youtube.com"
      ]
    }
  },
  "oran": 0.0
}
"""),
    "oturum": dosya("""
{
  "bitis": 1767225600.5,
  "programlar": [
    "steam",
    "telegram-desktop"
  ],
  "siteler": [
    "reddit.com"
  ],
  "zorlu": true,
  "kaynak": "elle",
  "mola_bitis": 0.0,
  "kullanilan_mola": 0,
  "pomodoro": false,
  "adlar": {
    "steam": 2
  },
  "izin_modu": false,
  "baslangic": 1767222000.25,
  "engellenen": 3
}
"""),
    "gecmis": dosya("""
{
  "oturumlar": [
    {
      "baslangic": 1767222000,
      "sure_sn": 3600,
      "tamamlandi": true,
      "engellenen": 3,
      "adlar": {
        "steam": 2,
        "游戏": 1
      }
    }
  ]
}
"""),
    "kacisli": b'{"a\\u0000b": "\\ud83d\\ude00", "n": [-1e308, 18446744073709551615, -9223372036854775808, 1E-320]}',
}

TOHUMLAR = {
    "paket": PAKET,
    "surec_stat": SUREC_STAT,
    "baglanti_tablosu": BAGLANTI_TABLOSU,
    "netlink": NETLINK,
    "json": JSON,
}


def main():
    for hedef, tohumlar in TOHUMLAR.items():
        klasor = os.path.join(KLASOR, hedef)
        os.makedirs(klasor, exist_ok=True)
        for ad, veri in tohumlar.items():
            with open(os.path.join(klasor, ad), "wb") as f:
                f.write(veri)


if __name__ == "__main__":
    main()
