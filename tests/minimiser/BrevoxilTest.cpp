// The minimiser program end to end: input formats, failures, output layout, -pos,
// determinism, and results checked by exhaustive evaluation.
#include "minimiser/Brevoxil.h"
#include "MinimiserTestSupport.h"
#include "minimiser/PlaWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

/// A fresh temporary directory that is the current directory while the guard lives.
class TempDir {
public:
    // Creates a directory named from the process id and a per-process counter, so guards made one
    // after another never share a path. Any leftover of that name is removed first. The process
    // then moves into it, so the relative names "in.pla" and "out.pla" used by the tests land
    // there.
    TempDir() {
        static int counter = 0;
        path = fs::temp_directory_path() /
               ("brevoxil-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(path);
        fs::create_directories(path);
        previous = fs::current_path();
        fs::current_path(path);
    }
    // Moves back to the earlier directory before deleting, so the removal never takes away the
    // directory the process is standing in and later relative paths resolve as before.
    ~TempDir() {
        fs::current_path(previous);
        fs::remove_all(path);
    }
    fs::path path, previous;
};

// Binary mode keeps "\r\n" and every other byte exactly as the test wrote it, which the CR LF
// input case relies on.
void writeFile(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

// Reads the whole file as bytes, so the writer's CR LF endings can be compared exactly; a file
// that cannot be opened yields an empty string.
std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Outcome {
    int status;
    std::string err;
};

// Runs the program inside the test process and captures what it writes to the error stream. The
// tests expect status 0 on success, 1 on a bad input file and 2 on bad arguments.
Outcome run(const std::vector<std::string>& args) {
    std::ostringstream err;
    int status = minimiser::runBrevoxil(args, err);
    return {status, err.str()};
}

/// The rows of a written cover: (input part, output part).
std::vector<std::pair<std::string, std::string>> coverRows(const std::string& text) {
    // Parses text laid out as LayoutOfTheCover shows: four header lines (.i, .o, .type, .p), then
    // the rows, then ".e".
    std::vector<std::pair<std::string, std::string>> rows;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // The writer ends lines with "\r\n" and getline leaves the '\r', which would otherwise end
        // up as the last character of the output part.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (lineNo <= 4 || line == ".e") {
            continue;
        }
        // Splits at the first space, so "11- 10" gives the pair ("11-", "10").
        auto blank = line.find(' ');
        rows.emplace_back(line.substr(0, blank), line.substr(blank + 1));
    }
    return rows;
}

/// Value of output j of the cover at minterm x (bit v of x is input v, input 0 leftmost).
bool coverValue(const std::vector<std::pair<std::string, std::string>>& rows, int inputs, int j,
                unsigned x) {
    // Evaluates a sum of products: the value is 1 as soon as one row that names output j holds x.
    // With two inputs, row "1-" holds x = 1 (input 0 is 1) and x = 3, but not x = 0 or 2.
    for (const auto& [in, out] : rows) {
        if (out[j] != '1') {
            continue;
        }
        bool inside = true;
        for (int v = 0; v < inputs && inside; ++v) {
            char c = in[v];
            bool bit = (x >> v) & 1;
            // A '-' accepts either value; any other character must match bit v of x.
            inside = c == '-' || (c == '1') == bit;
        }
        if (inside) {
            return true;
        }
    }
    return false;
}

/// Checks a cover against an expected table: for output j, minterm x, expected[j][x] is
/// '1' (must be covered), '0' (must not be) or '-' (free).
void expectCover(const std::string& text, int inputs, const std::vector<std::string>& expected) {
    // expected[j] has one character per minterm, so its length fixes which minterms are tried; an
    // empty expected checks nothing.
    auto rows = coverRows(text);
    for (std::size_t j = 0; j < expected.size(); ++j) {
        for (unsigned x = 0; x < expected[j].size(); ++x) {
            char want = expected[j][x];
            if (want == '-') {
                continue;
            }
            EXPECT_EQ(coverValue(rows, inputs, static_cast<int>(j), x), want == '1')
                << "output " << j + 1 << " minterm " << x;
        }
    }
}

