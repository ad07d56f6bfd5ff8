#include "vesk/arayuz/sorucu.h"

#include "destek/arayuz_destek.h"
#include "destek/pencere_goruntusu.h"
#include "vesk/arayuz/dil.h"
#include "vesk/ceviri.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using vesk::arayuz::mesaj_kutusu_sorucu;
using vesk::platform::RenkSemasi;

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

// The columns, from the first to the last, in which two pictures of the same
// widget differ; ilk is -1 when they do not differ at all.
struct Sutunlar {
    int ilk = -1;
    int son = -1;
    int genislik() const { return ilk < 0 ? 0 : son - ilk + 1; }
};
Sutunlar farkli_sutunlar(const QImage& a, const QImage& b) {
    Sutunlar s;
    for (int x = 0; x < a.width(); ++x) {
        for (int y = 0; y < a.height(); ++y) {
            if (a.pixel(x, y) == b.pixel(x, y)) continue;
            if (s.ilk < 0) s.ilk = x;
            s.son = x;
            break;
        }
    }
    return s;
}

// Where a shown button draws its icon and its text, at its present size:
// the icon is what a blank icon of the same size leaves out, the text what
// an empty text then leaves out. The button is put back as it was.
struct DugmeCizimi {
    Sutunlar simge;
    Sutunlar yazi;
};
DugmeCizimi cizim(QPushButton& dugme) {
    const QIcon simge = dugme.icon();
    const QString metin = dugme.text();
    const QImage hepsi = dugme.grab().toImage();
    QPixmap bos(dugme.iconSize());
    bos.fill(Qt::transparent);
    dugme.setIcon(QIcon(bos));
    const QImage yazili = dugme.grab().toImage();
    dugme.setText(QString());
    const QImage yalniz = dugme.grab().toImage();
    dugme.setText(metin);
    dugme.setIcon(simge);
    return {farkli_sutunlar(hepsi, yazili), farkli_sutunlar(yazili, yalniz)};
}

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

// On a desktop whose dialog buttons carry icons, Yes and No show the icon
// and the whole text side by side: the icon on the side where the text
// begins (the right in Arabic), nothing of the text under it or cut off.
// The text's whole width is what the same button draws when it is made
// three times as wide.
TEST(MesajKutusuSorucu, YesAndNoShowIconAndWholeTextSideBySideInEitherDirection) {
    vesk::test::DugmeSimgeleri simgeli;
    const QString onceki = vesk::ceviri::aktif_dil();
    for (const char* kod : {"en", "ar"}) {
        vesk::arayuz::dil::uygula(vesk::test::uygulama(), QString::fromLatin1(kod));
        const bool sagdan_sola = QString::fromLatin1(kod) == "ar";
        for (const RenkSemasi sema : {RenkSemasi::Light, RenkSemasi::Dark}) {
            vesk::test::semaya_gec(sema);
            auto kutu = vesk::arayuz::_mesaj_kutusu(nullptr, QMessageBox::Question, QStringLiteral("Varnoquill"),
                                                    QStringLiteral("?"), QMessageBox::Yes | QMessageBox::No);
            kutu->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(kutu.get()));
            for (const QMessageBox::StandardButton tur : {QMessageBox::Yes, QMessageBox::No}) {
                auto* dugme = qobject_cast<QPushButton*>(kutu->button(tur));
                ASSERT_NE(dugme, nullptr);
                SCOPED_TRACE(std::string(kod) + (sema == RenkSemasi::Dark ? " dark " : " light ") +
                             dugme->text().toStdString());
                ASSERT_FALSE(dugme->icon().isNull());
                EXPECT_EQ(dugme->layoutDirection(), sagdan_sola ? Qt::RightToLeft : Qt::LeftToRight);
                const DugmeCizimi c = cizim(*dugme);
                ASSERT_GT(c.simge.genislik(), 0);
                ASSERT_GT(c.yazi.genislik(), 0);
                if (sagdan_sola) {
                    EXPECT_LT(c.yazi.son, c.simge.ilk);
                    EXPECT_LT(c.simge.ilk - c.yazi.son, dugme->iconSize().width()) << "side by side";
                } else {
                    EXPECT_LT(c.simge.son, c.yazi.ilk);
                    EXPECT_LT(c.yazi.ilk - c.simge.son, dugme->iconSize().width()) << "side by side";
                }

                const QSize boyut = dugme->size();
                dugme->resize(boyut.width() * 3, boyut.height());
                const DugmeCizimi genis = cizim(*dugme);
                dugme->resize(boyut);
                EXPECT_EQ(c.yazi.genislik(), genis.yazi.genislik()) << "the text is cut off";
            }
        }
    }
    vesk::test::semaya_gec(RenkSemasi::Light);
    vesk::arayuz::dil::uygula(vesk::test::uygulama(), onceki);
}

// The question box as a desktop whose dialog buttons carry icons shows it,
// in English and Arabic, light and dark.
TEST(MesajKutusuSorucu, Screenshots) {
    vesk::test::DugmeSimgeleri simgeli;
    vesk::test::iki_dilde_kaydet(QStringLiteral("soru_kutusu"), [] {
        return vesk::arayuz::_mesaj_kutusu(nullptr, QMessageBox::Question, vesk::ceviri::D("profil.sil"),
                                           vesk::ceviri::D("profil.sil_soru", {{"ad", "Deep work"}}),
                                           QMessageBox::Yes | QMessageBox::No);
    });
}
