/*
 * Runs a filter over planes one call at a time, keeping in a KernelRequest what has to survive
 * between calls. make_request binds the spec and arguments; the driver then sets the plane fields
 * and hooks and calls run_plane or run_plane16 for each plane. run_plane chooses between the joint
 * filters, a plain copy, the luminance, lens blur and lighting roads, and the kernel table, which
 * gets a copy of the arguments with plane-specific values added. For some filters the seed or
 * plane counter moves on after a plane, so the order of the planes affects the result.
 */
#include "raster-engine/filters/kernel_request.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <string_view>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/filter_planes.h"
#include "raster-engine/filters/fast_kernel_table.h"
#include "raster-engine/filters/joint_filters.h"
#include "raster-engine/filters/lighting_args.h"
#include "raster-engine/filters/optical_blur_handlers.h"
#include "raster-engine/filters/texture_handlers.h"
#include "raster-engine/kernels/iterated_min_max.h"

namespace photodoc::filters {

namespace {

std::string quoted(const std::string& id) { return "\"" + id + "\""; }

// A stored (not defaulted) numeric argument that is a usable seed.
bool stored_seed(const FilterArgs& args, std::uint32_t* seed) {
  const auto it = args.values.find("seed");
  // NaN would pass both range comparisons, so isfinite has to reject it before the cast. A
  // fraction is cut off: 7.9 gives seed 7, while 0.5 is refused.
  if (it == args.values.end() || !std::isfinite(it->second) || it->second < 1 || it->second > 4294967295.0) return false;
  *seed = static_cast<std::uint32_t>(it->second);
  return true;
}

// Folds only A to Z; other bytes, such as those of accented UTF-8 letters, must match exactly.
bool ascii_equal_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The values the engine adds to a table kernel's arguments for this plane.
void add_internal_args(const KernelRequest& r, int background, FilterArgs& args) {
  const std::string& id = r.spec->id;
  if (is_one_of(id, {"offset", "pointillize", "displace", "pinch", "polar_coordinates", "ripple", "spherize", "twirl",
                  "wave", "zigzag", "shear", "glass", "ocean_ripple", "mirror", "kaleidoscope", "perspective_warp",
                  "pin_warp", "halftone_pattern", "long_shadow"})) {
    args.values["__background"] = background;
  } else if (is_one_of(id, {"lens_correction", "perspective"})) {
    args.values["__background"] = background;
    // Passed on unclamped: lens_model_args takes a negative index to mean that the plane has no
    // colour channel.
    args.values["__channel"] = r.channel_index;
  } else if (id == "color_halftone") {
    args.values["__plane"] = r.plane_counter;
  } else if (is_one_of(id, {"diffuse", "add_noise"})) {
    // Replaces the caller's stored seed, since run_plane may have advanced the request's seed
    // after an earlier plane.
    args.values["seed"] = r.seed;
  } else if (is_one_of(id, {"clouds", "difference_clouds", "plasma"})) {
    // One seed for every plane of a run; the ramp's ends are this plane's
    // foreground and background values.
    args.values["seed"] = r.seed;
    args.values["__plane"] = std::max(0, r.channel_index);
    args.values["__background"] = background;
    const std::vector<std::uint8_t>& fg = r.args->foreground;
    // With no foreground colour the key stays unset here, whereas "stained_glass" below sends 0.
    if (!fg.empty()) {
      // A plane without a value of its own takes the first one: with a single foreground value,
      // planes 0, 1 and 2 all get fg[0].
      args.values["__foreground"] = r.channel_index >= 0 && static_cast<std::size_t>(r.channel_index) < fg.size()
                                        ? fg[static_cast<std::size_t>(r.channel_index)]
                                        : fg[0];
    }
  } else if (is_one_of(id, {"lens_flare", "light_leak", "sunrays", "chromatic_aberration", "glitch"})) {
    args.values["__plane"] = std::max(0, r.channel_index);
  } else if (id == "stained_glass") {
    const std::vector<std::uint8_t>& fg = r.args->foreground;
    double v = 0;
    if (!fg.empty()) {
      v = r.channel_index >= 0 && static_cast<std::size_t>(r.channel_index) < fg.size()
              ? fg[static_cast<std::size_t>(r.channel_index)]
              : fg[0];
    }
    args.values["__foreground"] = v;
  }
}

// When true, the seed is not advanced after a plane, so the next plane starts from the same one.
bool monochrome_noise(const KernelRequest& r) { return find_param(*r.spec, *r.args, "monochromatic") >= 0.5; }

// "local_contrast" in luminance mode: every colour plane moves by the change
// the filter makes to the luminance, computed once. 1 means the road does
// not apply and the table road follows.
int luminance_road(KernelRequest& r, const fast::View8& source, const fast::View8& destination, const IRect& rect,
                   std::string* error) {
  // Filled by the first plane that gets this far and reused by the later ones. filtered_luminance
  // has the size of that first rect, so the planes of one request must share the same rect.
  if (!r.luminance_ready) {
    Plane8 luminance;
    // Nothing has been stored yet at this point, so the next plane asks the hook again.
    if (!r.luminance_hook(luminance) || luminance.rows != source.rows || luminance.cols != source.cols) return 1;
    Plane8 filtered = Plane8::allocate(rect.height(), rect.width());
    if (!filtered.has_data()) {
      set_error(error, "could not allocate the luminance plane");
      return -2;
    }
    std::string message;
    if (!fast::run_fast_kernel(r.spec->id, fast::to_view(luminance), fast::to_view(filtered), rect, *r.args, *r.spec,
                               &message)) {
      set_error(error, "fast kernel " + quoted(r.spec->id) + " (luminance): " + message);
      return -2;
    }
    r.luminance = std::move(luminance);
    r.filtered_luminance = std::move(filtered);
    r.luminance_ready = true;
  }
  if (r.luminance.rows != source.rows || r.luminance.cols != source.cols) return 1;
  for (std::int32_t i = 0; i < rect.height(); ++i) {
    // The source and luminance rows are read at the rect's position in the source; the filtered
    // luminance and the destination start at the rect's own corner.
    const std::uint8_t* s = source.row(rect.top + i) + rect.left;
    const std::uint8_t* lum = r.luminance.row(rect.top + i) + rect.left;
    const std::uint8_t* changed = r.filtered_luminance.row(i);
    std::uint8_t* out = destination.row(i);
    // The sum is formed in int and clamped before narrowing. With s 200, luminance 120 and
    // filtered luminance 150 the result is 230; with s 240 it would be 270 and becomes 255.
    for (std::int32_t j = 0; j < rect.width(); ++j) out[j] = static_cast<std::uint8_t>(std::clamp(s[j] + changed[j] - lum[j], 0, 255));
  }
  return 0;
}

void fill_rect_rows(const fast::View8& destination, const IRect& rect, std::uint8_t value) {
  for (std::int32_t i = 0; i < rect.height(); ++i) std::fill_n(destination.row(i), rect.width(), value);
}

int lens_blur_road(KernelRequest& r, const fast::View8& source, const fast::View8& destination, const IRect& rect,
                   std::string* error) {
  fast::LensBlurOptions o = lens_blur_args(*r.spec, *r.args);
  o.plain = r.is_alpha ? 1 : 0;
  // make_request picks no seed for this filter, so the first plane does it here: 0 means none yet.
  // Storing it in the request gives later planes the same starting point.
  if (r.seed == 0 && !stored_seed(*r.args, &r.seed)) r.seed = fresh_seed();
  o.seed = r.seed;
  // The depth plane is fetched only if a depth source is chosen; when the fetch fails, the kernel
  // gets a null depth pointer and the blur still runs.
  const bool with_depth = o.depth_source != 0 && fetch_aux_plane(r.depth, source.rows, source.cols);
  const fast::View8 depth = with_depth ? fast::to_view(r.depth.plane) : fast::View8{};
  std::string message;
  if (!fast::lens_blur_u8(source, destination, rect, o, with_depth ? &depth : nullptr, &message)) {
    set_error(error, "fast kernel " + quoted("lens_blur") + ": " + message);
    return -1;
  }
  // Coloured noise needs a different seed on the next colour plane. Alpha and monochrome noise
  // leave the seed alone, and so does a failed call, which has returned above.
  if (!r.is_alpha && o.noise_amount > 0 && !o.monochrome) r.seed = advance_seed(r.seed);
  return 0;
}

int lighting_road(KernelRequest& r, const fast::View8& source, const fast::View8& destination, const IRect& rect,
                  int background, std::string* error) {
  // Light changes colour, not transparency, so alpha passes through unchanged.
  if (r.is_alpha) {
    copy_rect_rows(source, destination, rect);
    return 0;
  }
  const std::int32_t cols = r.canvas_cols > 0 ? r.canvas_cols : source.cols;
  const std::int32_t rows = r.canvas_rows > 0 ? r.canvas_rows : source.rows;
  // Clamped before narrowing, as a value outside a byte would otherwise wrap: 256 would turn into
  // 0.
  const auto background_byte = static_cast<std::uint8_t>(std::clamp(background, 0, 255));
  const std::uint32_t foreground = colour_word(r.args->foreground, r.rgb_document, r.channel_index, 0);
  const std::uint32_t back = colour_word(r.args->background, r.rgb_document, r.channel_index, background_byte);
  fast::LightingOptions o = lighting_effects_args(*r.spec, *r.args, cols, rows, foreground, back);
  o.plane = std::max(0, r.channel_index);
  o.per_plane_color = r.rgb_document && o.plane <= 2;
  // Moves the lights from the full frame into the crop: a light at x 300 with an offset of 100
  // lands at 200. This has to follow lighting_effects_args, which sets the positions from the full
  // frame's size.
  if (r.light_offset_x != 0 || r.light_offset_y != 0) {
    for (int k = 0; k < o.light_count; ++k) {
      o.lights[static_cast<std::size_t>(k)].x -= static_cast<float>(r.light_offset_x);
      o.lights[static_cast<std::size_t>(k)].y -= static_cast<float>(r.light_offset_y);
    }
  }
  // The fetch runs only when a texture is chosen. Without a relief plane the kernel receives an
  // empty view.
  const bool relief =
      filter_arg_texture(*r.spec, *r.args) != 0 && fetch_aux_plane(r.texture, source.rows, source.cols);
  std::string message;
  if (!fast::lighting_u8(relief ? fast::to_view(r.texture.plane) : fast::View8{}, source, destination, rect, o,
                         &message)) {
    set_error(error, "fast kernel " + quoted("lighting_effects") + ": " + message);
    return -1;
  }
  return 0;
}

}  // namespace

bool is_joint(const KernelRequest& r) {
  // run_plane and has_kernel16 may ask before a filter is resolved, and the lines below
  // dereference both pointers.
  if (r.spec == nullptr || r.args == nullptr) return false;
  const std::string& id = r.spec->id;
  if (id == "dither") return find_param(*r.spec, *r.args, "output") >= 0.5;
  return is_one_of(id, {"palettize", "remove_object", "denoise", "red_eye", "clarity", "texture", "dehaze", "oil_paint",
                     "cartoon", "line_art", "watercolor", "defringe"});
}

bool prepare_remove_object_mask(KernelRequest& request, const Selection& selection, const IRect& target) {
  if (selection.bounds.empty() || target.empty()) return false;
  // Built in a local plane, so a failure leaves the request as it was.
  Plane8 mask = Plane8::allocate(target.height(), target.width(), 0);
  if (!mask.has_data()) return false;
  for (std::int32_t i = 0; i < target.height(); ++i) {
    std::uint8_t* row = mask.row(i);
    // Mask pixel (0, 0) corresponds to the target's top left corner in the document, hence the
    // added offsets.
    for (std::int32_t j = 0; j < target.width(); ++j) row[j] = selection_value_at(selection, target.top + i, target.left + j);
  }
  request.hole_mask = std::move(mask);
  // Taken after the move, so that it views the plane the request now owns. Replacing hole_mask
  // later means renewing this view too.
  request.hole_view = fast::to_view(request.hole_mask);
  request.hole_mask_ready = true;
  return true;
}

std::uint32_t fresh_seed() {
  static std::atomic<std::uint32_t> counter{0};
  // Relaxed order is enough: the atomic increment alone gives each caller its own number, and no
  // other data depends on it.
  const std::uint32_t k = counter.fetch_add(1, std::memory_order_relaxed);
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  // The counter separates calls that read the same clock value: multiplying by an odd number
  // modulo 2^32 maps different counts to different values, and the XOR keeps them different.
  const std::uint32_t seed = static_cast<std::uint32_t>(ns) ^ ((k + 1u) * 2654435761u);
  // 0 is kept out because lens_blur_road reads it as no seed chosen yet.
  return seed <= 1 ? 1 : seed;
}

std::uint32_t advance_seed(std::uint32_t seed) {
  // Unsigned arithmetic wraps modulo 2^32 by definition. The step is deterministic, so a stored
  // seed gives the same sequence on each run: 1 is followed by 1015568748.
  const std::uint32_t next = seed * 1664525u + 1013904223u;
  return next <= 1 ? 1 : next;
}

void make_request(const FilterSpec& spec, const FilterArgs& args, KernelRequest& out) {
  out.command = static_cast<std::uint32_t>(spec.psCommand);
  out.spec = &spec;
  out.args = &args;
  if (is_one_of(spec.id, {"clouds", "difference_clouds", "plasma", "diffuse", "add_noise"})) {
    // stored_seed writes out.seed itself on success and leaves it untouched otherwise, so a
    // missing or unusable value falls to the fresh seed.
    if (!stored_seed(args, &out.seed)) out.seed = fresh_seed();
  }
  if (spec.id == "offset") {
    out.horizontal_shift = rounded_param(spec, args, "horizontal");
    out.vertical_shift = rounded_param(spec, args, "vertical");
  }
}

std::uint8_t ChannelMask::factor(std::int32_t y, std::int32_t x) const {
  // The bounds test comes before the pointer is used; a default mask has 0 rows and columns, so
  // its null plane is not read. Inversion applies outside as well: there the factor is 0, or 255
  // when inverse.
  const std::uint8_t c = y >= 0 && x >= 0 && y < rows && x < cols ? plane->row(y)[x] : std::uint8_t{0};
  return inverse ? static_cast<std::uint8_t>(255 - c) : c;
}

ChannelMask channel_mask(const DivuzDocument& doc, const FilterArgs& args) {
  ChannelMask mask;
  const auto name = args.strings.find(depth_channel_key());
  if (name == args.strings.end() || name->second.empty()) return mask;
  const AlphaChannel* found = nullptr;
  // The exact pass runs to the end before case is ignored: with channels "Sky" and "sky", asking
  // for "sky" finds the second. Among equal names the first wins.
  for (const AlphaChannel& channel : doc.alpha_channels) {
    if (channel.name == name->second) {
      found = &channel;
      break;
    }
  }
  if (found == nullptr) {
    for (const AlphaChannel& channel : doc.alpha_channels) {
      if (ascii_equal_ignoring_case(channel.name, name->second)) {
        found = &channel;
        break;
      }
    }
  }
  // Callers need to test present, since an absent mask would give a factor of 0 at every pixel.
  if (found == nullptr || !found->plane.has_data()) return mask;
  mask.present = true;
  const auto inverse = args.values.find(depth_inverse_key());
  mask.inverse = inverse != args.values.end() && inverse->second >= 0.5;
  // Points into the document, which must outlive the mask and keep its channel list unchanged
  // meanwhile.
  mask.plane = &found->plane;
  mask.rows = found->plane.rows;
  mask.cols = found->plane.cols;
  return mask;
}

const std::string& depth_channel_key() {
  static const std::string key = "__depth_channel";
  return key;
}

const std::string& depth_inverse_key() {
  static const std::string key = "__depth_inverse";
  return key;
}

bool has_depth_channel(const FilterArgs& args) {
  const auto name = args.strings.find(depth_channel_key());
  return name != args.strings.end() && !name->second.empty();
}

bool has_kernel16(const KernelRequest& request) {
  if (request.spec == nullptr || request.args == nullptr || is_joint(request)) return false;
  return fast::has_16bit_kernel(request.spec->id);
}

int run_plane(KernelRequest& request, const fast::View8& source, const fast::View8& destination, IRect rect,
              int background, std::string* error) {
  // Tested first, so a joint filter with its hook set ignores pass_through. Without the hook it
  // goes on through the checks below.
  if (request.joint_hook && is_joint(request)) return run_joint(request, source, destination, rect, error);
  // Comes before the null check, so a plain copy works on a request that has no spec.
  if (request.pass_through) {
    copy_rect_rows(source, destination, rect);
    return 0;
  }
  if (request.spec == nullptr || request.args == nullptr) {
    set_error(error, "the filter was not resolved");
    return -1;
  }
  const std::string& id = request.spec->id;
  if (id == "local_contrast" && request.luminance_hook &&
      find_param(*request.spec, *request.args, "apply_to") < 0.5) {
    const int result = luminance_road(request, source, destination, rect, error);
    // 0 and negative codes are final; 1 means nothing was written, and the plane continues to the
    // table.
    if (result <= 0) return result;
  }
  // These filters cover the whole rect, so the alpha plane becomes fully opaque.
  if (request.is_alpha && is_one_of(id, {"clouds", "difference_clouds", "plasma"})) {
    fill_rect_rows(destination, rect, 255);
    return 0;
  }
  if (request.is_alpha && is_one_of(id, {"vignette", "bloom"})) {
    copy_rect_rows(source, destination, rect);
    return 0;
  }
  // Lens blur and lighting need state from the request that the table call has no parameter for,
  // so they branch off before the table is consulted.
  if (id == "lens_blur") return lens_blur_road(request, source, destination, rect, error);
  if (id == "lighting_effects") return lighting_road(request, source, destination, rect, background, error);
  if (!fast::has_8bit_kernel(id)) {
    set_error(error, not_built_sentence(*request.spec));
    return -1;
  }
  // A copy, because the added values belong to this plane alone and the caller's arguments are
  // const.
  FilterArgs args = *request.args;
  add_internal_args(request, background, args);
  std::string message;
  // Colour planes use the layer's coverage when there is one; the alpha plane, or a layer without
  // it, goes through the table.
  const bool ok = id == "long_shadow" && !request.is_alpha && request.shadow_coverage.valid()
                      ? fast::long_shadow_over(request.shadow_coverage, source, destination, rect, args, *request.spec,
                                               &message)
                      : fast::run_fast_kernel(id, source, destination, rect, args, *request.spec, &message);
  // Both updates come after the kernel call, so this plane used the old values, and before the
  // check of ok, so a failed plane advances them too.
  if (id == "add_noise" && !monochrome_noise(request)) request.seed = advance_seed(request.seed);
  if (id == "color_halftone") ++request.plane_counter;
  if (!ok) {
    set_error(error, "kernel " + quoted(id) + ": " + message);
    return -1;
  }
  return 0;
}

// Goes straight to the 16-bit kernels without looking at pass_through, is_alpha or the hooks, so a
// caller has to deal with those first.
bool run_plane16(KernelRequest& request, const fast::View16& source, const fast::View16& destination,
                 const IRect& rect, int background16, std::string* error) {
  if (request.spec == nullptr || request.args == nullptr) {
    set_error(error, "no filter spec");
    return false;
  }
  const std::string& id = request.spec->id;
  FilterArgs args = *request.args;
  if (id == "offset") args.values["__background"] = background16;
  if (id == "diffuse" || id == "add_noise") args.values["seed"] = request.seed;
  std::string message;
  const bool ok = fast::run_kernel16(id, source, destination, rect, args, *request.spec, &message);
  if (id == "add_noise" && !monochrome_noise(request)) request.seed = advance_seed(request.seed);
  if (!ok) {
    set_error(error, "fast kernel " + quoted(id) + " (16 bit): " + message);
    return false;
  }
  return true;
}

bool preview_for_browser(const std::string& filter_id, const FilterArgs& args, const fast::View8& source,
                         const fast::View8& destination, IRect rect, int background, std::string* error) {
  const FilterSpec* spec = find_filter(filter_id);
  if (spec == nullptr) {
    set_error(error, "unknown filter id " + quoted(filter_id));
    return false;
  }
  // No hooks or plane fields are set, so the plane runs as a lone colour plane with channel index
  // -1, and a seeded filter without a stored seed gets a new one on each call.
  KernelRequest request;
  make_request(*spec, args, request);
  std::string message;
  const int code = run_plane(request, source, destination, rect, background, &message);
  if (code != 0) {
    set_error(error, spec->label + ": " + kernel_failure(message, code));
    return false;
  }
  return true;
}

void invert_plane16(Plane16& plane) { invert_rows(fast::to_view(plane), plane.rows, plane.cols); }

std::string kernel_failure(const std::string& message, int code) {
  if (!message.empty()) return message;
  return code == -2 ? "allocation failed" : "invalid argument";
}

}  // namespace photodoc::filters

namespace photodoc::fast {

int mm_pass_status(const View8& source, const View8& destination, const IRect& rect, int radius, int maximum,
                   int alternate) {
  if (source.data == nullptr || destination.data == nullptr || radius < 0) return -1;
  if (rect.empty() || rect.top < 0 || rect.left < 0) return -1;
  // right and bottom are exclusive, so a rect that ends exactly at the source's edge is accepted.
  if (rect.right > source.cols || rect.bottom > source.rows) return -1;
  if (destination.cols < rect.width() || destination.rows < rect.height()) return -1;
  // A refusal by the kernel gives the same -1 as the checks above.
  return iterated_min_max(source, destination, rect, radius, maximum != 0, alternate != 0, nullptr) ? 0 : -1;
}

}  // namespace photodoc::fast
