/*
 * Runs the payment step of a sale, from choosing a method to handing back the payment lines. User
 * input goes first into the payment form, which holds the state; the widgets are then refreshed
 * from it in one redraw, which also recomputes the payment lines and whether confirming is
 * allowed. Confirming passes those lines to a callback before closing, so the waiting coroutine
 * finds them when it resumes. Picking a photo or a customer suspends, so both check that the
 * dialog still exists before touching it. Photos that no longer belong to the payment are deleted
 * along the way.
 */
#include "sale/ui/payment/paymentdialog.h"

#include "core/format/money.h"
#include "core/store/photostore.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/dialogs/photopicker.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/itemphotothumbnail.h"
#include "core/ui/kit/widgets/submitonenter.h"
#include "sale/cart/cart.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace Sale::Ui {

namespace {

// A row of widgets that wraps onto more lines when they do not fit in `width`.
class WrapRow final : public QWidget
{
public:
    WrapRow(int width, int gap, QWidget *parent) : QWidget(parent), m_width(width), m_gap(gap)
    {
        setFixedWidth(width);
    }
    void add(QWidget *w)
    {
        w->setParent(this);
        m_items.push_back(w);
        relayout();
    }
    // Places the items left to right and sets the row's height to match. With width 380, gap 6 and
    // three items of 150 by 30, the first two sit at x 0 and 156; the third would end at 462, so
    // it moves to x 0, y 36, and the height becomes 66.
    void relayout()
    {
        int x = 0;
        int y = 0;
        int line = 0;
        for (QWidget *w : m_items) {
            const QSize s = w->sizeHint();
            // The test for x > 0 keeps an item wider than the row on the current line when it
            // comes first, instead of leaving an empty line above it.
            if (x > 0 && x + s.width() > m_width) {
                x = 0;
                y += line + m_gap;
                line = 0;
            }
            w->setGeometry(x, y, s.width(), s.height());
            x += s.width() + m_gap;
            line = std::max(line, s.height());
        }
        setFixedHeight(y + line);
    }

private:
    int m_width;
    int m_gap;
    // Not owned through this list: add() makes each widget a Qt child of the row, which deletes
    // it.
    std::vector<QWidget *> m_items;
};

// Fixed in advance because the chips are wrapped by hand and need a known width before any layout
// runs.
constexpr int BodyWidth = 380;

} // namespace

