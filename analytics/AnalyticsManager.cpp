// Analytics start-up on launch, or on the tracking answer on iOS.
#include "analytics/AnalyticsManager.h"

#include "engine/core/Reflection.h"
#include "engine/platform/Application.h"

namespace pelmora {

PELMORA_COMPONENT(AnalyticsManager, "AnalyticsManager") {}

namespace {
analytics::AnalyticsService& service() { return analytics::AnalyticsService::instance(); }
}  // namespace

// The service must never call back into a destroyed component.
AnalyticsManager::~AnalyticsManager() { service().removeTrackingListener(this); }

void AnalyticsManager::onEnable() { service().setTrackingListener(this); }
void AnalyticsManager::onDisable() { service().removeTrackingListener(this); }

void AnalyticsManager::onStart() {
  if (engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer) return;
  service().initialise();
}

void AnalyticsManager::onTrackingNotDetermined() { service().initialise(); }
void AnalyticsManager::onTrackingRestricted() { service().initialise(); }
void AnalyticsManager::onTrackingDenied() { service().initialise(); }
void AnalyticsManager::onTrackingAuthorized() { service().initialise(); }

}  // namespace pelmora
