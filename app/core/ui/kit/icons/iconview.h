#pragma once

#include <QIcon>
#include <QWidget>

namespace Core::Ui {

// Shows one icon of the catalogue at a fixed size, painted when the widget is: an icon in a role of
// the scheme follows a switch between light and dark without anyone setting it again.
class IconView final : public QWidget
{
    Q_OBJECT
public:
    IconView(const QIcon &icon, int size, QWidget *parent = nullptr);

    void setIcon(const QIcon &icon);
    const QIcon &icon() const { return m_icon; }
    int iconSize() const { return m_size; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon m_icon;
    int m_size;
};

} // namespace Core::Ui
