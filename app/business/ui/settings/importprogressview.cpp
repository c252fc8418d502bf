#include "business/ui/settings/importprogressview.h"

#include "core/ui/kit/dialogs/dialogparts.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Business::Ui {

ImportProgressView::ImportProgressView(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"configImportProgressContent"_s);
    setMinimumWidth(320);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(Core::Ui::makeDialogTitle(u"Importando configuración"_s, this));
    m_text = new QLabel(u"Preparando…"_s);
    m_text->setObjectName(u"configImportProgressText"_s);
    m_text->setWordWrap(true);
    column->addWidget(m_text);
    m_bar = new QProgressBar;
    m_bar->setObjectName(u"configImportProgressBar"_s);
    m_bar->setTextVisible(false);
    m_bar->setRange(0, 0); // moving until the first count arrives
    column->addWidget(m_bar);
}

void ImportProgressView::showProgress(ImportProgress progress)
{
    m_text->setText(importProgressText(progress));
    // The bar keeps moving until the first step is written, then fills as the file goes in.
    if (progress.done <= 0 || progress.total <= 0) {
        m_bar->setRange(0, 0);
        return;
    }
    m_bar->setRange(0, progress.total);
    m_bar->setValue(qMin(progress.done, progress.total));
}

} // namespace Business::Ui
