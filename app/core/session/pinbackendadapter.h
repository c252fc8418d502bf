#pragma once

#include "core/session/pinbackend.h"

namespace Backend {
class BackendClient;
}

namespace Core {

// The PIN lock's backend: the Postgres functions through the backend client, and the password
// sign-in again with the signed-in user's e-mail address.
class BackendPinAdapter final : public PinBackend
{
public:
    explicit BackendPinAdapter(Backend::BackendClient &backend) : m_backend(backend) {}

    QCoro::Task<Json> callFunction(QString name, Json params) override;
    // Fails with the authentication service's refusal (a wrong password), or with a plain message
    // when nobody is signed in.
    QCoro::Task<> signInAgain(QString password) override;

private:
    Backend::BackendClient &m_backend;
};

} // namespace Core
