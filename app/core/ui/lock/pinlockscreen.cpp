/*
 * Runs the lock form: a progress page while the opening check is pending, then one form whose
 * parts are shown or hidden by mode. The check's answer goes through applyMode(); a submitted
 * secret goes through submitPin() and runAttempt(), and a refusal returns to applyMode() with an
 * error text. m_mode stays empty until the check ends, and the input handlers do nothing before
 * that. Both coroutines hold their own reference to the unlock object and test their flow after
 * waiting, before they touch any member.
 */
#include "core/ui/lock/pinlockscreen.h"

#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/icons/iconview.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/errorline.h"
#include "core/ui/kit/widgets/outlinedfield.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using Core::PinLockMode;

namespace Core::Ui {

namespace {

constexpr int ColumnWidth = 340;

// The indeterminate ring shown while the opening check runs; it turns only while visible.
class ProgressRing final : public QWidget
{
public:
    explicit ProgressRing(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(u"lockProgress"_s);
        setFixedSize(48, 48);
        m_timer.setInterval(16);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            // The wrap is seamless: 360 steps of 6 degrees are six full turns, and the sine below
            // repeats every 180 steps.
            m_step = (m_step + 1) % 360;
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(currentScheme().primary, 4, Qt::SolidLine, Qt::RoundCap));
        // The inset leaves room for the 4 px pen and its round caps, which reach 2 px beyond the
        // arc.
        const QRectF ring = QRectF(rect()).adjusted(4, 4, -4, -4);
        // The arc's length swings between 60 and 260 degrees: step 0 gives 160, step 45 gives 260
        // and step 135 gives 60.
        const int sweep = 60 + int(200 * (0.5 + 0.5 * std::sin(m_step * M_PI / 90.0)));
        // drawArc() counts in sixteenths of a degree, and the negative start angle makes the ring
        // turn clockwise.
        p.drawArc(ring, -m_step * 6 * 16, sweep * 16);
    }
    void showEvent(QShowEvent *event) override
    {
        m_timer.start();
        QWidget::showEvent(event);
    }
    void hideEvent(QHideEvent *event) override
    {
        m_timer.stop();
        QWidget::hideEvent(event);
    }

private:
    int m_step = 0;
    QTimer m_timer;
};

// The input has no parent yet; the outlined field it is handed to adopts it. The digit hints only
// advise on-screen keyboards and do not filter typed characters.
QLineEdit *makeSecretInput(const QString &name, bool digits)
{
    auto *input = new QLineEdit;
    input->setObjectName(name);
    input->setEchoMode(QLineEdit::Password);
    input->setAlignment(Qt::AlignCenter);
    input->setMaxLength(digits ? 12 : 256);
    if (digits)
        input->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData |
                                   Qt::ImhNoPredictiveText);
    QFont f = input->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    input->setFont(f);
    input->setMinimumHeight(44);
    return input;
}

} // namespace

