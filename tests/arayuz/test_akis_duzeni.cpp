// The wrapping row layout: one line while the width allows, further lines
// when it runs out, packed to the leading or the trailing edge, mirrored in
// a right-to-left layout.
#include "vesk/arayuz/akis_duzeni.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using vesk::arayuz::akis_duzeni::AkisDuzeni;

namespace {

// A parent with three fixed-size children of 100, 60 and 80 pixels by 30,
// 10 pixels apart on a line and 5 between lines.
struct Ornek {
    explicit Ornek(bool sona_yasla = false) {
        duzen = new AkisDuzeni(10, 5, sona_yasla, &ebeveyn);
        for (const int g : {100, 60, 80}) {
            auto* w = new QWidget(&ebeveyn);
            w->setFixedSize(g, 30);
            duzen->addWidget(w);
            cocuklar.push_back(w);
        }
    }
    // The children's places after laying out at that width.
    std::vector<QRect> yerlestir(int genislik) {
        duzen->setGeometry(QRect(0, 0, genislik, duzen->heightForWidth(genislik)));
        std::vector<QRect> yerler;
        for (const QWidget* w : cocuklar) yerler.push_back(w->geometry());
        return yerler;
    }

    QWidget ebeveyn;
    AkisDuzeni* duzen = nullptr;
    std::vector<QWidget*> cocuklar;
};

}  // namespace

TEST(AkisDuzeni, OneLineWhileItFitsAndFurtherLinesWhenNot) {
    Ornek o;
    EXPECT_EQ(o.duzen->sizeHint(), QSize(100 + 10 + 60 + 10 + 80, 30));
    EXPECT_EQ(o.duzen->minimumSize(), QSize(100, 30));
    EXPECT_TRUE(o.duzen->hasHeightForWidth());
    const struct {
        int genislik;
        int yukseklik;
        std::vector<QRect> yerler;
    } durumlar[] = {
        {400, 30, {QRect(0, 0, 100, 30), QRect(110, 0, 60, 30), QRect(180, 0, 80, 30)}},
        {260, 30, {QRect(0, 0, 100, 30), QRect(110, 0, 60, 30), QRect(180, 0, 80, 30)}},
        {259, 65, {QRect(0, 0, 100, 30), QRect(110, 0, 60, 30), QRect(0, 35, 80, 30)}},
        {169, 65, {QRect(0, 0, 100, 30), QRect(0, 35, 60, 30), QRect(70, 35, 80, 30)}},
        // Narrower than an item: that item still gets a line of its own.
        {50, 100, {QRect(0, 0, 100, 30), QRect(0, 35, 60, 30), QRect(0, 70, 80, 30)}},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.genislik);
        EXPECT_EQ(o.duzen->heightForWidth(d.genislik), d.yukseklik);
        EXPECT_EQ(o.yerlestir(d.genislik), d.yerler);
    }
}

TEST(AkisDuzeni, PackedToTheTrailingEdgeEachLineEndsAtTheRight) {
    Ornek o(true);
    EXPECT_EQ(o.duzen->expandingDirections(), Qt::Horizontal);
    EXPECT_EQ(o.yerlestir(300), (std::vector<QRect>{QRect(40, 0, 100, 30), QRect(150, 0, 60, 30), QRect(220, 0, 80, 30)}));
    EXPECT_EQ(o.yerlestir(200), (std::vector<QRect>{QRect(30, 0, 100, 30), QRect(140, 0, 60, 30), QRect(120, 35, 80, 30)}));
}

TEST(AkisDuzeni, RightToLeftMirrorsThePlaces) {
    Ornek o;
    o.ebeveyn.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(o.yerlestir(300), (std::vector<QRect>{QRect(200, 0, 100, 30), QRect(130, 0, 60, 30), QRect(40, 0, 80, 30)}));
}

TEST(AkisDuzeni, HiddenItemsTakeNoRoom) {
    Ornek o;
    o.cocuklar[1]->hide();
    EXPECT_EQ(o.duzen->sizeHint(), QSize(100 + 10 + 80, 30));
    EXPECT_EQ(o.duzen->heightForWidth(190), 30);
}
