// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef CLIENTSETTINGS_H
#define CLIENTSETTINGS_H

#include <QByteArray>
#include <QString>
#include <QVector>

class DownloadManager;

/*
 * The client's settings file, and the one place that opens it. What the
 * user chose in the Preferences dialog: the download settings kept between
 * runs, in its "downloads" group; besides, what the status bar and the
 * window keep of themselves (the speed limit for all, the window's geometry
 * and column widths), for the window, the terminal and the engine alike.
 *
 * The saved values are the defaults of a run; the command line overrides
 * them for that run only. The program therefore applies the saved settings
 * to the manager first and its command line after: what the manager holds
 * is what this run uses, and a setting that differs from the saved one came
 * from the command line.
 */
class ClientSettings
{
public:
    // The same ranges as the command line's.
    static const int MaxParallel = 100;
    static const int MaxRetries = 100;
    static const int MaxConnections = 16;
    // Seconds: a day of a server's Retry-After at most.
    static const int MaxRetryWait = 24 * 3600;
    // Seconds over which the lowest speed is measured: an hour at most.
    static const int MaxLowestSpeedTime = 3600;

    // Every value at its default: the manager's defaults and the user's
    // download folder.
    ClientSettings();

    // The saved settings; a value that is missing, unreadable or out of
    // range is its default.
    static ClientSettings load();
    // False when the settings file cannot be written.
    bool save() const;
    // What the manager runs with now.
    static ClientSettings of(const DownloadManager *manager);
    void applyTo(DownloadManager *manager) const;

    QString folder;
    int parallel;
    int retries;
    int connections;
    qint64 speedLimit; // bytes a second, all downloads together; 0 for none
    bool verifyChecksums;
    int maxRetryWait; // seconds of a server's Retry-After, at most
    qint64 lowestSpeed; // bytes a second a download keeps up; 0 for no bound
    int lowestSpeedTime; // seconds over which it is measured

    // Where the file is, for a message that says it cannot be written.
    static QString fileName();
    // The limit for all downloads alone, as the status bar sets it.
    static void saveSpeedLimit(qint64 bytesPerSecond);
    // What the window keeps of itself between runs; empty when it kept
    // nothing (the widths are checked by the window, which knows its
    // columns).
    struct WindowState
    {
        QByteArray geometry;
        QVector<int> columnWidths;
    };
    static WindowState loadWindow();
    static void saveWindow(const WindowState &state);

    bool operator==(const ClientSettings &other) const
    {
        return folder == other.folder && parallel == other.parallel && retries == other.retries
            && connections == other.connections && speedLimit == other.speedLimit
            && verifyChecksums == other.verifyChecksums && maxRetryWait == other.maxRetryWait
            && lowestSpeed == other.lowestSpeed && lowestSpeedTime == other.lowestSpeedTime;
    }
    bool operator!=(const ClientSettings &other) const { return !(*this == other); }
};

#endif // CLIENTSETTINGS_H
