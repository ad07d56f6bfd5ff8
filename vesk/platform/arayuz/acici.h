// Handing an address to the program the desktop has registered for it: web
// and mail links to the browser or mail program, a local folder to the file
// manager. Everything the windows open goes through here, so the rule on what
// may be opened lives in one place and tests can watch what would be opened.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace vesk::platform {

// The desktop's opener: true when the desktop accepted the address.
using Acici = std::function<bool(const QUrl& adres)>;

// True for the links a window may open for the user: https and mailto, with
// something after the scheme. Anything else (http, file, javascript, custom
// schemes, relative addresses) is refused.
bool guvenli_baglanti_mi(const QUrl& adres);

// Opens an https or mailto link; refuses (false, nothing opened) any other.
bool baglanti_ac(const QUrl& adres);

// Opens a local folder in the file manager; false for an empty or relative
// path.
bool klasor_ac(const QString& yol);

// Puts an opener (a fake in tests) in place of the desktop's; an empty one
// goes back to the desktop's.
void acici_ayarla(Acici acici);

}  // namespace vesk::platform
