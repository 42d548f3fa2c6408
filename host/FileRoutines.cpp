/*
 * Gives the tools their shared file routines and their line scanners. Each open logs what it does
 * and lists the file through NoteFileOpened only when it succeeded. EraseTempFile never opens the
 * file, so it never writes through links. Tokenizer keeps a 1-based ScanPos between calls, so a
 * line is read by one First call followed by Next calls on the same line. Its scans see at most
 * kMaxShortText characters; WholeLineWords has no such limit.
 */
#include "host/FileRoutines.h"

#include "host/Dos.h"
#include "host/PathCase.h"
#include "host/ShortText.h"

#include <sys/stat.h>

namespace host {
namespace {

// Characters past kMaxShortText are invisible to every Tokenizer scan.
std::string_view shortView(std::string_view line) { return line.substr(0, kMaxShortText); }

void logIoResult(TextFile& file) { LogLine(file.ioResult() == 0 ? "ok" : "fail"); }

/// Whether any directory entry, a dangling link included, has this name.
bool entryExists(const std::string& name) {
    struct stat info {};
    // lstat does not follow links, so a link whose target is gone still counts as an entry and can
    // be removed.
    return ::lstat(resolveExisting(name).c_str(), &info) == 0;
}

/// 0 when the name may be removed: it is missing, or names no directory and no file that is
/// read-only (tested on what a link points to, as a write would be).
int erasable(const std::string& name) {
    const std::string path = resolveExisting(name);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return 0;
    }
    // stat follows the link, so a link to a read-only file is refused like the file itself.
    if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0) {
        return 0; // a dangling link
    }
    // Only the owner's write bit is tested.
    if (S_ISDIR(info.st_mode) || (info.st_mode & S_IWUSR) == 0) {
        return kAccessDenied;
    }
    return 0;
}

} // namespace

bool OpenForReading(TextFile& file, std::string_view name) {
    LogLine("Assigning In: " + std::string(name) + " (Current Dir = " + CurrentDir() + " )");
    file.assign(name);
    // Only a successful open is listed, so the open-file list never holds a file that failed to
    // open.
    file.reset();
    const bool ok = file.ioResult() == 0;
    LogLine("Assign result:" + std::string(name) + (ok ? " ok" : " fail"));
    if (ok) {
        NoteFileOpened(file);
    }
    return ok;
}

bool OpenForWriting(TextFile& file, std::string_view name) {
    LogLine("Assigning Out: " + std::string(name) + " (Current Dir = " + CurrentDir() + " )");
    file.assign(name);
    file.rewrite();
    const bool ok = file.ioResult() == 0;
    if (ok) {
        NoteFileOpened(file);
    }
    return ok;
}

bool OpenForAppend(TextFile& file, std::string_view name) {
    file.assign(name);
    file.append();
    const bool ok = file.ioResult() == 0;
    if (ok) {
        NoteFileOpened(file);
    }
    return ok;
}

void EraseTempFile(TextFile& file, std::string_view name) {
    const std::string prefix = "Erase File: " + std::string(name);
    LogLine(prefix + " 1:assign");
    file.assign(name);
    logIoResult(file);
    // The name alone is removed. Opening the file to empty it first would reach every other
    // name of it: a hard link, or the file a symbolic link points to.
    LogLine(prefix + " 2:rewrite");
    // The log still shows four steps, but step 2 only checks whether the name may be removed;
    // nothing is written.
    const int refused = erasable(file.name());
    LogLine(refused == 0 ? "ok" : "fail");
    LogLine(prefix + " 3:close");
    LogLine("CloseFile: " + file.name());
    if (refused == 0) {
        LogLine("File Closed: " + file.name());
    }
    LogLine(refused == 0 ? "ok" : "fail");
    LogLine(prefix + " 4:erase");
    if (refused != 0) {
        LogLine("fail");
    } else if (entryExists(file.name())) {
        file.erase();
        logIoResult(file);
    } else {
        LogLine("ok");
    }
    LogLine("Erase Done");
}

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '|'; }

// Runs of separators give no empty words: "a,,b c" gives "a", "b", "c".
std::vector<std::string> WholeLineWords(std::string_view line) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && isSeparator(line[pos])) {
            ++pos;
        }
        const std::size_t start = pos;
        while (pos < line.size() && !isSeparator(line[pos])) {
            ++pos;
        }
        if (pos > start) {
            words.emplace_back(line.substr(start, pos - start));
        }
    }
    return words;
}

void DropByteOrderMark(std::string& firstLine) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // The mark is removed only at the very start of the line.
    if (firstLine.starts_with(kByteOrderMark)) {
        firstLine.erase(0, kByteOrderMark.size());
    }
}

// ScanPos 1 is the first character, and ScanPos past the length means the line is used up.
std::string Tokenizer::FirstToken(std::string_view line) {
    ScanPos = 1;
    return NextToken(line);
}

std::string Tokenizer::NextToken(std::string_view line) {
    line = shortView(line);
    const int length = static_cast<int>(line.size());
    std::string token;
    if (ScanPos < 1) {
        ScanPos = 1;
    }
    // Leading separators are skipped, so separators at the end of a line give an empty token.
    while (ScanPos <= length && isSeparator(line[ScanPos - 1])) {
        ++ScanPos;
    }
    // The separator that ends the token is consumed too. For "ab, c", FirstToken gives "ab" with
    // ScanPos 4, and NextToken skips the blank and gives "c".
    while (ScanPos <= length) {
        const char c = line[ScanPos - 1];
        ++ScanPos;
        if (isSeparator(c)) {
            break;
        }
        token.push_back(c);
    }
    return token;
}

std::string Tokenizer::NextWord(std::string_view line) {
    std::string token = NextToken(line);
    // The comment token is still consumed; the caller sees the same empty result as at the end of
    // the line.
    if (!token.empty() && (token[0] == '"' || token[0] == '#')) {
        return {};
    }
    return token;
}

char Tokenizer::FirstVectorChar(std::string_view line) {
    ScanPos = 1;
    return NextVectorChar(line);
}

char Tokenizer::NextVectorChar(std::string_view line) {
    line = shortView(line);
    const int length = static_cast<int>(line.size());
    auto read = [&]() -> char {
        // Out of range gives '\0', and every separator is read as ' '.
        if (ScanPos >= 1 && ScanPos <= length) {
            const char c = line[ScanPos - 1];
            ++ScanPos;
            return isSeparator(c) ? ' ' : c;
        }
        return '\0';
    };
    char c = read();
    // The loop can stop on ' ' when the line ends in separators; that case is handled below.
    while (c == ' ' && ScanPos <= length) {
        c = read();
    }
    // Stepping back leaves ScanPos on the comment or the final separator, so every later call
    // gives '\0' again. For "1 0 #x", the calls give '1', '0', then '\0' with ScanPos 5 pointing
    // at '#'.
    if (c == '"' || c == '#' || c == ' ') {
        --ScanPos;
        return '\0';
    }
    return c;
}

} // namespace host
