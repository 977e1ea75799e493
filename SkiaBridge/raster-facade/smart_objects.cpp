/*
 * Places image data into the open raster document, either as smart-object layers that keep their
 * source bytes or as plain pixel layers, and later rasterizes such layers or swaps their source.
 * Placing a smart object takes two calls: the layer is inserted outside the history and remembered
 * in the pending fields, then a commit records it as one step or a cancel takes it out. The pixel
 * routes turn their input into 8-bit colour planes and hand them to the engine's add_pixel_layer.
 * Source changes edit the layer in place and then record a before and after pair.
 */
#include "SkiaBridge/raster-facade/smart_objects.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "SkiaBridge/raster-facade/camera_raw_documents.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/engine_command.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "platform/set_error.h"
#include "platform/worker_pool.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/edits/clipboard.h"
#include "raster-engine/history/active_layer_change.h"
#include "raster-engine/history/layer_structure_changes.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/smart_object_source_change.h"
#include "raster-engine/layers/new_layers.h"
#include "raster-decode/image_source.h"
#include "raster-decode/system_formats.h"
#include "raster-formats/smart-object/smart_object_placement.h"
#include "raster-formats/smart-object/smart_object_render.h"
#include "raster-formats/smart-object/smart_object_sources.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/render/image_codecs.h"
#include "vector-engine/scene/ascii_text.h"

namespace skiabridge {

namespace {

using photodoc::Mode;

constexpr const char* kSingleBackgroundPlace =
    "This mode holds a single Background \u2014 convert to RGB/Grayscale before placing.";
constexpr const char* kStepOpen = "A History step is already open.";
constexpr const char* kNotSmart = "That layer is not a smart object.";
// Bounds the pixel box of a placed smart object and the width of an imported develop; the height
// limit below applies to the develop.
constexpr std::int32_t kMaxPlacedWidth = 30720;
constexpr std::int32_t kMaxImageHeight = 32767;

// Returns null for a null document, an unknown id or a layer of another kind, so callers may pass
// session_.document() unchecked. The kind test is what makes the static_cast valid.
photodoc::SmartObjectLayer* smart_layer(photodoc::DivuzDocument* doc, std::uint64_t id) {
  if (doc == nullptr) return nullptr;
  photodoc::Layer* layer = doc->layers.find(id);
  return layer != nullptr && layer->kind() == photodoc::kSmartObjectLayer
             ? static_cast<photodoc::SmartObjectLayer*>(layer)
             : nullptr;
}

// A resolution of 1 or less counts as unset and becomes 72; 300 stays 300.
double document_dpi(const photodoc::DivuzDocument& doc) { return doc.dpi > 1 ? doc.dpi : 72; }

// Integer luma whose weights add up to 256, so the shift by 8 keeps the range: white gives 65280
// >> 8 = 255, pure red 19635 >> 8 = 76.
std::uint8_t gray_of(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return static_cast<std::uint8_t>((77 * r + 150 * g + 29 * b) >> 8);
}

// Undoes premultiplication, rounding to nearest: c = 64 with a = 128 gives (64 + 16320) / 128 =
// 128. Zero alpha returns 0 to avoid the division, and the clamp catches a colour larger than its
// alpha, which would otherwise wrap in the cast.
std::uint8_t straight(std::uint32_t c, std::uint32_t a) {
  if (a == 0) return 0;
  if (a == 255) return static_cast<std::uint8_t>(c);
  return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (a / 2 + c * 255) / a));
}

// Colour planes (one gray or R, G, B) of a straight RGBA record, through
// the document's profile for RGB.
bool planes_for_document(const SelectionJob& selection, const photodoc::DivuzDocument& doc,
                         photodoc::Clipboard& rgb, const std::vector<std::uint8_t>& profile, bool placing,
                         std::vector<photodoc::Plane8>& out) {
  // The planes are moved out of `rgb`, so the caller must not use them after this call.
  if (doc.mode == Mode::RGB) {
    selection.matchDocumentProfile(rgb, profile, placing);
    out = std::move(rgb.planes);
    return true;
  }
  // Any other mode gets one gray plane and `profile` is not consulted. Callers have already turned
  // away everything but RGB and Grayscale.
  const std::int32_t rows = rgb.rect.height(), cols = rgb.rect.width();
  photodoc::Plane8 gray = photodoc::Plane8::allocate_unwritten(rows, cols);
  // The one way this function fails, which is why callers report a false result as lack of memory.
  if (!gray.has_data()) return false;
  for (std::int32_t y = 0; y < rows; ++y) {
    std::uint8_t* o = gray.row_to_write(y);
    for (std::int32_t x = 0; x < cols; ++x)
      o[x] = gray_of(rgb.planes[0].row(y)[x], rgb.planes[1].row(y)[x], rgb.planes[2].row(y)[x]);
  }
  out.clear();
  out.push_back(std::move(gray));
  return true;
}

