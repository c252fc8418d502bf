/*
 * Supplies starter promotions from a fixed table keyed by business type. Small builders produce
 * JSON: some give only the fields of a promotion kind, others combine these with a name and, in
 * most cases, a scope in `aplica`. The table is assembled from them at the first lookup and only
 * read afterwards. Callers receive copies of its entries.
 */
#include "catalog/promotions/promotiontemplates.h"

#include <map>
#include <string>

namespace Catalog {

namespace {

using Core::Json;

// The name goes in first, the kind fields are merged over it and the scope is set last, so a later
// key would replace an earlier one. "2x1 en bebidas" becomes `tipo` nxm, `n` 2, `m` 1, `aplica`
// categoria and `objetivos` ["Bebidas"].
Json byCategory(const char *name, Json kindFields, const char *category)
{
    Json t = {{"nombre", name}};
    t.update(kindFields);
    t["aplica"] = "categoria";
    t["objetivos"] = Json::array({category});
    return t;
}

Json onAll(const char *name, Json kindFields)
{
    Json t = {{"nombre", name}};
    t.update(kindFields);
    // This scope covers everything, so no `objetivos` list is written.
    t["aplica"] = "todo";
    return t;
}

Json percent(int value)
{
    return {{"tipo", "porcentaje"}, {"valor", value}};
}
// The first number is what the customer takes, the second what is paid: "3x2 en botanas" is stored
// as `n` 3 and `m` 2.
Json takePay(int n, int m)
{
    return {{"tipo", "nxm"}, {"n", n}, {"m", m}};
}
// The count leaves out the free visit: "Quinta visita gratis" passes 4 and "Sexta visita gratis"
// passes 5.
Json loyalty(int n)
{
    return {{"tipo", "lealtad"}, {"n", n}};
}
Json combo(int value)
{
    return {{"tipo", "combo"}, {"valor", value}};
}
// A free service is expressed as a fixed price of 0. It has a service scope but no `objetivos`, so
// the template does not say which service it applies to.
Json freeService(const char *name)
{
    return {{"nombre", name}, {"tipo", "precio"}, {"valor", 0}, {"aplica", "servicio"}};
}

// Limits a template to one weekday, still stored as a list. Tuesday is 2 and Wednesday is 3 in the
// entries below.
Json withDays(Json t, int day)
{
    t["dias"] = Json::array({day});
    return t;
}

Json wholesale(const char *name, int from)
{
    Json t = onAll(name, {{"tipo", "mayoreo"}});
    // `Json::array` keeps the outer level a list although it has a single step, while the inner
    // pairs become an object: 12 gives [{"desde": 12, "precio": 0}].
    t["escalones"] = Json::array({{{"desde", from}, {"precio", 0}}});
    return t;
}

Json comboNamed(const char *name, int value)
{
    // Combos carry neither `aplica` nor `objetivos`, unlike the templates made by the other named
    // builders.
    Json t = {{"nombre", name}};
    t.update(combo(value));
    return t;
}

const std::map<std::string, std::vector<Json>> &table()
{
    // A local static is built once, on the first call, and C++ makes that initialisation
    // thread-safe. The lambda allows it to be filled step by step and still be const.
    static const std::map<std::string, std::vector<Json>> templates = [] {
        std::map<std::string, std::vector<Json>> t;
        t["abarrotes"] = {byCategory("2x1 en bebidas", takePay(2, 1), "Bebidas"),
                          byCategory("3x2 en botanas", takePay(3, 2), "Botanas"),
                          wholesale("Mayoreo por caja", 12), comboNamed("Combo desayuno", 0)};
        t["papeleria"] = {onAll("Regreso a clases", percent(10)),
                          wholesale("Copias por volumen", 100), comboNamed("Paquete de útiles", 0)};
        t["farmacia"] = {byCategory("Descuento en genéricos", percent(15), "Genéricos"),
                         byCategory("2x1 en vitaminas", takePay(2, 1), "Vitaminas")};
        // Built as a variable because the hours are added after the builder has returned.
        Json happyHour = byCategory("Hora feliz", percent(20), "Bebidas");
        happyHour["hora_inicio"] = "17:00";
        happyHour["hora_fin"] = "19:00";
        t["comida_rapida"] = {comboNamed("Combo hamburguesa", 99),
                              withDays(byCategory("Martes 2x1", takePay(2, 1), "Hamburguesas"), 2),
                              happyHour};
        t["barberia"] = {withDays(onAll("Martes del cliente", percent(20)), 2),
                         onAll("Quinta visita gratis", loyalty(4)),
                         onAll("Descuento estudiante", percent(15))};
        t["spa"] = {comboNamed("Paquete de masajes", 0),
                    onAll("Temporada 14 de febrero", percent(15)),
                    onAll("Sexta visita gratis", loyalty(5))};
        t["gimnasio"] = {freeService("Inscripción gratis"),
                         onAll("Anualidad con descuento", percent(15))};
        t["autolavado"] = {onAll("Sexto lavado gratis", loyalty(5)),
                           comboNamed("Lavado + aspirado", 0),
                           withDays(onAll("Miércoles de lavado", percent(20)), 3)};
        t["consultorio"] = {freeService("Consulta subsecuente"),
                            onAll("Adultos mayores", percent(20))};
        // Put together by hand because no builder combines `nxm` with a service scope. Ten classes
        // for the price of nine are `n` 10 and `m` 9.
        Json lessons = {{"nombre", "Paquete de 10 clases"}};
        lessons.update(takePay(10, 9));
        lessons["aplica"] = "servicio";
        t["escuela_manejo"] = {lessons, onAll("Pronto pago", percent(10))};
        t["alberca"] = {onAll("Descuento hermanos", percent(15)),
                        freeService("Inscripción de verano")};
        return t;
    }();
    return templates;
}

} // namespace

std::vector<Core::Json> promotionTemplates(const QString &businessType)
{
    // `find` leaves the table untouched for an unknown type, where `operator[]` would need to
    // insert an entry.
    const auto found = table().find(businessType.toStdString());
    return found == table().end() ? std::vector<Core::Json>{} : found->second;
}

} // namespace Catalog
