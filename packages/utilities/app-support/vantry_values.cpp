/*
 * Checks analytics values and carries them to JSON and back. The event factories throw VantryError
 * at the first broken limit; payloads are written as JSON objects and encoded as compact text, and
 * the matching reader throws on missing required keys and unknown enum strings. Property and
 * identifier limits count UTF-16 units rather than bytes. The remaining functions make UUIDs and
 * timestamps and check the configuration. No mutable state is shared between threads: the name
 * tables stay constant once built, and the random generator belongs to its thread.
 */
#include "packages/utilities/app-support/vantry_values.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <ctime>
#include <random>
#include <unordered_set>

namespace utilities {

namespace {

// Kinds without a sentence of their own return the text unchanged, so whoever throws
// invalidProperty, invalidField or invalidConfiguration must pass a complete sentence.
std::string vantryErrorSentence(VantryError::Kind kind, const std::string& text) {
  using K = VantryError::Kind;
  switch (kind) {
    case K::invalidEventName:
      return "Invalid or reserved custom event name: " + text;
    case K::notConfigured:
      return "QiroVantryLite is not configured";
    case K::alreadyConfigured:
      return "QiroVantryLite is already configured";
    case K::identityResolutionPending:
      return "Vantry identity is waiting for the initial iCloud synchronization";
    case K::staleIdentity:
      return "The event was created with a replaced Vantry user identity";
    case K::persistenceFailed:
      return "QiroVantryLite could not persist the event queue";
    default:
      return text;
  }
}

// The views point at string literals and the vector is static, so both outlive any caller.
// allPredefined() and isPredefined() are both built from this list, and a name added here reaches
// both.
const std::vector<std::string_view>& predefinedRaw() {
  static const std::vector<std::string_view> names = {
      "first_launch",       "app_launch",         "app_background",         "session_start",
      "session_end",        "paywall_shown",      "paywall_dismissed",      "cta_tapped",
      "purchase_started",   "purchase_success",   "purchase_failed",        "purchase_cancelled",
      "restore_started",    "restore_success",    "restore_failed",         "subscription_expired",
      "deep_link_opened",   "onboarding_started", "onboarding_step",        "onboarding_completed",
      "onboarding_skipped", "screen_view",        "button_tapped",          "feature_used",
      "search_query",       "settings_changed",   "error_occurred",         "custom_event",
      "push_permission_granted", "push_permission_denied", "push_delivered", "push_opened",
      "winback_shown",      "winback_dismissed"};
  return names;
}

// A lower-case letter first, then lower-case letters, digits or underscores, 64 characters at
// most. "step_2" passes; "2_step", "_step" and "Step" do not. The empty check comes first because
// t[0] is read after it.
bool matchesNamePattern(std::string_view t) {
  if (t.empty() || t.size() > 64 || t[0] < 'a' || t[0] > 'z') return false;
  for (char c : t)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// Plain decimal text without sign, exponent or leading zeros. "0.99" and "12" pass; "00.5", ".5",
// "5." and "-1" fail. "1.2.3" fails too, since its fraction "2.3" holds a character that is not a
// digit.
bool matchesPrice(std::string_view p) {
  std::size_t dot = p.find('.');
  // Without a dot the position is npos, and substr then takes the whole text.
  std::string_view whole = p.substr(0, dot);
  if (whole.empty() || whole.size() > 29) return false;
  if (whole.size() > 1 && whole[0] == '0') return false;
  for (char c : whole)
    if (c < '0' || c > '9') return false;
  if (dot == std::string_view::npos) return true;
  std::string_view frac = p.substr(dot + 1);
  if (frac.empty() || frac.size() > 9) return false;
  for (char c : frac)
    if (c < '0' || c > '9') return false;
  return true;
}

void putOptional(nlohmann::json& j, const char* key, const std::optional<std::string>& v) {
  // An absent value leaves its key out instead of writing null.
  if (v) j[key] = *v;
}

std::optional<std::string> readOptional(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  // A missing key and an explicit null both mean none. A value of another type is not treated as
  // absent: get() throws.
  if (it == j.end() || it->is_null()) return std::nullopt;
  return it->get<std::string>();
}

std::string readRequired(const nlohmann::json& j, const char* key) {
  // at() throws when the key is missing, and get() when the value is not a string.
  return j.at(key).get<std::string>();
}

}  // namespace

VantryError::VantryError(Kind kind, std::string text)
    : kind_(kind), text_(std::move(text)), description_(vantryErrorSentence(kind_, text_)) {}

// Counts UTF-16 code units directly from UTF-8, without converting; the input is expected to be
// valid UTF-8.
std::size_t vantryUTF16Length(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) {
    // Continuation bytes have the form 10xxxxxx and belong to a character already counted. A lead
    // byte from 0xF0 starts a four-byte character, which takes a surrogate pair in UTF-16. One
    // ASCII letter, one two-byte letter and one emoji are 7 bytes but 1 + 1 + 2 = 4 units.
    if ((c & 0xC0) == 0x80) continue;
    n += (c >= 0xF0) ? 2 : 1;
  }
  return n;
}

const VantryEventName VantryEventName::firstLaunch{"first_launch"};
const VantryEventName VantryEventName::appLaunch{"app_launch"};
const VantryEventName VantryEventName::appBackground{"app_background"};
const VantryEventName VantryEventName::sessionStart{"session_start"};
const VantryEventName VantryEventName::sessionEnd{"session_end"};
const VantryEventName VantryEventName::featureUsed{"feature_used"};

const std::vector<VantryEventName>& VantryEventName::allPredefined() {
  static const std::vector<VantryEventName> all = [] {
    std::vector<VantryEventName> v;
    for (std::string_view n : predefinedRaw()) v.push_back({std::string(n)});
    return v;
  }();
  return all;
}

bool VantryEventName::isPredefined(std::string_view raw) {
  // The set stores views, not copies, which stay valid because they point at the literals in
  // predefinedRaw().
  static const std::unordered_set<std::string_view> set(predefinedRaw().begin(), predefinedRaw().end());
  return set.count(raw) != 0;
}

// Reserved names are refused by custom() and by decoded() alike, unlike predefined ones.
bool VantryEventName::isReserved(std::string_view raw) {
  static const std::unordered_set<std::string_view> set = {
      "subscription_started", "subscription_renewed", "subscription_renewal_failed",
      "subscription_refunded", "subscription_revoked", "subscription_status_changed",
      "offer_redeemed", "apple_notification", "apple_test"};
  return set.count(raw) != 0;
}

VantryEventName VantryEventName::custom(std::string_view text) {
  // Predefined names are refused here, so a custom event cannot pass for a built-in one:
  // "app_launch" throws, and so does "custom_event", which is itself on the predefined list.
  if (!matchesNamePattern(text) || isPredefined(text) || isReserved(text))
    throw VantryError(VantryError::Kind::invalidEventName, std::string(text));
  return {std::string(text)};
}

// The looser check for names read back: a predefined name such as "app_launch" is accepted here,
// while the pattern and the reserved list still apply.
VantryEventName VantryEventName::decoded(std::string_view text) {
  if (!matchesNamePattern(text) || isReserved(text))
    throw VantryError(VantryError::Kind::invalidEventName, std::string(text));
  return {std::string(text)};
}

std::string_view vantryRawValue(VantryEnvironment value) {
  switch (value) {
    case VantryEnvironment::production: return "production";
    case VantryEnvironment::sandbox: return "sandbox";
    // Falls through to the return after the switch, which also serves a value outside the
    // enumerators.
    case VantryEnvironment::unknown: break;
  }
  return "unknown";
}

// These strings are also what vantryChannelFromRaw() matches against, so changing one makes
// payloads written earlier unreadable.
std::string_view vantryRawValue(VantryDistributionChannel value) {
  switch (value) {
    case VantryDistributionChannel::testFlight: return "tf";
    case VantryDistributionChannel::appStore: return "app_store";
    case VantryDistributionChannel::development: return "development";
    case VantryDistributionChannel::developerID: return "developer_id";
    case VantryDistributionChannel::adHoc: return "ad_hoc";
    case VantryDistributionChannel::enterprise: return "enterprise";
    case VantryDistributionChannel::unknown: break;
  }
  return "unknown";
}

std::optional<VantryEnvironment> vantryEnvironmentFromRaw(std::string_view raw) {
  // Searches through the writing function instead of keeping a second table, so the two directions
  // agree. A new enumerator must be added to this list or its string will not be recognised.
  // Matching is exact, including case.
  for (auto v : {VantryEnvironment::production, VantryEnvironment::sandbox, VantryEnvironment::unknown})
    if (vantryRawValue(v) == raw) return v;
  return std::nullopt;
}

std::optional<VantryDistributionChannel> vantryChannelFromRaw(std::string_view raw) {
  using C = VantryDistributionChannel;
  // As with the environment, a channel missing from this list could be written but not read back.
  for (auto v : {C::testFlight, C::appStore, C::development, C::developerID, C::adHoc, C::enterprise, C::unknown})
    if (vantryRawValue(v) == raw) return v;
  return std::nullopt;
}

// Throws at the first broken limit and changes nothing. The limits are inclusive: 20 properties
// pass and 21 throw. An empty string is a valid value but not a valid key.
void VantryEvent::validateProperties(const VantryProperties& properties) {
  using K = VantryError::Kind;
  if (properties.size() > 20) throw VantryError(K::invalidProperty, "At most 20 properties are allowed");
  for (const auto& [key, value] : properties) {
    const std::size_t keyLength = vantryUTF16Length(key);
    if (keyLength == 0 || keyLength > 64)
      throw VantryError(K::invalidProperty, "Property keys must contain 1...64 UTF-16 code units");
    // JSON has no form for NaN or infinity, so they are stopped before an event is built.
    if (const double* d = std::get_if<double>(&value); d && !std::isfinite(*d))
      throw VantryError(K::invalidProperty, "Numbers must be finite");
    if (const std::string* s = std::get_if<std::string>(&value); s && vantryUTF16Length(*s) > 200)
      throw VantryError(K::invalidProperty, "String property values cannot exceed 200 UTF-16 code units");
  }
}

void VantryEvent::validateLength(const std::optional<std::string>& value, std::string_view fieldName,
                                 std::size_t maximum) {
  // An absent value passes, as does one of exactly the maximum length.
  if (value && vantryUTF16Length(*value) > maximum)
    throw VantryError(VantryError::Kind::invalidField,
                      std::string(fieldName) + " exceeds " + std::to_string(maximum) + " UTF-16 code units");
}

VantryEvent VantryEvent::custom(std::string_view name, VantryProperties properties) {
  VantryEvent event;
  event.name = VantryEventName::custom(name);
  validateProperties(properties);
  event.properties = std::move(properties);
  return event;
}

// Builds an event with purchase fields. The name is taken as it is, so it should come from one of
// the VantryEventName constants or factories. All checks run before anything is moved, and a
// failure yields no event.
VantryEvent VantryEvent::validated(VantryEventName name, std::optional<std::string> productID,
                                   std::optional<std::string> transactionID,
                                   std::optional<std::string> originalTransactionID, std::optional<std::string> price,
                                   std::optional<std::string> currency, std::optional<VantryEnvironment> environment,
                                   VantryProperties properties) {
  using K = VantryError::Kind;
  validateLength(productID, "product_id", 200);
  validateLength(transactionID, "transaction_id", 200);
  validateLength(originalTransactionID, "original_transaction_id", 200);
  if (price && !matchesPrice(*price))
    throw VantryError(K::invalidField, "price must have at most 29 integer and 9 fractional decimal digits");
  // The size is tested before the letters. "USD" passes, while "usd" and "US" throw.
  if (currency && !(currency->size() == 3 && std::all_of(currency->begin(), currency->end(),
                                                          [](char c) { return c >= 'A' && c <= 'Z'; })))
    throw VantryError(K::invalidField, "currency must contain exactly 3 uppercase letters");
  validateProperties(properties);
  // Filled by position: this order must match the order of the fields in VantryEvent. Several
  // neighbours have the same type, so a swap would still compile.
  return {std::move(name),     std::move(productID), std::move(transactionID), std::move(originalTransactionID),
          std::move(price),    std::move(currency),  environment,              std::move(properties)};
}

nlohmann::json vantryPropertyJSON(const VantryPropertyValue& value) {
  if (const std::string* s = std::get_if<std::string>(&value)) return *s;
  if (const bool* b = std::get_if<bool>(&value)) return *b;
  const double d = std::get<double>(value);
  // Checked again because a property value can get here without passing validateProperties(). It
  // must also come before the integer cast, which is undefined for NaN and infinity.
  if (!std::isfinite(d)) throw VantryError(VantryError::Kind::invalidProperty, "Numbers must be finite");
  // Whole numbers are written without a fraction, as the backend's own clients do.
  if (d == std::trunc(d) && std::fabs(d) < 9007199254740992.0) return static_cast<std::int64_t>(d);
  return d;
}

// Numbers come back as double whether or not they had a fraction. A property written as 3 is read
// as 3.0 and written as 3 again. Null, arrays and objects throw.
VantryPropertyValue vantryPropertyFromJSON(const nlohmann::json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) {
    const double d = value.get<double>();
    if (!std::isfinite(d)) throw VantryError(VantryError::Kind::invalidProperty, "Numbers must be finite");
    return d;
  }
  if (value.is_string()) return value.get<std::string>();
  throw VantryError(VantryError::Kind::invalidProperty, "Properties support only strings, numbers, and booleans");
}

