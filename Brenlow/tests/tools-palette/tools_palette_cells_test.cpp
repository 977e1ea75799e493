// The Tools palette as data: the fixed grid, the cell kinds, the tips, the
// double-click actions per kind of document, the tools no canvas handles,
// the flyout rows and the remembered slot faces.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/palettes/WexoToolListSlot.h"
#include "Brenlow/models/palettes/tools_palette_cells.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using enum wexo_tool;
using Kind = WexoToolCellKind;
using DC = WexoToolDoubleClick;

// Pins the rules of the Tools palette that need no widget, mostly as tables of expected values
// compared row by row. The grid tests fix which tools have a cell in raster and vector windows and
// check that the rest are reached through tool_slot_tools(). The cell tests cover kinds, double
// clicks, tips and the reason a tool is unavailable, and the flyout tests cover row contents and
// hit testing. The last group reads and writes remembered slot faces in a defaults store that is
// new for each test.
TEST(ToolsPaletteGrid, lists_twenty_tools_two_to_a_row_with_their_cell_kinds) {
  struct Row {
    wexo_tool tool;
    const char* title;
    const char* raw;
    const char* raster_key;
    Kind kind;
  };
  const std::vector<Row> expected = {
      {tool_move_layer, "Move", "movelayer", "V", Kind::group_slot},
      {tool_marquee_rect, "Rectangular Marquee", "marqueerect", "M", Kind::variant},
      {tool_lasso, "Lasso", "lasso", "L", Kind::variant},
      {tool_wand, "Magic Wand", "wand", "W", Kind::plain},
      {tool_crop, "Crop", "bqcrop", "C", Kind::group_slot},
      {tool_eyedropper, "Eyedropper", "eyedropper", "I", Kind::eyedropper_slot},
      {tool_spot_heal, "Spot Healing Brush", "bqspotheal", "J", Kind::group_slot},
      {tool_paintbrush, "Paintbrush", "bqbrush", "B", Kind::group_slot},
      {tool_airbrush, "Airbrush", "bqairbrush", "J", Kind::plain},
      {tool_stamp, "Rubber Stamp", "bqstamp", "S", Kind::plain},
      {tool_eraser_raster, "Eraser", "bqeraser", "E", Kind::eraser_slot},
      {tool_gradient_raster, "Gradient", "bqgradient", "G", Kind::plain},
      {tool_bucket, "Paint Bucket", "bqbucket", "K", Kind::plain},
      {tool_blur, "Blur", "bqblur", "R", Kind::group_slot},
      {tool_dodge, "Dodge", "bqdodge", "O", Kind::group_slot},
      {tool_line_raster, "Line", "bqline", "U", Kind::group_slot},
      {tool_path, "Path", "path", "P", Kind::pen_slot},
      {tool_text, "Text", "text", "T", Kind::text_slot},
      {tool_hand, "Hand", "xhand", "H", Kind::plain},
      {tool_zoom, "Zoom", "zoom", "Z", Kind::plain},
  };
  const std::vector<wexo_tool>& list = tools_palette_list(true);
  ASSERT_EQ(list.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].title);
    EXPECT_EQ(list[i], expected[i].tool);
    EXPECT_EQ(wexo_tool_title(list[i]), expected[i].title);
    EXPECT_EQ(wexo_tool_raw_value(list[i]), expected[i].raw);
    EXPECT_EQ(wexo_tool_shortcut_key(list[i]), expected[i].raster_key);
    EXPECT_EQ(tool_cell_kind(list[i]), expected[i].kind);
  }
}

