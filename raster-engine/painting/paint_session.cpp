/*
 * Runs brush strokes on a layer, a layer mask or an alpha channel, each as one History step. open
 * checks the options and prepares the tip; begin_stroke then picks a route, which opens the step,
 * grows the target if asked and starts either DabEngine or the separate retouch path. Points
 * arrive in document coordinates and are shifted to the target's own. The engine reports each
 * rectangle to record before changing it, which registers the area with the step and collects what
 * to redraw. commit keeps the step, while cancel or a failed start rolls it back.
 */
#include "raster-engine/painting/paint_session.h"

#include <algorithm>
#include <cmath>

#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/document/mode.h"
#include "raster-engine/history/layer_bounds_change.h"
#include "raster-engine/history/mask_swap_change.h"
#include "raster-engine/painting/paint_session_impl.h"

namespace photodoc {

namespace {

constexpr const char* kOutOfMemory = "brush: not enough memory for this stroke";

// Relies on the numbering of PaintTool: the tools that DabEngine handles must keep the values 0 to
// 7.
bool is_dab_tool(PaintTool tool) { return static_cast<std::uint8_t>(tool) <= 7; }

IRect moved(const IRect& r, std::int32_t dy, std::int32_t dx) {
  return {r.top + dy, r.left + dx, r.bottom + dy, r.right + dx};
}

// The layer over `want` with its old pixels in place. New area is
// transparent, or the mode's white for a layer without transparency; the
// 16-bit twins grow along so that a deep stroke stays deep.
bool grow_layer_to(PixelLayer& layer, const IRect& want, const DivuzDocument& document) {
  if (want.empty() || want.width() > kMaxDocumentWidth) return false;
  const std::size_t count = layer.planes.size();
  const bool with_alpha = layer.alpha.has_value() && layer.alpha->has_data();
  const bool twins = layer.has_deep_planes() && layer.deep_planes_consistent();
  // Where the old top left corner lies in the new planes: a layer at top 20 grown to top 0 has its
  // rows moved down by 20.
  const std::int32_t dy = layer.bounds.top - want.top;
  const std::int32_t dx = layer.bounds.left - want.left;
  // The new planes are built aside and moved in at the end, so a failed allocation leaves the
  // layer as it was.
  std::vector<Plane8> planes;
  std::vector<Plane16> deep;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t fill =
        with_alpha ? 0 : background_fill_value(document.mode, static_cast<std::int32_t>(i), document.color_table);
    planes.push_back(Plane8::allocate(want.height(), want.width(), fill));
    if (!planes.back().has_data()) return false;
    planes.back().copy_rect(layer.planes[i], {0, 0, layer.planes[i].rows, layer.planes[i].cols}, dy, dx);
    if (twins) {
      // Times 257 spreads a byte over the full 16-bit range: 255 becomes 65535.
      deep.push_back(Plane16::allocate(want.height(), want.width(), static_cast<std::uint16_t>(fill * 257)));
      if (!deep.back().has_data()) return false;
      deep.back().copy_rect(layer.deep_planes[i], {0, 0, layer.deep_planes[i].rows, layer.deep_planes[i].cols}, dy, dx);
    }
  }
  std::optional<Plane8> alpha;
  std::optional<Plane16> deep_alpha;
  if (with_alpha) {
    alpha = Plane8::allocate(want.height(), want.width(), 0);
    if (!alpha->has_data()) return false;
    alpha->copy_rect(*layer.alpha, {0, 0, layer.alpha->rows, layer.alpha->cols}, dy, dx);
    if (twins && layer.deep_alpha && layer.deep_alpha->has_data()) {
      deep_alpha = Plane16::allocate(want.height(), want.width(), 0);
      if (!deep_alpha->has_data()) return false;
      deep_alpha->copy_rect(*layer.deep_alpha, {0, 0, layer.deep_alpha->rows, layer.deep_alpha->cols}, dy, dx);
    }
  }
  // Nothing below allocates a plane. Bounds and planes change together, because plane row 0 stands
  // for bounds.top.
  layer.bounds = want;
  layer.planes = std::move(planes);
  if (with_alpha) layer.alpha = std::move(alpha);
  if (twins) {
    layer.deep_planes = std::move(deep);
    if (deep_alpha) layer.deep_alpha = std::move(deep_alpha);
  }
  layer.refresh_plane_cache();
  return true;
}

}  // namespace

