// Runs on disk: the user's file keeps its name and its bytes on every way out, the corrected copy
// lands beside it, and a failure is said and ends with a non-zero status.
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
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink()) {
            entries[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            entries[name] = "<dir>";
        } else if (entry.is_fifo()) {
            entries[name] = "<fifo>";
        } else {
            entries[name] = readFile(entry.path().string());
        }
    }
    return entries;
}

TEST(PaxtrelRun, FileNames) {
    struct Case {
        const char* chosen;
        const char* working;
        const char* output;
    };
    const Case cases[] = {
        {"/d/x.equ", "/d/x.txt", "/d/x_corrected.txt"},
        {"/d/x.y.equ", "/d/x.y.txt", "/d/x.y_corrected.txt"},
        {"/d/x.EQU", "/d/x.txt", "/d/x_corrected.txt"},
        {"/d/notes", "/d/notes.txt", "/d/notes_corrected.txt"},
        {"/d.x/notes", "/d.x/notes.txt", "/d.x/notes_corrected.txt"},
        {"/d/.equ", "/d/.equ.txt", "/d/.equ_corrected.txt"},
        {"/d/..equ", "/d/..equ.txt", "/d/..equ_corrected.txt"},
        {"/d/x.", "/d/x.txt", "/d/x_corrected.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        const postproc::FileNames names = postproc::fileNamesFor(c.chosen);
        EXPECT_EQ(names.working, c.working);
        EXPECT_EQ(names.output, c.output);
    }
}

// A listing with its minimised table but no letter table, as a .min file holds it.
const std::string kMinimisedTable = "listing\r\n"
                                    "MINIMIZATION RESULT STATISTICS\r\n"
                                    "\r\n"
                                    ".i 2\r\n.o 1\r\n.p 1\r\n10 1\r\n.e\r\n";

// After each case the user's file is under its own name with its own bytes, whatever else
// happened; the other files are as the case says. A success says in one line what it wrote, a
// failure says why and that nothing was converted.
TEST(PaxtrelRun, FileCases) {
    const std::string converted = postproc::convertEquations(kEquations).text;
    struct Case {
        const char* name;
        std::string chosen;
        std::function<void()> prepare;
        int status;
        std::map<std::string, std::string> after; ///< the directory besides the user's file
        std::string message; ///< the file written on success, else part of what the console says
        std::string input = kEquations;
    };
    const auto none = [] {};
    const auto olderOutput = [] { writeFile("x_corrected.txt", "old"); };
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
         "comb_dontcare.min is not an equations file of Tavrolo: it has no signal letter table",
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
        {"saved output beside it",
         "x.equ",
         [] { writeFile("x.txt", "saved output"); },
         1,
         {{"x.txt", "saved output"}},
         "x.txt already exists"},
        {"saved output under another case",
         "x.equ",
         [] { writeFile("X.TXT", "saved"); },
         1,
         {{"X.TXT", "saved"}},
         "X.TXT already exists"},
        {"chosen file is the working name", "x.txt", none, 1, {}, "x.txt already exists"},
        {"output cannot be created",
         "x.equ",
         [] { fs::create_directory("x_corrected.txt"); },
         1,
         {{"x_corrected.txt", "<dir>"}},
         "Cannot create"},
        {"disk full",
         "x.equ",
         [] { fs::create_symlink("/dev/full", "x_corrected.txt"); },
         1,
         {{"x_corrected.txt", "-> /dev/full"}},
         "No space left on device"},
        {"output is a link to the chosen file",
         "x.equ",
         [] { fs::create_hard_link("x.equ", "x_corrected.txt"); },
         1,
         {{"x_corrected.txt", kEquations}},
         "x_corrected.txt: it is the file being converted"},
        {"output leads to the working name",
         "x.equ",
         [] { fs::create_symlink("x.txt", "x_corrected.txt"); },
         1,
         {{"x_corrected.txt", "-> x.txt"}},
         "x_corrected.txt: it is the file being converted"},
        {"output is a link to another file",
         "x.equ",
         [] {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(c.chosen, c.input);
        c.prepare();
        std::ostringstream console;
        EXPECT_EQ(postproc::convertFile(dir.file(c.chosen), console), c.status);
        std::map<std::string, std::string> expected = c.after;
        expected[c.chosen] = c.input;
        EXPECT_EQ(listing(dir.path()), expected);
        if (c.status == 0) {
            EXPECT_EQ(console.str(),
                      "Converted " + dir.file(c.chosen) + " into " + dir.file(c.message) + ".\n");
        } else {
            EXPECT_NE(console.str().find(c.message), std::string::npos) << console.str();
            EXPECT_NE(console.str().find("Nothing was converted."), std::string::npos)
                << console.str();
        }
    }
}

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

TEST(PaxtrelRun, WholeProgramWithChooser) {
    const std::string instructions =
        "Basic instructions to use Paxtrel:\n"
        "    - The input file must have the extension .equ.\n"
        "    - The input file must be as Tavrolo generate it, any change in the file would make "
        "Paxtrel fail.\n"
        "    - The output file is generated in the same directory where the input file is.\n"
        "    - The output file name is the same of the input file adding _corrected.\n"
        "    - The output file is a .txt file.\n"
        "\n";
    TempDir dir;
    writeFile("x.equ", kEquations);
    {
        std::ostringstream console;
        const auto cancel = [] { return std::optional<std::string>(); };
        EXPECT_EQ(postproc::runPaxtrel(cancel, console, std::chrono::milliseconds(0)), 0);
        EXPECT_EQ(console.str(), instructions + "No file chosen; nothing was converted.\n");
        EXPECT_EQ(listing(dir.path()), (std::map<std::string, std::string>{{"x.equ", kEquations}}));
    }
    std::ostringstream console;
    const auto choose = [&] { return std::optional<std::string>(dir.file("x.equ")); };
    EXPECT_EQ(postproc::runPaxtrel(choose, console, std::chrono::milliseconds(0)), 0);
    EXPECT_EQ(console.str(), instructions + "Converted " + dir.file("x.equ") + " into " +
                                 dir.file("x_corrected.txt") + ".\n");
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
    return ready();
}

/// Whether the process waits in the kernel (here: for the other end of the output's pipe).
bool waiting(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t end = stat.rfind(") ");
    return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'S';
}

/// Runs the conversion in a child process whose console goes to `consoleFile`.
pid_t startConversion(const std::string& chosen, const std::string& consoleFile) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(consoleFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, STDOUT_FILENO);
        const int status = postproc::convertFile(chosen, std::cout);
        std::cout.flush();
        ::_exit(status);
    }
    return pid;
}