PaymentDialog::PaymentDialog(Cart &cart, PaymentMethodSettings settings,
                             CustomerPicker pickCustomer, QWidget *parent)
    : QWidget(parent), m_cart(&cart), m_form(cart, std::move(settings)),
      m_pickCustomer(std::move(pickCustomer))
{
    setObjectName(u"paymentDialogContent"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_title = Core::Ui::makeDialogTitle(QString(), this);
    m_title->setObjectName(u"paymentTitle"_s);
    column->addWidget(m_title);

    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    m_body = body;
    body->setFixedWidth(BodyWidth);
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);

    auto *chips = new WrapRow(BodyWidth, 6, body);
    // The settings were moved into the form by the initializer list, so they must be read from
    // there.
    for (const auto &[key, label] : paymentMethodLabels(m_form.settings())) {
        auto *chip = new QPushButton(label);
        chip->setObjectName(u"paymentChip_"_s + key);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFocusPolicy(Qt::TabFocus);
        Core::Ui::setButtonKind(chip, Core::Ui::ButtonKind::Tonal);
        // The handler captures its own copy of the key, as the loop's reference ends with the
        // iteration.
        connect(chip, &QPushButton::clicked, this, [this, key = key] { chooseMethod(key); });
        chips->add(chip);
        m_chips.emplace_back(key, chip);
    }
    rows->addWidget(chips);

    m_currencyRow = new QWidget(body);
    auto *currencyLine = new QHBoxLayout(m_currencyRow);
    currencyLine->setContentsMargins(0, 0, 0, 0);
    currencyLine->setSpacing(8);
    m_currency = new QComboBox(m_currencyRow);
    m_currency->setObjectName(u"paymentCurrency"_s);
    for (const ForeignCurrency &c : ForeignCurrencies)
        m_currency->addItem(QString::fromUtf8(c.label), QString::fromLatin1(c.code));
    // activated fires only for a choice by the user, so the index that redraw() sets does not come
    // back here as a new choice.
    connect(m_currency, &QComboBox::activated, this, &PaymentDialog::chooseCurrency);
    currencyLine->addWidget(m_currency, 0, Qt::AlignBottom);
    m_rate = new QLineEdit(m_currencyRow);
    m_rate->setObjectName(u"paymentRate"_s);
    m_rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_rate->setText(m_form.rateText());
    // A new rate can change the amount shown as received, so that field is refreshed too. The rate
    // field itself is left alone, as rewriting it would disturb the cursor while typing.
    connect(m_rate, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_form.setRateText(text);
        syncReceivedText();
        redraw();
    });
    auto *rateColumn = new QVBoxLayout;
    rateColumn->setSpacing(2);
    m_rateLabel = new QLabel(m_currencyRow);
    m_rateLabel->setObjectName(u"paymentRateLabel"_s);
    // One line: the field under it lines up with the drop-down beside it.
    m_rateLabel->setWordWrap(false);
    Core::Ui::setTextRole(m_rateLabel, Core::Ui::TextRole::BodySmall);
    rateColumn->addWidget(m_rateLabel);
    rateColumn->addWidget(m_rate);
    currencyLine->addLayout(rateColumn, 1);
    rows->addWidget(m_currencyRow);

    m_received = new QLineEdit(body);
    m_received->setObjectName(u"paymentReceived"_s);
    m_received->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_received->setText(m_form.receivedText());
    // No syncReceivedText() here: it would overwrite the text being typed.
    connect(m_received, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_form.setReceivedText(text);
        redraw();
    });
    m_receivedLabel = new QLabel(body);
    m_receivedLabel->setObjectName(u"paymentReceivedLabel"_s);
    Core::Ui::setTextRole(m_receivedLabel, Core::Ui::TextRole::BodySmall);
    rows->addWidget(m_receivedLabel);
    rows->addWidget(m_received);
    m_pesos = new QLabel(body);
    m_pesos->setObjectName(u"paymentPesos"_s);
    rows->addWidget(m_pesos);

    m_proofRow = new QWidget(body);
    m_proofLayout = new QHBoxLayout(m_proofRow);
    m_proofLayout->setContentsMargins(0, 0, 0, 0);
    m_proofLayout->setSpacing(12);
    m_attach = new QPushButton(m_proofRow);
    m_attach->setObjectName(u"paymentAttachProof"_s);
    m_attach->setIcon(Core::Ui::icon(Core::Ui::Icon::Receipt, &Core::Ui::ColorScheme::primary, 20));
    connect(m_attach, &QPushButton::clicked, this, [this] { attachPaymentProof(); });
    m_proofLayout->addWidget(m_attach);
    m_proofLayout->addStretch(1);
    rows->addWidget(m_proofRow);

    m_needsCustomer = new QLabel(u"Selecciona un cliente para vender a crédito."_s, body);
    m_needsCustomer->setObjectName(u"paymentNeedsCustomer"_s);
    m_needsCustomer->setWordWrap(true);
    rows->addWidget(m_needsCustomer);
    m_pickCustomerButton = new QPushButton(u"Elegir cliente"_s, body);
    m_pickCustomerButton->setObjectName(u"paymentPickCustomer"_s);
    m_pickCustomerButton->setIcon(
        Core::Ui::icon(Core::Ui::Icon::Person, &Core::Ui::ColorScheme::primary, 20));
    connect(m_pickCustomerButton, &QPushButton::clicked, this, [this] { pickCustomerForCredit(); });
    rows->addWidget(m_pickCustomerButton, 0, Qt::AlignLeft);

    m_change = new QLabel(body);
    m_change->setObjectName(u"paymentChange"_s);
    Core::Ui::setTextRole(m_change, Core::Ui::TextRole::Title);
    rows->addWidget(m_change);
    rows->addStretch(1);
    scroll->setWidget(body);
    scroll->setFixedWidth(BodyWidth + 8);
    column->addWidget(scroll, 1);

    QHBoxLayout *buttons = Core::Ui::makeButtonRow();
    QPushButton *cancel =
        Core::Ui::addDialogButton(buttons, u"Cancelar"_s, u"paymentCancel"_s, false, this);
    connect(cancel, &QPushButton::clicked, this, &PaymentDialog::cancelPayment);
    m_confirm = Core::Ui::addDialogButton(buttons, u"Confirmar"_s, u"paymentConfirm"_s, true, this);
    connect(m_confirm, &QPushButton::clicked, this, &PaymentDialog::confirmPayment);
    column->addLayout(buttons);
    // Enter does not go through the button, so its enabled state has to be tested here.
    Core::Ui::submitOnEnter(
        [this] {
            if (m_confirm->isEnabled())
                confirmPayment();
        },
        this, false);

    // The shell (and its cart) can go while the dialog is open: it then closes as dismissed.
    connect(&cart, &QObject::destroyed, this, [this] { Core::Ui::closeDialog(this); });
    connect(&cart, &Cart::changed, this, [this] { redraw(); });

    // Must come last: it writes to widgets created throughout the constructor.
    redraw();
}

void PaymentDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget can be shown more than once; only the first time may move the focus and select the
    // amount, or a later show would interrupt the cashier.
    if (m_focused)
        return;
    m_focused = true;
    // The received field has the focus when the dialog opens.
    m_received->setFocus(Qt::PopupFocusReason);
    m_received->selectAll();
}

// The form changes first, because the received amount and everything redraw() shows are read back
// from it.
void PaymentDialog::chooseMethod(const QString &key)
{
    m_form.setMethod(key);
    syncReceivedText();
    redraw();
}

void PaymentDialog::chooseCurrency(int index)
{
    m_form.setCurrency(m_currency->itemData(index).toString());
    // The form is asked for the rate again after the change of currency, so the field does not
    // keep showing the previous currency's rate.
    m_rate->setText(m_form.rateText());
    syncReceivedText();
    redraw();
}

// setText() does not emit textEdited, so writing the form's text into the field does not return to
// the form as if the cashier had typed it.
void PaymentDialog::syncReceivedText()
{
    m_received->setText(m_form.receivedText());
}

// Brings every part that depends on the form or the cart up to date. Any change to either must end
// here, since the payment lines and the confirm button are refreshed nowhere else.
void PaymentDialog::redraw()
{
    if (!m_cart)
        return;
    m_title->setText(u"Cobrar "_s + Core::formatMoney(m_cart->cartTotal()));
    for (const auto &[key, chip] : m_chips) {
        chip->setChecked(key == m_form.method());
        Core::Ui::setButtonKind(chip, chip->isChecked() ? Core::Ui::ButtonKind::Filled
                                                        : Core::Ui::ButtonKind::Tonal);
    }
    const bool foreign = m_form.isForeignCurrency();
    m_currencyRow->setVisible(foreign);
    const int currencyIndex = m_currency->findData(m_form.currency());
    // findData() gives -1 for a currency that is not in the list; the selection then stays as it
    // is.
    if (currencyIndex >= 0 && currencyIndex != m_currency->currentIndex())
        m_currency->setCurrentIndex(currencyIndex);
    m_rateLabel->setText(u"Tipo de cambio (pesos por 1 "_s + m_form.currency() + u')');
    m_rate->setAccessibleName(m_rateLabel->text());
    m_received->setReadOnly(!m_form.receivedEditable());
    m_received->setEnabled(m_form.receivedEditable());
    m_receivedLabel->setText(m_form.receivedLabel());
    m_received->setAccessibleName(m_form.receivedLabel());
    m_pesos->setVisible(foreign);
    m_pesos->setText(m_form.pesosLine());

    const bool transfer = m_form.method() == "transferencia"_L1;
    m_proofRow->setVisible(transfer);
    // The thumbnail carries the key of the photo it was made for. When the form's key differs,
    // because the photo was replaced or removed, the old thumbnail goes and the next step makes a
    // new one if needed.
    if (m_proofThumb && m_proofThumb->property("reference").toString() !=
                            m_form.proofPhotoKey().value_or(QString())) {
        delete m_proofThumb;
        m_proofThumb = nullptr;
    }
    // Choosing another method only hides the row. Photo and thumbnail are kept, so returning to
    // transfer shows them again.
    if (transfer && m_form.proofPhotoKey() && !m_proofThumb) {
        m_proofThumb = new Core::Ui::ItemPhotoThumbnail(
            m_form.proofPhotoKey(), 56, Core::Ui::PhotoFit::Cover, nullptr, m_proofRow);
        m_proofThumb->setObjectName(u"paymentProofThumbnail"_s);
        m_proofThumb->setProperty("reference", *m_form.proofPhotoKey());
        m_proofLayout->insertWidget(0, m_proofThumb);
    }
    m_attach->setText(m_form.proofPhotoKey() ? u"Cambiar comprobante"_s
                                             : u"Adjuntar comprobante (opcional)"_s);

    const bool needsCustomer = m_form.needsCustomer();
    m_needsCustomer->setVisible(needsCustomer);
    // Without a customer picker the message still appears, but there is no button to act on it.
    m_pickCustomerButton->setVisible(needsCustomer && bool(m_pickCustomer));
    m_change->setText(m_form.changeLine());
    // Kept for confirmPayment(), which hands over exactly the lines worked out in its own redraw.
    m_lastPayments = m_form.paymentLinesFromDialog();
    m_confirm->setEnabled(m_form.canConfirm());
    fitBody();
    // Parts just shown get their style (and their height) once polished: measure again after that.
    QMetaObject::invokeMethod(this, &PaymentDialog::fitBody, Qt::QueuedConnection);
}

