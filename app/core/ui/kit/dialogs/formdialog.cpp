/*
 * Builds a form out of labels and starting texts, shows it and hands the trimmed texts back
 * through a coroutine. showFormDialog first lets a DialogAnswerSource answer; otherwise it shows a
 * FormDialogContent and waits for the map that submitForm sends, either at once or after
 * saveThenClose has got a true from the caller's save. A PhotoState is shared by showFormDialog,
 * the content and a running pick, and decides which picture files may be deleted. Its closed flag
 * has to be set as soon as the dialog has answered, because a pick can still finish after that.
 */
#include "core/ui/kit/dialogs/formdialog.h"

#include "core/store/photostore.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/dialogs/dialogseam.h"
#include "core/ui/kit/dialogs/photopicker.h"
#include "core/ui/kit/dialogs/simpledialogs.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/dropdownpopup.h"
#include "core/ui/kit/widgets/itemphotothumbnail.h"
#include "core/ui/kit/widgets/outlinedfield.h"
#include "core/ui/kit/widgets/submitonenter.h"

#include <QComboBox>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace Core::Ui {

QStringList matchingSuggestions(const QStringList &suggestions, const QString &typed)
{
    const QString query = typed.trimmed().toLower();
    if (query.size() < 2)
        return {};
    QStringList offered;
    for (const QString &suggestion : suggestions) {
        const QString lower = suggestion.toLower();
        // Typing " Ca" gives the query "ca": of "Café", "CASA" and "Ca" the first two are offered,
        // in their own spelling, while "Ca" is left out because the field already says it.
        if (lower.startsWith(query) && lower != query)
            offered.append(suggestion);
    }
    return offered;
}

namespace {

constexpr int columnWidth = 380;

// What the dialog and its coroutine share: the picture the dialog started with and the current one.
// It outlives the dialog's widgets, so a pick that finishes after the dialog closed can clean up.
struct PhotoState
{
    std::optional<QString> initial;
    // Nothing means no picture, whether there never was one or it was removed.
    std::optional<QString> current;
    // Set by showFormDialog once the dialog has answered; from then on a finishing pick deletes
    // its file instead of storing it here.
    bool closed = false;
    // True only for a picture this dialog has to clean up: with "a.jpg" as initial, a current
    // "b.jpg" gives true, while "a.jpg" or nothing gives false.
    bool pickedHere() const { return current && current != initial; }
};

// A scroll area as tall as its content, until the window is shorter.
class FittingScrollArea final : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    // QScrollArea caps its own hint at a multiple of the font height, so a long form would scroll
    // with room to spare; this hint has no cap. A fixed width sets both the minimum and the
    // maximum, so the column's 380 px win over its layout's hint: with a hint of 300 by 500 and a
    // scroll bar 14 px wide the result is 394 by 502.
    QSize sizeHint() const override
    {
        const QSize content = widget() ? widget()
                                             ->sizeHint()
                                             .expandedTo(widget()->minimumSize())
                                             .boundedTo(widget()->maximumSize())
                                       : QSize();
        return QSize(content.width() + verticalScrollBar()->sizeHint().width(),
                     content.height() + 2);
    }
};

// The list of suggestions under a text field, raised above the dialog.
class SuggestionPopup final : public QObject
{
public:
    // Becomes a child of the line edit, so it goes when the field goes and nobody has to keep a
    // pointer to it. The list is only made in refresh, because the field is not inside the
    // dialog's window yet while the form is being built.
    SuggestionPopup(QLineEdit *edit, QWidget *anchor, QStringList suggestions, const QString &label)
        : QObject(edit), m_edit(edit), m_anchor(anchor), m_suggestions(std::move(suggestions)),
          m_label(label)
    {
        // textEdited is sent for the user's typing only, so the setText in take does not open the
        // list again.
        connect(edit, &QLineEdit::textEdited, this, &SuggestionPopup::refresh);
        edit->installEventFilter(this);
    }

    // The list is a child of the window and not of this object, so it has to be deleted here; the
    // QPointer is null if the window deleted it first.
    ~SuggestionPopup() override { delete m_list.data(); }

