#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace Business::Ui {

struct DeletionProof
{
    QString email;    // trimmed
    QString password; // exactly as typed
};

// "Eliminar "<nombre>"": the e-mail and the password of the signed-in user. Yields them on
// "Eliminar negocio", nothing when cancelled. The password is kept nowhere else.
QCoro::Task<std::optional<DeletionProof>> askDeletionProof(QWidget *context, QString businessName);

} // namespace Business::Ui
