#include "postproc/PaxtrelRun.h"

#include "postproc/EquationText.h"
#include "postproc/SafeFiles.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace postproc {
namespace {

constexpr const char* kInstructions[] = {
    "Basic instructions to use Paxtrel:",
    "    - The input file must have the extension .equ.",
    "    - The input file must be as Tavrolo generate it, any change in the file would make "
    "Paxtrel fail.",
    "    - The output file is generated in the same directory where the input file is.",
    "    - The output file name is the same of the input file adding _corrected.",
    "    - The output file is a .txt file.",
    "",
};

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// Ignored during the run, so that an output whose reader went away or that grew beyond the size
// limit fails like any other write.
constexpr int kWriteSignals[] = {SIGPIPE, SIGXFSZ};

/// What the termination handler needs to put the user's file back; set before the flags.
struct SignalState {
    const char* volatile chosen = nullptr;
    const char* volatile working = nullptr;
    const char* volatile part = nullptr; ///< the output while it is written
    volatile std::sig_atomic_t renamed = 0;
    volatile std::sig_atomic_t partOpen = 0;
};

SignalState signalState;

void writeRaw(const char* text) {
    const std::size_t length = std::strlen(text);
    while (::write(STDOUT_FILENO, text, length) < 0 && errno == EINTR) {
    }
}

extern "C" void onTermination(int signal) {
    if (signalState.partOpen) {
        ::unlink(signalState.part);
    }
    if (signalState.renamed && renameNoReplace(signalState.working, signalState.chosen) != 0) {
        writeRaw("\nPaxtrel was stopped before it could give ");
        writeRaw(signalState.working);
        writeRaw(" its name back: the file ");
        writeRaw(signalState.chosen);
        writeRaw(" is now named ");
        writeRaw(signalState.working);
        writeRaw(".\n");
    }
    // The handler was installed for one delivery: this ends the program with the signal.
    ::raise(signal);
}

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kTerminationSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

/// Holds the termination signals back while a file changes its name together with the state
/// that tells the handler about it.
class SignalsHeld {
public:
    SignalsHeld() {
        const sigset_t set = terminationSet();
        ::sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

/// The run's hold on the user's file and the output: whatever way the run ends, the file gets
/// its own name back and an unfinished output is removed, leaving an older one as it was.
class RunGuard {
public:
    RunGuard(const FileNames& names, std::string output, std::ostream& console)
        : names_(names), output_(std::move(output)), console_(console) {
        signalState.chosen = names_.chosen.c_str();
        signalState.working = names_.working.c_str();
        struct sigaction action {};
        action.sa_handler = onTermination;
        action.sa_mask = terminationSet();
        action.sa_flags = SA_RESETHAND;
        for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i) {
            ::sigaction(kTerminationSignals[i], &action, &previousActions_[i]);
        }
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        for (std::size_t i = 0; i < std::size(kWriteSignals); ++i) {
            ::sigaction(kWriteSignals[i], &ignore, &previousWriteActions_[i]);
        }
    }

    ~RunGuard() {
        discardOutput();
        giveNameBack();
        for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i) {
            ::sigaction(kTerminationSignals[i], &previousActions_[i], nullptr);
        }
        for (std::size_t i = 0; i < std::size(kWriteSignals); ++i) {
            ::sigaction(kWriteSignals[i], &previousWriteActions_[i], nullptr);
        }
    }

    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

    /// 0 or the errno value of the failed rename.
    int renameForRun() {
        SignalsHeld held;
        const int error = renameNoReplace(names_.chosen.c_str(), names_.working.c_str());
        signalState.renamed = error == 0;
        return error;
    }

    /// Writes the output completely or not at all; throws FileError. The bytes go to a part file
    /// beside what the output's name leads to, which is replaced only when they are all written:
    /// an older output stays whole on every failure. A fifo or a device is written as it is.
    void writeOutput(std::string_view bytes) {
        struct stat existing;
        const bool exists = ::stat(output_.c_str(), &existing) == 0;
        struct stat working;
        if (exists && ::stat(names_.working.c_str(), &working) == 0 &&
            existing.st_dev == working.st_dev && existing.st_ino == working.st_ino) {
            throw FileError("Cannot write " + output_ + ": it is the file being converted");
        }
        if (exists && !S_ISREG(existing.st_mode)) {
            writeInPlace(bytes);
            return;
        }
        const std::string target = linkTarget();
        openPart(target);
        if (exists) {
            ::fchmod(fd_, existing.st_mode & 07777);
        }
        int error = finishWriting(bytes);
        if (error == 0) {
            SignalsHeld held;
            if (::rename(part_.c_str(), target.c_str()) == 0) {
                signalState.partOpen = 0;
            } else {
                error = errno;
            }
        }
        if (error != 0) {
            removePart();
            throw FileError("Cannot write " + output_ + ": " + std::strerror(error));
        }
    }

    /// A part file begun but not completed goes, so that no cut file is left behind.
    void discardOutput() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        if (signalState.partOpen) {
            removePart();
        }
    }

