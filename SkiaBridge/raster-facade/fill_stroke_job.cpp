/*
 * Checks and converts the arguments of fill, stroke, defringe, pattern, gradient and line
 * commands, then passes them to the engine with the session's document and history. Clear and Fill
 * first ask whether a mask or channel is targeted and, if so, work on that plane; the other menu
 * commands go to the active pixel layer or make a new one, while the tool methods are given a
 * layer id. Colours arrive as RGB and pass through plane_bytes, except gradient stops, which
 * already hold plane values. Patterns come from the one SelectionJob holds. The object keeps only
 * a session reference, which must outlive it.
 */
#include "SkiaBridge/raster-facade/fill_stroke_job.h"

#include <algorithm>
#include <vector>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/image_geometry.h"
#include "SkiaBridge/raster-facade/engine_command.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "platform/set_error.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/edits/content_aware_fill.h"
#include "raster-engine/edits/defringe.h"
#include "raster-engine/edits/fill_and_stroke.h"
#include "raster-engine/edits/gradient_fill.h"
#include "raster-engine/edits/paint_bucket.h"
#include "raster-engine/edits/layer_via_copy.h"
#include "raster-engine/edits/pattern.h"

namespace skiabridge {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kGray50 = 0x808080;
// The group-only blend key, which a pixel layer cannot take.
constexpr std::uint8_t kPassThroughBlend = 27;

// Four plane bytes of the document's mode; bytes the mode lacks stay 0.
void plane_bytes(const RasterSession& session, std::uint32_t rgb, std::uint8_t out[4]) {
  // The mask drops whatever sits above the lowest 24 bits, so a colour that carries an alpha byte
  // converts like one without it.
  const std::vector<std::uint8_t> bytes = session.geometry().planeColorFromRGB(rgb & 0xFFFFFFu);
  // Zeroing first and then copying at most four bytes handles both a short and a long result: a
  // single byte v leaves v, 0, 0, 0.
  std::fill_n(out, 4, std::uint8_t{0});
  std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 4), out);
}

// The colour a channel target takes for a Fill source.
std::uint32_t channel_fill_rgb(const WexoDivuzFillOptions& options) {
  // Black, white and mid gray are fixed, 1 takes the background, and every other value,
  // out-of-range ones included, takes the foreground. Content-aware fill, 6, is handled by the
  // caller before it gets here.
  switch (options.use) {
    case 4:
      return kWhite;
    case 5:
      return kGray50;
    case 3:
      return 0;
    case 1:
      return options.background;
    default:
      return options.foreground;
  }
}

}  // namespace

FillStrokeJob::FillStrokeJob(RasterSession& session) : session_(session) {}

bool FillStrokeJob::clearSelection(std::uint32_t backgroundRGB, std::string* error) {
  // A nonzero paint target means a mask or channel is being edited. This test must come first, or
  // the command would clear the layer's pixels while the user is working on another plane.
  if (session_.channelsAndMasks().activePaintTarget() != 0)
    return session_.channelsAndMasks().fillActiveChannelPlaneWithRGB(backgroundRGB, 255, "Clear", error);
  const std::uint64_t layerId = session_.activePixelLayerIdOrError(error);
  if (layerId == 0) return false;
  // Stops before the engine is called when the selection does not touch the layer, so no history
  // step is made for it.
  if (session_.selection().selectionMissesLayer(layerId, "Clear", error)) return false;
  std::uint8_t bytes[4];
  plane_bytes(session_, backgroundRGB, bytes);
  // The engine takes the fill as a vector, so all four bytes are passed on, zeros for planes the
  // mode lacks included.
  const std::vector<std::uint8_t> fill(bytes, bytes + 4);
  std::string message;
  const bool ok = photodoc::clear_selection(*session_.divuzDocument(), session_.history(), layerId, &message, &fill);
  return engine_command_result(ok, message, "Clear failed.", error);
}