// Order counts here as well as content, since list[i] is compared with expected[i]. Afterwards the
// test goes through the whole tool enumeration, so a newly added tool is checked without being put
// in a table.
TEST(ToolsPaletteGrid, a_vector_window_gives_every_tool_its_canvas_handles_a_cell_key_and_double_click) {
  struct Row {
    wexo_tool tool;
    Kind kind;
    const char* key;
    DC double_click;
  };
  const std::vector<Row> expected = {
      {tool_selection, Kind::plain, "V", DC::move_dialog},
      {tool_direct_select, Kind::plain, "A", DC::move_dialog},
      {tool_path, Kind::pen_slot, "P", DC::none},
      {tool_fhpath, Kind::plain, "", DC::toggle_brushes},
      {tool_spray, Kind::brush_size_slot, "B", DC::show_brushes},
      {tool_eraser, Kind::brush_size_slot, "", DC::slot_options},
      {tool_line, Kind::plain, "\\", DC::none},
      {tool_rect, Kind::plain, "M", DC::shape_options},
      {tool_ellipse, Kind::plain, "L", DC::shape_options},
      {tool_rounded_rect, Kind::plain, "", DC::shape_options},
      {tool_polygon, Kind::plain, "G", DC::shape_options},
      {tool_star, Kind::plain, "S", DC::shape_options},
      {tool_text, Kind::text_slot, "T", DC::none},
      {tool_text_pencil, Kind::text_pencil_slot, "", DC::slot_options},
      {tool_eyedropper, Kind::eyedropper_slot, "I", DC::slot_options},
      {tool_scissor, Kind::plain, "C", DC::none},
      {tool_measure, Kind::plain, "", DC::none},
      {tool_gradient, Kind::plain, "", DC::none},
      {tool_rotate, Kind::plain, "", DC::transform_dialog},
      {tool_scale, Kind::plain, "", DC::transform_dialog},
      {tool_reflect, Kind::plain, "", DC::transform_dialog},
      {tool_shear, Kind::plain, "", DC::transform_dialog},
      {tool_hand, Kind::plain, "H", DC::fit_in_window},
      {tool_zoom, Kind::plain, "Z", DC::actual_size},
      // Outside the toolbox's order: its own cell after the others.
      {tool_text_paragraph_skia, Kind::plain, "", DC::none},
  };
  const std::vector<wexo_tool>& list = tools_palette_list(false);
  // Fatal on purpose: the loop below indexes list with the positions of expected, and a shorter
  // list would be read past its end.
  ASSERT_EQ(list.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(std::string(wexo_tool_title(expected[i].tool)));
    EXPECT_EQ(list[i], expected[i].tool);
    EXPECT_EQ(tool_cell_kind(list[i]), expected[i].kind);
    EXPECT_EQ(wexo_tool_button_shortcut(list[i], false), expected[i].key);
    EXPECT_EQ(tool_cell_double_click(list[i], false), expected[i].double_click);
    EXPECT_FALSE(tool_unavailable_reason(list[i], false)) << "every cell can be used";
  }
  EXPECT_EQ(transform_dialog_kind(tool_rotate), "rotate");
  EXPECT_EQ(transform_dialog_kind(tool_shear), "shear");
  // A tool without a transform dialog answers with empty text, not with an error.
  EXPECT_EQ(transform_dialog_kind(tool_rect), "");

  // Each tool the vector canvas handles is reached from one cell or slot
  // flyout; no tool has two cells.
  for (int index = 0; index < wexo_tool_count; ++index) {
    // The cast relies on the enumerators running from 0 to wexo_tool_count - 1 without gaps.
    const auto tool = static_cast<wexo_tool>(index);
    SCOPED_TRACE(std::string(wexo_tool_title(tool)));
    // At most one, not exactly one: a tool found only in a slot's flyout counts 0 here.
    EXPECT_LE(std::count(list.begin(), list.end(), tool), 1);
    // Asks the slot of each listed tool. A plain cell takes part too, so tool_slot_tools() has to
    // return the tool itself for a tool that has no companions.
    const bool reached = std::any_of(list.begin(), list.end(), [&](wexo_tool listed) {
      const std::vector<wexo_tool> tools = tool_slot_tools(listed);
      return std::find(tools.begin(), tools.end(), tool) != tools.end();
    });
    // Works in both directions: a tool the vector canvas handles but no slot lists fails, and so
    // does a listed tool that has a reason to be unavailable.
    EXPECT_EQ(reached, !tool_unavailable_reason(tool, false));
  }
}

