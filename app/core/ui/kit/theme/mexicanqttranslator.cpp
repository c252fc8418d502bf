/*
 * Completes and rewords Qt's Spanish texts at the moment a dialog asks for one. A text goes
 * through the loaded translation first, then through the small table in missing() if that gave
 * nothing, and last through mexican(), which swaps the words of Spain. Nothing is stored between
 * calls apart from the constant tables.
 */
#include "core/ui/kit/theme/mexicanqttranslator.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

// Texts of the print and file dialogs that the toolkit's Spanish leaves in English.
QString missing(const char *context, const char *sourceText)
{
    struct Text
    {
        const char *context;
        const char *english;
        const char *spanish;
    };
    static const Text texts[] = {
        {"QPrintSettingsOutput", "Pages", "Páginas"},
        {"QPrintSettingsOutput", "Double Sided Printing", "Impresión a doble cara"},
        {"QPrintSettingsOutput", "Off", "Desactivada"},
        {"QPrintSettingsOutput", "Long side binding", "Encuadernado por el lado largo"},
        {"QPrintSettingsOutput", "Short side binding", "Encuadernado por el lado corto"},
        {"QPrintSettingsOutput",
         "Specify pages or ranges separated by commas. Ranges are specified by two numbers "
         "separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
         "Escribe las páginas o los intervalos separados por comas; un intervalo son dos números "
         "unidos por un guion. Por ejemplo, 3,5-7,9 imprime las páginas 3, 5, 6, 7 y 9."},
        {"QPrintPropertiesWidget", "Advanced", "Avanzado"},
        {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
         "Algunas opciones no se pueden usar juntas. Corrígelas."},
        {"QAbstractFileIconProvider", "Folder", "Carpeta"},
        {"QAbstractFileIconProvider", "Drive", "Unidad"},
    };
    // Context and source must both match exactly, so the same English word in another dialog is
    // left alone.
    for (const Text &text : texts)
        if (qstrcmp(context, text.context) == 0 && qstrcmp(sourceText, text.english) == 0)
            return QString::fromUtf8(text.spanish);
    // A null string tells Qt that there is no translation here; it then shows the source text.
    return {};
}

} // namespace

QString MexicanQtTranslator::translate(const char *context, const char *sourceText,
                                       const char *disambiguation, int n) const
{
    QString text = QTranslator::translate(context, sourceText, disambiguation, n);
    if (text.isEmpty())
        text = missing(context, sourceText);
    // A null text passes through unchanged, so the "not found" answer survives this step.
    return mexican(text);
}

QString MexicanQtTranslator::mexican(QString text)
{
    struct Word
    {
        QRegularExpression spain;
        QString mexico;
    };
    // Compiled once, on the first call. The word boundaries keep singular and plural apart:
    // "ficheros" does not match the pattern for "fichero", so "Abrir ficheros" becomes "Abrir
    // archivos" whatever the order of the rows.
    static const Word words[] = {
        {QRegularExpression(u"\\bficheros\\b"_s), u"archivos"_s},
        {QRegularExpression(u"\\bFicheros\\b"_s), u"Archivos"_s},
        {QRegularExpression(u"\\bfichero\\b"_s), u"archivo"_s},
        {QRegularExpression(u"\\bFichero\\b"_s), u"Archivo"_s},
        {QRegularExpression(u"\\bordenador\\b"_s), u"computadora"_s},
        {QRegularExpression(u"\\bOrdenador\\b"_s), u"Computadora"_s},
        {QRegularExpression(u"^Set de páginas"_s), u"Conjunto de páginas"_s},
    };
    // Most texts hold none of these words and skip the expressions. The first letter is left out
    // to cover both cases; a new row in the table needs its own test here, or it is never reached.
    if (!text.contains(u"ichero"_s) && !text.contains(u"rdenador"_s) && !text.startsWith(u"Set "_s))
        return text;
    for (const Word &word : words)
        text.replace(word.spain, word.mexico);
    return text;
}

} // namespace Core::Ui
