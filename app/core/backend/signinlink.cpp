#include "core/backend/signinlink.h"

#include "core/backend/auth.h"

#include <QUrlQuery>

#include <exception>

namespace Backend {

bool SignInLink::isOwnLink(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme().compare(scheme, Qt::CaseInsensitive) == 0;
}

SignInLink SignInLink::parse(const QString &text)
{
    SignInLink link;
    if (!isOwnLink(text))
        return link;
    const QUrl url(text, QUrl::StrictMode);
    // The service puts the callback's values in the query; some mail clients move them after "#".
    QUrlQuery values(url.query());
    if (!values.hasQueryItem(QStringLiteral("code")) &&
        !values.hasQueryItem(QStringLiteral("token_hash")))
        values = QUrlQuery(url.fragment());
    if (values.hasQueryItem(QStringLiteral("error")))
        return link;
    const QString code = values.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const QString hash = values.queryItemValue(QStringLiteral("token_hash"), QUrl::FullyDecoded);
    if (!code.isEmpty()) {
        link.kind = Kind::Code;
        link.code = code;
    } else if (!hash.isEmpty()) {
        link.kind = Kind::TokenHash;
        link.tokenHash = hash;
        link.type = values.queryItemValue(QStringLiteral("type"), QUrl::FullyDecoded);
        if (link.type.isEmpty())
            link.type = QStringLiteral("magiclink");
    }
    return link;
}

QCoro::Task<bool> SignInLink::take(AuthClient &auth, QString text)
{
    const SignInLink link = parse(text);
    try {
        switch (link.kind) {
        case Kind::None:
            co_return false;
        case Kind::Code:
            co_await auth.exchangeCodeForSession(link.code);
            co_return true;
        case Kind::TokenHash:
            co_await auth.verifyTokenHash(link.tokenHash, link.type);
            co_return true;
        }
    } catch (const std::exception &error) {
        qWarning("sign-in link: not taken: %s", error.what());
    }
    co_return false;
}

} // namespace Backend
