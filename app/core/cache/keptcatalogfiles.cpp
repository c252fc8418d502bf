/*
 * Keeps catalog texts as JSON files in one folder and converts between file names and the small
 * references held in the store. The store is only read here: the caller puts the reference in
 * place, after write() has returned. Until then the new file must be passed as `keep` to
 * removeUnreferenced(), or it would be deleted.
 */
#include "core/cache/keptcatalogfiles.h"

#include "core/errors/failures.h"
#include "core/json/row.h"
#include "core/store/localstore.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QUuid>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Core::detail {

namespace {
const char *const kReferenceField = "copia";
} // namespace

KeptCatalogFiles::KeptCatalogFiles(const LocalStore &store)
    : m_store(store), m_folder(store.folder() + u"/catalogos"_s)
{
}

// The cheap checks on the first character and the length come first, so a whole catalog held as
// text is never parsed here. {"copia":"x.json"} gives x.json.
std::optional<QString> KeptCatalogFiles::referencedFile(const QString &storedText)
{
    // A reference is a small object; a copy kept the old way is an array.
    if (!storedText.startsWith(u'{') || storedText.size() > 200)
        return std::nullopt;
    const std::optional<Json> json = parseJson(storedText);
    if (!json || !json->is_object() || !json->contains(kReferenceField) ||
        !(*json)[kReferenceField].is_string())
        return std::nullopt;
    const QString name = QString::fromStdString((*json)[kReferenceField].get<std::string>());
    // Only a plain name inside the folder.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'.'))
        return std::nullopt;
    return name;
}

QString KeptCatalogFiles::referenceTo(const QString &fileName)
{
    Json json = Json::object();
    json[kReferenceField] = fileName.toStdString();
    return dumpJson(json);
}

QString KeptCatalogFiles::newFileName()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + u".json"_s;
}

void KeptCatalogFiles::write(const QString &fileName, const std::string &utf8) const
{
    const QString path = m_folder + u'/' + fileName;
    if (!QDir().mkpath(m_folder))
        throw LocalError(u"crear carpeta"_s, m_folder, u"no se pudo crear"_s);
    // QSaveFile writes to a temporary file and takes the final name only in commit(), so a failure
    // before that leaves no partial file under `path`.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw LocalError(u"guardar catálogo"_s, path, file.errorString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The order matters: flush() hands Qt's buffer to the system, and fsync() can only force to
    // disk what the system already has.
    if (file.write(utf8.data(), qint64(utf8.size())) != qint64(utf8.size()) || !file.flush() ||
        ::fsync(file.handle()) != 0) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw LocalError(u"guardar catálogo"_s, path, reason);
    }
    if (!file.commit())
        throw LocalError(u"guardar catálogo"_s, path, file.errorString());
}

std::optional<QByteArray> KeptCatalogFiles::read(const QString &fileName) const
{
    QFile file(m_folder + u'/' + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll() can return part of the file on an error, so the error is checked before the bytes
    // are used. An empty file gives empty bytes, not nothing.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// With no `keep` and no references left, every .json file in the folder goes.
void KeptCatalogFiles::removeUnreferenced(const QString &keep) const
{
    QDir dir(m_folder);
    if (!dir.exists())
        return;
    QSet<QString> referenced;
    if (!keep.isEmpty())
        referenced.insert(keep);
    for (const QString &key : m_store.keys()) {
        if (!key.startsWith(u"cache:"_s))
            continue;
        if (const std::optional<QString> text = m_store.getText(key))
            if (const std::optional<QString> name = referencedFile(*text))
                referenced.insert(*name);
    }
    const QStringList present = dir.entryList({u"*.json"_s}, QDir::Files);
    for (const QString &name : present)
        if (!referenced.contains(name))
            dir.remove(name);
}

} // namespace Core::detail