// Checks the raster list from the other side: these tools must be missing as cells and still be
// present in the tools of some listed slot, otherwise the user could not get at them with the
// palette.
TEST(ToolsPaletteGrid, group_members_and_partners_have_no_cell_of_their_own_but_a_slot_lists_them) {
  const std::vector<wexo_tool>& list = tools_palette_list(true);
  for (wexo_tool hidden : {tool_direct_select, tool_straighten, tool_pencil_raster, tool_heal, tool_sharpen,
                           tool_smudge, tool_burn, tool_sponge, tool_rect_raster, tool_rounded_rect_raster,
                           tool_ellipse_raster, tool_polygon_raster, tool_marquee_ellipse, tool_lasso_polygonal,
                           tool_add_anchor, tool_text_path, tool_text_pencil}) {
    SCOPED_TRACE(std::string(wexo_tool_title(hidden)));
    EXPECT_EQ(std::count(list.begin(), list.end(), hidden), 0);
    const bool reached = std::any_of(list.begin(), list.end(), [&](wexo_tool listed) {
      const std::vector<wexo_tool> tools = tool_slot_tools(listed);
      return std::find(tools.begin(), tools.end(), hidden) != tools.end();
    });
    EXPECT_TRUE(reached);
  }
  // The shape group lists Line last although Line is its head.
  EXPECT_EQ(tool_slot_tools(tool_line_raster),
            (std::vector<wexo_tool>{tool_rect_raster, tool_rounded_rect_raster, tool_ellipse_raster,
                                    tool_polygon_raster, tool_line_raster}));
}

// The kind depends on the tool alone, not on the document. A group member that is not the head,
// such as tool_heal, has no slot of its own and comes out as plain.
TEST(ToolsPaletteCells, dispatch_tests_special_tools_before_group_heads) {
  EXPECT_EQ(tool_cell_kind(tool_spray), Kind::brush_size_slot);
  EXPECT_EQ(tool_cell_kind(tool_eraser), Kind::brush_size_slot);
  EXPECT_EQ(tool_cell_kind(tool_text_pencil), Kind::text_pencil_slot);
  EXPECT_EQ(tool_cell_kind(tool_selection), Kind::plain);
  EXPECT_EQ(tool_cell_kind(tool_heal), Kind::plain);
}

// Gives each listed tool its action in a raster and in a vector window. Group and variant slots
// act alike in both, while plain raster tools such as the wand fall to none in a vector window.
// The eyedropper differs in kind: the options bar for raster, its own options for vector.
TEST(ToolsPaletteCells, double_click_actions_per_document_kind) {
  struct Case {
    wexo_tool listed;
    DC raster;
    DC vector;
  };
  const std::vector<Case> cases = {
      {tool_zoom, DC::actual_size, DC::actual_size},
      {tool_hand, DC::fit_in_window, DC::fit_in_window},
      {tool_airbrush, DC::options_bar_and_brushes, DC::none},
      {tool_stamp, DC::options_bar_and_brushes, DC::none},
      {tool_wand, DC::options_bar, DC::none},
      {tool_bucket, DC::options_bar, DC::none},
      {tool_gradient_raster, DC::options_bar, DC::none},
      {tool_marquee_rect, DC::options_bar, DC::options_bar},
      {tool_lasso, DC::options_bar, DC::options_bar},
      {tool_paintbrush, DC::options_bar_and_brushes, DC::options_bar_and_brushes},
      {tool_spot_heal, DC::options_bar_and_brushes, DC::options_bar_and_brushes},
      {tool_blur, DC::options_bar_and_brushes, DC::options_bar_and_brushes},
      {tool_dodge, DC::options_bar_and_brushes, DC::options_bar_and_brushes},
      {tool_move_layer, DC::options_bar, DC::options_bar},
      {tool_crop, DC::options_bar, DC::options_bar},
      {tool_line_raster, DC::options_bar, DC::options_bar},
      {tool_eraser_raster, DC::options_bar_and_brushes, DC::none},
      {tool_path, DC::none, DC::none},
      {tool_text, DC::none, DC::none},
      {tool_eyedropper, DC::options_bar, DC::slot_options},
      {tool_spray, DC::show_brushes, DC::show_brushes},
      {tool_eraser, DC::slot_options, DC::slot_options},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(wexo_tool_title(c.listed)));
    EXPECT_EQ(tool_cell_double_click(c.listed, true), c.raster);
    EXPECT_EQ(tool_cell_double_click(c.listed, false), c.vector);
  }
}

