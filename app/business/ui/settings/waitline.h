#pragma once

#include <QPointer>
#include <QProgressBar>

namespace Business::Ui {

// A thin moving line that shows while any wait of a page runs: each hold shows it, and it hides
// when the last hold ends. A hold kept in a coroutine's frame may outlive the line.
class WaitLine final : public QProgressBar
{
    Q_OBJECT
public:
    explicit WaitLine(QWidget *parent = nullptr);

    class Hold
    {
    public:
        explicit Hold(WaitLine *line);
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        ~Hold();

    private:
        QPointer<WaitLine> m_line;
    };

    int holds() const { return m_holds; }

private:
    int m_holds = 0;
};

} // namespace Business::Ui
