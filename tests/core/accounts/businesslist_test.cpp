#include "core/accounts/businesslist.h"

#include "support.h"

#include <gtest/gtest.h>

using Core::Json;
using namespace Qt::StringLiterals;

namespace {

std::vector<std::string> idsOf(const Json &rows)
{
    std::vector<std::string> ids;
    for (const Json &row : rows)
        ids.push_back(row["tenant_id"].get<std::string>());
    return ids;
}

// Which businesses lead to the owners' and the managers' pages: only the exact roles count (a role
// in other letters, a missing or non-text role is no role), and the order of the list is kept.
TEST(BusinessList, OwnedAndManagedRowsByExactRole)
{
    const Json rows = Json::parse(R"([
        {"tenant_id":"a","rol":"admin"},
        {"tenant_id":"b","rol":"cajero"},
        {"tenant_id":"c","rol":"gerente"},
        {"tenant_id":"d","rol":"Admin"},
        {"tenant_id":"e"},
        {"tenant_id":"f","rol":1},
        {"tenant_id":"g","rol":"admin"}
    ])");
    EXPECT_EQ(idsOf(Core::ownedBusinesses(rows)), (std::vector<std::string>{"a", "g"}));
    EXPECT_EQ(idsOf(Core::managedBusinesses(rows)), (std::vector<std::string>{"a", "c", "g"}));
    EXPECT_TRUE(Core::ownedBusinesses(Json::object()).empty());
}

TEST(BusinessList, CreatingSendsTheTrimmedNameAndTheTypeCode)
{
    EXPECT_EQ(Core::createBusinessParams(u"  Spa Luna "_s, u"spa"_s),
              Json::parse(R"({"p_nombre":"Spa Luna","p_giro":"spa"})"));
}

} // namespace
