#pragma once

#include <QObject>

namespace Core {

// Whether the signed-in user must change the password before anything else. One per run (the
// application context holds it); listeners hear only real changes.
class PasswordChangeFlag : public QObject
{
    Q_OBJECT
public:
    explicit PasswordChangeFlag(QObject *parent = nullptr);

    bool value() const;
    void set(bool value);

signals:
    void changed(bool value);

private:
    bool m_value = false;
};

} // namespace Core