// Calls the plain cell's rule directly, without the choice by cell kind that
// tool_cell_double_click() makes first. That allows asking about tools such as tool_pencil_raster
// and tool_heal, which have no cell in the raster grid.
TEST(ToolsPaletteCells, plain_double_click_of_the_vector_tools) {
  struct Case {
    wexo_tool tool;
    DC vector;
  };
  const std::vector<Case> cases = {
      {tool_fhpath, DC::toggle_brushes},     {tool_rect, DC::shape_options},
      {tool_star, DC::shape_options},        {tool_selection, DC::move_dialog},
      {tool_direct_select, DC::move_dialog}, {tool_shear, DC::transform_dialog},
      {tool_rotate, DC::transform_dialog},   {tool_line, DC::none},
      {tool_pencil_raster, DC::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(wexo_tool_title(c.tool)));
    EXPECT_EQ(plain_cell_double_click(c.tool, false), c.vector);
  }
  // Pencil … Healing Brush bring the Brushes palette; the tool after them
  // (Paint Bucket) and the one before (Move) do not.
  EXPECT_EQ(plain_cell_double_click(tool_pencil_raster, true), DC::options_bar_and_brushes);
  // In a raster window the answer goes by the tool's place in a range of the enumeration, so
  // moving an enumerator can change which tools bring the Brushes palette.
  EXPECT_EQ(plain_cell_double_click(tool_heal, true), DC::options_bar_and_brushes);
  EXPECT_EQ(plain_cell_double_click(tool_bucket, true), DC::options_bar);
  EXPECT_EQ(plain_cell_double_click(tool_move_layer, true), DC::options_bar);
}

// The texts are compared whole, dashes and arrows included, so a change of wording has to be made
// here too.
TEST(ToolsPaletteCells, help_tips) {
  EXPECT_EQ(plain_cell_help(tool_zoom), "Zoom (double-click for 100%)");
  EXPECT_EQ(plain_cell_help(tool_hand), "Hand (double-click to fit the image in the window)");
  EXPECT_EQ(plain_cell_help(tool_fhpath), "Free Hand (double-click to show/hide the Brushes palette)");
  EXPECT_EQ(plain_cell_help(tool_wand), "Magic Wand");
  // rfind with start 0 can match only at the very beginning, which makes this a test for a prefix.
  // The rest of the long tip is left free.
  EXPECT_EQ(plain_cell_help(tool_bucket).rfind("Paint Bucket (K) \u2014 click to fill", 0), 0u);
  EXPECT_EQ(variant_cell_help(tool_marquee_rect),
            "Rectangular Marquee (\u21e7M cycles the variant; double-click for its options)");
  EXPECT_EQ(variant_cell_help(tool_lasso_polygonal),
            "Polygonal Lasso (\u21e7L cycles the variant; double-click for its options)");
  // The tip opens with the tool on the face, here Sharpen, and then names the group in flyout
  // order, whichever member is showing.
  EXPECT_EQ(group_slot_help(tool_sharpen, tool_slot_tools(tool_blur)),
            "Sharpen \u2014 long-press for Blur / Sharpen / Smudge; double-click for its options");
  EXPECT_EQ(eraser_slot_help(WexoEraserMode::brush),
            "Eraser (Brush) \u2014 click the arrow or long-press for Brush / Block");
  // Pencil can be the present mode and is named as such, but the choices offered stay Brush and
  // Block.
  EXPECT_EQ(eraser_slot_help(WexoEraserMode::pencil),
            "Eraser (Pencil) \u2014 click the arrow or long-press for Brush / Block");
}

