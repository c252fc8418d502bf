/*
 * Shows the form that creates or edits a promotion and hands the result back as JSON. m_state is
 * the single source of truth: the widgets are filled from it once, each user change is written
 * back to it, and refresh() then derives labels, visibility and error lines from it. Problems stay
 * hidden until the first save attempt, after which each refresh recomputes them. The target and
 * date pickers are coroutines that write to the state only after their own dialog ends with a
 * result. edit() wraps the whole exchange for callers, who await either the JSON or nothing.
 */
#include "catalog/ui/promotions/promotioneditordialog.h"

#include "core/format/dates.h"
#include "core/ui/kit/dialogs/datepicker.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/outlinedfield.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Catalog::Ui {

namespace {

using Sale::PromotionKind;
using Sale::PromotionScope;

// The order of the "Aplica a" choices. Entries are looked up by their stored value and not by
// position, so reordering them changes only what the user sees.
const std::vector<PromotionScope> kScopes{PromotionScope::All, PromotionScope::Product,
                                          PromotionScope::Service, PromotionScope::Category};

QLineEdit *makeLine(const QString &name, const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

// One count field serves two kinds: the paid visits of Loyalty and the number taken in TakeNPayM.
QString countLabel(PromotionKind kind)
{
    return kind == PromotionKind::Loyalty ? u"Visitas pagadas para ganar una gratis"_s : u"Lleva"_s;
}

// The default covers Percentage and also the kinds whose value field refresh() hides, where the
// text is never seen.
QString valueLabel(PromotionKind kind)
{
    switch (kind) {
    case PromotionKind::SpecialPrice:
        return u"Precio especial (0 = gratis)"_s;
    case PromotionKind::Combo:
        return u"Precio del combo"_s;
    default:
        return u"Porcentaje de descuento (%)"_s;
    }
}

} // namespace

// The state is prefilled before any widget exists, and the widgets are connected only after they
// hold their starting values, so filling the form does not write back to the state or trigger
// refresh() on half-built members.
PromotionEditorDialog::PromotionEditorDialog(Core::Json initial, PromotionTargetLists lists,
                                             QDate today, QWidget *parent)
    : QWidget(parent), m_state(prefillPromotionEditor(initial)), m_lists(std::move(lists)),
      m_today(today)
{
    setObjectName(u"promotionEditor"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);
    outer->addWidget(Core::Ui::makeDialogTitle(
        m_state.isExisting() ? u"Editar promoción"_s : u"Nueva promoción"_s, this));

    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    // The body is 20 pixels narrower than the scroll area's minimum of 480, which leaves width for
    // a vertical scroll bar.
    body->setFixedWidth(460);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    scroll->setWidget(body);
    scroll->setMinimumHeight(420);
    scroll->setMinimumWidth(480);
    outer->addWidget(scroll, 1);

    m_name = makeLine(u"promoName"_s, m_state.name, body);
    column->addWidget(
        new Core::Ui::OutlinedField(u"Nombre (p. ej. Promoción Mundial)"_s, m_name, body));
    // Each problem line is added right after the field it speaks of. save() relies on this: it
    // scrolls to the line together with the layout item just before it.
    addProblemLine(PromotionPart::Name, u"promoNameProblem"_s, column);

    m_kind = new QComboBox(body);
    m_kind->setObjectName(u"promoKind"_s);
    // The enum value travels as item data, so the selection is read back and matched by kind,
    // whatever the order of the list.
    for (PromotionKind kind : promotionKindsInOrder())
        m_kind->addItem(promotionKindLabel(kind), int(kind));
    m_kind->setCurrentIndex(m_kind->findData(int(m_state.kind)));
    column->addWidget(new Core::Ui::OutlinedField(u"Tipo"_s, m_kind, body));

    m_value = makeLine(u"promoValue"_s, m_state.value, body);
    m_valueField = new Core::Ui::OutlinedField(valueLabel(m_state.kind), m_value, body);
    column->addWidget(m_valueField);
    addProblemLine(PromotionPart::Value, u"promoValueProblem"_s, column);
    auto *counts = new QHBoxLayout;
    m_countN = makeLine(u"promoN"_s, m_state.countN, body);
    m_countM = makeLine(u"promoM"_s, m_state.countM, body);
    // This row is a nested layout, so relabel() has to find the field below the body's top-level
    // layout.
    m_countNField = new Core::Ui::OutlinedField(countLabel(m_state.kind), m_countN, body);
    m_countMField = new Core::Ui::OutlinedField(u"Paga"_s, m_countM, body);
    counts->addWidget(m_countNField);
    counts->addWidget(m_countMField);
    column->addLayout(counts);
    addProblemLine(PromotionPart::Counts, u"promoCountsProblem"_s, column);
    m_tiers = makeLine(u"promoTiers"_s, m_state.tiers, body);
    m_tiers->setPlaceholderText(u"12=9, 24=8"_s);
    m_tiersField = new Core::Ui::OutlinedField(u"Escalones: cantidad=precio c/u"_s, m_tiers, body);
    column->addWidget(m_tiersField);
    addProblemLine(PromotionPart::Tiers, u"promoTiersProblem"_s, column);
    m_tiersHelp = new QLabel(u"Desde 12 piezas a $9, desde 24 a $8"_s, body);
    Core::Ui::setTextRole(m_tiersHelp, Core::Ui::TextRole::BodySmall);
    column->addWidget(m_tiersHelp);

    m_scope = new QComboBox(body);
    m_scope->setObjectName(u"promoScope"_s);
    for (PromotionScope scope : kScopes)
        m_scope->addItem(promotionScopeLabel(scope), int(scope));
    m_scope->setCurrentIndex(m_scope->findData(int(m_state.scope)));
    m_scopeField = new Core::Ui::OutlinedField(u"Aplica a"_s, m_scope, body);
    column->addWidget(m_scopeField);
    m_targets = new QPushButton(body);
    m_targets->setObjectName(u"promoTargets"_s);
    column->addWidget(m_targets);
    addProblemLine(PromotionPart::Targets, u"promoTargetsProblem"_s, column);

    auto *validity = new QLabel(u"Vigencia (obligatoria, se imprime en el ticket)"_s, body);
    Core::Ui::setTextRole(validity, Core::Ui::TextRole::TitleSmall);
    column->addWidget(validity);
    auto *dates = new QHBoxLayout;
    m_start = new QPushButton(body);
    m_start->setObjectName(u"promoStart"_s);
    m_end = new QPushButton(body);
    m_end->setObjectName(u"promoEnd"_s);
    dates->addWidget(m_start);
    dates->addWidget(m_end);
    column->addLayout(dates);
    addProblemLine(PromotionPart::Dates, u"promoDatesProblem"_s, column);

    column->addWidget(new QLabel(u"Días (ninguno = todos)"_s, body));
    auto *days = new QHBoxLayout;
    const QString letters[] = {u"L"_s, u"M"_s, u"M"_s, u"J"_s, u"V"_s, u"S"_s, u"D"_s};
    for (int i = 0; i < 7; ++i) {
        m_days[i] = new QPushButton(letters[i], body);
        m_days[i]->setObjectName(u"promoDay%1"_s.arg(i + 1));
        m_days[i]->setCheckable(true);
        // Weekdays are numbered 1 to 7 from Monday, so button i stands for day i + 1: index 0 is
        // "L" and day 1, index 6 is "D" and day 7.
        m_days[i]->setChecked(m_state.weekdays.count(i + 1) > 0);
        m_days[i]->setFixedWidth(44);
        days->addWidget(m_days[i]);
        connect(m_days[i], &QPushButton::toggled, this, [this, i](bool on) {
            // The state is flipped only when it disagrees with the button. If day 3 is already in
            // the set and its button turns on, nothing is toggled, so the set follows the button
            // instead of inverting it.
            if (on != (m_state.weekdays.count(i + 1) > 0))
                toggleWeekday(m_state, i + 1);
            refresh();
        });
    }
    days->addStretch();
    column->addLayout(days);

    m_window = new QCheckBox(u"Solo en un horario"_s, body);
    m_window->setObjectName(u"promoWindow"_s);
    m_window->setChecked(m_state.timeWindow);
    column->addWidget(m_window);
    // Both time fields sit in a widget of their own, so the checkbox can show or hide them in one
    // step. The typed times stay in the state while hidden.
    m_windowRow = new QWidget(body);
    auto *times = new QHBoxLayout(m_windowRow);
    times->setContentsMargins(0, 0, 0, 0);
    m_from = makeLine(u"promoFrom"_s, m_state.fromTime, m_windowRow);
    m_to = makeLine(u"promoTo"_s, m_state.toTime, m_windowRow);
    times->addWidget(new Core::Ui::OutlinedField(u"Desde (HH:MM)"_s, m_from, m_windowRow));
    times->addWidget(new Core::Ui::OutlinedField(u"Hasta (HH:MM)"_s, m_to, m_windowRow));
    column->addWidget(m_windowRow);
    addProblemLine(PromotionPart::Times, u"promoTimesProblem"_s, column);
    column->addStretch();

    QHBoxLayout *row = Core::Ui::makeButtonRow();
    QPushButton *cancel =
        Core::Ui::addDialogButton(row, u"Cancelar"_s, u"promoCancel"_s, false, this);
    QPushButton *saveButton =
        Core::Ui::addDialogButton(row, u"Guardar"_s, u"promoSave"_s, true, this);
    outer->addLayout(row);

    // Ties a line edit to one text field of the state through a member pointer: typing "20" in the
    // value field stores "20" in m_state.value and refreshes. Text is kept as typed, so unfinished
    // input is held too and judged only by promotionProblems.
    const auto follow = [this](QLineEdit *edit, QString PromotionEditorState::*field) {
        connect(edit, &QLineEdit::textChanged, this, [this, field](const QString &text) {
            m_state.*field = text;
            refresh();
        });
    };
    follow(m_name, &PromotionEditorState::name);
    follow(m_value, &PromotionEditorState::value);
    follow(m_countN, &PromotionEditorState::countN);
    follow(m_countM, &PromotionEditorState::countM);
    follow(m_tiers, &PromotionEditorState::tiers);
    follow(m_from, &PromotionEditorState::fromTime);
    follow(m_to, &PromotionEditorState::toTime);
    // The kind goes through choosePromotionKind with the whole state instead of a plain
    // assignment, and refresh() must follow because nearly all field visibility depends on the
    // kind.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] {
        choosePromotionKind(m_state, PromotionKind(m_kind->currentData().toInt()));
        refresh();
    });
    connect(m_scope, &QComboBox::currentIndexChanged, this, [this] {
        choosePromotionScope(m_state, PromotionScope(m_scope->currentData().toInt()));
        refresh();
    });
    connect(m_window, &QCheckBox::toggled, this, [this](bool on) {
        m_state.timeWindow = on;
        refresh();
    });
    // The returned task is dropped in these three handlers' coroutine calls; a QCoro task starts
    // at once and runs on without anyone awaiting it.
    connect(m_targets, &QPushButton::clicked, this, [this] { chooseTargets(); });
    connect(m_start, &QPushButton::clicked, this, [this] { pickPromotionDate(true); });
    connect(m_end, &QPushButton::clicked, this, [this] { pickPromotionDate(false); });
    connect(cancel, &QPushButton::clicked, this, [this] { Core::Ui::closeDialog(this); });
    connect(saveButton, &QPushButton::clicked, this, &PromotionEditorDialog::save);
    m_name->setFocus();
    // Sets the first visibility and button texts. It must stay last, since refresh() touches
    // nearly every widget built above.
    refresh();
}

