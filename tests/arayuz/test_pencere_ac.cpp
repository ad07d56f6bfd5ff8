#include "vesk/arayuz/pencere_ac.h"

#include "destek/test_destek.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace pa = vesk::arayuz::pencere_ac;

namespace {

// A window whose construction fails half-way, after it has made children
// and joined its parent, as a window that cannot read its file would.
class BozukPencere : public QDialog {
public:
    explicit BozukPencere(QWidget* ebeveyn = nullptr) : QDialog(ebeveyn) {
        auto* duzen = new QVBoxLayout(this);
        duzen->addWidget(new QLabel(QStringLiteral("half built")));
        throw std::runtime_error("gecmis okunamadi");
    }
};

class IyiPencere : public QDialog {
public:
    IyiPencere(QString baslik, std::unique_ptr<int> tasinan, QWidget* ebeveyn = nullptr)
        : QDialog(ebeveyn), sayi(*tasinan) {
        setWindowTitle(baslik);
    }
    int sayi;
};

using PencereAcTesti = vesk::test::GunlukluTest;

}  // namespace

TEST_F(PencereAcTesti, KurulamayanPencereGunlugeYazilirVeGosterilmez) {
    QWidget ana;
    std::unique_ptr<BozukPencere> p;
    EXPECT_NO_THROW(p = pa::ac<BozukPencere>(&ana));
    EXPECT_EQ(p, nullptr);
    // Nothing of the half-built window stays behind in the main window.
    EXPECT_TRUE(ana.findChildren<QObject*>().isEmpty());
    const QString metin = gunluk();
    EXPECT_TRUE(metin.contains(QStringLiteral("ERROR vesk.gunluk: Yakalanmayan hata"))) << metin.toStdString();
    EXPECT_TRUE(metin.contains(QStringLiteral("gecmis okunamadi"))) << metin.toStdString();
}

TEST_F(PencereAcTesti, KurulanPencereArgumanlariylaDoner) {
    QWidget ana;
    auto p = pa::ac<IyiPencere>(QStringLiteral("Rapor"), std::make_unique<int>(7), &ana);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), "Rapor");
    EXPECT_EQ(p->sayi, 7);
    EXPECT_EQ(p->parentWidget(), &ana);
    EXPECT_FALSE(gunluk().contains(QStringLiteral("Yakalanmayan hata")));
}
