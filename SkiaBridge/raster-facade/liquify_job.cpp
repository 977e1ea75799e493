/*
 * Hands the Liquify editor a copy of the pixels to warp and writes its finished mesh back into the
 * document. Both source() and commitMesh() choose their target from the session's active paint
 * target: nonzero means a mask or channel plane, zero the active pixel layer. The mesh is then
 * either run at once as the "liquify" filter or stored as a filter effect in the layer's
 * properties. The job does not remember what source() picked, so the target has to stay the same
 * until commitMesh() is called.
 */
#include "SkiaBridge/raster-facade/liquify_job.h"

#include <algorithm>
#include <new>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/print_composites.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/layer_effects_dictionary.h"
#include "platform/set_error.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/filters/apply_to_plane.h"
#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/history/layer_props_change.h"
#include "raster-engine/layers/layer_properties.h"
#include "raster-engine/layers/layer_tree_queries.h"

namespace skiabridge {

namespace {

// The result points into layer.filters and is valid only until that vector changes. commitMesh()
// also takes the first match, so the mesh handed out is the one a later commit replaces.
const photodoc::FilterEffect* first_liquify(const photodoc::Layer& layer) {
  for (const photodoc::FilterEffect& e : layer.filters)
    if (e.id == "liquify") return &e;
  return nullptr;
}

// Returns false so that bool callers can report and fail in one statement; source() ignores the
// result and returns nullptr itself.
bool refuse(std::string* error, const char* sentence) {
  platform::set_error(error, sentence);
  return false;
}

}  // namespace

std::shared_ptr<const WexoLiquifySource> LiquifyJob::source(std::string* error) const {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (doc == nullptr) {
    refuse(error, "There is no raster document.");
    return nullptr;
  }
  if (!photodoc::filters::mode_supports_filters(doc->mode)) {
    refuse(error, "Filters are not available in Bitmap or Indexed Color mode.");
    return nullptr;
  }
  auto out = std::make_shared<WexoLiquifySource>();
  out->canvasW = doc->width;
  out->canvasH = doc->height;
  // The factors are widened before multiplying because 30000 x 30000 x 4 is 3.6 billion bytes,
  // beyond a 32-bit int. The size fields are set only once the buffer exists.
  const auto allocate = [&](std::int32_t cols, std::int32_t rows) {
    try {
      out->rgba.resize(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows) * 4);
      out->cols = cols;
      out->rows = rows;
      return true;
    } catch (const std::bad_alloc&) {
      return refuse(error, "Not enough memory for the Liquify preview.");
    }
  };
  // This branch returns before the pixel layer checks below, so a mask or channel target does not
  // need an active pixel layer.
  if (session_.channelsAndMasks().activePaintTarget() != 0) {
    photodoc::IRect rect;
    std::uint64_t layerId = 0;
    photodoc::Plane8* plane = session_.channelsAndMasks().activeChannelPlane(nullptr, &rect, &layerId);
    if (plane == nullptr || !plane->has_data()) {
      refuse(error, "The targeted channel no longer exists.");
      return nullptr;
    }
    if (!allocate(plane->cols, plane->rows)) return nullptr;
    for (std::int32_t y = 0; y < plane->rows; ++y) {
      const std::uint8_t* row = plane->row(y);
      std::uint8_t* o = out->rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(plane->cols) * 4;
      for (std::int32_t x = 0; x < plane->cols; ++x, o += 4) {
        // One sample becomes an opaque grey pixel: 90 is stored as 90, 90, 90, 255.
        o[0] = o[1] = o[2] = row[x];
        o[3] = 255;
      }
    }
    out->layerId = layerId;
    if (const photodoc::Layer* layer = doc->layers.find(layerId)) out->layerName = layer->name;
    // The canvas origin in buffer coordinates: a plane whose left edge is at 40 gives -40, and one
    // starting at -15 gives 15.
    out->canvasX = -rect.left;
    out->canvasY = -rect.top;
    out->isGreyTarget = true;
    return out;
  }
  photodoc::Layer* active = session_.activeLayer();
  auto* layer = active != nullptr && active->is_pixel() ? static_cast<photodoc::PixelLayer*>(active) : nullptr;
  if (layer == nullptr || layer->planes.empty()) {
    refuse(error, "Liquify needs a pixel layer.");
    return nullptr;
  }
  const std::int32_t cols = layer->bounds.width(), rows = layer->bounds.height();
  if (cols < 1 || rows < 1) {
    refuse(error, "The active layer has no pixels.");
    return nullptr;
  }
  if (!allocate(cols, rows)) return nullptr;
  // Here y and x count from the layer's own top-left corner. With 10 columns, row 2, column 3
  // lands at byte (2 * 10 + 3) * 4 = 92.
  for (std::int32_t y = 0; y < rows; ++y)
    for (std::int32_t x = 0; x < cols; ++x)
      photodoc::layer_pixel_rgba(*doc, *layer, y, x,
                                 out->rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(cols) +
                                                     static_cast<std::size_t>(x)) * 4);
  out->layerId = layer->id;
  out->layerName = layer->name;
  // Lets the editor resume from a stored mesh. The effect's on flag is not consulted, so a
  // switched-off effect supplies its mesh too; a missing or empty one leaves the field untouched.
  if (const photodoc::FilterEffect* effect = first_liquify(*layer)) {
    const auto mesh = effect->blobs.find("mesh");
    if (mesh != effect->blobs.end() && !mesh->second.empty()) out->smartFilterMesh = mesh->second;
  }
  out->canvasX = -layer->bounds.left;
  out->canvasY = -layer->bounds.top;
  return out;
}

