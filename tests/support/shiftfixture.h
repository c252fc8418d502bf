#pragma once

#include "core/backend/backend.h"
#include "core/session/businesssession.h"
#include "core/session/inactivitylock.h"
#include "core/session/passwordchangeflag.h"
#include "core/store/localstore.h"
#include "core/ui/app/appcontext.h"
#include "sale/receipt/receiptprinter.h"

#include "standinworld.h"
#include "support.h"

#include <QUuid>

#include <memory>

namespace ShiftTests {

inline const char *const kTenant = TestSupport::kDemoTenant;
inline const char *const kBranch = TestSupport::kDemoBranch;
inline const char *const kRegister = TestSupport::kDemoRegister;
inline constexpr char kRefresco[] = "d0000000-0000-4000-8000-000000000101"; // $18
inline constexpr char kAgua[] = "d0000000-0000-4000-8000-000000000102";     // $12

// Records what would have been printed.
class RecordingPrinter final : public Sale::ReceiptPrinter
{
public:
    QCoro::Task<bool> print(Sale::ReceiptDocument document, QString jobName) override
    {
        jobs.push_back({jobName, std::move(document)});
        // Reports success every time, so callers never take their print-failure path with this
        // printer.
        co_return true;
    }
    std::vector<std::pair<QString, Sale::ReceiptDocument>> jobs;
};

// The demo business of the stand-in over its own database, signed in as its owner, with the
// whole-run objects a screen needs.
struct StandInShift : TestSupport::StandInWorld
{
    StandInShift()
    {
        device.signIn();
        app = std::make_unique<Core::Ui::AppContext>(
            Core::Ui::AppContext{clock, store, *backend, passwordChange, lock, false, {}, {}});
    }

    // The role goes only into this local row: calls still reach the backend as the owner signed in
    // by the constructor.
    Core::SharedBusinessSession session(const char *role, bool withRegister = true) const
    {
        Core::Json row = {
            {"tenant_id", kTenant},
            {"nombre", "Abarrotes Demo"},
            {"rol", role},
            {"configuracion", {{"ticket", {{"ancho", 58}, {"pie", "Vuelva pronto"}}}}}};
        return std::make_shared<Core::BusinessSession>(
            row, QString::fromLatin1(kBranch),
            withRegister ? std::optional<QString>(QString::fromLatin1(kRegister)) : std::nullopt);
    }

    // Registers an online sale on the demo register; yields its id.
    QString sell(const char *product, double quantity, const char *method, double paid)
    {
        // Chosen here, so the id can be returned without reading the rpc's reply.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // No price is sent, so the caller works out `paid`: two kRefresco at $18 make 36.
        Core::Json sale = {
            {"id", Core::toStd(id)},
            {"sucursal_id", kBranch},
            {"caja_id", kRegister},
            {"origen", "online"},
            {"creado_en", Core::toStd(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))},
            {"lineas", Core::Json::array({{{"producto_id", product}, {"cantidad", quantity}}})},
            {"pagos", Core::Json::array({{{"metodo", method}, {"monto", paid}}})}};
        TestSupport::runTask(
            backend->rpc(QStringLiteral("registrar_venta"), Core::Json{{"p_venta", sale}}));
        return id;
    }

    // Yields a count as text, "0" when the demo register has no open shift.
    std::string openShiftState() const
    {
        return db.scalar(
            std::string("SELECT count(*) FROM turnos WHERE estado = 'abierto' AND caja_id = '") +
            kRegister + "'");
    }

    TestSupport::TestDatabase &db = server.db();
    // Borrowed from the device, as is `backend`: neither may be used after close(), which destroys
    // both.
    Core::LocalStore &store = *device.store;
    Backend::BackendClient *backend = device.backend.get();
    Core::PasswordChangeFlag passwordChange;
    Core::InactivityLock lock{clock};
    // Declared last, so it is destroyed before the lock and flag it was built with.
    std::unique_ptr<Core::Ui::AppContext> app;
};

} // namespace ShiftTests