// A box larger than the document starts at negative coordinates and hangs over both sides: width
// 300 in a 100 pixel document runs from -100 to 200. The rectangle's order is top, left, bottom,
// right.
photodoc::IRect centred(const photodoc::DivuzDocument& doc, std::int32_t w, std::int32_t h) {
  const std::int32_t left = (doc.width - w) / 2, top = (doc.height - h) / 2;
  return {top, left, top + h, left + w};
}

}  // namespace

SmartObjects::SmartObjects(RasterSession& session) : session_(session) {}

// Hands the engine a callback that renders a smart-object layer to RGBA. It captures nothing, so
// it does not depend on this object or its session.
void SmartObjects::installRasterizer() {
  photodoc::smart_object::set_rasterizer([](const photodoc::Layer& layer, double dpi, int, const photodoc::IRect& area,
                                            std::vector<std::uint8_t>* rgba, photodoc::IRect* out) {
    // The kind must be tested before the cast below, because the callback accepts any Layer.
    if (layer.kind() != photodoc::kSmartObjectLayer || rgba == nullptr || out == nullptr) return false;
    return photodoc::smart_object_thumbnail(static_cast<const photodoc::SmartObjectLayer&>(layer), 0, area, *rgba,
                                            *out, nullptr, true, dpi > 0 ? dpi : 72);
  });
}

// Decides by content first and by file extension second, so a recognised image with a wrong or
// missing extension still counts, and a name alone is enough when the bytes are empty or unknown.
bool SmartObjects::placeMakesSmartObject(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  // Must come before the content tests: many camera raw formats are built on TIFF and would pass
  // looks_like_tiff.
  if (CameraRawDocuments::isCameraRawFilename(name)) return false;
  if (!bytes.empty() && (photodoc::looks_like_svg(bytes) || photodoc::looks_like_pdf(bytes) ||
                         photodoc::looks_like_tiff(bytes) || photodoc::sniff_raster_magic(bytes)))
    return true;
  std::string ext = photodoc::smart_object::lower_extension(name);
  if (ext.empty()) return false;
  // Drops the leading dot, since the list is compared without one. The list itself is built once
  // and kept.
  ext.erase(0, 1);
  static const std::vector<std::string> smart = photodoc::smart_object_extensions();
  return std::find(smart.begin(), smart.end(), ext) != smart.end();
}

// Strips folders, with either slash, and the last extension: "art/logo.final.png" becomes
// "logo.final". A dot in first place is kept, so ".hidden" stays whole, and a name that ends in a
// slash falls back to "Smart Object".
std::string SmartObjects::placedLayerName(const std::string& fileName) {
  std::string name = fileName;
  if (const std::size_t sep = name.find_last_of("/\\"); sep != std::string::npos) name.erase(0, sep + 1);
  if (const std::size_t dot = name.find_last_of('.'); dot != std::string::npos && dot != 0) name.resize(dot);
  return name.empty() ? std::string("Smart Object") : name;
}

// Inserts the layer and makes it active without a History step; the step comes with
// commitPlacedSmartObject. Returns the new layer's id, or 0 with `error` set. The checks and the
// size test run before the insert, so a refusal leaves the layer tree as it was.
std::uint64_t SmartObjects::placeSmartObjectData(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                                 const std::string* path, std::string* error) {
  if (!session_.requireDocument(error)) return 0;
  photodoc::DivuzDocument& doc = *session_.document();
  if (doc.mode == Mode::Bitmap || doc.mode == Mode::Indexed) {
    platform::set_error(error, kSingleBackgroundPlace);
    return 0;
  }
  if (session_.history().open) {
    platform::set_error(error, kStepOpen);
    return 0;
  }
  // The pending fields have room for one placement, so a second would overwrite what commit and
  // cancel need for the first.
  if (pendingId_ != 0) {
    platform::set_error(error, "Confirm or cancel the current placement first.");
    return 0;
  }
  photodoc::smart_object::SourceInfo info;
  std::string message;
  if (!photodoc::smart_object::place(bytes, name, info, &message)) {
    engine_command_result(false, message, "The file could not be placed.", error);
    return 0;
  }
  // Starts from the identity; place_size then writes the initial fit for this document's size and
  // resolution into the matrix.
  photodoc::PlacementMatrix matrix = photodoc::kIdentityPlacement;
  const double dpi = document_dpi(doc);
  photodoc::smart_object::place_size(info, doc.height, doc.width, matrix.data(), dpi);
  photodoc::IRect bounds;
  double rect[4];
  if (photodoc::placed_size_px(matrix.data(), info.width_pt, info.height_pt, dpi, rect))
    bounds = photodoc::smart_object::pixel_box(rect);
  // Measured on the whole-pixel box of the placed artwork at the document's resolution, not on the
  // size of the source.
  if (bounds.width() > kMaxPlacedWidth) {
    platform::set_error(error, "The placed artwork would be " + std::to_string(bounds.width()) +
                                   " px wide \u2014 wider than the " + std::to_string(kMaxPlacedWidth) +
                                   " px maximum.");
    return 0;
  }
  auto layer = std::make_unique<photodoc::SmartObjectLayer>();
  layer->name = placedLayerName(name);
  layer->source_name = name;
  layer->source_kind = info.kind;
  layer->source_path = path != nullptr ? *path : std::string();
  // The layer holds its own copy of the file, which smartObjectSource later returns.
  layer->source_bytes = bytes;
  layer->placement_matrix = matrix;
  layer->placement_bounds = bounds;
  std::uint64_t parent = 0;
  std::int32_t index = -1;
  // The paths job chooses where the new layer goes; 0 and -1 are the starting values it is given.
  session_.pathsJob().placeInsertParent(&parent, &index);
  std::unique_ptr<photodoc::Layer> owned = std::move(layer);
  const std::uint64_t id = doc.layers.insert(owned, parent, index);
  if (id == 0) {
    platform::set_error(error, "The smart object could not be inserted.");
    return 0;
  }
  // Must be saved before active_layer is overwritten: cancel goes back to it, and commit records
  // the change from it.
  pendingPrevActive_ = doc.active_layer;
  doc.active_layer = id;
  pendingId_ = id;
  // Parent and index are read back from the tree after the insert instead of reusing the requested
  // ones, so commit records where the layer actually stands.
  pendingParent_ = doc.layers.parent_of(id) != nullptr ? doc.layers.parent_of(id)->id : 0;
  pendingIndex_ = doc.layers.index_of(id);
  session_.pathsJob().placeRecomposite();
  return id;
}

