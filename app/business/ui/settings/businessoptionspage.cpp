/*
 * Builds the settings page once in the constructor and keeps its widgets in step with m_draft, a
 * working copy of the session's configuration. A switch or the lock list writes to the draft, then
 * edited() marks the page as changed and showDraft() redraws it. While showDraft() runs, m_showing
 * silences those handlers so that a redraw is not taken for an edit. The actions that open dialogs
 * are coroutines: after a wait they check that the page is still shown before going on. Changing
 * the business type or deleting the business ends by returning to the navigator's first screen.
 */
#include "business/ui/settings/businessoptionspage.h"

#include "business/settings/bookinglink.h"
#include "business/settings/businessactions.h"
#include "business/ui/settings/deletebusinessdialog.h"
#include "business/ui/settings/receiptsettingsdialog.h"
#include "business/ui/settings/tappablerow.h"
#include "business/ui/settings/waitline.h"
#include "business/ui/team/teammemberspanel.h"
#include "core/errors/translate.h"
#include "core/ui/kit/dialogs/formdialog.h"
#include "core/ui/kit/dialogs/simpledialogs.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/frame/screenflow.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/colorscheme.h"
#include "sale/payment/paymentmethodsettings.h"
#include "sale/ui/payment/paymentmethodsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Business::Ui {

namespace {

// The first text is the module's key in the draft and also ends the switch's object name, as in
// "module_menu"; the second is the label on screen. m_modules keeps the key pointers without
// copying the text, which works because string literals live as long as the program.
const std::pair<const char *, const char *> ModuleLabels[] = {
    {"menu", "Menú (platillos con tamaño y opciones)"},
    {"venta_rapida", "Venta rápida"},
    {"inventario", "Inventario"},
    {"credito_clientes", "Crédito a clientes"},
    {"agenda", "Agenda y citas"},
    {"membresias", "Membresías y paquetes"},
};

// Takes the methods from the session and not from the page's draft, so a choice made in the dialog
// appears in this text once the session carries it.
QString paymentMethodsText(const Core::BusinessSession &session)
{
    QStringList labels;
    for (const auto &[key, label] :
         Sale::paymentMethodLabels(Sale::readPaymentMethodSettings(session)))
        labels << label;
    return labels.join(u", "_s);
}

QLabel *sectionTitle(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The thin line between the page's sections.
QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setProperty("divider", true);
    return line;
}

// A row with a bold title, its subtitle under it and a text button at its end; yields the button.
QPushButton *actionRow(QVBoxLayout *into, const QString &title, QLabel *subtitle,
                       const QString &action, const QString &name)
{
    // The widgets are created without a parent: the layouts hand them to the widget they belong
    // to, which then deletes them. That includes the caller's subtitle label, so one label can't
    // serve two rows.
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->addWidget(sectionTitle(title));
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    // The stretch of 1 gives the spare width to the texts, so the button keeps its own width at
    // the end of the row.
    line->addLayout(texts, 1);
    auto *button = new QPushButton(action);
    button->setObjectName(name);
    button->setAutoDefault(false);
    line->addWidget(button);
    into->addWidget(row);
    return button;
}

} // namespace

