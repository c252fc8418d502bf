#pragma once

#include "business/panels/monthnet.h"

#include <QColor>
#include <QWidget>

class QProgressBar;

namespace Business::Ui {

// One month of the monthly net panel: its name, the net in the colour of a profit or a loss (grey
// when nothing moved), what came in and the margin; a progress bar while loading. The current month
// has a coloured border, a month still to come is faded.
class MonthNetTile final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int height = 92;

    // `row` is ignored while loading.
    MonthNetTile(QString monthName, const Core::Json &row, bool loading, bool future, bool current,
                 QWidget *parent = nullptr);

    const Panels::MonthNet &figures() const { return m_figures; }
    bool isLoading() const { return m_loading; }
    bool isFaded() const { return m_future; }
    double borderWidth() const { return m_current ? 1.5 : 1.0; }
    QColor borderColour() const;
    QColor netColour() const;
    QString marginText() const { return QString::number(m_figures.margin()) + u'%'; }

    // The colours that carry meaning, by scheme.
    static QColor profitColour(bool dark);
    static QColor lossColour(bool dark);
    static QColor monthNameColour(bool dark);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_name;
    Panels::MonthNet m_figures;
    bool m_loading;
    bool m_future;
    bool m_current;
    QProgressBar *m_progress = nullptr;
};

} // namespace Business::Ui