// ---- open ----

PaintSession::PaintSession() = default;

// A session destroyed in mid-stroke takes its unfinished step back. After a commit there is no
// step left, so the document stays as it is.
PaintSession::~PaintSession() {
  if (impl_) {
    cancel();
    impl_->engine.reset();
  }
}

// Returns a session even when the checks refuse; the caller has to ask ready(), and begin_stroke
// does nothing until that is true.
std::unique_ptr<PaintSession> PaintSession::open(DivuzDocument& document, History& history, std::uint64_t layer_id,
                                                 const PaintOptions& options, std::string* error) {
  std::unique_ptr<PaintSession> session(new PaintSession());
  session->impl_ = std::make_unique<Impl>(document, history);
  Impl& s = *session->impl_;
  s.options = options;
  s.engine = DabEngine::create();
  s.ready = s.check(layer_id);
  if (!s.ready && error != nullptr) *error = s.error;
  return session;
}

// Settles once what all strokes of the session share: target kind, tool family, tip and spacing.
// The first failed test supplies the message. No layer pointer is kept from here; the routes look
// the layer up again by id.
bool PaintSession::Impl::check(std::uint64_t id) {
  layer_id = id;
  const PaintOptions& o = options;
  channel = o.target != PaintTargetKind::layer;
  plane_key = o.target == PaintTargetKind::layer_mask ? make_edit_target(kLayerMaskTarget, 0)
                                                      : make_edit_target(kAlphaChannelTarget, o.alpha_channel);
  Layer* layer = document.layers.find(id);
  // An alpha channel target needs an existing layer too, and below an unlocked and visible one.
  if (layer == nullptr) return fail("layer not found");
  if (!channel) {
    if (!layer->is_pixel()) return fail("layer not found or not a pixel layer");
    if (static_cast<PixelLayer*>(layer)->planes.empty()) return fail("the layer has no colour planes");
  } else if (o.target == PaintTargetKind::alpha_channel) {
    if (o.alpha_channel < 0 || o.alpha_channel >= static_cast<std::int32_t>(document.alpha_channels.size()) ||
        !document.alpha_channels[static_cast<std::size_t>(o.alpha_channel)].plane.has_data()) {
      return fail("that alpha channel does not exist");
    }
  } else if (o.target == PaintTargetKind::layer_mask) {
    if (!layer->mask || !layer->mask->plane.has_data()) return fail("the layer has no mask to paint into");
  } else {
    return fail("that alpha channel does not exist");
  }
  if (layer->locked) return fail("the layer is locked");
  if (!layer->visible) return fail("the layer is hidden");

  block_eraser = o.tool == PaintTool::eraser && o.eraser_mode == EraserMode::block;
  // The pencil never counts as anti-aliased, and the eraser only in its brush mode.
  const bool anti_aliased = (o.tool == PaintTool::eraser && o.eraser_mode == EraserMode::brush) ||
                            (o.tool != PaintTool::pencil && o.tool != PaintTool::eraser);
  const std::string tool_name(paint_tool_name(o.tool));
  if (!is_brush_paint_mode(static_cast<std::uint8_t>(o.mode))) return fail("unknown paint blend mode");
  const bool darken_or_lighten = o.mode == BrushPaintMode::darken || o.mode == BrushPaintMode::lighten;
  // The other titles come from the layer blend table by number, so the paint modes must keep that
  // table's numbering.
  const std::string blend_title = o.mode == BrushPaintMode::color
                                      ? std::string("Color Only")
                                      : std::string(layer_blend_entry(static_cast<int>(o.mode)).title);
  // A mask or alpha channel is a single plane, so modes that combine three planes cannot work on
  // it.
  if (channel && brush_mode_needs_rgb(o.mode)) return fail(blend_title + " needs an RGB document");
  if (!channel && (document.mode == Mode::Bitmap || document.mode == Mode::Indexed)) {
    const std::string mode = mode_name(document.mode);
    if (o.tool != PaintTool::pencil && o.tool != PaintTool::eraser) {
      return fail(tool_name + " is not available in " + mode + " mode");
    }
    // Only pencil and eraser get this far, so this refuses the eraser in its brush mode.
    if (anti_aliased) return fail("anti-aliased tools are not available in " + mode + " mode");
    // Indexed bytes are palette positions, and a larger one is not a lighter colour. Bitmap mode
    // may still use both modes.
    if (document.mode == Mode::Indexed && darken_or_lighten) {
      return fail("Darken / Lighten Only are not available in Indexed mode");
    }
    if (o.mode != BrushPaintMode::normal && !darken_or_lighten) {
      return fail(blend_title + " is not available in " + mode + " mode");
    }
  }
  // The plane count is tested as well as the mode, because these formulas read exactly three
  // planes.
  if (!channel && brush_mode_needs_rgb(o.mode) &&
      (document.mode != Mode::RGB || static_cast<PixelLayer*>(layer)->planes.size() != 3)) {
    return fail(blend_title + " needs an RGB document");
  }
  // The other modes blend each plane as a grey would; ink, Lab and spot
  // planes are no light values, so those formulas would mean nothing there.
  if (!channel && o.mode != BrushPaintMode::normal && !darken_or_lighten &&
      document.mode != Mode::RGB && document.mode != Mode::Grayscale) {
    return fail(blend_title + " paints only in RGB and Grayscale documents");
  }
  if (o.tool == PaintTool::clone_stamp && !o.clone_source.has_source) {
    return fail("Clone Stamp: set a source first (Alt-click or Ctrl-click)");
  }
  if (o.tool == PaintTool::healing_brush && !o.clone_source.has_source) {
    return fail("Healing Brush: set a source first (Alt-click or Ctrl-click)");
  }
  // Zero is allowed for both: the engine takes fade 0 as off and adds no resting dabs at rate 0.
  if (o.fade < 0) return fail("fadeout must be >= 0");
  if (o.airbrush_rate < 0) return fail("airbrush rate must be >= 0");

  retouch = o.tool == PaintTool::dodge || o.tool == PaintTool::burn || o.tool == PaintTool::sponge;
  healing = o.tool == PaintTool::healing_brush || o.tool == PaintTool::spot_healing;
  spot = o.tool == PaintTool::spot_healing;

  if (is_dab_tool(o.tool)) {
    recipe = TipRecipe{};
    // The block eraser ignores the chosen brush: a solid 16 x 16 square laid at every pixel of the
    // path, so that a fast sweep leaves no gaps.
    if (block_eraser) {
      engine_tip = make_solid_tip(16, 16);
      engine_spacing = 1;
      return true;
    }
    const BrushSpec& b = o.brush;
    std::string why;
    // A sampled tip wins over a built-in one, and that over a round one. Only the round tip fills
    // in the recipe from which the engine rescales it for pressure.
    if (b.has_sampled_tip()) {
      engine_tip.rows = b.tip_rows;
      engine_tip.cols = b.tip_cols;
      // Odd sizes have a true centre, 2 for 5. With even sizes the row rounds down and the column
      // up: 16 x 16 is centred on row 7, column 8.
      engine_tip.centre_row = (b.tip_rows - 1) / 2;
      engine_tip.centre_col = b.tip_cols / 2;
      engine_tip.bytes = b.tip_bytes;
    } else if (b.builtin) {
      if (!builtin_brush_tip(b, engine_tip, &why)) {
        return fail("brush tip: unknown built-in brush shape " + std::to_string(b.shape_id));
      }
    } else {
      if (!make_round_tip(b.diameter, b.hardness, b.roundness, engine_tip, kMaxRoundTipDiameter, b.angle)) {
        return fail("brush tip: brush diameter must be 1 … " + std::to_string(kMaxRoundTipDiameter));
      }
      recipe = TipRecipe{true, b.diameter, b.hardness, b.angle, b.roundness};
    }
    engine_spacing = brush_spacing_px(b, engine_tip);
  } else {
    std::string why;
    if (!builtin_brush_tip(o.brush, retouch_tip, &why)) return fail("brush tip: " + why);
    retouch_spacing = brush_spacing_px(o.brush, retouch_tip);
  }
  return true;
}

