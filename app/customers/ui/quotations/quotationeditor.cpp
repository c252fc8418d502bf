/*
 * Edits one quotation on a page of its own: customer, currency, validity, lines and conditions,
 * with actions to save, share as PDF, charge, reactivate and delete. The form behind m_form is the
 * state that widgets and flows share: fields write their text into it, and the backend loads into
 * it and saves from it. rebuild() makes the page body anew from the form when its structure
 * changes, while refresh() updates texts, visibility and enabled states in the widgets that exist.
 * Each action is a coroutine that starts a flow and asks it, after a wait, whether the page is
 * still alive or shown before going on. showQuotationEditor() pushes the page, and
 * quotationEditorServices() wraps that call for other screens.
 */
#include "customers/ui/quotations/quotationeditor.h"

#include "core/backend/auth.h"
#include "core/backend/backend.h"
#include "core/format/dates.h"
#include "core/format/money.h"
#include "core/format/numbers.h"
#include "core/ui/kit/dialogs/datepicker.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/dialogs/filedialog.h"
#include "core/ui/kit/dialogs/formdialog.h"
#include "core/ui/kit/dialogs/simpledialogs.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/errorline.h"
#include "core/ui/kit/widgets/outlinedfield.h"
#include "core/ui/kit/widgets/submitonenter.h"
#include "core/ui/platform/printing.h"
#include "customers/quotations/quotationbackend.h"
#include "customers/quotations/quotationcontrols.h"
#include "customers/quotations/quotationtexts.h"
#include "customers/ui/customers/customerpickerdialog.h"
#include "customers/ui/quotations/cataloglinepicker.h"
#include "customers/ui/quotations/wrappingrow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Customers::Ui {

namespace {

QLabel *section(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// A title-bar action: its icon, and its text beside it when `text` is given (else only the icon,
// named by its tooltip).
QToolButton *titleButton(const QString &text, Core::Ui::Icon kind, const QString &name,
                         QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setIconSize(QSize(20, 20));
    button->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly
                                              : Qt::ToolButtonTextBesideIcon);
    button->setIcon(Core::Ui::icon(kind, &Core::Ui::ColorScheme::primary, 20));
    return button;
}

// What a field shows under it: its error, or else its help text (nothing when both are empty).
struct FieldNote
{
    // An empty text hides the line under the field, whatever `error` says.
    QString text;
    bool error = false;
};
using NoteOf = std::function<FieldNote()>;

// A text of three lines: the outline around it is made to its height.
class ThreeLineText final : public QPlainTextEdit
{
public:
    ThreeLineText(const QString &text, QWidget *parent) : QPlainTextEdit(text, parent)
    {
        // The field's own border and padding go because the outline is drawn by the decoration
        // around it.
        setStyleSheet(u"QPlainTextEdit { border: none; padding: 0px; }"_s);
        // Three text lines plus 12 pixels: with a line spacing of 16 the height is 16 * 3 + 12 =
        // 60.
        setFixedHeight(fontMetrics().lineSpacing() * 3 + 12);
    }
    // The base class hint does not follow the fixed height, so the height is taken from the
    // widget; the width stays the base one.
    QSize sizeHint() const override { return {QPlainTextEdit::sizeHint().width(), height()}; }
};

// One place of a row of fields: the field (or a button or text beside the fields), and the text
// kept under it, if any.
struct RowItem
{
    QWidget *main = nullptr;
    QWidget *under = nullptr;
    // 0 marks something that is not a field: it keeps its own width and is centred on the outlines
    // beside it. A larger number is its share of the spare width.
    int stretch = 1;
};

// "RFC no válido" while the trimmed text is not empty and is no RFC; otherwise `help`.
NoteOf rfcNote(const QString *text, QString help = {})
{
    // The pointer is kept and read again at each call, so the note follows the typing. The text
    // must therefore outlive the returned function. A text of blanks only trims to empty and shows
    // `help`, not the error.
    return [text, help] {
        const QString typed = text->trimmed();
        if (!typed.isEmpty() && !isValidRfc(typed))
            return FieldNote{u"RFC no válido"_s, true};
        return FieldNote{help};
    };
}

// "¿Guardar también en el catálogo?" for a concept typed into the quotation: the catalog table to
// add it to ("productos", or "servicios" when it may be a service), or nothing to keep it in the
// quotation only.
QCoro::Task<std::optional<QString>> askCatalogTable(QWidget *context, QString name,
                                                    bool mayBeService)
{
    auto *content = new QWidget;
    content->setObjectName(u"catalogQuestion"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(Core::Ui::makeDialogTitle(u"¿Guardar también en el catálogo?"_s, content));
    auto *text = new QLabel(u"\""_s + name +
                                u"\" se agrega a la cotización. También puedes darlo de alta en tu "
                                u"catálogo."_s,
                            content);
    text->setObjectName(u"catalogQuestionText"_s);
    text->setWordWrap(true);
    // The name was typed by the user; as plain text, a name like "<b>Corte</b>" is shown with its
    // signs and not read as markup.
    text->setTextFormat(Qt::PlainText);
    text->setFixedWidth(420);
    Core::Ui::setTextRole(text, Core::Ui::TextRole::Body);
    column->addWidget(text);
    QHBoxLayout *row = Core::Ui::makeButtonRow();
    QPushButton *only = Core::Ui::addDialogButton(row, u"Solo en la cotización"_s,
                                                  u"catalogQuestionOnly"_s, false, content);
    // Closes without a value, so this button and a dismissed dialog give the same answer: no
    // table.
    QObject::connect(only, &QPushButton::clicked, content,
                     [content] { Core::Ui::closeDialog(content); });
    // The caller allows this only with a duration of at least one minute, because a service record
    // is written with its duration.
    if (mayBeService) {
        QPushButton *service = Core::Ui::addDialogButton(
            row, u"Guardar como servicio"_s, u"catalogQuestionService"_s, false, content);
        QObject::connect(service, &QPushButton::clicked, content,
                         [content] { Core::Ui::closeDialogWith(content, u"servicios"_s); });
    }
    QPushButton *product = Core::Ui::addDialogButton(row, u"Guardar como producto"_s,
                                                     u"catalogQuestionProduct"_s, true, content);
    QObject::connect(product, &QPushButton::clicked, content,
                     [content] { Core::Ui::closeDialogWith(content, u"productos"_s); });
    // Enter gives the same answer as the highlighted "Guardar como producto" button.
    Core::Ui::submitOnEnter([content] { Core::Ui::closeDialogWith(content, u"productos"_s); },
                            content);
    column->addLayout(row);
    auto shown = Core::Ui::showDialog(context, content,
                                      {.dismissible = true, .name = u"catalogQuestionDialog"_s});
    const std::optional<QVariant> answer = co_await shown;
    // An empty answer means the concept stays in the quotation only. Otherwise the value is the
    // table name passed by the button, which the caller compares as text, so the names must match
    // there.
    if (!answer)
        co_return std::nullopt;
    co_return answer->toString();
}

// The row after a reactivation, kept in `into`.
QCoro::Task<> reactivateInto(QuotationBackend quotations, QString id,
                             std::shared_ptr<std::optional<Core::Json>> into)
{
    // runWithFeedback() reports only how the task ended, so the row travels through the shared
    // pointer. If the call throws, the assignment is skipped and `into` stays empty, which the
    // caller reads as "not reactivated". The parameters are taken by value so that they live in
    // the coroutine while it waits.
    auto going = quotations.reactivateQuotation(id);
    *into = co_await going;
}

// The id of a new catalog row, kept in `into`.
QCoro::Task<> insertInto(QuotationBackend quotations, QString table, Core::Json record,
                         std::shared_ptr<QString> into)
{
    // The same pattern as reactivateInto(): on a failure `into` keeps its empty string, and the
    // caller then has no catalog id.
    auto inserting = quotations.saveConceptToCatalog(table, std::move(record));
    *into = co_await inserting;
}

} // namespace

QuotationEditor::QuotationEditor(QuotationBackend quotations, CustomerBackend customers,
                                 Core::Clock &clock, Core::SharedBusinessSession session,
                                 std::optional<QString> id, Sale::Cart &cart,
                                 Core::Ui::HomeShellActions actions, QuotationPdfSharer &sharer,
                                 QWidget *parent)
    : Core::Ui::Page(parent), m_quotations(quotations), m_customers(customers), m_clock(clock),
      m_session(std::move(session)), m_openId(std::move(id)), m_cart(cart),
      m_actions(std::move(actions)), m_sharer(sharer)
{
    setObjectName(u"quotationEditor"_s);
    QToolButton *back = showBack(u"Atrás"_s);
    back->setObjectName(u"quotationBack"_s);
    m_title = titleLabel();
    m_title->setObjectName(u"quotationTitle"_s);
    // The editor's title is the size of its fields' text, in bold.
    m_title->setProperty("textRole", QVariant());
    m_title->setStyleSheet(u"font-weight: bold;"_s);
    m_pdf = titleButton(u"Descargar PDF"_s, Core::Ui::Icon::Pdf, u"quotationPdf"_s, this);
    m_charge = titleButton(u"Cobrar"_s, Core::Ui::Icon::Register, u"quotationCharge"_s, this);
    m_reactivate =
        titleButton(u"Reactivar"_s, Core::Ui::Icon::Restore, u"quotationReactivate"_s, this);
    m_delete = titleButton(QString(), Core::Ui::Icon::Delete, u"quotationDelete"_s, this);
    // The button has no text, so the tooltip is what names it.
    m_delete->setToolTip(u"Borrar cotización"_s);
    for (QToolButton *b : {m_pdf, m_charge, m_reactivate, m_delete})
        addActionWidget(b);

    m_scroll = new QScrollArea;
    // The body takes the width of the view, which is what makes its wrapping rows break on a
    // narrow page.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    setBody(m_scroll);

    m_save = new QPushButton(this);
    m_save->setObjectName(u"quotationSave"_s);
    Core::Ui::setButtonKind(m_save, Core::Ui::ButtonKind::Filled);
    m_save->setIcon(Core::Ui::icon(Core::Ui::Icon::Save, &Core::Ui::ColorScheme::onPrimary, 20));
    m_chargeBottom = new QPushButton(this);
    m_chargeBottom->setObjectName(u"quotationChargeBottom"_s);
    Core::Ui::setButtonKind(m_chargeBottom, Core::Ui::ButtonKind::Filled);
    m_chargeBottom->setIcon(
        Core::Ui::icon(Core::Ui::Icon::Register, &Core::Ui::ColorScheme::onPrimary, 20));
    // The two bottom buttons stand one over the other in the page's bottom bar.
    auto *buttons = new QWidget;
    auto *bottom = new QVBoxLayout(buttons);
    bottom->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *b : {m_save, m_chargeBottom})
        bottom->addWidget(b);
    addBottomWidget(buttons, 1);
    // Kept so that refresh() can hide the whole bar when neither of its buttons is shown.
    m_bottomBar = bottomBar();