bool FillStrokeJob::fillWithOptions(const WexoDivuzFillOptions& options, std::string* error) {
  // Clamped while still wide: 300 becomes 255 here, whereas a direct cast to a byte would turn it
  // into 44.
  const std::int32_t opacity = std::clamp<std::int32_t>(options.opacity, 0, 255);
  if (session_.channelsAndMasks().activePaintTarget() != 0) {
    // Every source but content-aware is one flat value on a channel, so it goes down the same road
    // as clearSelection; blend mode and the transparency option play no part there.
    if (options.use != 6)
      return session_.channelsAndMasks().fillActiveChannelPlaneWithRGB(channel_fill_rgb(options), opacity, "Fill",
                                                                      error);
    if (!session_.hasDocument()) return platform::refuse(error, "There is no raster document.");
    photodoc::EditTarget target = 0;
    std::uint64_t layerId = 0;
    // The plane itself is not used; the call supplies the target and its layer id, and a null
    // result tells that the target is gone.
    if (session_.channelsAndMasks().activeChannelPlane(&target, nullptr, &layerId) == nullptr)
      return platform::refuse(error, "The targeted channel no longer exists.");
    std::string message;
    const bool ok = photodoc::fill_content_aware(*session_.divuzDocument(), session_.history(), layerId, target, opacity,
                                                 "Fill", &message, true);
    return engine_command_result(ok, message, "Fill failed.", error);
  }
  const std::uint64_t layerId = session_.activePixelLayerIdOrError(error);
  if (layerId == 0) return false;
  photodoc::FillOptions fill;
  // Source and mode are range-checked before the cast to a byte, because 257 would otherwise pass
  // as 1. Values outside the range fall back to 0.
  fill.source = static_cast<std::uint8_t>(options.use >= 0 && options.use <= 6 ? options.use : 0);
  fill.opacity = static_cast<std::uint8_t>(opacity);
  fill.mode = static_cast<std::uint8_t>(options.mode >= 0 && options.mode <= 5 ? options.mode : 0);
  fill.preserve_transparency = options.preserveTransparency != 0 ? 1 : 0;
  // Both colours are converted whatever the source is, so the engine finds color_a and color_b
  // filled in for each kind of fill.
  plane_bytes(session_, options.foreground, fill.color_a);
  plane_bytes(session_, options.background, fill.color_b);
  // Only a pattern fill needs a defined pattern; other sources go on even when none exists.
  if (fill.source == photodoc::kFillPattern) {
    fill.pattern = SelectionJob::currentPattern();
    if (fill.pattern == nullptr) return platform::refuse(error, "No pattern is defined (Edit \u25b8 Define Pattern).");
  }
  // Placed after the refusals above, so a fill refused by them leaves a running preview on screen,
  // while the engine edits a document without one.
  session_.tonal().clearPreview();
  std::string message;
  const bool ok = photodoc::fill_selection(*session_.divuzDocument(), session_.history(), layerId, fill, &message);
  return engine_command_result(ok, message, "Fill failed.", error);
}

bool FillStrokeJob::strokeSelectionWidth(std::int64_t width, std::int64_t location, std::int64_t opacity,
                                         std::int64_t mode, std::uint32_t colorRGB, std::string* error) {
  const std::uint64_t layerId = session_.activePixelLayerIdOrError(error);
  if (layerId == 0) return false;
  // The 64-bit arguments are checked or clamped before they are narrowed, so an oversized number
  // cannot wrap into a plausible one.
  const auto place = static_cast<std::int32_t>(location == 1 || location == 2 ? location : 0);
  const auto alpha = static_cast<std::int32_t>(std::clamp<std::int64_t>(opacity, 0, 255));
  const auto blend = static_cast<std::int32_t>(mode >= 0 && mode <= 5 ? mode : 0);
  // Widths of 0 and below reach the engine as 0 or -1, leaving the decision on them to it, while
  // 5000 is cut to 1000.
  const auto w = static_cast<std::int32_t>(std::clamp<std::int64_t>(width, -1, 1000));
  std::uint8_t colour[4];
  plane_bytes(session_, colorRGB, colour);
  session_.tonal().clearPreview();
  std::string message;
  const bool ok = photodoc::stroke_selection(*session_.divuzDocument(), session_.history(), layerId, w, place, colour,
                                             alpha, blend, &message);
  return engine_command_result(ok, message, "Stroke failed.", error);
}

// Refuses without an active pixel layer, then ends any preview before the engine edits the pixels.
bool FillStrokeJob::defringe(std::int64_t width, std::string* error) {
  const std::uint64_t layerId = session_.activePixelLayerIdOrError(error);
  if (layerId == 0) return false;
  // Out of range either way is refused by the engine with its sentence.
  const auto w = static_cast<std::int32_t>(width < 0 || width > 64 ? 65 : width);
  session_.tonal().clearPreview();
  std::string message;
  const bool ok = photodoc::defringe(*session_.divuzDocument(), session_.history(), layerId, w, &message);
  return engine_command_result(ok, message, "Defringe failed.", error);
}

