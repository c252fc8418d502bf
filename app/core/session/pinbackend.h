#pragma once

#include "core/json/row.h"

#include <QString>

#include <QCoroTask>

namespace Core {

// Wire names of the register PIN's Postgres functions and their parameter.
namespace PinWire {
inline constexpr char HasPin[] = "tengo_pin";        // () -> boolean
inline constexpr char SetPin[] = "definir_pin";      // (p_pin) -> nothing
inline constexpr char VerifyPin[] = "verificar_pin"; // (p_pin) -> {ok, tiene_pin, restantes}
inline constexpr char PinParam[] = "p_pin";
} // namespace PinWire

// What the PIN lock needs of the backend, for the signed-in user. The program's adapter forwards to
// the backend client (a Postgres-function call, and the password sign-in with the user's e-mail
// address); tests pass a fake. Failures are the project's failure types.
class PinBackend
{
public:
    virtual ~PinBackend() = default;
    // Calls the Postgres function `name` with `params` (an object of p_ parameters) and yields its
    // result as the backend sent it.
    virtual QCoro::Task<Json> callFunction(QString name, Json params) = 0;
    // Signs the signed-in user in again with the account password, exactly as typed.
    virtual QCoro::Task<> signInAgain(QString password) = 0;
};

} // namespace Core
