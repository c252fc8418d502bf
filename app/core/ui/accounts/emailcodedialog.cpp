/*
 * Runs a two-step sign-in by e-mailed code inside one dialog. A single button and the Enter key
 * both lead to runStep(), which picks the request by m_step; showStep() then swaps the visible
 * field and texts, and refresh() brings the button and the error line up to date. Both requests
 * share one flow, so they cannot overlap. Since the dialog may close during a request, each
 * coroutine works on its own copy of the calls and checks the flow before it touches the widgets
 * again.
 */
#include "core/ui/accounts/emailcodedialog.h"

#include "core/ui/accounts/codeinput.h"

#include "core/errors/failures.h"
#include "core/errors/translate.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/screenflow.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/outlinedfield.h"
#include "core/ui/kit/widgets/submitonenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

// The sentence shown for a failure of either step: refusals are already sentences.
QString failureText(const std::exception &error)
{
    if (const auto *plain = dynamic_cast<const Core::PlainMessage *>(&error))
        return plain->text();
    return Core::translateBackendError(error);
}

// The dialog's widgets and steps. It belongs to the dialog layer; its tasks check that it is still
// there after every wait.
class EmailCodeContent final : public QWidget
{
public:
    EmailCodeContent(Core::EmailCodeSignIn calls, const QString &startEmail) : m_calls(calls)
    {
        setObjectName(u"emailCode"_s);
        setFixedWidth(420);
        auto *column = new QVBoxLayout(this);
        column->setSpacing(16);
        column->addWidget(makeDialogTitle(u"¿Olvidaste tu contraseña?"_s, this));

        m_explanation = new QLabel(this);
        m_explanation->setObjectName(u"emailCodeExplanation"_s);
        m_explanation->setWordWrap(true);
        setTextRole(m_explanation, TextRole::Body);
        column->addWidget(m_explanation);

        m_email = new QLineEdit(startEmail, this);
        m_email->setObjectName(u"emailCodeEmail"_s);
        m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
        m_emailField = outlinedFieldDecoration(u"Correo"_s, m_email);
        column->addWidget(m_emailField);

        m_code = new CodeInput(this);
        m_code->setObjectName(u"emailCodeCode"_s);
        m_code->setPlaceholderText(u"000000"_s);
        m_code->setAlignment(Qt::AlignCenter);
        // A hint for on-screen keyboards; it does not stop other characters from a hardware
        // keyboard.
        m_code->setInputMethodHints(Qt::ImhDigitsOnly);
        // The theme's style sheet sets the fields' type size; this field's larger one goes the same
        // way.
        m_code->setStyleSheet(u"font-size: 24pt;"_s);
        QFont codeFont = m_code->font();
        codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 6);
        m_code->setFont(codeFont);
        m_code->setMinimumHeight(48);
        m_codeField = outlinedFieldDecoration(u"Código"_s, m_code);
        column->addWidget(m_codeField);

        m_error = new QLabel(this);
        m_error->setObjectName(u"emailCodeError"_s);
        m_error->setWordWrap(true);
        setTextTone(m_error, TextTone::Error);
        column->addWidget(m_error);

        QHBoxLayout *row = makeButtonRow();
        QPushButton *cancel =
            addDialogButton(row, u"Cancelar"_s, u"emailCodeCancel"_s, false, this);
        m_main = addDialogButton(row, u"Enviar código"_s, u"emailCodeSubmit"_s, true, this);
        column->addLayout(row);

        connect(cancel, &QPushButton::clicked, this, [this] { closeDialog(this); });
        connect(m_main, &QPushButton::clicked, this, [this] { runStep(); });
        submitOnEnter([this] { runStep(); }, this, false);
        // Must come last: it uses the labels, fields and button created above.
        showStep();
    }

