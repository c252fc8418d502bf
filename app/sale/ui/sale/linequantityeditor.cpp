#include "sale/ui/sale/linequantityeditor.h"

#include "sale/cart/cartline.h"
#include "sale/selling/lineedits.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace Sale {

LineQuantityEditor::LineQuantityEditor(const CartLine &line, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"lineEditor"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 8, 4);
    row->setSpacing(4);
    row->addStretch(1);
    const bool weighed = line.isWeighed();
    const double quantity = line.quantity;
    const double step = quantityStep(line);
    if (weighed) {
        m_weight = new QLineEdit(QString::number(quantity, 'f', 3), this);
        m_weight->setObjectName(u"peso-"_s + line.itemId);
        m_weight->setFixedWidth(104);
        m_weight->setAlignment(Qt::AlignCenter);
        m_weight->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        auto *suffix = new QLabel(line.unit, this);
        row->addWidget(m_weight);
        row->addWidget(suffix);
        connect(m_weight, &QLineEdit::returnPressed, this, [this] {
            if (const std::optional<double> value = weightEntry(m_weight->text()))
                emit quantityChosen(*value);
        });
    }
    auto *minus = new QToolButton(this);
    minus->setObjectName(u"quantityMinus"_s);
    minus->setText(u"−"_s);
    minus->setToolTip(weighed ? u"Quitar 50 g"_s : u"Quitar uno"_s);
    minus->setMinimumSize(36, 36);
    auto *text = new QLabel(formatLineQuantity(line), this);
    text->setObjectName(u"quantityText"_s);
    text->setMinimumWidth(56);
    text->setAlignment(Qt::AlignCenter);
    auto *plus = new QToolButton(this);
    plus->setObjectName(u"quantityPlus"_s);
    plus->setText(u"+"_s);
    plus->setToolTip(weighed ? u"Agregar 50 g"_s : u"Agregar uno"_s);
    plus->setMinimumSize(36, 36);
    row->addWidget(minus);
    row->addWidget(text);
    row->addWidget(plus);
    connect(minus, &QToolButton::clicked, this,
            [this, quantity, step] { emit quantityChosen(roundQuantity(quantity - step)); });
    connect(plus, &QToolButton::clicked, this,
            [this, quantity, step] { emit quantityChosen(roundQuantity(quantity + step)); });
}

} // namespace Sale
