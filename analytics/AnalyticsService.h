// Our analytics service, kept small: the game key and secret key of each platform come from the
// settings asset "AnalyticsSettings.json"; initialise() starts a session for the running platform
// and from then on events are appended to a local outbox file (one JSON line each) in the
// persistent data folder, for an uploader to send. The secret key never leaves memory: it is not
// logged and not written to the outbox. Main thread only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/JsonRecord.h"

namespace pelmora {

namespace analytics {

/// The keys of one platform, named as engine::toString(RuntimePlatform) names it ("Android").
struct PlatformKeys {
  /// The platform's name ("Android", "IPhonePlayer").
  std::string platform;
  /// The game key the analytics back end knows the game by on this platform; must not be empty.
  std::string gameKey;
  /// The key that signs uploads; must not be empty. Kept in memory only, never logged or written.
  std::string secretKey;
};
PELMORA_JSON_RECORD(PlatformKeys, platform, gameKey, secretKey)

/// The settings asset: {"platforms": [{"platform": ..., "gameKey": ..., "secretKey": ...}, ...]}.
struct AnalyticsSettings {
  /// One entry per platform; the first entry of the running platform counts.
  std::vector<PlatformKeys> platforms;
};
PELMORA_JSON_RECORD(AnalyticsSettings, platforms)

/// The platform's answer when asked whether the app may track the user (iOS).
enum class TrackingAuthorization { NotDetermined, Restricted, Denied, Authorized };

std::string_view toString(TrackingAuthorization answer);

/// Told the tracking-authorisation answer, one callback per answer.
class TrackingAuthorizationListener {
 public:
  virtual ~TrackingAuthorizationListener() = default;
  /// The user has not been asked yet.
  virtual void onTrackingNotDetermined() = 0;
  /// The device does not let the user allow tracking (parental controls, a profile).
  virtual void onTrackingRestricted() = 0;
  /// The user said no.
  virtual void onTrackingDenied() = 0;
  /// The user allowed tracking.
  virtual void onTrackingAuthorized() = 0;
};

/// The game's analytics: one session per launch, with its events appended to a local outbox file
/// for an uploader to send. Main thread only.
class AnalyticsService {
 public:
  /// Asset path of the settings, relative to the asset root.
  static constexpr std::string_view kSettingsAsset = "AnalyticsSettings.json";
  /// File name of the outbox in the persistent data folder.
  static constexpr std::string_view kOutboxFileName = "analytics-outbox.jsonl";

  /// The service of this thread (each thread runs its own world, whose components listen to it).
  static AnalyticsService& instance();

  /// Reads the settings and starts a session for the running platform, recording a
  /// "session_start" event. Where the platform has no usable entry (or the settings cannot be
  /// read) it logs one warning naming the platform and saying events will not be sent, and
  /// records nothing. Called again with the same keys, the running session goes on.
  void initialise();

  /// True once initialise() started a session, until reset().
  bool sessionActive() const { return session_.has_value(); }
  /// The running session's identifier; empty when none runs.
  std::string sessionId() const;
  /// How often initialise() has been called since start-up (or reset()).
  int initialiseCount() const { return initialiseCount_; }

  /// Appends the event `name` to the outbox while a session runs. False when no session runs
  /// (nothing is recorded) or the outbox cannot be written (logged as a warning).
  bool addEvent(std::string_view name);
  /// <persistent data folder>/analytics-outbox.jsonl.
  static std::filesystem::path outboxFile();

  /// The listener told the tracking-authorisation answer; nullptr for none.
  void setTrackingListener(TrackingAuthorizationListener* listener);
  /// Clears the listener if it is `listener`.
  void removeTrackingListener(TrackingAuthorizationListener* listener);
  /// The platform's answer: told to the listener at once, or kept for the next one set.
  void deliverTrackingAuthorization(TrackingAuthorization answer);
  /// The last answer delivered; none before the first.
  std::optional<TrackingAuthorization> trackingAuthorization() const { return answer_; }

  /// Ends the session and forgets the answer, the listener and the count (tests, shutdown).
  void reset();

 private:
  struct Session {
    std::string id;
    std::string platform;
    std::string gameKey;
    // Only for signing uploads; never logged, never written.
    std::string secretKey;
  };

  /// The usable keys of `platform`, or none after logging why there are none.
  static std::optional<PlatformKeys> keysFor(std::string_view platform);
  bool append(const Session& session, std::string_view event);
  void tell(TrackingAuthorizationListener& listener, TrackingAuthorization answer);

  std::optional<Session> session_;
  int initialiseCount_ = 0;
  TrackingAuthorizationListener* listener_ = nullptr;
  std::optional<TrackingAuthorization> answer_;
  bool answerPending_ = false;
};

}  // namespace analytics

}  // namespace pelmora
