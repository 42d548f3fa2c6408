// Helpers the tests share: a temporary working directory, file access, a settable clock and a
// way to run programs of the program directory.
#pragma once

#include "host/Dos.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace testsupport {

/// A fresh directory that is the current directory for the guard's lifetime.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
bool exists(const std::string& path);

/// Text with every LF turned into CR LF (expected file contents written readably).
std::string crlf(const std::string& text);

/// Sets the tools' clock for the guard's lifetime; each reading advances it by `step` hundredths.
class FakeClock {
public:
    explicit FakeClock(host::LocalTime start, int stepHundredths = 0);
    ~FakeClock();
    host::LocalTime& time() { return time_; }

private:
    host::LocalTime time_;
    int step_;
};

/// Files of this process cannot grow past `bytes` for the guard's lifetime: a write beyond fails
/// as on a full disk, instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uintmax_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = nullptr;
};

/// The directory of the built programs.
std::string programDir();

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

/// Runs a program of the program directory in the current directory, feeding `input` to it.
ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = {});

/// `toolrun NAME WORDS...` in the current directory; the console lines it printed.
std::vector<std::string> toolrun(const std::string& name, const std::vector<std::string>& words,
                                 const std::string& input = {});

/// A program of the program directory started in the current directory, whose console lines are
/// read as it prints them, so that a test can act at a chosen moment of its run. Its standard
/// input is a pipe that stays open until closeInput(); the program is killed at the guard's end
/// if it is still running.
class RunningProgram {
public:
    RunningProgram(const std::string& program, const std::vector<std::string>& args);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    void writeInput(const std::string& text);
    void closeInput();
    /// Reads console lines up to one that holds `text`; false when the output ends first.
    bool waitForLine(const std::string& text);
    void signal(int signal);
    /// Waits for the end; the wait status as waitpid gives it.
    int wait();
    /// Every line read so far; after wait(), every line the program printed.
    const std::vector<std::string>& lines() const { return lines_; }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
    std::vector<std::string> lines_;
};

/// Every entry of a directory, each regular file with its bytes (other kinds with a note of their
/// kind), for comparing a folder before and after a run.
std::map<std::string, std::string> folderState(const std::string& dir = ".");

/// The lines of a text (LF or CR LF ends).
std::vector<std::string> splitLines(const std::string& text);

} // namespace testsupport
