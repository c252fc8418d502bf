#pragma once

#include "core/json/row.h"
#include "core/session/businesssession.h"

#include <QList>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace Backend {
class BackendClient;
}
namespace Core {
class LocalStore;
}

namespace Business {

// A checked configuration export, ready to import: every part read and cleaned before anything is
// written. Rows hold only the keys the export itself writes (a file can set no other column) and
// always have a text `nombre`; the business and branch of each row come from the session at import
// time, never from the file.
struct ConfigImportPlan
{
    std::optional<QString> businessType;
    Core::Json configuration = Core::Json::object();
    QStringList categoryNames;
    Core::Json products = Core::Json::array();
    Core::Json services = Core::Json::array();
    Core::Json memberships = Core::Json::array();   // each with `servicios`: names of services
    Core::Json resources = Core::Json::array();     // each with `horario`: schedule rows
    Core::Json socialLinks = Core::Json::object();  // only the three networks, normalised
    Core::Json localArticles = Core::Json::array(); // without `id` and `imagen`
};

struct CheckedConfigImport
{
    std::optional<ConfigImportPlan> plan;
    QString error;
};

// Checks a document that parseConfigExport accepted. A `configuracion` that is not an object, a
// business type that is not a text, or a list part that is not a list makes the whole file "not a
// configuration": nothing of it is imported. Rows that are not objects or have no text `nombre`,
// and categories that are not texts, are left out.
CheckedConfigImport checkConfigImport(const Core::Json &document);

// Names are compared trimmed and in lower case.
QString normalizedName(const QString &name);

// The rows whose normalised `nombre` is neither known nor held by an earlier row of `rows`, in
// order.
Core::Json newItemsByName(const QStringList &knownNames, const Core::Json &rows);

// `rows` cut into lists of at most `size` rows, in order.
QList<Core::Json> inBatches(const Core::Json &rows, int size);

inline constexpr int ImportBatchSize = 200;

// Imports the plan into the session's business, step after step: business type (when it differs),
// configuration, categories, then the new products, services, memberships and resources (with
// their hours), the social links and the local articles of this device. Yields the summary. A
// failing step fails the import there; what was written before stays.
QCoro::Task<QString> importConfiguration(Backend::BackendClient &backend, Core::LocalStore &store,
                                         Core::SharedBusinessSession session,
                                         ConfigImportPlan plan);

} // namespace Business
