// The data-folder lock: one holder at a time, in this process or another, and a holder that is
// killed lets go.
#include "engine/platform/DataFolderLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/engine/platform/PlatformTestSupport.h"

using namespace pelmora;

namespace pelmora::engine {
namespace {

namespace fs = std::filesystem;
using Outcome = DataFolderLock::Outcome;

TEST(DataFolderLock, OneHolderAtATimeAndAKilledHolderLetsGo) {
  test::TempDir dir;
  // The second holder lives in the same process, so the lock must conflict there too. Classic
  // fcntl record locks belong to the process and would let both succeed.
  std::optional<DataFolderLock> mine, other;
  std::string problem;
  // The "data" folder does not exist yet; acquiring creates it along with the lock file.
  ASSERT_EQ(DataFolderLock::tryAcquire(dir.path() / "data", mine, problem), Outcome::Acquired) << problem;
  EXPECT_EQ(mine->file(), dir.path() / "data" / DataFolderLock::kFileName);
  EXPECT_EQ(DataFolderLock::tryAcquire(dir.path() / "data", other, problem), Outcome::HeldElsewhere);
  EXPECT_FALSE(other);
  EXPECT_NE(problem.find("held by process " + std::to_string(::getpid())), std::string::npos) << problem;
  // Released before the fork, or the child's attempt below would find the folder already held.
  mine.reset();

  // Another process takes it and is killed while holding it.
  int ready[2];
  // The pipe sets the order: the parent's read waits for the child's byte, so the parent cannot
  // try the lock before the child has taken it.
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child must not return into the test runner, or the remaining tests would run twice. It
  // sleeps with the lock held until it is killed.
  if (child == 0) {
    std::optional<DataFolderLock> held;
    std::string ignored;
    // The outcome travels as a byte, 1 for acquired and 0 for not, because a failed check inside
    // the child would not be recorded in the parent.
    const char ok =
        DataFolderLock::tryAcquire(dir.path() / "data", held, ignored) == Outcome::Acquired ? 1 : 0;
    [[maybe_unused]] ssize_t n = ::write(ready[1], &ok, 1);
    ::pause();
    ::_exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(DataFolderLock::tryAcquire(dir.path() / "data", other, problem), Outcome::HeldElsewhere);
  EXPECT_NE(problem.find("held by process " + std::to_string(child)), std::string::npos) << problem;
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // SIGKILL runs no destructors, so the child's lock goes only because the kernel drops it with
  // the process. The waitpid above makes sure that has happened, and the file left behind must not
  // count as a holder.
  EXPECT_EQ(DataFolderLock::tryAcquire(dir.path() / "data", other, problem), Outcome::Acquired) << problem;
}

TEST(DataFolderLock, AFolderThatCannotBeMadeIsAFailureNotAnotherHolder) {
  test::TempDir dir;
  // A regular file stands where the parent folder should be, so "data" cannot be created inside
  // it.
  test::writeFile(dir / "file", "");
  std::optional<DataFolderLock> lock;
  std::string problem;
  EXPECT_EQ(DataFolderLock::tryAcquire(dir / "file" / "data", lock, problem), Outcome::Failed);
  EXPECT_NE(problem.find((dir / "file" / "data").string()), std::string::npos) << problem;
}

TEST(DataFolderLock, ALinkOrAFileThatIsNotItsOwnIsNeverWritten) {
  test::TempDir dir;
  test::writeFile(dir / "notes.txt", "my notes");
  const fs::path lockFile = dir / DataFolderLock::kFileName;
  using Make = void (*)(const fs::path& notes, const fs::path& lock);
  // The first part of each pair is both the trace label and the words that the problem text must
  // contain.
  const std::pair<const char*, Make> cases[] = {
      {"symbolic link", [](const fs::path& n, const fs::path& l) { fs::create_symlink(n, l); }},
      {"other names", [](const fs::path& n, const fs::path& l) { fs::create_hard_link(n, l); }},
      {"not a regular file", [](const fs::path&, const fs::path& l) { ::mkfifo(l.c_str(), 0644); }},
  };
  for (const auto& [what, make] : cases) {
    SCOPED_TRACE(what);
    // Each case occupies the lock's path before the attempt, so tryAcquire meets something it did
    // not create.
    make(dir / "notes.txt", lockFile);
    std::optional<DataFolderLock> lock;
    std::string problem;
    EXPECT_EQ(DataFolderLock::tryAcquire(dir.path(), lock, problem), Outcome::Failed);
    EXPECT_FALSE(lock);
    EXPECT_NE(problem.find(what), std::string::npos) << problem;
    EXPECT_NE(problem.find(lockFile.string()), std::string::npos) << problem;
    // Both links lead to this file's content, so lock data written through either of them would
    // show up here.
    EXPECT_EQ(test::readFile(dir / "notes.txt"), "my notes");
    // Removes the link or the FIFO and not notes.txt, and frees the path for the next case.
    fs::remove(lockFile);
  }
}

TEST(DataFolderLock, KnowsWhenItsFileWasRemovedOrReplaced) {
  test::TempDir dir;
  const fs::path lockFile = dir / DataFolderLock::kFileName;
  std::optional<DataFolderLock> lock;
  std::string problem;
  ASSERT_EQ(DataFolderLock::tryAcquire(dir.path(), lock, problem), Outcome::Acquired);
  EXPECT_TRUE(lock->stillAtPath());
  fs::remove(lockFile);
  // The object still holds its lock, but on a file that no longer has a name. Another process
  // could create and lock a new file at that path, and stillAtPath is how a holder can tell.
  EXPECT_FALSE(lock->stillAtPath());

  // The old lock is still in the optional, yet this succeeds because the path now leads to a new
  // file.
  ASSERT_EQ(DataFolderLock::tryAcquire(dir.path(), lock, problem), Outcome::Acquired);
  test::writeFile(dir / "other", "");
  fs::rename(dir / "other", lockFile);
  // A file exists at the path again, but a different one, so checking for existence alone would
  // wrongly answer true.
  EXPECT_FALSE(lock->stillAtPath());
}

}  // namespace
}  // namespace pelmora::engine