    void refresh()
    {
        const QStringList offered = matchingSuggestions(m_suggestions, m_edit->text());
        if (offered.isEmpty()) {
            hide();
            return;
        }
        QWidget *host = m_anchor->window();
        // As a child of the window the list is not clipped by the form's scroll area. It is made
        // anew when the anchor has come to stand in another window.
        if (!m_list || m_list->parentWidget() != host) {
            delete m_list.data();
            m_list = new QListWidget(host);
            m_list->setObjectName(u"suggestionList"_s);
            m_list->setProperty("fieldLabel", m_label);
            // If the list took the focus, pressing on it would send FocusOut to the line edit, and
            // eventFilter would hide the list before the click was complete.
            m_list->setFocusPolicy(Qt::NoFocus);
            m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_list->setUniformItemSizes(true);
            auto *shadow = new QGraphicsDropShadowEffect(m_list);
            shadow->setBlurRadius(16);
            shadow->setOffset(0, 3);
            shadow->setColor(QColor(0, 0, 0, 70));
            m_list->setGraphicsEffect(shadow);
            connect(m_list, &QListWidget::itemClicked, this,
                    [this](QListWidgetItem *item) { take(item->text()); });
        }
        m_list->clear();
        m_list->addItems(offered);
        const int rowHeight = std::max(m_list->sizeHintForRow(0), 20);
        // Three rows of 20 px with a 1 px frame give 60 + 2 + 8 = 70 px; twenty rows would give
        // 410, so the list stops at 200 and scrolls.
        const int height =
            std::min(200, rowHeight * int(offered.size()) + 2 * m_list->frameWidth() + 8);
        const int width = std::min(340, m_anchor->width());
        const QPoint at = m_anchor->mapTo(host, QPoint(0, m_anchor->height() + 2));
        m_list->setGeometry(at.x(), at.y(), width, height);
        m_list->show();
        m_list->raise();
    }

    void hide()
    {
        if (m_list)
            m_list->hide();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_edit) {
            // The list lies outside the field, so it would stay on screen when the user moves on
            // or the field is hidden.
            if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide)
                hide();
            if (event->type() == QEvent::KeyPress && m_list && m_list->isVisible() &&
                static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
                hide(); // the first Escape closes the list, not the dialog
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void take(const QString &text)
    {
        m_edit->setText(text);
        hide();
        m_edit->setFocus(Qt::OtherFocusReason);
    }

    QLineEdit *m_edit;
    QWidget *m_anchor;
    QStringList m_suggestions;
    QString m_label;
    QPointer<QListWidget> m_list;
};

// The inside of the dialog: a title, a scrolling column of fields and a row of buttons. The texts
// stay in the editors until submitForm reads them, while the picture is kept in the shared
// PhotoState, which can still be cleaned up when this widget is gone.
class FormDialogContent final : public QWidget
{
public:
    FormDialogContent(const QString &title, const FormFields &fields, const FormOptions &options,
                      std::shared_ptr<PhotoState> photo)
        : m_options(options), m_photo(std::move(photo))
    {
        setObjectName(u"formContent"_s);
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(16);
        outer->addWidget(makeDialogTitle(title, this));

        auto *column = new QWidget;
        column->setObjectName(u"formColumn"_s);
        column->setFixedWidth(columnWidth);
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 4, 0, 4);
        layout->setSpacing(12);
        for (const auto &[label, initial] : fields)
            addField(layout, label, initial.value_or(QString()));
        if (options.withPhoto)
            addPhotoRow(layout);

        auto *scroll = new FittingScrollArea(this);
        scroll->setObjectName(u"formScroll"_s);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(column);
        // Only the scroll area stretches, so in a short window the fields scroll while the title
        // and the buttons stay in view.
        outer->addWidget(scroll, 1);

        QHBoxLayout *row = makeButtonRow();
        QPushButton *cancel = addDialogButton(row, u"Cancelar"_s, u"formCancel"_s, false, this);
        QPushButton *submit =
            addDialogButton(row, options.submitLabel, u"formSubmit"_s, true, this);
        outer->addSpacing(4);
        row->setContentsMargins(0, 0, scroll->verticalScrollBar()->sizeHint().width(),
                                0); // flush with the fields
        outer->addLayout(row);
        m_cancel = cancel;
        m_submit = submit;
        // No texts go along, so showFormDialog yields nothing and deletes a picture picked here.
        connect(cancel, &QPushButton::clicked, this, [this] { closeDialog(this); });
        connect(submit, &QPushButton::clicked, this, [this] { submitForm(); });
        submitOnEnter([this] { submitForm(); }, this);
    }

