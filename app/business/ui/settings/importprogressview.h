#pragma once

#include "business/settings/configimport.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace Business::Ui {

// The content of the dialog shown while a configuration import runs: how much of the file is done
// out of all of it, in words and as a bar.
class ImportProgressView final : public QWidget
{
    Q_OBJECT
public:
    explicit ImportProgressView(QWidget *parent = nullptr);

    void showProgress(ImportProgress progress);

private:
    QLabel *m_text;
    QProgressBar *m_bar;
};

} // namespace Business::Ui