// Scans the layer's alpha and stops at the first pixel that qualifies; a layer without one is
// scanned in full. It is a query, so no error text is requested.
bool FillStrokeJob::canDefringe() const {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (doc == nullptr || session_.activePixelLayerIdOrError(nullptr) == 0) return false;
  // The cast yields null both for a missing layer and for one of another type, so a single test
  // covers the two.
  const auto* layer = dynamic_cast<const photodoc::PixelLayer*>(doc->layers.find(doc->active_layer));
  if (layer == nullptr || !layer->alpha || !layer->alpha->has_data()) return false;
  const photodoc::IRect& b = layer->bounds;
  // The scan runs in document coordinates over the part of the layer that lies on the canvas.
  const photodoc::IRect work = photodoc::clip_to(b, doc->height, doc->width);
  const photodoc::Plane8& alpha = *layer->alpha;
  // Starting one row in and stopping one short keeps both vertical neighbours inside the area.
  // With rows 0 to 2 only row 1 is tested, and an area under three rows gives false.
  for (std::int32_t y = work.top + 1; y + 1 < work.bottom; ++y) {
    const std::uint8_t* up = alpha.row(y - 1 - b.top);
    // Document rows become plane rows by subtracting the layer's top: for a layer starting at -5,
    // document row 1 is plane row 6.
    const std::uint8_t* row = alpha.row(y - b.top);
    const std::uint8_t* down = alpha.row(y + 1 - b.top);
    for (std::int32_t x = work.left + 1; x + 1 < work.right; ++x) {
      const std::int32_t c = x - b.left;
      // From 128 up counts as opaque; the pixel and its left, right, upper and lower neighbours
      // must all pass.
      if (row[c] >= 128 && row[c - 1] >= 128 && row[c + 1] >= 128 && up[c] >= 128 && down[c] >= 128) return true;
    }
  }
  return false;
}

// Answers by a trial conversion into a local scratch pattern that is dropped on return.
bool FillStrokeJob::patternFitsDocument() const {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  const photodoc::Pattern* pattern = SelectionJob::currentPattern();
  if (doc == nullptr || pattern == nullptr) return false;
  const photodoc::PixelLayer* background = doc->background_layer();
  // One plane is the default and holds for the modes the switch does not name.
  std::int32_t channels = 1;
  switch (doc->mode) {
    case photodoc::Mode::RGB:
    case photodoc::Mode::Lab:
      channels = 3;
      break;
    case photodoc::Mode::CMYK:
      channels = 4;
      break;
    case photodoc::Mode::Multichannel:
      // Multichannel has no fixed plane count, so the background layer's own count is used, or 1
      // when there is none.
      channels = background != nullptr && !background->planes.empty()
                     ? static_cast<std::int32_t>(background->planes.size())
                     : 1;
      break;
    default:
      break;
  }
  photodoc::Pattern scratch;
  const photodoc::Pattern* adapted = nullptr;
  // The order of the two conditions matters: adapted starts as null and may be read only after the
  // conversion has succeeded.
  return photodoc::pattern_for_document(*doc, *pattern, channels, scratch, adapted, nullptr) &&
         static_cast<std::int32_t>(adapted->planes.size()) >= channels;
}

std::uint64_t FillStrokeJob::newPatternFillLayer(const std::string& name, const std::string& blendKey,
                                                 std::int64_t opacity, std::string* error) {
  if (!session_.hasDocument()) {
    platform::set_error(error, "There is no raster document.");
    return 0;
  }
  const photodoc::Pattern* pattern = SelectionJob::currentPattern();
  if (pattern == nullptr) {
    platform::set_error(error, "No pattern is defined (Edit \u25b8 Define Pattern).");
    return 0;
  }
  session_.tonal().clearPreview();
  std::string message;
  std::uint8_t code = 0;
  // An unknown key and the pass-through key both end as code 0, so a wrong blend key changes the
  // look but does not stop the layer from being made.
  if (!photodoc::blend_mode_from_key(blendKey, &code) || code == kPassThroughBlend) code = 0;
  const auto alpha = static_cast<std::uint8_t>(std::clamp<std::int64_t>(opacity, 0, 255));
  const std::uint64_t id = photodoc::new_pattern_fill_layer(*session_.divuzDocument(), session_.history(), *pattern,
                                                            name, 0, &message, static_cast<photodoc::LayerBlend>(code),
                                                            alpha);
  // Called only to fill in the error; the id itself, 0 on failure, tells the caller how it went.
  engine_command_result(id != 0, message, "The layer could not be created.", error);
  return id;
}