std::vector<std::uint8_t> LiquifyJob::backdropRGBA(std::int32_t* width, std::int32_t* height) const {
  // Zeroed first, so without a document the caller gets an empty vector and a 0 by 0 size.
  if (width) *width = 0;
  if (height) *height = 0;
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (doc == nullptr) return {};
  // The longer side is the limit, so a 3000 x 2000 document passes 3000 and neither side exceeds
  // it.
  return session_.printing().compositeRGBAWithMaxDim(std::max(doc->width, doc->height), width, height);
}

bool LiquifyJob::commitMesh(const std::string& mesh, bool asSmartFilter, std::string* error) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (doc == nullptr) return refuse(error, "There is no raster document.");
  const bool grey = session_.channelsAndMasks().activePaintTarget() != 0;
  if (!asSmartFilter) {
    if (!grey) return session_.filters().applyFilter("liquify", {{"mesh", mesh}}, error);
    // This route goes straight to the engine instead of through applyFilter(), so it tests the
    // colour mode itself.
    if (!photodoc::filters::mode_supports_filters(doc->mode))
      return refuse(error, "Filters are not available in Bitmap or Indexed Color mode.");
    photodoc::EditTarget ref{};
    photodoc::IRect rect;
    std::uint64_t layerId = 0;
    photodoc::Plane8* plane = session_.channelsAndMasks().activeChannelPlane(&ref, &rect, &layerId);
    if (plane == nullptr || !plane->has_data()) return refuse(error, "The targeted channel no longer exists.");
    // Comes after the refusals above, so a commit refused there leaves the preview standing.
    session_.tonal().clearPreview();
    // Starts from the filter's defaults, so parameters other than the mesh keep their default
    // values.
    photodoc::filters::FilterArgs args = photodoc::filters::default_args(*photodoc::filters::find_filter("liquify"));
    args.strings["mesh"] = mesh;
    std::string engine_error;
    if (!photodoc::filters::apply_to_plane(*doc, session_.history(), layerId, ref, *plane, rect, "liquify", args,
                                           &engine_error))
      return refuse(error, engine_error.empty() ? "The filter could not be applied." : engine_error.c_str());
    return true;
  }
  if (grey)
    return refuse(error, "A layer mask or channel cannot carry a filter effect; apply Liquify directly instead.");
  photodoc::Layer* layer = session_.activeLayer();
  if (layer == nullptr || !layer->is_pixel()) return refuse(error, "Liquify needs a pixel layer.");
  session_.tonal().clearPreview();
  // The edits below go to a copy; the layer changes only through set_layer_props(), so a refusal
  // on the way leaves its effects as they were.
  photodoc::LayerProps props = photodoc::layer_props_of(*layer);
  auto existing = std::find_if(props.filters.begin(), props.filters.end(),
                               [](const photodoc::FilterEffect& e) { return e.id == "liquify"; });
  // Replacing the mesh in place keeps the effect's position and the count, so neither the limit
  // nor the order needs attention. A switched-off effect is turned on again.
  if (existing != props.filters.end()) {
    existing->blobs["mesh"] = mesh;
    existing->on = true;
  } else {
    // Tested before the push, so the list never grows past kMaxFilterEffects here.
    if (props.filters.size() >= static_cast<std::size_t>(kMaxFilterEffects))
      return refuse(error, "This layer already carries the maximum number of filter effects.");
    photodoc::FilterEffect effect;
    effect.on = true;
    effect.id = "liquify";
    effect.blobs["mesh"] = mesh;
    props.filters.push_back(std::move(effect));
    // Has to follow the push, because the order is normalised against the new count: adding to two
    // effects passes 3.
    props.order = photodoc::normalize_effect_order(props.order, static_cast<std::int32_t>(props.filters.size()));
  }
  std::string engine_error;
  if (!photodoc::layer_ops::set_layer_props(*doc, session_.history(), layer->id, props, "Liquify Filter",
                                            &engine_error))
    return refuse(error, engine_error.empty() ? "The Liquify filter could not be added to this layer."
                                              : engine_error.c_str());
  return true;
}

}  // namespace skiabridge
