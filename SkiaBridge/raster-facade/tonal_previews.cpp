/*
 * Previews tonal adjustments on the bound canvas, applies some of them to the active pixel layer
 * as history edits, and supplies histograms and small RGBA pictures of the composite. A preview of
 * pixel values goes either straight to the compositor as a table filter, or through a queued job
 * whose result planes arrive later; masks and alpha channels get a filled plane instead. These
 * roads meet in notePreviewShown, which arms the flag that clearPreview needs before it undoes
 * anything on the canvas. Blend mode previews keep a flag of their own. The free tone_ functions
 * at the end hold no state and turn plain number lists into tables and back.
 */
#include "SkiaBridge/raster-facade/tonal_previews.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/raster-facade/print_composites.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/interface_rects.h"
#include "SkiaBridge/raster-facade/merge_composite.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "raster-engine/adjustments/curves.h"
#include "raster-engine/adjustments/edit_scope.h"
#include "raster-engine/adjustments/histogram_stats.h"
#include "raster-engine/adjustments/levels.h"
#include "raster-engine/adjustments/map_data.h"
#include "raster-engine/adjustments/surrogate_preview_queue.h"
#include "raster-engine/adjustments/tone_tables.h"
#include "raster-colour/colour_arithmetic.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/compositor/preview_color_filters.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/tiff/flatten_planes.h"
#include "vector-engine/render/cairo_objects.h"

namespace skiabridge {

namespace {

using photodoc::pixel_ops::Histogram;
using photodoc::pixel_ops::TableSet;

// Bounds of the budget previewPixelBudget hands to a job: a small view still gets the lower one, a
// huge view no more than the upper one.
constexpr std::int64_t kMinPreviewPixels = 2'000'000;
constexpr std::int64_t kMaxPreviewPixels = 12'000'000;

// `error` may be null, and then the sentence is dropped; `text` must not be.
void set_text(std::string* error, const char* text) {
  if (error) *error = text;
}

// Stands in for the channels an adjustment leaves alone, since previewRGBLUT needs all three
// tables.
std::array<std::uint8_t, 256> identity_table() {
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  return table;
}

// The one visible pixel layer when the document shows nothing else, at
// full opacity, without transparency and over exactly the canvas.
const photodoc::PixelLayer* covering_plain_layer(const photodoc::DivuzDocument& document) {
  // The document-wide test comes first; the walk after it only has to find the layer. Groups are
  // pushed on a stack instead of recursing, and a hidden group is skipped together with its
  // children.
  if (!phototiff::is_single_plain_layer(document)) return nullptr;
  const photodoc::PixelLayer* found = nullptr;
  std::vector<const photodoc::LayerList*> lists{&document.layers.roots};
  while (!lists.empty() && !found) {
    const photodoc::LayerList* list = lists.back();
    lists.pop_back();
    for (const auto& owned : *list) {
      const photodoc::Layer* layer = owned.get();
      if (!layer || !layer->visible) continue;
      if (layer->is_group()) {
        lists.push_back(&static_cast<const photodoc::GroupLayer&>(*layer).children);
      } else if (layer->is_pixel() && !static_cast<const photodoc::PixelLayer&>(*layer).planes.empty()) {
        found = static_cast<const photodoc::PixelLayer*>(layer);
        break;
      }
    }
  }
  // Lower opacity or an alpha plane would make the composite differ from the layer's own planes,
  // and then they could not be counted in its stead.
  if (!found || found->opacity != 255 || (found->alpha && found->alpha->has_data())) return nullptr;
  // The rectangle is ordered top, left, bottom, right, so height comes before width.
  const photodoc::IRect canvas{0, 0, document.height, document.width};
  if (found->bounds.top != canvas.top || found->bounds.left != canvas.left || found->bounds.bottom != canvas.bottom ||
      found->bounds.right != canvas.right)
    return nullptr;
  return found;
}

// The visible layers over nothing as a flatten composites them (effects,
// blend modes, groups), into canvas-sized planes.
bool composite_as_flattened(const photodoc::DivuzDocument& document, std::size_t colours,
                            std::vector<photodoc::Plane8>& planes) {
  // Whatever `planes` held is dropped. The new planes are zero filled, as the layers are
  // composited over nothing, and an allocation that fails ends the attempt with false.
  planes.clear();
  for (std::size_t k = 0; k < colours; ++k) {
    planes.push_back(photodoc::Plane8::allocate(document.height, document.width, 0));
    if (!planes.back().has_data()) return false;
  }
  std::optional<photodoc::Plane8> alpha = photodoc::Plane8::allocate(document.height, document.width, 0);
  if (!alpha->has_data()) return false;
  // Only the visible root layers are listed; a group is named by its own id, not by its
  // children's.
  std::vector<std::uint64_t> ids;
  for (const auto& layer : document.layers.roots)
    if (layer->visible) ids.push_back(layer->id);
  return wexo_compositor_composite(document, ids, {0, 0, document.height, document.width}, planes, alpha, nullptr);
}

// The composite's colour planes as one canvas-sized layer: the document's
// own layer when it is its own composite (counted where it lies, no copy),
// else the planes composited into `held` (the plain stack where that
// composite refuses a layer); null when nothing composites.
const photodoc::PixelLayer* composite_layer(const photodoc::DivuzDocument& document, photodoc::PixelLayer& held) {
  // The answer points either into the document or at `held`, so the caller must keep both alive
  // while it reads.
  const auto colours = static_cast<std::size_t>(phototiff::composite_colour_count(document));
  if (const photodoc::PixelLayer* layer = covering_plain_layer(document)) {
    // A layer whose plane count differs from the composite's colour count cannot stand for it and
    // takes the composited road below.
    if (layer->planes.size() == colours) return layer;
  }
  if (!composite_as_flattened(document, colours, held.planes)) {
    std::optional<photodoc::Plane8> alpha;
    if (!phototiff::flatten_to_planes(document, held.planes, alpha)) return nullptr;
  }
  // The fallback flatten chooses its own number of planes, so the count is checked again before
  // anyone indexes them by colour.
  if (held.planes.size() != colours) return nullptr;
  // The planes cover the whole canvas, and the bounds must say so, because the counting takes them
  // for a layer of the document.
  held.bounds = {0, 0, document.height, document.width};
  return &held;
}

// Saturates instead of wrapping: 5000000000 becomes 2147483647, where a bare cast would give an
// unrelated number.
std::int32_t clamp_to_int32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Six numbers from `at` as one band.
photodoc::LevelsBand band_from(const std::vector<std::int64_t>& numbers, std::size_t at) {
  // Reads `at` to `at` + 5 without a check; callers make sure that six numbers are there.
  return {clamp_to_int32(numbers[at]),     clamp_to_int32(numbers[at + 1]), clamp_to_int32(numbers[at + 2]),
          clamp_to_int32(numbers[at + 3]), clamp_to_int32(numbers[at + 4]), clamp_to_int32(numbers[at + 5])};
}

// The tables as their raw memory, in field order, so the length is the size of ColorTable.
std::vector<std::uint8_t> bytes_of(const photodoc::ColorTable& tables) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&tables);
  return {p, p + sizeof tables};
}

}  // namespace