// The run is held inside by an output that is a named pipe: opening it waits for a reader, and
// writing waits while the reader takes nothing.
TEST(PaxtrelRun, StoppedOrDisturbedDuringTheRun) {
    enum class Reader { None, FirstByte, All };
    struct Case {
        const char* name;
        int signal; ///< 0: the run ends by itself
        bool nameTakenMeanwhile;
        Reader reader;
        std::map<std::string, std::string> after; ///< the user's file included
        std::string message;
    };
    const std::string kUserBytes = "<the user's bytes>";
    std::string input = kEquations;
    for (int i = 0; i < 20000; ++i) {
        input += "Z = AB'\r\n";
    }
    const Case cases[] = {
        {"terminated before the output is open",
         SIGTERM,
         false,
         Reader::None,
         {{"x.equ", kUserBytes}, {"x_corrected.txt", "<fifo>"}},
         ""},
        {"interrupted before the output is open",
         SIGINT,
         false,
         Reader::None,
         {{"x.equ", kUserBytes}, {"x_corrected.txt", "<fifo>"}},
         ""},
        {"hung up while writing",
         SIGHUP,
         false,
         Reader::FirstByte,
         {{"x.equ", kUserBytes}, {"x_corrected.txt", "<fifo>"}},
         ""},
        {"terminated while writing",
         SIGTERM,
         false,
         Reader::FirstByte,
         {{"x.equ", kUserBytes}, {"x_corrected.txt", "<fifo>"}},
         ""},
        {"terminated after the name was taken",
         SIGTERM,
         true,
         Reader::None,
         {{"x.equ", "other"}, {"x.txt", kUserBytes}, {"x_corrected.txt", "<fifo>"}},
         "x.equ is now named "},
        {"run ends after the name was taken",
         0,
         true,
         Reader::All,
         {{"x.equ", "other"}, {"x.txt", kUserBytes}, {"x_corrected.txt", "<fifo>"}},
         "x.equ is now named "},
        {"reader goes away",
         0,
         false,
         Reader::FirstByte,
         {{"x.equ", kUserBytes}, {"x_corrected.txt", "<fifo>"}},
         "Broken pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directory("work");
        writeFile("work/x.equ", input);
        ASSERT_EQ(::mkfifo("work/x_corrected.txt", 0644), 0);
        const pid_t pid = startConversion(dir.file("work/x.equ"), dir.file("console.txt"));
        ASSERT_GT(pid, 0);
        const bool renamed = waitFor([] { return fs::exists("work/x.txt"); });
        EXPECT_TRUE(renamed);
        if (renamed && c.nameTakenMeanwhile) {
            writeFile("work/x.equ", "other");
        }
        std::string output;
        int reader = -1;
        if (renamed && c.reader != Reader::None) {
            reader = ::open("work/x_corrected.txt", O_RDONLY | O_NONBLOCK);
            ::fcntl(reader, F_SETFL, 0);
            char buffer[4096];
            // Until the run has opened its end, the pipe reads as empty.
            waitFor([&] {
                const ssize_t n =
                    ::read(reader, buffer, c.reader == Reader::All ? sizeof buffer : 1);
                output.append(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
                return n > 0;
            });
            for (ssize_t n = 1; c.reader == Reader::All && n > 0;) {
                n = ::read(reader, buffer, sizeof buffer);
                output.append(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
            }
            if (c.signal == 0 && c.reader == Reader::FirstByte) {
                ::close(reader);
                reader = -1;
            }
        }
        if (c.signal != 0) {
            // The stop comes while the run waits to open or to write its output.
            EXPECT_TRUE(waitFor([&] { return waiting(pid); }));
        }
        ::kill(pid, renamed ? c.signal : SIGKILL);
        int status = 0;
        if (!waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) {
            ADD_FAILURE() << "the run did not end";
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        if (reader >= 0) {
            ::close(reader);
        }
        if (c.signal != 0) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        }
        // The user's bytes are large: they are named, so that a failure stays readable.
        std::map<std::string, std::string> after = listing(dir.path() / "work");
        for (auto& [name, bytes] : after) {
            bytes = bytes == input ? kUserBytes : bytes;
        }
        EXPECT_EQ(after, c.after);
        const std::string console = readFile("console.txt");
        EXPECT_NE(console.find(c.message), std::string::npos) << console;
        if (c.reader == Reader::All) {
            EXPECT_TRUE(output == postproc::convertEquations(input).text)
                << output.size() << " bytes";
        }
    }
}

// A write that fails part-way (here at the file-size limit) leaves the older output whole and no
// part file behind; a complete one replaces it and keeps its permissions.
TEST(PaxtrelRun, OlderOutputIsReplacedOnlyByACompleteOne) {
    TempDir dir;
    std::string input = kEquations;
    for (int i = 0; i < 2000; ++i) {
        input += "Z = AB'\r\n";
    }
    writeFile("x.equ", input);
    writeFile("x_corrected.txt", "old");
    ASSERT_EQ(::chmod("x_corrected.txt", 0640), 0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::ostringstream console;
        const int status = postproc::convertFile(dir.file("x.equ"), console);
        writeFile("console.txt", console.str());
        ::_exit(status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    const std::string console = readFile("console.txt");
    EXPECT_NE(console.find("Cannot write " + dir.file("x_corrected.txt") + ": File too large"),
              std::string::npos)
        << console;
    EXPECT_EQ(listing(dir.path()),
              (std::map<std::string, std::string>{
                  {"x.equ", input}, {"x_corrected.txt", "old"}, {"console.txt", console}}));

    std::ostringstream again;
    EXPECT_EQ(postproc::convertFile(dir.file("x.equ"), again), 0) << again.str();
    EXPECT_EQ(readFile("x_corrected.txt"), postproc::convertEquations(input).text);
    struct stat info;
    ASSERT_EQ(::stat("x_corrected.txt", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

} // namespace
