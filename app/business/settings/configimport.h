#pragma once

#include "core/json/row.h"
#include "core/session/businesssession.h"

#include <QList>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>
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

// How far an import has come: the business type change (when there is one) and the configuration
// count one each, and every category, product, service, membership, resource and local article of
// the file one when it has been written or skipped because the business already has its name.
// Nothing has been written while `done` is 0.
struct ImportProgress
{
    int done = 0;
    int total = 0;
};
using ImportProgressSink = std::function<void(ImportProgress)>;

// What the import's dialog says while it runs: "Importando: 200 de 10,500".
QString importProgressText(ImportProgress progress);

// The sentence added to a failure of the import after something was written: how far it came, and
// that importing the file again adds only what is missing. Empty when nothing was written.
QString importStoppedNote(ImportProgress progress);

// Imports the plan into the session's business, step after step: business type (when it differs),
// configuration, categories, then the new products, services, memberships and resources (with
// their hours), the social links and the local articles of this device. Yields the summary. A
// failing step fails the import there; what was written before stays. `progress` hears the start
// (nothing done) and each step and batch written after it, the last time with everything done.
QCoro::Task<QString> importConfiguration(Backend::BackendClient &backend, Core::LocalStore &store,
                                         Core::SharedBusinessSession session, ConfigImportPlan plan,
                                         ImportProgressSink progress = {});

} // namespace Business
