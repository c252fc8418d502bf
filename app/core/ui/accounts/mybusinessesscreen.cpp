/*
 * Lists the user's businesses and leads to opening one, creating one, managing users, the
 * operator's console or signing out. reload() moves m_state from Pending to Loaded or Failed, and
 * rebuildBody() replaces everything under the title bar to match it. The operator check runs on
 * its own and affects the title bar and the console page. Separate flows guard loading, checking,
 * opening and creating, so an outdated answer is dropped and a second press is ignored. The pages
 * and panels come from the services, where an empty one leaves its place empty.
 */
#include "core/ui/accounts/mybusinessesscreen.h"

#include "core/accounts/businesslist.h"

#include "core/errors/failures.h"
#include "core/errors/translate.h"
#include "core/ui/kit/dialogs/formdialog.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/frame/screenflow.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/icons/iconview.h"
#include "core/ui/kit/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

// One business in the list: shop icon, name, "type · role", forward arrow. The whole row is the
// button.
class BusinessRow final : public QFrame
{
public:
    BusinessRow(const Json &row, std::function<void()> onClick, QWidget *parent)
        : QFrame(parent), m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
        // Makes the row repaint when the pointer enters or leaves, which a hover rule in a style
        // sheet needs.
        setAttribute(Qt::WA_Hover);
        setProperty("businessEntry", true); // its background comes from the application style sheet
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 12, 16, 12);
        layout->setSpacing(16);
        auto *shop = new IconView(icon(Icon::Shop, &ColorScheme::primary, 28), 28, this);
        shop->setObjectName(u"businessIcon"_s);
        layout->addWidget(shop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new QLabel(Core::text(row, "nombre"), this);
        name->setObjectName(u"businessName"_s);
        setTextRole(name, TextRole::Title);
        texts->addWidget(name);
        // A type "tienda" and a role "admin" read "tienda · admin".
        auto *subtitle =
            new QLabel(Core::text(row, "giro_negocio") + u" · "_s + Core::text(row, "rol"), this);
        subtitle->setObjectName(u"businessSubtitle"_s);
        setTextRole(subtitle, TextRole::BodySmall);
        setTextTone(subtitle, TextTone::Variant);
        texts->addWidget(subtitle);
        layout->addLayout(texts, 1);
        layout->addWidget(
            new IconView(icon(Icon::ChevronRight, &ColorScheme::onSurfaceVariant, 22), 22, this));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acts on release inside the row, as buttons do: a press that is dragged off the row and
        // let go there opens nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

MyBusinessesScreen::MyBusinessesScreen(Core::BusinessDirectory directory,
                                       MyBusinessesServices services, QWidget *parent)
    : QWidget(parent), m_directory(std::move(directory)), m_services(std::move(services))
{
    setObjectName(u"businessesScreen"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(u"businessesBar"_s);
    bar->setFixedHeight(64);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(24, 8, 12, 8);
    barLayout->setSpacing(4);
    auto *title = new QLabel(u"Mis negocios"_s, bar);
    title->setObjectName(u"businessesTitle"_s);
    setTextRole(title, TextRole::Title);
    barLayout->addWidget(title, 1);

    m_operatorButton = new QToolButton(bar);
    m_operatorButton->setObjectName(u"operatorConsoleButton"_s);
    m_operatorButton->setToolTip(u"Administración del SaaS"_s);
    m_operatorButton->setIcon(icon(Icon::AdminPanel, &ColorScheme::onSurfaceVariant));
    m_operatorButton->setIconSize(QSize(24, 24));
    m_operatorButton->setAutoRaise(true);
    m_operatorButton->setCursor(Qt::PointingHandCursor);
    barLayout->addWidget(m_operatorButton);

    m_usersButton = new QPushButton(u"Usuarios"_s, bar);
    m_usersButton->setObjectName(u"usersButton"_s);
    m_usersButton->setIcon(icon(Icon::ManageAccounts, &ColorScheme::primary));
    m_usersButton->setCursor(Qt::PointingHandCursor);
    m_usersButton->setAutoDefault(false);
    setButtonKind(m_usersButton, ButtonKind::Text);
    barLayout->addWidget(m_usersButton);

    m_signOutButton = new QToolButton(bar);
    m_signOutButton->setObjectName(u"signOutButton"_s);
    m_signOutButton->setToolTip(u"Salir"_s);
    m_signOutButton->setIcon(icon(Icon::Logout, &ColorScheme::onSurfaceVariant));
    m_signOutButton->setIconSize(QSize(24, 24));
    m_signOutButton->setAutoRaise(true);
    m_signOutButton->setCursor(Qt::PointingHandCursor);
    barLayout->addWidget(m_signOutButton);
    outer->addWidget(bar);

    auto *bodyHolder = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(bodyHolder);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(bodyHolder, 1);

    connect(m_operatorButton, &QToolButton::clicked, this, [this] {
        // The service is tested at each click, as calling an empty std::function would throw. The
        // console is built anew each time.
        if (m_services.operatorConsole)
            pushPage(m_services.operatorConsole());
    });
    connect(m_usersButton, &QPushButton::clicked, this, [this] {
        // The owned businesses are picked from m_rows at the click, so the page gets the list as
        // last loaded.
        if (m_services.usersAndPermissions)
            pushPage(m_services.usersAndPermissions(ownedBusinesses(m_rows)));
    });
    connect(m_signOutButton, &QToolButton::clicked, this, [this] {
        if (m_services.signOut)
            m_services.signOut();
    });

    // The "Nuevo negocio" buttons are rebuilt with the list, so they follow the flow's state.
    connect(&m_creating, &ScreenFlow::runningChanged, this,
            &MyBusinessesScreen::updateNewBusinessButtons);

    // Gives the screen a body before any request starts. The two requests are started without
    // being awaited and end in any order; each one updates the title buttons when it is done.
    rebuildBody();
    reload();
    askOperator(false);
}

void MyBusinessesScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show event comes again whenever the screen returns from being hidden, but the offer and
    // the console request belong to the first time.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    firstShown();
}

QCoro::Task<> MyBusinessesScreen::firstShown()
{
    // After the first frame is drawn.
    QTimer::singleShot(0, this, [this] {
        // The timer is dropped if the screen is destroyed, but the screen may still exist and no
        // longer be shown by the time it fires.
        if (!isStillShown(this))
            return;
        if (m_services.offerToRememberEmail)
            m_services.offerToRememberEmail(this);
        // Consumed even when the user is not the operator: the console opens by itself at most
        // once a run.
        if (m_services.takeConsoleRequest && m_services.takeConsoleRequest())
            askOperator(true);
    });
    co_return;
}

// Takes ownership of the page. Without a navigator the page is deleted here, as nobody else would
// do it; a null page is accepted and ignored.
void MyBusinessesScreen::pushPage(QWidget *page)
{
    Navigator *navigator = Navigator::of(this);
    if (!page || !navigator) {
        delete page;
        return;
    }
    // The push is started and not awaited, so the caller goes on while the page is open.
    auto pushing = navigator->push(page);
    Q_UNUSED(pushing);
}

// Asks whether the user is the operator and shows or hides the console button accordingly. With
// `openConsole` a positive answer also opens the console, provided the screen is still shown.
QCoro::Task<> MyBusinessesScreen::askOperator(bool openConsole)
{
    const FlowRun flow = m_operatorCheck.start();
    // The coroutine keeps its own copy, so the call does not depend on the screen outliving the
    // wait.
    Core::BusinessDirectory directory = m_directory;
    auto asking = directory.isOperator(); // a failed check shows nothing
    const bool isOperator = co_await asking;
    // A later check has taken over, or the screen is gone: this answer must not overwrite
    // m_isOperator.
    if (!flow.current())
        co_return;
    m_isOperator = isOperator;
    updateTitleButtons();
    if (openConsole && isOperator && flow.shown() && m_services.operatorConsole)
        pushPage(m_services.operatorConsole());
}

// Reads the list again and shows the progress bar meanwhile. It can be called while an earlier
// load is still running; the later call wins.
QCoro::Task<> MyBusinessesScreen::reload()
{
    const FlowRun flow = m_loads.start();
    m_state = LoadState::Pending;
    rebuildBody();
    std::optional<QString> failure;
    Json rows;
    Core::BusinessDirectory directory = m_directory;
    try {
        auto loading = directory.loadMyBusinesses();
        rows = co_await loading;
    } catch (const std::exception &error) {
        failure = Core::translateBackendError(error);
    }
    // If load A is still waiting when load B starts, A ends here, even if its answer comes after
    // B's. The list then shows the result of the latest request.
    if (!flow.current())
        co_return;
    if (failure) {
        m_state = LoadState::Failed;
        m_failure = *failure;
        // The old rows go too, so that nothing works on a list the screen no longer shows.
        m_rows = Json::array();
    } else {
        m_state = LoadState::Loaded;
        // An answer that is not an array counts as an empty list and leads to the "no businesses"
        // body.
        m_rows = rows.is_array() ? rows : Json::array();
    }
    // Failed loads count as well; loads overtaken by a later one do not.
    ++m_completedLoads;
    rebuildBody();
}

void MyBusinessesScreen::updateTitleButtons()
{
    m_operatorButton->setVisible(m_isOperator);
    // The users button needs a loaded list with at least one owned business, so it disappears
    // during each reload and comes back with the result. The console button does not depend on the
    // list.
    bool anyOwned = false;
    if (m_state == LoadState::Loaded) {
        for (const Json &row : m_rows)
            anyOwned = anyOwned || ownsBusiness(row);
    }
    m_usersButton->setVisible(anyOwned);
}

QWidget *MyBusinessesScreen::centred(QWidget *content)
{
    // Has no parent yet; it gets one when rebuildBody() adds it to the body layout.
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return holder;
}

QWidget *MyBusinessesScreen::newBusinessButton(QWidget *parent)
{
    auto *button = new QPushButton(u"Nuevo negocio"_s, parent);
    button->setObjectName(u"newBusinessButton"_s);
    button->setIcon(icon(Icon::AddBusiness, &ColorScheme::primary));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    // The list can be rebuilt while a creation is still running, since createBusiness() ends with
    // a reload. A new button therefore takes the present state here, and later changes reach it
    // through updateNewBusinessButtons().
    button->setEnabled(!m_creating.running());
    connect(button, &QPushButton::clicked, this, [this] { createBusiness(); });
    return button;
}

// Replaces the body by one built for m_state. Call it after the state, the rows and the failure
// text are set, as it reads all three.
void MyBusinessesScreen::rebuildBody()
{
    if (m_body) {
        // Hidden at once, so the old and the new body are not seen together, but deleted later:
        // the rebuild may have been started by an event of a widget inside the old body, which
        // must survive until its handler returns.
        m_body->hide();
        m_body->deleteLater();
        m_body = nullptr;
    }
    QWidget *body = nullptr;
    switch (m_state) {
    case LoadState::Pending: {
        auto *progress = new QProgressBar;
        progress->setObjectName(u"businessesProgress"_s);
        // A range from 0 to 0 makes the bar show activity without a percentage.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedSize(160, 4);
        body = centred(progress);
        break;
    }
    case LoadState::Failed: {
        auto *text = new QLabel(m_failure);
        text->setObjectName(u"businessesFailure"_s);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        setTextRole(text, TextRole::Body);
        // Laid out across the whole width: a word-wrapped label given only its own size hint
        // wraps narrow and is cut above and below.
        body = new QWidget;
        auto *layout = new QVBoxLayout(body);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->addStretch(1);
        layout->addWidget(text);
        layout->addStretch(1);
        break;
    }
    case LoadState::Loaded:
        // With no businesses the button stands in the middle of the page. It is offered here
        // without the ownership test that buildList() makes, or a new user could not create the
        // first one.
        if (m_rows.empty()) {
            auto *box = new QWidget;
            auto *column = new QVBoxLayout(box);
            column->setSpacing(16);
            column->addWidget(
                new IconView(icon(Icon::Shop, &ColorScheme::onSurfaceVariant, 48), 48, box), 0,
                Qt::AlignHCenter);
            auto *text = new QLabel(u"Aún no tienes negocios. Crea el primero."_s, box);
            text->setObjectName(u"businessesEmpty"_s);
            setTextRole(text, TextRole::Body);
            column->addWidget(text, 0, Qt::AlignHCenter);
            column->addWidget(newBusinessButton(box), 0, Qt::AlignHCenter);
            body = centred(box);
        } else {
            body = buildList();
        }
        break;
    }
    m_body = body;
    m_bodyLayout->addWidget(body);
    // The state or the rows may have changed, and the title bar depends on both.
    updateTitleButtons();
}

// Builds the money panels and, under them, one row per business. It reads m_rows once; a later
// change needs a new body.
QWidget *MyBusinessesScreen::buildList()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"businessesList"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *canvas = new QWidget;
    // The money panels take the whole width (their cards and months go side by side on a wide
    // window); the business rows stay in a readable column under them.
    auto *page = new QVBoxLayout(canvas);
    page->setContentsMargins(24, 8, 24, 24);
    page->setSpacing(10);
    auto *outer = new QHBoxLayout;
    auto *column = new QWidget(canvas);
    // The limit applies to the rows alone, since the panels are added to the page layout and not
    // to this column.
    column->setMaximumWidth(720);
    outer->addWidget(column);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    const int count = int(m_rows.size());
    // Two ways to have no panel: the builder is missing, or it returns null. Either way the rows
    // move up.
    if (m_services.balancePanel) {
        if (QWidget *panel = m_services.balancePanel(m_rows, QString::number(count)))
            page->addWidget(panel);
    }
    // The net panel gets the managed businesses only and is left out when there are none.
    const Json managed = managedBusinesses(m_rows);
    if (!managed.empty() && m_services.monthlyNetPanel) {
        if (QWidget *panel =
                m_services.monthlyNetPanel(managed, u"neto"_s + QString::number(count)))
            page->addWidget(panel);
    }
    page->addLayout(outer, 1);
    int index = 0;
    bool anyOwned = false;
    for (const Json &row : m_rows) {
        anyOwned = anyOwned || ownsBusiness(row);
        auto *entry = new BusinessRow(
            row, [this, row] { openBusiness(row); }, column);
        entry->setObjectName(u"businessRow%1"_s.arg(index++));
        layout->addWidget(entry);
    }
    // Somebody who only works in other people's businesses gets no button to create one here.
    if (anyOwned) {
        layout->addSpacing(8);
        layout->addWidget(newBusinessButton(column), 0, Qt::AlignLeft);
    }
    layout->addStretch(1);
    scroll->setWidget(canvas);
    return scroll;
}

