#include "core/ui/kit/frame/dialoglayer.h"

#include "core/ui/kit/frame/mainframe.h"
#include "core/ui/kit/frame/navigator.h"
#include "core/ui/kit/theme/theme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

// The panel takes every press inside it, so only presses on the dimmed area count as outside taps.
class DialogPanel final : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
};

} // namespace

class DialogScrim final : public QWidget
{
public:
    QWidget *content() const { return m_content; }

    DialogScrim(DialogLayer *layer, QWidget *content, const DialogOptions &options,
                Completion<std::optional<QVariant>> done)
        : QWidget(layer), m_layer(layer), m_dismissible(options.dismissible),
          m_done(std::move(done))
    {
        setObjectName(options.name + u"Scrim"_s);
        setFocusPolicy(Qt::NoFocus);
        m_previousFocus = layer->window()->focusWidget();
        m_panel = new DialogPanel(this);
        m_panel->setObjectName(options.name);
        m_panel->setProperty("dialogPanel", true);
        m_panel->setAttribute(Qt::WA_StyledBackground);
        m_panel->setFocusPolicy(Qt::NoFocus);
        m_content = content;
        // The field the content focused while it stood alone; moving it into the panel forgets
        // that.
        m_namedFocus = content->focusWidget();
        auto *panelLayout = new QVBoxLayout(m_panel);
        panelLayout->setContentsMargins(24, 24, 24, 20);
        panelLayout->addWidget(content);
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(24, 24, 24, 24);
        outer->addWidget(m_panel, 0, Qt::AlignCenter);
    }

    QFrame *panel() const { return m_panel; }
    Completion<std::optional<QVariant>> &done() { return m_done; }
    QPointer<QWidget> previousFocus() const { return m_previousFocus; }
    QPointer<QWidget> namedFocus() const { return m_namedFocus; }

    void dismiss()
    {
        if (m_dismissible)
            m_layer->finish(this, std::nullopt);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor scrim = currentScheme().scrim;
        scrim.setAlphaF(0.32f);
        painter.fillRect(rect(), scrim);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (!m_panel->geometry().contains(event->position().toPoint()))
            dismiss();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            dismiss();
            return;
        }
        event->accept(); // keys never reach the page below
    }

    // Tab and Shift+Tab stay inside the dialog.
    bool focusNextPrevChild(bool next) override
    {
        QList<QWidget *> chain;
        for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
            if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus))
                chain.append(w);
        }
        if (chain.isEmpty())
            return true;
        const int at = int(chain.indexOf(window()->focusWidget()));
        const int n = int(chain.size());
        const int to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
        chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

private:
    DialogLayer *m_layer;
    QFrame *m_panel = nullptr;
    QWidget *m_content = nullptr;
    bool m_dismissible;
    Completion<std::optional<QVariant>> m_done;
    QPointer<QWidget> m_previousFocus;
    QPointer<QWidget> m_namedFocus;
};

DialogLayer::DialogLayer(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"dialogLayer"_s);
    hide();
}

DialogLayer::~DialogLayer()
{
    // An opener inside this layer is destroyed with it: its watch must not call back into a layer
    // that is half gone.
    for (const QMetaObject::Connection &watch : std::exchange(m_openerWatches, {}))
        disconnect(watch);
    for (const QPointer<DialogScrim> &scrim : std::exchange(m_dialogs, {})) {
        if (scrim)
            scrim->done().complete(std::nullopt);
    }
}

// What a dialog ends with: the opener when it is a widget of a page (a screen or a widget inside
// one) or of another dialog; otherwise (the frame, the navigator itself, the lock, no opener) the
// page shown when it opened, so a dialog never outlives the screen it was shown over.
static QWidget *ownerOf(QWidget *opener, const DialogLayer *layer)
{
    const bool usable = opener && opener != layer && !opener->isAncestorOf(layer);
    if (usable) {
        if (layer->isAncestorOf(opener))
            return opener;
        if (Navigator *navigator = Navigator::of(opener); navigator && navigator != opener)
            return opener;
    }
    MainFrame *frame = nullptr;
    for (QWidget *w = layer->parentWidget(); w && !frame; w = w->parentWidget())
        frame = qobject_cast<MainFrame *>(w);
    if (QWidget *page = frame ? frame->navigator()->currentPage() : nullptr)
        return page;
    return usable ? opener : nullptr;
}

