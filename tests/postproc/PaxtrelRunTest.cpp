// Runs on disk: the user's file keeps its name and its bytes on every way out, the corrected copy
// lands beside it complete or not at all, and a failure is said and ends with a non-zero status.
#include "postproc/PaxtrelRun.h"
#include "postproc/EquationText.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// One output Z (READY) over two inputs A (CLOCK) and B (RESET). It converts to "READY=
// CLOCK·RESET'", as WholeProgramWithChooser spells out.
const std::string kEquations = "listing\r\n"
                               "INPUT SIGNAL  |  OUTPUT SIGNAL  REPRESENTATION\r\n"
                               "\r\n"
                               "A : CLOCK     B : RESET         |       Z : READY     \r\n"
                               "\r\n"
                               "MINIMIZED EQUATIONS\r\n"
                               "\r\n"
                               "Z = AB'\r\n";

/// Every entry of the directory with its bytes ("<dir>" for a directory, "-> target" for a link).
std::map<std::string, std::string> listing(const fs::path& dir) {
    // A sorted map, so that comparing it with an expected map ignores the order the directory
    // yields entries in.
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Links are checked first because is_directory and is_fifo follow the link. A link is
        // recorded by its target and never read through, so a link to a pipe cannot block the
        // listing.
        if (entry.is_symlink()) {
            entries[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            entries[name] = "<dir>";
        } else if (entry.is_fifo()) {
            // A pipe is recorded by kind, since reading it would wait for a writer.
            entries[name] = "<fifo>";
        } else {
            // Every other entry is read whole, so any changed byte shows up in the comparison.
            entries[name] = readFile(entry.path().string());
        }
    }
    return entries;
}