void PaymentDialog::fitBody()
{
    // The dialog grows with the parts shown, up to a scrolling limit, and keeps its height when a
    // method with fewer parts is chosen: the buttons stay where the hand is.
    m_body->adjustSize();
    // The minimum height only grows: content of 300 sets 300, content of 600 then sets 480, and a
    // later 250 leaves it at 480.
    m_scroll->setMinimumHeight(
        std::max(m_scroll->minimumHeight(), std::min(m_body->sizeHint().height(), 480)));
}

QCoro::Task<> PaymentDialog::attachPaymentProof()
{
    // Started before the wait so that, on resuming, the run can tell whether the dialog is still
    // there; no member may be used before that check.
    const Core::Ui::FlowRun flow = m_flows.start();
    auto picking = Core::Ui::pickPhoto(this);
    const std::optional<QString> picked = co_await picking;
    if (!picked)
        co_return;
    if (!flow.alive()) {
        Core::deleteLocalPhoto(picked); // the dialog went meanwhile: nothing will refer to it
        co_return;
    }
    // The form takes the new key and gives back the one it replaces, whose file is then deleted.
    Core::deleteLocalPhoto(m_form.setProofPhotoKey(picked));
    redraw();
}

QCoro::Task<> PaymentDialog::pickCustomerForCredit()
{
    if (!m_pickCustomer)
        co_return;
    const Core::Ui::FlowRun flow = m_flows.start();
    // The local copy keeps the callable and its captures alive during the wait, even if the dialog
    // and its member are destroyed.
    const CustomerPicker pick = m_pickCustomer;
    auto picking = pick(this);
    const std::optional<Core::Json> customer = co_await picking;
    // The alive check must stay first: m_cart belongs to the dialog and cannot be read once that
    // is gone.
    if (!flow.alive() || !customer || !m_cart)
        co_return;
    m_cart->setCustomer(*customer);
    m_cart->recomputeCart(); // a customer can change the promotions, so the total
    // Comes after the recompute so that the amount starts again from the new total, not from the
    // one before the customer was set.
    m_form.resetReceivedAmount();
    syncReceivedText();
    redraw();
}

void PaymentDialog::cancelPayment()
{
    // The payment is abandoned, so a photo attached to it is removed before the dialog closes.
    Core::deleteLocalPhoto(m_form.setProofPhotoKey(std::nullopt));
    Core::Ui::closeDialog(this);
}

void PaymentDialog::confirmPayment()
{
    if (!m_cart)
        return;
    // Refreshes the payment lines and the confirm state from the current form and cart, so what is
    // handed over is not left from an earlier total.
    redraw();
    if (!m_form.canConfirm())
        return;
    // A photo may remain from when transfer was selected; no other method uses it, so it is
    // deleted on confirming.
    if (m_form.method() != "transferencia"_L1)
        Core::deleteLocalPhoto(m_form.setProofPhotoKey(std::nullopt));
    std::vector<PaymentLine> payments = m_lastPayments;
    // Has to run before the dialog closes, because closing lets showPaymentDialog() resume and
    // read the result.
    if (onConfirmed)
        onConfirmed(std::move(payments));
    Core::Ui::closeDialogYes(this);
}

QCoro::Task<std::optional<std::vector<PaymentLine>>>
showPaymentDialog(QWidget *context, Cart &cart, PaymentMethodSettings settings,
                  CustomerPicker pickCustomer)
{
    // Shared between this coroutine and the dialog's callback, so it stays valid whichever of the
    // two ends first.
    auto result = std::make_shared<std::optional<std::vector<PaymentLine>>>();
    auto *content = new PaymentDialog(cart, std::move(settings), std::move(pickCustomer));
    content->onConfirmed = [result](std::vector<PaymentLine> payments) {
        *result = std::move(payments);
    };
    auto shown =
        Core::Ui::showDialog(context, content, {.dismissible = true, .name = u"paymentDialog"_s});
    const std::optional<QVariant> closed = co_await shown;
    // An empty value means the dialog was cancelled or dismissed. Otherwise confirmPayment()
    // closed it and has already filled the result.
    if (!closed)
        co_return std::nullopt;
    co_return *result;
}

} // namespace Sale::Ui
