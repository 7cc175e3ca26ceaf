// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "partfile.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

PartFile::~PartFile()
{
    close();
}

PartFile::PartFile(PartFile &&other) noexcept
    : m_fd(other.m_fd)
    , m_file(other.m_file)
    , m_error(std::move(other.m_error))
{
    other.m_fd = -1;
    other.m_file = nullptr;
}

PartFile &PartFile::operator=(PartFile &&other) noexcept
{
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        m_file = other.m_file;
        m_error = std::move(other.m_error);
        other.m_fd = -1;
        other.m_file = nullptr;
    }
    return *this;
}

void PartFile::setSystemError()
{
#ifdef Q_OS_UNIX
    m_error = QString::fromLocal8Bit(std::strerror(errno));
#endif
}

bool PartFile::isLink(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISLNK(info.st_mode) || (S_ISREG(info.st_mode) && info.st_nlink > 1);
#else
    const QFileInfo info(path);
    return info.isSymLink() || info.isShortcut();
#endif
}

PartFile::Result PartFile::open(const QString &path, Mode mode)
{
    close();
    m_error.clear();
#ifdef Q_OS_UNIX
    int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW;
    if (mode == Mode::Create)
        flags |= O_CREAT | O_EXCL;
    if (mode == Mode::Append)
        flags |= O_APPEND;
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // O_NOFOLLOW reports a symbolic link as ELOOP.
        if (errno == ELOOP || isLink(path))
            return Result::IsLink;
        setSystemError();
        return Result::Failed;
    }
    // A second hard link, or something that is not a plain file, was put
    // there by someone else: writing would change it too.
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1) {
        ::close(fd);
        return Result::IsLink;
    }
    if (mode == Mode::Truncate && ::ftruncate(fd, 0) != 0) {
        setSystemError();
        ::close(fd);
        return Result::Failed;
    }
    m_fd = fd;
    return Result::Opened;
#else
    if (isLink(path))
        return Result::IsLink;
    auto *file = new QFile(path);
    QIODevice::OpenMode openMode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    if (mode == Mode::Create)
        openMode |= QIODevice::NewOnly;
    else if (mode == Mode::Append)
        openMode |= QIODevice::Append;
    else
        openMode |= QIODevice::Truncate | QIODevice::ExistingOnly;
    if (!file->open(openMode)) {
        m_error = file->errorString();
        delete file;
        return Result::Failed;
    }
    m_file = file;
    return Result::Opened;
#endif
}

bool PartFile::isOpen() const
{
    return m_fd >= 0 || m_file;
}

bool PartFile::write(const char *data, qint64 size)
{
#ifdef Q_OS_UNIX
    if (m_fd < 0) {
        m_error = QStringLiteral("the file is not open");
        return false;
    }
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            setSystemError();
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
#else
    auto *file = static_cast<QFile *>(m_file);
    if (!file) {
        m_error = QStringLiteral("the file is not open");
        return false;
    }
    if (file->write(data, size) != size) {
        m_error = file->errorString();
        return false;
    }
    return true;
#endif
}

namespace {
#ifdef Q_OS_UNIX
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
#endif
} // namespace

bool PartFile::sync()
{
#ifdef Q_OS_UNIX
    if (m_fd < 0) {
        m_error = QStringLiteral("the file is not open");
        return false;
    }
    if (syncDescriptor(m_fd) != 0) {
        setSystemError();
        return false;
    }
    return true;
#else
    auto *file = static_cast<QFile *>(m_file);
    if (!file) {
        m_error = QStringLiteral("the file is not open");
        return false;
    }
    if (!file->flush()) {
        m_error = file->errorString();
        return false;
    }
    return true;
#endif
}

bool PartFile::sync(const QString &path, QString *error)
{
#ifdef Q_OS_UNIX
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    const bool ok = fd >= 0 && syncDescriptor(fd) == 0;
    if (!ok && error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    if (fd >= 0)
        ::close(fd);
    return ok;
#else
    Q_UNUSED(path);
    Q_UNUSED(error);
    return true;
#endif
}

bool PartFile::close()
{
    bool ok = true;
#ifdef Q_OS_UNIX
    if (m_fd >= 0) {
        // Some file systems report a full disk only here.
        if (::close(m_fd) != 0 && errno != EINTR) {
            setSystemError();
            ok = false;
        }
        m_fd = -1;
    }
#else
    if (auto *file = static_cast<QFile *>(m_file)) {
        ok = file->flush();
        if (!ok)
            m_error = file->errorString();
        delete file;
        m_file = nullptr;
    }
#endif
    return ok;
}
