/*
 * Builds gradient chips from palette JSON or from the active document's colours and checks the
 * stops they give. Palette stops are sorted and clamped, and JSON without a usable ramp falls back
 * to the foreground-to-background one. The document comes from a source shared by the tests, so
 * the first test clears it before building a chip and the second clears it again at its end.
 */
#include "Brenlow/models/controls/WexoGradientRampChip.h"

#include <gtest/gtest.h>

#include <vector>

#include "Brenlow/models/palettes/active_document.h"

namespace brenlow {

namespace {

TEST(GradientRampChip, palette_stops_sort_clamp_and_fall_back_to_the_paint) {
  set_active_document_source(nullptr);
  struct Case {
    const char* json;
    std::size_t stops;
    double first_location;
    double first_red;
  } cases[] = {
      {R"([{"offset":1,"color":"#ff0000"},{"offset":0,"color":"#0000ff"}])", 2, 0, 0},
      {R"([{"offset":1.5,"color":"#ff0000","opacity":2},{"offset":-0.2,"color":"f00"}])", 2, 0, 1},
      {R"([{"offset":0,"color":"#ff0000"}])", 2, 0, 0},
      {R"([{"offset":0,"color":"#ff0000"},{"offset":1}])", 2, 0, 0},
      {R"({"offset":0})", 2, 0, 0},
      {"not json", 2, 0, 0},
      {R"([{"offset":0,"color":"#ff0000"},3])", 2, 0, 0},
      {R"([{"offset":0.5,"color":"#808080"},{"offset":0.5,"color":"#ff0000"},{"offset":0.2,"color":"#00ff00"}])", 3,
       0.2, 0},
  };
  for (const Case& c : cases) {
    std::vector<WexoRampStop> stops = WexoGradientRampChip(WexoGradientSource::palette, c.json).stops();
    ASSERT_EQ(stops.size(), c.stops) << c.json;
    EXPECT_EQ(stops[0].location, c.first_location) << c.json;
    // The fallback starts in black at 0, so a red of 0 in the rows with a lone or broken red stop
    // shows that the stop was dropped.
    EXPECT_EQ(stops[0].colour.r, c.first_red) << c.json;
  }
  // Stops at the same offset keep their input order: after green at 0.2 comes the grey, whose 0x80
  // is 128, and then red.
  std::vector<WexoRampStop> equal = WexoGradientRampChip(WexoGradientSource::palette, cases[7].json).stops();
  EXPECT_EQ(equal[1].colour, (WexoRgb{128 / 255.0, 128 / 255.0, 128 / 255.0}));
  // The stop at -0.2 is clamped to 0 and sorts first, so the one given as 1.5 with opacity 2 is
  // now second.
  std::vector<WexoRampStop> clamped = WexoGradientRampChip(WexoGradientSource::palette, cases[1].json).stops();
  EXPECT_EQ(clamped[1].location, 1);
  EXPECT_EQ(clamped[1].opacity, 1);
  // With no document window the fallback runs from black to white.
  std::vector<WexoRampStop> fgbg = WexoGradientRampChip(WexoGradientSource::fgbg, cases[0].json).stops();
  EXPECT_EQ(fgbg[0].colour, (WexoRgb{0, 0, 0}));
  EXPECT_EQ(fgbg[1].colour, (WexoRgb{1, 1, 1}));
  EXPECT_EQ(WexoGradientRampChip(WexoGradientSource::fgbg, "").helpTip(),
            "The ramp the Gradient tool paints \u2014 foreground to background.");
}

TEST(GradientRampChip, foreground_to_background_reads_the_active_document) {
  // The 80 in FF8000 gives 128/255 for green, and the background that is no colour falls back to
  // white.
  set_active_document_source([] { return WexoActiveDocumentFacts{4, "#FF8000", "bogus"}; });
  std::vector<WexoRampStop> stops = WexoGradientRampChip(WexoGradientSource::fgbg, "").stops();
  EXPECT_EQ(stops[0].colour, (WexoRgb{1, 128 / 255.0, 0}));
  EXPECT_EQ(stops[1].colour, (WexoRgb{1, 1, 1}));
  set_active_document_source(nullptr);
}

}  // namespace

}  // namespace brenlow
