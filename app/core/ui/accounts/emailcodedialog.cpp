#include "core/ui/accounts/emailcodedialog.h"

#include "core/ui/accounts/codeinput.h"

#include "core/backend/backend.h"
#include "core/backend/functionerror.h"
#include "core/errors/failures.h"
#include "core/errors/translate.h"
#include "core/format/uuid.h"
#include "core/session/passwordchangeflag.h"
#include "core/store/localstore.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/screenflow.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/outlinedfield.h"
#include "core/ui/kit/widgets/submitonenter.h"

#include <QHBoxLayout>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

const QString kFunction = u"codigo-verificacion"_s;
const QString kDeviceKey = u"equipo:id"_s;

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
    EmailCodeContent(AppContext &app, const QString &startEmail) : m_app(app)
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
        showStep();
    }

private:
    void runStep()
    {
        if (m_steps.running())
            return;
        if (m_step == 1)
            sendSignInCode();
        else
            signInWithEmailCode();
    }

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

    void refresh()
    {
        m_main->setEnabled(!m_steps.running());
        m_error->setText(m_errorText);
        m_error->setVisible(!m_errorText.isEmpty());
    }

    // Reads the fields before its one wait, so it never touches the dialog afterwards.
    QCoro::Task<Json> body(const char *action, bool withCode)
    {
        Json b = Json::object();
        b["accion"] = action;
        b["correo"] = Core::toStd(m_email->text().trimmed());
        if (withCode)
            b["codigo"] = Core::toStd(codeDigits(m_code->text()));
        Core::LocalStore &store = m_app.store;
        auto device = deviceIdentifier(store);
        const QString id = co_await device;
        b["dispositivo"] = Core::toStd(id);
        b["nombre"] = Core::toStd(deviceName());
        co_return b;
    }

    QCoro::Task<> sendSignInCode()
    {
        Backend::BackendClient &backend = m_app.backend;
        const FlowRun flow = m_steps.start(m_main);
        refresh();
        std::optional<QString> failure;
        try {
            auto making = body("olvido", false);
            Json request = co_await making;
            auto calling = callVerificationCode(backend, std::move(request));
            co_await calling;
        } catch (const std::exception &error) {
            failure = failureText(error);
        }
        if (!flow.alive())
            co_return;
        if (failure) {
            m_errorText = *failure;
        } else {
            m_step = 2;
            m_errorText.clear();
        }
        showStep();
    }

    QCoro::Task<> signInWithEmailCode()
    {
        AppContext &app = m_app;
        const FlowRun flow = m_steps.start(m_main);
        refresh();
        std::optional<QString> failure;
        try {
            auto making = body("entrar", true);
            Json request = co_await making;
            auto calling = callVerificationCode(app.backend, std::move(request));
            const Json reply = co_await calling;
            app.passwordChange.set(true);
            // A reply without a token hash is a failure, never a verification of "null".
            const std::optional<QString> tokenHash = Core::maybeText(reply, "token_hash");
            if (!tokenHash || tokenHash->isEmpty())
                throw Core::PlainMessage(u"No se pudo completar"_s);
            auto verifying = app.backend.auth().verifyTokenHash(*tokenHash, u"magiclink"_s);
            co_await verifying;
            if (flow.alive())
                closeDialog(this);
        } catch (const std::exception &error) {
            failure = failureText(error);
            app.passwordChange.set(false);
        }
        if (!flow.alive())
            co_return;
        if (failure)
            m_errorText = *failure;
        refresh();
    }

    AppContext &m_app;
    QLabel *m_explanation = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_code = nullptr;
    QWidget *m_emailField = nullptr;
    QWidget *m_codeField = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_main = nullptr;
    QString m_errorText;
    int m_step = 1;
    ScreenFlow m_steps{this};
};

} // namespace

QString verificationRefusalText(int status, const Json &body)
{
    const Json details = body.is_object() ? body : Json::object();
    if (status == 429) {
        const std::optional<double> espera = Core::maybeNumber(details, "espera");
        const qint64 wait = espera ? qint64(std::trunc(*espera)) : 60;
        if (wait < 600)
            return u"Espera %1 segundos para pedir otro código."_s.arg(wait);
        return u"Pediste demasiados códigos. Intenta en una hora."_s;
    }
    const QString error = Core::maybeText(details, "error").value_or(u"No se pudo completar"_s);
    const std::optional<double> restantes = Core::maybeNumber(details, "restantes");
    if (restantes && *restantes > 0)
        return error + u" (te quedan %1 intentos)"_s.arg(qint64(*restantes));
    return error;
}

QCoro::Task<Json> callVerificationCode(Backend::BackendClient &backend, Json body)
{
    std::optional<QString> refusal;
    try {
        auto invoking = backend.functions().invoke(kFunction, std::move(body));
        Backend::FunctionReply reply = co_await invoking;
        co_return reply.body.is_object() ? reply.body : Json::object();
    } catch (const Backend::FunctionError &error) {
        refusal = verificationRefusalText(error.status(), error.body());
    }
    throw Core::PlainMessage(*refusal);
}

QString codeDigits(const QString &typed)
{
    QString digits;
    for (const QChar c : typed) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits;
}

QCoro::Task<QString> deviceIdentifier(Core::LocalStore &store)
{
    if (const std::optional<QString> kept = store.getText(kDeviceKey); kept && !kept->isEmpty())
        co_return *kept;
    const QString made = Core::newUuid();
    try {
        co_await store.setText(kDeviceKey, made);
    } catch (const std::exception &) {
        // Memory keeps it for this run; the next write tries again.
    }
    co_return made;
}

QString deviceName()
{
    return u"Windows · "_s + QHostInfo::localHostName();
}

QCoro::Task<> showEmailCodeDialog(AppContext &app, QWidget *context, QString startEmail)
{
    auto *content = new EmailCodeContent(app, startEmail.trimmed());
    DialogOptions options;
    options.name = u"emailCodeDialog"_s;
    auto shown = showDialog(context, content, options);
    co_await shown;
}

} // namespace Core::Ui
