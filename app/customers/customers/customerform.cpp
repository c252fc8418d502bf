/*
 * Decides what the customer form shows and turns its texts into a record to save. The field labels
 * double as keys: customerFormFields() hands them out and customerRecordFromForm() looks the typed
 * texts up by the same functions. Both ask formShowsCreditLimit(), so the field and the written
 * value appear for the same sessions.
 */
#include "customers/customers/customerform.h"

#include "core/format/numbers.h"
#include "core/session/businesssession.h"
#include "customers/wire.h"

using namespace Qt::StringLiterals;

namespace Customers {

QString nameFieldLabel()
{
    // Also the key of this field in the form's texts, so the wording must come from this function
    // wherever it is used.
    return u"Nombre"_s;
}

QString phoneFieldLabel()
{
    return u"Teléfono"_s;
}

QString emailFieldLabel()
{
    return u"Email"_s;
}

QString creditLimitFieldLabel()
{
    return u"Límite de crédito"_s;
}

QString creditLimitShortHelp()
{
    return u"Lo máximo que este cliente puede deber al comprar a crédito (fiado). 0 = no se le fía."_s;
}

QString creditLimitExplanation()
{
    // The example's figures depend on one another: 600 + 500 = 1,100 is over the 1,000 limit, and
    // 600 - 300 leaves 300 owed and 700 free. Change one and the rest must follow.
    return u"El límite de crédito es la cantidad máxima que un cliente puede deberle al "
           u"negocio.\n\n"
           u"Al cobrar, la forma de pago \"Crédito\" deja la venta a cuenta del cliente: se la "
           u"lleva y paga "
           u"después. Lo que debe se suma a su saldo, y el sistema no deja vender a crédito si con "
           u"esa venta el "
           u"saldo pasa del límite. Cuando el cliente paga, se registra un abono y su saldo "
           u"baja.\n\n"
           u"Ejemplo: a Doña Rosa le pones un límite de $1,000. El lunes compra $600 a crédito; "
           u"ahora debe $600. "
           u"El miércoles quiere llevarse $500 más, pero el sistema no lo permite porque debería "
           u"$1,100. Si el "
           u"viernes abona $300, su saldo baja a $300 y ya puede volver a comprar a crédito hasta "
           u"$700.\n\n"
           u"Con límite 0 el cliente no puede comprar a crédito; solo paga en el momento."_s;
}

bool formShowsCreditLimit(const Core::BusinessSession &session)
{
    return Core::isManagerOrAdmin(session);
}

QList<CustomerFormField> customerFormFields(const Core::BusinessSession &session,
                                            const std::optional<Core::Json> &row)
{
    const Core::Json none = Core::Json::object();
    // Binds to the row or to the named empty object without copying; `none` has to stay a local
    // that lives as long as `r`.
    const Core::Json &r = row ? *row : none;
    QList<CustomerFormField> fields{{nameFieldLabel(), Core::text(r, Wire::nombre)},
                                    {phoneFieldLabel(), Core::text(r, Wire::telefono)},
                                    {emailFieldLabel(), Core::text(r, Wire::email)}};
    if (formShowsCreditLimit(session)) {
        const QString limit =
            Core::has(r, Wire::limite_credito) ? Core::text(r, Wire::limite_credito) : u"0"_s;
        fields.append({creditLimitFieldLabel(), limit});
    }
    return fields;
}

CustomerFormOutcome customerRecordFromForm(const Core::BusinessSession &session,
                                           const QMap<QString, QString> &texts)
{
    const QString name = texts.value(nameFieldLabel()).trimmed();
    // A name of spaces alone counts as empty. This comes before the limit is parsed, so a form
    // without a name gives no notice about a bad amount.
    if (name.isEmpty())
        return std::monostate{};
    // An empty field is written as null instead of being left out, so clearing a phone or email in
    // an edit also clears the stored value.
    const auto nullWhenEmpty = [&texts](const QString &label) -> Core::Json {
        const QString value = texts.value(label).trimmed();
        return value.isEmpty() ? Core::Json(nullptr) : Core::Json(Core::toStd(value));
    };
    Core::Json record = Core::Json::object();
    // Taken from the session, not from the form, so the record belongs to the business in use.
    record[Wire::tenant_id] = Core::toStd(Core::tenantId(session));
    record[Wire::nombre] = Core::toStd(name);
    record[Wire::telefono] = nullWhenEmpty(phoneFieldLabel());
    record[Wire::email] = nullWhenEmpty(emailFieldLabel());
    // For other sessions the key is left out entirely; sending 0 would wipe a limit set by a
    // manager when someone else edits the phone number.
    if (formShowsCreditLimit(session)) {
        const QString typed = texts.value(creditLimitFieldLabel()).trimmed();
        // An emptied field means 0, which is no credit.
        double limit = 0;
        if (!typed.isEmpty()) {
            const std::optional<double> amount = Core::parseAmount(typed);
            // A text that does not parse drops the whole record, including the valid fields, and
            // the notice quotes what was typed.
            if (!amount)
                return FormNotice{u"\""_s + typed + u"\" no es un monto válido; no se guardó."_s};
            limit = *amount;
        }
        record[Wire::limite_credito] = limit;
    }
    return record;
}

} // namespace Customers