// Either output may be null when the caller does not want it. False means the id is not a smart
// object, and then neither output is written.
bool SmartObjects::smartObjectPlacement(std::uint64_t layerId, std::array<double, 6>* matrix,
                                        std::array<double, 2>* sizePt) const {
  const photodoc::SmartObjectLayer* layer = smart_layer(session_.document(), layerId);
  if (layer == nullptr) return false;
  if (matrix != nullptr) *matrix = layer->placement_matrix;
  if (sizePt != nullptr) {
    double w = 0, h = 0;
    photodoc::smart_object_placement(*layer, 0, w, h, nullptr);
    *sizePt = {w, h};
  }
  return true;
}

// Writes the matrix straight into the layer with no History step. While a placement is pending,
// its changes end up inside the layer that commit records as inserted.
bool SmartObjects::setSmartObjectPlacement(std::uint64_t layerId, const std::array<double, 6>* matrix) {
  photodoc::SmartObjectLayer* layer = smart_layer(session_.document(), layerId);
  if (matrix == nullptr || layer == nullptr) return false;
  layer->placement_matrix = *matrix;
  photodoc::IRect bounds;
  photodoc::smart_object_bounds(*layer, 0, bounds, nullptr, document_dpi(*session_.document()));
  // An empty result leaves the previous bounds in place instead of wiping them.
  if (!bounds.empty()) layer->placement_bounds = bounds;
  session_.pathsJob().placeRecomposite();
  return true;
}

// Turns the pending placement into one "Place" step. The id must be the pending one, so a late
// call for another layer is refused.
bool SmartObjects::commitPlacedSmartObject(std::uint64_t layerId, std::string* error) {
  photodoc::DivuzDocument* doc = session_.document();
  if (doc == nullptr || pendingId_ == 0 || layerId != pendingId_)
    return platform::refuse(error, "There is no placement to confirm.");
  if (doc->layers.find(layerId) == nullptr) {
    // Clearing the id here lets a new placement start, since there is no layer left to confirm or
    // cancel.
    pendingId_ = 0;
    return platform::refuse(error, "The placed layer is gone.");
  }
  photodoc::PixelTx tx(session_.history(), *doc, "Place", error);
  // The pending id is still set at this point, so after a refused step the placement can be
  // confirmed again or cancelled.
  if (!tx.is_open()) return false;
  // The layer is already in the tree, so the change is added as done rather than applied, which
  // would insert it again.
  tx.add(photodoc::LayerInsertChange::of_inserted(layerId, pendingParent_, pendingIndex_));
  if (pendingPrevActive_ != layerId) tx.add(std::make_unique<photodoc::ActiveLayerChange>(pendingPrevActive_, layerId));
  pendingId_ = 0;
  tx.commit();
  return true;
}

// Takes the layer out of the tree again and leaves no trace in the history, since the insert was
// never recorded there.
bool SmartObjects::cancelPlacedSmartObject(std::uint64_t layerId, std::string* error) {
  photodoc::DivuzDocument* doc = session_.document();
  if (doc == nullptr || pendingId_ == 0 || layerId != pendingId_)
    return platform::refuse(error, "There is no placement to cancel.");
  doc->layers.take(layerId);
  // The layer that was active before may have gone in the meantime; then no layer is active.
  doc->active_layer = doc->layers.find(pendingPrevActive_) != nullptr ? pendingPrevActive_ : 0;
  pendingId_ = 0;
  session_.pathsJob().placeRecomposite();
  return true;
}

// The pending id belongs to the document that went. Clearing it is enough, because commit and
// cancel test it before they read the other pending fields.
void SmartObjects::documentAdopted() { pendingId_ = 0; }

