#pragma once

#include <QFrame>
#include <QTimer>

#include <chrono>

class QLabel;

namespace Core::Ui {

// The notification bar of one main frame: one short text at the bottom of the window for a few
// seconds; a new notice replaces the one shown.
class NoticeBar : public QFrame
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultDuration{4000};

    explicit NoticeBar(QWidget *parent = nullptr);

    void showNotice(const QString &text);
    void dismiss();
    QString text() const;
    bool isShowing() const;

    // How long a notice stays (tests shorten it).
    void setDuration(std::chrono::milliseconds duration);
    std::chrono::milliseconds duration() const;
    // The hide timer of the notice shown now (inactive when none is shown).
    const QTimer &hideTimer() const;

    // Places the bar at the bottom centre of `area` (the frame calls it on every resize).
    void placeIn(const QRect &area);

signals:
    void shown(const QString &text);

private:
    QLabel *m_text = nullptr;
    QTimer m_hide;
};

} // namespace Core::Ui
