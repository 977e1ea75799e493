/*
 * Turns a filter's named parameters into typed arguments and hands them, with the plane views, to
 * the pixel kernels. The joint functions take a whole plane set, so a kernel can relate the
 * channels to each other; the handlers take one plane and pass it as a set of one or to a
 * single-plane kernel. Source views are addressed in image coordinates, while a destination's row
 * 0, column 0 is the rect's top left corner. No state is kept between calls, and a kernel's result
 * and error text go back to the caller unchanged.
 */
#include "raster-engine/filters/noise_and_paint_handlers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/jpeg_artifacts.h"
#include "raster-engine/filters/painterly_args.h"
#include "raster-engine/filters/retouch_kernels.h"
#include "raster-engine/filters/stylize_kernels.h"

namespace photodoc::fast {

using filters::FilterArgs;
using filters::FilterSpec;
using filters::find_param;

// The braces fill DenoiseArgs by position, so this order must follow the struct's fields: two
// swapped doubles would still compile. The switch arrives as a number and counts as on from 0.5.
DenoiseArgs denoise_args(const FilterSpec& spec, const FilterArgs& args) {
  return {find_param(spec, args, "remove_jpeg_artifact") >= 0.5, find_param(spec, args, "strength"),
          find_param(spec, args, "preserve_details"), find_param(spec, args, "reduce_color_noise"),
          find_param(spec, args, "sharpen_details")};
}

bool denoise_joint(const View8* sources, const View8* destinations, std::int32_t count, const IRect& rect,
                   std::int32_t model, const FilterSpec& spec, const FilterArgs& args, std::string* error) {
  const DenoiseArgs a = denoise_args(spec, args);
  // `error` sits in the middle of this parameter list, ahead of the four strengths.
  return denoise_planes_u8(sources, destinations, count, rect, model, a.remove_jpeg_artifact, error, a.strength,
                           a.preserve_details, a.reduce_color_noise, a.sharpen_details);
}

namespace {

// The painterly kernels differ only in their options type, which lets one helper drive them all.
template <typename Options>
using PainterlyKernel = bool (*)(const View8*, const View8*, std::int32_t, const IRect&, const Options&, StylizeSpace,
                                 std::string*);

// At most eight planes jointly in `space`, more one at a time.
template <typename Options>
bool joint_or_each(PainterlyKernel<Options> kernel, const Options& options, const View8* sources,
                   const View8* destinations, std::int32_t count, const IRect& rect, StylizeSpace space,
                   std::string* error) {
  if (count <= kMaxJointPlanes) return kernel(sources, destinations, count, rect, options, space, error);
  for (std::int32_t k = 0; k < count; ++k) {
    // A plane passed alone has no colour partners, so `space` gives way to Generic. When plane k
    // fails, the planes before it have already been through the kernel, so a false result can
    // leave the destinations partly written.
    if (!kernel(sources + k, destinations + k, 1, rect, options, StylizeSpace::Generic, error)) return false;
  }
  return true;
}

}  // namespace

// Picks the kernel by the spec's id and reads its options once for the whole set. The ids tested
// here and in is_painterly must stay in step: one added only there ends in the refusal at the
// bottom.
bool painterly_joint(const View8* sources, const View8* destinations, std::int32_t count, const IRect& rect,
                     StylizeSpace space, const FilterSpec& spec, const FilterArgs& args, std::string* error) {
  const std::string& id = spec.id;
  if (id == "oil_paint")
    return joint_or_each<OilPaintOptions>(oil_paint_planes, filters::oil_paint_args(spec, args), sources, destinations,
                                          count, rect, space, error);
  if (id == "cartoon")
    return joint_or_each<CartoonOptions>(cartoon_planes, filters::cartoon_args(spec, args), sources, destinations,
                                         count, rect, space, error);
  if (id == "line_art")
    return joint_or_each<XDoGOptions>(xdog_planes, filters::line_art_args(spec, args), sources, destinations, count,
                                      rect, space, error);
  if (id == "watercolor")
    return joint_or_each<WatercolorOptions>(watercolor_planes, filters::watercolor_args(spec, args), sources,
                                            destinations, count, rect, space, error);
  return refuse(error, spec.label + " has no painterly kernel");
}

bool is_painterly(const std::string& id) {
  return id == "oil_paint" || id == "cartoon" || id == "line_art" || id == "watercolor";
}

bool red_eye_joint(const View8* sources, const View8* destinations, std::int32_t count, const IRect& rect, bool rgb,
                   const FilterSpec& spec, const FilterArgs& args, std::string* error) {
  // The count is checked before the loop below, which reads exactly three views and fills arrays
  // of three.
  if (!rgb || count != 3) return refuse(error, kRedEyeNeedsRgb);
  const std::uint8_t* src[3];
  std::uint8_t* dst[3];
  std::int64_t src_strides[3], dst_strides[3];
  for (int k = 0; k < 3; ++k) {
    // Only the source is moved to the rect's corner. With rect.top 20 and rect.left 10, src[k]
    // points at row 20, column 10, while dst[k] stays at the start of its data.
    src[k] = sources[k].row(rect.top) + rect.left;
    src_strides[k] = sources[k].stride;
    dst[k] = destinations[k].data;
    dst_strides[k] = destinations[k].stride;
  }
  return red_eye_rgb(src, src_strides, dst, dst_strides, rect.width(), rect.height(),
                     find_param(spec, args, "pupil_size"), find_param(spec, args, "darken"), 0, error);
}

bool denoise_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                      const FilterSpec& spec, std::string* error) {
  return denoise_joint(&s, &d, 1, rect, kDenoiseIndependent, spec, args, error);
}

