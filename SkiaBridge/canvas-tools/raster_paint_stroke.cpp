/*
 * Reads a paint tool's options from the user defaults and runs one brush stroke from press to
 * release. Beginning a stroke gathers the options, adds the document's colours and what was kept
 * from the last stroke, and opens a paint session; each pointer move then feeds that session and
 * reports the area it changed. The airbrush also has a timer that feeds it the last known point.
 * Finishing stops the timer, commits or cancels the session and keeps its clone source and last
 * point for the next stroke.
 */
#include "SkiaBridge/canvas-tools/raster_paint_stroke.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/paint_job.h"
#include "platform/base64.h"
#include "platform/user_defaults.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/edits/paint_mask.h"
#include "vector-engine/render/cairo_objects.h"

namespace skiabridge {

namespace {

// Ties a tool id to its engine tool and its settings keys. An empty strength leaves the strength
// of a default PaintOptions in place, and an empty key skips the mode and fade settings.
struct PaintToolRow {
  std::string_view id;
  photodoc::PaintTool tool;
  std::string_view key;       // "bq.tool.<key>.<strength>"
  std::string_view strength;  // the key of the strength percentage
  double strengthDefault;
};

constexpr PaintToolRow kPaintTools[] = {
    {"bqpencil", photodoc::PaintTool::pencil, "pencil", "opacity", 100},
    {"bqbrush", photodoc::PaintTool::paintbrush, "brush", "opacity", 100},
    {"bqairbrush", photodoc::PaintTool::airbrush, "airbrush", "pressure", 50},
    {"bqeraser", photodoc::PaintTool::eraser, "eraser", "opacity", 100},
    {"bqstamp", photodoc::PaintTool::clone_stamp, "stamp", "opacity", 100},
    {"bqsmudge", photodoc::PaintTool::smudge, "smudge", "pressure", 50},
    {"bqblur", photodoc::PaintTool::blur, "blur", "pressure", 50},
    {"bqsharpen", photodoc::PaintTool::sharpen, "sharpen", "pressure", 50},
    {"bqdodge", photodoc::PaintTool::dodge, "dodge", "exposure", 50},
    {"bqburn", photodoc::PaintTool::burn, "burn", "exposure", 50},
    {"bqsponge", photodoc::PaintTool::sponge, "sponge", "flow", 50},
    {"bqspotheal", photodoc::PaintTool::spot_healing, "", "", 100},
    {"bqheal", photodoc::PaintTool::healing_brush, "heal", "", 100},
};

// The pointer leads into the static table, so it stays valid; null means the id is no paint tool.
const PaintToolRow* paint_row(std::string_view id) {
  for (const PaintToolRow& row : kPaintTools) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

std::string key_of(std::string_view tool, std::string_view field) {
  return "bq.tool." + std::string(tool) + "." + std::string(field);
}

// A layer blend key the dabs blend in; anything else paints Normal.
photodoc::BrushPaintMode paint_mode(const std::string& key) {
  std::uint8_t code = photodoc::kBlendNormal;
  if (!photodoc::blend_mode_from_key(key, &code) || !photodoc::is_brush_paint_mode(code)) code = photodoc::kBlendNormal;
  return static_cast<photodoc::BrushPaintMode>(code);
}

// The tools whose dabs blend their colour in the options' mode; the others
// (blur, sharpen, smudge) work on the pixels there.
bool blends_in_mode(photodoc::PaintTool tool) {
  return tool == photodoc::PaintTool::pencil || tool == photodoc::PaintTool::paintbrush ||
         tool == photodoc::PaintTool::airbrush || tool == photodoc::PaintTool::clone_stamp;
}

// The sampled tip the brush presets wrote (a defined or imported brush):
// taken only whole, sides 1…999 and exactly rows × cols bytes; else the
// tip stays round.
void read_sampled_tip(const platform::UserDefaults& settings, photodoc::BrushSpec& tip) {
  constexpr std::int64_t kMaxSide = 999;
  const std::int64_t rows = settings.get_int_reading("bq.tool.brush.tiprows", 0);
  const std::int64_t cols = settings.get_int_reading("bq.tool.brush.tipcols", 0);
  if (rows < 1 || cols < 1 || rows > kMaxSide || cols > kMaxSide) return;
  // A tip of 4 × 4 is 16 bytes, which encode to 4 * ((16 + 2) / 3) = 24 characters with padding.
  const std::string text = settings.get_string("bq.tool.brush.tipdata", "");
  // Only the one text length that rows × cols bytes encode to is decoded.
  if (static_cast<std::int64_t>(text.size()) != 4 * ((rows * cols + 2) / 3)) return;
  std::string bytes;
  if (!platform::base64_decode_strict(text, &bytes) || static_cast<std::int64_t>(bytes.size()) != rows * cols) return;
  // The tip is written only from here on, after every check has passed, so a rejected one leaves
  // no half-set fields.
  tip.tip_rows = static_cast<std::int32_t>(rows);
  tip.tip_cols = static_cast<std::int32_t>(cols);
  tip.tip_bytes.assign(bytes.begin(), bytes.end());
  tip.diameter = static_cast<std::int32_t>(std::max(rows, cols));
}

// A mouse, a pen reporting 0 and anything past 1 paint at full pressure.
float pressure_of(float pressure) { return pressure > 0 && pressure < 1 ? pressure : 1.0F; }

}  // namespace

// A rate of 20 gives 50 ms and a rate of 30 gives 33 ms, the fraction being cut off. The lower
// limit of 1 also keeps the division away from zero.
std::chrono::milliseconds raster_airbrush_interval(double rate) {
  const double perSecond = std::clamp(std::isfinite(rate) ? rate : 20.0, 1.0, 100.0);
  return std::chrono::milliseconds(static_cast<std::int64_t>(1000 / perSecond));
}

// The output may be null when only the answer matters, and it is left untouched for an unknown id.
bool raster_paint_tool_for(std::string_view toolId, photodoc::PaintTool* tool) {
  const PaintToolRow* row = paint_row(toolId);
  if (row != nullptr && tool != nullptr) *tool = row->tool;
  return row != nullptr;
}

// Fills in what the settings can tell; colours, clone source and last point are added when a
// stroke begins. An unknown tool id returns the defaults of PaintOptions. Size, hardness, spacing
// and tip shape are shared by all the tools, while strength, mode and fade are looked up under the
// tool's own key.
photodoc::PaintOptions raster_paint_options(std::string_view toolId, const platform::UserDefaults& settings) {
  photodoc::PaintOptions options;
  const PaintToolRow* row = paint_row(toolId);
  if (row == nullptr) return options;
  options.tool = row->tool;
  photodoc::BrushSpec& tip = options.brush;
  tip.builtin = false;
  tip.diameter = static_cast<std::int32_t>(std::clamp(settings.get_double("bq.tool.brush.diameter", 13), 1.0, 300.0));
  tip.hardness = static_cast<std::int32_t>(std::clamp(settings.get_double("bq.tool.brush.hardness", 100), 0.0, 100.0));
  tip.spacing = static_cast<std::int32_t>(std::clamp(settings.get_double("bq.tool.brush.spacing", 25), 1.0, 999.0));
  const double shape = settings.get_double("bq.tool.brush.shapeid", 0);
  // Numbers 1 to 24 pick a built-in shape; with any other value the sampled tip is tried.
  if (shape >= 1 && shape <= 24) {
    tip.builtin = true;
    tip.shape_id = static_cast<std::int32_t>(shape);
  } else {
    // Must follow the diameter setting above, because a sampled tip replaces that diameter with
    // its own longer side.
    read_sampled_tip(settings, tip);
  }
  if (!row->strength.empty()) {
    const double percent = std::clamp(settings.get_double(key_of(row->key, row->strength), row->strengthDefault), 0.0, 100.0);
    // Percent becomes 0 to 255 with rounding: 50 % is 127.5 and gives 128.
    options.strength = static_cast<std::uint8_t>(std::lround(percent * 255 / 100));
  }
  if (!row->key.empty()) {
    if (blends_in_mode(row->tool)) options.mode = paint_mode(settings.get_string(key_of(row->key, "mode"), "normal"));
    options.fade = static_cast<std::int32_t>(settings.get_double(key_of(row->key, "fade"), 0));
  }
  options.airbrush_rate =
      static_cast<std::int32_t>(std::clamp(settings.get_double("bq.tool.airbrush.rate", 20), 1.0, 100.0));
  // Where "pressure" is the tool's strength number it is no pen switch.
  options.pressure = row->strength != "pressure" && settings.get_bool(key_of(row->key, "pressure"), false);
  options.auto_erase = row->tool == photodoc::PaintTool::pencil && settings.get_bool("bq.tool.pencil.autoerase", false);
  options.finger_painting = settings.get_bool("bq.tool.smudge.fingerpainting", false);
  options.erase_to_transparency = settings.get_bool("bq.tool.eraser.totransparent", true);
  const std::string eraser = settings.get_string("bq.tool.eraser.mode", "brush");
  // Text that names neither of the other two modes counts as "brush".
  options.eraser_mode = eraser == "block"    ? photodoc::EraserMode::block
                        : eraser == "pencil" ? photodoc::EraserMode::pencil
                                             : photodoc::EraserMode::brush;
  if (row->tool == photodoc::PaintTool::clone_stamp) options.aligned = settings.get_bool("bq.tool.stamp.aligned", true);
  if (row->tool == photodoc::PaintTool::healing_brush) options.aligned = settings.get_bool("bq.tool.heal.aligned", true);
  const std::string range = settings.get_string(key_of(row->key, "range"), "midtones");
  // Text other than "shadows" or "highlights" counts as midtones.
  options.tone_range = range == "shadows"      ? photodoc::ToneRange::shadows
                       : range == "highlights" ? photodoc::ToneRange::highlights
                                               : photodoc::ToneRange::midtones;
  options.saturate = settings.get_string("bq.tool.sponge.mode", "desaturate") == "saturate";
  return options;
}

// Returns true only when a stroke is running afterwards. Setting a clone source also returns
// false, since that press paints nothing.
bool RasterPaintStroke::begin(std::string_view toolId, const RasterPointer& event) {
  // A stroke still open is cancelled first, and its clone source and last point are taken over
  // before they are read below.
  finish(false);
  // Ctrl+click as well as Alt+click: many window managers take Alt+click.
  if ((toolId == "bqstamp" || toolId == "bqheal") && (event.option() || event.command())) {
    clone_.set(static_cast<std::int32_t>(std::floor(event.world.x)), static_cast<std::int32_t>(std::floor(event.world.y)));
    return false;
  }
  const std::shared_ptr<RasterSession> model = canvas_.rasterModel();
  photodoc::DivuzDocument* document = canvas_.rasterDocument();
  if (!model || document == nullptr) {
    canvas_.rasterBeep();
    return false;
  }
  const photodoc::Layer* layer = document->layers.find(document->active_layer);
  // A locked layer is refused in any case. One that is not a pixel layer can still be painted on
  // when its mask or a channel is the target.
  if (layer == nullptr || layer->locked || (model->channelsAndMasks().activePaintTarget() == 0 && !layer->is_pixel())) {
    canvas_.rasterBeep();
    return false;
  }
  photodoc::PaintOptions options = raster_paint_options(toolId, platform::UserDefaults::shared());
  // The engine paints in the document's own mode, so the RGB colours are converted to plane values
  // here.
  photodoc::plane_color_from_rgb(document->mode, document->color_table, canvas_.rasterForegroundRGB(),
                                 options.foreground);
  photodoc::plane_color_from_rgb(document->mode, document->color_table, canvas_.rasterBackgroundRGB(),
                                 options.background);
  const auto luma = [](std::uint32_t rgb) {
    // The weights add up to 256, so the shift by 8 divides them out and the 128 rounds: white
    // stays 255 and pure red becomes 77.
    return static_cast<std::uint8_t>((77 * ((rgb >> 16) & 0xFF) + 151 * ((rgb >> 8) & 0xFF) + 28 * (rgb & 0xFF) + 128) >> 8);
  };
  options.channel_foreground = luma(canvas_.rasterForegroundRGB());
  options.channel_background = luma(canvas_.rasterBackgroundRGB());
  options.last_x = lastX_;
  options.last_y = lastY_;
  options.clone_source = clone_;
  std::string error;
  // Held locally until the first dab has succeeded, so a failed start leaves no session for later
  // moves or timer ticks to use.
  std::unique_ptr<photodoc::PaintSession> session = model->painting().openSession(options, &error);
  if (!session || !session->ready()) {
    // A session that exists but is not ready carries its own error; with no session the reason is
    // the one from opening it.
    canvas_.rasterReportFailure("Paint", session ? session->error() : error);
    return false;
  }
  // Later points are timed from here, which is why the first dab below passes 0.
  t0_ = canvas_.rasterClockMs();
  pressure_ = pressure_of(event.pressure);
  const auto x = static_cast<std::int32_t>(std::floor(event.world.x));
  const auto y = static_cast<std::int32_t>(std::floor(event.world.y));
  if (!session->begin_stroke(x, y, 0, event.shift(), pressure_)) {
    canvas_.rasterReportFailure("Paint", session->error());
    return false;
  }
  session_ = std::move(session);
  curX_ = x;
  curY_ = y;
  // Shows the first dab at once, so a click without a drag is visible before the release.
  flush();
  if (options.tool == photodoc::PaintTool::airbrush) {
    const std::chrono::milliseconds interval =
        raster_airbrush_interval(platform::UserDefaults::shared().get_double("bq.tool.airbrush.rate", 20));
    // Started last, when the session, point and pressure used by each tick are in place. The
    // callback holds this object, and finish cancels the timer.
    airTimer_ = platform::Timer::repeating(interval, [this] { airbrushTick(); });
  }
  return true;
}

// Repeats the last point and pressure, so paint builds up while the pointer rests. Shift is passed
// as false here.
void RasterPaintStroke::airbrushTick() {
  if (!session_ || !session_->is_active()) return;
  const std::uint64_t now = canvas_.rasterClockMs();
  // The times are unsigned, so a clock not past the start gives 0 instead of wrapping to a huge
  // value.
  session_->stroke_to(curX_, curY_, now > t0_ ? now - t0_ : 0, false, pressure_);
  flush();
}

void RasterPaintStroke::strokeTo(const RasterPointer& event) {
  if (!session_ || !session_->is_active()) return;
  pressure_ = pressure_of(event.pressure);
  const std::uint64_t now = canvas_.rasterClockMs();
  // Kept in members because the airbrush timer paints at the latest point between pointer events.
  curX_ = static_cast<std::int32_t>(std::floor(event.world.x));
  curY_ = static_cast<std::int32_t>(std::floor(event.world.y));
  session_->stroke_to(curX_, curY_, now > t0_ ? now - t0_ : 0, event.shift(), pressure_);
  flush();
}

// Needs an open session, which the callers make sure of. An empty area is not reported to the
// canvas.
void RasterPaintStroke::flush() {
  const photodoc::IRect dirty = session_->take_dirty_rect();
  if (!dirty.empty()) canvas_.rasterDocumentDidChange(dirty.left, dirty.top, dirty.width(), dirty.height());
  // The chrome shows the spot-healing coverage.
  if (session_->tool() == photodoc::PaintTool::spot_healing) canvas_.rasterPresentFromCache();
}

// Copies the coverage into an 8-bit mask the size of its rectangle and paints dark grey through
// it. Nothing is drawn without a session or with empty coverage.
void RasterPaintStroke::drawCoverage(cairo_t* cr, const cairo_matrix_t& camera) const {
  photodoc::SpotCoverage coverage;
  if (!session_ || !session_->spot_coverage(coverage) || coverage.rect.empty()) return;
  const photodoc::IRect& r = coverage.rect;
  svgscene::cairo::Surface mask = svgscene::cairo::image_surface(CAIRO_FORMAT_A8, r.width(), r.height());
  if (!mask) return;
  unsigned char* data = cairo_image_surface_get_data(mask.get());
  const int stride = cairo_image_surface_get_stride(mask.get());
  for (std::int32_t y = 0; y < r.height(); ++y) {
    // Coverage rows count from the target's top, not the document's: with the rectangle's top at
    // 40 and the target's at 30, the first row is 10.
    const std::uint8_t* row = session_->spot_coverage_row(r.top + y - coverage.target_top);
    // Cairo may pad its rows, so each one starts at a multiple of the stride and not of the width.
    unsigned char* out = data + static_cast<std::ptrdiff_t>(y) * stride;
    if (row == nullptr) {
      // A row without data counts as uncovered.
      std::memset(out, 0, static_cast<std::size_t>(r.width()));
      continue;
    }
    // The columns are shifted in the same way, from the target's left edge to the rectangle's.
    std::memcpy(out, row + (r.left - coverage.target_left), static_cast<std::size_t>(r.width()));
  }
  // Cairo has to be told that the pixels were written directly, or it may draw from stale data.
  cairo_surface_mark_dirty(mask.get());
  cairo_save(cr);
  cairo_transform(cr, &camera);
  cairo_set_source_rgba(cr, 0x20 / 255.0, 0x20 / 255.0, 0x20 / 255.0, 112 / 255.0);
  // The camera is already applied, so the mask is placed in document pixels. Full coverage shows
  // the grey at 112 / 255, about 44 %.
  cairo_mask_surface(cr, mask.get(), r.left, r.top);
  cairo_restore(cr);
}

// Harmless without a session, so begin can call it every time. The timer stops first, so that no
// tick paints into a session that is ending.
void RasterPaintStroke::finish(bool commit) {
  airTimer_.cancel();
  if (!session_) return;
  if (commit) {
    session_->commit();
  } else {
    session_->cancel();
  }
  // Read after the commit or cancel but before the session is released, as these values live in
  // the session until now.
  clone_ = session_->clone_source();
  lastX_ = session_->last_x();
  lastY_ = session_->last_y();
  session_.reset();
  if (!commit) canvas_.rasterDocumentDidChange(0, 0, 0, 0);
}

}  // namespace skiabridge
