/*
 * Holds one flag and emits changed() only when set() alters it, after storing the new value.
 */
#include "core/session/passwordchangeflag.h"

namespace Core {

PasswordChangeFlag::PasswordChangeFlag(QObject *parent) : QObject(parent) {}

bool PasswordChangeFlag::value() const
{
    return m_value;
}

void PasswordChangeFlag::set(bool value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit changed(value);
}

} // namespace Core
