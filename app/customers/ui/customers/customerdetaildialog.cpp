/*
 * Shows one customer with contact, credit and recent activity, and lets the user edit the customer
 * or register a payment. The dialog first shows the row it was given and then replaces it with
 * what the backend returns. m_row and m_detail hold what is known, and showDetail writes both into
 * the labels, so it has to run after either changes. Payment and editing share m_acting, which
 * lets only one of them run at a time, while m_loading follows the reads on its own.
 */
#include "customers/ui/customers/customerdetaildialog.h"

#include "core/format/numbers.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/dialogs/formdialog.h"
#include "core/ui/kit/dialogs/scrollingdialogbody.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/submitonenter.h"
#include "customers/customers/customertexts.h"
#include "customers/ui/customers/editcustomer.h"
#include "customers/wire.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Customers::Ui {

namespace {

// Serves as the field's label, as its entry among the numeric fields and as the key of the answer,
// so all three have to use this one constant.
const QString kAmountField = u"Monto"_s;

QLabel *addSection(QVBoxLayout *column, const QString &heading, const QString &name,
                   QWidget *parent)
{
    // The divider and the heading are fixed; only the label returned at the end is filled later,
    // by showDetail.
    auto *divider = new QFrame(parent);
    divider->setFrameShape(QFrame::HLine);
    divider->setProperty("divider", true);
    column->addWidget(divider);
    auto *title = new QLabel(heading, parent);
    Core::Ui::setTextRole(title, Core::Ui::TextRole::TitleSmall);
    column->addWidget(title);
    auto *lines = new QLabel(parent);
    lines->setObjectName(name);
    lines->setWordWrap(true);
    lines->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(lines);
    return lines;
}

// One line per row, "—" when there is none.
QString linesOf(const Core::Json &rows, QString (*line)(const Core::Json &))
{
    // A value that is no list, such as null, is treated like an empty one, so a part of the detail
    // that has no list does not stop the rest from being shown.
    if (!rows.is_array() || rows.empty())
        return u"—"_s;
    QStringList lines;
    for (const Core::Json &row : rows)
        lines << line(row);
    return lines.join(u'\n');
}

} // namespace

CustomerDetailDialog::CustomerDetailDialog(CustomerBackend customers,
                                           Core::SharedBusinessSession session, Core::Json row,
                                           QWidget *parent)
    : QWidget(parent), m_customers(std::move(customers)), m_session(std::move(session)),
      m_row(std::move(row))
{
    setObjectName(u"customerDetail"_s);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);
    m_title = Core::Ui::makeDialogTitle(QString(), this);
    m_title->setObjectName(u"customerDetailTitle"_s);
    column->addWidget(m_title);

    // As wide as a narrow window lets it be; the lines wrap rather than run out of sight.
    auto *scroll = new Core::Ui::ScrollingDialogBody(512, this);
    scroll->setObjectName(u"customerDetailScroll"_s);
    scroll->setFixedHeight(480);
    QWidget *body = scroll->column();
    QVBoxLayout *lines = scroll->rows();
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    m_contact = new QLabel(body);
    m_contact->setObjectName(u"customerContact"_s);
    m_contact->setWordWrap(true);
    lines->addWidget(m_contact);
    m_credit = new QLabel(body);
    m_credit->setObjectName(u"customerCredit"_s);
    m_credit->setWordWrap(true);
    Core::Ui::setTextRole(m_credit, Core::Ui::TextRole::Title);
    lines->addWidget(m_credit);
    m_memberships = addSection(lines, u"Membresías y paquetes"_s, u"customerMemberships"_s, body);
    m_purchases = addSection(lines, u"Últimas compras"_s, u"customerPurchases"_s, body);
    m_appointments = addSection(lines, u"Últimas citas"_s, u"customerAppointments"_s, body);
    lines->addStretch(1);
    column->addWidget(scroll);

    QHBoxLayout *buttons = Core::Ui::makeButtonRow();
    m_editButton =
        Core::Ui::addDialogButton(buttons, u"Editar"_s, u"customerEditButton"_s, false, this);
    m_payButton =
        Core::Ui::addDialogButton(buttons, u"Abonar"_s, u"customerPayButton"_s, false, this);
    m_closeButton =
        Core::Ui::addDialogButton(buttons, u"Cerrar"_s, u"customerCloseButton"_s, true, this);
    column->addLayout(buttons);

    connect(m_editButton, &QPushButton::clicked, this, [this] { editCurrentCustomer(); });
    connect(m_payButton, &QPushButton::clicked, this, [this] { registerCustomerPayment(); });
    // Only while shown: a repeated Enter must not close a dialog under this one.
    const auto close = [this] {
        if (Core::Ui::isStillShown(this))
            Core::Ui::closeDialog(this);
    };
    connect(m_closeButton, &QPushButton::clicked, this, close);
    Core::Ui::submitOnEnter(close, this);

    // The given row is enough for the title, contact and credit, so these appear at once. If the
    // read that follows fails, they simply stay.
    showDetail();
    loadCustomerDetail();
}

