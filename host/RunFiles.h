// The files one run makes for itself (its work files and its lock), which must not outlive the
// run however it ends, and the stop signals that would otherwise leave them behind.
//
// The driver holds a RunFilesGuard for the whole run. Every tool of the run registers a file
// before it makes it and releases it once the file has become a result or is gone; whatever is
// still registered when the run ends, or when a stop signal ends it, is erased. Nothing else is
// ever erased here: a name under which something already stands is not registered, or, where
// the run is to replace it (AddReplacedRunFile), what stood there is put back.
#pragma once

#include <csignal>
#include <cstddef>
#include <string_view>
#include <sys/types.h>

namespace host {

/// The signals that stop a run: SIGTERM, SIGINT and SIGHUP.
sigset_t StopSignals();

/// While it lives, the stop signals wait (they are blocked and come when it ends); for the steps
/// that a stop must find either not begun or complete. Twin: SignalsHeld in
/// postproc/PaxtrelRun.cpp, which may not link host.
class StopSignalsHeld {
public:
    StopSignalsHeld();
    ~StopSignalsHeld();
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    sigset_t previous_{};
};

/// Held for one run. While it lives, a stop signal ends the outside program the run waits for,
/// erases every registered file and then ends the process as the signal asks (the default
/// action, raised again); the guard's end erases the files still registered, so a run that ended
/// on a failure leaves none of them. A stop signal the process ignores stays ignored. Only the
/// first of nested guards acts; the others do nothing.
class RunFilesGuard {
public:
    RunFilesGuard();
    ~RunFilesGuard();
    RunFilesGuard(const RunFilesGuard&) = delete;
    RunFilesGuard& operator=(const RunFilesGuard&) = delete;

    /// The run has ended as it should: what is still registered is left where the tools put it
    /// (the tools that read those files erase them), now and at the guard's end.
    void keepAll();

private:
    bool active_ = false;
    struct sigaction previous_[3]{};
};

/// Room for this many names at once; a name beyond it is not registered.
inline constexpr std::size_t kMaxRunFiles = 32;

/// Registers `name` (relative to the current directory) as a file the run is about to make.
/// Registered only while a guard lives and when no entry stands under the name in any case of
/// its letters: what is there already is not the run's own. Call it before the file is made, so
/// that a signal in between cannot leave it. A directory may be registered too: it is removed
/// after the registered files, and only when nothing else is left in it.
void AddRunFile(std::string_view name);

/// Room for this many names at once in AddReplacedRunFile.
inline constexpr std::size_t kMaxReplacedRunFiles = 4;

/// As AddRunFile, for a name under which an earlier file may stand that the run is about to
/// replace with one of its own: the earlier entry is kept under the work name `saved` (a second
/// link to it, so that `name` keeps it meanwhile) and is put back under `name` when a stop signal
/// or a failure ends the run. The run must put its file there by a rename, never write into the
/// earlier one. Where no second link can be made the earlier entry is not kept.
void AddReplacedRunFile(std::string_view name, std::string_view saved);

/// For a run that ends without its result: the earlier entry that AddReplacedRunFile kept for
/// `name` takes its name back, in place of the run's file, and true; false when none was kept
/// (the run's file is then the caller's to erase).
bool PutBackReplacedFile(std::string_view name);

/// The file is no longer the run's to erase: it has become a result, or it is gone. Unknown names
/// are passed over. For a name of AddReplacedRunFile the earlier entry's second link goes: the
/// replacement holds.
void ReleaseRunFile(std::string_view name);

/// For StartProgram: while it lives, a stop signal first ends the program `child` (SIGTERM, then
/// SIGKILL if it has not ended within about two seconds), waits for its end, and then goes on as
/// above; without a guard it only ends the program and then the process.
class WaitedProgram {
public:
    explicit WaitedProgram(pid_t child);
    ~WaitedProgram();
    WaitedProgram(const WaitedProgram&) = delete;
    WaitedProgram& operator=(const WaitedProgram&) = delete;

private:
    struct sigaction previous_[3]{};
};

} // namespace host
