/*
 * Answers every share request with false, ignoring text and subject.
 */
#include "core/ui/platform/sharestub.h"

namespace Core::Ui {

QCoro::Task<bool> ShareStub::share(QString, QString)
{
    co_return false;
}

} // namespace Core::Ui
