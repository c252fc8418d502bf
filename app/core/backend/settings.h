#pragma once

#include <QString>
#include <QUrl>

#include <chrono>

namespace Backend {

// Where the program finds its backend: the project's endpoint and its public (anonymous-role) key.
// Both are settings of the build; VENDALIA_BACKEND_URL and VENDALIA_BACKEND_KEY override them at
// run time.
struct BackendSettings
{
    QUrl endpoint;
    QString apiKey;
    // How long one call of the REST interface, the storage or the functions may take in all unless
    // the call sets its own: then it is given up (its request aborted) and fails with
    // Core::TimeoutError, so no call waits forever on a stalled network.
    std::chrono::milliseconds callLimit = std::chrono::seconds(15);

    // The build's settings, overridden by the environment variables when they are set and not
    // empty. When no key is set and the endpoint is the build's default (the local stand-in), the
    // key the stand-in wrote into its data folder is read from `standinKeyFile`.
    static BackendSettings
    fromBuildAndEnvironment(const QString &standinKeyFile = defaultStandinKeyFile());
    // ".standin-data/gateway/anon_key" in the folder above the program's own (the checkout the
    // program was built in, where `./dev run` keeps the stand-in's data).
    static QString defaultStandinKeyFile();

    // The first dot-separated label of the endpoint's host ("abcd" for abcd.example.co, "127" for
    // 127.0.0.1).
    QString projectRef() const;
    // "sb-" + project reference + "-auth-token": where the sign-in session is kept in the local
    // store.
    QString sessionStoreKey() const;

    QUrl restUrl() const;      // <endpoint>/rest/v1
    QUrl authUrl() const;      // <endpoint>/auth/v1
    QUrl storageUrl() const;   // <endpoint>/storage/v1
    QUrl functionsUrl() const; // <endpoint>/functions/v1
    QUrl realtimeUrl() const;  // ws(s)://<host>/realtime/v1/websocket (no query)

private:
    QUrl service(const QString &path) const;
};

// The local-store key of the PKCE verifier of a sign-in in progress.
inline constexpr const char *kCodeVerifierKey = "supabase.auth.token-code-verifier";

} // namespace Backend