// The expected names show the rule. One last extension is dropped whatever its case ("x.EQU",
// "x.y.equ" keeps ".y"), and so is a bare trailing dot ("x."). Dots in directory names play no
// part ("/d.x/notes"). Names starting with a dot, ".equ" and "..equ", keep their whole name before
// "_corrected.txt".
TEST(PaxtrelRun, FileNames) {
    struct Case {
        const char* chosen;
        const char* output;
    };
    const Case cases[] = {
        {"/d/x.equ", "/d/x_corrected.txt"},
        {"/d/x.y.equ", "/d/x.y_corrected.txt"},
        {"/d/x.EQU", "/d/x_corrected.txt"},
        {"/d/notes", "/d/notes_corrected.txt"},
        {"/d.x/notes", "/d.x/notes_corrected.txt"},
        {"/d/.equ", "/d/.equ_corrected.txt"},
        {"/d/..equ", "/d/..equ_corrected.txt"},
        {"/d/x.", "/d/x_corrected.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // The chosen path must come back unchanged beside the derived output path.
        const postproc::FileNames names = postproc::fileNamesFor(c.chosen);
        EXPECT_EQ(names.chosen, c.chosen);
        EXPECT_EQ(names.output, c.output);
    }
}

// Two outputs, as the converter writes them; cut after the first one's equation.
const std::string kTwoOutputs = "listing\r\n"
                                "INPUT SIGNAL  |  OUTPUT SIGNAL  REPRESENTATION\r\n"
                                "\r\n"
                                "A : CLOCK     B : RESET         |       Y : READY     Z : DONE\r\n"
                                "\r\n"
                                "MINIMIZED EQUATIONS\r\n"
                                "\r\n"
                                "Y = AB'\r\n"
                                "Z = A'B\r\n";
// Everything before "Z = ", so the file ends with "Y = AB'\r\n" and DONE has no equation: the
// CutShort case of FileCases.
const std::string kCutAfterReady = kTwoOutputs.substr(0, kTwoOutputs.find("Z = "));

// A listing with its minimised table but no letter table, as a .min file holds it.
const std::string kMinimisedTable = "listing\r\n"
                                    "MINIMIZATION RESULT STATISTICS\r\n"
                                    "\r\n"
                                    ".i 2\r\n.o 1\r\n.p 1\r\n10 1\r\n.e\r\n";

// After each case the user's file is under its own name with its own bytes, whatever else
// happened; the other files are as the case says. A success says in one line what it wrote, a
// failure says why and that nothing was converted.
TEST(PaxtrelRun, FileCases) {
    // The expected output is produced by convertEquations itself, so these cases check only what
    // happens on disk, not the conversion rules.
    const std::string converted = postproc::convertEquations(kEquations).text;
    struct Case {
        const char* name;
        std::string chosen;
        std::function<void()> prepare;
        int status;
        // The chosen file is left out here; the loop adds it with its own bytes.
        std::map<std::string, std::string> after; ///< the directory besides the user's file
        // On success this is the output file name and is compared against the whole console line;
        // on failure it is a substring of the console text.
        std::string message; ///< the file written on success, else part of what the console says
        std::string input = kEquations;
    };
    const auto none = [] {};
    // An older output written before the run. The refusal cases use it to show that a failed run
    // leaves it as "old".
    const auto olderOutput = [] { writeFile("x_corrected.txt", "old"); };
    // Case notes. An output that exists only under other letters is refused, yet with the exact
    // name also present the run writes that one and leaves the other alone. A hard link or a
    // symbolic link from the output name to the chosen file is refused. A link to another file, or
    // to one not yet there, is written through, and the link itself stays.
    const Case cases[] = {
        {"converts", "x.equ", none, 0, {{"x_corrected.txt", converted}}, "x_corrected.txt"},
        {"base with a dot",
         "x.y.equ",
         none,
         0,
         {{"x.y_corrected.txt", converted}},
         "x.y_corrected.txt"},
        {"upper-case extension",
         "x.EQU",
         none,
         0,
         {{"x_corrected.txt", converted}},
         "x_corrected.txt"},
        {"no extension",
         "notes",
         none,
         0,
         {{"notes_corrected.txt", converted}},
         "notes_corrected.txt"},
        {"older output is replaced",
         "x.equ",
         olderOutput,
         0,
         {{"x_corrected.txt", converted}},
         "x_corrected.txt"},
        {"a file of the part name is left alone",
         "x.equ",
         [] { writeFile("x_corrected.txt.part", "mine"); },
         0,
         {{"x_corrected.txt", converted}, {"x_corrected.txt.part", "mine"}},
         "x_corrected.txt"},
        {"output only under another case",
         "x.equ",
         [] { writeFile("X_Corrected.TXT", "old"); },
         1,
         {{"X_Corrected.TXT", "old"}},
         "X_Corrected.TXT already exists under another letter case"},
        {"output under both cases",
         "x.equ",
         [] {
             // Both spellings exist, so the exact name "x_corrected.txt" is the one replaced.
             writeFile("X_CORRECTED.TXT", "other");
             writeFile("x_corrected.txt", "old");
         },
         0,
         {{"X_CORRECTED.TXT", "other"}, {"x_corrected.txt", converted}},
         "x_corrected.txt"},
        {"minimised table is refused",
         "comb_dontcare.min",
         [] { writeFile("comb_dontcare_corrected.txt", "good"); },
         1,
         {{"comb_dontcare_corrected.txt", "good"}},
         "comb_dontcare.min is not an equations file of Tavrolo: it has no signal letter table. "
         "Choose the .equ file that a Logic Equations run of Tavrolo writes.",
         kMinimisedTable},
        {"file without equations is refused",
         "x.equ",
         olderOutput,
         1,
         {{"x_corrected.txt", "old"}},
         "x.equ is not an equations file of Tavrolo: it has no equations after its signal",
         kEquations.substr(0, kEquations.find("Z = "))},
        {"empty file is refused",
         "x.equ",
         olderOutput,
         1,
         {{"x_corrected.txt", "old"}},
         "no signal letter table",
         ""},
        {"cut before the equation of its last output",
         "x.equ",
         olderOutput,
         1,
         {{"x_corrected.txt", "old"}},
         "x.equ is cut short: it has no equation for the output DONE of its signal letter "
         "table. Make it again with a Logic Equations run of Tavrolo.",
         kCutAfterReady},
        {"both outputs there",
         "x.equ",
         none,
         0,
         {{"x_corrected.txt", postproc::convertEquations(kTwoOutputs).text}},
         "x_corrected.txt",
         kTwoOutputs},
        // The output window saved as x.txt beside the table, as a first run does.
        {"saved output beside it",
         "x.equ",
         [] { writeFile("x.txt", "saved output"); },
         0,
         {{"x.txt", "saved output"}, {"x_corrected.txt", converted}},
         "x_corrected.txt"},
        {"saved output under another case",
         "x.equ",
         [] { writeFile("X.TXT", "saved"); },
         0,
         {{"X.TXT", "saved"}, {"x_corrected.txt", converted}},
         "x_corrected.txt"},
        {"chosen file named like a saved output",
         "x.txt",
         none,
         0,
         {{"x_corrected.txt", converted}},
         "x_corrected.txt"},
        {"output cannot be created",
         "x.equ",
         [] { fs::create_directory("x_corrected.txt"); },
         1,
         {{"x_corrected.txt", "<dir>"}},
         "x_corrected.txt: it is a directory, not a regular file; move it away first"},
        {"output is a link to a device",
         "x.equ",
         [] { fs::create_symlink("/dev/full", "x_corrected.txt"); },
         1,
         {{"x_corrected.txt", "-> /dev/full"}},
         "x_corrected.txt: it is a device, not a regular file; move it away first"},
        {"output is a link to the chosen file",
         "x.equ",
         [] { fs::create_hard_link("x.equ", "x_corrected.txt"); },
         1,
         {{"x_corrected.txt", kEquations}},
         "x_corrected.txt: it is the file being converted"},
        {"output leads to the chosen file",
         "x.equ",
         [] { fs::create_symlink("x.equ", "x_corrected.txt"); },
         1,
         {{"x_corrected.txt", "-> x.equ"}},
         "x_corrected.txt: it is the file being converted"},
        {"output is a link to another file",
         "x.equ",
         [] {
             // The output name is a link to kept.txt; the expected listing has kept.txt holding
             // the converted text and the link unchanged.
             writeFile("kept.txt", "old");
             fs::create_symlink("kept.txt", "x_corrected.txt");
         },
         0,
         {{"kept.txt", converted}, {"x_corrected.txt", "-> kept.txt"}},
         "x_corrected.txt"},
        {"output is a link to a file not yet there",
         "x.equ",
         [] { fs::create_symlink("made.txt", "x_corrected.txt"); },
         0,
         {{"made.txt", converted}, {"x_corrected.txt", "-> made.txt"}},
         "x_corrected.txt"},
    };
    // Each case runs in a fresh TempDir. Relative names written here land inside it, as the
    // listing of dir.path() expects.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The chosen file is written before prepare, because some cases link to it.
        writeFile(c.chosen, c.input);
        c.prepare();
        std::ostringstream console;
        // convertFile is given an absolute path and returns the process status: 0 on success, 1 on
        // any refusal or failure in these cases.
        EXPECT_EQ(postproc::convertFile(dir.file(c.chosen), console), c.status);
        std::map<std::string, std::string> expected = c.after;
        // Adding the chosen file with its input bytes makes every case also check that the user's
        // file keeps its name and content.
        expected[c.chosen] = c.input;
        EXPECT_EQ(listing(dir.path()), expected);
        // A success prints exactly one line naming both absolute paths.
        if (c.status == 0) {
            EXPECT_EQ(console.str(),
                      "Converted " + dir.file(c.chosen) + " into " + dir.file(c.message) + ".\n");
        } else {
            // A failure prints its reason and the sentence "Nothing was converted." somewhere in
            // its text.
            EXPECT_NE(console.str().find(c.message), std::string::npos) << console.str();
            EXPECT_NE(console.str().find("Nothing was converted."), std::string::npos)
                << console.str();
        }
    }
}

