/*
 * Checks the font facts that SVGFontCollection reports against outside sources and fixed tables.
 * Installed families and the axes of Inter are compared with what the fontconfig and fonttools
 * programs print, so those tests depend on the fonts of the machine. The parsing and formatting
 * tests need no fonts and go through tables of input and expected result. Prewarming completes
 * through the main queue, so its test has to run that queue before it looks at its counters.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <regex>
#include <set>
#include <sstream>

#include "platform/numbers.h"
#include "Brenlow/models/window-state/SVGFontCollection.h"
#include "SkiaBridge/vector-facade/font_families.h"
#include "platform/main_queue.h"
#include "testing/programs.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

// Asks fontconfig for the file of the best match. An unknown family still gets some other font's
// file, so a path that comes back does not prove the family is installed.
std::string font_file_of(const std::string& family) {
  std::string file;
  korvi::testing::run_program_output({"fc-match", "-f", "%{file}", family}, &file);
  return file;
}

// Builds the expected axes from the font's own fvar table as ttx prints it, then compares the
// whole map, including names, ranges, defaults and steps.
TEST(FontCollection, inter_axes_equal_ttx_fvar) {
  if (!korvi::testing::program_on_path("ttx")) GTEST_SKIP() << "ttx (fonttools) is not installed";
  const std::string file = font_file_of("Inter");
  ASSERT_FALSE(file.empty());
  std::string xml, error;
  ASSERT_TRUE(korvi::testing::run_program_output({"ttx", "-q", "-t", "fvar", "-o", "-", file}, &xml, {}, &error))
      << error;
  // One <Axis> block per axis: tag, flags, minimum, default, maximum.
  const std::regex axis_re(
      R"(<AxisTag>(\w{4})</AxisTag>\s*<Flags>(\w+)</Flags>\s*<MinValue>([-0-9.]+)</MinValue>\s*)"
      R"(<DefaultValue>([-0-9.]+)</DefaultValue>\s*<MaxValue>([-0-9.]+)</MaxValue>)");
  SVGFontCollection::Axes expected;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), axis_re); it != std::sregex_iterator(); ++it) {
    double min = 0, def = 0, max = 0;
    ASSERT_TRUE(platform::parse_double((*it)[3].str(), &min) && platform::parse_double((*it)[4].str(), &def) &&
                platform::parse_double((*it)[5].str(), &max));
    // Axes with flags other than zero are left out, and so are those whose minimum is not below
    // their maximum, since they offer nothing to adjust.
    if (((*it)[2] != "0x0" && (*it)[2] != "0") || !(min < max)) continue;
    const double span = max - min;
    // The step follows the width of the range: 100 to 900 spans 800 and gets 1, a span of 50 gets
    // 0.5, a span of 18 gets 0.01, and 0 to 1 gets 0.001.
    expected[(*it)[1]] = SVGFontAxis{SVGFontCollection::axisDisplayName((*it)[1].str()), {min, max}, def,
                                     span >= 100 ? 1 : span >= 20 ? 0.5 : span >= 2 ? 0.01 : 0.001};
  }
  // Without this, two empty maps would compare equal and the test would pass having checked
  // nothing.
  ASSERT_FALSE(expected.empty()) << xml.substr(0, 400);
  const SVGFontCollection::Axes axes = SVGFontCollection::axesForFamily("Inter");
  EXPECT_EQ(axes, expected);
  EXPECT_EQ(axes.at("wght").name, "Weight");
  EXPECT_EQ(axes.at("wght").step, 1.0);
  // A padded name shares the bare name's entry; a blank one answers nothing.
  EXPECT_EQ(SVGFontCollection::axesForFamily(" Inter\n"), axes);
  EXPECT_TRUE(SVGFontCollection::isVariable("\tInter "));
  EXPECT_TRUE(SVGFontCollection::axesForFamily(" \n").empty());
  EXPECT_FALSE(SVGFontCollection::isVariable(""));
}

// Each row gives the expected answers on variable axes, several faces and colour. The invented
// family must get no for all three, even though a font lookup by name would find a substitute.
TEST(FontCollection, family_facts_of_installed_and_missing_families) {
  struct Case {
    const char* family;
    bool variable, faces, colour;
  };
  const Case cases[] = {
      {"Inter", true, true, false},
      {"DejaVu Sans", false, true, false},
      {"Noto Color Emoji", false, false, true},
      // fontconfig matches some face for any name; that face is not the family's.
      {"Korvi No Such Family", false, false, false},
  };
  for (const Case& c : cases) {
    // The emoji font is optional: its row is passed over when fontconfig answers with another
    // file. The other rows have no such check.
    if (std::string(c.family) == "Noto Color Emoji" && font_file_of(c.family).find("NotoColorEmoji") == std::string::npos)
      continue;
    EXPECT_EQ(SVGFontCollection::isVariable(c.family), c.variable) << c.family;
    EXPECT_EQ(SVGFontCollection::hasMultipleFaces(c.family), c.faces) << c.family;
    EXPECT_EQ(SVGFontCollection::isColorFamily(c.family), c.colour) << c.family;
  }
  EXPECT_TRUE(SVGFontCollection::axesForFamily("Korvi No Such Family").empty());
  EXPECT_TRUE(SVGFontCollection::axesForFamily("DejaVu Sans").empty());
}

TEST(FontCollection, installed_families_equal_fc_list) {
  std::string listing;
  ASSERT_TRUE(korvi::testing::run_program_output({"fc-list", ":", "family"}, &listing));
  std::set<std::string> expected;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    // fc-list escapes commas inside a name; its first name is the family's own.
    std::string first;
    // Reads up to the first comma that is not escaped, dropping the backslashes. A line A\,B,C
    // gives the name A,B.
    for (std::size_t i = 0; i < line.size() && line[i] != ','; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      first += line[i];
    }
    if (!first.empty()) expected.insert(first);
  }
  const std::vector<std::string> families = skiabridge::installed_font_families();
  // The set comparison ignores order, so the sorting, by byte value, is checked separately.
  EXPECT_EQ(std::set<std::string>(families.begin(), families.end()), expected);
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
}

TEST(FontCollection, prewarm_fills_the_caches_and_completes_only_for_a_live_owner) {
  int completed = 0;
  // An empty list still completes, and with no owner given the completion does not depend on one.
  SVGFontCollection::prewarm({}, [&completed] { ++completed; });
  EXPECT_TRUE(platform::run_main_queue_until([&] { return completed == 1; }, 2s));

  auto owner = std::make_shared<int>(0);
  // The owner lives until the end of the test, so this completion runs and takes the count to 2.
  SVGFontCollection::prewarm({"DejaVu Sans", "Inter"}, [&completed] { ++completed; }, std::weak_ptr<const void>(owner));
  EXPECT_TRUE(platform::run_main_queue_until([&] { return completed == 2; }, 20s));
  EXPECT_TRUE(SVGFontCollection::isPrewarmed());

  auto gone = std::make_shared<int>(0);
  bool ran = false;
  SVGFontCollection::prewarm({"Liberation Sans"}, [&ran] { ran = true; }, std::weak_ptr<const void>(gone));
  // The owner goes before the main queue runs again, so the completion finds it expired and must
  // be dropped.
  gone.reset();
  // This call gives the wait something to end on. Once its own completion has run, the dropped one
  // is checked for not having run.
  SVGFontCollection::prewarm({"Liberation Serif"}, [&completed] { ++completed; });
  EXPECT_TRUE(platform::run_main_queue_until([&] { return completed == 3; }, 20s));
  EXPECT_FALSE(ran);
}

// Malformed parts are dropped without spoiling the rest. A tag needs exactly four characters, a
// closing quote if it opened with one, and a number after it; extra words after the number are
// ignored. A repeated tag keeps its last value, and the case of tags is preserved. The keywords
// normal and inherit give an empty map in whatever case or padding.
TEST(FontCollection, variation_settings_are_parsed) {
  using Map = std::map<std::string, double>;
  const std::pair<const char*, Map> cases[] = {
      {"'wght' 700, \"wdth\" 80", {{"wght", 700}, {"wdth", 80}}},
      {"wght 700 9", {{"wght", 700}}},
      {"wghtx 700, wdth abc, opsz", {}},
      {"'wght 700", {}},
      {"NoRmAl", {}},
      {"  inherit\n", {}},
      {"wght 300, wght 500", {{"wght", 500}}},
      {"WGHT 1e2,,slnt -10", {{"WGHT", 100}, {"slnt", -10}}},
      {"", {}},
  };
  for (const auto& [css, expected] : cases) EXPECT_EQ(SVGFontCollection::parseVariationSettings(css), expected) << css;
}

TEST(FontCollection, axis_values_and_settings_text_are_locale_free) {
  // German writes the decimal point as a comma, which would break CSS text. When the locale is not
  // installed setlocale returns null, the checks run in the current locale, and nothing has to be
  // put back at the end.
  const char* old = std::setlocale(LC_ALL, "de_DE.UTF-8");
  // Values are rounded to three decimals and lose trailing zeros: 12.3456 becomes 12.346, while
  // 2.0004 rounds to 2.000 and is written as 2.
  const std::pair<double, const char*> cases[] = {
      {400, "400"}, {12.3456, "12.346"}, {0.1, "0.1"}, {2.0004, "2"}, {-0.25, "-0.25"}, {-5, "-5"}, {0, "0"}, {87.5, "87.5"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(SVGFontCollection::formatAxisValue(value), text) << value;
  // Tags named in the second argument come first, in that order, and the remaining ones follow
  // alphabetically: wght, then opsz and wdth.
  EXPECT_EQ(SVGFontCollection::variationSettingsString({{"wght", 700}, {"wdth", 87.5}, {"opsz", 14}}, {"wght"}),
            "\"wght\" 700, \"opsz\" 14, \"wdth\" 87.5");
  // A tag listed twice is written twice, and one that has no value, as in the next check, is left
  // out.
  EXPECT_EQ(SVGFontCollection::variationSettingsString({{"wght", 700}}, {"wght", "wght"}), "\"wght\" 700, \"wght\" 700");
  EXPECT_EQ(SVGFontCollection::variationSettingsString({}, {"wght"}), "");
  EXPECT_EQ(SVGFontCollection::parseVariationSettings("wght 12.5"), (std::map<std::string, double>{{"wght", 12.5}}));
  if (old) std::setlocale(LC_ALL, "C");
}

TEST(FontCollection, fonts_are_read_from_the_page_dictionary) {
  // Numbers may arrive as strings, so "900" and "0.5" are accepted, but true is no number and
  // costs wdth its place, as the one-element range does for slnt. Entry c is not an object and d
  // has no axes key, so neither becomes a font, while b stays with an empty axes object.
  const json payload = json::parse(R"({
    "b": {"axes": {}},
    "A": {"axes": {"wght": {"name": "Weight", "range": [100, "900"], "value": 400},
                   "wdth": {"name": "Width", "range": [true, 100], "value": 100},
                   "slnt": {"name": "Slant", "range": ["x"], "value": 0},
                   "opsz": {"name": "Optical", "range": [8, 32], "value": "14", "step": "0.5"}}},
    "c": 3,
    "d": {"no axes": {}}
  })");
  const std::vector<SVGFont> fonts = SVGFontCollection::fontsFromDictionary(payload);
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts[0].font_name, "A");
  EXPECT_EQ(fonts[1].font_name, "b");
  EXPECT_TRUE(fonts[1].axes.empty());
  ASSERT_EQ(fonts[0].axes.size(), 2u);
  // The page gave no step for wght, and that absence is kept and not filled with a default.
  EXPECT_EQ(fonts[0].axes.at("wght"), (SVGFontAxis{"Weight", {100, 900}, 400, std::nullopt}));
  EXPECT_EQ(fonts[0].axes.at("opsz"), (SVGFontAxis{"Optical", {8, 32}, 14, 0.5}));
  EXPECT_NE(fonts[0].id, fonts[1].id);
  EXPECT_EQ(fonts[0].id.size(), 36u);
  // The first dictionary has no name and the second no value; both have an empty range, and
  // neither yields an axis.
  EXPECT_FALSE(SVGFontAxis::fromDictionary(json{{"range", json::array()}, {"value", 1}}));
  EXPECT_FALSE(SVGFontAxis::fromDictionary(json{{"name", "x"}, {"range", json::array()}}));
}

}  // namespace
}  // namespace brenlow
