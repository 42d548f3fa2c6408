/*
 * Line, word and number parsing in the converters' forms, SVG escaping that checks UTF-8, and
 * reading and writing whole files. writeFileWhole writes a temporary file beside the target and
 * renames it over the target. It records the temporary file's path in fixed storage, where the
 * stop-signal handler installed by removePartialFilesOnStop can read it. The handler can only
 * remove that file if removePartialFilesOnStop has run before the write.
 */
#include "import/ImportText.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <sstream>
#include <unistd.h>

namespace import {

// Example: "a\r\nb\n" gives ["a","b"], "a\n\n" gives ["a",""], and "" gives no lines. A CR on a
// last line with no LF is kept.
std::vector<std::string> splitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool ended = end != std::string_view::npos;
        if (!ended) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (ended && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

// Example: "A 1 -2" gives ["A","1","-2"]. "A  1", " A" and an empty line give nullopt. Bytes from
// 0x80 up count as word characters.
std::optional<std::vector<std::string>> singleBlankWords(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : line) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) {
            return std::nullopt;
        }
        if (c == ' ') {
            if (word.empty()) {
                return std::nullopt;
            }
            words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (word.empty()) {
        return std::nullopt;
    }
    words.push_back(word);
    return words;
}

// "-0", "007", "+5" and "" are refused. At most 10 digits fit in int64 without overflow, and the
// range check then takes "-2147483648" and refuses "2147483648".
std::optional<std::int32_t> sheetNumber(std::string_view word) {
    const bool negative = !word.empty() && word[0] == '-';
    const std::string_view digits = negative ? word.substr(1) : word;
    if (digits.empty() || digits.size() > 10 || (digits[0] == '0' && digits.size() > 1) ||
        (negative && digits == "0")) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    value = negative ? -value : value;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

namespace {

/// The length of the well-formed UTF-8 sequence of a character XML allows at the start of
/// `text`, or 0: an overlong form, a surrogate, a code beyond U+10FFFF, U+FFFE, U+FFFF or a cut
/// sequence is none.
std::size_t utf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    // Lead bytes below 0xC2 are continuation bytes or two-byte forms that are always overlong;
    // leads above 0xF4 would decode past U+10FFFF.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (lead < 0xC2 || lead > 0xF4 || text.size() < length) {
        return 0;
    }
    // 0x7F >> length keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Indexed by length, this gives the smallest code each length may carry. For example, E0 80 80
    // decodes to 0, which is below 0x800, so it is refused as overlong. C3 A9 decodes to (0x03 <<
    // 6) | 0x29 = 0xE9 and is kept.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
        code == 0xFFFE || code == 0xFFFF) {
        return 0;
    }
    return length;
}

} // namespace

std::string svgEscape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // A valid sequence is copied whole, and the loop's ++ together with length - 1 steps
            // past its continuation bytes. A lone byte such as 0xE9 becomes "&#xE9;".
            if (u >= 0x80) {
                // Names come from files of any origin; a byte that starts no UTF-8 character is
                // taken as the Latin-1 character of that code, which is how such a name was
                // most likely meant, written as a reference so that the document stays UTF-8.
                const std::size_t length = utf8Length(text.substr(i));
                if (length == 0) {
                    static const char kHex[] = "0123456789ABCDEF";
                    out += "&#x";
                    out += kHex[u >> 4];
                    out += kHex[u & 0xF];
                    out += ';';
                } else {
                    out.append(text.substr(i, length));
                    i += length - 1;
                }
            } else if (u >= 32 && u != 127) {
                out += c;
            }
        }
    }
    return out;
}

std::optional<std::string> readFileWhole(const std::string& path) {
    // Binary mode keeps CR bytes, so splitTextLines sees the file's own line ends.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        return std::nullopt;
    }
    return content.str();
}

namespace {

// The file being written, which a stop signal must not leave behind: read by the handler, so
// kept in fixed storage, complete before `partialNamed` is set.
char partialPath[PATH_MAX];
// Set only while partialPath holds a complete, NUL-terminated name.
volatile sig_atomic_t partialNamed = 0;

// Twin of stopRun in host/RunFiles.cpp, which the import programs may not link.
extern "C" void removePartialAndStop(int signal) {
    // Unlinks the temporary file if one is named, then restores the default action and raises the
    // signal again, so the process ends with that signal's usual status.
    if (partialNamed) {
        ::unlink(partialPath);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

void removePartialFilesOnStop() {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction previous {};
        ::sigaction(signal, nullptr, &previous);
        // A signal that was ignored when the program started stays ignored.
        if (previous.sa_handler != SIG_IGN) {
            struct sigaction action {};
            action.sa_handler = removePartialAndStop;
            sigemptyset(&action.sa_mask);
            ::sigaction(signal, &action, nullptr);
        }
    }
}

bool writeFileWhole(const std::string& path, std::string_view content) {
    // The process id keeps two running imports from sharing a temporary file. A name too long for
    // the handler's fixed buffer counts as a failed write.
    const std::string temporary = path + ".part" + std::to_string(::getpid());
    if (temporary.size() >= sizeof partialPath) {
        return false;
    }
    // Cleared during the copy, so that a signal arriving then never reads a half-copied path.
    partialNamed = 0;
    std::memcpy(partialPath, temporary.c_str(), temporary.size() + 1);
    partialNamed = 1;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) {
        partialNamed = 0;
        return false;
    }
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        // An interrupted write is retried. A write returning 0 counts as failure, so the loop
        // cannot spin forever.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        done += ok ? static_cast<std::size_t>(n) : 0;
    }
    // close runs even after a failed write, and its own error also fails the write.
    ok = ::close(fd) == 0 && ok;
    if (ok) {
        ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    }
    // On any failure the temporary file is removed, and the target keeps its former content.
    if (!ok) {
        ::unlink(temporary.c_str());
    }
    partialNamed = 0;
    return ok;
}

bool removeFile(const std::string& path) {
    // errno is read only when unlink failed; a file that is already absent counts as removed.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

} // namespace import
