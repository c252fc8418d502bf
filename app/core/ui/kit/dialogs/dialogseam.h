#pragma once

#include "core/ui/kit/dialogs/formdialog.h"

#include <optional>

namespace Core::Ui {

// Test seam of the shared dialogs: while a source is installed, each dialog first asks it for a
// prepared answer and shows itself only when it has none.
class DialogAnswerSource
{
public:
    virtual ~DialogAnswerSource() = default;
    // An answer for showFormDialog (itself nothing for "cancelled"), or nothing to show the dialog.
    virtual std::optional<std::optional<FormResult>> formAnswer(const QString &title,
                                                                const FormFields &fields) = 0;
    virtual std::optional<bool> confirmAnswer(const QString &message) = 0;
};

inline DialogAnswerSource *&dialogAnswerSource()
{
    static DialogAnswerSource *source = nullptr;
    return source;
}

} // namespace Core::Ui
