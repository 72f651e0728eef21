// The data-folder lock: one holder at a time, in this process or another, and a holder that is
// killed lets go.
#include "engine/platform/DataFolderLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/engine/platform/PlatformTestSupport.h"

namespace engine {
namespace {

using Outcome = DataFolderLock::Outcome;

TEST(DataFolderLock, OneHolderAtATimeAndAKilledHolderLetsGo) {
  test::TempDir dir;
  // An engaged optional is a held lock; emptying it lets the folder go.
  std::optional<DataFolderLock> mine, other;
  std::string problem;
  ASSERT_EQ(DataFolderLock::tryAcquire(dir.path() / "data", mine, problem), Outcome::Acquired) << problem;
  EXPECT_EQ(mine->file(), dir.path() / "data" / DataFolderLock::kFileName);
  // The second attempt comes from the same process. A lock owned by the process as a whole, such
  // as a POSIX record lock, would be granted here.
  EXPECT_EQ(DataFolderLock::tryAcquire(dir.path() / "data", other, problem), Outcome::HeldElsewhere);
  EXPECT_FALSE(other);
  EXPECT_NE(problem.find("held by process " + std::to_string(::getpid())), std::string::npos) << problem;
  // Released before the fork, so the child can take the folder itself.
  mine.reset();

  // Another process takes it and is killed while holding it.
  int ready[2];
  // The pipe tells the parent when the child has made its attempt.
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::optional<DataFolderLock> held;
    std::string ignored;
    const char ok =
        DataFolderLock::tryAcquire(dir.path() / "data", held, ignored) == Outcome::Acquired ? 1 : 0;
    [[maybe_unused]] ssize_t n = ::write(ready[1], &ok, 1);
    ::pause();
    ::_exit(0);
  }
  char ok = 0;
  // Blocks until the child's byte arrives; 1 means it holds the lock, so the next attempt cannot
  // come too early.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(DataFolderLock::tryAcquire(dir.path() / "data", other, problem), Outcome::HeldElsewhere);
  EXPECT_NE(problem.find("held by process " + std::to_string(child)), std::string::npos) << problem;
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // SIGKILL runs no destructors, so the end of the process alone must free the folder. The waitpid
  // above makes sure that it has ended.
  EXPECT_EQ(DataFolderLock::tryAcquire(dir.path() / "data", other, problem), Outcome::Acquired) << problem;
}

TEST(DataFolderLock, AFolderThatCannotBeMadeIsAFailureNotAnotherHolder) {
  test::TempDir dir;
  // A regular file used as a parent folder makes creating "data" impossible for a reason that has
  // nothing to do with another holder.
  test::writeFile(dir / "file", "");
  std::optional<DataFolderLock> lock;
  std::string problem;
  EXPECT_EQ(DataFolderLock::tryAcquire(dir / "file" / "data", lock, problem), Outcome::Failed);
  EXPECT_NE(problem.find((dir / "file" / "data").string()), std::string::npos) << problem;
}

}  // namespace
}  // namespace engine