private:
    void runStep()
    {
        // The Enter key does not go through the button, so disabling the button alone would not
        // stop a second request.
        if (m_steps.running())
            return;
        if (m_step == 1)
            sendSignInCode();
        else
            signInWithEmailCode();
    }

    // Puts the widgets in line with m_step. Both fields exist from the start and one is hidden, so
    // the address typed in step 1 is still there for the sign-in of step 2.
    void showStep()
    {
        const bool first = m_step == 1;
        m_explanation->setText(
            first
                ? u"Te enviamos un código para entrar en este dispositivo. Después eliges una contraseña nueva."_s
                : u"Si el correo está registrado, te enviamos un código. Revisa también tu carpeta de spam."_s);
        m_emailField->setVisible(first);
        m_codeField->setVisible(!first);
        m_main->setText(first ? u"Enviar código"_s : u"Entrar"_s);
        if (!first)
            m_code->setFocus();
        else
            m_email->setFocus();
        refresh();
    }

    // Called right after a flow starts, to disable the button, and again once there is a result.
    // An empty m_errorText hides the line, so it takes no room in the column.
    void refresh()
    {
        m_main->setEnabled(!m_steps.running());
        m_error->setText(m_errorText);
        m_error->setVisible(!m_errorText.isEmpty());
    }

    QCoro::Task<> sendSignInCode()
    {
        // The address is read before the first wait, so later typing does not change the request
        // under way.
        Core::EmailCodeSignIn calls = m_calls; // copied: the call may end after the dialog closed
        const FlowRun flow = m_steps.start(m_main);
        refresh();
        // Kept outside the try block, so that success and failure pass the same check below before
        // any member is used.
        std::optional<QString> failure;
        try {
            auto sending = calls.sendCode(m_email->text().trimmed());
            co_await sending;
        } catch (const std::exception &error) {
            failure = failureText(error);
        }
        // After the wait the dialog may be gone, and with it m_step, m_errorText and the widgets.
        if (!flow.alive())
            co_return;
        if (failure) {
            // The step stays at 1, so the same button asks for a code again. The error of an
            // earlier try is cleared only on success.
            m_errorText = *failure;
        } else {
            m_step = 2;
            m_errorText.clear();
        }
        showStep();
    }

    QCoro::Task<> signInWithEmailCode()
    {
        Core::EmailCodeSignIn calls = m_calls; // copied: the call may end after the dialog closed
        const FlowRun flow = m_steps.start(m_main);
        refresh();
        std::optional<QString> failure;
        try {
            // The address comes from the field that step 2 hides. It is trimmed again, while the
            // code is passed on just as typed.
            auto signingIn = calls.signIn(m_email->text().trimmed(), m_code->text());
            co_await signingIn;
            // Success ends the dialog, which also completes the wait in showEmailCodeDialog().
            if (flow.alive())
                closeDialog(this);
        } catch (const std::exception &error) {
            failure = failureText(error);
        }
        // Checked separately from the test above, because a failed sign-in arrives here without
        // having passed it.
        if (!flow.alive())
            co_return;
        if (failure)
            m_errorText = *failure;
        // Not showStep(): the step has not changed, so the focus stays where the user left it.
        refresh();
    }

    Core::EmailCodeSignIn m_calls;
    QLabel *m_explanation = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_code = nullptr;
    QWidget *m_emailField = nullptr;
    QWidget *m_codeField = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_main = nullptr;
    QString m_errorText;
    // 1 asks for the address, 2 for the code. It moves forward once, when a code was sent; to
    // change the address the user has to open the dialog anew.
    int m_step = 1;
    ScreenFlow m_steps{this};
};

} // namespace

QCoro::Task<> showEmailCodeDialog(Core::EmailCodeSignIn calls, QWidget *context, QString startEmail)
{
    auto *content = new EmailCodeContent(calls, startEmail.trimmed());
    DialogOptions options;
    options.name = u"emailCodeDialog"_s;
    auto shown = showDialog(context, content, options);
    // The task waits here until the dialog closes, whether by a sign-in or by "Cancelar". The
    // caller is not told which of the two it was.
    co_await shown;
}

} // namespace Core::Ui