// The keys used here must match those in vantryPayloadFromJSON(), or a stored payload will not
// survive the round trip.
nlohmann::json vantryPayloadJSON(const VantryEventPayload& p) {
  nlohmann::json j = nlohmann::json::object();
  j["schema_version"] = p.schemaVersion;
  j["event_id"] = p.eventId;
  j["event_at"] = p.eventAt;
  j["bundle_id"] = p.bundleId;
  j["event_name"] = p.eventName;
  j["user_id"] = p.userId;
  j["installation_id"] = p.installationId;
  putOptional(j, "identifier_for_vendor", p.identifierForVendor);
  putOptional(j, "session_id", p.sessionId);
  j["environment"] = std::string(vantryRawValue(p.environment));
  if (p.distributionChannel) j["distribution_channel"] = std::string(vantryRawValue(*p.distributionChannel));
  j["platform"] = p.platform;
  putOptional(j, "app_version", p.appVersion);
  putOptional(j, "build_number", p.buildNumber);
  putOptional(j, "sdk_version", p.sdkVersion);
  putOptional(j, "device_family", p.deviceFamily);
  putOptional(j, "os_version", p.osVersion);
  putOptional(j, "product_id", p.productId);
  putOptional(j, "transaction_id", p.transactionId);
  putOptional(j, "original_transaction_id", p.originalTransactionId);
  putOptional(j, "price", p.price);
  putOptional(j, "currency", p.currency);
  // An empty map is written as an empty object and an absent one is left out, so the reader can
  // tell them apart.
  if (p.properties) {
    nlohmann::json props = nlohmann::json::object();
    for (const auto& [key, value] : *p.properties) props[key] = vantryPropertyJSON(value);
    j["properties"] = std::move(props);
  }
  return j;
}

