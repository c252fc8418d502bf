#pragma once

#include "core/session/businesssession.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/kit/frame/screenflow.h"
#include "core/ui/kit/page/page.h"
#include "customers/customers/customerbackend.h"
#include "customers/quotations/quotationbackend.h"
#include "customers/quotations/quotationform.h"
#include "customers/quotations/quotationpdf.h"
#include "customers/ui/quotations/quotationsscreen.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace Backend {
class BackendClient;
}
namespace Core::Ui {
class Printing;
}
namespace Sale {
class Cart;
}

namespace Customers::Ui {

// The editor's totals, right-aligned: label left and amount right, "Total" in bold under a
// divider; the discount, IVA and pesos rows only when they apply.
class QuotationTotals final : public QWidget
{
    Q_OBJECT
public:
    explicit QuotationTotals(QWidget *parent = nullptr);
    void showTotals(const QuotationForm &form);

private:
    struct Row
    {
        QLabel *label = nullptr;
        QLabel *amount = nullptr;
    };
    Row m_subtotal, m_discounts, m_iva, m_total, m_pesos;
};

// The full page on which a quotation is written, saved, turned into a PDF, charged, reactivated or
// deleted. Shows its form; every change redraws totals, expiry and the buttons.
class QuotationEditor final : public Core::Ui::Page
{
    Q_OBJECT
public:
    // The customers object serves the customer picker.
    QuotationEditor(QuotationBackend quotations, CustomerBackend customers, Core::Clock &clock,
                    Core::SharedBusinessSession session, std::optional<QString> id,
                    Sale::Cart &cart, Core::Ui::HomeShellActions actions,
                    QuotationPdfSharer &sharer, QWidget *parent = nullptr);

    const QuotationForm &form() const { return *m_form; }
    QuotationForm &editableForm() { return *m_form; }
    // Redraws the whole page from the form (after a change made through editableForm()).
    void rebuild();

    QCoro::Task<> openQuotation();
    QCoro::Task<bool> submitQuotation();
    QCoro::Task<> saveAndDownloadQuotation();
    QCoro::Task<> requestQuotationPdf();
    QCoro::Task<> downloadQuotationPdf();
    QCoro::Task<> deleteQuotation();
    QCoro::Task<> reactivateQuotation();
    QCoro::Task<> chargeQuotation();
    QCoro::Task<> pickQuotationCustomer();
    // The validity as a date on a calendar, from the day after the creation day to a year later.
    QCoro::Task<> pickValidityDate();
    QCoro::Task<> addCatalogLine();
    QCoro::Task<> addFreeConcept(QString name);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void close();

    QuotationBackend m_quotations;
    CustomerBackend m_customers;
    Core::Clock &m_clock;
    Core::SharedBusinessSession m_session;
    std::optional<QString> m_openId;
    Sale::Cart &m_cart;
    Core::Ui::HomeShellActions m_actions;
    QuotationPdfSharer &m_sharer;
    std::shared_ptr<QuotationForm> m_form = std::make_shared<QuotationForm>();
    bool m_opened = false;

    QLabel *m_title = nullptr;
    QToolButton *m_pdf = nullptr, *m_charge = nullptr, *m_reactivate = nullptr, *m_delete = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_bottomBar = nullptr;
    QPushButton *m_save = nullptr, *m_chargeBottom = nullptr;
    QList<QLabel *> m_lineAmounts;
    // The texts that follow the form as it is typed (field errors and help texts), made anew with
    // the body.
    QList<std::function<void()>> m_liveTexts;
    QuotationTotals *m_totals = nullptr;
    QLabel *m_expiry = nullptr;
    Core::Ui::ScreenFlow m_flows{this};
    // A second press while the same operation runs is ignored (a double press must not charge
    // twice).
    Core::Ui::ScreenFlow m_charging{this};
    Core::Ui::ScreenFlow m_reactivating{this};
    Core::Ui::ScreenFlow m_deleting{this};
};

// Shares through the run's printing service (on the desktop a save dialog over `context` proposing
// the document's file name). Without a printing service nothing is shared.
class PrintingSharer final : public QuotationPdfSharer
{
public:
    PrintingSharer(Core::Ui::Printing *printing, QWidget *context)
        : m_printing(printing), m_context(context)
    {
    }
    QCoro::Task<> share(QByteArray pdf, QString fileName) override;

private:
    Core::Ui::Printing *m_printing;
    QPointer<QWidget> m_context;
};

// Pushes the editor over `screen` and completes once it has been closed.
QCoro::Task<> showQuotationEditor(Backend::BackendClient &backend, Core::Clock &clock,
                                  Core::Ui::Printing *printing, QWidget *screen,
                                  Core::SharedBusinessSession session, std::optional<QString> id,
                                  Sale::Cart &cart, Core::Ui::HomeShellActions actions);

// The quotations tab's services with the editor above: what the home shell wires.
QuotationServices quotationEditorServices(Backend::BackendClient &backend, Core::Clock &clock,
                                          Core::Ui::Printing *printing);

} // namespace Customers::Ui
