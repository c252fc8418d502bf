/*
 * Holds the sale module's vocabulary for the backend: column names as character constants, and
 * four enums with a two-way mapping to their stored text. Each enum has one table; the toWire
 * overloads choose it by argument type, while fromWire chooses it by template argument through
 * wireTable. The same text can occur in several places, so it has a meaning only together with its
 * column or enum.
 */
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <type_traits>
#include <utility>

// The backend's column names and wire values that the sale module reads and writes, exactly as
// stored.
namespace Sale::Wire {

// promociones
inline constexpr char id[] = "id";
inline constexpr char nombre[] = "nombre";
inline constexpr char tipo[] = "tipo";
inline constexpr char valor[] = "valor";
inline constexpr char n[] = "n";
inline constexpr char m[] = "m";
inline constexpr char escalones[] = "escalones";
inline constexpr char desde[] = "desde";
inline constexpr char precio[] = "precio";
inline constexpr char aplica[] = "aplica";
inline constexpr char objetivos[] = "objetivos";
inline constexpr char fecha_inicio[] = "fecha_inicio";
inline constexpr char fecha_fin[] = "fecha_fin";
inline constexpr char dias[] = "dias";
inline constexpr char hora_inicio[] = "hora_inicio";
inline constexpr char hora_fin[] = "hora_fin";
inline constexpr char activa[] = "activa";

// clientes
inline constexpr char puntos[] = "puntos";

// sale document lines
inline constexpr char concepto[] = "concepto";
inline constexpr char precio_unitario[] = "precio_unitario";
inline constexpr char id_suffix[] = "_id";
inline constexpr char cita_anticipo_id[] = "cita_anticipo_id";
inline constexpr char cantidad[] = "cantidad";
inline constexpr char nota[] = "nota";
inline constexpr char descuento[] = "descuento";
inline constexpr char promocion_id[] = "promocion_id";
inline constexpr char cliente_membresia_id[] = "cliente_membresia_id";

// receipt lines
inline constexpr char descripcion[] = "descripcion";
inline constexpr char unidad[] = "unidad";
inline constexpr char importe[] = "importe";
inline constexpr char bruto[] = "bruto";
inline constexpr char promocion[] = "promocion";

// payments
inline constexpr char metodo[] = "metodo";
inline constexpr char monto[] = "monto";
inline constexpr char referencia[] = "referencia";

// The unit of a line sold by the piece; any other unit marks a weighed item.
inline constexpr char pieza[] = "pieza";

} // namespace Sale::Wire

namespace Sale {

// What a cart line sells.
enum class LineKind { Product, Service, Concept, Appointment, Membership };

// What a promotion gives.
enum class PromotionKind { Percentage, SpecialPrice, TakeNPayM, Tiers, Combo, Loyalty };

// Which lines a promotion covers.
enum class PromotionScope { All, Product, Service, Category };

// How a payment was made (a foreign currency is recorded as cash).
enum class PaymentMethod { Cash, Card, Transfer, Credit };

namespace detail {
// N must equal the number of rows. Too many rows do not compile; too few leave trailing entries
// with the enum's zero value and a null text. Both searches stop at the first match, so a value or
// text repeated within one table would hide the later row.
template <typename E, std::size_t N>
struct WireTable
{
    std::array<std::pair<E, const char *>, N> entries;

    // A value without a row gets the fallback text rather than a null pointer, and no error is
    // raised, so a new enumerator needs its row at the same time.
    constexpr const char *toWire(E value) const
    {
        for (const auto &[e, text] : entries)
            if (e == value)
                return text;
        return "";
    }
    // The whole text must match, case included: in lineKinds "cita" gives Appointment, while
    // "Cita" and "citas" give nothing. The caller decides what to do with an unknown value.
    std::optional<E> fromWire(QStringView text) const
    {
        for (const auto &[e, wire] : entries)
            if (text == QLatin1StringView(wire))
                return e;
        return std::nullopt;
    }
};

// The three opening braces belong to WireTable, to std::array and to the plain array inside it.
inline constexpr WireTable<LineKind, 5> lineKinds{{{
    {LineKind::Product, "producto"},
    {LineKind::Service, "servicio"},
    {LineKind::Concept, "concepto"},
    {LineKind::Appointment, "cita"},
    {LineKind::Membership, "membresia"},
}}};
// "precio" is a promotion kind here and also the column name Wire::precio; changing one must not
// change the other.
inline constexpr WireTable<PromotionKind, 6> promotionKinds{{{
    {PromotionKind::Percentage, "porcentaje"},
    {PromotionKind::SpecialPrice, "precio"},
    {PromotionKind::TakeNPayM, "nxm"},
    {PromotionKind::Tiers, "mayoreo"},
    {PromotionKind::Combo, "combo"},
    {PromotionKind::Loyalty, "lealtad"},
}}};
// "producto" and "servicio" also stand in lineKinds. The enum asked for decides: "producto" gives
// PromotionScope::Product here and LineKind::Product there.
inline constexpr WireTable<PromotionScope, 4> promotionScopes{{{
    {PromotionScope::All, "todo"},
    {PromotionScope::Product, "producto"},
    {PromotionScope::Service, "servicio"},
    {PromotionScope::Category, "categoria"},
}}};
inline constexpr WireTable<PaymentMethod, 4> paymentMethods{{{
    {PaymentMethod::Cash, "efectivo"},
    {PaymentMethod::Card, "tarjeta"},
    {PaymentMethod::Transfer, "transferencia"},
    {PaymentMethod::Credit, "credito"},
}}};

// The branches return different types, which works because if constexpr discards the ones not
// chosen for E. The last else takes every type not named above, so a further enum needs its own
// branch; without one its fromWire does not compile, as an optional PaymentMethod does not convert
// to it.
template <typename E>
constexpr const auto &wireTable()
{
    if constexpr (std::is_same_v<E, LineKind>)
        return lineKinds;
    else if constexpr (std::is_same_v<E, PromotionKind>)
        return promotionKinds;
    else if constexpr (std::is_same_v<E, PromotionScope>)
        return promotionScopes;
    else
        return paymentMethods;
}
} // namespace detail

// The argument's type already fixes the table, so these overloads go to it directly; being
// constexpr, they also work in constant expressions.
inline constexpr const char *toWire(LineKind v)
{
    return detail::lineKinds.toWire(v);
}
inline constexpr const char *toWire(PromotionKind v)
{
    return detail::promotionKinds.toWire(v);
}
inline constexpr const char *toWire(PromotionScope v)
{
    return detail::promotionScopes.toWire(v);
}
inline constexpr const char *toWire(PaymentMethod v)
{
    return detail::paymentMethods.toWire(v);
}

// The enum value stored as `text`, or nothing for a value this program does not know:
// fromWire<LineKind>(u"cita").
template <typename E>
std::optional<E> fromWire(QStringView text)
{
    // E cannot be deduced from the text, so callers have to name it.
    return detail::wireTable<E>().fromWire(text);
}

} // namespace Sale
