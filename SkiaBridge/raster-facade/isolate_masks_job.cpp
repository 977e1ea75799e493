/*
 * Turns a subject mask of one byte per pixel into layers, a layer mask or the selection, and does
 * the mask and patch work around that. The isolating command copies the caller's mask into a
 * plane, takes guide planes from the active pixel layer or else from the composite, refines and
 * inverts the copy, and only then hands it to one engine command that changes the document. Masks
 * are read as packed rows with the width as their stride, while the patch feathering takes its own
 * row length.
 */
#include "SkiaBridge/raster-facade/isolate_masks_job.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "platform/set_error.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/layers/subject_isolation.h"
#include "raster-engine/selection/saved_selections.h"

namespace skiabridge {

namespace {

// A mask the caller claims is width × height: both sides at least 1 and
// the data long enough, the product taken in 64 bits.
bool holds_isolate_mask(const std::string& bytes, std::int64_t width, std::int64_t height) {
  // The INT32_MAX bound keeps the product below 2^62, so it cannot overflow, and lets callers
  // narrow both sides to 32 bits. A 4000 × 3000 mask needs 12,000,000 bytes; a longer string
  // passes too.
  if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX) return false;
  return static_cast<std::uint64_t>(bytes.size()) >= static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
}

// The isolating command refuses modes other than Grayscale and RGB before it asks, so 3 stands for
// RGB there.
std::int32_t isolate_colour_planes(photodoc::Mode mode) { return mode == photodoc::Mode::Grayscale ? 1 : 3; }

// The picture a refinement follows and the layer outputs cut.
struct IsolateGuide {
  std::vector<photodoc::Plane8> planes;
  // Empty when the layer has no alpha plane or when the composite is the guide.
  std::optional<photodoc::Plane8> alpha;
  // Where the planes lie in the picture. The refinement clips this to the picture before it reads
  // a pixel.
  photodoc::IRect bounds;
  // Stays 0 when the planes come from the composite, since no single layer supplied them.
  std::uint64_t sourceLayer = 0;
};

}  // namespace

std::vector<photodoc::PromptPoint> IsolateMasksJob::promptPoints(std::int64_t maxForeground,
                                                                 std::int64_t maxBackground) const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (doc == nullptr) return {};
  const std::vector<std::uint8_t> mask = session_.selection().selectionCoveragePlane();
  if (mask.empty()) return {};
  const WexoDivuzRect bounds = session_.selection().selectionBounds();
  const std::int64_t larger = static_cast<std::int64_t>(std::max(bounds.width, bounds.height));
  // One hundredth of the selection's longer side, but at least 4: a 1200 × 300 selection gives 12,
  // a 200 × 100 one gives 4.
  const std::int32_t margin = static_cast<std::int32_t>(std::max<std::int64_t>(4, larger / 100));
  // Clamped before narrowing, so a maximum of 2^32 + 5 becomes INT32_MAX and not 5.
  const auto clampCount = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, INT32_MAX)); };
  return photodoc::isolate_prompt_points(mask.data(), doc->width, doc->height, doc->width, clampCount(maxForeground),
                                         clampCount(maxBackground), margin, 16);
}

double IsolateMasksJob::selectionOverlap(const std::string& mask, std::int64_t width, std::int64_t height) const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  // The engine call below walks both planes with one width and height, so a mask of another size
  // would be compared out of step.
  if (doc == nullptr || width != doc->width || height != doc->height || !holds_isolate_mask(mask, width, height)) return 0;
  const std::vector<std::uint8_t> selection = session_.selection().selectionCoveragePlane();
  if (selection.empty()) return 0;
  return photodoc::selection_overlap(reinterpret_cast<const std::uint8_t*>(mask.data()), width, selection.data(),
                                     width, doc->width, doc->height);
}

