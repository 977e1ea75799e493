/*
 * Runs the filters that need all colour planes at once, although the caller asks for one channel
 * at a time. The first request for a colour channel gathers the source planes, runs the kernel
 * chosen by the filter's id and keeps the results in the request; later channels only copy their
 * plane out of it. Result planes start at 0, 0, while the sources are addressed through the rect.
 */
#include "raster-engine/filters/joint_filters.h"

#include <algorithm>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/enhance_planes.h"
#include "raster-engine/filters/filter_planes.h"
#include "raster-engine/filters/lens_handlers.h"
#include "raster-engine/filters/noise_and_paint_handlers.h"
#include "raster-engine/kernels/dither.h"
#include "raster-engine/kernels/inpaint.h"
#include "raster-engine/kernels/palettize.h"

namespace photodoc::filters {

namespace {

// Colour space of the joint kernels: 0 RGB with three planes, 1 Lab with
// three planes, 2 anything else.
int colour_space(const KernelRequest& r, std::size_t planes) {
  // The plane count is tested first, so an RGB or Lab document with any other number of planes is
  // treated as generic.
  if (planes != 3) return 2;
  if (r.document_mode == Mode::RGB) return 0;
  if (r.document_mode == Mode::Lab) return 1;
  return 2;
}

// Fills the results with unchanged pixels when a filter has nothing to work on.
void copy_sources(const std::vector<fast::View8>& sources, std::vector<Plane8>& results, const IRect& rect) {
  for (std::size_t m = 0; m < sources.size(); ++m) copy_rect_rows(sources[m], fast::to_view(results[m]), rect);
}

// Runs the filter's joint kernel from the sources' rect into the results.
bool run_kernel(KernelRequest& r, const std::vector<fast::View8>& sources, std::vector<Plane8>& results,
                const IRect& rect, std::string* error) {
  const FilterSpec& spec = *r.spec;
  const FilterArgs& args = *r.args;
  const std::string& id = spec.id;
  const auto count = static_cast<int>(sources.size());
  // These views point into the planes of results, so that vector must not be resized or its planes
  // replaced while a kernel runs.
  std::vector<fast::View8> outs;
  outs.reserve(results.size());
  for (Plane8& p : results) outs.push_back(fast::to_view(p));
  const int amount = rounded_param(spec, args, "amount");
  const bool serpentine = find_param(spec, args, "serpentine") >= 0.5;

  if (id == "palettize") {
    const int choice = rounded_param(spec, args, "dither");
    // Choice 0 stays 0 and the others move up by one, so value 1 is skipped: choice 1 gives 2 and
    // choice 12 gives 13, the cap. The dither filter below maps its own list differently, adding
    // one to each entry.
    const auto method = static_cast<fast::DitherMethod>(choice == 0 ? 0 : std::min(choice + 1, 13));
    return fast::palettize(sources.data(), outs.data(), static_cast<unsigned>(count), rect,
                           rounded_param(spec, args, "colors"), rounded_param(spec, args, "palette"),
                           rounded_param(spec, args, "method"), method, amount, serpentine, nullptr, nullptr, 0,
                           error);
  }
  if (id == "dither") {
    // Dithering works on one grey plane of the rect's size, which is why its own rect starts at 0,
    // 0 rather than at the document position.
    Plane8 grey = Plane8::allocate(rect.height(), rect.width(), 0);
    if (!grey.has_data()) return refuse(error, "could not allocate the luminance plane");
    grey_rows(sources, r.document_mode, rect, fast::to_view(grey));
    Plane8 dithered = Plane8::allocate(rect.height(), rect.width(), 0);
    if (!dithered.has_data()) return refuse(error, "could not allocate the dithered plane");
    const auto method = static_cast<fast::DitherMethod>(rounded_param(spec, args, "method") + 1);
    if (!fast::dither_u8(fast::to_view(grey), fast::to_view(dithered), {0, 0, rect.height(), rect.width()}, method,
                         rounded_param(spec, args, "levels"), amount, serpentine, error))
      return false;
    // Every result plane gets the same dithered pattern.
    for (Plane8& out : results) copy_rect_rows(fast::to_view(dithered), fast::to_view(out), {0, 0, rect.height(), rect.width()});
    return true;
  }
  if (id == "remove_object") {
    const fast::View8& hole = r.hole_view;
    // Without a ready mask of exactly the rect's size, the pixels pass through unchanged and the
    // call still succeeds.
    if (!r.hole_mask_ready || hole.rows != rect.height() || hole.cols != rect.width()) {
      copy_sources(sources, results, rect);
      return true;
    }
    return fast::inpaint(sources.data(), outs.data(), count, rect, hole.data, hole.stride,
                         rounded_param(spec, args, "method"), rounded_param(spec, args, "patch"),
                         find_param(spec, args, "radius"), rounded_param(spec, args, "sample"), nullptr, error);
  }
  if (id == "clarity" || id == "texture" || id == "dehaze") {
    fast::EnhanceOptions options;
    options.kind = static_cast<std::uint8_t>(id == "clarity" ? 0 : id == "texture" ? 1 : 2);
    // colour_space's numbers are cast directly, so its 0, 1 and 2 must stay in step with the
    // values of EnhanceLuma.
    options.luma = static_cast<fast::EnhanceLuma>(colour_space(r, sources.size()));
    options.amount = find_param(spec, args, "amount");
    options.radius = find_param(spec, args, "radius");
    return fast::enhance_planes(sources.data(), outs.data(), count, rect, options, error);
  }
  if (id == "defringe") {
    // The test counts planes only; the document's mode is not looked at here.
    if (count != 3) return refuse(error, "Defringe needs the red, green and blue planes of an RGB layer");
    return fast::defringe_rgb(sources.data(), outs.data(), 3, rect, defringe_args(spec, args), error);
  }
  if (id == "denoise") return fast::denoise_joint(sources.data(), outs.data(), count, rect, colour_space(r, sources.size()), spec, args, error);
  if (fast::is_painterly(id)) {
    const int space = colour_space(r, sources.size());
    const fast::StylizeSpace stylize = space == 0 ? fast::StylizeSpace::Rgb
                                       : space == 1 ? fast::StylizeSpace::Lab
                                                    : fast::StylizeSpace::Generic;
    return fast::painterly_joint(sources.data(), outs.data(), count, rect, stylize, spec, args, error);
  }
  // This kernel takes a yes or no for RGB instead of the three-way colour space.
  if (id == "red_eye")
    return fast::red_eye_joint(sources.data(), outs.data(), count, rect, colour_space(r, sources.size()) == 0, spec,
                               args, error);
  // An id that matched none of the branches fails with a message instead of returning blank
  // planes.
  return refuse(error, not_built_sentence(spec));
}

}  // namespace

std::string not_built_sentence(const FilterSpec& spec) { return spec.label + " is not available yet"; }

// Returns 0 on success and -1 on failure. Calls for the channels of one request must use a rect of
// the same size, because the kept results have the size of the rect that first filled them.
int run_joint(KernelRequest& r, const fast::View8& source, const fast::View8& destination, const IRect& rect,
              std::string* error) {
  // A negative index marks a plane outside the joint filter: it is copied without running the
  // kernel or touching the kept results.
  if (r.channel_index < 0) {
    copy_rect_rows(source, destination, rect);
    return 0;
  }
  if (!r.joint_ready) {
    if (r.colour_plane_count < 1) {
      set_error(error, "the joint filter has no source planes");
      return -1;
    }
    // storage is declared beside the views and outlives the kernel call, so a view that points
    // into it stays valid throughout.
    std::vector<Plane8> storage(static_cast<std::size_t>(r.colour_plane_count));
    std::vector<fast::View8> sources(storage.size());
    for (std::int32_t m = 0; m < r.colour_plane_count; ++m) {
      if (!r.joint_hook(m, storage[static_cast<std::size_t>(m)], sources[static_cast<std::size_t>(m)]) ||
          !sources[static_cast<std::size_t>(m)].valid()) {
        set_error(error, "could not read colour plane " + std::to_string(m));
        return -1;
      }
    }
    r.joint_results.clear();
    for (std::int32_t m = 0; m < r.colour_plane_count; ++m) {
      Plane8 p = Plane8::allocate(rect.height(), rect.width(), 0);
      if (!p.has_data()) {
        r.joint_results.clear();
        set_error(error, "could not allocate the joint filter planes");
        return -1;
      }
      r.joint_results.push_back(std::move(p));
    }
    // On failure the results are emptied and joint_ready stays false, so a later channel starts
    // again instead of reading unfinished planes.
    if (!run_kernel(r, sources, r.joint_results, rect, error)) {
      r.joint_results.clear();
      return -1;
    }
    // Set only after the kernel has succeeded; from here on the other channels skip straight to
    // the copy.
    r.joint_ready = true;
  }
  const auto index = static_cast<std::size_t>(r.channel_index);
  // An index beyond the colour planes has no result and keeps its source pixels: with three
  // planes, index 3 is copied unchanged.
  if (index < r.joint_results.size()) {
    copy_rect_rows(fast::to_view(r.joint_results[index]), destination, {0, 0, rect.height(), rect.width()});
  } else {
    copy_rect_rows(source, destination, rect);
  }
  return 0;
}

}  // namespace photodoc::filters
