/*
 * Turns item names into photo file names, and checks or takes apart names that come back. A name
 * becomes a slug and the slug a base name; the bases of one kind are then counted to find the
 * items that need part of their id to stay apart. A file name therefore depends on the whole map
 * passed in, not on its own item alone.
 */
#include "catalog/photos/photonames.h"

#include "core/async/parallelslices.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace Catalog {

QString photoSlug(const QString &name)
{
    // The two strings run in parallel: a letter found in `from` becomes the one at the same
    // position of `to`, so a new accent needs an entry in both.
    static const QString from = u"áàäâãéèëêíìïîóòöôõúùüûñç"_s;
    static const QString to = u"aaaaaeeeeiiiiooooouuuunc"_s;
    const QString lower = name.toLower();
    QString slug;
    slug.reserve(std::min<qsizetype>(lower.size(), 60));
    for (QChar c : lower) {
        // A catalog of 100,000 names is slugged at every sync: only letters beyond ASCII are
        // looked up among the accented ones.
        if (c.unicode() >= 0x80) {
            const qsizetype at = from.indexOf(c);
            if (at < 0)
                continue;
            c = to.at(at);
        }
        // Everything else is dropped, not replaced: "Café Nº 2" gives "cafen2".
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            slug += c;
            if (slug.size() == 60)
                break;
        }
    }
    if (slug.isEmpty())
        return u"sinnombre"_s;
    return slug;
}

IdTextMap photoFileNames(const QString &kind, const IdTextMap &names)
{
    // The slugs of a large catalog are made on several threads.
    const QList<QString> itemNames = names.values();
    // Sized beforehand so that each slice fills its own slots, in the order of `names`.
    std::vector<QString> bases(size_t(itemNames.size()));
    Core::forEachSlice(bases.size(), [&](size_t first, size_t last) {
        for (size_t i = first; i < last; ++i)
            bases[i] = u"foto_"_s + kind + u'_' + photoSlug(itemNames[qsizetype(i)]);
    });
    QHash<QString, int> uses;
    uses.reserve(names.size());
    for (const QString &base : bases)
        ++uses[base];
    // The ids come in order: each goes in at the end.
    IdTextMap files;
    size_t i = 0;
    for (auto it = names.begin(); it != names.end(); ++it, ++i) {
        const QString &base = bases[i];
        // Every item of a shared base takes the long form, the first one too, so adding a second
        // "Corte" also changes the file name of the existing one.
        if (uses.value(base) > 1) {
            const QString idPart = QString(it.key()).remove(u'-').left(8);
            files.insert(files.cend(), it.key(), base + u'_' + idPart + u".jpg"_s);
        } else {
            files.insert(files.cend(), it.key(), base + u".jpg"_s);
        }
    }
    return files;
}

std::optional<QString> photoFileNameOfRef(const std::optional<QString> &reference)
{
    if (!reference)
        return std::nullopt;
    const QString &ref = *reference;
    if (ref.startsWith(u"nube:"_s)) {
        const QString rest = ref.mid(5);
        const qsizetype slash = rest.indexOf(u'/');
        const QString afterSlash = slash >= 0 ? rest.mid(slash + 1) : rest;
        const qsizetype at = afterSlash.indexOf(u'@');
        return at >= 0 ? afterSlash.left(at) : afterSlash;
    }
    // Either separator may come last; with neither, both searches give -1 and the whole text is
    // the name.
    const qsizetype cut = std::max(ref.lastIndexOf(u'\\'), ref.lastIndexOf(u'/'));
    return ref.mid(cut + 1);
}

bool isValidTenantId(const QString &tenantId)
{
    static const QRegularExpression pattern(
        u"^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"_s);
    return pattern.match(tenantId).hasMatch();
}

bool isValidPhotoFileName(const QString &fileName)
{
    static const QRegularExpression pattern(
        u"^foto_(producto|servicio)_[a-z0-9]{1,60}(_[0-9a-f]{8})?\\.jpg$"_s);
    return pattern.match(fileName).hasMatch();
}

} // namespace Catalog
