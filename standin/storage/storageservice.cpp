/*
 * Answers object storage requests, keeping each object's row in storage.objects and its bytes in a
 * file under the data directory. handle turns away failed and anonymous callers, dispatch picks
 * the operation from path and method, and errors thrown on the way become storage responses back
 * in handle. Each operation checks the bucket, opens a transaction, applies the caller and lets
 * storage.puede_acceder decide on the names involved. Upload and move change the file before they
 * commit the row, while remove commits first and deletes files afterwards.
 */
#include "storage/storageservice.h"
#include "gateway/jsontext.h"

#include "plan/restservice.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace StandIn {

namespace {

// upload enforces both limits. 204800 bytes is 200 KiB, and mime must be written in lower case
// because the request's type is lowered before the comparison.
struct BucketRules
{
    const char *id;
    qint64 maxBytes;
    const char *mime;
};
// Limits of the buckets this system uses.
constexpr BucketRules kBuckets[] = {{"fotos-catalogo", 204800, "image/jpeg"}};

// Returns null for an unknown bucket, which checkBucket reports as not found. A new bucket thus
// needs an entry here as well as its row in storage.buckets.
const BucketRules *rulesFor(const QString &bucket)
{
    for (const auto &b : kBuckets)
        if (bucket == QLatin1String(b.id))
            return &b;
    return nullptr;
}

GatewayError storageError(int status, const char *code, const char *error, const QString &message)
{
    GatewayError e(QString::fromLatin1(code), status, message);
    e.extra["error"] = error;
    return e;
}

GatewayError notFound()
{
    return storageError(404, "NoSuchKey", "not_found", QStringLiteral("Object not found"));
}
// Shared by all refusals, reads included, so the message speaks of a new row even when nothing was
// being written.
GatewayError denied()
{
    return storageError(403, "AccessDenied", "Unauthorized",
                        QStringLiteral("new row violates row-level security policy"));
}

// 42501 is insufficient privilege, 23505 a unique violation and 22P02 a value that does not parse
// as its type. Anything else becomes a plain 500, so database messages do not reach the client.
GatewayError fromPg(const PgError &e)
{
    if (e.sqlstate == QStringLiteral("42501"))
        return denied();
    if (e.sqlstate == QStringLiteral("23505"))
        return storageError(409, "Duplicate", "Duplicate",
                            QStringLiteral("The resource already exists"));
    if (e.sqlstate == QStringLiteral("22P02"))
        return storageError(400, "InvalidKey", "InvalidKey", QStringLiteral("Invalid key"));
    return storageError(500, "InternalError", "internal", QStringLiteral("Internal Server Error"));
}

} // namespace

// Keys are relative paths of 1 to 1024 characters from a fixed ASCII set. "a/b c.jpg" passes,
// while "/a", "a//b", "a/" and "a/../b" fail, the last three because of an empty or dotted
// segment.
bool StorageService::validKey(const QString &key)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_/!.*'() &$=@;:+,?-]+$"));
    if (key.isEmpty() || key.size() > 1024 || key.startsWith(u'/') ||
        !allowed.match(key).hasMatch())
        return false;
    for (const QString &segment : key.split(u'/'))
        if (segment.isEmpty() || segment == QStringLiteral(".") || segment == QStringLiteral(".."))
            return false;
    return true;
}

// Beyond the general key rules, a catalogue photo has to sit directly in a folder named by a UUID
// and end in lower-case .jpg. Upload and move apply this; download and remove settle for validKey,
// so they can still reach names of another shape.
void StorageService::checkObjectName(const QString &bucket, const QString &name) const
{
    if (!validKey(name))
        throw storageError(400, "InvalidKey", "InvalidKey",
                           QStringLiteral("Invalid key: %1").arg(name));
    if (bucket == QStringLiteral("fotos-catalogo")) {
        static const QRegularExpression photo(
            QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-"
                           "F]{12}/[^/]+\\.jpg$"));
        if (!photo.match(name).hasMatch())
            throw storageError(400, "InvalidKey", "InvalidKey",
                               QStringLiteral("Invalid key: %1").arg(name));
    }
}

