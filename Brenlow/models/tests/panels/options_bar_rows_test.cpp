/*
 * Tests how a tool and the stored options become the list of controls in the options bar.
 * optionsBarRow picks a row for the tool, and options_row_controls fills it from a
 * WexoToolOptionsModel. The tests pin that list for fresh settings, then change options and build
 * the row again to see which controls appear, grey out or change their text. Some tests write raw
 * strings into the defaults to check how unknown spellings are read. Others hold the rows against
 * the option table, so an option without a control is noticed.
 */
#include "Brenlow/models/controls/options_bar_rows.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Brenlow/models/controls/WexoBlendModePopup.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

using Kind = WexoOptionsControlKind;

// Gives each test its own settings file, so each starts from the defaults and no stored value
// leaks into the next test.
class OptionsBarRows : public ::testing::Test {
 protected:
  // Runs after the members below are constructed and before the test body.
  void SetUp() override { platform::mark_main_thread(); }

  // Builds the controls afresh from the current options. The result is a snapshot, so a test has
  // to call this again after it changes an option.
  std::vector<WexoOptionsControl> row(wexo_tool tool) const {
    return options_row_controls(optionsBarRow(tool), tool, opts);
  }
  // The row as "id=value" words: what a user sees of each control.
  std::string shown(wexo_tool tool) const {
    std::string out;
    for (const WexoOptionsControl& c : row(tool)) {
      if (!out.empty()) out += ' ';
      // Controls without an id are named by kind, others by the part after the last dot. An id
      // without a dot is kept whole, because npos + 1 wraps round to 0.
      out += c.axID.empty() ? std::string(c.kind == Kind::divider ? "|" : c.kind == Kind::blendMode ? "blend" : "text")
                            : c.axID.substr(c.axID.rfind('.') + 1);
      // Controls without an option end here, so a disabled brush well shows as plain "well",
      // without "(off)".
      if (!c.option) continue;
      const WexoToolOptionSpec& spec = wexo_tool_option_spec(*c.option);
      out += '=';
      switch (spec.value) {
        // The cast cuts off any fraction, so 50 with unit "%" reads "50%" and 50.7 would read the
        // same.
        case WexoToolOptionValue::number: out += std::to_string(static_cast<long long>(opts.number(*c.option))) + c.unit; break;
        case WexoToolOptionValue::flag: out += opts.flag(*c.option) ? "on" : "off"; break;
        default: out += opts.text(*c.option); break;
      }
      if (!c.enabled) out += "(off)";
    }
    return out;
  }
  // Returns a copy of the first match, so callers may pass the temporary vector from row() and
  // keep the result.
  static std::optional<WexoOptionsControl> find(const std::vector<WexoOptionsControl>& controls,
                                                 const std::string& axID) {
    for (const WexoOptionsControl& c : controls)
      if (c.axID == axID) return c;
    return std::nullopt;
  }

  // The order matters: the defaults need the directory and the model needs the defaults, and
  // destruction then runs the other way round.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  WexoToolOptionsModel opts{defaults, nullptr};
};