// Hands the business to the service, waits until it is done with it and then reads the list again.
// The row is taken by value, so it stays valid if m_rows changes during the wait.
QCoro::Task<> MyBusinessesScreen::openBusiness(Json row)
{
    // A second click, on this row or another, is ignored while one business is being opened.
    if (m_opening.running() || !m_services.openBusiness)
        co_return;
    FlowRun flow = m_opening.start();
    auto choosing = m_services.openBusiness(this, std::move(row));
    co_await choosing;
    // Ended by hand before the reload, so that m_opening no longer blocks the rows that the reload
    // brings.
    flow.finish();
    if (flow.shown()) {
        // The list and the operator's rights may have changed in the meantime, so both are asked
        // for again, though the console is not opened.
        reload();
        askOperator(false);
    }
}

QCoro::Task<> MyBusinessesScreen::createBusiness()
{
    if (m_creating.running())
        co_return;
    // Busy from the press until the list was read again (types, dialog, creation, reload), on every
    // path.
    const FlowRun flow = m_creating.start();
    Core::BusinessDirectory directory = m_directory;
    Json types;
    try {
        auto reading = directory.businessTypes();
        types = co_await reading;
    } catch (const std::exception &) {
        // A null value is not an array, so the test below ends the task without a message.
        types = Json(); // "Nuevo negocio" does nothing when the types can't be read
    }
    if (!types.is_array() || !flow.shown())
        co_return;

    // Two lists in step: the dialog shows and returns a label, and its position gives the code. A
    // type with name "Tienda", model "retail" and code "t1" adds "Tienda (retail)" to one and "t1"
    // to the other.
    QStringList labels;
    QStringList codes;
    for (const Json &type : types) {
        labels << Core::text(type, "nombre") + u" ("_s + Core::text(type, "modelo_negocio") +
                      u")"_s;
        codes << Core::text(type, "codigo");
    }
    const QString nameLabel = u"Nombre del negocio"_s;
    const QString typeLabel = u"Giro"_s;
    FormOptions options;
    options.choices.insert(typeLabel, labels);
    options.submitLabel = u"Crear"_s;
    auto asking = showFormDialog(this, u"Nuevo negocio"_s,
                                 {{nameLabel, std::nullopt}, {typeLabel, std::nullopt}}, options);
    const std::optional<FormResult> answer = co_await asking;
    // No answer means the dialog was cancelled.
    if (!answer || !flow.shown())
        co_return;
    const QString name = answer->value(nameLabel).trimmed();
    // indexOf() gives -1 for a label that is not in the list, for example when none was chosen;
    // the test below keeps that from indexing `codes`. A name of blanks counts as empty.
    const qsizetype typeIndex = labels.indexOf(answer->value(typeLabel));
    if (name.isEmpty() || typeIndex < 0)
        co_return;

    auto action = directory.createBusiness(name, codes[typeIndex]);
    auto running =
        runWithFeedback(this, std::move(action), u"Negocio creado con la plantilla del giro"_s);
    co_await running;
    // Asks for alive and not for shown: the list is worth reading again even if another page
    // covers the screen by now.
    if (!flow.alive())
        co_return;
    // Awaited, unlike the other calls of reload(), because `flow` has to last until the new list
    // is there. The reload follows whatever the outcome of the creation.
    auto reloading = reload();
    co_await reloading;
}

void MyBusinessesScreen::updateNewBusinessButtons(bool busy)
{
    // Found by name, because the buttons are rebuilt with each body and no pointer to them is
    // kept. A screen without such a button gives an empty list, and nothing happens.
    for (QPushButton *button : findChildren<QPushButton *>(u"newBusinessButton"_s))
        button->setEnabled(!busy);
}

} // namespace Core::Ui
