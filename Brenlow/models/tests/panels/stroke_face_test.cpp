// The Stroke palette's state: what selection records and band records show,
// that copying a record sends nothing, what each edit sends, the dash lists
// read and written (with the entries no renderer can draw dropped), and the
// weight field's presets per document unit.

#include "Brenlow/models/window-controller/WexoStrokeFace.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using Fields = std::array<std::string, 6>;

// Stands in for the vector engine and turns each call into one line of text. Tests can then
// compare what was sent, how often and in which order; an empty list means nothing reached the
// engine.
class RecordingEngine : public SVGInfoPanelVMProtocol {
 public:
  void change_attribute(std::string name, double value, bool commit) override {
    // The suffix tells a finished change from a live one, and the number is written with at most
    // four decimals.
    calls.push_back(name + " " + platform::format_trimmed(value, 4) + (commit ? " commit" : " live"));
  }
  void change_stroke_style(std::string dash) override { calls.push_back("dash [" + dash + "]"); }
  void set_stroke_attr(std::string name, std::string value) override { calls.push_back(name + " " + value); }
  void set_stroke_align(std::string mode) override { calls.push_back("align " + mode); }
  void set_nonscaling_stroke(bool on) override { calls.push_back(on ? "nonscaling on" : "nonscaling off"); }
  std::vector<std::string> calls;
};

class StrokeFace : public ::testing::Test {
 protected:
  void SetUp() override {
    vm_ = std::make_shared<SVGInfoPanelVM>();
    // The fixture holds the engine too, and declares it before the model so that it is destroyed
    // after it.
    vm_->svg_info_delegatex = engine_;
  }
  // Work still queued is run while the model and preferences exist, so none is left for the next
  // test.
  void TearDown() override { settle(); }
  static void settle() {
    // Running queued work may queue more, so draining repeats until a pass reports nothing left.
    while (platform::drain_main_queue() > 0) {
    }
  }
  // The first optional is left empty, which makes this a face for vector selections. Settling
  // afterwards lets work queued by the constructor finish before the test acts.
  std::unique_ptr<WexoStrokeFace> vector_face() {
    auto face = std::make_unique<WexoStrokeFace>(vm_, std::nullopt, std::nullopt, pref_);
    settle();
    return face;
  }
  void deliver(const std::optional<SVGSelectedPanel>& panel) {
    // Faces take up a new record through the main queue, so the queue must run before their state
    // is read.
    vm_->set_svg_panel(panel);
    settle();
  }
  static SVGSelectedPanel selection() {
    SVGSelectedPanel p;
    p.has_selection = true;
    return p;
  }
  void set_settings(const std::string& units, std::optional<double> shape_width) {
    utilities::CRSettings next = pref_.settings();
    next.units = units;
    next.stroke_width_shape = shape_width;
    pref_.set_settings(next);
  }

  korvi::testing::TempDir dir_;
  platform::UserDefaults defaults_{dir_ / "defaults.json"};
  utilities::CRPrefUIObj pref_{defaults_};
  std::shared_ptr<RecordingEngine> engine_ = std::make_shared<RecordingEngine>();
  std::shared_ptr<SVGInfoPanelVM> vm_;
};

TEST(StrokeDashText, normalized_dash_arrays) {
  struct Case {
    const char* text;
    // An empty list means a solid line, while no value means the text could not be read. Callers
    // must keep the two apart.
    std::optional<std::string> list;
  } cases[] = {
      {"- -", "5,5"},
      {"...", "2,2"},
      {"-\u00b7-", "5,2,2,2"},
      {"-\u00b7\u00b7-", "5,2,2,2,2,2"},
      {"\u2014", ""},
      {"none", ""},
      {"NONE", ""},
      {"", ""},
      {"   ", ""},
      {"3 1 3", "3,1,3"},
      {"3, 1,,3", "3,1,3"},
      {"0 0", ""},
      {"4 -2 0", "4,-2,0"},
      {"2.001,2.5", "2,2.5"},
      {"5 abc", std::nullopt},
      {", ,", std::nullopt},
      {"inf 4", std::nullopt},
      {"4 1e7 2", "4,2"},
      {"1e308 1e308", ""},
      {"1000000 1", "1000000,1"},
  };
  // Commas and spaces both separate entries here, so "2.001,2.5" is two numbers. Entries above
  // 1000000 are dropped, as in "4 1e7 2", but a word or "inf" rejects the whole text. Negative
  // entries stay in a list that has a positive one, and a list with nothing positive left, such as
  // "0 0", becomes solid.
  for (const Case& c : cases) EXPECT_EQ(normalizedDashArray(c.text), c.list) << "'" << c.text << "'";
}

