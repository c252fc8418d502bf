#pragma once

#include <QFont>
#include <QString>

#include <optional>

namespace Sale {

// The monospaced font pair every receipt page uses; set once at start-up and kept for the run.
struct DocumentTheme
{
    QString baseFamily;
    QString boldFamily;
};

// Loads "JetBrainsMono-Regular.ttf" then "JetBrainsMono-Bold.ttf" from `folder` (the program's
// embedded fonts by default) and makes them the document theme. Never fails: a font that cannot be
// loaded leaves the theme unset, and receipts then use the generator's default font at the same
// sizes.
void loadDocumentFonts(const QString &folder = QStringLiteral(":/fonts"));

// The theme, or nothing until loadDocumentFonts succeeded.
const std::optional<DocumentTheme> &documentTheme();

// A font of the theme (or the default font) at `points`, bold or regular.
QFont documentFont(qreal points, bool bold);

} // namespace Sale
