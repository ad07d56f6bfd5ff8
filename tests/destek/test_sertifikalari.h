// A certificate authority made for the tests alone, and a server
// certificate it signed for 127.0.0.1 and localhost, with the server's key.
// Valid from 2000 to 2100, so neither a slow clock nor a fast one trips them.
// Nothing outside the tests trusts this authority.
//
// Made with OpenSSL 3 (EC P-256), an "openssl ca" database and this config
// (each "openssl ca" command below is one line):
//
//     [ca]
//     default_ca = test_ca
//     [test_ca]
//     database = db/index.txt
//     serial = db/serial
//     new_certs_dir = db
//     default_md = sha256
//     policy = herhangi
//     unique_subject = no
//     copy_extensions = none
//     [herhangi]
//     commonName = supplied
//     [ca_ek]
//     basicConstraints = critical,CA:TRUE
//     keyUsage = critical,keyCertSign,cRLSign
//     subjectKeyIdentifier = hash
//     [sunucu_ek]
//     basicConstraints = critical,CA:FALSE
//     keyUsage = critical,digitalSignature
//     extendedKeyUsage = serverAuth
//     subjectAltName = IP:127.0.0.1,DNS:localhost
//     authorityKeyIdentifier = keyid
//
//     openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:prime256v1 -out ca.key
//     openssl req -new -key ca.key -subj "/CN=Varnoquill Test CA" -out ca.csr
//     openssl ca -batch -config ca.cnf -selfsign -keyfile ca.key -in ca.csr -out ca.pem
//         -startdate 20000101000000Z -enddate 21000101000000Z -extensions ca_ek -notext
//     openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:prime256v1 -out sunucu.key
//     openssl req -new -key sunucu.key -subj "/CN=localhost" -out sunucu.csr
//     openssl ca -batch -config ca.cnf -cert ca.pem -keyfile ca.key -in sunucu.csr -out sunucu.pem
//         -startdate 20000101000000Z -enddate 21000101000000Z -extensions sunucu_ek -notext
#pragma once

namespace vesk::test {

inline constexpr char TEST_KOK_SERTIFIKASI[] = R"(-----BEGIN CERTIFICATE-----
MIIBbDCCAROgAwIBAgIBATAKBggqhkjOPQQDAjAdMRswGQYDVQQDDBJWYXJub3F1
aWxsIFRlc3QgQ0EwIBcNMDAwMTAxMDAwMDAwWhgPMjEwMDAxMDEwMDAwMDBaMB0x
GzAZBgNVBAMMElZhcm5vcXVpbGwgVGVzdCBDQTBZMBMGByqGSM49AgEGCCqGSM49
AwEHA0IABFyOUXHsPIM05Wlxt6uZtaYlXQ7OhjP4L98cAlz9vQfO5hCfwQ92qEEL
i6F3cU7fg+Fs+XmVAvHC48jEDUMBP3OjQjBAMA8GA1UdEwEB/wQFMAMBAf8wDgYD
VR0PAQH/BAQDAgEGMB0GA1UdDgQWBBQGEE1X2iAlxXC3nF+oL6+wJivY2TAKBggq
hkjOPQQDAgNHADBEAiBpICy5DBCN1VE48m9AapFar+EDCxGtvta25TXh8jusnwIg
GeaKqjTSwUEGwTO93E+ZgILxYyEqnZp3b2P+e+q6nL8=
-----END CERTIFICATE-----
)";

inline constexpr char TEST_SUNUCU_SERTIFIKASI[] = R"(-----BEGIN CERTIFICATE-----
MIIBtDCCAVugAwIBAgIBAjAKBggqhkjOPQQDAjAdMRswGQYDVQQDDBJWYXJub3F1
aWxsIFRlc3QgQ0EwIBcNMDAwMTAxMDAwMDAwWhgPMjEwMDAxMDEwMDAwMDBaMBQx
EjAQBgNVBAMMCWxvY2FsaG9zdDBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABMiP
X4tNYVxEkYuU9CnlS+940AEPBuAys0CNBtMw9xfrVRoDHFstUqILQOZOJ2H6SedT
euBxAOkJ4K/i/KdzbmKjgZIwgY8wDAYDVR0TAQH/BAIwADAOBgNVHQ8BAf8EBAMC
B4AwEwYDVR0lBAwwCgYIKwYBBQUHAwEwGgYDVR0RBBMwEYcEfwAAAYIJbG9jYWxo
b3N0MB8GA1UdIwQYMBaAFAYQTVfaICXFcLecX6gvr7AmK9jZMB0GA1UdDgQWBBT0
DQfGpXpSV6rSf4MozoG+HWBRVTAKBggqhkjOPQQDAgNHADBEAiATUQODmPEtIkug
HD98SBoODLQfQI5n8R/Bf9y6J+zy4QIgQhts/lzs56mvb3x3ed6Uchs8Z25m6H4v
EUFkcwDMJkc=
-----END CERTIFICATE-----
)";

inline constexpr char TEST_SUNUCU_ANAHTARI[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgJrLe5W5dodnU2eKj
aI0EZXENYMstV9zPwoyY8Kn0LH6hRANCAATIj1+LTWFcRJGLlPQp5UvveNABDwbg
MrNAjQbTMPcX61UaAxxbLVKiC0DmTidh+knnU3rgcQDpCeCv4vync25i
-----END PRIVATE KEY-----
)";

}  // namespace vesk::test
