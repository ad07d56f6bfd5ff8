// The about window: the product's name and version, the maker's rights line,
// the support address, the maker's three web pages and a way to the folder
// that holds the log. It changes nothing; links and the folder go to the
// desktop's own programs through the platform layer, which opens only https
// and mailto links.
#pragma once

#include <QDialog>
#include <QString>

class QWidget;

namespace vesk::arayuz::hakkinda_penceresi {

class HakkindaPenceresi : public QDialog {
    Q_OBJECT
public:
    // Builds the whole window; the caller runs it modally (it always ends
    // rejected).
    explicit HakkindaPenceresi(QWidget* ebeveyn = nullptr);
};

// --- Inner steps, open for tests ----------------------------------------------------

// One anchor, '<a href="adres">metin</a>', with the address and the text
// HTML-escaped, so neither can add markup of its own.
QString _baglanti(const QString& adres, const QString& metin);

// Hands a clicked link to the platform layer's opener (https and mailto
// only; anything else is dropped).
void _baglantiyi_ac(const QString& adres);

}  // namespace vesk::arayuz::hakkinda_penceresi