// The first argument is the cell's own tool, the second the current one. Only the cell's own
// partner replaces the face: with the elliptical marquee current, the lasso cell still shows the
// lasso. Nothing is remembered, so choosing the wand brings the rectangle back.
TEST(ToolsPaletteCells, variant_face_is_the_partner_only_while_it_is_current) {
  EXPECT_EQ(variant_face(tool_marquee_rect, tool_marquee_ellipse), tool_marquee_ellipse);
  EXPECT_EQ(variant_face(tool_marquee_rect, tool_wand), tool_marquee_rect);
  EXPECT_EQ(variant_face(tool_lasso, tool_lasso_polygonal), tool_lasso_polygonal);
  EXPECT_EQ(variant_face(tool_lasso, tool_marquee_ellipse), tool_lasso);
}

// No value means the tool can be used in that kind of window. Otherwise the text is the tool's
// title followed by the kind of document it needs, and the same text ends up in the tips of
// disabled cells and rows.
TEST(ToolsPaletteCells, a_tool_no_canvas_handles_is_unavailable_with_the_reason) {
  struct Case {
    wexo_tool tool;
    bool raster;
    std::optional<std::string> reason;
  };
  // Each row is tool, raster window or not, and the expected reason. Several tools appear twice,
  // once for each kind of window, to show that the answer turns on the document and not on the
  // tool alone.
  const std::vector<Case> cases = {
      // Raster windows: the raster tools and the vector road's pen, zoom and hand.
      {tool_marquee_rect, true, std::nullopt},
      {tool_lasso_polygonal, true, std::nullopt},
      {tool_paintbrush, true, std::nullopt},
      {tool_straighten, true, std::nullopt},
      {tool_polygon_raster, true, std::nullopt},
      {tool_eyedropper, true, std::nullopt},
      {tool_direct_select, true, std::nullopt},
      {tool_path, true, std::nullopt},
      {tool_zoom, true, std::nullopt},
      {tool_hand, true, std::nullopt},
      // Type makes type layers in raster windows; Type on Path and the
      // anchors work on vector art only.
      {tool_text, true, std::nullopt},
      {tool_text_paragraph, true, std::nullopt},
      {tool_text_path, true, "Type on Path works in vector documents only."},
      {tool_text_paragraph, false, std::nullopt},
      {tool_text_path, false, std::nullopt},
      {tool_add_anchor, true, "Add Anchor works in vector documents only."},
      {tool_add_anchor, false, std::nullopt},
      {tool_convert_anchor, false, std::nullopt},
      // Vector windows: the raster tools say where they work.
      {tool_wand, false, "Magic Wand works in raster images only."},
      {tool_eraser_raster, false, "Eraser works in raster images only."},
      {tool_path, false, std::nullopt},
      {tool_zoom, false, std::nullopt},
      // Free Hand draws once its canvas tool records strokes.
      {tool_fhpath, false, std::nullopt},
      // The transform tools and the scissors work on vector art only.
      {tool_rotate, false, std::nullopt},
      {tool_scale, false, std::nullopt},
      {tool_reflect, false, std::nullopt},
      {tool_shear, false, std::nullopt},
      {tool_scissor, false, std::nullopt},
      {tool_gradient, false, std::nullopt},
      {tool_rotate, true, "Rotate works in vector documents only."},
      {tool_scissor, true, "Scissors works in vector documents only."},
      // The Text Pencil writes along vector strokes only.
      {tool_text_pencil, false, std::nullopt},
      {tool_text_pencil, true, "Text Pencil works in vector documents only."},
      {tool_eyedropper, false, std::nullopt},
      {tool_eyedropper, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(wexo_tool_title(c.tool)) + (c.raster ? " raster" : " vector"));
    EXPECT_EQ(tool_unavailable_reason(c.tool, c.raster), c.reason);
  }
  // The reason goes on a line of its own below the tip. For a usable tool the tip comes back
  // unchanged, without a trailing line break.
  EXPECT_EQ(tip_with_reason("Type on Path", tool_text_path, true),
            "Type on Path\nType on Path works in vector documents only.");
  EXPECT_EQ(tip_with_reason("Zoom", tool_zoom, true), "Zoom");
}