// Shared gate of placeImageData and placeImagePixels, and the reason they may use the document
// without a null check. It is stricter than the smart-object route, which turns away just Bitmap
// and Indexed: planes can be made here for RGB and Grayscale alone.
bool SmartObjects::canPlacePixels(std::string* error) {
  if (!session_.requireDocument(error)) return false;
  const photodoc::DivuzDocument& doc = *session_.document();
  if (doc.mode == Mode::Bitmap || doc.mode == Mode::Indexed) return platform::refuse(error, kSingleBackgroundPlace);
  if (session_.history().open) return platform::refuse(error, kStepOpen);
  if (doc.mode != Mode::Grayscale && doc.mode != Mode::RGB)
    return platform::refuse(error, "A raster image can be placed only in an RGB or Grayscale document.");
  return true;
}

// Decodes the image, scales it to fit the document and adds it centred as a pixel layer. Returns
// the new layer's id, or 0 on failure.
std::uint64_t SmartObjects::placeImageData(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                           std::string* error) {
  if (!canPlacePixels(error)) return 0;
  photodoc::DivuzDocument& doc = *session_.document();
  const auto fail = [&](const std::string& message) {
    engine_command_result(false, message, "The image could not be decoded.", error);
    return std::uint64_t{0};
  };
  svgscene::ImageRef decodedImage;
  double image_dpi = 72;
  std::string message;
  if (!photodoc::smart_object::decode_placed_image(bytes, name, decodedImage, image_dpi, &message)) return fail(message);
  const int iw = cairo_image_surface_get_width(decodedImage.get());
  const int ih = cairo_image_surface_get_height(decodedImage.get());
  // The smallest of three factors: fit the height, fit the width, keep the physical size. A 3000 x
  // 2000 image at 300 dpi in a 1000 x 1000 document at 72 dpi gives 0.5, 0.333 and 0.24, so it
  // lands at 720 x 480. The factor may exceed 1 when the document has the higher resolution.
  const double f = std::min({static_cast<double>(doc.height) / ih, static_cast<double>(doc.width) / iw,
                             document_dpi(doc) / image_dpi});
  // At least one pixel per side, so a very thin image does not round away to nothing.
  const auto W = static_cast<std::int32_t>(std::max(1.0, std::round(f * iw)));
  const auto H = static_cast<std::int32_t>(std::max(1.0, std::round(f * ih)));
  svgscene::ImageRef scaled = svgscene::adopt_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H));
  if (!scaled) {
    platform::set_error(error, "The image could not be scaled.");
    return 0;
  }
  {
    svgscene::cairo::Context context(cairo_create(scaled.get()));
    // Scales by the rounded size rather than by f, so the image fills the target surface exactly
    // to its last row and column.
    cairo_scale(context.get(), static_cast<double>(W) / iw, static_cast<double>(H) / ih);
    cairo_set_source_surface(context.get(), decodedImage.get(), 0, 0);
    // Filter and extend belong to the source pattern, so they must be set after
    // cairo_set_source_surface, which installs a new one.
    cairo_pattern_set_filter(cairo_get_source(context.get()), CAIRO_FILTER_BEST);
    // Repeats the edge pixels outwards; without it the filter would mix in transparency at the
    // borders and leave a soft, see-through rim.
    cairo_pattern_set_extend(cairo_get_source(context.get()), CAIRO_EXTEND_PAD);
    // Replaces the target pixels, alpha included, instead of blending over them.
    cairo_set_operator(context.get(), CAIRO_OPERATOR_SOURCE);
    // Given in source pixels, because the scale set above already applies to the path.
    cairo_rectangle(context.get(), 0, 0, iw, ih);
    cairo_fill(context.get());
  }
  // Cairo requires a flush before the surface's memory is read directly.
  cairo_surface_flush(scaled.get());
  // Frees the full-size image before the layer's planes are allocated, which keeps the peak memory
  // down.
  decodedImage.reset();
  const unsigned char* data = cairo_image_surface_get_data(scaled.get());
  const int stride = cairo_image_surface_get_stride(scaled.get());
  return addPlacedLayer(W, H, centred(doc, W, H), name,
                        [&](std::int32_t y, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::uint8_t* a) {
                          const auto* in =
                              reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
                          for (std::int32_t x = 0; x < W; ++x) {
                            // CAIRO_FORMAT_ARGB32 is one native-endian word per pixel with alpha
                            // in the top byte and premultiplied colour, hence the shifts and the
                            // division in straight().
                            const std::uint32_t px = in[x], pa = px >> 24;
                            r[x] = straight((px >> 16) & 255, pa);
                            g[x] = straight((px >> 8) & 255, pa);
                            b[x] = straight(px & 255, pa);
                            a[x] = static_cast<std::uint8_t>(pa);
                          }
                        },
                        error);
}

