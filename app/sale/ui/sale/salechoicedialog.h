#pragma once

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

class QWidget;

namespace Sale {

// One entry of a simple choice dialog.
struct SaleChoice
{
    QString title;
    QString subtitle; // a second, smaller line; none when empty
};

// A simple dialog: a title and one button per entry ("choice0", "choice1", …); yields the index of
// the entry tapped, or nothing when it is dismissed. `name` is the panel's objectName.
QCoro::Task<std::optional<int>> chooseFromList(QWidget *context, QString title,
                                               QList<SaleChoice> entries, QString name);

} // namespace Sale
