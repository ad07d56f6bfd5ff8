/*
 * MesajKutusuSorucu answers Sorucu's questions with standard Qt dialogs, each run modally with
 * exec until the user answers. Every message box goes through _mesaj_kutusu, so its text is shown
 * as plain text.
 */
#include "vesk/arayuz/sorucu.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace vesk::arayuz {

std::unique_ptr<QMessageBox> _mesaj_kutusu(QWidget* ebeveyn, QMessageBox::Icon simge, const QString& baslik,
                                           const QString& metin, QMessageBox::StandardButtons dugmeler) {
    auto kutu = std::make_unique<QMessageBox>(simge, baslik, metin, dugmeler, ebeveyn);
    // Plain text keeps characters such as < in file names or error messages from being read as
    // markup.
    kutu->setTextFormat(Qt::PlainText);
    return kutu;
}

namespace {

QMessageBox::StandardButton kutu(QWidget* ebeveyn, QMessageBox::Icon simge, const QString& baslik,
                                 const QString& metin, QMessageBox::StandardButtons dugmeler) {
    // The box is owned by the unique_ptr and destroyed when this call returns; exec's int is the
    // pressed standard button.
    return static_cast<QMessageBox::StandardButton>(_mesaj_kutusu(ebeveyn, simge, baslik, metin, dugmeler)->exec());
}

}  // namespace

bool MesajKutusuSorucu::soru(QWidget* ebeveyn, const QString& baslik, const QString& metin) {
    // Only Yes counts as true; No or any other result gives false.
    return kutu(ebeveyn, QMessageBox::Question, baslik, metin, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void MesajKutusuSorucu::uyari(QWidget* ebeveyn, const QString& baslik, const QString& metin) {
    kutu(ebeveyn, QMessageBox::Warning, baslik, metin, QMessageBox::Ok);
}

void MesajKutusuSorucu::bilgi(QWidget* ebeveyn, const QString& baslik, const QString& metin) {
    kutu(ebeveyn, QMessageBox::Information, baslik, metin, QMessageBox::Ok);
}

std::optional<QString> MesajKutusuSorucu::metin_iste(QWidget* ebeveyn, const QString& baslik,
                                                     const QString& etiket, const QString& varsayilan) {
    bool tamam = false;
    QString metin = QInputDialog::getText(ebeveyn, baslik, etiket, QLineEdit::Normal, varsayilan, &tamam);
    // Cancel gives nullopt; an accepted empty text comes back as an empty string.
    if (!tamam) return std::nullopt;
    return metin;
}

QStringList MesajKutusuSorucu::dosya_sec(QWidget* ebeveyn, const QString& baslik, const QString& klasor,
                                         const QString& suzgec) {
    return QFileDialog::getOpenFileNames(ebeveyn, baslik, klasor, suzgec);
}

int MesajKutusuSorucu::calistir(QDialog& diyalog) { return diyalog.exec(); }

Sorucu& mesaj_kutusu_sorucu() {
    // One instance per process, made at the first call.
    static MesajKutusuSorucu sorucu;
    return sorucu;
}

}  // namespace vesk::arayuz