// Checks the shape of the JSON, not name patterns or text lengths. Nothing partial is returned:
// any missing required key or wrong type ends in an exception.
VantryEventPayload vantryPayloadFromJSON(const nlohmann::json& j) {
  if (!j.is_object()) throw std::runtime_error("an event payload is not a JSON object");
  VantryEventPayload p;
  p.schemaVersion = j.at("schema_version").get<int>();
  p.eventId = readRequired(j, "event_id");
  p.eventAt = readRequired(j, "event_at");
  p.bundleId = readRequired(j, "bundle_id");
  p.eventName = readRequired(j, "event_name");
  p.userId = readRequired(j, "user_id");
  p.installationId = readRequired(j, "installation_id");
  p.identifierForVendor = readOptional(j, "identifier_for_vendor");
  p.sessionId = readOptional(j, "session_id");
  // The string "unknown" is a valid environment; a string outside the known three throws rather
  // than being mapped to it.
  auto environment = vantryEnvironmentFromRaw(readRequired(j, "environment"));
  if (!environment) throw std::runtime_error("unknown environment");
  p.environment = *environment;
  // A missing channel is fine, but one that is present must be recognised, so an unreadable value
  // is not quietly dropped.
  if (auto channel = readOptional(j, "distribution_channel")) {
    p.distributionChannel = vantryChannelFromRaw(*channel);
    if (!p.distributionChannel) throw std::runtime_error("unknown distribution channel");
  }
  p.platform = readRequired(j, "platform");
  p.appVersion = readOptional(j, "app_version");
  p.buildNumber = readOptional(j, "build_number");
  p.sdkVersion = readOptional(j, "sdk_version");
  p.deviceFamily = readOptional(j, "device_family");
  p.osVersion = readOptional(j, "os_version");
  p.productId = readOptional(j, "product_id");
  p.transactionId = readOptional(j, "transaction_id");
  p.originalTransactionId = readOptional(j, "original_transaction_id");
  p.price = readOptional(j, "price");
  p.currency = readOptional(j, "currency");
  if (auto it = j.find("properties"); it != j.end() && !it->is_null()) {
    if (!it->is_object()) throw std::runtime_error("properties is not an object");
    VantryProperties props;
    for (auto e = it->begin(); e != it->end(); ++e) props[e.key()] = vantryPropertyFromJSON(e.value());
    p.properties = std::move(props);
  }
  return p;
}

