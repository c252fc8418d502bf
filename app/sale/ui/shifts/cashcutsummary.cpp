/*
 * Builds the cash-cut summary as a widget and shows it as a dialog. The answer is turned into
 * lines by `cashCutLines`, which go into a scroll area between the title and the button row. The
 * content closes itself through `closeDialog`, and that is what ends the wait in
 * `showCashCutSummary`.
 */
#include "sale/ui/shifts/cashcutsummary.h"

#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/submitonenter.h"
#include "sale/shifts/shifttexts.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Sale::Ui {

QWidget *makeCashCutSummary(const Core::Json &answer)
{
    auto *content = new QWidget;
    content->setObjectName(u"cashCutContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(Core::Ui::makeDialogTitle(u"Corte de caja"_s, content));

    auto *scroll = new QScrollArea(content);
    scroll->setObjectName(u"cashCutScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    auto *lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    // Counts text lines only, so dividers leave no gap in the names: text, divider, text gives
    // cashCutLine0, cashCutDivider, cashCutLine1.
    int index = 0;
    for (const CashCutLine &line : cashCutLines(answer)) {
        if (line.kind == CashCutLine::Kind::Divider) {
            auto *divider = new QFrame(body);
            divider->setObjectName(u"cashCutDivider"_s);
            divider->setFrameShape(QFrame::HLine);
            lines->addWidget(divider);
            continue;
        }
        auto *label = new QLabel(line.text, body);
        label->setObjectName(u"cashCutLine%1"_s.arg(index++));
        Core::Ui::setTextRole(label, Core::Ui::TextRole::Body);
        if (line.kind == CashCutLine::Kind::Bold) {
            QFont font = label->font();
            font.setWeight(QFont::Bold);
            label->setFont(font);
            // The weight is set here as well as on the font because in Qt a style sheet's font
            // settings win over `setFont`.
            label->setStyleSheet(u"font-weight: 700;"_s);
        }
        lines->addWidget(label);
    }
    lines->addStretch(1);
    scroll->setWidget(body);
    scroll->setMinimumWidth(340);
    // A short summary gets just its own height and a long one scrolls: a body of 200 asks for 204,
    // one of 900 for 420.
    scroll->setMinimumHeight(std::min(420, body->sizeHint().height() + 4));
    column->addWidget(scroll);

    QHBoxLayout *row = Core::Ui::makeButtonRow();
    QPushButton *close =
        Core::Ui::addDialogButton(row, u"Cerrar"_s, u"cashCutClose"_s, true, content);
    column->addLayout(row);
    // With `content` as the context object, the connection ends when the content is destroyed, so
    // the lambda can't run on a dead widget.
    QObject::connect(close, &QPushButton::clicked, content,
                     [content] { Core::Ui::closeDialog(content); });
    Core::Ui::submitOnEnter([content] { Core::Ui::closeDialog(content); }, content);
    return content;
}

QCoro::Task<> showCashCutSummary(QWidget *context, Core::Json answer)
{
    QWidget *content = makeCashCutSummary(answer);
    auto shown =
        Core::Ui::showDialog(context, content, {.dismissible = true, .name = u"cashCutDialog"_s});
    co_await shown;
}

} // namespace Sale::Ui
