/*
 * Builds the operator console's texts from a business row, without keeping any state. Dates go
 * through consoleDate(), and consoleSearchText() supplies the lower-case text that a search
 * compares with.
 */
#include "business/operator/consoletexts.h"

#include "business/wire.h"
#include "core/format/money.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace Business {

namespace {

// A count as it comes; "0" when the backend sent none.
QString countText(const Core::Json &row, const char *key)
{
    return Core::has(row, key) ? Core::text(row, key) : u"0"_s;
}

} // namespace

QString consoleBusinessTitle(const Core::Json &row)
{
    return Core::text(row, Wire::nombre) + u" · "_s + Core::text(row, Wire::giro_negocio);
}

QString consoleBusinessLine(const Core::Json &row)
{
    QString line = u"Alta "_s + consoleDate(Core::text(row, Wire::creado_en)) + u" · "_s +
                   countText(row, Wire::usuarios) + u" usuarios · "_s +
                   countText(row, Wire::clientes) + u" clientes · ventas 30 días "_s +
                   Core::formatMoney(Core::number(row, Wire::ventas_30d));
    // A business without a last sale gets no such part, instead of a label with an empty date.
    if (Core::has(row, Wire::ultima_venta))
        line += u" · última "_s + consoleDate(Core::text(row, Wire::ultima_venta));
    return line;
}

QString consoleDate(const QString &timestamp)
{
    // The first ten characters are enough: "2026-03-01T23:30:00Z" is cut to "2026-03-01" and shown
    // as 01/03/26, whatever the device's time zone.
    const QDate date = QDate::fromString(timestamp.left(10), u"yyyy-MM-dd"_s);
    return date.isValid() ? date.toString(u"dd/MM/yy"_s) : QString();
}

QString consoleSearchText(const Core::Json &row)
{
    // The joining spaces let a search run across fields: "norte fer" finds nombre "Norte" with
    // giro_negocio "Ferretería".
    return (Core::text(row, Wire::nombre) + u' ' + Core::text(row, Wire::giro_negocio) + u' ' +
            Core::text(row, Wire::titular))
        .toLower();
}

QString consoleSearchPlaceholder(int count)
{
    return u"Buscar entre los "_s + QString::number(count) + u" negocios del sistema"_s;
}

} // namespace Business
