/*
 * Opens a path for reading only when it names a regular file, checking both before and after the
 * open, and otherwise reports what kind of thing the path names.
 */
#include "gui/RegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gui {
namespace {

QString kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return QStringLiteral("a named pipe");
    }
    if (S_ISDIR(mode)) {
        return QStringLiteral("a directory");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("a socket");
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return QStringLiteral("a device");
    }
    return QStringLiteral("no regular file");
}

} // namespace

RegularFileOpen openRegularFile(const QString& path, QFile& file) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::stat(native.constData(), &info) != 0) {
        // A missing or unreadable path gives opened false with an empty notRegular, which callers
        // report as not found.
        return {};
    }
    if (!S_ISREG(info.st_mode)) {
        return {false, kindOf(info.st_mode)};
    }
    // Not waiting in the open should the name have become a named pipe meanwhile.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    // Checks the opened descriptor again, because the name may have changed since the stat.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return {false, kindOf(info.st_mode)};
    }
    // With AutoCloseHandle the QFile closes fd itself, so only a failed open leaves the descriptor
    // to be closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    return {true, {}};
}

} // namespace gui
