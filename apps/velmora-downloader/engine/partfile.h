// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef PARTFILE_H
#define PARTFILE_H

#include <QByteArray>
#include <QPair>
#include <QString>

/*
 * The file a download writes into until it is complete. It is opened
 * without following links and refused when it is a link of any kind (a
 * symbolic link, or a file with a second hard link), so that no write ever
 * lands in a file the client did not create.
 *
 * While it is open it is locked: an exclusive lock on the open file itself
 * (an open-file-description lock, which two descriptors of one process
 * contend for as two processes do), so it ends with the descriptor, even
 * when the process is killed. Whoever finds it locked must not touch the
 * file. The holder's process id is kept in the lock as well: the kernel
 * does not report it for such locks.
 *
 * Errors read as the system states them ("No space left on device"), from
 * the call that failed.
 */
class PartFile
{
public:
    enum class Mode {
        Create, // a new file; fails if the name exists
        Append, // keep what is there and write after it
        Truncate, // an existing file of ours, emptied
    };
    enum class Result { Opened, IsLink, Locked, Failed };
    enum class Rename { Done, NameTaken, Moved, Failed };

    // Who holds the lock of a file, as far as the system tells.
    struct Owner
    {
        bool exists = false; // a plain file is there
        bool locked = false;
        qint64 pid = -1; // -1: not known
        quint64 device = 0;
        quint64 inode = 0;
        // Not locked by a process of this name, but by this process itself
        // (another download of it).
        bool isThisProcess() const;
        // "another velmora-downloader, process 1234", or "another program".
        QString describe() const;
    };

    PartFile() = default;
    ~PartFile();
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;
    PartFile(PartFile &&other) noexcept;

    // Opens and locks path. If path is already open here and still names
    // the same file, the descriptor and its lock are kept and only the mode
    // is applied (no moment without the lock). Locked: someone else holds
    // it (owner() says who) and nothing was changed.
    Result open(const QString &path, Mode mode);
    bool isOpen() const;
    QString path() const { return m_path; }
    // The locker found by the last open() that returned Locked.
    Owner owner() const { return m_owner; }
    // Writes all of data or fails.
    bool write(const char *data, qint64 size);
    // Writes all of data at offset, wherever the file ends, or fails: for
    // several connections that each fill their own range of one file. The
    // descriptor (and its lock) stays the same; write() appends again.
    bool writeAt(qint64 offset, const char *data, qint64 size);
    // The size of the open file as its descriptor tells it; -1 on error.
    qint64 size();
    // Puts what was written on the disk itself (fdatasync), so that the
    // file can take its final name; false with the reason if the system
    // reports an error.
    bool sync();
    // A second descriptor of the open file, for work that another thread
    // does while this one goes on (setting attributes, sync()). It shares
    // the lock, which ends only when the last descriptor of the file is
    // closed; closing the copy leaves it with this one. Not open, with the
    // reason, where that fails or no such descriptors exist (then do the
    // work here).
    PartFile duplicate() const;
    // Whether the path it was opened under still names the open file.
    bool isStillAtItsPath() const;
    // Gives the open file the name target, never replacing anything there
    // (NameTaken), while it stays open and locked. Moved: the path no
    // longer names the open file; nothing was renamed.
    Rename renameTo(const QString &target);
    // Deletes the open file's name, still holding its lock; false if the
    // path names some other file now.
    bool remove();
    // Closes the file; false if the system reports an error on the way.
    bool close();
    // Reads up to size bytes at offset, whatever the descriptor's position
    // (which writes keep at the end): the bytes read, 0 at the end of the
    // file, -1 with the reason. For the digest of what was written.
    qint64 readAt(qint64 offset, char *data, qint64 size);
    QString errorString() const { return m_error; }

    // Sets or removes a user extended attribute of the open file. Returns
    // false where the file system has none (no error: such a file system
    // simply keeps less).
    bool setAttribute(const char *name, const QByteArray &value);
    void removeAttribute(const char *name);
    // An attribute of path (links are not followed), at most 4 KiB; empty
    // when there is none.
    static QByteArray attribute(const QString &path, const char *name);

    // Whether path is a link of any kind (a dangling one included).
    static bool isLink(const QString &path);
    // Who holds the lock of path, without taking it.
    static Owner ownerOf(const QString &path);
    // The (device, inode) of path, without following links; (0, 0) if none.
    static QPair<quint64, quint64> identity(const QString &path);
    // Creates dir and its parents; false with the system's reason for the
    // call that failed ("Permission denied", "Not a directory").
    static bool makeFolder(const QString &dir, QString *error);

private:
    void setSystemError(int error);
    bool lock();

    // Whether the descriptor appends (O_APPEND), which writeAt() turns off:
    // Linux appends a pwrite() on such a descriptor, whatever its offset.
    bool setAppending(bool on);

    int m_fd = -1;
    bool m_positioned = false; // O_APPEND turned off by writeAt()
    QString m_path;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    Owner m_owner;
    QString m_error;
};

#endif // PARTFILE_H
