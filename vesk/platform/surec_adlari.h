// The programs the product's constants name, as the operating system calls
// them: processes that are never ended, web browsers, and the programs of
// the ready-made lists. Every name is a program key (the executable's file
// name, lower-cased; on Windows with its ".exe").
//
// Each system has its own set in one place: the Windows names here, the
// Linux ones in platform/linux. sistem_adlari picks the set of the system
// the program was built for.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vesk::platform {

struct SurecAdlari {
    // Never ended, never put on a list: what the desktop and the system
    // need, and this program itself.
    QSet<QString> korunan;
    // A process whose key begins with one of these is protected as well
    // (whole families of system services share a prefix on Linux).
    QStringList korunan_onekler;
    // The programs whose connections allow-list mode judges.
    QSet<QString> tarayicilar;
    // Program keys of the ready-made categories that name programs
    // ("oyun", "sohbet"); a category without programs is absent.
    QHash<QString, QStringList> hazir_programlar;
};

const SurecAdlari& windows_adlari();
const SurecAdlari& linux_adlari();
// The set of the system this build runs on.
const SurecAdlari& sistem_adlari();

}  // namespace vesk::platform
