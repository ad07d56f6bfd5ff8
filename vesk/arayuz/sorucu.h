// The one door through which windows ask the user something and wait for the
// answer: question, warning and information boxes, a line of text, files to
// open, and any modal dialog. Each of these runs a nested event loop, during
// which timers keep firing and the state the caller asked about may change;
// routing them through one injected object lets a test answer them, and act
// while a question is "open" (advance the clock, run ticks) before it does.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QDialog;
class QWidget;

namespace vesk::arayuz {

class Sorucu {
public:
    virtual ~Sorucu() = default;

    // A question with the toolkit's standard Yes and No buttons, no default
    // button named. True only for Yes; closing the box counts as No.
    virtual bool soru(QWidget* ebeveyn, const QString& baslik, const QString& metin) = 0;
    // A warning box with an OK button.
    virtual void uyari(QWidget* ebeveyn, const QString& baslik, const QString& metin) = 0;
    // An information box with an OK button.
    virtual void bilgi(QWidget* ebeveyn, const QString& baslik, const QString& metin) = 0;
    // The toolkit's text input dialog (OK and Cancel); nullopt on Cancel.
    virtual std::optional<QString> metin_iste(QWidget* ebeveyn, const QString& baslik, const QString& etiket,
                                              const QString& varsayilan = {}) = 0;
    // The toolkit's dialog for choosing existing files to open; empty when
    // cancelled. suzgec is a name filter such as "Programs (*.exe)".
    virtual QStringList dosya_sec(QWidget* ebeveyn, const QString& baslik, const QString& klasor,
                                  const QString& suzgec) = 0;
    // Runs a dialog modally and returns its result code (QDialog::Accepted or
    // Rejected).
    virtual int calistir(QDialog& diyalog) = 0;
};

// The real door: the toolkit's message boxes and dialogs. Message texts are
// always shown as plain text, since they may carry names the user typed or
// that came from files.
class MesajKutusuSorucu final : public Sorucu {
public:
    bool soru(QWidget* ebeveyn, const QString& baslik, const QString& metin) override;
    void uyari(QWidget* ebeveyn, const QString& baslik, const QString& metin) override;
    void bilgi(QWidget* ebeveyn, const QString& baslik, const QString& metin) override;
    std::optional<QString> metin_iste(QWidget* ebeveyn, const QString& baslik, const QString& etiket,
                                      const QString& varsayilan = {}) override;
    QStringList dosya_sec(QWidget* ebeveyn, const QString& baslik, const QString& klasor,
                          const QString& suzgec) override;
    int calistir(QDialog& diyalog) override;
};

// The process's real door, for callers that were given none.
Sorucu& mesaj_kutusu_sorucu();

// --- Inner steps, open for tests ---------------------------------------------

// The message box the real door runs, built but not shown: icon, title,
// plain text and the standard buttons.
std::unique_ptr<QMessageBox> _mesaj_kutusu(QWidget* ebeveyn, QMessageBox::Icon simge, const QString& baslik,
                                           const QString& metin, QMessageBox::StandardButtons dugmeler);

}  // namespace vesk::arayuz