    // The actions below are coroutines whose returned tasks are dropped here. A QCoro task starts
    // at once and runs on after its handle is gone, so a click needs no one to wait for it.
    connect(back, &QToolButton::clicked, this, [this] { close(); });
    connect(m_pdf, &QToolButton::clicked, this, [this] { requestQuotationPdf(); });
    connect(m_charge, &QToolButton::clicked, this, [this] { chargeQuotation(); });
    connect(m_chargeBottom, &QPushButton::clicked, this, [this] { chargeQuotation(); });
    connect(m_reactivate, &QToolButton::clicked, this, [this] { reactivateQuotation(); });
    connect(m_delete, &QToolButton::clicked, this, [this] { deleteQuotation(); });
    connect(m_save, &QPushButton::clicked, this, [this] { saveAndDownloadQuotation(); });

    // Has to be last: rebuild() puts a body into m_scroll and ends in refresh(), which writes to
    // the title, the action buttons and the bottom bar made above.
    rebuild();
}

void QuotationEditor::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    // The opening starts once the page is up, so its answer always finds the page shown.
    if (!m_opened) {
        // A page can get several show events, for example when it is hidden and shown again.
        // Without the flag a later one would load the quotation again over what the user has
        // typed.
        m_opened = true;
        openQuotation();
    }
}

void QuotationEditor::close()
{
    // Several flows end here, and the user may have left by the back button meanwhile. Leaving
    // early keeps a late call from popping pages the editor no longer belongs to.
    if (!Core::Ui::isStillShown(this))
        return;
    if (Core::Ui::Navigator *navigator = Core::Ui::Navigator::of(this))
        navigator->popTo(this);
}

QCoro::Task<> QuotationEditor::openQuotation()
{
    const Core::Ui::FlowRun flow = m_flows.start();
    // Without an id this is a new quotation: there is nothing to wait for, and just the seller's
    // two fields are taken from the fresh form. The other fields keep the values m_form already
    // has.
    if (!m_openId) {
        const QuotationForm fresh = m_quotations.newQuotation(*m_session);
        m_form->servedBy = fresh.servedBy;
        m_form->sellerRfc = fresh.sellerRfc;
        m_form->loading = false;
        rebuild();
        co_return;
    }
    m_form->quotationId = m_openId;
    // The copy lives in the coroutine, so the load does not depend on the page's own member while
    // it waits.
    QuotationBackend quotations = m_quotations;
    // The loaded data arrives through m_form itself, which is why the result of the wait is not
    // read.
    auto loading =
        Core::Ui::runWithFeedback(this, quotations.loadStoredQuotation(m_form, *m_openId));
    co_await loading;
    if (!flow.shown())
        co_return;
    // Until this is false, rebuild() shows just the busy bar, so it must change before the call
    // below.
    m_form->loading = false;
    rebuild();
}