bool PaintSession::ready() const { return impl_->ready; }
const std::string& PaintSession::error() const { return impl_->error; }
bool PaintSession::is_active() const { return impl_->active; }
PaintTool PaintSession::tool() const { return impl_->options.tool; }
// Includes the offset that an aligned stroke has fixed, so the caller can hand it to the next
// session.
CloneSource PaintSession::clone_source() const { return impl_->options.clone_source; }
// Set by commit; -1 when the stroke ended outside the target.
std::int32_t PaintSession::last_x() const { return impl_->end_x; }
std::int32_t PaintSession::last_y() const { return impl_->end_y; }

// ---- shared pieces ----

PixelLayer* PaintSession::Impl::pixel_layer() const {
  // Looked up on each call, since the layer may have been removed or replaced since open.
  Layer* layer = document.layers.find(layer_id);
  return layer != nullptr && layer->is_pixel() ? static_cast<PixelLayer*>(layer) : nullptr;
}

// Gives the target plane and its place in the document: an alpha channel spans the canvas, a mask
// has its own bounds. Returns null, with `rect` untouched, when the target is gone. The pointer
// leads into the document, so fetch it again after anything that can reallocate the plane.
Plane8* PaintSession::Impl::channel_plane(IRect* rect) const {
  if (options.target == PaintTargetKind::alpha_channel) {
    const std::int32_t i = options.alpha_channel;
    if (i < 0 || i >= static_cast<std::int32_t>(document.alpha_channels.size())) return nullptr;
    Plane8& plane = document.alpha_channels[static_cast<std::size_t>(i)].plane;
    if (!plane.has_data()) return nullptr;
    *rect = {0, 0, document.height, document.width};
    return &plane;
  }
  Layer* layer = document.layers.find(layer_id);
  if (layer == nullptr || !layer->mask || !layer->mask->plane.has_data()) return nullptr;
  *rect = layer->mask->bounds;
  return &layer->mask->plane;
}

