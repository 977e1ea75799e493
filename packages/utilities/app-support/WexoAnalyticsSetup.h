#pragma once

// The application's side of usage analytics: configuring the facade with the
// backend this build names, and recording which document features are used.
// A build without a backend address or key configures nothing, and nothing
// is configured (no identity made) before the user first turns sharing on.

#include <optional>
#include <string>

#include "packages/utilities/app-support/QiroVantryLite.h"

namespace utilities {

struct WexoAnalyticsBackend {
  std::string endpoint;
  std::string apiKey;
  // The backend this build names (build-info table); empty when none.
  static WexoAnalyticsBackend built();
};

// "WexoVantryUserID" as a UUID; a new one is stored when it holds none.
std::string wexoHostVantryUserID();

// Main thread. Returns the line it logged ("VantryLite … configured via …" or
// the warning), or none when it had nothing to do (sharing off, no backend,
// configured already).
std::optional<std::string> configureAnalytics(QiroVantryLite& facade = QiroVantryLite::shared(),
                                              const WexoAnalyticsBackend& backend = WexoAnalyticsBackend::built());

// Turns sharing on: stores the switch and configures the facade when this is
// the first time. False with a sentence when it could not be done.
bool enableAnalyticsSharing(std::string* err = nullptr, QiroVantryLite& facade = QiroVantryLite::shared(),
                            const WexoAnalyticsBackend& backend = WexoAnalyticsBackend::built());

// Turns sharing off and asks the backend to erase what it holds; blocks, so
// run it off the main thread. The sentence says what really happened.
bool disableAnalyticsSharing(std::string* outcome, QiroVantryLite& facade = QiroVantryLite::shared());

// "feature_used" with {"feature": name} while sharing is on; failures ignored.
void trackFeature(const std::string& feature, QiroVantryLite& facade = QiroVantryLite::shared());

}  // namespace utilities
