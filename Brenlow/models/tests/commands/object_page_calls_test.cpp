// The Pathfinder and Round Corners page calls: one call with one argument
// whatever the operation text holds, the radius locale-free with a
// fraction, a radius that is no number never sent, and the page's failure
// handed back.

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>
#include <vector>

#include "Brenlow/models/engine/WexoEditorJS.h"

namespace brenlow {
namespace {

TEST(ObjectPageCalls, texts_quote_the_operation_and_write_the_radius_locale_free) {
  const char* old = std::setlocale(LC_ALL, "de_DE.UTF-8");
  // The text is escaped as a JSON string, so a quote, backslash or line break cannot close the
  // argument early. An apostrophe needs no escape between double quotes.
  const std::pair<const char*, const char*> operations[] = {
      {"divide", "main.js_pathfinder_ex(\"divide\")"},
      {"it's", "main.js_pathfinder_ex(\"it's\")"},
      {"a\"b\\c\nd", "main.js_pathfinder_ex(\"a\\\"b\\\\c\\nd\")"},
      {"x\x01", "main.js_pathfinder_ex(\"x\\u0001\")"},
      {"", "main.js_pathfinder_ex(\"\")"},
  };
  for (const auto& [operation, script] : operations) EXPECT_EQ(WexoEditorJS::pathfinderExScript(operation), script);
  // Bytes that are no UTF-8 do not end the call.
  EXPECT_EQ(WexoEditorJS::pathfinderExScript("a\xff"), "main.js_pathfinder_ex(\"a\xEF\xBF\xBD\")");

  // A decimal comma would turn 0.25 into two arguments, 0 and 25. Whole numbers keep a ".0", so 8
  // is written as 8.0.
  const std::pair<double, const char*> radii[] = {
      {8, "main.js_round_corners(8.0)"}, {0.25, "main.js_round_corners(0.25)"}, {10, "main.js_round_corners(10.0)"},
      {-2.5, "main.js_round_corners(-2.5)"}, {0.1, "main.js_round_corners(0.1)"},
  };
  for (const auto& [radius, script] : radii) EXPECT_EQ(WexoEditorJS::roundCornersScript(radius), script) << radius;
  // Infinity and NaN have no JSON form, so there is no script to send.
  for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()})
    EXPECT_FALSE(WexoEditorJS::roundCornersScript(bad));
  std::setlocale(LC_ALL, old ? old : "C");
}

TEST(ObjectPageCalls, the_page_hears_one_call_and_its_failure_comes_back) {
  std::vector<std::string> sent;
  std::optional<std::string> failure;
  auto bridge = std::make_shared<WexoEditorJS>();
  // The lambda holds sent and failure by reference, so setting failure further down changes what
  // the same bridge hears next.
  bridge->wk_view = [&](const std::string& script) {
    sent.push_back(script);
    return WexoEditorJS::PageReply{nlohmann::json(7), failure};
  };
  std::string error;
  EXPECT_TRUE(bridge->js_pathfinder_ex_a("trim", &error));
  EXPECT_TRUE(bridge->js_round_corners_a(2.5, &error));
  EXPECT_TRUE(error.empty());
  // Refused before the page is asked: sent below still holds just the two earlier calls.
  EXPECT_FALSE(bridge->js_round_corners_a(std::numeric_limits<double>::quiet_NaN(), &error));
  EXPECT_EQ(error, "Round Corners: the radius is not a finite number.");
  EXPECT_EQ(sent, (std::vector<std::string>{"main.js_pathfinder_ex(\"trim\")", "main.js_round_corners(2.5)"}));

  failure = "TypeError: main.js_pathfinder_ex is not a function";
  error.clear();
  EXPECT_FALSE(bridge->js_pathfinder_ex_a("crop", &error));
  EXPECT_EQ(error, *failure);
  // Cleared because both calls report the same text; a leftover from the first would let the
  // second check pass on its own.
  error.clear();
  EXPECT_FALSE(bridge->js_round_corners_a(1, &error));
  EXPECT_EQ(error, *failure);
}

}  // namespace
}  // namespace brenlow