// Saves the form and tells whether that worked; saveAndDownloadQuotation() and
// requestQuotationPdf() both go on only after true. An invalid form gives its message as a notice
// and false, without reaching the backend.
QCoro::Task<bool> QuotationEditor::submitQuotation()
{
    const Core::Ui::FlowRun flow = m_flows.start();
    if (const std::optional<QString> message = validateQuotation(*m_form)) {
        Core::Ui::showNotice(this, *message);
        co_return false;
    }
    // Set before the wait, so a second click on save or PDF finds it true and does nothing;
    // refresh() makes it visible in the button and the busy line.
    m_form->saving = true;
    refresh();
    QuotationBackend quotations = m_quotations;
    auto saving = Core::Ui::runWithFeedback(this, quotations.saveQuotation(m_form, m_session),
                                            u"Cotización guardada"_s);
    const bool saved = co_await saving;
    // The result is a local value, so it can still be returned when the page is gone; the form and
    // widgets are not touched in that case.
    if (!flow.alive())
        co_return saved;
    // Reset even when the page is alive but not shown, or the form would go on counting as being
    // saved. The widgets are remade only for a page in view.
    m_form->saving = false;
    if (flow.shown())
        rebuild();
    co_return saved;
}

QCoro::Task<> QuotationEditor::saveAndDownloadQuotation()
{
    const Core::Ui::FlowRun flow = m_flows.start();
    // Tested before submitQuotation() is called, since that function does not itself look for a
    // save already running.
    if (m_form->saving)
        co_return;
    auto submitting = submitQuotation();
    const bool saved = co_await submitting;
    // A failed or refused save leaves the editor open with what was typed.
    if (!saved || !flow.shown())
        co_return;
    auto downloading = downloadQuotationPdf();
    co_await downloading;
    // downloadQuotationPdf() hands back no result, so the editor closes after it without asking
    // whether a PDF was really shared. The quotation is already stored at this point.
    if (flow.alive())
        close();
}

QCoro::Task<> QuotationEditor::requestQuotationPdf()
{
    const Core::Ui::FlowRun flow = m_flows.start();
    const QDateTime now = m_clock.now();
    if (m_form->saving || m_form->loading)
        co_return;
    // A quotation that can still be edited is saved first, because the PDF is made from the stored
    // row and would otherwise miss the latest typing. One that is charged or expired, or that this
    // user may not manage, skips the save and is shared as stored.
    if (!isQuotationExpired(*m_form, now) && !isQuotationCharged(*m_form) &&
        canManageQuotations(*m_session)) {
        auto submitting = submitQuotation();
        const bool saved = co_await submitting;
        // Sharing stops here when the form is invalid or the save failed; a PDF of the older row
        // would not match the screen.
        if (!saved || !flow.alive())
            co_return;
    }
    if (!flow.shown())
        co_return;
    auto downloading = downloadQuotationPdf();
    co_await downloading;
}

QCoro::Task<> QuotationEditor::downloadQuotationPdf()
{
    // Both are dereferenced below. A new quotation has neither until it is stored, and then this
    // does nothing.
    if (!m_form->storedRow || !m_form->quotationId)
        co_return;
    // The contents come from the stored row and not from the fields, so callers that want current
    // typing in the PDF must save before.
    auto sharing = Core::Ui::runWithFeedback(
        this, shareQuotationPdf(m_quotations, m_sharer, *m_form->storedRow, *m_form->quotationId,
                                Core::text(m_session->businessRow(), "nombre")));
    co_await sharing;
}

QCoro::Task<> QuotationEditor::deleteQuotation()
{
    // Deleting has a flow of its own: running() stays true while the question or the deletion
    // waits, so a second click opens no second question. The two other tests cover a quotation
    // that was not stored yet.
    if (m_deleting.running() || !m_form->storedRow || !m_form->quotationId)
        co_return;
    const Core::Ui::FlowRun flow = m_deleting.start();
    const QString folio = quotationFolio(qint64(Core::number(*m_form->storedRow, "folio")));
    auto asking = Core::Ui::confirm(this, u"¿Borrar "_s + folio + u"? No se puede deshacer."_s);
    const bool yes = co_await asking;
    // Asked before the answer is used, because everything after it reads members of the page.
    if (!flow.alive())
        co_return;
    if (!yes || !flow.shown())
        co_return;
    QuotationBackend quotations = m_quotations;
    auto deleting = Core::Ui::runWithFeedback(
        this, quotations.deleteQuotation(*m_form->quotationId), u"Cotización borrada"_s);
    const bool deleted = co_await deleting;
    if (!flow.alive())
        co_return;
    // After a failed deletion the editor stays open, with the quotation still in it.
    if (deleted)
        close();
}

QCoro::Task<> QuotationEditor::reactivateQuotation()
{
    if (m_reactivating.running() || !m_form->quotationId)
        co_return;
    const Core::Ui::FlowRun flow = m_reactivating.start();
    // Filled by reactivateInto() on success; still empty after a failure, which the test below
    // relies on.
    auto row = std::make_shared<std::optional<Core::Json>>();
    QuotationBackend quotations = m_quotations;
    const QString id = *m_form->quotationId;
    auto reactivating = Core::Ui::runWithFeedback(this, reactivateInto(quotations, id, row),
                                                  u"Cotización reactivada por 30 días"_s);
    co_await reactivating;
    if (!flow.alive())
        co_return;
    // Only the stored row is replaced; the typed fields stay as they are. rebuild() then decides
    // again, from the new row, about the status card and which controls are shown.
    if (*row && flow.shown()) {
        m_form->storedRow = **row;
        rebuild();
    }
}

QCoro::Task<> QuotationEditor::chargeQuotation()
{
    // The top button and the bottom one both lead here. The check on the running flow keeps two
    // quick clicks from adding the quotation to the cart twice.
    if (m_charging.running() || !m_form->storedRow)
        co_return;
    const Core::Ui::FlowRun flow = m_charging.start();
    // The cart goes in as a QPointer, which turns null if the cart is destroyed during the wait.
    // What gets charged is the stored row, so unsaved changes in the fields do not reach the cart.
    auto charging = Core::Ui::runWithFeedback(
        this, addQuotationToCart(m_quotations, QPointer<Sale::Cart>(&m_cart), *m_form->storedRow));
    const bool charged = co_await charging;
    if (!flow.alive())
        co_return;
    if (!charged || !flow.shown())
        co_return;
    // Copied before close(), since closing can end the page and with it m_actions. The order also
    // puts the sale tab in front after the editor has left.
    const std::function<void()> showSale = m_actions.showSaleTab;
    close();
    if (showSale)
        showSale();
}

