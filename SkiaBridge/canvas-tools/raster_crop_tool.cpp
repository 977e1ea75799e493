/*
 * Turns pointer gestures into a crop box and the box into a crop of the document. A drag on the
 * page becomes a rectangle that releaseNew arms; after that press stores the starting state,
 * dragTo recomputes box_ from that snapshot and releaseHandle ends the drag, so these run in that
 * order. Boxes are kept in document pixels as an unturned rectangle plus an angle about its
 * centre. While a turn is dragged, viewRot_ carries the matching rotation of the picture. commit
 * copies the box, disarms and hands the crop to the model.
 */
#include "SkiaBridge/canvas-tools/raster_crop_tool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/canvas-tools/raster_chrome.h"
#include "SkiaBridge/canvas-tools/raster_scale_cage.h"
#include "SkiaBridge/canvas-tools/raster_tool_canvas.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/raster-facade/image_geometry.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/geometry/canvas_size.h"

namespace skiabridge {

namespace {

constexpr double kCropHandleViewPoints = 7;
constexpr double kTiny = 1e-12;
// Half sizes stop here, so a box dragged by its handles stays at least 1 pixel wide and high and
// cannot flip over its anchor.
constexpr double kCropMinHalf = 0.5;

// Unit vectors of a turned box in page coordinates: u runs along its width, v along its height. At
// 0 degrees they are (1, 0) and (0, 1).
struct Axes {
  double ux, uy, vx, vy;
};

Axes axes_of(double degrees) {
  const double t = degrees * M_PI / 180;
  return {std::cos(t), std::sin(t), -std::sin(t), std::cos(t)};
}

// The largest factor in [0, 1] by which the offsets (from `origin`) can be
// shortened so that every point stays on the page.
double fit_factor(WexoPoint origin, const WexoPoint* offsets, int count, double w, double h) {
  // Starts at 1 so that offsets already on the page stay unchanged; one that overshoots lowers the
  // factor. With w = 100, origin.x = 80 and o.x = 40 the limit is 20 / 40 = 0.5.
  double t = 1;
  for (int i = 0; i < count; ++i) {
    const WexoPoint o = offsets[i];
    if (o.x > kTiny) t = std::min(t, (w - origin.x) / o.x);
    if (o.x < -kTiny) t = std::min(t, origin.x / -o.x);
    if (o.y > kTiny) t = std::min(t, (h - origin.y) / o.y);
    if (o.y < -kTiny) t = std::min(t, origin.y / -o.y);
  }
  return std::clamp(t, 0.0, 1.0);
}

RasterTransformBox box_around(WexoPoint c, double hw, double hh, double degrees) {
  return {c.x - hw, c.y - hh, c.x + hw, c.y + hh, degrees};
}

// The options bar's ranges: W and H up to 30000 pixels, Resolution 10000.
constexpr double kCropMaxSide = 30000;
constexpr double kCropMaxResolution = 10000;

double option_number(const platform::UserDefaults& settings, std::string_view key, double high) {
  const double v = settings.get_double_reading(key, 0);
  // The finite test comes first because std::clamp would pass a NaN through; an infinite value
  // also reads as 0, not as the upper limit.
  return std::isfinite(v) ? std::clamp(v, 0.0, high) : 0;
}

}  // namespace

RasterCropOptions raster_crop_options(const platform::UserDefaults& settings) {
  RasterCropOptions options;
  options.ratio = settings.get_string("bq.tool.crop.ratio", "free");
  options.width = option_number(settings, "bq.tool.crop.width", kCropMaxSide);
  options.height = option_number(settings, "bq.tool.crop.height", kCropMaxSide);
  options.resolution = option_number(settings, "bq.tool.crop.resolution", kCropMaxResolution);
  options.deleteCropped = settings.get_bool_reading("bq.tool.crop.deletecropped", true);
  return options;
}

double raster_crop_box_ratio(const RasterCropOptions& options, double pageWidth, double pageHeight) {
  if (options.width > 0 && options.height > 0) return options.width / options.height;
  return raster_crop_ratio(options.ratio, pageWidth, pageHeight);
}

double raster_crop_ratio(std::string_view text, double pageWidth, double pageHeight) {
  if (text == "orig") return pageWidth > 0 && pageHeight > 0 ? pageWidth / pageHeight : 0;
  const std::size_t colon = text.find(':');
  // Exactly one colon is accepted, so "free" and "1:2:3" both give 0, while "3:2" goes on to give
  // 1.5.
  if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos) return 0;
  double w = 0, h = 0;
  if (!platform::parse_double(text.substr(0, colon), &w) || !platform::parse_double(text.substr(colon + 1), &h))
    return 0;
  if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) return 0;
  return w / h;
}