// Common end of the two placing routes: allocates planes, lets `fill` write straight colour and
// alpha row by row, converts the colour for the document and adds the layer. `rect` is in document
// pixels and has the size width x height. The caller must have passed canPlacePixels.
std::uint64_t SmartObjects::addPlacedLayer(std::int32_t width, std::int32_t height, const photodoc::IRect& rect,
                                           const std::string& name, const RowFill& fill, std::string* error) {
  photodoc::DivuzDocument& doc = *session_.document();
  photodoc::Clipboard rgb;
  rgb.rect = {0, 0, height, width};
  // The memory is not cleared, so `fill` has to write all `width` pixels of its row in all four
  // planes.
  for (int k = 0; k < 3; ++k) rgb.planes.push_back(photodoc::Plane8::allocate_unwritten(height, width));
  photodoc::Plane8 alpha = photodoc::Plane8::allocate_unwritten(height, width);
  // Folds a failed colour plane into the alpha plane, so the single test below covers all four
  // allocations.
  for (const photodoc::Plane8& p : rgb.planes)
    if (!p.has_data()) alpha = {};
  if (!alpha.has_data()) {
    platform::set_error(error, "Out of memory.");
    return 0;
  }
  // Bands may run at the same time on several threads, so `fill` may read shared input but must
  // write nothing outside the row it was given.
  platform::parallel_bands(height, 16, 0, [&](int first, int last) {
    for (std::int32_t y = first; y < last; ++y)
      fill(y, rgb.planes[0].row_to_write(y), rgb.planes[1].row_to_write(y), rgb.planes[2].row_to_write(y),
           alpha.row_to_write(y));
  });
  std::vector<photodoc::Plane8> planes;
  // The empty profile means the pixels count as sRGB, and `true` makes a failed conversion log as
  // "place".
  if (!planes_for_document(session_.selection(), doc, rgb, {}, true, planes)) {
    platform::set_error(error, "Out of memory.");
    return 0;
  }
  std::string message;
  const std::uint64_t id = photodoc::layer_ops::add_pixel_layer(doc, session_.history(), placedLayerName(name),
                                                                std::move(planes), std::move(alpha), rect,
                                                                doc.active_layer, "Place", &message);
  if (id == 0) engine_command_result(false, message, "The image could not be placed.", error);
  return id;
}

// Adds pixels at their own size with the top-left corner at the document's origin, neither scaled
// nor centred. Rows are packed, width * 4 bytes each, and the colour is taken as premultiplied,
// the form decodeImagePixels delivers.
std::uint64_t SmartObjects::placeImagePixels(const std::uint8_t* rgba, std::int32_t width, std::int32_t height,
                                             const std::string& name, std::string* error) {
  if (!canPlacePixels(error)) return 0;
  if (!rgba || width < 1 || height < 1) {
    platform::set_error(error, "The image could not be decoded.");
    return 0;
  }
  return addPlacedLayer(width, height, {0, 0, height, width}, name,
                        [&](std::int32_t y, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::uint8_t* a) {
                          const std::uint8_t* in =
                              rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
                          for (std::int32_t x = 0; x < width; ++x) {
                            const std::uint32_t pa = in[4 * x + 3];
                            // Reads bytes in R, G, B, A order, so unlike the cairo rows this does
                            // not depend on the machine's byte order.
                            r[x] = straight(in[4 * x], pa);
                            g[x] = straight(in[4 * x + 1], pa);
                            b[x] = straight(in[4 * x + 2], pa);
                            a[x] = static_cast<std::uint8_t>(pa);
                          }
                        },
                        error);
}

// Decodes to packed, premultiplied RGBA rows and touches no document. `rgba`, `width` and `height`
// are written on success alone and must not be null then.
bool SmartObjects::decodeImagePixels(const std::vector<std::uint8_t>& bytes, std::uint64_t maxPixels,
                                     std::vector<std::uint8_t>* rgba, std::int32_t* width, std::int32_t* height,
                                     std::string* error) {
  const std::unique_ptr<photodoc::ImageSource> source =
      photodoc::ImageSource::from_bytes(std::span<const std::uint8_t>(bytes.data(), bytes.size()), {});
  photodoc::ImageProperties properties;
  // The stated size is checked first, so an oversized image is refused before its pixels are
  // decoded.
  if (!source || source->image_count() < 1 || !source->properties(0, &properties) || properties.pixel_width < 1 ||
      properties.pixel_height < 1) {
    return platform::refuse(error, "The image could not be decoded.");
  }
  // Dividing the limit avoids overflow in width * height and is just as exact: with a limit of
  // 1000000 and height 1000, width 1000 passes and 1001 is refused.
  if (static_cast<std::uint64_t>(properties.pixel_width) > maxPixels / static_cast<std::uint64_t>(properties.pixel_height)) {
    return platform::refuse(error, "The image is larger than the picture.");
  }
  svgscene::ImageRef image;
  double dpi = 72;
  std::string message;
  if (!photodoc::smart_object::decode_placed_image(bytes, {}, image, dpi, &message)) {
    return platform::refuse(error, message.empty() ? std::string("The image could not be decoded.") : message);
  }
  const int w = cairo_image_surface_get_width(image.get());
  const int h = cairo_image_surface_get_height(image.get());
  // Checked again on the decoded surface, whose size decides the buffer below and need not equal
  // the stated one.
  if (w < 1 || h < 1 || static_cast<std::uint64_t>(w) > maxPixels / static_cast<std::uint64_t>(h)) {
    return platform::refuse(error, "The image is larger than the picture.");
  }
  cairo_surface_flush(image.get());
  const unsigned char* data = cairo_image_surface_get_data(image.get());
  const int stride = cairo_image_surface_get_stride(image.get());
  rgba->assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
  for (int y = 0; y < h; ++y) {
    const auto* in = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    std::uint8_t* out = rgba->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t px = in[x];
      // Copied without undoing the premultiplication; placeImagePixels does that when it takes
      // such pixels.
      out[4 * x] = static_cast<std::uint8_t>((px >> 16) & 255);
      out[4 * x + 1] = static_cast<std::uint8_t>((px >> 8) & 255);
      out[4 * x + 2] = static_cast<std::uint8_t>(px & 255);
      out[4 * x + 3] = static_cast<std::uint8_t>(px >> 24);
    }
  }
  *width = w;
  *height = h;
  return true;
}