TonalPreviews::TonalPreviews(RasterSession& session) : session_(session) {}

TonalPreviews::~TonalPreviews() = default;

// True means refused, with the sentence set. Target 0 is the layer's own pixels;
// previewChannelTargetTable shows 1 as the layer mask and 2 as an alpha channel.
bool TonalPreviews::rejectColorOnlyOnChannelTarget(std::string* error) const {
  if (session_.channelsAndMasks().activePaintTarget() == 0) return false;
  set_text(error, "This adjustment changes colour and cannot be applied to a mask or channel.");
  return true;
}

// The session writes its own sentence when no pixel layer is active, so a 0 id returns without
// touching `error` again. The same pattern opens the Levels methods below.
bool TonalPreviews::invertActiveLayer(std::string* error) {
  std::uint64_t layer = session_.activePixelLayerIdOrError(error);
  if (layer == 0) return false;
  std::string engine_error;
  if (photodoc::pixel_ops::invert(*session_.divuzDocument(), session_.history(), layer, &engine_error)) return true;
  // The engine's sentence wins; the general one appears only when the engine failed without saying
  // why.
  set_text(error, engine_error.empty() ? "Invert failed." : engine_error.c_str());
  return false;
}

bool TonalPreviews::levelsWithParams(const photodoc::pixel_ops::LevelsParams& params, std::string* error) {
  std::uint64_t layer = session_.activePixelLayerIdOrError(error);
  if (layer == 0) return false;
  std::string engine_error;
  if (photodoc::pixel_ops::levels_apply(*session_.divuzDocument(), session_.history(), layer, params, &engine_error))
    return true;
  set_text(error, engine_error.empty() ? "Levels failed." : engine_error.c_str());
  return false;
}

// The bands become one table per colour before the layer is touched, so values the engine refuses
// leave the document unchanged. Other modes are turned away first, because the tables are made for
// red, green and blue.
bool TonalPreviews::levelsWithBands(const photodoc::LevelsBand* bands, std::string* error) {
  std::uint64_t layer = session_.activePixelLayerIdOrError(error);
  if (layer == 0) return false;
  photodoc::DivuzDocument& doc = *session_.divuzDocument();
  if (doc.mode != photodoc::Mode::RGB) {
    set_text(error, "Four-band Levels apply to RGB documents only.");
    return false;
  }
  TableSet tables;
  if (!bands || !photodoc::pixel_ops::levels_tables(bands, &tables)) {
    set_text(error, "Levels: invalid band values.");
    return false;
  }
  std::string engine_error;
  if (photodoc::pixel_ops::levels(doc, session_.history(), layer, tables, "Levels", &engine_error, -1, false))
    return true;
  set_text(error, engine_error.empty() ? "Levels failed." : engine_error.c_str());
  return false;
}

// Counts the active layer alone, unlike the composite variants below. The range is checked before
// the channel is narrowed to 32 bits, so that a large number cannot wrap into a valid channel.
// Nobody hears a sentence here, hence the null error.
std::optional<Histogram> TonalPreviews::histogramForChannel(std::int64_t channel, bool selectionOnly) const {
  std::uint64_t layer = session_.activePixelLayerIdOrError(nullptr);
  if (layer == 0 || channel < INT32_MIN || channel > INT32_MAX) return std::nullopt;
  Histogram record;
  if (!photodoc::pixel_ops::histogram(*session_.divuzDocument(), layer, static_cast<std::int32_t>(channel),
                                      selectionOnly, &record))
    return std::nullopt;
  return record;
}

std::optional<Histogram> TonalPreviews::compositeHistogramForChannel(std::int64_t channel, bool selectionOnly) const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc || channel < INT32_MIN || channel > INT32_MAX) return std::nullopt;
  // Must stay in scope as long as `composite` is read, because that pointer may be the address of
  // `held`.
  photodoc::PixelLayer held;
  const photodoc::PixelLayer* composite = composite_layer(*doc, held);
  if (!composite) return std::nullopt;
  Histogram record;
  if (!photodoc::pixel_ops::count_layer_histogram(*doc, *composite, static_cast<std::int32_t>(channel), true,
                                                  selectionOnly, &record))
    return std::nullopt;
  return record;
}