TEST(OptionsBarRow, every_tool_has_its_row) {
  using enum wexo_tool;
  // Listed in the order of the enum, because the loop below matches position k with the enumerator
  // of value k. A new tool needs its entry at the same place.
  const std::pair<wexo_tool, const char*> expected[] = {
      {tool_fhpath, "pencil"},          {tool_spray, "airbrush"},        {tool_eraser, "eraser"},
      {tool_line, "line"},              {tool_rect, "none"},             {tool_ellipse, "none"},
      {tool_rounded_rect, "none"},      {tool_polygon, "none"},          {tool_star, "none"},
      {tool_path, "pen"},               {tool_add_anchor, "pen"},        {tool_del_anchor, "pen"},
      {tool_convert_anchor, "pen"},     {tool_text, "type"},             {tool_text_path, "type"},
      {tool_text_paragraph, "type"},    {tool_text_paragraph_skia, "none"}, {tool_text_pencil, "none"},
      {tool_zoom, "zoom"},              {tool_eyedropper, "eyedropper"}, {tool_scissor, "none"},
      {tool_measure, "none"},           {tool_gradient, "gradient"},     {tool_selection, "pathSelect"},
      {tool_direct_select, "pathSelect"}, {tool_rotate, "none"},         {tool_scale, "none"},
      {tool_reflect, "none"},           {tool_shear, "none"},            {tool_hand, "hand"},
      {tool_marquee_rect, "marquee"},   {tool_marquee_ellipse, "marquee"}, {tool_lasso, "lasso"},
      {tool_lasso_polygonal, "lasso"},  {tool_wand, "wand"},             {tool_move_layer, "move"},
      {tool_pencil_raster, "pencil"},   {tool_paintbrush, "brush"},      {tool_airbrush, "airbrush"},
      {tool_eraser_raster, "eraser"},   {tool_stamp, "stamp"},           {tool_smudge, "smudge"},
      {tool_blur, "blur"},              {tool_sharpen, "sharpen"},       {tool_dodge, "dodge"},
      {tool_burn, "burn"},              {tool_sponge, "sponge"},         {tool_spot_heal, "spotHeal"},
      {tool_heal, "heal"},              {tool_bucket, "bucket"},         {tool_gradient_raster, "gradient"},
      {tool_line_raster, "line"},       {tool_rect_raster, "shape"},     {tool_rounded_rect_raster, "roundedRect"},
      {tool_ellipse_raster, "shape"},   {tool_polygon_raster, "polygon"}, {tool_crop, "crop"},
      {tool_straighten, "none"},
  };
  // Has to stop the test on a mismatch, since the loop would otherwise index past the end of the
  // table.
  ASSERT_EQ(std::size(expected), static_cast<std::size_t>(wexo_tool_count));
  for (int k = 0; k < wexo_tool_count; ++k) {
    EXPECT_EQ(expected[k].first, static_cast<wexo_tool>(k));
    EXPECT_EQ(options_bar_row_name(optionsBarRow(expected[k].first)), expected[k].second)
        << wexo_tool_raw_value(expected[k].first);
  }
}

TEST_F(OptionsBarRows, a_fresh_installation_shows_every_row_at_its_defaults) {
  using enum wexo_tool;
  // Words are in the format of shown(). In "antialias=on(off)" the stored value is on and the
  // control is greyed out; "sampleall=off(off)" is both off and greyed out.
  const std::pair<wexo_tool, const char*> expected[] = {
      {tool_marquee_rect, "style=normal(off) | feather=0px antialias=on(off)"},
      {tool_lasso, "feather=0px antialias=on"},
      {tool_wand, "tolerance=32 antialias=on contiguous=on sampleall=off(off)"},
      {tool_move_layer, "autoselect=off(off) showtransform=off"},
      {tool_crop, "ratio=free | width=0px height=0px resolution=0ppi deletecropped=on"},
      {tool_eyedropper, "samplesize=point"},
      {tool_pencil_raster, "well blend=normal opacity=100% fade=0steps autoerase=off pressure=off"},
      {tool_paintbrush, "well blend=normal opacity=100% fade=0steps wetedges=off(off) pressure=off"},
      {tool_airbrush, "well blend=normal pressure=50% rate=20/s fade=0steps"},
      {tool_eraser_raster, "mode=brush well opacity=100% fade=0steps totransparent=on"},
      {tool_stamp, "well blend=normal opacity=100% aligned=on sampleall=off(off)"},
      {tool_smudge, "well blend=normal pressure=50% fingerpainting=off"},
      {tool_blur, "well blend=normal pressure=50%"},
      {tool_sharpen, "well blend=normal pressure=50%"},
      {tool_dodge, "well range=midtones exposure=50%"},
      {tool_burn, "well range=midtones exposure=50%"},
      {tool_sponge, "well mode=desaturate flow=50%"},
      {tool_spot_heal, "well text"},
      {tool_heal, "well aligned=on text"},
      {tool_bucket, "fill=foreground blend=normal opacity=100% tolerance=32 antialias=on contiguous=on alllayers=off(off)"},
      {tool_gradient_raster, "preview source=fgbg type=linear blend=normal opacity=100% midpoint=50% dither=on reverse=off "
                             "transparency=on"},
      {tool_line_raster, "width=1px antialias=on | text arrowstart=off arrowend=off arrowwidth=500%(off) "
                         "arrowlength=1000%(off) arrowconcavity=0%(off)"},
      {tool_rect_raster, "hint"},
      {tool_rounded_rect_raster, "radius=10px | hint"},
      {tool_polygon_raster, "sides=5 | hint"},
      {tool_zoom, "resizewindows=off(off) actualpixels fitonscreen"},
      {tool_hand, "actualpixels fitonscreen"},
      {tool_text, "type"},
      {tool_path, "empty"},
      {tool_rect, "empty"},
  };
  for (const auto& [tool, words] : expected) {
    std::string got = shown(tool);
    // The well's and preview's ids end in "well" and "preview".
    EXPECT_EQ(got, words) << wexo_tool_raw_value(tool);
  }
}

