#pragma once

#include "business/settings/businesssettingsbackend.h"
#include "business/settings/settingsdraft.h"
#include "business/ui/settings/configexportimport.h"
#include "core/session/businesssession.h"
#include "core/ui/kit/settings/settingspage.h"

#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace Business::Ui {
class WaitLine;
}

namespace Business::Ui {

// The page of the "Ajustes" tab with the business type, payment methods, receipt, modules and
// switches, over a working copy of the configuration. The switches and the lock time change only
// the working copy; "Guardar" stores the whole copy, and the payment methods and the receipt are
// stored with it as soon as their dialog returns them.
class BusinessOptionsPage final : public Core::Ui::SettingsPage
{
    Q_OBJECT
public:
    BusinessOptionsPage(BusinessSettingsBackend settings, Core::SharedBusinessSession session,
                        ConfigTransferServices services, QWidget *parent = nullptr);

    QString title() const override;
    QCoro::Task<> load() override;
    QCoro::Task<bool> save() override;
    void discard() override;

    const SettingsDraft &draft() const { return m_draft; }

private:
    QCoro::Task<> configurePaymentMethods();
    QCoro::Task<> editReceiptSettings();
    QCoro::Task<> changeBusinessType();
    QCoro::Task<> loadAuditLog();
    QCoro::Task<> deleteBusiness();
    QCoro::Task<bool> saveDraft();
    QCheckBox *addSwitch(QVBoxLayout *layout, const QString &name, const QString &text,
                         const QString &subtitle = {});
    void showDraft();
    void edited();

    // Each flow calls a copy: a call may go on after the page closed.
    BusinessSettingsBackend m_settings;
    Core::SharedBusinessSession m_session;
    ConfigTransferServices m_services;
    SettingsDraft m_draft;
    bool m_showing = false;

    QLabel *m_paymentMethods = nullptr;
    QList<std::pair<const char *, QCheckBox *>> m_modules;
    QCheckBox *m_promotions = nullptr;
    QCheckBox *m_reminders = nullptr;
    QCheckBox *m_portal = nullptr;
    QWidget *m_portalRow = nullptr;
    QCheckBox *m_deposits = nullptr;
    QWidget *m_depositsRow = nullptr;
    QComboBox *m_lock = nullptr;
    QCheckBox *m_negativeStock = nullptr;
    QVBoxLayout *m_auditRows = nullptr;
    WaitLine *m_waitLine = nullptr; // shown while any of the page's waits runs
};

} // namespace Business::Ui