bool reduce_jpeg_artifacts_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                                    const FilterSpec& spec, std::string* error) {
  // The parameter acts as a two-way choice, not a size in pixels: 0 gives blocks of 8, 1 gives 16.
  const std::int32_t block = find_param(spec, args, "block_size") >= 0.5 ? 16 : 8;
  return reduce_jpeg_artifacts_u8(s, d, rect, block, error, find_param(spec, args, "blockiness"),
                                  find_param(spec, args, "ringing"));
}

bool oil_paint_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                        const FilterSpec& spec, std::string* error) {
  return oil_paint_planes(&s, &d, 1, rect, filters::oil_paint_args(spec, args), StylizeSpace::Generic, error);
}

bool cartoon_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                      const FilterSpec& spec, std::string* error) {
  return cartoon_planes(&s, &d, 1, rect, filters::cartoon_args(spec, args), StylizeSpace::Generic, error);
}

bool line_art_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                       const FilterSpec& spec, std::string* error) {
  return xdog_planes(&s, &d, 1, rect, filters::line_art_args(spec, args), StylizeSpace::Generic, error);
}

bool watercolor_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                         const FilterSpec& spec, std::string* error) {
  return watercolor_planes(&s, &d, 1, rect, filters::watercolor_args(spec, args), StylizeSpace::Generic, error);
}

// The kernel writes its whole window, which is larger than the destination, so it works into a
// scratch plane from which only the rect is copied.
bool skin_smoothing_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                             const FilterSpec& spec, std::string* error) {
  const std::int32_t radius = filters::rounded_param(spec, args, "radius");
  const std::int32_t margin = skin_smooth_margin(radius);
  // Clipping can make the margin uneven: with a margin of 12, a rect starting at row 5 and column
  // 40 gets a window starting at row 0 and column 28.
  const IRect window = clip_to({rect.top - margin, rect.left - margin, rect.bottom + margin, rect.right + margin},
                               s.rows, s.cols);
  if (window.empty()) return refuse(error, "the Skin Smoothing rect is empty");
  // Rows are packed without padding, so the window's width is also the scratch stride. The cast
  // comes first so that the product is formed in size_t.
  std::vector<std::uint8_t> scratch(static_cast<std::size_t>(window.width()) * window.height());
  // A failure here returns before the destination has been touched.
  if (!skin_smooth_u8(s.row(window.top) + window.left, s.stride, scratch.data(), window.width(), window.width(),
                      window.height(), radius, find_param(spec, args, "amount"), find_param(spec, args, "detail"), 0,
                      error))
    return false;
  for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
    // The offsets are taken from the clipped window, not from `margin`. In the example above, y =
    // 5 reads scratch row 5 from column 12 and writes destination row 0.
    const std::uint8_t* row = scratch.data() + static_cast<std::size_t>(y - window.top) * window.width();
    std::copy_n(row + (rect.left - window.left), rect.width(), d.row(y - rect.top));
  }
  return true;
}

// Keeps the common handler signature, though no argument but `error` is used; the actual work is
// done by red_eye_joint.
bool red_eye_handler8(const View8&, const View8&, const IRect&, const FilterArgs&, const FilterSpec&,
                      std::string* error) {
  return refuse(error, kRedEyeNeedsRgb);
}

}  // namespace photodoc::fast
