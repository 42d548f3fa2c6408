// The real brevoxil.exe, started as a separate process the way the pipeline starts it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        path = fs::temp_directory_path() / ("brevoxil-process-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
        previous = fs::current_path();
        fs::current_path(path);
    }
    ~TempDir() {
        fs::current_path(previous);
        fs::remove_all(path);
    }
    fs::path path, previous;
};

std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Runs a program of the program directory with its standard output and error in the files
/// "stdout.txt" and "stderr.txt"; returns the status.
int runProgram(const std::vector<std::string>& args, const std::string& name = "brevoxil.exe") {
    std::string program = std::string(TAVROLO_PROGRAM_DIR) + "/" + name;
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    argv.push_back(program.data());
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        if (!std::freopen("stderr.txt", "w", stderr) || !std::freopen("stdout.txt", "w", stdout))
            ::_exit(126);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BrevoxilProcessTest, CompletenessCheckCall) {
    TempDir dir;
    std::ofstream("exp_chk.$$$", std::ios::binary)
        << ".i 2\r\n.o 1\r\n.type f\r\n.phase 1\r\n.p 2\r\n11 1\r\n10 ~\r\n.e\r\n";
    EXPECT_EQ(runProgram({"-o", "esp_chk.$$$", "-pos", "exp_chk.$$$"}), 0);
    EXPECT_EQ(readFile("esp_chk.$$$"), ".i 2\r\n.o 1\r\n.type f\r\n.p 2\r\n-0 1\r\n0- 1\r\n.e\r\n");
    EXPECT_EQ(readFile("stderr.txt"), "");
}

TEST(BrevoxilProcessTest, FailureLeavesNoCover) {
    TempDir dir;
    std::ofstream("esp_tbl.$$$") << "old\n";
    EXPECT_EQ(runProgram({"-o", "esp_tbl.$$$", "exp_tbl.$$$"}), 1);
    EXPECT_FALSE(fs::exists("esp_tbl.$$$"));
    EXPECT_EQ(readFile("stderr.txt"),
              "brevoxil.exe: exp_tbl.$$$: cannot be read (No such file or directory)\n");
    EXPECT_EQ(runProgram({"-pos"}), 2);
    EXPECT_EQ(readFile("stderr.txt"), "usage: brevoxil.exe -o OUT [-pos] IN\n");
}

/// Random covers too wide to check point by point, of the kinds the pipeline hands over
/// (fdr with unstated outputs, and the completeness check's type f with -pos), checked by the
/// benchmark's checker, which shares no code with the minimiser.
TEST(BrevoxilProcessTest, WideRandomCoversPassTheIndependentChecker) {
    std::mt19937 rng(2026);
    for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(trial);
        TempDir dir;
        const int inputs = 18 + trial * 2, outputs = 3 + trial;
        const bool check = trial % 2 == 1; // the completeness check's form
        std::ostringstream pla;
        pla << ".i " << inputs << "\n.o " << outputs << "\n.type " << (check ? "f" : "fdr") << "\n";
        for (int k = 0; k < 100; ++k) {
            std::string in, out;
            // The check's complement must stay of a size a table can have: wide cubes there.
            const char* inputChars = check ? "01------------" : "01-----";
            const unsigned choices = check ? 14 : 7;
            for (int v = 0; v < inputs; ++v)
                in += inputChars[rng() % choices];
            for (int j = 0; j < outputs; ++j)
                out += check ? "1~"[rng() % 2] : "1-~"[rng() % 3];
            // fdr: the off rows are kept apart from the others by a fixed first input.
            if (!check && k % 3 == 0) {
                in[0] = '0';
                for (char& c : out)
                    c = c == '1' ? '0' : c;
            } else if (!check) {
                in[0] = '1';
            }
            pla << in << " " << out << "\n";
        }
        pla << ".e\n";
        std::ofstream("in.pla", std::ios::binary) << pla.str();
        const std::vector<std::string> pos =
            check ? std::vector<std::string>{"-pos"} : std::vector<std::string>{};
        std::vector<std::string> args = {"-o", "out.pla"};
        args.insert(args.end(), pos.begin(), pos.end());
        args.push_back("in.pla");
        ASSERT_EQ(runProgram(args), 0) << readFile("stderr.txt");
        std::vector<std::string> checkArgs = pos;
        checkArgs.push_back("in.pla");
        checkArgs.push_back("out.pla");
        EXPECT_EQ(runProgram(checkArgs, "placheck"), 0) << readFile("stdout.txt");
        EXPECT_EQ(readFile("stdout.txt").substr(0, 2), "OK");
    }
}

} // namespace