WexoDivuzRect raster_crop_rect_from_drag(const RasterGestureRecord& record, std::uint64_t flags, double ratio,
                                         double pageWidth, double pageHeight) {
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow. A
  // press beside the page anchors on its nearest edge.
  const double ax = std::clamp(record.rtDownX, 0.0, std::max(pageWidth, 0.0));
  const double ay = std::clamp(record.rtDownY, 0.0, std::max(pageHeight, 0.0));
  const bool square = (flags & kRasterShift) != 0 && ratio <= 0 && (record.rtDownFlags & kRasterShift) == 0;
  const bool centred = (flags & kRasterOption) != 0 && (record.rtDownFlags & kRasterOption) == 0;
  double w = std::fabs(record.rtCurX - ax);
  double h = std::fabs(record.rtCurY - ay);
  // One side grows to reach the ratio, so the box covers the pointer. At ratio 2, a drag of 100 by
  // 20 becomes 100 by 50, and 100 by 80 becomes 160 by 80.
  if (ratio > 0) {
    if (h <= w / ratio) h = w / ratio;
    else w = h * ratio;
  }
  if (square) w = h = std::max(w, h);
  const double sx = record.rtCurX - ax < 0 ? -1 : 1;
  const double sy = record.rtCurY - ay < 0 ? -1 : 1;
  const WexoPoint anchor{ax, ay};
  const bool uniform = ratio > 0 || square;
  // When centred, w and h are half sizes, since the box extends equally to both sides of the
  // anchor. Unlocked axes shrink separately: an anchor at x = 10 with w = 30 gets the factor 10 /
  // 30 and spans 0 to 20.
  if (centred) {
    const WexoPoint ox[2] = {{w, 0}, {-w, 0}};
    const WexoPoint oy[2] = {{0, h}, {0, -h}};
    const WexoPoint both[4] = {{w, h}, {-w, h}, {w, -h}, {-w, -h}};
    if (uniform) {
      const double t = fit_factor(anchor, both, 4, pageWidth, pageHeight);
      w *= t;
      h *= t;
    } else {
      w *= fit_factor(anchor, ox, 2, pageWidth, pageHeight);
      h *= fit_factor(anchor, oy, 2, pageWidth, pageHeight);
    }
    return {ax - w, ay - h, 2 * w, 2 * h};
  }
  if (uniform) {
    const WexoPoint corner[3] = {{sx * w, 0}, {0, sy * h}, {sx * w, sy * h}};
    const double t = fit_factor(anchor, corner, 3, pageWidth, pageHeight);
    w *= t;
    h *= t;
  } else {
    const WexoPoint cx[1] = {{sx * w, 0}};
    const WexoPoint cy[1] = {{0, sy * h}};
    w *= fit_factor(anchor, cx, 1, pageWidth, pageHeight);
    h *= fit_factor(anchor, cy, 1, pageWidth, pageHeight);
  }
  const double x1 = ax + sx * w, y1 = ay + sy * h;
  return {std::min(ax, x1), std::min(ay, y1), w, h};
}

double RasterCropTool::ratio() const {
  const photodoc::DivuzDocument* document = canvas_.rasterDocument();
  if (document == nullptr) return 0;
  return raster_crop_box_ratio(raster_crop_options(platform::UserDefaults::shared()), document->width,
                               document->height);
}

std::int32_t RasterCropTool::handleAtView(WexoPoint view) const {
  if (!armed_) return -1;
  return raster_box_handle_at_view(canvas_, box_, view, kCropHandleViewPoints);
}

// Records what the following dragTo calls measure against: the handle, the box, the press point
// and the pointer's angle about the box centre. It returns false both for a miss and for a started
// drag.
bool RasterCropTool::press(const RasterPointer& event) {
  const std::int32_t handle = handleAtView(event.view);
  if (handle < 0) return false;
  if (event.clicks >= 2 && handle == kFTInside) {
    commit();
    return true;
  }
  grab_ = handle;
  box0_ = box_;
  pressDoc_ = event.world;
  viewRot0_ = viewRotActive_ ? viewRot_ : cairo_matrix_t{1, 0, 0, 1, 0, 0};
  WexoPoint centre{(box_.left + box_.right) / 2, (box_.top + box_.bottom) / 2};
  pivotView_ = canvas_.rasterViewFromDoc(centre);
  // Transforms centre in place, so pivotView_ has to be taken before it. spin_ is the box centre
  // as it lies after the existing preview rotation, which is the space updatePreview rotates in.
  cairo_matrix_transform_point(&viewRot0_, &centre.x, &centre.y);
  spin_ = centre;
  downAngle_ = std::atan2(event.view.y - pivotView_.y, event.view.x - pivotView_.x);
  clickCommit_ = handle == kFTInside;
  return false;
}

