// Folders that hold the operating system's own programs: helpers, daemons
// and services a person never starts and never thinks of as a program they
// run. The running-program picker leaves whatever runs from them out.
#pragma once

#include <QString>
#include <QStringList>

namespace vesk::platform {

// The system's folders, each ending in a separator, in the form in which the
// process list reports executable paths.
const QStringList& sistem_klasorleri();

// Whether yol (an executable's full path) lies inside one of klasorler. Whole
// folder names are compared: "/usr/libexec/" holds "/usr/libexec/gvfsd" but
// not "/usr/libexecutables/x"; a folder given without its final separator
// counts as given with it.
bool sistem_klasorunde_mi(const QString& yol, const QStringList& klasorler);

}  // namespace vesk::platform
