// A clean analytics service per test: test settings, a temporary data folder, captured log.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "analytics/AnalyticsService.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AssetFiles.h"
#include "tests/engine/platform/PlatformTestSupport.h"

using namespace pelmora;

namespace analyticstest {

// Gives each test the process-wide analytics service in a known state, with its files and log
// redirected. The service is a singleton, so the fixture resets it before and after the test body.
// The secrets listed here are what expectNoSecretAnywhere looks for in the outbox and the captured
// log.
inline const char* const kSecrets[] = {"test-secret-android-7f3a", "test-secret-ios-91c2"};

class AnalyticsFixture : public ::testing::Test {
 protected:
  AnalyticsFixture() { service().reset(); }
  // Runs before the members are destroyed, so this reset still happens with the temporary roots
  // and the log capture in place.
  ~AnalyticsFixture() override { service().reset(); }

  static analytics::AnalyticsService& service() { return analytics::AnalyticsService::instance(); }

  // An outbox that was never created cannot be opened and gives an empty list.
  std::vector<std::string> outboxLines() const {
    std::vector<std::string> lines;
    std::ifstream in(analytics::AnalyticsService::outboxFile());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  /// No secret key in the outbox or in any log line.
  void expectNoSecretAnywhere() const {
    const std::string outbox = engine::test::readFile(analytics::AnalyticsService::outboxFile());
    for (const char* secret : kSecrets) {
      EXPECT_EQ(outbox.find(secret), std::string::npos) << secret;
      for (const auto& line : log.lines()) EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
    }
  }

  // Must stay ahead of dataRoot, whose initialiser uses it; the folder is then also removed after
  // the data root is put back.
  engine::test::TempDir tmp;
  engine::ScopedDataRoot dataRoot{tmp / "data"};
  engine::ScopedAssetRoot assetRoot{PELMORA_TEST_DATA};
  engine::LogCapture log;
};

}  // namespace analyticstest
