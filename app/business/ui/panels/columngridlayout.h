#pragma once

#include <QLayout>
#include <QList>

#include <functional>

namespace Business::Ui {

// Lays its widgets out in columns of equal width, left to right and wrapping, 12 logical pixels
// apart in both directions; how many columns depends on the width it has.
class ColumnGridLayout final : public QLayout
{
public:
    using Columns = std::function<int(double width)>;

    ColumnGridLayout(Columns columns, QWidget *parent = nullptr);
    ~ColumnGridLayout() override;

    // The width each item gets inside `width`.
    double itemWidth(int width) const;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool place) const;

    Columns m_columns;
    QList<QLayoutItem *> m_items;
};

} // namespace Business::Ui
