// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "urlintake.h"

#include "download.h"
#include "downloadmanager.h"
#include "downloadtablebinding.h"
#include "savedlist.h"

#include <QRegularExpression>
#include <QUrl>

UrlIntake::UrlIntake(DownloadManager *manager, DownloadTableBinding *binding, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_binding(binding)
{
}

QStringList UrlIntake::splitLines(const QStringList &texts)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    QStringList lines;
    for (const QString &text : texts) {
        for (const QString &line : text.split(lineBreaks, Qt::SkipEmptyParts)) {
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
        }
    }
    return lines;
}

int UrlIntake::rowOfUrl(const QUrl &url) const
{
    for (int row = 0; row < m_binding->count(); ++row) {
        if (Transfer::isSameUrl(m_binding->transferAt(row)->url(), url))
            return row;
    }
    return -1;
}

void UrlIntake::addDownload(const QUrl &url)
{
    Download *download = m_manager->create(url);
    m_binding->add(download);
    if (m_savedList)
        m_savedList->saveOnStateChanges(download);
}

bool UrlIntake::addUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    QString error;
    const QUrl url = DownloadManager::urlFromUserInput(trimmed, &error);
    if (url.isEmpty()) {
        Q_EMIT message(QStringLiteral("Cannot download %1: %2").arg(trimmed, error));
        return false;
    }
    const int existing = rowOfUrl(url);
    if (existing >= 0) {
        Q_EMIT pointOut({ existing });
        Q_EMIT message(QStringLiteral("Already in the list: %1")
                           .arg(m_binding->transferAt(existing)->name()));
        return true;
    }
    addDownload(url);
    Q_EMIT added(m_binding->count() - 1);
    return true;
}

int UrlIntake::addUrls(const QStringList &texts)
{
    const QStringList lines = splitLines(texts);
    const int before = m_binding->count();
    if (lines.size() <= 1) {
        if (!lines.isEmpty())
            addUrl(lines.first());
        return m_binding->count() - before;
    }

    QStringList invalid;
    QString firstError;
    QList<int> known;
    for (const QString &line : lines) {
        QString error;
        const QUrl url = DownloadManager::urlFromUserInput(line, &error);
        if (url.isEmpty()) {
            if (invalid.isEmpty())
                firstError = error;
            invalid << line;
            continue;
        }
        const int existing = rowOfUrl(url);
        if (existing >= 0) {
            if (!known.contains(existing))
                known << existing;
            continue;
        }
        addDownload(url);
    }
    const int added = m_binding->count() - before;

    QStringList parts;
    if (added > 0) {
        Q_EMIT this->added(m_binding->count() - 1);
        parts << (added == 1 ? QStringLiteral("Added 1 download.")
                             : QStringLiteral("Added %1 downloads.").arg(added));
    } else if (!known.isEmpty()) {
        Q_EMIT pointOut(known);
    }
    if (!known.isEmpty())
        parts << (known.size() == 1 ? QStringLiteral("1 was already in the list.")
                                    : QStringLiteral("%1 were already in the list.").arg(known.size()));
    if (!invalid.isEmpty())
        parts << (invalid.size() == 1
                      ? QStringLiteral("Cannot download %1: %2").arg(invalid.first(), firstError)
                      : QStringLiteral("%1 lines cannot be downloaded, such as %2: %3")
                            .arg(invalid.size())
                            .arg(invalid.first(), firstError));
    Q_EMIT message(parts.join(QLatin1Char(' ')));
    return added;
}
