// Where the running executable is, for starting copies of it and for finding
// the data shipped beside it.
#pragma once

#include <QString>

namespace vesk::yol {

// Full path of the running executable (the target of /proc/self/exe), also
// after the file was replaced while the program runs.
QString yurutulebilir();

// The folder of the running executable; the program's data trees
// ("vesk/diller", "vesk/yardim", the theme's icons) lie beneath it.
QString program_klasoru();

// A data tree beside the executable ("vesk/yardim", ...): its absolute path
// with links resolved, or the plain absolute path while it does not exist.
QString veri_agaci(const QString& goreli);

}  // namespace vesk::yol
