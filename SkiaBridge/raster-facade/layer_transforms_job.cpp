/*
 * Carries out the commands that move, duplicate, scale and transform layers, their masks and the
 * selected pixels. Arguments are brought into range, a background colour is turned into the
 * document's plane bytes, and the engine does the edit with the session's history, its reason or a
 * fallback sentence ending up in `error`. A layer whose vector mask path is in the scene moves
 * through the paths job instead, so that path and pixels share one step. The floating selection is
 * the one state kept between calls: begin opens it, previews read it, and commit or cancel closes
 * it.
 */
#include "SkiaBridge/raster-facade/layer_transforms_job.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <optional>

#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/raster-facade/type_layers_job.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/engine_command.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "platform/perf_log.h"
#include "platform/set_error.h"
#include "raster-engine/compositor/planes_to_rgba.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/edits/channel_edits.h"
#include "raster-engine/edits/clipboard.h"
#include "raster-engine/edits/copy_and_cut.h"
#include "raster-engine/edits/move_selected_pixels.h"
#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/geometry/corner_effects.h"
#include "raster-engine/geometry/document_size.h"
#include "raster-engine/geometry/layer_scaling.h"
#include "raster-engine/geometry/layer_transforms.h"
#include "raster-engine/geometry/trap.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/layers/layer_duplication.h"
#include "raster-engine/layers/layer_moves.h"
#include "vector-engine/geometry/element_rewrite.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// Limits an offset to four times the largest document width either way, so the cast to 32 bits
// cannot wrap.
std::int32_t transform_offset(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -photodoc::kMaxDocumentWidth * 4LL,
                                                            photodoc::kMaxDocumentWidth * 4LL));
}

// Box edges have their own, fixed limit of 2^30 either way, which also keeps the cast from
// wrapping.
std::int32_t transform_edge(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -(1LL << 30), 1LL << 30));
}

// Codes outside 0..4 fall back to Bicubic, so no undefined enumeration value reaches the engine.
photodoc::geometry_ops::Interp transform_interp(std::int64_t code) {
  return code >= 0 && code <= 4 ? static_cast<photodoc::geometry_ops::Interp>(code)
                                : photodoc::geometry_ops::Interp::Bicubic;
}

// Unknown kinds become kind 0 rather than an error.
std::int64_t fixed_kind(std::int64_t kind) { return kind >= 0 && kind <= 4 ? kind : 0; }

// Premultiplied RGBA of planes lying over `rect`, through a temporary layer.
std::string planes_rgba(const photodoc::DivuzDocument& doc, std::vector<photodoc::Plane8> planes,
                        std::optional<photodoc::Plane8> alpha, const photodoc::IRect& rect) {
  photodoc::PixelLayer layer;
  layer.bounds = rect;
  layer.planes = std::move(planes);
  layer.alpha = std::move(alpha);
  // Rows are packed without padding, four bytes a pixel, so the string's length is width * height
  // * 4 and callers need only the rectangle to read it.
  std::string out(static_cast<std::size_t>(rect.width()) * 4 * static_cast<std::size_t>(rect.height()), '\0');
  photodoc::planes_to_rgba(layer, doc.mode, &doc.color_table, 0, 0, rect.width(), rect.height(),
                           reinterpret_cast<std::uint8_t*>(out.data()), static_cast<std::size_t>(rect.width()) * 4, -1,
                           nullptr);
  return out;
}

// Turns edges into origin and size: top 10, left 20, bottom 110, right 70 becomes x 20, y 10,
// width 50, height 100.
WexoDivuzRect to_divuz_rect(const photodoc::IRect& r) {
  return {static_cast<double>(r.left), static_cast<double>(r.top), static_cast<double>(r.width()),
          static_cast<double>(r.height())};
}

}  // namespace

LayerTransformsJob::LayerTransformsJob(RasterSession& session) : session_(session) {}

// Forgets the floating selection without redrawing anything. floatBackground_ may stay, since it
// is read only while a float is open and each begin sets it.
void LayerTransformsJob::documentAdopted() {
  floatOpen_ = false;
  floatDuplicate_ = false;
  floatLayer_ = 0;
  floatRect_ = {};
}

