// The site blocker: cuts the machine's connections to listed web sites during
// a focus session. This header holds the site-name helpers the rest of the
// program uses around it; the packet formats live in vesk/paket.h.
#pragma once

#include <QString>

namespace vesk::site_engelleyici {

// --- Site names -------------------------------------------------------------
//
// A site name is a bare domain as the user typed it, lower-cased: no scheme,
// path, port, surrounding dots or leading "www.". An entry covers itself and
// every sub-domain. Names with non-ASCII letters are stored in that Unicode
// form (see ascii_bicimi for how they are compared).

// The site name in what the user typed (a domain, a web address, a domain
// with a port or path); empty for empty or blank input.
QString site_adi(const QString& metin);

// Whether ad may go on a list: at least one ".", and every dot-separated label
// non-empty and made only of Unicode letters, numbers and "-". Callers pass
// site_adi results; the test itself does not lower-case.
//
// A dotted IPv4 address passes, although no TLS server name can ever carry
// one, so such an entry never blocks anything; the set-up screen warns about
// it rather than refusing it here.
bool gecerli_site_mi(const QString& ad);

// The form in which an entry is compared with server names read from the
// wire, which are ASCII: an entry holding non-ASCII letters becomes its
// punycode (IDNA) form, "örnek.example" -> "xn--rnek-4qa.example". An ASCII
// entry comes back unchanged, and so does one that has no valid ASCII form
// (it then matches nothing, as server names never hold such letters).
//
// The matcher converts each entry once when a run starts and reports the entry
// as stored, never the converted form, so counters and messages show what the
// user typed.
QString ascii_bicimi(const QString& ad);

// --- Administrator check ------------------------------------------------------

// Whether the process holds the rights packet interception needs; asks the
// system anew on every call.
bool yonetici_mi();

}  // namespace vesk::site_engelleyici
