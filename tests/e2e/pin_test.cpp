#include "pinfixture.h"

namespace {

struct CreateCase
{
    const char *name;
    QString pin;
    QString repeat;
    QString error;
};

// A user without a PIN creates one; it is kept by the backend and on the device, and the next lock
// checks it on the device.
TEST_F(PinLockFlow, CreatesThePinThenUnlocksWithItOnTheDevice)
{
    ASSERT_EQ(lockAndWait(), PinLockMode::Creating);
    EXPECT_EQ(driver->text(u"lockTitle"_s), u"Crea tu PIN de caja"_s);
    EXPECT_EQ(driver->text(u"lockEmail"_s), DemoEmail);
    EXPECT_EQ(driver->text(u"lockSubmit"_s), u"Guardar PIN"_s);

    const QList<CreateCase> refused = {
        {"three digits", u"123"_s, u"123"_s, u"El PIN debe tener de 4 a 6 números."_s},
        {"seven digits", u"1234567"_s, u"1234567"_s, u"El PIN debe tener de 4 a 6 números."_s},
        {"a letter", u"12a4"_s, u"12a4"_s, u"El PIN debe tener de 4 a 6 números."_s},
        {"different repeat", u"1234"_s, u"4321"_s, u"Los PIN no coinciden."_s},
    };
    for (const CreateCase &c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(attempt(c.pin, c.repeat), c.error);
        EXPECT_EQ(host->screen()->mode(), PinLockMode::Creating);
        EXPECT_EQ(driver->text(u"lockPinInput"_s), QString()) << "the main field is emptied";
    }
    EXPECT_FALSE(pinOnBackend());

    EXPECT_EQ(attempt(u" 2468 "_s, u"2468"_s), QString()) << "blanks around the PIN are dropped";
    EXPECT_FALSE(lock->locked());
    EXPECT_FALSE(frame->lockLayer()->isVisible());
    EXPECT_TRUE(pinOnBackend());
    EXPECT_TRUE(pinOnDevice());
    const QString record =
        store->getText(Core::pinRecordKey(QString::fromLatin1(DemoUserId))).value_or(QString());
    EXPECT_FALSE(record.contains(u"2468"_s)) << "only the salted hash is kept";
    runTask(store->flush());
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    EXPECT_FALSE(QFileInfo(store->filePath()).permissions() & others)
        << "the record's file is the owner's only";

    ASSERT_EQ(lockAndWait(), PinLockMode::Pin);
    EXPECT_EQ(driver->text(u"lockTitle"_s), u"Caja bloqueada"_s);
    EXPECT_EQ(attempt(u"1111"_s), u"PIN incorrecto."_s);
    EXPECT_EQ(attempt(u"2468"_s), QString());
    EXPECT_FALSE(lock->locked());
}

// Without the device's record the backend checks the PIN and counts the failures; a right PIN there
// writes the device's record, and five wrong ones end in the password.
TEST_F(PinLockFlow, TheBackendCountsWrongPinsThenThePasswordUnlocks)
{
    definePinOnBackend(u"1357"_s);
    ASSERT_EQ(lockAndWait(), PinLockMode::Pin);
    EXPECT_EQ(attempt(u"1357"_s), QString());
    EXPECT_TRUE(pinOnDevice()) << "a PIN the backend accepted is checked on the device next time";

    runTask(store->remove(Core::pinRecordKey(QString::fromLatin1(DemoUserId))));
    ASSERT_EQ(lockAndWait(), PinLockMode::Pin);
    for (const char *left : {"4", "3", "2", "1"}) {
        SCOPED_TRACE(left);
        EXPECT_EQ(attempt(u"0000"_s),
                  u"PIN incorrecto. Te quedan %1 intentos."_s.arg(QLatin1String(left)));
        EXPECT_EQ(host->screen()->mode(), PinLockMode::Pin);
    }
    EXPECT_EQ(attempt(u"0000"_s), u"Demasiados intentos. Escribe tu contraseña."_s);
    EXPECT_EQ(host->screen()->mode(), PinLockMode::Password);
    EXPECT_EQ(driver->text(u"lockTitle"_s), u"Caja bloqueada"_s);
    EXPECT_EQ(driver->text(u"lockInstruction"_s), u"Escribe tu contraseña para seguir."_s);
    EXPECT_FALSE(driver->isShown(u"lockUsePassword"_s));
    EXPECT_FALSE(pinOnBackend());

    EXPECT_EQ(attempt(u"no-es-esta"_s), u"Correo o contraseña incorrectos."_s);
    EXPECT_TRUE(lock->locked());
    EXPECT_EQ(attempt(DemoPassword), QString());
    EXPECT_FALSE(lock->locked());
    EXPECT_TRUE(backend->auth().session().has_value());
}

// "Usar mi contraseña" while creating unlocks without creating a PIN; the next lock asks again.
TEST_F(PinLockFlow, PasswordInsteadOfCreatingLeavesNoPin)
{
    ASSERT_EQ(lockAndWait(), PinLockMode::Creating);
    ASSERT_TRUE(driver->click(u"lockUsePassword"_s));
    EXPECT_EQ(host->screen()->mode(), PinLockMode::Password);
    EXPECT_FALSE(driver->isShown(u"lockRepeatInput"_s));
    EXPECT_EQ(driver->text(u"lockSubmit"_s), u"Desbloquear"_s);
    EXPECT_EQ(attempt(DemoPassword), QString());
    EXPECT_FALSE(lock->locked());
    EXPECT_FALSE(pinOnBackend());
    EXPECT_FALSE(pinOnDevice());

    EXPECT_EQ(lockAndWait(), PinLockMode::Creating);
}

// "Cambiar de usuario" signs out; the lock goes off and its screen leaves at once, over an open
// dialog too.
TEST_F(PinLockFlow, SwitchingUserWhileLockedSignsOutAndRemovesTheLock)
{
    auto *content = new QLabel(u"Cobro pendiente"_s);
    auto pendingDialog = Core::Ui::showDialog(frame->navigator(), content);
    ASSERT_TRUE(lockAndWait().has_value());
    ASSERT_TRUE(frame->lockLayer()->isVisible());

    ASSERT_TRUE(driver->click(u"lockSwitchUser"_s));
    ASSERT_TRUE(waitUntil([&] { return !lock->enabled(); }, 10s));
    EXPECT_FALSE(backend->auth().session().has_value());
    EXPECT_FALSE(frame->lockLayer()->isVisible());
    EXPECT_TRUE(waitUntil([&] { return host->screen() == nullptr; }));
    frame->dialogs()->closeAll(); // the test's own dialog ends with the test
    EXPECT_TRUE(waitUntil([&] { return pendingDialog.isReady(); }));
}

} // namespace