// Creates the hidden error label for one part of the form and registers it for refresh() and
// save(). The column must already be installed on its widget, which becomes the label's parent.
// Use one call per part: a second would replace the registered line and leave the first one never
// filled.
void PromotionEditorDialog::addProblemLine(PromotionPart part, const QString &name,
                                           QVBoxLayout *column)
{
    auto *line = new QLabel(column->parentWidget());
    line->setObjectName(name);
    line->setWordWrap(true);
    line->setContentsMargins(16, 0, 16, 0);
    Core::Ui::setTextRole(line, Core::Ui::TextRole::BodySmall);
    Core::Ui::setTextTone(line, Core::Ui::TextTone::Error);
    line->hide();
    column->addWidget(line);
    m_problemLines[part] = line;
}

// Takes the pointer by reference because the field object may be swapped: the caller's member must
// point at the new frame afterwards.
void PromotionEditorDialog::relabel(Core::Ui::OutlinedField *&field, const QString &label)
{
    // refresh() runs on every keystroke, so without this check the frame would be rebuilt around
    // the editor while the user types.
    if (field->label() == label)
        return;
    // The outlined field paints its label once: a new label gets a new frame around the same
    // editor.
    QWidget *editor = field->editor();
    auto *replacement = new Core::Ui::OutlinedField(label, editor, field->parentWidget());
    // replaceWidget searches nested layouts too, which is how the count field inside its row is
    // found. It returns the old layout item, now owned by the caller, hence the delete; the old
    // widget is separate and goes through deleteLater.
    delete field->parentWidget()->layout()->replaceWidget(field, replacement); // the old item
    field->deleteLater();
    field = replacement;
}