TEST_F(OptionsBarRows, every_control_is_named_after_the_key_it_binds) {
  // Collects the key of each option that some control binds, for the check against the whole table
  // at the end.
  std::set<std::string> seen;
  for (int k = 0; k < wexo_tool_count; ++k) {
    const auto tool = static_cast<wexo_tool>(k);
    for (const WexoOptionsControl& c : row(tool)) {
      if (!c.option) continue;
      const std::string_view key = wexo_tool_option_spec(*c.option).key;
      seen.insert(std::string(key));
      // Blend pop-ups carry no id of their own, so only the ending of their key can be checked.
      if (c.kind == Kind::blendMode) {
        EXPECT_TRUE(c.axID.empty()) << key;
        EXPECT_TRUE(key.ends_with(".mode")) << key;
        continue;
      }
      // The 8 dropped characters are "bq.tool.", so "bq.tool.wand.tolerance" must have the id
      // "wexo.opt.wand.tolerance".
      EXPECT_EQ(c.axID, "wexo.opt." + std::string(key.substr(8))) << wexo_tool_raw_value(tool);
      const WexoToolOptionSpec& spec = wexo_tool_option_spec(*c.option);
      if (c.kind == Kind::number) {
        EXPECT_EQ(spec.value, WexoToolOptionValue::number) << key;
      }
      if (c.kind == Kind::check) {
        EXPECT_EQ(spec.value, WexoToolOptionValue::flag) << key;
      }
      if (c.kind == Kind::popup) {
        EXPECT_EQ(spec.value, WexoToolOptionValue::choice) << key;
        // One item per choice in the spec, so a choice added to the table but not to the pop-up
        // fails here.
        EXPECT_EQ(c.items.size(), spec.choices.size()) << key;
      }
    }
  }
  // With the marquee's fixed sizes, every bound key of the table appears in some row.
  opts.set_marqueeStyle(WexoMarqueeStyle::fixed);
  // The loop above ran with the normal style, whose row leaves out the width and height fields, so
  // their keys are gathered in this second pass.
  for (const WexoOptionsControl& c : row(wexo_tool::tool_marquee_ellipse))
    if (c.option) seen.insert(std::string(wexo_tool_option_spec(*c.option).key));
  std::set<std::string> unbound;
  for (const WexoToolOptionSpec& spec : wexo_tool_option_specs())
    if (!seen.count(std::string(spec.key))) unbound.insert(std::string(spec.key));
  // These four have no control of their own: the brush well displays the diameter, hardness and
  // spacing, and the gradient preview carries the stops. A new option that no row binds fails here
  // until it gets a control or joins this list.
  EXPECT_EQ(unbound, (std::set<std::string>{"bq.tool.gradient.stops", "bq.tool.brush.diameter",
                                            "bq.tool.brush.hardness", "bq.tool.brush.spacing"}));
}

TEST_F(OptionsBarRows, the_marquee_size_fields_follow_the_style_and_anti_aliasing_the_tool) {
  struct Case {
    WexoMarqueeStyle style;
    const char* unit;
    double min;
    bool present;
  };
  // Normal has no size fields. Ratio has them without a unit and down to 0.01, while fixed counts
  // whole pixels from 1.
  for (const Case& c : {Case{WexoMarqueeStyle::normal, "", 0, false}, Case{WexoMarqueeStyle::ratio, "", 0.01, true},
                        Case{WexoMarqueeStyle::fixed, "px", 1, true}}) {
    opts.set_marqueeStyle(c.style);
    const std::vector<WexoOptionsControl> controls = row(wexo_tool::tool_marquee_ellipse);
    const std::optional<WexoOptionsControl> width = find(controls, "wexo.opt.marquee.width");
    const std::optional<WexoOptionsControl> height = find(controls, "wexo.opt.marquee.height");
    ASSERT_EQ(width.has_value(), c.present);
    ASSERT_EQ(height.has_value(), c.present);
    // Without the fields both optionals are empty, so the checks that dereference them must be
    // skipped.
    if (!c.present) continue;
    // Right after the pop-up.
    EXPECT_EQ(controls[1], *width);
    // The style pop-up is at index 0, width at 1 and height at 2.
    EXPECT_EQ(controls[2], *height);
    EXPECT_EQ(width->unit, c.unit);
    EXPECT_EQ(width->minValue, c.min);
    EXPECT_EQ(height->maxValue, 30000);
  }
  opts.set_marqueeAntialias(false);
  // Both marquees bind the same option under the same id; only the tool decides whether the box is
  // enabled and which tip it shows.
  const WexoOptionsControl rect = *find(row(wexo_tool::tool_marquee_rect), "wexo.opt.marquee.antialias");
  const WexoOptionsControl ellipse = *find(row(wexo_tool::tool_marquee_ellipse), "wexo.opt.marquee.antialias");
  EXPECT_FALSE(rect.enabled);
  EXPECT_EQ(rect.toolTip, "Anti-aliased applies to the Elliptical Marquee.");
  EXPECT_TRUE(ellipse.enabled);
  EXPECT_EQ(ellipse.toolTip, "Smooth the elliptical selection edge.");
  // Greying the box out keeps the stored value.
  EXPECT_FALSE(opts.marqueeAntialias());
}

