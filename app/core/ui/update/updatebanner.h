#pragma once

#include "core/ui/kit/frame/screenflow.h"
#include "core/update/updater.h"

#include <QCoroTask>
#include <QFrame>
#include <QTimer>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace Core::Ui {

class IconView;

// "Hay una versión nueva de Vendalia POS (1.0.13). Tienes la 1.0.12."
QString updateOfferText(const QString &version, const QString &current);
// "Descargando la versión 1.0.13… 25%. La app se cerrará y volverá a abrir sola." (progress 0..1)
QString updateDownloadText(const QString &version, double progress);

// The blue bar above every screen that offers a newer version of the program: it looks for one when
// it opens and every 6 hours, downloads the installer with a percentage and hands it over. Takes no
// space while there is nothing to offer.
class UpdateBanner final : public QFrame
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds checkPeriod = std::chrono::hours(6);

    explicit UpdateBanner(Core::Updater::Options options = {}, QWidget *parent = nullptr);
    ~UpdateBanner() override;

    QCoro::Task<> checkForUpdate();
    QCoro::Task<> startUpdateDownload();

    const std::optional<Core::UpdateInfo> &updateInfo() const { return m_info; }
    const std::optional<double> &progress() const { return m_progress; }
    const QTimer &checkTimer() const { return m_timer; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void redraw();

    std::unique_ptr<Core::Updater> m_updater;
    std::optional<Core::UpdateInfo> m_info;
    std::optional<double> m_progress;
    QTimer m_timer;
    ScreenFlow m_checking{this};
    ScreenFlow m_downloading{this};
    IconView *m_icon = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_button = nullptr;
    QLabel *m_unsupported = nullptr;
};

} // namespace Core::Ui
