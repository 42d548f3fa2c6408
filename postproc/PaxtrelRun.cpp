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
#include <vector>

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
    "    - Make the input file with a Logic Equations run of Tavrolo; Paxtrel only reads it.",
    "    - An older output file of the same name is replaced.",
    "",
};

// Signals that end the program unless handled; the handler removes an output begun under its
// part name first, and then lets the signal end the program.
constexpr int kTerminationSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                                       SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};
// Ignored during the run, so that an output whose reader went away or that grew beyond the size
// limit fails like any other write.
constexpr int kWriteSignals[] = {SIGPIPE, SIGXFSZ};

constexpr const char* kChooseEquations =
    "Choose the .equ file that a Logic Equations run of Tavrolo writes.";
constexpr const char* kMakeAgain = "Make it again with a Logic Equations run of Tavrolo.";

/// What the termination handler needs to remove a part file; set before the flag.
struct SignalState {
    const char* volatile part = nullptr;
    volatile std::sig_atomic_t partNamed = 0;
};

SignalState signalState;

// Twin of stopRun in host/RunFiles.cpp, which Paxtrel may not link.
extern "C" void onTermination(int signal) {
    if (signalState.partNamed) {
        ::unlink(signalState.part);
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

/// Holds the termination signals back while a part file gets or loses its name together with
/// the state that tells the handler about it. Twin: host::StopSignalsHeld in host/RunFiles.h.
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

/// Whether a file made without a name can be given one: through its entry under /proc.
bool unnamedFilesCanBeNamed() {
    return ::access("/proc/self/fd", X_OK) == 0;
}

/// Writes the output beside the user's file. The new bytes go to a file without a name (or, where
/// the file system has none, under a part name), which takes the output's place only when all of
/// it is on the disk: whatever ends the run, an older output stays whole and a new one is either
/// complete or not there. Nothing but a regular file is ever opened, and the user's file only to
/// be read, so a named pipe under any of the names cannot hold the run.
class OutputWriter {
public:
    OutputWriter(std::string output, const RunOptions& options)
        : output_(std::move(output)), options_(options) {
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

    ~OutputWriter() {
        discard();
        for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i) {
            ::sigaction(kTerminationSignals[i], &previousActions_[i], nullptr);
        }
        for (std::size_t i = 0; i < std::size(kWriteSignals); ++i) {
            ::sigaction(kWriteSignals[i], &previousWriteActions_[i], nullptr);
        }
    }

    OutputWriter(const OutputWriter&) = delete;
    OutputWriter& operator=(const OutputWriter&) = delete;

    void step(RunStep step) const {
        if (options_.atStep) {
            options_.atStep(step);
        }
    }

    /// Writes the output completely or not at all; throws FileError.
    void write(std::string_view bytes, const InputFile& input) {
        const std::string target = linkTarget();
        struct stat existing;
        const bool exists = ::stat(target.c_str(), &existing) == 0;
        if (exists && existing.st_dev == input.device && existing.st_ino == input.inode) {
            throw FileError("Cannot write " + output_ + ": it is the file being converted");
        }
        if (exists && !S_ISREG(existing.st_mode)) {
            throw FileError("Cannot write " + output_ + ": it is " + kindOfFile(existing.st_mode) +
                            ", not a regular file; move it away first");
        }
        const bool unnamed = !options_.namedPartOnly && openUnnamed(target);
        if (!unnamed) {
            openPart(target);
        }
        step(RunStep::OutputCreated);
        if (exists) {
            ::fchmod(fd_, existing.st_mode & 07777);
        }
        if (const int error = writeAndSync(bytes)) {
            throw FileError("Cannot write " + output_ + ": " + std::strerror(error));
        }
        step(RunStep::OutputWritten);
        if (const int error = unnamed ? nameUnnamed(target, exists) : replaceByPart(target)) {
            throw FileError("Cannot write " + output_ + ": " + std::strerror(error));
        }
        const int fd = fd_;
        fd_ = -1;
        ::close(fd);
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

    /// Opens a file without a name in the target's directory; false where the file system has
    /// none; throws FileError when the directory takes no new file.
    bool openUnnamed(const std::string& target) {
        if (!unnamedFilesCanBeNamed()) {
            return false;
        }
        const std::string dir = std::filesystem::path(target).parent_path().string();
        fd_ = ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            return true;
        }
        const int error = errno;
        if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL) {
            return false;
        }
        throw FileError("Cannot create " + output_ + ": " + std::strerror(error));
    }

    /// Creates a part file of a name that nothing has; throws FileError.
    void openPart(const std::string& target) {
        SignalsHeld held;
        for (int attempt = 0; fd_ < 0; ++attempt) {
            part_ = partName(target, attempt);
            fd_ = ::open(part_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (const int error = fd_ < 0 ? errno : 0;
                error != 0 && (error != EEXIST || attempt == kPartAttempts - 1)) {
                throw FileError("Cannot create " + output_ + ": " + std::strerror(error));
            }
        }
        signalState.part = part_.c_str();
        signalState.partNamed = 1;
    }

    /// Gives the complete unnamed file the output's name: at once where there is none yet, else
    /// through a part name that the older output's name then takes; 0 or the errno value.
    int nameUnnamed(const std::string& target, bool exists) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        if (!exists) {
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) ==
                0) {
                return 0;
            }
            if (errno != EEXIST) {
                return errno;
            }
        }
        SignalsHeld held;
        for (int attempt = 0;; ++attempt) {
            part_ = partName(target, attempt);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, part_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                break;
            }
            if (errno != EEXIST || attempt == kPartAttempts - 1) {
                return errno;
            }
        }
        signalState.part = part_.c_str();
        signalState.partNamed = 1;
        return renamePart(target);
    }

    int replaceByPart(const std::string& target) {
        SignalsHeld held;
        return renamePart(target);
    }

    /// Called with the signals held: the part file takes the target's name; 0 or the errno value.
    int renamePart(const std::string& target) {
        step(RunStep::OutputNamed);
        if (::rename(part_.c_str(), target.c_str()) != 0) {
            return errno;
        }
        signalState.partNamed = 0;
        return 0;
    }

    /// Writes all bytes to the open output and makes sure they are on the disk; 0 or the errno
    /// value.
    int writeAndSync(std::string_view bytes) const {
        int error = writeAll(fd_, bytes);
        if (error == 0 && ::fsync(fd_) != 0 && errno != EINVAL) {
            error = errno;
        }
        return error;
    }

    /// What a run that did not complete leaves goes: an unnamed file with its descriptor, a part
    /// file with its name.
    void discard() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        if (signalState.partNamed) {
            SignalsHeld held;
            ::unlink(part_.c_str());
            signalState.partNamed = 0;
        }
    }

    static constexpr int kPartAttempts = 100;

    static std::string partName(const std::string& target, int attempt) {
        return target + (attempt == 0 ? "" : "." + std::to_string(attempt)) + ".part";
    }

    std::string output_;
    const RunOptions& options_;
    std::string part_;
    int fd_ = -1;
    struct sigaction previousActions_[std::size(kTerminationSignals)];
    struct sigaction previousWriteActions_[std::size(kWriteSignals)];
};

