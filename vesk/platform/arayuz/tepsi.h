// The program's icon in the desktop's notification area (the tray): icon,
// tooltip, context menu, balloon messages, and the signals of a click on the
// icon or on a balloon. The main window talks to this interface only, so
// tests put a fake in its place and drive the window offscreen.
#pragma once

#include <QObject>
#include <QString>

class QIcon;
class QMenu;

namespace vesk::platform {

class Tepsi : public QObject {
    Q_OBJECT
public:
    // How the icon was activated.
    enum class Neden {
        Tiklama,      // a single click
        CiftTiklama,  // a double click
        OrtaTiklama,  // a middle click
        Menu,         // the context menu was asked for
        Bilinmiyor,
    };

    explicit Tepsi(QObject* ebeveyn = nullptr) : QObject(ebeveyn) {}

    virtual void simge_ayarla(const QIcon& simge) = 0;
    virtual void ipucu_ayarla(const QString& metin) = 0;
    // The menu stays owned by the caller.
    virtual void menu_ayarla(QMenu* menu) = 0;
    virtual void goster() = 0;
    virtual void gizle() = 0;
    virtual bool gorunur_mu() const = 0;
    // A balloon with the information icon and the desktop's default display
    // time. Every balloon goes through here, and balon_gosterildi follows it:
    // the desktop reports a click without saying on which balloon, so the
    // one shown last is the only one a click can be taken for.
    void balon_goster(const QString& baslik, const QString& metin) {
        _balonu_goster(baslik, metin);
        emit balon_gosterildi();
    }
    // Whether the desktop offers a notification area at all. Without one
    // the icon, its menu and its balloons are never seen.
    virtual bool kullanilabilir_mi() const = 0;

signals:
    void etkinlestirildi(vesk::platform::Tepsi::Neden neden);
    void balon_tiklandi();
    void balon_gosterildi();

protected:
    virtual void _balonu_goster(const QString& baslik, const QString& metin) = 0;
};

// The desktop's tray through the toolkit's tray icon (on Linux the
// StatusNotifierItem protocol over D-Bus where the desktop offers it, else
// the X11 tray), a child of ebeveyn.
Tepsi* sistem_tepsisi(QObject* ebeveyn);

}  // namespace vesk::platform
