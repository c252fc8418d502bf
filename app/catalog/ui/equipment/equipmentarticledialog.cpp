/*
 * Builds the form for one article, turns its fields into a JSON object and hands that back through
 * the dialog as text. Two picture references carry the state: m_saved is the one the article
 * already owns, m_current the one shown now. Whenever they differ, m_current is a file that
 * belongs to this form alone, and it must be deleted unless a save takes it over.
 * editArticleInDialog() shows the form, waits for the answer and parses the text back into an
 * article.
 */
#include "catalog/ui/equipment/equipmentarticledialog.h"

#include "core/format/numbers.h"
#include "core/format/uuid.h"
#include "core/store/photostore.h"
#include "core/ui/kit/dialogs/dialogparts.h"
#include "core/ui/kit/dialogs/photopicker.h"
#include "core/ui/kit/dialogs/scrollingdialogbody.h"
#include "core/ui/kit/frame/dialoglayer.h"
#include "core/ui/kit/theme/theme.h"
#include "core/ui/kit/widgets/itemphotothumbnail.h"
#include "core/ui/kit/widgets/outlinedfield.h"

#include <QCoreApplication>
#include <QDoubleValidator>
#include <QEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Catalog::Ui {

namespace {

} // namespace

QString costText(const EquipmentArticle &article)
{
    // Any precio that is missing or not a number leaves the field empty instead of showing raw
    // JSON.
    if (!article.contains("precio") || !article["precio"].is_number())
        return {};
    return QString::fromStdString(article["precio"].dump());
}

