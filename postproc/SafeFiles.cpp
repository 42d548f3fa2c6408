/*
 * Gives Paxtrel the file operations it needs: finding a name without regard to ASCII case, reading
 * only regular files, and writing a whole buffer to a descriptor. Reading is done with stat before
 * open, then fstat on the open descriptor, so a name that is not a regular file is refused, and
 * the opened object is checked again in case the name changed in between. Failures reach the
 * caller as FileError with a message for the user, except writeAll, which returns the errno value
 * instead.
 */
#include "postproc/SafeFiles.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace postproc {
namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal only at equal length. Bytes outside A–Z are compared exactly, so non-ASCII letters must
// match as written.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

// The special kinds are tested first. A mode that is none of these and not regular is reported as
// "no regular file".
std::string kindOfFile(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "a named pipe";
    }
    if (S_ISDIR(mode)) {
        return "a directory";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    return S_ISREG(mode) ? "a regular file" : "no regular file";
}

std::optional<std::string> findIgnoringCase(const std::string& path) {
    struct stat info;
    // lstat does not follow a link, so a name that exists as written is returned even when it is a
    // dangling link.
    if (::lstat(path.c_str(), &info) == 0) {
        return path;
    }
    const std::size_t slash = path.rfind('/');
    // The prefix keeps its slash: "dir/x.equ" gives "dir/" and "x.equ", "/x" gives "/". Only the
    // last element is matched without case; the directory part must exist as written.
    const std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = path.substr(prefix.size());
    DIR* dir = ::opendir(prefix.empty() ? "." : prefix.c_str());
    if (dir == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view candidate = entry->d_name;
        // Taking the smallest match makes the result the same whatever order readdir returns the
        // entries in. "A.EQU" is chosen over "a.equ" because 'A' sorts before 'a'.
        if (equalIgnoringCase(candidate, name) && (!found || candidate < *found)) {
            found = std::string(candidate);
        }
    }
    ::closedir(dir);
    if (found) {
        return prefix + *found;
    }
    return std::nullopt;
}

InputFile readRegularFile(const std::string& path) {
    const auto refuse = [&](mode_t mode) {
        return FileError("Cannot read " + path + ": it is " + kindOfFile(mode) +
                         ", not a regular file");
    };
    struct stat info;
    // stat follows links, so a link to a regular file is accepted, while a pipe or device is
    // refused here without ever being opened.
    if (::stat(path.c_str(), &info) != 0) {
        const int error = errno;
        throw FileError("Cannot open " + path + ": " + std::strerror(error));
    }
    if (!S_ISREG(info.st_mode)) {
        throw refuse(info.st_mode);
    }
    // Not waiting in the open should the name have become a named pipe meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw FileError("Cannot open " + path + ": " + std::strerror(error));
    }
    InputFile input;
    // fstat checks the object that was actually opened, because the name may have been replaced
    // after the stat above.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw refuse(info.st_mode);
    }
    // Device and inode tell the caller which file the bytes came from, even if the name is later
    // changed.
    input.device = info.st_dev;
    input.inode = info.st_ino;
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried. Any other error closes the descriptor before
        // throwing, so it is not leaked.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw FileError("Cannot read " + path + ": " + std::strerror(error));
        }
        if (n == 0) {
            break;
        }
        input.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return input;
}

int writeAll(int fd, std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return errno;
        }
        // A write that reports 0 bytes would otherwise loop forever, so it is treated as an I/O
        // error.
        if (n == 0) {
            return EIO;
        }
        // Partial writes are allowed: the view moves past what was written and the rest is tried
        // again.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

} // namespace postproc
