// A layout that places its items in a row and wraps onto further lines when
// the width runs out, as text does: rows of buttons whose texts are long in
// some languages still fit the window's narrowest width.
#pragma once

#include <QLayout>
#include <QRect>
#include <QSize>

#include <vector>

namespace vesk::arayuz::akis_duzeni {

class AkisDuzeni final : public QLayout {
public:
    // yatay: room between two items of a line; dikey: between two lines.
    // sona_yasla: every line packed to the trailing edge (the right one in a
    // left-to-right layout) instead of the leading one.
    AkisDuzeni(int yatay, int dikey, bool sona_yasla = false, QWidget* ebeveyn = nullptr);
    ~AkisDuzeni() override;

    AkisDuzeni(const AkisDuzeni&) = delete;
    AkisDuzeni& operator=(const AkisDuzeni&) = delete;

    void addItem(QLayoutItem* oge) override;
    int count() const override;
    QLayoutItem* itemAt(int sira) const override;
    QLayoutItem* takeAt(int sira) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int genislik) const override;
    void setGeometry(const QRect& alan) override;
    // Everything on one line.
    QSize sizeHint() const override;
    // The widest item: any narrower and one item would be cut.
    QSize minimumSize() const override;

private:
    // Places the items line by line (when yerlestir), each at its preferred
    // size; returns the height they take at that width.
    int _diz(const QRect& alan, bool yerlestir) const;

    std::vector<QLayoutItem*> _ogeler;
    int _yatay;
    int _dikey;
    bool _sona_yasla;
};

}  // namespace vesk::arayuz::akis_duzeni
