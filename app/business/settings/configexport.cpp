/*
 * Builds the portable configuration document from rows already read, turns it into text and a file
 * name, and reads such a text back. Writing goes from buildConfigExport to configExportText;
 * reading goes from readConfigFileText to parseConfigExport, which checks only the format mark and
 * the version and leaves the parts inside to the import. Ids are used while building to join rows
 * and are then left out, because the document refers to services by name. Failures in reading come
 * back as sentences beside an empty result.
 */
#include "business/settings/configexport.h"

#include "core/format/dates.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

using namespace Qt::StringLiterals;

namespace Business {

namespace {

// Returns a copy, so a loop can run over the result directly: the temporary lives as long as the
// loop. Null or a value of another type reads as no rows.
Core::Json arrayOrEmpty(const Core::Json &value)
{
    return value.is_array() ? value : Core::Json::array();
}

// Ids are compared as text, so the number 7 and the string "7" meet as the same key; other kinds
// give an empty text.
QString idText(const Core::Json &value)
{
    if (value.is_string())
        return Core::fromStd(value.get<std::string>());
    if (value.is_number())
        return Core::fromStd(value.dump());
    return {};
}

} // namespace

Core::Json pickPresentFields(const Core::Json &row, std::initializer_list<const char *> keys)
{
    Core::Json picked = Core::Json::object();
    if (!row.is_object())
        return picked;
    for (const char *key : keys) {
        const auto found = row.find(key);
        // Only null is left out: 0, false and an empty text are values and stay.
        if (found != row.end() && !found->is_null())
            picked[key] = *found;
    }
    return picked;
}

Core::Json buildConfigExport(const ConfigExportSource &source)
{
    Core::Json document = Core::Json::object();
    // parseConfigExport tells a file by these two values. Raising the version here without raising
    // the limit there would make the program refuse its own exports.
    document["formato"] = "pos-config";
    document["version"] = 1;
    document["exportado_en"] = Core::toStd(Core::isoUtc(source.exportedAt));
    document["negocio"] = Core::toStd(source.businessName);
    document["giro"] = Core::toStd(source.businessType);
    document["configuracion"] =
        source.configuration.is_object() ? source.configuration : Core::Json::object();

    Core::Json categories = Core::Json::array();
    for (const Core::Json &name : arrayOrEmpty(source.categoryNames)) {
        if (name.is_string())
            categories.push_back(name);
        else if (name.is_object() && name.contains("nombre") && name["nombre"].is_string())
            categories.push_back(name["nombre"]);
    }
    document["categorias"] = std::move(categories);

    Core::Json products = Core::Json::array();
    for (const Core::Json &row : arrayOrEmpty(source.products))
        products.push_back(pickPresentFields(row, ExportProductKeys));
    document["productos"] = std::move(products);

    // Filled while the services are written, so they must come before the memberships, which look
    // up their covered ids here.
    QHash<QString, QString> serviceNames;
    Core::Json services = Core::Json::array();
    for (const Core::Json &row : arrayOrEmpty(source.services)) {
        if (row.is_object() && row.contains("id"))
            serviceNames.insert(idText(row["id"]), Core::text(row, "nombre"));
        services.push_back(pickPresentFields(row, ExportServiceKeys));
    }
    document["servicios"] = std::move(services);

    Core::Json memberships = Core::Json::array();
    for (const Core::Json &row : arrayOrEmpty(source.memberships)) {
        Core::Json out = pickPresentFields(row, ExportMembershipKeys);
        Core::Json covered = Core::Json::array();
        if (row.is_object() && row.contains("servicios_cubiertos")) {
            // Names are written because the ids belong to this business's own rows. With Corte
            // stored under 3, the ids [3, 9] become ["Corte"]; 9, not among the given services, is
            // dropped.
            for (const Core::Json &id : arrayOrEmpty(row["servicios_cubiertos"])) {
                const auto name = serviceNames.constFind(idText(id));
                if (name != serviceNames.constEnd())
                    covered.push_back(Core::toStd(*name));
            }
        }
        out["servicios"] = std::move(covered);
        memberships.push_back(std::move(out));
    }
    document["membresias"] = std::move(memberships);

    Core::Json resources = Core::Json::array();
    for (const Core::Json &row : arrayOrEmpty(source.resources)) {
        Core::Json out = pickPresentFields(row, ExportResourceKeys);
        Core::Json schedule = Core::Json::array();
        const QString id = row.is_object() && row.contains("id") ? idText(row["id"]) : QString();
        for (const Core::Json &hours : arrayOrEmpty(source.scheduleRows)) {
            if (hours.is_object() && hours.contains("recurso_id") &&
                idText(hours["recurso_id"]) == id)
                schedule.push_back(pickPresentFields(hours, ExportScheduleKeys));
        }
        out["horario"] = std::move(schedule);
        resources.push_back(std::move(out));
    }
    document["recursos"] = std::move(resources);

    document["redes_sociales"] =
        source.socialLinks.is_object() ? source.socialLinks : Core::Json::object();

    Core::Json articles = Core::Json::array();
    for (const Core::Json &article : arrayOrEmpty(source.localArticles)) {
        if (!article.is_object())
            continue;
        // The import gives each article a new id, and the image is not carried over. Erasing a key
        // that is absent does nothing.
        Core::Json out = article;
        out.erase("id");
        out.erase("imagen");
        articles.push_back(std::move(out));
    }
    document["inventario_local"] = std::move(articles);
    return document;
}

QString configExportText(const Core::Json &document)
{
    return QString::fromStdString(document.dump(2, ' ', false));
}

QString suggestedExportFileName(const QString &businessName)
{
    QString cleaned;
    // True while inside a run already written as "_". "Café & Té 24" becomes
    // "config-Caf_T_24.json": é, blank, & and blank make one "_", then é and blank make another. A
    // "_" of the name itself is kept and ends the run.
    bool inRun = false;
    for (const QChar c : businessName) {
        const bool kept = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                          (c >= u'0' && c <= u'9') || c == u'_';
        if (kept) {
            cleaned += c;
            inRun = false;
        } else if (!inRun) {
            cleaned += u'_';
            inRun = true;
        }
    }
    return u"config-"_s + cleaned + u".json"_s;
}

ParsedConfigExport parseConfigExport(const QString &text)
{
    const std::optional<Core::Json> parsed = Core::parseJson(text);
    if (!parsed)
        return {std::nullopt, u"El texto no es un JSON válido."_s};
    const Core::Json &document = *parsed;
    const QString notOurs = u"El archivo no es una configuración exportada por este POS."_s;
    if (!document.is_object() || !document.contains("formato") ||
        !document["formato"].is_string() || document["formato"].get<std::string>() != "pos-config")
        return {std::nullopt, notOurs};
    // A missing or null version counts as 0 and is accepted, as is 1. A number above 1, even 1.5,
    // is refused as newer, while a version that is not a number means the file is not an export.
    double version = 0;
    if (document.contains("version") && !document["version"].is_null()) {
        if (!document["version"].is_number())
            return {std::nullopt, notOurs};
        version = document["version"].get<double>();
    }
    if (version > 1)
        return {std::nullopt, u"El archivo es de una versión más nueva del POS."_s};
    return {document, {}};
}

ConfigFileText readConfigFileText(const QString &path)
{
    const QString tooLarge =
        u"El archivo pesa más de 20 MB: no es una configuración exportada por este POS."_s;
    const QFileInfo info(path);
    if (!info.isFile())
        return {std::nullopt, u"No se pudo abrir el archivo."_s};
    if (info.size() > MaxConfigFileBytes)
        return {std::nullopt, tooLarge};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, u"No se pudo abrir el archivo."_s};
    // The size is checked again because the file can grow after the first check. One byte over the
    // limit is enough to tell: exactly 20,971,520 bytes pass, and no more than 20,971,521 are ever
    // held in memory.
    const QByteArray bytes = file.read(MaxConfigFileBytes + 1);
    if (bytes.size() > MaxConfigFileBytes)
        return {std::nullopt, tooLarge};
    return {QString::fromUtf8(bytes), {}};
}

ParsedConfigExport readConfigExportFile(const QString &path)
{
    const ConfigFileText read = readConfigFileText(path);
    if (!read.text)
        return {std::nullopt, read.error};
    return parseConfigExport(*read.text);
}

} // namespace Business
