#include "tests/support/TestSupport.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {
namespace fs = std::filesystem;

TempDir::TempDir() : previous_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "tavrolo-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    path_ = pattern;
    fs::current_path(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
}

FileSizeLimit::FileSizeLimit(std::uintmax_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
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
    host::SetClockSource([this] {
        host::LocalTime t = time_;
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
    char inName[] = "/tmp/tavrolo-in-XXXXXX";
    char outName[] = "/tmp/tavrolo-out-XXXXXX";
    char errName[] = "/tmp/tavrolo-err-XXXXXX";
    ::close(::mkstemp(inName));
    ::close(::mkstemp(outName));
    ::close(::mkstemp(errName));
    writeFile(inName, input);

    const std::string exe = program.find('/') == std::string::npos
                                ? programDir() + "/" + program
                                : program;
    pid_t pid = ::fork();
    if (pid == 0) {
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
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFile(outName);
    result.err = readFile(errName);
    fs::remove(inName);
    fs::remove(outName);
    fs::remove(errName);
    return result;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> toolrun(const std::string& name, const std::vector<std::string>& words,
                                 const std::string& input) {
    std::vector<std::string> args{name};
    args.insert(args.end(), words.begin(), words.end());
    return splitLines(runProgram("toolrun", args, input).out);
}

} // namespace testsupport
