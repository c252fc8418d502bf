/*
 * Shows the form for a purchase of supplies and hands back whether it was confirmed. The typed
 * data lives in a SupplyPurchaseValues shared with the caller: the fields start from it, each
 * change is written back at once, and redraw() derives the visible state from it. The save check
 * reads it too, so the widgets are never the source of truth. Pictures take a separate path
 * through pickInto(), which waits for the picker and then replaces one of the two photo slots. Use
 * open(), which builds the form and waits for its answer.
 */
#include "business/ui/expenses/supplypurchasedialog.h"

#include "core/format/money.h"
#include "core/format/numbers.h"
#include "core/store/photostore.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/dialogs/photopicker.h"
#include "core/ui/kit/dialogs/scrollingdialogbody.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/itemphotothumbnail.h"
#include "core/ui/kit/widgets/outlinedfield.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Business::Ui {

namespace {

// The height grows between the two line counts plus 16 pixels: with a line spacing of 18, two to
// four lines allow 52 to 88 pixels. The label is shown as placeholder, so it disappears once there
// is text.
QPlainTextEdit *addText(QVBoxLayout *column, const QString &label, const QString &name,
                        const QString &value, int minLines, int maxLines, QWidget *parent)
{
    auto *edit = new QPlainTextEdit(value, parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(label);
    const int line = edit->fontMetrics().lineSpacing();
    edit->setMinimumHeight(line * minLines + 16);
    edit->setMaximumHeight(line * maxLines + 16);
    column->addWidget(edit);
    return edit;
}

// A thumbnail with its button beside it.
QHBoxLayout *photoRow(Core::Ui::ItemPhotoThumbnail *thumbnail, QPushButton *button)
{
    auto *row = new QHBoxLayout;
    row->addWidget(thumbnail);
    row->addWidget(button);
    row->addStretch();
    Core::Ui::setButtonKind(button, Core::Ui::ButtonKind::Outlined);
    return row;
}

} // namespace

// Reads a whole number of pieces from 1 to 999999 and gives 0 for all else, so callers need a
// single test. "12" gives 12, while an unreadable text, a number not held as an integer, a
// negative one and 1000000 all give 0. The upper limit also keeps the cast to int from
// overflowing.
int piecesOf(const QString &typed)
{
    const std::optional<Core::ParsedNumber> number = Core::parseNumberText(typed);
    if (!number || !std::holds_alternative<qint64>(*number))
        return 0;
    const qint64 pieces = std::get<qint64>(*number);
    return pieces > 0 && pieces < 1000000 ? static_cast<int>(pieces) : 0;
}

// The values must be set, since the fields are filled from them here. They may already hold data,
// which then appears in the form, pictures and switch included.
SupplyPurchaseDialog::SupplyPurchaseDialog(std::shared_ptr<SupplyPurchaseValues> values,
                                           Core::LocalStore *store, QWidget *parent)
    : QWidget(parent), m_values(std::move(values)), m_store(store)
{
    setObjectName(u"supplyPurchaseForm"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Core::Ui::makeDialogTitle(u"Compra de insumos"_s, this));
    auto *scroll = new Core::Ui::ScrollingDialogBody(420, this);
    QWidget *body = scroll->column();
    QVBoxLayout *column = scroll->rows();
    column->setSpacing(12);

    m_what = Core::Ui::addOutlinedLine(column, u"Qué se compró (gas, desechables, limpieza…)"_s,
                                       u"supplyWhat"_s, m_values->what, body);
    m_amount = Core::Ui::addOutlinedLine(column, u"Monto pagado"_s, u"supplyAmount"_s,
                                         m_values->amount, body);
    // A hint for on-screen keyboards, not a check: other characters can still be typed, and save()
    // decides whether the amount counts.
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setPlaceholderText(u"$"_s);
    m_comment = addText(column, u"Comentario (opcional)"_s, u"supplyComment"_s, m_values->comment,
                        2, 4, body);

    m_ticket = new Core::Ui::ItemPhotoThumbnail(m_values->ticketPhoto, 56,
                                                Core::Ui::PhotoFit::Cover, m_store, body);
    m_ticket->setObjectName(u"supplyTicketPhoto"_s);
    m_ticketButton = new QPushButton(body);
    m_ticketButton->setObjectName(u"supplyTicketButton"_s);
    column->addLayout(photoRow(m_ticket, m_ticketButton));

    m_switch = new QCheckBox(u"Agregar a inventario"_s, body);
    m_switch->setObjectName(u"supplyAddToArticles"_s);
    m_switch->setChecked(m_values->addToArticles);
    column->addWidget(m_switch);
    auto *switchLine = new QLabel(
        u"También queda en Artículos con sus datos (si ya existe, no se duplica: se suman las piezas)"_s,
        body);
    switchLine->setWordWrap(true);
    Core::Ui::setTextRole(switchLine, Core::Ui::TextRole::BodySmall);
    column->addWidget(switchLine);

    // All that concerns the article sits in one widget, so the switch can hide it at once. Hidden
    // fields keep their text, and it returns when the switch is turned on again.
    m_articlePart = new QWidget(body);
    auto *articleColumn = new QVBoxLayout(m_articlePart);
    articleColumn->setContentsMargins(0, 0, 0, 0);
    articleColumn->setSpacing(12);
    m_brand = Core::Ui::addOutlinedLine(articleColumn, u"Marca (opcional)"_s, u"supplyBrand"_s,
                                        m_values->brand, m_articlePart);
    m_pieces = Core::Ui::addOutlinedLine(articleColumn, u"Cantidad (piezas)"_s, u"supplyPieces"_s,
                                         m_values->pieces, m_articlePart);
    m_pieces->setInputMethodHints(Qt::ImhDigitsOnly);
    m_unitCost = new QLabel(m_articlePart);
    m_unitCost->setObjectName(u"supplyUnitCost"_s);
    Core::Ui::setTextRole(m_unitCost, Core::Ui::TextRole::BodySmall);
    articleColumn->addWidget(m_unitCost);
    m_notes = addText(articleColumn, u"Notas (serie, proveedor, garantía, ubicación…)"_s,
                      u"supplyNotes"_s, m_values->notes, 1, 3, m_articlePart);
    m_article = new Core::Ui::ItemPhotoThumbnail(m_values->articlePhoto, 56,
                                                 Core::Ui::PhotoFit::Cover, m_store, m_articlePart);
    m_article->setObjectName(u"supplyArticlePhoto"_s);
    m_articleButton = new QPushButton(m_articlePart);
    m_articleButton->setObjectName(u"supplyArticleButton"_s);
    articleColumn->addLayout(photoRow(m_article, m_articleButton));
    column->addWidget(m_articlePart);

    auto *footer =
        new QLabel(u"El monto se suma a Egresos. La foto se guarda solo en este equipo."_s, body);
    footer->setWordWrap(true);
    Core::Ui::setTextRole(footer, Core::Ui::TextRole::BodySmall);
    column->addWidget(footer);
    column->addStretch();
    outer->addWidget(scroll, 1);

    auto *actions = Core::Ui::makeButtonRow();
    QPushButton *cancel =
        Core::Ui::addDialogButton(actions, u"Cancelar"_s, u"supplyCancel"_s, false, this);
    QPushButton *saveButton =
        Core::Ui::addDialogButton(actions, u"Guardar"_s, u"supplySave"_s, true, this);
    outer->addLayout(actions);

    connect(cancel, &QPushButton::clicked, this,
            [this] { Core::Ui::closeDialogWith(this, false); });
    connect(saveButton, &QPushButton::clicked, this, &SupplyPurchaseDialog::save);
    // Enter in a single-line field acts like the save button; in the two multi-line fields it
    // starts a new line.
    for (QLineEdit *edit : {m_what, m_amount, m_brand, m_pieces})
        connect(edit, &QLineEdit::returnPressed, this, &SupplyPurchaseDialog::save);
    // Copies all fields on any change, whichever one sent the signal. It is connected after the
    // fields have been filled, so the initial texts do not trigger it, and redraw() sets none of
    // the fields it listens to, so it cannot call itself again.
    auto keep = [this] {
        m_values->what = m_what->text();
        m_values->amount = m_amount->text();
        m_values->comment = m_comment->toPlainText();
        m_values->brand = m_brand->text();
        m_values->pieces = m_pieces->text();
        m_values->notes = m_notes->toPlainText();
        m_values->addToArticles = m_switch->isChecked();
        redraw();
    };
    for (QLineEdit *edit : {m_what, m_amount, m_brand, m_pieces})
        connect(edit, &QLineEdit::textChanged, this, keep);
    for (QPlainTextEdit *edit : {m_comment, m_notes})
        connect(edit, &QPlainTextEdit::textChanged, this, keep);
    connect(m_switch, &QCheckBox::toggled, this, keep);
    // Both buttons share one coroutine; the member pointer says which photo slot the picked file
    // goes into.
    connect(m_ticketButton, &QPushButton::clicked, this,
            [this] { pickInto(&SupplyPurchaseValues::ticketPhoto); });
    connect(m_articleButton, &QPushButton::clicked, this,
            [this] { pickInto(&SupplyPurchaseValues::articlePhoto); });
    // Needed once by hand: until here the buttons have no text and nothing has been hidden yet.
    redraw();
    // Waits for the event loop, as the form is not on screen while its constructor runs. The field
    // is the timer's context object, so the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, m_what, [what = m_what] { what->setFocus(); });
}

// Can be called at any time, as it reads the shared values and changes no input. A photo slot
// without a value hides its thumbnail and turns the button's text back into the invitation to
// choose one.
void SupplyPurchaseDialog::redraw()
{
    m_ticket->setReference(m_values->ticketPhoto);
    m_ticket->setVisible(m_values->ticketPhoto.has_value());
    m_ticketButton->setText(m_values->ticketPhoto ? u"Cambiar foto"_s
                                                  : u"Foto del ticket (opcional)"_s);
    m_articlePart->setVisible(m_values->addToArticles);
    m_article->setReference(m_values->articlePhoto);
    m_article->setVisible(m_values->articlePhoto.has_value());
    m_articleButton->setText(m_values->articlePhoto ? u"Cambiar foto del artículo"_s
                                                    : u"Foto del artículo (opcional)"_s);
    const double amount = Core::parseAmount(m_values->amount).value_or(0);
    const int pieces = piecesOf(m_values->pieces);
    // The cost per piece needs both numbers, and this test also keeps the division away from zero.
    // An amount of 250 with 4 pieces shows 62.5 each as money; with the pieces left blank,
    // piecesOf() gives 0 and the line is hidden.
    const bool hint = amount > 0 && pieces >= 1;
    m_unitCost->setVisible(hint);
    if (hint)
        m_unitCost->setText(u"Costo por pieza: "_s + Core::formatMoney(amount / pieces));
}

QCoro::Task<> SupplyPurchaseDialog::pickInto(std::optional<QString> SupplyPurchaseValues::*slot)
{
    const Core::Ui::FlowRun flow = m_picking.start();
    auto picking = Core::Ui::pickPhoto(this);
    const std::optional<QString> picked = co_await picking;
    if (!flow.alive()) {
        // The form was destroyed while the picker was open, so the picked file would otherwise
        // stay behind with nothing referring to it.
        Core::deleteLocalPhoto(picked); // nobody is left to keep it
        co_return;
    }
    // Leaving the picker without a choice keeps the picture chosen before.
    if (!picked)
        co_return;
    std::optional<QString> &kept = (*m_values).*slot;
    // The slot holds one picture, so the earlier one is deleted before its reference is
    // overwritten; afterwards its name would be lost. On the first pick the slot is still empty.
    Core::deleteLocalPhoto(kept, m_store);
    kept = picked;
    redraw();
}

// Closes the form with true when the values are complete; otherwise it stays open with all that
// was typed.
void SupplyPurchaseDialog::save()
{
    if (m_values->what.trimmed().isEmpty())
        return;
    // An unreadable amount counts as 0 and is refused with zero and negative ones. Written as a
    // negated comparison, the test refuses a NaN too.
    if (!(Core::parseAmount(m_values->amount).value_or(0) > 0))
        return;
    // The pieces matter only with the switch on; a bad count left in the hidden field does not
    // block the purchase.
    if (m_values->addToArticles && piecesOf(m_values->pieces) < 1)
        return;
    Core::Ui::closeDialogWith(this, true);
}

QCoro::Task<std::optional<bool>>
SupplyPurchaseDialog::open(QWidget *context, std::shared_ptr<SupplyPurchaseValues> values,
                           Core::LocalStore *store)
{
    // The caller should keep its own pointer to the values, since that is where it reads the input
    // once the form is gone; the answer itself carries just a yes or no.
    auto *form = new SupplyPurchaseDialog(std::move(values), store);
    Core::Ui::DialogOptions options;
    options.name = u"supplyPurchaseDialog"_s;
    auto shown = Core::Ui::showDialog(context, form, options);
    const std::optional<QVariant> answer = co_await shown;
    // Three outcomes: true for saved, false for the cancel button, and nothing when the dialog
    // ended without either.
    if (!answer)
        co_return std::nullopt;
    co_return answer->toBool();
}

} // namespace Business::Ui
