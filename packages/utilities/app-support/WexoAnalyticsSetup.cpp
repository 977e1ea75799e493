/*
 * Connects usage sharing to the backend named in the build-info table and switches the facade on
 * and off. Enabling stores the switch first and then runs configureAnalytics(), which returns
 * early while the switch is off, so the two steps cannot be swapped. Configuring first lets the
 * facade find its own identity and falls back to a user id kept in the user defaults. Disabling
 * removes that stored id once the facade's erasure request has returned without throwing.
 */
#include "packages/utilities/app-support/WexoAnalyticsSetup.h"

#include "packages/utilities/foundation/build_info.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/user_defaults.h"

namespace utilities {

namespace {

// Text of nothing but blanks gives an empty string, which configureAnalytics() takes as no
// backend. Both positions are inclusive, hence the + 1: for " ab " a is 1 and b is 2, so two
// characters are copied.
std::string analyticsSettingTrimmed(std::string_view text) {
  const std::size_t a = text.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return {};
  const std::size_t b = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(a, b - a + 1));
}

std::string bundleIdentifier() {
  return std::string(build_info_value("CFBundleIdentifier").value_or("org.korvi.Korvi"));
}

}  // namespace

WexoAnalyticsBackend WexoAnalyticsBackend::built() {
  return {analyticsSettingTrimmed(build_info_value("KorviAnalyticsEndpoint").value_or("")),
          analyticsSettingTrimmed(build_info_value("KorviAnalyticsKey").value_or(""))};
}

std::string wexoHostVantryUserID() {
  platform::UserDefaults& defaults = platform::UserDefaults::shared();
  const std::string stored = defaults.get_string("WexoVantryUserID", "");
  // An absent or malformed value fails this test and is replaced below by a new id. A stored
  // upper-case id is returned in lower case, while the stored text stays as it was.
  if (isVersion4UUID(stored)) {
    std::string lower = stored;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
  }
  const std::string fresh = vantryNewUUID();
  defaults.set("WexoVantryUserID", fresh);
  return fresh;
}

std::optional<std::string> configureAnalytics(QiroVantryLite& facade, const WexoAnalyticsBackend& backend) {
  if (backend.endpoint.empty() || backend.apiKey.empty() || !facade.isAnalyticsEnabled() || facade.isConfigured())
    return std::nullopt;
  VantryConfiguration configuration;
  configuration.endpoint = backend.endpoint;
  configuration.apiKey = backend.apiKey;
  configuration.environment = VantryEnvironment::production;
  configuration.distributionChannel = VantryDistributionChannel::developerID;
  configuration.keychainService = bundleIdentifier() + ".vantry";
  auto configuredLine = [&](const char* path) {
    return std::string("VantryLite ") + QiroVantryLite::sdkVersion + " configured via " + path + "; usage sharing " +
           (facade.isAnalyticsEnabled() ? "on" : "off");
  };
  std::string line;
  try {
    facade.configure(configuration, std::nullopt);
    line = configuredLine("iCloud/local identity");
    QiroLogger::shared().debug(line);
  } catch (const VantryError& e) {
    // A pending identity is the one failure that leads to a second attempt, this time with the
    // host's own id. Other errors end here with the short line returned and the details kept for
    // the log.
    if (e.kind() != VantryError::Kind::identityResolutionPending) {
      line = "VantryLite: configuration failed";
      QiroLogger::shared().warning(line + ": " + e.description());
      return line;
    }
    // This needs its own handler: an exception thrown inside a catch block is not caught by the
    // later handlers of the same try, so it would leave the function.
    try {
      facade.configure(configuration, wexoHostVantryUserID());
      line = configuredLine("host identity");
      QiroLogger::shared().debug(line);
    } catch (...) {
      line = "VantryLite: configuration failed (host identity path)";
      QiroLogger::shared().warning(line);
    }
  } catch (const std::exception& e) {
    line = "VantryLite: configuration failed";
    QiroLogger::shared().warning(line + ": " + e.what());
  }
  return line;
}

bool enableAnalyticsSharing(std::string* err, QiroVantryLite& facade, const WexoAnalyticsBackend& backend) {
  try {
    facade.setAnalyticsEnabled(true);
  } catch (const std::exception& e) {
    QiroLogger::shared().warning(std::string("VantryLite: usage sharing could not be turned on: ") + e.what());
    if (err) *err = e.what();
    return false;
  }
  configureAnalytics(facade, backend);
  return true;
}

bool disableAnalyticsSharing(std::string* outcome, QiroVantryLite& facade) {
  auto say = [&](std::string text) {
    if (outcome) *outcome = std::move(text);
  };
  if (!facade.isConfigured()) {
    // Never configured: nothing was recorded or sent, so there is nothing to erase.
    try {
      facade.setAnalyticsEnabled(false);
    } catch (const std::exception& e) {
      say(e.what());
      return false;
    }
    say("Usage sharing is off. No usage data had been sent.");
    return true;
  }
  try {
    facade.requestDataErasure();
  } catch (const std::exception& e) {
    say(std::string("Usage sharing is off, but the collected usage data could not be erased: ") + e.what());
    return false;
  }
  // Reached after a successful erasure request. The next host identity is then a new id, not tied
  // to the erased data.
  platform::UserDefaults::shared().remove("WexoVantryUserID");
  say("Usage sharing is off and the collected usage data was erased.");
  return true;
}

void trackFeature(const std::string& feature, QiroVantryLite& facade) {
  if (!facade.isAnalyticsEnabled()) return;
  try {
    facade.track(VantryEventName::featureUsed, {{"feature", feature}});
  } catch (...) {
  }
}

}  // namespace utilities