// Asks the canvas first and flattens only when it gives nothing. The result is straight RGBA, no
// side longer than `maxDimension` and never enlarged.
std::optional<TonalPreviews::ScopeComposite> TonalPreviews::scopeCompositeRGBA(std::int64_t maxDimension) const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc || maxDimension < 1 || (doc->mode != photodoc::Mode::RGB && doc->mode != photodoc::Mode::Grayscale))
    return std::nullopt;
  // A shown document: its canvas's compositor draws the fitted picture from
  // the layers it holds, live previews included, without a whole flatten.
  {
    std::int32_t w = 0, h = 0;
    ScopeComposite shown;
    shown.rgba = session_.printing().viewScaledStraightRGBA(
        static_cast<std::int32_t>(std::min<std::int64_t>(maxDimension, INT32_MAX)), &w, &h);
    // An empty picture is the sign that the canvas could not answer; control then falls through to
    // the flatten.
    if (!shown.rgba.empty()) {
      shown.width = w;
      shown.height = h;
      return shown;
    }
  }
  std::vector<photodoc::Plane8> planes;
  std::optional<photodoc::Plane8> alpha;
  if (!phototiff::flatten_with_compositor(*doc, planes, alpha) || planes.empty()) return std::nullopt;
  const std::int64_t cols = planes[0].cols, rows = planes[0].rows;
  if (cols < 1 || rows < 1) return std::nullopt;
  // Capped at 1, so a small document keeps its size. A 4096 × 2048 document with a limit of 256
  // gets the scale 0.0625 and becomes 256 × 128.
  const double scale = std::min(1.0, static_cast<double>(maxDimension) / static_cast<double>(std::max(cols, rows)));
  ScopeComposite out;
  out.width = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(static_cast<double>(cols) * scale)));
  // Rounding down may reach 0 for a very thin picture: 5000 × 1 at a limit of 100 gives a height
  // of 0.02, which is lifted to one row.
  out.height = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(static_cast<double>(rows) * scale)));
  out.rgba.resize(static_cast<std::size_t>(out.width * out.height * 4));
  // With one or two planes there is no green or blue to read, so the first plane fills all three
  // colours.
  const bool gray = planes.size() < 3;
  std::uint8_t* dst = out.rgba.data();
  for (std::int64_t y = 0; y < out.height; ++y) {
    // The source pixel under the centre of each sampled one.
    const auto sy = static_cast<std::int32_t>(std::min<std::int64_t>(rows - 1, (2 * y + 1) * rows / (2 * out.height)));
    for (std::int64_t x = 0; x < out.width; ++x, dst += 4) {
      const auto sx = static_cast<std::int32_t>(std::min<std::int64_t>(cols - 1, (2 * x + 1) * cols / (2 * out.width)));
      dst[0] = planes[0].row(sy)[sx];
      dst[1] = gray ? dst[0] : planes[1].row(sy)[sx];
      dst[2] = gray ? dst[0] : planes[2].row(sy)[sx];
      // Without an alpha plane the picture is opaque.
      dst[3] = alpha ? alpha->row(sy)[sx] : 255;
    }
  }
  return out;
}

// Fills the target edge to edge: the two axes are scaled apart, so a target whose proportions
// differ by rounding still has no gap. False means that the flatten or the surface failed and
// nothing was drawn.
bool TonalPreviews::drawFlattened(const photodoc::DivuzDocument& doc, cairo_surface_t* target, int width,
                                  int height) {
  // No canvas shows the document: the whole of it flattened, in any mode,
  // scaled with bilinear filtering.
  const photodoc::RgbaBitmap flat = photodoc::export_planes_rgba(doc);
  if (flat.empty() || flat.width < 1 || flat.height < 1) return false;
  svgscene::cairo::Surface source(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, flat.width, flat.height));
  if (cairo_surface_status(source.get()) != CAIRO_STATUS_SUCCESS) return false;
  // Cairo asks for a flush before its pixel memory is touched directly and for a dirty mark
  // afterwards; without the mark it may go on using what it had cached.
  cairo_surface_flush(source.get());
  unsigned char* data = cairo_image_surface_get_data(source.get());
  // Rows are stepped by Cairo's own stride, which may be wider than four bytes a pixel.
  const int stride = cairo_image_surface_get_stride(source.get());
  for (int y = 0; y < flat.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    const std::uint8_t* p = flat.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(flat.width) * 4;
    for (int x = 0; x < flat.width; ++x, p += 4) {
      // Cairo's ARGB32 pixel is a 32-bit word with alpha on top, while the flattened bytes run
      // red, green, blue, alpha: 10, 20, 30, 255 becomes 0xFF0A141E. Building the word by shifts
      // holds on either byte order.
      row[x] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
  }
  cairo_surface_mark_dirty(source.get());
  svgscene::cairo::Context cr(cairo_create(target));
  cairo_scale(cr.get(), static_cast<double>(width) / flat.width, static_cast<double>(height) / flat.height);
  cairo_set_source_surface(cr.get(), source.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_BILINEAR);
  // Replaces what the target holds, alpha included, instead of blending over it.
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr.get());
  return true;
}

// The picture as the canvas draws it, in any mode, whereas scopeCompositeRGBA takes RGB and
// Grayscale only. With a compositor the layers are drawn at the small size directly; without one
// drawFlattened flattens the whole document first.
std::optional<TonalPreviews::ScopeComposite> TonalPreviews::displayedCompositeRGBA(std::int64_t maxDimension) const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc || maxDimension < 1 || doc->width < 1 || doc->height < 1) return std::nullopt;
  const auto started = std::chrono::steady_clock::now();
  photodoc::RasterCompositor* compositor = boundCompositor();
  const std::int64_t cols = doc->width, rows = doc->height;
  const double scale = std::min(1.0, static_cast<double>(maxDimension) / static_cast<double>(std::max(cols, rows)));
  // Rounds to the nearest pixel, at least one: 1000 × 333 at a limit of 100 becomes 100 × 33.
  const auto w = static_cast<int>(std::max<std::int64_t>(1, std::llround(static_cast<double>(cols) * scale)));
  const auto h = static_cast<int>(std::max<std::int64_t>(1, std::llround(static_cast<double>(rows) * scale)));
  svgscene::cairo::Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  if (compositor) {
    svgscene::cairo::Context cr(cairo_create(surface.get()));
    // Each axis has its own factor because the sides were rounded: in the example of 1000 × 333
    // the height is scaled by 33/333, not by 0.1, so the drawing ends exactly at the last row.
    cairo_scale(cr.get(), static_cast<double>(w) / static_cast<double>(cols), static_cast<double>(h) / static_cast<double>(rows));
    photodoc::CompositeOptions options;
    options.nearest_sampling = false;
    compositor->draw(cr.get(), *doc, options);
  } else if (!drawFlattened(*doc, surface.get(), w, h)) {
    return std::nullopt;
  }
  // The drawing must be flushed into the image before its memory is read below.
  cairo_surface_flush(surface.get());
  const auto drawn = std::chrono::steady_clock::now();
  ScopeComposite out;
  out.width = w;
  out.height = h;
  out.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  std::uint8_t* dst = out.rgba.data();
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x, dst += 4) {
      // Cairo stores colours multiplied by alpha; dividing by it undoes that. With alpha 128 a
      // stored 64 gives (64 × 255 + 64) / 128 = 128. Alpha 0 gives 0 and avoids a division by
      // zero, and the cap holds a colour larger than its alpha at 255.
      const std::uint32_t p = row[x];
      const unsigned a = p >> 24;
      // Straight colours, as the flattened road gives them.
      auto straight = [a](unsigned c) { return static_cast<std::uint8_t>(a == 0 ? 0 : std::min(255u, (c * 255 + a / 2) / a)); };
      dst[0] = straight((p >> 16) & 0xFF);
      dst[1] = straight((p >> 8) & 0xFF);
      dst[2] = straight(p & 0xFF);
      dst[3] = static_cast<std::uint8_t>(a);
    }
  }
  // At most one timing line a second: the scopes ask on every change.
  static std::atomic<std::int64_t> last_line{0};
  const auto now = std::chrono::steady_clock::now();
  // The added one keeps the clock's second 0 apart from the variable's starting value.
  const std::int64_t second = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count() + 1;
  // The exchange stores the present second and returns the last one in a single step, so of
  // several calls within the same second only the first sees a difference and writes the line.
  if (last_line.exchange(second) != second) {
    const auto ms = [](auto from, auto to) { return std::chrono::duration<double, std::milli>(to - from).count(); };
    platform::log(platform::LogLevel::Info, "",
                  std::string("[Brenlow][scopes] composite ") + (compositor ? "canvas" : "CPU-fallback") + " " +
                      std::to_string(w) + "x" + std::to_string(h) + " \u2014 flatten " +
                      platform::format_fixed(ms(started, drawn), 1) + " ms, pack " +
                      platform::format_fixed(ms(drawn, now), 1) + " ms");
  }
  return out;
}

