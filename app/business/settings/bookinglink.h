#pragma once

#include <QString>

#include <optional>

namespace Business {

// The web version's address, where the public booking page is reached: a setting of the build
// (VENDALIA_WEB_URL) that the environment variable of the same name overrides at run time.
// Nothing when neither holds an http or https address.
std::optional<QString> webVersionAddress();

// The same rule over given values: a non-empty `fromEnvironment` wins over `fromBuild`; the value
// must be an http or https address with a host; slashes at its end are dropped.
std::optional<QString> webVersionAddress(const QString &fromBuild, const QString &fromEnvironment);

// The subtitle of the online-booking switch: "Enlace: " and the page of the business's bookings
// on the web version, or a sentence that the address is missing when there is none.
QString bookingLinkText(const std::optional<QString> &webAddress, const QString &tenantId);

} // namespace Business
