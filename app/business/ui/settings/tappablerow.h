#pragma once

#include <QIcon>
#include <QPushButton>

namespace Business::Ui {

// A flat button tapped as a whole row: an optional icon, a title and a subtitle under it, both
// wrapping to the width the row gets, so a long sentence never widens a narrow window or dialog.
class TappableRow final : public QPushButton
{
    Q_OBJECT
public:
    TappableRow(const QIcon &icon, const QString &title, const QString &subtitle,
                QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
};

} // namespace Business::Ui
