// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// The client builds on POSIX systems only (the top-level CMakeLists.txt
// refuses it on Windows): descriptors, open flags, links and locks are the
// system's own calls here, with Linux's extras (extended attributes,
// renameat2) where it has them.

#include "partfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <utility>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif

namespace {
// The lock covers [0, PidBase), far beyond any file's end; a second lock of
// one byte at PidBase + pid tells others who holds it, since the kernel
// reports -1 as the process of an open-file-description lock.
const off_t PidBase = off_t(1) << 62;

bool lockRange(int fd, off_t start, off_t length)
{
#ifdef F_OFD_SETLK
    // Zeroed because the kernel demands l_pid 0 for these locks. The call does not wait: a
    // conflict fails at once, and lock() reads the reason from errno.
    struct flock range = {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    return ::fcntl(fd, F_OFD_SETLK, &range) == 0;
#else
    Q_UNUSED(fd);
    Q_UNUSED(start);
    Q_UNUSED(length);
    // The code by which lock() knows to try flock() instead.
    errno = EINVAL;
    return false;
#endif
}

// The first lock that conflicts with a write lock of [start, start+length);
// false with l_type F_UNLCK when there is none.
bool findLock(int fd, off_t start, off_t length, struct flock *found)
{
#ifdef F_OFD_GETLK
    *found = {};
    found->l_type = F_WRLCK;
    found->l_whence = SEEK_SET;
    found->l_start = start;
    found->l_len = length;
    // True says only that the question could be asked; l_type then tells whether there is a
    // conflict. Callers must test both, as a failed call can leave F_WRLCK in l_type.
    return ::fcntl(fd, F_OFD_GETLK, found) == 0;
#else
    Q_UNUSED(fd);
    Q_UNUSED(start);
    Q_UNUSED(length);
    found->l_type = F_UNLCK;
    return false;
#endif
}

int openNoFollow(const QString &path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}
} // namespace

bool PartFile::Owner::isThisProcess() const
{
    return pid == qint64(::getpid());
}

QString PartFile::Owner::describe() const
{
    if (pid <= 0)
        return QCoreApplication::translate("PartFile", "another program");
    // The kernel's name of the process, cut at 15 characters.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    QString name;
    if (comm.open(QIODevice::ReadOnly))
        name = QString::fromLocal8Bit(comm.readAll()).trimmed();
    const QString ours = QStringLiteral("velmora-downloader");
    // The cut name of this program is "velmora-downloa", so a prefix is compared, not the whole.
    // The test for an empty name is needed because every string starts with an empty one; the name
    // is empty when the process is gone or there is no /proc.
    if (!name.isEmpty() && ours.startsWith(name))
        return QCoreApplication::translate("PartFile", "another velmora-downloader, process %1")
            .arg(pid);
    if (!name.isEmpty())
        return QCoreApplication::translate("PartFile", "another program (%1), process %2")
            .arg(name)
            .arg(pid);
    return QCoreApplication::translate("PartFile", "another program, process %1").arg(pid);
}

PartFile::~PartFile()
{
    close();
}

PartFile::PartFile(PartFile &&other) noexcept
    : m_fd(other.m_fd)
    , m_positioned(other.m_positioned)
    , m_path(std::move(other.m_path))
    , m_device(other.m_device)
    , m_inode(other.m_inode)
    , m_owner(other.m_owner)
    , m_error(std::move(other.m_error))
{
    other.m_fd = -1;
}

void PartFile::setSystemError(int error)
{
    m_error = QString::fromLocal8Bit(std::strerror(error));
}

bool PartFile::isLink(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISLNK(info.st_mode) || (S_ISREG(info.st_mode) && info.st_nlink > 1);
}

QPair<quint64, quint64> PartFile::identity(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
        return qMakePair(quint64(info.st_dev), quint64(info.st_ino));
    return qMakePair(quint64(0), quint64(0));
}

PartFile::Owner PartFile::ownerOf(const QString &path)
{
    Owner owner;
    const int fd = openNoFollow(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return owner;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        owner.exists = true;
        owner.device = quint64(info.st_dev);
        owner.inode = quint64(info.st_ino);
        struct flock found;
        if (findLock(fd, 0, PidBase, &found) && found.l_type != F_UNLCK) {
            owner.locked = true;
            if (findLock(fd, PidBase, 0, &found) && found.l_type != F_UNLCK)
                owner.pid = qint64(found.l_start - PidBase);
        } else if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            // Where the system has no open-file-description locks.
            owner.locked = true;
        }
    }
    ::close(fd);
    return owner;
}

