#include "customers/quotations/quotationlist.h"

#include "core/format/dates.h"
#include "core/format/money.h"
#include "core/format/numbers.h"
#include "core/format/uuid.h"
#include "customers/quotations/quotationtexts.h"
#include "sale/cart/cart.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Customers {

namespace {

// An id column; an empty text counts as none.
std::optional<QString> idOf(const Core::Json &row, const char *key)
{
    std::optional<QString> id = Core::maybeText(row, key);
    return id && !id->isEmpty() ? id : std::nullopt;
}

qint64 folioOf(const Core::Json &row)
{
    return qint64(Core::number(row, "folio"));
}

QString searchableText(const Core::Json &row)
{
    return (Core::text(row, "cliente_nombre") + u' ' + quotationFolio(folioOf(row))).toLower();
}

} // namespace

const std::vector<QuotationChoice> &quotationStatusTabs()
{
    static const std::vector<QuotationChoice> tabs = {{"vigente", "Vigentes"},
                                                      {"cobrada", "Cobradas"},
                                                      {"vencida", "Vencidas"},
                                                      {"todas", "Historial completo"}};
    return tabs;
}

const std::vector<QuotationChoice> &quotationSortKeys()
{
    static const std::vector<QuotationChoice> keys = {{"recientes", "Más recientes"},
                                                      {"antiguas", "Más antiguas"},
                                                      {"mayor", "Mayor monto"},
                                                      {"menor", "Menor monto"}};
    return keys;
}

Core::Json sortQuotations(const Core::Json &rows, const QString &search, const QString &statusKey,
                          const QString &sortKey, const QDateTime &now)
{
    std::vector<const Core::Json *> kept;
    if (rows.is_array())
        for (const Core::Json &row : rows) {
            if (statusKey != u"todas"_s && quotationStatus(row, now) != statusKey)
                continue;
            if (!search.isEmpty() && !searchableText(row).contains(search))
                continue;
            kept.push_back(&row);
        }
    auto created = [](const Core::Json *row) { return Core::text(*row, "creado_en"); };
    auto total = [](const Core::Json *row) { return Core::number(*row, "total"); };
    if (sortKey == u"antiguas"_s)
        std::stable_sort(kept.begin(), kept.end(),
                         [&](auto *a, auto *b) { return created(a) < created(b); });
    else if (sortKey == u"mayor"_s)
        std::stable_sort(kept.begin(), kept.end(),
                         [&](auto *a, auto *b) { return total(a) > total(b); });
    else if (sortKey == u"menor"_s)
        std::stable_sort(kept.begin(), kept.end(),
                         [&](auto *a, auto *b) { return total(a) < total(b); });
    else
        std::stable_sort(kept.begin(), kept.end(),
                         [&](auto *a, auto *b) { return created(a) > created(b); });
    Core::Json out = Core::Json::array();
    for (const Core::Json *row : kept)
        out.push_back(*row);
    return out;
}

int QuotationCounts::of(const QString &statusKey) const
{
    if (statusKey == u"vigente"_s)
        return vigente;
    if (statusKey == u"cobrada"_s)
        return cobrada;
    if (statusKey == u"vencida"_s)
        return vencida;
    return todas;
}

QuotationCounts countQuotations(const Core::Json &rows, const QDateTime &now)
{
    QuotationCounts counts;
    if (!rows.is_array())
        return counts;
    for (const Core::Json &row : rows) {
        const QString status = quotationStatus(row, now);
        ++(status == u"cobrada"_s   ? counts.cobrada
           : status == u"vigente"_s ? counts.vigente
                                    : counts.vencida);
        ++counts.todas;
    }
    return counts;
}

QString quotationsSummary(const Core::Json &rows)
{
    double sum = 0;
    qsizetype count = 0;
    if (rows.is_array())
        for (const Core::Json &row : rows) {
            sum += Core::number(row, "total");
            ++count;
        }
    return QString::number(count) + (count == 1 ? u" cotización"_s : u" cotizaciones"_s) +
           u" · suman "_s + formatQuotationAmount(sum, QString::fromLatin1(kPesos), 1);
}

QString quotationDate(const Core::Json &row, const char *key)
{
    const QDateTime at = backendTime(row, key);
    return Core::dateText(at.toLocalTime());
}

QString quotationRowSubtitle(const Core::Json &row, const QDateTime &now)
{
    const QString made = u"Hecha el "_s + quotationDate(row, "creado_en") + u" · "_s;
    const QString status = quotationStatus(row, now);
    if (status == u"cobrada"_s)
        return made + u"cobrada el "_s + quotationDate(row, "cobrada_en");
    if (status == u"vigente"_s)
        return made + u"vigente hasta "_s + quotationDate(row, "vence_en");
    return made + u"venció el "_s + quotationDate(row, "vence_en") + u" · se borra a los 7 días"_s;
}