/// The names of the outputs, for a message: "the output X" or "the outputs X, Y".
std::string outputList(const std::vector<std::string>& names) {
    std::string text = names.size() == 1 ? "the output " : "the outputs ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += (i == 0 ? "" : ", ") + names[i];
    }
    return text;
}

void refuse(const std::string& chosen, const Conversion& conversion, std::ostream& console) {
    switch (conversion.layout) {
    case Layout::NoLetterTable:
        console << chosen << " is not an equations file of Tavrolo: it has no signal letter "
                << "table. " << kChooseEquations;
        break;
    case Layout::NoEquations:
        console << chosen << " is not an equations file of Tavrolo: it has no equations after "
                << "its signal letter table. " << kMakeAgain;
        break;
    case Layout::CutShort:
        console << chosen << " is cut short: it has no equation for "
                << outputList(conversion.missingOutputs) << " of its signal letter table. "
                << kMakeAgain;
        break;
    case Layout::Equations:
        break;
    }
    console << " Nothing was converted." << std::endl;
}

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
    return {chosen, baseOf(chosen) + "_corrected.txt"};
}

void printInstructions(std::ostream& console) {
    for (const char* line : kInstructions) {
        console << line << '\n';
    }
    console.flush();
}

int convertFile(const std::string& chosen, std::ostream& console, const RunOptions& options) {
    const FileNames names = fileNamesFor(chosen);
    // The output's own name is replaced; a file that has it only in other letters is another
    // file here and is not taken for it.
    if (const std::optional<std::string> other = findIgnoringCase(names.output);
        other && *other != names.output) {
        console << "Cannot write " << names.output << ": " << *other
                << " already exists under another letter case; rename or remove it first. "
                << "Nothing was converted." << std::endl;
        return 1;
    }
    try {
        OutputWriter writer(names.output, options);
        writer.step(RunStep::Started);
        const InputFile input = readRegularFile(chosen);
        writer.step(RunStep::InputRead);
        const Conversion conversion = convertEquations(input.bytes);
        if (conversion.layout != Layout::Equations) {
            refuse(chosen, conversion, console);
            return 1;
        }
        writer.write(conversion.text, input);
        writer.step(RunStep::Finished);
    } catch (const std::exception& error) {
        console << error.what() << ". Nothing was converted." << std::endl;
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