// Gives the colour as one byte per colour plane in the document's mode: four for CMYK, three for
// RGB and Lab, one for the others. The result is empty without a document, and the top byte of
// `rgb` is ignored.
std::vector<std::uint8_t> LayerTransformsJob::planeColour(std::uint32_t rgb) const {
  const photodoc::DivuzDocument* doc = session_.document();
  if (doc == nullptr) return {};
  std::uint8_t bytes[4] = {};
  photodoc::plane_color_from_rgb(doc->mode, doc->color_table, rgb & 0xFFFFFFu, bytes);
  const std::size_t count = doc->mode == photodoc::Mode::CMYK                                   ? 4
                            : doc->mode == photodoc::Mode::RGB || doc->mode == photodoc::Mode::Lab ? 3
                                                                                                  : 1;
  return {bytes, bytes + count};
}

// ---- Moves ----

bool LayerTransformsJob::moveLayer(std::uint64_t layerId, std::int64_t dx, std::int64_t dy, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  // Must come before the plain move, which is given the layer alone and would not go through the
  // scene that holds the path.
  if (layerMovesWithVectorMask(layerId)) return moveVectorMaskLayer(layerId, dx, dy, error);
  photodoc::DivuzDocument& doc = *session_.document();
  const auto start = std::chrono::steady_clock::now();
  std::string why;
  const bool ok = photodoc::layer_ops::move_layer_by(doc, session_.history(), layerId, transform_offset(dx),
                                                     transform_offset(dy), &why);
  if (!engine_command_result(ok, why, "The layer could not be moved.", error)) return false;
  const photodoc::History& history = session_.history();
  // The log line describes the last step in the list. With undone steps still ahead of the
  // position, that would be another edit, so nothing is logged then.
  if (!history.steps.empty() && history.position == history.steps.size()) {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    char line[160];
    std::snprintf(line, sizeof line, "move layer %llu by (%lld, %lld) %.1f ms  step %llu B  bounds-only %d",
                  static_cast<unsigned long long>(layerId), static_cast<long long>(dx), static_cast<long long>(dy), ms,
                  static_cast<unsigned long long>(history.steps.back()->byte_size()),
                  history.steps.back()->pure_translation() ? 1 : 0);
    platform::perf_log(line);
  }
  return true;
}

// True if the layer's path id resolves to a node in the open scene. A layer whose id resolves to
// nothing moves as an ordinary layer.
bool LayerTransformsJob::layerMovesWithVectorMask(std::uint64_t layerId) const {
  const photodoc::DivuzDocument* doc = session_.document();
  if (doc == nullptr || layerId == 0 || session_.pathsJob().scene() == nullptr) return false;
  const photodoc::Layer* layer = doc->layers.find(layerId);
  if (layer == nullptr || !layer->is_pixel() || !layer->vectorMaskPathId || layer->vectorMaskPathId->empty()) {
    return false;
  }
  return session_.pathsJob().nodeIdFor(*layer->vectorMaskPathId) != 0;
}

bool LayerTransformsJob::layerIsVectorShapeOnly(std::uint64_t layerId) const {
  const photodoc::DivuzDocument* doc = session_.document();
  // The first test also rules out a missing document, so `doc` is dereferenced only after it.
  return layerMovesWithVectorMask(layerId) && photodoc::layer_opaque_bounds(*doc, layerId).empty();
}