std::optional<std::vector<Histogram>> TonalPreviews::compositeHistogramsForChannels(std::int64_t first,
                                                                                    std::int64_t count,
                                                                                    bool selectionOnly) const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (count <= 0 || !doc || first < INT32_MIN || first + count > INT32_MAX) return std::nullopt;
  photodoc::PixelLayer held;
  const photodoc::PixelLayer* composite = composite_layer(*doc, held);
  // The composite is made once and counted for every channel, which is what this method saves over
  // calling compositeHistogramForChannel in a loop.
  if (!composite) return std::nullopt;
  std::vector<Histogram> records;
  for (std::int64_t channel = first; channel < first + count; ++channel) {
    Histogram record;
    // A channel that cannot be counted gets an empty record instead of being left out, so entry i
    // always belongs to channel `first` + i. Asking for four channels from 0 gives four records
    // even if the last is refused.
    if (!photodoc::pixel_ops::count_layer_histogram(*doc, *composite, static_cast<std::int32_t>(channel), true,
                                                    selectionOnly, &record))
      record = Histogram{};
    records.push_back(record);
  }
  return records;
}

// Null unless the bound view shows this session's document. Without that comparison a preview
// could be set on a canvas that shows another one. Callers fetch it anew each time and do not keep
// it.
photodoc::RasterCompositor* TonalPreviews::boundCompositor() const {
  auto view = session_.boundView();
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!view || !doc || view->divuzDocument() != doc) return nullptr;
  return view->divuzPreviewCompositor();
}

// True only for a selection that leaves something out. An empty one and one covering the whole
// image both mean the entire layer, so the filter need not be cut to it.
bool TonalPreviews::previewRestrictFlag() const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  return doc && !doc->selection.bounds.empty() &&
         !photodoc::selection_is_whole_image(doc->selection, doc->height, doc->width);
}

void TonalPreviews::previewDidChange() {
  if (auto view = session_.boundView()) view->divuzPreviewDidChange();
}

// Marks that the canvas now holds something to undo. A preview set without this call would survive
// clearPreview, which returns early while the flag is down.
void TonalPreviews::notePreviewShown() {
  previewArmed_ = true;
  previewDidChange();
}

// Only the flags fall here; the compositor is not asked to undo anything, since the previews
// belonged to the document that was replaced.
void TonalPreviews::documentAdopted() {
  previewArmed_ = false;
  blendPreviewArmed_ = false;
}

// Running work is stopped before the flag is tested: a submitted job arms the flag only on
// delivery, so with the flag still down there may be one on its way that would appear after the
// clearing.
void TonalPreviews::clearPreview() {
  session_.filters().endPreview();
  // Jobs still in flight are dropped before they reach the canvas.
  if (surrogateQueue_) surrogateQueue_->abandon();
  if (!previewArmed_) return;
  previewArmed_ = false;
  if (photodoc::RasterCompositor* compositor = boundCompositor()) {
    compositor->clear_previews();
    compositor->clear_adjustment_preview();
    // The mask preview borrows the compositor's free transform image. It is ended only if this
    // class set it, so that clearing a tonal preview does not end a free transform begun
    // elsewhere.
    if (maskPreviewShown_) compositor->end_free_transform();
    if (alphaPreviewShown_) compositor->set_alpha_channel_preview(nullptr);
    previewDidChange();
  }
  // Lowered even when no compositor was there to clear, so a later clear does not act on a canvas
  // that never had them.
  maskPreviewShown_ = false;
  alphaPreviewShown_ = false;
}

// Writes the area row by row through `table`, weighted by the selection. `out` is indexed from the
// area's corner and must be at least that large; `table` needs 256 entries. Without a selection
// the table acts in full everywhere.
void TonalPreviews::fillTargetPreview(const std::uint8_t* table,
                                      const std::function<std::uint8_t(std::int32_t, std::int32_t)>& valueAt,
                                      const photodoc::IRect& area, photodoc::Plane8& out) const {
  const photodoc::Selection& selection = session_.divuzDocument()->selection;
  const bool selected = !selection.bounds.empty();
  const bool masked = photodoc::pixel_ops::selection_has_mask(selection);
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    std::uint8_t* row = out.row(y - area.top);
    const bool rowSelected = y >= selection.bounds.top && y < selection.bounds.bottom;
    // Points at the mask value of the selection's left edge in this row. It stays null outside the
    // selected rows and for a selection without a mask, where the rectangle alone decides.
    const std::uint8_t* cover =
        selected && masked && rowSelected ? photodoc::pixel_ops::selection_mask_at(selection, y, selection.bounds.left)
                                          : nullptr;
    for (std::int32_t x = area.left; x < area.right; ++x) {
      const std::uint32_t v = valueAt(y, x);
      std::uint32_t s = 255;
      if (selected) {
        const bool inside = rowSelected && x >= selection.bounds.left && x < selection.bounds.right;
        // Weight 0 outside the rectangle, the mask's value inside it, or 255 where there is no
        // mask.
        s = !inside ? 0 : cover ? cover[x - selection.bounds.left] : 255;
      }
      // The blend the apply makes, so the preview is what OK writes.
      row[x - area.left] = static_cast<std::uint8_t>(((255 - s) * v + s * table[v] + 127) / 255);
    }
  }
}

