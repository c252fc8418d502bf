/*
 * Puts the appointment book on screen over a demo business kept in a database, so that a test can
 * drive it like a user and then read the rows it left. openBook writes the business first, signs
 * in, shows the screen and waits for its day to be read; the cart, the book pointer and the shown
 * day can be used only after it. appointment() writes its row straight to the table, past the
 * screen, so a test then reloads the day or waits for the book to follow.
 */
#pragma once

#include "core/format/money.h"
#include "customers/ui/agenda/agendascreen.h"
#include "customers/ui/agenda/appointmentcard.h"
#include "customers/ui/agenda/resourcecolumn.h"
#include "sale/cart/cart.h"

#include "../customers/customersfixture.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QUuid>

#include <algorithm>

namespace AgendaTests {

using namespace Customers::Ui;
using namespace CustomersTests;
using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

// Fixed ids let the SQL in the tests name the chair and the service without reading back a
// generated key.
inline constexpr char kChair[] = "d0000000-0000-4000-8000-000000000701";
inline constexpr char kCut[] = "d0000000-0000-4000-8000-000000000711";

class AgendaBook : public CustomersStandIn
{
protected:
    // The demo business with the book on, a chair open every day 09:00-18:00 and a 30-minute cut
    // (the demo's own resources taken away, so the book shows only the ones a test adds).
    void openBook(const char *role, bool withChair = true)
    {
        // jsonb_set gives NULL for a NULL input, so coalesce starts from an empty object. The old
        // resources go before the chair comes in.
        db->exec(
            "UPDATE public.tenants SET configuracion = jsonb_set(coalesce(configuracion, '{}'), "
            "'{modulos,agenda}', 'true') WHERE id = '" +
            std::string(kDemoTenant) +
            "';"
            "DELETE FROM public.recursos WHERE tenant_id = '" +
            kDemoTenant +
            "';"
            "INSERT INTO public.servicios (id, tenant_id, nombre, duracion_minutos, precio) VALUES "
            "('" +
            kCut + "', '" + kDemoTenant + "', 'Corte', 30, 120);");
        // generate_series(0, 6) yields one row of hours for each day of the week, so the chair is
        // open whatever day the test runs on.
        if (withChair)
            db->exec("INSERT INTO public.recursos (id, tenant_id, sucursal_id, nombre) VALUES ('" +
                     std::string(kChair) + "', '" + kDemoTenant + "', '" + kDemoBranch +
                     "', 'Silla 1');"
                     "INSERT INTO public.disponibilidad_recurso (tenant_id, recurso_id, "
                     "dia_semana, hora_inicio, "
                     "hora_fin) SELECT '" +
                     kDemoTenant + "'::uuid, '" + kChair +
                     "'::uuid, d, '09:00', '18:00' FROM generate_series(0, 6) d;");
        // The screen takes the session and the cart when it is built, so both steps come before
        // it.
        signInAs(role);
        cart = std::make_unique<Sale::Cart>(clock);
        Core::Ui::HomeShellActions actions;
        // The tab switch is only counted: a test reads from saleTabShown whether, and how often,
        // the book asked for it.
        actions.showSaleTab = [this] { ++saleTabShown; };
        book = show(new AgendaScreen(Customers::AgendaBackend(*backend),
                                     Customers::CustomerBackend(*backend), session, *cart, actions,
                                     clock));
        frame->resize(1400, 900);
        // The channel's join reads the day once more; the book is ready when that read is over too.
        ASSERT_TRUE(
            waitUntil([&] { return book->isSettled() && !book->dayData().services.empty(); }));
    }

    // An appointment `daysAhead` after the shown day, `startMinutes` after that day's UTC midnight,
    // 30 minutes long, of Rosa (or of nobody), as the backend stores it.
    std::string appointment(const char *state, const char *notes, int startMinutes = 15 * 60,
                            const char *resource = kChair, bool withCustomer = true,
                            int daysAhead = 0)
    {
        // The default of 900 minutes gives 15:00 to 15:30 UTC. The ISO text of a UTC time ends in
        // Z, so the database reads the same instant whatever its own time zone.
        const QDateTime start = QDateTime(book->shownDay().addDays(daysAhead), QTime(0, 0), Qt::UTC)
                                    .addSecs(startMinutes * 60);
        // The customer's value brings its own quotes, because NULL must stand without them.
        // RETURNING id hands the new key to the caller.
        return db->scalar("INSERT INTO public.citas (tenant_id, sucursal_id, recurso_id, "
                          "servicio_id, cliente_id, "
                          "fecha_inicio, fecha_fin, estado, notas) VALUES ('" +
                          std::string(kDemoTenant) + "', '" + kDemoBranch + "', '" + resource +
                          "', '" + kCut + "', " +
                          (withCustomer ? "'" + std::string(kRosa) + "'" : std::string("NULL")) +
                          ", '" + Core::toStd(start.toString(Qt::ISODate)) + "', '" +
                          Core::toStd(start.addSecs(1800).toString(Qt::ISODate)) + "', '" + state +
                          "', '" + notes + "') RETURNING id");
    }

    // The tooltip must match exactly, and a button that exists but is hidden, itself or through a
    // parent, counts as not shown.
    bool shownWithTooltip(const QString &tip) const
    {
        const auto buttons = frame->findChildren<QToolButton *>();
        return std::any_of(buttons.begin(), buttons.end(),
                           [&](QToolButton *b) { return b->toolTip() == tip && b->isVisible(); });
    }
    bool shownWithText(const QString &text) const
    {
        const auto buttons = frame->findChildren<QPushButton *>();
        return std::any_of(buttons.begin(), buttons.end(),
                           [&](QPushButton *b) { return b->text() == text && b->isVisible(); });
    }

    std::unique_ptr<Sale::Cart> cart;
    // Null until openBook has run.
    AgendaScreen *book = nullptr;
    int saleTabShown = 0;
};

} // namespace AgendaTests
