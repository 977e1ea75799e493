// A raster document's paths turned into pixels and back: path to selection,
// work path from the selection, fill and stroke, and the path thumbnails.

#include "SkiaBridge/raster-facade/paths_job.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <cairo.h>

#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/values/WexoDivuzFillOptions.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "platform/set_error.h"
#include "platform/worker_pool.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/edits/pattern.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/layers/layer_tree_queries.h"
#include "raster-engine/paths/path_geometry.h"
#include "raster-engine/paths/path_records.h"
#include "raster-engine/selection/path_coverage.h"
#include "raster-engine/selection/selection_commands.h"
#include "raster-engine/selection/selection_outlines.h"
#include "raster-engine/selection/selection_state.h"
#include "vector-engine/geometry/cairo_conversion.h"
#include "vector-engine/render/cairo_objects.h"

namespace skiabridge {

namespace {

constexpr const char* kNoRasterDocument = "There is no raster document.";
constexpr const char* kEmptyPath = "That path is empty.";
constexpr const char* kNotRasterized = "The path could not be rasterized.";

// The coverage of a path over the whole document, or false with the sentence
// of what is missing.
bool document_coverage(const PathsJob& job, const photodoc::DivuzDocument* doc, const std::string& pathId,
                       const photodoc::PathPaint& paint, photodoc::Plane8* out, std::string* error) {
  // The document is checked first because its width and height size the coverage below; callers
  // rely on that and use the document without another check once this answers true.
  if (doc == nullptr) return platform::refuse(error, kNoRasterDocument);
  const std::string data = job.pathDataFor(pathId);
  if (data.empty()) return platform::refuse(error, kEmptyPath);
  svgscene::PathData path;
  // Parsing comes first and short-circuits, so unreadable path data is not rasterized; both
  // failures share one message.
  if (!photodoc::path_from_path_data(data, &path) || !photodoc::rasterize_path(path, doc->height, doc->width, paint, out)) {
    return platform::refuse(error, kNotRasterized);
  }
  return true;
}

}  // namespace

// ---- Paths turned into pixels and back ----

bool PathsJob::pathToSelection(const std::string& pathId, std::int64_t combine, double feather, bool antiAlias,
                               std::string* error) {
  photodoc::DivuzDocument* const doc = document();
  photodoc::Plane8 coverage;
  if (!document_coverage(*this, doc, pathId, {.anti_alias = antiAlias}, &coverage, error)) return false;
  // The rectangle is written top, left, bottom, right, so the height comes before the width.
  const photodoc::IRect canvas{0, 0, doc->height, doc->width};
  // The number is cast straight to the enum, so its values must stay in the order 0 replace, 1
  // add, 2 subtract, 3 intersect. Anything outside that range, such as -1 or 7, becomes 0.
  const auto mode = static_cast<photodoc::CombineMode>(combine >= 0 && combine <= 3 ? combine : 0);
  photodoc::Selection region = photodoc::selection_from_plane(coverage, 0, 0, canvas);
  // The coverage is not read again once the region exists, so this document-sized plane is given
  // up before the combined selection is built.
  coverage.reset();
  photodoc::Selection combined = photodoc::combine_selections(doc->selection, region, mode, canvas);
  std::string message;
  if (!photodoc::selection_ops::set_selection(*doc, history(), "Make Selection", std::move(combined), &message)) {
    return platform::refuse(error, message.empty() ? "Make Selection failed." : message);
  }
  // Feathering works on the selection the document now holds, so it has to follow set_selection. A
  // feather of zero or less skips it. The message is cleared first so that text left by the first
  // call cannot be reported for the second.
  if (feather > 0) {
    message.clear();
    if (!photodoc::selection_ops::feather(*doc, history(), &message, static_cast<float>(feather))) {
      return platform::refuse(error, message.empty() ? "Feather failed." : message);
    }
  }
  return true;
}

std::string PathsJob::makeWorkPathFromSelectionTolerance(double tolerance, std::string* error) {
  const photodoc::DivuzDocument* doc = document();
  if (!doc) {
    platform::set_error(error, kNoRasterDocument);
    return {};
  }
  // Empty bounds stand for no selection at all, which gets its own message; a selection that
  // exists but yields no outline is reported separately below.
  if (doc->selection.bounds.empty()) {
    platform::set_error(error, "Make Work Path needs a selection.");
    return {};
  }
  const std::string data = photodoc::selection_to_work_path(doc->selection, tolerance);
  if (data.empty()) {
    platform::set_error(error, "The selection has no usable outline.");
    return {};
  }
  // The new path is made through createPathWithData, which also takes the step's label. It has no
  // error argument, so an empty id is turned into a message here.
  std::string id = createPathWithData(data, "work", "Work Path", "Make Work Path");
  if (id.empty()) platform::set_error(error, "The work path could not be created.");
  return id;
}

// Shared end of fillPath and strokePath: the path's coverage is multiplied by the selection over
// the visible part of the layer, and the source is painted through the product. Every refusal up
// to the empty-coverage test happens before a transaction exists, so those leave no History step.
bool PathsJob::paintPathMask(const photodoc::Plane8& coverage, const photodoc::PaintSource& source,
                             std::uint8_t opacity, std::uint8_t mode, bool preserveTransparency,
                             const std::string& label, std::string* error) {
  photodoc::DivuzDocument* const doc = document();
  const photodoc::Layer* active = session_.activeLayer();
  // Tested ahead of the session's own lookup so that an active layer of another kind gets this
  // message. A missing document or layer falls through to that lookup.
  if (doc && active && !active->is_pixel()) return platform::refuse(error, "The active layer holds no pixels.");
  // From here on the document is used without a null check, which relies on this call answering 0
  // when there is none.
  const std::uint64_t layerId = session_.activePixelLayerIdOrError(error);
  if (layerId == 0) return false;
  photodoc::Layer* found = doc->layers.find(layerId);
  if (found == nullptr || !found->is_pixel()) return platform::refuse(error, "The active layer holds no pixels.");
  auto& layer = static_cast<photodoc::PixelLayer&>(*found);
  if (layer.locked) return platform::refuse(error, "The active layer is locked.");
  // Cutting the layer's bounds to the canvas keeps the row and column numbers usable as indices
  // into the document-sized coverage. A layer spanning rows -10 to 50 is worked on from row 0 to
  // 50.
  const photodoc::IRect work = photodoc::clip_to(layer.bounds, doc->height, doc->width);
  if (work.empty()) return platform::refuse(error, "The path does not touch the layer.");
  photodoc::Plane8 mask;
  // The mask starts as the selection's values for the work rectangle and is then multiplied in
  // place by the path's coverage, so one plane serves both purposes.
  if (!photodoc::selection_mask_for_rect(doc->selection, work, mask, nullptr)) {
    return platform::refuse(error, "Out of memory.");
  }
  // The row bands may run on several threads, hence the atomic. Relaxed order is enough because
  // the flag guards no other data and is read after the loop has finished.
  std::atomic<bool> covered{false};
  platform::parallel_for(work.top, work.bottom, [&](int r0, int r1) {
    bool any = false;
    for (int y = r0; y < r1; ++y) {
      // Two coordinate systems meet here: mask rows and columns count from the corner of the work
      // rectangle, coverage rows and columns from the document's origin.
      std::uint8_t* m = mask.row(y - work.top);
      // Pixels beyond the coverage plane, or a plane without data, count as uncovered instead of
      // being read.
      const bool inside_row = y < coverage.rows && coverage.has_data();
      const std::uint8_t* c = inside_row ? coverage.row(y) : nullptr;
      for (int x = work.left; x < work.right; ++x) {
        const unsigned p = (c != nullptr && x < coverage.cols) ? c[x] : 0u;
        // Product of two 0 to 255 values, rounded and scaled back to that range: 255 with 200
        // stays 200, and 128 with 128 gives (16384 + 127) / 255 = 64.
        const unsigned v = (p * m[x - work.left] + 127u) / 255u;
        m[x - work.left] = static_cast<std::uint8_t>(v);
        // A pixel counts as covered from 128 up, so a path that reaches just faint values is
        // refused even though the mask is not all zero. Half coverage under a half selection gives
        // 64 and does not count.
        any = any || v > 127u;
      }
    }
    if (any) covered.store(true, std::memory_order_relaxed);
  }, 16);
  if (!covered.load()) return platform::refuse(error, "The path does not cover any pixel of the layer.");
  photodoc::PixelTx tx(history(), *doc, label, error);
  if (!tx.is_open()) return false;
  const photodoc::IRect painted =
      photodoc::paint_mask_impl(*doc, tx, layer, work, &mask, source, opacity, mode, preserveTransparency);
  // An empty rectangle means no pixel was painted; rolling back keeps a step without effect out of
  // the History.
  if (painted.empty()) {
    tx.rollback();
    return platform::refuse(error, "Nothing was painted.");
  }
  tx.commit();
  return true;
}

bool PathsJob::fillPath(const std::string& pathId, const WexoDivuzFillOptions& options, bool antiAlias,
                        std::string* error) {
  const photodoc::DivuzDocument* doc = document();
  photodoc::Plane8 coverage;
  // The coverage is made before the options are looked at, so a missing document or an empty path
  // is reported ahead of a missing pattern.
  if (!document_coverage(*this, doc, pathId, {.anti_alias = antiAlias}, &coverage, error)) return false;
  std::uint8_t color[4] = {};
  photodoc::PaintSource source;
  // The colour array and this scratch pattern are declared outside the switch because the paint
  // source refers to such storage until paintPathMask returns.
  photodoc::Pattern scratch;
  switch (options.use) {
    case 1:
      // The mask keeps the low 24 bits, so 0xFF336699 is read as 0x336699.
      photodoc::plane_color_from_rgb(doc->mode, doc->color_table, options.background & 0xFFFFFFu, color);
      break;
    case 2: {
      const photodoc::Pattern* defined = SelectionJob::currentPattern();
      if (defined == nullptr) return platform::refuse(error, "No pattern is defined (Edit ▸ Define Pattern).");
      const auto* layer = dynamic_cast<const photodoc::PixelLayer*>(doc->layers.find(doc->active_layer));
      // The pattern must supply a plane for each plane of the active layer. Without an active
      // pixel layer the count is 1, and paintPathMask refuses the fill afterwards anyway.
      const auto channels = static_cast<std::int32_t>(layer != nullptr ? layer->planes.size() : 1);
      const photodoc::Pattern* adapted = nullptr;
      if (!photodoc::fill_path_forward(*doc, *defined, channels, scratch, adapted, error)) return false;
      // Checked after the adaptation, since that is the version to be painted; too few planes
      // would leave some of the layer's channels without a source.
      if (static_cast<std::int32_t>(adapted->planes.size()) < channels)
        return platform::refuse(error, "The pattern has too few channels for this document.");
      source.pattern = adapted;
      break;
    }
    case 3:
    case 4:
    case 5:
      photodoc::plane_color_for_fill_kind(doc->mode, doc->color_table, static_cast<int>(options.use), color);
      break;
    case 6:
      return platform::refuse(error, "Content-Aware is not available for Fill Path.");
    // Zero and unknown values fill with the foreground colour.
    default:
      photodoc::plane_color_from_rgb(doc->mode, doc->color_table, options.foreground & 0xFFFFFFu, color);
      break;
  }
  // The source carries either a pattern or a colour, not both.
  if (source.pattern == nullptr) source.color = color;
  // Opacity is clamped while still a wide integer, because a plain cast would wrap: 300 becomes
  // 255 here instead of 44. A mode outside 0 to 5 falls back to 0.
  const auto opacity = static_cast<std::uint8_t>(std::clamp<std::int32_t>(options.opacity, 0, 255));
  const auto mode = static_cast<std::uint8_t>(options.mode >= 0 && options.mode < 6 ? options.mode : 0);
  return paintPathMask(coverage, source, opacity, mode, options.preserveTransparency != 0, "Fill Path", error);
}

bool PathsJob::strokePath(const std::string& pathId, double width, std::uint32_t colorRGB, std::string* error) {
  const photodoc::DivuzDocument* doc = document();
  photodoc::Plane8 coverage;
  // The coverage describes the stroked outline, not the interior; from there the painting is the
  // same as for a fill, at full opacity and with mode 0.
  if (!document_coverage(*this, doc, pathId, {.anti_alias = true, .stroke = true, .width = width}, &coverage,
                         error)) {
    return false;
  }
  std::uint8_t color[4] = {};
  photodoc::plane_color_from_rgb(doc->mode, doc->color_table, colorRGB & 0xFFFFFFu, color);
  photodoc::PaintSource source;
  source.color = color;
  return paintPathMask(coverage, source, 255, 0, false, "Stroke Path", error);
}

std::optional<WexoDivuzPathThumbnail> PathsJob::pathThumbnail(const std::string& pathId, double width,
                                                              double height) const {
  const photodoc::DivuzDocument* doc = document();
  if (!doc) return std::nullopt;
  svgscene::PathData path;
  if (!photodoc::path_from_path_data(pathDataFor(pathId), &path)) return std::nullopt;
  // Sizes are rounded and raised to at least 4 pixels, so zero or negative requests still give a
  // drawable surface.
  const int w = std::max(4, static_cast<int>(std::lround(width)));
  const int h = std::max(4, static_cast<int>(std::lround(height)));
  // Thumbnails are small; a size beyond the palette's is refused.
  if (w > 4096 || h > 4096) return std::nullopt;
  const svgscene::cairo::Surface owned = svgscene::cairo::image_surface(CAIRO_FORMAT_ARGB32, w, h);
  if (!owned) return std::nullopt;
  cairo_surface_t* surface = owned.get();
  // A document side below 2 is taken as 1, which keeps the divisions for the scale away from zero.
  const double docW = doc->width < 2 ? 1.0 : doc->width;
  const double docH = doc->height < 2 ? 1.0 : doc->height;
  // The smaller ratio makes the whole document fit. A 400 by 200 document in a 100 by 100
  // thumbnail gets 0.25, covers 100 by 50 and is moved down by 25 to be centred.
  const double s = std::min(h / docH, w / docW);
  {
    // The context lives in its own block so that it is gone before the pixels are read.
    const svgscene::cairo::Context context(cairo_create(surface));
    cairo_t* cr = context.get();
    cairo_translate(cr, (w - docW * s) / 2, (h - docH * s) / 2);
    cairo_scale(cr, s, s);
    svgscene::append_cairo_path(cr, path);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_source_rgba(cr, 0, 0, 0, 0x3c / 255.0);
    // The fill must preserve the path, because the stroke below draws the same outline again.
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    // The line width is in document units, as the scale is already in force. At a scale of 0.25 it
    // is 4 units, one thumbnail pixel; above a scale of 1 it stays at one unit.
    cairo_set_line_width(cr, std::max(1.0 / std::max(s, 0.000001), 1.0));
    cairo_stroke(cr);
  }
  // Cairo requires a flush before its pixel memory is read directly.
  cairo_surface_flush(surface);

  WexoDivuzPathThumbnail out;
  out.width = w;
  out.height = h;
  out.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y) {
    const auto* px = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    std::uint8_t* o = out.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = px[x];
      const unsigned a = p >> 24;
      unsigned c[3] = {(p >> 16) & 255u, (p >> 8) & 255u, p & 255u};
      // Cairo stores premultiplied colour and the thumbnail is straight, so each channel is
      // divided by alpha with rounding: 30 at alpha 60 gives (30 + 7650) / 60 = 128. Alpha 0 gives
      // 0 and avoids the division.
      for (unsigned& v : c) v = a > 0 ? std::min(255u, (a / 2 + v * 255u) / a) : 0u;
      o[4 * x] = static_cast<std::uint8_t>(c[0]);
      o[4 * x + 1] = static_cast<std::uint8_t>(c[1]);
      o[4 * x + 2] = static_cast<std::uint8_t>(c[2]);
      o[4 * x + 3] = static_cast<std::uint8_t>(a);
    }
  }
  return out;
}

}  // namespace skiabridge
