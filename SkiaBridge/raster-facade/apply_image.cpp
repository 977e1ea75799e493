// Apply Image as the channels job offers it: the source channels a document
// hands out, and the step and its live preview on the target.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/interface_rects.h"
#include "SkiaBridge/raster-facade/channel_buffers.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "platform/set_error.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/edits/apply_image.h"
#include "raster-engine/filters/filter_catalog.h"
#include "raster-formats/tiff/flatten_planes.h"

namespace skiabridge {
namespace {

using Buffer = ChannelsAndMasks::ChannelBuffer;
using Buffers = std::vector<Buffer>;

using channel_buffers::pixel_count;
using channel_buffers::placed_plane;

// The document's merged composite, one buffer per colour channel.
std::optional<Buffers> composite_planes(const photodoc::DivuzDocument& doc, bool deep) {
  // A deep request on a 16-bit document first tries the 16-bit flatten. When that fails, control
  // falls through to the 8-bit route below, which starts with fresh planes, so a partial deep
  // result never leaks into the answer.
  if (deep && doc.depth == 16) {
    std::vector<photodoc::Plane16> planes;
    std::optional<photodoc::Plane16> alpha;
    if (phototiff::flatten_stack_to_deep_planes(doc, phototiff::composite_colour_count(doc), planes, alpha)) {
      Buffers out;
      for (const photodoc::Plane16& p : planes) out.push_back(placed_plane(doc, p, 0, 0));
      return out;
    }
  }
  std::vector<photodoc::Plane8> planes;
  std::optional<photodoc::Plane8> alpha;
  const bool flattened = phototiff::is_single_plain_layer(doc) ? phototiff::flatten_to_planes(doc, planes, alpha)
                                                               : phototiff::flatten_with_compositor(doc, planes, alpha);
  if (!flattened || planes.empty()) return std::nullopt;
  Buffers out;
  // Passes `deep` along because the caller will read these buffers in the format it asked for,
  // even though the flatten here gave 8-bit planes.
  for (const photodoc::Plane8& p : planes) out.push_back(placed_plane(doc, p, 0, 0, deep));
  return out;
}

// Picks the source by `code`: -2 the selection, -1 the whole set of colour planes, 0 up to
// `colourNames` - 1 one colour plane, and from `colourNames` on an alpha channel. With three
// colour planes, code 2 is the third plane and code 4 is alpha channel 1. `layerId` matters only
// for colour planes; the selection and alpha channels belong to the document.
std::optional<Buffers> source_planes(const photodoc::DivuzDocument* doc, std::int64_t colourNames,
                                     std::uint64_t layerId, std::int64_t code, bool deep) {
  if (doc == nullptr || doc->height <= 0 || doc->width <= 0 || code < -2) return std::nullopt;
  if (code == -2) {
    if (doc->selection_bounds().empty()) return std::nullopt;
    // Deep buffers are still byte buffers, with two bytes per pixel.
    Buffer out(pixel_count(*doc) * (deep ? 2 : 1), 0);
    for (std::int32_t y = 0; y < doc->height; ++y)
      for (std::int32_t x = 0; x < doc->width; ++x) {
        const std::uint8_t v = doc->selection_value_at(y, x);
        // The cast comes before the multiplication so that the offset is computed in `size_t` and
        // a large canvas cannot overflow 32-bit arithmetic.
        const std::size_t at = static_cast<std::size_t>(y) * doc->width + x;
        if (deep) {
          // Multiplying by 257 spreads 0 to 255 over the full 16-bit range with both ends exact:
          // 255 becomes 65535 and 128 becomes 32896.
          const auto w = static_cast<std::uint16_t>(v * 257u);
          std::memcpy(out.data() + at * 2, &w, 2);
        } else {
          out[at] = v;
        }
      }
    return Buffers{std::move(out)};
  }
  // Tested before the colour planes are gathered, so an alpha request never pays for a flatten.
  // The comparison also keeps the subtraction from going negative ahead of the unsigned cast.
  if (code >= colourNames) {
    const auto index = static_cast<std::size_t>(code - colourNames);
    if (index >= doc->alpha_channels.size() || !doc->alpha_channels[index].plane.has_data()) return std::nullopt;
    return Buffers{placed_plane(*doc, doc->alpha_channels[index].plane, 0, 0, deep)};
  }
  std::optional<Buffers> planes;
  // Layer id 0 stands for the merged document; any other id must name a pixel layer, which is
  // checked before the downcast.
  if (layerId == 0) {
    planes = composite_planes(*doc, deep);
  } else {
    const photodoc::Layer* found = doc->layers.find(layerId);
    if (found == nullptr || !found->is_pixel()) return std::nullopt;
    const auto& layer = static_cast<const photodoc::PixelLayer&>(*found);
    // The layer's 16-bit planes are read only if they pass the consistency check, since the loop
    // indexes them by the 8-bit plane count. Otherwise the 8-bit planes serve, even for a deep
    // request.
    const bool twins = deep && doc->depth == 16 && layer.has_deep_planes() && layer.deep_planes_consistent();
    Buffers out;
    for (std::size_t p = 0; p < layer.planes.size(); ++p) {
      // One plane without data fails the whole request, including when `code` asks for a different
      // plane.
      if (!layer.planes[p].has_data()) return std::nullopt;
      out.push_back(twins ? placed_plane(*doc, layer.deep_planes[p], layer.bounds.top, layer.bounds.left)
                          : placed_plane(*doc, layer.planes[p], layer.bounds.top, layer.bounds.left, deep));
    }
    planes = std::move(out);
  }
  if (!planes || planes->empty()) return std::nullopt;
  if (code == -1) return planes;
  // `colourNames` and the number of planes actually gathered can differ, so a code that passed as
  // a colour plane is still checked against the real count.
  if (code >= static_cast<std::int64_t>(planes->size())) return std::nullopt;
  return Buffers{std::move((*planes)[static_cast<std::size_t>(code)])};
}

// Engine sources over the caller's buffers; 16-bit buffers are copied into
// aligned words kept in `words`. Empty when a buffer is short.
std::vector<photodoc::ApplyImageSource> engine_sources(const photodoc::DivuzDocument& doc, const Buffers& sources,
                                                       bool deep, std::vector<std::vector<std::uint16_t>>& words) {
  std::vector<photodoc::ApplyImageSource> out;
  const std::size_t count = pixel_count(doc);
  if (sources.empty()) return out;
  // All sizes are checked before any source is built, so the result is complete or empty, never
  // partial. A 100 by 50 document needs 5,000 bytes per buffer, or 10,000 when deep; longer
  // buffers pass.
  for (const Buffer& b : sources)
    if (b.size() < count * (deep ? 2 : 1)) return out;
  for (const Buffer& b : sources) {
    photodoc::ApplyImageSource s;
    if (deep) {
      // Growing `words` moves the inner vectors but not their heap storage, so pointers taken in
      // earlier rounds stay valid. Both `words` and `sources` must outlive the returned list,
      // which only borrows from them.
      words.push_back(channel_buffers::words_of(b, count));
      s.values16 = words.back().data();
    } else {
      s.values8 = b.data();
    }
    out.push_back(s);
  }
  return out;
}

photodoc::ApplyImageSettings settings_of(std::int64_t code, bool invert, std::int64_t opacity, std::int64_t scale,
                                         std::int64_t offset, std::int64_t percent) {
  // Clamps before narrowing so that a huge value cannot wrap into a plausible one: 5,000,000,000
  // becomes 1,000,000 instead of 705,032,704. This only guards the conversion and is far wider
  // than a percentage needs.
  auto narrow = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -1'000'000, 1'000'000)); };
  photodoc::ApplyImageSettings s;
  s.op = narrow(code);
  s.invert = invert;
  s.opacity = narrow(opacity);
  s.scale = narrow(scale);
  s.offset = narrow(offset);
  s.percent = narrow(percent);
  return s;
}

