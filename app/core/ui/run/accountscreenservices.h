#pragma once

#include "core/ui/accounts/forcedpasswordchangescreen.h"
#include "core/ui/accounts/mybusinessesscreen.h"
#include "core/ui/accounts/signinscreen.h"

namespace Core::Ui {

struct AccountsContext;
struct AppContext;

// The services of the screens shown while nobody is signed in or the password must change, and of
// the businesses screen, over the run's objects (which outlive every screen).
SignInServices signInServices(AppContext &app);
PasswordChangeServices passwordChangeServices(AppContext &app);
// The pages lent by other modules are the ones `accounts` holds when the screen is built.
MyBusinessesServices myBusinessesServices(AppContext &app, AccountsContext &accounts);

} // namespace Core::Ui