bool PaintSession::Impl::open_step() {
  // A step left over from an earlier stroke has to go first, since a second one cannot open beside
  // it.
  drop_step();
  std::string why;
  tx = std::make_unique<PixelTx>(history, document, std::string(paint_tool_name(options.tool)), &why);
  if (!tx->is_open()) {
    tx.reset();
    return fail(why.empty() ? "a History step is already open" : why);
  }
  return true;
}

// Does nothing without an open step, so the error paths may call it freely.
void PaintSession::Impl::drop_step() {
  if (tx) {
    tx->rollback();
    tx.reset();
  }
}

// The clip in target coordinates: the target, cut to the selection bounds.
bool PaintSession::Impl::make_clip(const IRect& document_rect) {
  // Empty selection bounds mean no selection, and the whole target stays paintable. Otherwise they
  // are shifted first: with the target at top 20, selected rows 30 to 50 become rows 10 to 30.
  clip = {0, 0, document_rect.height(), document_rect.width()};
  const IRect sel = document.selection.bounds;
  if (!sel.empty()) clip = intersect(clip, moved(sel, -document_rect.top, -document_rect.left));
  return !clip.empty();
}

// Leaves the outputs alone and returns false when there is no mask, as with a purely rectangular
// selection, where the clip does the work. begin_engine relies on that: its null default then
// means no mask.
bool PaintSession::Impl::selection_mask(const std::uint8_t** data, std::int32_t* stride, IRect* rect) const {
  const Selection& sel = document.selection;
  if (sel.bounds.empty() || !sel.mask || !sel.mask->has_data()) return false;
  *data = sel.mask->data;
  *stride = sel.mask->stride;
  *rect = moved(sel.bounds, -target.top, -target.left);
  return true;
}

// Without a mask each pixel has full weight, even outside the selection bounds, so callers still
// need the clip. With one, anything beyond the mask's edge weighs 0.
std::uint8_t PaintSession::Impl::selection_weight(std::int32_t row, std::int32_t col) const {
  const Selection& sel = document.selection;
  if (sel.bounds.empty() || !sel.mask || !sel.mask->has_data()) return 255;
  const std::int32_t y = row + target.top - sel.bounds.top;
  const std::int32_t x = col + target.left - sel.bounds.left;
  if (y < 0 || x < 0 || y >= sel.mask->rows || x >= sel.mask->cols) return 0;
  return sel.mask->row(y)[x];
}

// Called by the engine before it changes `r`, while the old pixels can still be saved for undo.
// Three unions grow here: `dirty` until the caller takes it, `stroke` for the result of commit,
// and `reported`, in target coordinates, for bitmap_step.
void PaintSession::Impl::record(const IRect& r) {
  if (r.empty() || !tx) return;
  const IRect doc = moved(r, target.top, target.left);
  if (channel) {
    tx->touch_plane_rect(layer_id, plane_key, doc);
  } else {
    tx->touch_layer(layer_id, doc);
  }
  dirty = unite(dirty, doc);
  stroke = unite(stroke, doc);
  reported = unite(reported, r);
}

