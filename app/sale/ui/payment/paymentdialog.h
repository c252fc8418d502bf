#pragma once

#include "core/json/row.h"
#include "core/ui/kit/frame/screenflow.h"
#include "sale/cart/paymentline.h"
#include "sale/payment/paymentform.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QHBoxLayout;
class QScrollArea;

namespace Core {
class LocalStore;
}
namespace Core::Ui {
class ItemPhotoThumbnail;
}

namespace Sale {
class Cart;
}

namespace Sale::Ui {

// Picks a customer for the cart (the customers' picker); nothing when dismissed.
using CustomerPicker = std::function<QCoro::Task<std::optional<Core::Json>>(QWidget *context)>;

// The content of the payment dialog: one method for the whole sale, the amount received, the change
// or what is missing, and for a transfer an optional photo of the proof. With a customer picker, a
// credit sale without a customer offers to choose one.
class PaymentDialog final : public QWidget
{
    Q_OBJECT
public:
    PaymentDialog(Cart &cart, PaymentMethodSettings settings, CustomerPicker pickCustomer = {},
                  QWidget *parent = nullptr);

    const PaymentForm &form() const { return m_form; }
    // Runs when the dialog closes with payments.
    std::function<void(std::vector<PaymentLine>)> onConfirmed;

    void chooseMethod(const QString &key);
    QCoro::Task<> attachPaymentProof();
    void cancelPayment();
    void confirmPayment();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void chooseCurrency(int index);
    void redraw();
    void fitBody();
    void syncReceivedText();
    QCoro::Task<> pickCustomerForCredit();

    QPointer<Cart> m_cart;
    PaymentForm m_form;
    CustomerPicker m_pickCustomer;
    std::vector<std::pair<QString, QPushButton *>> m_chips;
    QWidget *m_currencyRow = nullptr;
    QComboBox *m_currency = nullptr;
    QLineEdit *m_rate = nullptr;
    QLabel *m_rateLabel = nullptr;
    QLabel *m_receivedLabel = nullptr;
    QLineEdit *m_received = nullptr;
    QLabel *m_pesos = nullptr;
    QWidget *m_proofRow = nullptr;
    QHBoxLayout *m_proofLayout = nullptr;
    Core::Ui::ItemPhotoThumbnail *m_proofThumb = nullptr;
    QPushButton *m_attach = nullptr;
    QLabel *m_needsCustomer = nullptr;
    QPushButton *m_pickCustomerButton = nullptr;
    QLabel *m_change = nullptr;
    QPushButton *m_confirm = nullptr;
    QLabel *m_title = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_body = nullptr;
    std::vector<PaymentLine> m_lastPayments;
    bool m_focused = false;
    Core::Ui::ScreenFlow m_flows{this};
};

// Opens the payment dialog over `cart` and yields the sale's payments (none or one), or nothing
// when the cashier backed out.
QCoro::Task<std::optional<std::vector<PaymentLine>>>
showPaymentDialog(QWidget *context, Cart &cart, PaymentMethodSettings settings,
                  CustomerPicker pickCustomer = {});

} // namespace Sale::Ui