QCoro::Task<> QuotationEditor::pickQuotationCustomer()
{
    const Core::Ui::FlowRun flow = m_flows.start();
    auto picking = pickCustomer(this, m_customers, m_session);
    const std::optional<Core::Json> row = co_await picking;
    if (!row || !flow.shown())
        co_return;
    // All four fields are overwritten, including a phone or email typed earlier for another
    // customer. The customer's RFC is not among them and keeps its text.
    m_form->customerId = Core::text(*row, "id");
    m_form->customerName = Core::text(*row, "nombre");
    m_form->phone = Core::text(*row, "telefono");
    m_form->email = Core::text(*row, "email");
    rebuild();
}

QCoro::Task<> QuotationEditor::pickValidityDate()
{
    const Core::Ui::FlowRun flow = m_flows.start();
    const QuotationForm &f = *m_form;
    const QDateTime now = m_clock.now().toLocalTime();
    // Calendar days: a change to or from summer time on the way moves no day.
    const QDate created = creationDay(f, now).date();
    const std::optional<QDateTime> expiry = expiryDate(f, now);
    // The picker opens on the current expiry day, or 30 days after creation when the typed days
    // give none. For a quotation created on 1 March 2025 the choice runs from 2 March 2025 to 1
    // March 2026 and the fallback is 31 March 2025.
    const QDate initial = expiry ? expiry->date() : created.addDays(30);
    auto picking = Core::Ui::pickDate(this, created.addDays(1), initial, created.addDays(365),
                                      u"Vigente hasta"_s);
    const std::optional<QDate> picked = co_await picking;
    if (!picked || !flow.shown())
        co_return;
    // The picked day is turned back into a number of days, since the form stores the validity as
    // that text and works out the date from it. The clock is read again because the dialog may
    // have been open for a while.
    m_form->validityDaysText = validityDaysFor(*m_form, *picked, m_clock.now().toLocalTime());
    rebuild();
}

QCoro::Task<> QuotationEditor::addCatalogLine()
{
    const Core::Ui::FlowRun flow = m_flows.start();
    auto picking = pickCatalogLine(this, m_quotations, m_session);
    const std::optional<Core::Json> row = co_await picking;
    if (!row || !flow.shown())
        co_return;
    // "libre" is the mark the picker puts on a concept missing from the catalog. It has no id or
    // price yet, so the form for a free concept opens with the searched text as its name.
    if (Core::text(*row, "tipo") == u"libre"_s) {
        auto adding = addFreeConcept(Core::text(*row, "nombre"));
        co_await adding;
        co_return;
    }
    m_form->lines.append(lineFromCatalogRow(*row));
    rebuild();
}

// Asks for the data of a concept outside the catalog, offers to store it there too, and adds it as
// a line. Storing is optional: if the user declines or the insert fails, the line is still added,
// just without a link to the catalog.
QCoro::Task<> QuotationEditor::addFreeConcept(QString name)
{
    const Core::Ui::FlowRun flow = m_flows.start();
    const bool agenda = Core::isModuleOn(*m_session, "agenda");
    // The labels are also the keys by which the values are read below, so a label changed here
    // must be changed there as well.
    Core::Ui::FormFields fields = {
        {u"Nombre"_s, name}, {u"Categoría"_s, {}}, {u"Precio"_s, {}}, {u"Descripción"_s, {}}};
    Core::Ui::FormOptions options;
    options.submitLabel = u"Agregar"_s;
    options.numericFields = {u"Precio"_s};
    // Only a business with the agenda module is asked for a duration, and without a duration the
    // concept cannot be stored as a service.
    if (agenda) {
        fields.append({u"Duración (minutos)"_s, {}});
        options.numericFields.insert(u"Duración (minutos)"_s);
    }
    auto asking =
        Core::Ui::showFormDialog(this, u"Concepto que no está en el catálogo"_s, fields, options);
    const std::optional<Core::Ui::FormResult> typed = co_await asking;
    // The order matters: `typed` is tested before it is dereferenced. Cancelling and leaving the
    // name blank both end here with no line added.
    if (!flow.alive() || !typed || typed->value(u"Nombre"_s).trimmed().isEmpty() || !flow.shown())
        co_return;
    const QString conceptName = typed->value(u"Nombre"_s).trimmed();
    // An empty or unreadable price counts as 0 and does not stop the line, whose price can still
    // be edited on the page.
    const double price = Core::parseAmount(typed->value(u"Precio"_s)).value_or(0);
    std::optional<int> duration;
    bool whole = false;
    // toInt() sets `whole` to false for "" and "1.5", which leaves the duration empty; "45" gives
    // 45.
    const int minutes = typed->value(u"Duración (minutos)"_s).toInt(&whole);
    if (agenda && whole)
        duration = minutes;
    const QString category = typed->value(u"Categoría"_s).trimmed();
    const QString description = typed->value(u"Descripción"_s).trimmed();
    // Uses the keys of a catalog row, so catalogNote() can build the line's note in the same way
    // as the text under a row in the catalog picker.
    Core::Json noteRow = {{"categoria", Core::toStd(typed->value(u"Categoría"_s))},
                          {"descripcion", Core::toStd(typed->value(u"Descripción"_s))}};
    if (duration)
        noteRow["duracion_minutos"] = *duration;

    std::optional<QString> table;
    // Users who cannot manage quotations are not asked, and their concept stays in the quotation.
    if (canManageQuotations(*m_session)) {
        // A duration of 30 offers the service button; 0 or none hides it. This is also what lets
        // the record below read *duration once "servicios" comes back.
        auto asking = askCatalogTable(this, conceptName, duration && *duration >= 1);
        table = co_await asking;
        if (!flow.alive())
            co_return;
    }
    // Stays empty when no table was chosen, the page is not shown, the insert failed or it gave
    // back an empty id. The line is then a plain free concept.
    std::optional<QString> newId;
    if (table && flow.shown()) {
        // Blank optional texts are sent as null and not as empty strings, while the name and the
        // price are always present.
        Core::Json record = {{"tenant_id", Core::toStd(Core::tenantId(*m_session))},
                             {"nombre", Core::toStd(conceptName)},
                             {"precio", price},
                             {"categoria", category.isEmpty() ? Core::Json(nullptr)
                                                              : Core::Json(Core::toStd(category))},
                             {"descripcion", description.isEmpty()
                                                 ? Core::Json(nullptr)
                                                 : Core::Json(Core::toStd(description))}};
        if (*table == u"servicios"_s)
            record["duracion_minutos"] = *duration;
        // Receives the id from insertInto(), as the feedback call itself reports just success or
        // failure.
        auto into = std::make_shared<QString>();
        QuotationBackend quotations = m_quotations;
        auto saving =
            Core::Ui::runWithFeedback(this, insertInto(quotations, *table, std::move(record), into),
                                      u"Guardado en el catálogo"_s);
        const bool saved = co_await saving;
        if (!flow.alive())
            co_return;
        if (saved && !into->isEmpty())
            newId = *into;
    }
    // At most one of the two is true, so the new id fills either the product or the service place
    // of the line.
    const bool product = newId && table == u"productos"_s;
    const bool service = newId && table == u"servicios"_s;
    // The list price is given only along with a catalog id. It lets the price field show later
    // that the line differs from the catalog; a free concept has nothing to compare with.
    m_form->lines.append(
        makeQuotationLine(conceptName, newId ? std::optional<double>(price) : std::nullopt,
                          product ? newId : std::nullopt, service ? newId : std::nullopt, price,
                          catalogNote(noteRow)));
    // The line is in the form by now even if the page is out of view; only the drawing depends on
    // that.
    if (flow.shown())
        rebuild();
}