TEST(StrokeDashText, composed_lists_keep_positive_drawable_entries) {
  struct Case {
    Fields fields;
    const char* list;
  } cases[] = {
      {{"4", "2,5", "", "abc", "0", "-3"}, "4,2.5"},
      {{"", "", "", "", "", ""}, ""},
      {{" 8 ", "4", "", "", "", ""}, "8,4"},
      {{"2.001", "1e7", "inf", "nan", "1000000", "0,5"}, "2,1000000,0.5"},
      {{"1e-9", "", "", "", "", ""}, "0"},
  };
  // Each field holds one number, so a comma is a decimal mark here and "2,5" gives 2.5. Blank,
  // unreadable, zero, negative and oversized fields are skipped, and the rest close up in order.
  // The positive 1e-9 passes that check and is then rounded to "0" when written.
  for (const Case& c : cases) EXPECT_EQ(composedDashList(c.fields), c.list) << c.list;
}

TEST_F(StrokeFace, weight_presets_and_steps_follow_the_document_unit) {
  constexpr double kMM = 72.0 / 25.4;
  set_settings("mm", std::nullopt);
  // Presets come back in points whatever the unit, so the millimetre list runs from 0.1 mm, about
  // 0.28 points, to 8 mm, about 22.7.
  const std::vector<double> mm = strokeWeightPresets(pref_);
  ASSERT_EQ(mm.size(), 12u);
  EXPECT_NEAR(mm.front(), 0.1 * kMM, 1e-12);
  EXPECT_NEAR(mm.back(), 8 * kMM, 1e-12);
  EXPECT_FALSE(strokeWeightIsWholeUnit(pref_));
  EXPECT_DOUBLE_EQ(strokeWeightStep(pref_), 0.1);
  // An unknown unit name behaves like points: whole-number presets and a step of 1.
  for (const char* units : {"pt", "px", "furlong"}) {
    set_settings(units, std::nullopt);
    EXPECT_EQ(strokeWeightPresets(pref_), (std::vector<double>{1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 20})) << units;
    EXPECT_TRUE(strokeWeightIsWholeUnit(pref_));
    EXPECT_EQ(strokeWeightStep(pref_), 1);
  }
  set_settings("pc", std::nullopt);
  // The pica list starts at 0.25 points, not 0.25 picas, which would be 3 points.
  EXPECT_NEAR(strokeWeightPresets(pref_).front(), 0.25, 1e-12);
}

TEST_F(StrokeFace, no_selection_shows_the_new_shape_width) {
  struct Case {
    std::optional<double> stored;
    // A missing, negative or infinite stored width falls back to 1.5. Zero is a valid width and is
    // kept.
    double shown;
  } cases[] = {{std::nullopt, 1.5}, {3, 3}, {-1, 1.5}, {std::numeric_limits<double>::infinity(), 1.5}, {0, 0}};
  for (const Case& c : cases) {
    // The setting is stored first and a new face is made for each row, so each starts from that
    // row's width.
    set_settings("pt", c.stored);
    auto face = vector_face();
    EXPECT_EQ(face->weight(), c.shown);
    EXPECT_FALSE(face->weightMixed());
  }
  EXPECT_TRUE(engine_->calls.empty());
}