// Equal JSON values give equal bytes, thanks to the sorted keys. The strict handler makes dump()
// throw on invalid UTF-8 instead of replacing or skipping the bad bytes.
std::string vantryEncode(const nlohmann::json& json) {
  // nlohmann's objects keep their keys sorted; dump() writes no whitespace.
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
}

// The pointers must be non-null and stay valid during the call. Events keep the order of the list,
// and an empty list gives an object whose "events" array is empty.
std::string vantryEncodeBatch(const std::vector<const VantryEventPayload*>& payloads) {
  nlohmann::json events = nlohmann::json::array();
  for (const VantryEventPayload* p : payloads) events.push_back(vantryPayloadJSON(*p));
  return vantryEncode(nlohmann::json{{"events", std::move(events)}});
}

std::string vantryEncodeErasureRequest(const VantryDataErasureRequest& request) {
  nlohmann::json j = {{"user_id", request.userId}, {"installation_id", request.installationId}};
  putOptional(j, "identifier_for_vendor", request.identifierForVendor);
  return vantryEncode(j);
}

// The status code is stored for any kind but appears in the sentence for a rejection alone.
VantryDataErasureError::VantryDataErasureError(Kind kind, long statusCode) : kind_(kind), status_(statusCode) {
  switch (kind) {
    case Kind::rejected:
      description_ = "The server rejected data erasure (HTTP " + std::to_string(statusCode) + ").";
      break;
    case Kind::invalidReceipt:
      description_ = "The server did not confirm data erasure.";
      break;
    case Kind::retryExhausted:
      description_ = "Data erasure could not be completed after bounded retries.";
      break;
  }
}

