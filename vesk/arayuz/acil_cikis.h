// The only way to end a hard-mode session early: a dialog that shows a random
// text the user must type by hand. The text cannot be selected or copied, and
// the entry refuses pasting and dropping, so ending takes a deliberate minute
// rather than a passing impulse. The dialog hands back nothing but its result:
// Accepted means "end the session".
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;

namespace vesk::arayuz::acil_cikis {

// Characters in the text, and characters per displayed group.
inline constexpr int UZUNLUK = 50;
inline constexpr int GRUP = 5;

class AcilCikis : public QDialog {
    Q_OBJECT
public:
    explicit AcilCikis(QWidget* ebeveyn = nullptr);

private:
    // Re-reads the entry: the progress line and whether ending is allowed.
    void _kontrol();

    QString _hedef;
    QLineEdit* _girdi = nullptr;
    QObject* _engel = nullptr;
    QLabel* _durum = nullptr;
    QPushButton* _bitir = nullptr;
};

// --- Inner steps, open for tests ----------------------------------------------------

// UZUNLUK characters of the alphabet (lower-case letters without i, l and o,
// digits 2 to 9), each drawn uniformly from kaynak's 32-bit draws.
QString _hedef_ciz(const std::function<quint32()>& kaynak);

// The text in groups of GRUP characters with one space between groups.
QString _gosterim(const QString& hedef);

// Typed text as it is compared: every white-space character removed, the
// rest lower-cased (full Unicode case mapping).
QString _sade(const QString& metin);

// Length of the common beginning of the cleaned entry and the target.
int _dogru(const QString& yazilan, const QString& hedef);

// Whether a key press pastes: the platform's paste shortcut, or Shift+Insert
// with any other modifiers held.
bool _yapistirma_mi(const QKeyEvent& olay);

// Whether the entry's filter swallows an event: a paste key press (above)
// and, since X11 desktops paste the selection with the middle button, every
// middle-button press, release and double click. Everything else passes on.
bool _engellenir_mi(const QEvent& olay);

}  // namespace vesk::arayuz::acil_cikis
