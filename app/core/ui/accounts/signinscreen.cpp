/*
 * Builds the sign-in page and runs its two requests, signing in and creating an account, through
 * one shared submit coroutine that allows a single request at a time. Before a sign-in is sent,
 * its address is parked in the accounts context for a later offer to remember it, and a failed
 * request withdraws it. A floating list under the e-mail field suggests remembered addresses; it
 * follows typing and focus, and is positioned by hand because it belongs to no layout.
 */
#include "core/ui/accounts/signinscreen.h"

#include "core/accounts/passwordrules.h"
#include "core/ui/accounts/accountscontext.h"
#include "core/ui/accounts/rememberemail.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/brandlogo.h"
#include "core/ui/kit/widgets/outlinedfield.h"
#include "core/ui/kit/widgets/submitonenter.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

constexpr int kColumnWidth = 380;

} // namespace

// The services are optional callbacks and pointers, so each is tested before use. The column sits
// between two equal stretches inside a resizable scroll area: it is centred when there is room and
// scrolls when the window is too low.
SignInScreen::SignInScreen(Core::PasswordSignIn signIn, AccountsContext &accounts,
                           SignInServices services, QWidget *parent)
    : QWidget(parent), m_signInCalls(signIn), m_accounts(accounts), m_services(std::move(services))
{
    setObjectName(u"signInScreen"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"signInScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto *canvas = new QWidget;
    auto *centre = new QVBoxLayout(canvas);
    centre->setContentsMargins(24, 32, 24, 32);
    centre->addStretch(1);
    auto *column = new QWidget(canvas);
    column->setObjectName(u"signInColumn"_s);
    column->setMaximumWidth(kColumnWidth);
    column->setMinimumWidth(280);
    centre->addWidget(column, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    scroll->setWidget(canvas);

    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(new BrandLogo(96, column), 0, Qt::AlignHCenter);

    auto *title = new QLabel(u"Vendalia"_s, column);
    title->setObjectName(u"signInTitle"_s);
    setTextRole(title, TextRole::Headline);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::ExtraBold);
    title->setFont(titleFont);
    title->setStyleSheet(u"font-weight: 800;"_s);
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    auto *subtitle = new QLabel(u"Punto de venta"_s, column);
    subtitle->setObjectName(u"signInSubtitle"_s);
    setTextRole(subtitle, TextRole::Title);
    setTextTone(subtitle, TextTone::Primary);
    subtitle->setAlignment(Qt::AlignHCenter);
    layout->addWidget(subtitle);
    layout->addSpacing(12);

    m_email = new QLineEdit(column);
    m_email->setObjectName(u"signInEmail"_s);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_emailField = outlinedFieldDecoration(u"Correo"_s, m_email);
    layout->addWidget(m_emailField);

    m_password = new QLineEdit(column);
    m_password->setObjectName(u"signInPassword"_s);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                    Qt::ImhNoPredictiveText);
    OutlinedField *passwordField = outlinedFieldDecoration(u"Contraseña"_s, m_password);
    m_showPassword = new QToolButton(passwordField);
    m_showPassword->setObjectName(u"signInShowPassword"_s);
    m_showPassword->setAutoRaise(true);
    m_showPassword->setCursor(Qt::PointingHandCursor);
    // Without focus of its own, the button can be clicked while the cursor stays in the password
    // field.
    m_showPassword->setFocusPolicy(Qt::NoFocus);
    m_showPassword->setIconSize(QSize(22, 22));
    passwordField->setTrailing(m_showPassword);
    layout->addWidget(passwordField);
    layout->addSpacing(6);

    m_signIn = addFormButton(layout, column, u"Entrar"_s, u"signInSubmit"_s, ButtonKind::Filled);
    m_signUp =
        addFormButton(layout, column, u"Crear cuenta"_s, u"signInSignUp"_s, ButtonKind::Text);
    m_forgot = addFormButton(layout, column, u"¿Olvidaste tu contraseña?"_s, u"signInForgot"_s,
                             ButtonKind::Text);

    // The suggestion list floats above the column, under the e-mail field.
    m_suggestions = new QListWidget(this);
    m_suggestions->setObjectName(u"signInSuggestions"_s);
    // The list must not take focus: a click on it would otherwise move focus out of the e-mail
    // field, and eventFilter would hide the list before itemClicked arrived.
    m_suggestions->setFocusPolicy(Qt::NoFocus);
    m_suggestions->setIconSize(QSize(18, 18));
    auto *shadow = new QGraphicsDropShadowEffect(m_suggestions);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 90));
    m_suggestions->setGraphicsEffect(shadow);
    m_suggestions->hide();
    // setText does not emit textEdited, so filling in the chosen address does not open the list
    // again.
    connect(m_suggestions, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        m_email->setText(item->text());
        m_suggestions->hide();
        m_email->setFocus();
    });
    // Lets eventFilter see the field gain and lose focus, for which QLineEdit has no signal of its
    // own.
    m_email->installEventFilter(this);
    connect(m_email, &QLineEdit::textEdited, this, [this] { updateSuggestions(); });

    // Enter in the e-mail field only moves on to the password; Enter there submits.
    submitOnEnter([this] { m_password->setFocus(); }, m_email, false);
    submitOnEnter(
        [this] {
            // Enter does not go through the buttons handed to the running request, so it checks
            // for one itself.
            if (!m_submitting.running())
                submitSignIn(false);
        },
        m_password, false);
    connect(m_showPassword, &QToolButton::clicked, this, [this] { togglePasswordShown(); });
    connect(m_signIn, &QPushButton::clicked, this, [this] { submitSignIn(false); });
    connect(m_signUp, &QPushButton::clicked, this, [this] { submitSignIn(true); });
    // Passes on what has been typed so far, which may be empty, so the user need not type it
    // again.
    connect(m_forgot, &QPushButton::clicked, this, [this] {
        if (m_services.openEmailCode)
            m_services.openEmailCode(this, m_email->text().trimmed());
    });

    // The toggle flips the flag first, so starting from true ends in the hidden state and sets
    // echo mode, icon and tooltip in one place.
    m_passwordShown = true;
    togglePasswordShown(); // hidden, with its icon and tooltip
    // Suggestions are filtered from this copy in memory, so typing does not read the store.
    if (m_services.rememberedAddresses)
        m_remembered = loadRememberedEmails(*m_services.rememberedAddresses);
}

