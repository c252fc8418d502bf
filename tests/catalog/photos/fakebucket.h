/*
 * Implements the `PhotoBucket` interface in memory so that sync code can be tested without a
 * server. Tests fill `objects` directly or through `put`, set a failure status, run the sync and
 * then read the counters. Failures pass through `failWith`, which throws before anything stored is
 * changed.
 */
#pragma once

#include "catalog/photos/photobucket.h"
#include "core/async/completion.h"
#include "core/backend/replyfailure.h"
#include "core/errors/failures.h"

#include <QMap>
#include <QTimer>

#include <QCoroTask>

namespace CatalogTest {

// An in-memory bucket: objects by path with a stamp that changes on every write, paged listings, a
// count of downloads running at once, and a way to make the next calls fail as the server would.
class FakeBucket final : public Catalog::PhotoBucket
{
public:
    struct Object
    {
        QByteArray bytes;
        QString updatedAt;
    };
    QMap<QString, Object> objects;
    int listCalls = 0;
    int downloads = 0;
    int uploads = 0;
    int inFlight = 0;
    int maxInFlight = 0;
    QList<int> groupSizes; // downloads running when each one started, grouped by turns of the loop
    int failStatus = 0;    // answer every call with this HTTP status (0: work); -1: no answer
    int uploadFailStatus = 0; // the same for uploads only

    // The counter is shared by all objects, so writing the same bytes again still gives a new
    // stamp. The first is `2026-01-01T00:00:1Z`; the number is neither padded nor wrapped at 60,
    // so use the stamp as text to compare, not as a time.
    void put(const QString &path, QByteArray bytes = "jpeg")
    {
        objects.insert(path,
                       {std::move(bytes), QStringLiteral("2026-01-01T00:00:%1Z").arg(++m_version)});
    }

    QCoro::Task<Core::Json> list(QString prefix, int limit, int offset) override
    {
        // Counted before the failure check, so refused listings count too.
        ++listCalls;
        failIfAsked();
        Core::Json rows = Core::Json::array();
        // The slash keeps a tenant whose id merely begins with this prefix out of the listing.
        const QString start = prefix + u'/';
        int index = 0;
        for (auto it = objects.begin(); it != objects.end(); ++it) {
            if (!it.key().startsWith(start))
                continue;
            // Counts matching objects alone. With 1200 of them, offset 1000 skips the first 1000
            // and returns 200.
            if (index++ < offset)
                continue;
            if (qsizetype(rows.size()) == limit)
                break;
            rows.push_back({{"name", Core::toStd(it.key().mid(start.size()))},
                            {"updated_at", Core::toStd(it.value().updatedAt)},
                            {"created_at", "2025-01-01T00:00:00Z"}});
        }
        co_return rows;
    }

    QCoro::Task<QByteArray> download(QString path) override
    {
        ++downloads;
        ++inFlight;
        maxInFlight = std::max(maxInFlight, inFlight);
        // Nothing else is running, so this download opens a new group.
        if (inFlight == 1)
            groupSizes << 0;
        ++groupSizes.last();
        // Waits for one turn of the event loop, so that other downloads can start meanwhile.
        // Finishing at once would keep `maxInFlight` at 1 whatever the caller does.
        Core::Ui::Completion<bool> later;
        QTimer::singleShot(0, [later] { later.complete(true); });
        co_await later;
        // Lowered before anything can throw, so a failed download does not stay counted as
        // running.
        --inFlight;
        failIfAsked();
        if (!objects.contains(path))
            throw Core::BackendError(QStringLiteral("NoSuchKey"), QStringLiteral("not found"), {},
                                     {}, 404);
        co_return objects.value(path).bytes;
    }

    QCoro::Task<> upload(QString path, QByteArray jpeg) override
    {
        ++uploads;
        failIfAsked();
        failWith(uploadFailStatus);
        put(path, std::move(jpeg));
        co_return;
    }

    QCoro::Task<> remove(QString path) override
    {
        failIfAsked();
        // Removing a path that is not there succeeds silently, while `download` and `move` answer
        // 404.
        objects.remove(path);
        co_return;
    }

    QCoro::Task<> move(QString from, QString to) override
    {
        failIfAsked();
        if (!objects.contains(from))
            throw Core::BackendError(QStringLiteral("NoSuchKey"), QStringLiteral("not found"), {},
                                     {}, 404);
        // Taken out before it is put back, so the object gets a new stamp under its new path and
        // replaces one already there.
        const QByteArray bytes = objects.take(from).bytes;
        put(to, bytes);
        co_return;
    }

private:
    void failIfAsked() { failWith(failStatus); }

    // The parameter hides the member of the same name, which lets one function serve both the
    // general and the upload status. Zero returns normally.
    static void failWith(int failStatus)
    {
        if (failStatus == -1)
            throw Core::NetworkError(
                QStringLiteral("Sin conexión con el servidor. Revisa tu internet."));
        if (failStatus > 0) {
            const QByteArray body =
                QByteArrayLiteral("{\"statusCode\":\"") + QByteArray::number(failStatus) +
                QByteArrayLiteral("\",\"error\":\"x\",\"message\":\"refused\"}");
            // Builds the error from a reply body through the backend's own conversion, so the sync
            // meets the error types that conversion yields.
            Backend::RestFailure failure = Backend::storageFromReply(failStatus, body);
            if (auto *backend = std::get_if<Core::BackendError>(&failure))
                throw *backend;
            throw std::get<Core::NetworkError>(failure);
        }
    }

    int m_version = 0;
};

} // namespace CatalogTest