// Needed when the set of widgets changes: another currency, a line added or removed, a save, a
// reactivation. Plain typing goes through refresh() instead, since remaking the fields would take
// the cursor from the one in use.
void QuotationEditor::rebuild()
{
    // Everything below the title bar is made anew from the form.
    m_body = new QWidget(m_scroll);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(16, 8, 16, 16);
    // Shown once filled: the old body goes with its fields.
    const auto place = [this] { m_scroll->setWidget(m_body); };
    // These hold pointers into the old body, which setWidget() deletes. They must be emptied
    // before refresh() runs, or it would write to deleted labels.
    m_lineAmounts.clear();
    m_liveTexts.clear();
    // Null while the page is loading, because that body has no totals and no expiry label;
    // refresh() tests both.
    m_totals = nullptr;
    m_expiry = nullptr;
    const QDateTime now = m_clock.now();
    const QuotationControls c = quotationControls(*m_form, *m_session, now);
    QuotationForm &f = *m_form;

    // Nothing is bound to the form yet, so no field can write into it while the load is filling
    // it.
    if (f.loading) {
        auto *busy = new QProgressBar(m_body);
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setMaximumWidth(200);
        m_bodyLayout->addWidget(busy, 0, Qt::AlignCenter);
        place();
        refresh();
        return;
    }

    // A field bound to a text of the form; with `note`, the line under it shows the field's error
    // or help text as the form changes.
    auto field = [&](const QString &label, QString *bound, const QString &name, QWidget *parent,
                     const NoteOf &note = {}) {
        // The initial text goes in through the constructor, before the signal is connected, so
        // building the page does not count as typing.
        auto *edit = new QLineEdit(*bound, parent);
        edit->setObjectName(name);
        edit->setReadOnly(c.readOnly);
        // `bound` points straight into the form, and for a line's fields into an element of the
        // list of lines. Such a pointer holds only until that list changes, so a change to the
        // list has to be followed by a rebuild() that binds the fields anew.
        connect(edit, &QLineEdit::textChanged, this, [this, bound](const QString &text) {
            *bound = text;
            refresh();
        });
        RowItem item{Core::Ui::outlinedFieldDecoration(label, edit)};
        if (!note)
            return item;
        // One line kept free under the field, so the page does not move when a text comes or
        // goes.
        auto *under = new Core::Ui::ErrorLine(1, parent);
        under->setObjectName(name + u"Note"_s);
        under->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        under->setTextFormat(Qt::PlainText);
        under->setContentsMargins(16, 0, 16, 0);
        Core::Ui::setTextRole(under, Core::Ui::TextRole::BodySmall);
        // Kept as a function because the note can depend on other fields: refresh() runs all of
        // them after a change in any bound field.
        m_liveTexts << [under, note] {
            const FieldNote shown = note();
            under->setText(shown.text);
            under->setVisible(!shown.text.isEmpty());
            Core::Ui::setTextTone(under, shown.error ? Core::Ui::TextTone::Error
                                                     : Core::Ui::TextTone::Variant);
        };
        item.under = under;
        return item;
    };
    // A row of fields, their texts under them; what is not a field is centred on the outlines.
    auto row = [&](const QList<RowItem> &items) {
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(4);
        for (int column = 0; column < items.size(); ++column) {
            const RowItem &item = items[column];
            // The default alignment lets a field fill its cell, while an item of stretch 0 keeps
            // its height and sits in the middle of the row.
            grid->addWidget(item.main, 0, column,
                            item.stretch ? Qt::Alignment() : Qt::AlignVCenter);
            if (item.under)
                grid->addWidget(item.under, 1, column);
            grid->setColumnStretch(column, item.stretch);
        }
        return grid;
    };
    // A row of fields that wraps onto more lines when the page is narrow.
    auto wrapping = [](const QList<RowItem> &items) {
        auto *flow = new WrappingRow;
        for (const RowItem &item : items)
            flow->addPlace(item.main, item.under, item.stretch, item.stretch == 0);
        return flow;
    };
    const auto plain = [](QWidget *widget, int stretch = 0) {
        return RowItem{widget, nullptr, stretch};
    };
    // The keyboard a field asks for on a touch screen.
    const auto keys = [](RowItem item, Qt::InputMethodHints hints) {
        // The item's widget is the decoration, with the edit inside it, hence the search among its
        // children. An item without a line edit passes through unchanged.
        if (auto *edit = item.main->findChild<QLineEdit *>())
            edit->setInputMethodHints(hints);
        return item;
    };
    constexpr Qt::InputMethodHints kDecimal = Qt::ImhFormattedNumbersOnly;
    constexpr Qt::InputMethodHints kRfc = Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText;

    if (isQuotationCharged(f) || isQuotationExpired(f, now)) {
        auto *card = new QLabel(m_body);
        card->setObjectName(u"quotationStatusCard"_s);
        card->setWordWrap(true);
        // The colours are written into the style sheet as fixed values, so the sheet has to be
        // composed again from the current scheme.
        Core::Ui::followScheme(card, [card] {
            const Core::Ui::ColorScheme &colors = Core::Ui::currentScheme();
            card->setStyleSheet(
                u"background: %1; border-radius: 8px; padding: 12px; color: %2;"_s.arg(
                    colors.surfaceContainerHighest.name(), colors.onSurfaceVariant.name()));
        });
        // Charged is tested before inactive: a charged quotation whose days have also passed is
        // still reported as charged. This branch reads the charge time from the stored row.
        if (isQuotationCharged(f))
            card->setText(
                u"<b>Cotización cobrada</b><br>La venta se concluyó el "_s +
                Core::dateTimeText(backendTime(*f.storedRow, "cobrada_en").toLocalTime()) +
                u". Ya no se edita ni se vuelve a cobrar."_s);
        else
            card->setText(
                u"<b>Cotización inactiva</b><br>Pasaron sus días de vigencia. Ya no se puede "
                u"editar ni cobrar "
                "y se borrará sola 7 días después, salvo que el dueño o el gerente la reactiven."_s);
        m_bodyLayout->addWidget(card);
    }

    m_bodyLayout->addWidget(section(u"Cliente"_s, m_body));
    QList<RowItem> customerRow = {
        field(u"Nombre del cliente"_s, &f.customerName, u"quotationCustomer"_s, m_body)};
    // The button that opens the customer picker is left out when the quotation cannot be edited;
    // the name is then just a read-only field.
    if (c.editShown) {
        auto *pick = new QToolButton(m_body);
        pick->setObjectName(u"quotationPickCustomer"_s);
        pick->setToolTip(u"Elegir de mis clientes"_s);
        pick->setIconSize(QSize(24, 24));
        pick->setIcon(
            Core::Ui::icon(Core::Ui::Icon::PersonSearch, &Core::Ui::ColorScheme::primary));
        connect(pick, &QToolButton::clicked, this, [this] { pickQuotationCustomer(); });
        customerRow << plain(pick);
    }
    m_bodyLayout->addLayout(row(customerRow));
    m_bodyLayout->addLayout(
        wrapping({keys(field(u"Teléfono"_s, &f.phone, u"quotationPhone"_s, m_body),
                       Qt::ImhDialableCharactersOnly),
                  keys(field(u"Correo"_s, &f.email, u"quotationEmail"_s, m_body),
                       Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase),
                  keys(field(u"RFC del cliente (opcional)"_s, &f.customerRfc,
                             u"quotationCustomerRfc"_s, m_body, rfcNote(&f.customerRfc)),
                       kRfc)}));
    m_bodyLayout->addWidget(section(u"Quién vende"_s, m_body));
    m_bodyLayout->addLayout(
        wrapping({field(u"Atendió"_s, &f.servedBy, u"quotationServedBy"_s, m_body),
                  keys(field(u"RFC de quien vende"_s, &f.sellerRfc, u"quotationSellerRfc"_s, m_body,
                             rfcNote(&f.sellerRfc, u"Empresa o persona; va al pie del PDF"_s)),
                       kRfc)}));

    m_bodyLayout->addWidget(section(u"Moneda e impuestos"_s, m_body));
    auto *currency = new QComboBox(m_body);
    currency->setObjectName(u"quotationCurrency"_s);
    for (const QuotationCurrency &qc : quotationCurrencies())
        currency->addItem(quotationCurrencyLabel(qc), qc.code);
    // findData() gives -1 for a code that is not in the list, and max() turns that into the first
    // currency. The index is set before the signal is connected, so filling the box does not start
    // another rebuild.
    currency->setCurrentIndex(std::max(0, currency->findData(f.currency)));
    currency->setEnabled(!c.readOnly);
    connect(currency, &QComboBox::currentIndexChanged, this, [this, currency] {
        m_form->currency = currency->currentData().toString();
        // Queued, because rebuild() deletes the very box that is sending this signal. A refresh()
        // would not be enough: the exchange rate field and the foreign prices exist only for a
        // currency other than pesos.
        QMetaObject::invokeMethod(
            this, [this] { rebuild(); }, Qt::QueuedConnection);
    });
    auto *iva = new QCheckBox(u"Agregar IVA 16 %"_s, m_body);
    iva->setObjectName(u"quotationIva"_s);
    iva->setChecked(f.withIva);
    iva->setEnabled(!c.readOnly);
    // A refresh() is enough here, as the tax row is already in the totals and is merely shown or
    // hidden.
    connect(iva, &QCheckBox::toggled, this, [this](bool on) {
        m_form->withIva = on;
        refresh();
    });
    QList<RowItem> money = {
        plain(Core::Ui::outlinedFieldDecoration(u"Moneda de la cotización"_s, currency), 1)};
    // A quotation in pesos needs no rate. For a currency with the code USD the note reads "Pesos
    // por 1 USD"; the code is captured now, and a change of currency remakes the field.
    if (f.currency != QLatin1StringView(kPesos))
        money << keys(field(u"Tipo de cambio del día"_s, &f.exchangeRateText, u"quotationRate"_s,
                            m_body,
                            [help = u"Pesos por 1 "_s + f.currency] { return FieldNote{help}; }),
                      kDecimal);
    money << plain(iva);
    m_bodyLayout->addLayout(wrapping(money));

    m_bodyLayout->addWidget(section(u"Vigencia"_s, m_body));
    QList<RowItem> validity = {
        keys(field(u"Días de vigencia"_s, &f.validityDaysText, u"quotationDays"_s, m_body,
                   [this] {
                       // No expiry date means the typed days cannot be used, so the same function
                       // drives this error and the "Vence el" text beside it.
                       return expiryDate(*m_form, m_clock.now().toLocalTime())
                                  ? FieldNote{}
                                  : FieldNote{u"De 1 a 365"_s, true};
                   }),
             Qt::ImhDigitsOnly)};
    if (c.editShown) {
        auto *pickDay = new QPushButton(u"Elegir fecha"_s, m_body);
        pickDay->setObjectName(u"quotationPickDate"_s);
        pickDay->setIcon(
            Core::Ui::icon(Core::Ui::Icon::CalendarMonth, &Core::Ui::ColorScheme::primary));
        connect(pickDay, &QPushButton::clicked, this, [this] { pickValidityDate(); });
        validity << plain(pickDay);
    }
    m_expiry = new QLabel(m_body);
    m_expiry->setObjectName(u"quotationExpiry"_s);
    // Stretch 1 gives the date the spare width, though it is not a field.
    validity << plain(m_expiry, 1);
    m_bodyLayout->addLayout(wrapping(validity));

    auto *linesHead = new QHBoxLayout;
    // On a narrow page the heading takes two lines, so its buttons stay beside it.
    QLabel *linesTitle = section(u"Productos y servicios"_s, m_body);
    linesTitle->setWordWrap(true);
    linesHead->addWidget(linesTitle, 1);
    if (c.editShown) {
        auto *freeConcept = new QPushButton(u"Concepto libre"_s, m_body);
        freeConcept->setObjectName(u"quotationFreeConcept"_s);
        freeConcept->setIcon(
            Core::Ui::icon(Core::Ui::Icon::Note, &Core::Ui::ColorScheme::primary, 20));
        auto *catalog = new QPushButton(u"Del catálogo"_s, m_body);
        catalog->setObjectName(u"quotationFromCatalog"_s);
        Core::Ui::setButtonKind(catalog, Core::Ui::ButtonKind::Filled);
        catalog->setIcon(Core::Ui::icon(Core::Ui::Icon::Add, &Core::Ui::ColorScheme::onPrimary));
        connect(freeConcept, &QPushButton::clicked, this, [this] { addFreeConcept(QString()); });
        connect(catalog, &QPushButton::clicked, this, [this] { addCatalogLine(); });
        linesHead->addWidget(freeConcept);
        linesHead->addWidget(catalog);
    }
    m_bodyLayout->addLayout(linesHead);
    if (f.lines.isEmpty())
        m_bodyLayout->addWidget(
            new QLabel(u"Agrega productos o servicios a la cotización."_s, m_body));
    for (qsizetype i = 0; i < f.lines.size(); ++i) {
        // A reference into the form, not a copy: the fields below bind to the texts of this
        // element, and the loop itself leaves the list unchanged.
        QuotationLine &line = f.lines[i];
        auto *card = new QFrame(m_body);
        card->setObjectName(u"quotationLine_"_s + QString::number(i));
        card->setFrameShape(QFrame::StyledPanel);
        auto *cardColumn = new QVBoxLayout(card);
        auto *top = new QHBoxLayout;
        auto *description = new QLabel(line.description, card);
        QFont semi = description->font();
        semi.setWeight(QFont::DemiBold);
        description->setFont(semi);
        top->addWidget(description, 1);
        auto *amount = new QLabel(card);
        QFont bold = amount->font();
        bold.setBold(true);
        amount->setFont(bold);
        // Added for each line in order, so refresh() can match label and line by index.
        m_lineAmounts << amount;
        top->addWidget(amount);
        if (c.editShown) {
            auto *remove = new QToolButton(card);
            remove->setObjectName(u"quotationRemoveLine_"_s + QString::number(i));
            remove->setToolTip(u"Quitar"_s);
            remove->setIconSize(QSize(20, 20));
            remove->setIcon(Core::Ui::icon(Core::Ui::Icon::Delete,
                                           &Core::Ui::ColorScheme::onSurfaceVariant, 20));
            connect(remove, &QToolButton::clicked, this, [this, i] {
                // `i` is the place the line had when the card was made, and a click may arrive
                // before the queued rebuild. With two lines, a second click on the last card finds
                // size 1 and index 1 and removes nothing.
                if (i < m_form->lines.size())
                    m_form->lines.removeAt(i);
                // Queued because the clicked button sits in the card that rebuild() deletes. The
                // remake also renumbers the cards after the removed one.
                QMetaObject::invokeMethod(
                    this, [this] { rebuild(); }, Qt::QueuedConnection);
            });
            top->addWidget(remove);
        }
        cardColumn->addLayout(top);
        QList<RowItem> fields;
        const QString n = QString::number(i);
        // Looked up by place at every redraw: a removed line takes its fields with it.
        const auto lineNote = [this, i](auto text) -> NoteOf {
            return [this, i, text] {
                return i < m_form->lines.size() ? FieldNote{text(m_form->lines[i])} : FieldNote{};
            };
        };
        fields << keys(field(u"Cantidad"_s, &line.quantityText, u"quotationQuantity_"_s + n, card),
                       kDecimal)
               << keys(field(u"Precio (MXN)"_s, &line.unitPriceText, u"quotationPrice_"_s + n, card,
                             lineNote([](const QuotationLine &l) {
                                 // The catalog price is dereferenced only when the line is found
                                 // to differ from it; in all other cases the note is empty and its
                                 // line hidden.
                                 return priceDiffersFromCatalog(l)
                                            ? u"Catálogo: "_s + Core::formatMoney(*l.listPrice)
                                            : QString();
                             })),
                       kDecimal);
        if (f.currency != QLatin1StringView(kPesos)) {
            // The unit price in the quotation's currency, while the rate can be read.
            auto *foreign = new QLabel(card);
            foreign->setObjectName(u"quotationForeignPrice_"_s + n);
            fields << plain(foreign);
            // Runs at each refresh, so the price follows both the unit price and the rate. The
            // label goes blank when the rate is not above 0 or the line is no longer there.
            m_liveTexts << [this, foreign, i] {
                const double rate = exchangeRate(*m_form);
                foreign->setText(i < m_form->lines.size() && rate > 0
                                     ? formatQuotationAmount(lineUnitPrice(m_form->lines[i]),
                                                             m_form->currency, rate)
                                     : QString());
            };
        }
        fields << keys(field(u"Descuento (MXN)"_s, &line.discountText, u"quotationDiscount_"_s + n,
                             card),
                       kDecimal)
               << field(u"Nota (opcional)"_s, &line.noteText, u"quotationNote_"_s + n, card);
        cardColumn->addLayout(wrapping(fields));
        m_bodyLayout->addWidget(card);
    }

    m_totals = new QuotationTotals(m_body);
    m_bodyLayout->addWidget(m_totals, 0, Qt::AlignRight);
    auto *conditions = new ThreeLineText(f.conditions, m_body);
    conditions->setObjectName(u"quotationConditions"_s);
    conditions->setReadOnly(c.readOnly);
    // Stored without a refresh(), so anything on the page that comes to depend on the conditions
    // would need one added here.
    connect(conditions, &QPlainTextEdit::textChanged, this,
            [this, conditions] { m_form->conditions = conditions->toPlainText(); });
    Core::Ui::OutlinedField *conditionsField =
        Core::Ui::outlinedFieldDecoration(u"Condiciones (opcional)"_s, conditions);
    m_bodyLayout->addWidget(conditionsField);
    m_bodyLayout->addStretch(1);
    place();
    // The amounts, notes, expiry date and totals were created empty; this call gives them their
    // first texts.
    refresh();
}

