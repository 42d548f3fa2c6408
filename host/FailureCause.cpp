/*
 * Looks at the file system after an open has failed and names a cause the user can act on, or
 * gives an empty string when none is found. A read failure is blamed only on a name that holds
 * something other than a regular file. A write failure is blamed on the file's folder, first for
 * write permission and then for free space. WithCause joins a cause to the message.
 */
#include "host/FailureCause.h"

#include "host/Dos.h"
#include "host/PathCase.h"
#include "host/TextFile.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace host {
namespace {

/// The folder of `name` in full, as the user knows it.
std::string folderOf(std::string_view name) {
    const std::string path = nativePath(name);
    const std::size_t slash = path.find_last_of('/');
    // The folder keeps its trailing '/', so "out/x.min" gives "out/"; a name without '/' leaves
    // the folder empty before ResolveDir.
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    ResolveDir(folder);
    return folder;
}

} // namespace

std::string ReadFailureCause(std::string_view name) {
    struct stat st {};
    // A failing stat, as for a missing name, gives no cause.
    if (::stat(resolveExisting(name).c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return "NOT A REGULAR FILE";
    }
    return {};
}

std::string WriteFailureCause(std::string_view name, int ioResult) {
    const std::string folder = folderOf(name);
    struct stat st {};
    // The same rule as the file routines': the owner may not write.
    if (::stat(folder.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0) {
        return "FOLDER " + folder + " CANNOT BE WRITTEN";
    }
    struct statvfs fs {};
    // The || stops early: when the tool already reports kDiskWriteError, the file system is not
    // asked. f_bavail is the count of blocks free to unprivileged users.
    if (ioResult == kDiskWriteError || (::statvfs(folder.c_str(), &fs) == 0 && fs.f_bavail == 0)) {
        return "PROBABLY DISK FULL";
    }
    return {};
}

std::string WithCause(std::string message, std::string_view cause) {
    if (!cause.empty()) {
        message += ", ";
        message += cause;
    }
    return message;
}

} // namespace host
