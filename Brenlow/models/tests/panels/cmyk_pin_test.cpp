// The exact CMYK values kept in a swatch library: which swatch seeds the
// picker, when a pin writes nothing, and that a pin only ever appends.
#include "Brenlow/models/controls/WexoCMYKPin.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace brenlow {

namespace {

using nlohmann::json;

// Four of the five swatches share one colour in either letter case, and each of the first three
// differs from a plain swatch: a gradient, a missing k, a parentId. Order counts: the tint stands
// before "full", so a lookup of #FF8000 answers 5, 5, 5, 5 and not 0, 50, 100, 0.
const char* kLibrary = R"([
  {"id":"grad","name":"G","hex":"#FF8000","c":9,"m":9,"y":9,"k":9,"gradient":{"type":"linear","stops":[]}},
  {"id":"part","name":"P","hex":"#ff8000","c":1,"m":2,"y":3},
  {"id":"tint","name":"T","hex":"#FF8000","c":5,"m":5,"y":5,"k":5,"parentId":"x","tintPercent":50},
  {"id":"full","name":"F","hex":"#ff8000","c":0,"m":50,"y":100,"k":0},
  {"id":"none","name":"N","hex":"none","c":0,"m":0,"y":0,"k":0}
])";

// A fixed id keeps the appended swatch predictable, so it can be compared whole.
std::string next_id() { return "NEW"; }

}  // namespace

TEST(CMYKPin, the_picker_opens_on_the_first_plain_swatch_with_all_four_values) {
  struct Case {
    const char* library;
    const char* hex;
    std::optional<WexoCMYKPercent> expected;
  };
  const Case cases[] = {
      {kLibrary, "#FF8000", WexoCMYKPercent{5, 5, 5, 5}},  // the tint carries its own values
      {R"([{"hex":"#FF8000","c":1,"m":2,"y":3},{"hex":"#ff8000","c":0,"m":50,"y":100,"k":0}])", "#ff8000",
       WexoCMYKPercent{0, 50, 100, 0}},
      {kLibrary, "#00FF00", std::nullopt},
      {kLibrary, "FF8000", std::nullopt},   // not "#" and six digits
      {kLibrary, "#FF80001", std::nullopt},
      {"not json", "#FF8000", std::nullopt},
      {R"({"hex":"#FF8000"})", "#FF8000", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(swatchCMYKFor(c.library, c.hex), c.expected) << c.library << " " << c.hex;
}

TEST(CMYKPin, a_pin_appends_a_named_swatch_and_never_rewrites_another) {
  const WexoCMYKPercent typed{0.25, 49.5, 100, 0};
  const std::optional<std::string> written = pinCMYKInLibrary(kLibrary, "#FF8000", typed, next_id);
  ASSERT_TRUE(written);
  const json before = json::parse(kLibrary), after = json::parse(*written);
  ASSERT_EQ(after.size(), before.size() + 1);
  // Parsed values are compared, so spacing and key order may change in the written text, but no
  // earlier swatch may change its content or its place.
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]);
  // The name rounds each percentage to a whole number, 0.25 to 0 and 49.5 to 50, while the c, m, y
  // and k fields keep what was typed.
  EXPECT_EQ(after.back(), (json{{"id", "NEW"}, {"name", "C=0 M=50 Y=100 K=0"}, {"hex", "#FF8000"},
                                {"c", 0.25}, {"m", 49.5}, {"y", 100.0}, {"k", 0.0}}));
  EXPECT_EQ(cmykPinLogLine(typed, "fill", "#FF8000"), "Wexo-1276: pinned CMYK 0/50/100/0 to fill #FF8000");
}

TEST(CMYKPin, values_a_plain_swatch_already_holds_write_nothing) {
  struct Case {
    const char* hex;
    WexoCMYKPercent cmyk;
    bool writes;
  };
  const Case cases[] = {
      {"#ff8000", {0.004, 50, 99.996, 0}, false},  // within 0.005 of "full"
      {"#FF8000", {0.006, 50, 100, 0}, true},
      {"#FF8000", {9, 9, 9, 9}, true},  // only the gradient swatch holds these
      {"#FF8000", {5, 5, 5, 5}, true},  // only the tint does
      {"#FF800", {0, 50, 100, 0}, false},
  };
  // The check for a held value is stricter than the lookup that seeds the picker: the tint's 5, 5,
  // 5, 5 can seed it, yet pinning those values still writes a new swatch.
  for (const Case& c : cases) {
    EXPECT_EQ(pinCMYKInLibrary(kLibrary, c.hex, c.cmyk, next_id).has_value(), c.writes) << c.hex << " " << c.cmyk.c;
  }
  EXPECT_FALSE(pinCMYKInLibrary("{", "#FF8000", {1, 2, 3, 4}, next_id)) << "a library that does not read";
  // A nesting no library has is refused before it is parsed.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_FALSE(pinCMYKInLibrary(deep, "#FF8000", {1, 2, 3, 4}, next_id));
  EXPECT_FALSE(swatchCMYKFor(deep, "#FF8000"));
  // This compares text, so the result has to be compact JSON with sorted keys, and the percentages
  // must be stored as floating point to print as 1.0 and not 1.
  EXPECT_EQ(*pinCMYKInLibrary("[]", "#123456", {1, 2, 3, 4}, next_id),
            json::array({{{"id", "NEW"}, {"name", "C=1 M=2 Y=3 K=4"}, {"hex", "#123456"},
                          {"c", 1.0}, {"m", 2.0}, {"y", 3.0}, {"k", 4.0}}}).dump());
}

}  // namespace brenlow
