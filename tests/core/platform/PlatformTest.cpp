// The instance lock (within this process and against another one) and forcing a folder to disk.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Platform.h"
#include "support/TestSupport.h"

using namespace kestrova::platform;
using kestrova::test::TempDir;
namespace fs = std::filesystem;

namespace {
/// Exit status of a child process that tries to take the lock: 0 taken, 1 refused.
int lockInChild(const fs::path& lock) {
    pid_t pid = fork();
    if (pid == 0) _exit(acquireInstanceLock(lock) ? 0 : 1);
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

TEST(InstanceLock, OneHolderAtATimeInThisProcessAndAnother) {
    TempDir dir;
    const fs::path lock = dir / "data" / "kestrova.lock";  // its folder is made when missing
    auto first = acquireInstanceLock(lock);
    ASSERT_TRUE(first);
    EXPECT_FALSE(acquireInstanceLock(lock));
    EXPECT_EQ(lockInChild(lock), 1);
    // Another folder's lock is another lock.
    EXPECT_TRUE(acquireInstanceLock(dir / "other" / "kestrova.lock"));

    first.reset();
    EXPECT_EQ(lockInChild(lock), 0);
    auto again = acquireInstanceLock(lock);
    EXPECT_TRUE(again);
}

TEST(InstanceLock, ALockHeldByAnotherProcessIsFreedWhenThatProcessEnds) {
    TempDir dir;
    const fs::path lock = dir / "kestrova.lock";
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(release[1]);
        auto held = acquireInstanceLock(lock);
        char c = held ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1) _exit(2);
        if (read(release[0], &c, 1) < 0) _exit(2);  // until the test lets go, or ends
        _exit(0);                                   // without releasing: the system frees the lock
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_FALSE(acquireInstanceLock(lock));
    close(release[1]);
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(acquireInstanceLock(lock));
    for (int fd : {ready[0], ready[1], release[0]}) close(fd);
}

TEST(SyncFolder, SucceedsOnAFolderAndFailsOnAMissingOne) {
    TempDir dir;
    EXPECT_TRUE(syncFolder(dir.path()));
    EXPECT_FALSE(syncFolder(dir / "missing"));
    std::FILE* f = std::fopen((dir / "file").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(syncFile(f));
    std::fclose(f);
}