BusinessOptionsPage::BusinessOptionsPage(BusinessSettingsBackend settings,
                                         Core::SharedBusinessSession session,
                                         ConfigTransferServices services, QWidget *parent)
    : SettingsPage(parent), m_settings(settings), m_session(std::move(session)),
      m_services(services),
      m_draft(m_session ? Core::businessConfiguration(*m_session) : Core::Json::object())
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_waitLine = new WaitLine(this);
    outer->addWidget(m_waitLine);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    // A wide window keeps each row's text and its button within reach of each other.
    content->setMaximumWidth(960);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *layout = new QVBoxLayout(content);
    layout->setSpacing(8);
    scroll->setWidget(content);

    m_paymentMethods = new QLabel;
    m_paymentMethods->setObjectName(u"paymentMethodsSubtitle"_s);
    auto *typeSubtitle =
        new QLabel(m_session ? Core::text(m_session->businessRow(), "giro_negocio") + u" · "_s +
                                   Core::businessModel(*m_session)
                             : QString());
    typeSubtitle->setObjectName(u"businessTypeSubtitle"_s);
    auto *receiptSubtitle =
        new QLabel(u"Nombre, encabezado, mensaje final, ancho del rollo y qué datos se imprimen"_s);
    QPushButton *changeType = actionRow(layout, u"Giro del negocio"_s, typeSubtitle,
                                        u"Cambiar giro"_s, u"changeBusinessType"_s);
    connect(changeType, &QPushButton::clicked, this, [this] { changeBusinessType(); });
    QPushButton *configure = actionRow(layout, u"Formas de pago"_s, m_paymentMethods,
                                       u"Configurar"_s, u"configurePaymentMethods"_s);
    connect(configure, &QPushButton::clicked, this, [this] { configurePaymentMethods(); });
    QPushButton *editReceipt =
        actionRow(layout, u"Ticket"_s, receiptSubtitle, u"Editar"_s, u"editReceipt"_s);
    connect(editReceipt, &QPushButton::clicked, this, [this] { editReceiptSettings(); });

    layout->addWidget(divider());
    // The team panel needs a tenant id, so a page without a session leaves it out.
    if (m_session) {
        auto *team = new TeamMembersPanel(m_settings.team(Core::tenantId(*m_session)), u"Equipo"_s);
        team->setObjectName(u"teamMembers"_s);
        layout->addWidget(team);
    }

    layout->addWidget(divider());
    layout->addWidget(sectionTitle(u"Módulos"_s));
    for (const auto &[key, label] : ModuleLabels)
        m_modules.append({key, addSwitch(layout, u"module_"_s + QString::fromLatin1(key),
                                         QString::fromUtf8(label))});
    m_promotions =
        addSwitch(layout, u"promotions"_s, u"Promociones"_s,
                  u"Apagadas no se aplican en caja y se oculta su pestaña en Catálogo"_s);
    // The single space is a placeholder: addSwitch() makes a label only for a subtitle that isn't
    // empty, and showDraft() later finds that label as "remindersSubtitle" to set its text. With
    // an empty string there would be no label to fill.
    m_reminders =
        addSwitch(layout, u"reminders"_s, u"Recordatorios automáticos de citas"_s, u" "_s);

    // The switch and its subtitle share a wrapper widget, so showDraft() can show or hide both
    // with one call. The deposits row below is built the same way.
    m_portalRow = new QWidget;
    {
        auto *rows = new QVBoxLayout(m_portalRow);
        rows->setContentsMargins(0, 0, 0, 0);
        m_portal = addSwitch(rows, u"portal"_s, u"Reservas en línea (portal público)"_s,
                             bookingLinkText(webVersionAddress(),
                                             m_session ? Core::tenantId(*m_session) : QString()));
        // The name is the switch's "portal" plus the "Subtitle" that addSwitch() appends. Renaming
        // the switch without changing this lookup would leave the link's text impossible to select
        // and copy.
        if (auto *link = m_portalRow->findChild<QLabel *>(u"portalSubtitle"_s))
            link->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    layout->addWidget(m_portalRow);
    m_depositsRow = new QWidget;
    {
        auto *rows = new QVBoxLayout(m_depositsRow);
        rows->setContentsMargins(0, 0, 0, 0);
        m_deposits =
            addSwitch(rows, u"deposits"_s, u"Anticipo al apartar una cita"_s,
                      u"Al agendar se ofrece cobrar \"Cita apartada\"; el monto se elige en "
                      "caja y se descuenta al cobrar la cita"_s);
    }
    layout->addWidget(m_depositsRow);

    auto *lockRow = new QHBoxLayout;
    auto *lockText = new QVBoxLayout;
    lockText->addWidget(sectionTitle(u"Bloquear la caja sin uso"_s));
    auto *lockSubtitle =
        new QLabel(u"Después de este tiempo sin tocar la app se pide el PIN de caja"_s);
    lockSubtitle->setWordWrap(true);
    lockText->addWidget(lockSubtitle);
    lockRow->addLayout(lockText, 1);
    m_lock = new QComboBox;
    m_lock->setObjectName(u"lockMinutes"_s);
    // Each entry carries its minutes as item data, so the handler below reads a number and doesn't
    // parse the text: a choice of 5 would show "5 min" and hold 5. The entries keep the order of
    // LockChoices, which showDraft() relies on when it selects by index.
    for (int minutes : SettingsDraft::LockChoices)
        m_lock->addItem(u"%1 min"_s.arg(minutes), minutes);
    lockRow->addWidget(m_lock);
    layout->addLayout(lockRow);
    // The activated signal comes from the user's choice and not from setCurrentIndex(). The check
    // for a negative index matters because itemData(-1) is an invalid value whose toInt() is 0,
    // which would reach the draft as a choice of 0 minutes.
    connect(m_lock, &QComboBox::activated, this, [this](int index) {
        if (m_showing || index < 0)
            return;
        m_draft.chooseLockMinutes(m_lock->itemData(index).toInt());
        edited();
    });

    m_negativeStock = addSwitch(layout, u"negativeStock"_s, u"Permitir vender sin existencia"_s);

    auto *transferRow = new QHBoxLayout;
    transferRow->addStretch(1);
    auto *transfer = new QPushButton(u"Exportar configuración"_s);
    transfer->setObjectName(u"configTransfer"_s);
    transfer->setIcon(Core::Ui::icon(Core::Ui::Icon::SwapHoriz, &Core::Ui::ColorScheme::primary));
    transfer->setAutoDefault(false);
    transferRow->addWidget(transfer);
    layout->addLayout(transferRow);
    // The returned task is not awaited: the chooser and the transfer go on after the click handler
    // has returned. The page's other buttons start their flows the same way.
    connect(transfer, &QPushButton::clicked, this,
            [this] { showConfigExportImport(this, m_services, m_session, m_waitLine); });

    layout->addWidget(divider());
    layout->addWidget(sectionTitle(u"Auditoría (últimos 50 cambios)"_s));
    auto *audit = new QWidget;
    audit->setObjectName(u"auditRows"_s);
    m_auditRows = new QVBoxLayout(audit);
    m_auditRows->setContentsMargins(0, 0, 0, 0);
    m_auditRows->setSpacing(2);
    layout->addWidget(audit);

    layout->addWidget(divider());
    layout->addWidget(sectionTitle(u"Zona de peligro"_s));
    auto *deletion = new TappableRow(
        Core::Ui::icon(Core::Ui::Icon::Delete, &Core::Ui::ColorScheme::error),
        u"Eliminar este negocio"_s,
        u"Deja de aparecer para todos sus usuarios. Pide tu correo y contraseña."_s);
    deletion->setObjectName(u"deleteBusiness"_s);
    layout->addWidget(deletion);
    connect(deletion, &QPushButton::clicked, this, [this] { deleteBusiness(); });
    layout->addStretch(1);

    // QCheckBox::toggled also fires when code calls setChecked(), unlike clicked. Without the
    // m_showing check, filling the page from the draft would write back to the draft, mark the
    // page as changed and call showDraft() again from within itself.
    auto connectSwitch = [this](QCheckBox *box, std::function<void(bool)> set) {
        connect(box, &QCheckBox::toggled, this, [this, set = std::move(set)](bool on) {
            if (m_showing)
                return;
            set(on);
            edited();
        });
    };
    // The handler keeps its own copy of the key pointer, so it doesn't depend on the loop's
    // variables, which are gone by the time a switch is toggled.
    for (const auto &[key, box] : m_modules) {
        const char *moduleKey = key;
        connectSwitch(box, [this, moduleKey](bool on) { m_draft.setModule(moduleKey, on); });
    }
    connectSwitch(m_promotions, [this](bool on) { m_draft.setPromotions(on); });
    connectSwitch(m_reminders, [this](bool on) { m_draft.setReminders(on); });
    connectSwitch(m_portal, [this](bool on) { m_draft.setPortal(on); });
    connectSwitch(m_deposits, [this](bool on) { m_draft.setDeposits(on); });
    connectSwitch(m_negativeStock, [this](bool on) { m_draft.setNegativeStock(on); });
    // The first fill comes last because showDraft() touches the switches, both agenda rows and the
    // lock list, which must exist by then. The audit rows stay empty until load() runs.
    showDraft();
}

