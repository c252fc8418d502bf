#include "core/ui/run/accountscreenservices.h"

#include "core/ui/accounts/emailcodedialog.h"
#include "core/ui/app/appcontext.h"
#include "core/ui/app/signout.h"

namespace Core::Ui {

SignInServices signInServices(AppContext &app)
{
    SignInServices services;
    services.openEmailCode = [&app](QWidget *context, QString startEmail) {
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

} // namespace Core::Ui
