/*
 * Registers the two receipt font files with Qt and builds fonts from them. One process-wide
 * optional holds the family names, so the loader must run before a receipt is laid out for its
 * fonts to be used.
 */
#include "sale/receipt/documentfonts.h"

#include <QFontDatabase>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace Sale {

namespace {

std::optional<DocumentTheme> &theme()
{
    static std::optional<DocumentTheme> value;
    return value;
}

std::optional<QString> loadFamily(const QString &path)
{
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0)
        return std::nullopt;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return std::nullopt;
    return families.first();
}

} // namespace

void loadDocumentFonts(const QString &folder)
{
    // After a success further calls do nothing; after a failure a new call tries again.
    if (theme())
        return;
    const std::optional<QString> base = loadFamily(folder + u"/JetBrainsMono-Regular.ttf"_s);
    const std::optional<QString> bold = loadFamily(folder + u"/JetBrainsMono-Bold.ttf"_s);
    // Both or neither, so a theme never mixes families.
    if (!base || !bold) {
        qWarning("start-up: the receipt fonts could not be loaded; receipts use the default font");
        return;
    }
    theme() = DocumentTheme{*base, *bold};
}

const std::optional<DocumentTheme> &documentTheme()
{
    return theme();
}

QFont documentFont(qreal points, bool bold)
{
    QFont font;
    if (const auto &t = theme())
        font = QFont(bold ? t->boldFamily : t->baseFamily);
    // Size and weight come after the family, because the assignment above replaces the whole font.
    font.setPointSizeF(points);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setKerning(false);
    return font;
}

} // namespace Sale
