#include "host/RunFiles.h"

#include "host/Dos.h"
#include "host/PathCase.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace host {
namespace {

constexpr int kStopSignalList[] = {SIGTERM, SIGINT, SIGHUP};
static_assert(std::size(kStopSignalList) == 3, "the guards keep one previous action per signal");

// Read by the signal handler, so kept in fixed storage that it can walk without allocating.
// A slot's path is complete before `used` is set, and `used` is cleared before the path changes.
// Outside the handler they are touched only while a StopSignalsHeld lives, so the handler never
// sees one half made.
struct Slot {
    char path[PATH_MAX];
    volatile sig_atomic_t used;
};

Slot slots[kMaxRunFiles];

// An earlier entry that a run replaces, kept under `saved` to be put back; the same rules.
struct Replaced {
    char path[PATH_MAX];
    char saved[PATH_MAX];
    volatile sig_atomic_t used;
};

Replaced replaced[kMaxReplacedRunFiles];
volatile sig_atomic_t guardActive = 0;
volatile sig_atomic_t waitedChild = 0;

/// Unlinks every registered file; async-signal-safe.
void eraseRegistered() {
    for (Replaced& entry : replaced) {
        if (entry.used) {
            ::rename(entry.saved, entry.path);
            entry.used = 0;
        }
    }
    // A registered directory goes once the files registered in it are gone.
    for (Slot& slot : slots) {
        if (slot.used && (::unlink(slot.path) == 0 || errno != EISDIR)) {
            slot.used = 0;
        }
    }
    for (Slot& slot : slots) {
        if (slot.used) {
            ::rmdir(slot.path);
            slot.used = 0;
        }
    }
}

/// Ends the waited program and reaps it, so that it cannot write into the directory after the
/// run has erased its files there; async-signal-safe.
void endWaitedProgram() {
    const pid_t child = static_cast<pid_t>(waitedChild);
    if (child <= 0) {
        return;
    }
    ::kill(child, SIGTERM);
    const timespec step{0, 10'000'000};
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(child, nullptr, WNOHANG) != 0) {
            return;
        }
        ::nanosleep(&step, nullptr);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

// Paxtrel (postproc/PaxtrelRun.cpp, onTermination) and the import programs (import/ImportText.cpp,
// removePartialAndStop) link nothing of host, so each keeps a twin of this handler.
extern "C" void stopRun(int signal) {
    endWaitedProgram();
    eraseRegistered();
    // Then the process ends as the signal would have ended it.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    ::raise(signal);
    sigset_t pending;
    sigemptyset(&pending);
    sigaddset(&pending, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &pending, nullptr);
}

void installHandlers(struct sigaction (&previous)[3]) {
    struct sigaction action {};
    action.sa_handler = stopRun;
    action.sa_mask = StopSignals();
    for (std::size_t i = 0; i < std::size(kStopSignalList); ++i) {
        ::sigaction(kStopSignalList[i], nullptr, &previous[i]);
        if (previous[i].sa_handler != SIG_IGN) {
            ::sigaction(kStopSignalList[i], &action, nullptr);
        }
    }
}

void restoreHandlers(const struct sigaction (&previous)[3]) {
    for (std::size_t i = 0; i < std::size(kStopSignalList); ++i) {
        ::sigaction(kStopSignalList[i], &previous[i], nullptr);
    }
}

std::string fullPath(std::string_view name) {
    std::string path = nativePath(name);
    return !path.empty() && path[0] == '/' ? path : CurrentDir() + "/" + path;
}

} // namespace

StopSignalsHeld::StopSignalsHeld() {
    const sigset_t stops = StopSignals();
    ::pthread_sigmask(SIG_BLOCK, &stops, &previous_);
}

StopSignalsHeld::~StopSignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kStopSignalList) {
        sigaddset(&set, signal);
    }
    return set;
}

RunFilesGuard::RunFilesGuard() {
    if (guardActive) {
        return;
    }
    active_ = true;
    guardActive = 1;
    installHandlers(previous_);
}

RunFilesGuard::~RunFilesGuard() {
    if (!active_) {
        return;
    }
    {
        const StopSignalsHeld blocked;
        eraseRegistered();
        guardActive = 0;
    }
    restoreHandlers(previous_);
}

void RunFilesGuard::keepAll() {
    if (!active_) {
        return;
    }
    const StopSignalsHeld blocked;
    for (Slot& slot : slots) {
        slot.used = 0;
    }
    for (Replaced& entry : replaced) {
        if (entry.used) {
            ::unlink(entry.saved);
            entry.used = 0;
        }
    }
}

void AddRunFile(std::string_view name) {
    if (!guardActive) {
        return;
    }
    struct stat info {};
    if (::lstat(resolveExisting(name).c_str(), &info) == 0) {
        return;
    }
    const std::string path = fullPath(name);
    if (path.size() >= PATH_MAX) {
        return;
    }
    const StopSignalsHeld blocked;
    Slot* free = nullptr;
    for (Slot& slot : slots) {
        if (slot.used && path == slot.path) {
            return;
        }
        if (!slot.used && free == nullptr) {
            free = &slot;
        }
    }
    if (free != nullptr) {
        std::memcpy(free->path, path.c_str(), path.size() + 1);
        free->used = 1;
    }
}

void AddReplacedRunFile(std::string_view name, std::string_view saved) {
    if (!guardActive) {
        return;
    }
    struct stat info {};
    const std::string earlier = resolveExisting(name);
    if (::lstat(earlier.c_str(), &info) != 0) {
        AddRunFile(name);
        return;
    }
    const std::string path = fullPath(earlier);
    const std::string savedPath = fullPath(saved);
    if (S_ISDIR(info.st_mode) || path.size() >= PATH_MAX || savedPath.size() >= PATH_MAX) {
        return;
    }
    const StopSignalsHeld blocked;
    for (Replaced& entry : replaced) {
        if (entry.used && path == entry.path) {
            return;
        }
    }
    for (Replaced& entry : replaced) {
        if (entry.used) {
            continue;
        }
        // A link itself is kept, not what it leads to.
        ::unlink(savedPath.c_str());
        if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, savedPath.c_str(), 0) == 0) {
            std::memcpy(entry.path, path.c_str(), path.size() + 1);
            std::memcpy(entry.saved, savedPath.c_str(), savedPath.size() + 1);
            entry.used = 1;
        }
        return;
    }
}

bool PutBackReplacedFile(std::string_view name) {
    const std::string path = fullPath(name);
    const std::string earlier = fullPath(resolveExisting(name));
    const StopSignalsHeld blocked;
    for (Replaced& entry : replaced) {
        if (entry.used && (path == entry.path || earlier == entry.path)) {
            entry.used = 0;
            return ::rename(entry.saved, entry.path) == 0;
        }
    }
    return false;
}

void ReleaseRunFile(std::string_view name) {
    const std::string path = fullPath(name);
    const std::string earlier = fullPath(resolveExisting(name));
    const StopSignalsHeld blocked;
    for (Slot& slot : slots) {
        if (slot.used && path == slot.path) {
            slot.used = 0;
        }
    }
    for (Replaced& entry : replaced) {
        if (entry.used && (path == entry.path || earlier == entry.path)) {
            ::unlink(entry.saved);
            entry.used = 0;
        }
    }
}

WaitedProgram::WaitedProgram(pid_t child) {
    waitedChild = child;
    installHandlers(previous_);
}

WaitedProgram::~WaitedProgram() {
    restoreHandlers(previous_);
    waitedChild = 0;
}

} // namespace host
