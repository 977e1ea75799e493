/*
 * Checks the rules for event names, properties, purchase fields, ids, payload JSON and
 * configurations, mostly with tables that pair an input with its expected result. Where a rule
 * reports an error, small helpers turn the thrown error into its text, and an empty text means the
 * value was accepted. The encoding tests start from one payload with fixed ids and a fixed time,
 * so their output can be compared byte for byte. The tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "packages/utilities/app-support/vantry_values.h"

namespace utilities {
namespace {

// The count is of units, not bytes: a four-byte character repeated 100 times gives 400 bytes.
std::string repeated(const std::string& unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

TEST(VantryValues, custom_and_decoded_event_names_follow_their_rules) {
  struct Case {
    std::string name;
    bool custom, decoded;
  } cases[] = {
      {"a", true, true},
      {repeated("a", 64), true, true},
      {"", false, false},
      {repeated("a", 65), false, false},
      {"Checkout", false, false},
      {"1st_open", false, false},
      {"check-out", false, false},
      {"\xC3\xBCnder", false, false},
      {"app_launch", false, true},
      {"purchase_success", false, true},
      {"apple_test", false, false},
      {"offer_redeemed", false, false},
  };
  // The two columns differ only for predefined names such as app_launch: decoding accepts them,
  // but an app may not claim them as custom. Names such as apple_test and offer_redeemed are well
  // formed and still refused by both.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lambda runs in place, so one expectation covers both outcomes: an accepted name has to
    // come back unchanged, and a refused one has to carry the right kind and text.
    EXPECT_EQ(c.custom, [&] {
      try {
        return VantryEventName::custom(c.name).rawValue == c.name;
      } catch (const VantryError& e) {
        EXPECT_EQ(e.kind(), VantryError::Kind::invalidEventName);
        EXPECT_EQ(e.description(), "Invalid or reserved custom event name: " + c.name);
        return false;
      }
    }());
    bool decoded = true;
    try {
      VantryEventName::decoded(c.name);
    } catch (const VantryError&) {
      decoded = false;
    }
    EXPECT_EQ(c.decoded, decoded);
  }
  // Pins the length and both ends of the predefined list, so adding, removing or moving an entry
  // there shows up here.
  EXPECT_EQ(VantryEventName::allPredefined().size(), 34u);
  EXPECT_EQ(VantryEventName::allPredefined().front().rawValue, "first_launch");
  EXPECT_EQ(VantryEventName::allPredefined().back().rawValue, "winback_dismissed");
}

// Returns the error's text, or an empty string when the properties pass, so that a table can hold
// both outcomes in one column.
std::string propertyFailure(const VantryProperties& properties) {
  try {
    VantryEvent::validateProperties(properties);
    return "";
  } catch (const VantryError& e) {
    EXPECT_EQ(e.kind(), VantryError::Kind::invalidProperty);
    return e.description();
  }
}

TEST(VantryValues, property_maps_are_checked_in_utf16_units) {
  const std::string keyRule = "Property keys must contain 1...64 UTF-16 code units";
  const std::string stringRule = "String property values cannot exceed 200 UTF-16 code units";
  VantryProperties twenty, twentyOne;
  // Keys k0 to k19 fill the first map and k20 alone goes into the second. The insert below then
  // copies the twenty over, which makes 21.
  for (int i = 0; i < 21; ++i) (i < 20 ? twenty : twentyOne)["k" + std::to_string(i)] = true;
  twentyOne.insert(twenty.begin(), twenty.end());
  struct Case {
    VantryProperties properties;
    std::string failure;
  } cases[] = {
      {twenty, ""},
      {twentyOne, "At most 20 properties are allowed"},
      {{{repeated("k", 64), 1.0}}, ""},
      {{{repeated("k", 65), 1.0}}, keyRule},
      {{{"", 1.0}}, keyRule},
      {{{"s", repeated("x", 200)}}, ""},
      {{{"s", repeated("x", 201)}}, stringRule},
      // 100 characters outside the basic plane: two units each.
      {{{"s", repeated("\xF0\x9F\x98\x80", 100)}}, ""},
      {{{"s", repeated("\xF0\x9F\x98\x80", 100) + "x"}}, stringRule},
      {{{"n", std::numeric_limits<double>::infinity()}}, "Numbers must be finite"},
      {{{"n", -std::numeric_limits<double>::infinity()}}, "Numbers must be finite"},
      {{{"n", std::nan("")}}, "Numbers must be finite"},
      {{{"n", std::numeric_limits<double>::max()}}, ""},
  };
  // The row with 100 characters outside the basic plane is 400 bytes of UTF-8 but 200 units, so it
  // passes where a byte count would refuse it; one more x makes 201 units and fails. The largest
  // finite double is allowed, while infinities and NaN are not.
  for (const Case& c : cases) EXPECT_EQ(propertyFailure(c.properties), c.failure);
}

TEST(VantryValues, purchase_fields_report_the_first_rule_broken) {
  // Varies just the product, price and currency of one purchase event and returns the error's
  // text, or an empty string if the event is accepted.
  auto failure = [](std::optional<std::string> product, std::optional<std::string> price,
                    std::optional<std::string> currency) -> std::string {
    try {
      VantryEvent::validated({"purchase_success"}, product, std::nullopt, std::nullopt, price, currency,
                             std::nullopt, {});
      return "";
    } catch (const VantryError& e) {
      EXPECT_EQ(e.kind(), VantryError::Kind::invalidField);
      return e.description();
    }
  };
  const std::string priceRule = "price must have at most 29 integer and 9 fractional decimal digits";
  // The price is checked as text: a zero may lead only when it is the whole integer part, and a
  // point needs digits on both sides. Nine fractional digits pass, and ten fail in the list below.
  for (const char* good : {"0", "0.5", "12.99", "1.123456789"}) EXPECT_EQ(failure({}, good, {}), "") << good;
  EXPECT_EQ(failure({}, repeated("9", 29), {}), "");
  for (const char* bad : {"00", "01", ".5", "1.", "1.1234567890", "-1", "1e3", "1,99"})
    EXPECT_EQ(failure({}, bad, {}), priceRule) << bad;
  EXPECT_EQ(failure({}, repeated("9", 30), {}), priceRule);
  EXPECT_EQ(failure({}, {}, "EUR"), "");
  for (const char* bad : {"eur", "EU", "EURO"})
    EXPECT_EQ(failure({}, {}, bad), "currency must contain exactly 3 uppercase letters") << bad;
  // Both the product and the price are wrong here. The product's message comes back, which fixes
  // the order of the checks.
  EXPECT_EQ(failure(repeated("p", 201), "00", {}), "product_id exceeds 200 UTF-16 code units");
  EXPECT_EQ(failure(repeated("p", 200), {}, {}), "");
}

TEST(VantryValues, version_4_uuids_are_told_from_others) {
  const std::string fresh = vantryNewUUID();
  std::string upper = fresh;
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    std::string text;
    bool v4;
  } cases[] = {
      {fresh, true},
      {upper, true},
      {"6ba7b810-9dad-11d1-80b4-00c04fd430c8", false},
      {"6ba7b810-9dad-41d1-c0b4-00c04fd430c8", false},
      {"00000000-0000-0000-0000-000000000000", false},
      {"6ba7b8109dad41d180b400c04fd430c8", false},
      {"{6ba7b810-9dad-41d1-80b4-00c04fd430c8}", false},
      {"6ba7b810-9dad-41d1-80b4-00c04fd430c8", true},
  };
  // The version is the first digit of the third group, so 11d1 fails. The first digit of the
  // fourth group must be 8, 9, a or b, so c0b4 fails even with a correct version. Upper case
  // passes, but braces or missing hyphens do not.
  for (const Case& c : cases) EXPECT_EQ(isVersion4UUID(c.text), c.v4) << c.text;
}

// Sets just the fields that the shortest expected JSON needs. The optional ones stay unset and
// must be left out of the output.
VantryEventPayload minimalPayload() {
  VantryEventPayload p;
  p.eventId = "0b0e5d2c-5a8e-4b43-9d55-43a3c9c2a001";
  // These milliseconds are 2024-05-01 09:30:00.250 UTC; the odd 250 shows that the fraction is
  // written with three digits.
  p.eventAt = vantryTimestamp(std::chrono::system_clock::time_point(std::chrono::milliseconds(1714555800250)));
  p.bundleId = "org.korvi.Korvi";
  p.eventName = "app_launch";
  p.userId = "6ba7b810-9dad-41d1-80b4-00c04fd430c8";
  p.installationId = "1c5e9a0f-2b6d-4e8c-a1f3-7d9b0c2e4f61";
  p.platform = "linux";
  return p;
}

TEST(VantryValues, payloads_encode_byte_exact_with_sorted_snake_case_keys) {
  VantryEventPayload full = minimalPayload();
  full.sessionId = "5f3c2a1b-0d9e-4f8a-b7c6-d5e4f3a2b1c0";
  full.distributionChannel = VantryDistributionChannel::testFlight;
  full.appVersion = "1.0";
  full.buildNumber = "7";
  full.sdkVersion = "1.5.2";
  full.deviceFamily = "other";
  full.osVersion = "12.5.0";
  full.price = "12.99";
  full.currency = "EUR";
  // The whole number 1500.0 must be written as 1500, and featureName must keep its spelling: snake
  // case applies to the payload's own keys, not to property keys.
  full.properties = VantryProperties{{"featureName", std::string("document_open")}, {"n", 1500.0},
                                     {"f", 1.25}, {"b", true}};
  struct Case {
    VantryEventPayload payload;
    std::string json;
  } cases[] = {
      {minimalPayload(),
       R"({"bundle_id":"org.korvi.Korvi","environment":"production","event_at":"2024-05-01T09:30:00.250Z",)"
       R"("event_id":"0b0e5d2c-5a8e-4b43-9d55-43a3c9c2a001","event_name":"app_launch",)"
       R"("installation_id":"1c5e9a0f-2b6d-4e8c-a1f3-7d9b0c2e4f61","platform":"linux","schema_version":1,)"
       R"("user_id":"6ba7b810-9dad-41d1-80b4-00c04fd430c8"})"},
      {full,
       R"({"app_version":"1.0","build_number":"7","bundle_id":"org.korvi.Korvi","currency":"EUR",)"
       R"("device_family":"other","distribution_channel":"tf","environment":"production",)"
       R"("event_at":"2024-05-01T09:30:00.250Z","event_id":"0b0e5d2c-5a8e-4b43-9d55-43a3c9c2a001",)"
       R"("event_name":"app_launch","installation_id":"1c5e9a0f-2b6d-4e8c-a1f3-7d9b0c2e4f61",)"
       R"("os_version":"12.5.0","platform":"linux","price":"12.99",)"
       R"("properties":{"b":true,"f":1.25,"featureName":"document_open","n":1500},"schema_version":1,)"
       R"("sdk_version":"1.5.2","session_id":"5f3c2a1b-0d9e-4f8a-b7c6-d5e4f3a2b1c0",)"
       R"("user_id":"6ba7b810-9dad-41d1-80b4-00c04fd430c8"})"},
  };
  for (const Case& c : cases) {
    const std::string encoded = vantryEncode(vantryPayloadJSON(c.payload));
    // Compares whole strings, so key order, spacing and number format all count. The environment
    // and schema version appear although the payload did not set them.
    EXPECT_EQ(encoded, c.json);
    // Reading back must restore equal values, which includes turning the integer 1500 in the JSON
    // into a double again.
    EXPECT_EQ(vantryPayloadFromJSON(nlohmann::json::parse(encoded)), c.payload);
  }
  // The batch wraps the payload's exact bytes and adds nothing else to them.
  EXPECT_EQ(vantryEncodeBatch({&cases[0].payload}), "{\"events\":[" + cases[0].json + "]}");
  // The absent third value is left out of the request, not written as null.
  EXPECT_EQ(vantryEncodeErasureRequest({"u", "i", std::nullopt}), R"({"installation_id":"i","user_id":"u"})");
}

TEST(VantryValues, payload_decoding_reads_nulls_as_absent_and_refuses_bad_values) {
  nlohmann::json base = vantryPayloadJSON(minimalPayload());
  nlohmann::json withNull = base;
  withNull["session_id"] = nullptr;
  EXPECT_FALSE(vantryPayloadFromJSON(withNull).sessionId.has_value());

  nlohmann::json props = base;
  // Three lookalikes that must keep their types: true stays a boolean, 1 becomes the number 1.0
  // and not true, and the text "1" stays a string.
  props["properties"] = {{"t", true}, {"one", 1}, {"digit", "1"}};
  const VantryProperties read = *vantryPayloadFromJSON(props).properties;
  EXPECT_EQ(read.at("t"), VantryPropertyValue(true));
  EXPECT_EQ(read.at("one"), VantryPropertyValue(1.0));
  EXPECT_EQ(read.at("digit"), VantryPropertyValue(std::string("1")));

  // Changes one key in a fresh copy of the valid payload, so a refusal can only come from that
  // key.
  auto broken = [&](const char* key, nlohmann::json value) {
    nlohmann::json j = base;
    j[key] = std::move(value);
    return j;
  };
  for (const nlohmann::json& bad : {broken("distribution_channel", "testflight"), broken("distribution_channel", "TF"),
                                    broken("environment", "prod"), broken("properties", {{"x", nullptr}})}) {
    // Values must match the encoded spelling exactly: the channel is written as tf, so both TF and
    // testflight are refused.
    EXPECT_ANY_THROW(vantryPayloadFromJSON(bad)) << bad.dump();
  }
  nlohmann::json missing = base;
  missing.erase("user_id");
  EXPECT_ANY_THROW(vantryPayloadFromJSON(missing));
  // The loop above already requires this input to throw, so only the message is compared here.
  try {
    vantryPayloadFromJSON(broken("properties", {{"x", nullptr}}));
  } catch (const VantryError& e) {
    EXPECT_EQ(e.description(), "Properties support only strings, numbers, and booleans");
  }
  EXPECT_STREQ(VantryDataErasureError(VantryDataErasureError::Kind::rejected, 403).what(),
               "The server rejected data erasure (HTTP 403).");
}

TEST(VantryValues, configurations_need_an_https_root_a_key_and_a_service) {
  const std::string endpointRule =
      "endpoint must be an HTTPS service root without userinfo, path, query, or fragment";
  struct Case {
    std::string endpoint, key, service, failure;
  } cases[] = {
      {"https://analytics.example", "k", "s", ""},
      {"HTTPS://analytics.example:8443/", "k", "s", ""},
      {"http://analytics.example", "k", "s", endpointRule},
      {"analytics.example", "k", "s", endpointRule},
      {"https://", "k", "s", endpointRule},
      {"https://user:pw@analytics.example", "k", "s", endpointRule},
      {"https://analytics.example/v1", "k", "s", endpointRule},
      {"https://analytics.example?x=1", "k", "s", endpointRule},
      {"https://analytics.example#top", "k", "s", endpointRule},
      {"https://analytics.example", " \n", "s", "apiKey cannot be empty"},
      {"https://analytics.example", "k", "\t", "keychainService cannot be empty"},
  };
  // The first two rows show what is tolerated: an upper-case scheme, a port and a single trailing
  // slash. Each later row breaks one rule, and a key or service made up only of whitespace counts
  // as empty.
  for (const Case& c : cases) {
    VantryConfiguration configuration{c.endpoint, c.key, VantryEnvironment::production, std::nullopt, c.service};
    std::string failure;
    try {
      configuration.validate();
    } catch (const VantryError& e) {
      failure = e.description();
    }
    EXPECT_EQ(failure, c.failure) << c.endpoint;
  }
}

}  // namespace
}  // namespace utilities
