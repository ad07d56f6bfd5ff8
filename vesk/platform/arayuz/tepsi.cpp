/*
 * Puts the toolkit's tray icon behind the Tepsi interface. Each setter passes straight through to
 * the icon. The icon's activation reason is translated into Tepsi::Neden, and a click on a balloon
 * is forwarded as balon_tiklandi. sistem_tepsisi is the only way to create it.
 */
#include "vesk/platform/arayuz/tepsi.h"

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace vesk::platform {

namespace {

// Translates the toolkit's reason into Neden. Unknown, and any value not listed, falls through to
// Bilinmiyor.
Tepsi::Neden neden(QSystemTrayIcon::ActivationReason qt) {
    switch (qt) {
        case QSystemTrayIcon::Trigger:
            return Tepsi::Neden::Tiklama;
        case QSystemTrayIcon::DoubleClick:
            return Tepsi::Neden::CiftTiklama;
        case QSystemTrayIcon::MiddleClick:
            return Tepsi::Neden::OrtaTiklama;
        case QSystemTrayIcon::Context:
            return Tepsi::Neden::Menu;
        case QSystemTrayIcon::Unknown:
            break;
    }
    return Tepsi::Neden::Bilinmiyor;
}

class SistemTepsisi final : public Tepsi {
public:
    // simge_ is a member whose parent is this. Its destructor runs first and takes it out of the
    // children list, so the QObject base never deletes it a second time.
    explicit SistemTepsisi(QObject* ebeveyn) : Tepsi(ebeveyn), simge_(this) {
        connect(&simge_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason r) { emit etkinlestirildi(neden(r)); });
        connect(&simge_, &QSystemTrayIcon::messageClicked, this, &Tepsi::balon_tiklandi);
    }

    void simge_ayarla(const QIcon& simge) override { simge_.setIcon(simge); }
    void ipucu_ayarla(const QString& metin) override { simge_.setToolTip(metin); }
    void menu_ayarla(QMenu* menu) override { simge_.setContextMenu(menu); }
    void goster() override { simge_.show(); }
    void gizle() override { simge_.hide(); }
    bool gorunur_mu() const override { return simge_.isVisible(); }
    bool kullanilabilir_mi() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

protected:
    // Every balloon uses the information icon and the desktop's default display time.
    void _balonu_goster(const QString& baslik, const QString& metin) override {
        simge_.showMessage(baslik, metin, QSystemTrayIcon::Information);
    }

private:
    QSystemTrayIcon simge_;
};

}  // namespace

// The new tray belongs to ebeveyn through Qt parenting. If ebeveyn is nullptr, the caller must
// delete it.
Tepsi* sistem_tepsisi(QObject* ebeveyn) { return new SistemTepsisi(ebeveyn); }

}  // namespace vesk::platform
