/*
 * Provides the host services the tools call on POSIX: logging, renaming and replacing files,
 * splitting paths, directory search with * and ? wildcards, a per-directory lock file, the clock,
 * and starting a tool either in-process or as a child process. Several services read process-wide
 * state held in function-local statics: the clock source, the program directory override and the
 * handlers for pending events, line questions and cover selection. Each is empty until its setter
 * runs and then replaces the default. RunTool and StartProgram record how the last program ended
 * in lastOutcome, which LastProgramOutcome returns; a search keeps its matches in the SearchRec
 * that FindFirstEntry fills and FindNextEntry drains.
 */
#include "host/Dos.h"

#include "host/IORedirect.h"
#include "host/PathCase.h"
#include "host/ProgramOutcome.h"
#include "host/RunFiles.h"
#include "host/ShortText.h"
#include "host/SubExec.h"
#include "host/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <iterator>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <pthread.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Handed to posix_spawn, so a started program gets this process's environment.
extern char** environ;

namespace host {

// LogLine prints only while this is set.
bool DebugLog = false;

namespace {

// An empty source means the system clock. SetClockSource fills it; now() and Pause consult it.
ClockSource& clockSource() {
    static ClockSource source;
    return source;
}

LocalTime systemTime() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    ::localtime_r(&ts.tv_sec, &tm);
    LocalTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.weekday = tm.tm_wday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    // Hundredths come from nanoseconds by integer division; for example, 987654321 ns gives 98.
    t.hundredths = static_cast<int>(ts.tv_nsec / 10'000'000);
    return t;
}

LocalTime now() { return clockSource() ? clockSource()() : systemTime(); }

std::string& programDirOverride() {
    static std::string dir;
    return dir;
}

std::function<void()>& processEventsHandler() {
    static std::function<void()> handler;
    return handler;
}

AskLineHandler& askLineHandler() {
    static AskLineHandler handler;
    return handler;
}

SelectCoverHandler& selectCoverHandler() {
    static SelectCoverHandler handler;
    return handler;
}

// Works recursively, one pattern character at a time. '*' tries every suffix of the name, the
// empty one included; '?' takes any one character; other characters compare without case. Example:
// "*.min" against "A.MIN" succeeds once '*' has taken "A".
bool wildcardMatch(std::string_view pattern, std::string_view name) {
    if (pattern.empty()) {
        return name.empty();
    }
    if (pattern[0] == '*') {
        for (std::size_t i = 0; i <= name.size(); ++i) {
            if (wildcardMatch(pattern.substr(1), name.substr(i))) {
                return true;
            }
        }
        return false;
    }
    if (name.empty()) {
        return false;
    }
    if (pattern[0] != '?' && !equalsNoCase(pattern.substr(0, 1), name.substr(0, 1))) {
        return false;
    }
    return wildcardMatch(pattern.substr(1), name.substr(1));
}

// The value FindNextEntry returns once no entry remains.
constexpr int kNoMoreFiles = 18;

// RunTool resets it to a default outcome. StartProgram overwrites it only for a missing program, a
// failed start, a signal or a nonzero exit, so a clean exit or an in-process tool leaves the
// default.
ProgramOutcome lastOutcome;

} // namespace

void LogLine(std::string_view text) {
    if (DebugLog) {
        consoleLine(text);
    }
}

// Registers the file with FileControl; CloseLoggedFile takes it off again.
void NoteFileOpened(TextFile& file) { AddOpenFile(FileControl(), &file); }

void CloseLoggedFile(TextFile& file) {
    // Taken off the register before closing. "File Closed" is logged only when the close left no
    // I/O error.
    RemoveOpenFile(FileControl(), &file);
    LogLine("CloseFile: " + file.name());
    file.close();
    if (file.peekIoResult() == 0) {
        LogLine("File Closed: " + file.name());
    }
}

std::string CurrentDir() {
    char buffer[PATH_MAX];
    // If the working directory cannot be read, "." stands in for it.
    if (::getcwd(buffer, sizeof buffer) == nullptr) {
        return ".";
    }
    return buffer;
}

