#pragma once

#include "core/ui/kit/dialogs/dialogseam.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace TestSupport {

// Answers the shared dialogs (form and confirm) from a queue, in order, while it lives. The
// destructor fails the test when a queued answer was never asked for (a dialog that never appeared
// cannot pass silently) and an unexpected dialog fails at once. `asked()` lists what was shown.
class DialogAnswers final : public Core::Ui::DialogAnswerSource
{
public:
    DialogAnswers();
    ~DialogAnswers() override;

    DialogAnswers &confirmWith(bool answer);
    DialogAnswers &submitForm(Core::Ui::FormResult values);
    DialogAnswers &cancelForm();
    // Lets the next dialog show itself (for a test that drives it by hand).
    DialogAnswers &showNext();

    // "form: <title>" or "confirm: <message>", in the order they were asked.
    const QStringList &asked() const { return m_asked; }
    qsizetype pending() const { return m_queue.size(); }

    std::optional<std::optional<Core::Ui::FormResult>>
    formAnswer(const QString &title, const Core::Ui::FormFields &fields) override;
    std::optional<bool> confirmAnswer(const QString &message) override;

private:
    struct Show
    {
    };
    struct Cancel
    {
    };
    using Answer = std::variant<bool, Core::Ui::FormResult, Cancel, Show>;
    QList<Answer> m_queue;
    QStringList m_asked;
    Core::Ui::DialogAnswerSource *m_previous = nullptr;
};

} // namespace TestSupport