PinLockScreen::PinLockScreen(std::shared_ptr<Core::PinUnlock> unlock, QString email,
                             std::function<void()> switchUser, QWidget *parent)
    : QWidget(parent), m_unlock(std::move(unlock)), m_switchUser(std::move(switchUser))
{
    setObjectName(u"pinLockScreen"_s);
    setAutoFillBackground(false);
    m_pages = new QStackedLayout(this);

    m_progress = new QWidget;
    auto *progressColumn = new QVBoxLayout(m_progress);
    progressColumn->addStretch(1);
    progressColumn->addWidget(new ProgressRing, 0, Qt::AlignCenter);
    progressColumn->addStretch(1);
    m_pages->addWidget(m_progress);

    // The form scrolls on very short windows instead of being cut.
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content grows with the viewport, so the stretches above and below can centre the column;
    // scroll bars appear only when it no longer fits.
    scroll->setWidgetResizable(true);
    scroll->setObjectName(u"lockForm"_s);
    auto *content = new QWidget;
    scroll->setWidget(content);
    m_form = scroll;
    m_pages->addWidget(scroll);

    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    auto *column = new QWidget(content);
    column->setMaximumWidth(ColumnWidth);
    column->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *items = new QVBoxLayout(column);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(12);
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    m_icon = new IconView(icon(Icon::LockClock, &ColorScheme::primary, 56), 56, column);
    m_icon->setObjectName(u"lockIcon"_s);
    items->addWidget(m_icon, 0, Qt::AlignHCenter);
    items->addSpacing(4);

    m_title = new QLabel(column);
    m_title->setObjectName(u"lockTitle"_s);
    setTextRole(m_title, TextRole::Headline);
    m_title->setAlignment(Qt::AlignCenter);
    items->addWidget(m_title);

    m_email = new QLabel(email, column);
    m_email->setObjectName(u"lockEmail"_s);
    setTextRole(m_email, TextRole::BodySmall);
    m_email->setAlignment(Qt::AlignCenter);
    items->addWidget(m_email);

    m_instruction = new QLabel(column);
    m_instruction->setObjectName(u"lockInstruction"_s);
    setTextRole(m_instruction, TextRole::Body);
    m_instruction->setAlignment(Qt::AlignCenter);
    m_instruction->setWordWrap(true);
    items->addWidget(m_instruction);
    items->addSpacing(8);

    // All three inputs exist in every mode and are only shown or hidden, so their text survives a
    // change of mode.
    m_pinInput = makeSecretInput(u"lockPinInput"_s, true);
    m_pinField = outlinedFieldDecoration(u"PIN"_s, m_pinInput);
    items->addWidget(m_pinField);
    m_passwordInput = makeSecretInput(u"lockPasswordInput"_s, false);
    m_passwordField = outlinedFieldDecoration(u"Contraseña"_s, m_passwordInput);
    items->addWidget(m_passwordField);
    m_repeatInput = makeSecretInput(u"lockRepeatInput"_s, true);
    m_repeatField = outlinedFieldDecoration(u"Repite el PIN"_s, m_repeatInput);
    items->addWidget(m_repeatField);

    m_error = new ErrorLine(2, column);
    m_error->setObjectName(u"lockError"_s);
    m_error->hide();
    items->addWidget(m_error);

    m_submit = new QPushButton(column);
    m_submit->setObjectName(u"lockSubmit"_s);
    setButtonKind(m_submit, ButtonKind::Filled);
    m_submit->setMinimumHeight(44);
    connect(m_submit, &QPushButton::clicked, this, &PinLockScreen::submitPin);
    items->addSpacing(4);
    items->addWidget(m_submit);

    m_usePassword = new QPushButton(u"Usar mi contraseña"_s, column);
    m_usePassword->setObjectName(u"lockUsePassword"_s);
    setButtonKind(m_usePassword, ButtonKind::Text);
    connect(m_usePassword, &QPushButton::clicked, this, &PinLockScreen::usePassword);
    items->addWidget(m_usePassword);

    m_switchUserButton = new QPushButton(u"Cambiar de usuario"_s, column);
    m_switchUserButton->setObjectName(u"lockSwitchUser"_s);
    setButtonKind(m_switchUserButton, ButtonKind::Text);
    connect(m_switchUserButton, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw.
        if (m_switchUser)
            m_switchUser();
    });
    items->addWidget(m_switchUserButton);

    // Enter in the main field tries the PIN, except while a new one is being created, where the
    // repeat field comes next; Enter in the repeat field saves it.
    auto mainEnter = [this] {
        // Enter does not pass through the submit button, so it needs its own check. An empty
        // m_mode must also be caught before it is dereferenced below.
        if (m_attempts.running() || !m_mode)
            return;
        if (*m_mode == PinLockMode::Creating) {
            m_repeatInput->setFocus(Qt::TabFocusReason);
            return;
        }
        submitPin();
    };
    connect(m_pinInput, &QLineEdit::returnPressed, this, mainEnter);
    connect(m_passwordInput, &QLineEdit::returnPressed, this, mainEnter);
    connect(m_repeatInput, &QLineEdit::returnPressed, this, [this] {
        if (!m_attempts.running())
            submitPin();
    });

    // The signal comes only with a switch of scheme, so the first styling is a direct call.
    connect(themeNotifier(), &ThemeNotifier::schemeChanged, this, &PinLockScreen::restyle);
    restyle();
    m_pages->setCurrentWidget(m_progress);
    // Comes last because the coroutine starts running inside this call and may go on to use any
    // widget built above. Dropping the returned task does not stop it.
    checkPinConfigured();
}

PinLockScreen::~PinLockScreen() = default;

void PinLockScreen::restyle()
{
    const ColorScheme &c = currentScheme();
    // This colour is fixed in the label's own style sheet, so it has to be written again after
    // each switch.
    m_error->setStyleSheet(u"color: %1; font-size: 14px;"_s.arg(cssColor(c.error)));
    // 24 points, hidden with "•" (U+2022).
    const QString secret = u"font-size: 24pt; lineedit-password-character: 8226;"_s;
    for (QLineEdit *input : {m_pinInput, m_passwordInput, m_repeatInput})
        input->setStyleSheet(secret);
    update();
}

