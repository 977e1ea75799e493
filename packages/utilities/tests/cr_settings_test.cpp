/*
 * Covers the settings record on its own: its JSON form, the input it refuses, and the getters that
 * turn stored values into usable ones. Records go out through to_json and come back through
 * from_json, which either yields a complete record or nothing plus an error text. The getters are
 * more lenient, falling back to a default or to no value when a stored one is out of range. A
 * defaults store appears just once, for the setting that a separate key can override.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "packages/utilities/settings/CRSettings.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace utilities {

namespace {

using json = nlohmann::json;

// Written out as literals and not derived from CRSettings, so a renamed key or a changed default
// shows up as a failure.
json required() {
  return json{{"view_rulers", true}, {"view_wireframes", false}, {"pixel_perfect", true}, {"pixel_preview", false},
              {"units", "pt"}};
}

TEST(CRSettings, a_fresh_record_stores_only_the_five_required_keys) {
  CRSettings fresh;
  json stored;
  ASSERT_TRUE(fresh.to_json(&stored));
  EXPECT_EQ(stored, required());
  auto back = CRSettings::from_json(stored);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, fresh);
}

TEST(CRSettings, every_field_round_trips_with_its_json_type) {
  CRSettings s;
  s.view_rulers = false;
  s.units = "mm";
  s.paint_fill_shape = "#ff0000";
  s.paint_stroke_shape = "none";
  s.paint_fill_text = "00ff00";
  s.paint_stroke_text = "transparent";
  // The sum is 0.30000000000000004 as a double, and the radius below is 1e-7. Both would change if
  // the text form dropped digits.
  s.stroke_width_shape = 0.1 + 0.2;
  s.font_family_text = "DejaVu Sans";
  s.font_size_text = 12.5;
  s.native_rulers_debug = true;
  s.ruler_units = "cm";
  s.gpu_window_open = false;
  s.render_engine_master = "skia";
  s.realtime_zoom = false;
  s.sample_document_opened = true;
  s.recent_font_families = std::vector<std::string>{"A", "B"};
  s.round_corners_radius = 1e-7;
  s.feedback_intro_hidden = true;
  s.ai_speed_id = "fast";
  s.lut_preview = false;
  s.lut_preview_path = "/home/u/look.cube";
  s.lut_preview_preset = "kodak";
  s.layers_row_size = 3;
  s.opaque_panels = true;
  s.bake_lut_preview_on_save = false;
  json stored;
  ASSERT_TRUE(s.to_json(&stored));
  // Five required keys plus the 23 optionals set above. An optional without a value is not stored,
  // so a new field needs both a value in this test and a higher count to be covered.
  EXPECT_EQ(stored.size(), 28u);
  EXPECT_TRUE(stored["layers_row_size"].is_number_integer());
  EXPECT_TRUE(stored["recent_font_families"].is_array());
  // Through text and back, numbers keep every bit.
  auto back = CRSettings::from_json(json::parse(stored.dump()));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, s);
}

// One bad field is enough to refuse the whole record; nothing is repaired at this level. The error
// text must name the offending key, or say that the value is not an object at all.
TEST(CRSettings, damaged_records_are_refused_whole_with_a_sentence) {
  struct Case {
    const char* why;
    json stored;
    const char* mentions;
  };
  json no_units = required();
  no_units.erase("units");
  json null_units = required();
  null_units["units"] = nullptr;
  json text_bool = required();
  text_bool["view_rulers"] = "true";
  json number_bool = required();
  // The number 1 is not read as true, just as the text "true" above is not.
  number_bool["view_rulers"] = 1;
  json number_text = required();
  number_text["paint_fill_shape"] = 3;
  json mixed_list = required();
  // A single non-text element spoils the list, and with it the record.
  mixed_list["recent_font_families"] = json::array({"A", 2});
  json fraction = required();
  fraction["layers_row_size"] = 2.5;
  Case cases[] = {
      {"missing required", no_units, "units"},         {"null required", null_units, "units"},
      {"text for a boolean", text_bool, "view_rulers"}, {"number for a boolean", number_bool, "view_rulers"},
      {"number for a text", number_text, "paint_fill_shape"},
      {"non-text list element", mixed_list, "recent_font_families"},
      {"fraction for a whole number", fraction, "layers_row_size"},
      {"not an object", json::array({1}), "not a JSON object"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(CRSettings::from_json(c.stored, &err)) << c.why;
    EXPECT_NE(err.find(c.mentions), std::string::npos) << c.why << ": " << err;
  }
}

TEST(CRSettings, null_optionals_read_absent_unknown_keys_are_ignored_and_whole_floats_are_whole) {
  json stored = required();
  stored["paint_fill_shape"] = nullptr;
  stored["not_a_field"] = 1;
  // A whole number may arrive as a JSON float: 3.0 reads as 3, whereas the 2.5 in the refusal test
  // is turned down because a fraction would be lost.
  stored["layers_row_size"] = 3.0;
  auto record = CRSettings::from_json(stored);
  ASSERT_TRUE(record);
  EXPECT_FALSE(record->paint_fill_shape);
  EXPECT_EQ(record->layers_row_size, 3);
  json written;
  ASSERT_TRUE(record->to_json(&written));
  EXPECT_FALSE(written.contains("paint_fill_shape"));
  EXPECT_FALSE(written.contains("not_a_field"));
}

TEST(CRSettings, a_number_json_cannot_hold_is_not_encoded) {
  CRSettings s;
  // JSON has no way to write infinity. Encoding has to fail and name the field, so that a caller
  // can leave the stored record alone.
  s.font_size_text = std::numeric_limits<double>::infinity();
  json stored;
  std::string err;
  EXPECT_FALSE(s.to_json(&stored, &err));
  EXPECT_NE(err.find("font_size_text"), std::string::npos);
}

// One record is changed step by step, so later lines depend on earlier assignments. The first
// check, before anything is set, shows that an absent ruler unit reads as "px", the same answer an
// unknown unit gets.
TEST(CRSettings, reading_rules_of_the_fields) {
  CRSettings s;
  EXPECT_EQ(s.ruler_unit(), "px");
  s.ruler_units = "furlong";
  EXPECT_EQ(s.ruler_unit(), "px");
  s.ruler_units = "%";
  EXPECT_EQ(s.ruler_unit(), "%");
  s.units = "in";
  // An inch is 72 points. An unknown unit counts as one point, so a scale taken from it is never
  // zero.
  EXPECT_EQ(s.points_per_document_unit(), 72);
  s.units = "parsec";
  EXPECT_EQ(s.points_per_document_unit(), 1);
  // Zero, negative, NaN and 250 all start at 10, while 100 further down is used as it is. The
  // usable range therefore ends somewhere from 100 up to 250.
  for (double r : {0.0, 250.0, std::nan(""), -1.0}) {
    s.round_corners_radius = r;
    EXPECT_EQ(s.round_corners_start_radius(), 10) << r;
  }
  s.round_corners_radius = 100;
  EXPECT_EQ(s.round_corners_start_radius(), 100);
  s.stroke_width_shape = -1;
  EXPECT_FALSE(s.stroke_width_for_new_shapes());
  // Zero is a valid stroke width and must come back as 0, not as absent; a negative width is what
  // counts as no value. Font size differs, since 0 is refused there.
  s.stroke_width_shape = 0;
  EXPECT_EQ(s.stroke_width_for_new_shapes(), 0);
  s.font_family_text = "";
  EXPECT_FALSE(s.font_family_for_new_text());
  s.font_size_text = 0;
  EXPECT_FALSE(s.font_size_for_new_text());
  // None of the fields behind these five getters has been set on this record, so the answers are
  // the defaults for absent values.
  EXPECT_TRUE(s.realtime_zoom_on());
  EXPECT_FALSE(s.lut_preview_on());
  EXPECT_EQ(s.layers_row_size_value(), 1);
  EXPECT_FALSE(s.opaque_panels_on());
  EXPECT_FALSE(s.feedback_intro_hidden_on());
  EXPECT_EQ(wexo_render_master_from_raw("skia"), WexoRenderMaster::skia);
  EXPECT_FALSE(wexo_render_master_from_raw("Skia"));

  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  // The record says false, and a boolean true under the separate defaults key overrides it. The
  // text "yes" under that key does not count as true, so the answer is false again.
  s.bake_lut_preview_on_save = false;
  EXPECT_FALSE(s.bake_lut_preview_on_save_on(defaults));
  defaults.set("WexoDivuzBakeLUTPreview", true);
  EXPECT_TRUE(s.bake_lut_preview_on_save_on(defaults));
  defaults.set("WexoDivuzBakeLUTPreview", "yes");
  EXPECT_FALSE(s.bake_lut_preview_on_save_on(defaults));
}

// Surrounding space goes first, including the no-break space, and blank text then counts as
// absent. "none" is matched in any case, and other text gains a "#" unless it has one. Nothing
// checks that the rest is a colour, as "red" becoming "#red" shows.
TEST(CRSettings, paint_texts_are_normalised_for_the_engines) {
  struct Case {
    std::optional<std::string> stored;
    std::optional<std::string> engine;
  } cases[] = {
      {std::nullopt, std::nullopt}, {"   ", std::nullopt},   {"  NONE ", "none"},
      {"ff8800", "#ff8800"},        {"#00ff00", "#00ff00"}, {"\u00a0red\n", "#red"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalized_paint(c.stored), c.engine) << c.stored.value_or("(absent)");
}

}  // namespace

}  // namespace utilities
