#include "business/operator/consolebusinesses.h"
#include "business/operator/consoletexts.h"

#include "support.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;
using Core::Json;

namespace {

// Five businesses as admin_tenants answers them, with the holes the backend may leave: a null name
// and owner, a missing owner.
Business::ConsoleBusinesses fiveBusinesses()
{
    Business::ConsoleBusinesses businesses;
    businesses.setRows(Json::parse(R"([
        {"id": "t0", "nombre": "Abarrotes Lupita", "giro_negocio": "abarrotes", "titular": "lupita@correo.mx"},
        {"id": "t1", "nombre": "Estética Rosy", "giro_negocio": "spa", "titular": "rosy@correo.mx"},
        {"id": "t2", "nombre": null, "giro_negocio": "barberia", "titular": null},
        {"id": "t3", "nombre": "Farmacia San Juan", "giro_negocio": "farmacia", "titular": "juan.perez@correo.mx"},
        {"id": "t4", "nombre": "Abarrotes Don Juan", "giro_negocio": "abarrotes"}
    ])"));
    return businesses;
}

TEST(ConsoleBusinesses, SearchMatchesNameTypeAndOwnerIgnoringCaseInTheAnswersOrder)
{
    const Business::ConsoleBusinesses businesses = fiveBusinesses();
    struct Case
    {
        const char *search;
        std::vector<int> listed; // (Qt's own list compare hands an empty list's null data to memcmp)
    };
    for (const Case &c : {
             Case{"", {0, 1, 2, 3, 4}},
             Case{"ABARROTES", {0, 4}},      // capitals find the lower-case type
             Case{"ESTÉTICA", {1}},          // beyond ASCII too
             Case{"juan", {3, 4}},           // an owner's address and a name
             Case{"perez@", {3}},            // part of an owner's address
             Case{"san juan farmacia", {3}}, // name and type joined with a space
             Case{"correo.mx", {0, 1, 3}},
             Case{"correo.mx ", {}},  // not trimmed: nothing follows the owner
             Case{"null", {}},        // a null name or owner is "", not "null"
             Case{" barberia ", {2}}, // the null parts still leave their spaces
         }) {
        SCOPED_TRACE(c.search);
        const QList<int> listed = businesses.listed(QString::fromUtf8(c.search));
        EXPECT_EQ(std::vector<int>(listed.begin(), listed.end()), c.listed);
    }
}

TEST(ConsoleBusinesses, RowsThatAreNotMapsKeepTheirPlace)
{
    Business::ConsoleBusinesses businesses;
    businesses.setRows(Json::parse(R"([{"nombre": "Uno", "giro_negocio": "spa"}, 7, null,
                                       {"nombre": "Cuatro", "giro_negocio": "spa"}])"));
    ASSERT_EQ(businesses.size(), 4);
    EXPECT_EQ(businesses.listed(u"spa"_s), (QList<int>{0, 3}));
    EXPECT_EQ(Business::consoleBusinessTitle(businesses.at(1)), u" · "_s);

    businesses.setRows(Json::object()); // not a list: no businesses
    EXPECT_EQ(businesses.size(), 0);
    EXPECT_TRUE(businesses.listed(QString()).isEmpty());
}

TEST(ConsoleTexts, TitleAndLineOfABusiness)
{
    struct Case
    {
        const char *name;
        const char *row;
        const char *title;
        const char *line;
    };
    for (
        const Case &c : {
            Case{"everything",
                 R"({"nombre": "Abarrotes Lupita", "giro_negocio": "abarrotes",
                      "creado_en": "2026-03-01T02:30:00+00:00", "usuarios": 3, "clientes": 12,
                      "ventas_30d": 1250.5, "ultima_venta": "2027-01-04T23:59:59+00:00"})",
                 "Abarrotes Lupita · abarrotes",
                 "Alta 01/03/26 · 3 usuarios · 12 clientes · ventas 30 días $1,250.50 · "
                 "última 04/01/27"},
            Case{
                "never sold: the line ends with the amount",
                R"({"nombre": "Spa Nuevo", "giro_negocio": "spa", "creado_en": "2026-12-31T23:00:00+00:00",
                      "usuarios": 1, "clientes": 0, "ventas_30d": 0, "ultima_venta": null})",
                "Spa Nuevo · spa",
                "Alta 31/12/26 · 1 usuarios · 0 clientes · ventas 30 días $0.00"},
            Case{
                "missing sales count as $0.00, missing counts as 0",
                R"({"nombre": null, "giro_negocio": "barberia", "creado_en": "2025-07-09T10:00:00+00:00",
                      "usuarios": null})",
                " · barberia", "Alta 09/07/25 · 0 usuarios · 0 clientes · ventas 30 días $0.00"},
            Case{
                "dates as written, not moved to another zone",
                R"({"nombre": "Gym", "giro_negocio": "gimnasio", "creado_en": "2026-03-01T23:30:00-06:00",
                      "usuarios": 2, "clientes": 5, "ventas_30d": 99.99,
                      "ultima_venta": "2026-03-02 00:10:00+00"})",
                "Gym · gimnasio",
                "Alta 01/03/26 · 2 usuarios · 5 clientes · ventas 30 días $99.99 · última "
                "02/03/26"},
        }) {
        SCOPED_TRACE(c.name);
        const Json row = Json::parse(c.row);
        EXPECT_EQ(Business::consoleBusinessTitle(row), QString::fromUtf8(c.title));
        EXPECT_EQ(Business::consoleBusinessLine(row), QString::fromUtf8(c.line));
    }
}

TEST(ConsoleTexts, DateOfATimestamp)
{
    struct Case
    {
        const char *timestamp;
        const char *shown;
    };
    for (const Case &c :
         {Case{"2026-03-01T02:30:00+00:00", "01/03/26"},
          Case{"2026-03-01T02:30:00.123456Z", "01/03/26"}, Case{"2000-02-29", "29/02/00"},
          Case{"", ""}, Case{"ayer", ""}, Case{"2026-02-30T00:00:00Z", ""}}) {
        SCOPED_TRACE(c.timestamp);
        EXPECT_EQ(Business::consoleDate(QString::fromUtf8(c.timestamp)),
                  QString::fromUtf8(c.shown));
    }
}

} // namespace
