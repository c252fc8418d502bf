/*
 * Edits a business's receipt settings beside a sample that follows each edit. The stored ticket
 * becomes a form value that fills the fields, and one lambda, `current`, turns the fields back
 * into a ticket. Both the preview and the save button use that lambda, so what is saved is what
 * was last previewed. The saved ticket leaves the dialog as JSON text and is parsed again once the
 * coroutine wakes.
 */
#include "business/ui/settings/receiptsettingsdialog.h"

#include "business/settings/receiptsettingsform.h"
#include "business/ui/settings/dialogroom.h"
#include "business/ui/settings/receiptpreview.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/dialogs/scrollingdialogbody.h"
#include "core/ui/kit/frame/dialoglayer.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace Business::Ui {

namespace {

// The field's height is bounded in text lines, so it follows the font. With a line spacing of 16,
// two to four lines give 2 * 16 + 32 = 64 up to 4 * 16 + 32 = 96.
QPlainTextEdit *multiLine(const QString &name, const QString &text, int minLines, int maxLines)
{
    auto *edit = new QPlainTextEdit(text);
    edit->setObjectName(name);
    const int line = edit->fontMetrics().lineSpacing();
    // Besides the lines: the field's padding and border and the text's own margin.
    constexpr int Around = 2 * 9 + 2 * 1 + 2 * 4 + 4;
    edit->setMinimumHeight(line * minLines + Around);
    edit->setMaximumHeight(line * maxLines + Around);
    // Tab moves on to the next field instead of being typed into the text.
    edit->setTabChangesFocus(true);
    return edit;
}

// Two checkable buttons of which one is always chosen.
QButtonGroup *segments(QBoxLayout *into, const QString &label, const QString &name,
                       const std::pair<QString, QString> &first,
                       const std::pair<QString, QString> &second, bool firstChosen, QWidget *owner)
{
    into->addWidget(new QLabel(label));
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    auto *group = new QButtonGroup(owner);
    group->setExclusive(true);
    // The ids follow the order of the pairs: `first` is 0 and `second` is 1. The dialog reads its
    // choices back by these ids, so swapping the pairs at a call means changing the reading in
    // `current` too.
    int id = 0;
    for (const auto &[text, key] : {first, second}) {
        auto *button = new QPushButton(text);
        button->setObjectName(name + u"_"_s + key);
        button->setCheckable(true);
        button->setAutoDefault(false);
        group->addButton(button, id++);
        row->addWidget(button);
    }
    group->button(firstChosen ? 0 : 1)->setChecked(true);
    row->addStretch(1);
    into->addLayout(row);
    return group;
}

} // namespace

