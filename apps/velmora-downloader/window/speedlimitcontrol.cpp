// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "speedlimitcontrol.h"

#include "clientsettings.h"
#include "downloadmanager.h"
#include "speedlimitmenu.h"

#include <QCoreApplication>

SpeedLimitControl::SpeedLimitControl(DownloadManager *manager, QWidget *parent)
    : QToolButton(parent)
    , m_manager(manager)
    , m_menu(new SpeedLimitMenu(tr("Speed Li&mit for All"), this))
{
    setObjectName(QStringLiteral("speedLimitButton"));
    m_menu->setObjectName(QStringLiteral("speedLimitMenu"));
    setMenu(m_menu);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setAutoRaise(true);
    // Reached by Tab like the buttons above it; Space opens the menu.
    setFocusPolicy(Qt::StrongFocus);
    connect(m_menu, &SpeedLimitMenu::chosen, this, &SpeedLimitControl::choose);
    if (m_manager) {
        // A change made elsewhere (the Preferences) is the user's too.
        connect(m_manager, &DownloadManager::rateLimitChanged, this, [this] {
            m_fromCommandLine = false;
            showLimit();
        });
    }
    showLimit();
}

qint64 SpeedLimitControl::savedLimit()
{
    // Read where the Preferences read it, with the same checks.
    return ClientSettings::load().speedLimit;
}

void SpeedLimitControl::saveLimit(qint64 bytesPerSecond)
{
    ClientSettings::saveSpeedLimit(bytesPerSecond);
}

void SpeedLimitControl::applyAtStart(qint64 commandLineLimit)
{
    if (m_manager)
        m_manager->setRateLimit(commandLineLimit >= 0 ? commandLineLimit : savedLimit());
    m_fromCommandLine = commandLineLimit >= 0;
    showLimit();
}

void SpeedLimitControl::choose(qint64 bytesPerSecond)
{
    if (!m_manager || bytesPerSecond < 0)
        return;
    // The user's own choice: kept for later runs, whatever the command
    // line said for this one.
    saveLimit(bytesPerSecond);
    m_manager->setRateLimit(bytesPerSecond);
    m_fromCommandLine = false;
    showLimit();
}

void SpeedLimitControl::showLimit()
{
    const qint64 limit = m_manager ? m_manager->rateLimit() : 0;
    m_menu->setCurrent(limit);
    setText(limit > 0 ? tr("Speed limit: %1").arg(SpeedLimitMenu::rateText(limit))
                      : tr("Speed limit: none"));
    QString tip = limit > 0 ? tr("All downloads together read at most %1, shared evenly.")
                                  .arg(SpeedLimitMenu::rateText(limit))
                            : tr("Downloads run as fast as the network allows.");
    if (m_fromCommandLine)
        tip += QLatin1Char(' ')
            + tr("Set by --limit-rate for this run; the saved limit stays as it was unless you "
                 "choose one here.");
    else
        tip += QLatin1Char(' ') + tr("Click to change it; it is kept for later runs.");
    setToolTip(tip);
    setAccessibleName(text());
}
