#pragma once

#include <QFrame>

class QComboBox;

namespace Core::Ui {

// A drop-down list without its own border inside a thin square frame (1 px, outline-variant) with
// 14 px of space left and right.
class OutlinedDropdownFrame : public QFrame
{
    Q_OBJECT
public:
    explicit OutlinedDropdownFrame(QComboBox *dropdown, QWidget *parent = nullptr);
    QComboBox *dropdown() const { return m_dropdown; }

private:
    QComboBox *m_dropdown;
};

} // namespace Core::Ui
