#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace Core {
class LocalStore;
}

namespace Core::Ui {

// The fields of a form in order: label -> initial text (nothing = empty). The label is shown on the
// input and is the key of the result.
using FormFields = QList<std::pair<QString, std::optional<QString>>>;
// Label -> the field's text without leading and trailing blanks, plus "foto" when the photo slot is
// on.
using FormResult = QMap<QString, QString>;

struct FieldHelp
{
    QString shortHelp;   // under the field, up to 3 lines
    QString explanation; // opened by the field's help button
};

struct FormOptions
{
    QSet<QString> numericFields;             // open a numeric keyboard
    QHash<QString, QStringList> choices;     // drop-down lists instead of text fields
    QHash<QString, QStringList> suggestions; // matching texts offered while typing
    QSet<QString> hiddenFields;              // typed characters show as "•"
    QHash<QString, FieldHelp> help;
    QString submitLabel = QStringLiteral("Guardar");
    bool withPhoto = false;
    std::optional<QString> photo;            // the picture the slot starts with
    const Core::LocalStore *store = nullptr; // shows "web:" pictures in the slot
    // When set, the submit button hands the texts to `save` and the dialog stays open, the button
    // reading "Guardando…", until the save answers: true closes the dialog with the texts, false
    // keeps it open for another try (the save has said why).
    std::function<QCoro::Task<bool>(FormResult)> save;
};

// The key of the picture in the result.
inline QString formPhotoKey()
{
    return QStringLiteral("foto");
}

// The generic form dialog: yields nothing when cancelled or dismissed, otherwise every field's
// trimmed text. It does not validate; the caller checks the texts and reopens it or shows a notice.
// A picture picked in the dialog and not handed back (replaced, removed, or the dialog cancelled)
// is deleted; the starting picture never is.
QCoro::Task<std::optional<FormResult>> showFormDialog(QWidget *context, QString title,
                                                      FormFields fields, FormOptions options = {});

// The texts a suggestion field offers for what was typed: none below 2 characters; otherwise those
// whose lower-case form begins with the trimmed, lower-case text and is not equal to it, in order.
QStringList matchingSuggestions(const QStringList &suggestions, const QString &typed);

} // namespace Core::Ui