/// What an fd-type PLA of single-line rows asks, per output and minterm: '1' on, '-' don't
/// care, '0' off.
std::vector<std::string> fdTable(const std::string& pla, int inputs, int outputs) {
    // Every point starts off and only rows can raise it. The reader splits on whitespace and takes
    // tokens in pairs, so a directive and its one argument are skipped together, just as a row is
    // its input and output token.
    std::vector<std::string> table(outputs, std::string(1u << inputs, '0'));
    std::istringstream in(pla);
    std::string row, out;
    while (in >> row) {
        if (row[0] == '.') {
            in >> out;
            continue;
        }
        in >> out;
        for (unsigned x = 0; x < (1u << inputs); ++x) {
            bool inside = true;
            for (int v = 0; v < inputs && inside; ++v) {
                inside = row[v] == '-' || (row[v] == '1') == bool((x >> v) & 1);
            }
            for (int j = 0; j < outputs && inside; ++j) {
                char& t = table[j][x];
                // On ('1' or '4') overrides an earlier don't care. A don't care ('-' or '2') only
                // fills a point that is still off, so a point named on by any row stays on. '0'
                // and '~' change nothing, as in fd, where unnamed points are off anyway.
                if (out[j] == '1' || out[j] == '4') {
                    t = '1';
                } else if ((out[j] == '-' || out[j] == '2') && t == '0') {
                    t = '-';
                }
            }
        }
    }
    return table;
}