// Adds a check box and, when there is a subtitle, a label named after it: "promotions" gets
// "promotionsSubtitle". Other code of the page finds labels by that name. The box is returned
// unconnected, and the constructor connects the switches once they are all built.
QCheckBox *BusinessOptionsPage::addSwitch(QVBoxLayout *layout, const QString &name,
                                          const QString &text, const QString &subtitle)
{
    auto *box = new QCheckBox(text);
    box->setObjectName(name);
    layout->addWidget(box);
    if (!subtitle.isEmpty()) {
        auto *label = new QLabel(subtitle);
        label->setObjectName(name + u"Subtitle"_s);
        label->setWordWrap(true);
        label->setContentsMargins(24, 0, 0, 0);
        layout->addWidget(label);
    }
    return box;
}

QString BusinessOptionsPage::title() const
{
    return u"Negocio"_s;
}

// Finishes without waiting for the backend: the draft comes from the session already in memory,
// and the audit read is started but not awaited. A failed audit read therefore shows a notice and
// doesn't make load() fail.
QCoro::Task<> BusinessOptionsPage::load()
{
    discard();
    // The audit list fills in when its read answers; the page can be edited meanwhile.
    loadAuditLog();
    co_return;
}

// Reads the audit entries and appends one label for each, in the order received. The wait line
// stays on for the whole read, and the rows are added only if the page is still shown when the
// answer arrives.
QCoro::Task<> BusinessOptionsPage::loadAuditLog()
{
    if (!m_session)
        co_return;
    const Core::Ui::FlowRun flow = Core::Ui::ScreenFlow::watch(this);
    const WaitLine::Hold waiting(m_waitLine);
    BusinessSettingsBackend settings = m_settings;
    Core::Json rows;
    try {
        auto reading = settings.auditLog(Core::tenantId(*m_session));
        rows = co_await reading;
    } catch (const std::exception &failure) {
        if (flow.shown())
            Core::Ui::showNotice(this, Core::translateBackendError(failure));
        co_return;
    }
    // An answer that isn't an array adds no rows and gives no message.
    if (!flow.shown() || !rows.is_array())
        co_return;
    for (const Core::Json &entry : rows) {
        auto *line = new QLabel(auditFirstLine(entry) + u"\n"_s + auditSecondLine(entry));
        line->setObjectName(u"auditRow"_s);
        line->setWordWrap(true);
        m_auditRows->addWidget(line);
    }
}

