// A scripted asker: records every box and dialog, and answers each from a
// queue. An answer is a callable, so a test can act while the question is
// "open" (advance the clock, run ticks) before it answers, as a user would
// while a real box waits.
#pragma once

#include "vesk/arayuz/sorucu.h"

#include <QDialog>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace vesk::test {

class SahteSorucu final : public arayuz::Sorucu {
public:
    struct Cagri {
        std::string tur;  // "soru", "uyari", "bilgi", "metin", "dosya", "diyalog"
        QString baslik;
        QString metin;  // for "dosya": the name filter
        QWidget* ebeveyn = nullptr;
        QString varsayilan;  // for "metin": the text the input starts with
    };

    std::vector<Cagri> cagrilar;
    // Answers to questions, in order; with none left a question gets
    // varsayilan_cevap.
    std::deque<std::function<bool()>> cevaplar;
    bool varsayilan_cevap = false;
    // Called for each warning and information box while it is "open".
    std::function<void(const Cagri&)> kutu_acikken;
    std::deque<std::function<std::optional<QString>()>> metinler;
    std::deque<std::function<QStringList()>> dosyalar;
    // Runs a modal dialog; without one, dialogs are rejected.
    std::function<int(QDialog&)> diyalog;

    void evet() { cevaplar.push_back([] { return true; }); }
    void hayir() { cevaplar.push_back([] { return false; }); }

    // The calls of one kind, in order.
    std::vector<Cagri> turden(const std::string& tur) const {
        std::vector<Cagri> sonuc;
        for (const auto& c : cagrilar)
            if (c.tur == tur) sonuc.push_back(c);
        return sonuc;
    }

    bool soru(QWidget* ebeveyn, const QString& baslik, const QString& metin) override {
        cagrilar.push_back({"soru", baslik, metin, ebeveyn, {}});
        if (cevaplar.empty()) return varsayilan_cevap;
        auto cevap = std::move(cevaplar.front());
        cevaplar.pop_front();
        return cevap();
    }
    void uyari(QWidget* ebeveyn, const QString& baslik, const QString& metin) override {
        cagrilar.push_back({"uyari", baslik, metin, ebeveyn, {}});
        if (kutu_acikken) kutu_acikken(cagrilar.back());
    }
    void bilgi(QWidget* ebeveyn, const QString& baslik, const QString& metin) override {
        cagrilar.push_back({"bilgi", baslik, metin, ebeveyn, {}});
        if (kutu_acikken) kutu_acikken(cagrilar.back());
    }
    std::optional<QString> metin_iste(QWidget* ebeveyn, const QString& baslik, const QString& etiket,
                                      const QString& varsayilan) override {
        cagrilar.push_back({"metin", baslik, etiket, ebeveyn, varsayilan});
        if (metinler.empty()) return std::nullopt;
        auto cevap = std::move(metinler.front());
        metinler.pop_front();
        return cevap();
    }
    QStringList dosya_sec(QWidget* ebeveyn, const QString& baslik, const QString&, const QString& suzgec) override {
        cagrilar.push_back({"dosya", baslik, suzgec, ebeveyn, {}});
        if (dosyalar.empty()) return {};
        auto cevap = std::move(dosyalar.front());
        dosyalar.pop_front();
        return cevap();
    }
    int calistir(QDialog& d) override {
        cagrilar.push_back({"diyalog", d.windowTitle(), d.objectName(), d.parentWidget(), {}});
        if (diyalog) return diyalog(d);
        return QDialog::Rejected;
    }
};

}  // namespace vesk::test
