// Entries of the block lists: how a program or a site that reaches a list is
// put into its stored form, and which ones are refused. One rule for every
// source: what the user types or chooses, the ready-made lists, and lists
// read back from the settings file, a profile or a schedule, so a blocker
// never receives an entry that the set-up screen would have refused.
#pragma once

#include <QString>
#include <QStringList>

namespace vesk::girdiler {

// Why an entry is not taken.
enum class Red {
    Yok,       // taken
    Bos,       // nothing left of it (a blank text, a path that ends in a separator)
    Korunan,   // a program that is never blocked
    Gecersiz,  // not a site name, or one with no ASCII form, so no server name can match it
    IpAdresi,  // a dotted address: server names never carry one, so it can never match
};

struct Girdi {
    QString ad;  // the stored form: a program key or a site name
    Red red = Red::Yok;

    bool alindi_mi() const { return red == Red::Yok; }
};

// A path or a program name as a program key (its lower-case file name),
// refused when blank or protected.
Girdi program_girdisi(const QString& yol_ya_da_ad);

// What the user typed (a domain, a web address, with a port or a path) as a
// site name, refused when blank, not a valid name, or a dotted address. An
// international name is taken in its Unicode form; the site blocker compares
// it in its ASCII form.
Girdi site_girdisi(const QString& metin);

struct Listeler {
    QStringList programlar;
    QStringList siteler;
};

// Lists that come from a file: every entry in its stored form, refused ones
// dropped silently, each kept once at its first place, the order otherwise
// unchanged.
Listeler listeleri_ayikla(const QStringList& programlar, const QStringList& siteler);

}  // namespace vesk::girdiler