bool IsolateMasksJob::isolate(const std::string& mask, std::int64_t width, std::int64_t height,
                              std::int64_t refineRadius, bool invert, std::int64_t output, std::int64_t combine,
                              std::string* error) {
  if (!session_.requireDocument(error)) return false;
  photodoc::DivuzDocument& doc = *session_.divuzDocument();
  // Tested before the copies and the refinement, so a refusal costs no work.
  if (session_.history().open) return platform::refuse(error, "A History step is already open.");
  if (width != doc.width || height != doc.height || !holds_isolate_mask(mask, width, height))
    return platform::refuse(error, "That mask is not the size of the picture.");
  if (doc.mode != photodoc::Mode::Grayscale && doc.mode != photodoc::Mode::RGB)
    return platform::refuse(error, "Isolate Background works on an RGB or Grayscale picture. Convert it with Image ▸ "
                                   "Mode ▸ RGB Color first.");
  if (refineRadius < 0 || refineRadius > 20)
    return platform::refuse(error, "The refine radius must be between 1 and 20 px.");
  if (output < 0 || output > 3) output = 0;

  // The caller's string is const, and both refinement and inversion write in place, so they work
  // on this copy.
  photodoc::Plane8 plane = photodoc::Plane8::allocate_unwritten(doc.height, doc.width);
  if (!plane.has_data()) return platform::refuse(error, "Out of memory.");
  // Copied row by row because the plane's rows lie a stride apart, which need not be the width,
  // while the string's rows are packed.
  for (std::int32_t r = 0; r < plane.rows; ++r)
    std::memcpy(plane.row_to_write(r), mask.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(doc.width),
                static_cast<std::size_t>(doc.width));

  const std::int32_t colours = isolate_colour_planes(doc.mode);
  IsolateGuide guide;
  bool haveGuide = false;
  const photodoc::Layer* active = doc.active_layer != 0 ? doc.layers.find(doc.active_layer) : nullptr;
  if (active != nullptr && active->is_pixel()) {
    const auto& layer = static_cast<const photodoc::PixelLayer&>(*active);
    // The layer guides only if it has one plane for each colour of the mode and some area.
    // Otherwise the composite takes its place below.
    if (static_cast<std::int32_t>(layer.planes.size()) == colours && !layer.bounds.empty()) {
      for (const photodoc::Plane8& p : layer.planes) {
        guide.planes.push_back(p.clone());
        // A clone without data is how a failed allocation shows.
        if (!guide.planes.back().has_data()) return platform::refuse(error, "Out of memory.");
      }
      if (layer.alpha && layer.alpha->has_data()) {
        guide.alpha = layer.alpha->clone();
        if (!guide.alpha->has_data()) return platform::refuse(error, "Out of memory.");
      }
      guide.bounds = layer.bounds;
      guide.sourceLayer = layer.id;
      haveGuide = true;
    }
  }
  // Only an unrefined selection, radius 0 with output 3, can do without a guide: the refinement
  // reads its planes and the layer outputs are handed them.
  if (!haveGuide && !(refineRadius == 0 && output == 3)) {
    for (std::int32_t c = 0; c < colours; ++c) {
      std::optional<std::vector<ChannelsAndMasks::ChannelBuffer>> buffers =
          session_.channelsAndMasks().applyImageSourcePlanes(0, c);
      // Each request names one colour plane, so one full-size buffer has to come back. The row
      // copies below read width × height bytes from it without another test.
      if (!buffers || buffers->size() != 1 ||
          buffers->front().size() != static_cast<std::size_t>(doc.width) * static_cast<std::size_t>(doc.height))
        return platform::refuse(error, "The picture could not be composited.");
      photodoc::Plane8 p = photodoc::Plane8::allocate_unwritten(doc.height, doc.width);
      if (!p.has_data()) return platform::refuse(error, "Out of memory.");
      for (std::int32_t r = 0; r < p.rows; ++r)
        std::memcpy(p.row_to_write(r), buffers->front().data() + static_cast<std::size_t>(r) * doc.width,
                    static_cast<std::size_t>(doc.width));
      guide.planes.push_back(std::move(p));
    }
    // In the order top, left, bottom, right: the composite covers the whole picture.
    guide.bounds = {0, 0, doc.height, doc.width};
    haveGuide = true;
  }

  if (refineRadius > 0) {
    // Only the overlap of guide and picture is refined; the mask outside it keeps its values. For
    // a layer whose left edge is at -20, area.left is 0 and the guide pointers start 20 columns
    // into each row.
    const photodoc::IRect area{std::max(0, guide.bounds.top), std::max(0, guide.bounds.left),
                               std::min(doc.height, guide.bounds.bottom), std::min(doc.width, guide.bounds.right)};
    if (!area.empty()) {
      photodoc::fast::MaskGuide planes;
      planes.count = static_cast<std::int32_t>(guide.planes.size());
      // One stride stands for all guide planes, so they have to be laid out alike.
      planes.stride = guide.planes.front().stride;
      for (std::int32_t i = 0; i < planes.count; ++i)
        planes.planes[i] = guide.planes[i].row(area.top - guide.bounds.top) + (area.left - guide.bounds.left);
      std::uint8_t* at = plane.row(area.top) + area.left;
      photodoc::fast::RefineParams params;
      params.radius = static_cast<std::int32_t>(refineRadius);
      std::string why;
      // Source and destination are the same pixels, so the refined mask replaces the copied one.
      if (!photodoc::fast::refine_mask(planes, area.width(), area.height(), at, plane.stride, at, plane.stride, params,
                                       &why))
        return platform::refuse(error, why.empty() ? "Refine failed." : why);
    }
  }
  // Done after the refinement, which thus sees the mask as it was handed in, and over the whole
  // plane, including what lies outside the guide.
  if (invert) photodoc::isolate_apply(plane.data, plane.cols, plane.rows, plane.stride);

  if (output == 3) {
    // A combine number outside 0 to 3 replaces the selection.
    const photodoc::CombineMode mode =
        combine >= 0 && combine <= 3 ? static_cast<photodoc::CombineMode>(combine) : photodoc::CombineMode::Replace;
    return session_.runLayerCommand("Isolate Background failed.", error, [&](std::string* m) {
      return photodoc::selection_ops::load_selection(doc, session_.history(), plane, 0, 0, mode, m,
                                                     "Isolate Background");
    });
  }
  // A layer mask goes to the active layer, even if that layer could not serve as guide. The other
  // two outputs name the guide's layer, or 0 after compositing.
  const std::uint64_t source = output == 2 ? doc.active_layer : guide.sourceLayer;
  const std::uint64_t activeBefore = doc.active_layer;
  const bool ok = session_.runLayerCommand("Isolate Background failed.", error, [&](std::string* m) {
    return photodoc::layer_ops::isolate_with_mask(doc, session_.history(), plane, guide.planes, guide.alpha,
                                                  guide.bounds, source, static_cast<std::int32_t>(output),
                                                  "Isolate Background", nullptr, m);
  });
  if (ok && output == 2 && source == activeBefore) {
    // A picked colour channel is let go first, so that the new mask becomes the only target.
    if (session_.channelsAndMasks().activeChannel() >= 0) session_.channelsAndMasks().setActiveChannel(-1);
    session_.channelsAndMasks().setMaskTargeted(true);
  }
  return ok;
}

