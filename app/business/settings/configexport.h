#pragma once

#include "core/json/row.h"

#include <QDateTime>
#include <QString>

#include <initializer_list>
#include <optional>

namespace Business {

// What a configuration export is made of, as read from the backend and from this device.
struct ConfigExportSource
{
    QDateTime exportedAt;
    QString businessName;
    QString businessType;
    Core::Json configuration; // the `tenants` row's `configuracion`; null reads as {}
    Core::Json categoryNames; // texts, in the order to write
    Core::Json products;      // active rows, in the order to write
    Core::Json services;      // active rows with their `id`
    Core::Json memberships;   // active rows with `servicios_cubiertos`
    Core::Json resources;     // active rows with their `id`
    Core::Json scheduleRows;  // `recurso_id`, `dia_semana`, `hora_inicio`, `hora_fin`
    Core::Json socialLinks;   // object of texts, as stored on this device
    Core::Json localArticles; // the device's local articles
};

// The keys each exported row keeps, in order.
inline constexpr std::initializer_list<const char *> ExportProductKeys{
    "nombre", "codigo_barras", "sku",           "descripcion",       "categoria", "unidad",
    "precio", "costo",         "inventariable", "existencia_minima", "atributos"};
inline constexpr std::initializer_list<const char *> ExportServiceKeys{
    "nombre", "descripcion", "duracion_minutos", "precio", "categoria", "atributos", "color"};
inline constexpr std::initializer_list<const char *> ExportMembershipKeys{
    "nombre", "tipo", "duracion_dias", "sesiones_incluidas", "precio"};
inline constexpr std::initializer_list<const char *> ExportResourceKeys{"nombre", "tipo", "color"};
inline constexpr std::initializer_list<const char *> ExportScheduleKeys{"dia_semana", "hora_inicio",
                                                                        "hora_fin"};

// A new object with the listed keys of `row` whose value is present and not null, in the listed
// order; nothing else of the row.
Core::Json pickPresentFields(const Core::Json &row, std::initializer_list<const char *> keys);

// The "pos-config" document, its keys in the format's order.
Core::Json buildConfigExport(const ConfigExportSource &source);

// The document as the file and the clipboard hold it: indented by two blanks, other than ASCII
// letters written as they are.
QString configExportText(const Core::Json &document);

// "config-" + the business name with every run of characters other than ASCII letters, digits and
// "_" made one "_" + ".json".
QString suggestedExportFileName(const QString &businessName);

// A pasted or opened text checked as a configuration export: the document, or the sentence that
// tells why it is not one.
struct ParsedConfigExport
{
    std::optional<Core::Json> document;
    QString error;
};
ParsedConfigExport parseConfigExport(const QString &text);

// The refused size of an opened file: a larger one is not read at all.
inline constexpr qint64 MaxConfigFileBytes = 20 * 1024 * 1024;

// The text of a file chosen in "Abrir archivo JSON", read as UTF-8, or the sentence that tells why
// it was not read (a file over 20 MB is refused before it is opened).
ParsedConfigExport readConfigExportFile(const QString &path);
// The same read yielding the file's text (for the import dialog's field); `error` says why not.
struct ConfigFileText
{
    std::optional<QString> text;
    QString error;
};
ConfigFileText readConfigFileText(const QString &path);

} // namespace Business
