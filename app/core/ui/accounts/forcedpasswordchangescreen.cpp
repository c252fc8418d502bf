/*
 * Makes the user choose a new password and repeat it, with the rules ticked off while typing. Each
 * edit of the first field rechecks the rules and hides an old error. Saving checks the rules and
 * the repetition locally, then sends the password under a time limit, with one save at a time.
 * Success shows a notice and lowers the password-change flag as the last step; a failure leaves
 * the flag set and the screen open for another try.
 */
#include "core/ui/accounts/forcedpasswordchangescreen.h"

#include "core/ui/kit/widgets/submitonenter.h"

#include "core/accounts/passwordrules.h"
#include "core/errors/failures.h"
#include "core/errors/translate.h"
#include "core/session/passwordchangeflag.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/icons/iconview.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/errorline.h"
#include "core/ui/kit/widgets/outlinedfield.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

// A fixed green, the same in every theme; the icon of an unmet rule takes its colour from the
// scheme instead.
const QColor kRuleMet(76, 175, 80);

} // namespace

ForcedPasswordChangeScreen::ForcedPasswordChangeScreen(Core::PasswordChange change,
                                                       PasswordChangeServices services,
                                                       QWidget *parent)
    : QWidget(parent), m_change(change), m_services(std::move(services))
{
    setObjectName(u"passwordChangeScreen"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    // Created without a parent, because setWidget() below hands it to the scroll area.
    auto *canvas = new QWidget;
    auto *centre = new QVBoxLayout(canvas);
    centre->setContentsMargins(24, 32, 24, 32);
    // Equal stretches above and below keep the column in the middle of a tall window; in a low one
    // the scroll area takes over.
    centre->addStretch(1);
    auto *column = new QWidget(canvas);
    column->setMaximumWidth(380);
    column->setMinimumWidth(280);
    centre->addWidget(column, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    scroll->setWidget(canvas);

    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto *lockIcon = new IconView(icon(Icon::LockReset, &ColorScheme::primary, 56), 56, column);
    lockIcon->setObjectName(u"passwordChangeIcon"_s);
    layout->addWidget(lockIcon, 0, Qt::AlignHCenter);
    auto *title = new QLabel(u"Actualiza tu contraseña"_s, column);
    title->setObjectName(u"passwordChangeTitle"_s);
    setTextRole(title, TextRole::Headline);
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    layout->addWidget(title);
    auto *lead = new QLabel(
        u"Por seguridad, las contraseñas ahora deben ser más largas. Elige una nueva para seguir."_s,
        column);
    lead->setWordWrap(true);
    lead->setAlignment(Qt::AlignHCenter);
    setTextRole(lead, TextRole::Body);
    setTextTone(lead, TextTone::Variant);
    layout->addWidget(lead);
    layout->addSpacing(8);

    m_password = new QLineEdit(column);
    m_password->setObjectName(u"newPassword"_s);
    m_password->setEchoMode(QLineEdit::Password);
    OutlinedField *passwordField = outlinedFieldDecoration(u"Contraseña nueva"_s, m_password);
    m_showPassword = new QToolButton(passwordField);
    m_showPassword->setObjectName(u"newPasswordShow"_s);
    m_showPassword->setAutoRaise(true);
    // A click on the eye must not take the keyboard focus from the field being typed in. It also
    // keeps the button out of the Tab order.
    m_showPassword->setFocusPolicy(Qt::NoFocus);
    m_showPassword->setCursor(Qt::PointingHandCursor);
    m_showPassword->setIconSize(QSize(22, 22));
    passwordField->setTrailing(m_showPassword);
    layout->addWidget(passwordField);

    m_repeat = new QLineEdit(column);
    m_repeat->setObjectName(u"repeatPassword"_s);
    m_repeat->setEchoMode(QLineEdit::Password);
    layout->addWidget(outlinedFieldDecoration(u"Repite la contraseña"_s, m_repeat));

    // The order must match `met` in updateRules(): index 0 is the length, 1 the letter, 2 the
    // digit. The index also ends the object names, as in passwordRule0.
    const QString ruleTexts[3] = {u"10 caracteres o más"_s, u"Al menos una letra"_s,
                                  u"Al menos un número"_s};
    auto *rules = new QVBoxLayout;
    rules->setSpacing(6);
    rules->setContentsMargins(4, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        m_ruleIcons[i] = new IconView(QIcon(), 18, column);
        m_ruleIcons[i]->setObjectName(u"passwordRuleIcon%1"_s.arg(i));
        m_ruleIcons[i]->setFixedSize(18, 18);
        row->addWidget(m_ruleIcons[i]);
        auto *text = new QLabel(ruleTexts[i], column);
        text->setObjectName(u"passwordRule%1"_s.arg(i));
        setTextRole(text, TextRole::BodySmall);
        row->addWidget(text, 1);
        rules->addLayout(row);
    }
    layout->addLayout(rules);

    m_error = new ErrorLine(2, column);
    m_error->setObjectName(u"passwordChangeError"_s);
    m_error->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextTone(m_error, TextTone::Error);
    // Hidden until there is a message; clearError() relies on this state.
    m_error->hide();
    layout->addWidget(m_error);
    layout->addSpacing(6);

    m_save = addFormButton(layout, column, u"Guardar y entrar"_s, u"passwordChangeSave"_s,
                           ButtonKind::Filled);
    m_signOut =
        addFormButton(layout, column, u"Salir"_s, u"passwordChangeSignOut"_s, ButtonKind::Text);

    // Enter in the first field moves on to the second, and Enter there saves, so the form can be
    // filled in without the mouse.
    submitOnEnter([this] { m_repeat->setFocus(); }, m_password, false);
    submitOnEnter([this] { saveNewPassword(); }, m_repeat, false);
    // Only the first field is measured against the rules; the repetition is compared when saving.
    connect(m_password, &QLineEdit::textChanged, this, [this] {
        clearError();
        updateRules();
    });
    connect(m_repeat, &QLineEdit::textChanged, this, [this] { clearError(); });
    connect(m_showPassword, &QToolButton::clicked, this, [this] { togglePasswordShown(); });
    connect(m_save, &QPushButton::clicked, this, [this] { saveNewPassword(); });
    connect(m_signOut, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so without a service the button does
        // nothing.
        if (m_services.signOut)
            m_services.signOut();
    });

    // Set to true so that the toggle turns it to false: one call then gives the hidden mode, the
    // icon and the tooltip their first state, with no second copy of that code.
    m_passwordShown = true;
    togglePasswordShown();
    updateRules();
}

// Switches both fields together, so the two entries can be compared by eye. The icon and the
// tooltip name what the next click does, not the present state.
void ForcedPasswordChangeScreen::togglePasswordShown()
{
    m_passwordShown = !m_passwordShown;
    const auto mode = m_passwordShown ? QLineEdit::Normal : QLineEdit::Password;
    m_password->setEchoMode(mode);
    m_repeat->setEchoMode(mode);
    m_showPassword->setIcon(
        icon(m_passwordShown ? Icon::EyeOff : Icon::Eye, &ColorScheme::onSurfaceVariant));
    m_showPassword->setToolTip(m_passwordShown ? u"Ocultar contraseña"_s : u"Mostrar contraseña"_s);
}

void ForcedPasswordChangeScreen::updateRules()
{
    // An empty field is checked like any other text, which gives the icons their first state when
    // the constructor calls this.
    const Core::PasswordRuleStatus status = Core::passwordRuleStatus(m_password->text());
    const bool met[3] = {status.longEnough, status.hasLetter, status.hasDigit};
    for (int i = 0; i < 3; ++i) {
        // Keeps the result readable on the widget itself, since an icon cannot be asked which rule
        // state it shows.
        m_ruleIcons[i]->setProperty("met", met[i]);
        m_ruleIcons[i]->setIcon(met[i] ? iconInColor(Icon::CheckCircle, kRuleMet, 18)
                                       : icon(Icon::Circle, &ColorScheme::outline, 18));
    }
}

void ForcedPasswordChangeScreen::clearError()
{
    // isHidden() looks at the line's own state. isVisible() would also be false while the whole
    // screen is not shown, and an old message would then stay.
    if (m_error->isHidden())
        return;
    m_error->clear();
    m_error->hide();
}

void ForcedPasswordChangeScreen::showPasswordChangeError(const QString &message, bool focusRepeat)
{
    m_error->setText(message);
    m_error->show();
    // Goes to the field to correct: the repetition when the two differ, otherwise the password.
    // Its text is selected, so typing replaces it.
    QLineEdit *field = focusRepeat ? m_repeat : m_password;
    field->setFocus();
    field->selectAll();
}

QCoro::Task<> ForcedPasswordChangeScreen::saveNewPassword()
{
    // Enter in the second field comes here without passing the button, so a save under way has to
    // be recognised here.
    if (m_saving.running())
        co_return;
    // One copy serves the checks and the request; edits made during the wait do not change what is
    // saved.
    const QString password = m_password->text();
    // The rules come before the comparison: "abc" repeated as "abd" reports the broken rule, not
    // the difference.
    if (const std::optional<QString> message = Core::checkPasswordRules(password)) {
        showPasswordChangeError(*message);
        co_return;
    }
    if (password != m_repeat->text()) {
        showPasswordChangeError(u"Las contraseñas no coinciden."_s, true);
        co_return;
    }
    // Copied before the wait, so the last step reads no member of this screen.
    Core::PasswordChangeFlag *const flag = m_services.flag;
    const FlowRun flow = m_saving.start({m_save, m_signOut});
    // A message left from an earlier try would look like the result of this one.
    clearError();
    std::optional<QString> failure;
    try {
        // m_limit is 20000 ms unless setSaveLimit() changed it.
        auto saving = m_change.save(password, m_limit);
        co_await saving;
    } catch (const Core::TimeoutError &) {
        // This handler has to stand before the general one, which would otherwise be free to take
        // a timeout and give it the general translation.
        failure = u"El servidor no respondió. Revisa tu internet e inténtalo de nuevo."_s;
    } catch (const std::exception &error) {
        failure = Core::translateBackendError(error);
    }
    // What follows uses the widgets, so it stops here when the screen is no longer shown.
    if (!flow.shown())
        co_return;
    if (failure) {
        showPasswordChangeError(*failure);
        co_return;
    }
    showNotice(this, u"Contraseña actualizada."_s);
    // Comes last, because lowering the flag makes the root view move on from this screen.
    if (flag)
        flag->set(false);
}

} // namespace Core::Ui
