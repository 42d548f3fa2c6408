// What the tools take from the operating system: the debug log, directories and path splitting,
// directory search, the clock, the execution of tools and outside programs, and the questions a
// tool asks its user.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class TextFile;
class LineList;

// --- Debug log -------------------------------------------------------------------------------

/// Set before each run; only LogLine reads it.
extern bool DebugLog;

/// While DebugLog is set, writes `text` as one line to the standard output.
void LogLine(std::string_view text);

// --- Open-file bookkeeping -------------------------------------------------------------------

void NoteFileOpened(TextFile& file);
/// Closes (reporting) and unlists; the close's result stays as the file's I/O result.
void CloseLoggedFile(TextFile& file);

// --- Directories and paths -------------------------------------------------------------------

/// The current directory, without a trailing '/' except for the root.
std::string CurrentDir();
/// Replaces dir by its full form; a directory that cannot be entered becomes the current one.
void ResolveDir(std::string& dir);
/// Gives the file `oldName` the name `newName`. Never replaces a file that is there, also not one
/// whose name differs only in case; a failure throws IoError.
void RenameFileTo(std::string_view oldName, std::string_view newName);
/// Puts the file `fromName` in the place of `toName` in one step, so that `toName` holds either its
/// old text or the new one, never a part. A file that exists under `toName` in another case is
/// the one replaced; a directory or a read-only file there is not. False when it could not be done.
bool ReplaceFile(std::string_view fromName, std::string_view toName);
/// Whether ReplaceFile could put a file in the place of `name`: nothing there, or a file that is
/// neither a directory nor read-only.
bool CanReplaceFile(std::string_view name);
void SplitPath(std::string_view path, std::string& dir, std::string& name, std::string& ext,
               std::size_t maxLength = 255);

/// Directory of the running executable, with a trailing '/'.
std::string ProgramDir();
/// Tests that run outside the program directory point it there.
void SetProgramDir(std::string dir);

struct SearchRec {
    std::string Name;
    std::vector<std::string> pending;
};

/// 0 when an entry was found (its name in entry.Name); the pattern's file part may hold '*' and
/// '?' and matches without regard to case.
int FindFirstEntry(std::string_view pattern, int attributeMask, SearchRec& entry);
int FindNextEntry(SearchRec& entry);
void FindCloseEntry(SearchRec& entry);

// --- One run at a time -----------------------------------------------------------------------

/// A lock held by the run of one directory through a lock file there. The system releases it when
/// the process ends in any way, so a run that crashed leaves nothing that blocks the next one.
class DirectoryLock {
public:
    DirectoryLock() = default;
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    /// False when another process holds the lock named `name`. Where the lock file cannot be made
    /// at all (a directory that cannot be written), nothing else can be written there either, and
    /// the run goes on without the lock to report that in its own words.
    bool acquire(std::string_view name);

private:
    int fd_ = -1;
    std::string path_;
};

// --- Clock -----------------------------------------------------------------------------------

struct LocalTime {
    int year = 2000, month = 1, day = 1, weekday = 6; // weekday 0 = Sunday
    int hour = 0, minute = 0, second = 0, hundredths = 0;
};

using ClockSource = std::function<LocalTime()>;
/// Replaces the clock (tests); an empty source restores the system clock.
void SetClockSource(ClockSource source);

void ReadClock(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second,
               std::uint16_t& hundredths);
void ReadCalendar(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day,
                  std::uint16_t& weekday);
void GetDateTime(std::int32_t& year, std::int32_t& month, std::int32_t& day,
                 std::int32_t& weekday, std::int32_t& hour, std::int32_t& minute);
/// Returns after n hundredths of a second (n below 6000), reading the clock.
void Pause(std::int32_t n);

// --- Running tools and programs --------------------------------------------------------------

/// Runs a registered tool inline, or starts the outside program at exePath and waits for it.
void RunTool(std::string_view exePath, std::string_view commandLine);
/// Starts the program at exePath (nothing when no such file), arguments split by the Windows
/// quoting rules, no shell; waits for its end.
void StartProgram(std::string_view exePath, std::string_view parameters, int showMode);
/// The Windows rules for splitting a command line into arguments.
std::vector<std::string> splitProgramArguments(std::string_view parameters);

/// Runs the tool ProgramDir() + name + ".exe" with the standard output bound to `memo`.
void RunToolInMemo(std::string_view name, std::string_view commandLine, LineList& memo);

/// Lets the front end handle pending window messages once (no-op without a front end).
void SetProcessEventsHandler(std::function<void()> handler);
void ProcessPendingEvents();

// --- Questions to the user -------------------------------------------------------------------

using AskLineHandler = std::function<std::string()>;
/// The handler returns one line typed by the user.
void SetAskLineHandler(AskLineHandler handler);
/// The line the user typed; empty without a handler.
std::string AskLine();

using SelectCoverHandler = std::function<std::string()>;
/// The handler returns "1", "-", "0" or "Q".
void SetSelectCoverHandler(SelectCoverHandler handler);
/// Asks for the cover of missing rows and writes the answer as one console line; "Q" without a
/// handler.
std::string SelectCover();

} // namespace host
