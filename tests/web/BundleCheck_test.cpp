// The check of the browser build's asset bundle against its build-time list of files: a cut
// download gives short or missing files, a damaged one different bytes.
#include "web/BundleCheck.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class BundleCheckTest : public ::testing::Test {
 protected:
  BundleCheckTest() : dir_(fs::temp_directory_path() / ("pelmora-bundle-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
  }
  ~BundleCheckTest() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path file = dir_ / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
  }
  web::BundleFile entry(const std::string& path, const std::string& bytes) {
    return {path.c_str(), bytes.size(), web::fnv1a64(bytes.data(), bytes.size())};
  }

  fs::path dir_;
};

TEST_F(BundleCheckTest, CompleteFilesPassAndEachFaultNamesTheFile) {
  const std::string table = "key,en\nTAP,TAP TO SWIM\n", font(70000, '\x7f');
  const std::string a = write("table.csv", table), b = write("font.ttf", font);
  EXPECT_EQ(web::checkBundle({entry(a, table), entry(b, font)}), "");

  struct Case {
    const char* what;
    std::string onDisk;  // what the download left of font.ttf
    std::string want;
  } cases[] = {
      {"cut short", font.substr(0, 65536), b + " is 65536 bytes of 70000"},
      {"empty", "", b + " is 0 bytes of 70000"},
      {"one byte changed", std::string(font).replace(40000, 1, "x"),
       b + " is damaged (its checksum differs)"},
  };
  for (const Case& c : cases) {
    std::ofstream(b, std::ios::binary | std::ios::trunc) << c.onDisk;
    EXPECT_EQ(web::checkBundle({entry(a, table), entry(b, font)}), c.want) << c.what;
  }
  EXPECT_EQ(web::checkBundle({entry(a, table), entry((dir_ / "gone.json").string(), "{}")}),
            (dir_ / "gone.json").string() + " is missing");
}

// The build script computes the same checksum (64-bit FNV-1a) in Python.
TEST(BundleChecksum, IsFnv1a64) {
  EXPECT_EQ(web::fnv1a64("", 0), 0xcbf29ce484222325ull);
  EXPECT_EQ(web::fnv1a64("a", 1), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(web::fnv1a64("foobar", 6), 0x85944171f73967e8ull);
}

}  // namespace
