// "bq_separation" over private user defaults: the built-in report, each
// action's ranges and refusals, what stays stored when a later part of a
// call is refused, and a reset that leaves screens, curves and marks alone.

#include "Brenlow/models/mcp/mcp_separation_tool.h"

#include <gtest/gtest.h>

#include <string>

#include "Brenlow/models/settings/separation_settings.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

// The tool reads and writes a defaults store that lives in a file of the test's own directory.
// What one call stores is seen by the next call of the same test, so the order of calls within a
// test matters, while tests do not affect one another.
class SeparationTool : public ::testing::Test {
 protected:
  json separation(const json& args) { return mcp_bq_separation(defaults, args); }
  // The directory must be declared before the defaults, because their path is built from it.
  // Members are destroyed in reverse, so the defaults go before their directory does.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
};

TEST_F(SeparationTool, with_nothing_stored_the_report_is_the_built_in_setup) {
  const json report = separation(json::object());
  EXPECT_EQ(report["ok"], true);
  EXPECT_EQ(report["setup"], (json{{"inks", {"Cyan", "Magenta", "Yellow", "Red (M+Y)", "Green (C+Y)", "Blue (C+M)", "Gray (C+M+Y)"}},
                                   {"ink_percent", {80, 80, 100, 100, 80, 100, 50}},
                                   {"gamma", 1.4},
                                   {"ink_maximum", 300},
                                   {"uca_percent", 0}}));
  EXPECT_EQ(report["halftone"],
            (json{{"use_printer_default", true},
                  {"plates",
                   {{{"channel", "Cyan"}, {"frequency", 53.0}, {"angle", 108.4}, {"shape", 0}},
                    {{"channel", "Magenta"}, {"frequency", 53.0}, {"angle", 161.6}, {"shape", 0}},
                    {{"channel", "Yellow"}, {"frequency", 53.0}, {"angle", 90.0}, {"shape", 0}},
                    {{"channel", "Black"}, {"frequency", 53.0}, {"angle", 45.0}, {"shape", 0}}}}}));
  EXPECT_EQ(report["transfer"]["inputs"], (json{"0%", "25%", "50%", "75%", "100%"}));
  // There are five curves against four halftone plates, because transfer index 0 means All. Black
  // is therefore index 4 here and index 3 among the halftone plates.
  ASSERT_EQ(report["transfer"]["plates"].size(), 5u);
  // The built-in curve gives each input back unchanged.
  for (const json& plate : report["transfer"]["plates"]) EXPECT_EQ(plate["points"], (json{0, 25, 50, 75, 100}));
  EXPECT_EQ(report["transfer"]["plates"][4]["channel"], "Black");
  EXPECT_EQ(report["marks"], (json{{"crop", false}, {"registration", false}, {"color_bars", false}, {"label", false}}));
  EXPECT_EQ(report["note"],
            "prepress SETTINGS, persisted app-wide \u2014 never a History step. Mode \u25b8 CMYK and the print "
            "separation read the setup; the halftone / transfer specs travel to PostScript and EPS.");
  // A call with no action and "GET" in capitals both give the plain report.
  EXPECT_EQ(separation({{"action", "GET"}}), report);
}

