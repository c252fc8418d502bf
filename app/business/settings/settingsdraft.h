#pragma once

#include "core/json/row.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace Business {

// The settings screen's working copy of the configuration document. Every change makes a new
// document in which one key is set (a nested object is rebuilt from a copy of the old one), so
// keys this program does not know stay as they were read, in their order.
class SettingsDraft
{
public:
    explicit SettingsDraft(Core::Json document);

    const Core::Json &document() const { return m_document; }

    // Module switches: on only for the boolean true.
    bool moduleOn(const char *key) const;
    void setModule(const char *key, bool on);

    bool promotionsOn() const;
    void setPromotions(bool on);

    bool remindersOn() const;
    void setReminders(bool on);
    // "Horas antes: 24, 2 · canales: whatsapp, email" from the stored lists (those when absent).
    QString remindersSubtitle() const;

    // Rows for the booking portal and deposits show while the working `agenda` module is on.
    bool agendaRowsShown() const { return moduleOn("agenda"); }
    bool portalOn() const;
    // `portal` becomes an object holding `activo` alone.
    void setPortal(bool on);
    bool depositsOn() const;
    void setDeposits(bool on);

    // The lock choices in minutes, and the one the stored value shows: the stored value cut to
    // whole minutes and kept within 5..30 (10 when absent or not a number); a value that is none
    // of the choices selects none. Only a choice writes the key.
    static constexpr std::array<int, 5> LockChoices{5, 10, 15, 20, 30};
    std::optional<int> lockChoiceIndex() const;
    void chooseLockMinutes(int minutes);

    bool negativeStockAllowed() const;
    void setNegativeStock(bool allowed);

    // `cobro` replaced whole.
    void setPaymentMethods(const Core::Json &cobro);
    // `ticket` replaced whole.
    void setReceipt(const Core::Json &ticket);

private:
    void setKey(const char *key, Core::Json value);
    Core::Json objectAt(const char *key) const;

    Core::Json m_document;
};

} // namespace Business