// Both failures happen before any output is made, so the directory holds exactly what prepare
// left, without a corrected file.
TEST(PaxtrelRun, FailuresThatLeaveNoFile) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::map<std::string, std::string> after;
        std::string message;
    };
    const Case cases[] = {
        {"file gone", [] {}, {}, "No such file"},
        {"read fails", [] { fs::create_directory("x.equ"); }, {{"x.equ", "<dir>"}}, "Cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.prepare();
        std::ostringstream console;
        EXPECT_EQ(postproc::convertFile(dir.file("x.equ"), console), 1);
        EXPECT_EQ(listing(dir.path()), c.after);
        EXPECT_NE(console.str().find(c.message), std::string::npos) << console.str();
    }
}

// Covers the whole program with a chooser: the instructions are printed first, then the result of
// the choice. The third argument is zero here.
TEST(PaxtrelRun, WholeProgramWithChooser) {
    const std::string instructions =
        "Basic instructions to use Paxtrel:\n"
        "    - The input file must have the extension .equ.\n"
        "    - The input file must be as Tavrolo generate it, any change in the file would make "
        "Paxtrel fail.\n"
        "    - The output file is generated in the same directory where the input file is.\n"
        "    - The output file name is the same of the input file adding _corrected.\n"
        "    - The output file is a .txt file.\n"
        "    - Make the input file with a Logic Equations run of Tavrolo; Paxtrel only reads it.\n"
        "    - An older output file of the same name is replaced.\n"
        "\n";
    // The first run cancels, and the listing afterwards shows that no file was touched.
    TempDir dir;
    writeFile("x.equ", kEquations);
    {
        std::ostringstream console;
        // An empty optional stands for no file chosen; the run still returns 0.
        const auto cancel = [] { return std::optional<std::string>(); };
        EXPECT_EQ(postproc::runPaxtrel(cancel, console, std::chrono::milliseconds(0)), 0);
        EXPECT_EQ(console.str(), instructions + "No file chosen; nothing was converted.\n");
        EXPECT_EQ(listing(dir.path()), (std::map<std::string, std::string>{{"x.equ", kEquations}}));
    }
    std::ostringstream console;
    // The second run chooses the file by absolute path and must write x_corrected.txt beside it.
    const auto choose = [&] { return std::optional<std::string>(dir.file("x.equ")); };
    EXPECT_EQ(postproc::runPaxtrel(choose, console, std::chrono::milliseconds(0)), 0);
    EXPECT_EQ(console.str(), instructions + "Converted " + dir.file("x.equ") + " into " +
                                 dir.file("x_corrected.txt") + ".\n");
    // The exact bytes of a converted file: preamble, the single equation with a middle dot, and
    // footer.
    EXPECT_EQ(readFile("x_corrected.txt"),
              "This is the list of output equations minimized by tavrolo.exe in PoS or SoP format "
              "from the output format logic equations:\r\n\r\n"
              "READY= CLOCK·RESET'\r\n\r\n\r\nThis file was created by Paxtrel.exe\r\n");
}