// Also reported for an empty source list, because `engine_sources` answers both cases with an
// empty result.
constexpr const char* kSourceSize = "Apply Image: the source channels do not match the document size.";

}  // namespace

std::vector<std::string> ChannelsAndMasks::applyImageChannelRows(std::vector<std::int64_t>* codes) const {
  std::vector<std::string> names;
  if (codes) codes->clear();
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return names;
  // Names and codes are added together, so index i means the same row in both lists.
  auto add = [&](const std::string& name, std::int64_t code) {
    names.push_back(name);
    if (codes) codes->push_back(code);
  };
  const std::vector<WexoDivuzChannelInfo> rows = channels();
  const bool hasComposite = !rows.empty() && rows.front().isComposite;
  for (const WexoDivuzChannelInfo& row : rows) {
    if (row.isComposite) {
      add(row.name, -1);
    } else if (row.isAlpha) {
      // The inverse of the subtraction in `source_planes`: with three colour planes, alpha plane 1
      // gets code 4, and 4 - 3 leads back to index 1.
      add(row.name, colorPlaneCount() + row.planeIndex);
    } else if (hasComposite) {
      add(row.name, row.planeIndex);
    } else if (row.planeIndex == 0) {
      // Without a composite row, plane 0 stands for the whole image and gets code -1; further
      // colour rows are left out.
      add(row.name.empty() ? std::string("Gray") : row.name, -1);
    }
  }
  // Offered only while something is selected, as `source_planes` returns nothing for an empty
  // selection.
  if (!doc->selection_bounds().empty()) add("Selection", -2);
  return names;
}

