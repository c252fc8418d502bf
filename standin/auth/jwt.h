#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

namespace StandIn::Jwt {

enum class Verdict { Ok, Malformed, BadSignature, Expired, NotYetValid };

struct Result
{
    Verdict verdict = Verdict::Malformed;
    nlohmann::ordered_json claims;
    QString message; // the service's text for a refusal ("JWT expired", ...)
};

// HS256 only; any other `alg` (including "none") is refused.
QByteArray sign(const nlohmann::ordered_json &claims, const QByteArray &secret);
Result verify(const QByteArray &token, const QByteArray &secret, qint64 nowSeconds);

QByteArray base64Url(const QByteArray &data);
QByteArray randomBytes(int n);
QByteArray sha256Hex(const QByteArray &data);

} // namespace StandIn::Jwt
