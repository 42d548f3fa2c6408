/*
 * Finds files whose names may differ from the request in ASCII case. Each public function first
 * turns '\' into '/' and tries the path exactly. Only when nothing stands there does it walk the
 * path one component at a time, looking each up in a directory listing. resolveExisting needs
 * every component to exist, while resolveForWriting lets the last one be new. When the walk fails,
 * the native path comes back unchanged.
 */
#include "host/PathCase.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace host {
namespace {

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool exists(const std::string& path) {
    struct stat st{};
    // lstat, so a link whose target is missing still counts as present and is never traded for
    // another case of its name.
    return ::lstat(path.c_str(), &st) == 0;
}

/// The entry of `dir` that matches `name`: exact first, else the first case-insensitive match in
/// byte order. Empty when nothing matches.
std::string matchEntry(const std::string& dir, const std::string& name) {
    // dir is empty, meaning the current directory, or ends in '/' as resolveComponents builds it,
    // so plain concatenation gives the entry's path.
    const std::string prefix = dir.empty() ? std::string() : dir;
    if (exists(prefix + name)) {
        return name;
    }
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) {
        return {};
    }
    std::vector<std::string> matches;
    // "." and ".." are listed too but never match, because resolveComponents never passes them as
    // a name.
    while (dirent* e = ::readdir(d)) {
        std::string entry = e->d_name;
        if (equalsNoCase(entry, name)) {
            matches.push_back(entry);
        }
    }
    ::closedir(d);
    if (matches.empty()) {
        return {};
    }
    // Sorting makes the choice independent of listing order: with "Readme" and "README" present
    // and "readme" asked for, "README" wins, since 'E' sorts before 'e'.
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

/// Resolves every component of `path`; with `keepLast` the last component is looked up but kept
/// as written when it does not exist. Returns empty when a directory component does not exist.
std::string resolveComponents(const std::string& path, bool keepLast) {
    std::string result;
    std::size_t pos = 0;
    if (!path.empty() && path[0] == '/') {
        result = "/";
        pos = 1;
    }
    // With only "data/file.txt" on disk, "Data/File.TXT" becomes "data/" and then "data/file.txt";
    // empty components are dropped, so "a//b" comes out "a/b", and a trailing '/' stays.
    while (pos <= path.size()) {
        std::size_t slash = path.find('/', pos);
        const bool last = slash == std::string::npos;
        std::string part = path.substr(pos, last ? std::string::npos : slash - pos);
        // On the last part pos goes past the end, so the loop stops after it.
        pos = last ? path.size() + 1 : slash + 1;
        // "." and ".." are copied as written and never looked up.
        if (part.empty() || part == "." || part == "..") {
            if (!part.empty()) {
                result += part;
                if (!last) {
                    result += '/';
                }
            }
            continue;
        }
        std::string found = matchEntry(result, part);
        if (found.empty()) {
            // Only the last component may be missing, for a file that is about to be made.
            if (last && keepLast) {
                return result + part;
            }
            return {};
        }
        result += found;
        if (!last) {
            result += '/';
        }
    }
    return result;
}

} // namespace

bool equalsNoCase(std::string_view a, std::string_view b) {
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

std::string nativePath(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

std::string resolveExisting(std::string_view path) {
    std::string p = nativePath(path);
    // An exact hit skips every directory scan.
    if (p.empty() || exists(p)) {
        return p;
    }
    std::string resolved = resolveComponents(p, false);
    return resolved.empty() ? p : resolved;
}

std::string resolveForWriting(std::string_view path) {
    std::string p = nativePath(path);
    if (p.empty() || exists(p)) {
        return p;
    }
    std::string resolved = resolveComponents(p, true);
    return resolved.empty() ? p : resolved;
}

bool fileExists(std::string_view path) {
    struct stat st{};
    std::string p = resolveExisting(path);
    // stat follows links here, unlike the lookup, so a link is judged by what it leads to.
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool directoryExists(std::string_view path) {
    struct stat st{};
    std::string p = resolveExisting(path);
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool changeDirectory(std::string_view path) {
    std::string p = resolveExisting(path);
    return !p.empty() && ::chdir(p.c_str()) == 0;
}

} // namespace host