// The bucket must be known both to the rules and to the database. The rules are asked first, so an
// unknown name costs no query.
void StorageService::checkBucket(PgConnection &c, const QString &bucket) const
{
    if (!rulesFor(bucket) ||
        c.exec("SELECT 1 FROM storage.buckets WHERE id = $1", {bucket.toStdString()}).rows() == 0)
        throw storageError(404, "NoSuchBucket", "Bucket not found",
                           QStringLiteral("Bucket not found"));
}

// The SQL function receives only the name, so it has to learn who is asking from the connection.
// Call this after applyCaller, inside the same transaction. PostgreSQL writes a true boolean as
// "t" in text form.
void StorageService::requireAccess(PgConnection &c, const QString &name) const
{
    PgResult r = c.exec("SELECT storage.puede_acceder($1)", {name.toStdString()});
    if (r.rows() == 0 || r.text(0, 0) != "t")
        throw denied();
}

// Cleans the joined path and insists that it still lies below the bucket's directory, so a name
// like "../x" is refused even if validKey was not called. The slash in the comparison keeps a
// sibling such as "bucket2" from passing as "bucket".
QString StorageService::filePath(const QString &bucket, const QString &name) const
{
    const QString root = QDir::cleanPath(m_ctx.dataDir + QStringLiteral("/storage/") + bucket);
    const QString path = QDir::cleanPath(root + u'/' + name);
    if (!path.startsWith(root + u'/'))
        throw storageError(400, "InvalidKey", "InvalidKey",
                           QStringLiteral("Invalid key: %1").arg(name));
    return path;
}

// The single place where exceptions turn into responses, so the methods below can simply throw at
// any depth.
HttpResponse StorageService::handle(const HttpRequest &request, const CallerResult &who,
                                    PgConnection &c)
{
    try {
        if (who.failure != CallerFailure::None)
            throw callerError(who, Service::Storage);
        if (who.caller.role == QStringLiteral("anon"))
            throw denied();
        return dispatch(request, who.caller, c);
    } catch (const GatewayError &e) {
        return render(e, Service::Storage);
    } catch (const PgError &e) {
        // The connection is used again after this request, and a transaction left in the failed
        // state would make its next statements fail.
        if (c.inFailedState())
            c.exec("ROLLBACK");
        return render(fromPg(e), Service::Storage);
    }
}

// For "/storage/v1/object/fotos-catalogo/u/a.jpg" the route is "/fotos-catalogo/u/a.jpg", which
// splits at the first slash into bucket "fotos-catalogo" and name "u/a.jpg". Move and list are
// tested first, as they would otherwise be read as bucket names.
HttpResponse StorageService::dispatch(const HttpRequest &r, const Caller &caller, PgConnection &c)
{
    const QString route = r.path.mid(QStringLiteral("/storage/v1/object").size());
    if (route == QStringLiteral("/move") && r.method == "POST")
        return move(r, caller, c);
    if (route.startsWith(QStringLiteral("/list/")) && r.method == "POST")
        return list(r, caller, c, route.mid(6));
    // Both forms lead to the same handling; 15 is the length of "/authenticated/".
    QString rest =
        route.startsWith(QStringLiteral("/authenticated/")) ? route.mid(15) : route.mid(1);
    if (!route.startsWith(u'/') || rest.isEmpty())
        throw storageError(404, "NotFound", "not_found", QStringLiteral("Route not found"));
    const qsizetype slash = rest.indexOf(u'/');
    const QString bucket = slash < 0 ? rest : rest.left(slash);
    const QString name = slash < 0 ? QString() : rest.mid(slash + 1);
    // Deletion is addressed to the bucket with the names in the body. A DELETE with a name in its
    // path falls through to the 404.
    if (r.method == "DELETE" && name.isEmpty())
        return remove(r, caller, c, bucket);
    // PUT replaces an existing object, and POST does so only when x-upsert is exactly "true".
    if ((r.method == "POST" || r.method == "PUT") && !name.isEmpty())
        return upload(r, caller, c, bucket, name,
                      r.method == "PUT" || r.header("x-upsert") == "true");
    if ((r.method == "GET" || r.method == "HEAD") && !name.isEmpty())
        return download(r, caller, c, bucket, name, r.method == "HEAD");
    throw storageError(404, "NotFound", "not_found", QStringLiteral("Route not found"));
}