    // Brings the photo row in line with m_photo->current and has to follow every change to it. It
    // uses the widgets made by addPhotoRow, so it may run only in a form with a photo slot.
    void refreshPhoto()
    {
        const bool has = m_photo->current.has_value();
        m_thumbnail->setReference(m_photo->current);
        m_photoButton->setText(has ? u"Cambiar foto"_s : u"Foto (opcional)"_s);
        m_removePhoto->setVisible(has);
    }

    void setPicking(bool picking) { m_photoButton->setEnabled(!picking); }

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // Only the first showing moves the focus; if the dialog is hidden and shown again, the
        // user's place is kept.
        if (!m_focusedOnce && m_firstText) {
            m_focusedOnce = true;
            m_firstText->setFocus(Qt::OtherFocusReason);
        }
    }

private:
    // Either edit or combo is set, never both; submitForm looks at edit to know where the text is.
    struct Field
    {
        QString label;
        QLineEdit *edit = nullptr;
        QComboBox *combo = nullptr;
        QString choiceText; // the text holder of a choice field
    };

    void addField(QVBoxLayout *layout, const QString &label, const QString &initial)
    {
        Field field;
        field.label = label;
        QWidget *editor = nullptr;
        if (m_options.choices.contains(label)) {
            const QStringList choices = m_options.choices.value(label);
            auto *combo = new QComboBox;
            combo->addItems(choices);
            // A starting text that is not among the choices gives -1, which leaves the drop-down
            // without a selection. choiceText still holds that text, so a form sent without
            // touching the field returns it unchanged.
            combo->setCurrentIndex(int(choices.indexOf(initial)));
            field.combo = combo;
            field.choiceText = initial;
            editor = combo;
        } else {
            auto *edit = new QLineEdit(initial);
            if (m_options.numericFields.contains(label))
                edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            if (m_options.hiddenFields.contains(label))
                edit->setEchoMode(QLineEdit::Password);
            field.edit = edit;
            editor = edit;
            if (!m_firstText)
                m_firstText = edit;
        }
        editor->setObjectName(u"field_"_s + label);
        OutlinedField *box = outlinedFieldDecoration(label, editor);
        box->setProperty("fieldLabel", label);
        if (field.combo)
            fitDropdownPopupToFrame(field.combo, box);
        if (field.edit && m_options.suggestions.contains(label))
            new SuggestionPopup(field.edit, box, m_options.suggestions.value(label), label);

        const std::optional<FieldHelp> help = m_options.help.contains(label)
                                                  ? std::optional(m_options.help.value(label))
                                                  : std::nullopt;
        // The help button is for text fields only; a choice field shows its short help but not its
        // explanation.
        if (help && field.edit && !help->explanation.isEmpty()) {
            auto *button = new QToolButton;
            button->setObjectName(u"help_"_s + label);
            button->setIcon(icon(Icon::Help, &ColorScheme::onSurfaceVariant));
            button->setIconSize(QSize(20, 20));
            button->setFixedSize(24, 24); // no taller than the text it sits beside
            button->setToolTip(u"¿Para qué sirve?"_s);
            button->setCursor(Qt::PointingHandCursor);
            button->setFocusPolicy(Qt::TabFocus);
            box->setTrailing(button);
            const QString explanation = help->explanation;
            // The texts are captured as copies because the click comes long after addField has
            // returned and its references have ended.
            connect(button, &QToolButton::clicked, button, [button, label, explanation] {
                showMessageDialog(button, label, explanation); // awaited by nobody; it never throws
            });
        }
        auto *group = new QVBoxLayout;
        group->setSpacing(4);
        group->addWidget(box);
        if (help && !help->shortHelp.isEmpty()) {
            auto *text = new QLabel(help->shortHelp);
            text->setObjectName(u"helpText_"_s + label);
            text->setWordWrap(true);
            text->setTextFormat(Qt::PlainText);
            setTextRole(text, TextRole::BodySmall);
            text->setContentsMargins(16, 0, 16, 0);
            // Room for three lines in the label's present font, plus 2 px: a line spacing of 16
            // gives 50. A longer text is cut off there, so the tool tip carries all of it.
            text->setMaximumHeight(3 * QFontMetrics(text->font()).lineSpacing() + 2);
            text->setToolTip(help->shortHelp);
            group->addWidget(text);
        }
        // The widgets put into the group have no parent until now; joining the column's layout
        // gives them one.
        layout->addLayout(group);
        if (field.combo) {
            // The position this field is about to get in m_fields. The lambda keeps the number and
            // not a pointer, since later appends can move the list's elements in memory.
            const int index = int(m_fields.size());
            // activated is sent for the user's choices only, so choiceText changes only when
            // somebody picks an entry.
            connect(field.combo, &QComboBox::activated, this, [this, index](int choice) {
                m_fields[index].choiceText = m_fields[index].combo->itemText(choice);
            });
        }
        m_fields.append(field);
    }

    void addPhotoRow(QVBoxLayout *layout)
    {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        m_thumbnail =
            new ItemPhotoThumbnail(m_photo->current, 56, PhotoFit::Cover, m_options.store);
        m_thumbnail->setObjectName(u"formPhoto"_s);
        row->addWidget(m_thumbnail);
        m_photoButton = new QPushButton;
        m_photoButton->setObjectName(u"formPhotoPick"_s);
        m_photoButton->setIcon(icon(Icon::AddPhoto, &ColorScheme::primary, 18));
        m_photoButton->setIconSize(QSize(18, 18));
        m_photoButton->setAutoDefault(false);
        m_photoButton->setCursor(Qt::PointingHandCursor);
        row->addWidget(m_photoButton);
        m_removePhoto = new QToolButton;
        m_removePhoto->setObjectName(u"formPhotoRemove"_s);
        m_removePhoto->setIcon(icon(Icon::Close, &ColorScheme::onSurfaceVariant));
        m_removePhoto->setIconSize(QSize(20, 20));
        m_removePhoto->setToolTip(u"Quitar foto"_s);
        m_removePhoto->setCursor(Qt::PointingHandCursor);
        row->addWidget(m_removePhoto);
        row->addStretch(1);
        layout->addLayout(row);
        connect(m_photoButton, &QPushButton::clicked, this, [this] { startPick(); });
        connect(m_removePhoto, &QToolButton::clicked, this, [this] {
            // Removing a picture picked here deletes its file; removing the starting picture only
            // empties the slot, so cancelling the dialog afterwards loses nothing.
            if (m_photo->pickedHere())
                Core::deleteLocalPhoto(m_photo->current);
            m_photo->current.reset();
            refreshPhoto();
        });
        refreshPhoto();
    }

    // Static, with all it needs in its parameters, so that it can go on after the dialog is
    // destroyed: the QPointer turns null then, and the shared_ptr keeps the PhotoState alive.
    // startPick drops the returned task, which does not stop it, as a QCoro task starts at once
    // and runs on without its handle.
    static QCoro::Task<> pickInto(QPointer<FormDialogContent> content,
                                  std::shared_ptr<PhotoState> photo)
    {
        std::optional<QString> picked;
        // A pick that throws ends like a cancelled one: picked stays empty and the slot keeps its
        // picture.
        try {
            auto picking = pickPhoto(content);
            picked = co_await picking;
        } catch (...) {
        }
        // Comes before the early returns, so the button works again after a cancelled pick too.
        if (content)
            content->setPicking(false);
        if (!picked)
            co_return;
        // Both are checked because the answer and the destruction of the widget are separate
        // events: either one means the result has already been decided without this picture.
        if (photo->closed || !content) {
            Core::deleteLocalPhoto(picked); // the dialog is gone: nobody will receive this picture
            co_return;
        }
        // Has to run before current is overwritten, or the path of the earlier pick would be lost
        // and its file would stay. Picking "b.jpg" and then "c.jpg" over a starting "a.jpg"
        // deletes only "b.jpg".
        if (photo->pickedHere())
            Core::deleteLocalPhoto(photo->current);
        photo->current = picked;
        content->refreshPhoto();
    }

    void startPick()
    {
        setPicking(true);
        pickInto(QPointer<FormDialogContent>(this), m_photo);
    }

    void submitForm()
    {
        // Enter reaches this method without going through the disabled button, so the flag is what
        // stops a second save.
        if (m_saving)
            return;
        QVariantMap result;
        for (const Field &field : std::as_const(m_fields)) {
            const QString text = field.edit ? field.edit->text() : field.choiceText;
            // The label is the key, so labels must differ within a form: a later field with the
            // same label would replace the earlier one's text.
            result.insert(field.label, text.trimmed());
        }
        // An empty text stands for no picture. It is inserted after the fields, so a field
        // labelled "foto" would lose its text to it.
        if (m_options.withPhoto)
            result.insert(formPhotoKey(), m_photo->current.value_or(QString()));
        if (m_options.save)
            saveThenClose(result);
        else
            closeDialogWith(this, result);
    }

    // The dialog stays open while its save runs: the button says so and nothing can be sent
    // twice; Escape waits for the answer too.
    QCoro::Task<> saveThenClose(QVariantMap result)
    {
        // The dialog may be destroyed while the save runs, so after the await no member is touched
        // until self has been checked. The result is a by-value parameter and lives in the
        // coroutine, not in submitForm, which has returned by then.
        QPointer<FormDialogContent> self(this);
        m_saving = true;
        // Kept so that the button gets its own wording back for another try.
        const QString label = m_submit->text();
        m_submit->setText(u"Guardando…"_s);
        m_submit->setEnabled(false);
        m_cancel->setEnabled(false);
        FormResult texts;
        for (auto it = result.cbegin(); it != result.cend(); ++it)
            texts.insert(it.key(), it.value().toString());
        bool saved = false;
        try {
            auto saving = m_options.save(texts);
            saved = co_await saving;
        } catch (...) {
            saved = false; // the save tells its own failures; this one keeps the dialog open
        }
        if (!self)
            co_return;
        m_saving = false;
        m_submit->setText(label);
        m_submit->setEnabled(true);
        m_cancel->setEnabled(true);
        if (saved)
            closeDialogWith(this, result);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Accepting the key keeps it from travelling on to the parent widgets.
        if (m_saving && event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    FormOptions m_options;
    QPushButton *m_submit = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_saving = false;
    std::shared_ptr<PhotoState> m_photo;
    QList<Field> m_fields;
    // Stays null in a form made of choices only; showEvent then leaves the focus alone.
    QLineEdit *m_firstText = nullptr;
    bool m_focusedOnce = false;
    // This and the two buttons below are null unless the form has a photo slot.
    ItemPhotoThumbnail *m_thumbnail = nullptr;
    QPushButton *m_photoButton = nullptr;
    QToolButton *m_removePhoto = nullptr;
};

} // namespace