// Snaps what the last dabs touched back to pure black or white, as a Bitmap layer holds nothing
// between: 127 becomes 0 and 128 becomes 255. `reported` is emptied in every mode, so the next
// call sees new rectangles only.
void PaintSession::Impl::bitmap_step() {
  if (!channel && document.mode == Mode::Bitmap && !reported.empty()) {
    PixelLayer* layer = pixel_layer();
    if (layer != nullptr && !layer->planes.empty()) {
      Plane8& p = layer->planes[0];
      for (std::int32_t y = reported.top; y < reported.bottom; ++y) {
        std::uint8_t* row = p.row(y);
        for (std::int32_t x = reported.left; x < reported.right; ++x) row[x] = row[x] >= 128 ? 255 : 0;
      }
    }
  }
  reported = IRect{};
}

void PaintSession::Impl::fail_engine() {
  // The engine ends first, because it holds views into planes that the rollback may replace.
  engine->end();
  drop_step();
  active = false;
  dirty = IRect{};
  stroke = IRect{};
}

// ---- strokes ----

bool PaintSession::begin_stroke(std::int32_t x, std::int32_t y, std::uint64_t time, bool shift, float pressure) {
  Impl& s = *impl_;
  if (!s.ready) return false;
  if (s.active) return s.fail("a stroke is already active");
  s.error.clear();
  s.empty_stroke = false;
  // A rectangle not yet fetched with take_dirty_rect is lost here.
  s.dirty = IRect{};
  s.stroke = IRect{};
  s.reported = IRect{};
  // Both axes start free; constrain gives one up at the first clear movement with shift held.
  s.free_rows = true;
  s.free_cols = true;
  // Tested before the channel case, so these tools take their own route on masks and alpha
  // channels too.
  if (s.retouch || s.healing) return s.retouch_route(x, y, shift);
  if (s.channel) return s.channel_route(x, y, time, shift, pressure);
  return s.layer_route(x, y, time, shift, pressure);
}

bool PaintSession::Impl::layer_route(std::int32_t x, std::int32_t y, std::uint64_t time, bool shift, float pressure) {
  PixelLayer* layer = pixel_layer();
  if (layer == nullptr) return fail("layer not found");
  IRect want = layer->bounds;
  // A background layer is never grown.
  if (!layer->background && options.grow_to_canvas) want = unite(want, IRect{0, 0, document.height, document.width});
  const IRect sel = document.selection.bounds;
  // A selection wholly off the target still starts a stroke, but an empty one: stroke_to accepts
  // points and commit returns an empty rectangle, with no History step opened.
  if (!sel.empty() && intersect(sel, want).empty()) {
    empty_stroke = true;
    active = true;
    return true;
  }
  if (!open_step()) return false;
  if (want != layer->bounds) {
    // The old state has to be captured before the layer grows and completed afterwards. Adding the
    // change to the step lets one undo remove both paint and growth.
    std::unique_ptr<LayerBoundsChange> change = LayerBoundsChange::capture(*layer);
    if (!change || change->incomplete || !grow_layer_to(*layer, want, document) || !change->finish(*layer, false)) {
      drop_step();
      return fail("could not grow the layer to the canvas");
    }
    tx->add(std::move(change));
  }
  // Read only after the growth, since all further coordinates are relative to these bounds.
  target = layer->bounds;
  height = target.height();
  width = target.width();
  colour_planes = static_cast<std::int32_t>(layer->planes.size());
  has_alpha = layer->alpha.has_value() && layer->alpha->has_data();
  // Reached with an empty clip when, for example, the layer has no area and was not to grow. The
  // step is dropped so that no empty entry stays in History.
  if (!make_clip(target)) {
    drop_step();
    empty_stroke = true;
    active = true;
    return true;
  }
  return begin_engine(nullptr, x, y, time, shift, pressure);
}

