#pragma once

// The value types of the usage-analytics package: event names, property
// values and events with their validation, the package's one error type, the
// wire records sent to the analytics backend and kept in the queue file, and
// the configuration the host hands over. Plain values, no I/O.

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace utilities {

class VantryError : public std::exception {
 public:
  enum class Kind {
    invalidConfiguration,
    invalidEventName,
    invalidField,
    invalidProperty,
    notConfigured,
    alreadyConfigured,
    identityResolutionPending,
    staleIdentity,
    persistenceFailed,
  };
  VantryError(Kind kind, std::string text = {});
  Kind kind() const { return kind_; }
  // The payload text of the four cases that carry one.
  const std::string& text() const { return text_; }
  // The user-facing sentence.
  const std::string& description() const { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }
  bool operator==(const VantryError& other) const { return kind_ == other.kind_ && text_ == other.text_; }

 private:
  Kind kind_;
  std::string text_;
  std::string description_;
};

// Length as the backend counts it: UTF-16 code units of the UTF-8 text.
std::size_t vantryUTF16Length(std::string_view utf8);

struct VantryEventName {
  std::string rawValue;
  bool operator==(const VantryEventName& other) const { return rawValue == other.rawValue; }

  // A caller-defined name: "^[a-z][a-z0-9_]{0,63}$", neither predefined nor reserved.
  static VantryEventName custom(std::string_view text);
  // Reading a stored or received name: predefined names pass, reserved ones do not.
  static VantryEventName decoded(std::string_view text);
  static const std::vector<VantryEventName>& allPredefined();
  static bool isPredefined(std::string_view raw);
  static bool isReserved(std::string_view raw);

  static const VantryEventName firstLaunch, appLaunch, appBackground, sessionStart, sessionEnd, featureUsed;
};

using VantryPropertyValue = std::variant<std::string, double, bool>;
using VantryProperties = std::map<std::string, VantryPropertyValue>;

enum class VantryEnvironment { production, sandbox, unknown };
enum class VantryDistributionChannel { testFlight, appStore, development, developerID, adHoc, enterprise, unknown };
std::string_view vantryRawValue(VantryEnvironment value);
std::string_view vantryRawValue(VantryDistributionChannel value);
// Exact, case-sensitive; none for any other text.
std::optional<VantryEnvironment> vantryEnvironmentFromRaw(std::string_view raw);
std::optional<VantryDistributionChannel> vantryChannelFromRaw(std::string_view raw);

struct VantryEvent {
  VantryEventName name;
  std::optional<std::string> productID;
  std::optional<std::string> transactionID;
  std::optional<std::string> originalTransactionID;
  std::optional<std::string> price;
  std::optional<std::string> currency;
  std::optional<VantryEnvironment> environment;
  VantryProperties properties;
  bool operator==(const VantryEvent&) const = default;

  static VantryEvent custom(std::string_view name, VantryProperties properties = {});
  static VantryEvent validated(VantryEventName name, std::optional<std::string> productID,
                               std::optional<std::string> transactionID,
                               std::optional<std::string> originalTransactionID, std::optional<std::string> price,
                               std::optional<std::string> currency, std::optional<VantryEnvironment> environment,
                               VantryProperties properties);
  static void validateProperties(const VantryProperties& properties);
  static void validateLength(const std::optional<std::string>& value, std::string_view fieldName,
                             std::size_t maximum);
};

// The JSON form of a property value; a non-finite number throws.
nlohmann::json vantryPropertyJSON(const VantryPropertyValue& value);
VantryPropertyValue vantryPropertyFromJSON(const nlohmann::json& value);

struct VantryEventPayload {
  int schemaVersion = 1;
  std::string eventId;
  std::string eventAt;
  std::string bundleId;
  std::string eventName;
  std::string userId;
  std::string installationId;
  std::optional<std::string> identifierForVendor;
  std::optional<std::string> sessionId;
  VantryEnvironment environment = VantryEnvironment::production;
  std::optional<VantryDistributionChannel> distributionChannel;
  std::string platform;
  std::optional<std::string> appVersion;
  std::optional<std::string> buildNumber;
  std::optional<std::string> sdkVersion;
  std::optional<std::string> deviceFamily;
  std::optional<std::string> osVersion;
  std::optional<std::string> productId;
  std::optional<std::string> transactionId;
  std::optional<std::string> originalTransactionId;
  std::optional<std::string> price;
  std::optional<std::string> currency;
  std::optional<VantryProperties> properties;
  bool operator==(const VantryEventPayload&) const = default;
};

// Snake-case keys, absent optionals left out. Throws on a non-finite number.
nlohmann::json vantryPayloadJSON(const VantryEventPayload& payload);
// Missing or null optionals read as absent; anything else malformed throws.
VantryEventPayload vantryPayloadFromJSON(const nlohmann::json& json);
// The package's one serialisation: keys sorted, no whitespace.
std::string vantryEncode(const nlohmann::json& json);
// {"events":[...]} of the payloads.
std::string vantryEncodeBatch(const std::vector<const VantryEventPayload*>& payloads);

struct VantryDataErasureRequest {
  std::string userId;
  std::string installationId;
  std::optional<std::string> identifierForVendor;
};
std::string vantryEncodeErasureRequest(const VantryDataErasureRequest& request);

struct VantryDataErasureReceipt {
  bool deleted = false;
};

class VantryDataErasureError : public std::exception {
 public:
  enum class Kind { rejected, invalidReceipt, retryExhausted };
  VantryDataErasureError(Kind kind, long statusCode = 0);
  Kind kind() const { return kind_; }
  long statusCode() const { return status_; }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  Kind kind_;
  long status_;
  std::string description_;
};

bool isVersion4UUID(std::string_view text);
// A fresh random version-4 UUID in lower case.
std::string vantryNewUUID();
// 2024-05-01T09:30:00.250Z
std::string vantryTimestamp(std::chrono::system_clock::time_point when);
// Seconds since 2001-01-01 00:00:00 UTC, the queue file's time base.
double vantryReferenceSeconds(std::chrono::system_clock::time_point when);
std::chrono::system_clock::time_point vantryFromReferenceSeconds(double seconds);

struct VantryConfiguration {
  std::string endpoint;
  std::string apiKey;
  VantryEnvironment environment = VantryEnvironment::production;
  std::optional<VantryDistributionChannel> distributionChannel;
  std::string keychainService;
  // The host's diagnostic log that feedback may attach; may throw, may be
  // called from any thread. Without it feedback carries no diagnostics.
  std::function<std::optional<std::string>()> diagnosticLogProvider;
  // Throws VantryError::invalidConfiguration with the first rule broken.
  void validate() const;
};

}  // namespace utilities