    /// Gives the user's file its own name back; says where the file is when that fails.
    bool giveNameBack() {
        if (!signalState.renamed) {
            return true;
        }
        int error;
        {
            SignalsHeld held;
            error = renameNoReplace(names_.working.c_str(), names_.chosen.c_str());
            signalState.renamed = 0;
        }
        if (error != 0) {
            console_ << "Cannot give " << names_.working << " its name back ("
                     << std::strerror(error) << "): the file " << names_.chosen << " is now named "
                     << names_.working << "." << std::endl;
            return false;
        }
        return true;
    }

private:
    /// The file that the output's name leads to, as writing through its links would reach it
    /// (a link to a file not yet there included); throws FileError.
    std::string linkTarget() const {
        namespace fs = std::filesystem;
        fs::path target = output_;
        std::error_code error;
        for (int depth = 0; fs::is_symlink(target, error); ++depth) {
            const fs::path next = fs::read_symlink(target, error);
            if (error || depth == 40) {
                throw FileError("Cannot create " + output_ + ": " +
                                (error ? error.message() : std::strerror(ELOOP)));
            }
            target = next.is_absolute() ? next : target.parent_path() / next;
        }
        return target.string();
    }

    /// Creates a part file of a name that nothing has; throws FileError.
    void openPart(const std::string& target) {
        SignalsHeld held;
        for (int attempt = 0; fd_ < 0; ++attempt) {
            part_ = target + (attempt == 0 ? "" : "." + std::to_string(attempt)) + ".part";
            fd_ = ::open(part_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (const int error = fd_ < 0 ? errno : 0;
                error != 0 && (error != EEXIST || attempt == 99)) {
                throw FileError("Cannot create " + output_ + ": " + std::strerror(error));
            }
        }
        signalState.part = part_.c_str();
        signalState.partOpen = 1;
    }

    void writeInPlace(std::string_view bytes) {
        // Not held against signals: opening may wait (a named pipe), and a stop in that wait
        // must still give the user's file its name back.
        fd_ = ::open(output_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0) {
            const int error = errno;
            throw FileError("Cannot create " + output_ + ": " + std::strerror(error));
        }
        if (const int error = finishWriting(bytes)) {
            throw FileError("Cannot write " + output_ + ": " + std::strerror(error));
        }
    }

    /// Writes all bytes to the open output and closes it; 0 or the errno value.
    int finishWriting(std::string_view bytes) {
        int error = writeAll(fd_, bytes);
        if (error == 0 && ::fsync(fd_) != 0 && errno != EINVAL) {
            error = errno;
        }
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && error == 0) {
            error = errno;
        }
        return error;
    }

    void removePart() {
        SignalsHeld held;
        ::unlink(part_.c_str());
        signalState.partOpen = 0;
    }

    const FileNames& names_;
    std::string output_;
    std::string part_;
    std::ostream& console_;
    int fd_ = -1;
    struct sigaction previousActions_[std::size(kTerminationSignals)];
    struct sigaction previousWriteActions_[std::size(kWriteSignals)];
};

} // namespace

std::string baseOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\");
    const std::size_t element = separator == std::string::npos ? 0 : separator + 1;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < element || path.find_first_not_of('.', element) >= dot) {
        return path;
    }
    return path.substr(0, dot);
}

FileNames fileNamesFor(const std::string& chosen) {
    const std::string base = baseOf(chosen);
    return {chosen, base + ".txt", base + "_corrected.txt"};
}

void printInstructions(std::ostream& console) {
    for (const char* line : kInstructions) {
        console << line << '\n';
    }
    console.flush();
}

int convertFile(const std::string& chosen, std::ostream& console) {
    const FileNames names = fileNamesFor(chosen);
    if (const std::optional<std::string> taken = findIgnoringCase(names.working)) {
        console << "Cannot rename " << chosen << " to " << names.working << ": " << *taken
                << " already exists. Nothing was converted." << std::endl;
        return 1;
    }
    // The output's own name is replaced; a file that has it only in other letters is another
    // file here and is not taken for it.
    if (const std::optional<std::string> other = findIgnoringCase(names.output);
        other && *other != names.output) {
        console << "Cannot write " << names.output << ": " << *other
                << " already exists under another letter case. Nothing was converted." << std::endl;
        return 1;
    }
    RunGuard run(names, names.output, console);
    if (const int error = run.renameForRun()) {
        console << "Cannot rename " << chosen << " to " << names.working << ": "
                << std::strerror(error) << ". Nothing was converted." << std::endl;
        return 1;
    }
    bool converted = false;
    try {
        const Conversion conversion = convertEquations(readWholeFile(names.working));
        if (conversion.layout == Layout::Equations) {
            run.writeOutput(conversion.text);
            converted = true;
        } else {
            console << chosen << " is not an equations file of Tavrolo: it has "
                    << (conversion.layout == Layout::NoLetterTable
                            ? "no signal letter table"
                            : "no equations after its signal letter table")
                    << ". Nothing was converted." << std::endl;
        }
    } catch (const std::exception& error) {
        run.discardOutput();
        console << error.what() << ". Nothing was converted." << std::endl;
    }
    if (!run.giveNameBack() || !converted) {
        return 1;
    }
    console << "Converted " << chosen << " into " << names.output << "." << std::endl;
    return 0;
}

int runPaxtrel(const ChooseFile& choose, std::ostream& console, std::chrono::milliseconds pause) {
    printInstructions(console);
    std::this_thread::sleep_for(pause);
    const std::optional<std::string> chosen = choose();
    if (!chosen) {
        console << "No file chosen; nothing was converted." << std::endl;
        return 0;
    }
    return convertFile(*chosen, console);
}

} // namespace postproc