bool PartFile::makeFolder(const QString &dir, QString *error)
{
    const QString clean = QDir::cleanPath(QDir(dir).absolutePath());
    struct stat info;
    if (::stat(QFile::encodeName(clean).constData(), &info) == 0 && S_ISDIR(info.st_mode))
        return true;
    // Each level in turn, so that the reason is that of the level that
    // could not be made.
    int from = 1;
    for (;;) {
        const int slash = clean.indexOf(QLatin1Char('/'), from);
        const QString level = slash < 0 ? clean : clean.left(slash);
        const QByteArray name = QFile::encodeName(level);
        if (::mkdir(name.constData(), 0777) != 0) {
            int failure = errno;
            if (failure == EEXIST) {
                failure = 0;
                if (::stat(name.constData(), &info) != 0)
                    failure = errno;
                else if (!S_ISDIR(info.st_mode))
                    failure = ENOTDIR;
            }
            if (failure != 0) {
                if (error)
                    *error = QString::fromLocal8Bit(std::strerror(failure));
                return false;
            }
        }
        if (slash < 0)
            return true;
        from = slash + 1;
    }
}

bool PartFile::lock()
{
    m_owner = Owner();
    if (lockRange(m_fd, 0, PidBase)) {
        // Only a hint for others: the lock above is what protects the file.
        lockRange(m_fd, PidBase + off_t(::getpid()), 1);
        return true;
    }
    const int failure = errno;
    if (failure == EINVAL || failure == ENOSYS || failure == ENOLCK) {
        // No open-file-description locks here; flock() also belongs to the
        // open file.
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK)
            return true; // no locks at all on this file system
        m_owner.exists = true;
        m_owner.locked = true;
        return false;
    }
    m_owner.exists = true;
    m_owner.locked = true;
    struct flock found;
    if (findLock(m_fd, PidBase, 0, &found) && found.l_type != F_UNLCK)
        m_owner.pid = qint64(found.l_start - PidBase);
    m_owner.device = m_device;
    m_owner.inode = m_inode;
    return false;
}

PartFile::Result PartFile::open(const QString &path, Mode mode)
{
    m_error.clear();
    if (m_fd >= 0 && path == m_path && isStillAtItsPath()) {
        // Ours already, and locked: keep the lock, apply the mode.
        if (mode != Mode::Append && ::ftruncate(m_fd, 0) != 0) {
            setSystemError(errno);
            return Result::Failed;
        }
        return Result::Opened;
    }
    close();
    // Appending always: every write goes to the end, whatever the mode.
    // Readable too, for the digest of what is there (readAt()).
    int flags = O_RDWR | O_APPEND;
    if (mode == Mode::Create)
        flags |= O_CREAT | O_EXCL;
    const int fd = openNoFollow(path, flags, 0666);
    if (fd < 0) {
        const int failure = errno;
        // O_NOFOLLOW reports a symbolic link as ELOOP.
        if (failure == ELOOP || isLink(path))
            return Result::IsLink;
        setSystemError(failure);
        return Result::Failed;
    }
    // A second hard link, or something that is not a plain file, was put
    // there by someone else: writing would change it too.
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        setSystemError(errno);
        ::close(fd);
        return Result::Failed;
    }
    if (!S_ISREG(info.st_mode) || info.st_nlink != 1) {
        ::close(fd);
        return Result::IsLink;
    }
    m_fd = fd;
    m_positioned = false;
    m_path = path;
    m_device = quint64(info.st_dev);
    m_inode = quint64(info.st_ino);
    if (!lock()) {
        // Someone else writes it: close without having changed anything.
        ::close(m_fd);
        m_fd = -1;
        m_path.clear();
        return Result::Locked;
    }
    // Between open and lock the name may have been given to another file
    // (the holder renamed it when it finished): this one is not ours.
    if (!isStillAtItsPath()) {
        close();
        m_error = QCoreApplication::translate("PartFile",
                                              "it was renamed or replaced while being opened");
        return Result::Failed;
    }
    if (mode == Mode::Truncate && ::ftruncate(m_fd, 0) != 0) {
        setSystemError(errno);
        close();
        return Result::Failed;
    }
    return Result::Opened;
}

bool PartFile::isOpen() const
{
    return m_fd >= 0;
}

bool PartFile::isStillAtItsPath() const
{
    if (m_fd < 0)
        return false;
    const QPair<quint64, quint64> named = identity(m_path);
    return named.first == m_device && named.second == m_inode;
}

bool PartFile::write(const char *data, qint64 size)
{
    if (m_fd < 0) {
        m_error = QCoreApplication::translate("PartFile", "the file is not open");
        return false;
    }
    if (m_positioned && !setAppending(true))
        return false;
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            setSystemError(errno);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool PartFile::setAppending(bool on)
{
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags < 0 || ::fcntl(m_fd, F_SETFL, on ? flags | O_APPEND : flags & ~O_APPEND) != 0) {
        setSystemError(errno);
        return false;
    }
    m_positioned = !on;
    return true;
}