TEST_F(StrokeFace, selection_records_fill_the_state_and_send_nothing) {
  auto face = vector_face();
  SVGSelectedPanel p = selection();
  p.stroke_width_multi = 2.5;
  p.strokeStyle = "- -";
  p.strokeLinecap = "round";
  p.strokeLinejoin = "bevel";
  p.strokeMiterlimit = 7;
  p.nonScalingStroke = true;
  p.strokeAlign = "inside";
  p.strokeAlignClosed = true;
  p.markerStart = "arrow";
  p.markerEnd = "circle";
  p.markerScale = 150;
  deliver(p);
  EXPECT_EQ(face->weight(), 2.5);
  EXPECT_TRUE(face->dashed());
  EXPECT_EQ(face->dashes(), (Fields{"5", "5", "", "", "", ""}));
  EXPECT_EQ(face->cap(), "round");
  EXPECT_EQ(face->join(), "bevel");
  // The miter limit applies to miter joins, so a bevel join disables its row, yet the limit of 7
  // is still taken over and shown.
  EXPECT_FALSE(face->miterEnabled());
  EXPECT_EQ(face->miterLimit(), 7);
  EXPECT_TRUE(face->nonScaling());
  EXPECT_EQ(face->align(), "inside");
  EXPECT_EQ(face->markerStart(), "arrow");
  EXPECT_EQ(face->markerEnd(), "circle");
  EXPECT_EQ(face->markerScale(), 150);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(engine_->calls.empty()) << engine_->calls.front();
  EXPECT_FALSE(face->syncing());

  // A change made after the copy's turn is sent again.
  face->setNonScaling(false);
  // Turning dashes off is sent as an empty list.
  face->setDashed(false);
  EXPECT_EQ(engine_->calls, (std::vector<std::string>{"nonscaling off", "dash []"}));
}

TEST_F(StrokeFace, selection_dash_texts) {
  struct Case {
    const char* style;
    bool dashed;
    Fields fields;
  } cases[] = {
      {"- -", true, {"5", "5", "", "", "", ""}},
      {"none", false, {"", "", "", "", "", ""}},
      {"3 1 3", true, {"3", "1", "3", "", "", ""}},
      {"\u2014", false, {"", "", "", "", "", ""}},
      {"1 2 3 4 5 6 7 8 9", true, {"1", "2", "3", "4", "5", "6"}},
      {"0 0", false, {"", "", "", "", "", ""}},
      {"", false, {"", "", "", "", "", ""}},
      {"4 x", false, {"", "", "", "", "", ""}},  // unreadable: unchanged
      {"7 1e9 7", true, {"7", "7", "", "", "", ""}},
  };
  // The six fields take the first six entries of a longer list. Drawable entries move up when
  // another is dropped, so "7 1e9 7" fills the first two fields.
  for (const Case& c : cases) {
    auto face = vector_face();
    SVGSelectedPanel p = selection();
    p.strokeStyle = c.style;
    deliver(p);
    EXPECT_EQ(face->dashed(), c.dashed) << c.style;
    EXPECT_EQ(face->dashes(), c.fields) << c.style;
  }
  EXPECT_TRUE(engine_->calls.empty());
}

TEST_F(StrokeFace, dashed_line_and_dash_fields_send_the_composed_list) {
  auto face = vector_face();
  // Turning dashes on with all fields empty fills in 8 and 4, so the engine gets a pattern to
  // draw.
  face->setDashed(true);
  EXPECT_EQ(face->dashes(), (Fields{"8", "4", "", "", "", ""}));
  face->setDashed(false);
  // Setting a field stores its text and sends nothing. The list goes out on setDashed and on
  // commitDashField, which is why four calls are expected although five fields were set.
  face->setDash(0, "4");
  face->setDash(1, "2,5");
  face->setDash(3, "abc");
  face->setDash(4, "0");
  face->setDash(5, "-3");
  face->setDashed(true);
  face->commitDashField();
  EXPECT_EQ(engine_->calls, (std::vector<std::string>{"dash [8,4]", "dash []", "dash [4,2.5]", "dash [4,2.5]"}));
  EXPECT_EQ(face->dashes()[3], "abc");  // the field keeps its text
}

