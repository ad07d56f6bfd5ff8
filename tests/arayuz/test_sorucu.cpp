#include "vesk/arayuz/sorucu.h"

#include "destek/arayuz_destek.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using vesk::arayuz::mesaj_kutusu_sorucu;

namespace {

// Answers the next message box with `dugme` once it is open, and remembers
// how it was shown.
struct KutuYaniti {
    explicit KutuYaniti(QMessageBox::StandardButton d) : dugme(d) {}
    QMessageBox::StandardButton dugme;
    Qt::TextFormat bicim = Qt::AutoText;
    QString metin;
    QMessageBox::StandardButtons dugmeler;
    bool goruldu = false;

    void kur() {
        QTimer::singleShot(0, [this] { dene(); });
    }
    void dene() {
        auto* kutu = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!kutu) {
            QTimer::singleShot(10, [this] { dene(); });
            return;
        }
        goruldu = true;
        bicim = kutu->textFormat();
        metin = kutu->text();
        dugmeler = kutu->standardButtons();
        kutu->button(dugme)->click();
    }
};

}  // namespace

TEST(MesajKutusuSorucu, QuestionsAreYesNoAndShowTheirTextPlain) {
    const QString metin = QStringLiteral("<b>kalın</b> mı?");
    for (auto [dugme, beklenen] : {std::pair{QMessageBox::Yes, true}, std::pair{QMessageBox::No, false}}) {
        KutuYaniti yanit(dugme);
        yanit.kur();
        EXPECT_EQ(mesaj_kutusu_sorucu().soru(nullptr, QStringLiteral("Varnoquill"), metin), beklenen);
        ASSERT_TRUE(yanit.goruldu);
        EXPECT_EQ(yanit.bicim, Qt::PlainText);
        EXPECT_EQ(yanit.metin, metin);
        EXPECT_EQ(yanit.dugmeler, QMessageBox::Yes | QMessageBox::No);
    }
}

TEST(MesajKutusuSorucu, WarningsAndInformationArePlainTextWithOk) {
    KutuYaniti uyari(QMessageBox::Ok);
    uyari.kur();
    mesaj_kutusu_sorucu().uyari(nullptr, QStringLiteral("Varnoquill"), QStringLiteral("<i>x</i>"));
    ASSERT_TRUE(uyari.goruldu);
    EXPECT_EQ(uyari.bicim, Qt::PlainText);
    EXPECT_EQ(uyari.dugmeler, QMessageBox::Ok);

    KutuYaniti bilgi(QMessageBox::Ok);
    bilgi.kur();
    mesaj_kutusu_sorucu().bilgi(nullptr, QStringLiteral("Varnoquill"), QStringLiteral("<i>y</i>"));
    ASSERT_TRUE(bilgi.goruldu);
    EXPECT_EQ(bilgi.bicim, Qt::PlainText);
}