// Brings the existing widgets in line with the form and the clock. It creates and deletes nothing
// and leaves the input fields alone, so it can run at each keystroke without moving the cursor.
void QuotationEditor::refresh()
{
    const QDateTime now = m_clock.now();
    const QuotationControls c = quotationControls(*m_form, *m_session, now);
    const QuotationForm &f = *m_form;
    // The folio exists once there is a stored row, so a new quotation changes its title after its
    // first save.
    m_title->setText(f.storedRow ? quotationFolio(qint64(Core::number(*f.storedRow, "folio")))
                                 : u"Nueva cotización"_s);
    m_pdf->setVisible(c.pdfShown);
    m_pdf->setEnabled(c.pdfEnabled);
    m_charge->setVisible(c.chargeShown);
    m_reactivate->setVisible(c.reactivateShown);
    m_delete->setVisible(c.deleteShown);
    m_save->setVisible(c.saveShown);
    m_save->setEnabled(c.saveEnabled);
    // A save or a read that waits shows it at once: the line under the bar runs and the button
    // says what it is doing.
    setBusy(f.saving || f.loading);
    m_save->setText(f.saving ? u"Guardando…"_s
                             : u"Guardar y descargar PDF · Total "_s +
                                   displayQuotationAmount(f, quotationTotal(f)));
    m_chargeBottom->setVisible(c.chargeBottomShown);
    // The bar would otherwise remain as an empty strip for someone who can neither save nor
    // charge.
    m_bottomBar->setVisible(c.saveShown || c.chargeBottomShown);
    // Shows the stored total, since charging puts the stored row into the cart; the save button
    // shows the total of what is typed now.
    if (f.storedRow)
        m_chargeBottom->setText(u"Cobrar · "_s +
                                Core::formatMoney(Core::number(*f.storedRow, "total")));
    // Both limits are needed: after a line is added or removed, the form and the labels differ in
    // number until rebuild() has run.
    for (qsizetype i = 0; i < m_lineAmounts.size() && i < f.lines.size(); ++i) {
        QString text = displayQuotationAmount(f, lineAmount(f.lines[i]));
        m_lineAmounts[i]->setText(text);
    }
    // The date is worked out in local time, so the day shown is the user's day, as in the date
    // picker.
    if (m_expiry) {
        const std::optional<QDateTime> expiry = expiryDate(f, m_clock.now().toLocalTime());
        m_expiry->setText(expiry ? u"Vence el "_s + Core::dateText(*expiry) : QString());
    }
    for (const std::function<void()> &update : m_liveTexts)
        update();
    if (m_totals)
        m_totals->showTotals(f);
}

