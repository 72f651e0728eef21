// Starts the analytics service when the game launches: before the first frame on every platform
// but iOS; on iOS only once the service reports the tracking-authorisation answer, whatever it
// is (a later answer starts it again).
#pragma once

#include "analytics/AnalyticsService.h"
#include "engine/core/Component.h"

namespace pelmora {

/// Starts the analytics session at launch: before the first frame on every platform but iOS, where
/// it waits for the tracking-authorisation answer (any answer starts it).
class AnalyticsManager final : public engine::Component, public analytics::TrackingAuthorizationListener {
 public:
  AnalyticsManager() = default;
  /// Copies are made by instantiate; the one enabled last is the service's listener.
  AnalyticsManager(const AnalyticsManager& other) = default;
  ~AnalyticsManager() override;

  void onEnable() override;
  void onDisable() override;
  void onStart() override;

  void onTrackingNotDetermined() override;
  void onTrackingRestricted() override;
  void onTrackingDenied() override;
  void onTrackingAuthorized() override;
};

}  // namespace pelmora