// Brings every derived part of the form in line with m_state. It can be called at any time once
// the form is built and changes nothing in the state itself.
void PromotionEditorDialog::refresh()
{
    const PromotionKind kind = m_state.kind;
    const bool combo = kind == PromotionKind::Combo;
    // Relabelling comes before the visibility calls: it may put a new object behind the member,
    // and that object is the one to show or hide.
    relabel(m_valueField, valueLabel(kind));
    relabel(m_countNField, countLabel(kind));
    // Fields follow the kind: Percentage, SpecialPrice and Combo use the value, TakeNPayM both
    // counts, Loyalty only the first count, Tiers the steps and their help text. Hidden fields
    // keep their text in the state.
    m_valueField->setVisible(kind == PromotionKind::Percentage ||
                             kind == PromotionKind::SpecialPrice || combo);
    m_countNField->setVisible(kind == PromotionKind::TakeNPayM || kind == PromotionKind::Loyalty);
    m_countMField->setVisible(kind == PromotionKind::TakeNPayM);
    m_tiersField->setVisible(kind == PromotionKind::Tiers);
    m_tiersHelp->setVisible(kind == PromotionKind::Tiers);
    m_scopeField->setVisible(!combo);
    const TargetOptions options = promotionTargetOptions(m_state, m_lists);
    // A combo always needs its pieces chosen, so the button shows for it whatever the scope; other
    // kinds need it only when the scope is narrower than All.
    m_targets->setVisible(combo || m_state.scope != PromotionScope::All);
    m_targets->setText(promotionTargetsSummary(m_state, options));
    m_start->setText(m_state.start ? u"Inicio "_s + Core::dateText(*m_state.start) : u"Inicio *"_s);
    m_end->setText(m_state.end ? u"Fin "_s + Core::dateText(*m_state.end) : u"Fin *"_s);
    // Marks a date button as missing, but only after a save attempt, so a new form does not open
    // with errors.
    const auto outline = [this](QPushButton *button, bool missing) {
        const bool marked = m_state.saveAttempted && missing;
        // The application style sheet draws the error outline, in the colours of the scheme in use.
        if (button->property("missing").toBool() == marked)
            return;
        // Style sheet rules that test a property are not evaluated again when it changes;
        // unpolishing and polishing the button applies them. The early return above spares this
        // work on refreshes that change nothing.
        button->setProperty("missing", marked);
        button->style()->unpolish(button);
        button->style()->polish(button);
    };
    outline(m_start, !m_state.start);
    outline(m_end, !m_state.end);
    m_windowRow->setVisible(m_state.timeWindow);
    // Before the first save attempt the list is empty, which also clears and hides every line
    // below. Afterwards it is recomputed on each change, so a message disappears as soon as its
    // field is corrected.
    const std::vector<PromotionProblem> problems =
        m_state.saveAttempted ? promotionProblems(m_state) : std::vector<PromotionProblem>();
    // Messages for the same part share one label: two problems with the dates give two lines of
    // text there. A part with none has its label hidden and takes no space.
    for (const auto &[part, line] : m_problemLines) {
        QStringList said;
        for (const PromotionProblem &problem : problems)
            if (problem.part == part)
                said.append(problem.message);
        line->setText(said.join(u'\n'));
        line->setVisible(!said.isEmpty());
    }
    const auto marked = [&problems](PromotionPart part) {
        return std::any_of(problems.begin(), problems.end(),
                           [part](const PromotionProblem &p) { return p.part == part; });
    };
    m_tiersField->setError(marked(PromotionPart::Tiers));
}

