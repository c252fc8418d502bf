/*
 * Builds and checks HS256 tokens, and supplies the random, hash and Base64 helpers. sign() joins
 * the encoded header and payload and appends an HMAC of that text. verify() goes the other way:
 * split, decode, check the algorithm, compare the signature, and only then read the claims and
 * their times. Claims reach the caller only with the verdict Ok; a refusal carries a message
 * instead.
 */
#include "auth/jwt.h"
#include "gateway/jsontext.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace StandIn::Jwt {

using Json = nlohmann::ordered_json;

QByteArray base64Url(const QByteArray &data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

static std::optional<QByteArray> unBase64Url(const QByteArray &data)
{
    // Without the abort flag Qt skips characters outside the alphabet, so different texts could
    // decode to the same bytes.
    auto r = QByteArray::fromBase64Encoding(data, QByteArray::Base64UrlEncoding |
                                                      QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return std::nullopt;
    return *r;
}

QByteArray randomBytes(int n)
{
    QByteArray out(n, Qt::Uninitialized);
    // Whole 32-bit words come first and the loop adds the rest: for n = 10, two words fill bytes 0
    // to 7 and the loop writes 8 and 9.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(out.data()), n / 4);
    for (int i = n - n % 4; i < n; ++i)
        out[i] = char(QRandomGenerator::system()->bounded(256));
    return out;
}

QByteArray sha256Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

static QByteArray hmac(const QByteArray &data, const QByteArray &secret)
{
    return QMessageAuthenticationCode::hash(data, secret, QCryptographicHash::Sha256);
}

QByteArray sign(const Json &claims, const QByteArray &secret)
{
    static const QByteArray header = base64Url(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray payload = base64Url(QByteArray::fromStdString(claims.dump()));
    const QByteArray signingInput = header + '.' + payload;
    return signingInput + '.' + base64Url(hmac(signingInput, secret));
}

// Gathers the differences of all bytes before deciding, so the time taken does not show where the
// first mismatch lies.
static bool equalConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

Result verify(const QByteArray &token, const QByteArray &secret, qint64 now)
{
    Result r;
    const QList<QByteArray> parts = token.split('.');
    // Splitting an empty array yields one empty part, so an empty token is tested separately and
    // reported as 0 parts. The verdict stays at its default, Malformed.
    if (token.isEmpty() || parts.size() != 3) {
        r.message = QStringLiteral("Expected 3 parts in JWT; got %1")
                        .arg(token.isEmpty() ? 0 : parts.size());
        return r;
    }
    const auto header = unBase64Url(parts[0]);
    const auto payload = unBase64Url(parts[1]);
    const auto signature = unBase64Url(parts[2]);
    if (!header || !payload || !signature) {
        r.message = QStringLiteral("JWT cryptographic operation failed");
        return r;
    }
    const Json h = parseClientJson(header->toStdString());
    if (!h.is_object() || !h.contains("alg") || h["alg"] != "HS256") {
        r.verdict = Verdict::BadSignature;
        r.message = QStringLiteral("JWT cryptographic operation failed");
        return r;
    }
    // The HMAC covers the encoded parts exactly as received; re-encoding the parsed JSON could
    // change the bytes and break the match.
    if (!equalConstantTime(*signature, hmac(parts[0] + '.' + parts[1], secret))) {
        r.verdict = Verdict::BadSignature;
        r.message = QStringLiteral("JWT cryptographic operation failed");
        return r;
    }
    Json claims = parseClientJson(payload->toStdString());
    if (!claims.is_object()) {
        r.message = QStringLiteral("JWT cryptographic operation failed");
        return r;
    }
    constexpr qint64 skew = 30;
    if (claims.contains("exp")) {
        // With exp = 1000 the token passes up to now = 1030 and is expired at 1031. An exp that is
        // not a number counts as expired.
        if (!claims["exp"].is_number() || claims["exp"].get<double>() + skew < double(now)) {
            r.verdict = Verdict::Expired;
            r.message = QStringLiteral("JWT expired");
            return r;
        }
    }
    // The same leeway applies the other way: nbf = 1000 is accepted from now = 970. A value that
    // is not a number is ignored here and for iat.
    if (claims.contains("nbf") && claims["nbf"].is_number() &&
        claims["nbf"].get<double>() - skew > double(now)) {
        r.verdict = Verdict::NotYetValid;
        r.message = QStringLiteral("JWT not yet valid");
        return r;
    }
    if (claims.contains("iat") && claims["iat"].is_number() &&
        claims["iat"].get<double>() - skew > double(now)) {
        r.verdict = Verdict::NotYetValid;
        r.message = QStringLiteral("JWT issued at future");
        return r;
    }
    r.verdict = Verdict::Ok;
    r.claims = std::move(claims);
    return r;
}

} // namespace StandIn::Jwt