bool PartFile::writeAt(qint64 offset, const char *data, qint64 size)
{
    if (m_fd < 0) {
        m_error = QCoreApplication::translate("PartFile", "the file is not open");
        return false;
    }
    if (!m_positioned && !setAppending(false))
        return false;
    while (size > 0) {
        const ssize_t written = ::pwrite(m_fd, data, size_t(size), off_t(offset));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            setSystemError(errno);
            return false;
        }
        data += written;
        size -= written;
        offset += written;
    }
    return true;
}

qint64 PartFile::size()
{
    struct stat info;
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0) {
        if (m_fd < 0)
            m_error = QCoreApplication::translate("PartFile", "the file is not open");
        else
            setSystemError(errno);
        return -1;
    }
    return qint64(info.st_size);
}

namespace {
int syncDescriptor(int fd)
{
    int result;
    do {
#if defined(Q_OS_LINUX)
        // The data and what is needed to read it back; not the times.
        result = ::fdatasync(fd);
#else
        result = ::fsync(fd);
#endif
    } while (result != 0 && errno == EINTR);
    return result;
}
} // namespace

bool PartFile::sync()
{
    if (m_fd < 0) {
        m_error = QCoreApplication::translate("PartFile", "the file is not open");
        return false;
    }
    if (syncDescriptor(m_fd) != 0) {
        setSystemError(errno);
        return false;
    }
    return true;
}

PartFile PartFile::duplicate() const
{
    PartFile copy;
    if (m_fd < 0) {
        copy.m_error = QCoreApplication::translate("PartFile", "the file is not open");
        return copy;
    }
    copy.m_fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (copy.m_fd < 0) {
        copy.setSystemError(errno);
        return copy;
    }
    copy.m_path = m_path;
    copy.m_device = m_device;
    copy.m_inode = m_inode;
    copy.m_positioned = m_positioned;
    return copy;
}

PartFile::Rename PartFile::renameTo(const QString &target)
{
    m_error.clear();
    if (!isStillAtItsPath())
        return Rename::Moved;
    const QByteArray from = QFile::encodeName(m_path);
    const QByteArray to = QFile::encodeName(target);
    int result = -1;
#ifdef Q_OS_LINUX
    result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (result != 0 && errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        const int failure = errno;
        if (failure == EEXIST)
            return Rename::NameTaken;
        setSystemError(failure);
        return Rename::Failed;
    }
#endif
    if (result != 0) {
        // A file system without renameat2's flags: a second name that
        // cannot replace anything, then the first name goes.
        if (::link(from.constData(), to.constData()) != 0) {
            const int failure = errno;
            if (failure == EEXIST)
                return Rename::NameTaken;
            setSystemError(failure);
            return Rename::Failed;
        }
        ::unlink(from.constData());
    }
    m_path = target;
    return Rename::Done;
}

bool PartFile::remove()
{
    if (!isStillAtItsPath())
        return false;
    if (::unlink(QFile::encodeName(m_path).constData()) != 0) {
        setSystemError(errno);
        return false;
    }
    return true;
}

bool PartFile::setAttribute(const char *name, const QByteArray &value)
{
#ifdef Q_OS_LINUX
    // Flags 0 creates the attribute or replaces an old value. A failure sets no m_error: false is
    // all the caller learns.
    return m_fd >= 0 && ::fsetxattr(m_fd, name, value.constData(), size_t(value.size()), 0) == 0;
#else
    Q_UNUSED(name);
    Q_UNUSED(value);
    return false;
#endif
}

void PartFile::removeAttribute(const char *name)
{
#ifdef Q_OS_LINUX
    if (m_fd >= 0)
        ::fremovexattr(m_fd, name);
#else
    Q_UNUSED(name);
#endif
}

QByteArray PartFile::attribute(const QString &path, const char *name)
{
#ifdef Q_OS_LINUX
    QByteArray value(4096, Qt::Uninitialized);
    const ssize_t size =
        ::lgetxattr(QFile::encodeName(path).constData(), name, value.data(), size_t(value.size()));
    // Covers a missing attribute, an empty one and one of more than 4096 bytes, which the call
    // refuses rather than cuts. The caller sees an empty value for each.
    if (size <= 0)
        return QByteArray();
    value.truncate(int(size));
    return value;
#else
    Q_UNUSED(path);
    Q_UNUSED(name);
    return QByteArray();
#endif
}

bool PartFile::close()
{
    bool ok = true;
    m_path.clear();
    if (m_fd >= 0) {
        // Some file systems report a full disk only here.
        if (::close(m_fd) != 0 && errno != EINTR) {
            setSystemError(errno);
            ok = false;
        }
        m_fd = -1;
        m_positioned = false;
    }
    return ok;
}

qint64 PartFile::readAt(qint64 offset, char *data, qint64 size)
{
    if (m_fd < 0) {
        m_error = QStringLiteral("the file is not open");
        return -1;
    }
    for (;;) {
        const ssize_t read = ::pread(m_fd, data, size_t(size), off_t(offset));
        if (read >= 0)
            return qint64(read);
        if (errno != EINTR) {
            setSystemError(errno);
            return -1;
        }
    }
}
