#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "Brenlow/models/settings/ruler_units.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/numbers.h"
#include "testing/programs.h"

namespace brenlow {
namespace {

TEST(RulerUnits, lengths_read_in_every_unit) {
  const char* old = std::setlocale(LC_ALL, "de_DE.UTF-8");
  struct Case {
    const char* code;
    double length, resolution, reference;
    const char* text;
  } cases[] = {
      {"%", 250, 72, 500, "50%"},        {"mm", 100, 72, 0, "35.28 mm"}, {"in", 144, 72, 0, "2 in"},
      {"px", 12.6, 72, 0, "13 px"},      {"in", 36, 72, 0, "0.5 in"},    {"cm", 300, 300, 0, "2.54 cm"},
      {"pt", 10, 144, 0, "5 pt"},        {"pc", 12, 72, 0, "1 pc"},      {"in", 72, 0, 0, "1 in"},
      {"in", 72, std::nan(""), 0, "1 in"}, {"%", 7, 72, 0, "7%"},
  };
  for (const Case& c : cases) {
    const std::optional<int> unit = ruler_unit_index(c.code);
    ASSERT_TRUE(unit) << c.code;
    EXPECT_EQ(format_ruler_length(*unit, c.length, c.resolution, c.reference), c.text) << c.code << " " << c.length;
  }
  if (old) std::setlocale(LC_ALL, "C");
  EXPECT_FALSE(ruler_unit_index("yd"));
  EXPECT_EQ(ruler_unit_table().size(), 7u);
  EXPECT_EQ(ruler_unit_table()[6].title, "Percent");
}

// GNU units agrees with the scales: a length in pixels at the document
// resolution, converted to each physical unit.
TEST(RulerUnits, scales_agree_with_gnu_units) {
  if (!korvi::testing::program_on_path("units")) GTEST_SKIP() << "GNU units is not installed";
  const std::pair<const char*, const char*> units[] = {
      {"in", "inch"}, {"cm", "cm"}, {"mm", "mm"}, {"pt", "point"}, {"pc", "computerpica"}};
  for (double resolution : {72.0, 96.0, 300.0}) {
    for (const auto& [code, name] : units) {
      const double pixels = 1234.5;
      std::string out, error;
      const std::string from = platform::format_shortest(pixels) + " inch / " + platform::format_shortest(resolution);
      ASSERT_TRUE(korvi::testing::run_program_output({"units", "-t", from, name}, &out, {}, &error)) << error;
      double expected = 0;
      while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
      ASSERT_TRUE(platform::parse_double(out, &expected)) << out;
      const double ours = pixels / ruler_unit_scale(*ruler_unit_index(code), resolution, 0);
      EXPECT_NEAR(ours, expected, 1e-6 * expected) << code << " at " << resolution;
    }
  }
}

TEST(RulerUnits, the_unit_is_kept_in_the_settings_record) {
  utilities::CRPrefUIObj& prefs = utilities::CRPrefUIObj::shared();
  const utilities::CRSettings saved = prefs.settings();
  int assignments = 0;
  const std::uint64_t observer = prefs.add_observer([&assignments](const utilities::CRSettings&) { ++assignments; });
  utilities::CRSettings none = saved;
  none.ruler_units = std::nullopt;
  prefs.set_settings(none);
  assignments = 0;
  EXPECT_EQ(current_ruler_unit(), 0);
  set_ruler_unit(3);
  EXPECT_EQ(prefs.settings().ruler_units, "mm");
  EXPECT_EQ(current_ruler_unit(), 3);
  set_ruler_unit(3);
  set_ruler_unit(42);
  EXPECT_EQ(assignments, 1);
  utilities::CRSettings unknown = prefs.settings();
  unknown.ruler_units = "furlong";
  prefs.set_settings(unknown);
  EXPECT_EQ(current_ruler_unit(), 0);
  prefs.remove_observer(observer);
  prefs.set_settings(saved);
}

}  // namespace
}  // namespace brenlow
