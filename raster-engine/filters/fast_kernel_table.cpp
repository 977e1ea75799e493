/*
 * Looks up a filter id in one constant table and forwards a plane, its rect and the arguments to
 * the handler bound to that id. Both depths take the same path: find the row, refuse with a quoted
 * message when it has no handler for that depth, check the views, then return the handler's own
 * result. The yes/no queries use the same lookup and the same null test, so their answers agree
 * with what the run functions accept.
 */
#include "raster-engine/filters/fast_kernel_table.h"

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/blur_and_stylize_handlers.h"
#include "raster-engine/filters/classic_handlers.h"
#include "raster-engine/filters/distort_args.h"
#include "raster-engine/filters/enhance_handlers.h"
#include "raster-engine/filters/lens_handlers.h"
#include "raster-engine/filters/light_handlers.h"
#include "raster-engine/filters/lighting_args.h"
#include "raster-engine/filters/liquify_handler.h"
#include "raster-engine/filters/noise_and_paint_handlers.h"
#include "raster-engine/filters/optical_blur_handlers.h"
#include "raster-engine/filters/pin_warp_args.h"
#include "raster-engine/filters/render_handlers.h"
#include "raster-engine/filters/texture_handlers.h"

namespace photodoc::fast {

namespace {

// Several ids can share one handler: clouds and plasma both use clouds_handler8, and twirl, wave
// and glass are among those on distort_handler8. The id is not passed to a handler, only args and
// spec, so whatever tells such filters apart must come from those two. The 3x3 filters differ only
// in their Conv3x3 value.
constexpr FastKernelRow kTable[] = {
    {"maximum", min_max_handler8<true>, min_max_handler16<true>},
    {"minimum", min_max_handler8<false>, min_max_handler16<false>},
    {"blur", conv3x3_handler8<Conv3x3::blur>, conv3x3_handler16<Conv3x3::blur>},
    {"blur_more", conv3x3_handler8<Conv3x3::blur_more>, conv3x3_handler16<Conv3x3::blur_more>},
    {"sharpen", conv3x3_handler8<Conv3x3::sharpen>, conv3x3_handler16<Conv3x3::sharpen>},
    {"sharpen_more", conv3x3_handler8<Conv3x3::sharpen_more>, conv3x3_handler16<Conv3x3::sharpen_more>},
    {"sharpen_edges", conv3x3_handler8<Conv3x3::sharpen_edges>, conv3x3_handler16<Conv3x3::sharpen_edges>},
    {"despeckle", conv3x3_handler8<Conv3x3::despeckle>, conv3x3_handler16<Conv3x3::despeckle>},
    {"find_edges", conv3x3_handler8<Conv3x3::find_edges>, conv3x3_handler16<Conv3x3::find_edges>},
    {"trace_contour", conv3x3_handler8<Conv3x3::trace_contour>, conv3x3_handler16<Conv3x3::trace_contour>},
    {"median", median_handler8, median_handler16},
    {"dust_scratches", dust_scratches_handler8, dust_scratches_handler16},
    {"mosaic", mosaic_handler8, mosaic_handler16},
    {"offset", offset_handler8, offset_handler16},
    {"custom", custom_handler8, custom_handler16},
    {"facet", facet_handler8, facet_handler16},
    {"diffuse", diffuse_handler8, diffuse_handler16},
    {"add_noise", add_noise_handler8, add_noise_handler16},
    {"dither", dither_handler8, dither_handler16},
    {"palettize", palettize_handler8, nullptr},
    {"gaussian_blur", gaussian_blur_handler8, gaussian_blur_handler16},
    {"unsharp_mask", unsharp_mask_handler8, unsharp_mask_handler16},
    {"high_pass", high_pass_handler8, high_pass_handler16},
    {"motion_blur", motion_blur_handler8, motion_blur_handler16},
    {"color_halftone", color_halftone_handler8, nullptr},
    {"crystallize", crystallize_handler8, nullptr},
    {"pointillize", pointillize_handler8, nullptr},
    {"hexagonal_pixelate", hexagonal_pixelate_handler8, nullptr},
    {"dot_screen", dot_screen_handler8, nullptr},
    {"local_contrast", local_contrast_handler8, nullptr},
    {"descreen", descreen_handler8, nullptr},
    {"remove_object", remove_object_handler8, nullptr},
    {"average", average_handler8, nullptr},
    {"box_blur", box_blur_handler8, nullptr},
    {"surface_blur", surface_blur_handler8, nullptr},
    {"denoise", denoise_handler8, nullptr},
    {"reduce_jpeg_artifacts", reduce_jpeg_artifacts_handler8, nullptr},
    {"oil_paint", oil_paint_handler8, nullptr},
    {"cartoon", cartoon_handler8, nullptr},
    {"line_art", line_art_handler8, nullptr},
    {"watercolor", watercolor_handler8, nullptr},
    {"clarity", clarity_handler8, nullptr},
    {"texture", texture_handler8, nullptr},
    {"dehaze", dehaze_handler8, nullptr},
    {"smart_sharpen", smart_sharpen_handler8, nullptr},
    {"deblur", deblur_handler8, nullptr},
    {"skin_smoothing", skin_smoothing_handler8, nullptr},
    {"red_eye", red_eye_handler8, nullptr},
    {"emboss", emboss_handler8, nullptr},
    {"solarize", solarize_handler8, nullptr},
    {"glowing_edges", glowing_edges_handler8, nullptr},
    {"halftone_pattern", halftone_pattern_handler8, nullptr},
    {"long_shadow", long_shadow_handler8, nullptr},
    {"clouds", clouds_handler8, nullptr},
    {"difference_clouds", difference_clouds_handler8, nullptr},
    {"plasma", clouds_handler8, nullptr},
    {"vignette", vignette_handler8, nullptr},
    {"bloom", bloom_handler8, nullptr},
    {"radial_blur", radial_blur_handler8, nullptr},
    {"tilt_shift", tilt_shift_handler8, nullptr},
    {"iris_blur", iris_blur_handler8, nullptr},
    {"lens_correction", lens_correction_handler8, nullptr},
    {"defringe", defringe_handler8, nullptr},
    {"perspective", perspective_handler8, nullptr},
    {"displace", distort_handler8, nullptr},
    {"pinch", distort_handler8, nullptr},
    {"polar_coordinates", distort_handler8, nullptr},
    {"ripple", distort_handler8, nullptr},
    {"spherize", distort_handler8, nullptr},
    {"twirl", distort_handler8, nullptr},
    {"wave", distort_handler8, nullptr},
    {"zigzag", distort_handler8, nullptr},
    {"shear", distort_handler8, nullptr},
    {"lens_flare", lens_flare_handler8, nullptr},
    {"light_leak", light_leak_handler8, nullptr},
    {"sunrays", sunrays_handler8, nullptr},
    {"chromatic_aberration", chromatic_aberration_handler8, nullptr},
    {"glitch", glitch_handler8, nullptr},
    {"lens_blur", lens_blur_handler8, nullptr},
    {"glass", distort_handler8, nullptr},
    {"ocean_ripple", distort_handler8, nullptr},
    {"mirror", distort_handler8, nullptr},
    {"kaleidoscope", distort_handler8, nullptr},
    {"perspective_warp", distort_handler8, nullptr},
    {"liquify", liquify_handler8, nullptr},
    {"lighting_effects", lighting_effects_handler8, nullptr},
    {"texturizer", texturizer_handler8, nullptr},
    {"stained_glass", stained_glass_handler8, nullptr},
    {"mosaic_tiles", mosaic_tiles_handler8, nullptr},
    {"patchwork", patchwork_handler8, nullptr},
    {"pin_warp", pin_warp_handler8, nullptr},
};

// Adding or removing a row stops the build until this number is changed too. It does not catch a
// repeated id, whose second row find_row would never reach.
static_assert(std::size(kTable) == 91);

// Linear, case-sensitive scan; null when no row has the id. The result points into kTable, which
// lives as long as the program, so it is not to be freed.
const FastKernelRow* find_row(const std::string& id) {
  for (const FastKernelRow& row : kTable) {
    if (id == row.id) return &row;
  }
  return nullptr;
}

// The inner parentheses make a std::string first; without them prefix would be added to another
// char pointer, which does not compile. The id foo gives: no fast kernel for "foo".
std::string quoted(const char* prefix, const std::string& id) { return prefix + ("\"" + id + "\""); }

}  // namespace

std::span<const FastKernelRow> fast_kernel_table() { return kTable; }

// The spec must be the one that belongs to id: the row is chosen by id alone and the handler then
// sees only spec, so a mismatched pair is not noticed at this level.
bool run_fast_kernel(const std::string& id, const View8& source, const View8& destination, const IRect& rect,
                     const filters::FilterArgs& args, const filters::FilterSpec& spec, std::string* error) {
  const FastKernelRow* row = find_row(id);
  // The id is judged before the views, so an unknown filter is reported as such even when the
  // views are unusable too. Every row now has an 8-bit handler; the null test covers a row added
  // without one.
  if (row == nullptr || row->handler8 == nullptr) {
    set_error(error, quoted("no fast kernel for ", id));
    return false;
  }
  if (!check_views(source, destination, rect, error)) return false;
  return row->handler8(source, destination, rect, args, spec, error);
}

bool run_fast_kernel(const std::string& id, const PlaneRef8& source, const PlaneRef8& destination, const IRect& rect,
                     const filters::FilterArgs& args, const filters::FilterSpec& spec, std::string* error) {
  // Tested before to_view and before the id lookup, so a missing plane is reported even when the
  // id is unknown. Everything else is left to the View8 overload called below.
  if (source.data == nullptr || destination.data == nullptr) {
    set_error(error, "empty plane");
    return false;
  }
  return run_fast_kernel(id, to_view(source), to_view(destination), rect, args, spec, error);
}

bool run_kernel16(const std::string& id, const View16& source, const View16& destination, const IRect& rect,
                  const filters::FilterArgs& args, const filters::FilterSpec& spec, std::string* error) {
  const FastKernelRow* row = find_row(id);
  // There is no fallback to 8 bits: palettize, whose second handler is null, fails here although
  // run_fast_kernel has a handler for it.
  if (row == nullptr || row->handler16 == nullptr) {
    set_error(error, quoted("no 16-bit kernel for ", id));
    return false;
  }
  if (!check_views16(source, destination, rect, error)) return false;
  return row->handler16(source, destination, rect, args, spec, error);
}

// Uses the condition of run_fast_kernel, so true means a run gets past the lookup; the view check
// or the handler can still fail it. An unknown id gives false.
bool has_8bit_kernel(const std::string& id) {
  const FastKernelRow* row = find_row(id);
  return row != nullptr && row->handler8 != nullptr;
}

bool has_16bit_kernel(const std::string& id) {
  const FastKernelRow* row = find_row(id);
  return row != nullptr && row->handler16 != nullptr;
}

// The ids are copied into strings the caller owns. Rows without a 16-bit handler are included, so
// an id from here still needs has_16bit_kernel before run_kernel16.
std::vector<std::string> fast_kernel_ids() {
  std::vector<std::string> ids;
  ids.reserve(std::size(kTable));
  for (const FastKernelRow& row : kTable) ids.emplace_back(row.id);
  return ids;
}

}  // namespace photodoc::fast
