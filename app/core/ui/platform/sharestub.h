#pragma once

#include "core/ui/platform/sharing.h"

namespace Core::Ui {

// This desktop has no general sharing: nothing is shared.
class ShareStub final : public Sharing
{
public:
    QCoro::Task<bool> share(QString text, QString subject) override;
};

} // namespace Core::Ui