// Closes the dialog with the result when the state has no problems; otherwise it stays open, shows
// the messages and scrolls to the first one.
void PromotionEditorDialog::save()
{
    // Set before refresh(), which shows problems only once this flag is on. It is never reset
    // here, so checking stays live for the rest of the edit.
    m_state.saveAttempted = true;
    refresh();
    const std::vector<PromotionProblem> problems = promotionProblems(m_state);
    if (!problems.empty()) {
        // The first message may sit outside the part of the form in view: it is brought into view
        // with the field above it, once the lines that just appeared are laid out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // at() throws for an unregistered part, so every part that promotionProblems can report
        // needs its addProblemLine call.
        QLabel *line = m_problemLines.at(problems.front().part);
        QLayout *column = m_scroll->widget()->layout();
        // The rectangle is in the coordinates of the scrolled body, which is what ensureVisible
        // expects. It grows to include the item above the line, unless the line is the first item.
        QRect wanted = line->geometry();
        if (const int at = column->indexOf(line); at > 0)
            wanted = wanted.united(column->itemAt(at - 1)->geometry());
        // Bottom first, then top: if the field and its message are taller than the view, the
        // second call wins and the top edge stays visible.
        m_scroll->ensureVisible(0, wanted.bottom(), 0, 8);
        m_scroll->ensureVisible(0, wanted.top(), 0, 8);
        return;
    }
    // The result crosses the dialog as JSON text; edit() parses it back.
    Core::Ui::closeDialogWith(this, Core::dumpJson(buildPromotionResult(m_state)));
}