// Adds a developed picture as a centred layer at full size, without the scaling placeImageData
// does. `pixels` holds four 16-bit samples per pixel, and rows lie `rowBytes` apart. Returns the
// layer's id, or 0 on failure.
std::uint64_t SmartObjects::importCameraRawPixels(const std::vector<std::uint8_t>& pixels, std::int64_t width,
                                                  std::int64_t height, std::int64_t rowBytes,
                                                  const std::vector<std::uint8_t>& iccProfile, const std::string* name,
                                                  std::string* error) {
  if (!session_.requireDocument(error)) return 0;
  photodoc::DivuzDocument& doc = *session_.document();
  if (doc.mode == Mode::Bitmap || doc.mode == Mode::Indexed) {
    platform::set_error(error, "This mode holds a single Background \u2014 convert to RGB/Grayscale first.");
    return 0;
  }
  if (session_.history().open) {
    platform::set_error(error, kStepOpen);
    return 0;
  }
  if (doc.mode != Mode::Grayscale && doc.mode != Mode::RGB) {
    platform::set_error(error, "A Camera Raw develop can be imported only into an RGB or Grayscale document.");
    return 0;
  }
  // A row needs 8 bytes per pixel, so width 4000 asks for at least 32000. The limits are tested
  // first, which keeps width * 8 small and lets both sides fit the 32-bit casts below.
  if (width < 1 || height < 1 || width > kMaxPlacedWidth || height > kMaxImageHeight || rowBytes < width * 8) {
    platform::set_error(error, "The develop came back with an unusable size.");
    return 0;
  }
  // Counts whole rows by division, so a large height cannot overflow a product. The last row must
  // be there at its full stride, padding included.
  if (static_cast<std::uint64_t>(pixels.size()) / static_cast<std::uint64_t>(rowBytes) <
      static_cast<std::uint64_t>(height)) {
    platform::set_error(error, "The develop came back short.");
    return 0;
  }
  const auto w = static_cast<std::int32_t>(width), h = static_cast<std::int32_t>(height);
  photodoc::Clipboard rgb;
  rgb.rect = {0, 0, h, w};
  for (int k = 0; k < 3; ++k) {
    rgb.planes.push_back(photodoc::Plane8::allocate_unwritten(h, w));
    if (!rgb.planes.back().has_data()) {
      platform::set_error(error, "Out of memory.");
      return 0;
    }
  }
  for (std::int32_t y = 0; y < h; ++y) {
    // The high byte of each little-endian 16-bit sample.
    const std::uint8_t* in = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rowBytes) + 1;
    for (int k = 0; k < 3; ++k) {
      std::uint8_t* o = rgb.planes[static_cast<std::size_t>(k)].row_to_write(y);
      // Steps 8 bytes per pixel and 2 per channel from the offset of 1, so R, G and B come from
      // bytes 1, 3 and 5 of the pixel. The low byte is dropped without rounding: 0x80FF becomes
      // 0x80. The fourth sample is not read.
      for (std::int32_t x = 0; x < w; ++x) o[x] = in[static_cast<std::size_t>(x) * 8 + 2 * k];
    }
  }
  std::vector<photodoc::Plane8> planes;
  if (!planes_for_document(session_.selection(), doc, rgb, iccProfile, true, planes)) {
    platform::set_error(error, "Out of memory.");
    return 0;
  }
  std::string message;
  // No alpha plane is passed, as the fourth sample was left out. A null name gives the layer the
  // name "Camera Raw".
  const std::uint64_t id = photodoc::layer_ops::add_pixel_layer(
      doc, session_.history(), placedLayerName(name != nullptr ? *name : std::string("Camera Raw")), std::move(planes),
      std::nullopt, centred(doc, w, h), doc.active_layer, "Camera Raw", &message);
  if (id == 0) engine_command_result(false, message, "The develop could not be imported.", error);
  return id;
}

