/*
 * Drives the lock screen through a refused PIN, an accepted one and a second lock over an open
 * dialog, saving pictures along the way. The order matters: the first lock must find no PIN, and
 * the PIN created there makes the second lock ask for it.
 */
#include "pinfixture.h"

#include "shots.h"

using TestSupport::saveShot;

namespace {

// Writes PNGs of the lock screen (PIN mode over an open dialog, then creating) when
// VENDALIA_SHOTS_DIR is set.
TEST_F(PinLockFlow, WhenAskedSavesTheLockLooks)
{
    if (qEnvironmentVariableIsEmpty("VENDALIA_SHOTS_DIR")) {
        GTEST_SKIP() << "VENDALIA_SHOTS_DIR is not set";
    }
    auto *banner = new QLabel(u"  Hay una versión nueva de Vendalia POS."_s);
    banner->setFixedHeight(36);
    banner->setStyleSheet(u"background: #ffe08a;"_s);
    frame->setUpdateBanner(banner);
    frame->resize(1000, 720);

    ASSERT_EQ(lockAndWait(), PinLockMode::Creating);
    TestSupport::spin(50ms);
    saveShot(*frame, u"lock-creating"_s);
    EXPECT_EQ(attempt(u"123"_s, u"123"_s), u"El PIN debe tener de 4 a 6 números."_s);
    TestSupport::spin(50ms);
    saveShot(*frame, u"lock-creating-error"_s);
    EXPECT_EQ(attempt(u"2468"_s, u"2468"_s), QString());

    auto *content = new QLabel(u"¿Cerrar la caja con $1,250.00 en efectivo?"_s);
    Core::Ui::showDialog(frame->navigator(), content);
    ASSERT_TRUE(waitUntil([&] { return content->isVisible(); }));
    TestSupport::spin(50ms);
    saveShot(*frame, u"lock-dialog-before"_s);
    ASSERT_EQ(lockAndWait(), PinLockMode::Pin);
    // Typed without submitting, so the screen stays in PIN mode with two digits in its field.
    driver->type(u"lockPinInput"_s, u"24"_s);
    TestSupport::spin(50ms);
    saveShot(*frame, u"lock-over-dialog"_s);
}

} // namespace
