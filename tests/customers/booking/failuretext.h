#pragma once

#include "core/errors/translate.h"

#include <QString>

#include <functional>

namespace BookingTests {

// The sentence a customer is shown for what `action` throws; "(no failure)" when it throws nothing.
inline QString failureText(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &failure) {
        return Core::translateBackendError(failure);
    }
    return QStringLiteral("(no failure)");
}

} // namespace BookingTests