// Replaces the smart object with a pixel layer at the same place in the tree, as one step. The new
// layer is built completely before the step opens, so a failed render or allocation leaves the
// document as it was.
bool SmartObjects::rasterizeSmartObject(std::uint64_t layerId, std::string* error) {
  if (!session_.requireDocument(error)) return false;
  photodoc::DivuzDocument& doc = *session_.document();
  photodoc::SmartObjectLayer* smart = smart_layer(&doc, layerId);
  if (smart == nullptr) return platform::refuse(error, kNotSmart);
  if (session_.history().open) return platform::refuse(error, kStepOpen);
  if (doc.mode != Mode::Grayscale && doc.mode != Mode::RGB)
    return platform::refuse(error, "Rasterize is currently supported in RGB and Grayscale documents.");
  std::vector<photodoc::Plane8> colour;
  photodoc::Plane8 alpha;
  photodoc::IRect rect;
  std::string message;
  // Three colour planes are needed in Grayscale documents too, because the gray plane is mixed
  // from them below.
  if (!photodoc::rasterize_smart_object(*smart, 0, {}, colour, alpha, rect, &message, document_dpi(doc)) ||
      rect.empty() || colour.size() < 3) {
    engine_command_result(false, message, "The smart object could not be rasterized.", error);
    return false;
  }
  auto pixel = std::make_unique<photodoc::PixelLayer>();
  // Everything the layer carries stays: properties, Blend If, effects, masks.
  pixel->properties() = smart->properties();
  // Assigns just the LayerEffects base of both layers, which copies that whole part at once.
  static_cast<photodoc::LayerEffects&>(*pixel) = static_cast<const photodoc::LayerEffects&>(*smart);
  if (smart->mask) {
    photodoc::LayerMask& mask = pixel->mask.emplace();
    // A clone, so that the smart layer keeps its own mask plane; it has to be intact when undo
    // brings it back.
    mask.plane = smart->mask->plane.clone();
    // Tells a failed clone from a mask that had no plane data to begin with, which is allowed.
    if (smart->mask->plane.has_data() && !mask.plane.has_data()) return platform::refuse(error, "Out of memory.");
    mask.bounds = smart->mask->bounds;
    mask.enabled = smart->mask->enabled;
    mask.linked = smart->mask->linked;
    mask.default_value = smart->mask->default_value;
  }
  pixel->bounds = rect;
  if (doc.mode == Mode::RGB) {
    pixel->planes = std::move(colour);
  } else {
    photodoc::Plane8 gray = photodoc::Plane8::allocate_unwritten(rect.height(), rect.width());
    if (!gray.has_data()) return platform::refuse(error, "Out of memory.");
    for (std::int32_t y = 0; y < rect.height(); ++y) {
      std::uint8_t* o = gray.row_to_write(y);
      for (std::int32_t x = 0; x < rect.width(); ++x)
        o[x] = gray_of(colour[0].row(y)[x], colour[1].row(y)[x], colour[2].row(y)[x]);
    }
    pixel->planes.clear();
    pixel->planes.push_back(std::move(gray));
  }
  pixel->alpha = std::move(alpha);
  // Must follow the colour and alpha assignments, since it converts what the layer holds by then.
  if (doc.depth == 16 && !pixel->promote_to_deep()) return platform::refuse(error, "Out of memory.");
  // Parent and index have to be read while the smart layer is still in the tree; the insert below
  // reuses them so the stacking order stays.
  const std::uint64_t parent = doc.layers.parent_of(layerId) != nullptr ? doc.layers.parent_of(layerId)->id : 0;
  const std::int32_t index = doc.layers.index_of(layerId);
  const bool wasActive = doc.active_layer == layerId;
  photodoc::PixelTx tx(session_.history(), doc, "Rasterize Layer", error);
  if (!tx.is_open()) return false;
  // These changes have not happened yet, so they are applied, unlike the ones
  // commitPlacedSmartObject adds as done.
  tx.apply(std::make_unique<photodoc::LayerRemoveChange>(doc, layerId));
  auto insert = std::make_unique<photodoc::LayerInsertChange>(std::move(pixel), parent, index);
  // Ownership moves into the transaction on the next line; this pointer is kept to read the new
  // layer's id once the insert has been applied.
  photodoc::LayerInsertChange* inserted = insert.get();
  tx.apply(std::move(insert));
  // Without this the active id would still name the removed layer.
  if (wasActive) tx.apply(std::make_unique<photodoc::ActiveLayerChange>(layerId, inserted->layer_id));
  tx.commit();
  return true;
}