// Runs in four steps: read the active types, let the user pick one, ask for confirmation, then
// store the change. Cancelling a dialog or leaving the page between steps ends the flow before
// anything is written.
QCoro::Task<> BusinessOptionsPage::changeBusinessType()
{
    if (!m_session)
        co_return;
    const Core::Ui::FlowRun flow = Core::Ui::ScreenFlow::watch(this);
    const QString current = Core::text(m_session->businessRow(), "giro_negocio");
    BusinessSettingsBackend settings = m_settings;
    Core::Json rows;
    try {
        // The hold lives in the try block, so the wait line is released as soon as the read ends
        // and doesn't run while the user is choosing in the dialog.
        const WaitLine::Hold waiting(m_waitLine);
        auto reading = settings.activeBusinessTypes();
        rows = co_await reading;
    } catch (const std::exception &) {
        co_return; // a failed read ends the action without a message
    }
    if (!flow.shown())
        co_return;
    const BusinessTypeChoices choices = businessTypeChoices(rows, current);
    QStringList names;
    for (const auto &[name, code] : choices.namesAndCodes)
        names << name;
    Core::Ui::FormOptions options;
    // "Giro" is both the field's label and its key: the choices here, the field passed to the
    // dialog and the lookup in the answer must use the same text, or the lookup would not find the
    // user's choice.
    options.choices.insert(u"Giro"_s, names);
    options.submitLabel = u"Cambiar"_s;
    auto asking = Core::Ui::showFormDialog(this, u"Cambiar giro"_s,
                                           {{u"Giro"_s, choices.currentName}}, options);
    const std::optional<Core::Ui::FormResult> answer = co_await asking;
    if (!answer || !flow.shown())
        co_return;
    const QString chosen = answer->value(u"Giro"_s);
    // The dialog answers with a display name, while the backend takes a code. When there is no
    // code to change to, the flow ends before the confirmation question.
    const std::optional<QString> code = businessTypeToChange(choices, chosen, current);
    if (!code)
        co_return;
    auto confirming = Core::Ui::confirm(this, businessTypeChangeQuestion(chosen));
    if (!co_await confirming || !flow.shown())
        co_return;
    const WaitLine::Hold waiting(m_waitLine);
    auto changing = settings.changeBusinessType(Core::tenantId(*m_session), *code);
    auto feedback = Core::Ui::runWithFeedback(this, std::move(changing), u"Giro cambiado"_s);
    const bool changed = co_await feedback;
    if (!changed || !flow.shown())
        co_return;
    // The type shown on this page was set once in the constructor, so staying here would keep
    // showing the old one. A null navigator means there is nowhere to go back to, and the page
    // stays.
    if (Core::Ui::Navigator *navigator = Core::Ui::Navigator::of(this))
        navigator->popToFirst();
}

