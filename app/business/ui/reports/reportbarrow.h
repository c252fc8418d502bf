#pragma once

#include <QString>
#include <QWidget>

namespace Business::Ui {

// One bar of the sales chart: the label in a column 70 pixels wide, a bar 16 pixels high whose
// length is `fraction` (kept within 0..1) of the free width, and the amount at the end of a column
// 100 pixels wide.
class ReportBarRow final : public QWidget
{
    Q_OBJECT
public:
    ReportBarRow(QString label, double fraction, QString value, QWidget *parent = nullptr);

    double fraction() const { return m_fraction; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    double m_fraction;
    QString m_value;
};

} // namespace Business::Ui
