/*
 * Reads and changes single settings inside one JSON document held in m_document. Getters tolerate
 * missing or wrongly typed values by falling back to a default, and they never write that default
 * back. Setters build the new value first and then replace the document, mostly through setKey;
 * settings inside a nested object are read with objectAt, changed in the copy and stored again
 * whole. Two helpers decide how a switch reads when its value is not a boolean.
 */
#include "business/settings/settingsdraft.h"

#include "sale/payment/paymentmethodsettings.h"

#include <algorithm>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Business {

namespace {

// For switches that default to on: a missing key, null, 0 or the text "false" all read as on, and
// only the boolean false turns it off.
bool onUnlessFalse(const Core::Json &object, const char *key)
{
    const auto found = object.find(key);
    return found == object.end() || !found->is_boolean() || found->get<bool>();
}

// The opposite default: a missing key, 1 or the text "true" reads as off.
bool onlyWhenTrue(const Core::Json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

// The fallback is used only when the value is not a list; an empty list gives an empty text.
// Entries that are not texts are written as JSON, so [24, "2"] gives "24, 2".
QString joined(const Core::Json &list, const QStringList &fallback)
{
    if (!list.is_array())
        return fallback.join(u", "_s);
    QStringList parts;
    for (const Core::Json &entry : list)
        parts.append(entry.is_string() ? Core::fromStd(entry.get<std::string>())
                                       : Core::fromStd(entry.dump()));
    return parts.join(u", "_s);
}

} // namespace

// The type is tested before the move, so a document that is not an object is replaced by an empty
// one. The other methods rely on m_document being an object for find and key access.
SettingsDraft::SettingsDraft(Core::Json document)
    : m_document(document.is_object() ? std::move(document) : Core::Json::object())
{
}

// Returns a copy, so changing it has no effect on the document until it is passed to setKey.
Core::Json SettingsDraft::objectAt(const char *key) const
{
    const auto found = m_document.find(key);
    return found != m_document.end() && found->is_object() ? *found : Core::Json::object();
}

void SettingsDraft::setKey(const char *key, Core::Json value)
{
    Core::Json copy = m_document;
    copy[key] = std::move(value);
    m_document = std::move(copy);
}

bool SettingsDraft::moduleOn(const char *key) const
{
    return onlyWhenTrue(objectAt("modulos"), key);
}

void SettingsDraft::setModule(const char *key, bool on)
{
    // When `modulos` is missing or not an object this starts from an empty one, and the stored
    // result then holds just this module.
    Core::Json modules = objectAt("modulos");
    modules[key] = on;
    setKey("modulos", std::move(modules));
}

bool SettingsDraft::promotionsOn() const
{
    return onUnlessFalse(m_document, "promociones");
}

void SettingsDraft::setPromotions(bool on)
{
    setKey("promociones", on);
}

bool SettingsDraft::remindersOn() const
{
    return onUnlessFalse(objectAt("recordatorios"), "activo");
}

void SettingsDraft::setReminders(bool on)
{
    Core::Json reminders = objectAt("recordatorios");
    reminders["activo"] = on;
    setKey("recordatorios", std::move(reminders));
}

QString SettingsDraft::remindersSubtitle() const
{
    const Core::Json reminders = objectAt("recordatorios");
    // An absent list arrives as null, which makes joined use its fallback.
    const Core::Json hours = reminders.value("horas_antes", Core::Json());
    const Core::Json channels = reminders.value("canales", Core::Json());
    return u"Horas antes: "_s + joined(hours, {u"24"_s, u"2"_s}) + u" · canales: "_s +
           joined(channels, {u"whatsapp"_s, u"email"_s});
}

bool SettingsDraft::portalOn() const
{
    return onlyWhenTrue(objectAt("portal"), "activo");
}

void SettingsDraft::setPortal(bool on)
{
    setKey("portal", Core::Json{{"activo", on}});
}

bool SettingsDraft::depositsOn() const
{
    return onUnlessFalse(m_document, "anticipo_citas");
}

void SettingsDraft::setDeposits(bool on)
{
    setKey("anticipo_citas", on);
}

// Gives an index into LockChoices, not minutes. A stored 45 is cut to 30 and gives index 4, 0 is
// raised to 5 and gives index 0, and 7.9 becomes 7, which matches no choice and gives nullopt.
std::optional<int> SettingsDraft::lockChoiceIndex() const
{
    int minutes = 10;
    const auto found = m_document.find("bloqueo_inactividad_min");
    if (found != m_document.end() && found->is_number()) {
        const double stored = found->get<double>();
        // The clamp comes before the conversion to int because converting a double outside the
        // range of int is undefined; a value that is not finite keeps the 10.
        if (std::isfinite(stored))
            minutes = int(std::clamp(std::trunc(stored), 5.0, 30.0));
    }
    for (size_t i = 0; i < LockChoices.size(); ++i) {
        if (LockChoices[i] == minutes)
            return int(i);
    }
    return std::nullopt;
}

void SettingsDraft::chooseLockMinutes(int minutes)
{
    setKey("bloqueo_inactividad_min", minutes);
}

bool SettingsDraft::negativeStockAllowed() const
{
    return onUnlessFalse(m_document, "permitir_existencia_negativa");
}

void SettingsDraft::setNegativeStock(bool allowed)
{
    setKey("permitir_existencia_negativa", allowed);
}

void SettingsDraft::setPaymentMethods(const Core::Json &cobro)
{
    Core::Json copy = m_document;
    // The call returns the whole configuration, not just the `cobro` part, so it replaces
    // m_document directly instead of going through setKey.
    m_document = Sale::storePaymentSettingsInConfig(copy, cobro);
}

void SettingsDraft::setReceipt(const Core::Json &ticket)
{
    setKey("ticket", ticket);
}

} // namespace Business
