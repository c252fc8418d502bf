#pragma once

#include "core/ui/accounts/forcedpasswordchangescreen.h"
#include "core/ui/accounts/signinscreen.h"

namespace Core::Ui {

struct AppContext;

// The services of the screens shown while nobody is signed in or the password must change, over
// the run's objects (which outlive every screen).
SignInServices signInServices(AppContext &app);
PasswordChangeServices passwordChangeServices(AppContext &app);

} // namespace Core::Ui