TEST_F(SeparationTool, setup_stores_within_its_ranges_and_reports_what_separations_use) {
  // Numbers outside the range are pulled to its nearest end: 120 becomes 100, 500 becomes 400 and
  // -3 becomes 0. Gamma is the exception, as a value out of range is refused.
  const json set = separation({{"action", "setup"}, {"ink_percent", {90, 120, 75, 100, 80, 100, 60}}, {"gamma", 1.234},
                               {"ink_maximum", 500}, {"uca_percent", -3}});
  // A clamped value still counts as applied.
  EXPECT_EQ(set["applied"], (json{"ink_percent", "gamma", "ink_maximum", "uca_percent"}));
  EXPECT_EQ(defaults.get_json(kSeparationInkKey), (json{90, 100, 75, 100, 80, 100, 60}));
  // Gamma is stored as a whole number of hundredths: 1.234 is kept as 123 and reported as 1.23.
  EXPECT_EQ(defaults.get_json(kSeparationGammaKey), 123);
  EXPECT_EQ(defaults.get_json(kSeparationInkMaxKey), 400);
  EXPECT_EQ(defaults.get_json(kSeparationUCAKey), 0);
  EXPECT_EQ(set["setup"]["gamma"], 1.23);
  EXPECT_EQ(set["setup"]["ink_maximum"], 400);
  EXPECT_EQ(set["setup"]["ink_percent"], (json{90, 100, 75, 100, 80, 100, 60}));
  // The expected setup is rebuilt from storedSeparationValues, so the report and that reader must
  // agree. The ink names are copied from the report itself and are not tested here.
  EXPECT_EQ(set["setup"], (json{{"inks", set["setup"]["inks"]},
                                {"ink_percent", storedSeparationValues(defaults).inkPercent},
                                {"gamma", storedSeparationValues(defaults).gammaX100 / 100.0},
                                {"ink_maximum", storedSeparationValues(defaults).inkMaximum},
                                {"uca_percent", storedSeparationValues(defaults).ucaPercent}}))
      << "the report is what Mode \u25b8 CMYK reads";
  // The lower end clamps as well: 50 is stored as 100. In braces, json{"ink_maximum"} is an array
  // of one name and not a string.
  EXPECT_EQ(separation({{"action", "setup"}, {"ink_maximum", 50}})["applied"], (json{"ink_maximum"}));
  EXPECT_EQ(defaults.get_json(kSeparationInkMaxKey), 100);

  // A refused gamma keeps the inks of the same call stored.
  EXPECT_EQ(separation({{"action", "setup"}, {"ink_percent", {70, 70, 70, 70, 70, 70, 30}}, {"gamma", 3.5}}),
            (json{{"ok", false}, {"error", "bq_separation setup: `gamma` must be 0.5\u20263.0."}}));
  // The inks are written before gamma is checked, and nothing is rolled back when 3.5 is refused.
  EXPECT_EQ(defaults.get_json(kSeparationInkKey), (json{70, 70, 70, 70, 70, 70, 30}));
}

TEST_F(SeparationTool, halftone_transfer_and_marks_store_what_they_name) {
  // The printer switch belongs to no plate, so it needs no channel when it comes alone.
  const json alone = separation({{"action", "halftone"}, {"use_printer_default", false}});
  EXPECT_EQ(alone["applied"], (json{"use_printer_default"}));
  EXPECT_EQ(alone["halftone"]["use_printer_default"], false);
  // An angle of 0 must count as given and not as absent. Index 2 is Yellow.
  const json angle = separation({{"action", "halftone"}, {"channel", 2}, {"angle", 0}});
  EXPECT_EQ(angle["applied"], (json{"angle"}));
  EXPECT_EQ(angle["channel"], 2);
  EXPECT_EQ(angle["halftone"]["plates"][2]["angle"], 0.0);
  const json all = separation({{"action", "halftone"}, {"channel", 3}, {"frequency", 150.5}, {"angle", 30}, {"shape", 4}});
  EXPECT_EQ(all["applied"], (json{"frequency", "angle", "shape"}));
  EXPECT_EQ(all["halftone"]["plates"][3], (json{{"channel", "Black"}, {"frequency", 150.5}, {"angle", 30.0}, {"shape", 4}}));

  // Points are cut to whole numbers and held between -1 and 100: -7 becomes -1, the mark for
  // "interpolate", 50.9 becomes 50 and 130 becomes 100.
  const json curve = separation({{"action", "transfer"}, {"channel", 4}, {"points", {-7, 30, 50.9, 130, 100}}});
  EXPECT_EQ(curve["applied"], (json{"points"}));
  EXPECT_EQ(curve["channel"], 4);
  EXPECT_EQ(curve["transfer"]["plates"][4], (json{{"channel", "Black"}, {"points", {-1, 30, 50, 100, 100}}}));

  // A mark is taken from a boolean. The number 1 for "registration" is passed over without an
  // error, and the other two marks are still stored.
  const json marks = separation({{"action", "marks"}, {"crop", true}, {"label", true}, {"registration", 1}});
  EXPECT_EQ(marks["applied"], (json{"crop", "label"}));
  EXPECT_EQ(marks["marks"], (json{{"crop", true}, {"registration", false}, {"color_bars", false}, {"label", true}}));

  // Reset brings the setup back and leaves the rest.
  ASSERT_EQ(separation({{"action", "setup"}, {"uca_percent", 40}})["ok"], true);
  const json reset = separation({{"action", "reset"}});
  EXPECT_EQ(reset["applied"], (json{"reset"}));
  EXPECT_EQ(reset["setup"]["uca_percent"], 0);
  // Reset removes the stored key instead of writing the built-in value, so the 0 reported above
  // comes from the built-in setup.
  EXPECT_FALSE(defaults.contains(kSeparationUCAKey));
  // The earlier replies serve as snapshots: `all`, `curve` and `marks` were the last calls to
  // change their sections.
  EXPECT_EQ(reset["halftone"], all["halftone"]);
  EXPECT_EQ(reset["transfer"], curve["transfer"]);
  EXPECT_EQ(reset["marks"], marks["marks"]);
}