QCoro::Task<> CustomerDetailDialog::show(QWidget *context, CustomerBackend customers,
                                         Core::SharedBusinessSession session, Core::Json row)
{
    auto *content =
        new CustomerDetailDialog(std::move(customers), std::move(session), std::move(row));
    Core::Ui::DialogOptions options;
    options.name = u"customerDetailDialog"_s;
    // The content is created without a parent and handed to the dialog layer; the wait ends when
    // the dialog is closed.
    auto shown = Core::Ui::showDialog(context, content, options);
    co_await shown;
}

void CustomerDetailDialog::showDetail()
{
    m_title->setText(Core::text(m_row, Wire::nombre));
    const QString contact = customerContactLine(m_row);
    m_contact->setText(contact);
    // Hidden when empty, so that no blank line is left above the credit.
    m_contact->setVisible(!contact.isEmpty());
    m_credit->setText(creditLine(m_row));
    m_memberships->setText(linesOf(m_detail.memberships, &membershipLine));
    m_purchases->setText(linesOf(m_detail.purchases, &purchaseLine));
    m_appointments->setText(linesOf(m_detail.appointments, &appointmentLine));
    // Follows the balance in m_row: after a payment that clears the debt, the reload brings the
    // new row and the button goes away.
    m_payButton->setVisible(customerOwes(m_row));
}

QCoro::Task<> CustomerDetailDialog::loadCustomerDetail()
{
    const Core::Ui::FlowRun flow = m_loading.start();
    std::optional<CustomerDetail> detail;
    try {
        auto loading = m_customers.loadDetail(Core::text(m_row, Wire::id));
        detail = co_await loading;
    } catch (const std::exception &) {
        // Nothing is replaced and nothing is said: the dialog keeps what it showed.
    }
    // The dialog may have been closed and deleted during the wait, so no member is touched before
    // this check.
    if (!flow.alive())
        co_return;
    // Failed and overtaken reads are counted too, since the count comes before the result is
    // judged.
    ++m_finishedLoads;
    // A result is used only if the read succeeded, no newer one was started and the dialog is
    // still shown.
    if (!detail || !flow.current() || !flow.shown())
        co_return;
    m_detail = std::move(*detail);
    // Taken from m_detail because detail has just been moved from. Later payments and edits then
    // work with this newer row.
    m_row = m_detail.customer;
    showDetail();
}

QCoro::Task<> CustomerDetailDialog::registerCustomerPayment()
{
    if (m_acting.running())
        co_return;
    // Both buttons are given to the run, as an edit during a payment, or the reverse, would work
    // on a row about to change.
    const Core::Ui::FlowRun flow = m_acting.start({m_editButton, m_payButton});
    Core::Ui::FormOptions options;
    options.numericFields.insert(kAmountField);
    auto asking = Core::Ui::showFormDialog(this, paymentFormTitle(m_row),
                                           {{kAmountField, std::nullopt}}, options);
    const std::optional<Core::Ui::FormResult> answer = co_await asking;
    if (!flow.alive())
        co_return;
    const std::optional<double> amount =
        Core::parseAmount(answer ? answer->value(kAmountField) : QString());
    // Without a readable amount nothing is sent. The same holds if the dialog is no longer shown
    // once the form is answered, so no payment is registered out of the user's sight.
    if (!amount || !flow.shown())
        co_return;
    // The register is read from the session only now, after the form, so the payment goes to the
    // one in use when the amount was confirmed.
    auto paying =
        m_customers.registerPayment(Core::text(m_row, Wire::id), *amount, m_session->registerId());
    auto feedback = Core::Ui::runWithFeedback(this, std::move(paying), u"Abono registrado"_s);
    co_await feedback;
    if (!flow.alive())
        co_return;
    // Whether it went through or not: the balance, and "Abonar", follow what the backend now holds.
    auto reloading = loadCustomerDetail();
    // Awaited within the same run, so another payment or edit cannot begin until the new balance
    // has been read.
    co_await reloading;
}

QCoro::Task<> CustomerDetailDialog::editCurrentCustomer()
{
    if (m_acting.running())
        co_return;
    const Core::Ui::FlowRun flow = m_acting.start({m_editButton, m_payButton});
    auto editing = editCustomer(this, m_customers, m_session, m_row);
    const std::optional<Core::Json> saved = co_await editing;
    if (!flow.alive())
        co_return;
    // Without a saved customer the old row stays. With one, only the row is replaced; the
    // memberships, purchases and appointments already loaded are shown again unchanged.
    if (saved) {
        m_row = *saved;
        showDetail();
    }
}

} // namespace Customers::Ui
