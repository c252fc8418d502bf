#pragma once

#include "core/ui/platform/urlopening.h"

namespace Core::Ui {

// The desktop's: web addresses always open (in the browser); for any other scheme the desktop's
// scheme-handler registry is asked, through a program run with an argument list.
class DesktopUrlOpening final : public UrlOpening
{
public:
    QCoro::Task<bool> canOpen(QUrl address) override;
    bool open(const QUrl &address) override;
};

} // namespace Core::Ui