// Moves the path and, where there are any, the pixels under one "Move" step. The conditions of
// layerMovesWithVectorMask are tested again, this time with a sentence for each refusal.
bool LayerTransformsJob::moveVectorMaskLayer(std::uint64_t layerId, std::int64_t dx, std::int64_t dy,
                                             std::string* error) {
  constexpr const char* kFallback = "The layer could not be moved.";
  if (!session_.requireDocument(error)) return false;
  photodoc::DivuzDocument& doc = *session_.document();
  photodoc::Layer* found = doc.layers.find(layerId);
  svgscene::Scene* scene = session_.pathsJob().scene();
  if (found == nullptr || !found->is_pixel() || scene == nullptr) return platform::refuse(error, kFallback);
  auto& layer = static_cast<photodoc::PixelLayer&>(*found);
  if (layer.locked) return platform::refuse(error, "the layer is locked");
  const std::uint64_t node = layer.vectorMaskPathId ? session_.pathsJob().nodeIdFor(*layer.vectorMaskPathId) : 0;
  if (node == 0) return platform::refuse(error, "the layer's vector mask path is missing");
  // A move by nothing succeeds here, before runStep, and so leaves no step behind.
  if (dx == 0 && dy == 0) return true;
  if (session_.history().open) return platform::refuse(error, "a History step is already open");
  // A background layer, or one without opaque pixels, keeps its pixels where they are and only its
  // path moves.
  const bool pixelsMove = !layer.background && !photodoc::layer_opaque_bounds(doc, layerId).empty();
  const std::int32_t ox = transform_offset(dx), oy = transform_offset(dy);
  std::string why;
  bool pathMoved = false;
  // The first callback edits the pixels, the second the scene. Both use the same clamped offset,
  // so mask and pixels cannot drift apart, and both report failure by returning false with the
  // reason in `why`.
  const bool ok = session_.pathsJob().runStep(
      "Move",
      [&](photodoc::PixelTx& tx) {
        return !pixelsMove || photodoc::layer_ops::move_layer(doc, tx, layerId, ox, oy, &why);
      },
      [&](svgscene::Transaction& txn) {
        const svgscene::RewriteResult moved = svgscene::translate_node(scene->root, txn, node, ox, oy);
        // An empty list of rewritten elements means the path did not move, which counts as a
        // failure even though translate_node raised no error of its own.
        pathMoved = !moved.rewritten.empty();
        // An earlier reason is kept; this one fills in only when there is none.
        if (!pathMoved && why.empty()) why = "the vector mask path could not be moved";
        return pathMoved;
      });
  if (!ok) return engine_command_result(false, why, kFallback, error);
  session_.pathsJob().placeRecomposite();
  return true;
}

std::uint64_t LayerTransformsJob::duplicateLayer(std::uint64_t layerId, std::int64_t dx, std::int64_t dy,
                                                 std::string* error) {
  // Zero stands for failure in the result, as in the engine's own ids below.
  if (!session_.requireDocument(error)) return 0;
  photodoc::DivuzDocument& doc = *session_.document();
  const std::int32_t ox = transform_offset(dx), oy = transform_offset(dy);
  // The paths job gets the same clamped offset as duplicate_layer, so whatever it places for the
  // copy lines up with the pixels.
  return session_.pathsJob().duplicateInOneStep(
      "Duplicate Layer", ox, oy,
      [&](photodoc::PixelTx& tx, std::vector<std::uint64_t>& ids, std::string* why) {
        // The new id goes into `ids` only if it is not zero, so the paths job never sees a failed
        // copy as a layer.
        const std::uint64_t id = photodoc::layer_ops::duplicate_layer(doc, tx, layerId, std::string(), ox, oy, why);
        if (id != 0) ids.push_back(id);
        return id;
      },
      "The layer could not be duplicated.", error);
}

bool LayerTransformsJob::moveSelectionPixels(std::uint64_t layerId, std::int64_t dx, std::int64_t dy,
                                             std::uint32_t backgroundRGB, std::string* error) {
  // Without a document the fill is simply empty. The document is dereferenced inside the callback,
  // so runLayerCommand may call it only while one is open; the commands below rely on the same
  // rule.
  const std::vector<std::uint8_t> fill = planeColour(backgroundRGB);
  return session_.runLayerCommand("The selection could not be moved.", error, [&](std::string* why) {
    return photodoc::move_selection_pixels(*session_.document(), session_.history(), layerId, transform_offset(dx),
                                           transform_offset(dy), why, &fill);
  });
}

// ---- Scaling and transforms ----