// Builds the rows of the pen slot twice, for a raster and for a vector window, with the same tool
// current. Keys, the check mark, identifiers and the enabled state are derived for each row from
// its tool and the kind of document.
TEST(ToolsPaletteFlyoutRows, keys_follow_the_document_kind_and_unusable_rows_are_disabled) {
  const std::vector<wexo_tool> pen = tool_slot_tools(tool_path);
  const std::vector<WexoToolFlyoutRow> raster = tool_flyout_rows(pen, tool_del_anchor, true);
  const std::vector<WexoToolFlyoutRow> vector = tool_flyout_rows(pen, tool_del_anchor, false);
  // Both sizes are fatal checks because the loop reads four rows from each list.
  ASSERT_EQ(raster.size(), 4u);
  ASSERT_EQ(vector.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(raster[i].name);
    EXPECT_EQ(raster[i].key, "P");
    // In a raster window the four rows share the letter P. In a vector window only Path, the first
    // row, has it and the anchor tools show no key.
    EXPECT_EQ(vector[i].key, i == 0 ? "P" : "");
    EXPECT_EQ(raster[i].selected, pen[i] == tool_del_anchor);
    // Rows are named after the tool's raw value, so the Path row is wexo.tool.path even though the
    // slot button itself goes by wexo.tool.pen. The widget tests find rows by these names.
    EXPECT_EQ(raster[i].identifier, "wexo.tool." + std::string(wexo_tool_raw_value(pen[i])));
    // Path is the one pen tool a raster window can use, so the three anchor rows are greyed there.
    EXPECT_EQ(raster[i].enabled, i == 0);
  }
  EXPECT_EQ(raster[1].tip, "Add Anchor\nAdd Anchor works in vector documents only.");
  // A vector letter shows upper-cased.
  const std::vector<WexoToolFlyoutRow> move = tool_flyout_rows(tool_slot_tools(tool_move_layer), tool_selection, false);
  // The second row carries A, the vector key the grid test gives tool_direct_select; the first
  // row's tool has no vector letter and stays blank.
  EXPECT_EQ(move[1].key, "A");
  EXPECT_EQ(move[0].key, "");
}

// Turns a height inside the flyout into a row number. A row owns its upper edge but not its lower
// one, and a height above the first row, below the last one or missing altogether picks nothing.
TEST(ToolsPaletteFlyoutRows, a_release_lands_on_the_row_under_it) {
  struct Case {
    std::optional<double> y;
    std::size_t rows;
    std::optional<std::size_t> row;
  };
  // Rows here are 24 points high: 23.9 is row 0, 24.0 already row 1, and 60 / 24 = 2.5 gives row
  // 2. Four rows end at 96, which is therefore outside, as 48 is when there are only two.
  const std::vector<Case> cases = {
      {std::nullopt, 4, std::nullopt}, {0.0, 4, 0u},          {23.9, 4, 0u}, {24.0, 4, 1u},
      {60.0, 4, 2u},                   {95.9, 4, 3u},          {96.0, 4, std::nullopt},
      {-30.0, 4, std::nullopt},        {48.0, 2, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y ? std::to_string(*c.y) : "none");
    EXPECT_EQ(flyout_row_at(c.y, kToolFlyoutRowHeight, c.rows), c.row);
  }
  // The eraser's 22-point rows: 22 … 44 is Block.
  EXPECT_EQ(flyout_row_at(30.0, kEraserFlyoutRowHeight, 2), 1u);
  // Two rows of 22 end at exactly 44, so the bottom edge belongs to no row.
  EXPECT_EQ(flyout_row_at(44.0, kEraserFlyoutRowHeight, 2), std::nullopt);
}

// Gives each test an empty defaults store in a directory of its own, so faces remembered by one
// test cannot show up in another.
class ToolListSlotTest : public ::testing::Test {
 protected:
  korvi::testing::TempDir dir_;
  // Must stay below dir_: members are initialised in the order of declaration and this path is
  // taken from dir_. In destruction the store also goes before the directory.
  platform::UserDefaults defaults_{dir_.path() / "defaults.json"};
};

