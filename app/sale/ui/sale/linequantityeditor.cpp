/*
 * Shows a cart line's quantity between minus and plus buttons, with a field for typing the weight
 * when the line is weighed. The controls only emit quantityChosen; the quantity held here moves
 * when setLine() is given the updated line. The constructor builds the widgets for the line's kind
 * and then fills them through that same setLine().
 */
#include "sale/ui/sale/linequantityeditor.h"

#include "core/ui/kit/icons/icons.h"
#include "sale/cart/cartline.h"
#include "sale/selling/lineedits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace Sale {

LineQuantityEditor::LineQuantityEditor(const CartLine &line, QWidget *parent)
    : QWidget(parent), m_text(new QLabel(this)), m_minus(new QToolButton(this)),
      m_plus(new QToolButton(this))
{
    setObjectName(u"lineEditor"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 8, 4);
    row->setSpacing(4);
    row->addStretch(1);
    const bool weighed = line.isWeighed();
    if (weighed) {
        m_weight = new QLineEdit(this);
        // Narrower in the ticket column beside the catalog, which leaves it the least room.
        m_weight->setMinimumWidth(72);
        m_weight->setMaximumWidth(104);
        m_weight->setAlignment(Qt::AlignCenter);
        m_weight->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        m_unit = new QLabel(this);
        row->addWidget(m_weight);
        row->addWidget(m_unit);
        connect(m_weight, &QLineEdit::returnPressed, this, [this] {
            // Text that yields no weight emits nothing and stays in the field.
            if (const std::optional<double> value = weightEntry(m_weight->text()))
                emit quantityChosen(*value);
        });
    }
    m_minus->setObjectName(u"quantityMinus"_s);
    m_minus->setIcon(Core::Ui::icon(Core::Ui::Icon::Remove, &Core::Ui::ColorScheme::onSurface, 18));
    m_minus->setMinimumSize(36, 36);
    m_text->setObjectName(u"quantityText"_s);
    m_text->setMinimumWidth(56);
    m_text->setAlignment(Qt::AlignCenter);
    m_plus->setObjectName(u"quantityPlus"_s);
    m_plus->setIcon(Core::Ui::icon(Core::Ui::Icon::Add, &Core::Ui::ColorScheme::onSurface, 18));
    m_plus->setMinimumSize(36, 36);
    row->addWidget(m_minus);
    row->addWidget(m_text);
    row->addWidget(m_plus);
    // Both buttons count from the quantity last set, so two clicks before the next setLine() emit
    // the same value.
    connect(m_minus, &QToolButton::clicked, this,
            [this] { emit quantityChosen(roundQuantity(m_quantity - m_step)); });
    connect(m_plus, &QToolButton::clicked, this,
            [this] { emit quantityChosen(roundQuantity(m_quantity + m_step)); });
    setLine(line);
}

bool LineQuantityEditor::setLine(const CartLine &line)
{
    const bool weighed = line.isWeighed();
    // The weight field is created only in the constructor, so an editor cannot change kind. It
    // returns false with nothing touched, and the line needs a new editor.
    if (weighed != (m_weight != nullptr))
        return false;
    m_quantity = line.quantity;
    m_step = quantityStep(line);
    if (weighed) {
        // A weight being typed stays until the line's quantity itself changes.
        const QString weight = QString::number(m_quantity, 'f', 3);
        // Compared with the text last set here, not with what the field holds. After "0.500" was
        // set, a half-typed "0.7" survives a refresh at 0.5, while a quantity of 0.75 replaces it
        // with "0.750".
        if (weight != m_shownWeight) {
            m_weight->setText(weight);
            m_shownWeight = weight;
        }
        // The name follows the item, as the editor may be handed another weighed line.
        const QString name = u"peso-"_s + line.itemId;
        if (m_weight->objectName() != name)
            m_weight->setObjectName(name);
        if (m_unit->text() != line.unit)
            m_unit->setText(line.unit);
    }
    m_minus->setToolTip(weighed ? u"Quitar 50 g"_s : u"Quitar uno"_s);
    m_plus->setToolTip(weighed ? u"Agregar 50 g"_s : u"Agregar uno"_s);
    const QString quantity = formatLineQuantity(line);
    if (m_text->text() != quantity)
        m_text->setText(quantity);
    return true;
}

} // namespace Sale
