/*
 * Tests stil, which builds the application style sheet from a palette. The sheet's arrow and tick
 * images are PNGs drawn by _ok_resmi and _tik_resmi into a folder set by ok_klasorunu_ayarla, or
 * VERI_DIZINI()/oklar when the override is empty. Each image is named by kind and by the colour's
 * lower-case hex. StilTesti gives every test its own folder. The tests compare whole sheets after
 * collapsing whitespace, check that the sheet parses and its images show, and check that the sheet
 * follows scheme changes. They also check that usable images are reused and others replaced, and
 * that folder modes are set. Unwritable folders and linked folders are covered too.
 */
#include "vesk/arayuz/stil.h"

#include "destek/arayuz_destek.h"

#include "vesk/arayuz/sarvimonte_tema/tema.h"
#include "vesk/ayarlar.h"

#include "destek/test_destek.h"
#include "sahte/sahte_renk_semasi.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

#include <sys/stat.h>

namespace stil = vesk::arayuz::stil;
namespace tema = vesk::arayuz::sarvimonte_tema;
using vesk::platform::RenkSemasi;
using vesk::test::SahteRenkSemasi;
using vesk::test::SahteRenkSemasiYerinde;

using vesk::test::uygulama;
using vesk::test::semaya_gec;

namespace {

// Whitespace between rules and declarations carries no meaning.
QString sade(QString s) { return s.simplified(); }

// Returns 0 when stat fails, so 0 doubles as "no file". An unchanged inode shows that the file was
// left in place rather than replaced by a new one.
ino_t inode(const QString& yol) {
    struct stat bilgi {};
    if (::stat(QFile::encodeName(yol).constData(), &bilgi) != 0) return 0;
    return bilgi.st_ino;
}

// Permission bits only (mask 07777), so tests can compare against 0700. Returns 0 when stat fails.
mode_t kip(const QString& yol) {
    struct stat bilgi {};
    if (::stat(QFile::encodeName(yol).constData(), &bilgi) != 0) return 0;
    return bilgi.st_mode & 07777;
}

// Warnings of the style-sheet parser, caught while one of these lives.
QStringList* yakalanan_uyarilar = nullptr;
void uyari_yakala(QtMsgType, const QMessageLogContext&, const QString& mesaj) {
    if (yakalanan_uyarilar != nullptr) yakalanan_uyarilar->append(mesaj);
}
struct UyariDinleyici {
    QStringList uyarilar;
    QtMessageHandler onceki;
    // Keeps the previous handler and puts it back on destruction. Because there is one global
    // pointer, two listeners must not live at the same time.
    UyariDinleyici() : onceki(qInstallMessageHandler(uyari_yakala)) { yakalanan_uyarilar = &uyarilar; }
    ~UyariDinleyici() {
        qInstallMessageHandler(onceki);
        yakalanan_uyarilar = nullptr;
    }
};

// Each test draws into a folder of its own, and the theme follows a fake
// system scheme.
class StilTesti : public vesk::test::VeriDiziniTesti {
protected:
    // The base class runs first. klasor_ is not created here; the code under test must make it, as
    // SayfaHatasizCozulurVeOkGorunur checks.
    void SetUp() override {
        VeriDiziniTesti::SetUp();
        ASSERT_TRUE(gecici_.isValid());
        klasor_ = gecici_.path() + "/oklar";
        stil::ok_klasorunu_ayarla(klasor_);
    }
    // Clears the override so later tests do not draw into a deleted folder.
    void TearDown() override { stil::ok_klasorunu_ayarla({}); }