EquipmentArticleForm::EquipmentArticleForm(std::optional<EquipmentArticle> article,
                                           QString initialName, Core::LocalStore *store,
                                           QWidget *parent)
    : QWidget(parent), m_article(std::move(article)), m_store(store)
{
    setObjectName(u"equipmentArticleForm"_s);
    // A new article leaves m_saved empty, so whatever is picked for it counts as unsaved until
    // save().
    if (m_article)
        m_saved = articlePicture(*m_article);
    m_current = m_saved;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(
        Core::Ui::makeDialogTitle(m_article ? u"Editar artículo"_s : u"Nuevo artículo"_s, this));
    auto *scroll = new Core::Ui::ScrollingDialogBody(420, this);
    QWidget *body = scroll->column();
    QVBoxLayout *column = scroll->rows();
    column->setSpacing(12);

    auto *pictureRow = new QHBoxLayout;
    m_thumbnail =
        new Core::Ui::ItemPhotoThumbnail(m_current, 72, Core::Ui::PhotoFit::Cover, m_store, body);
    m_thumbnail->setObjectName(u"articlePicture"_s);
    auto *pictureColumn = new QVBoxLayout;
    auto *buttons = new QHBoxLayout;
    m_pick = new QPushButton(body);
    m_pick->setObjectName(u"pickPicture"_s);
    Core::Ui::setButtonKind(m_pick, Core::Ui::ButtonKind::Outlined);
    m_remove = new QPushButton(u"Quitar"_s, body);
    m_remove->setObjectName(u"removePicture"_s);
    Core::Ui::setButtonKind(m_remove, Core::Ui::ButtonKind::Text);
    buttons->addWidget(m_pick);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    auto *note = new QLabel(u"JPG, PNG, GIF, WEBP o BMP · se guarda solo en este equipo"_s, body);
    Core::Ui::setTextRole(note, Core::Ui::TextRole::BodySmall);
    pictureColumn->addLayout(buttons);
    pictureColumn->addWidget(note);
    pictureRow->addWidget(m_thumbnail);
    pictureRow->addLayout(pictureColumn, 1);
    column->addLayout(pictureRow);

    // A new article reads from this empty object, so the lines below serve both cases; only the
    // name and the quantity, which starts at 1, need their own default.
    const EquipmentArticle none = Core::Json::object();
    const EquipmentArticle &a = m_article ? *m_article : none;
    m_name = Core::Ui::addOutlinedLine(column, u"Nombre"_s, u"articleName"_s,
                                       m_article ? Core::text(a, "nombre") : initialName, body);
    m_brand = Core::Ui::addOutlinedLine(column, u"Marca"_s, u"articleBrand"_s,
                                        Core::text(a, "marca"), body);
    m_cost = Core::Ui::addOutlinedLine(column, u"Costo (se cobra si hay que reponerlo)"_s,
                                       u"articleCost"_s, costText(a), body);
    m_cost->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_quantity = Core::Ui::addOutlinedLine(column, u"Cantidad"_s, u"articleQuantity"_s,
                                           m_article ? Core::text(a, "cantidad") : u"1"_s, body);
    m_quantity->setInputMethodHints(Qt::ImhDigitsOnly);
    // Enter in any of the four single-line fields saves; in the notes it starts a new line.
    for (QLineEdit *edit : {m_name, m_brand, m_cost, m_quantity})
        connect(edit, &QLineEdit::returnPressed, this, &EquipmentArticleForm::save);

    const QString notes = Core::text(a, "notas");
    m_more = new QToolButton(body);
    m_more->setObjectName(u"moreSection"_s);
    m_more->setText(u"Más"_s);
    m_more->setCheckable(true);
    m_more->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_more->setAutoRaise(true);
    m_notes = new QPlainTextEdit(notes, body);
    m_notes->setObjectName(u"articleNotes"_s);
    m_notes->setPlaceholderText(u"Número de serie, proveedor, garantía, ubicación…"_s);
    // The notes box is between three and six text lines high plus 16 px: with a line spacing of 16
    // that is 64 to 112 px.
    const int line = m_notes->fontMetrics().lineSpacing();
    m_notes->setMinimumHeight(line * 3 + 16);
    m_notes->setMaximumHeight(line * 6 + 16);
    connect(m_more, &QToolButton::toggled, this, [this, scroll](bool open) {
        m_notes->setVisible(open);
        m_more->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        // While the constructor sets the initial state the form is not visible yet, so opening the
        // section for existing notes does not scroll.
        if (!open || !isVisible())
            return;
        // What opened is brought into view once it has its style and its height.
        QMetaObject::invokeMethod(
            scroll,
            [scroll, notes = m_notes] {
                // Pending layout requests are carried out now; otherwise the position and height
                // read below could date from before the box was opened.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                // The whole box, not just its cursor's line.
                const QPoint top = notes->mapTo(scroll->widget(), QPoint());
                // Aims at the bottom edge of the box with an 8 px margin, so the end of the notes
                // is what has to come into view.
                scroll->ensureVisible(top.x(), top.y() + notes->height(), 0, 8);
            },
            Qt::QueuedConnection);
    });
    m_more->setChecked(!notes.isEmpty());
    // With empty notes setChecked(false) changes nothing and toggled is not emitted, so visibility
    // and arrow are set here explicitly.
    m_notes->setVisible(!notes.isEmpty());
    m_more->setArrowType(notes.isEmpty() ? Qt::RightArrow : Qt::DownArrow);
    column->addWidget(m_more);
    column->addWidget(m_notes);
    column->addStretch();
    outer->addWidget(scroll, 1);

    auto *actions = Core::Ui::makeButtonRow();
    QPushButton *cancelButton =
        Core::Ui::addDialogButton(actions, u"Cancelar"_s, u"cancelArticle"_s, false, this);
    QPushButton *saveButton =
        Core::Ui::addDialogButton(actions, u"Guardar"_s, u"saveArticle"_s, true, this);
    outer->addLayout(actions);
    connect(cancelButton, &QPushButton::clicked, this, &EquipmentArticleForm::cancel);
    connect(saveButton, &QPushButton::clicked, this, &EquipmentArticleForm::save);
    // The returned task is dropped on purpose of the slot; the coroutine goes on by itself and
    // checks after its wait whether the form still exists.
    connect(m_pick, &QPushButton::clicked, this, [this] { choosePicture(); });
    connect(m_remove, &QPushButton::clicked, this, &EquipmentArticleForm::removePicture);
    // Gives the pick button its first text and hides "Quitar" when there is no picture, so it must
    // run after both buttons exist.
    showPicture();
    m_name->setFocus(); // the dialog opens on it
}

EquipmentArticleForm::~EquipmentArticleForm()
{
    // Dismissed (Escape, a tap outside) or closed with its screen: a picture picked here is not
    // kept.
    dropUnsavedPicture();
}

void EquipmentArticleForm::showPicture()
{
    m_thumbnail->setReference(m_current);
    m_pick->setText(m_current ? u"Cambiar imagen"_s : u"Seleccionar imagen"_s);
    m_remove->setVisible(m_current.has_value());
}