TEST_F(StrokeFace, acts_send_their_calls) {
  auto face = vector_face();
  face->commitWeight(3);
  face->clickCap("square");
  face->clickJoin("round");
  face->commitMiterLimit(2.5);
  face->commitMiterLimit(4);
  // The limit is rounded to two decimals before it is sent, so 2.001 goes out as "2".
  face->commitMiterLimit(2.001);
  face->clickAlign("outside");
  // A weight that is not a number is dropped, so the expected list holds a single stroke-width
  // call.
  face->commitWeight(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(engine_->calls,
            (std::vector<std::string>{"stroke-width 3 commit", "stroke-linecap square", "stroke-linejoin round",
                                      "stroke-miterlimit 2.5", "stroke-miterlimit 4", "stroke-miterlimit 2",
                                      "align outside"}));
  EXPECT_EQ(face->cap(), "square");
  EXPECT_FALSE(face->miterEnabled());
  face->clickJoin("miter");
  EXPECT_TRUE(face->miterEnabled());
}

TEST_F(StrokeFace, mixed_values_and_the_rows_they_enable) {
  auto face = vector_face();
  SVGSelectedPanel p = selection();
  p.stroke_width_mixed = true;
  p.stroke_width_multi = 9;
  p.strokeLinejoin = "mixed";
  p.markerStart = "arrow";
  // The first record gives the face an arrow to hold, so that the second can show what a mixed
  // marker leaves in place.
  deliver(p);
  p.markerStart = "mixed";
  p.markerEnd = "mixed";
  p.markerScaleMixed = true;
  p.markerScale = 300;
  deliver(p);
  EXPECT_TRUE(face->weightMixed());
  // A value flagged as mixed is not copied: the weight does not become 9, and the marker scale
  // stays at 100 instead of 300.
  EXPECT_NE(face->weight(), 9);
  EXPECT_NE(face->weightToolTip().find("Mixed"), std::string::npos);
  // A mixed join may include miter joins, so the limit stays editable.
  EXPECT_TRUE(face->miterEnabled());
  EXPECT_EQ(face->markerStart(), "arrow");
  EXPECT_EQ(face->markerScale(), 100);
  EXPECT_TRUE(face->markerScaleEnabled());
  EXPECT_NE(face->markerScaleToolTip().find("Mixed"), std::string::npos);

  // This face has not received the arrow record, so its marker scale is disabled. The first face
  // kept "arrow" and has it enabled.
  auto plain = vector_face();
  EXPECT_FALSE(plain->markerScaleEnabled());
  SVGSelectedPanel open = selection();
  open.strokeAlignClosed = false;
  deliver(open);
  EXPECT_EQ(plain->alignToolTip(), "Stroke alignment needs a closed shape \u2014 an open path has no inside.");
}

TEST_F(StrokeFace, band_records_fill_the_raster_face) {
  struct Case {
    // The last number of the band record chooses the alignment: 0 is outside, 1 inside and 2
    // center, and an unknown 7 falls back to inside. A record that is switched off shows weight 0
    // instead of its stored 6.
    WexoDivuzStrokeFx fx;
    double weight;
    const char* align;
  } cases[] = {
      {{1, "Sky", true, 6, 1}, 6, "inside"},
      {{1, "Sky", false, 6, 1}, 0, "inside"},
      {{1, "Sky", true, 3, 0}, 3, "outside"},
      {{1, "Sky", true, 3, 2}, 3, "center"},
      {{1, "Sky", true, 3, 7}, 3, "inside"},
  };
  for (const Case& c : cases) {
    // The optional is filled, though with an empty weak pointer. Its presence, not a living
    // target, makes the face a raster one.
    WexoStrokeFace face(vm_, std::weak_ptr<WexoLayerStyleCommands>(), c.fx, pref_);
    EXPECT_TRUE(face.isRaster());
    EXPECT_EQ(face.weight(), c.weight);
    EXPECT_EQ(face.align(), c.align);
    EXPECT_TRUE(face.alignClosed());
    EXPECT_NE(face.rasterNote().find("\u201cSky\u201d"), std::string::npos);
    // Acts reach no vector engine; selection records change nothing.
    face.commitWeight(4);
    face.clickAlign("outside");
    deliver(selection());
    EXPECT_EQ(face.weight(), 4);
    EXPECT_FALSE(face.miterEnabled());
  }
  WexoStrokeFace general(vm_, std::weak_ptr<WexoLayerStyleCommands>(), std::nullopt, pref_);
  // A search from the end limited to position 0 tests whether the note starts with this text.
  EXPECT_EQ(general.rasterNote().rfind("Weight and Align stroke the active layer", 0), 0u);
  general.setDivuzFx(std::nullopt);
  // Without a band record the weight is 1. The record set next replaces it with its own weight and
  // alignment.
  EXPECT_EQ(general.weight(), 1);
  general.setDivuzFx(WexoDivuzStrokeFx{2, "Ink", true, 12, 2});
  EXPECT_EQ(general.weight(), 12);
  EXPECT_EQ(general.align(), "center");
  // This covers the edits from every face above, since they all share one recording engine.
  EXPECT_TRUE(engine_->calls.empty());
}

}  // namespace
}  // namespace brenlow