// Previews one table on the target being painted, a layer mask or an alpha channel. The values are
// computed here at once, without the queue, and given to the compositor as a plane. Target 0 is
// refused, since layer pixels go through previewRGBLUT or previewPlaneTables.
bool TonalPreviews::previewChannelTargetTable(const std::uint8_t* table) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  photodoc::RasterCompositor* compositor = boundCompositor();
  if (!table || !doc || !compositor) return false;
  const int target = session_.channelsAndMasks().activePaintTarget();
  const photodoc::Layer* layer = session_.activeLayer();
  const std::int64_t alpha = session_.channelsAndMasks().activeAlphaChannelIndex();
  const photodoc::IRect canvas{0, 0, doc->height, doc->width};
  if (target == 2) {
    // Shown only while the channel itself is on screen.
    if (alpha < 0 || alpha != compositor->shown_alpha_channel() ||
        static_cast<std::size_t>(alpha) >= doc->alpha_channels.size())
      return false;
    const photodoc::Plane8& plane = doc->alpha_channels[static_cast<std::size_t>(alpha)].plane;
    if (!plane.has_data()) return false;
    // The memory may start unwritten because the fill covers every cell of the plane's own size.
    auto values = std::make_shared<photodoc::Plane8>(photodoc::Plane8::allocate_unwritten(plane.rows, plane.cols));
    if (!values->has_data()) return false;
    fillTargetPreview(table, [&plane](std::int32_t y, std::int32_t x) { return plane.row(y)[x]; },
                      {0, 0, plane.rows, plane.cols}, *values);
    // Ownership passes to the compositor; the document's channel itself is not changed.
    compositor->set_alpha_channel_preview(std::move(values));
    alphaPreviewShown_ = true;
    notePreviewShown();
    previewDidChange();
    return true;
  }
  if (target != 1 || !layer || !layer->mask) return false;
  const photodoc::LayerMask& mask = *layer->mask;
  // The mask preview is canvas sized even if little of it changes. Coverage is 255 throughout, so
  // the computed values stand for the mask over the whole canvas, and the identity matrix keeps
  // them in place.
  auto content = std::make_shared<photodoc::Plane8>(photodoc::Plane8::allocate_unwritten(doc->height, doc->width));
  auto coverage = std::make_shared<photodoc::Plane8>(photodoc::Plane8::allocate(doc->height, doc->width, 255));
  if (!content->has_data() || !coverage->has_data()) return false;
  fillTargetPreview(table, [&mask](std::int32_t y, std::int32_t x) { return mask.value_at(y, x); }, canvas, *content);
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  compositor->set_free_transform_image(layer->id, identity, canvas, 0, std::move(coverage), std::move(content));
  // Tells clearPreview which of the compositor's two borrowed slots it has to empty.
  maskPreviewShown_ = true;
  notePreviewShown();
  previewDidChange();
  return true;
}

// Three tables of 256 entries on the active pixel layer. An RGB document whose compositor has a
// colour space is tried as a queued job; otherwise, or when that job cannot be armed, the tables
// become a compositor filter. Only the filter road uses `restrictToSelection`.
bool TonalPreviews::previewRGBLUT(const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue,
                                  bool restrictToSelection) {
  if (!red || !green || !blue || session_.channelsAndMasks().activePaintTarget() != 0) return false;
  std::uint64_t layer = session_.activePixelLayerIdOrError(nullptr);
  photodoc::RasterCompositor* compositor = boundCompositor();
  if (layer == 0 || !compositor) return false;
  photodoc::DivuzDocument& doc = *session_.divuzDocument();
  switch (doc.mode) {
    // These modes have planes that red, green and blue tables do not fit; previewPlaneLUT serves
    // them.
    case photodoc::Mode::CMYK:
    case photodoc::Mode::Lab:
      return false;
    case photodoc::Mode::RGB: {
      // Brought up to date first, because the next line decides the road by the space the
      // compositor holds.
      compositor->sync_color_transform(doc);
      if (compositor->document_space() != nullptr) {
        // The job may run after this call has returned, so the tables are copied and shared with
        // the map. One block of 768 holds red at 0, green at 256 and blue at 512.
        std::shared_ptr<std::array<std::uint8_t, 768>> tables = std::make_shared<std::array<std::uint8_t, 768>>();
        std::copy(red, red + 256, tables->begin());
        std::copy(green, green + 256, tables->begin() + 256);
        std::copy(blue, blue + 256, tables->begin() + 512);
        TableSet set;
        std::copy(red, red + 256, set.r);
        std::copy(green, green + 256, set.g);
        std::copy(blue, blue + 256, set.b);
        // The job covers only the part of the document in view; without a view the rectangle stays
        // all zero.
        double visible[4] = {};
        if (auto view = session_.boundView()) view->divuzVisibleDocumentRect(visible);
        auto map = [tables](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) {
          const std::uint8_t* t = tables->data();
          for (std::size_t i = 0; i < n; ++i) {
            r[i] = t[r[i]];
            g[i] = t[256 + g[i]];
            b[i] = t[512 + b[i]];
          }
        };
        // Identity tables are announced, so that armSurrogateJobFor clears the preview instead of
        // running a job that changes nothing. When it answers false, control leaves the switch and
        // the filter below is set.
        if (armSurrogatePreviewFor(layer, map, visible[0], visible[1], visible[2], visible[3],
                                   photodoc::pixel_ops::tables_are_identity(set)))
          return true;
      }
      break;
    }
    default:
      break;
  }
  compositor->set_preview_color_filter(layer, photodoc::mode_table_filter(red, green, blue, doc.mode),
                                       restrictToSelection);
  notePreviewShown();
  return true;
}