QCoro::Task<std::optional<Core::Json>>
showReceiptSettingsDialog(QWidget *context, QString businessName, Core::Json storedTicket)
{
    const auto initial =
        std::make_shared<ReceiptSettingsForm>(receiptSettingsForm(businessName, storedTicket));
    // The preview goes beside the form only when the window has room for both and the margins.
    constexpr int WideColumn = 700;
    constexpr int NarrowColumn = 380;
    // The sum is 700 + 8 + 96 + 16 = 820. A window 820 wide gets the two columns, one 819 wide
    // gets the preview under the form, and so does a null context.
    const bool wide = context && context->window()->width() >= WideColumn + 8 + 4 * 24 + 16;

    auto *content = new QWidget;
    content->setObjectName(u"receiptSettingsContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(Core::Ui::makeDialogTitle(u"Ticket del negocio"_s, content));

    // The 8 is added before the width is worked out and taken off again after it, so the narrow
    // column is 380 at most. In a window 400 wide dialogContentWidth gives 296 and the column is
    // 288.
    auto *scroll = new Core::Ui::ScrollingDialogBody(
        wide ? WideColumn : dialogContentWidth(context, NarrowColumn + 8) - 8, content);
    QVBoxLayout *rows = scroll->rows();
    rows->setContentsMargins(0, 0, 0, 0);
    QBoxLayout *sides = wide ? static_cast<QBoxLayout *>(new QHBoxLayout)
                             : static_cast<QBoxLayout *>(new QVBoxLayout);
    sides->setSpacing(wide ? 16 : 12);
    auto *form = new QVBoxLayout;
    form->setSpacing(6);

    form->addWidget(new QLabel(u"Nombre en el ticket"_s));
    auto *name = new QLineEdit(initial->name);
    name->setObjectName(u"receiptName"_s);
    form->addWidget(name);
    form->addWidget(new QLabel(u"Encabezado"_s));
    QPlainTextEdit *header = multiLine(u"receiptHeader"_s, initial->header, 2, 4);
    header->setPlaceholderText(u"Dirección, teléfono, RFC…"_s);
    form->addWidget(header);
    form->addWidget(new QLabel(u"Mensaje al final"_s));
    QPlainTextEdit *footer = multiLine(u"receiptFooter"_s, initial->footer, 1, 3);
    form->addWidget(footer);
    // A stored width other than 58 selects 80 mm, the same fallback `current` applies when it
    // reads the group.
    QButtonGroup *width =
        segments(form, u"Ancho del rollo"_s, u"receiptWidth"_s, {u"58 mm"_s, u"58"_s},
                 {u"80 mm"_s, u"80"_s}, initial->rollWidth == 58, content);
    QButtonGroup *letters =
        segments(form, u"Letra"_s, u"receiptLetters"_s, {u"Normal"_s, u"normal"_s},
                 {u"Grande"_s, u"grande"_s}, !initial->largeLetters, content);
    const auto addSwitch = [form](const QString &objectName, const QString &text, bool on) {
        auto *box = new QCheckBox(text);
        box->setObjectName(objectName);
        box->setChecked(on);
        form->addWidget(box);
        return box;
    };
    QCheckBox *date = addSwitch(u"receiptShowDate"_s, u"Mostrar fecha y hora"_s, initial->showDate);
    QCheckBox *folio = addSwitch(u"receiptShowFolio"_s, u"Mostrar folio"_s, initial->showFolio);
    QCheckBox *customer =
        addSwitch(u"receiptShowCustomer"_s, u"Mostrar cliente"_s, initial->showCustomer);
    QCheckBox *payments =
        addSwitch(u"receiptShowPayments"_s, u"Mostrar formas de pago"_s, initial->showPayments);
    form->addStretch(1);
    sides->addLayout(form, 1);

    auto *preview = new ReceiptPreview(businessName);
    sides->addWidget(preview, 0, Qt::AlignTop | Qt::AlignHCenter);
    rows->addLayout(sides);
    // In a window 700 high the body gets 700 - 96 - 124 = 480 of the 620 it may have.
    scroll->fitHeight(dialogBodyHeight(context, 620));
    column->addWidget(scroll);

    // The widget pointers are captured by value, so the copies held by the connections don't
    // depend on this coroutine's locals. Each call reads the fields afresh and has
    // receiptSettingsResult build the ticket from them.
    const auto current = [=] {
        ReceiptSettingsForm now;
        now.name = name->text();
        now.header = header->toPlainText();
        now.footer = footer->toPlainText();
        now.rollWidth = width->checkedId() == 0 ? 58 : 80;
        now.largeLetters = letters->checkedId() == 1;
        now.showDate = date->isChecked();
        now.showFolio = folio->isChecked();
        now.showCustomer = customer->isChecked();
        now.showPayments = payments->isChecked();
        return receiptSettingsResult(now);
    };
    const auto refresh = [=] { preview->setTicket(current()); };
    // The fields were filled before the connections below exist, so the first preview has to be
    // asked for by hand.
    refresh();
    QObject::connect(name, &QLineEdit::textChanged, preview, refresh);
    QObject::connect(header, &QPlainTextEdit::textChanged, preview, refresh);
    QObject::connect(footer, &QPlainTextEdit::textChanged, preview, refresh);
    // idClicked reports clicks by the user, not setChecked calls from code.
    for (QButtonGroup *group : {width, letters})
        QObject::connect(group, &QButtonGroup::idClicked, preview, refresh);
    for (QCheckBox *box : {date, folio, customer, payments})
        QObject::connect(box, &QCheckBox::toggled, preview, refresh);

    QHBoxLayout *buttons = Core::Ui::makeButtonRow();
    QPushButton *cancel =
        Core::Ui::addDialogButton(buttons, u"Cancelar"_s, u"receiptCancel"_s, false, content);
    QObject::connect(cancel, &QPushButton::clicked, content,
                     [content] { Core::Ui::closeDialog(content); });
    QPushButton *save =
        Core::Ui::addDialogButton(buttons, u"Guardar"_s, u"receiptSave"_s, true, content);
    // The ticket is built before closeDialogWith is entered, while the fields are still there to
    // be read. It travels as text because the dialog's result is a QVariant.
    QObject::connect(save, &QPushButton::clicked, content, [content, current] {
        Core::Ui::closeDialogWith(content, QVariant(Core::dumpJson(current())));
    });
    column->addLayout(buttons);

    auto shown = Core::Ui::showDialog(context, content, {.name = u"receiptSettingsDialog"_s});
    const std::optional<QVariant> value = co_await shown;
    // A dialog closed without a value is told apart from a saved ticket here, before there is
    // anything to parse.
    if (!value)
        co_return std::nullopt;
    co_return Core::parseJson(value->toString());
}

} // namespace Business::Ui