HttpResponse StorageService::upload(const HttpRequest &r, const Caller &caller, PgConnection &c,
                                    const QString &bucket, const QString &name, bool upsert)
{
    // May be null at this point. checkBucket throws in that case, so it has to stay ahead of the
    // first use of rules.
    const BucketRules *rules = rulesFor(bucket);
    checkBucket(c, bucket);
    checkObjectName(bucket, name);
    if (r.body.size() > rules->maxBytes)
        throw storageError(413, "EntityTooLarge", "Payload too large",
                           QStringLiteral("The object exceeded the maximum allowed size"));
    // Parameters are cut off, so "Image/JPEG; q=1" is compared as "image/jpeg". Only the declared
    // type is looked at, not the bytes.
    const QString mime =
        QString::fromUtf8(r.header("content-type")).section(u';', 0, 0).trimmed().toLower();
    if (mime != QLatin1String(rules->mime))
        throw storageError(415, "InvalidMimeType", "invalid_mime_type",
                           QStringLiteral("mime type %1 is not supported").arg(mime));
    QString cacheControl = QString::fromUtf8(r.header("cache-control"));
    if (cacheControl.isEmpty())
        cacheControl = QStringLiteral("no-cache");
    // The quotes are part of the stored value, because an HTTP ETag is a quoted string and
    // download sends it back as it is.
    const QByteArray etag =
        '"' + QCryptographicHash::hash(r.body, QCryptographicHash::Md5).toHex() + '"';
    const Json metadata = {
        {"eTag", etag.toStdString()},
        {"size", r.body.size()},
        {"mimetype", mime.toStdString()},
        {"cacheControl", cacheControl.toStdString()},
        {"lastModified", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()},
        {"contentLength", r.body.size()},
        {"httpStatusCode", 200}};
    Transaction tx(c);
    m_ctx.applyCaller(c, caller, &r);
    requireAccess(c, name);
    // With DO NOTHING a taken name returns no row, which the check below turns into a 409. With DO
    // UPDATE a row comes back in both cases, so the same check passes. An empty user id is stored
    // as a null owner.
    const std::string sql =
        std::string("INSERT INTO storage.objects (bucket_id, name, owner, metadata) VALUES ($1, "
                    "$2, nullif($3, '')::uuid, $4::jsonb) "
                    "ON CONFLICT (bucket_id, name) ") +
        (upsert ? "DO UPDATE SET metadata = EXCLUDED.metadata, owner = EXCLUDED.owner, updated_at "
                  "= now() "
                : "DO NOTHING ") +
        "RETURNING id";
    PgResult res = c.exec(sql, {bucket.toStdString(), name.toStdString(),
                                caller.userId.toStdString(), metadata.dump()});
    if (res.rows() == 0)
        throw storageError(409, "Duplicate", "Duplicate",
                           QStringLiteral("The resource already exists"));
    // The file is put in place before the commit, so a failed write throws and the row is never
    // committed. QSaveFile writes to a temporary file and renames it on commit, so a reader sees
    // the old bytes or the new ones, not half of them.
    const QString path = filePath(bucket, name);
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(r.body) != r.body.size() || !file.commit())
        throw storageError(500, "InternalError", "internal",
                           QStringLiteral("The object could not be stored"));
    tx.commit();
    return HttpResponse::json(
        200, toBytes(Json{{"Id", res.text(0, 0)}, {"Key", (bucket + u'/' + name).toStdString()}}));
}

