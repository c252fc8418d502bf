// What the benchmarks share: a backend answered in the process and a store file holding a kept
// catalog copy with a recent sync record.
#pragma once

#include "core/backend/backend.h"
#include "core/backend/transport.h"
#include "core/clock/clock.h"
#include "core/json/row.h"
#include "core/store/localstore.h"

#include "support.h"

#include <QString>

#include <functional>
#include <memory>

namespace Bench {

// Answers every request with status 200 and the body `answer` gives for it ("[]" without one).
class InProcessTransport final : public Backend::Transport
{
public:
    using Answer = std::function<QByteArray(const Backend::HttpRequest &)>;
    explicit InProcessTransport(Answer answer = {}) : m_answer(std::move(answer)) {}
    QCoro::Task<Backend::HttpResponse> send(Backend::HttpRequest request) override
    {
        Backend::HttpResponse r;
        r.status = 200;
        r.body = m_answer ? m_answer(request) : QByteArray("[]");
        co_return r;
    }

private:
    Answer m_answer;
};

inline std::unique_ptr<Backend::BackendClient>
inProcessClient(Core::LocalStore &store, Core::Clock &clock, InProcessTransport::Answer answer = {})
{
    Backend::BackendOptions options;
    options.auth.autoRefresh = false;
    return std::make_unique<Backend::BackendClient>(
        Backend::BackendSettings{QUrl(QStringLiteral("http://in-process")), QStringLiteral("k")},
        store, clock, std::make_unique<InProcessTransport>(std::move(answer)), options);
}

// Writes `rows` as the kept copy of `cacheKey` with a sync record whose last full load was a minute
// before `now` (so the next call runs a delta), and flushes the store to its file. Gives the kept
// text and the record's text.
inline std::pair<QString, QString> keepCatalog(const QString &storePath, const QString &cacheKey,
                                               const Core::Json &rows, const QDateTime &now)
{
    Core::LocalStore store(storePath);
    TestSupport::runTask(store.load());
    const QString kept = Core::dumpJson(rows);
    const QString record =
        QStringLiteral("{\"hasta\":\"2026-03-01T00:00:00+00:00\",\"completo\":\"%1\"}")
            .arg(now.toLocalTime().addSecs(-60).toString(Qt::ISODateWithMs));
    TestSupport::runTask(store.setText(QStringLiteral("cache:") + cacheKey, kept));
    TestSupport::runTask(store.setText(QStringLiteral("sync:") + cacheKey, record));
    TestSupport::runTask(store.flush());
    return {kept, record};
}

} // namespace Bench