    QTemporaryDir gecici_;
    QString klasor_;
};

// The expected light sheet, rule by rule. '@' marks the image folder and is replaced in beklenen.
// ok_a images serve down arrows, ok_y up arrows and tik the checked indicator, each suffixed with
// the colour's lower-case hex.
const char* const ACIK_SAYFA = R"(
QLabel#rozet { background: #2B62D9; color: #FFFFFF; border-radius: 7px; padding: 1px 7px; font-size: 8pt; font-weight: 600; }
QLabel#soluk { color: #566171; }
QPushButton { background: #F5F7FA; border: 1px solid #E2E7EE; border-radius: 8px; padding: 6px 12px; min-height: 18px; }
QPushButton:hover { border-color: #3A7BFD; }
QPushButton:pressed { background: rgba(58,123,253,30); }
QPushButton:checked { background: rgba(58,123,253,30); border-color: #3A7BFD; color: #0F141B; }
QPushButton:disabled { color: #566171; border-color: #E2E7EE; }
QPushButton#cip { border-radius: 15px; padding: 5px 12px; }
QLineEdit, QSpinBox, QTimeEdit, QComboBox, QPlainTextEdit { background: #ffffff; border: 1px solid #E2E7EE; border-radius: 8px; padding: 5px 8px; selection-background-color: #eaf1ff; }
QLineEdit:focus, QSpinBox:focus, QTimeEdit:focus, QComboBox:focus, QPlainTextEdit:focus { border-color: #3A7BFD; }
QComboBox::drop-down { border: none; width: 24px; }
QComboBox::down-arrow { image: url(@/vesk_ok_a_0f141b.png); width: 10px; height: 6px; }
QSpinBox::up-button, QTimeEdit::up-button, QSpinBox::down-button, QTimeEdit::down-button { border: none; width: 20px; subcontrol-origin: border; }
QSpinBox::up-button, QTimeEdit::up-button { subcontrol-position: top right; }
QSpinBox::down-button, QTimeEdit::down-button { subcontrol-position: bottom right; }
QSpinBox::up-arrow, QTimeEdit::up-arrow { image: url(@/vesk_ok_y_0f141b.png); width: 10px; height: 6px; }
QSpinBox::down-arrow, QTimeEdit::down-arrow { image: url(@/vesk_ok_a_0f141b.png); width: 10px; height: 6px; }
QCheckBox { spacing: 5px; padding: 3px 5px 2px 0px; }
QCheckBox::indicator { width: 12px; height: 12px; background: #ffffff; border: 1px solid rgba(86,97,113,90); }
QCheckBox::indicator:checked { image: url(@/vesk_tik_0f141b.png); }
QCheckBox::indicator:disabled { background: #ffffff; }
QCheckBox::indicator:checked:disabled { image: url(@/vesk_tik_566171.png); }
QComboBox QAbstractItemView { background: #ffffff; border: 1px solid #E2E7EE; selection-background-color: #eaf1ff; }
QListWidget { background: #ffffff; border: 1px solid #E2E7EE; border-radius: 8px; padding: 4px; }
QListWidget::item { padding: 5px 6px; border-radius: 6px; }
QListWidget::item:hover { background: rgba(58,123,253,30); }
QListWidget::item:selected { background: #eaf1ff; color: #0f141b; }
QTabWidget::pane { border: none; }
QTabBar::tab { background: transparent; border: none; border-bottom: 2px solid transparent; padding: 6px 14px; color: #566171; font-weight: 600; }
QTabBar::tab:selected { color: #0F141B; border-bottom-color: #3A7BFD; }
QTabBar::tab:hover { color: #0F141B; }
)";

// The dark counterpart: the same rules and image kinds, with the dark colours.
const char* const KOYU_SAYFA = R"(
QLabel#rozet { background: #8AB4FF; color: #0B1017; border-radius: 7px; padding: 1px 7px; font-size: 8pt; font-weight: 600; }
QLabel#soluk { color: #9AA7B6; }
QPushButton { background: #121923; border: 1px solid #253041; border-radius: 8px; padding: 6px 12px; min-height: 18px; }
QPushButton:hover { border-color: #8AB4FF; }
QPushButton:pressed { background: rgba(138,180,255,46); }
QPushButton:checked { background: rgba(138,180,255,46); border-color: #8AB4FF; color: #EEF2F7; }
QPushButton:disabled { color: #9AA7B6; border-color: #253041; }
QPushButton#cip { border-radius: 15px; padding: 5px 12px; }
QLineEdit, QSpinBox, QTimeEdit, QComboBox, QPlainTextEdit { background: #121923; border: 1px solid #253041; border-radius: 8px; padding: 5px 8px; selection-background-color: #16233a; }
QLineEdit:focus, QSpinBox:focus, QTimeEdit:focus, QComboBox:focus, QPlainTextEdit:focus { border-color: #8AB4FF; }
QComboBox::drop-down { border: none; width: 24px; }
QComboBox::down-arrow { image: url(@/vesk_ok_a_eef2f7.png); width: 10px; height: 6px; }
QSpinBox::up-button, QTimeEdit::up-button, QSpinBox::down-button, QTimeEdit::down-button { border: none; width: 20px; subcontrol-origin: border; }
QSpinBox::up-button, QTimeEdit::up-button { subcontrol-position: top right; }
QSpinBox::down-button, QTimeEdit::down-button { subcontrol-position: bottom right; }
QSpinBox::up-arrow, QTimeEdit::up-arrow { image: url(@/vesk_ok_y_eef2f7.png); width: 10px; height: 6px; }
QSpinBox::down-arrow, QTimeEdit::down-arrow { image: url(@/vesk_ok_a_eef2f7.png); width: 10px; height: 6px; }
QCheckBox { spacing: 5px; padding: 3px 5px 2px 0px; }
QCheckBox::indicator { width: 12px; height: 12px; background: #121923; border: 1px solid rgba(154,167,182,150); }
QCheckBox::indicator:checked { image: url(@/vesk_tik_eef2f7.png); }
QCheckBox::indicator:disabled { background: #0b1017; }
QCheckBox::indicator:checked:disabled { image: url(@/vesk_tik_9aa7b6.png); }
QComboBox QAbstractItemView { background: #121923; border: 1px solid #253041; selection-background-color: #16233a; }
QListWidget { background: #121923; border: 1px solid #253041; border-radius: 8px; padding: 4px; }
QListWidget::item { padding: 5px 6px; border-radius: 6px; }
QListWidget::item:hover { background: rgba(138,180,255,46); }
QListWidget::item:selected { background: #16233a; color: #eef2f7; }
QTabWidget::pane { border: none; }
QTabBar::tab { background: transparent; border: none; border-bottom: 2px solid transparent; padding: 6px 14px; color: #9AA7B6; font-weight: 600; }
QTabBar::tab:selected { color: #EEF2F7; border-bottom-color: #8AB4FF; }
QTabBar::tab:hover { color: #EEF2F7; }
)";

// Every '@' becomes the folder, then whitespace is collapsed just as sade does with the actual
// sheet.
QString beklenen(const char* sablon, const QString& klasor) {
    return sade(QString::fromUtf8(sablon).replace('@', klasor));
}

}  // namespace

// --- The sheet ------------------------------------------------------------------

TEST_F(StilTesti, AcikVeKoyuSayfaKuralKural) {
    // The scheme and the palette are both set to the same value before each sheet is built.
    semaya_gec(RenkSemasi::Light);
    EXPECT_EQ(sade(stil::_sayfa(tema::_palet_kur(RenkSemasi::Light))), beklenen(ACIK_SAYFA, klasor_));
    semaya_gec(RenkSemasi::Dark);
    EXPECT_EQ(sade(stil::_sayfa(tema::_palet_kur(RenkSemasi::Dark))), beklenen(KOYU_SAYFA, klasor_));
    // The constant is checked on its own; the sheets' radii are literal numbers above.
    EXPECT_EQ(stil::YARICAP, 10);
}

TEST_F(StilTesti, SayfaHatasizCozulurVeOkGorunur) {
    // A Text colour of pure red makes the drawn arrow easy to find.
    semaya_gec(RenkSemasi::Light);
    QPalette p = tema::_palet_kur(RenkSemasi::Light);
    // With Text set to pure red, the arrow file becomes vesk_ok_a_ff0000.png and its pixels are
    // easy to count.
    p.setColor(QPalette::Text, QColor(255, 0, 0));
    // Blanks, parentheses and letters beyond ASCII in the folder, as in a
    // user name, must not break the sheet.
    for (const QString& klasor : {klasor_, gecici_.path() + QString::fromUtf8("/Çağrı Öz (ev)/oklar")}) {
        SCOPED_TRACE(klasor.toStdString());
        QDir().mkpath(QFileInfo(klasor).absolutePath());
        stil::ok_klasorunu_ayarla(klasor);
        const QString sayfa = stil::_sayfa(p);
        EXPECT_TRUE(QFile::exists(klasor + "/vesk_ok_a_ff0000.png"));

        // Created before setStyleSheet so the parser's warnings land in its list. It is destroyed
        // at the end of each pass.
        UyariDinleyici dinleyici;
        QComboBox kutu;
        kutu.addItem("abc");
        kutu.resize(200, 40);
        kutu.setStyleSheet(sayfa);
        const QImage goruntu = kutu.grab().toImage();
        int kirmizi = 0;
        for (int y = 0; y < goruntu.height(); ++y) {
            for (int x = 0; x < goruntu.width(); ++x) {
                const QColor c = goruntu.pixelColor(x, y);
                // Loose thresholds let anti-aliased edge pixels of the red arrow count too.
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++kirmizi;
            }
        }
        EXPECT_GT(kirmizi, 0);
        for (const QString& uyari : dinleyici.uyarilar) {
            // "Could not parse" is the start of Qt's style-sheet parse warning; any such warning
            // fails the test.
            EXPECT_FALSE(uyari.contains("Could not parse")) << uyari.toStdString();
        }
    }
}

// The fake scheme stays installed for this test's scope. tema::uygula and stil::uygula hook the
// application so that degistir rebuilds the sheet before the next line runs.
TEST_F(StilTesti, TemaDegisinceSayfaYenidenKurulur) {
    SahteRenkSemasi sahte(RenkSemasi::Light);
    SahteRenkSemasiYerinde yerinde(sahte);
    tema::uygula(uygulama());
    stil::uygula(uygulama());
    EXPECT_EQ(sade(uygulama().styleSheet()), beklenen(ACIK_SAYFA, klasor_));
    const QString acik_asagi = klasor_ + "/vesk_ok_a_0f141b.png";
    const QString acik_yukari = klasor_ + "/vesk_ok_y_0f141b.png";
    // The light images' inodes are kept to prove later that they are reused rather than written
    // again.
    const ino_t once_asagi = inode(acik_asagi);
    const ino_t once_yukari = inode(acik_yukari);
    ASSERT_NE(once_asagi, 0u);
    ASSERT_NE(once_yukari, 0u);

    // The dark sheet needs new image files for its own colour.
    sahte.degistir(RenkSemasi::Dark);
    EXPECT_EQ(sade(uygulama().styleSheet()), beklenen(KOYU_SAYFA, klasor_));
    EXPECT_TRUE(QFile::exists(klasor_ + "/vesk_ok_a_eef2f7.png"));
    EXPECT_TRUE(QFile::exists(klasor_ + "/vesk_ok_y_eef2f7.png"));

    // Back to light: the first pair is used as it is, not drawn again.
    sahte.degistir(RenkSemasi::Light);
    // Returning to light reuses the first pair: the same inodes.
    EXPECT_EQ(sade(uygulama().styleSheet()), beklenen(ACIK_SAYFA, klasor_));
    EXPECT_EQ(inode(acik_asagi), once_asagi);
    EXPECT_EQ(inode(acik_yukari), once_yukari);

    // An image someone deleted comes back the next time the sheet is made.
    ASSERT_TRUE(QFile::remove(acik_asagi));
    sahte.degistir(RenkSemasi::Light);
    EXPECT_TRUE(QFile::exists(acik_asagi));
    // Clears the application sheet so later tests start without it.
    uygulama().setStyleSheet({});
}

// --- Arrow images -------------------------------------------------------------------

TEST_F(StilTesti, OkResmiAdiBoyutuVeCizimi) {
    const QColor renk = QColor::fromString("#0F141B");
    const QString asagi = stil::_ok_resmi(renk, false);
    const QString yukari = stil::_ok_resmi(renk, true);
    // The name holds the direction letter and the colour's lower-case hex.
    EXPECT_EQ(asagi, klasor_ + "/vesk_ok_a_0f141b.png");
    EXPECT_EQ(yukari, klasor_ + "/vesk_ok_y_0f141b.png");

    struct Durum {
        QString yol;
        int tepe_y;   // the apex row, drawn
        int bos_y;    // the row beyond the apex, empty
    } durumlar[] = {{asagi, 8, 11}, {yukari, 3, 0}};
    for (const Durum& d : durumlar) {
        SCOPED_TRACE(d.yol.toStdString());
        QImage resim;
        ASSERT_TRUE(resim.load(d.yol, "PNG"));
        EXPECT_EQ(resim.size(), QSize(20, 12));
        const QColor tepe = resim.pixelColor(10, d.tepe_y);
        EXPECT_GT(tepe.alpha(), 128);
        // Only RGB is compared; the alpha of an anti-aliased pixel varies.
        EXPECT_EQ(tepe.rgb() & 0xFFFFFF, renk.rgb() & 0xFFFFFF);
        EXPECT_EQ(resim.pixelColor(10, d.bos_y).alpha(), 0);
        EXPECT_EQ(resim.pixelColor(0, 0).alpha(), 0);
        EXPECT_EQ(resim.pixelColor(19, 11).alpha(), 0);
    }
}

TEST_F(StilTesti, TikResmiAdiBoyutuVeCizimi) {
    const QColor renk = QColor::fromString("#EEF2F7");
    const QString yol = stil::_tik_resmi(renk);
    EXPECT_EQ(yol, klasor_ + "/vesk_tik_eef2f7.png");
    QImage resim;
    ASSERT_TRUE(resim.load(yol, "PNG"));
    // The tick image is 24×24, unlike the 20×12 arrows.
    EXPECT_EQ(resim.size(), QSize(24, 24));
    // The corner of the tick, drawn; the corners of the image, empty.
    EXPECT_GT(resim.pixelColor(10, 17).alpha(), 128);
    EXPECT_EQ(resim.pixelColor(10, 17).rgb() & 0xFFFFFF, renk.rgb() & 0xFFFFFF);
    EXPECT_EQ(resim.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(resim.pixelColor(23, 23).alpha(), 0);
}

// The box of a check box must stand out from the window in both themes, and
// a ticked box must still show its tick once the sheet draws the box.
TEST_F(StilTesti, IsaretKutusuHerIkiTemadaGorunur) {
    // Luminance with the Rec. 709 weights, on a 0 to 255 scale; white gives 255.
    auto parlaklik = [](const QColor& c) { return 0.2126 * c.red() + 0.7152 * c.green() + 0.0722 * c.blue(); };
    for (const RenkSemasi sema : {RenkSemasi::Light, RenkSemasi::Dark}) {
        SCOPED_TRACE(sema == RenkSemasi::Dark ? "dark" : "light");
        semaya_gec(sema);
        const QPalette palet = QApplication::palette();
        const QString sayfa = stil::_sayfa(palet);
        for (const bool isaretli : {false, true}) {
            QCheckBox kutu(QStringLiteral("x"));
            kutu.setChecked(isaretli);
            kutu.setStyleSheet(sayfa);
            kutu.resize(kutu.sizeHint());
            const QImage goruntu = kutu.grab().toImage();
            // The sheet gives QCheckBox no left padding, so column 0 at the middle row falls on
            // the indicator's left border.
            const int orta = goruntu.height() / 2;
            const double zemin = parlaklik(palet.color(QPalette::Window));
            // The left edge of the box.
            EXPECT_GT(std::abs(parlaklik(goruntu.pixelColor(0, orta)) - zemin), 40.0);
            if (!isaretli) continue;
            // Inside the box, pixels in the text colour: the tick.
            int tik = 0;
            for (int y = 0; y < goruntu.height(); ++y) {
                // Columns 2 to 11 lie inside the 12 px indicator. Pixels within 30 luminance units
                // of the Text colour count as tick.
                for (int x = 2; x < 12; ++x) {
                    if (std::abs(parlaklik(goruntu.pixelColor(x, y)) - parlaklik(palet.color(QPalette::Text))) < 30) ++tik;
                }
            }
            EXPECT_GT(tik, 4);
        }
    }
}

TEST_F(StilTesti, VarOlanResimYalnizcaKullanilabilirseKullanilir) {
    const QColor renk(0x12, 0x34, 0x56);
    const QString yol = klasor_ + "/vesk_ok_a_123456.png";
    // The first call draws the file and later calls return the same path.
    ASSERT_EQ(stil::_ok_resmi(renk, false), yol);
    const ino_t ilk = inode(yol);
    ASSERT_NE(ilk, 0u);
    EXPECT_EQ(stil::_ok_resmi(renk, false), yol);
    // A second call with a usable image leaves the file untouched: the same inode.
    EXPECT_EQ(inode(yol), ilk);

    // Anything else found at the path is replaced by a real image.
    QImage buyuk(40, 24, QImage::Format_ARGB32);
    buyuk.fill(Qt::red);
    QByteArray buyuk_png;
    {
        QBuffer tampon(&buyuk_png);
        tampon.open(QIODevice::WriteOnly);
        buyuk.save(&tampon, "PNG");
    }
    for (const QByteArray& icerik : {QByteArray("not an image"), QByteArray(), buyuk_png}) {
        vesk::test::dosya_yaz(yol, icerik);
        EXPECT_EQ(stil::_ok_resmi(renk, false), yol);
        QImage resim;
        ASSERT_TRUE(resim.load(yol, "PNG"));
        EXPECT_EQ(resim.size(), QSize(20, 12));
        // (10,8) is the down arrow's apex, so it must carry the asked colour after the
        // replacement.
        EXPECT_EQ(resim.pixelColor(10, 8).rgb() & 0xFFFFFF, renk.rgb() & 0xFFFFFF);
    }
    // No temporary file is left behind.
    EXPECT_EQ(QDir(klasor_).entryList(QDir::Files | QDir::Hidden), QStringList{"vesk_ok_a_123456.png"});
}

// With the override cleared, images go under the data folder. Both that folder and its oklar
// subfolder must have mode 0700.
TEST_F(StilTesti, KendiKlasoruVeriKlasorundeKullaniciyaOzel) {
    stil::ok_klasorunu_ayarla({});
    const QString klasor = vesk::ayarlar::VERI_DIZINI() + "/oklar";
    EXPECT_EQ(stil::ok_klasoru(), klasor);
    EXPECT_EQ(stil::_ok_resmi(QColor(1, 2, 3), true), klasor + "/vesk_ok_y_010203.png");
    EXPECT_TRUE(QFile::exists(klasor + "/vesk_ok_y_010203.png"));
    EXPECT_EQ(kip(klasor), 0700u);
    EXPECT_EQ(kip(vesk::ayarlar::VERI_DIZINI()), 0700u);
}

// The sheet still names the image paths, even though no file can be written there.
TEST_F(StilTesti, YazilamayanKlasordeSayfaYineKurulur) {
    // A folder whose parent is a file cannot be made.
    vesk::test::dosya_yaz(gecici_.path() + "/dosya", "x");
    const QString klasor = gecici_.path() + "/dosya/oklar";
    stil::ok_klasorunu_ayarla(klasor);
    semaya_gec(RenkSemasi::Light);
    const QString sayfa = stil::_sayfa(tema::_palet_kur(RenkSemasi::Light));
    EXPECT_TRUE(sayfa.contains("url(" + klasor + "/vesk_ok_a_0f141b.png)"));
    EXPECT_TRUE(sayfa.contains("url(" + klasor + "/vesk_ok_y_0f141b.png)"));
    EXPECT_FALSE(QFile::exists(klasor + "/vesk_ok_a_0f141b.png"));
}

// klasor_ is a symbolic link to another folder. _ok_resmi must write nothing through it, so the
// target stays empty.
TEST_F(StilTesti, BaskasininKlasorunuIzlemez) {
    // A link in the folder's place could lead the images anywhere.
    const QString hedef = gecici_.path() + "/baska";
    ASSERT_TRUE(QDir().mkpath(hedef));
    ASSERT_TRUE(QFile::link(hedef, klasor_));
    stil::_ok_resmi(QColor(1, 2, 3), false);
    EXPECT_TRUE(QDir(hedef).isEmpty());
}
