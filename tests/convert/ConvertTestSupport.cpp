/*
 * Serves the converter tests: it registers the converters once per process, runs a tool through
 * the host with its console collected as lines, and builds the expander log and the minimised
 * cover that every converter reads. runConverter writes those two temporary files and a result
 * file that already holds kListing, and then starts the converter. The size-limited variant does
 * the same setup in the parent. It forks so that RLIMIT_FSIZE binds only the child, and it gets
 * the child's console lines back through a pipe.
 */
#include "tests/convert/ConvertTestSupport.h"

#include "convert/Convert.h"
#include "convert/Convert1.h"
#include "convert/Convert2.h"
#include "convert/Convert3.h"
#include "convert/Convert5.h"
#include "convert/Convert6.h"
#include "host/Dos.h"
#include "host/IORedirect.h"
#include "tests/support/TestSupport.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace converttest {

void registerConverters() {
    // Set before the first registration call, so any later call in the same process returns at
    // once and no converter is registered twice.
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    convert::ConvertInitialization();
    convert::Convert1Initialization();
    convert::Convert2Initialization();
    convert::Convert3Initialization();
    convert::Convert5Initialization();
    convert::Convert6Initialization();
}

std::vector<std::string> runTool(const std::string& exeName, const std::string& commandLine) {
    registerConverters();
    host::VectorLines memo;
    {
        // The redirect lives only inside this block, so it collects just the tool's console output
        // and is undone before memo.lines is returned.
        host::OutputRedirect redirect(memo);
        host::RunTool(host::CurrentDir() + "/" + exeName, commandLine);
    }
    return memo.lines;
}

std::string expanderLog(const std::string& result, const std::vector<std::string>& inputs,
                        const std::vector<std::string>& outputs, const std::string& modeLines,
                        const std::string& optionLine) {
    // The table name is the result name up to its first dot, so "m.min" gives "m" and the line
    // "m.min m.tbl". A name without a dot makes find return npos, and the whole name is used.
    const std::string base = result.substr(0, result.find('.'));
    std::string log = "-o esp_tbl.$$$ exp_tbl.$$$\n\n" + result + " " + base + ".tbl\n" +
                      optionLine + "\nTITLE\n\n";
    // Writes at most eight names after each keyword, so 41 inputs give five full INPUT lines and
    // one with a single name. A blank line closes every list, and an empty list leaves only that
    // blank line.
    auto nameLines = [&](const char* keyword, const std::vector<std::string>& names) {
        for (std::size_t i = 0; i < names.size(); i += 8) {
            log += keyword;
            for (std::size_t j = i; j < names.size() && j < i + 8; ++j) {
                log += " " + names[j];
            }
            log += "\n";
        }
        log += "\n";
    };
    nameLines("INPUT", inputs);
    nameLines("OUTPUT", outputs);
    // The mode lines come before NO_ERRORS. The closing line carries the input and output counts
    // followed by two zeros.
    log += modeLines + "NO_ERRORS\n" + std::to_string(inputs.size()) + " " +
           std::to_string(outputs.size()) + " 0 0\n";
    return log;
}

// For example, cover(1, 1, {"1 1"}) gives ".i 1\n.o 1\n.type f\n.p 1\n1 1\n.e\n". The ends stay LF
// until writeCrlf turns them into CR LF.
std::string cover(int inputs, int outputs, const std::vector<std::string>& terms) {
    std::string text = ".i " + std::to_string(inputs) + "\n.o " + std::to_string(outputs) +
                       "\n.type f\n.p " + std::to_string(terms.size()) + "\n";
    for (const std::string& term : terms) {
        text += term + "\n";
    }
    return text + ".e\n";
}

std::vector<std::string> runConverter(const std::string& exeName, const std::string& log,
                                      const std::string& cover, const std::string& resultFile) {
    writeCrlf("exp_log.$$$", log);
    writeCrlf("esp_tbl.$$$", cover);
    // Seeding the result file with kListing lets a test see whether the converter appended to it
    // rather than replacing it.
    testsupport::writeFile(resultFile, kListing);
    return runTool(exeName, "no_lib");
}

void writeCrlf(const std::string& name, const std::string& text) {
    testsupport::writeFile(name, testsupport::crlf(text));
}

std::vector<std::string> fileLines(const std::string& name) {
    return testsupport::splitLines(testsupport::readFile(name));
}

std::vector<std::string> runConverterWithFileSizeLimit(const std::string& exeName,
                                                       const std::string& log,
                                                       const std::string& cover,
                                                       const std::string& resultFile,
                                                       long limit) {
    writeCrlf("exp_log.$$$", log);
    writeCrlf("esp_tbl.$$$", cover);
    // All files are written here in the parent, before the fork, so the size limit cannot cut them
    // short.
    testsupport::writeFile(resultFile, kListing);
    int fds[2];
    if (::pipe(fds) != 0) {
        // No fork happens without a pipe. The caller gets this marker line instead of console
        // lines.
        return {"(no pipe)"};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // A write past the limit then fails instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits are both set to `limit`, and only in the child, so the parent's
        // later writes are not bound.
        const rlimit fileSize{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
        std::string text;
        for (const std::string& line : runTool(exeName, "no_lib")) {
            text += line + "\n";
        }
        // The pipe is no file, so the limit does not bind it.
        for (std::size_t done = 0; done < text.size();) {
            // Loops on partial writes. A failed write ends the child with status 1, which the
            // parent reports as "(child failed)".
            const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
            if (n <= 0) {
                ::_exit(1);
            }
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char chunk[4096];
    // Reads until end of file. That only arrives once the child has exited and the parent has
    // closed its own copy of the write end just above.
    for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) > 0;) {
        text.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A signal or a non-zero exit discards whatever text was read, and a single marker line is
    // returned.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {"(child failed)"};
    }
    return testsupport::splitLines(text);
}

} // namespace converttest
