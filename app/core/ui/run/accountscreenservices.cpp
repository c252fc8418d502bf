/*
 * Fills the bundles of callbacks and pointers through which the account screens reach the rest of
 * the program. The callbacks capture app and accounts by reference, and some fields point straight
 * into app, so both contexts must outlive the bundles and any screen using them. Nothing is opened
 * or signed out here; that happens when a screen runs a callback.
 */
#include "core/ui/run/accountscreenservices.h"

#include "core/ui/accounts/accountscontext.h"
#include "core/ui/accounts/emailcodedialog.h"
#include "core/ui/accounts/registerpicker.h"
#include "core/ui/accounts/rememberemail.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/app/signout.h"

#include <utility>

namespace Core::Ui {

SignInServices signInServices(AppContext &app)
{
    SignInServices services;
    services.openEmailCode = [&app](QWidget *context, QString startEmail) {
        // Each opening gets a new EmailCodeSignIn, so no sign-in object is carried over from an
        // earlier dialog.
        return showEmailCodeDialog(
            Core::EmailCodeSignIn(app.backend, app.store, app.passwordChange), context,
            std::move(startEmail));
    };
    services.rememberedAddresses = &app.store;
    return services;
}

PasswordChangeServices passwordChangeServices(AppContext &app)
{
    PasswordChangeServices services;
    services.flag = &app.passwordChange;
    services.signOut = [&app] { return signOut(app); };
    return services;
}

MyBusinessesServices myBusinessesServices(AppContext &app, AccountsContext &accounts)
{
    MyBusinessesServices services;
    // These four are read from accounts now, while the callbacks below reach the contexts only
    // when they run.
    services.balancePanel = accounts.balancePanel;
    services.monthlyNetPanel = accounts.monthlyNetPanel;
    services.operatorConsole = accounts.operatorConsole;
    services.usersAndPermissions = accounts.usersAndPermissions;
    services.openBusiness = [&app](QWidget *screen, Json business) {
        return chooseRegisterForBusiness(app, screen, std::move(business));
    };
    services.signOut = [&app] { return signOut(app); };
    services.offerToRememberEmail = [&app, &accounts](QWidget *context) {
        return offerToRememberEmail(app.store, accounts, context);
    };
    services.takeConsoleRequest = [&app] {
        // Reads and clears the request in one step: if it was true, the first call yields true and
        // the next false, so one request is taken only once.
        return std::exchange(app.operatorConsoleRequested, false);
    };
    return services;
}

} // namespace Core::Ui