/// Waits until `ready` holds; false when it never does.
bool waitFor(const std::function<bool()>& ready) {
    for (int i = 0; i < 2000; ++i) {
        if (ready()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last check after the final pause, so a condition met during it still counts.
    return ready();
}

/// Runs the conversion in a child process, its console into `consoleFile`, and waits for it to
/// end; a run that never ends is killed and reported. The status is as waitpid gives it.
int convertInChild(const std::string& chosen, const std::string& consoleFile,
                   const postproc::RunOptions& options = {}) {
    // Flushes every stdio stream before fork, so buffered output is not written a second time by
    // the child.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    // In the child the conversion runs as in the program, and any signal raised during it ends
    // only this process.
    if (pid == 0) {
        // A signal that dumps core would leave a core file among the files looked at.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // The child's console is separate memory, so it is saved to a file that the parent can
        // read after the child ends.
        std::ostringstream console;
        const int status = postproc::convertFile(chosen, console, options);
        // The file is written only if convertFile returns; a child stopped by a signal leaves no
        // console file.
        writeFile(consoleFile, console.str());
        ::_exit(status);
    }
    int status = 0;
    // WNOHANG keeps waitpid from blocking, so a run that hangs on a pipe is noticed after the wait
    // ends. The child is then killed and reaped so that no zombie remains.
    if (!waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) {
        ADD_FAILURE() << "the run did not end";
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    // A raw wait status: callers take it apart with WIFEXITED, WEXITSTATUS, WIFSIGNALED and
    // WTERMSIG.
    return status;
}

// A stop at any moment of the run, by a signal the program handles or by one it cannot: the
// user's file is never renamed or changed, an older output stays whole, and a new one is there
// only complete. All a kill can leave is the new output under its part name: in the moment
// between its naming and its taking the older one's place, or, where the file system has no
// unnamed files, while it is written.
TEST(PaxtrelRun, StoppedAtEveryStep) {
    using postproc::RunStep;
    // The steps in the order the run passes through them; `at` indexes this array.
    const RunStep steps[] = {RunStep::Started,       RunStep::InputRead,   RunStep::OutputCreated,
                             RunStep::OutputWritten, RunStep::OutputNamed, RunStep::Finished};
    // Signals the run can handle, mixed with SIGKILL, which it can neither catch nor hold back.
    const int signals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGKILL, SIGUSR1, SIGALRM, SIGXCPU};
    const std::string converted = postproc::convertEquations(kEquations).text;
    // 2 part-name modes × 2 older-output states × 6 steps × 8 signals, 192 child runs in all.
    for (const bool namedPartOnly : {false, true}) {
        for (const bool older : {false, true}) {
            for (std::size_t at = 0; at < std::size(steps); ++at) {
                for (const int signal : signals) {
                    SCOPED_TRACE(std::string(namedPartOnly ? "part name" : "unnamed") +
                                 (older ? ", older output" : "") + ", step " + std::to_string(at) +
                                 ", " + strsignal(signal));
                    // The console file goes beside "work", so only the work directory is compared
                    // with the expected files.
                    TempDir dir;
                    fs::create_directory("work");
                    writeFile("work/x.equ", kEquations);
                    // The directory as it was before the run: what an interrupted run must leave.
                    std::map<std::string, std::string> before{{"x.equ", kEquations}};
                    if (older) {
                        writeFile("work/x_corrected.txt", "old");
                        before["x_corrected.txt"] = "old";
                    }
                    // The directory after a finished run: the older output, if any, replaced by
                    // the converted text.
                    std::map<std::string, std::string> complete = before;
                    complete["x_corrected.txt"] = converted;

                    // Only a part name replaces an older output; a new one is named at once.
                    const bool reached =
                        steps[at] != RunStep::OutputNamed || namedPartOnly || older;
                    postproc::RunOptions options;
                    options.namedPartOnly = namedPartOnly;
                    // Called by the run at each step. It raises the case's signal inside the child
                    // when the chosen step comes.
                    options.atStep = [&](RunStep step) {
                        if (step == steps[at]) {
                            ::raise(signal);
                        }
                    };
                    const int status =
                        convertInChild(dir.file("work/x.equ"), dir.file("console.txt"), options);

                    // Without a matching branch below, a stop leaves the directory as it was
                    // before the run.
                    std::map<std::string, std::string> expected = before;
                    // At Finished the output is already in place, so it must be complete.
                    if (!reached || steps[at] == RunStep::Finished) {
                        expected = complete;
                    } else if (signal == SIGKILL && namedPartOnly &&
                               steps[at] != RunStep::Started && steps[at] != RunStep::InputRead &&
                               steps[at] != RunStep::OutputNamed) {
                        expected["x_corrected.txt.part"] =
                            steps[at] == RunStep::OutputCreated ? "" : converted;
                    } else if (steps[at] == RunStep::OutputNamed) {
                        // Held back while the part file takes the output's name, a signal that
                        // can be held comes when the output is in place.
                        expected = complete;
                        // SIGKILL cannot be held back, so it leaves the older output, or none,
                        // together with the full part file.
                        if (signal == SIGKILL) {
                            expected = before;
                            expected["x_corrected.txt.part"] = converted;
                        }
                    }
                    EXPECT_EQ(listing(dir.path() / "work"), expected);
                    // A reached step must end the child by that very signal, not by a normal exit.
                    if (reached) {
                        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
                    } else {
                        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
                    }
                }
            }
        }
    }
}

// A named pipe or a link under any name the run reads, checks or writes: what must be read is
// refused unless it is a regular file, and nothing else is opened, so nothing can hold the run.
TEST(PaxtrelRun, PipesAndLinksUnderItsNames) {
    // Each case runs in a child process so that a run blocking on a pipe is killed and reported
    // instead of hanging the test.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool namedPartOnly;
        int status;
        std::map<std::string, std::string> after; ///< the work directory
        std::string message;                      ///< part of the console's text
    };
    const std::string converted = postproc::convertEquations(kEquations).text;
    // ASSERT_EQ inside a lambda ends only the lambda, so a failed mkfifo is reported while the
    // case still goes on.
    const auto pipe = [](const char* name) { ASSERT_EQ(::mkfifo(name, 0644), 0); };
    const auto input = [] { writeFile("work/x.equ", kEquations); };
    // Pipes under the chosen or output name, directly or through a link, are refused with status
    // 1. A link to a regular input is followed. A pipe under the saved-output name or the part
    // name is left in place, and the output is still written. A pipe under the other-case name is
    // refused by name alone.
    const Case cases[] = {
        {"the chosen file is a pipe",
         [&] { pipe("work/x.equ"); },
         false,
         1,
         {{"x.equ", "<fifo>"}},
         "Cannot read <work>/x.equ: it is a named pipe, not a regular file. Nothing was "
         "converted."},
        {"the chosen file is a link to a pipe",
         [&] {
             pipe("work/p");
             fs::create_symlink("p", "work/x.equ");
         },
         false,
         1,
         {{"p", "<fifo>"}, {"x.equ", "-> p"}},
         "Cannot read <work>/x.equ: it is a named pipe, not a regular file."},
        {"the chosen file is a link to a regular file",
         [&] {
             writeFile("work/real.equ", kEquations);
             fs::create_symlink("real.equ", "work/x.equ");
         },
         false,
         0,
         {{"real.equ", kEquations}, {"x.equ", "-> real.equ"}, {"x_corrected.txt", converted}},
         "Converted <work>/x.equ into <work>/x_corrected.txt."},
        {"the output is a pipe",
         [&] {
             input();
             pipe("work/x_corrected.txt");
         },
         false,
         1,
         {{"x.equ", kEquations}, {"x_corrected.txt", "<fifo>"}},
         "Cannot write <work>/x_corrected.txt: it is a named pipe, not a regular file; move it "
         "away first. Nothing was converted."},
        {"the output is a link to a pipe",
         [&] {
             input();
             pipe("work/p");
             fs::create_symlink("p", "work/x_corrected.txt");
         },
         true,
         1,
         {{"x.equ", kEquations}, {"p", "<fifo>"}, {"x_corrected.txt", "-> p"}},
         "it is a named pipe, not a regular file"},
        {"a pipe under the name of a saved output",
         [&] {
             input();
             pipe("work/x.txt");
         },
         false,
         0,
         {{"x.equ", kEquations}, {"x.txt", "<fifo>"}, {"x_corrected.txt", converted}},
         "Converted"},
        {"a pipe under the part name",
         [&] {
             input();
             pipe("work/x_corrected.txt.part");
         },
         true,
         0,
         {{"x.equ", kEquations},
          {"x_corrected.txt.part", "<fifo>"},
          {"x_corrected.txt", converted}},
         "Converted"},
        {"a pipe under the part name beside an older output",
         [&] {
             input();
             writeFile("work/x_corrected.txt", "old");
             pipe("work/x_corrected.txt.part");
         },
         false,
         0,
         {{"x.equ", kEquations},
          {"x_corrected.txt.part", "<fifo>"},
          {"x_corrected.txt", converted}},
         "Converted"},
        {"a pipe under the output's name in other letters",
         [&] {
             input();
             pipe("work/X_CORRECTED.TXT");
         },
         false,
         1,
         {{"x.equ", kEquations}, {"X_CORRECTED.TXT", "<fifo>"}},
         "X_CORRECTED.TXT already exists under another letter case; rename or remove it first."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directory("work");
        c.prepare();
        postproc::RunOptions options;
        options.namedPartOnly = c.namedPartOnly;
        // The same path as the other tests, with only namedPartOnly set in the options.
        const int status = convertInChild(dir.file("work/x.equ"), dir.file("console.txt"), options);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << status;
        EXPECT_EQ(listing(dir.path() / "work"), c.after);
        std::string message = c.message;
        // Swaps each six-character "<work>" placeholder for the absolute work path, which is known
        // only after the TempDir exists.
        for (std::size_t at; (at = message.find("<work>")) != std::string::npos;) {
            message.replace(at, 6, dir.file("work"));
        }
        // Read from the file the child wrote before exiting; none of these cases expects a signal.
        const std::string console = readFile("console.txt");
        EXPECT_NE(console.find(message), std::string::npos) << console;
    }
}

// A write that fails part-way (here at the file-size limit) leaves the older output whole and no
// part file behind; a complete one replaces it and keeps its permissions.
TEST(PaxtrelRun, OlderOutputIsReplacedOnlyByACompleteOne) {
    TempDir dir;
    std::string input = kEquations;
    // 2000 more equation lines make the converted text far longer than the 4096-byte limit set in
    // the child. Each line converts to "READY= CLOCK·RESET'" plus its line end.
    for (int i = 0; i < 2000; ++i) {
        input += "Z = AB'\r\n";
    }
    writeFile("x.equ", input);
    writeFile("x_corrected.txt", "old");
    // Permissions 0640 on the older output, checked at the end to be kept by the replacement.
    ASSERT_EQ(::chmod("x_corrected.txt", 0640), 0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Applies only in the child, so the parent's later conversion runs without the limit.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::ostringstream console;
        const int status = postproc::convertFile(dir.file("x.equ"), console);
        // The console text is short, so writing it stays under the limit.
        writeFile("console.txt", console.str());
        ::_exit(status);
    }
    int status = 0;
    // Blocks until the child ends; this run has no hook and no pipe to wait on.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    const std::string console = readFile("console.txt");
    // The reason given after the path is the system's error text for a file grown past the size
    // limit.
    EXPECT_NE(console.find("Cannot write " + dir.file("x_corrected.txt") + ": File too large"),
              std::string::npos)
        << console;
    // Only the input, the untouched older output and the console file remain; no part file is left
    // behind.
    EXPECT_EQ(listing(dir.path()),
              (std::map<std::string, std::string>{
                  {"x.equ", input}, {"x_corrected.txt", "old"}, {"console.txt", console}}));

    std::ostringstream again;
    // Without the limit the same input converts, and the output must equal convertEquations of the
    // whole input.
    EXPECT_EQ(postproc::convertFile(dir.file("x.equ"), again), 0) << again.str();
    EXPECT_EQ(readFile("x_corrected.txt"), postproc::convertEquations(input).text);
    struct stat info;
    ASSERT_EQ(::stat("x_corrected.txt", &info), 0);
    // Masks off the file type, keeping permission, setuid, setgid and sticky bits, so a replaced
    // output must keep exactly 0640.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

} // namespace