// Builds the tables once and then picks the road by mode: planes for CMYK and Lab, a single
// channel or all three for RGB, and the filter for the rest.
bool TonalPreviews::previewLevelsWithParams(const photodoc::pixel_ops::LevelsParams& params) {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return false;
  TableSet tables = photodoc::pixel_ops::levels_params_tables(params);
  if (usesPlaneTablePreview()) {
    std::int32_t channel = params.channel;
    // A negative channel means the composite. Lab turns it into plane 0, while CMYK passes it on
    // as -1.
    if (channel < 0) channel = doc->mode == photodoc::Mode::Lab ? 0 : -1;
    return previewPlaneLUT(tables, channel);
  }
  if (doc->mode == photodoc::Mode::Multichannel && params.channel > 0) return false;
  if (doc->mode == photodoc::Mode::RGB && params.channel >= 0 && params.channel <= 2) {
    std::array<std::uint8_t, 256> id = identity_table();
    // Only the chosen channel gets its table: for channel 1 the call below passes identity, the
    // green table, identity.
    const std::uint8_t* table = params.channel == 0 ? tables.r : params.channel == 1 ? tables.g
                                                                                               : tables.b;
    return previewRGBLUT(params.channel == 0 ? table : id.data(), params.channel == 1 ? table : id.data(),
                         params.channel == 2 ? table : id.data(), previewRestrictFlag());
  }
  return previewRGBLUT(tables.r, tables.g, tables.b, previewRestrictFlag());
}

// Null or invalid bands are refused before anything is shown, so an earlier preview stays as it
// is.
bool TonalPreviews::previewLevelsWithBands(const photodoc::LevelsBand* bands) {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  TableSet tables;
  if (!doc || doc->mode != photodoc::Mode::RGB || !bands || !photodoc::pixel_ops::levels_tables(bands, &tables))
    return false;
  return previewRGBLUT(tables.r, tables.g, tables.b, previewRestrictFlag());
}

// Marks clipped pixels in pure red. Both thresholds count as clipped: with 10 and 250 the value 10
// is marked, 11 is kept and 250 is marked. The one-plane modes can say this with tables, whereas
// RGB needs a map over whole pixels, because its composite test looks at three channels together.
bool TonalPreviews::previewLevelsClipping(std::int32_t blackThreshold, std::int32_t whiteThreshold,
                                          std::int32_t channel) {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc || session_.channelsAndMasks().activePaintTarget() != 0) return false;
  std::uint64_t layer = session_.activePixelLayerIdOrError(nullptr);
  photodoc::RasterCompositor* compositor = boundCompositor();
  if (layer == 0 || !compositor) return false;
  switch (doc->mode) {
    case photodoc::Mode::Bitmap:
    case photodoc::Mode::Grayscale:
    case photodoc::Mode::Multichannel: {
      // These modes are previewed through one plane, so only channel 0 or a negative channel makes
      // sense.
      if (channel > 0) return false;
      std::array<std::uint8_t, 256> red{}, green{}, blue{};
      for (int v = 0; v < 256; ++v) {
        bool clipped = v <= blackThreshold || v >= whiteThreshold;
        red[v] = clipped ? 255 : static_cast<std::uint8_t>(v);
        green[v] = blue[v] = clipped ? 0 : static_cast<std::uint8_t>(v);
      }
      // The one-table modes would read only the red table: pass the three.
      compositor->set_preview_color_filter(
          layer, photodoc::mode_table_filter(red.data(), green.data(), blue.data(), photodoc::Mode::RGB),
          previewRestrictFlag());
      notePreviewShown();
      return true;
    }
    case photodoc::Mode::RGB: {
      // The earlier preview goes at once, while the marked planes come later from the queue.
      compositor->clear_previews();
      double visible[4] = {};
      if (auto view = session_.boundView()) view->divuzVisibleDocumentRect(visible);
      // The thresholds are captured by value, since the map may run after this method has
      // returned.
      auto map = [blackThreshold, whiteThreshold, channel](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                                                           std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
          bool clipped;
          if (channel >= 0 && channel <= 2) {
            int v = channel == 0 ? r[i] : channel == 1 ? g[i] : b[i];
            clipped = v <= blackThreshold || v >= whiteThreshold;
          } else {
            // For the composite one clipped channel is enough: with thresholds 0 and 255 the pixel
            // 0, 128, 128 is marked, though a test of channel 1 alone would leave it.
            auto inside = [&](int v) { return v > blackThreshold && v < whiteThreshold; };
            clipped = !(inside(r[i]) && inside(g[i]) && inside(b[i]));
          }
          if (clipped) r[i] = 255, g[i] = 0, b[i] = 0;
        }
      };
      // Never announced as identity: that would clear the preview, while here even unchanged
      // pixels are an answer.
      return armSurrogatePreviewFor(layer, map, visible[0], visible[1], visible[2], visible[3], false);
    }
    default:
      return false;
  }
}

// Shows a layer in another blend mode without changing the document. An unknown key is refused
// before the compositor is touched. This flag is separate from the tonal one, so clearPreview and
// clearBlendPreview do not undo each other's flag.
bool TonalPreviews::previewLayer(std::uint64_t layerId, const std::string& blendKey) {
  std::uint8_t code = 0;
  photodoc::RasterCompositor* compositor = boundCompositor();
  if (layerId == 0 || !session_.hasDocument() || !photodoc::blend_mode_from_key(blendKey, &code) || !compositor)
    return false;
  compositor->set_blend_preview(layerId, code);
  blendPreviewArmed_ = true;
  previewDidChange();
  return true;
}

// The flag falls even when no compositor is bound, since there is then no canvas on which the
// preview could be undone.
void TonalPreviews::clearBlendPreview() {
  if (!blendPreviewArmed_) return;
  blendPreviewArmed_ = false;
  if (photodoc::RasterCompositor* compositor = boundCompositor()) {
    compositor->clear_blend_preview();
    previewDidChange();
  }
}

