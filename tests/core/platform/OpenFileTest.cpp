// Opening a file with its program: the opener is started detached, a failed start is reported, and
// no child process is left behind either way.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using namespace kestrova;

namespace {

/// Runs with PATH naming only `folder`; the old PATH comes back at the end.
struct PathOnly {
    std::string old;
    explicit PathOnly(const fs::path& folder) {
        if (const char* p = std::getenv("PATH")) old = p;
        ::setenv("PATH", folder.c_str(), 1);
    }
    ~PathOnly() { ::setenv("PATH", old.c_str(), 1); }
};

/// True when this process has a child, running or ended and not yet reaped.
bool anyChildLeft() {
    int status = 0;
    return !(::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD);
}

#ifdef __APPLE__
const char* kOpener = "open";
#else
const char* kOpener = "xdg-open";
#endif

}  // namespace

TEST(OpenFile, TheOpenerStartsDetachedAndLeavesNoChild) {
    test::TempDir dir;
    const fs::path opened = dir / "opened";
    {
        std::ofstream script(dir / kOpener);
        script << "#!/bin/sh\necho \"$1\" > \"" << opened.string() << ".part\"\nexec /bin/mv \""
               << opened.string() << ".part\" \"" << opened.string() << "\"\n";
    }
    fs::permissions(dir / kOpener, fs::perms::owner_all);
    PathOnly path(dir.path());
    ASSERT_TRUE(platform::openWithAssociatedProgram("/some/file.txt"));
    for (int i = 0; i < 500 && !fs::exists(opened); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(opened);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "/some/file.txt");
    EXPECT_FALSE(anyChildLeft());
}

TEST(OpenFile, AnOpenerThatCannotStartIsAFailure) {
    test::TempDir empty;
    PathOnly path(empty.path());
    EXPECT_FALSE(platform::openWithAssociatedProgram("/some/file.txt"));
    EXPECT_FALSE(anyChildLeft());
}

#endif