bool LayerTransformsJob::scaleLayer(std::uint64_t layerId, std::int64_t top, std::int64_t left, std::int64_t bottom,
                                    std::int64_t right, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  photodoc::DivuzDocument& doc = *session_.document();
  // Edges go in the order top, left, bottom, right, as IRect stores them.
  const photodoc::IRect box{transform_edge(top), transform_edge(left), transform_edge(bottom), transform_edge(right)};
  const photodoc::Layer* layer = doc.layers.find(layerId);
  std::string why;
  // A smart object is scaled through its placement. An unknown id skips this branch and is left to
  // scale_layer to refuse.
  if (layer != nullptr && layer->kind() == photodoc::kSmartObjectLayer) {
    // Area type is laid out again in the new box rather than stretched.
    if (wexo_is_type_layer_svg(static_cast<const photodoc::SmartObjectLayer*>(layer)->source_bytes) &&
        session_.typeLayers().reflowAreaTypeLayer(layerId, box))
      return true;
    // The size starts as zeros, and these are passed on if smartObjectPlacement does not fill it
    // in.
    std::array<double, 2> size{};
    session_.smartObjects().smartObjectPlacement(layerId, nullptr, &size);
    const bool ok =
        photodoc::geometry_ops::scale_smart_object(doc, session_.history(), layerId, box, &why, size[0], size[1]);
    return engine_command_result(ok, why, "The smart object could not be transformed.", error);
  }
  // Reached by layers that are not smart objects; their pixels are resampled into the box.
  const bool ok = photodoc::geometry_ops::scale_layer(doc, session_.history(), layerId, box,
                                                      photodoc::geometry_ops::Interp::Bicubic, &why);
  return engine_command_result(ok, why, "The layer could not be scaled.", error);
}

// The frame surrounds the opaque pixels, not the layer's bounds. It is empty for id 0, without a
// document and for a layer with nothing opaque.
WexoDivuzRect LayerTransformsJob::transformFrameForLayer(std::uint64_t layerId) const {
  const photodoc::DivuzDocument* doc = session_.document();
  if (doc == nullptr || layerId == 0) return {};
  const photodoc::IRect r = photodoc::layer_opaque_bounds(*doc, layerId);
  return r.empty() ? WexoDivuzRect{} : to_divuz_rect(r);
}

bool LayerTransformsJob::freeTransformLayer(std::uint64_t layerId, const photodoc::IRect& from, double toTop,
                                            double toLeft, double toBottom, double toRight, double degrees,
                                            std::uint32_t backgroundRGB, std::string* error) {
  const std::vector<std::uint8_t> fill = planeColour(backgroundRGB);
  return session_.runLayerCommand("The layer could not be transformed.", error, [&](std::string* why) {
    // The engine wants left, top, right, bottom, while this method takes top before left. All four
    // are doubles, so the compiler would not notice a swap.
    return photodoc::geometry_ops::free_transform_layer(*session_.document(), session_.history(), layerId, from,
                                                        photodoc::geometry_ops::Interp::Bicubic, fill, why, toLeft,
                                                        toTop, toRight, toBottom, degrees);
  });
}

bool LayerTransformsJob::transformLayer(std::uint64_t layerId, std::int64_t kind, std::uint32_t backgroundRGB,
                                        std::string* error) {
  const std::vector<std::uint8_t> fill = planeColour(backgroundRGB);
  return session_.runLayerCommand("The layer could not be transformed.", error, [&](std::string* why) {
    // The kind passes through fixed_kind, so a value such as 7 runs as kind 0.
    return photodoc::geometry_ops::transform_layer(*session_.document(), session_.history(), layerId, fixed_kind(kind),
                                                   fill, why);
  });
}

bool LayerTransformsJob::freeTransformLayerMask(std::uint64_t layerId, const photodoc::IRect& from, double toTop,
                                                double toLeft, double toBottom, double toRight, double degrees,
                                                std::uint32_t backgroundRGB, std::string* error) {
  // A mask has a single plane whatever the document's mode, so the background goes in as one luma
  // byte instead of planeColour's bytes. The edges change order here as in freeTransformLayer.
  return session_.runLayerCommand("The layer mask could not be transformed.", error, [&](std::string* why) {
    return photodoc::geometry_ops::free_transform_mask(*session_.document(), session_.history(), layerId, from,
                                                       photodoc::geometry_ops::Interp::Bicubic,
                                                       photodoc::luma_u8(backgroundRGB), why, toLeft, toTop, toRight,
                                                       toBottom, degrees);
  });
}