QuotationTotals::QuotationTotals(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"quotationTotals"_s);
    setMinimumWidth(300);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 8, 0, 8);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(0, 1);
    // Adds one label and amount pair at the end of the grid and keeps both in `row`, so
    // showTotals() can hide them together.
    const auto add = [&](Row &row, const QString &label, const QString &name, bool bold) {
        row.label = new QLabel(label, this);
        row.amount = new QLabel(this);
        row.amount->setObjectName(name);
        row.amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (bold) {
            for (QLabel *l : {row.label, row.amount}) {
                QFont font = l->font();
                font.setBold(true);
                // pointSizeF() is -1 for a font sized in pixels, and that one just gets the bold.
                // A 10 point font becomes 11.5.
                if (font.pointSizeF() > 0)
                    font.setPointSizeF(font.pointSizeF() * 1.15);
                l->setFont(font);
            }
        }
        // rowCount() is 1 even for an empty grid, so the first pair lands in row 1 and each
        // further one below it. The divider therefore falls in row 4, between the tax and the
        // total.
        const int at = grid->rowCount();
        grid->addWidget(row.label, at, 0);
        grid->addWidget(row.amount, at, 1);
    };
    add(m_subtotal, u"Subtotal"_s, u"quotationSubtotal"_s, false);
    add(m_discounts, u"Descuento"_s, u"quotationDiscounts"_s, false);
    add(m_iva, u"IVA 16 %"_s, u"quotationIvaAmount"_s, false);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    grid->addWidget(divider, grid->rowCount(), 0, 1, 2);
    add(m_total, u"Total"_s, u"quotationTotal"_s, true);
    add(m_pesos, u"En pesos"_s, u"quotationTotalPesos"_s, false);
}

