#pragma once

#include "gateway/context.h"
#include "http/httptypes.h"
#include "pg/pgconnection.h"

namespace StandIn {

// /storage/v1: objects of the known buckets, bytes on disk under <data>/storage/<bucket>/, rows in
// storage.objects written as the caller so the table's policies and storage.puede_acceder decide.
class StorageService
{
public:
    explicit StorageService(Context &context) : m_ctx(context) {}
    HttpResponse handle(const HttpRequest &request, const CallerResult &who, PgConnection &c);

    // Whether a key is acceptable (charset, no empty/dot segments, no absolute or parent parts).
    static bool validKey(const QString &key);

private:
    HttpResponse dispatch(const HttpRequest &request, const Caller &caller, PgConnection &c);
    HttpResponse upload(const HttpRequest &r, const Caller &caller, PgConnection &c,
                        const QString &bucket, const QString &name, bool upsert);
    HttpResponse download(const HttpRequest &r, const Caller &caller, PgConnection &c,
                          const QString &bucket, const QString &name, bool head);
    HttpResponse list(const HttpRequest &r, const Caller &caller, PgConnection &c,
                      const QString &bucket);
    HttpResponse remove(const HttpRequest &r, const Caller &caller, PgConnection &c,
                        const QString &bucket);
    HttpResponse move(const HttpRequest &r, const Caller &caller, PgConnection &c);
    void checkBucket(PgConnection &c, const QString &bucket) const;
    void checkObjectName(const QString &bucket, const QString &name) const;
    void requireAccess(PgConnection &c, const QString &name) const;
    QString filePath(const QString &bucket, const QString &name) const;
    Context &m_ctx;
};

} // namespace StandIn
