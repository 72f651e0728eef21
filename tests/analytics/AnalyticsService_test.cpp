// Sessions, the outbox and the warning of the analytics service, with the platform set per test.
#include "analytics/AnalyticsService.h"

#include <nlohmann/json.hpp>

#include "tests/analytics/AnalyticsTestSupport.h"

using namespace pelmora;

namespace {

using analytics::AnalyticsService;
using analytics::TrackingAuthorization;
using engine::LogLevel;
using engine::RuntimePlatform;

// Drives the service directly, without a world or component, and reads the results from the
// session state, the outbox file and the captured log. Each test picks a platform with a scoped
// override and calls initialise, which starts a session when the settings hold keys for that
// platform and logs a warning otherwise. Within a test the service is not reset, so later calls
// see the session, answers and outbox lines left by earlier ones.
class AnalyticsServiceTest : public analyticstest::AnalyticsFixture {};

TEST_F(AnalyticsServiceTest, APlatformWithKeysStartsASessionAndAppendsToTheOutbox) {
  engine::ScopedPlatform android(RuntimePlatform::Android);
  service().initialise();
  ASSERT_TRUE(service().sessionActive());
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(service().addEvent("level_start"));

  // The outbox has to lie under the fixture's temporary data folder, which keeps the lines of one
  // test out of the next.
  EXPECT_EQ(AnalyticsService::outboxFile(), tmp / "data" / "analytics-outbox.jsonl");
  const auto lines = outboxLines();
  ASSERT_EQ(lines.size(), 2u);
  const auto start = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(start["event"], "session_start");
  EXPECT_EQ(start["platform"], "Android");
  EXPECT_EQ(start["gameKey"], "test-android-game-key");
  EXPECT_EQ(start["session"], service().sessionId());
  // Four of the five fields are checked by name above. The exact size makes any field added to the
  // start record fail here until this test is changed too.
  EXPECT_EQ(start.size(), 5u) << lines[0];
  const auto event = nlohmann::json::parse(lines[1]);
  EXPECT_EQ(event["event"], "level_start");
  EXPECT_EQ(event["session"], start["session"]);
  expectNoSecretAnywhere();
}

TEST_F(AnalyticsServiceTest, APlatformWithoutKeysWarnsOnceAndSendsNothing) {
  for (RuntimePlatform platform : {RuntimePlatform::LinuxPlayer, RuntimePlatform::WindowsEditor,
                                   RuntimePlatform::WebGL /* entry with an empty secret key */}) {
    const std::string name(engine::toString(platform));
    engine::ScopedPlatform running(platform);
    // Cleared in each round so that the counts below belong to one platform; without it the second
    // round would find two lines.
    log.clear();
    service().initialise();
    const auto warnings = log.texts(LogLevel::Warning);
    // Together the two counts say that the single line logged is the warning, with nothing at
    // another level beside it.
    ASSERT_EQ(log.lines().size(), 1u) << name;
    ASSERT_EQ(warnings.size(), 1u) << name;
    EXPECT_NE(warnings[0].find("platform " + name), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("events will not be sent"), std::string::npos) << warnings[0];
    EXPECT_FALSE(service().sessionActive());
    EXPECT_FALSE(service().addEvent("level_start"));
  }
  // Asks for the file itself, because outboxLines returns an empty list both for a missing outbox
  // and for an empty one.
  EXPECT_FALSE(std::filesystem::exists(AnalyticsService::outboxFile()));
  expectNoSecretAnywhere();
}

TEST_F(AnalyticsServiceTest, UnreadableSettingsWarnWithoutQuotingThem) {
  // A null text means that no settings file is written, so the asset folder stays empty for that
  // case.
  const std::pair<const char*, const char*> cases[] = {
      {"missing", nullptr},
      // Unterminated: a parser message would quote the secret it stopped in.
      {"not JSON", R"({"platforms": [{"platform": "Android", "secretKey": "test-secret-android-7f3a)"},
      {"wrong type",
       R"({"platforms": [{"platform": "Android", "gameKey": 5, "secretKey": "test-secret-android-7f3a"}]})"},
  };
  engine::ScopedPlatform android(RuntimePlatform::Android);
  for (const auto& [what, text] : cases) {
    // Declared before the asset root that points into it: destruction runs in reverse, so the root
    // is put back before the folder goes.
    engine::test::TempDir assets;
    if (text) engine::test::writeFile(assets / "AnalyticsSettings.json", text);
    engine::ScopedAssetRoot root(assets.path());
    log.clear();
    service().initialise();
    const auto warnings = log.texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u) << what;
    EXPECT_NE(warnings[0].find("AnalyticsSettings.json"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("events will not be sent on platform Android"), std::string::npos)
        << warnings[0];
    EXPECT_FALSE(service().sessionActive()) << what;
    // Has to run inside the loop, since the next round's log.clear would drop the lines to be
    // searched.
    expectNoSecretAnywhere();
  }
}

TEST_F(AnalyticsServiceTest, InitialisingAgainKeepsTheRunningSession) {
  engine::ScopedPlatform ios(RuntimePlatform::IPhonePlayer);
  service().initialise();
  const std::string session = service().sessionId();
  service().initialise();
  EXPECT_EQ(service().initialiseCount(), 2);
  EXPECT_EQ(service().sessionId(), session);
  // Still one line after two calls: the second initialise wrote no further session_start.
  EXPECT_EQ(outboxLines().size(), 1u);
  {
    // The inner override ends with this block. Android's keys differ from those of the running
    // session, so a new session starts and the outbox grows from one line to two.
    engine::ScopedPlatform android(RuntimePlatform::Android);
    service().initialise();
    EXPECT_NE(service().sessionId(), session) << "other keys, another session";
  }
  EXPECT_EQ(outboxLines().size(), 2u);
  expectNoSecretAnywhere();
}

// Records the callbacks in the order they arrive, so one comparison checks both which callback an
// answer reached and that none came twice.
struct Answers final : analytics::TrackingAuthorizationListener {
  std::vector<std::string> heard;
  void onTrackingNotDetermined() override { heard.push_back("not determined"); }
  void onTrackingRestricted() override { heard.push_back("restricted"); }
  void onTrackingDenied() override { heard.push_back("denied"); }
  void onTrackingAuthorized() override { heard.push_back("authorized"); }
};

TEST_F(AnalyticsServiceTest, EachTrackingAnswerReachesItsCallbackAndAnEarlyAnswerWaits) {
  Answers listener;
  service().deliverTrackingAuthorization(TrackingAuthorization::Restricted);
  // Restricted was delivered while nobody listened; registering must hand it over at once, before
  // the other three answers.
  service().setTrackingListener(&listener);
  EXPECT_EQ(listener.heard, std::vector<std::string>{"restricted"});
  for (auto answer : {TrackingAuthorization::NotDetermined, TrackingAuthorization::Denied,
                      TrackingAuthorization::Authorized})
    service().deliverTrackingAuthorization(answer);
  EXPECT_EQ(listener.heard,
            (std::vector<std::string>{"restricted", "not determined", "denied", "authorized"}));
  // The listener is a local of this test while the service lives on, so it is taken out before it
  // goes out of scope. The Denied that follows leaves the list at four entries but still becomes
  // the service's current answer.
  service().removeTrackingListener(&listener);
  service().deliverTrackingAuthorization(TrackingAuthorization::Denied);
  EXPECT_EQ(listener.heard.size(), 4u);
  EXPECT_EQ(service().trackingAuthorization(), TrackingAuthorization::Denied);
}

TEST_F(AnalyticsServiceTest, TheShippedSettingsCoverThePhonesOnly) {
  // Takes the place of the fixture's test settings until the end of the test.
  engine::ScopedAssetRoot shipped(PELMORA_ASSET_ROOT);
  for (RuntimePlatform platform : {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer}) {
    engine::ScopedPlatform running(platform);
    service().initialise();
    EXPECT_TRUE(service().sessionActive()) << engine::toString(platform);
  }
  engine::ScopedPlatform desktop(RuntimePlatform::LinuxPlayer);
  // The iPhone session is still running at this point, so initialising on a platform without keys
  // must also leave no session active. The single warning counted at the end covers the phones
  // too, which must have logged none.
  service().initialise();
  EXPECT_FALSE(service().sessionActive());
  EXPECT_EQ(log.texts(LogLevel::Warning).size(), 1u);
}

}  // namespace