// Minterm index: input 0 is bit 0. So for two inputs the order is 00, 10, 01, 11 (as
// written in the row, first character first).
TEST(BrevoxilTest, InputFormats) {
    struct Case {
        const char* name;
        const char* pla;
        int inputs;
        std::vector<std::string> expected; // per output, per minterm
    };
    // In the first case, row "11" is minterm 3 and is on; row "10" has input 0 set, so it is
    // minterm 1, a don't care, which gives "0-01". With ".phase 01", output 1 is complemented, so
    // its single on point 3 becomes off and the rest become on: "1110".
    const Case cases[] = {
        {"fd by default, - is don't care", ".i 2\n.o 1\n11 1\n10 -\n.e\n", 2, {"0-01"}},
        {"type f ignores - and 0", ".i 2\n.o 1\n.type f\n11 1\n10 -\n00 0\n.e\n", 2, {"0001"}},
        {"type fr leaves the unnamed points free",
         ".i 2\n.o 1\n.type fr\n11 1\n00 0\n.e\n",
         2,
         {"0--1"}},
        {"type fdr", ".i 2\n.o 2\n.type fdr\n11 11\n00 0-\n10 -0\n.e\n", 2, {"0--1", "-0-1"}},
        {"4 is on, 2 is don't care, ~ says nothing",
         ".i 2\n.o 2\n11 4~\n01 21\n.e\n",
         2,
         {"00-1", "0010"}},
        {"bars, tabs, comments and upper case",
         "# title\n.I 2\n.O 1\n.TYPE fd\n1|1\t1 # row\n.E\n",
         2,
         {"0001"}},
        {"a row over two lines", ".i 3\n.o 1\n1\n11\n1\n.end\n", 3, {"00000001"}},
        {"CR LF lines and .ilb/.ob",
         ".i 2\r\n.o 1\r\n.ilb a b\r\n.ob y\r\n.p 1\r\n-1 1\r\n.e\r\n",
         2,
         {"0011"}},
        {"phase 0 complements an output",
         ".i 2\n.o 2\n.phase 01\n11 11\n.e\n",
         2,
         {"1110", "0001"}},
        {"nothing after the end mark counts", ".i 2\n.o 1\n11 1\n.e\n00 1\n", 2, {"0001"}},
        {"no rows at all", ".i 2\n.o 1\n.e\n", 2, {"0000"}},
        {"no outputs: an empty cover", ".i 2\n.o 0\n00 \n.e\n", 2, {}},
        {"outputs going on in the next line",
         ".i 2\n.o 3\n11 1\n01\n.e\n",
         2,
         {"0001", "0000", "0001"}},
        {"2 in the input part is -", ".i 2\n.o 1\n21 1\n", 2, {"0011"}},
        {"a title line before the header", "adder\n.i 2\n.o 1\n11 1\n", 2, {"0001"}},
    };
    // Each case runs in its own fresh directory, so no file from one case is seen by the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile("in.pla", c.pla);
        Outcome r = run({"-o", "out.pla", "in.pla"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        expectCover(readFile("out.pla"), c.inputs, c.expected);
        // With no outputs, expectCover has nothing to check, so the cover must simply have no
        // rows.
        if (c.expected.empty()) {
            EXPECT_TRUE(coverRows(readFile("out.pla")).empty());
        }
    }
}

TEST(BrevoxilTest, Failures) {
    struct Case {
        const char* name;
        const char* pla; // nullptr: no input file
        const char* message;
    };
    const Case cases[] = {
        {"bad input character", ".i 2\n.o 1\n1x 1\n",
         "brevoxil.exe: in.pla:3: character 'x' in the input part (0, 1, - or 2 expected)\n"},
        {"bad output character", ".i 2\n.o 1\n11 7\n",
         "brevoxil.exe: in.pla:3: character '7' in the output part (1, 4, 0, -, 2 or ~ "
         "expected)\n"},
        {"row too short", ".i 3\n.o 1\n11 1\n",
         "brevoxil.exe: in.pla:3: row has 3 characters instead of 4\n"},
        {"row too long", ".i 2\n.o 1\n110 1\n",
         "brevoxil.exe: in.pla:3: row has 4 characters instead of 3\n"},
        {"missing .i", ".o 1\n11 1\n", "brevoxil.exe: in.pla:2: row before .i\n"},
        {"missing .o", ".i 2\n", "brevoxil.exe: in.pla:1: missing .o\n"},
        {"empty file", "", "brevoxil.exe: in.pla:0: missing .i\n"},
        {"row cut by the end", ".i 2\n.o 1\n1\n.e\n",
         "brevoxil.exe: in.pla:4: row ends before its 3 characters are complete\n"},
        {"on meets off", ".i 2\n.o 2\n.type fr\n1- 10\n11 01\n",
         "brevoxil.exe: in.pla:5: output 1 is on in line 4 and off in line 5 for the same "
         "inputs\n"},
        {"unknown type", ".i 2\n.o 1\n.type q\n",
         "brevoxil.exe: in.pla:3: unknown .type 'q' (f, fd, fr or fdr expected)\n"},
        {"bad phase", ".i 2\n.o 2\n.phase 1\n",
         "brevoxil.exe: in.pla:3: .phase needs 2 characters '0' or '1'\n"},
        {"bad number", ".i two\n", "brevoxil.exe: in.pla:1: .i with a bad number 'two'\n"},
        {"unreadable file", nullptr,
         "brevoxil.exe: in.pla: cannot be read (No such file or directory)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The case with no text writes no input file, so the run reaches the read error.
        if (c.pla) {
            writeFile("in.pla", c.pla);
        }
        // A stale output file is put in place first. After any failure, neither it nor a leftover
        // "out.pla.part" may remain, so a failed run never leaves a cover that looks like a
        // result.
        writeFile("out.pla", "an old cover\n");
        Outcome r = run({"-o", "out.pla", "in.pla"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.message);
        EXPECT_FALSE(fs::exists("out.pla"));
        EXPECT_FALSE(fs::exists("out.pla.part"));
    }
}

// Only a file is replaced as a whole; a device named as the output is written to and stays
// what it was.
TEST(BrevoxilTest, OutputThatIsNoFileIsWrittenInPlace) {
    // The ASSERT stops the test early if /dev/null is not a character device on this system.
    struct stat before {};
    ASSERT_EQ(::stat("/dev/null", &before), 0);
    ASSERT_TRUE(S_ISCHR(before.st_mode));
    TempDir dir;
    writeFile("in.pla", ".i 2\n.o 1\n11 1\n10 1\n");
    Outcome r = run({"-o", "/dev/null", "in.pla"});
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat after {};
    ASSERT_EQ(::stat("/dev/null", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    // The same device number shows that /dev/null is still the device and was not swapped for a
    // regular file.
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_FALSE(fs::exists("/dev/null.part"));
}

// Covers no arguments, a missing -o or its value, a missing or extra input, an unknown flag and a
// repeated -pos. Every case must end with status 2 and the same one-line usage.
TEST(BrevoxilTest, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"in.pla"},
        {"-o", "out.pla"},
        {"-o"},
        {"-o", "out.pla", "in.pla", "more.pla"},
        {"-o", "out.pla", "-x", "in.pla"},
        {"-o", "out.pla", "-pos", "-pos", "in.pla"},
    };
    TempDir dir;
    writeFile("in.pla", ".i 1\n.o 1\n1 1\n");
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        Outcome r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "usage: brevoxil.exe -o OUT [-pos] IN\n");
        // Usage errors are caught before anything is written.
        EXPECT_FALSE(fs::exists("out.pla"));
    }
}

TEST(BrevoxilTest, LayoutOfTheCover) {
    TempDir dir;
    writeFile("in.pla", ".i 3\n.o 2\n.p 3\n110 10\n111 11\n011 01\n.e\n");
    ASSERT_EQ(run({"-o", "out.pla", "in.pla"}).status, 0);
    // Checks the exact bytes: CR LF endings, ".type f" and a ".p" count of the rows written. Rows
    // 110 and 111 share output 1 and merge into 11-; rows 111 and 011 share output 2 and merge
    // into -11. So three input rows become two.
    EXPECT_EQ(readFile("out.pla"), ".i 3\r\n.o 2\r\n.type f\r\n.p 2\r\n11- 10\r\n-11 01\r\n.e\r\n");
}

TEST(BrevoxilTest, PosCoversTheComplement) {
    TempDir dir;
    // y = a & b, z = a | b (fd, a don't care on 00 for z).
    writeFile("in.pla", ".i 2\n.o 2\n11 11\n1- 01\n-1 01\n00 0-\n");
    // With -pos the written cover is of the complement. y = a & b is off on minterms 0, 1 and 2,
    // giving "1110". z = a | b is off nowhere except its don't care at 0, giving "-000".
    Outcome r = run({"-o", "esp.pla", "-pos", "in.pla"});
    ASSERT_EQ(r.status, 0) << r.err;
    expectCover(readFile("esp.pla"), 2, {"1110", "-000"});
    // Two rows is the fewest possible, one per output, because the two complements share no point.
    EXPECT_EQ(coverRows(readFile("esp.pla")).size(), 2u);
}

/// An output that is constant apart from don't cares is one row of all '-' inputs, and no
/// other row names that output; with and without -pos.
TEST(BrevoxilTest, ConstantOutputsHaveTheirOwnRow) {
    // Outputs X Y Z over inputs A B C; X is never 1, so its complement is constant.
    const char* const rows = "000 -0-\n001 -1-\n010 0-1\n011 -1-\n100 000\n101 --0\n110 010\n"
                             "111 000\n";
    // The same rows with every output '0' and '1' swapped and '-' kept, so minimising this without
    // -pos must give the cover that -pos gives for rows.
    const char* const inverted = "000 -1-\n001 -0-\n010 1-0\n011 -0-\n100 111\n101 --1\n"
                                 "110 101\n111 111\n";
    const std::vector<std::string> complementOfRows = {"-111---1", "11-00-01", "-101-1-1"};
    struct Case {
        const char* name;
        std::string pla;
        bool pos;
    };
    const Case cases[] = {
        {"fr, -pos", std::string(".i 3\n.o 3\n.type fr\n") + rows, true},
        {"fd, -pos", std::string(".i 3\n.o 3\n.type fd\n") + rows, true},
        {"fr, inverted", std::string(".i 3\n.o 3\n.type fr\n") + inverted, false},
        {"fd, inverted", std::string(".i 3\n.o 3\n.type fd\n") + inverted, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile("in.pla", c.pla);
        std::vector<std::string> args = {"-o", "out.pla", "in.pla"};
        if (c.pos) {
            args.insert(args.begin() + 2, "-pos");
        }
        Outcome r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string text = readFile("out.pla");
        // For X, row "010" is minterm 2 and row "100" is minterm 1, both '0', so the complement is
        // on there. The '-' rows leave minterms 0, 4, 5 and 6 free, which gives "-111---1".
        expectCover(text, 3, complementOfRows);
        auto cover = coverRows(text);
        // Stays "000" if no row has all '-' inputs, so a missing constant row fails the check
        // below.
        std::string constant(3, '0');
        for (const auto& [in, out] : cover) {
            if (in == "---") {
                constant = out;
            }
        }
        // The all-'-' row must name X and no other output.
        EXPECT_EQ(constant, "100");
        // No other row may name X, so X's constant value comes from that one row alone.
        for (const auto& [in, out] : cover) {
            if (in != "---") {
                EXPECT_EQ(out[0], '0') << in << " " << out;
            }
        }
    }
}

TEST(BrevoxilTest, SmallRealFilesReachTheirMinimum) {
    struct Case {
        const char* name;
        const char* pla;
        std::size_t minimum;
    };
    // dc1 comes from the support header. In wim, the rows written with 2 are don't cares for
    // minterms 10 to 15.
    const Case cases[] = {
        {"dc1", minimiser::testsupport::kDc1Pla, 9},
        {"wim",
         ".i 4\n.o 7\n0000 1111011\n0001 0010010\n0010 1011101\n0011 1010111\n"
         "0100 1110110\n0101 1100111\n0110 1101111\n0111 1010110\n1000 1111111\n"
         "1001 1110111\n1010 2222222\n1011 2222222\n1100 2222222\n1101 2222222\n"
         "1110 2222222\n1111 2222222\n",
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile("in.pla", c.pla);
        ASSERT_EQ(run({"-o", "out.pla", "in.pla"}).status, 0);
        // The row count is an upper bound the run must meet, and fdTable then checks every point
        // against what the input asks.
        EXPECT_LE(coverRows(readFile("out.pla")).size(), c.minimum);
        expectCover(readFile("out.pla"), 4, fdTable(c.pla, 4, 7));
    }
}

/// Random f, fd, fr and fdr covers, minimised with and without -pos and checked point by
/// point against what the rows say. Most have few inputs; every tenth has 15, beyond the
/// reach of the prime-table method.
TEST(BrevoxilTest, RandomCoversAreCorrect) {
    // A fixed seed produces the same 60 files on every run, so a failure reproduces.
    std::mt19937 rng(12345);
    const char* types[] = {"fd", "fr", "fdr", "f"};
    for (int trial = 0; trial < 60; ++trial) {
        // Trials 9, 19, ..., 59 use 15 inputs, six of the sixty; the rest cycle through 2 to 7
        // inputs.
        int inputs = trial % 10 == 9 ? 15 : 2 + trial % 6;
        int outputs = 1 + trial % 4;
        std::string type = types[trial % 4];
        // Types with 'r' name off points and types with 'd' honour '-'; type f ignores both.
        bool hasOff = type.find('r') != std::string::npos;
        bool hasDc = type.find('d') != std::string::npos;
        unsigned points = 1u << inputs;
        // Per output, per minterm: what the rows said so far ('.' nothing).
        std::vector<std::string> said(outputs, std::string(points, '.'));
        std::ostringstream pla;
        pla << ".i " << inputs << "\n.o " << outputs << "\n.type " << type << "\n";
        int rows = 3 + static_cast<int>(rng() % 20);
        for (int k = 0; k < rows; ++k) {
            std::string in;
            for (int v = 0; v < inputs; ++v) {
                in += inputs > 8 ? "01----"[rng() % 6] : "01--"[rng() % 4];
            }
            std::string out;
            for (int j = 0; j < outputs; ++j) {
                // First pass: if the character would turn a point already said on into off, or the
                // reverse, it becomes '~', which says nothing. This keeps the file free of on/off
                // clashes, and it only applies when the type keeps an off set.
                char c = "10-~"[rng() % 4];
                // Keep the on and off sets apart.
                for (unsigned x = 0; x < points; ++x) {
                    bool inside = true;
                    for (int v = 0; v < inputs && inside; ++v) {
                        inside = in[v] == '-' || (in[v] == '1') == bool((x >> v) & 1);
                    }
                    if (!inside) {
                        continue;
                    }
                    char& s = said[j][x];
                    if (hasOff && ((c == '1' && s == '0') || (c == '0' && s == '1'))) {
                        c = '~';
                    }
                }
                for (unsigned x = 0; x < points; ++x) {
                    bool inside = true;
                    for (int v = 0; v < inputs && inside; ++v) {
                        inside = in[v] == '-' || (in[v] == '1') == bool((x >> v) & 1);
                    }
                    if (!inside) {
                        continue;
                    }
                    char& s = said[j][x];
                    // Second pass records the row. '1' always wins; '0' counts only with an off
                    // set and never hides an earlier '1'; '-' marks only points not yet said, and
                    // only when don't cares count.
                    if (c == '1') {
                        s = '1';
                    } else if (c == '0' && hasOff && s != '1') {
                        s = '0';
                    } else if (c == '-' && hasDc && s == '.') {
                        s = 'd';
                    }
                }
                out += c;
            }
            pla << in << " " << out << "\n";
        }
        pla << ".e\n";
        for (bool pos : {false, true}) {
            SCOPED_TRACE(pla.str() + (pos ? " -pos" : ""));
            // Expected per point: on '1', off '0', free '-'.
            std::vector<std::string> expected(outputs, std::string(points, '-'));
            for (int j = 0; j < outputs; ++j) {
                for (unsigned x = 0; x < points; ++x) {
                    char s = said[j][x];
                    // Without an off set, a point never named is off; with one, it is free. A
                    // don't care is free either way.
                    char value = s == '1'   ? '1'
                                 : s == '0' ? '0'
                                 : s == 'd' ? (hasOff ? '-' : '-')
                                            : (hasOff ? '-' : '0');
                    if (s == 'd' && hasOff) {
                        value = '-';
                    }
                    // -pos asks for the complement: on and off swap, and free stays free.
                    if (pos && value != '-') {
                        value = value == '1' ? '0' : '1';
                    }
                    expected[j][x] = value;
                }
            }
            TempDir dir;
            writeFile("in.pla", pla.str());
            std::vector<std::string> args = {"-o", "out.pla", "in.pla"};
            if (pos) {
                args.insert(args.begin() + 2, "-pos");
            }
            Outcome r = run(args);
            ASSERT_EQ(r.status, 0) << r.err;
            expectCover(readFile("out.pla"), inputs, expected);
        }
    }
}

/// `count` random rows: inputs from "01-", outputs from the three characters of `outputChars`.
std::string randomRows(std::mt19937& rng, int inputs, int outputs, int count,
                       const char* outputChars) {
    // Each input character is '0', '1' or '-' with equal chance. outputChars must hold at least
    // three characters, because indices 0 to 2 are drawn.
    std::string rows;
    for (int k = 0; k < count; ++k) {
        std::string row;
        for (int v = 0; v < inputs; ++v) {
            row += "01-"[rng() % 3];
        }
        row += ' ';
        for (int j = 0; j < outputs; ++j) {
            row += outputChars[rng() % 3];
        }
        rows += row + "\n";
    }
    return rows;
}

/// However little effort the minimiser may spend, what it returns is still a cover of the
/// function: the effort bounds only how much it improves the rows.
TEST(BrevoxilTest, SpentEffortStillGivesACorrectCover) {
    // Calls the library directly rather than runBrevoxil, so that the limits in params.loop can be
    // set. usePrimes = false keeps the run off the prime table.
    std::mt19937 rng(99);
    const std::string pla = ".i 8\n.o 3\n.type fd\n" + randomRows(rng, 8, 3, 60, "1-0");
    std::istringstream in(pla);
    minimiser::Problem problem = minimiser::buildProblem(minimiser::readPla(in), false);
    const struct {
        std::int64_t first, loop;
    } limits[] = {{0, 0}, {200, 0}, {5'000, 100}, {100'000, 2'000}};
    // Ranges from no effort at all to a generous budget; each must still give a cover that holds
    // every on point and no off point.
    for (auto [first, loop] : limits) {
        SCOPED_TRACE("effort " + std::to_string(first) + "/" + std::to_string(loop));
        minimiser::MinimiserParams params;
        params.loop.effortLimit = first;
        params.loop.loopEffortLimit = loop;
        params.usePrimes = false;
        minimiser::Cover f = minimiser::minimise(problem, params);
        std::ostringstream out;
        // Written as a PLA so the same text checks used by the end-to-end tests can read it.
        minimiser::writePla(out, problem.space, f);
        expectCover(out.str(), 8, fdTable(pla, 8, 3));
    }
}

TEST(BrevoxilTest, SameInputSameOutput) {
    TempDir dir;
    std::mt19937 rng(7);
    // There is no .type line, so the default fd applies.
    writeFile("in.pla", ".i 6\n.o 3\n" + randomRows(rng, 6, 3, 40, "10-"));
    ASSERT_EQ(run({"-o", "a.pla", "in.pla"}).status, 0);
    ASSERT_EQ(run({"-o", "b.pla", "in.pla"}).status, 0);
    // Checks byte-for-byte equality: two runs on the same input must make the same choices.
    EXPECT_EQ(readFile("a.pla"), readFile("b.pla"));
}

} // namespace