// Fills the block from the form. Every row exists from the start, and those that do not apply are
// hidden, so a new tax or discount needs no new widgets.
void QuotationTotals::showTotals(const QuotationForm &f)
{
    const auto put = [](Row &row, bool shown, const QString &amount) {
        row.label->setVisible(shown);
        row.amount->setVisible(shown);
        row.amount->setText(amount);
    };
    put(m_subtotal, true, displayQuotationAmount(f, quotationSubtotal(f)));
    // Shown as a subtraction, and only above zero: without a discount there is no "-" row.
    put(m_discounts, quotationDiscounts(f) > 0,
        u"-"_s + displayQuotationAmount(f, quotationDiscounts(f)));
    put(m_iva, f.withIva, displayQuotationAmount(f, quotationIva(f)));
    put(m_total, true, displayQuotationAmount(f, quotationTotal(f)));
    // Amounts are kept in pesos and converted for display, so the total can be formatted here
    // without the exchange rate. In a quotation in pesos this row would repeat the one above.
    put(m_pesos, f.currency != QLatin1StringView(kPesos), Core::formatMoney(quotationTotal(f)));
}

QCoro::Task<> PrintingSharer::share(QByteArray pdf, QString fileName)
{
    // Without a printing service the share ends quietly, with no file and no error.
    if (!m_printing)
        co_return;
    auto sharing = m_printing->sharePdf(m_context.data(), std::move(pdf), std::move(fileName));
    co_await sharing; // a cancelled save is no news; a failure goes to the caller
}

QCoro::Task<> showQuotationEditor(Backend::BackendClient &backend, Core::Clock &clock,
                                  Core::Ui::Printing *printing, QWidget *screen,
                                  Core::SharedBusinessSession session, std::optional<QString> id,
                                  Sale::Cart &cart, Core::Ui::HomeShellActions actions)
{
    Core::Ui::Navigator *navigator = Core::Ui::Navigator::of(screen);
    // A screen outside a navigator has nowhere to push the editor, so nothing is created.
    if (!navigator)
        co_return;
    // The editor gets the sharer by reference, and the owning pointer is here in the coroutine.
    // Waiting for the push below keeps it alive that long; dropping the wait would free it as soon
    // as the function returned.
    auto sharer = std::make_shared<PrintingSharer>(printing, screen);
    auto *editor =
        new QuotationEditor(QuotationBackend(backend), CustomerBackend(backend), clock,
                            std::move(session), std::move(id), cart, std::move(actions), *sharer);
    auto pushing = navigator->push(editor);
    co_await pushing;
}

QuotationServices quotationEditorServices(Backend::BackendClient &backend, Core::Clock &clock,
                                          Core::Ui::Printing *printing)
{
    // The callback keeps plain pointers and owns nothing, so the backend, the clock and the
    // printing service must outlive the returned services and the editors opened through them.
    Backend::BackendClient *client = &backend;
    Core::Clock *time = &clock;
    QuotationServices services;
    services.openEditor = [client, time, printing](QWidget *screen,
                                                   Core::SharedBusinessSession session,
                                                   std::optional<QString> id, Sale::Cart &cart,
                                                   Core::Ui::HomeShellActions actions) {
        return showQuotationEditor(*client, *time, printing, screen, std::move(session),
                                   std::move(id), cart, std::move(actions));
    };
    return services;
}

} // namespace Customers::Ui