// Rebuilds box_ from box0_ on each move, so rounding does not add up and a box squeezed against
// the page grows back when the pointer returns. Resizing holds the opposite corner or the middle
// of the opposite edge in place.
void RasterCropTool::dragTo(WexoPoint p, WexoPoint view, std::uint64_t flags) {
  const photodoc::DivuzDocument* document = canvas_.rasterDocument();
  if (!armed_ || grab_ < 0 || document == nullptr) return;
  const double pw = document->width, ph = document->height;
  const double r = ratio();
  const Axes a = axes_of(box0_.degrees);
  const WexoPoint c0{(box0_.left + box0_.right) / 2, (box0_.top + box0_.bottom) / 2};
  const double hw0 = (box0_.right - box0_.left) / 2, hh0 = (box0_.bottom - box0_.top) / 2;
  const bool turned = std::fabs(box0_.degrees) > 1e-9;
  // Splits the vector from a point to the pointer into lengths along the box's own width and
  // height, which lets turned boxes use the same arithmetic as upright ones.
  const auto along = [&](WexoPoint from, double* du, double* dv) {
    const double dx = p.x - from.x, dy = p.y - from.y;
    *du = dx * a.ux + dy * a.uy;
    *dv = dx * a.vx + dy * a.vy;
  };
  // The way back from box lengths to a page position. With {0, 0} as origin the result is a plain
  // offset, the form fit_factor takes.
  const auto at = [&](WexoPoint o, double su, double sv) {
    return WexoPoint{o.x + su * a.ux + sv * a.vx, o.y + su * a.uy + sv * a.vy};
  };
  if (grab_ <= 3) {
    const double sx = kRasterCornerSigns[grab_][0], sy = kRasterCornerSigns[grab_][1];
    const WexoPoint anchor = at(c0, -sx * hw0, -sy * hh0);
    double du = 0, dv = 0;
    along(anchor, &du, &dv);
    // The sign makes the length positive on the handle's side of the anchor; a pointer dragged
    // past the anchor gives a negative value and ends at the minimum.
    double hw = std::max(kCropMinHalf, sx * du / 2), hh = std::max(kCropMinHalf, sy * dv / 2);
    if (r > 0) {
      if (hw / r > hh) hh = std::max(kCropMinHalf, hw / r);
      else hw = std::max(kCropMinHalf, r * hh);
    }
    const WexoPoint offsets[3] = {at({0, 0}, 2 * sx * hw, 0), at({0, 0}, 0, 2 * sy * hh), at({0, 0}, 2 * sx * hw, 2 * sy * hh)};
    // A turned side changes both page x and y, and a ratio ties the two sides, so one factor
    // shortens both. Otherwise one side can still follow the pointer after the other has hit the
    // page edge.
    if (r > 0 || turned) {
      const double t = fit_factor(anchor, offsets, 3, pw, ph);
      hw = std::max(kCropMinHalf, hw * t);
      hh = std::max(kCropMinHalf, hh * t);
    } else {
      hw = std::max(kCropMinHalf, hw * fit_factor(anchor, offsets, 1, pw, ph));
      hh = std::max(kCropMinHalf, hh * fit_factor(anchor, offsets + 1, 1, pw, ph));
    }
    box_ = box_around(at(anchor, sx * hw, sy * hh), hw, hh, box0_.degrees);
  } else if (grab_ == 4 || grab_ == 6 || grab_ == 5 || grab_ == 7) {
    const bool vertical = grab_ == 4 || grab_ == 6;
    const double s = grab_ == 4 || grab_ == 7 ? -1 : 1;
    const WexoPoint anchor = vertical ? at(c0, 0, -s * hh0) : at(c0, -s * hw0, 0);
    double du = 0, dv = 0;
    along(anchor, &du, &dv);
    double hw = hw0, hh = hh0;
    if (vertical) {
      hh = std::max(kCropMinHalf, s * dv / 2);
      if (r > 0) hw = std::max(kCropMinHalf, r * hh);
    } else {
      hw = std::max(kCropMinHalf, s * du / 2);
      if (r > 0) hh = std::max(kCropMinHalf, hw / r);
    }
    // The anchored edge's two corners, then the dragged edge's.
    WexoPoint corners[4];
    // A locked ratio can widen the anchored edge too, so its corners are measured as well as the
    // dragged ones.
    if (vertical) {
      corners[0] = at({0, 0}, hw, 0);
      corners[1] = at({0, 0}, -hw, 0);
      corners[2] = at({0, 0}, hw, 2 * s * hh);
      corners[3] = at({0, 0}, -hw, 2 * s * hh);
    } else {
      corners[0] = at({0, 0}, 0, hh);
      corners[1] = at({0, 0}, 0, -hh);
      corners[2] = at({0, 0}, 2 * s * hw, hh);
      corners[3] = at({0, 0}, 2 * s * hw, -hh);
    }
    if (r > 0 || turned) {
      const double t = fit_factor(anchor, corners, 4, pw, ph);
      hw = std::max(kCropMinHalf, hw * t);
      hh = std::max(kCropMinHalf, hh * t);
    } else if (vertical) {
      hh = std::max(kCropMinHalf, hh * fit_factor(anchor, corners + 2, 2, pw, ph));
    } else {
      hw = std::max(kCropMinHalf, hw * fit_factor(anchor, corners + 2, 2, pw, ph));
    }
    const WexoPoint centre = vertical ? at(anchor, 0, s * hh) : at(anchor, s * hw, 0);
    box_ = box_around(centre, hw, hh, box0_.degrees);
  } else if (grab_ == kFTInside) {
    const double dx = p.x - pressDoc_.x, dy = p.y - pressDoc_.y;
    box_ = {box0_.left + dx, box0_.top + dy, box0_.right + dx, box0_.bottom + dy, box0_.degrees};
    shiftIntoPage();
  } else {
    const double pointer = std::atan2(view.y - pivotView_.y, view.x - pivotView_.x);
    // The box angle runs against the pointer because it is the picture that turns with it: a
    // pointer turn of 10 degrees takes the box from 0 to -10. Shift then snaps to steps of 15, so
    // 38 becomes 45 and 37 becomes 30.
    double angle = box0_.degrees - (pointer - downAngle_) * 180 / M_PI;
    if ((flags & kRasterShift) != 0) angle = std::round(angle / 15) * 15;
    angle = raster_wrap_degrees(angle);
    const Axes b = axes_of(angle);
    WexoPoint corners[4];
    for (int i = 0; i < 4; ++i) {
      const double sx = kRasterCornerSigns[i][0] * hw0, sy = kRasterCornerSigns[i][1] * hh0;
      corners[i] = {sx * b.ux + sy * b.vx, sx * b.uy + sy * b.vy};
    }
    const double t = fit_factor(c0, corners, 4, pw, ph);
    box_ = box_around(c0, std::max(kCropMinHalf, hw0 * t), std::max(kCropMinHalf, hh0 * t), angle);
    updatePreview();
  }
  canvas_.rasterTransformChanged();
}