HttpResponse StorageService::download(const HttpRequest &r, const Caller &caller, PgConnection &c,
                                      const QString &bucket, const QString &name, bool head)
{
    checkBucket(c, bucket);
    // An impossible key is answered as not found here, where upload and move report it as invalid.
    if (!validKey(name))
        throw notFound();
    Transaction tx(c, true);
    m_ctx.applyCaller(c, caller, &r);
    requireAccess(c, name);
    PgResult res = c.exec("SELECT metadata::text, to_json(updated_at)::text FROM storage.objects "
                          "WHERE bucket_id = $1 AND name = $2",
                          {bucket.toStdString(), name.toStdString()});
    // The transaction ends before the file is read, so a large or slow read does not hold it open.
    tx.commit();
    if (res.rows() == 0)
        throw notFound();
    QFile file(filePath(bucket, name));
    // A row without its file looks to the client like an object that does not exist.
    if (!file.open(QIODevice::ReadOnly))
        throw notFound();
    const Json meta = Json::parse(res.text(0, 0), nullptr, false);
    HttpResponse resp;
    resp.status = 200;
    // HEAD still opens the file, so it gives 404 in the same cases as GET, but the bytes are not
    // read.
    resp.body = head ? QByteArray() : file.readAll();
    resp.setHeader("Content-Type", jsonString(meta, "mimetype").toUtf8());
    resp.setHeader("Cache-Control", jsonString(meta, "cacheControl").toUtf8());
    resp.setHeader("ETag", jsonString(meta, "eTag").toUtf8());
    return resp;
}