// Throws away the working copy and builds a new one from the session, or from an empty object when
// there is none. showDraft() keeps the handlers quiet, so the page ends up marked as unchanged.
void BusinessOptionsPage::discard()
{
    m_draft =
        SettingsDraft(m_session ? Core::businessConfiguration(*m_session) : Core::Json::object());
    showDraft();
    setHasChanges(false);
}

QCoro::Task<bool> BusinessOptionsPage::save()
{
    auto saving = saveDraft();
    co_return co_await saving;
}

// Stores the whole draft and returns whether that worked. It serves save() as well as the payment
// and receipt dialogs, so those dialogs also store switches that were changed earlier and not yet
// saved.
QCoro::Task<bool> BusinessOptionsPage::saveDraft()
{
    // The page may be destroyed while the write runs. The pointer then becomes null, and the code
    // after the wait leaves the members alone but still returns the result.
    QPointer<BusinessOptionsPage> self(this);
    const WaitLine::Hold waiting(m_waitLine);
    // This copy is what gets written. The user can go on editing during the wait, so it is
    // compared with the draft afterwards: if a switch was toggled meanwhile, the two differ and
    // the page stays marked as changed, keeping that edit available for the next save.
    const Core::Json document = m_draft.document();
    BusinessSettingsBackend settings = m_settings;
    auto write = settings.storeConfiguration(m_session, document);
    const bool saved = co_await Core::Ui::runWithFeedback(
        this, std::move(write),
        u"Configuración guardada. Vuelve a entrar al negocio para ver los cambios en el menú."_s);
    if (saved && self) {
        if (m_draft.document() == document)
            setHasChanges(false);
        showDraft();
    }
    co_return saved;
}

// Opens the dialog with the "cobro" part of the draft, or an empty object when it has none, so
// earlier unsaved choices are what the user sees. Cancelling leaves the draft as it was.
QCoro::Task<> BusinessOptionsPage::configurePaymentMethods()
{
    const Core::Ui::FlowRun flow = Core::Ui::ScreenFlow::watch(this);
    const Core::Json cobro = m_draft.document().value("cobro", Core::Json::object());
    auto asking = Sale::Ui::showPaymentMethodsDialog(this, Sale::PaymentMethodSettings(cobro));
    const std::optional<Core::Json> chosen = co_await asking;
    if (!chosen || !flow.shown())
        co_return;
    m_draft.setPaymentMethods(*chosen);
    // Marks the page as changed before the write begins. If the write fails, the choice stays in
    // the draft and the page still counts as unsaved, so the user can try again with the page's
    // own save.
    edited();
    auto saving = saveDraft();
    co_await saving;
}