bool LayerTransformsJob::transformLayerMask(std::uint64_t layerId, std::int64_t kind, std::uint32_t backgroundRGB,
                                            std::string* error) {
  // Kind and background are treated as in the two methods above: kind limited to 0..4, colour
  // reduced to one luma byte.
  return session_.runLayerCommand("The layer mask could not be transformed.", error, [&](std::string* why) {
    return photodoc::geometry_ops::transform_mask(*session_.document(), session_.history(), layerId, fixed_kind(kind),
                                                  photodoc::luma_u8(backgroundRGB), why);
  });
}

bool LayerTransformsJob::effect(std::int64_t kind, const std::vector<double>& corners, std::int64_t interp,
                                std::uint32_t backgroundRGB, std::string* error) {
  // Four points of two coordinates. The engine gets a bare pointer without a length, so the count
  // has to be checked here.
  if (corners.size() != 8) return platform::refuse(error, "Effects: eight corner coordinates are required.");
  // The session writes its own sentence into `error` when there is no usable layer, so zero just
  // returns.
  const std::uint64_t layerId = session_.activePixelLayerIdOrError(error);
  if (layerId == 0) return false;
  // Kinds outside 0..3 run as kind 0; the range is narrower than that of fixed_kind.
  const auto effectKind = static_cast<std::int32_t>(kind >= 0 && kind <= 3 ? kind : 0);
  const std::vector<std::uint8_t> fill = planeColour(backgroundRGB);
  return session_.runLayerCommand("Effects", error, [&](std::string* why) {
    return photodoc::geometry_ops::perspective_corners(*session_.document(), session_.history(), layerId, effectKind,
                                                       corners.data(), transform_interp(interp), fill, why);
  });
}

bool LayerTransformsJob::trapWithWidth(std::int64_t width, std::string* error) {
  const std::uint64_t layerId = session_.activePixelLayerIdOrError(error);
  if (layerId == 0) return false;
  // Clamped before narrowing, as 4294967297 would otherwise wrap to a width of 1. Anything beyond
  // the range reaches the engine as -1 or 11.
  const auto pixels = static_cast<int>(std::clamp<std::int64_t>(width, -1, 11));
  return session_.runLayerCommand("Trap", error, [&](std::string* why) {
    return photodoc::geometry_ops::trap(*session_.document(), session_.history(), layerId, pixels, why);
  });
}

// ---- The floating selection ----

void LayerTransformsJob::floatInvalidate(const photodoc::IRect& rect) {
  // Uses floatLayer_, so it must run before the float's state is cleared. Raising the epoch makes
  // cached thumbnails of the layer stale, and the view is told only if it shows this document.
  if (rect.empty()) return;
  session_.raiseLayerContentEpoch(floatLayer_);
  std::shared_ptr<WexoDivuzCanvas> view = session_.boundView();
  if (session_.canvasShowsDocument(view)) view->divuzDocumentDidChange(rect.left, rect.top, rect.width(), rect.height());
}

bool LayerTransformsJob::beginFloatSelection(bool duplicate, std::uint32_t backgroundRGB, WexoDivuzRect* rect,
                                             std::string* rgba, std::string* error) {
  // The outputs are emptied first, so each refusal below leaves them empty.
  if (rect != nullptr) *rect = {};
  if (rgba != nullptr) rgba->clear();
  // An earlier float is dropped even if this call is then refused.
  cancelFloatSelection();
  if (!session_.requireDocument(error)) return false;
  photodoc::DivuzDocument& doc = *session_.document();
  const photodoc::Layer* found = doc.layers.find(doc.active_layer);
  if (found == nullptr || !found->is_pixel()) return platform::refuse(error, "The active layer is not a pixel layer.");
  const auto& layer = static_cast<const photodoc::PixelLayer&>(*found);
  if (layer.locked) return platform::refuse(error, "The active layer is locked.");
  if (doc.selection.bounds.empty()) return platform::refuse(error, "There is no selection.");
  // The float covers the part of the selection within the layer. A selection of columns 0..100
  // over a layer starting at column 60 lifts columns 60..100.
  const photodoc::IRect area = photodoc::intersect(doc.selection.bounds, layer.bounds);
  if (area.empty()) return platform::refuse(error, "The selection does not touch the active layer.");
  photodoc::Clipboard lifted;
  std::string why;
  // The pixels are copied and no history is passed, so beginning a float adds no step; the edit
  // waits for commitFloatSelection.
  if (!photodoc::copy_selection(doc, layer.id, lifted, false, &why)) {
    return engine_command_result(false, why, "The selection could not be lifted.", error);
  }
  if (rect != nullptr) *rect = to_divuz_rect(area);
  if (rgba != nullptr && !lifted.planes.empty()) {
    *rgba = planes_rgba(doc, std::move(lifted.planes), std::move(lifted.alpha), lifted.rect);
  }
  // Set after the last check, so a refused begin leaves no float open.
  floatOpen_ = true;
  floatDuplicate_ = duplicate;
  floatLayer_ = layer.id;
  floatRect_ = area;
  floatBackground_ = backgroundRGB & 0xFFFFFFu;
  return true;
}

