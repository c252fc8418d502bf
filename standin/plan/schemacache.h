#pragma once

#include "pg/pgconnection.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace StandIn {

struct Column
{
    QString name;
    QString type; // format_type text, from the catalog
    bool hasDefault = false;
};

struct Table
{
    QString name;
    std::vector<Column> columns;
    QStringList primaryKey;
    std::vector<QStringList> uniques; // PK and UNIQUE constraints
    const Column *column(const QString &name) const;
    bool isUnique(const QStringList &cols) const;
};

struct ForeignKey
{
    QString name;
    QString table;
    QStringList columns;
    QString refTable;
    QStringList refColumns;
};

struct FunctionArg
{
    QString name;
    QString type;
    bool hasDefault = false;
};

struct Function
{
    QString name;
    std::vector<FunctionArg> args;  // IN / INOUT / VARIADIC arguments
    std::vector<Column> outColumns; // OUT / TABLE columns, or the returned table's columns
    bool returnsSet = false;
    bool returnsVoid = false;
    bool returnsRow = false; // composite / record / TABLE result
    char volatility = 'v';
};

// What the REST service knows of schema `public`: tables and views with their columns, foreign
// keys, and functions. Identifiers in SQL only ever come from here.
struct Schema
{
    std::map<QString, Table> tables;
    std::vector<ForeignKey> foreignKeys;
    std::multimap<QString, Function> functions;
    const Table *table(const QString &name) const;
};

class SchemaCache
{
public:
    // The current picture, loaded on first use.
    std::shared_ptr<const Schema> get(PgConnection &c);
    // After a name was not found: reloads when the catalog changed since the last load; yields the
    // current picture.
    std::shared_ptr<const Schema> reload(PgConnection &c);

private:
    static std::shared_ptr<Schema> load(PgConnection &c);
    std::mutex m_mutex;
    std::shared_ptr<const Schema> m_schema;
    std::string m_signature; // of the catalog the picture was loaded from
};

} // namespace StandIn
