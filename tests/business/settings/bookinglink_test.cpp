#include "business/settings/bookinglink.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The web version's address from the build and the environment: the environment wins when it says
// something, and only an http(s) address with a host makes a link (a pasted word, a bare host or an
// address with its own query would make a link that opens nothing).
TEST(BookingLink, WebVersionAddressFromBuildAndEnvironment)
{
    struct Case
    {
        const char *name;
        QString build;
        QString environment;
        std::optional<QString> address;
    };
    const Case cases[] = {
        {"neither set", {}, {}, std::nullopt},
        {"the build's", u"https://web.vendalia.mx"_s, {}, u"https://web.vendalia.mx"_s},
        {"the environment wins", u"https://web.vendalia.mx"_s, u" http://localhost:8080/ "_s,
         u"http://localhost:8080"_s},
        {"blank environment keeps the build's", u"https://web.vendalia.mx/"_s, u"  "_s,
         u"https://web.vendalia.mx"_s},
        {"a path is kept", u"https://vendalia.mx/app//"_s, {}, u"https://vendalia.mx/app"_s},
        {"a word", {}, u"vendalia"_s, std::nullopt},
        {"no scheme", {}, u"web.vendalia.mx"_s, std::nullopt},
        {"another scheme", {}, u"ftp://web.vendalia.mx"_s, std::nullopt},
        {"its own query", {}, u"https://web.vendalia.mx/?x=1"_s, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Business::webVersionAddress(c.build, c.environment), c.address);
    }
}

TEST(BookingLink, LinkTextWithAndWithoutAnAddress)
{
    EXPECT_EQ(Business::bookingLinkText(u"https://web.vendalia.mx"_s, u"t-1"_s).toStdString(),
              "Enlace: https://web.vendalia.mx/?reservar=t-1");
    EXPECT_EQ(Business::bookingLinkText(std::nullopt, u"t-1"_s).toStdString(),
              "Enlace: <dirección de la versión web>/?reservar=t-1");
}

} // namespace
