// The built-in help: Markdown pages shipped beside the program, one folder
// per language ("<exe dir>/vesk/yardim/<code>/*.md", English when the
// language has no folder), shown as a list of page titles beside the
// rendered page. Nothing is fetched from the network.
//
// Page rules: a page is a file directly in the language folder whose name
// ends in ".md" in any case; pages are listed by file name, case ignored and
// compared by code point; the text is strict UTF-8 (a byte-order mark is
// kept), CR LF and CR read as LF; the title is the rest of the first line
// that begins with "# ", else the first line as it is.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QUrl>
#include <QVariant>

#include <optional>

class QListWidget;

namespace vesk::arayuz::yardim_penceresi {

// The topic words callers may name and the fragment looked for in the page
// file names (without ".md"); the same in every language folder. A word not
// in the table is looked for as it is.
struct KonuEslemesi {
    const char* konu;
    const char* parca;
};
inline constexpr KonuEslemesi KONU_ESLEME[] = {
    {"baslarken", "baslarken"},  // getting started
    {"engelleme", "engelleme"},  // blocking
    {"gizlilik", "gizlilik"},    // privacy
    {"sorun", "sorun"},          // troubleshooting
};

// The help folder: "<exe dir>/vesk/yardim" with links resolved, fixed at
// first use. Tests put another in its place; an empty text goes back.
const QString& YARDIM_KOK();
void _yardim_kokunu_ayarla(const QString& kok);

// The page view: a read-only browser that follows no link by itself and
// loads images only from files inside the help folder.
class YardimGorunumu : public QTextBrowser {
    Q_OBJECT
public:
    // klasor: the language folder that relative references start from.
    explicit YardimGorunumu(const QString& klasor, QWidget* ebeveyn = nullptr);
    QVariant loadResource(int tur, const QUrl& ad) override;

private:
    QString _klasor;
};

class YardimPenceresi : public QDialog {
    Q_OBJECT
public:
    // Reads every page of the interface language and shows the page of
    // konu (see KONU_ESLEME), else the first. A page that cannot be read or
    // is not UTF-8 is left out with a warning in the log.
    explicit YardimPenceresi(QWidget* ebeveyn = nullptr, const QString& konu = {});

    // --- Inner parts, open for tests --------------------------------------------

    // Row of the first page whose stem holds the topic's fragment (case
    // counts); 0 when none does.
    int _konu_satiri(const QString& konu) const;
    // Shows the page of a row from memory; a row out of range changes nothing.
    void _goster(int satir);
    // A clicked link: https and mailto go to the platform layer's opener, a
    // relative link to one of the listed pages selects that page, anything
    // else is ignored.
    void _baglanti(const QUrl& adres);

    QString _klasor;        // the language folder in use
    QStringList _dosyalar;  // page files, in page order (absolute paths)
    QListWidget* _liste = nullptr;
    YardimGorunumu* _icerik = nullptr;
    QStringList _metinler;  // page texts, same order
};

// --- Inner steps, open for tests ----------------------------------------------------

// A page's title by the rule above.
QString _baslik(const QString& md);
// Whether page file name a comes before b.
bool _once_mi(const QString& a, const QString& b);
// The page files of a folder in page order (absolute paths); none for a
// folder that does not exist.
QStringList _sayfa_dosyalari(const QString& klasor);
// A file name without its final ".md".
QString _govde(const QString& dosya_adi);
// A page's text, or nothing when the file cannot be read or is not UTF-8
// (neden then says why).
std::optional<QString> _sayfa_oku(const QString& yol, QString* neden = nullptr);

}  // namespace vesk::arayuz::yardim_penceresi
