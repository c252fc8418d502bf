/*
 * Translates between stored rows and the texts of an editor form, guided by the field descriptions
 * of a section. One direction gives each field its initial text; the other checks the texts, turns
 * them into JSON values and assembles the row to write. An unreadable number becomes "no value"
 * during conversion, so catalogFormMessage has to run before catalogValues to tell the user about
 * it. Form texts are found by field label, so labels must be unique within a section.
 */
#include "catalog/items/catalogfields.h"

#include "catalog/items/catalogtexts.h"
#include "core/format/numbers.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace Catalog {

namespace {

// Every way for a value to be absent, be it no row, no `atributos` object or no such key, ends in
// JSON null, so callers need no separate checks.
Core::Json storedValue(const Core::Json *row, const CatalogField &field)
{
    if (!row || !row->is_object())
        return nullptr;
    const std::string key = Core::toStd(field.key);
    const Core::Json *holder = row;
    if (field.inAtributos) {
        const auto it = row->find("atributos");
        if (it == row->end() || !it->is_object())
            return nullptr;
        holder = &*it;
    }
    const auto value = holder->find(key);
    return value != holder->end() ? *value : Core::Json();
}

// Keeps whole numbers as integers: "25" is stored as 25, not as 25.0.
Core::Json numberJson(const Core::ParsedNumber &number)
{
    if (const auto *whole = std::get_if<qint64>(&number))
        return *whole;
    return std::get<double>(number);
}

} // namespace

QString catalogFieldInitialText(const Core::Json *row, const CatalogField &field)
{
    const Core::Json stored = storedValue(row, field);
    if (field.fixedChoices) {
        // Labels are chosen by comparing JSON values, type included. A service without `en_caja`
        // gives null, which equals neither true nor false, so the form shows the first label,
        // "Sí".
        for (const auto &[label, value] : *field.fixedChoices)
            if (value == stored)
                return label;
        return field.fixedChoices->isEmpty() ? QString() : field.fixedChoices->first().first;
    }
    if (stored.is_array()) {
        QStringList parts;
        for (const auto &member : stored)
            parts << numberAsSent(member);
        return parts.join(u", "_s);
    }
    return numberAsSent(stored);
}

std::optional<Core::Json> catalogFieldValue(const FormTexts &form, const CatalogField &field)
{
    const QString text = form.value(field.label).trimmed();
    if (field.fixedChoices) {
        for (const auto &[label, value] : *field.fixedChoices)
            if (label == text)
                return value;
        if (!field.fixedChoices->isEmpty())
            return field.fixedChoices->first().second;
    }
    if (text.isEmpty())
        return std::nullopt;
    if (field.commaList) {
        Core::Json pieces = Core::Json::array();
        // Blank pieces are dropped, so "queso, , tocino," gives two entries. A text of commas
        // alone gives an empty array, not a missing value.
        for (const QString &piece : text.split(u','))
            if (const QString clean = piece.trimmed(); !clean.isEmpty())
                pieces.push_back(Core::toStd(clean));
        return pieces;
    }
    if (field.numeric) {
        if (const std::optional<Core::ParsedNumber> number = Core::parseNumberText(text))
            return numberJson(*number);
        return std::nullopt;
    }
    return Core::Json(Core::toStd(text));
}

std::optional<QString> catalogFormMessage(const CatalogSection &section, const FormTexts &form)
{
    for (const CatalogField &field : section.fields) {
        const QString text = form.value(field.label).trimmed();
        // A section is only asked for the required keys it has, so categories need a name but no
        // price. The first problem in field order wins.
        if (text.isEmpty() && (field.key == u"nombre"_s || field.key == u"precio"_s))
            return u"Escribe "_s + field.label.toLower();
        if (field.numeric && !text.isEmpty() && !Core::parseNumberText(text))
            return u"\""_s + text + u"\" no es un número válido en "_s + field.label;
    }
    return std::nullopt;
}

Core::Json catalogValues(const CatalogSection &section, const Core::Json *row,
                         const FormTexts &form)
{
    Core::Json values = Core::Json::object();
    bool anyInAtributos = false;
    for (const CatalogField &field : section.fields) {
        if (field.inAtributos) {
            anyInAtributos = true;
            continue;
        }
        // An empty field is written as null instead of being left out, so that an update clears
        // the column.
        values[Core::toStd(field.key)] = catalogFieldValue(form, field).value_or(nullptr);
    }
    // The contains test comes first because operator[] would add the key to sections that have no
    // such field.
    if (values.contains("existencia_minima") && values["existencia_minima"].is_null())
        values["existencia_minima"] = 0;
    if (anyInAtributos || !section.atributosDefaults.empty()) {
        Core::Json attrs = Core::Json::object();
        // Starting from the row's own map keeps attributes that this form does not show; the save
        // would otherwise erase them.
        if (row && row->is_object()) {
            const auto old = row->find("atributos");
            if (old != row->end() && old->is_object())
                attrs = *old;
        }
        // The order sets the priority: defaults replace old values, and form values replace both.
        // Nulls are removed last, so clearing `tamano` deletes the key even if the old map had it.
        for (const auto &[key, value] : section.atributosDefaults.items())
            attrs[key] = value;
        for (const CatalogField &field : section.fields)
            if (field.inAtributos)
                attrs[Core::toStd(field.key)] = catalogFieldValue(form, field).value_or(nullptr);
        Core::Json kept = Core::Json::object();
        for (const auto &[key, value] : attrs.items())
            if (!value.is_null())
                kept[key] = value;
        values["atributos"] = kept;
    }
    return values;
}

Core::Json catalogInsertRow(const CatalogSection &section, const Core::Json &values)
{
    Core::Json insert = Core::Json::object();
    for (const auto &[key, value] : values.items())
        if (!value.is_null())
            insert[key] = value;
    // Defaults and then the tenant are set after the values, so they win over a value with the
    // same key.
    for (const auto &[key, value] : section.insertDefaults.items())
        insert[key] = value;
    insert["tenant_id"] = Core::toStd(Core::tenantId(*section.session));
    return insert;
}

} // namespace Catalog