void LayerTransformsJob::cancelFloatSelection() {
  // Does nothing when no float is open, which lets begin call it unconditionally.
  if (!floatOpen_) return;
  const photodoc::IRect rect = floatRect_;
  // Must come before documentAdopted, which zeroes the layer id the redraw needs.
  floatInvalidate(rect);
  documentAdopted();
}

bool LayerTransformsJob::commitFloatSelection(std::int64_t dx, std::int64_t dy, std::string* error) {
  if (!floatOpen_) return platform::refuse(error, "No floating selection.");
  // Copied out because cancelFloatSelection clears the layer and the duplicate flag.
  const std::uint64_t layerId = floatLayer_;
  const bool duplicate = floatDuplicate_;
  const std::uint32_t background = floatBackground_;
  // The float is closed before the edit, so a commit that fails does not leave it open; the caller
  // has to begin again.
  cancelFloatSelection();
  // Dropping the float where it was changes nothing and leaves no step, for a duplicate too.
  if (dx == 0 && dy == 0) return true;
  photodoc::DivuzDocument* doc = session_.document();
  if (doc == nullptr) return platform::refuse(error, "There is no raster document.");
  const std::vector<std::uint8_t> fill = planeColour(background);
  std::string why;
  // The offset counts from where the selection was lifted, not from the last preview.
  const bool ok = photodoc::commit_float_selection(*doc, session_.history(), layerId, transform_offset(dx),
                                                   transform_offset(dy), duplicate, &why, &fill);
  return engine_command_result(ok, why, "The selection could not be moved.", error);
}

// Computes what a commit at this offset would look like, without changing the document or the
// float. Each call starts from the stored state, so offsets do not add up: previews at 5 and then
// 8 show 8, not 13.
bool LayerTransformsJob::floatPreview(std::int64_t dx, std::int64_t dy, WexoDivuzRect* rect, std::string* rgba,
                                      std::string* error) const {
  if (!floatOpen_) return platform::refuse(error, "No floating selection.");
  const photodoc::DivuzDocument* doc = session_.document();
  if (doc == nullptr) return platform::refuse(error, "There is no raster document.");
  const std::vector<std::uint8_t> fill = planeColour(floatBackground_);
  photodoc::IRect out;
  std::vector<photodoc::Plane8> planes;
  std::optional<photodoc::Plane8> alpha;
  std::string why;
  // A duplicate leaves its source in place, so no background is passed; a move needs the colour
  // for the area it uncovers.
  if (!photodoc::float_preview(*doc, floatLayer_, transform_offset(dx), transform_offset(dy),
                               floatDuplicate_ ? nullptr : &fill, out, planes, alpha, &why)) {
    return engine_command_result(false, why, "The selection could not be moved.", error);
  }
  // Both outputs describe `out`, the area float_preview chose, and not floatRect_. They are
  // written only on success.
  if (rect != nullptr) *rect = to_divuz_rect(out);
  if (rgba != nullptr) *rgba = planes_rgba(*doc, std::move(planes), std::move(alpha), out);
  return true;
}

}  // namespace skiabridge