// Follows the same path as the payment methods: dialog, draft, edited(), then saveDraft(). A draft
// without a "ticket" part gives the dialog a null value, and a page without a session gives it an
// empty business name.
QCoro::Task<> BusinessOptionsPage::editReceiptSettings()
{
    const Core::Ui::FlowRun flow = Core::Ui::ScreenFlow::watch(this);
    const QString name = m_session ? Core::businessName(*m_session) : QString();
    auto asking =
        showReceiptSettingsDialog(this, name, m_draft.document().value("ticket", Core::Json()));
    const std::optional<Core::Json> ticket = co_await asking;
    if (!ticket || !flow.shown())
        co_return;
    m_draft.setReceipt(*ticket);
    edited();
    auto saving = saveDraft();
    co_await saving;
}

QCoro::Task<> BusinessOptionsPage::deleteBusiness()
{
    if (!m_session)
        co_return;
    const Core::Ui::FlowRun flow = Core::Ui::ScreenFlow::watch(this);
    BusinessSettingsBackend settings = m_settings;
    auto asking = askDeletionProof(this, Core::businessName(*m_session));
    std::optional<DeletionProof> proof = co_await asking;
    if (!proof || !flow.shown())
        co_return;
    // Compares the typed email with the signed-in one before calling the backend, so a mismatch
    // ends with a notice and sends no deletion request.
    if (!deletionEmailMatches(proof->email, settings.signedInEmail())) {
        Core::Ui::showNotice(this, u"El correo no coincide con el de tu sesión."_s);
        co_return;
    }
    auto deleting = settings.deleteBusiness(proof->email.toLower(), std::move(proof->password),
                                            Core::tenantId(*m_session));
    // Drops the typed email and password here, so the coroutine's frame doesn't keep them during
    // the wait that follows. From this line on proof is empty and must not be read.
    proof.reset();
    const WaitLine::Hold waiting(m_waitLine);
    auto feedback = Core::Ui::runWithFeedback(this, std::move(deleting), u"Negocio eliminado"_s);
    const bool deleted = co_await feedback;
    if (!deleted || !flow.shown())
        co_return;
    if (Core::Ui::Navigator *navigator = Core::Ui::Navigator::of(this))
        navigator->popToFirst();
}

// Redraws the whole page after a change to the draft, since one change can affect other widgets:
// the agenda rows, for example, appear or disappear according to the draft.
void BusinessOptionsPage::edited()
{
    setHasChanges(true);
    showDraft();
}

// Copies the draft into the widgets, with m_showing set from the first line to the last. An early
// return in between would leave the flag on, and the page would then ignore the user's changes.
void BusinessOptionsPage::showDraft()
{
    m_showing = true;
    if (m_session)
        m_paymentMethods->setText(paymentMethodsText(*m_session));
    for (const auto &[key, box] : m_modules)
        box->setChecked(m_draft.moduleOn(key));
    m_promotions->setChecked(m_draft.promotionsOn());
    m_reminders->setChecked(m_draft.remindersOn());
    if (auto *subtitle = findChild<QLabel *>(u"remindersSubtitle"_s))
        subtitle->setText(m_draft.remindersSubtitle());
    // Hidden rows still get their check marks below, so they are right when they appear again.
    m_portalRow->setVisible(m_draft.agendaRowsShown());
    m_depositsRow->setVisible(m_draft.agendaRowsShown());
    m_portal->setChecked(m_draft.portalOn());
    m_deposits->setChecked(m_draft.depositsOn());
    // The optional is tested for presence, not for its number: index 0 selects the first choice,
    // while no index gives -1, which leaves the list without a selection instead of showing a time
    // that isn't set.
    const std::optional<int> lock = m_draft.lockChoiceIndex();
    m_lock->setCurrentIndex(lock ? *lock : -1);
    m_negativeStock->setChecked(m_draft.negativeStockAllowed());
    m_showing = false;
}

} // namespace Business::Ui
