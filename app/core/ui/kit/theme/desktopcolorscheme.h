#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QVariant>

#include <optional>

namespace Core::Ui {

// The light or dark choice of a Linux desktop, read from the desktop's settings portal
// (org.freedesktop.appearance color-scheme) and followed while the program runs. Without a session
// bus or a portal it knows nothing and the theme keeps to the platform's palette.
class DesktopColorScheme final : public QObject
{
    Q_OBJECT
public:
    explicit DesktopColorScheme(QObject *parent = nullptr);

    // True for "prefer dark", false for "prefer light", nothing when the desktop states no
    // preference or could not be asked.
    std::optional<bool> prefersDark() const { return m_dark; }

    // The portal's value: 1 prefers dark, 2 prefers light, anything else no preference.
    static std::optional<bool> fromPortalValue(const QVariant &value);

signals:
    void changed();

private slots:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    std::optional<bool> m_dark;
};

} // namespace Core::Ui