TEST_F(OptionsBarRows, the_eraser_well_is_off_only_for_an_exact_block) {
  struct Case {
    const char* stored;
    bool enabled;
    const char* mode_shown;
  };
  // The match is case-sensitive. "Block" is not a known mode, so it reads as the default "brush"
  // and the well stays enabled.
  for (const Case& c : {Case{"block", false, "block"}, Case{"Block", true, "brush"}, Case{"pencil", true, "pencil"},
                        Case{"brush", true, "brush"}}) {
    // Written straight into the settings, so that a spelling outside the known choices gets in as
    // well.
    defaults.set("bq.tool.eraser.mode", c.stored);
    const std::vector<WexoOptionsControl> controls = row(wexo_tool::tool_eraser_raster);
    const std::optional<WexoOptionsControl> well = find(controls, kBrushWellAxID);
    ASSERT_TRUE(well.has_value());
    EXPECT_EQ(controls[1], *well) << "the eraser's well comes second";
    EXPECT_EQ(well->enabled, c.enabled) << c.stored;
    EXPECT_EQ(opts.text(WexoToolOption::eraserMode), c.mode_shown) << c.stored;
  }
  // Block dims no other row's well.
  defaults.set("bq.tool.eraser.mode", "block");
  EXPECT_TRUE(find(row(wexo_tool::tool_paintbrush), kBrushWellAxID)->enabled);
}

TEST_F(OptionsBarRows, the_arrowhead_fields_follow_start_or_end) {
  const char* ids[] = {"wexo.opt.line.arrowwidth", "wexo.opt.line.arrowlength", "wexo.opt.line.arrowconcavity"};
  struct Case {
    bool start, end, enabled;
  };
  // All four combinations: the three fields are enabled when either end has an arrowhead and
  // greyed out only when neither has.
  for (const Case& c : {Case{false, false, false}, Case{false, true, true}, Case{true, false, true}, Case{true, true, true}}) {
    opts.set_lineArrowStart(c.start);
    opts.set_lineArrowEnd(c.end);
    const std::vector<WexoOptionsControl> controls = row(wexo_tool::tool_line_raster);
    for (const char* id : ids) {
      EXPECT_EQ(find(controls, id)->enabled, c.enabled) << id << " start " << c.start << " end " << c.end;
    }
  }
}

TEST_F(OptionsBarRows, the_brush_well_shows_the_shared_brush_in_every_row) {
  opts.set_brushDiameter(40);
  // The tip must show 62, so the hardness is cut down and not rounded to 63. Spacing is left unset
  // and shows its default of 25.
  defaults.set("bq.tool.brush.hardness", 62.9);
  for (wexo_tool tool : {wexo_tool::tool_pencil_raster, wexo_tool::tool_paintbrush, wexo_tool::tool_airbrush,
                         wexo_tool::tool_eraser_raster, wexo_tool::tool_stamp, wexo_tool::tool_smudge,
                         wexo_tool::tool_blur, wexo_tool::tool_sharpen, wexo_tool::tool_dodge, wexo_tool::tool_burn,
                         wexo_tool::tool_sponge, wexo_tool::tool_spot_heal, wexo_tool::tool_heal}) {
    const std::optional<WexoOptionsControl> well = find(row(tool), kBrushWellAxID);
    ASSERT_TRUE(well.has_value()) << wexo_tool_raw_value(tool);
    EXPECT_EQ(well->toolTip, "Brush: 40 px, hardness 62 %, spacing 25 %") << wexo_tool_raw_value(tool);
    EXPECT_EQ(well->a11yValue, "40 px");
    EXPECT_EQ(well->width, 38);
  }
  // The bucket's row has no well, which shows that the well is not simply added to each raster
  // tool.
  EXPECT_FALSE(find(row(wexo_tool::tool_bucket), kBrushWellAxID).has_value());
}

