#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <exception>

namespace Core {

// Base of every failure the program raises on purpose. text() is a sentence or the backend's own
// words; what() is its UTF-8 form.
class Failure : public std::exception
{
public:
    explicit Failure(QString text) : m_text(std::move(text)), m_what(m_text.toUtf8()) {}
    const QString &text() const { return m_text; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_text;
    QByteArray m_what;
};

// The REST interface answered a table query or a Postgres-function call with an error. `code` is a
// SQL state ("23503"), a gateway code ("PGRST202") or the backend's own ("PT429").
class BackendError final : public Failure
{
public:
    BackendError(QString code, QString message, QString details = {}, QString hint = {},
                 int httpStatus = 0)
        : Failure(message), m_code(std::move(code)), m_message(std::move(message)),
          m_details(std::move(details)), m_hint(std::move(hint)), m_status(httpStatus)
    {
    }
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    const QString &details() const { return m_details; }
    const QString &hint() const { return m_hint; }
    int httpStatus() const { return m_status; }

private:
    QString m_code;
    QString m_message;
    QString m_details;
    QString m_hint;
    int m_status = 0;
};

// The authentication service refused a request. `unreachable()` marks the variant where the service
// could not be reached or answered with a status of 500 or more.
class AuthError final : public Failure
{
public:
    AuthError(QString message, int httpStatus, QString code, bool unreachable = false)
        : Failure(message), m_message(std::move(message)), m_status(httpStatus),
          m_code(std::move(code)), m_unreachable(unreachable)
    {
    }
    const QString &message() const { return m_message; }
    int httpStatus() const { return m_status; }
    const QString &code() const { return m_code; }
    bool unreachable() const { return m_unreachable; }

private:
    QString m_message;
    int m_status = 0;
    QString m_code;
    bool m_unreachable = false;
};

// No connection could be made, or it broke, or the backend answered with a transient condition
// (a status of 500 or more, a connection-class SQL state). Carries the HTTP client's error text.
class NetworkError final : public Failure
{
public:
    explicit NetworkError(QString clientText) : Failure(std::move(clientText)) {}
};

// A waiting limit set by the caller ran out.
class TimeoutError final : public Failure
{
public:
    explicit TimeoutError(std::chrono::milliseconds limit)
        : Failure(QStringLiteral("El servidor tardó demasiado en responder (más de %1 s).")
                      .arg(double(limit.count()) / 1000.0)),
          m_limit(limit)
    {
    }
    std::chrono::milliseconds limit() const { return m_limit; }

private:
    std::chrono::milliseconds m_limit;
};

// A sentence the program wants shown as it is.
class PlainMessage final : public Failure
{
public:
    explicit PlainMessage(QString sentence) : Failure(std::move(sentence)) {}
};

// A device file operation failed (store file, photo, PDF, workbook).
class LocalError final : public Failure
{
public:
    LocalError(QString operation, QString path, QString reason)
        : Failure(QStringLiteral("%1 (%2): %3").arg(operation, path, reason)),
          m_operation(std::move(operation)), m_path(std::move(path))
    {
    }
    const QString &operation() const { return m_operation; }
    const QString &path() const { return m_path; }

private:
    QString m_operation;
    QString m_path;
};

// The device's store is held by another opener: another copy of the program runs on it.
class StoreInUseError final : public Failure
{
public:
    explicit StoreInUseError(QString path)
        : Failure(QStringLiteral("El programa ya está abierto en este equipo.")),
          m_path(std::move(path))
    {
    }
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// True when the failure means "no answer": a network failure, a time-out or the unreachable variant
// of the authentication error. Kept copies and the offline queue stand in only for these; an
// answered error is final.
bool isNoAnswer(const std::exception &failure);

} // namespace Core