bool PaintSession::Impl::channel_route(std::int32_t x, std::int32_t y, std::uint64_t time, bool shift,
                                       float pressure) {
  IRect rect;
  Plane8* plane = channel_plane(&rect);
  if (plane == nullptr) return fail("the target channel no longer exists");
  const IRect sel = document.selection.bounds;
  if (!sel.empty() && intersect(sel, rect).empty()) {
    empty_stroke = true;
    active = true;
    return true;
  }
  if (!open_step()) return false;
  const IRect canvas{0, 0, document.height, document.width};
  // Only a mask can need growing, since an alpha channel already spans the canvas.
  if (options.target == PaintTargetKind::layer_mask && options.grow_to_canvas && !canvas.empty() &&
      !rect.contains(canvas)) {
    Layer* layer = document.layers.find(layer_id);
    std::unique_ptr<MaskSwapChange> change = layer != nullptr ? MaskSwapChange::capture(layer_id, *layer) : nullptr;
    if (!change || !layer->mask->ensure_covers(canvas)) {
      drop_step();
      return fail("could not grow the mask to the canvas");
    }
    tx->add(std::move(change));
    // Growing can replace the plane and moves its bounds, so the pointer and rectangle from above
    // are out of date.
    plane = channel_plane(&rect);
    if (plane == nullptr) {
      drop_step();
      return fail("the target channel no longer exists");
    }
  }
  target = rect;
  height = rect.height();
  width = rect.width();
  colour_planes = 1;
  has_alpha = false;
  if (!make_clip(target)) {
    drop_step();
    empty_stroke = true;
    active = true;
    return true;
  }
  return begin_engine(plane, x, y, time, shift, pressure);
}

