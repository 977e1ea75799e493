// The last-effect record: one per process, its labels, the command that
// decides its enabling, and the debug line each record writes.

#include <gtest/gtest.h>

#include <string>

#include "Brenlow/models/window-controller/WexoLastFilter.h"
#include "packages/utilities/tests/log_capture.h"

namespace brenlow {
namespace {

using L = WexoLastFilter;

TEST(LastFilterRecord, each_case_has_its_label_action_and_check_variant) {
  struct Case {
    L effect;
    const char* label;
    const char* action;
    const char* variant;
  };
  // The first flag of AdjustColors picks between Saturate and Adjust Colors. Kind strings are
  // matched by exact case: "Invert" with a capital gets the grayscale label, while its variant
  // keeps the string as given. In this table the actions ending in a colon are the ones that carry
  // a variant; the others pair with an empty one.
  const Case cases[] = {
      {L::AdjustColors{true, 1, 2, 3}, "Saturate", "x_filter_colors:", "saturate"},
      {L::AdjustColors{false, 1, 2, 3}, "Adjust Colors", "x_filter_colors:", "adjust"},
      {L::ColorsKind{"invert"}, "Invert Colors", "x_filter_colors:", "invert"},
      {L::ColorsKind{"grayscale"}, "Convert to Grayscale", "x_filter_colors:", "grayscale"},
      {L::ColorsKind{"Invert"}, "Convert to Grayscale", "x_filter_colors:", "Invert"},
      {L::BlendColors{"horizontal"}, "Blend Horizontally", "x_filter_blend_colors:", "horizontal"},
      {L::BlendColors{"vertical"}, "Blend Vertically", "x_filter_blend_colors:", "vertical"},
      {L::BlendColors{"diagonal"}, "Blend Front to Back", "x_filter_blend_colors:", "diagonal"},
      {L::ObjectMosaic{10, 10, 0, 0, false, false}, "Object Mosaic", "x_filter_object_mosaic", ""},
      {L::FreeDistort{{0, 0, 0.5, 0, 0, 0, 0, 0}}, "Free Distort", "x_filter_free_distort", ""},
      {L::PunkBloat{50}, "Punk & Bloat", "x_filter_punk_bloat", ""},
      {L::Roughen{10, 3, 0}, "Roughen", "x_roughen_path", ""},
      {L::Tweak{5, 5, true, true, true, 0}, "Scribble and Tweak", "x_filter_tweak", ""},
      {L::Twirl{45}, "Twirl", "x_filter_twirl", ""},
      {L::ZigZag{5, 4, false}, "Zig Zag", "x_filter_zigzag", ""},
      {L::Arrowheads{"arrow", "none"}, "Add Arrowheads", "x_filter_arrowheads", ""},
      {L::DropShadow{7, 7, 5, "#000000", 0.75}, "Drop Shadow", "x_filter_drop_shadow", ""},
      {L::RoundCorners{10}, "Round Corners", "x_filter_round_corners", ""},
      {L::ImageEffects{{{"grayscale", true}}}, "Image Effects", "x_filter_image_effects", ""},
  };
  for (const Case& c : cases) {
    // All cases share one set of assertions, so the trace adds the case's label to a failure
    // message.
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.effect.englishLabel(), c.label);
    EXPECT_EQ(c.effect.applyTitle(), std::string("Apply ") + c.label);
    EXPECT_EQ(c.effect.action(), c.action);
    EXPECT_EQ(c.effect.actionVariant(), c.variant);
  }
}

TEST(LastFilterRecord, the_last_record_wins_and_is_a_copy) {
  // The record belongs to the whole process, so it is cleared here and again at the end; otherwise
  // a record from one test could show up in another.
  reset_last_filter_record();
  EXPECT_FALSE(last_filter_record());
  korvi::testing::LogCapture log;
  // The debug line is written during record_last_filter(), so the capture and the Debug level must
  // both be in place before that call.
  platform::set_min_log_level(platform::LogLevel::Debug);
  L roughen = L::Roughen{10, 3, 0};
  record_last_filter(roughen);
  // Overwrites the caller's object after recording; the record must still be the Roughen.
  roughen = L::Twirl{1};
  ASSERT_TRUE(last_filter_record());
  EXPECT_EQ(*last_filter_record(), L(L::Roughen{10, 3, 0}));
  EXPECT_TRUE(log.contains("DEBUG record_last_filter: Roughen"));
  std::vector<double> offsets{0, 0, 0.5, 0, 0, 0, 0, 0};
  record_last_filter(L::FreeDistort{offsets});
  // The source list changes from 0.5 to 1 at index 2, and the record must keep 0.5. The same
  // comparison shows that this second record replaced the Roughen.
  offsets[2] = 1;
  EXPECT_EQ(*last_filter_record(), L(L::FreeDistort{{0, 0, 0.5, 0, 0, 0, 0, 0}}));
  reset_last_filter_record();
}

}  // namespace
}  // namespace brenlow
