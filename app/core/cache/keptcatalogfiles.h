#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

namespace Core {
class LocalStore;
}

namespace Core::detail {

// Where the kept catalog copies live: each in a file of its own in the store's folder, so that a
// write of the store does not rewrite tens of megabytes of catalog, and the store's document (read
// whole into memory) stays small. The store holds under "cache:" + key only a reference to the
// current file; a new copy goes to a new file, and the reference changes with the sync record in
// one write of the store, so a crash leaves either the old pair or the new one. Files that no
// reference names any more (the old copy, or every copy once the keys are removed at sign-out)
// are deleted.
class KeptCatalogFiles
{
public:
    explicit KeptCatalogFiles(const LocalStore &store);

    // The file a stored text refers to; nothing when the text is not a reference (an old kept copy
    // held in the store itself, say).
    static std::optional<QString> referencedFile(const QString &storedText);
    // The stored text that refers to `fileName`.
    static QString referenceTo(const QString &fileName);
    // A file name no copy has used.
    static QString newFileName();

    // Writes the copy's text to the file, on disk before it is named (any thread). Throws a
    // LocalError when it cannot.
    void write(const QString &fileName, const std::string &utf8) const;
    // The text of the file, or nothing when it cannot be read (any thread).
    std::optional<QByteArray> read(const QString &fileName) const;
    // Deletes the copies that no "cache:" key of the store refers to, but for `keep` (a copy
    // written and not yet referred to). UI thread.
    void removeUnreferenced(const QString &keep = {}) const;

    QString folder() const { return m_folder; }

private:
    const LocalStore &m_store;
    QString m_folder;
};

} // namespace Core::detail
