#include "core/entry/entry.h"

#include "core/ui/theme.h"

#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

extern "C" int vendalia_app_start(QWidget *host, int argc, const char *const *argv)
{
    if (!host)
        return 1;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromUtf8(argv[i]);

    Core::Ui::installTheme();

    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *root = new QWidget(host);
    root->setObjectName(u"rootView"_s);
    layout->addWidget(root);
    return 0;
}