// Common path of both replaceSmartObject overloads and applyEditedSmartObjectSource. The layer is
// changed first and the step recorded afterwards from two snapshots. `refit` is passed on to the
// engine's replace, a null `path` stores an empty one, and a null `step` names the step "Replace
// Contents".
bool SmartObjects::applyToSmartObject(std::uint64_t layerId, const std::vector<std::uint8_t>& bytes,
                                      const std::string& name, const std::string* path, bool refit, const char* step,
                                      std::string* error) {
  if (!session_.requireDocument(error)) return false;
  photodoc::DivuzDocument& doc = *session_.document();
  photodoc::SmartObjectLayer* smart = smart_layer(&doc, layerId);
  if (smart == nullptr) return platform::refuse(error, kNotSmart);
  if (session_.history().open) return platform::refuse(error, kStepOpen);
  // Must be taken before replace() alters the layer; it serves undo and also the rollback below.
  photodoc::SmartObjectSource before = photodoc::smart_object_source_of(*smart);
  std::string message;
  // replace() takes the bytes by move, while the caller's vector is const.
  std::vector<std::uint8_t> copy = bytes;
  if (!photodoc::smart_object::replace(*smart, std::move(copy), name, path != nullptr ? *path : std::string(),
                                       refit, &message, document_dpi(doc)))
    return engine_command_result(false, message, "The replacement could not be read.", error);
  photodoc::SmartObjectSource after = photodoc::smart_object_source_of(*smart);
  photodoc::PixelTx tx(session_.history(), doc, step != nullptr ? step : "Replace Contents", error);
  if (!tx.is_open()) {
    // The layer already carries the new source here, so without a step it is put back; otherwise
    // the change could not be undone.
    photodoc::apply_smart_object_source(before, *smart);
    return false;
  }
  tx.add(std::make_unique<photodoc::SmartObjectSourceChange>(layerId, std::move(before), std::move(after)));
  tx.commit();
  return true;
}

// Passes an empty path, so the layer forgets the file it was placed from.
bool SmartObjects::replaceSmartObject(std::uint64_t layerId, const std::vector<std::uint8_t>& bytes,
                                      const std::string& name, std::string* error) {
  const std::string none;
  return applyToSmartObject(layerId, bytes, name, &none, true, "Replace Contents", error);
}

// Stores the given path with the layer, or an empty one for null. A null or empty label gives the
// step the name "Replace Image".
bool SmartObjects::replaceSmartObject(std::uint64_t layerId, const std::vector<std::uint8_t>& bytes,
                                      const std::string& name, const std::string* path, const std::string* label,
                                      std::string* error) {
  const std::string given = path != nullptr ? *path : std::string();
  const std::string step = label != nullptr && !label->empty() ? *label : std::string("Replace Image");
  return applyToSmartObject(layerId, bytes, name, &given, true, step.c_str(), error);
}

// Takes back contents edited elsewhere: name and path stay as they were, and no refit is asked
// for.
bool SmartObjects::applyEditedSmartObjectSource(std::uint64_t layerId, const std::vector<std::uint8_t>& bytes,
                                                std::string* error) {
  photodoc::DivuzDocument* doc = session_.document();
  if (doc == nullptr) return platform::refuse(error, "There is no open document.");
  const photodoc::SmartObjectLayer* smart = smart_layer(doc, layerId);
  if (smart == nullptr) return platform::refuse(error, kNotSmart);
  // Copies, not references, because applyToSmartObject rewrites these very fields of the layer
  // while it still reads its arguments.
  const std::string name = smart->source_name, path = smart->source_path;
  return applyToSmartObject(layerId, bytes, name, &path, false, "Edit Contents", error);
}

// Returns a copy of the stored file. A layer without source bytes gives nullopt, the same as an id
// that is no smart object.
std::optional<std::vector<std::uint8_t>> SmartObjects::smartObjectSource(std::uint64_t layerId) const {
  const photodoc::SmartObjectLayer* smart = smart_layer(session_.document(), layerId);
  if (smart == nullptr || smart->source_bytes.empty()) return std::nullopt;
  return smart->source_bytes;
}

std::string SmartObjects::smartObjectSourceName(std::uint64_t layerId) const {
  const photodoc::SmartObjectLayer* smart = smart_layer(session_.document(), layerId);
  return smart != nullptr ? smart->source_name : std::string();
}

std::string SmartObjects::smartObjectSourcePath(std::uint64_t layerId) const {
  const photodoc::SmartObjectLayer* smart = smart_layer(session_.document(), layerId);
  return smart != nullptr ? smart->source_path : std::string();
}

// The string queries from here on answer with an empty string when the id is no smart object, so a
// caller cannot tell that from an empty value.
std::string SmartObjects::smartObjectKind(std::uint64_t layerId) const {
  const photodoc::SmartObjectLayer* smart = smart_layer(session_.document(), layerId);
  return smart != nullptr ? std::string(photodoc::smart_object_kind_name(smart->source_kind)) : std::string();
}

std::string SmartObjects::smartObjectTempName(std::uint64_t layerId) const {
  const photodoc::SmartObjectLayer* smart = smart_layer(session_.document(), layerId);
  return smart != nullptr ? photodoc::smart_object::temp_name(*smart) : std::string();
}

std::string SmartObjects::smartObjectLinkedTempPath(std::uint64_t layerId) const {
  const photodoc::SmartObjectLayer* smart = smart_layer(session_.document(), layerId);
  return smart != nullptr ? smart->linked_temp_path : std::string();
}

// Takes no History step, so undo does not bring the old path back. An unchanged path returns
// early, which spares the session a needless notification.
void SmartObjects::setSmartObjectLinkedTempPath(std::uint64_t layerId, const std::string& path) {
  photodoc::SmartObjectLayer* smart = smart_layer(session_.document(), layerId);
  if (smart == nullptr || smart->linked_temp_path == path) return;
  smart->linked_temp_path = path;
  session_.notify();
}

}  // namespace skiabridge
