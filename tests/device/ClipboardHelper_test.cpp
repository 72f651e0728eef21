// Clipboard round trips through the editing buffer, and the documents file per platform.
#include "device/ClipboardHelper.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/Application.h"
#include "engine/platform/Clipboard.h"
#include "tests/engine/platform/PlatformTestSupport.h"

using namespace pelmora;

namespace {

namespace fs = std::filesystem;
using engine::RuntimePlatform;

// Checks the clipboard helper's two halves. Text put on the clipboard reads back on one line, and
// text written to a documents file reads back as its first line. The document tests share a
// fixture that puts the data root in a temporary folder, and they switch the reported platform,
// because both the file's place and its line ending depend on it. The later tests separate an
// empty line from no line, and a missing file from a failure.
TEST(ClipboardHelperClipboard, RoundTripsAsOneLine) {
  // Stops the test before it would write to the desktop's real clipboard.
  ASSERT_FALSE(engine::Clipboard::usesSystemClipboard());
  // Each "\n" or "\r\n" becomes one space, so "a\r\n\nb\n" gives two spaces after the a and one
  // after the b. A "\r" on its own stays.
  const std::pair<const char*, const char*> cases[] = {
      {"one line", "one line"},
      {"first\nsecond", "first second"},
      {"first\r\nsecond", "first second"},
      {"lone\rcr", "lone\rcr"},
      {"a\r\n\nb\n", "a  b "},
      {"\xEC\x88\x98\xEC\x98\x81 \xF0\x9F\x8F\x8A", "\xEC\x88\x98\xEC\x98\x81 \xF0\x9F\x8F\x8A"},
  };
  for (const auto& [written, read] : cases) {
    ClipboardHelper::clipBoard(written);
    EXPECT_EQ(ClipboardHelper::clipBoard(), read) << written;
  }
  ClipboardHelper::clipBoard("a\r\n\nb\n");
  EXPECT_EQ(engine::Clipboard::getText(), "a\r\n\nb\n") << "the clipboard itself keeps the line breaks";
}

TEST(ClipboardHelperClipboard, AnEmptyTextCopiesNothing) {
  ClipboardHelper::clipBoard("keep me");
  // Writing an empty text through the helper leaves the old content in place; emptying the
  // clipboard takes the direct call below.
  ClipboardHelper::clipBoard("");
  EXPECT_EQ(ClipboardHelper::clipBoard(), "keep me");
  engine::Clipboard::setText("");
  EXPECT_EQ(ClipboardHelper::clipBoard(), "");
}

class DocumentsFile : public ::testing::Test {
 protected:
  // The order of these members matters: the path is built from the folder and the root from the
  // path. They are destroyed in reverse, so the root is restored before the folder goes.
  engine::test::TempDir tmp;
  // Like Android's /data/<app>/files.
  fs::path persistent = tmp / "x" / "files";
  engine::ScopedDataRoot root{persistent};
};

TEST_F(DocumentsFile, PathDependsOnThePlatform) {
  // Android places documents beside the "files" folder, one level up; the other platforms listed
  // use the folder itself.
  const std::pair<RuntimePlatform, fs::path> cases[] = {
      {RuntimePlatform::Android, tmp / "x" / "a.txt"},
      {RuntimePlatform::IPhonePlayer, persistent / "a.txt"},
      // The application data folder is <persistent>/data; documents go next to it.
      {RuntimePlatform::LinuxPlayer, persistent / "a.txt"},
      {RuntimePlatform::WindowsEditor, persistent / "a.txt"},
  };
  for (const auto& [platform, expected] : cases) {
    engine::ScopedPlatform running(platform);
    EXPECT_EQ(ClipboardHelper::pathForDocumentsFile("a.txt"), expected.generic_string())
        << toString(platform);
    // An absolute path is returned unchanged whatever the platform.
    EXPECT_EQ(ClipboardHelper::pathForDocumentsFile("/elsewhere/b.txt"), "/elsewhere/b.txt");
  }
}

TEST_F(DocumentsFile, TwoLinesWrittenReadBackAsTheFirst) {
  for (RuntimePlatform platform :
       {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer, RuntimePlatform::LinuxPlayer}) {
    engine::ScopedPlatform running(platform);
    // The writer ends the text with a line break of its own, which is why the file holds one more
    // than the string.
    ClipboardHelper::writeStringToFile("first line\nsecond line", "notes.txt");
    const std::string path = ClipboardHelper::pathForDocumentsFile("notes.txt");
    EXPECT_EQ(engine::test::readFile(path), "first line\nsecond line\n") << toString(platform);
    EXPECT_EQ(ClipboardHelper::readStringFromFile("notes.txt"), "first line") << toString(platform);
  }
}

TEST_F(DocumentsFile, RewritingTruncatesAndWindowsEndsLinesWithCrLf) {
  // Longer than the second text, so any remainder of it would show up after "short".
  ClipboardHelper::writeStringToFile("a much longer first text", "n.txt");
  engine::ScopedPlatform windows(RuntimePlatform::WindowsPlayer);
  ClipboardHelper::writeStringToFile("short", "n.txt");
  // The platform's line ending is two characters here, and reading must strip both of them.
  EXPECT_EQ(engine::test::readFile(ClipboardHelper::pathForDocumentsFile("n.txt")), "short\r\n");
  EXPECT_EQ(ClipboardHelper::readStringFromFile("n.txt"), "short");
}

// A file with just a line break has one empty line and yields "". A missing file and one of zero
// bytes have no line at all and yield no value.
TEST_F(DocumentsFile, EmptyTextIsAnEmptyLineAndAMissingFileIsNone) {
  ClipboardHelper::writeStringToFile("", "empty.txt");
  EXPECT_EQ(engine::test::readFile(ClipboardHelper::pathForDocumentsFile("empty.txt")), "\n");
  EXPECT_EQ(ClipboardHelper::readStringFromFile("empty.txt"), std::optional<std::string>(""));
  EXPECT_EQ(ClipboardHelper::readStringFromFile("missing.txt"), std::nullopt);
  engine::test::writeFile(ClipboardHelper::pathForDocumentsFile("zero.txt"), "");
  EXPECT_EQ(ClipboardHelper::readStringFromFile("zero.txt"), std::nullopt);
}

TEST_F(DocumentsFile, ReadingHonoursAByteOrderMark) {
  // Literals with embedded zero bytes are given an explicit length, as a string built from the
  // pointer alone would stop at the first zero. Bytes that do not decode come back as the
  // replacement character instead of failing the read. Unlike on the clipboard, a lone "\r" ends a
  // line here.
  const std::pair<std::string, std::string> cases[] = {
      {"\xEF\xBB\xBFhello\r\nworld", "hello"},
      {std::string("\xFF\xFEh\0i\0\r\0\n\0x\0", 12), "hi"},
      {std::string("\xFE\xFF\0h\0\xE9\0\n", 8), "h\xC3\xA9"},
      {"bad \xFF byte\rrest", "bad \xEF\xBF\xBD byte"},
      // UTF-32: its little-endian mark starts like UTF-16's, which would read "a" as "\0a\0".
      {std::string("\xFF\xFE\0\0a\0\0\0", 8), "a"},
      {std::string("\0\0\xFE\xFF\0\x01\xF6\x00\0\0\0\n\0\0\0z", 16), "\xF0\x9F\x98\x80"},
      {std::string("\xFF\xFE\0\0a\0\0\0\0\0\x11\0b\0", 14), "a\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& [bytes, line] : cases) {
    engine::test::writeFile(ClipboardHelper::pathForDocumentsFile("bom.txt"), bytes);
    EXPECT_EQ(ClipboardHelper::readStringFromFile("bom.txt"), line);
  }
}

TEST_F(DocumentsFile, FailuresReachTheCallerNamingTheFile) {
  const std::string path = ClipboardHelper::pathForDocumentsFile("no-such-folder/a.txt");
  try {
    ClipboardHelper::writeStringToFile("x", "no-such-folder/a.txt");
    ADD_FAILURE() << "expected a failure";
  } catch (const fs::filesystem_error& e) {
    // The exception must carry the full resolved path, not the relative name that was passed in.
    EXPECT_EQ(e.path1(), fs::path(path));
  }
  // A folder now has the file's name. Reading it must throw, where a missing file gives no value,
  // so callers can tell the two apart.
  fs::create_directories(ClipboardHelper::pathForDocumentsFile("folder.txt"));
  EXPECT_THROW(ClipboardHelper::readStringFromFile("folder.txt"), fs::filesystem_error);
  EXPECT_THROW(ClipboardHelper::writeStringToFile("x", "folder.txt"), fs::filesystem_error);
}

}  // namespace