// Expects an open step and a set target, height, width and clip. A null channel pointer means the
// pixel layer. Every failure in here rolls the step back, growth included.
bool PaintSession::Impl::begin_engine(Plane8* channel_plane_ptr, std::int32_t x, std::int32_t y, std::uint64_t time,
                                      bool shift, float pressure) {
  const PaintOptions& o = options;
  std::vector<PaintPlane> planes_in;
  PaintPlane alpha;
  PixelLayer* layer = channel_plane_ptr == nullptr ? pixel_layer() : nullptr;
  if (layer != nullptr) {
    // The twins are used only if the transparency has one as well; otherwise the engine gets no
    // 16-bit views and paints in 8 bits.
    const bool twins = layer->has_deep_planes() && layer->deep_planes_consistent() &&
                       (!has_alpha || (layer->deep_alpha && layer->deep_alpha->has_data()));
    for (std::size_t i = 0; i < layer->planes.size(); ++i) {
      Plane8& p = layer->planes[i];
      PaintPlane pp{p.data, p.rows, p.cols, p.stride};
      if (twins) {
        Plane16& t = layer->deep_planes[i];
        pp.data16 = t.data;
        pp.rows16 = t.rows;
        pp.cols16 = t.cols;
        // The 16-bit planes have no padding, so the stride is the column count.
        pp.stride16 = t.cols;
      }
      // The options hold four colour values; a fifth plane and later ones reuse the fourth.
      pp.foreground = o.foreground[std::min<std::size_t>(i, 3)];
      pp.background = o.background[std::min<std::size_t>(i, 3)];
      planes_in.push_back(pp);
    }
    if (has_alpha) {
      Plane8& a = *layer->alpha;
      alpha = PaintPlane{a.data, a.rows, a.cols, a.stride};
      if (twins) {
        alpha.data16 = layer->deep_alpha->data;
        alpha.rows16 = layer->deep_alpha->rows;
        alpha.cols16 = layer->deep_alpha->cols;
        alpha.stride16 = layer->deep_alpha->cols;
      }
    }
    // Auto-erase: starting on the foreground colour paints the background.
    if (o.tool == PaintTool::pencil && o.auto_erase) {
      const std::int32_t r = y - target.top;
      const std::int32_t c = x - target.left;
      // A start outside the target or on a fully transparent pixel has no colour to compare, so
      // the foreground stays.
      if (r >= 0 && c >= 0 && r < height && c < width && (!has_alpha || layer->alpha->row(r)[c] != 0)) {
        bool same = true;
        for (const PaintPlane& p : planes_in) same = same && p.data[static_cast<std::ptrdiff_t>(r) * p.stride + c] == p.foreground;
        // Decided once, from the start pixel, and only if every plane matches. Overwriting the
        // foreground then makes the whole stroke paint the background.
        if (same) {
          for (PaintPlane& p : planes_in) p.foreground = p.background;
        }
      }
    }
  } else if (channel_plane_ptr != nullptr) {
    Plane8& p = *channel_plane_ptr;
    PaintPlane pp{p.data, p.rows, p.cols, p.stride};
    // A channel has no transparency to erase to, so the eraser paints the background value.
    pp.foreground = o.tool == PaintTool::eraser ? o.channel_background : o.channel_foreground;
    pp.background = o.channel_background;
    planes_in.push_back(pp);
  } else {
    fail_engine();
    return fail("layer not found");
  }

  BrushParams params;
  params.tool = o.tool;
  params.mode = o.mode;
  params.tip = engine_tip;
  params.recipe = recipe;
  // The engine refuses a spacing below 1.
  params.spacing = std::max(1, engine_spacing);
  params.strength = o.strength;
  params.fade = o.fade;
  params.fade_to_background = o.fade_to_background;
  params.airbrush_rate = o.airbrush_rate;
  params.pressure = o.pressure;
  params.erase_to_transparency = o.erase_to_transparency;
  params.finger_painting = o.finger_painting;
  params.rgb_planes = !channel && document.mode == Mode::RGB && colour_planes == 3;
  const bool eraser_pencil = o.tool == PaintTool::eraser && o.eraser_mode == EraserMode::pencil;
  // The block eraser has hard edges too, but spaces its dabs by distance, while pencil and pencil
  // eraser count pixel steps.
  params.hard_edge = o.tool == PaintTool::pencil || eraser_pencil || block_eraser;
  params.pixel_stepping = o.tool == PaintTool::pencil || eraser_pencil;
  if (o.tool == PaintTool::clone_stamp) {
    CloneSource& src = options.clone_source;
    // An aligned stroke keeps the offset of the first one, so lifting the pen does not restart the
    // source; otherwise each stroke begins at the source point again. A source at x = 100 and a
    // start at x = 140 give -40, so painting at 150 reads from 110. As a difference, the offset is
    // the same in document and target coordinates.
    if (o.aligned && src.anchored) {
      params.clone_row_offset = src.dy;
      params.clone_col_offset = src.dx;
    } else {
      params.clone_row_offset = src.y - y;
      params.clone_col_offset = src.x - x;
      if (o.aligned) {
        src.dy = params.clone_row_offset;
        src.dx = params.clone_col_offset;
        src.anchored = true;
      }
    }
  }
  const std::uint8_t* mask = nullptr;
  std::int32_t mask_stride = 0;
  IRect mask_rect;
  selection_mask(&mask, &mask_stride, &mask_rect);

  std::string why;
  // The callback reaches back into this session, so record already runs during first_point below.
  // That is why the step must be open by now.
  if (!engine->begin(params, planes_in, alpha, mask, mask_stride, mask_rect, clip,
                     [this](const IRect& r) { record(r); }, &why)) {
    fail_engine();
    return fail("brush engine: " + why);
  }
  if (engine->has_deep_planes()) tx->deep_written = true;
  active = true;
  engine_route = true;
  // The anchor is the point pressed, even when shift joins the stroke to an earlier one.
  anchor_row = last_row = y - target.top;
  anchor_col = last_col = x - target.left;
  const std::int32_t lr = o.last_y - target.top;
  const std::int32_t lc = o.last_x - target.left;
  // Shift at the press draws a straight line from the end of the last stroke, provided that point
  // exists and lies inside the target; -1 stands for none.
  if (shift && o.last_x >= 0 && o.last_y >= 0 && lr >= 0 && lc >= 0 && lr < height && lc < width) {
    engine->first_point(lr, lc, time, pressure);
    engine->stroke_to(last_row, last_col, time, pressure);
  } else {
    engine->first_point(last_row, last_col, time, pressure);
  }
  bitmap_step();
  // Out of memory at the start undoes the whole stroke. In stroke_to the stroke stays active
  // instead, and the caller chooses between commit and cancel.
  if (engine->out_of_memory()) {
    fail_engine();
    return fail(kOutOfMemory);
  }
  return true;
}