HttpResponse StorageService::list(const HttpRequest &r, const Caller &caller, PgConnection &c,
                                  const QString &bucket)
{
    checkBucket(c, bucket);
    const Json body = parseClientJson(r.body.toStdString());
    if (!body.is_object() || !body.contains("prefix") || !body["prefix"].is_string())
        throw storageError(400, "InvalidRequest", "Bad Request",
                           QStringLiteral("body must have required property 'prefix'"));
    // Leading slashes go and one is added at the end, so "/u1" and "u1" both become "u1/" and
    // cannot match "u10/a.jpg". An empty prefix lists the whole bucket. validKey rejects a
    // trailing slash, hence the chopped(1) in the check.
    QString prefix = jsonString(body, "prefix");
    while (prefix.startsWith(u'/'))
        prefix.remove(0, 1);
    if (!prefix.isEmpty() && !prefix.endsWith(u'/'))
        prefix += u'/';
    if (!prefix.isEmpty() && !validKey(prefix.chopped(1)))
        throw storageError(400, "InvalidKey", "InvalidKey",
                           QStringLiteral("Invalid key: %1").arg(prefix));
    // The limit defaults to 100 and is held between 1 and 10000, so 0 becomes 1; a negative offset
    // becomes 0.
    const qint64 limit = std::clamp<qint64>(body.value("limit", 100), 1, 10000);
    const qint64 offset = std::max<qint64>(body.value("offset", 0), 0);
    // An unknown sort column falls back to name. No access time is kept, so last_accessed_at is
    // sorted, and later reported, as updated_at.
    QString column = QStringLiteral("name");
    bool desc = false;
    if (body.contains("sortBy") && body["sortBy"].is_object()) {
        const QString col = jsonString(body["sortBy"], "column");
        if (col == QStringLiteral("updated_at") || col == QStringLiteral("created_at") ||
            col == QStringLiteral("last_accessed_at"))
            column = col == QStringLiteral("last_accessed_at") ? u"updated_at"_qs : col;
        desc = jsonString(body["sortBy"], "order").toLower() == QStringLiteral("desc");
    }
    const QString search = jsonString(body, "search");
    Transaction tx(c, true);
    m_ctx.applyCaller(c, caller, &r);
    // Names come back relative to the prefix: with "u1/", "u1/a.jpg" becomes "a.jpg". Comparing
    // with left() instead of LIKE keeps % and _ in a prefix literal. Names the caller may not
    // access are left out without an error, and search ignores case and looks only at the relative
    // part.
    PgResult res = c.exec(
        "SELECT substr(name, length($2) + 1), id, to_json(updated_at)::text, "
        "to_json(created_at)::text, metadata::text, "
        "updated_at, created_at FROM storage.objects "
        "WHERE bucket_id = $1 AND left(name, length($2)) = $2 AND storage.puede_acceder(name) "
        "AND ($3 = '' OR strpos(lower(substr(name, length($2) + 1)), lower($3)) > 0)",
        {bucket.toStdString(), prefix.toStdString(), search.toStdString()});
    tx.commit();
    struct Entry
    {
        QString name;
        Json json;
        QString sortKey;
    };
    std::vector<Entry> entries;
    QStringList folders;
    for (int i = 0; i < res.rows(); ++i) {
        const QString rel = res.qtext(i, 0);
        const qsizetype slash = rel.indexOf(u'/');
        // A remaining slash means the object lies deeper, so only its first folder is listed, and
        // once: "sub/a.jpg" and "sub/b.jpg" give a single "sub" entry whose null id marks it as a
        // folder.
        if (slash >= 0) {
            const QString folder = rel.left(slash);
            if (!folders.contains(folder)) {
                folders << folder;
                entries.push_back({folder,
                                   Json{{"name", folder.toStdString()},
                                        {"id", nullptr},
                                        {"updated_at", nullptr},
                                        {"created_at", nullptr},
                                        {"last_accessed_at", nullptr},
                                        {"metadata", nullptr}},
                                   folder});
            }
            continue;
        }
        const Json updated = Json::parse(res.text(i, 2), nullptr, false);
        Json item = {{"name", rel.toStdString()},
                     {"id", res.text(i, 1)},
                     {"updated_at", updated},
                     {"created_at", Json::parse(res.text(i, 3), nullptr, false)},
                     {"last_accessed_at", updated},
                     {"metadata", Json::parse(res.text(i, 4), nullptr, false)}};
        entries.push_back({rel, item,
                           column == QStringLiteral("name")
                               ? rel
                               : res.qtext(i, column == QStringLiteral("created_at") ? 6 : 5)});
    }
    // Stable, so entries with equal keys keep the order in which they were added.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        return desc ? a.sortKey > b.sortKey : a.sortKey < b.sortKey;
    });
    Json out = Json::array();
    // Paging happens after folders are merged, so a folder counts as one entry however many files
    // it holds. With offset 2 and limit 2, five entries yield the third and fourth; an offset past
    // the end gives an empty array.
    for (qint64 i = offset; i < qint64(entries.size()) && i < offset + limit; ++i)
        out.push_back(entries[size_t(i)].json);
    return HttpResponse::json(200, toBytes(out));
}