// Takes its arguments by value because the coroutine goes on after the caller's expression has
// ended, when references to temporaries would no longer hold.
QCoro::Task<std::optional<FormResult>> showFormDialog(QWidget *context, QString title,
                                                      FormFields fields, FormOptions options)
{
    if (DialogAnswerSource *answers = dialogAnswerSource()) {
        // The outer optional says whether there is an answer at all, in which case no dialog is
        // shown; an empty inner one is a cancelled form.
        if (std::optional<std::optional<FormResult>> answer = answers->formAnswer(title, fields)) {
            // A queued answer is submitted as the dialog would submit it, save included.
            if (*answer && options.save) {
                bool saved = false;
                try {
                    auto saving = options.save(**answer);
                    saved = co_await saving;
                } catch (...) {
                    saved = false;
                }
                // There is no open dialog to try again in, so a refused or failed save counts as a
                // cancelled form.
                if (!saved)
                    co_return std::nullopt;
            }
            co_return *answer;
        }
    }
    auto photo = std::make_shared<PhotoState>();
    // An empty reference counts as no picture, so initial stays empty and whatever is picked later
    // is seen as new.
    if (options.withPhoto && options.photo && !options.photo->isEmpty())
        photo->initial = photo->current = options.photo;
    auto *content = new FormDialogContent(title, fields, options, photo);
    auto shown = showDialog(context, content, {.dismissible = true, .name = u"formDialog"_s});
    const std::optional<QVariant> value = co_await shown;
    // From here on a pick still under way deletes its own file, since the result no longer
    // changes.
    photo->closed = true;
    // Only submitting sends a map; any other way of closing counts as cancelling.
    if (!value || !value->canConvert<QVariantMap>()) {
        if (photo->pickedHere())
            Core::deleteLocalPhoto(photo->current); // no picked picture is left behind
        co_return std::nullopt;
    }
    // The picture now belongs to the caller. If the starting one was replaced or removed, its file
    // has not been deleted here.
    FormResult result;
    const QVariantMap map = value->toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        result.insert(it.key(), it.value().toString());
    co_return result;
}

} // namespace Core::Ui