void RasterCropTool::shiftIntoPage() {
  const photodoc::DivuzDocument* document = canvas_.rasterDocument();
  if (document == nullptr) return;
  WexoPoint corner[4];
  raster_box_corners(box_, corner, nullptr);
  double minX = corner[0].x, maxX = minX, minY = corner[0].y, maxY = minY;
  for (const WexoPoint& c : corner) {
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  double dx = maxX > document->width ? document->width - maxX : 0;
  double dy = maxY > document->height ? document->height - maxY : 0;
  // The left and top edges win when the box is larger than the page. On a page 100 wide, a box
  // from -5 to 115 first gets dx = -15, then 5, and ends at 0 to 120.
  if (minX + dx < 0) dx = -minX;
  if (minY + dy < 0) dy = -minY;
  box_ = {box_.left + dx, box_.top + dy, box_.right + dx, box_.bottom + dy, box_.degrees};
}

void RasterCropTool::releaseNew(const RasterGestureRecord& record, std::uint64_t flags) {
  const photodoc::DivuzDocument* document = canvas_.rasterDocument();
  if (!record.rtMoved || document == nullptr) {
    disarm();
    return;
  }
  const WexoDivuzRect r = raster_crop_rect_from_drag(record, flags, ratio(), document->width, document->height);
  if (r.width < 1 || r.height < 1) return;
  const double l = std::max(r.x, 0.0), t = std::max(r.y, 0.0);
  const double right = std::min(r.x + r.width, static_cast<double>(document->width));
  const double bottom = std::min(r.y + r.height, static_cast<double>(document->height));
  if (right - l < 1 || bottom - t < 1) return;
  // The new box starts at 0 degrees, so a rotation left by an earlier box has to go before the
  // canvas redraws.
  clearPreview();
  box_ = {l, t, right, bottom, 0};
  armed_ = true;
  canvas_.rasterTransformChanged();
}

void RasterCropTool::releaseHandle(bool moved) {
  const bool commitNow = grab_ == kFTInside && clickCommit_ && !moved && armed_;
  grab_ = -1;
  clickCommit_ = false;
  if (commitNow) commit();
}

void RasterCropTool::setBox(const RasterTransformBox& box) {
  box_ = box;
  armed_ = true;
}

void RasterCropTool::updatePreview() {
  cairo_matrix_t turn;
  cairo_matrix_init_translate(&turn, spin_.x, spin_.y);
  // Cairo applies the last added step first: the point moves from spin_ to the origin, turns, and
  // moves back. The angle is the change since the press, negated, so a box going from 10 to 25
  // degrees turns the picture by -15.
  cairo_matrix_rotate(&turn, -(box_.degrees - box0_.degrees) * M_PI / 180);
  cairo_matrix_translate(&turn, -spin_.x, -spin_.y);
  // The first operand acts first, so the rotation from before the press is followed by this drag's
  // turn. Swapping them would break a second turn about a different centre.
  cairo_matrix_multiply(&viewRot_, &viewRot0_, &turn);
  viewRotActive_ = true;
  canvas_.rasterPreviewChanged();
}

void RasterCropTool::clearPreview() {
  const bool was = viewRotActive_;
  cairo_matrix_init_identity(&viewRot_);
  cairo_matrix_init_identity(&viewRot0_);
  spin_ = {0, 0};
  viewRotActive_ = false;
  if (was) canvas_.rasterPreviewChanged();
}

bool RasterCropTool::viewRotation(cairo_matrix_t* out) const {
  if (!armed_ || !viewRotActive_ || canvas_.rasterDocument() == nullptr) return false;
  if (out != nullptr) *out = viewRot_;
  return true;
}

void RasterCropTool::disarm() {
  const bool was = armed_;
  armed_ = false;
  grab_ = -1;
  clickCommit_ = false;
  box_ = {};
  clearPreview();
  if (was) canvas_.rasterTransformChanged();
}

void RasterCropTool::commit() {
  if (!armed_) return;
  // disarm wipes box_, hence the copy. Disarming before the crop also removes the preview
  // rotation, which would otherwise still be offered for an image the crop has already turned.
  const RasterTransformBox box = box_;
  disarm();
  const std::shared_ptr<RasterSession> model = canvas_.rasterModel();
  const double hw = (box.right - box.left) / 2, hh = (box.bottom - box.top) / 2;
  if (!model || hw < kCropMinHalf || hh < kCropMinHalf) {
    canvas_.rasterBeep();
    canvas_.rasterRenderNow();
    return;
  }
  const double degrees = std::fabs(box.degrees) >= 0.05 ? box.degrees : 0;
  // Read at the commit: the options bar may have changed while the box waited.
  const RasterCropOptions options = raster_crop_options(platform::UserDefaults::shared());
  photodoc::geometry_ops::CropFinish finish;
  finish.pixels = options.deleteCropped ? photodoc::geometry_ops::CroppedPixels::deleted
                                        : photodoc::geometry_ops::CroppedPixels::kept;
  finish.width = options.width;
  finish.height = options.height;
  finish.resolution = options.resolution;
  std::string error;
  if (!model->geometry().cropTurnedBox(degrees, (box.left + box.right) / 2, (box.top + box.bottom) / 2, hw, hh,
                                       canvas_.rasterBackgroundRGB(), &error, finish)) {
    canvas_.rasterReportFailure("Crop", error);
  }
  canvas_.rasterGeometryChanged();
  canvas_.rasterRenderNow();
}

void RasterCropTool::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera, double b, const RasterGestureRecord& record,
                                 std::uint64_t flags, double phase) const {
  const photodoc::DivuzDocument* document = canvas_.rasterDocument();
  if (document == nullptr) return;
  WexoPoint quad[4];
  bool newBox = false;
  if (armed_) {
    raster_box_corners(box_, quad, nullptr);
  } else if (record.rtActive && record.rtGesture == kRasterCrop && record.rtMoved) {
    const WexoDivuzRect r = raster_crop_rect_from_drag(record, flags, ratio(), document->width, document->height);
    // Rounded for display; releaseNew computes the rectangle again and stores it unrounded.
    const double l = std::round(r.x), t = std::round(r.y), rr = std::round(r.x + r.width), bb = std::round(r.y + r.height);
    quad[0] = {l, t};
    quad[1] = {rr, t};
    quad[2] = {rr, bb};
    quad[3] = {l, bb};
    newBox = true;
  } else {
    return;
  }
  for (WexoPoint& p : quad) cairo_matrix_transform_point(&camera, &p.x, &p.y);
  WexoPoint page[4] = {{0, 0}, {double(document->width), 0}, {double(document->width), double(document->height)},
                       {0, double(document->height)}};
  for (WexoPoint& p : page) cairo_matrix_transform_point(&camera, &p.x, &p.y);
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  // Page and box lie in one path; under the even-odd rule the box counts as a hole, so the fill
  // darkens the page outside it.
  for (const WexoPoint* shape : {page, quad}) {
    cairo_move_to(cr, shape[0].x, shape[0].y);
    for (int i = 1; i < 4; ++i) cairo_line_to(cr, shape[i].x, shape[i].y);
    cairo_close_path(cr);
  }
  cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
  cairo_fill(cr);
  if (newBox) {
    cairo_move_to(cr, quad[0].x, quad[0].y);
    for (int i = 1; i < 4; ++i) cairo_line_to(cr, quad[i].x, quad[i].y);
    cairo_close_path(cr);
    raster_stroke_ants(cr, b, phase);
    cairo_restore(cr);
    return;
  }
  // The grid: fine while turning, thirds otherwise.
  const bool turning = record.rtActive && grab_ == kFTRotate;
  const double longer = std::max(box_.right - box_.left, box_.bottom - box_.top);
  const double shorter = std::min(box_.right - box_.left, box_.bottom - box_.top);
  int along = 3, across = 3;
  if (turning) {
    // The longer side gets 16 cells and the shorter a count that keeps them nearly square, but at
    // least 4: 800 by 450 gives 9, while 800 by 150 gives 3 and is raised to 4. The 1e-9 keeps an
    // empty box from dividing by zero.
    const int fine = static_cast<int>(std::lround(16 * shorter / std::max(longer, 1e-9)));
    const bool wide = box_.right - box_.left >= box_.bottom - box_.top;
    along = wide ? 16 : (fine < 5 ? 4 : fine);
    across = wide ? (fine < 5 ? 4 : fine) : 16;
  }
  const auto lerp = [](WexoPoint p, WexoPoint q, double t) { return WexoPoint{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t}; };
  const auto grid = [&] {
    for (int i = 1; i < along; ++i) {
      const double t = double(i) / along;
      const WexoPoint p = lerp(quad[0], quad[1], t), q = lerp(quad[3], quad[2], t);
      cairo_move_to(cr, p.x, p.y);
      cairo_line_to(cr, q.x, q.y);
    }
    for (int i = 1; i < across; ++i) {
      const double t = double(i) / across;
      const WexoPoint p = lerp(quad[0], quad[3], t), q = lerp(quad[1], quad[2], t);
      cairo_move_to(cr, p.x, p.y);
      cairo_line_to(cr, q.x, q.y);
    }
  };
  // A dark line twice as wide goes under the blue one so the fine grid shows on bright and dark
  // images. cairo_stroke clears the path, so grid() has to run again for the second pass.
  if (turning) {
    grid();
    cairo_set_line_width(cr, 2 * b);
    cairo_set_source_rgba(cr, 0, 0, 0, 110 / 255.0);
    cairo_stroke(cr);
  }
  grid();
  cairo_set_line_width(cr, b);
  cairo_set_source_rgba(cr, 0x4F / 255.0, 0x80 / 255.0, 1, (turning ? 200 : 120) / 255.0);
  cairo_stroke(cr);
  cairo_restore(cr);
  raster_draw_handle_box(cr, quad, b);
  if (turning) {
    // The label shows the picture's turn, the opposite of the box angle: a box at 12 degrees reads
    // as -12.
    const double shown = std::fabs(box_.degrees) < 0.05 ? 0 : -box_.degrees;
    raster_draw_angle_label(cr, lerp(quad[0], quad[1], 0.5), b, raster_angle_label(shown));
  }
}

}  // namespace skiabridge