// Lets the user tick the targets in a dialog of its own and copies the selection into the state
// only on "Listo".
QCoro::Task<> PromotionEditorDialog::chooseTargets()
{
    const Core::Ui::FlowRun flow = m_choosing.start();
    const bool combo = m_state.kind == PromotionKind::Combo;
    const TargetOptions options = promotionTargetOptions(m_state, m_lists);
    auto *content = new QWidget;
    content->setObjectName(u"promoTargetsContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(
        Core::Ui::makeDialogTitle(combo ? u"Piezas del combo"_s : u"Aplica a"_s, content));
    auto *scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedSize(380, 420);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    // A working copy shared with the checkbox handlers. Ticks change only this list, so cancelling
    // leaves m_state.targets as it was.
    auto chosen = std::make_shared<QStringList>(m_state.targets);
    if (options.isEmpty())
        rows->addWidget(new QLabel(u"No hay nada dado de alta en el catálogo."_s, list));
    int index = 0;
    for (const TargetOption &option : options) {
        auto *check = new QCheckBox(option.name, list);
        check->setObjectName(u"promoTarget%1"_s.arg(index++));
        check->setChecked(chosen->contains(option.id));
        // The id is removed before it may be appended, so it never appears twice. Order follows
        // the ticking: with a and b chosen, unticking and reticking a gives b, a.
        QObject::connect(check, &QCheckBox::toggled, list, [chosen, id = option.id](bool on) {
            chosen->removeAll(id);
            if (on)
                chosen->append(id);
        });
        rows->addWidget(check);
    }
    rows->addStretch();
    scroll->setWidget(list);
    column->addWidget(scroll);
    QHBoxLayout *buttons = Core::Ui::makeButtonRow();
    QPushButton *cancel =
        Core::Ui::addDialogButton(buttons, u"Cancelar"_s, u"promoTargetsCancel"_s, false, content);
    QPushButton *done =
        Core::Ui::addDialogButton(buttons, u"Listo"_s, u"promoTargetsDone"_s, true, content);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, content,
                     [content] { Core::Ui::closeDialog(content); });
    // The value true only tells acceptance from cancelling; the selection itself travels in the
    // shared list.
    QObject::connect(done, &QPushButton::clicked, content,
                     [content] { Core::Ui::closeDialogWith(content, true); });

    auto shown =
        Core::Ui::showDialog(this, content, {.dismissible = true, .name = u"promoTargetsDialog"_s});
    const std::optional<QVariant> result = co_await shown;
    // Checked before any member is touched, because the editor may have gone away while the await
    // was pending. An empty result means nothing was accepted.
    if (!flow.alive() || !result)
        co_return;
    m_state.targets = *chosen;
    refresh();
}

// Picks either end of the validity period: true writes m_state.start, false m_state.end. It uses
// the same m_choosing flow as the target dialog.
QCoro::Task<> PromotionEditorDialog::pickPromotionDate(bool start)
{
    const Core::Ui::FlowRun flow = m_choosing.start();
    const QDate initial = initialPickerDate(m_state, start, m_today);
    // The picker is limited to dates from 1 January 2020 to 1 January 2100.
    auto picking = Core::Ui::pickDate(this, QDate(2020, 1, 1), initial, QDate(2100, 1, 1),
                                      start ? u"Fecha de inicio"_s : u"Fecha de fin"_s);
    const std::optional<QDate> chosen = co_await picking;
    // Without a chosen date the previous one is kept, so this path can replace a date but not
    // clear it.
    if (!flow.alive() || !chosen)
        co_return;
    (start ? m_state.start : m_state.end) = *chosen;
    refresh();
}

// Opens the editor over the context widget and resumes once it closes. Callers get nullopt when it
// ended without a save, which they must tell apart from a saved promotion.
QCoro::Task<std::optional<Core::Json>> PromotionEditorDialog::edit(QWidget *context,
                                                                   Core::Json initial,
                                                                   PromotionTargetLists lists,
                                                                   QDate today)
{
    auto *dialog = new PromotionEditorDialog(std::move(initial), std::move(lists), today);
    auto shown = Core::Ui::showDialog(context, dialog,
                                      {.dismissible = true, .name = u"promotionEditorDialog"_s});
    const std::optional<QVariant> result = co_await shown;
    if (!result)
        co_return std::nullopt;
    // Reads only the returned value and not the dialog pointer, so it does not depend on the
    // dialog still existing after it closed.
    co_return Core::parseJson(result->toString());
}

} // namespace Catalog::Ui
