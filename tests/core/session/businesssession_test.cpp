/*
 * Builds sessions from literal business rows and reads them back through free functions that take
 * the session. The first tests give those functions rows with missing, null or wrongly typed keys
 * and expect a usable answer each time. The later ones follow a save: configurationWithChanges
 * computes a merged document without storing it, and replaceConfiguration then puts it into the
 * session. Since holders share one session object, they see the new document at their next read.
 */
#include "core/session/businesssession.h"

#include "sessionfakes.h"
#include "support.h"

using namespace Qt::StringLiterals;
using Core::Json;
using SessionTests::sessionOf;

namespace {

// A business row followed by the answers expected from it, in the order in which the loop checks
// them.
struct ReadCase
{
    const char *name;
    const char *row; // the whole business row
    bool managerOrAdmin;
    bool master;
    bool agenda;
    bool promotions;
    const char *model;
    bool grocery;
};

} // namespace

// The reads must hold for every shape the row can take, since screens call them on every build.
TEST(BusinessSessionReads, FollowTheRuleOfEachKey)
{
    // The two switches have opposite defaults. A module is on only for a JSON true, so "true" and
    // 1 leave it off, while promotions are off only for a JSON false, so "false" and null leave
    // them on. Roles and the grocery key are compared with their case: "Admin" is neither manager
    // nor master, and "Abarrotes" is not a grocery. A gerente counts as manager but not as master
    // account, and a missing or null model reads as "producto".
    const ReadCase cases[] = {
        {"no configuracion", R"({"tenant_id":"t","rol":"cajero"})", false, false, false, true,
         "producto", false},
        {"configuracion null", R"({"rol":"gerente","configuracion":null})", true, false, false,
         true, "producto", false},
        {"configuracion not an object", R"({"rol":"admin","configuracion":"x"})", true, true, false,
         true, "producto", false},
        {"modulos not a map", R"({"rol":"cajero","configuracion":{"modulos":["agenda"]}})", false,
         false, false, true, "producto", false},
        {"module key true", R"({"rol":"cajero","configuracion":{"modulos":{"agenda":true}}})",
         false, false, true, true, "producto", false},
        {"module key text true",
         R"({"rol":"cajero","configuracion":{"modulos":{"agenda":"true"}}})", false, false, false,
         true, "producto", false},
        {"module key 1", R"({"rol":"cajero","configuracion":{"modulos":{"agenda":1}}})", false,
         false, false, true, "producto", false},
        {"promotions false", R"({"rol":"cajero","configuracion":{"promociones":false}})", false,
         false, false, false, "producto", false},
        {"promotions text false", R"({"rol":"cajero","configuracion":{"promociones":"false"}})",
         false, false, false, true, "producto", false},
        {"promotions null", R"({"rol":"cajero","configuracion":{"promociones":null}})", false,
         false, false, true, "producto", false},
        {"model and grocery",
         R"({"rol":"proveedor_servicio","modelo_negocio":"servicio","giro_negocio":"abarrotes"})",
         false, false, false, true, "servicio", true},
        {"grocery compared exactly",
         R"({"rol":"Admin","giro_negocio":"Abarrotes","modelo_negocio":null})", false, false, false,
         true, "producto", false},
        {"role missing", R"({"tenant_id":"t"})", false, false, false, true, "producto", false},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto session = sessionOf(Json::parse(c.row));
        EXPECT_EQ(Core::isManagerOrAdmin(*session), c.managerOrAdmin);
        EXPECT_EQ(Core::isMasterAccount(*session), c.master);
        EXPECT_EQ(Core::isModuleOn(*session, "agenda"), c.agenda);
        // No row stores a menu key, so this stays off even where modulos holds another module or
        // is not a map.
        EXPECT_FALSE(Core::isModuleOn(*session, "menu"));
        EXPECT_EQ(Core::promotionsEnabled(*session), c.promotions);
        EXPECT_EQ(Core::businessModel(*session), QString::fromUtf8(c.model));
        EXPECT_EQ(Core::isGroceryBusiness(*session), c.grocery);
        // Holds also where the stored value is null, text or missing, so callers can look up keys
        // in the result without testing its type.
        EXPECT_TRUE(Core::businessConfiguration(*session).is_object());
    }
}