QString quotationRowAmount(const Core::Json &row)
{
    const QString currency = Core::maybeText(row, "moneda").value_or(QString::fromLatin1(kPesos));
    return formatQuotationAmount(Core::number(row, "total"), currency,
                                 Core::number(row, "tipo_cambio"));
}

QString catalogSearchText(const QString &typed)
{
    QString q = typed.trimmed();
    for (const QChar c : {u',', u'(', u')', u'%'})
        q.remove(c);
    return q;
}

Core::Json catalogResults(const Core::Json &products, const Core::Json &services)
{
    Core::Json out = Core::Json::array();
    for (const auto &[rows, kind] :
         {std::pair{&products, "producto"}, std::pair{&services, "servicio"}})
        if (rows->is_array())
            for (Core::Json row : *rows) {
                row["tipo"] = kind;
                out.push_back(std::move(row));
            }
    QCollator collator(QLocale(QLocale::Spanish, QLocale::Mexico));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(out.begin(), out.end(), [&collator](const Core::Json &a, const Core::Json &b) {
        return collator.compare(Core::text(a, "nombre"), Core::text(b, "nombre")) < 0;
    });
    return out;
}

bool matchesChargeFilter(const Core::Json &row, const QString &filter)
{
    const QString wanted = filter.trimmed().toLower();
    if (wanted.isEmpty())
        return true;
    const qint64 folio = folioOf(row);
    const QString text = quotationFolio(folio) + u' ' + QString::number(folio) + u' ' +
                         Core::text(row, "cliente_nombre");
    return text.toLower().contains(wanted);
}

std::vector<Sale::CartLine> quotationCartLines(const Core::Json &detailRows, qint64 folio)
{
    std::vector<Sale::CartLine> lines;
    if (!detailRows.is_array())
        return lines;
    const QString folioText = quotationFolio(folio);
    for (const Core::Json &row : detailRows) {
        const std::optional<QString> product = idOf(row, "producto_id");
        const std::optional<QString> service = idOf(row, "servicio_id");
        const bool freeConcept = !product && !service;
        Sale::CartLine line;
        line.kind = product   ? Sale::LineKind::Product
                    : service ? Sale::LineKind::Service
                              : Sale::LineKind::Concept;
        line.itemId = product ? *product : service ? *service : Core::newUuid();
        line.description = Core::text(row, "descripcion");
        if (freeConcept)
            line.description += u" ("_s + folioText + u')';
        line.unitPrice = Core::number(row, "precio_unitario");
        const std::optional<double> listPrice = Core::maybeNumber(row, "precio_lista");
        line.listPrice = freeConcept || !listPrice ? line.unitPrice : *listPrice;
        line.priceEditable = false;
        line.quantity = Core::number(row, "cantidad");
        line.manualDiscount = Core::number(row, "descuento");
        if (!freeConcept)
            line.promotionKey = product ? product : service;
        lines.push_back(std::move(line));
    }
    return lines;
}

std::optional<Sale::CartLine> quotationIvaLine(const Core::Json &quotationRow,
                                               const std::vector<Sale::CartLine> &quotedLines)
{
    double iva = Core::maybeNumber(quotationRow, "iva").value_or(0.0);
    if (!Core::flag(quotationRow, "con_iva") || !(iva > 0))
        return std::nullopt;
    // The quotation sums its lines before rounding, the cart rounds each line: on fractional
    // quantities the two are up to half a cent apart per line, and the total's own rounding adds
    // another half. The IVA line takes up those cents, so the sale's total is the quoted total; a
    // wider gap means the stored figures are not those of these lines, and the stored IVA stays.
    if (const std::optional<double> total = Core::maybeNumber(quotationRow, "total")) {
        const double fitted = Core::roundToCents(*total - Sale::cartSubtotal(quotedLines));
        const double roundingSlack = 0.005 * double(quotedLines.size() + 1) + 0.0001;
        if (fitted > 0 && std::abs(fitted - iva) <= roundingSlack)
            iva = fitted;
    }
    Sale::CartLine line;
    line.kind = Sale::LineKind::Concept;
    line.itemId = Core::newUuid();
    line.description = u"IVA 16 % · "_s + quotationFolio(folioOf(quotationRow));
    line.unitPrice = iva;
    line.listPrice = iva;
    line.discountable = false;
    return line;
}

} // namespace Customers
