// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef PARTFILE_H
#define PARTFILE_H

#include <QString>

/*
 * The file a download writes into until it is complete. It is opened
 * without following links and refused when it is a link of any kind (a
 * symbolic link, or a file with a second hard link), so that no write ever
 * lands in a file the client did not create. Errors read as the system
 * states them ("No space left on device").
 */
class PartFile
{
public:
    enum class Mode {
        Create, // a new file; fails if the name exists
        Append, // keep what is there and write after it
        Truncate, // an existing file of ours, emptied
    };
    enum class Result { Opened, IsLink, Failed };

    PartFile() = default;
    ~PartFile();
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;
    // The open file moves along, e.g. to a thread that syncs and closes it;
    // the one moved from is closed.
    PartFile(PartFile &&other) noexcept;
    PartFile &operator=(PartFile &&other) noexcept;

    Result open(const QString &path, Mode mode);
    bool isOpen() const;
    // Writes all of data or fails.
    bool write(const char *data, qint64 size);
    // Puts what was written on the disk itself (fdatasync), so that the
    // file can take its final name; false with the reason if the system
    // reports an error.
    bool sync();
    // The same for a .part that is not open here, e.g. one an earlier run
    // left; never through a link.
    static bool sync(const QString &path, QString *error);
    // Closes the file; false if the system reports an error on the way.
    bool close();
    QString errorString() const { return m_error; }

    // Whether path is a link of any kind (a dangling one included).
    static bool isLink(const QString &path);

private:
    void setSystemError();

    int m_fd = -1;
    void *m_file = nullptr; // QFile where there are no POSIX descriptors
    QString m_error;
};

#endif // PARTFILE_H
