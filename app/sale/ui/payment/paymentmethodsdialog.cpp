/*
 * Asks which payment methods the business uses and returns the choice as JSON, or nothing when
 * cancelled. The dialog is built from a fixed table of switches, with suggested exchange rates
 * under the foreign currency one, and starts from the current settings. Saving reads the widgets
 * by position, turns them into JSON text and closes the dialog with it; the waiting coroutine
 * parses that text back. Table, initial values, switch keys and widget arrays share one order, so
 * a change to one must be made in all.
 */
#include "sale/ui/payment/paymentmethodsdialog.h"

#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/dialogs/scrollingdialogbody.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/icons/iconview.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/outlinedfield.h"
#include "core/ui/kit/widgets/submitonenter.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace Sale::Ui {

namespace {

// The texts are plain UTF-8 literals so the table can be constexpr; they are converted with
// fromUtf8() when a row is built, which keeps the accents right.
struct SwitchRow
{
    Core::Ui::Icon icon;
    const char *title;
    const char *subtitle;
};

// In the order of PaymentMethodSwitches.
constexpr std::array<SwitchRow, 5> switchRows{{
    {Core::Ui::Icon::Payments, "Efectivo",
     "No permitir cobrar si el efectivo recibido es menor que el total de la venta"},
    {Core::Ui::Icon::CurrencyExchange, "Divisas extranjeras",
     "Cobrar en dólares, euros u otra moneda; el tipo de cambio se escribe al cobrar y el cambio "
     "se da en pesos"},
    {Core::Ui::Icon::CreditCard, "Tarjeta de crédito o débito",
     "Registra el pago con tarjeta y aparece aparte en el corte del día"},
    {Core::Ui::Icon::Bank, "Transferencias bancarias",
     "Con foto opcional del comprobante, guardada solo en el equipo"},
    {Core::Ui::Icon::Person, "Crédito a clientes",
     "Venta a cuenta de un cliente con límite de crédito"},
}};

// Without a positive rate the field is left empty instead of showing 0.00; a rate of 17.5 gives
// "17.50".
QString rateText(const PaymentMethodSettings &settings, const char *code)
{
    const double rate = exchangeRate(settings, QString::fromLatin1(code));
    return rate > 0 ? QString::number(rate, 'f', 2) : QString();
}

// The dialog's working values; they live while it is open.
struct Working
{
    // Slot i belongs to row i of switchRows. The widgets are owned by the dialog, and every slot
    // must be filled before result() runs, as it dereferences them all.
    std::array<QCheckBox *, 5> switches{};
    std::array<QLineEdit *, 4> rates{};