void PaintSession::Impl::constrain(std::int32_t& row, std::int32_t& col, bool shift) {
  if (!shift) return;
  // The first shifted point off the diagonal picks the axis for the rest of the stroke. From
  // anchor (10, 10), point (12, 30) has moved 2 rows and 20 columns, so the row is held at 10. On
  // a tie the point goes back to the anchor and the choice stays open.
  if (free_rows && free_cols) {
    const std::int32_t drow = std::abs(row - anchor_row);
    const std::int32_t dcol = std::abs(col - anchor_col);
    if (drow < dcol) {
      free_rows = false;
    } else if (dcol < drow) {
      free_cols = false;
    } else {
      row = anchor_row;
      col = anchor_col;
      return;
    }
  }
  if (!free_rows) row = anchor_row;
  if (!free_cols) col = anchor_col;
}

bool PaintSession::stroke_to(std::int32_t x, std::int32_t y, std::uint64_t time, bool shift, float pressure) {
  Impl& s = *impl_;
  if (!s.active) return s.fail("no active stroke");
  if (s.empty_stroke) return true;
  std::int32_t row = y - s.target.top;
  std::int32_t col = x - s.target.left;
  s.constrain(row, col, shift);
  if (s.engine_route) {
    s.engine->stroke_to(row, col, time, pressure);
    s.bitmap_step();
    if (s.engine->out_of_memory()) {
      // The point is stored on failure too, so that a later commit still reports where the stroke
      // ended.
      s.last_row = row;
      s.last_col = col;
      return s.fail(kOutOfMemory);
    }
  } else if (!s.retouch_segment(s.last_row, s.last_col, row, col)) {
    s.last_row = row;
    s.last_col = col;
    return s.fail(kOutOfMemory);
  }
  s.last_row = row;
  s.last_col = col;
  return true;
}

IRect PaintSession::commit() {
  Impl& s = *impl_;
  // Without an active stroke nothing changes, so a second commit does no harm.
  if (!s.active) return IRect{};
  if (s.empty_stroke) {
    s.active = false;
    s.empty_stroke = false;
    return IRect{};
  }
  // The engine is finished before spot healing fills its area. The second end() below covers the
  // retouch route and may follow the first, since ending twice has no effect.
  if (s.engine_route) s.engine->end();
  // A failed fill sets the error text, but the step is still committed.
  if (s.spot && !s.spot_fill()) s.error = kOutOfMemory;
  // An end outside the target is stored as -1, which begin_engine takes as no point to join to.
  const bool inside = s.last_row >= 0 && s.last_col >= 0 && s.last_row < s.height && s.last_col < s.width;
  s.end_x = inside ? s.last_col + s.target.left : -1;
  s.end_y = inside ? s.last_row + s.target.top : -1;
  s.engine->end();
  if (s.tx) {
    s.tx->commit();
    s.tx.reset();
  }
  s.active = false;
  s.engine_route = false;
  s.source_copies.clear();
  s.spot_plane.clear();
  // The area of the whole stroke in document coordinates, whatever take_dirty_rect has already
  // handed out.
  return s.stroke;
}

// Can be called with or without a stroke, as the destructor does. It empties both rectangles, so a
// caller that must redraw the area has to take it beforehand.
void PaintSession::cancel() {
  Impl& s = *impl_;
  s.engine->end();
  s.drop_step();
  s.active = false;
  s.empty_stroke = false;
  s.engine_route = false;
  s.dirty = IRect{};
  s.stroke = IRect{};
  s.source_copies.clear();
  s.spot_plane.clear();
}

IRect PaintSession::take_dirty_rect() {
  const IRect r = impl_->dirty;
  // Emptied on reading, so that each call returns only what has changed since the one before.
  impl_->dirty = IRect{};
  return r;
}

// Gives the marked area while a spot healing stroke is running; `out` is untouched on false. The
// rectangle is in document coordinates, and the two offsets convert it to the target rows that
// spot_coverage_row expects.
bool PaintSession::spot_coverage(SpotCoverage& out) const {
  const Impl& s = *impl_;
  if (!s.active || !s.spot || s.spot_rect.empty() || s.spot_plane.empty()) return false;
  out.rect = moved(s.spot_rect, s.target.top, s.target.left);
  out.target_top = s.target.top;
  out.target_left = s.target.left;
  return true;
}

// `r` is a target row: the document row less target_top. The pointer must not be kept past commit
// or cancel, which clear the plane.
const std::uint8_t* PaintSession::spot_coverage_row(std::int32_t r) const {
  const Impl& s = *impl_;
  if (s.spot_plane.empty() || r < 0 || r >= s.height) return nullptr;
  return s.spot_plane.row(r);
}

}  // namespace photodoc
