/*
 * Reads the arguments of the enhancement filters and calls their 8-bit kernels on a single plane.
 * Each handler fills an options record from the catalogue row, runs the kernel over the rect and
 * passes on its success flag and error text. Clarity, Texture and Dehaze share one path, enhance,
 * and differ only in the kind number they send. Deblur may first have to estimate the blur from
 * the picture itself, and Remove Object always refuses here.
 */
#include "raster-engine/filters/enhance_handlers.h"

#include <cmath>
#include <string>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/enhance_planes.h"
#include "raster-engine/kernels/deconvolution.h"
#include "raster-engine/kernels/descreen.h"
#include "raster-engine/kernels/inpaint.h"

namespace photodoc::fast {

using filters::FilterArgs;
using filters::FilterSpec;
using filters::find_param;
using filters::int_arg;
using filters::rounded_param;

namespace {

// Passes the two views as arrays of length one. With a single plane there is no brightness to
// derive from several channels, so the kernel works on the plane itself and the luma setting only
// keeps Dehaze off its colour path.
bool enhance(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args, const FilterSpec& spec,
             std::uint8_t kind, std::string* error) {
  EnhanceOptions options;
  options.kind = kind;
  options.luma = EnhanceLuma::other;
  options.amount = find_param(spec, args, "amount");
  options.radius = find_param(spec, args, "radius");
  return enhance_planes(&s, &d, 1, rect, options, error);
}

}  // namespace

bool descreen_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                       const FilterSpec& spec, std::string* error) {
  DescreenOptions o;
  o.screen = rounded_param(spec, args, "screen");
  o.scan_dpi = rounded_param(spec, args, "scan_dpi");
  // Rounded to a whole percent first, then divided as a double: 75 becomes 0.75.
  o.strength = rounded_param(spec, args, "strength") / 100.0;
  o.radius = find_param(spec, args, "radius");
  o.protect = rounded_param(spec, args, "protect");
  o.peaks = rounded_param(spec, args, "peaks");
  o.harmonics = rounded_param(spec, args, "harmonics");
  // The number of peaks picked by the caller. Each has two keys, peak0_fx and peak0_fy, then
  // peak1_fx and so on.
  const int n = int_arg(spec, args, "peak_count", 0, 32, 0);
  for (int i = 0; i < n; ++i) {
    const std::string key = "peak" + std::to_string(i);
    const auto fx = static_cast<float>(find_param(spec, args, key + "_fx"));
    const auto fy = static_cast<float>(find_param(spec, args, key + "_fy"));
    // A pair at 0, 0 is the constant part of the image and not a screen frequency, so it is
    // dropped along with non-finite pairs. The list can therefore be shorter than n.
    if (std::isfinite(fx) && std::isfinite(fy) && !(fx == 0 && fy == 0)) o.peak_list.push_back({fx, fy, 0});
  }
  return descreen_u8(s, d, rect, o, nullptr, error);
}

// Without the selection as its hole one plane holds nothing to remove; a copy
// reported as success would pass for a removal that never happened.
bool remove_object_handler8(const View8&, const View8&, const IRect&, const FilterArgs&, const FilterSpec&,
                            std::string* error) {
  return refuse(error, "Remove Object needs the selection as the hole to fill");
}

bool clarity_handler8(const View8& s, const View8& d, const IRect& r, const FilterArgs& a, const FilterSpec& p,
                      std::string* e) {
  // Kind 0 takes the local Laplacian path in enhance_planes.
  return enhance(s, d, r, a, p, 0, e);
}
bool texture_handler8(const View8& s, const View8& d, const IRect& r, const FilterArgs& a, const FilterSpec& p,
                      std::string* e) {
  // Kind 1 takes the rolling guidance path.
  return enhance(s, d, r, a, p, 1, e);
}
bool dehaze_handler8(const View8& s, const View8& d, const IRect& r, const FilterArgs& a, const FilterSpec& p,
                     std::string* e) {
  // Kind 2 takes the haze removal path, where a negative amount counts as zero strength.
  return enhance(s, d, r, a, p, 2, e);
}

bool smart_sharpen_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                            const FilterSpec& spec, std::string* error) {
  SmartSharpenParams p;
  p.remove = rounded_param(spec, args, "remove");
  p.radius = find_param(spec, args, "radius");
  p.angle = find_param(spec, args, "angle");
  p.amount = find_param(spec, args, "amount");
  p.reduce_noise = find_param(spec, args, "reduce_noise");
  // A switch stored as a number: 0.5 and above is on, and a NaN compares false and is off.
  p.more_accurate = find_param(spec, args, "more_accurate") >= 0.5;
  p.fade_shadow = find_param(spec, args, "fade_shadow");
  p.tonal_width_shadow = find_param(spec, args, "tonal_width_shadow");
  p.fade_highlight = find_param(spec, args, "fade_highlight");
  p.tonal_width_highlight = find_param(spec, args, "tonal_width_highlight");
  p.fade_radius = find_param(spec, args, "fade_radius");
  return smart_sharpen_u8(s, d, rect, p, error);
}

// Both ways end in the same PsfEstimate, so deblur_u8 does not need to know whether the blur was
// measured or entered by hand.
bool deblur_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                     const FilterSpec& spec, std::string* error) {
  const int mode = rounded_param(spec, args, "mode");
  const double size = find_param(spec, args, "size");
  PsfEstimate estimate;
  if (mode == 0) {
    // Mode 0 measures the blur inside the rect, with the size argument passed along. A failed
    // estimate ends the filter before anything is written by deblur_u8.
    if (!estimate_psf(s, rect, -1, estimate, error, size)) return false;
  } else {
    // Mode 0 is taken by the automatic estimate, so the manual kinds sit one higher in the menu:
    // mode 1 is kind 0 and mode 3 is kind 2. This branch relies on mode being at least 1.
    estimate.kind = static_cast<std::uint8_t>(mode - 1);
    estimate.size = size;
    estimate.angle = find_param(spec, args, "angle");
  }
  return deblur_u8(s, d, rect, estimate, find_param(spec, args, "noise"), find_param(spec, args, "amount"), error);
}

}  // namespace photodoc::fast