std::vector<std::int64_t> ChannelsAndMasks::applyImageChannelCodes() const {
  std::vector<std::int64_t> codes;
  applyImageChannelRows(&codes);
  return codes;
}

std::optional<std::vector<ChannelsAndMasks::ChannelBuffer>> ChannelsAndMasks::applyImageSourcePlanes(
    std::uint64_t layerId, std::int64_t code) const {
  return source_planes(session_.divuzDocument(), colorPlaneCount(), layerId, code, false);
}

std::optional<std::vector<ChannelsAndMasks::ChannelBuffer>> ChannelsAndMasks::applyImageSourceDeepPlanes(
    std::uint64_t layerId, std::int64_t code) const {
  // These buffers hold 16-bit words, so they must be handed on with `deepSources` set.
  return source_planes(session_.divuzDocument(), colorPlaneCount(), layerId, code, true);
}

std::int64_t ChannelsAndMasks::applyImageTargetPlaneCount() const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return 0;
  // A targeted mask or channel counts as one plane, and 0 means there is nothing to apply to.
  if (activePaintTarget() != 0) return activeChannelPlane(nullptr, nullptr, nullptr) != nullptr ? 1 : 0;
  const photodoc::Layer* found = doc->layers.find(doc->active_layer);
  if (found == nullptr || !found->is_pixel()) return 0;
  return static_cast<std::int64_t>(static_cast<const photodoc::PixelLayer&>(*found).planes.size());
}