bool isVersion4UUID(std::string_view t) {
  if (t.size() != 36) return false;
  for (std::size_t i = 0; i < 36; ++i) {
    const char c = t[i];
    // The hyphens' places in the 8-4-4-4-12 layout; each other position must be a hex digit in
    // either case.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  // Position 14 holds the version digit. Position 19 holds the variant, whose top two bits must be
  // 10, which leaves 8, 9, a and b.
  const char variant = static_cast<char>(std::tolower(static_cast<unsigned char>(t[19])));
  return t[14] == '4' && (variant == '8' || variant == '9' || variant == 'a' || variant == 'b');
}

std::string vantryNewUUID() {
  // One generator per thread, seeded on the thread's first call, so no lock is needed.
  thread_local std::mt19937_64 rng{std::random_device{}()};
  std::uint64_t hi = rng(), lo = rng();
  // Puts the version 4 into bits 12 to 15 of hi: a low part of abcd becomes 4bcd. The next line
  // sets the top two bits of lo to 10, so a leading byte ff becomes bf. The result therefore
  // passes isVersion4UUID().
  hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
  lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
  // 36 characters and the closing null.
  char out[37];
  std::snprintf(out, sizeof out, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return out;
}

// UTC in ISO 8601 form with exactly three fractional digits; anything finer than a millisecond is
// cut off.
std::string vantryTimestamp(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(when.time_since_epoch()).count();
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  long frac = static_cast<long>(ms % 1000);
  // Division rounds toward zero, so times before 1970 leave a negative remainder. For -1 ms, secs
  // is 0 and frac is -1; the correction makes them -1 and 999, which prints as 23:59:59.999 on the
  // last day of 1969.
  if (frac < 0) {
    frac += 1000;
    --secs;
  }
  std::tm tm{};
  // The reentrant form fills the local tm rather than a buffer shared between threads.
  gmtime_r(&secs, &tm);
  char out[40];
  std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, frac);
  return out;
}

namespace {
constexpr double kReferenceEpoch = 978307200.0;  // 2001-01-01 in Unix seconds
}

// Negative for times before 2001. Unix second 978307260 gives 60.
double vantryReferenceSeconds(std::chrono::system_clock::time_point when) {
  return std::chrono::duration<double>(when.time_since_epoch()).count() - kReferenceEpoch;
}

// The inverse of vantryReferenceSeconds(). The cast cuts to the clock's tick, so a round trip can
// differ by a tiny fraction of a second.
std::chrono::system_clock::time_point vantryFromReferenceSeconds(double seconds) {
  return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::duration<double>(seconds + kReferenceEpoch)));
}

