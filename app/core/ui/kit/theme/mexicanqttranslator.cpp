#include "core/ui/kit/theme/mexicanqttranslator.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace Core::Ui {

QString MexicanQtTranslator::translate(const char *context, const char *sourceText,
                                       const char *disambiguation, int n) const
{
    return mexican(QTranslator::translate(context, sourceText, disambiguation, n));
}

QString MexicanQtTranslator::mexican(QString text)
{
    struct Word
    {
        QRegularExpression spain;
        QString mexico;
    };
    static const Word words[] = {
        {QRegularExpression(u"\\bficheros\\b"_s), u"archivos"_s},
        {QRegularExpression(u"\\bFicheros\\b"_s), u"Archivos"_s},
        {QRegularExpression(u"\\bfichero\\b"_s), u"archivo"_s},
        {QRegularExpression(u"\\bFichero\\b"_s), u"Archivo"_s},
        {QRegularExpression(u"\\bordenador\\b"_s), u"computadora"_s},
        {QRegularExpression(u"\\bOrdenador\\b"_s), u"Computadora"_s},
    };
    if (!text.contains(u"ichero"_s) && !text.contains(u"rdenador"_s))
        return text;
    for (const Word &word : words)
        text.replace(word.spain, word.mexico);
    return text;
}

} // namespace Core::Ui
