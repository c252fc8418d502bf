/*
 * Shows one notice at a time and hides it when a single-shot timer runs out. Both showNotice()
 * overloads set up the action button first, because present() measures the bar with it before
 * showing the bar and restarting the timer.
 */
#include "core/ui/kit/frame/noticebar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace Core::Ui {

NoticeBar::NoticeBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(u"noticeBar"_s);
    setAttribute(Qt::WA_StyledBackground);
    m_text = new QLabel(this);
    m_text->setObjectName(u"noticeText"_s);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(m_text);
    m_action = new QPushButton(this);
    m_action->setObjectName(u"noticeAction"_s);
    m_action->setFlat(true);
    m_action->hide();
    layout->addWidget(m_action);
    connect(m_action, &QPushButton::clicked, this, [this] {
        // The action is moved out and the bar closed before it runs, so a new notice shown by the
        // action is not hidden straight away.
        const std::function<void()> run = std::move(m_run);
        m_run = nullptr;
        dismiss();
        if (run)
            run();
    });
    m_hide.setSingleShot(true);
    m_hide.setInterval(defaultDuration);
    connect(&m_hide, &QTimer::timeout, this, &NoticeBar::dismiss);
    hide();
}

void NoticeBar::showNotice(const QString &text, std::chrono::milliseconds duration,
                           const QString &actionLabel, std::function<void()> action)
{
    m_run = std::move(action);
    m_action->setText(actionLabel);
    m_action->show();
    present(text, duration);
}

void NoticeBar::showNotice(const QString &text)
{
    m_run = nullptr;
    m_action->hide();
    present(text, m_duration);
}

void NoticeBar::present(const QString &text, std::chrono::milliseconds duration)
{
    m_text->setText(text);
    if (parentWidget())
        placeIn(parentWidget()->rect());
    show();
    m_hide.start(duration);
    emit shown(text);
}

void NoticeBar::dismiss()
{
    m_hide.stop();
    hide();
}

QString NoticeBar::text() const
{
    return m_text->text();
}

bool NoticeBar::isShowing() const
{
    return !isHidden();
}

void NoticeBar::setDuration(std::chrono::milliseconds duration)
{
    m_duration = duration;
    // This also restarts a running timer, so a notice already on screen stays for the full new
    // duration.
    m_hide.setInterval(duration);
}

std::chrono::milliseconds NoticeBar::duration() const
{
    return m_duration;
}

const QTimer &NoticeBar::hideTimer() const
{
    return m_hide;
}

void NoticeBar::placeIn(const QRect &area)
{
    // An area 500 wide gives 468, one of 1000 is capped at 600, and one of 180 still gets 200. The
    // label's width is fixed before measuring because its wrapped height depends on it.
    const int width = std::min(600, std::max(200, area.width() - 32));
    m_text->setFixedWidth(width - 32 -
                          (m_action->isHidden() ? 0 : m_action->sizeHint().width() + 8));
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    // QRect::bottom() is the last row inside, hence the + 1: in an area 400 high at y 0, a bar 50
    // high starts at 334 and leaves 16 below it.
    setGeometry(area.x() + (area.width() - width) / 2, area.bottom() - 16 - height + 1, width,
                height);
}

} // namespace Core::Ui
