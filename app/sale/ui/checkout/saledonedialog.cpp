/*
 * Builds the dialog shown after a sale and waits for the cashier's answer. The buttons and the
 * Enter key close it through closeDialogYes or closeDialogNo, and that value comes back from the
 * co_await as true for printing and false for finishing. Closing it without a choice gives an
 * empty optional.
 */
#include "sale/ui/checkout/saledonedialog.h"

#include "core/format/money.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/submitonenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Sale::Ui {

namespace {

QString titleFor(SaleSaved saved)
{
    switch (saved) {
    case SaleSaved::Registered:
        return u"Venta registrada"_s;
    case SaleSaved::Queued:
        return u"Venta guardada sin conexión"_s;
    // Leaves the switch for the return below, so the function has a result on every path without a
    // default case that would hide a newly added state from compiler warnings.
    case SaleSaved::OnlyInMemory:
        break;
    }
    return u"Venta sin guardar en este equipo"_s;
}

} // namespace

QCoro::Task<std::optional<bool>> showSaleDoneDialog(QWidget *context, SaleSaved saved,
                                                    double change, bool canPrint)
{
    auto *content = new QWidget;
    content->setObjectName(u"saleDoneContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    QLabel *title = Core::Ui::makeDialogTitle(titleFor(saved), content);
    title->setObjectName(u"saleDoneTitle"_s);
    column->addWidget(title);
    // Zero and negative change both read "Sin cambio"; 50 paid for 38.25 reads as a change of
    // 11.75.
    auto *changeText = new QLabel(
        change > 0 ? u"Cambio: "_s + Core::formatMoney(change) : u"Sin cambio"_s, content);
    changeText->setObjectName(u"saleDoneChange"_s);
    Core::Ui::setTextRole(changeText, Core::Ui::TextRole::Headline);
    column->addWidget(changeText);
    if (saved == SaleSaved::OnlyInMemory) {
        auto *warning =
            new QLabel(u"No se pudo guardar la venta en este equipo. Se enviará en cuanto haya "
                       u"conexión: no cierres el programa hasta que se sincronice."_s,
                       content);
        warning->setObjectName(u"saleDoneWarning"_s);
        warning->setWordWrap(true);
        // A wrapping label needs a set width, or the long text could stretch the dialog.
        warning->setFixedWidth(380);
        warning->setProperty("tone", u"error"_s);
        column->addWidget(warning);
    }
    QHBoxLayout *row = Core::Ui::makeButtonRow();
    // The flag is true for one button only: this one when printing is not offered, otherwise
    // "Imprimir ticket".
    QPushButton *done =
        Core::Ui::addDialogButton(row, u"Listo"_s, u"saleDoneOk"_s, !canPrint, content);
    // `content` is also the connection's context, so the lambda cannot run after the widget it
    // captures is destroyed.
    QObject::connect(done, &QPushButton::clicked, content,
                     [content] { Core::Ui::closeDialogNo(content); });
    if (canPrint) {
        QPushButton *print =
            Core::Ui::addDialogButton(row, u"Imprimir ticket"_s, u"saleDonePrint"_s, true, content);
        print->setIcon(
            Core::Ui::icon(Core::Ui::Icon::Print, &Core::Ui::ColorScheme::onPrimary, 20));
        QObject::connect(print, &QPushButton::clicked, content,
                         [content] { Core::Ui::closeDialogYes(content); });
    }
    column->addLayout(row);
    // Enter finishes without printing, even when the print button is there; printing takes a press
    // of its button.
    Core::Ui::submitOnEnter([content] { Core::Ui::closeDialogNo(content); }, content);

    auto shown =
        Core::Ui::showDialog(context, content, {.dismissible = true, .name = u"saleDoneDialog"_s});
    const std::optional<QVariant> value = co_await shown;
    // The dialog is dismissible, so it may end with no value. That is kept apart from false, and
    // the caller decides what it means.
    if (!value)
        co_return std::nullopt;
    co_return value->toBool();
}

} // namespace Sale::Ui
