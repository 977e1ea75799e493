// The translation between the in-place text session's short style keys and
// the text palettes' dictionary.
#include "Brenlow/models/engine/text_style_maps.h"

#include <gtest/gtest.h>

namespace brenlow {

namespace {

using nlohmann::json;

TEST(TextStyleMaps, paragraph_options_become_short_keys_and_unreadable_ones_are_left_out) {
  EXPECT_EQ(paragraphStyleForEditor(json{{"indentLeft", 12}, {"spaceAfter", 2.5}, {"hyphenate", true}, {"align", "center"}}),
            (WexoSessionStyle{{"il", "12"}, {"sa", "2.5"}, {"hy", "1"}, {"align", "center"}}));
  // An empty alignment and the text "x" are dropped, while the text "3" is accepted as a number. A
  // hyphenate of 0 is a real value and is sent as "0".
  EXPECT_EQ(paragraphStyleForEditor(json{{"align", ""}, {"indentRight", "3"}, {"indentFirst", "x"}, {"hyphenate", 0}}),
            (WexoSessionStyle{{"ir", "3"}, {"hy", "0"}}));
  // Neither "yes" nor null can be read, and an array is no dictionary, so both calls give an empty
  // style and raise nothing.
  EXPECT_TRUE(paragraphStyleForEditor(json{{"hyphenate", "yes"}, {"spaceBefore", nullptr}}).empty());
  EXPECT_TRUE(paragraphStyleForEditor(json::array()).empty());
}

TEST(TextStyleMaps, character_reports_merge_values_and_mixed_flags) {
  struct Case {
    const char* what;
    WexoSessionStyle report;
    json expected;
  };
  // The mixed marker is " mixed" with its leading space. Flags such as sizeMixed are written as 0
  // even when the report lacks the key, but underlineMixed and strikeMixed appear only for a mixed
  // "td". Values that cannot be used, such as "25px" for "ts" or "0" for "fs", are left out. A
  // numeric baseline clears both superscript and subscript.
  const Case cases[] = {
      {"mixed family, plain size",
       {{"ff", " mixed"}, {"fs", "12"}},
       json{{"familyMixed", 1}, {"size", 12.0}, {"sizeMixed", 0}, {"boldMixed", 0}, {"italicMixed", 0},
            {"fillMixed", 0}, {"trackingMixed", 0}, {"variationsMixed", 0}, {"caps", "none"}}},
      {"decorations and super",
       {{"td", "underline  line-through"}, {"bs", "super"}, {"fw", "bold"}, {"tt", "uppercase"}},
       json{{"familyMixed", 0}, {"sizeMixed", 0}, {"bold", 1}, {"boldMixed", 0}, {"italicMixed", 0},
            {"fillMixed", 0}, {"underline", 1}, {"strike", 1}, {"superscript", 1}, {"subscript", 0},
            {"trackingMixed", 0}, {"variationsMixed", 0}, {"caps", "all"}}},
      {"negative baseline, small caps, mixed decoration",
       {{"bs", "-3.5"}, {"fv", "small-caps"}, {"td", " mixed"}, {"ts", "25px"}, {"vf", ""}},
       json{{"familyMixed", 0}, {"sizeMixed", 0}, {"boldMixed", 0}, {"italicMixed", 0}, {"fillMixed", 0},
            {"underlineMixed", 1}, {"strikeMixed", 1}, {"superscript", 0}, {"subscript", 0}, {"baseline", -3.5},
            {"trackingMixed", 0}, {"variations", ""}, {"variationsMixed", 0}, {"caps", "small"}}},
      {"mixed caps end the merge",
       {{"tt", " mixed"}, {"fs", "0"}},
       json{{"familyMixed", 0}, {"sizeMixed", 0}, {"boldMixed", 0}, {"italicMixed", 0}, {"fillMixed", 0},
            {"trackingMixed", 0}, {"variationsMixed", 0}, {"capsMixed", 1}}},
  };
  for (const Case& c : cases) {
    json palette = json::object();
    mergeCharacterReport(c.report, palette);
    EXPECT_EQ(palette, c.expected) << c.what << "\n" << palette.dump();
  }
  // A flag already true stays true.
  json palette{{"sizeMixed", 1}};
  // The plain size "9" would write 0 into an empty dictionary. Keeping the 1 lets several reports
  // be merged in turn without losing an earlier mixed answer.
  mergeCharacterReport({{"fs", "9"}}, palette);
  EXPECT_EQ(palette["sizeMixed"], 1);
}

TEST(TextStyleMaps, paragraph_reports_merge_numbers_and_mixed_alignment) {
  json palette = json::object();
  // A mixed alignment becomes an empty text plus a flag. A mixed indent and "2pt" are no numbers,
  // so indentRight and spaceBefore stay absent.
  mergeParagraphReport({{"align", " mixed"}, {"il", "4"}, {"ir", " mixed"}, {"sb", "2pt"}, {"hy", "1"}}, palette);
  EXPECT_EQ(palette, (json{{"align", ""}, {"alignMixed", 1}, {"indentLeft", 4.0}, {"hyphenate", 1}}));
  // Starts from a fresh dictionary so that the earlier alignMixed cannot linger. A plain alignment
  // writes no alignMixed at all, unlike the character flags, which are written as 0.
  palette = json::object();
  mergeParagraphReport({{"align", "end"}, {"hy", "0"}}, palette);
  EXPECT_EQ(palette, (json{{"align", "end"}, {"hyphenate", 0}}));
}

}  // namespace

}  // namespace brenlow
