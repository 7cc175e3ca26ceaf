// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "clientsettings.h"

#include "downloadmanager.h"
#include "ratelimiter.h"

#include <QCoreApplication>
#include <QSettings>

#include <limits>
#include <memory>

namespace {
// Agreed by every part of the client that reads them.
const char FolderKey[] = "downloads/folder";
// Changing a key's text orphans the values already saved under it: load() would find nothing there
// and use the default.
const char ParallelKey[] = "downloads/parallel";
const char RetriesKey[] = "downloads/retries";
const char ConnectionsKey[] = "downloads/connections";
const char SpeedLimitKey[] = "downloads/speedLimit";
const char VerifyChecksumsKey[] = "downloads/verifyChecksums";
const char MaxRetryWaitKey[] = "downloads/maxRetryWait";
const char LowestSpeedKey[] = "downloads/lowestSpeed";
const char LowestSpeedTimeKey[] = "downloads/lowestSpeedTime";
// The window's own, in a group of their own.
const char WindowGeometryKey[] = "window/geometry";
// Read and written by loadWindow() and saveWindow() alone; load() and save() leave this group as
// it is.
const char WindowColumnWidthsKey[] = "window/columnWidths";

// The one place that names the file: <config>/velmora-downloader/
// velmora-downloader.conf, named by the application alone (an organization
// name would move the state file as well).
std::unique_ptr<QSettings> openFile()
{
    return std::make_unique<QSettings>(QCoreApplication::applicationName(),
                                       QCoreApplication::applicationName());
}

// A hand-edited file may hold anything: what is not a number in range is
// the default, not a clamped guess.
qint64 readNumber(const QSettings &settings, const char *key, qint64 min, qint64 max,
                  qint64 fallback)
{
    // A missing key gives an invalid QVariant, whose text is empty; the conversion then fails and
    // the fallback is returned, as it is for "4.5" or "fast".
    const QVariant value = settings.value(QLatin1String(key));
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    // With a range of 1 to 100 and a fallback of 4, " 8 " gives 8, while "250" gives 4 and not
    // 100.
    return ok && number >= min && number <= max ? number : fallback;
}
} // namespace

// These values are also what load() falls back to. The times come from DownloadSettings in
// milliseconds and are kept here in whole seconds.
ClientSettings::ClientSettings()
    : folder(DownloadManager::defaultOutputDirectory())
    , parallel(4)
    , retries(5)
    , connections(1)
    , speedLimit(0)
    , verifyChecksums(false)
    , maxRetryWait(int(DownloadSettings().maxServerPauseMs / 1000))
    , lowestSpeed(DownloadSettings().lowSpeedLimit)
    , lowestSpeedTime(DownloadSettings().lowSpeedTimeMs / 1000)
{
}

ClientSettings ClientSettings::load()
{
    const std::unique_ptr<QSettings> file = openFile();
    const QSettings &settings = *file;
    ClientSettings loaded;
    // A blank folder keeps the default. Only the test trims: a path with spaces at its ends is
    // kept exactly as saved.
    const QString folder = settings.value(QLatin1String(FolderKey)).toString();
    if (!folder.trimmed().isEmpty())
        loaded.folder = folder;
    // The cast to int loses nothing, because readNumber() has already bounded the number; the same
    // holds for the casts below.
    loaded.parallel = int(readNumber(settings, ParallelKey, 1, MaxParallel, loaded.parallel));
    loaded.retries = int(readNumber(settings, RetriesKey, 0, MaxRetries, loaded.retries));
    loaded.connections =
        int(readNumber(settings, ConnectionsKey, 1, MaxConnections, loaded.connections));
    // Above the most the limiter takes, the most it takes, as the status
    // bar's control reads it.
    loaded.speedLimit =
        qMin(readNumber(settings, SpeedLimitKey, 0, std::numeric_limits<qint64>::max(), 0),
             RateLimiter::MaxRate);
    loaded.maxRetryWait =
        int(readNumber(settings, MaxRetryWaitKey, 0, MaxRetryWait, loaded.maxRetryWait));
    // Unlike the speed limit above, a value over MaxRate is not capped here but replaced by the
    // default.
    loaded.lowestSpeed =
        readNumber(settings, LowestSpeedKey, 0, RateLimiter::MaxRate, loaded.lowestSpeed);
    loaded.lowestSpeedTime = int(
        readNumber(settings, LowestSpeedTimeKey, 1, MaxLowestSpeedTime, loaded.lowestSpeedTime));
    const QVariant verify = settings.value(QLatin1String(VerifyChecksumsKey));
    // QSettings gives "true" and "false" back as text from the file.
    if (verify.isValid())
        loaded.verifyChecksums = verify.toBool();
    return loaded;
}