void SignInScreen::togglePasswordShown()
{
    // The icon and tooltip describe what the next click does, not the current state: a visible
    // password shows the crossed-out eye.
    m_passwordShown = !m_passwordShown;
    m_password->setEchoMode(m_passwordShown ? QLineEdit::Normal : QLineEdit::Password);
    m_showPassword->setIcon(
        icon(m_passwordShown ? Icon::EyeOff : Icon::Eye, &ColorScheme::onSurfaceVariant));
    m_showPassword->setToolTip(m_passwordShown ? u"Ocultar contraseña"_s : u"Mostrar contraseña"_s);
}

// Both requests share one flow, so a sign-up cannot start during a sign-in or the reverse. Input
// is read once at the start; later edits to the fields do not affect the request under way.
QCoro::Task<> SignInScreen::submitSignIn(bool signUp)
{
    if (m_submitting.running())
        co_return;
    const FlowRun flow = m_submitting.start({m_signIn, m_signUp, m_forgot});
    const QString email = m_email->text().trimmed();
    // The password is not trimmed, unlike the address, because spaces may belong to it.
    const QString password = m_password->text();
    // The rules apply to new passwords only, so an existing account whose password does not meet
    // them can still sign in.
    if (signUp) {
        if (const std::optional<QString> message = Core::checkPasswordRules(password)) {
            showNotice(this, *message);
            co_return;
        }
    }
    // A local reference lets the code after the await reach the context without going through the
    // screen, which may have closed by then.
    AccountsContext &accounts = m_accounts;
    bool ok = false;
    if (signUp) {
        auto action = m_signInCalls.signUp(email, password);
        auto running = runWithFeedback(
            this, std::move(action),
            u"Si el correo es nuevo, te enviamos un mensaje para confirmar la cuenta."_s);
        ok = co_await running;
    } else {
        // The address is noted before the request goes out, so it is already waiting if a
        // successful sign-in leads straight to another screen.
        if (m_services.rememberedAddresses)
            noteEmailToRemember(*m_services.rememberedAddresses, accounts, email);
        auto action = m_signInCalls.signIn(email, password);
        auto running = runWithFeedback(this, std::move(action));
        ok = co_await running;
    }
    // A failed attempt must not leave a possibly mistyped address waiting to be offered.
    if (!ok)
        accounts.pendingEmailToRemember.reset();
}

bool SignInScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_email) {
        if (event->type() == QEvent::FocusIn)
            updateSuggestions();
        else if (event->type() == QEvent::FocusOut)
            m_suggestions->hide();
    }
    // The filter only observes; the event still reaches the field, which needs it for its own
    // focus handling.
    return QWidget::eventFilter(watched, event);
}

void SignInScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_suggestions->isVisible())
        placeSuggestions();
}

// Runs on each edit and whenever the field gains focus. The focus test keeps the list from
// appearing over the page while the user is elsewhere.
void SignInScreen::updateSuggestions()
{
    const QStringList options = emailSuggestions(m_remembered, m_email->text());
    if (options.isEmpty() || !m_email->hasFocus()) {
        m_suggestions->hide();
        return;
    }
    m_suggestions->clear();
    const QIcon history = icon(Icon::History, &ColorScheme::onSurfaceVariant, 18);
    for (const QString &address : options)
        m_suggestions->addItem(new QListWidgetItem(history, address));
    // Placing comes after filling because the height depends on the number of rows and the first
    // row's size hint. Raising keeps the list above the column it overlaps.
    placeSuggestions();
    m_suggestions->show();
    m_suggestions->raise();
}

void SignInScreen::placeSuggestions()
{
    // The list is a child of the screen, not of the column, so the field's lower edge is mapped to
    // screen coordinates, with a gap of 4 pixels.
    const QPoint below = m_emailField->mapTo(this, QPoint(0, m_emailField->height() + 4));
    const int width = qMin(332, m_emailField->width());
    // A row without a usable size hint counts as 36 pixels. Three such rows give 36 * 3 + 12 =
    // 120; six would give 228 and are cut to 220, leaving the rest to scrolling.
    const int rowHeight =
        m_suggestions->sizeHintForRow(0) > 0 ? m_suggestions->sizeHintForRow(0) : 36;
    const int height = qMin(220, rowHeight * m_suggestions->count() + 12);
    m_suggestions->setGeometry(below.x(), below.y(), width, height);
}

} // namespace Core::Ui