std::optional<std::string> IsolateMasksJob::expandMask(const std::string& mask, std::int64_t width,
                                                       std::int64_t height, std::int64_t radius, std::string* error) {
  if (!holds_isolate_mask(mask, width, height)) {
    platform::set_error(error, "The selection mask could not be read.");
    return std::nullopt;
  }
  std::string out;
  try {
    // The size comes from the caller, so a failed allocation is caught here and ends in a sentence
    // instead of an exception.
    out.assign(static_cast<std::size_t>(std::uint64_t(width) * std::uint64_t(height)), '\0');
  } catch (const std::bad_alloc&) {
    platform::set_error(error, "Expand selection failed.");
    return std::nullopt;
  }
  // Held just past both ends so that narrowing cannot wrap: 2^32 + 5 becomes 51, not 5. Whether
  // the radius is acceptable is left to dilate_mask, whose reason is passed on.
  const std::int32_t r = static_cast<std::int32_t>(std::clamp<std::int64_t>(radius, -1, 51));
  std::string why;
  if (!photodoc::fast::dilate_mask(reinterpret_cast<const std::uint8_t*>(mask.data()), static_cast<std::int32_t>(width),
                                   static_cast<std::int32_t>(height), width, r,
                                   reinterpret_cast<std::uint8_t*>(out.data()), width, &why)) {
    platform::set_error(error, why.empty() ? "Expand selection failed." : why);
    return std::nullopt;
  }
  return out;
}

bool IsolateMasksJob::featherPatch(std::string& rgba, std::int64_t width, std::int64_t height,
                                   std::int64_t bytesPerRow, std::int64_t radius, std::string* error) {
  // Rows may be longer than their pixels but not shorter: a patch 100 px wide needs at least 400
  // bytes per row. The string must also hold the padding of the last row.
  if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX || bytesPerRow < width * 4 ||
      static_cast<std::uint64_t>(rgba.size()) < static_cast<std::uint64_t>(height) * static_cast<std::uint64_t>(bytesPerRow))
    return platform::refuse(error, "The patch could not be read.");
  // The same guard against wrapping as in expandMask, with 21 as the upper stop.
  const std::int32_t r = static_cast<std::int32_t>(std::clamp<std::int64_t>(radius, -1, 21));
  std::string why;
  if (!photodoc::fast::feather_patch_rgba(reinterpret_cast<std::uint8_t*>(rgba.data()),
                                          static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                                          bytesPerRow, r, &why))
    return platform::refuse(error, why.empty() ? "Feather failed." : why);
  return true;
}

}  // namespace skiabridge
