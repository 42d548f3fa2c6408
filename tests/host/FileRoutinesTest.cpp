/*
 * Tests the host file layer: the Tokenizer, length-capped string joins, the logged openers with
 * CloseLoggedFile, EraseTempFile, case-blind path resolution, directory helpers and RenameFileTo.
 * Most tests run inside a TempDir and compare the debug lines the openers print, captured through
 * CapturedOutput. Many cases check refusals: read-only files and folders, fifos, folders and
 * devices, and a device whose every write fails. Tokenizer keeps its scan position between calls,
 * so FirstToken or FirstVectorChar starts a scan and the Next calls continue from where the last
 * call stopped.
 */
#include "host/FileRoutines.h"
#include "host/Dos.h"
#include "host/FailureCause.h"
#include "host/PathCase.h"
#include "host/ShortText.h"
#include "host/TextFile.h"
#include "tests/host/HostTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace {

using hosttest::CapturedOutput;
using testsupport::TempDir;
using Lines = std::vector<std::string>;

// Collects tokens up to and including the first empty one, which marks the end; words selects
// NextWord, which treats a comment word as the end.
std::vector<std::string> tokens(const std::string& line, bool words) {
    host::Tokenizer t;
    std::vector<std::string> out;
    std::string token = t.FirstToken(line);
    // The limit of 8 keeps the loop finite even if no empty token ever comes.
    for (int i = 0; i < 8; ++i) {
        out.push_back(token);
        if (token.empty()) {
            break;
        }
        token = words ? t.NextWord(line) : t.NextToken(line);
    }
    return out;
}