TEST_F(OptionsBarRows, the_gradient_preview_reads_only_an_exact_palette_source) {
  defaults.set("bq.tool.gradient.stops", R"([{"offset":0,"color":"#f00"},{"offset":1,"color":"#00f"}])");
  struct Case {
    const char* stored;
    WexoGradientSource source;
  };
  // Only the exact text "palette" selects the palette; "Palette" falls back to fgbg.
  for (const Case& c : {Case{"palette", WexoGradientSource::palette}, Case{"Palette", WexoGradientSource::fgbg},
                        Case{"fgbg", WexoGradientSource::fgbg}}) {
    defaults.set("bq.tool.gradient.source", c.stored);
    // The preview has to be the first control of the row. It is copied, because the vector it
    // comes from is gone after this statement.
    const WexoOptionsControl chip = row(wexo_tool::tool_gradient_raster).front();
    ASSERT_EQ(chip.kind, Kind::gradientChip);
    EXPECT_EQ(chip.chipSource, c.source) << c.stored;
    // The stops arrive as the same JSON text that was stored, also when the source is fgbg.
    EXPECT_EQ(chip.chipStops, R"([{"offset":0,"color":"#f00"},{"offset":1,"color":"#00f"}])");
  }
}

TEST_F(OptionsBarRows, vector_tools_sharing_a_raster_row_show_it_disabled_saying_why) {
  // These vector tools map to the same rows as raster tools, so they get real controls, all of
  // them greyed out.
  for (wexo_tool tool : {wexo_tool::tool_fhpath, wexo_tool::tool_spray, wexo_tool::tool_eraser,
                         wexo_tool::tool_gradient, wexo_tool::tool_line}) {
    const std::vector<WexoOptionsControl> controls = row(tool);
    // An empty row would pass the loop below without checking anything.
    ASSERT_FALSE(controls.empty());
    EXPECT_FALSE(options_row_works_for(tool));
    for (const WexoOptionsControl& c : controls) {
      EXPECT_FALSE(c.enabled) << wexo_tool_raw_value(tool) << " " << c.axID;
      // The reason replaces each control's usual tip, and it must contain the tool's title.
      EXPECT_EQ(c.toolTip, options_row_disabled_reason(tool));
    }
    EXPECT_NE(options_row_disabled_reason(tool).find(wexo_tool_title(tool)), std::string::npos);
  }
  // Every raster tool with a row is one the raster canvas takes.
  for (int k = 30; k < wexo_tool_count; ++k) {
    // The loop starts at 30, the place of tool_marquee_rect in the enum, so a tool inserted before
    // that would shift the start. It runs to the end and includes tool_straighten, although that
    // tool's row is "none".
    const auto tool = static_cast<wexo_tool>(k);
    EXPECT_TRUE(options_row_works_for(tool)) << wexo_tool_raw_value(tool);
    EXPECT_TRUE(options_row_disabled_reason(tool).empty());
  }
}

TEST_F(OptionsBarRows, options_no_tool_reads_show_disabled_and_say_so) {
  // Wet Edges: no painting engine reads it.
  const std::optional<WexoOptionsControl> wet = find(row(wexo_tool::tool_paintbrush), "wexo.opt.brush.wetedges");
  // The control stays in the row, greyed out with a common tip, instead of disappearing.
  ASSERT_TRUE(wet.has_value());
  EXPECT_FALSE(wet->enabled);
  EXPECT_EQ(wet->toolTip, kOptionUnreadTip);
  EXPECT_FALSE(option_read_by_a_tool(WexoToolOption::brushWetEdges));
  EXPECT_TRUE(option_read_by_a_tool(WexoToolOption::brushPressure));
  const std::optional<WexoOptionsControl> tolerance = find(row(wexo_tool::tool_wand), "wexo.opt.wand.tolerance");
  EXPECT_TRUE(tolerance->enabled);
  // An option that is read keeps its own tip, here one that mentions the commands using the
  // tolerance.
  EXPECT_NE(tolerance->toolTip.find("Grow / Similar"), std::string::npos);
}

TEST_F(OptionsBarRows, painting_blend_pop_ups_disable_the_modes_the_dab_cannot_paint) {
  const std::vector<std::string>& all = WexoBlendModePopup::standardKeys();
  const std::set<std::string> every(all.begin(), all.end());
  const std::set<std::string> normal_only = {"normal"};
  struct Case {
    wexo_tool tool;
    // Points at one of the two sets above: either all standard modes can be painted, or only
    // "normal".
    const std::set<std::string>* painted;
  };
  for (const Case c : {Case{wexo_tool::tool_pencil_raster, &every}, Case{wexo_tool::tool_paintbrush, &every},
                       Case{wexo_tool::tool_airbrush, &every}, Case{wexo_tool::tool_stamp, &every},
                       Case{wexo_tool::tool_blur, &normal_only}, Case{wexo_tool::tool_smudge, &normal_only},
                       Case{wexo_tool::tool_bucket, &every}, Case{wexo_tool::tool_gradient_raster, &every}}) {
    const std::vector<WexoOptionsControl> controls = row(c.tool);
    // Searched by kind, because blend pop-ups have an empty id and find() could not tell them
    // apart from other controls without one.
    const auto blend = std::find_if(controls.begin(), controls.end(),
                                    [](const WexoOptionsControl& k) { return k.kind == WexoOptionsControlKind::blendMode; });
    ASSERT_NE(blend, controls.end()) << wexo_tool_raw_value(c.tool);
    // The pop-up as a whole stays enabled even for blur and smudge; only its single items are
    // disabled.
    EXPECT_TRUE(blend->enabled);
    std::set<std::string> unread(blend->unreadItems.begin(), blend->unreadItems.end());
    // Every listed mode is either painted or disabled, never both.
    for (const std::string& key : all) {
      // Comparing two booleans with NE is an exclusive or: for blur, "normal" is painted and must
      // not be in unread, and each other mode must be.
      EXPECT_NE(c.painted->count(key) == 1, unread.count(key) == 1) << wexo_tool_raw_value(c.tool) << " " << key;
      EXPECT_EQ(option_item_read_by_a_tool(*blend->option, key), c.painted->count(key) == 1) << key;
    }
    // The loop covers only the standard keys. Equal sizes also rule out an unread item that is not
    // among them.
    EXPECT_EQ(unread.size(), all.size() - c.painted->size());
  }
}

TEST_F(OptionsBarRows, pop_ups_list_their_cases_in_order_with_their_titles) {
  const std::optional<WexoOptionsControl> ratio = find(row(wexo_tool::tool_crop), "wexo.opt.crop.ratio");
  // Stops the test before items[10] is read if the list is shorter.
  ASSERT_EQ(ratio->items.size(), 11u);
  // Each pair holds the stored value first and the displayed title second.
  EXPECT_EQ(ratio->items[2], (std::pair<std::string, std::string>{"1:1", "1:1 (Square)"}));
  EXPECT_EQ(ratio->items[10], (std::pair<std::string, std::string>{"4:5", "4:5 (Portrait)"}));
  EXPECT_EQ(ratio->width, 148);
  const std::optional<WexoOptionsControl> sample = find(row(wexo_tool::tool_eyedropper), "wexo.opt.eyedropper.samplesize");
  EXPECT_EQ(sample->items, (std::vector<std::pair<std::string, std::string>>{
                               {"point", "Point Sample"}, {"avg3", "3 by 3 Average"}, {"avg5", "5 by 5 Average"}}));
  const std::optional<WexoOptionsControl> sponge = find(row(wexo_tool::tool_sponge), "wexo.opt.sponge.mode");
  EXPECT_EQ(sponge->items.back().second, "Saturate");
  defaults.set("bq.tool.sponge.mode", "Saturate");
  // "Saturate" is the title and not the stored value, so it is not recognised and the mode falls
  // back to "desaturate".
  EXPECT_EQ(opts.text(WexoToolOption::spongeMode), "desaturate");
}

TEST(OptionsBarLabel, names_the_tool) {
  // The tip and the accessibility text are worded differently: the tip joins the title with an em
  // dash, the other with "for".
  EXPECT_EQ(options_bar_label_tip(wexo_tool::tool_wand), "Options \u2014 Magic Wand");
  EXPECT_EQ(options_bar_label_a11y(wexo_tool::tool_paintbrush), "Options for Paintbrush");
}

}  // namespace

}  // namespace brenlow