// setValue() alone reports no failure, so sync() writes the file at once and status() then tells
// whether that worked.
bool ClientSettings::save() const
{
    const std::unique_ptr<QSettings> file = openFile();
    QSettings &settings = *file;
    settings.setValue(QLatin1String(FolderKey), folder);
    settings.setValue(QLatin1String(ParallelKey), parallel);
    settings.setValue(QLatin1String(RetriesKey), retries);
    settings.setValue(QLatin1String(ConnectionsKey), connections);
    settings.setValue(QLatin1String(SpeedLimitKey), speedLimit);
    settings.setValue(QLatin1String(VerifyChecksumsKey), verifyChecksums);
    settings.setValue(QLatin1String(MaxRetryWaitKey), maxRetryWait);
    settings.setValue(QLatin1String(LowestSpeedKey), lowestSpeed);
    settings.setValue(QLatin1String(LowestSpeedTimeKey), lowestSpeedTime);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// Reads back what applyTo() sets, so the result can be compared with load() to find what differs
// for this run. Milliseconds are cut to whole seconds: 1500 in the manager reads as 1, and
// applying that again would set 1000.
ClientSettings ClientSettings::of(const DownloadManager *manager)
{
    ClientSettings current;
    current.folder = manager->outputDirectory();
    current.parallel = manager->maxActive();
    current.retries = manager->maxRetries();
    current.connections = manager->connectionsPerFile();
    current.speedLimit = manager->rateLimit();
    current.verifyChecksums = manager->verifyPublishedChecksums();
    current.maxRetryWait = int(manager->maxServerPauseMs() / 1000);
    current.lowestSpeed = manager->lowSpeedLimit();
    current.lowestSpeedTime = manager->lowSpeedTimeMs() / 1000;
    return current;
}

void ClientSettings::applyTo(DownloadManager *manager) const
{
    manager->setOutputDirectory(folder);
    manager->setMaxActive(parallel);
    manager->setMaxRetries(retries);
    manager->setConnectionsPerFile(connections);
    manager->setRateLimit(speedLimit);
    manager->setVerifyPublishedChecksums(verifyChecksums);
    // Widened before the multiplication, so the product is computed in 64 bits; the longest wait
    // load() accepts, 86400 seconds, becomes 86400000.
    manager->setMaxServerPauseMs(qint64(maxRetryWait) * 1000);
    manager->setLowSpeedLimit(lowestSpeed);
    // This product is a plain int, which the range in load() keeps small enough: 3600 seconds at
    // most gives 3600000.
    manager->setLowSpeedTimeMs(lowestSpeedTime * 1000);
    // More slots may be free now.
    manager->schedule();
}

QString ClientSettings::fileName()
{
    return openFile()->fileName();
}

void ClientSettings::saveSpeedLimit(qint64 bytesPerSecond)
{
    // Writes this one key and leaves the other saved settings alone, so overrides from the command
    // line are not saved along with it. A negative limit such as -1 is stored as 0, no limit. The
    // temporary QSettings writes its change out when it is destroyed at the end of the statement.
    openFile()->setValue(QLatin1String(SpeedLimitKey), qMax(qint64(0), bytesPerSecond));
}

// A key that is absent gives an empty geometry or an empty list. A width that is not a number
// becomes 0 instead of being skipped, so the widths after it keep their positions.
ClientSettings::WindowState ClientSettings::loadWindow()
{
    const std::unique_ptr<QSettings> file = openFile();
    WindowState state;
    state.geometry = file->value(QLatin1String(WindowGeometryKey)).toByteArray();
    for (const QVariant &width : file->value(QLatin1String(WindowColumnWidthsKey)).toList())
        state.columnWidths << width.toInt();
    return state;
}

void ClientSettings::saveWindow(const WindowState &state)
{
    const std::unique_ptr<QSettings> file = openFile();
    file->setValue(QLatin1String(WindowGeometryKey), state.geometry);
    // QSettings stores QVariants, so the widths are copied into a QVariantList, in the order in
    // which loadWindow() reads them back.
    QVariantList widths;
    for (const int width : state.columnWidths)
        widths << width;
    file->setValue(QLatin1String(WindowColumnWidthsKey), widths);
}
