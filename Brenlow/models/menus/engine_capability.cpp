/*
 * Turns a menu selector into a capability number by a linear scan of one constant table, which the
 * accessor also hands out as a span, so the lookup and outside readers see the same rows.
 */
#include "Brenlow/models/menus/engine_capability.h"

namespace brenlow {

namespace {

// A selector stands in one row only, with its colon where it has one; the first hit wins, so a
// repeat in a later row would have no effect.
const std::initializer_list<EngineCapabilityRow> kRows = {
    {4, {"x_bring_to_front", "x_bring_forward", "x_send_backward", "x_send_to_back"}},
    {5, {"x_filter_colors:", "x_filter_blend_colors:"}},
    {6, {"x_filter_arrowheads"}},
    {7, {"x_filter_image_effects"}},
    {8, {"x_outline_stroke"}},
    {9, {"x_offset_path"}},
    {10, {"x_mask_make", "x_mask_release"}},
    {12, {"x_pathfinder:"}},
    {13, {"x_pathfinder_ex:"}},
    {14, {"x_convert_to_path"}},
    {15, {"x_add_anchor_points", "x_subdivide_path"}},
    {16, {"x_change_case:"}},
    {17, {"x_text_align:", "x_text_tracking", "x_text_leading", "x_text_word_spacing"}},
    {18, {"x_create_outlines"}},
    {19, {"x_area_type_options", "x_type_on_path_options"}},
    {20, {"x_text_thread_create", "x_text_thread_release", "x_text_thread_remove"}},
    {21, {"x_rasterize"}},
    {22, {"x_expand"}},
    {23, {"x_fit_rect_to_text"}},
    {24, {"x_type_fit_headline"}},
    {25, {"x_type_wrap_make", "x_type_wrap_release"}},
    {26, {"x_blend_make", "x_blend_release", "x_blend_options"}},
    {27, {"x_crop_marks_make", "x_crop_marks_release"}},
    {28, {"x_expand_appearance"}},
    {29, {"x_flatten_transparency"}},
    {30, {"x_create_gradient_mesh"}},
    {31, {"x_filter_object_mosaic"}},
    {32, {"x_reset_bounding_box"}},
    {37, {"x_group", "x_ungroup"}},
};

}  // namespace

std::span<const EngineCapabilityRow> engineCapabilityRows() { return {kRows.begin(), kRows.size()}; }

int engineCapabilityID(std::optional<std::string_view> action) {
  if (!action) return kNoEngineCapability;
  // Names compare whole: "x_pathfinder:" gives 12, "x_pathfinder_ex:" gives 13, and "x_pathfinder"
  // without the colon falls through to 39.
  for (const EngineCapabilityRow& row : engineCapabilityRows())
    for (std::string_view name : row.actions)
      if (name == *action) return row.capability;
  return kNoEngineCapability;
}

}  // namespace brenlow
