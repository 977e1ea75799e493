#include "Brenlow/models/tools/wexo_tool.h"

namespace brenlow {

namespace {

struct ToolRow {
  wexo_tool tool;
  std::string_view raw;
  std::string_view title;
};

// In case order; the index is the case's value.
constexpr ToolRow kTools[wexo_tool_count] = {
    {wexo_tool::tool_fhpath, "fhpath", "Free Hand"},
    {wexo_tool::tool_spray, "spray", "Spray"},
    {wexo_tool::tool_eraser, "eraser", "Eraser"},
    {wexo_tool::tool_line, "line", "Line"},
    {wexo_tool::tool_rect, "rect", "Rect"},
    {wexo_tool::tool_ellipse, "ellipse", "Ellipse"},
    {wexo_tool::tool_rounded_rect, "roundedrect", "Rounded Rect"},
    {wexo_tool::tool_polygon, "polygon", "Polygon"},
    {wexo_tool::tool_star, "star", "Star"},
    {wexo_tool::tool_path, "path", "Path"},
    {wexo_tool::tool_add_anchor, "addanchor", "Add Anchor"},
    {wexo_tool::tool_del_anchor, "delanchor", "Delete Anchor"},
    {wexo_tool::tool_convert_anchor, "convertanchor", "Convert Anchor"},
    {wexo_tool::tool_text, "text", "Text"},
    {wexo_tool::tool_text_path, "textpath", "Type on Path"},
    {wexo_tool::tool_text_paragraph, "textparagraph", "Area Type"},
    {wexo_tool::tool_text_paragraph_skia, "textparagraphskia", "Skia Paragraph"},
    {wexo_tool::tool_text_pencil, "textpencil", "Text Pencil"},
    {wexo_tool::tool_zoom, "zoom", "Zoom"},
    {wexo_tool::tool_eyedropper, "eyedropper", "Eyedropper"},
    {wexo_tool::tool_scissor, "scissor", "Scissors"},
    {wexo_tool::tool_measure, "measure", "Measure"},
    {wexo_tool::tool_gradient, "gradienttool", "Gradient"},
    {wexo_tool::tool_selection, "select", "Selection"},
    {wexo_tool::tool_direct_select, "directselect", "Direct Selection"},
    {wexo_tool::tool_rotate, "xrotate", "Rotate"},
    {wexo_tool::tool_scale, "xscale", "Scale"},
    {wexo_tool::tool_reflect, "xreflect", "Reflect"},
    {wexo_tool::tool_shear, "xshear", "Shear"},
    {wexo_tool::tool_hand, "xhand", "Hand"},
    {wexo_tool::tool_marquee_rect, "marqueerect", "Rectangular Marquee"},
    {wexo_tool::tool_marquee_ellipse, "marqueeellipse", "Elliptical Marquee"},
    {wexo_tool::tool_lasso, "lasso", "Lasso"},
    {wexo_tool::tool_lasso_polygonal, "lassopoly", "Polygonal Lasso"},
    {wexo_tool::tool_wand, "wand", "Magic Wand"},
    {wexo_tool::tool_move_layer, "movelayer", "Move"},
    {wexo_tool::tool_pencil_raster, "bqpencil", "Pencil"},
    {wexo_tool::tool_paintbrush, "bqbrush", "Paintbrush"},
    {wexo_tool::tool_airbrush, "bqairbrush", "Airbrush"},
    {wexo_tool::tool_eraser_raster, "bqeraser", "Eraser"},
    {wexo_tool::tool_stamp, "bqstamp", "Rubber Stamp"},
    {wexo_tool::tool_smudge, "bqsmudge", "Smudge"},
    {wexo_tool::tool_blur, "bqblur", "Blur"},
    {wexo_tool::tool_sharpen, "bqsharpen", "Sharpen"},
    {wexo_tool::tool_dodge, "bqdodge", "Dodge"},
    {wexo_tool::tool_burn, "bqburn", "Burn"},
    {wexo_tool::tool_sponge, "bqsponge", "Sponge"},
    {wexo_tool::tool_spot_heal, "bqspotheal", "Spot Healing Brush"},
    {wexo_tool::tool_heal, "bqheal", "Healing Brush"},
    {wexo_tool::tool_bucket, "bqbucket", "Paint Bucket"},
    {wexo_tool::tool_gradient_raster, "bqgradient", "Gradient"},
    {wexo_tool::tool_line_raster, "bqline", "Line"},
    {wexo_tool::tool_rect_raster, "bqrect", "Rectangle"},
    {wexo_tool::tool_rounded_rect_raster, "bqroundrect", "Rounded Rectangle"},
    {wexo_tool::tool_ellipse_raster, "bqellipse", "Ellipse"},
    {wexo_tool::tool_polygon_raster, "bqpolygon", "Polygon"},
    {wexo_tool::tool_crop, "bqcrop", "Crop"},
    {wexo_tool::tool_straighten, "straighten", "Straighten"},
};

const ToolRow& row(wexo_tool tool) { return kTools[static_cast<int>(tool)]; }

}  // namespace

std::string_view wexo_tool_raw_value(wexo_tool tool) { return row(tool).raw; }
std::string_view wexo_tool_title(wexo_tool tool) { return row(tool).title; }

std::optional<wexo_tool> wexo_tool_from_raw(std::string_view raw) {
  for (const ToolRow& r : kTools) {
    if (r.raw == raw) return r.tool;
  }
  return std::nullopt;
}

}  // namespace brenlow
