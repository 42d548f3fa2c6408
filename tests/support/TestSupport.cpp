/*
 * Test helpers that set up and undo process state, handle files, and run built programs. TempDir,
 * FileSizeLimit and FakeClock each change state (the current directory, the file-size limit with
 * SIGXFSZ, the tools' clock source) in the constructor and put it back in the destructor, so their
 * lifetimes should nest. runProgram runs a program to its end, passing its standard streams
 * through temporary files. RunningProgram instead connects the child through pipes, so lines can
 * be read while it runs; wait() reaps it, or the destructor kills it.
 */
#include "tests/support/TestSupport.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// The environment passed to posix_spawn, so a spawned program inherits this process's variables.
extern char** environ;

namespace testsupport {
namespace fs = std::filesystem;

// previous_ is set in the initializer, before the directory changes, so the destructor can go back
// to it.
TempDir::TempDir() : previous_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "tavrolo-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, which is why it gets the string's writable buffer;
    // pattern then holds the created name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    path_ = pattern;
    fs::current_path(path_);
}

TempDir::~TempDir() {
    // The error_code overloads keep the destructor from throwing; a failed return or removal is
    // ignored.
    std::error_code ec;
    fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
}

FileSizeLimit::FileSizeLimit(std::uintmax_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    // SIGXFSZ ends the process by default; while it is ignored, a write past the limit fails with
    // an error instead.
    previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    // Starting from the previous limits changes only the soft limit and leaves the hard limit as
    // it was.
    rlimit limit = previous_;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousSignal_);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

bool exists(const std::string& path) { return fs::exists(path); }

// For example "a\nb" becomes "a\r\nb"; an existing "\r\n" would become "\r\r\n".
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

FakeClock::FakeClock(host::LocalTime start, int stepHundredths) : time_(start), step_(stepHundredths) {
    // The lambda captures this, so the clock must outlive every reading; each reading returns the
    // time before the step is added.
    host::SetClockSource([this] {
        host::LocalTime t = time_;
        // Worked case: 23:59:59.99 plus one step is 8639999 + 1 = 8640000 hundredths, giving 0
        // hundredths, 0 s, 0 min and hour 24 % 24 = 0, so the clock wraps to midnight.
        int total = ((time_.hour * 60 + time_.minute) * 60 + time_.second) * 100 +
                    time_.hundredths + step_;
        time_.hundredths = total % 100;
        time_.second = (total / 100) % 60;
        time_.minute = (total / 6000) % 60;
        time_.hour = (total / 360000) % 24;
        return t;
    });
}

FakeClock::~FakeClock() { host::SetClockSource({}); }

std::string programDir() { return TAVROLO_PROGRAM_DIR; }

ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input) {
    const fs::path dir = fs::temp_directory_path();
    // mkstemp creates each file; the descriptors are closed at once and the files are reopened
    // later by name.
    char inName[] = "/tmp/tavrolo-in-XXXXXX";
    char outName[] = "/tmp/tavrolo-out-XXXXXX";
    char errName[] = "/tmp/tavrolo-err-XXXXXX";
    ::close(::mkstemp(inName));
    ::close(::mkstemp(outName));
    ::close(::mkstemp(errName));
    writeFile(inName, input);

    // A name without a slash is taken from the program directory, and a path such as "/bin/sh" is
    // used as given.
    const std::string exe = program.find('/') == std::string::npos
                                ? programDir() + "/" + program
                                : program;
    pid_t pid = ::fork();
    if (pid == 0) {
        // _exit(127) reports a failed redirection or exec without running the parent's exit
        // handlers or flushing its copied buffers a second time.
        if (!std::freopen(inName, "rb", stdin) || !std::freopen(outName, "wb", stdout) ||
            !std::freopen(errName, "wb", stderr)) {
            ::_exit(127);
        }
        std::vector<std::string> all{exe};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ProcessResult result;
    // A child ended by a signal reports -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFile(outName);
    result.err = readFile(errName);
    fs::remove(inName);
    fs::remove(outName);
    fs::remove(errName);
    return result;
}

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& args) {
    int in[2];
    int out[2];
    // O_CLOEXEC stops the pipe ends from leaking into the child; dup2 clears that flag on the
    // copies, so the child keeps only its stdin and stdout.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make pipes");
    }
    std::vector<std::string> all{programDir() + "/" + program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
    if (rc != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + program);
    }
}

RunningProgram::~RunningProgram() {
    // Closing the input first lets the program see the end of its input. wait() sets pid_ to -1,
    // so a program that was already reaped is not killed.
    closeInput();
    if (output_ >= 0) {
        ::close(output_);
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

void RunningProgram::writeInput(const std::string& text) {
    if (input_ >= 0 && ::write(input_, text.data(), text.size()) < 0) {
        throw std::runtime_error("cannot write the program's input");
    }
}

void RunningProgram::closeInput() {
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
}

// Lines already in pending_ are checked before each read, so lines left over from an earlier call
// are found without blocking. Lines after the match stay in pending_, and a CR before the LF stays
// in the line.
bool RunningProgram::waitForLine(const std::string& text) {
    char chunk[4096];
    while (true) {
        for (std::size_t end = pending_.find('\n'); end != std::string::npos;
             end = pending_.find('\n')) {
            lines_.push_back(pending_.substr(0, end));
            pending_.erase(0, end + 1);
            if (lines_.back().find(text) != std::string::npos) {
                return true;
            }
        }
        const ssize_t n = ::read(output_, chunk, sizeof chunk);
        // Zero means the program closed its output, and an error also ends the search.
        if (n <= 0) {
            return false;
        }
        pending_.append(chunk, static_cast<std::size_t>(n));
    }
}

void RunningProgram::signal(int signal) {
    ::kill(pid_, signal);
}

int RunningProgram::wait() {
    // Read to the end, so that the program never waits for room in the pipe.
    char chunk[4096];
    // After end of file, splitLines also keeps a last line with no LF and strips the CRs.
    for (ssize_t n = 0; (n = ::read(output_, chunk, sizeof chunk)) > 0;) {
        pending_.append(chunk, static_cast<std::size_t>(n));
    }
    for (const std::string& line : splitLines(pending_)) {
        lines_.push_back(line);
    }
    pending_.clear();
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
}

std::map<std::string, std::string> folderState(const std::string& dir) {
    std::map<std::string, std::string> state;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // The symlink test comes first because is_regular_file follows links, so a link is
        // recorded by its target and not by the target's bytes.
        state[name] = entry.is_symlink()        ? "link to " + fs::read_symlink(entry).string()
                      : entry.is_regular_file() ? readFile(entry.path().string())
                                                : std::string("other");
    }
    return state;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        // One CR is removed, so CR LF and LF texts give the same lines; a final line end adds no
        // empty line.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> toolrun(const std::string& name, const std::vector<std::string>& words,
                                 const std::string& input) {
    // The tool's name comes first, then its words; toolrun's exit code and standard error are
    // dropped.
    std::vector<std::string> args{name};
    args.insert(args.end(), words.begin(), words.end());
    return splitLines(runProgram("toolrun", args, input).out);
}

} // namespace testsupport