// Makes dir absolute by changing into it and reading the working directory, then changes back. An
// empty or unreachable dir becomes the current directory.
void ResolveDir(std::string& dir) {
    const std::string remembered = CurrentDir();
    if (!dir.empty() && changeDirectory(dir)) {
        dir = CurrentDir();
        if (::chdir(remembered.c_str()) != 0) {
            LogLine("Could not return to " + remembered);
        }
    } else {
        dir = remembered;
    }
}

// Never replaces an existing target. The lstat test refuses any name that already exists, a
// dangling link included, with kAccessDenied; link-then-unlink keeps the refusal even if a file
// appears meanwhile. If the old name cannot be removed, the new link is removed again so that only
// the old name remains, and the error is thrown.
void RenameFileTo(std::string_view oldName, std::string_view newName) {
    LogLine("Rename File: " + std::string(oldName) + " to " + std::string(newName));
    const std::string from = resolveExisting(oldName);
    // resolveForWriting finds a file that exists under another case; that one must stay too.
    const std::string to = resolveForWriting(newName);
    struct stat target {};
    if (::lstat(to.c_str(), &target) == 0) {
        throw IoError(kAccessDenied, std::string(newName));
    }
    // A link fails when the new name exists, so a file appearing meanwhile is not replaced either.
    if (::link(from.c_str(), to.c_str()) != 0) {
        // File systems without hard links: the test above has to do.
        if ((errno == EPERM || errno == ENOTSUP) && ::rename(from.c_str(), to.c_str()) == 0) {
            return;
        }
        throw IoError(errno == ENOENT ? kFileNotFound : kAccessDenied, std::string(oldName));
    }
    if (::unlink(from.c_str()) != 0) {
        const int code = errno == ENOENT ? kFileNotFound : kAccessDenied;
        ::unlink(to.c_str());
        throw IoError(code, std::string(oldName));
    }
}

// Unlike RenameFileTo, this replaces an existing target through rename. It returns false rather
// than throwing when the target may not be replaced or the rename fails.
bool ReplaceFile(std::string_view fromName, std::string_view toName) {
    LogLine("Replace File: " + std::string(toName) + " by " + std::string(fromName));
    const std::string from = resolveExisting(fromName);
    const std::string to = resolveForWriting(toName);
    return CanReplaceFile(toName) && ::rename(from.c_str(), to.c_str()) == 0;
}

// A missing target counts as replaceable. An existing one must be no directory and writable by its
// owner.
bool CanReplaceFile(std::string_view name) {
    struct stat target {};
    return ::stat(resolveForWriting(name).c_str(), &target) != 0 ||
           (!S_ISDIR(target.st_mode) && (target.st_mode & S_IWUSR) != 0);
}

// Either slash ends the directory part, which keeps its separator; the name keeps its extension;
// the extension starts at the name's last dot. Example: "a/b.c.min" gives "a/", "b.c.min" and
// ".min". A name without a dot gives an empty extension, and each part is cut to maxLength.
void SplitPath(std::string_view path, std::string& dir, std::string& name, std::string& ext,
               std::size_t maxLength) {
    const std::size_t sep = path.find_last_of("/\\");
    const std::size_t nameStart = sep == std::string_view::npos ? 0 : sep + 1;
    dir = cutShort(path.substr(0, nameStart), maxLength);
    name = cutShort(path.substr(nameStart), maxLength);
    const std::size_t dot = path.substr(nameStart).find_last_of('.');
    ext = dot == std::string_view::npos ? std::string()
                                        : cutShort(path.substr(nameStart + dot), maxLength);
}

std::string ProgramDir() {
    if (!programDirOverride().empty()) {
        return programDirOverride();
    }
    char buffer[PATH_MAX];
    // One byte is held back because readlink does not terminate the path; the string is built from
    // the returned length. If the link cannot be read, the working directory stands in.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        return CurrentDir() + "/";
    }
    std::string path(buffer, static_cast<std::size_t>(n));
    return path.substr(0, path.find_last_of('/') + 1);
}

