/*
 * Looks up a tool's names, icons and keys in one constant table with a row per tool. An accessor
 * turns the enumerator into an index and reads one field of that row; the way back, from a mode
 * name to a tool, is a search of the same rows. Beside the table stand the palette lists, and the
 * raster palette is worked out on request from a fixed order and the flyout groups. None of this
 * data changes once built, so the functions may be called in any order.
 */
#include "Brenlow/models/tools/wexo_tool.h"

#include <algorithm>
#include <set>

namespace brenlow {

namespace {

// The views point at string literals, which live as long as the program, so accessors hand them
// out without a copy. Rows are filled by position, and swapping two string fields here would still
// compile while mixing up their values.
struct ToolRow {
  // Repeats the row's index as an enumerator, so wexo_tool_from_raw can return it directly. It
  // must agree with the position: row 18 holds tool_zoom, whose value is 18.
  wexo_tool tool;
  // Must be unique, since the search by raw value stops at the first match; the two erasers, for
  // instance, are "eraser" and "bqeraser".
  std::string_view raw;
  // Not usable as a key: "Eraser", "Line" and "Gradient" each name both a vector and a raster
  // tool.
  std::string_view title;
  std::string_view image;
  std::string_view symbol;
  bool own_image;
  // Tools may share a letter: J belongs to the airbrush and to both healing brushes, so a key
  // alone does not settle on one tool.
  std::string_view raster_key;
  // Unlike the raster letters, no two rows share one of these; the rows from tool_marquee_rect on
  // leave it empty.
  std::string_view vector_key;
};

// In case order; the index is the case's value.
constexpr ToolRow kTools[wexo_tool_count] = {
    {wexo_tool::tool_fhpath, "fhpath", "Free Hand", "ai_tool_fhpath", "pencil.and.scribble", true, "", ""},
    {wexo_tool::tool_spray, "spray", "Spray", "ai_tool_spray", "paintbrush", true, "", "b"},
    {wexo_tool::tool_eraser, "eraser", "Eraser", "ai_tool_eraser", "eraser", true, "", ""},
    {wexo_tool::tool_line, "line", "Line", "ai_tool_line", "line.diagonal", true, "", "\\"},
    {wexo_tool::tool_rect, "rect", "Rect", "ai_tool_rect", "rectangle", true, "", "m"},
    {wexo_tool::tool_ellipse, "ellipse", "Ellipse", "ai_tool_ellipse", "circle", true, "", "l"},
    {wexo_tool::tool_rounded_rect, "roundedrect", "Rounded Rect", "ai_tool_rounded_rect", "app", true, "", ""},
    {wexo_tool::tool_polygon, "polygon", "Polygon", "ai_tool_polygon", "pentagon", true, "", "g"},
    {wexo_tool::tool_star, "star", "Star", "ai_tool_star", "star", true, "", "s"},
    {wexo_tool::tool_path, "path", "Path", "ai_tool_path", "pencil.tip", true, "P", "p"},
    {wexo_tool::tool_add_anchor, "addanchor", "Add Anchor", "ai_tool_add_anchor", "pencil.tip", true, "P", ""},
    {wexo_tool::tool_del_anchor, "delanchor", "Delete Anchor", "ai_tool_del_anchor", "pencil.tip", true, "P", ""},
    {wexo_tool::tool_convert_anchor, "convertanchor", "Convert Anchor", "ai_tool_convert_anchor", "arrow.triangle.swap", true, "P", ""},
    {wexo_tool::tool_text, "text", "Text", "ai_tool_text", "text.cursor", true, "T", "t"},
    {wexo_tool::tool_text_path, "textpath", "Type on Path", "ai_tool_text_path", "text.cursor", true, "", ""},
    {wexo_tool::tool_text_paragraph, "textparagraph", "Area Type", "ai_tool_text_paragraph", "text.justify.left", true, "", ""},
    {wexo_tool::tool_text_paragraph_skia, "textparagraphskia", "Skia Paragraph", "ai_tool_text_paragraph_skia", "text.justify", false, "", ""},
    {wexo_tool::tool_text_pencil, "textpencil", "Text Pencil", "ai_tool_text_pencil", "signature", false, "", ""},
    {wexo_tool::tool_zoom, "zoom", "Zoom", "ai_tool_zoom", "magnifyingglass", true, "Z", "z"},
    {wexo_tool::tool_eyedropper, "eyedropper", "Eyedropper", "ai_tool_eyedropper", "eyedropper", true, "I", "i"},
    {wexo_tool::tool_scissor, "scissor", "Scissors", "ai_tool_scissor", "scissors", true, "", "c"},
    {wexo_tool::tool_measure, "measure", "Measure", "ai_tool_measure", "ruler", true, "", ""},
    {wexo_tool::tool_gradient, "gradienttool", "Gradient", "ai_tool_gradient", "square.righthalf.filled", true, "", ""},
    {wexo_tool::tool_selection, "select", "Selection", "ai_tool_selection", "cursorarrow", true, "", "v"},
    {wexo_tool::tool_direct_select, "directselect", "Direct Selection", "ai_tool_direct_select", "cursorarrow.and.square.on.square.dashed", true, "A", "a"},
    {wexo_tool::tool_rotate, "xrotate", "Rotate", "ai_tool_rotate", "arrow.triangle.2.circlepath", true, "", ""},
    {wexo_tool::tool_scale, "xscale", "Scale", "ai_tool_scale", "arrow.up.left.and.arrow.down.right", true, "", ""},
    {wexo_tool::tool_reflect, "xreflect", "Reflect", "ai_tool_reflect", "arrow.left.and.right", true, "", ""},
    {wexo_tool::tool_shear, "xshear", "Shear", "ai_tool_shear", "rhombus", true, "", ""},
    {wexo_tool::tool_hand, "xhand", "Hand", "ai_tool_hand", "hand.raised", true, "H", "h"},
    {wexo_tool::tool_marquee_rect, "marqueerect", "Rectangular Marquee", "bq_tool_marquee_rect", "rectangle.dashed", false, "M", ""},
    {wexo_tool::tool_marquee_ellipse, "marqueeellipse", "Elliptical Marquee", "bq_tool_marquee_ellipse", "circle.dashed", false, "M", ""},
    {wexo_tool::tool_lasso, "lasso", "Lasso", "bq_tool_lasso", "lasso", false, "L", ""},
    {wexo_tool::tool_lasso_polygonal, "lassopoly", "Polygonal Lasso", "bq_tool_lasso_polygonal", "lasso", false, "L", ""},
    {wexo_tool::tool_wand, "wand", "Magic Wand", "bq_tool_wand", "wand.and.stars", false, "W", ""},
    {wexo_tool::tool_move_layer, "movelayer", "Move", "bq_tool_move", "cursorarrow", false, "V", ""},
    {wexo_tool::tool_pencil_raster, "bqpencil", "Pencil", "bq_tool_pencil", "pencil", false, "N", ""},
    {wexo_tool::tool_paintbrush, "bqbrush", "Paintbrush", "bq_tool_paintbrush", "paintbrush.pointed", false, "B", ""},
    {wexo_tool::tool_airbrush, "bqairbrush", "Airbrush", "bq_tool_airbrush", "paintbrush", false, "J", ""},
    {wexo_tool::tool_eraser_raster, "bqeraser", "Eraser", "bq_tool_eraser", "eraser", false, "E", ""},
    {wexo_tool::tool_stamp, "bqstamp", "Rubber Stamp", "bq_tool_stamp", "doc.on.doc", false, "S", ""},
    {wexo_tool::tool_smudge, "bqsmudge", "Smudge", "bq_tool_smudge", "hand.draw", false, "R", ""},
    {wexo_tool::tool_blur, "bqblur", "Blur", "bq_tool_blur", "drop", false, "R", ""},
    {wexo_tool::tool_sharpen, "bqsharpen", "Sharpen", "bq_tool_sharpen", "triangle", false, "R", ""},
    {wexo_tool::tool_dodge, "bqdodge", "Dodge", "bq_tool_dodge", "sun.max", false, "O", ""},
    {wexo_tool::tool_burn, "bqburn", "Burn", "bq_tool_burn", "flame", false, "O", ""},
    {wexo_tool::tool_sponge, "bqsponge", "Sponge", "bq_tool_sponge", "circle.hexagongrid", false, "O", ""},
    {wexo_tool::tool_spot_heal, "bqspotheal", "Spot Healing Brush", "bq_tool_spotheal", "bandage.fill", false, "J", ""},
    {wexo_tool::tool_heal, "bqheal", "Healing Brush", "bq_tool_heal", "bandage", false, "J", ""},
    {wexo_tool::tool_bucket, "bqbucket", "Paint Bucket", "bq_tool_bucket", "drop.fill", false, "K", ""},
    {wexo_tool::tool_gradient_raster, "bqgradient", "Gradient", "bq_tool_gradient", "square.righthalf.filled", false, "G", ""},
    {wexo_tool::tool_line_raster, "bqline", "Line", "bq_tool_line", "line.diagonal", false, "U", ""},
    {wexo_tool::tool_rect_raster, "bqrect", "Rectangle", "bq_tool_rect", "rectangle", false, "U", ""},
    {wexo_tool::tool_rounded_rect_raster, "bqroundrect", "Rounded Rectangle", "bq_tool_roundrect", "app", false, "U", ""},
    {wexo_tool::tool_ellipse_raster, "bqellipse", "Ellipse", "bq_tool_ellipse", "oval", false, "U", ""},
    {wexo_tool::tool_polygon_raster, "bqpolygon", "Polygon", "bq_tool_polygon", "pentagon", false, "U", ""},
    {wexo_tool::tool_crop, "bqcrop", "Crop", "bq_tool_crop", "crop", false, "C", ""},
    {wexo_tool::tool_straighten, "straighten", "Straighten", "bq_tool_straighten", "level", false, "", ""},
};

// The enumerator's value is the index and is not range-checked, so the argument must be a real
// enumerator: tool_crop is 56 and reads the 57th row. When an enumerator is added or moved, its
// row has to move to the same place, or later tools read a neighbour's data.
const ToolRow& row(wexo_tool tool) { return kTools[static_cast<int>(tool)]; }

// The fixed order the raster palette's top-level tools are taken from.
constexpr wexo_tool kRasterPaletteOrder[] = {
    wexo_tool::tool_move_layer, wexo_tool::tool_direct_select, wexo_tool::tool_marquee_rect, wexo_tool::tool_lasso,
    wexo_tool::tool_wand, wexo_tool::tool_crop, wexo_tool::tool_straighten, wexo_tool::tool_eyedropper,
    wexo_tool::tool_spot_heal, wexo_tool::tool_heal, wexo_tool::tool_paintbrush, wexo_tool::tool_pencil_raster,
    wexo_tool::tool_airbrush, wexo_tool::tool_stamp, wexo_tool::tool_eraser_raster, wexo_tool::tool_gradient_raster,
    wexo_tool::tool_bucket, wexo_tool::tool_blur, wexo_tool::tool_sharpen, wexo_tool::tool_smudge,
    wexo_tool::tool_dodge, wexo_tool::tool_burn, wexo_tool::tool_sponge, wexo_tool::tool_line_raster,
    wexo_tool::tool_rect_raster, wexo_tool::tool_rounded_rect_raster, wexo_tool::tool_ellipse_raster,
    wexo_tool::tool_polygon_raster, wexo_tool::tool_path, wexo_tool::tool_text, wexo_tool::tool_hand,
    wexo_tool::tool_zoom,
};

}  // namespace

// Inverse of wexo_tool_from_raw: tool_crop gives "bqcrop", and that string gives tool_crop back.
std::string_view wexo_tool_raw_value(wexo_tool tool) { return row(tool).raw; }
std::string_view wexo_tool_title(wexo_tool tool) { return row(tool).title; }
std::string_view wexo_tool_image_name(wexo_tool tool) { return row(tool).image; }
std::string_view wexo_tool_symbol_name(wexo_tool tool) { return row(tool).symbol; }
bool wexo_tool_uses_own_image(wexo_tool tool) { return row(tool).own_image; }
std::string_view wexo_tool_shortcut_key(wexo_tool tool) { return row(tool).raster_key; }
std::string_view wexo_tool_vector_key(wexo_tool tool) { return row(tool).vector_key; }

// Returns an owned string because the vector key has to be changed before it is shown. The hint
// depends on the window: tool_selection gives "V" in a vector window and an empty string in a
// raster one.
std::string wexo_tool_button_shortcut(wexo_tool tool, bool raster_document) {
  if (raster_document) return std::string(wexo_tool_shortcut_key(tool));
  std::string key(wexo_tool_vector_key(tool));
  // The lambda takes unsigned char because std::toupper is undefined for negative values other
  // than EOF. Characters without a capital pass through, so the line tool's backslash stays as it
  // is.
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return key;
}

// Case counts and titles are not searched: "select" gives tool_selection, "Selection" gives
// nullopt, so callers must handle the empty result.
std::optional<wexo_tool> wexo_tool_from_raw(std::string_view raw) {
  for (const ToolRow& r : kTools) {
    if (r.raw == raw) return r.tool;
  }
  return std::nullopt;
}

// The tools named one by one lie scattered below the raster block, so they need a list; the raster
// tools pass by position.
bool wexo_tool_works_on_raster(wexo_tool tool) {
  using enum wexo_tool;
  switch (tool) {
    case tool_path:
    case tool_add_anchor:
    case tool_del_anchor:
    case tool_convert_anchor:
    case tool_zoom:
    case tool_eyedropper:
    case tool_direct_select:
    case tool_hand:
      return true;
    default:
      // Relies on the raster enumerators being contiguous from 30 to 57: tool_blur is 42 and
      // passes, tool_scissor is 20 and fails. A raster tool added after tool_straighten would be
      // refused until the upper bound moves.
      return static_cast<int>(tool) >= static_cast<int>(tool_marquee_rect) &&
             static_cast<int>(tool) <= static_cast<int>(tool_straighten);
  }
}

// The lead is also listed among its group's members, though not always first: tool_line_raster
// comes last in its own group.
const std::vector<std::pair<wexo_tool, std::vector<wexo_tool>>>& raster_groups() {
  using enum wexo_tool;
  // Built on the first call, which the language makes thread-safe, and kept afterwards, so callers
  // may hold the returned reference.
  static const std::vector<std::pair<wexo_tool, std::vector<wexo_tool>>> groups = {
      {tool_move_layer, {tool_move_layer, tool_direct_select}},
      {tool_crop, {tool_crop, tool_straighten}},
      {tool_paintbrush, {tool_paintbrush, tool_pencil_raster}},
      {tool_spot_heal, {tool_spot_heal, tool_heal}},
      {tool_blur, {tool_blur, tool_sharpen, tool_smudge}},
      {tool_dodge, {tool_dodge, tool_burn, tool_sponge}},
      {tool_line_raster,
       {tool_rect_raster, tool_rounded_rect_raster, tool_ellipse_raster, tool_polygon_raster, tool_line_raster}},
  };
  return groups;
}

// Written out by hand with 24 of the 30 vector tools; a new vector tool appears only once it is
// added here.
const std::vector<wexo_tool>& vector_toolbox_order() {
  using enum wexo_tool;
  static const std::vector<wexo_tool> order = {
      tool_selection, tool_direct_select, tool_path,    tool_fhpath,  tool_spray,       tool_eraser,
      tool_line,      tool_rect,          tool_ellipse, tool_rounded_rect, tool_polygon, tool_star,
      tool_text,      tool_text_pencil,   tool_eyedropper, tool_scissor, tool_measure, tool_gradient,
      tool_rotate,    tool_scale,         tool_reflect, tool_shear,   tool_hand,        tool_zoom,
  };
  return order;
}

// Computed afresh on each call. Of the 32 tools in kRasterPaletteOrder, 12 are group members but
// not leads, which leaves 20.
std::vector<wexo_tool> raster_palette_tools() {
  std::set<wexo_tool> in_flyout_only;
  for (const auto& [lead, members] : raster_groups()) in_flyout_only.insert(members.begin(), members.end());
  // Runs after all the inserts, so a lead stays at the top level even if a later group were to
  // list it as a plain member.
  for (const auto& [lead, members] : raster_groups()) in_flyout_only.erase(lead);
  std::vector<wexo_tool> tools;
  // Walking the fixed order keeps the palette's sequence, where the set would give enumerator
  // order. tool_sharpen and tool_smudge drop out, for example, so tool_dodge directly follows
  // tool_blur.
  for (wexo_tool tool : kRasterPaletteOrder) {
    if (!in_flyout_only.count(tool)) tools.push_back(tool);
  }
  return tools;
}

}  // namespace brenlow