TEST(Tokenizer, SplitsAtSeparatorsAndStopsAtComments) {
    struct Case {
        const char* name;
        std::string line;
        bool words;
        Lines expected;
    };
    // A run of spaces, commas, semicolons, bars or tabs counts as one separator. A word starting
    // with a quote or hash ends the scan for NextWord only, while a quote inside a word is kept.
    // Only 255 characters are scanned: 254 spaces plus "A" reach that limit, so "B" is never seen.
    const Case cases[] = {
        {"separator runs", "  A,,B;C|D", false, {"A", "B", "C", "D", ""}},
        {"tab separates", "x\ty", false, {"x", "y", ""}},
        {"quote word is a comment", "A \"note B", true, {"A", ""}},
        {"hash word is a comment", "A #x B", true, {"A", ""}},
        {"quote in the middle stays", "a\"b c", true, {"a\"b", "c", ""}},
        {"tokens see no comment", "A #x B", false, {"A", "#x", "B", ""}},
        {"empty line", "", false, {""}},
        {"only the first 255 characters", std::string(254, ' ') + "AB", false, {"A", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tokens(c.line, c.words), c.expected);
    }
}

TEST(Tokenizer, VectorCharacters) {
    struct Case {
        const char* line;
        std::string expected; // characters up to and including the first '\0'
    };
    // Vector characters need no separators between them ("01-"), skip the same separators as
    // tokens, and stop at a quote or hash even with no space before it, as "1#0" gives only "1".
    const Case cases[] = {
        {"0 1 -", std::string("01-") + '\0'},
        {"01-", std::string("01-") + '\0'},
        {"0,1|-", std::string("01-") + '\0'},
        {"01 \"x", std::string("01") + '\0'},
        {"1#0", std::string("1") + '\0'},
        {"", std::string(1, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        host::Tokenizer t;
        std::string got(1, t.FirstVectorChar(c.line));
        // The size limit of 10 stops the loop if '\0' never comes.
        while (got.back() != '\0' && got.size() < 10) {
            got.push_back(t.NextVectorChar(c.line));
        }
        EXPECT_EQ(got, c.expected);
        // Once the end is reached, further calls keep returning '\0'.
        EXPECT_EQ(t.NextVectorChar(c.line), '\0');
    }
}

// Both kinds of call share one scan position: after "S1", vector characters take "0" and "1", and
// NextToken skips the "|" to return the last "1".
TEST(Tokenizer, TokensAndVectorCharactersShareTheScan) {
    host::Tokenizer t;
    const std::string line = "S1 0 1 | 1";
    EXPECT_EQ(t.FirstToken(line), "S1");
    EXPECT_EQ(t.NextVectorChar(line), '0');
    EXPECT_EQ(t.NextVectorChar(line), '1');
    EXPECT_EQ(t.NextToken(line), "1");
}

TEST(ShortText, JoinsAreCutAt255) {
    const std::string a(200, 'a');
    const std::string b(200, 'b');
    // Joins are cut at 255 characters: 200 plus 200 keeps only 55 of the b's, and a full
    // 255-character string takes no further character.
    EXPECT_EQ(host::StrPlusStr(a, b), a + std::string(55, 'b'));
    EXPECT_EQ(host::StrPlusChar(std::string(255, 'x'), 'y'), std::string(255, 'x'));
    EXPECT_EQ(host::CharPlusStr('c', "de"), "cde");
    // Only the ASCII letters change; digits, punctuation and the byte 0xE4 pass through as they
    // are.
    EXPECT_EQ(host::UpperStr("q0-x.\xe4"), "Q0-X.\xe4");
}

TEST(Openers, DebugLinesAndResults) {
    TempDir dir;
    CapturedOutput out;
    host::TextFile file;
    // The working directory is read inside the TempDir because the "Assigning" log lines quote it.
    const std::string cwd = host::CurrentDir();

    EXPECT_FALSE(host::OpenForReading(file, "missing.txt"));
    EXPECT_FALSE(host::OpenForAppend(file, "missing.txt"));
    ASSERT_TRUE(host::OpenForWriting(file, "new.txt"));
    file.writeLine("one");
    host::CloseLoggedFile(file);
    // Appending under a differently cased name reaches the file written as new.txt, and the close
    // log keeps the name exactly as it was given.
    ASSERT_TRUE(host::OpenForAppend(file, "NEW.TXT"));
    file.writeLine("two");
    host::CloseLoggedFile(file);
    // Each line is written with a CR LF ending.
    EXPECT_EQ(testsupport::readFile("new.txt"), "one\r\ntwo\r\n");

    // Only OpenForReading and OpenForWriting print an "Assigning" line, and a failed read adds a
    // "fail" line. OpenForAppend prints nothing when it fails or succeeds. A successful close logs
    // "CloseFile" followed by "File Closed".
    EXPECT_EQ(out.lines(),
              (Lines{"Assigning In: missing.txt (Current Dir = " + cwd + " )",
                     "Assign result:missing.txt fail",
                     "Assigning Out: new.txt (Current Dir = " + cwd + " )", "CloseFile: new.txt",
                     "File Closed: new.txt", "CloseFile: NEW.TXT", "File Closed: NEW.TXT"}));
}

TEST(Openers, ReadingStopsAtCharacter26AndAcceptsEveryLineEnd) {
    TempDir dir;
    // CR LF, LF and a lone CR each end a line, the 300-character line is cut to 255, and character
    // 26 ends the file, so "hidden" is never read.
    testsupport::writeFile("t.txt", "a\r\nb\nc\rd\r\n" + std::string(300, 'x') + "\n\x1Ahidden\r\n");
    host::TextFile file;
    ASSERT_TRUE(host::OpenForReading(file, "T.TXT"));
    Lines lines;
    // eof turns true at character 26, not at the physical end of the file.
    while (!file.eof()) {
        lines.push_back(file.readLine());
    }
    host::CloseLoggedFile(file);
    EXPECT_EQ(lines, (Lines{"a", "b", "c", "d", std::string(255, 'x')}));
}

TEST(EraseTempFile, LogsEveryStep) {
    // A present file and a missing one give the same log. Erasing assigns the name, creates or
    // empties the file by rewrite, closes it and then erases it, and each step reports "ok".
    const Lines erased{"Erase File: exp_tbl.$$$ 1:assign", "ok",
                       "Erase File: exp_tbl.$$$ 2:rewrite", "ok",
                       "Erase File: exp_tbl.$$$ 3:close", "CloseFile: exp_tbl.$$$",
                       "File Closed: exp_tbl.$$$", "ok", "Erase File: exp_tbl.$$$ 4:erase",
                       "ok", "Erase Done"};
    // Nothing can be written to a read-only file, so it is neither emptied nor deleted.
    const Lines refused{"Erase File: exp_tbl.$$$ 1:assign", "ok",
                        "Erase File: exp_tbl.$$$ 2:rewrite", "fail",
                        "Erase File: exp_tbl.$$$ 3:close", "CloseFile: exp_tbl.$$$", "fail",
                        "Erase File: exp_tbl.$$$ 4:erase", "fail", "Erase Done"};
    // expected refers to one of the two Lines objects above, which live until the loop ends.
    struct Case {
        const char* name;
        bool present;
        bool readOnly;
        const Lines& expected;
    };
    for (const Case& c : {Case{"present", true, false, erased},
                          Case{"missing", false, false, erased},
                          Case{"read-only", true, true, refused}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.present) {
            testsupport::writeFile("exp_tbl.$$$", "x");
        }
        if (c.readOnly) {
            // Removing the owner's write bit makes the rewrite step fail, so the later close and
            // erase fail too.
            std::filesystem::permissions("exp_tbl.$$$", std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::remove);
        }
        CapturedOutput out;
        host::TextFile file;
        host::EraseTempFile(file, "exp_tbl.$$$");
        // Only the read-only file survives, and it keeps its content.
        EXPECT_EQ(testsupport::exists("exp_tbl.$$$"), c.readOnly);
        if (c.readOnly) {
            EXPECT_EQ(testsupport::readFile("exp_tbl.$$$"), "x");
        }
        EXPECT_EQ(out.lines(), c.expected);
    }
}

// Erasing removes the name only: another name of the same file keeps what it holds.
TEST(EraseTempFile, LeavesOtherNamesOfTheFileAsTheyWere) {
    // Each case makes exp_tbl.$$$ a second name for backup.asc before it is erased.
    struct Case {
        const char* name;
        void (*link)(const std::filesystem::path& target, const std::filesystem::path& name);
    };
    const Case cases[] = {
        {"hard link", [](const auto& t, const auto& n) { std::filesystem::create_hard_link(t, n); }},
        {"symbolic link",
         [](const auto& t, const auto& n) { std::filesystem::create_symlink(t, n); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        testsupport::writeFile("backup.asc", "keep\r\n");
        c.link("backup.asc", "exp_tbl.$$$");
        host::TextFile file;
        host::EraseTempFile(file, "exp_tbl.$$$");
        // symlink_status looks at the name itself, so a link left behind would still count as
        // existing here.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("exp_tbl.$$$")));
        EXPECT_EQ(testsupport::readFile("backup.asc"), "keep\r\n");
    }
    // A link to nowhere is removed without creating what it points to.
    TempDir dir;
    // A symbolic link whose target does not exist.
    std::filesystem::create_symlink("nowhere.txt", "x.net");
    host::TextFile file;
    host::EraseTempFile(file, "x.net");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("x.net")));
    // The rewrite step must not follow the link; if it did, nowhere.txt would now exist.
    EXPECT_FALSE(testsupport::exists("nowhere.txt"));
}

TEST(Openers, AReadOnlyFileIsNotOpenedForWriting) {
    struct Case {
        const char* name;
        bool (*open)(host::TextFile&, std::string_view);
    };
    // Both openers have the same signature, so each one fits the function pointer.
    const Case cases[] = {{"writing", host::OpenForWriting}, {"appending", host::OpenForAppend}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        testsupport::writeFile("Locked.tbl", "keep\r\n");
        std::filesystem::permissions("Locked.tbl", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        host::TextFile file;
        // The lowercase name resolves to the existing Locked.tbl, so the refusal comes from its
        // permissions and not from a missing file.
        EXPECT_FALSE(c.open(file, "locked.tbl"));
        // A failed open leaves the file Closed.
        EXPECT_EQ(file.mode(), host::FileMode::Closed);
        // The file was neither emptied nor truncated by the attempt.
        EXPECT_EQ(testsupport::readFile("Locked.tbl"), "keep\r\n");
    }
}

// Only a regular file is read, and nothing under a name makes an opener wait: a fifo would hold
// the run until something else opened its other end.
TEST(Openers, RefuseWhatIsNoFileWithoutWaiting) {
    struct Case {
        const char* name;
        bool (*open)(host::TextFile&, std::string_view);
        void (*make)(const char* path);
    };
    // The fifo is made with POSIX mkfifo; ASSERT inside a lambda that returns void ends only that
    // lambda.
    const auto fifo = [](const char* path) { ASSERT_EQ(::mkfifo(path, 0644), 0); };
    const auto folder = [](const char* path) { std::filesystem::create_directory(path); };
    const auto device = [](const char* path) {
        // A symbolic link to /dev/zero leads to a character device, so resolving the link must
        // still reject it.
        std::filesystem::create_symlink("/dev/zero", path);
    };
    const Case cases[] = {
        {"fifo read", host::OpenForReading, fifo},
        {"fifo written", host::OpenForWriting, fifo},
        {"fifo appended", host::OpenForAppend, fifo},
        {"folder read", host::OpenForReading, folder},
        {"device read", host::OpenForReading, device},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make("x.tbl");
        host::TextFile file;
        EXPECT_FALSE(c.open(file, "x.tbl"));
        EXPECT_EQ(file.mode(), host::FileMode::Closed);
        // ReadFailureCause examines the name afterwards and gives the same cause for a fifo, a
        // folder and a device.
        EXPECT_EQ(host::ReadFailureCause("x.tbl"), "NOT A REGULAR FILE");
    }
}

// A folder its owner may not write takes no new file, also from a privileged process, and the
// cause names the folder.
TEST(Openers, AReadOnlyFolderTakesNoNewFile) {
    TempDir dir;
    std::filesystem::create_directory("locked");
    std::filesystem::permissions("locked", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    host::TextFile file;
    EXPECT_FALSE(host::OpenForWriting(file, "locked/new.txt"));
    // WriteFailureCause takes the error code from ioResult, and the cause names the folder by its
    // full path inside the temporary directory.
    EXPECT_EQ(host::WriteFailureCause("locked/new.txt", file.ioResult()),
              "FOLDER " + (dir.path() / "locked").string() + " CANNOT BE WRITTEN");
    EXPECT_FALSE(testsupport::exists("locked/new.txt"));
    std::filesystem::permissions("locked", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

// The lowercase name finds the uppercase file, and no lowercase file is left behind, so the
// rewrite step does not create a new name.
TEST(EraseTempFile, ErasesAFileNamedInAnotherCase) {
    TempDir dir;
    testsupport::writeFile("EXP_LOG.$$$", "x");
    host::TextFile file;
    host::EraseTempFile(file, "exp_log.$$$");
    EXPECT_FALSE(testsupport::exists("EXP_LOG.$$$"));
    EXPECT_FALSE(testsupport::exists("exp_log.$$$"));
}

TEST(CloseLoggedFile, KeepsTheFailureOfAnEarlierWrite) {
    CapturedOutput out;
    host::TextFile file;
    // /dev/full can be opened for writing, but every write to it fails for lack of space.
    ASSERT_TRUE(host::OpenForWriting(file, "/dev/full"));
    // tryWriteLine reports the failure by returning false; writeLine throws instead, as tested
    // below.
    EXPECT_FALSE(file.tryWriteLine("no room"));
    host::CloseLoggedFile(file);
    // The earlier write error is still in ioResult after the close, and the file ends Closed. The
    // last log line is "CloseFile", with no "File Closed" after it.
    EXPECT_NE(file.ioResult(), 0);
    EXPECT_EQ(file.mode(), host::FileMode::Closed);
    EXPECT_EQ(out.lines().back(), "CloseFile: /dev/full");
}

TEST(TextFile, RaisingFormsThrowAndClosingTwiceFails) {
    host::TextFile file;
    // readLine on a file that was never opened throws IoError.
    EXPECT_THROW(file.readLine(), host::IoError);
    EXPECT_EQ(file.close(), host::kFileNotOpen);
    // ioResult returns the pending code once and then resets it to 0.
    EXPECT_EQ(file.ioResult(), host::kFileNotOpen);
    EXPECT_EQ(file.ioResult(), 0);
    ASSERT_TRUE(host::OpenForWriting(file, "/dev/full"));
    // Where tryWriteLine returned false, writeLine throws IoError.
    EXPECT_THROW(file.writeLine("x"), host::IoError);
    host::CloseLoggedFile(file);
}

TEST(Paths, ResolveWithoutRegardToCase) {
    TempDir dir;
    std::filesystem::create_directories("Tools/Lib");
    testsupport::writeFile("Tools/Lib/GENERICS.lib", "x");
    testsupport::writeFile("Tools/Tavrolo.cfg", "y");
    testsupport::writeFile("Tools/tavrolo.CFG", "z");
    struct Case {
        const char* asked;
        const char* found;
    };
    // Backslashes count as separators. When two names differ only in case, the one first in byte
    // order wins ('T' before 't') unless one matches exactly. A name that finds nothing comes back
    // unchanged.
    const Case cases[] = {
        {"tools/lib/generics.LIB", "Tools/Lib/GENERICS.lib"},
        {"TOOLS\\LIB\\GENERICS.LIB", "Tools/Lib/GENERICS.lib"},
        {"tools/TAVROLO.CFG", "Tools/Tavrolo.cfg"}, // first in byte order
        {"Tools/tavrolo.CFG", "Tools/tavrolo.CFG"}, // the exact name wins
        {"tools/missing.txt", "tools/missing.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(host::resolveExisting(c.asked), c.found);
    }
    // resolveForWriting fixes the case of existing folders and of the file if it exists; a new
    // file keeps the case it was asked with.
    EXPECT_EQ(host::resolveForWriting("TOOLS/LIB/generics.lib"), "Tools/Lib/GENERICS.lib");
    EXPECT_EQ(host::resolveForWriting("tools/new.txt"), "Tools/new.txt");
}

TEST(Paths, WritingANameThatExistsInAnotherCaseWritesThatFile) {
    TempDir dir;
    testsupport::writeFile("Result.MIN", "old");
    host::TextFile file;
    ASSERT_TRUE(host::OpenForWriting(file, "result.min"));
    file.writeLine("new");
    host::CloseLoggedFile(file);
    EXPECT_EQ(testsupport::readFile("Result.MIN"), "new\r\n");
    // Exactly one entry means opening for writing did not create a second, lowercase result.min.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(".")) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(Directories, ResolveSplitAndSearch) {
    TempDir dir;
    std::filesystem::create_directory("Sub");
    const std::string cwd = host::CurrentDir();

    // A relative name resolves against the working directory, with its case taken from the disk.
    std::string resolved = "sub";
    host::ResolveDir(resolved);
    EXPECT_EQ(resolved, cwd + "/Sub");
    std::string missing = "no-such-dir";
    // A folder that does not exist resolves to the working directory itself.
    host::ResolveDir(missing);
    EXPECT_EQ(missing, cwd);
    // Resolving does not change the working directory.
    EXPECT_EQ(host::CurrentDir(), cwd);

    std::string d, n, e;
    // The folder part keeps its trailing separator, and the name part still includes the
    // extension.
    host::SplitPath("C:\\Tools\\tavrolo.exe", d, n, e);
    EXPECT_EQ(d, "C:\\Tools\\");
    EXPECT_EQ(n, "tavrolo.exe");
    EXPECT_EQ(e, ".exe");
    host::SplitPath("/opt/x/README", d, n, e);
    EXPECT_EQ(d, "/opt/x/");
    // A name with no dot gives an empty extension.
    EXPECT_EQ(e, "");

    testsupport::writeFile("Sub/GENERICS.LIB", "");
    testsupport::writeFile("Sub/other.lib", "");
    testsupport::writeFile("Sub/notes.txt", "");
    host::SearchRec rec;
    std::vector<std::string> found;
    // Entries are read while the result is 0. Matching is case-blind: "sub" finds Sub and "*.lib"
    // finds GENERICS.LIB.
    for (int rc = host::FindFirstEntry("sub/*.lib", 63, rec); rc == 0;
         rc = host::FindNextEntry(rec)) {
        found.push_back(rec.Name);
    }
    host::FindCloseEntry(rec);
    // The order of directory entries is not fixed, so the names are sorted before comparing.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (Lines{"GENERICS.LIB", "other.lib"}));
}

} // namespace

namespace {

TEST(RenameFileTo, RenamesButNeverReplaces) {
    struct Case {
        const char* name;
        std::vector<std::string> before; // files present, each holding its own name
        std::string from, to;
        bool renamed;
        std::vector<std::string> after;
    };
    // A target that exists under any case blocks the rename and leaves both files as they were. A
    // source is found regardless of its case, and a missing source also fails.
    const Case cases[] = {
        {"plain", {"x.sch"}, "x.sch", "x.asc", true, {"x.asc"}},
        {"source found under another case", {"X.SCH"}, "x.sch", "x.asc", true, {"x.asc"}},
        {"target exists", {"x.sch", "x.asc"}, "x.sch", "x.asc", false, {"x.asc", "x.sch"}},
        {"target exists under another case",
         {"x.sch", "X.ASC"},
         "x.sch",
         "x.asc",
         false,
         {"X.ASC", "x.sch"}},
        {"source missing", {}, "x.sch", "x.asc", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const std::string& f : c.before) {
            testsupport::writeFile(f, f);
        }
        bool raised = false;
        try {
            host::RenameFileTo(c.from, c.to);
        } catch (const host::IoError&) {
            raised = true;
        }
        // IoError is raised exactly when no rename happens.
        EXPECT_EQ(raised, !c.renamed);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        // Names are compared sorted, and uppercase names sort before lowercase ones.
        EXPECT_EQ(names, c.after);
        for (const std::string& f : c.before) {
            if (testsupport::exists(f)) {
                EXPECT_EQ(testsupport::readFile(f), f); // nothing was overwritten
            }
        }
    }
}

} // namespace