bool TonalPreviews::previewLUT(const photodoc::ColorTable& tables, std::int32_t channel) {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return false;
  // The unsigned cast folds two tests into one: -1 becomes 4294967295 and fails, so only 0, 1 and
  // 2 pass.
  if (doc->mode == photodoc::Mode::RGB && static_cast<std::uint32_t>(channel) <= 2) {
    std::array<std::uint8_t, 256> id = identity_table();
    // The red table is applied to whichever channel was chosen, so a caller with one curve puts it
    // there. previewLevelsWithParams differs: it takes the chosen channel's own table.
    const std::uint8_t* table = tables.r;
    return previewRGBLUT(channel == 0 ? table : id.data(), channel == 1 ? table : id.data(),
                         channel == 2 ? table : id.data(), previewRestrictFlag());
  }
  if (doc->mode == photodoc::Mode::Multichannel && channel >= 1) return false;
  return previewRGBLUT(tables.r, tables.g, tables.b, previewRestrictFlag());
}

// CMYK and Lab, the modes previewRGBLUT refuses; callers ask this first to pick the road.
bool TonalPreviews::usesPlaneTablePreview() const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  return doc && (doc->mode == photodoc::Mode::CMYK || doc->mode == photodoc::Mode::Lab);
}

bool TonalPreviews::previewPlaneLUT(const photodoc::ColorTable& tables, std::int32_t channel) {
  std::uint64_t layer = session_.activePixelLayerIdOrError(nullptr);
  if (layer == 0) return false;
  std::vector<std::vector<std::uint8_t>> planes;
  // The engine spreads the three-table form over the planes of this document's mode;
  // previewPlaneTables then treats the result like any other set.
  if (!photodoc::pixel_ops::preview_plane_lut(*session_.divuzDocument(), layer, tables, channel, &planes)) return false;
  return previewPlaneTables(planes);
}

bool TonalPreviews::previewPlaneTables(const std::vector<std::vector<std::uint8_t>>& tables) {
  if (!session_.hasDocument() || session_.channelsAndMasks().activePaintTarget() != 0) return false;
  std::uint64_t layer = session_.activePixelLayerIdOrError(nullptr);
  if (layer == 0 || !boundCompositor()) return false;
  // An empty entry is a plane without a table. If all are empty, or the list itself is, there is
  // nothing to show and the preview is cleared.
  bool identity = std::all_of(tables.begin(), tables.end(), [](const auto& t) { return t.empty(); });
  double visible[4] = {};
  if (auto view = session_.boundView()) view->divuzVisibleDocumentRect(visible);
  // Copied into shared storage, because the caller's vector may be gone when the job runs.
  auto shared = std::make_shared<const std::vector<std::vector<std::uint8_t>>>(tables);
  return armSurrogateJobFor(layer, visible[0], visible[1], visible[2], visible[3], true, identity,
                            [shared](const photodoc::pixel_ops::SurrogatePreviewJob& job,
                                     std::vector<photodoc::Plane8>* out, std::string* err) {
                              return photodoc::pixel_ops::run_plane_tables_preview(*shared, job, out, err);
                            });
}

// Wraps a map over red, green and blue rows as a job; the false below selects the extraction of a
// layer rectangle, where previewPlaneTables asks for all planes.
bool TonalPreviews::armSurrogatePreviewFor(std::uint64_t layerId, photodoc::fast::ByteRowFn map, double x, double y,
                                           double width, double height, bool identity) {
  // Held behind a shared pointer, so copies of the job's function share one map.
  auto shared = std::make_shared<const photodoc::fast::ByteRowFn>(std::move(map));
  return armSurrogateJobFor(layerId, x, y, width, height, false, identity,
                            [shared](const photodoc::pixel_ops::SurrogatePreviewJob& job,
                                     std::vector<photodoc::Plane8>* out, std::string* err) {
                              return photodoc::pixel_ops::run_surrogate_job(*shared, job, out, err);
                            });
}

std::int64_t TonalPreviews::previewPixelBudget() const {
  std::int64_t budget = kMaxPreviewPixels;
  if (auto view = session_.boundView()) {
    // One and a half times the view's own pixels: 4 million give 6 million, 1 million gives 1.5
    // and is raised to 2 million, 10 million give 15 and are cut to 12 million. Without a view, or
    // with a count of 0, the upper bound stands.
    double pixels = view->divuzBackingPixels() * 1.5;
    if (pixels > 0)
      budget = static_cast<std::int64_t>(std::clamp(pixels, double(kMinPreviewPixels), double(kMaxPreviewPixels)));
  }
  return budget;
}

// The road all queued previews share. The pixels are extracted here, before returning, the work
// runs in the queue, and the delivery puts the planes on the canvas. True means the request was
// dealt with, either by a submitted job or by clearing; false means nothing was started.
bool TonalPreviews::armSurrogateJobFor(std::uint64_t layerId, double x, double y, double width, double height,
                                       bool allPlanes, bool identity, SurrogateExecute execute) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!boundCompositor() || !doc) return false;
  // An adjustment that changes nothing is best shown by removing the preview, which also abandons
  // older jobs that would still deliver their values.
  if (identity) {
    clearPreview();
    return true;
  }
  const std::int64_t budget = previewPixelBudget();
  photodoc::IRect rect = irect_from_interface(x, y, width, height);
  auto job = std::make_shared<photodoc::pixel_ops::SurrogatePreviewJob>();
  bool extracted = allPlanes ? photodoc::pixel_ops::arm_surrogate_job(*doc, layerId, rect, budget, job.get())
                             : photodoc::extract_layer_rect(*doc, layerId, rect, budget, job.get());
  if (!extracted) return false;
  // Nothing of the layer lies in the wanted rectangle, so an older preview is cleared and no job
  // is sent. It still counts as success.
  if (job->rect.empty()) {
    clearPreview();
    return true;
  }
  // Made on the first job and then reused, so one queue sees all submissions and clearPreview can
  // abandon them together.
  if (!surrogateQueue_) surrogateQueue_ = std::make_unique<photodoc::pixel_ops::SurrogatePreviewQueue>();
  // The queue goes with this job and drops every result it has not yet
  // delivered, so no delivery outlives `this`.
  surrogateQueue_->submit(
      job,
      [execute = std::move(execute)](const photodoc::pixel_ops::SurrogatePreviewJob& j,
                                     std::vector<photodoc::Plane8>* out, std::string* err) {
        return execute(j, out, err);
      },
      [this, layerId](photodoc::pixel_ops::SurrogatePreviewResult& result) {
        // Time has passed since the submission, so the document and the compositor are looked up
        // anew; the view may have been unbound or may show another document by now.
        photodoc::DivuzDocument* shown = session_.divuzDocument();
        if (!shown || !result.ok) return;
        photodoc::RasterCompositor* compositor = boundCompositor();
        if (!compositor) return;
        // Pointers into the result, good only while this delivery runs.
        std::vector<const photodoc::Plane8*> planes;
        for (const photodoc::Plane8& plane : result.planes) planes.push_back(&plane);
        const photodoc::Plane8* alpha = result.job->alpha ? &*result.job->alpha : nullptr;
        // The compositor's generation tells whether it took the planes. If it did not move,
        // nothing new is on the canvas, so neither the flag nor a redraw is due.
        std::uint64_t before = compositor->generation();
        compositor->set_preview_planes(layerId, result.job->rect, shown->mode, &shown->color_table, planes, alpha);
        if (compositor->generation() == before) return;
        notePreviewShown();
      });
  return true;
}

