// The real brevoxil.exe, started as a separate process the way the pipeline starts it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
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

/// Runs the program with its standard error in the file "stderr.txt"; returns the status.
int runProgram(const std::vector<std::string>& args) {
    std::string program = std::string(TAVROLO_PROGRAM_DIR) + "/brevoxil.exe";
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    argv.push_back(program.data());
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        if (!std::freopen("stderr.txt", "w", stderr))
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

} // namespace