void VantryConfiguration::validate() const {
  using K = VantryError::Kind;
  const std::string endpointMessage = "endpoint must be an HTTPS service root without userinfo, path, query, or fragment";
  std::string_view e = endpoint;
  const std::size_t colon = e.find("://");
  // Text without "://" gives an empty scheme and is refused below, so colon + 3 is not computed
  // from npos.
  std::string scheme(colon == std::string_view::npos ? std::string_view{} : e.substr(0, colon));
  // Schemes ignore case, so "HTTPS" is accepted.
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "https") throw VantryError(K::invalidConfiguration, endpointMessage);
  std::string_view rest = e.substr(colon + 3);
  const std::size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  std::string_view tail = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  std::string_view host = authority;
  // Cuts the port off, so that ":443" alone is seen to have no host. A bracketed IPv6 host without
  // a port ends in "]", and its inner colons must not be taken for the port's.
  if (const std::size_t port = host.rfind(':'); port != std::string_view::npos && host.back() != ']')
    host = host.substr(0, port);
  // A single trailing slash is still a service root; a longer path, a query or a fragment is not.
  if (host.empty() || authority.find('@') != std::string_view::npos || !(tail.empty() || tail == "/"))
    throw VantryError(K::invalidConfiguration, endpointMessage);
  // Text made only of white space counts as empty too.
  auto blank = [](std::string_view s) {
    return s.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
  };
  if (blank(apiKey)) throw VantryError(K::invalidConfiguration, "apiKey cannot be empty");
  if (blank(keychainService)) throw VantryError(K::invalidConfiguration, "keychainService cannot be empty");
}

}  // namespace utilities