// The pen and text slots have fixed keys, while a group slot adds its head's raw value to a common
// prefix. With nothing stored the face is the head, even for the shape group, whose flyout lists
// Line last.
TEST_F(ToolListSlotTest, keys_and_faces_of_a_fresh_install) {
  EXPECT_EQ(WexoToolListSlot(tool_path).key(), "WexoPenSlotSubTool");
  EXPECT_EQ(WexoToolListSlot(tool_text).key(), "WexoTextSlotSubTool");
  // Built from the head's raw value, so renaming that value would lose the faces users have
  // stored.
  EXPECT_EQ(WexoToolListSlot(tool_paintbrush).key(), "WexoToolGroupFace.bqbrush");
  EXPECT_EQ(WexoToolListSlot(tool_path).face(defaults_), tool_path);
  EXPECT_EQ(WexoToolListSlot(tool_text).face(defaults_), tool_text);
  EXPECT_EQ(WexoToolListSlot(tool_line_raster).face(defaults_), tool_line_raster);
}

// Two rules for reading are compared: a group slot accepts only a member of its own group, the pen
// and text slots accept any tool the stored value names. That is why bqburn is refused by the
// paintbrush slot while zoom is accepted by the text slot.
TEST_F(ToolListSlotTest, stored_faces_read_by_the_slot_rules) {
  struct Case {
    wexo_tool listed;
    const char* stored;
    wexo_tool face;
  };
  const std::vector<Case> cases = {
      {tool_paintbrush, "bqpencil", tool_pencil_raster},
      // Another group's tool, or no tool at all, shows the head.
      {tool_paintbrush, "bqburn", tool_paintbrush},
      {tool_dodge, "nonsense", tool_dodge},
      // The pen and text slots show any tool the value names.
      {tool_path, "delanchor", tool_del_anchor},
      {tool_text, "zoom", tool_zoom},
      {tool_text, "Text", tool_text},
      {tool_path, "", tool_path},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    const WexoToolListSlot slot(c.listed);
    // The cases share one store, and some share a key, so each one writes its value before it
    // reads.
    defaults_.set(slot.key(), std::string(c.stored));
    EXPECT_EQ(slot.face(defaults_), c.face);
    // Reading never rewrites the stored value.
    EXPECT_EQ(defaults_.get_string(slot.key(), ""), c.stored);
  }
}

// follow() returns true only when it stored a new face. It leaves the store alone when the current
// tool is not in the slot's list or is the face already, so it can be called after any change of
// tool without needless writes.
TEST_F(ToolListSlotTest, the_face_follows_a_current_tool_of_its_own_list_only) {
  const WexoToolListSlot blur(tool_blur);
  EXPECT_FALSE(blur.follow(defaults_, tool_wand));
  // Checks that the key is absent, not just that the face looks right: a fallback to the head
  // would hide a stray write.
  EXPECT_FALSE(defaults_.contains(blur.key()));
  // The default face equals the head: nothing is written.
  EXPECT_FALSE(blur.follow(defaults_, tool_blur));
  EXPECT_TRUE(blur.follow(defaults_, tool_smudge));
  EXPECT_EQ(blur.face(defaults_), tool_smudge);
  // The same tool again: the stored face already matches, so there is nothing to report.
  EXPECT_FALSE(blur.follow(defaults_, tool_smudge));
  // is_current() asks whether the tool belongs to the slot's list, not whether it is the face.
  // Sharpen counts although Smudge is showing, and Burn belongs to the dodge slot.
  EXPECT_TRUE(blur.is_current(tool_sharpen));
  EXPECT_FALSE(blur.is_current(tool_burn));
  // Storing the face that already is writes it again.
  blur.store_face(defaults_, tool_smudge);
  EXPECT_EQ(defaults_.get_string(blur.key(), ""), "bqsmudge");
}

}  // namespace
}  // namespace brenlow
