/*
 * Looks for a newer version, offers it in a bar and runs the download the user asks for. Two
 * optional values hold the state: m_info is the offer and m_progress marks a download under way.
 * checkForUpdate sets the first, startUpdateDownload the second, and redraw derives from them what
 * is visible. Both are coroutines, so after a wait they ask whether the run is still alive before
 * touching the banner.
 */
#include "core/ui/update/updatebanner.h"

#include "core/errors/translate.h"
#include "core/ui/kit/frame/notices.h"
#include "core/ui/kit/icons/icons.h"
#include "core/ui/kit/icons/iconview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Core::Ui {

namespace {

// The same blue is written as rgb(21, 101, 192) in the button's style sheet; change both together.
const QColor bannerBlue(21, 101, 192);

} // namespace

QString updateOfferText(const QString &version, const QString &current)
{
    return u"Hay una versión nueva de Vendalia POS ("_s + version + u"). Tienes la "_s + current +
           u'.';
}

QString updateDownloadText(const QString &version, double progress)
{
    // Clamped before rounding: 0.254 gives 25, and a report of 1.2 gives 100.
    const int percent = int(std::round(std::clamp(progress, 0.0, 1.0) * 100));
    return u"Descargando la versión "_s + version + u"… "_s + QString::number(percent) +
           u"%. La app se cerrará y volverá a abrir sola."_s;
}

UpdateBanner::UpdateBanner(Core::Updater::Options options, QWidget *parent)
    : QFrame(parent), m_updater(std::make_unique<Core::Updater>(std::move(options)))
{
    setObjectName(u"updateBanner"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);

    // The bar is the same blue in light and dark looks, so its colours are its own.
    setStyleSheet(u"#updateBanner QLabel { color: white; font-weight: 600; }"
                  u"#updateButton { background: white; color: rgb(21, 101, 192); border: none; "
                  u"border-radius: 18px;"
                  u" padding: 8px 20px; font-weight: 600; }"_s);
    m_icon = new IconView(iconInColor(Icon::Refresh, QColor(Qt::white), 20), 20, this);
    m_icon->setObjectName(u"updateIcon"_s);
    m_text = new QLabel(this);
    m_text->setObjectName(u"updateText"_s);
    m_text->setWordWrap(true);
    QFont bold = m_text->font();
    bold.setWeight(QFont::DemiBold);
    m_text->setFont(bold);
    m_button = new QPushButton(u"Actualizar"_s, this);
    m_button->setObjectName(u"updateButton"_s);
    m_button->setCursor(Qt::PointingHandCursor);
    m_unsupported = new QLabel(u"En este equipo se instala a mano"_s, this);
    m_unsupported->setObjectName(u"updateUnsupported"_s);
    row->addWidget(m_icon);
    row->addWidget(m_text, 1);
    row->addWidget(m_button);
    row->addWidget(m_unsupported);
    connect(m_button, &QPushButton::clicked, this, [this] { startUpdateDownload(); });

    m_timer.setInterval(checkPeriod);
    connect(&m_timer, &QTimer::timeout, this, [this] { checkForUpdate(); });
    // With no offer yet, this hides the bar from the start.
    redraw();
    if (m_updater->isConfigured()) {
        m_timer.start();
        // The first check waits for the event loop, after construction has finished. An updater
        // that is not configured gets neither this check nor the timer.
        QTimer::singleShot(0, this, [this] { checkForUpdate(); });
    }
}

UpdateBanner::~UpdateBanner() = default;

QCoro::Task<> UpdateBanner::checkForUpdate()
{
    const FlowRun flow = m_checking.start();
    auto fetching = m_updater->fetchUpdateInfo();
    const std::optional<Core::UpdateInfo> info = co_await fetching;
    // The order matters: alive is asked before m_updater is used, and info before it is
    // dereferenced. A check that finds nothing leaves an earlier offer standing.
    if (!flow.alive() || !info ||
        !Core::compareVersions(info->version, m_updater->currentVersion()))
        co_return;
    // Replacing m_info now would make the progress text name a version other than the one being
    // fetched.
    if (m_progress) // a download of the offered version is under way
        co_return;
    m_info = info;
    redraw();
}

QCoro::Task<> UpdateBanner::startUpdateDownload()
{
    if (!m_info || m_progress || !m_updater->canInstall())
        co_return;
    const FlowRun flow = m_downloading.start();
    QPointer<UpdateBanner> self(this); // for the progress reports, which are no coroutine
    // Set before the first wait, so a second click finds it and returns.
    m_progress = 0.0;
    redraw();
    // The copy lives in the coroutine and stays valid through the wait, whatever happens to
    // m_info.
    const Core::UpdateInfo info = *m_info;
    auto report = [self](double fraction) {
        if (!self)
            return;
        self->m_progress = std::clamp(fraction, 0.0, 1.0);
        self->redraw();
    };
    try {
        auto downloading = m_updater->downloadAndInstallUpdate(info, report);
        co_await downloading;
    } catch (const std::exception &error) {
        if (!flow.alive())
            co_return;
        // Clearing the progress brings back the offer and its button, so the user can try again.
        // After a success it stays set and the bar keeps the download text.
        m_progress.reset();
        redraw();
        showNotice(this, Core::translateBackendError(error));
    }
}

void UpdateBanner::redraw()
{
    setVisible(m_info.has_value());
    if (!m_info)
        return;
    m_text->setText(m_progress ? updateDownloadText(m_info->version, *m_progress)
                               : updateOfferText(m_info->version, m_updater->currentVersion()));
    const bool installable = m_updater->canInstall();
    // A download hides the button, and a device that cannot install shows the label in its place.
    m_button->setVisible(!m_progress && installable);
    m_unsupported->setVisible(!installable);
}

void UpdateBanner::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Filled first, so that what QFrame paints lands on top of the blue.
    painter.fillRect(rect(), bannerBlue);
    QFrame::paintEvent(event);
}

} // namespace Core::Ui