bool ChannelsAndMasks::applyImagePlanes(const std::vector<ChannelBuffer>& sources, std::int64_t code, bool invert,
                                        std::int64_t opacity, std::int64_t scale, std::int64_t offset,
                                        std::int64_t percent, std::string* error, bool deepSources) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return platform::refuse(error, "There is no raster document.");
  if (session_.history().open) return platform::refuse(error, "A History step is already open.");
  if (!photodoc::filters::mode_supports_filters(doc->mode))
    return platform::refuse(error, "Apply Image is not available in Bitmap or Indexed Color mode.");
  // Declared here because `engine` points into it until the edit has run.
  std::vector<std::vector<std::uint16_t>> words;
  const std::vector<photodoc::ApplyImageSource> engine = engine_sources(*doc, sources, deepSources, words);
  if (engine.empty()) return platform::refuse(error, kSourceSize);
  // The refusals above leave a shown preview in place; from here on it is gone, even if the target
  // turns out to be missing.
  session_.tonal().clearPreview();
  const photodoc::ApplyImageSettings settings = settings_of(code, invert, opacity, scale, offset, percent);
  if (activePaintTarget() != 0) {
    photodoc::EditTarget ref = 0;
    photodoc::IRect rect;
    std::uint64_t layerId = 0;
    photodoc::Plane8* plane = activeChannelPlane(&ref, &rect, &layerId);
    if (plane == nullptr || !plane->has_data() || rect.empty())
      return platform::refuse(error, "The targeted channel no longer exists.");
    // The lambda captures locals by reference, so it has to run before this function returns.
    return session_.runLayerCommand("Apply Image failed.", error, [&](std::string* why) {
      return photodoc::apply_image_to_plane(*doc, session_.history(), layerId, ref, *plane, rect, engine, settings,
                                            why);
    });
  }
  const std::uint64_t layerId = session_.activePixelLayerIdOrError(error);
  if (layerId == 0) return false;
  return session_.runLayerCommand("Apply Image failed.", error, [&](std::string* why) {
    return photodoc::apply_image_to_layer(*doc, session_.history(), layerId, engine, settings, why);
  });
}

bool ChannelsAndMasks::previewApplyImagePlanes(const std::vector<ChannelBuffer>& sources, std::int64_t code,
                                               bool invert, std::int64_t opacity, std::int64_t scale,
                                               std::int64_t offset, std::int64_t percent, bool deepSources) {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  photodoc::RasterCompositor* compositor = session_.tonal().boundCompositor();
  // Previews exist only for a whole pixel layer; a targeted mask or channel gets none, although
  // `applyImagePlanes` can edit it.
  if (!doc || activePaintTarget() != 0 || !compositor || !photodoc::filters::mode_supports_filters(doc->mode))
    return false;
  const std::uint64_t layerId = session_.activePixelLayerIdOrError(nullptr);
  if (layerId == 0) return false;
  std::vector<std::vector<std::uint16_t>> words;
  const std::vector<photodoc::ApplyImageSource> engine = engine_sources(*doc, sources, deepSources, words);
  if (engine.empty()) return false;
  // Only what the canvas shows, at the canvas's sample budget.
  photodoc::ApplyImagePreviewScope scope;
  scope.max_pixels = session_.tonal().previewPixelBudget();
  double visible[4] = {};
  // The far edge is rounded up from position plus size, not from size alone. With x 10.6 and width
  // 20.5 the right edge is 31.1, giving columns 10 to 32; rounding the width alone would stop at
  // 31 and lose a column. Without a view, `within` keeps its default.
  if (auto view = session_.boundView(); view && view->divuzVisibleDocumentRect(visible))
    // Pixels the view's edges cross are in view.
    scope.within = irect_from_interface(std::floor(visible[0]), std::floor(visible[1]),
                                        std::ceil(visible[0] + visible[2]) - std::floor(visible[0]),
                                        std::ceil(visible[1] + visible[3]) - std::floor(visible[1]));
  photodoc::IRect area;
  std::vector<photodoc::Plane8> planes;
  std::optional<photodoc::Plane8> alpha;
  if (!photodoc::apply_image_preview(*doc, layerId, engine, settings_of(code, invert, opacity, scale, offset, percent),
                                     scope, area, planes, alpha, nullptr))
    return false;
  std::vector<const photodoc::Plane8*> pointers;
  for (const photodoc::Plane8& plane : planes) pointers.push_back(&plane);
  // `set_preview_planes` is judged by its effect: an unchanged generation means the compositor
  // took nothing, so the preview is not recorded as shown.
  const std::uint64_t before = compositor->generation();
  compositor->set_preview_planes(layerId, area, doc->mode, &doc->color_table, pointers, alpha ? &*alpha : nullptr);
  if (compositor->generation() == before) return false;
  session_.tonal().notePreviewShown();
  return true;
}

}  // namespace skiabridge
