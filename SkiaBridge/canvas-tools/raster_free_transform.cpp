/*
 * Runs an interactive box that scales, moves and rotates a layer, its mask or a selected part of
 * either, and hands the final box to the model once. begin picks the kind of session and open sets
 * the box to the source rectangle. press takes a snapshot of the box, dragTo recomputes the box
 * from that snapshot, and updatePreview turns it into a matrix for the compositor or the floating
 * picture. mask_, maskLift_ and selectionSession_ choose the preview, so they must be set before
 * open; commit and cancel both clear them through teardown.
 */
#include "SkiaBridge/canvas-tools/raster_free_transform.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/values/WexoDivuzRect.h"
#include "SkiaBridge/canvas-tools/raster_chrome.h"
#include "SkiaBridge/canvas-tools/raster_scale_cage.h"
#include "SkiaBridge/raster-facade/layer_transforms_job.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/layer_mask.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/edits/channel_edits.h"
#include "raster-engine/geometry/document_size.h"
#include "raster-engine/geometry/transform_box.h"
#include "raster-engine/layers/layer_moves.h"

namespace skiabridge {

namespace {

constexpr double kFTHandleViewPoints = 8;
constexpr double kFTRotateRingViewPoints = 26;
constexpr double kMinHalf = 0.5;

}  // namespace

// Both ends of the range stay as they are: 180 and −180 are returned unchanged, while 190 becomes
// −170 and 540 becomes 180.
double raster_wrap_degrees(double d) {
  while (d > 180) d -= 360;
  while (d < -180) d += 360;
  return d;
}

// Works from the box at the press and the total pointer movement, not from the last result, so
// rounding does not build up over a drag and letting go of a modifier restores the free shape. The
// scaling branches find new half sizes and a centre, and the edges are rebuilt from those at the
// end.
RasterTransformBox raster_drag_transform_box(const RasterTransformBox& box0, std::int32_t handle, WexoPoint press,
                                             WexoPoint pointer, double pressAngle, double pointerAngle,
                                             std::uint64_t flags) {
  const bool shift = (flags & kRasterShift) != 0;
  const bool option = (flags & kRasterOption) != 0;
  RasterTransformBox box = box0;
  const double hw0 = (box0.right - box0.left) / 2;
  const double hh0 = (box0.bottom - box0.top) / 2;
  // The proportional branches divide by these halves, so a flat or inverted box is returned
  // untouched.
  if (hw0 <= 0 || hh0 <= 0) return box0;
  if (handle == kFTRotate) {
    double degrees = box0.degrees + (pointerAngle - pressAngle) * 180 / M_PI;
    // Shift snaps the resulting angle, not the amount turned: a box at 10° turned by 90° reaches
    // 100° and snaps to 105°.
    if (shift) degrees = std::round(degrees / 15) * 15;
    box.degrees = raster_wrap_degrees(degrees);
    return box;
  }
  if (handle == kFTInside) {
    double dx = pointer.x - press.x;
    double dy = pointer.y - press.y;
    photodoc::constrain_45(&dx, &dy, shift);
    box.left += dx;
    box.right += dx;
    box.top += dy;
    box.bottom += dy;
    return box;
  }
  const double t = box0.degrees * M_PI / 180;
  const double s = std::sin(t), c = std::cos(t);
  // The box's own x and y axes in document space. At 90° u is (0, 1) and v is (−1, 0), so a dot
  // product with them measures the pointer along the turned box.
  const WexoPoint u{c, s}, v{-s, c};
  const WexoPoint c0{(box0.left + box0.right) / 2, (box0.top + box0.bottom) / 2};
  const auto dot = [](WexoPoint a, WexoPoint b) { return a.x * b.x + a.y * b.y; };
  double hw = hw0, hh = hh0;
  WexoPoint centre = c0;
  if (handle == 4 || handle == 6) {
    const double sign = handle == 4 ? -1 : 1;  // the dragged edge's side along v
    // The middle of the opposite edge, which must stay put unless Option is held. For a box 0..100
    // by 0..40 with its bottom edge dragged to y = 60, the anchor is at y = 0, hh is 60 / 2 = 30
    // and the centre moves to y = 30, giving 0..60.
    const WexoPoint anchor{c0.x - sign * hh0 * v.x, c0.y - sign * hh0 * v.y};
    if (option) {
      // With Option the centre stays and the pointer's distance from it is the whole half height:
      // the same drag to y = 60 gives hh = 40 and edges −20..60. The lower limit stops the box
      // from flipping when the pointer crosses the centre.
      hh = std::max(kMinHalf, sign * dot({pointer.x - c0.x, pointer.y - c0.y}, v));
    } else {
      hh = std::max(kMinHalf, sign * dot({pointer.x - anchor.x, pointer.y - anchor.y}, v) / 2);
      centre = {anchor.x + sign * hh * v.x, anchor.y + sign * hh * v.y};
    }
    // Shift keeps the proportions by scaling the other axis evenly to both sides, as the centre
    // has moved along v alone. With hh going from 20 to 30, hw goes from 50 to 75.
    if (shift) hw = std::max(kMinHalf, hw0 * hh / hh0);
  } else if (handle == 5 || handle == 7) {
    // The same steps along u: handle 7 is the left edge, hence the negative side, and handle 5 the
    // right.
    const double sign = handle == 7 ? -1 : 1;
    const WexoPoint anchor{c0.x - sign * hw0 * u.x, c0.y - sign * hw0 * u.y};
    if (option) {
      hw = std::max(kMinHalf, sign * dot({pointer.x - c0.x, pointer.y - c0.y}, u));
    } else {
      hw = std::max(kMinHalf, sign * dot({pointer.x - anchor.x, pointer.y - anchor.y}, u) / 2);
      centre = {anchor.x + sign * hw * u.x, anchor.y + sign * hw * u.y};
    }
    if (shift) hh = std::max(kMinHalf, hh0 * hw / hw0);
  } else if (handle >= 0 && handle <= 3) {
    const double sx = kRasterCornerSigns[handle][0], sy = kRasterCornerSigns[handle][1];
    const WexoPoint anchor = option ? c0
                                    : WexoPoint{c0.x - sx * hw0 * u.x - sy * hh0 * v.x,
                                                c0.y - sx * hw0 * u.y - sy * hh0 * v.y};
    // Measured from the opposite corner the pointer spans the full size, so it is halved; measured
    // from the centre it already is the half size.
    const double k = option ? 1 : 0.5;
    const WexoPoint d{pointer.x - anchor.x, pointer.y - anchor.y};
    const double lu = dot(d, u) * k, lv = dot(d, v) * k;
    if (!shift) {
      hw = std::max(kMinHalf, sx * lu);
      hh = std::max(kMinHalf, sy * lv);
    } else {
      const double ax = hw0 * sx, ay = hh0 * sy;
      const double len2 = ax * ax + ay * ay;
      // Projects the pointer onto the box's diagonal so that both axes share one factor. Dragging
      // the bottom right corner of a 100 × 40 box to (158, 40) gives lu = 79 and lv = 20, so f =
      // (79·50 + 20·20) / 2900 = 1.5 and the box becomes 150 × 60.
      const double f = len2 <= 1e-9 ? 1 : std::max(0.001, (lu * ax + lv * ay) / len2);
      hw = std::max(kMinHalf, hw0 * f);
      hh = std::max(kMinHalf, hh0 * f);
    }
    // Rebuilt from the limited halves, not from the pointer, so the opposite corner holds still
    // even when the size has hit its minimum.
    if (!option) centre = {anchor.x + sx * hw * u.x + sy * hh * v.x, anchor.y + sx * hw * u.y + sy * hh * v.y};
  } else {
    return box0;
  }
  box.left = centre.x - hw;
  box.right = centre.x + hw;
  box.top = centre.y - hh;
  box.bottom = centre.y + hh;
  return box;
}

// Used for the preview and for the floating picture alike, so both show the same placement. With a
// source 0..100 wide and a box from 10 to 210 at 0°, x = 50 lands on 10 + 50 · 2 = 110. An empty
// source gives the identity, which also keeps the scale from dividing by zero.
cairo_matrix_t raster_transform_box_matrix(const photodoc::IRect& from, const RasterTransformBox& box) {
  cairo_matrix_t m;
  cairo_matrix_init_identity(&m);
  if (from.empty()) return m;
  const double cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  // Applied right to left: fill the box from the source, then rotate.
  cairo_matrix_translate(&m, cx, cy);
  cairo_matrix_rotate(&m, box.degrees * M_PI / 180);
  cairo_matrix_translate(&m, -cx, -cy);
  cairo_matrix_translate(&m, box.left, box.top);
  cairo_matrix_scale(&m, (box.right - box.left) / from.width(), (box.bottom - box.top) / from.height());
  cairo_matrix_translate(&m, -from.left, -from.top);
  return m;
}

bool raster_free_transform_targets_mask(const RasterSession& model, const photodoc::DivuzDocument& document) {
  const photodoc::Layer* layer = document.layers.find(document.active_layer);
  if (layer == nullptr || !layer->mask || !layer->mask->plane.has_data() || layer->mask->bounds.empty()) return false;
  if (model.channelsAndMasks().activePaintTarget() != 1) return false;
  // Without a selection, a linked mask is left to travel with its pixel layer, but on a layer of
  // another kind it is transformed by itself. With a selection the link does not matter.
  if (layer->mask->linked && !model.selection().hasSelection()) return !layer->is_pixel();
  return true;
}

// Checks run from the cheapest refusal to the one step with a side effect, the lift, which comes
// last so that no later refusal has to undo it. Calling it during an open session keeps that
// session and returns true.
bool RasterFreeTransform::begin() {
  if (active_) return true;
  const std::shared_ptr<RasterSession> model = canvas_.rasterModel();
  photodoc::DivuzDocument* document = canvas_.rasterDocument();
  if (!model || document == nullptr) return false;
  if (canvas_.rasterPlacementLayer() != 0) {
    canvas_.rasterBeep();
    return false;
  }
  const std::uint64_t id = document->active_layer;
  const photodoc::Layer* layer = document->layers.find(id);
  if (layer != nullptr && raster_layer_hidden(*document, id)) {
    canvas_.rasterReportFailure("Free Transform", "The layer is hidden.");
    return false;
  }
  // Has to come before the pixel checks, because a layer without pixels of its own can still have
  // its mask transformed. A null layer gets past this point and is refused by the cast below.
  if (raster_free_transform_targets_mask(*model, *document)) return beginOnMask(*model, *document);
  const auto* pixels = dynamic_cast<const photodoc::PixelLayer*>(layer);
  if (pixels == nullptr || layer->locked || pixels->bounds.empty() || pixels->planes.empty()) {
    canvas_.rasterBeep();
    return false;
  }
  const bool selection = model->selection().hasSelection();
  if (!selection && pixels == document->background_layer()) {
    canvas_.rasterReportFailure("Free Transform",
                                "The Background cannot be transformed on its own \u2014 select an area first.");
    return false;
  }
  photodoc::IRect source = photodoc::selection_or_layer_bounds(*document, id);
  if (source.empty()) {
    canvas_.rasterReportFailure("Free Transform", selection ? "The selected area holds no pixels of this layer."
                                                            : "The layer has no pixels to transform.");
    return false;
  }
  if (selection && !liftSelection(*model, &source)) return false;
  // open draws the first preview straight away, and that preview reads these two flags.
  selectionSession_ = selection;
  mask_ = false;
  open(id, source);
  return true;
}

// Relies on raster_free_transform_targets_mask having returned true, which guarantees that the
// layer and its mask exist; neither is tested again here or in beginOnMaskPart.
bool RasterFreeTransform::beginOnMask(const RasterSession& model, const photodoc::DivuzDocument& document) {
  const std::uint64_t id = document.active_layer;
  const photodoc::Layer* layer = document.layers.find(id);
  if (layer->locked) {
    canvas_.rasterReportFailure("Free Transform", "The layer is locked.");
    return false;
  }
  if (model.selection().hasSelection()) return beginOnMaskPart(document);
  const photodoc::IRect source = photodoc::geometry_ops::transform_box_of(document, id);
  if (source.empty()) {
    canvas_.rasterReportFailure("Free Transform", "The layer mask is empty.");
    return false;
  }
  selectionSession_ = false;
  mask_ = true;
  open(id, source);
  return true;
}

bool RasterFreeTransform::liftSelection(RasterSession& model, photodoc::IRect* source) {
  WexoDivuzRect rect;
  std::string rgba;
  std::string error;
  if (!model.transforms().beginFloatSelection(false, canvas_.rasterBackgroundRGB(), &rect, &rgba, &error)) {
    canvas_.rasterReportFailure("Free Transform", error);
    return false;
  }
  if (!float_.assign(rgba, static_cast<int>(rect.width), static_cast<int>(rect.height), rect.x, rect.y)) {
    // The model has already begun its float here, but float_ is empty, so dropFloat would skip the
    // cancel. It has to be done directly.
    model.transforms().cancelFloatSelection();
    canvas_.rasterBeep();
    return false;
  }
  const photodoc::IRect lifted{static_cast<std::int32_t>(rect.y), static_cast<std::int32_t>(rect.x),
                               static_cast<std::int32_t>(rect.y + rect.height),
                               static_cast<std::int32_t>(rect.x + rect.width)};
  // IRect lists its edges as top, left, bottom, right. The box covers the part of the lifted
  // rectangle that lies in the source, or the whole lifted rectangle when the two do not meet.
  const photodoc::IRect both = photodoc::intersect(lifted, *source);
  *source = both.empty() ? lifted : both;
  return true;
}

// A filled float_ marks that the model has a float to end, so sessions without one pass through
// teardown without touching the model.
void RasterFreeTransform::dropFloat() {
  if (float_.empty()) return;
  float_.reset();
  if (const std::shared_ptr<RasterSession> model = canvas_.rasterModel()) model->transforms().cancelFloatSelection();
}

bool RasterFreeTransform::beginOnMaskPart(const photodoc::DivuzDocument& document) {
  const std::uint64_t id = document.active_layer;
  const photodoc::LayerMask& mask = *document.layers.find(id)->mask;
  const photodoc::IRect source = photodoc::intersect(mask.bounds, document.selection_bounds());
  if (source.empty()) {
    canvas_.rasterReportFailure("Free Transform", "The selection does not touch the layer mask.");
    return false;
  }
  // Both planes are in the source's own coordinates, row 0 being source.top. They stay in locals
  // until filled, so a failed allocation leaves the members null and no part session appears to
  // exist.
  auto coverage = std::make_shared<photodoc::Plane8>(photodoc::Plane8::allocate(source.height(), source.width(), 255));
  auto lift = std::make_shared<photodoc::Plane8>(photodoc::Plane8::allocate(source.height(), source.width(), 0));
  if (!coverage->has_data() || !lift->has_data()) {
    canvas_.rasterBeep();
    return false;
  }
  for (std::int32_t r = 0; r < source.height(); ++r) {
    std::uint8_t* c = coverage->row(r);
    std::uint8_t* l = lift->row(r);
    for (std::int32_t x = 0; x < source.width(); ++x) {
      c[x] = document.selection_value_at(source.top + r, source.left + x);
      // Adding 127 rounds to nearest: coverage 128 over mask value 201 is 25728 / 255 = 100.9,
      // stored as 101, where plain division would give 100.
      l[x] = static_cast<std::uint8_t>((c[x] * mask.value_at(source.top + r, source.left + x) + 127) / 255);
    }
  }
  maskCoverage_ = std::move(coverage);
  maskLift_ = std::move(lift);
  // False in spite of the selection, because no floating picture exists here; the compositor shows
  // the lifted part instead.
  selectionSession_ = false;
  mask_ = true;
  open(id, source);
  return true;
}

void RasterFreeTransform::open(std::uint64_t layer, const photodoc::IRect& source) {
  // Set before the calls below, as updatePreview returns at once while the session is inactive.
  // The box starts equal to the source at 0°, so the first matrix changes nothing.
  active_ = true;
  layer_ = layer;
  from_ = source;
  box_ = {double(source.left), double(source.top), double(source.right), double(source.bottom), 0};
  grab_ = -1;
  canvas_.rasterUpdateAnts();
  updatePreview();
  canvas_.rasterRenderNow();
}

// Turns each corner offset about the centre. A box 0..100 by 0..40 at 90° has its centre at (50,
// 20), and its top left offset (−50, −20) lands at (70, −30).
void raster_box_corners(const RasterTransformBox& box, WexoPoint out[4], WexoPoint* centre) {
  const WexoPoint c{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  const double hw = (box.right - box.left) / 2, hh = (box.bottom - box.top) / 2;
  const double t = box.degrees * M_PI / 180, s = std::sin(t), co = std::cos(t);
  for (int i = 0; i < 4; ++i) {
    const double x = kRasterCornerSigns[i][0] * hw, y = kRasterCornerSigns[i][1] * hh;
    out[i] = {c.x + co * x - s * y, c.y + s * x + co * y};
  }
  if (centre) *centre = c;
}

// Probes the forward mapping at three points to get its 2 × 2 part and offset, then inverts it;
// this holds for an affine view. At zoom 2 with offset (10, 20), view (30, 40) gives (10, 10). A
// mapping that collapses to a line has no inverse and yields (0, 0).
WexoPoint raster_doc_from_view(const RasterToolCanvas& canvas, WexoPoint view) {
  const WexoPoint o = canvas.rasterViewFromDoc({0, 0});
  const WexoPoint ex = canvas.rasterViewFromDoc({1, 0});
  const WexoPoint ey = canvas.rasterViewFromDoc({0, 1});
  const double a = ex.x - o.x, b = ex.y - o.y, c = ey.x - o.x, d = ey.y - o.y;
  const double det = a * d - b * c;
  if (std::fabs(det) < 1e-12) return {};
  const double vx = view.x - o.x, vy = view.y - o.y;
  return {(d * vx - c * vy) / det, (-b * vx + a * vy) / det};
}

// Distances are taken in view points, so handles keep their reach at every zoom. The order settles
// overlaps: corners beat edge middles on a small box, and both beat the rotate ring, which also
// covers points inside the box near a corner.
std::int32_t raster_box_handle_at_view(const RasterToolCanvas& canvas, const RasterTransformBox& box, WexoPoint view,
                                       double handleRadius) {
  WexoPoint corner[4];
  WexoPoint centre;
  raster_box_corners(box, corner, &centre);
  WexoPoint cv[4];
  for (int i = 0; i < 4; ++i) cv[i] = canvas.rasterViewFromDoc(corner[i]);
  const auto dist = [&](WexoPoint a) { return std::hypot(view.x - a.x, view.y - a.y); };
  for (int i = 0; i < 4; ++i) {
    if (dist(cv[i]) <= handleRadius) return i;
  }
  for (int i = 0; i < 4; ++i) {
    const WexoPoint a = cv[i], b = cv[(i + 1) % 4];
    if (dist({(a.x + b.x) / 2, (a.y + b.y) / 2}) <= handleRadius) return 4 + i;
  }
  for (int i = 0; i < 4; ++i) {
    if (dist(cv[i]) <= kFTRotateRingViewPoints) return kFTRotate;
  }
  // Into the box's own frame: inside moves, anywhere else rotates.
  const WexoPoint p = raster_doc_from_view(canvas, view);
  const double dx = p.x - centre.x, dy = p.y - centre.y;
  // Turning the pointer by the negative angle undoes the box's rotation, so plain comparisons with
  // the half sizes suffice.
  const double t = -box.degrees * M_PI / 180;
  const double lx = std::cos(t) * dx - std::sin(t) * dy, ly = std::sin(t) * dx + std::cos(t) * dy;
  return std::abs(lx) <= (box.right - box.left) / 2 && std::abs(ly) <= (box.bottom - box.top) / 2 ? kFTInside
                                                                                                   : kFTRotate;
}

void RasterFreeTransform::corners(WexoPoint out[4], WexoPoint* centre) const { raster_box_corners(box_, out, centre); }

std::int32_t RasterFreeTransform::handleAtView(WexoPoint view) const {
  if (!active_) return -1;
  return raster_box_handle_at_view(canvas_, box_, view, kFTHandleViewPoints);
}

// Fixes the starting box, point and angle that later drags are measured against. The double click
// is tested first because commit closes the session, and nothing may be grabbed after that.
bool RasterFreeTransform::press(const RasterPointer& event) {
  const std::int32_t handle = handleAtView(event.view);
  if (event.clicks >= 2 && handle == kFTInside) {
    commit();
    return true;
  }
  grab_ = handle;
  box0_ = box_;
  press_ = last_ = event.world;
  const WexoPoint c = canvas_.rasterViewFromDoc({(box_.left + box_.right) / 2, (box_.top + box_.bottom) / 2});
  pressAngle_ = lastAngle_ = std::atan2(event.view.y - c.y, event.view.x - c.x);
  return false;
}

void RasterFreeTransform::dragTo(const RasterPointer& event) {
  if (!active_ || grab_ < 0) return;
  last_ = event.world;
  // Uses the centre of the snapshot, the same one press measured from, so the difference of the
  // two angles is the pure turn.
  const WexoPoint c = canvas_.rasterViewFromDoc({(box0_.left + box0_.right) / 2, (box0_.top + box0_.bottom) / 2});
  lastAngle_ = std::atan2(event.view.y - c.y, event.view.x - c.x);
  box_ = raster_drag_transform_box(box0_, grab_, press_, last_, pressAngle_, lastAngle_, event.flags);
  updatePreview();
}

void RasterFreeTransform::modifiersChanged(std::uint64_t flags) {
  // Applies to moves alone; the other handles take up new modifiers with the next dragTo, which
  // passes the event's flags.
  if (!active_ || grab_ != kFTInside) return;
  box_ = raster_drag_transform_box(box0_, grab_, press_, last_, pressAngle_, lastAngle_, flags);
  updatePreview();
}

void RasterFreeTransform::setBox(const RasterTransformBox& box) {
  if (!active_) return;
  box_ = box;
  box_.degrees = raster_wrap_degrees(box_.degrees);
  updatePreview();
}

void RasterFreeTransform::updatePreview() {
  if (!active_) return;
  photodoc::RasterCompositor* compositor = canvas_.rasterCompositor();
  // A part session also has mask_ set, so it must be tested before the whole mask. A selection
  // session sends the compositor no matrix, since drawOverlay places the floating picture itself.
  if (compositor != nullptr && mask_ && maskLift_) {
    compositor->set_free_transform_image(layer_, raster_transform_box_matrix(from_, box_), from_,
                                         photodoc::luma_u8(canvas_.rasterBackgroundRGB()), maskCoverage_, maskLift_);
  } else if (compositor != nullptr && mask_) {
    compositor->set_free_transform_matrix(layer_, raster_transform_box_matrix(from_, box_));
  } else if (compositor != nullptr && !selectionSession_) {
    compositor->set_transform_matrix(layer_, raster_transform_box_matrix(from_, box_));
  }
  // The floating copy is chrome: the picture of the document stays.
  if (selectionSession_) canvas_.rasterPresentFromCache();
  else canvas_.rasterPreviewChanged();
  canvas_.rasterTransformChanged();
}

// Clears both kinds of compositor preview whichever was in use, and nulls the planes because
// onMaskPart and updatePreview recognise a part session by them. box_, from_ and layer_ keep their
// values.
void RasterFreeTransform::teardown() {
  if (photodoc::RasterCompositor* compositor = canvas_.rasterCompositor()) {
    compositor->clear_transform_preview();
    compositor->end_free_transform();
  }
  active_ = false;
  mask_ = false;
  maskCoverage_.reset();
  maskLift_.reset();
  selectionSession_ = false;
  grab_ = -1;
  dropFloat();
  canvas_.rasterPreviewChanged();
  canvas_.rasterTransformChanged();
}

void RasterFreeTransform::commit() {
  if (!active_) return;
  // Copied first because teardown resets mask_. Teardown must precede the edit: it removes the
  // preview and cancels the model's float, so the model transforms the document itself.
  const std::uint64_t layer = layer_;
  const photodoc::IRect from = from_;
  const RasterTransformBox box = box_;
  const bool mask = mask_;
  teardown();
  canvas_.rasterUpdateAnts();
  if (const std::shared_ptr<RasterSession> model = canvas_.rasterModel()) {
    std::string error;
    LayerTransformsJob& transforms = model->transforms();
    // The edges are passed as top, left, bottom, right, not in the order of the struct. On failure
    // the session is already closed, so the user gets the report but not the box back.
    const bool ok = mask ? transforms.freeTransformLayerMask(layer, from, box.top, box.left, box.bottom, box.right,
                                                             box.degrees, canvas_.rasterBackgroundRGB(), &error)
                         : transforms.freeTransformLayer(layer, from, box.top, box.left, box.bottom, box.right,
                                                         box.degrees, canvas_.rasterBackgroundRGB(), &error);
    if (!ok) canvas_.rasterReportFailure("Free Transform", error);
  }
  canvas_.rasterRenderNow();
}

void RasterFreeTransform::cancel() {
  if (!active_) return;
  teardown();
  canvas_.rasterUpdateAnts();
  canvas_.rasterRenderNow();
}

void RasterFreeTransform::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera, double b) const {
  if (!active_) return;
  // Painted first so the frame and handles lie on top. The corners are then taken through the
  // camera by hand, which makes the frame's line and handle sizes independent of the zoom.
  if (selectionSession_) float_.draw(cr, camera, raster_transform_box_matrix(from_, box_));
  WexoPoint corner[4];
  WexoPoint centre;
  corners(corner, &centre);
  for (WexoPoint& p : corner) cairo_matrix_transform_point(&camera, &p.x, &p.y);
  cairo_matrix_transform_point(&camera, &centre.x, &centre.y);
  raster_draw_handle_box(cr, corner, b);
  raster_draw_pivot(cr, centre, b);
  if (grab_ == kFTRotate) {
    raster_draw_angle_label(cr, {(corner[0].x + corner[1].x) / 2, (corner[0].y + corner[1].y) / 2}, b,
                            raster_angle_label(box_.degrees));
  }
}

}  // namespace skiabridge
