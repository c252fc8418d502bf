#pragma once

#include <QTranslator>

namespace Core::Ui {

// The toolkit's own texts (file, print and message dialogs) come in the Spanish of Spain; this
// translator loads them and says them as Mexico does ("archivo", not "fichero").
class MexicanQtTranslator final : public QTranslator
{
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;

    // One text of Spain in the words of Mexico.
    static QString mexican(QString text);
};

} // namespace Core::Ui