bool FillStrokeJob::bucketFillLayer(std::uint64_t layerId, std::int32_t x, std::int32_t y, std::int32_t tolerance,
                                    bool contiguous, bool antiAlias, std::uint32_t rgb, std::uint8_t opacity,
                                    std::uint8_t mode, bool pattern, std::string* error) {
  // From here on the tile pointer alone decides the kind of fill; asking for a pattern when none
  // is defined ends the command before the engine runs.
  const photodoc::Pattern* tile = pattern ? SelectionJob::currentPattern() : nullptr;
  if (pattern && tile == nullptr) return platform::refuse(error, "No pattern is defined (Edit \u25b8 Define Pattern).");
  std::uint8_t bytes[4];
  plane_bytes(session_, rgb, bytes);
  return session_.runLayerCommand("Paint Bucket failed.", error, [&](std::string* why) {
    // The colour is passed as null whenever a tile is given, so the engine receives exactly one
    // source.
    return photodoc::bucket_fill_at(*session_.divuzDocument(), session_.history(), layerId, x, y, tolerance, contiguous,
                                    antiAlias, tile != nullptr ? nullptr : bytes, opacity, mode, why, tile);
  });
}

bool FillStrokeJob::gradientLayer(std::uint64_t layerId, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                                  std::int32_t y1, bool radial, std::uint32_t fromRGB, std::uint32_t toRGB,
                                  std::uint8_t opacity, std::uint8_t mode, bool dither, bool reverse,
                                  std::int32_t midpoint, std::string* error) {
  // The two end colours are converted to the document's planes here; gradientLayerStops is the
  // road for more stops or for stops with their own alpha.
  std::uint8_t from[4], to[4];
  plane_bytes(session_, fromRGB, from);
  plane_bytes(session_, toRGB, to);
  return session_.runLayerCommand("Gradient failed.", error, [&](std::string* why) {
    return photodoc::gradient_tool(*session_.divuzDocument(), session_.history(), layerId, x0, y0, x1, y1, radial ? 1 : 0,
                                   from, to, opacity, mode, dither, reverse, midpoint, why);
  });
}

// Stops are copied into the engine's type in the order given, and their colour bytes are used as
// they are, without plane_bytes.
bool FillStrokeJob::gradientLayerStops(std::uint64_t layerId, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                                       std::int32_t y1, bool radial, const std::vector<WexoColourStop>& stops,
                                       std::uint8_t opacity, std::uint8_t mode, bool dither, bool reverse,
                                       std::int32_t midpoint, bool transparency, std::string* error) {
  std::vector<photodoc::GradientStop> layerStops;
  for (const WexoColourStop& stop : stops) {
    photodoc::GradientStop s;
    s.offset = stop.offset;
    std::copy_n(stop.colour, 4, s.value);
    s.alpha = stop.alpha;
    layerStops.push_back(s);
  }
  // The engine gets a bare pointer and a count, so the local vector must stay alive and unchanged
  // while the command runs.
  return session_.runLayerCommand("Gradient failed.", error, [&](std::string* why) {
    return photodoc::gradient_fill(*session_.divuzDocument(), session_.history(), layerId, x0, y0, x1, y1, radial ? 1 : 0,
                                   layerStops.data(), static_cast<int>(layerStops.size()), opacity, mode, dither,
                                   reverse, midpoint, transparency, why);
  });
}

bool FillStrokeJob::lineLayer(std::uint64_t layerId, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                              std::int32_t width, bool arrowStart, bool arrowEnd, const photodoc::ArrowSpec& arrows,
                              std::uint32_t rgb, std::uint8_t opacity, bool antiAlias, std::string* error) {
  std::uint8_t bytes[4];
  plane_bytes(session_, rgb, bytes);
  return session_.runLayerCommand("Line Tool failed.", error, [&](std::string* why) {
    // The arrow settings are passed by address in each case; the two flags say which ends carry a
    // head.
    return photodoc::line_tool(*session_.divuzDocument(), session_.history(), layerId, x0, y0, x1, y1, width, arrowStart,
                               arrowEnd, &arrows, bytes, opacity, antiAlias, why);
  });
}

}  // namespace skiabridge
