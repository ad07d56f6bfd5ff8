// A tray that only records: icon changes, tooltip, menu, visibility and
// every balloon. The test says whether the desktop has a tray, and fires a
// click on the icon or on a balloon as the desktop would.
#pragma once

#include "vesk/platform/arayuz/tepsi.h"

#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QString>

#include <vector>

namespace vesk::test {

class SahteTepsi final : public platform::Tepsi {
public:
    struct Balon {
        QString baslik;
        QString metin;
    };

    explicit SahteTepsi(QObject* ebeveyn = nullptr) : Tepsi(ebeveyn) {}

    void simge_ayarla(const QIcon& s) override {
        simge = s;
        ++simge_degisimi;
    }
    void ipucu_ayarla(const QString& metin) override { ipucu = metin; }
    void menu_ayarla(QMenu* m) override { menu = m; }
    void goster() override { gorunur = true; }
    void gizle() override { gorunur = false; }
    bool gorunur_mu() const override { return gorunur; }
    bool kullanilabilir_mi() const override { return var; }

    // As the desktop would.
    void tikla(Neden neden = Neden::Tiklama) { emit etkinlestirildi(neden); }
    void balona_tikla() { emit balon_tiklandi(); }

    bool var = true;
    bool gorunur = false;
    QIcon simge;
    int simge_degisimi = 0;
    QString ipucu;
    QPointer<QMenu> menu;
    std::vector<Balon> balonlar;

protected:
    void _balonu_goster(const QString& baslik, const QString& metin) override { balonlar.push_back({baslik, metin}); }
};

}  // namespace vesk::test