TEST_F(SeparationTool, refusals_name_the_argument) {
  const std::string plate =
      "bq_separation halftone: `channel` is the plate index \u2014 0 Cyan, 1 Magenta, 2 Yellow, 3 Black (or pass "
      "use_printer_default alone).";
  const std::string points =
      "bq_separation transfer: `points` must be 5 numbers \u2014 the output % at 0, 25, 50, 75 and 100 % input "
      "(\u22121 = interpolate).";
  const std::string transfer_channel =
      "bq_separation transfer: `channel` is 0 All \u00b7 1 Cyan \u00b7 2 Magenta \u00b7 3 Yellow \u00b7 4 Black.";
  // Strings given for numbers count as absent, which is why gamma "1.5" ends in "nothing to
  // change". Channel 4 is refused for halftone, where plates run from 0 to 3, yet it is Black for
  // transfer. A fractional channel is refused and not rounded. A channel with no value to set is
  // refused too. The unknown action is echoed in lower case.
  struct Case {
    json args;
    std::string error;
  } cases[] = {
      {{{"action", "setup"}}, "bq_separation setup: nothing to change (ink_percent / gamma / ink_maximum / uca_percent)."},
      {{{"action", "setup"}, {"gamma", "1.5"}, {"uca_percent", "4"}},
       "bq_separation setup: nothing to change (ink_percent / gamma / ink_maximum / uca_percent)."},
      {{{"action", "setup"}, {"ink_percent", {80, 80, 100, 100, 80, 100}}},
       "bq_separation setup: `ink_percent` must be 7 numbers (Cyan, Magenta, Yellow, Red, Green, Blue, Gray)."},
      {{{"action", "setup"}, {"gamma", 0.4}}, "bq_separation setup: `gamma` must be 0.5\u20263.0."},
      {{{"action", "halftone"}}, plate},
      {{{"action", "halftone"}, {"channel", 4}, {"angle", 3}}, plate},
      {{{"action", "halftone"}, {"channel", 1.5}, {"angle", 3}}, plate},
      {{{"action", "halftone"}, {"channel", 0}, {"frequency", 0.5}}, "bq_separation halftone: `frequency` must be 1\u2026400 lpi."},
      {{{"action", "halftone"}, {"channel", 0}, {"shape", 5}},
       "bq_separation halftone: `shape` is 0 Round \u00b7 1 Ellipse \u00b7 2 Line \u00b7 3 Square \u00b7 4 Cross."},
      {{{"action", "halftone"}, {"channel", 0}}, "bq_separation halftone: nothing to change (frequency / angle / shape)."},
      {{{"action", "transfer"}, {"channel", 5}, {"points", {0, 25, 50, 75, 100}}}, transfer_channel},
      {{{"action", "transfer"}, {"points", {0, 25, 50, 75, 100}}}, transfer_channel},
      {{{"action", "transfer"}, {"channel", 0}, {"points", {0, 25, 50, 75}}}, points},
      {{{"action", "transfer"}, {"channel", 0}}, points},
      {{{"action", "marks"}, {"crop", "yes"}}, "bq_separation marks: nothing to change (crop / registration / color_bars / label)."},
      {{{"action", "Print"}}, "bq_separation: unknown action 'print' \u2014 get, setup, halftone, transfer, marks or reset."},
  };
  // This snapshot is compared with the report after the loop, which shows that no row of the table
  // stored anything.
  const json before = separation(json::object());
  for (const Case& c : cases) {
    EXPECT_EQ(separation(c.args), (json{{"ok", false}, {"error", c.error}})) << c.args.dump();
  }
  EXPECT_EQ(separation(json::object()), before);
  // The switch of a refused screen call stays stored.
  EXPECT_EQ(separation({{"action", "halftone"}, {"use_printer_default", false}, {"channel", 0}})["ok"], false);
  // Naming a channel asks for a frequency, angle or shape as well, so the call is refused. The
  // switch had already been written by then, and a fresh report shows it.
  EXPECT_EQ(separation(json::object())["halftone"]["use_printer_default"], false);
}

}  // namespace
}  // namespace brenlow