void DialogLayer::open(QWidget *content, const DialogOptions &options,
                       Completion<std::optional<QVariant>> done, QWidget *opener)
{
    auto *scrim = new DialogScrim(this, content, options, done);
    m_dialogs.append(scrim);
    if (QWidget *owner = ownerOf(opener, this)) {
        QPointer<DialogScrim> guard(scrim);
        m_openerWatches.append(connect(owner, &QObject::destroyed, this, [this, guard] {
            if (guard)
                finish(guard, std::nullopt);
        }));
    }
    show();
    scrim->setGeometry(rect());
    scrim->show();
    scrim->raise();
    // The content may have focused one of its fields while it was shown, or named the field to
    // focus before; otherwise it takes the focus, so keys go to the dialog and not to the page
    // below.
    QWidget *shown = scrim->content();
    QWidget *focus = window()->focusWidget();
    if (!shown->isAncestorOf(focus) && focus != shown) {
        QWidget *named = scrim->namedFocus();
        focus = named && shown->isAncestorOf(named) && named->isVisible() ? named : shown;
        focus->setFocus(Qt::PopupFocusReason);
    }
    // A field that opens filled in is selected: typing replaces what it holds.
    if (auto *edit = qobject_cast<QLineEdit *>(focus); edit && !edit->isReadOnly())
        edit->selectAll();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(focus))
        spin->selectAll();
}

void DialogLayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (const QPointer<DialogScrim> &scrim : std::as_const(m_dialogs)) {
        if (scrim)
            scrim->setGeometry(rect());
    }
}

int DialogLayer::count() const
{
    return int(m_dialogs.size());
}

QFrame *DialogLayer::topPanel() const
{
    return m_dialogs.isEmpty() || !m_dialogs.last() ? nullptr : m_dialogs.last()->panel();
}

bool DialogLayer::closeTop(std::optional<QVariant> value)
{
    if (m_dialogs.isEmpty())
        return false;
    finish(m_dialogs.last(), std::move(value));
    return true;
}

void DialogLayer::closeAll()
{
    while (!m_dialogs.isEmpty())
        finish(m_dialogs.last(), std::nullopt);
}

void DialogLayer::finish(DialogScrim *scrim, std::optional<QVariant> value)
{
    const qsizetype index = m_dialogs.indexOf(scrim);
    if (index < 0)
        return;
    m_dialogs.removeAt(index);
    markClosed(scrim);
    const QPointer<QWidget> focus = scrim->previousFocus();
    scrim->hide();
    scrim->deleteLater();
    scrim->done().complete(std::move(value));
    if (m_dialogs.isEmpty())
        hide();
    if (m_dialogs.isEmpty() || index == m_dialogs.size()) {
        if (focus && !isMarkedClosed(focus) && focus->isVisible())
            focus->setFocus(Qt::PopupFocusReason);
    }
}

QCoro::Task<std::optional<QVariant>> showDialog(QWidget *context, QWidget *content,
                                                DialogOptions options)
{
    Completion<std::optional<QVariant>> done;
    MainFrame *frame = MainFrame::of(context);
    if (!frame) {
        qWarning("showDialog: no main frame to show the dialog in");
        delete content;
        co_return std::nullopt;
    }
    frame->dialogs()->open(content, options, done, context);
    co_return co_await done; // nothing of the opener is touched after this
}

void closeDialog(QWidget *context)
{
    if (MainFrame *frame = MainFrame::of(context))
        frame->dialogs()->closeTop(std::nullopt);
}

void closeDialogWith(QWidget *context, QVariant value)
{
    if (MainFrame *frame = MainFrame::of(context))
        frame->dialogs()->closeTop(std::move(value));
}

void closeDialogYes(QWidget *context)
{
    closeDialogWith(context, true);
}

void closeDialogNo(QWidget *context)
{
    closeDialogWith(context, false);
}

} // namespace Core::Ui