QCoro::Task<> PinLockScreen::checkPinConfigured()
{
    const FlowRun flow = m_check.start();
    // Keeps the object alive during the wait even if this screen is deleted.
    const std::shared_ptr<Core::PinUnlock> unlock = m_unlock;
    auto check = unlock->checkPinConfigured();
    const PinLockMode mode = co_await check;
    if (!flow.alive())
        co_return; // the lock went away meanwhile
    // The form is filled in before its page is shown, so it never appears without its texts.
    applyMode(mode);
    m_pages->setCurrentWidget(m_form);
    focusMainInput();
}

// Sets texts and visibility for one mode. Creating shows the PIN and repeat fields, Pin only the
// PIN field, and Password only the password field, without the button that leads to it.
void PinLockScreen::applyMode(PinLockMode mode)
{
    const bool wasPassword = m_mode == PinLockMode::Password;
    // Text typed into the PIN field moves along when the user changes to the password. This is
    // skipped for the very first mode, and when the mode already is Password, where it would
    // overwrite what was typed. It has to run before m_mode changes.
    if (mode == PinLockMode::Password && !wasPassword && m_mode)
        m_passwordInput->setText(m_pinInput->text());
    m_mode = mode;
    const bool creating = mode == PinLockMode::Creating;
    const bool password = mode == PinLockMode::Password;
    m_title->setText(creating ? u"Crea tu PIN de caja"_s : u"Caja bloqueada"_s);
    switch (mode) {
    case PinLockMode::Creating:
        m_instruction->setText(
            u"De 4 a 6 números. Lo usarás para volver a la caja después de un rato sin usarla."_s);
        break;
    case PinLockMode::Pin:
        m_instruction->setText(u"Escribe tu PIN para seguir. Lo que tenías abierto sigue igual."_s);
        break;
    case PinLockMode::Password:
        m_instruction->setText(u"Escribe tu contraseña para seguir."_s);
        break;
    }
    m_pinField->setVisible(!password);
    m_passwordField->setVisible(password);
    m_repeatField->setVisible(creating);
    m_usePassword->setVisible(!password);
    m_submit->setText(creating ? u"Guardar PIN"_s : u"Desbloquear"_s);
}

// Refused during an attempt: runAttempt() picks the field to clear by m_mode after its wait, so
// the mode must not change in between.
void PinLockScreen::usePassword()
{
    if (!m_mode || m_attempts.running())
        return;
    applyMode(PinLockMode::Password);
    focusMainInput();
}

// The button and both Enter handlers end here. The check ensures one attempt at a time and a mode
// that runAttempt() can dereference.
void PinLockScreen::submitPin()
{
    if (!m_mode || m_attempts.running())
        return;
    runAttempt();
}

QCoro::Task<> PinLockScreen::runAttempt()
{
    const std::shared_ptr<Core::PinUnlock> unlock = m_unlock; // lives on if the screen goes
    const PinLockMode mode = *m_mode;
    // The texts are copied before the wait, so typing during the attempt does not alter what is
    // checked.
    const QString mainText = mainInput()->text();
    const QString repeatText = m_repeatInput->text();
    FlowRun flow = m_attempts.start(m_submit);
    setError(std::nullopt);
    auto attempt = unlock->submitPin(mode, mainText, repeatText);
    const Core::PinSubmitResult result = co_await attempt;
    if (!flow.alive())
        co_return; // unlocked or signed out: the lock layer removed this screen
    // Clears the submitted secret whether or not it was accepted. Doing this before applyMode()
    // also means that a change to Password carries over an empty text, not the refused PIN.
    mainInput()->clear();
    flow.finish();
    if (result.unlocked)
        co_return;
    // The result names the mode to continue in, which may differ from the one submitted.
    applyMode(result.mode);
    setError(result.error);
    focusMainInput();
}

// No value and an empty text both hide the line.
void PinLockScreen::setError(const std::optional<QString> &error)
{
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value() && !error->isEmpty());
}

QLineEdit *PinLockScreen::mainInput() const
{
    // An empty m_mode compares unequal to Password, so the PIN field is the answer before the
    // check ends.
    return m_mode == PinLockMode::Password ? m_passwordInput : m_pinInput;
}

// Does nothing until the mode is known and the screen is visible. The check and showEvent() both
// call it, so the focus is set by whichever finishes last.
void PinLockScreen::focusMainInput()
{
    if (m_mode && isVisible())
        mainInput()->setFocus(Qt::OtherFocusReason);
}

// The focus request waits for the next turn of the event loop; with this screen as its context, it
// is dropped if the screen is deleted first.
void PinLockScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The lock layer takes the focus as it appears; the field takes it from there.
    QTimer::singleShot(0, this, &PinLockScreen::focusMainInput);
}

void PinLockScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Fills the whole area, so the pages below do not show through. The colour is read on each
    // paint, which is why restyle() only calls update() for it.
    p.fillRect(rect(), currentScheme().surface);
}

} // namespace Core::Ui
