#pragma once

#include <QLayout>
#include <QList>

namespace Customers::Ui {

// A row of fields that moves its last places onto a new line when the width runs short. Each place
// is a main widget (a field, a button, a text) with an optional widget kept under it (the field's
// help or error line). Places on one line share the width left over by their stretch; what is
// placed centred sits in the middle of the line's fields, not of the texts under them.
class WrappingRow final : public QLayout
{
public:
    explicit WrappingRow(int minFieldWidth = 200, QWidget *parent = nullptr);
    ~WrappingRow() override;

    // `stretch` 0 keeps the main widget at its own width; above 0 it takes at least the
    // row's field width and shares the room left on its line in proportion.
    void addPlace(QWidget *main, QWidget *under = nullptr, int stretch = 1, bool centred = false);

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

private:
    struct Place
    {
        QLayoutItem *main = nullptr;
        QLayoutItem *under = nullptr;
        int stretch = 1;
        bool centred = false;
    };
    int basisWidth(const Place &place) const;
    int arrange(const QRect &rect, bool apply) const;

    QList<Place> m_places;
    int m_minFieldWidth;
};

} // namespace Customers::Ui