// Deletes the file but leaves m_current pointing at it, so a caller that lives on must assign
// m_current next. With A saved and B picked, picking C deletes B here and leaves A alone. After
// save() both references are equal and the destructor's call does nothing.
void EquipmentArticleForm::dropUnsavedPicture()
{
    if (m_current && m_current != m_saved)
        Core::deleteLocalPhoto(m_current, m_store);
}

QCoro::Task<> EquipmentArticleForm::choosePicture()
{
    const Core::Ui::FlowRun flow = m_picking.start();
    auto picking = Core::Ui::pickPhoto(this);
    const std::optional<QString> picked = co_await picking;
    // The form may have been destroyed during the wait, so no member may be touched before this
    // check.
    if (!flow.alive()) {
        Core::deleteLocalPhoto(picked); // nobody is left to keep it
        co_return;
    }
    if (!picked)
        co_return;
    // The earlier pick has to go before m_current is overwritten, since nothing else remembers its
    // reference. A cancelled picker never gets here and changes nothing.
    dropUnsavedPicture();
    m_current = picked;
    showPicture();
}

void EquipmentArticleForm::removePicture()
{
    // Only a picture picked in this form is deleted at once. A saved one is merely unset, so that
    // cancelling can still bring it back; save() deletes it.
    dropUnsavedPicture();
    m_current.reset();
    showPicture();
}

std::optional<EquipmentArticle> EquipmentArticleForm::result() const
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty())
        return std::nullopt;
    EquipmentArticle article = Core::Json::object();
    // Without a picture the imagen key is left out altogether rather than stored empty.
    if (m_current)
        article["imagen"] = Core::toStd(*m_current);
    // An edited article keeps its id; a new one gets a fresh uuid each time this is called.
    article["id"] = Core::toStd(m_article ? Core::text(*m_article, "id") : Core::newUuid());
    article["nombre"] = Core::toStd(name);
    article["marca"] = Core::toStd(m_brand->text().trimmed());
    // A cost that cannot be parsed, as with an empty field, is stored as 0.0.
    article["precio"] = Core::parseAmount(m_cost->text()).value_or(0.0);
    const std::optional<Core::ParsedNumber> quantity = Core::parseNumberText(m_quantity->text());
    // Only a value parsed as a whole number is taken; a fraction or unreadable text becomes 1.
    article["cantidad"] =
        quantity && std::holds_alternative<qint64>(*quantity) ? std::get<qint64>(*quantity) : 1;
    article["notas"] = Core::toStd(m_notes->toPlainText().trimmed());
    return article;
}

void EquipmentArticleForm::save()
{
    const std::optional<EquipmentArticle> article = result();
    if (!article)
        return;
    // With A saved and B shown, A is deleted and B becomes the saved one; after "Quitar" A is
    // deleted and nothing replaces it. An unchanged picture is left alone.
    if (m_current != m_saved)
        Core::deleteLocalPhoto(m_saved, m_store);
    m_saved = m_current; // the picture now belongs to the article
    // The dialog's answer travels as a QVariant, so the article goes out as JSON text and
    // editArticleInDialog() parses it again.
    Core::Ui::closeDialogWith(this, Core::dumpJson(*article));
}

void EquipmentArticleForm::cancel()
{
    dropUnsavedPicture();
    // Makes both references equal, so the destructor does not delete the same file a second time.
    m_current = m_saved;
    Core::Ui::closeDialog(this);
}

QCoro::Task<std::optional<EquipmentArticle>>
editArticleInDialog(QWidget *context, std::optional<EquipmentArticle> article, QString initialName,
                    Core::LocalStore *store)
{
    auto *form = new EquipmentArticleForm(std::move(article), std::move(initialName), store);
    Core::Ui::DialogOptions options;
    options.name = u"equipmentArticleDialog"_s;
    auto shown = Core::Ui::showDialog(context, form, options);
    const std::optional<QVariant> answer = co_await shown;
    // No answer means cancelled or dismissed; the form itself clears away an unsaved picture in
    // those cases.
    if (!answer)
        co_return std::nullopt;
    const std::optional<Core::Json> saved = Core::parseJson(answer->toString());
    // Text that does not parse to a JSON object is treated like a cancelled dialog, so callers
    // only ever receive an object.
    if (!saved || !saved->is_object())
        co_return std::nullopt;
    co_return *saved;
}

} // namespace Catalog::Ui
