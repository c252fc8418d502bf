#pragma once

#include <functional>

#include <QFrame>
#include <QTimer>

#include <chrono>

class QLabel;
class QPushButton;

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
    // A notice with one action button for `duration`; the button runs `action` and closes the
    // notice.
    void showNotice(const QString &text, std::chrono::milliseconds duration,
                    const QString &actionLabel, std::function<void()> action);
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
    void present(const QString &text, std::chrono::milliseconds duration);

    QLabel *m_text = nullptr;
    QPushButton *m_action = nullptr;
    std::function<void()> m_run;
    QTimer m_hide;
    std::chrono::milliseconds m_duration = defaultDuration;
};

} // namespace Core::Ui
