#pragma once

// One filter run carried across the planes of a layer, a preview or an
// effect, and the per-plane calls that run it: most filters go straight to
// the kernel table; the request holds what must survive from one plane to
// the next (the seed, the plane counter, a luminance computed once) and the
// hooks through which a kernel gets planes other than its source.
//
// A request lives for one driver call on the driver's thread and is never
// shared between threads.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/filters/filter_planes.h"
#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::filters {

struct KernelRequest {
  std::uint32_t command = 0;  // the filter's psCommand
  std::int32_t vertical_shift = 0;    // "offset" only
  std::int32_t horizontal_shift = 0;  // "offset" only
  std::uint32_t seed = 0;             // seeded filters; advanced between planes where they want fresh noise
  std::int32_t plane_counter = 0;     // "color_halftone": planes already run
  const FilterSpec* spec = nullptr;
  const FilterArgs* args = nullptr;
  std::int32_t channel_index = -1;  // colour plane being run; -1 for alpha or a lone plane
  std::int32_t colour_plane_count = 0;
  Mode document_mode = Mode::RGB;
  bool pass_through = false;  // copy the rect unchanged
  bool is_alpha = false;      // the plane being run is the alpha plane

  // Joint filters: the hook gives a view of colour plane `index` of the
  // layer (filling `storage` first when it has to make the plane), false
  // for an index outside 0 .. colour_plane_count - 1. The first colour
  // plane's call computes every result; later calls hand theirs out.
  std::function<bool(int index, Plane8& storage, fast::View8& view)> joint_hook;
  bool joint_ready = false;
  std::vector<Plane8> joint_results;  // one rect-sized plane per colour plane

  // "remove_object": the selection's coverage over the run rect; a byte of
  // 128 or more is part of the hole.
  bool hole_mask_ready = false;
  Plane8 hole_mask;
  fast::View8 hole_view;

  // "long_shadow" on a layer with transparency: the colour planes cast the
  // shadow of the layer's transparency plane (the source plane's size).
  fast::View8 shadow_coverage;

  // "local_contrast" in luminance mode: makes the layer's luminance plane
  // (of the source planes' size); its filtered rect is then computed once.
  std::function<bool(Plane8& out)> luminance_hook;
  bool luminance_ready = false;
  Plane8 luminance;
  Plane8 filtered_luminance;

  // "lens_blur": the depth plane of its "depth_source", used only when it
  // has the source plane's size.
  AuxPlaneSlot depth;
  // "lighting_effects": the relief of its "texture" channel, likewise.
  AuxPlaneSlot texture;
  bool rgb_document = false;  // colours are read as RGB triples
  // The frame the light positions are percentages of; 0 means the source
  // plane's size. The offset is subtracted from every light's position (a
  // preview of a crop of the layer).
  std::int32_t canvas_cols = 0;
  std::int32_t canvas_rows = 0;
  std::int32_t light_offset_x = 0;
  std::int32_t light_offset_y = 0;
};

// Command, spec, args (both kept by address: they must outlive the
// request), the seed of the seeded filters ("seed" when it lies
// in 1…4294967295, else a fresh one) and the Offset shifts.
void make_request(const FilterSpec& spec, const FilterArgs& args, KernelRequest& out);

// A fresh seed from the clock and a process-wide counter; never 0 or 1.
std::uint32_t fresh_seed();
// The next seed of a run: seed * 1664525 + 1013904223, never 0 or 1.
std::uint32_t advance_seed(std::uint32_t seed);

// The document alpha channel named by the string argument "__depth_channel"
// (exact name first, then ignoring ASCII case), scaling coverage; inverse
// when "__depth_inverse" is at least 0.5.
struct ChannelMask {
  bool present = false;
  bool inverse = false;
  const Plane8* plane = nullptr;  // document-sized, origin at row 0, column 0
  std::int32_t rows = 0;
  std::int32_t cols = 0;

  // The mask's factor at a document pixel: the channel byte (0 outside the
  // plane), inverted when inverse.
  std::uint8_t factor(std::int32_t y, std::int32_t x) const;
};
ChannelMask channel_mask(const DivuzDocument& doc, const FilterArgs& args);

// The two reserved argument keys of a depth-aware filter.
const std::string& depth_channel_key();  // "__depth_channel"
const std::string& depth_inverse_key();  // "__depth_inverse"
// True when the string argument "__depth_channel" is present and not empty.
bool has_depth_channel(const FilterArgs& args);

// Filters that need every colour plane at once ("dither" only when its
// "output" argument asks for a monochrome pattern).
bool is_joint(const KernelRequest& request);

// Builds the request's hole mask: the selection's coverage over `target`
// (document coordinates). False, and no mask, for an empty selection or
// target, or when the plane cannot be had.
bool prepare_remove_object_mask(KernelRequest& request, const Selection& selection, const IRect& target);

// True when the filter can run on 16-bit planes: not a joint filter, and the
// kernel table has a 16-bit reader for it.
bool has_kernel16(const KernelRequest& request);

// Runs the request's filter on one plane: rect in source coordinates, a
// rect-sized destination, the plane's background byte. 0 on success, -1 on
// failure with a sentence, -2 when memory ran out (the sentence may then be
// empty). A failed call may leave the destination partly written.
int run_plane(KernelRequest& request, const fast::View8& source, const fast::View8& destination, IRect rect,
              int background, std::string* error);

// The 16-bit twin of run_plane; background16 is the byte times 257. Its
// failures always carry a sentence.
bool run_plane16(KernelRequest& request, const fast::View16& source, const fast::View16& destination,
                 const IRect& rect, int background16, std::string* error);

// One plane of a filter browser thumbnail through a fresh request.
bool preview_for_browser(const std::string& filter_id, const FilterArgs& args, const fast::View8& source,
                         const fast::View8& destination, IRect rect, int background, std::string* error);

// Every sample becomes 65535 - v.
void invert_plane16(Plane16& plane);

// The sentence a driver shows for a kernel failure: the kernel's own, or
// "allocation failed" (code -2) / "invalid argument" when it gave none.
std::string kernel_failure(const std::string& message, int code);

}  // namespace photodoc::filters

namespace photodoc::fast {

// iterated_min_max behind an integer status for callers that only need to
// know whether it ran: 0 on success, -1 (never a sentence) when a view has
// no data, the radius is negative, the rect is empty, starts above or left
// of the source or leaves it, or the destination is smaller than the rect.
int mm_pass_status(const View8& source, const View8& destination, const IRect& rect, int radius, int maximum,
                   int alternate);

}  // namespace photodoc::fast
