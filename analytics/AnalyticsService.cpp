// Settings lookup, sessions and the local outbox of the analytics service.
#include "analytics/AnalyticsService.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>

#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AssetFiles.h"
#include "engine/platform/JsonSerializer.h"

namespace pelmora {

namespace analytics {

namespace {

const char* kPrefix = "Analytics: ";

std::string notSent(std::string_view platform) {
  return "; events will not be sent on platform " + std::string(platform);
}

// Builds 32 hex digits from eight random numbers, taking the low 16 bits of each, lowest digit
// first. A value of 0x12345678 adds "8765".
std::string newSessionId() {
  std::random_device device;
  std::string id;
  static const char* kHex = "0123456789abcdef";
  for (int i = 0; i < 8; ++i) {
    const unsigned value = device();
    for (int n = 0; n < 4; ++n) id += kHex[(value >> (4 * n)) & 0xF];
  }
  return id;
}

std::string utcNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  // gmtime_r fills the caller's own tm rather than a buffer shared by the process, which matters
  // because each thread can run its own service.
  gmtime_r(&now, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buffer;
}

}  // namespace

std::string_view toString(TrackingAuthorization answer) {
  switch (answer) {
    case TrackingAuthorization::NotDetermined:
      return "NotDetermined";
    case TrackingAuthorization::Restricted:
      return "Restricted";
    case TrackingAuthorization::Denied:
      return "Denied";
    case TrackingAuthorization::Authorized:
      return "Authorized";
  }
  // Reached only by a value outside the four enumerators. Without a default label, compilers can
  // warn when a new enumerator has no case here.
  return "Unknown";
}

AnalyticsService& AnalyticsService::instance() {
  // One per thread: its listener is a component of the thread's own world.
  static thread_local AnalyticsService service;
  return service;
}

std::filesystem::path AnalyticsService::outboxFile() {
  return std::filesystem::path(engine::Application::persistentDataPath()) / std::string(kOutboxFileName);
}

// Every way to fail ends in one warning and an empty result, so initialise() handles a missing
// file, bad JSON and missing keys alike.
std::optional<PlatformKeys> AnalyticsService::keysFor(std::string_view platform) {
  const std::string asset(kSettingsAsset);
  std::optional<std::string> text;
  try {
    text = engine::AssetFiles::readText(asset);
  } catch (const engine::Error& e) {
    engine::log::warning(kPrefix + std::string("cannot read the settings asset ") + asset + " (" + e.what() +
                         ")" + notSent(platform));
    return std::nullopt;
  }
  if (!text) {
    engine::log::warning(kPrefix + std::string("the settings asset ") + asset + " is missing" +
                         notSent(platform));
    return std::nullopt;
  }

  AnalyticsSettings settings;
  try {
    settings = engine::fromJsonValue<AnalyticsSettings>(engine::OrderedJson::parse(*text));
  } catch (const nlohmann::json::parse_error& e) {
    // The parser's own message quotes the text it stopped at, which may be part of a key.
    engine::log::warning(kPrefix + std::string("the settings asset ") + asset +
                         " is not valid JSON (at byte " + std::to_string(e.byte) + ")" + notSent(platform));
    return std::nullopt;
  } catch (const engine::FormatError& e) {
    engine::log::warning(kPrefix + std::string("the settings asset ") + asset + " is not valid: " + e.what() +
                         notSent(platform));
    return std::nullopt;
  }

  for (const PlatformKeys& keys : settings.platforms) {
    if (keys.platform != platform) continue;
    // The first entry naming the platform decides. If it has an empty key the search ends here,
    // even when a later entry for the same platform is complete.
    if (keys.gameKey.empty() || keys.secretKey.empty()) {
      engine::log::warning(kPrefix + std::string("the game key or secret key of platform ") +
                           std::string(platform) + " in " + asset + " is empty" + notSent(platform));
      return std::nullopt;
    }
    return keys;
  }
  engine::log::warning(kPrefix + std::string("no keys for platform ") + std::string(platform) + " in " +
                       asset + notSent(platform));
  return std::nullopt;
}

void AnalyticsService::initialise() {
  // Counts calls, not sessions: it goes up even when no keys are found or the running session is
  // kept.
  ++initialiseCount_;
  const std::string platform(engine::toString(engine::Application::platform()));
  std::optional<PlatformKeys> keys = keysFor(platform);
  if (!keys) {
    // A session started earlier ends here too, so addEvent() returns false from now on.
    session_.reset();
    return;
  }
  // Repeated calls are normal, since every tracking answer leads here. With nothing changed, the
  // session keeps its identifier and no second "session_start" is written; a change in any of the
  // three values opens a new session.
  if (session_ && session_->platform == platform && session_->gameKey == keys->gameKey &&
      session_->secretKey == keys->secretKey)
    return;
  session_ = Session{newSessionId(), platform, std::move(keys->gameKey), std::move(keys->secretKey)};
  // The result is not needed: the session stays active even if this write fails, and each later
  // event tries the file again.
  append(*session_, "session_start");
}

std::string AnalyticsService::sessionId() const { return session_ ? session_->id : std::string(); }

bool AnalyticsService::addEvent(std::string_view name) {
  if (!session_) return false;
  return append(*session_, name);
}

bool AnalyticsService::append(const Session& session, std::string_view event) {
  engine::OrderedJson line = engine::OrderedJson::object();
  line["event"] = std::string(event);
  line["session"] = session.id;
  line["platform"] = session.platform;
  line["gameKey"] = session.gameKey;
  line["time"] = utcNow();
  std::string text;
  try {
    // dump() without an indent escapes line breaks inside strings, so one event stays one line. It
    // throws on invalid UTF-8, and as the file is not open yet, a bad name leaves the outbox
    // untouched.
    text = line.dump();
  } catch (const nlohmann::json::type_error&) {
    throw engine::ArgumentError("Analytics event name is not valid UTF-8");
  }

  const std::filesystem::path file = outboxFile();
  // Append mode keeps the lines of earlier sessions and creates a missing file, though not a
  // missing folder. Binary mode keeps the line end a single byte.
  std::ofstream out(file, std::ios::binary | std::ios::app);
  if (out) out << text << '\n';
  // Closing flushes the buffered text, so a full disk may show up only now. The stream is
  // therefore tested after the close, which also covers a failed open.
  out.close();
  if (!out) {
    engine::log::warning(kPrefix + std::string("cannot write the outbox ") + file.string() + ": " +
                         std::strerror(errno));
    return false;
  }
  return true;
}

void AnalyticsService::setTrackingListener(TrackingAuthorizationListener* listener) {
  listener_ = listener;
  if (listener_ && answerPending_ && answer_) {
    // Cleared before the callback, so a listener that sets itself again from inside it is not told
    // twice. The callback runs within this call: with Denied waiting, onTrackingDenied() returns
    // before setTrackingListener() does.
    answerPending_ = false;
    tell(*listener_, *answer_);
  }
}

void AnalyticsService::removeTrackingListener(TrackingAuthorizationListener* listener) {
  // A listener that has since been replaced may still remove itself when disabled or destroyed.
  // The comparison keeps that from unhooking its successor.
  if (listener_ == listener) listener_ = nullptr;
}

void AnalyticsService::deliverTrackingAuthorization(TrackingAuthorization answer) {
  answer_ = answer;
  if (!listener_) {
    // Only the latest answer waits: if Denied and then Authorized arrive with no listener set, the
    // next listener hears just Authorized. Once told, an answer is not repeated to later
    // listeners, though trackingAuthorization() still returns it.
    answerPending_ = true;
    return;
  }
  answerPending_ = false;
  tell(*listener_, answer);
}

void AnalyticsService::tell(TrackingAuthorizationListener& listener, TrackingAuthorization answer) {
  switch (answer) {
    case TrackingAuthorization::NotDetermined:
      listener.onTrackingNotDetermined();
      break;
    case TrackingAuthorization::Restricted:
      listener.onTrackingRestricted();
      break;
    case TrackingAuthorization::Denied:
      listener.onTrackingDenied();
      break;
    case TrackingAuthorization::Authorized:
      listener.onTrackingAuthorized();
      break;
  }
}

void AnalyticsService::reset() {
  // With the session gone, the next initialise() opens a new one with a new identifier, even for
  // the same keys.
  session_.reset();
  initialiseCount_ = 0;
  listener_ = nullptr;
  answer_.reset();
  answerPending_ = false;
}

}  // namespace analytics

}  // namespace pelmora