void SetProgramDir(std::string dir) {
    // The trailing slash lets callers append a program name directly, as RunToolInMemo does. An
    // empty dir clears the override.
    if (!dir.empty() && dir.back() != '/') {
        dir += '/';
    }
    programDirOverride() = std::move(dir);
}

// Reads the whole directory at once and keeps the matching names in entry; the attribute mask is
// not used. An unopenable directory yields no entries, and the first call then returns
// kNoMoreFiles. With a mask such as "*", the entries "." and ".." match too.
int FindFirstEntry(std::string_view pattern, int /*attributeMask*/, SearchRec& entry) {
    const std::string native = nativePath(pattern);
    const std::size_t sep = native.find_last_of('/');
    const std::string dir = sep == std::string::npos ? std::string(".") : native.substr(0, sep + 1);
    const std::string mask = sep == std::string::npos ? native : native.substr(sep + 1);
    entry.pending.clear();
    entry.Name.clear();
    const std::string resolved = resolveExisting(dir);
    if (DIR* d = ::opendir(resolved.c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (wildcardMatch(mask, e->d_name)) {
                entry.pending.emplace_back(e->d_name);
            }
        }
        ::closedir(d);
    }
    // Handed out from the back.
    std::reverse(entry.pending.begin(), entry.pending.end());
    return FindNextEntry(entry);
}

int FindNextEntry(SearchRec& entry) {
    if (entry.pending.empty()) {
        entry.Name.clear();
        return kNoMoreFiles;
    }
    entry.Name = entry.pending.back();
    entry.pending.pop_back();
    return 0;
}

void FindCloseEntry(SearchRec& entry) {
    entry.pending.clear();
    entry.Name.clear();
}

// Only a lock that acquire kept has a descriptor; otherwise nothing is removed.
DirectoryLock::~DirectoryLock() {
    if (fd_ >= 0) {
        // Removed while still held, so that no other run can lock the name's old file meanwhile;
        // acquire() sees when the file it locked has lost its name.
        ::unlink(path_.c_str());
        ReleaseRunFile(path_);
        ::close(fd_);
    }
}

