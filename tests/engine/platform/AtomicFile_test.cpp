// Whole-file writes: a failed write leaves the old file whole and says why; devices are written
// in place, links keep pointing where they did.
#include "engine/platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "engine/base/Errors.h"
#include "tests/engine/platform/PlatformTestSupport.h"

using namespace pelmora;

namespace pelmora::engine {
namespace {

namespace fs = std::filesystem;

// Sorted because a directory iterator gives names in no fixed order, while the tests compare whole
// lists. Subfolders are listed but not entered.
std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileWholeAndSaysWhy) {
  test::TempDir dir;
  const fs::path file = dir / "shot.png";
  // An empty string means success; any other result is the reason for the failure.
  ASSERT_EQ(writeFileAtomically(file, std::string_view("old picture")), "");
  const std::string big(64 * 1024, 'n');
  std::string error;
  {
    // While the limit is in scope, a write past 1024 bytes fails with EFBIG, and the 64 KiB of
    // data is well over it. The block ends before the checks, so they run without the limit.
    test::FileSizeLimit limit(1024);
    error = writeFileAtomically(file, big);
  }
  EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
  EXPECT_EQ(test::readFile(file), "old picture");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"shot.png"}) << "no temporary file is left";

  const std::vector<std::uint8_t> bytes(big.begin(), big.end());
  test::FileSizeLimit limit(1024);
  try {
    writeFileAtomicallyOrThrow(dir / "new.png", bytes);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    // The throwing form puts "Cannot write", the path and a colon before the reason that the other
    // form would return.
    EXPECT_EQ(std::string(e.what()),
              "Cannot write " + (dir / "new.png").string() + ": write failed: " + std::strerror(EFBIG));
  }
  // With no old file to keep, a failed write must not leave a partial new one under the final
  // name.
  EXPECT_FALSE(fs::exists(dir / "new.png"));
}

TEST(AtomicFile, DevicesAreWrittenInPlaceAndAFullOneSaysSo) {
  // An ASSERT, so that the test stops before writing if the device is absent. Every write to
  // /dev/full fails with ENOSPC.
  ASSERT_TRUE(fs::is_character_file("/dev/full"));
  const std::string error = writeFileAtomically("/dev/full", std::string_view("x"));
  EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
  // Renaming a temporary file over the path would put a regular file where the device was.
  EXPECT_TRUE(fs::is_character_file("/dev/full")) << "the device was not replaced";
  EXPECT_EQ(writeFileAtomically("/dev/null", std::string_view("x")), "");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(AtomicFile, FoldersAreCreatedAndLinksStayLinks) {
  test::TempDir dir;
  // Neither "a" nor "b" exists; the write creates the missing parents itself.
  EXPECT_EQ(writeFileAtomically(dir / "a" / "b" / "c.txt", std::string_view("deep")), "");
  EXPECT_EQ(test::readFile(dir / "a" / "b" / "c.txt"), "deep");

  fs::create_symlink(dir / "a" / "b" / "c.txt", dir / "link.txt");
  // By default the link is resolved first and the file it points to gets the new text. A rename
  // onto the link's own name would turn it into a regular file.
  EXPECT_EQ(writeFileAtomically(dir / "link.txt", std::string_view("through the link")), "");
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(test::readFile(dir / "a" / "b" / "c.txt"), "through the link");

  // A folder as the target is reported through the returned reason, not by an exception.
  EXPECT_NE(writeFileAtomically(dir / "a", std::string_view("x")), "");
  test::writeFile(dir / "blocked", "");
  // A regular file stands where a parent folder is needed, and the reason has to name it.
  EXPECT_NE(writeFileAtomically(dir / "blocked" / "x.txt", std::string_view("x")).find("blocked"),
            std::string::npos);
}

TEST(AtomicFile, NewFilesGetTheUmaskAndThePrivateModeWhenAsked) {
  test::TempDir dir;
  // The umask belongs to the whole process. Both results are kept and only asserted once it is
  // restored, since a failing ASSERT returns at once and would leave 027 in force.
  const mode_t previous = ::umask(027);
  const fs::path file = dir / "shot.png";
  test::writeFile(file, "old");
  fs::permissions(file, fs::perms(0644));
  const std::string replaced = writeFileAtomically(file, std::string_view("new"));
  const std::string made = writeFileAtomically(dir / "private.json", std::string_view("x"), {.mode = 0600});
  ::umask(previous);
  ASSERT_EQ(replaced, "");
  ASSERT_EQ(made, "");
  // 0666 without the bits of 027 is 0640, so the replacement takes the mode of a new file and not
  // the old file's 0644.
  EXPECT_EQ(static_cast<unsigned>(fs::status(file).permissions()), 0640u);
  EXPECT_EQ(static_cast<unsigned>(fs::status(dir / "private.json").permissions()), 0600u);
}

TEST(AtomicFile, WithoutFollowingLinksALinkIsReplacedAndItsTargetUntouched) {
  test::TempDir dir;
  test::writeFile(dir / "notes.txt", "mine");
  fs::create_symlink(dir / "notes.txt", dir / "settings.json");
  // The new file takes over the link's own name, so notes.txt is neither opened nor changed.
  EXPECT_EQ(writeFileAtomically(dir / "settings.json", std::string_view("{}"), {.followLinks = false}), "");
  EXPECT_FALSE(fs::is_symlink(dir / "settings.json"));
  EXPECT_EQ(test::readFile(dir / "settings.json"), "{}");
  EXPECT_EQ(test::readFile(dir / "notes.txt"), "mine");

  // Opening a FIFO for writing normally waits for a reader, and there is none here, so it has to
  // be refused without such a wait.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(writeFileAtomically(dir / "pipe", std::string_view("x"), {.followLinks = false}),
            "it is not a regular file");
  // The same device is accepted when links are followed, as the device test shows; this option
  // allows regular files only.
  EXPECT_EQ(writeFileAtomically("/dev/null", std::string_view("x"), {.followLinks = false}),
            "it is not a regular file");
}

TEST(AtomicFile, AnOutputThatCannotBeWrittenIsNamedBeforeAnyWork) {
  test::TempDir dir;
  test::writeFile(dir / "file", "");
  // Linux file systems commonly allow 255 bytes in a name, which leaves five for whatever a
  // temporary name adds.
  const std::string longName(250, 'n');  // fits a name, but its temporary file's would not
  struct Case {
    fs::path file;
    std::string reason;  // empty: writable
  } cases[] = {
      {dir / "out.png", ""},
      {dir / "file", ""},
      {"/dev/null", ""},
      {dir.path(), "it is a folder"},
      {dir / "missing" / "out.png", "does not exist"},
      {dir / "file" / "out.png", "is not a folder"},
      {"/proc/out.png", "cannot create a file there"},
      {dir / longName, "cannot create a file there"},
      {"", "no file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    // This check is stricter than the write: a missing parent folder is a reason here, while
    // writeFileAtomically would create it.
    const std::string why = whyFileCannotBeWritten(c.file);
    // An empty reason needs its own branch, because find("") matches in any string and would
    // accept every message.
    if (c.reason.empty())
      EXPECT_EQ(why, "");
    else
      EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"file"}) << "the checks leave nothing behind";
}

}  // namespace
}  // namespace pelmora::engine