    // Reads the widgets at the moment of the call. Rates are collected even while their part is
    // hidden, so unticking foreign currencies does not blank what was typed.
    Core::Json result() const
    {
        std::array<bool, 5> on{};
        for (std::size_t i = 0; i < on.size(); ++i)
            on[i] = switches[i]->isChecked();
        std::array<QString, 4> texts;
        for (std::size_t i = 0; i < texts.size(); ++i)
            texts[i] = rates[i]->text();
        return paymentMethodsResult(on, texts);
    }
};

// Returns the whole row for the layout and hands the check box back through `box`, so the caller
// can read its state later.
QWidget *makeSwitchRow(const SwitchRow &row, bool checked, QCheckBox **box, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(12);
    *box = new QCheckBox(widget);
    (*box)->setChecked(checked);
    (*box)->setAccessibleName(QString::fromUtf8(row.title));
    line->addWidget(*box, 0, Qt::AlignTop);
    line->addWidget(new Core::Ui::IconView(
                        Core::Ui::icon(row.icon, &Core::Ui::ColorScheme::primary), 24, widget),
                    0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(QString::fromUtf8(row.title), widget);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    auto *subtitle = new QLabel(QString::fromUtf8(row.subtitle), widget);
    subtitle->setWordWrap(true);
    Core::Ui::setTextRole(subtitle, Core::Ui::TextRole::BodySmall);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    return widget;
}

} // namespace

QCoro::Task<std::optional<Core::Json>>
showPaymentMethodsDialog(QWidget *context, PaymentMethodSettings settings, bool firstRun)
{
    auto *content = new QWidget;
    content->setObjectName(u"paymentMethodsContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(
        Core::Ui::makeDialogTitle(u"¿Qué formas de pago usas en tu negocio?"_s, content));

    auto *scroll = new Core::Ui::ScrollingDialogBody(520, content);
    QWidget *body = scroll->column();
    QVBoxLayout *rows = scroll->rows();
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    auto *intro =
        new QLabel(firstRun ? u"Marca las que quieres usar al cobrar. Puedes cambiarlas después en "
                              u"Ajustes → Formas de pago."_s
                            : u"Marca las que quieres usar al cobrar."_s,
                   body);
    intro->setObjectName(u"paymentMethodsIntro"_s);
    intro->setWordWrap(true);
    rows->addWidget(intro);

    // Shared because the save handlers hold it too: the button and Enter both read the same
    // widgets through it.
    auto working = std::make_shared<Working>();
    // Must follow the order of switchRows; swapping two values would tick the wrong boxes without
    // any error.
    const std::array<bool, 5> initial{cashMustCoverTotal(settings),
                                      foreignCurrencyEnabled(settings), cardEnabled(settings),
                                      transferEnabled(settings), creditEnabled(settings)};
    QWidget *ratesPart = nullptr;
    for (std::size_t i = 0; i < switchRows.size(); ++i) {
        rows->addWidget(makeSwitchRow(switchRows[i], initial[i], &working->switches[i], body));
        working->switches[i]->setObjectName(u"paymentMethodSwitch_"_s +
                                            QLatin1StringView(PaymentMethodSwitches[i]));
        // Row 1 is foreign currencies. Only it gets the extra part, added here so that it lands
        // directly below its switch and above the card row.
        if (i != 1)
            continue;
        // The suggested rates, shown while foreign currencies are ticked.
        ratesPart = new QWidget(body);
        ratesPart->setObjectName(u"paymentMethodRates"_s);
        auto *ratesColumn = new QVBoxLayout(ratesPart);
        ratesColumn->setContentsMargins(36, 0, 0, 8);
        ratesColumn->addWidget(new QLabel(
            u"Tipo de cambio sugerido (opcional, se puede cambiar al cobrar):"_s, ratesPart));
        // Four fields of 110 fit the body's width on one line; a narrow window narrows them.
        auto *grid = new QHBoxLayout;
        grid->setSpacing(8);
        for (std::size_t c = 0; c < ForeignCurrencies.size(); ++c) {
            auto *edit = new QLineEdit(rateText(settings, ForeignCurrencies[c].code), ratesPart);
            edit->setObjectName(u"paymentMethodRate_"_s +
                                QLatin1StringView(ForeignCurrencies[c].code));
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            auto *field = Core::Ui::outlinedFieldDecoration(
                QString::fromLatin1(ForeignCurrencies[c].code), edit);
            field->setMinimumWidth(72);
            field->setMaximumWidth(110);
            grid->addWidget(field);
            // Stored at the currency's own position, which is how result() passes the texts on.
            working->rates[c] = edit;
        }
        grid->addStretch(1);
        ratesColumn->addLayout(grid);
        rows->addWidget(ratesPart);
        // toggled fires only when the state changes, so the starting visibility has to be set by
        // hand.
        ratesPart->setVisible(initial[1]);
        QCheckBox *divisas = working->switches[1];
        QObject::connect(divisas, &QCheckBox::toggled, ratesPart, &QWidget::setVisible);
        // Connected after the visibility change on purpose: Qt calls slots in connection order, so
        // the height is measured with the rates already shown or hidden.
        QObject::connect(divisas, &QCheckBox::toggled, body, [scroll] { scroll->fitHeight(460); });
    }
    rows->addStretch(1);
    // Fitted once all the rows are in; an earlier call would miss the later ones.
    scroll->fitHeight(460);
    column->addWidget(scroll);

    QHBoxLayout *buttons = Core::Ui::makeButtonRow();
    // On the first run there is no cancel button and the dialog is not dismissible, so the user is
    // led to save a choice.
    if (!firstRun) {
        QPushButton *cancel = Core::Ui::addDialogButton(buttons, u"Cancelar"_s,
                                                        u"paymentMethodsCancel"_s, false, content);
        QObject::connect(cancel, &QPushButton::clicked, content,
                         [content] { Core::Ui::closeDialog(content); });
    }
    QPushButton *save =
        Core::Ui::addDialogButton(buttons, u"Guardar"_s, u"paymentMethodsSave"_s, true, content);
    column->addLayout(buttons);
    const auto submit = [content, working] {
        // The result is worked out before closing, while the check boxes and fields still exist.
        // It travels as JSON text because the dialog's value is a QVariant.
        Core::Ui::closeDialogWith(content, QVariant(Core::dumpJson(working->result())));
    };
    QObject::connect(save, &QPushButton::clicked, content, submit);
    Core::Ui::submitOnEnter(submit, content);

    auto shown = Core::Ui::showDialog(
        context, content, {.dismissible = !firstRun, .name = u"paymentMethodsDialog"_s});
    const std::optional<QVariant> value = co_await shown;
    // No value means cancelled or dismissed, which the caller can tell apart from saving with
    // every switch off.
    if (!value)
        co_return std::nullopt;
    co_return Core::parseJson(value->toString());
}

} // namespace Sale::Ui
