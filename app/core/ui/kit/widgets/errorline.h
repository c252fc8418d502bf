#pragma once

#include <QLabel>

namespace Core::Ui {

// The error line under a centred form: it keeps the room of `lines` lines while hidden or short,
// so the column around it does not move when an error appears or goes away.
class ErrorLine : public QLabel
{
    Q_OBJECT
public:
    explicit ErrorLine(int lines = 2, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    int reservedHeight() const;

    int m_lines;
};

} // namespace Core::Ui
