/*
 * Stands in for the user at the shared dialogs: a test queues answers beforehand, and each dialog
 * that asks takes the front one. Construction installs the object as the current answer source and
 * destruction puts the former one back, so nested instances must end in reverse order of creation.
 * Forms and confirms share a single queue, so answers have to be queued in the order the dialogs
 * will appear.
 */
#include "dialoganswers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace TestSupport {

DialogAnswers::DialogAnswers() : m_previous(Core::Ui::dialogAnswerSource())
{
    Core::Ui::dialogAnswerSource() = this;
}

DialogAnswers::~DialogAnswers()
{
    Core::Ui::dialogAnswerSource() = m_previous;
    EXPECT_TRUE(m_queue.isEmpty()) << m_queue.size() << " queued dialog answer(s) were never used";
}

DialogAnswers &DialogAnswers::confirmWith(bool answer)
{
    m_queue.append(answer);
    return *this;
}

DialogAnswers &DialogAnswers::submitForm(Core::Ui::FormResult values)
{
    m_queue.append(std::move(values));
    return *this;
}

DialogAnswers &DialogAnswers::cancelForm()
{
    m_queue.append(Cancel{});
    return *this;
}

DialogAnswers &DialogAnswers::showNext()
{
    m_queue.append(Show{});
    return *this;
}

// The outer optional says whether the dialog is answered at all, the inner one whether it was
// submitted: an empty outer lets it show, an empty inner cancels it.
std::optional<std::optional<Core::Ui::FormResult>>
DialogAnswers::formAnswer(const QString &title, const Core::Ui::FormFields &)
{
    m_asked.append(u"form: "_s + title);
    if (m_queue.isEmpty()) {
        ADD_FAILURE() << "form dialog \"" << title.toStdString()
                      << "\" shown with no answer queued";
        // The spelled-out type matters: a bare nullopt would empty the outer optional and let the
        // dialog show.
        return std::optional<Core::Ui::FormResult>();
    }
    // Taken before its kind is checked, so a mismatched answer is used up and cannot reach the
    // next dialog.
    const Answer answer = m_queue.takeFirst();
    if (std::holds_alternative<Show>(answer))
        return std::nullopt;
    if (std::holds_alternative<Cancel>(answer))
        return std::optional<Core::Ui::FormResult>();
    if (const auto *values = std::get_if<Core::Ui::FormResult>(&answer))
        return std::optional<Core::Ui::FormResult>(*values);
    ADD_FAILURE() << "form dialog \"" << title.toStdString() << "\" got a confirm answer";
    return std::optional<Core::Ui::FormResult>();
}

std::optional<bool> DialogAnswers::confirmAnswer(const QString &message)
{
    m_asked.append(u"confirm: "_s + message);
    if (m_queue.isEmpty()) {
        ADD_FAILURE() << "confirm \"" << message.toStdString() << "\" shown with no answer queued";
        return false;
    }
    const Answer answer = m_queue.takeFirst();
    if (std::holds_alternative<Show>(answer))
        return std::nullopt;
    // Cancel belongs to forms only; for a confirm it ends in the failure below.
    if (const bool *yes = std::get_if<bool>(&answer))
        return *yes;
    ADD_FAILURE() << "confirm \"" << message.toStdString() << "\" got a form answer";
    return false;
}

} // namespace TestSupport
