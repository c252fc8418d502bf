/*
 * Lists a business's team members and lets the user add, authorize, re-role and remove them. The
 * list is read from the backend on first show and drawn as one row per member. Every change goes
 * through reloadAfter, which runs the backend action and then reads the list again, so rows are
 * never edited in place. The flows are coroutines that may outlast the panel or its time on
 * screen; they check their FlowRun after a wait before going on, and hold their own copy of the
 * backend.
 */
#include "business/ui/team/teammemberspanel.h"

#include "business/team/teamroles.h"
#include "business/ui/reports/wraplayout.h"
#include "business/wire.h"
#include "core/accounts/passwordrules.h"
#include "core/errors/translate.h"
#include "core/ui/kit/dialogs/formdialog.h"
#include "core/ui/kit/dialogs/simpledialogs.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/icons/iconview.h"
#include "core/ui/kit/theme/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Business::Ui {

namespace {

// Serves as the field's label, as the key of its choices and as the key its answer is read by, so
// the three have to stay the same text.
const QString kRole = u"Rol"_s;

// An e-mail cut with an ellipsis when it does not fit.
class ElidedLabel final : public QLabel
{
public:
    ElidedLabel(QString text, QWidget *parent) : QLabel(parent), m_full(std::move(text))
    {
        setMinimumWidth(40);
        // Ignored keeps a long e-mail from asking for its full width and widening the panel; the
        // label takes what the layout gives it, and the tooltip holds the whole address.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(m_full);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Cut from the full text each time, not from the text shown, so the e-mail grows back when
        // the label widens.
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};

} // namespace

TeamMembersPanel::TeamMembersPanel(TeamBackend team, const QString &title, QWidget *parent)
    : QWidget(parent), m_team(std::move(team))
{
    setObjectName(u"teamMembersPanel"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(u"teamTitle"_s);
    Core::Ui::setTextRole(heading, Core::Ui::TextRole::Title);
    column->addWidget(heading);
    auto *buttonRow = new QWidget(this);
    auto *buttons = new WrapLayout(buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto *create = new QPushButton(u"Crear correo"_s, buttonRow);
    create->setObjectName(u"teamCreateAccount"_s);
    Core::Ui::setButtonKind(create, Core::Ui::ButtonKind::Tonal);
    auto *authorize = new QPushButton(u"Autorizar existente"_s, buttonRow);
    authorize->setObjectName(u"teamAuthorize"_s);
    Core::Ui::setButtonKind(authorize, Core::Ui::ButtonKind::Outlined);
    buttons->addWidget(create);
    buttons->addWidget(authorize);
    column->addWidget(buttonRow);
    m_list = new QWidget(this);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(4);
    column->addWidget(m_list);
    connect(create, &QPushButton::clicked, this, [this] { createTeamAccount(); });
    connect(authorize, &QPushButton::clicked, this, [this] { authorizeExistingUser(); });
}

void TeamMembersPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_loadedOnce)
        return;
    // Set before the read starts, so a panel hidden and shown again meanwhile does not start a
    // second one. The task is dropped on purpose: a QCoro task starts at once and runs on without
    // its handle.
    m_loadedOnce = true;
    loadTeamMembers();
}

void TeamMembersPanel::redraw()
{
    // takeAt hands over the layout item but not its widget, so both are deleted. Deleting a row's
    // widget takes its controls and their connections with it.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int index = 0;
    for (const Core::Json &member : m_members) {
        auto *line = new QWidget(m_list);
        line->setObjectName(u"teamMember"_s + QString::number(index++));
        auto *lineColumn = new QVBoxLayout(line);
        lineColumn->setContentsMargins(0, 8, 0, 0);
        lineColumn->setSpacing(4);
        auto *email = new ElidedLabel(Core::text(member, Wire::email), line);
        email->setObjectName(u"memberEmail"_s);
        lineColumn->addWidget(email);
        auto *controls = new QHBoxLayout;
        const QString role = Core::text(member, Wire::rol);
        // The owner's row gets a lock and a note in place of the controls, so neither a role
        // change nor a removal can start from it.
        if (Core::flag(member, Wire::titular)) {
            auto *lock = new Core::Ui::IconView(
                Core::Ui::icon(Core::Ui::Icon::Lock, &Core::Ui::ColorScheme::onSurfaceVariant, 20),
                20, line);
            auto *texts = new QVBoxLayout;
            auto *label = new QLabel(roleLabel(role), line);
            label->setObjectName(u"ownerRole"_s);
            auto *note = new QLabel(u"Solo se cambia desde la administración del SaaS"_s, line);
            Core::Ui::setTextRole(note, Core::Ui::TextRole::BodySmall);
            Core::Ui::setTextTone(note, Core::Ui::TextTone::Variant);
            texts->addWidget(label);
            texts->addWidget(note);
            controls->addWidget(lock);
            controls->addLayout(texts, 1);
        } else {
            auto *roles = new QComboBox(line);
            roles->setObjectName(u"memberRole"_s);
            for (const QString &key : roleKeys())
                roles->addItem(roleLabel(key), key);
            // A role missing from roleKeys gives -1, which leaves the box with nothing selected
            // rather than showing a wrong role.
            roles->setCurrentIndex(int(roleKeys().indexOf(role)));
            auto *remove = new QToolButton(line);
            remove->setObjectName(u"memberRemove"_s);
            remove->setToolTip(u"Quitar"_s);
            remove->setIcon(
                Core::Ui::icon(Core::Ui::Icon::Delete, &Core::Ui::ColorScheme::onSurface));
            remove->setAutoRaise(true);
            controls->addWidget(roles, 1);
            controls->addWidget(remove);
            // activated fires on a pick by the user and not on the setCurrentIndex above, so
            // drawing the list sends no change. Picking the role already shown fires it too. The
            // member is captured by copy because a reload replaces m_members.
            connect(roles, &QComboBox::activated, this, [this, member, roles](int picked) {
                const QString key = roles->itemData(picked).toString();
                if (!key.isEmpty())
                    changeMemberRole(member, key);
            });
            connect(remove, &QToolButton::clicked, this,
                    [this, member] { removeTeamMember(member); });
        }
        lineColumn->addLayout(controls);
        m_rows->addWidget(line);
    }
}

QCoro::Task<> TeamMembersPanel::loadTeamMembers()
{
    const Core::Ui::FlowRun flow = m_loading.start();
    std::optional<Core::Json> members;
    std::optional<QString> failure;
    // The copy lives in the coroutine's frame, so the call keeps its backend even if the panel
    // goes away during the wait.
    TeamBackend team = m_team;
    try {
        auto reading = team.loadMembers();
        members = co_await reading;
    } catch (const std::exception &error) {
        failure = Core::translateBackendError(error);
    }
    // Members of the panel are touched only past this check. The counter goes up before the check
    // on being shown, so it also counts reads that failed or whose result is not displayed.
    if (!flow.alive())
        co_return;
    ++m_finishedLoads;
    if (!flow.shown())
        co_return;
    if (failure) {
        flow.notice(*failure); // the list stays as it was
        co_return;
    }
    m_members = std::move(*members);
    redraw();
}

// Runs a change and then refreshes the list. How the change went is not looked at here: once
// runWithFeedback returns, the list is read again, so a role box left on a choice the backend did
// not store returns to the stored one when that read succeeds.
QCoro::Task<> TeamMembersPanel::reloadAfter(QCoro::Task<> action,
                                            std::optional<QString> successText)
{
    const Core::Ui::FlowRun flow = m_actions.start();
    auto running = Core::Ui::runWithFeedback(this, std::move(action), std::move(successText));
    co_await running;
    if (!flow.alive())
        co_return;
    auto reloading = loadTeamMembers();
    co_await reloading;
}

// The parameters are taken by value, as a coroutine's reference parameters could dangle once it is
// suspended.
QCoro::Task<> TeamMembersPanel::changeMemberRole(Core::Json member, QString role)
{
    TeamBackend team = m_team;
    auto changing =
        reloadAfter(team.changeRole(Core::text(member, Wire::usuario_id), role), std::nullopt);
    co_await changing;
}

QCoro::Task<> TeamMembersPanel::removeTeamMember(Core::Json member)
{
    const Core::Ui::FlowRun flow = Core::Ui::ScreenFlow::watch(this);
    TeamBackend team = m_team;
    auto asking = Core::Ui::confirm(this, u"¿Quitar a "_s + Core::text(member, Wire::email) +
                                              u" del negocio?"_s);
    const bool yes = co_await asking;
    // The backend task is created after this check and not before the question, because calling a
    // QCoro coroutine already starts it.
    if (!yes || !flow.shown())
        co_return;
    auto removing =
        reloadAfter(team.removeMember(Core::text(member, Wire::usuario_id)), std::nullopt);
    co_await removing;
}

QCoro::Task<> TeamMembersPanel::createTeamAccount()
{
    const Core::Ui::FlowRun flow = Core::Ui::ScreenFlow::watch(this);
    TeamBackend team = m_team;
    const QString password = u"Contraseña (mínimo 10, letras y números)"_s;
    Core::Ui::FormOptions options;
    options.submitLabel = u"Crear"_s;
    options.hiddenFields = {password};
    QStringList labels;
    // The user picks among labels; createdAccountRole below turns the picked label back into the
    // role the backend gets.
    for (const auto &[label, key] : createAccountRoles())
        labels << label;
    options.choices.insert(kRole, labels);
    auto asking = Core::Ui::showFormDialog(
        this, u"Crear correo con contraseña"_s,
        {{u"Correo"_s, std::nullopt}, {password, std::nullopt}, {kRole, u"Caja"_s}},
        std::move(options));
    const std::optional<Core::Ui::FormResult> result = co_await asking;
    if (!result || !flow.shown())
        co_return;
    const QString email = result->value(u"Correo"_s).trimmed();
    if (email.isEmpty())
        co_return;
    // The rules are checked on the trimmed text, and that same text is sent, so spaces around the
    // password neither count towards its length nor become part of it. A broken rule is shown as a
    // notice and nothing is sent.
    const QString typed = result->value(password).trimmed();
    if (const std::optional<QString> broken = Core::checkPasswordRules(typed)) {
        Core::Ui::showNotice(this, *broken);
        co_return;
    }
    auto creating =
        reloadAfter(team.createAccount(email, typed, createdAccountRole(result->value(kRole))),
                    u"Correo creado y autorizado"_s);
    co_await creating;
}

QCoro::Task<> TeamMembersPanel::authorizeExistingUser()
{
    const Core::Ui::FlowRun flow = Core::Ui::ScreenFlow::watch(this);
    TeamBackend team = m_team;
    const QString emailLabel = u"Correo (ya registrado)"_s;
    Core::Ui::FormOptions options;
    options.submitLabel = u"Autorizar"_s;
    // Here the choices are the role keys themselves, unlike the labels offered for a new account,
    // so the pick goes to the backend without being mapped.
    options.choices.insert(kRole, roleKeys());
    auto asking = Core::Ui::showFormDialog(this, u"Autorizar usuario"_s,
                                           {{emailLabel, std::nullopt}, {kRole, u"cajero"_s}},
                                           std::move(options));
    const std::optional<Core::Ui::FormResult> result = co_await asking;
    if (!result || !flow.shown())
        co_return;
    const QString email = result->value(emailLabel);
    // A blank e-mail ends the flow quietly, with no request and no notice.
    if (email.trimmed().isEmpty())
        co_return;
    auto authorizing =
        reloadAfter(team.authorize(email, result->value(kRole)), u"Usuario autorizado"_s);
    co_await authorizing;
}

} // namespace Business::Ui
