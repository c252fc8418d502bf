/*
 * Provides the common frame of the search dialogs: title, search field, space for a list and a
 * button row. A derived picker adds its list, passes each backend search to runSearch and receives
 * the rows in showFound. The chosen row travels through a holder shared with showSearchPicker,
 * because the dialog itself closes with a mere flag. That holder outlives the widget, so it can be
 * read after closing.
 */
#include "customers/ui/pickers/searchpicker.h"

#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/outlinedfield.h"
#include "core/ui/kit/widgets/searchicon.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Customers::Ui {

SearchPicker::SearchPicker(const SearchPickerLook &look,
                           std::shared_ptr<std::optional<Core::Json>> chosen, QWidget *parent)
    : QWidget(parent), m_chosen(std::move(chosen))
{
    setObjectName(look.name);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->addWidget(Core::Ui::makeDialogTitle(look.title, this));

    auto *area = new QWidget(this);
    // The fixed size covers the search field and the list together, so the dialog doesn't grow or
    // shrink with the number of results.
    area->setFixedSize(look.area);
    m_area = new QVBoxLayout(area);
    m_area->setContentsMargins(0, 0, 0, 0);
    m_area->setSpacing(8);
    m_search = new QLineEdit(area);
    m_search->setObjectName(look.searchName);
    Core::Ui::addSearchIcon(m_search);
    m_area->addWidget(Core::Ui::outlinedFieldDecoration(look.searchHint, m_search));
    column->addWidget(area);

    m_buttons = Core::Ui::makeButtonRow();
    QPushButton *cancel = addButton(u"Cancelar"_s, look.cancelName);
    column->addLayout(m_buttons);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (Core::Ui::isStillShown(this))
            Core::Ui::closeDialog(this);
    });

    // Focus is set once control returns to the event loop, after the constructor has finished.
    // With the field as context object, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, m_search,
                       [search = m_search] { search->setFocus(Qt::OtherFocusReason); });
}

QPushButton *SearchPicker::addButton(const QString &text, const QString &name)
{
    QPushButton *button = Core::Ui::addDialogButton(m_buttons, text, name, false, this);
    // Clicking a button leaves the keyboard focus in the search field.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void SearchPicker::choose(const Core::Json &row)
{
    // A choice that arrives when the picker is no longer shown is ignored. Otherwise the row is
    // stored before closing, since the waiting coroutine reads it once the dialog has closed.
    if (!Core::Ui::isStillShown(this))
        return;
    *m_chosen = row;
    Core::Ui::closeDialogWith(this, true);
}

QCoro::Task<> SearchPicker::runSearch(QCoro::Task<Core::Json> searching)
{
    const Core::Ui::FlowRun flow = m_searches.start();
    std::optional<Core::Json> rows;
    try {
        rows = co_await searching;
    } catch (const std::exception &) {
        // A failed search keeps the list as it was.
    }
    // Nothing of the widget may be touched before this check, as it can be destroyed during the
    // wait. Failed and outdated searches are counted too, but only the current run may change the
    // list.
    if (!flow.alive())
        co_return;
    ++m_finishedSearches;
    if (rows && flow.current() && flow.shown())
        showFound(std::move(*rows));
}

// Does nothing here because the frame has no list; derived pickers override it.
void SearchPicker::showFound(Core::Json) {}

QCoro::Task<std::optional<Core::Json>>
showSearchPicker(QWidget *context, SearchPicker *content,
                 std::shared_ptr<std::optional<Core::Json>> chosen, QString dialogName)
{
    Core::Ui::DialogOptions options;
    options.name = std::move(dialogName);
    auto shown = Core::Ui::showDialog(context, content, options);
    const std::optional<QVariant> closed = co_await shown;
    // Closing without a value means nothing was chosen, so the holder isn't consulted.
    if (!closed)
        co_return std::nullopt;
    co_return *chosen;
}

} // namespace Customers::Ui