TEST(BusinessSessionReads, ConfigurationAndRoleAsStored)
{
    // The key z comes before modulos on purpose: a document that sorted its keys would be dumped
    // the other way round and fail the comparison.
    const auto session = sessionOf(Json::parse(
        R"({"tenant_id":"t-9","nombre":"Taller","rol":"gerente","configuracion":{"z":1,"modulos":{"menu":true}}})"));
    EXPECT_EQ(Core::tenantId(*session), u"t-9"_s);
    EXPECT_EQ(Core::businessName(*session), u"Taller"_s);
    EXPECT_EQ(Core::businessRole(*session), u"gerente"_s);
    EXPECT_EQ(Core::dumpJson(Core::businessConfiguration(*session)),
              uR"({"z":1,"modulos":{"menu":true}})"_s);
    // The row holds neither of these two ids; they come from the sessionOf helper.
    EXPECT_EQ(session->branchId(), u"s-1"_s);
    EXPECT_EQ(session->registerId(), u"c-1"_s);
}

TEST(BusinessSessionReads, InactivityMinutesAreCutAndClamped)
{
    // The fraction is dropped and the result is held between 5 and 30: 12.9 gives 12, 3 gives 5
    // and 45 gives 30. A missing key, a null and a number stored as text all give no value, which
    // callers must tell apart from a time-out.
    const struct
    {
        const char *configuration;
        std::optional<int> minutes;
    } cases[] = {
        {R"({})", std::nullopt},
        {R"({"bloqueo_inactividad_min":null})", std::nullopt},
        {R"({"bloqueo_inactividad_min":"15"})", std::nullopt},
        {R"({"bloqueo_inactividad_min":3})", 5},
        {R"({"bloqueo_inactividad_min":45})", 30},
        {R"({"bloqueo_inactividad_min":12.9})", 12},
        {R"({"bloqueo_inactividad_min":20})", 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.configuration);
        const auto session = sessionOf(SessionTests::businessRow("admin", c.configuration));
        EXPECT_EQ(Core::inactivityLockMinutes(*session), c.minutes);
    }
}

// Saving payment methods replaces `cobro` whole and keeps every other key, including ones this
// program does not know; every holder of the session sees the new document, and earlier copies stay
// as they were.
TEST(BusinessSessionConfiguration, ReplacedDocumentIsSeenByEveryHolder)
{
    const auto session = sessionOf(SessionTests::businessRow(
        "admin",
        R"({"cobro":{"tarjeta":false,"divisas":true},"extra":{"a":1},"modulos":{"agenda":true}})"));
    const Core::SharedBusinessSession tab = session; // a tab holding the same session
    // A copy by value, used twice: to show that merging leaves the session alone, and later that
    // replacing the document does not reach into copies taken before.
    const Json before = Core::businessConfiguration(*session);

    // The merge works on top-level keys only. The new cobro holds just efectivo_completo, so
    // tarjeta and divisas are gone, and a caller who wants to keep them has to send them along.
    // The replaced key keeps its place in the order.
    const Json merged = Core::configurationWithChanges(
        *session, Json::parse(R"({"cobro":{"efectivo_completo":true}})"));
    EXPECT_EQ(
        Core::dumpJson(merged),
        uR"({"cobro":{"efectivo_completo":true},"extra":{"a":1},"modulos":{"agenda":true}})"_s);
    EXPECT_EQ(Core::businessConfiguration(*tab), before) << "merging must not touch the session";

    // Called through one pointer and checked through the other, which works because both point to
    // the same session.
    session->replaceConfiguration(merged);
    EXPECT_EQ(Core::businessConfiguration(*tab), merged);
    EXPECT_TRUE(Core::isModuleOn(*tab, "agenda"));
    EXPECT_EQ(Core::dumpJson(before["cobro"]), uR"({"tarjeta":false,"divisas":true})"_s);

    // A value that is not an object is ignored and the last good document stays, so the reads can
    // go on relying on an object.
    session->replaceConfiguration(Json("not a document"));
    EXPECT_EQ(Core::businessConfiguration(*tab), merged);
}

TEST(BusinessSessionConfiguration, FirstSaveOfABusinessWithoutDocument)
{
    const auto session = sessionOf(SessionTests::businessRow("gerente"));
    const Json merged =
        Core::configurationWithChanges(*session, Json::parse(R"({"cobro":{"tarjeta":true}})"));
    session->replaceConfiguration(merged);
    // Dumping the whole row shows that the document is stored inside it, under configuracion, and
    // that the other keys keep their values and order.
    EXPECT_EQ(
        Core::dumpJson(session->businessRow()),
        uR"({"tenant_id":"t-1","nombre":"Abarrotes Lupita","rol":"gerente","configuracion":{"cobro":{"tarjeta":true}}})"_s);
}
