// The run's own files: erased when the run ends or a stop signal ends it, and nothing else.
#include "host/RunFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::TempDir;

// Each case runs in a child process, which the signal ends as it would end a run.
TEST(RunFiles, ARunLeavesOnlyWhatWasNotItsOwn) {
    struct Case {
        const char* name;
        int signal; ///< 0: the guard simply ends
        bool ignored = false;
        bool kept = false; ///< the run ended as it should
    };
    const Case cases[] = {
        {.name = "guard ends", .signal = 0},
        {.name = "run completed", .signal = 0, .kept = true},
        {.name = "SIGTERM", .signal = SIGTERM},
        {.name = "SIGINT", .signal = SIGINT},
        {.name = "SIGHUP", .signal = SIGHUP},
        {.name = "ignored SIGHUP", .signal = SIGHUP, .ignored = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        testsupport::writeFile("theirs.txt", "earlier\n");
        testsupport::writeFile("OTHER.TMP", "earlier\n");
        testsupport::writeFile("replaced.txt", "earlier\n");
        const pid_t run = ::fork();
        ASSERT_GE(run, 0);
        if (run == 0) {
            if (c.ignored) {
                ::signal(c.signal, SIG_IGN);
            }
            {
                host::RunFilesGuard guard;
                for (const char* name : {"work.tmp", "theirs.txt", "other.tmp", "result.tmp"}) {
                    host::AddRunFile(name);
                    testsupport::writeFile(name, "run\n");
                }
                // A directory of the run's own goes with the files registered in it.
                host::AddRunFile("work.dir");
                ::mkdir("work.dir", 0777);
                host::AddRunFile("work.dir/inner.tmp");
                testsupport::writeFile("work.dir/inner.tmp", "run\n");
                // An earlier file that the run replaces comes back unless the run completes.
                host::AddReplacedRunFile("replaced.txt", "saved.tmp");
                testsupport::writeFile("new.tmp", "run\n");
                std::rename("new.tmp", "replaced.txt");
                // Became a result: stays.
                host::ReleaseRunFile("result.tmp");
                if (c.signal != 0) {
                    ::kill(::getpid(), c.signal);
                }
                if (c.kept) {
                    guard.keepAll();
                }
            }
            ::_exit(7);
        }
        int status = 0;
        ::waitpid(run, &status, 0);
        if (c.signal != 0 && !c.ignored) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
        }
        EXPECT_EQ(testsupport::exists("work.tmp"), c.kept);
        EXPECT_EQ(testsupport::exists("work.dir"), c.kept);
        EXPECT_EQ(testsupport::readFile("replaced.txt"), c.kept ? "run\n" : "earlier\n");
        EXPECT_FALSE(testsupport::exists("saved.tmp"));
        EXPECT_EQ(testsupport::readFile("theirs.txt"), "run\n");
        EXPECT_EQ(testsupport::readFile("OTHER.TMP"), "earlier\n");
        EXPECT_EQ(testsupport::readFile("result.tmp"), "run\n");
    }
}

} // namespace