std::uint8_t tone_gray_red(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return photodoc::color::byte_luminance(red, green, blue);
}

std::vector<std::uint8_t> tone_levels_band_table(const std::vector<std::int64_t>& band) {
  // Six numbers make a band and further ones are ignored. An empty answer stands for too few
  // numbers and for values the engine refuses alike.
  if (band.size() < 6) return {};
  std::vector<std::uint8_t> table(256);
  if (!photodoc::levels_table_u8(band_from(band, 0), table.data())) return {};
  return table;
}

std::vector<std::uint8_t> tone_levels_rgb_tables(const std::vector<std::int64_t>& bands) {
  if (bands.size() < 6) return {};
  // Whole bands only, and at most four: 14 numbers give two bands and the last two are left
  // unread, and 30 numbers give four.
  const std::size_t count = std::min<std::size_t>(bands.size() / 6, 4);
  photodoc::LevelsBand four[4];
  for (std::size_t i = 0; i < count; ++i) four[i] = band_from(bands, 6 * i);
  photodoc::ColorTable tables;
  if (!photodoc::levels_rgb_tables_u8(four, 4, &tables)) return {};
  return bytes_of(tables);
}

std::vector<std::uint8_t> tone_smoothed_table(const std::vector<std::uint8_t>& table, std::int64_t radius,
                                              std::int64_t passes, bool wrap) {
  // A list of any other length is handed back unchanged, since the smoothing works on 256 entries
  // in place.
  if (table.size() != 256) return table;
  std::vector<std::uint8_t> smoothed = table;
  photodoc::smooth_table_u8(smoothed.data(), clamp_to_int32(radius), clamp_to_int32(passes), wrap);
  return smoothed;
}

// The numbers are read in pairs, one pair a point; an odd one at the end is dropped, so five
// numbers make two points. Too few points are left to the engine to handle.
std::vector<std::uint8_t> tone_curve_table(const std::vector<std::int64_t>& points) {
  photodoc::pixel_ops::Curve curve;
  for (std::size_t i = 0; i + 1 < points.size(); i += 2)
    curve.push_back({clamp_to_int32(points[i]), clamp_to_int32(points[i + 1])});
  std::vector<std::uint8_t> table(256);
  photodoc::pixel_ops::curve_table_from_points(curve, table.data());
  return table;
}

// Answers the tables as raw memory, the very form tone_file_data_from_arbitrary_maps takes back;
// an empty list means that the data could not be read.
std::vector<std::uint8_t> tone_arbitrary_maps_from_file_data(const std::vector<std::uint8_t>& data, bool isColor) {
  photodoc::MapTables maps;
  if (!photodoc::map_tables_from_data(data.data(), data.size(), isColor ? 1 : 0, &maps)) return {};
  const auto* p = reinterpret_cast<const std::uint8_t*>(&maps);
  return {p, p + sizeof maps};
}

std::vector<std::uint8_t> tone_file_data_from_arbitrary_maps(const std::vector<std::uint8_t>& maps) {
  photodoc::MapTables tables;
  // Only a list of exactly the struct's size can be its memory image. Any other length, an empty
  // list included, writes identity maps instead of failing.
  if (maps.size() == sizeof tables)
    std::memcpy(&tables, maps.data(), sizeof tables);
  else
    photodoc::identity_map_tables_u8(&tables);
  return photodoc::map_data_from_tables(tables);
}

std::map<std::string, std::uint64_t> tone_histogram_statistics(const std::vector<std::uint64_t>& counts,
                                                               std::int64_t level) {
  // Missing bins count as 0 and entries past 256 are ignored, so a short list cannot be read
  // beyond its end.
  std::uint64_t bins[256] = {};
  std::copy_n(counts.begin(), std::min<std::size_t>(counts.size(), 256), bins);
  // 256 lies outside the bins and stands for no level asked; every level outside 0..255 is turned
  // into it.
  const auto asked = level >= 0 && level <= 255 ? static_cast<std::uint32_t>(level) : 256u;
  const photodoc::HistogramStats s = photodoc::histogram_stats(bins, asked);
  std::map<std::string, std::uint64_t> out{{"total", s.total}};
  // A key is present only if the engine has that figure, so a reader must look it up rather than
  // expect it. Mean, deviation and percentile come in hundredths: 12753 stands for 127.53.
  if (s.has_mean) out["mean"] = static_cast<std::uint64_t>(s.mean_x100);
  if (s.has_median) out["median"] = static_cast<std::uint64_t>(s.median);
  if (s.has_stddev) out["stdDev"] = static_cast<std::uint64_t>(s.stddev_x100);
  if (s.has_level_count) out["levelCount"] = s.level_count;
  if (s.has_percentile) out["percentile"] = static_cast<std::uint64_t>(s.percentile_x100);
  return out;
}

}  // namespace skiabridge