// Returns false only when another process holds the lock. Every other outcome returns true, with
// or without a held lock: a folder not writable, a file that cannot be opened, another flock
// error, or attempts running out.
bool DirectoryLock::acquire(std::string_view name) {
    path_ = nativePath(name);
    // A folder its owner may not write takes no lock file, by the rule of the file routines.
    const std::size_t slash = path_.find_last_of('/');
    const std::string folderName = slash == std::string::npos ? "." : path_.substr(0, slash + 1);
    struct stat folder {};
    if (::stat(folderName.c_str(), &folder) == 0 && (folder.st_mode & S_IWUSR) == 0) {
        return true;
    }
    // Registered before the file is made, so a stop signal cannot leave it; released again below
    // unless it becomes the lock of this run.
    AddRunFile(path_);
    // Each attempt opens, locks, then checks that the locked file is still the one under the name.
    // A previous holder that unlinked it in between forces a retry, at most 100 times.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Without waiting, so that a fifo under the name cannot hold the run.
        const int fd =
            ::open(path_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
        if (fd < 0) {
            ReleaseRunFile(path_);
            return true;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool heldElsewhere = errno == EWOULDBLOCK;
            ::close(fd);
            ReleaseRunFile(path_);
            return !heldElsewhere;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(path_.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            fd_ = fd;
            return true;
        }
        // The run that held it has ended and removed it: lock the name's new file.
        ::close(fd);
    }
    ReleaseRunFile(path_);
    return true;
}

void SetClockSource(ClockSource source) { clockSource() = std::move(source); }

void ReadClock(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second,
               std::uint16_t& hundredths) {
    const LocalTime t = now();
    hour = static_cast<std::uint16_t>(t.hour);
    minute = static_cast<std::uint16_t>(t.minute);
    second = static_cast<std::uint16_t>(t.second);
    hundredths = static_cast<std::uint16_t>(t.hundredths);
}

void ReadCalendar(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day,
                  std::uint16_t& weekday) {
    const LocalTime t = now();
    year = static_cast<std::uint16_t>(t.year);
    month = static_cast<std::uint16_t>(t.month);
    day = static_cast<std::uint16_t>(t.day);
    weekday = static_cast<std::uint16_t>(t.weekday);
}

void GetDateTime(std::int32_t& year, std::int32_t& month, std::int32_t& day,
                 std::int32_t& weekday, std::int32_t& hour, std::int32_t& minute) {
    // Calendar then clock; the seconds and hundredths are read but not returned.
    std::uint16_t y, mo, d, w, h, mi, s, hs;
    ReadCalendar(y, mo, d, w);
    ReadClock(h, mi, s, hs);
    year = y;
    month = mo;
    day = d;
    weekday = w;
    hour = h;
    minute = mi;
}

// n is in hundredths of a second, measured on seconds and hundredths within the minute. Example:
// starting at 59.90 (5990) with n = 20, the wait ends at 00.10, which counts as 10 + 6000 = 6010.
void Pause(std::int32_t n) {
    // The clock is read within one minute, so a longer wait could never end.
    n = std::clamp<std::int32_t>(n, 0, 5999);
    OutputWaiting();
    std::uint16_t h, m, s, hs;
    ReadClock(h, m, s, hs);
    const int start = s * 100 + hs;
    while (true) {
        ReadClock(h, m, s, hs);
        int current = s * 100 + hs;
        if (current < start) {
            current += 6000;
        }
        if (current >= start + n) {
            return;
        }
        // With a clock source set, the loop re-reads it without sleeping, so that source has to
        // move on by itself.
        if (!clockSource()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

ProgramOutcome LastProgramOutcome() {
    return lastOutcome;
}

// Example: an exit status of 3 gives "FAILED (EXIT STATUS 3)".
std::string DescribeOutcome(const ProgramOutcome& outcome) {
    switch (outcome.end) {
    case ProgramOutcome::End::Missing:
        return "IS MISSING";
    case ProgramOutcome::End::NotStarted:
        return "CANNOT BE STARTED";
    case ProgramOutcome::End::Signalled:
        return "CRASHED (SIGNAL " + std::to_string(outcome.code) + ")";
    case ProgramOutcome::End::Exited:
        return "FAILED (EXIT STATUS " + std::to_string(outcome.code) + ")";
    case ProgramOutcome::End::Ran:
        break;
    }
    return "ENDED WITHOUT A RESULT";
}

// Prefers an in-process tool created for the path and swallows any exception from it. Otherwise it
// starts the program as a child with show mode 7, which StartProgram does not use.
void RunTool(std::string_view exePath, std::string_view commandLine) {
    lastOutcome = ProgramOutcome{};
    std::unique_ptr<TSubExec> tool = CreateToolByPath(exePath);
    if (tool) {
        LogLine("Starting Application: " + std::string(exePath));
        LogLine("Inline APPL Started: " + tool->GetToolName());
        LogLine("Current Dir is: " + CurrentDir());
        try {
            tool->RunWithCommandLine(commandLine);
        } catch (...) {
            // A tool's failure has been reported by the tool or shows up in the files it left.
        }
        LogLine("Inline APPL Stopped: " + tool->GetToolName());
        return;
    }
    LogLine("Starting Application: " + std::string(exePath));
    LogLine("Current Dir is: " + CurrentDir());
    LogLine("Commandline is " + std::string(commandLine));
    StartProgram(exePath, commandLine, 7);
    LogLine("Application Ended: " + std::string(exePath));
}

// Splits by the common Windows rules. Backslashes are literal unless a quote follows: 2n
// backslashes before a quote give n backslashes and toggle quoting, while 2n+1 give n backslashes
// and a literal quote. Inside quotes, "" gives one quote. Example: a\\"b c" yields one argument
// a\b c, and a lone "" yields an empty argument.
std::vector<std::string> splitProgramArguments(std::string_view parameters) {
    std::vector<std::string> args;
    std::size_t i = 0;
    const std::size_t n = parameters.size();
    while (true) {
        while (i < n && (parameters[i] == ' ' || parameters[i] == '\t')) {
            ++i;
        }
        if (i >= n) {
            break;
        }
        std::string arg;
        bool quoted = false;
        while (i < n) {
            const char c = parameters[i];
            if (!quoted && (c == ' ' || c == '\t')) {
                break;
            }
            if (c == '\\') {
                std::size_t slashes = 0;
                while (i < n && parameters[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && parameters[i] == '"') {
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        arg.push_back('"');
                        ++i;
                    }
                } else {
                    arg.append(slashes, '\\');
                }
                continue;
            }
            if (c == '"') {
                if (quoted && i + 1 < n && parameters[i + 1] == '"') {
                    arg.push_back('"');
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg.push_back(c);
            ++i;
        }
        args.push_back(std::move(arg));
    }
    return args;
}

void StartProgram(std::string_view exePath, std::string_view parameters, int /*showMode*/) {
    const std::string path = resolveExisting(exePath);
    if (!fileExists(path)) {
        lastOutcome = {ProgramOutcome::End::Missing, 0};
        return;
    }
    std::vector<std::string> args = splitProgramArguments(parameters);
    // argv[0] is the resolved path, not the name the caller gave.
    args.insert(args.begin(), path);
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads from /dev/null, so it can never wait for input from our terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The program has no console of its own: what it prints goes to our standard error.
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    // It inherits no other handle: our files are close-on-exec, and this also catches a
    // descriptor that a library opened without that flag.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // The program ends on a stop signal even where ours are ignored (a run in the background).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    const sigset_t stops = StopSignals();
    posix_spawnattr_setsigdefault(&attributes, &stops);
    pid_t pid = 0;
    // Blocked until the guard is in place, so that a signal in between cannot miss the child.
    sigset_t previousMask;
    ::pthread_sigmask(SIG_BLOCK, &stops, &previousMask);
    // The child starts with the caller's original mask, not the one with the stop signals
    // temporarily blocked.
    sigset_t childMask = previousMask;
    posix_spawnattr_setsigmask(&attributes, &childMask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) {
        lastOutcome = {ProgramOutcome::End::NotStarted, rc};
        ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
        return;
    }
    {
        const WaitedProgram waited(pid);
        ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
        OutputWaiting();
        int status = 0;
        // Retried when a signal interrupts the wait, so status always comes from the ended child.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFSIGNALED(status)) {
            lastOutcome = {ProgramOutcome::End::Signalled, WTERMSIG(status)};
        } else if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
            // What the system's start of a program gives when it could not run it.
            lastOutcome = {ProgramOutcome::End::NotStarted, 127};
        } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            lastOutcome = {ProgramOutcome::End::Exited, WEXITSTATUS(status)};
        }
        ::pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    }
    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
}

// The tool's output goes into memo for the length of the run, which is cleared first. The program
// is looked up as ProgramDir plus name plus ".exe". Ignoring SIGXFSZ holds for the whole process
// from then on.
void RunToolInMemo(std::string_view name, std::string_view commandLine, LineList& memo) {
    // A file that may grow no further (a size limit) is a failed write that the tools report,
    // not a signal that ends the whole program.
    ::signal(SIGXFSZ, SIG_IGN);
    memo.clear();
    ProcessPendingEvents();
    OutputRedirect redirect(memo);
    RunTool(ProgramDir() + std::string(name) + ".exe", commandLine);
}

void SetProcessEventsHandler(std::function<void()> handler) {
    processEventsHandler() = std::move(handler);
}

void ProcessPendingEvents() {
    if (processEventsHandler()) {
        processEventsHandler()();
    }
}

void SetAskLineHandler(AskLineHandler handler) { askLineHandler() = std::move(handler); }

// With no handler set, the answer is an empty line.
std::string AskLine() { return askLineHandler() ? askLineHandler()() : std::string(); }

void SetSelectCoverHandler(SelectCoverHandler handler) {
    selectCoverHandler() = std::move(handler);
}

std::string SelectCover() {
    // With no handler set, the answer is "Q"; either way it is echoed to the console.
    std::string answer = selectCoverHandler() ? selectCoverHandler()() : std::string("Q");
    consoleLine(answer);
    return answer;
}

} // namespace host