HttpResponse StorageService::remove(const HttpRequest &r, const Caller &caller, PgConnection &c,
                                    const QString &bucket)
{
    checkBucket(c, bucket);
    const Json body = parseClientJson(r.body.toStdString());
    if (!body.is_object() || !body.contains("prefixes") || !body["prefixes"].is_array() ||
        body["prefixes"].empty() || body["prefixes"].size() > 1000)
        throw storageError(400, "InvalidRequest", "Bad Request",
                           QStringLiteral("body must have 1 to 1000 prefixes"));
    // Names that are not strings or not valid keys are skipped instead of failing the request. If
    // none remain, the statement deletes nothing and the answer is an empty array.
    Json names = Json::array();
    for (const auto &p : body["prefixes"])
        if (p.is_string() && validKey(QString::fromStdString(p.get<std::string>())))
            names.push_back(p);
    Transaction tx(c);
    m_ctx.applyCaller(c, caller, &r);
    // The names travel as one JSON parameter and are unpacked in SQL, so their number does not
    // change the statement. RETURNING gives only rows really deleted, so missing or inaccessible
    // names are simply absent from the answer.
    PgResult res = c.exec("DELETE FROM storage.objects WHERE bucket_id = $1 AND name IN (SELECT "
                          "json_array_elements_text($2::json)) "
                          "AND storage.puede_acceder(name) "
                          "RETURNING json_build_object('bucket_id', bucket_id, 'name', name, 'id', "
                          "id, 'updated_at', updated_at, "
                          "'created_at', created_at, 'metadata', metadata)::text, name",
                          {bucket.toStdString(), names.dump()});
    tx.commit();
    Json out = Json::array();
    // Files go only after the commit, so a failed delete leaves both rows and files in place. The
    // loop follows the returned rows, which keeps files of refused names untouched.
    for (int i = 0; i < res.rows(); ++i) {
        out.push_back(Json::parse(res.text(i, 0), nullptr, false));
        QFile::remove(filePath(bucket, res.qtext(i, 1)));
    }
    return HttpResponse::json(200, toBytes(out));
}

HttpResponse StorageService::move(const HttpRequest &r, const Caller &caller, PgConnection &c)
{
    const Json body = parseClientJson(r.body.toStdString());
    const QString bucket = jsonString(body, "bucketId");
    const QString from = jsonString(body, "sourceKey");
    const QString to = jsonString(body, "destinationKey");
    const QString toBucket = jsonString(body, "destinationBucket");
    if (bucket.isEmpty() || from.isEmpty() || to.isEmpty())
        throw storageError(400, "InvalidRequest", "Bad Request",
                           QStringLiteral("bucketId, sourceKey and destinationKey are required"));
    if (!toBucket.isEmpty() && toBucket != bucket)
        throw storageError(400, "InvalidRequest", "Bad Request",
                           QStringLiteral("Objects move only inside one bucket"));
    checkBucket(c, bucket);
    checkObjectName(bucket, from);
    checkObjectName(bucket, to);
    // The first folder has to stay the same, so "u1/a.jpg" may become "u1/b.jpg" but not
    // "u2/a.jpg", even for a caller with access to both.
    if (from.section(u'/', 0, 0) != to.section(u'/', 0, 0))
        throw denied();
    Transaction tx(c);
    m_ctx.applyCaller(c, caller, &r);
    requireAccess(c, from);
    requireAccess(c, to);
    // The row is renamed before the file, so a missing source or a taken target name stops the
    // move while the file is still where it was. A taken name surfaces as a unique violation,
    // which fromPg turns into a 409.
    PgResult res = c.exec("UPDATE storage.objects SET name = $3, updated_at = now() WHERE "
                          "bucket_id = $1 AND name = $2 RETURNING id",
                          {bucket.toStdString(), from.toStdString(), to.toStdString()});
    if (res.rows() == 0)
        throw notFound();
    const QString src = filePath(bucket, from), dst = filePath(bucket, to);
    QDir().mkpath(QFileInfo(dst).path());
    // QFile::rename does not overwrite, so the target path has to be cleared first.
    QFile::remove(dst);
    if (!QFile::rename(src, dst))
        throw storageError(500, "InternalError", "internal",
                           QStringLiteral("The object could not be moved"));
    // The file already has its new name here. If the commit fails, the row keeps the old one, so
    // the file is moved back and the error passed on to handle.
    try {
        tx.commit();
    } catch (...) {
        QFile::rename(dst, src);
        throw;
    }
    return HttpResponse::json(200, R"({"message":"Successfully moved"})");
}

} // namespace StandIn
