#pragma once

#include <QLineEdit>

namespace Core::Ui {

// The centred input of a short code. A centred QLineEdit hides its hint while it has the focus,
// which is always for the code field; this one shows the hint until something is typed.
class CodeInput : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Core::Ui
