/*
 * Keeps the pins over one picture and turns them into filter arguments and a reduced preview.
 * begin() copies the pixels and empties the pin history; after that pointerDown(), pointerDrag()
 * and pointerUp() edit the pins by index. Edits that alter the pins first call snapshot(), which
 * feeds the undo and redo stacks of whole pin lists. filterArguments() expresses the pins in
 * percent, and renderPreview() passes those same values to the kernel at the smaller size.
 * Selection and drag are indices into the pin list, so code that shortens the list must clear or
 * range-check them.
 */
#include "Brenlow/models/warps/WexoPinWarpSession.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/set_error.h"
#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/filters/pin_warp_args.h"
#include "raster-engine/kernels/pin_warp.h"

namespace brenlow {

bool WexoPinWarpSession::begin(const std::uint8_t* rgba, std::size_t bytes, std::int32_t cols, std::int32_t rows,
                               double canvasX, double canvasY, double canvasW, double canvasH, std::string* error) {
  // Dividing the byte count avoids overflow in cols * rows * 4. For 10 x 10 pixels, 399 bytes give
  // 99, then 9, and are refused; 400 give 10 and pass.
  if (rgba == nullptr || cols <= 0 || rows <= 0 ||
      bytes / 4 / static_cast<std::size_t>(cols) < static_cast<std::size_t>(rows)) {
    platform::set_error(error, "The Pin Warp picture could not be created.");
    return false;
  }
  try {
    picture_.assign(rgba, rgba + static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows) * 4);
  } catch (const std::bad_alloc&) {
    platform::set_error(error, "The Pin Warp picture could not be created.");
    return false;
  }
  // The size changes only after the copy has succeeded, so a failed allocation leaves cols_ and
  // rows_ as they were.
  cols_ = cols;
  rows_ = rows;
  // Clamping to 1e9 keeps the rounded value inside 32 bits, and NaN or infinity becomes 0. The far
  // edges are rounded after the addition: an origin of 0.4 with a length of 10.4 ends at 11, not
  // 10.
  const auto round = [](double v) {
    return static_cast<std::int32_t>(std::lround(std::isfinite(v) ? std::clamp(v, -1e9, 1e9) : 0.0));
  };
  canvas_ = {round(canvasY), round(canvasX), round(canvasY + canvasH), round(canvasX + canvasW)};
  pins_.clear();
  undo_.clear();
  redo_.clear();
  selected_ = -1;
  drag_pin_ = -1;
  if (!(alpha_ > 0)) alpha_ = 1;
  return true;
}

bool WexoPinWarpSession::setMode(std::int64_t mode) {
  // The clamp runs on 64 bits before narrowing, so a huge value becomes 2 instead of wrapping to
  // some other mode.
  const auto v = static_cast<std::int32_t>(std::clamp<std::int64_t>(mode, 0, 2));
  if (v == mode_) return false;
  mode_ = v;
  return true;
}

bool WexoPinWarpSession::setAlpha(double alpha) {
  // A non-finite falloff keeps the current one and therefore reports no change.
  const double v = std::isfinite(alpha) ? std::clamp(alpha, 0.5, 2.0) : alpha_;
  if (v == alpha_) return false;
  alpha_ = v;
  return true;
}

bool WexoPinWarpSession::setEdgeMode(std::int64_t edge) {
  const auto v = static_cast<std::int32_t>(std::clamp<std::int64_t>(edge, 0, 2));
  if (v == edge_) return false;
  edge_ = v;
  return true;
}

// Must run before the pins change, because it stores the list as it stands. A new edit ends the
// redo branch, and past 256 entries the oldest is dropped.
void WexoPinWarpSession::snapshot() {
  undo_.push_back(pins_);
  if (undo_.size() > kMaxUndo) undo_.erase(undo_.begin());
  redo_.clear();
}

void WexoPinWarpSession::resetPins() {
  if (!hasPicture() || pins_.empty()) return;
  snapshot();
  for (Pin& p : pins_) {
    p.qx = p.px;
    p.qy = p.py;
  }
}

void WexoPinWarpSession::removeAllPins() {
  if (!hasPicture() || pins_.empty()) return;
  snapshot();
  pins_.clear();
  selected_ = -1;
}

// Pushes to redo_ directly, since snapshot() would empty it. The selection is not part of the
// history: it keeps its index unless the restored list is too short.
void WexoPinWarpSession::undoPinChange() {
  if (undo_.empty()) return;
  redo_.push_back(pins_);
  pins_ = std::move(undo_.back());
  undo_.pop_back();
  if (selected_ >= static_cast<std::int32_t>(pins_.size())) selected_ = -1;
}

void WexoPinWarpSession::redoPinChange() {
  if (redo_.empty()) return;
  // No size check is needed here: undo and redo only move entries between the two stacks, so their
  // sum stays within the limit snapshot() set.
  undo_.push_back(pins_);
  pins_ = std::move(redo_.back());
  redo_.pop_back();
  if (selected_ >= static_cast<std::int32_t>(pins_.size())) selected_ = -1;
}

bool WexoPinWarpSession::deleteSelected() {
  if (selected_ < 0 || selected_ >= static_cast<std::int32_t>(pins_.size())) return false;
  snapshot();
  pins_.erase(pins_.begin() + selected_);
  // Erasing shifts the later pins down by one, so the old index would now select a different pin.
  selected_ = -1;
  return true;
}

// Dividing by the zoom keeps the marker 7 view points wide in radius: 3.5 picture pixels at zoom
// 2. The floor of 0.05 caps it at 140.
double WexoPinWarpSession::glyphRadius() const { return 7 / std::max(view_.zoom, 0.05); }

std::int32_t WexoPinWarpSession::hit(double x, double y) const {
  const double reach = 1.6 * glyphRadius();
  std::int32_t best = -1;
  double best_d = 0;
  for (std::size_t i = 0; i < pins_.size(); ++i) {
    const double d = std::hypot(pins_[i].qx - x, pins_[i].qy - y);
    // Measures to where the pin is now. At zoom 1 the reach is 11.2 pixels, and <= lets the later
    // of two equally near pins win.
    if (d <= reach && (best < 0 || d <= best_d)) {
      best = static_cast<std::int32_t>(i);
      best_d = d;
    }
  }
  return best;
}

bool WexoPinWarpSession::pointerDown(double x, double y, bool option) {
  // False is kept for a full pin list, so a press without a picture still returns true.
  if (!hasPicture()) return true;
  const std::int32_t found = hit(x, y);
  if (found >= 0) {
    Pin& pin = pins_[static_cast<std::size_t>(found)];
    if (option) {
      snapshot();
      Pin& held = pins_[static_cast<std::size_t>(found)];
      held.fixed = !held.fixed;
      if (held.fixed) {
        held.qx = held.px;
        held.qy = held.py;
      }
      selected_ = found;
      return true;
    }
    selected_ = found;
    // The grab offset stops the pin from jumping to the pointer: a pin at 100 grabbed at 103
    // stores -3, and a drag to 110 puts it at 107.
    drag_off_x_ = pin.qx - x;
    drag_off_y_ = pin.qy - y;
    // Taken once at the press; pointerDrag() takes none, so the whole drag undoes as one step.
    snapshot();
    drag_pin_ = found;
    return true;
  }
  // Checked before the snapshot, so a refused pin leaves the redo history intact.
  if (pins_.size() >= kMaxPins) return false;
  snapshot();
  pins_.push_back({x, y, x, y, false});
  selected_ = static_cast<std::int32_t>(pins_.size()) - 1;
  drag_pin_ = selected_;
  drag_off_x_ = drag_off_y_ = 0;
  return true;
}

void WexoPinWarpSession::pointerDrag(double x, double y) {
  // The list may have become shorter during the drag, for example through undo, so the index is
  // checked on each move.
  if (drag_pin_ < 0 || drag_pin_ >= static_cast<std::int32_t>(pins_.size())) return;
  Pin& pin = pins_[static_cast<std::size_t>(drag_pin_)];
  // Dragging a held pin releases its hold; undoing the drag brings the hold back.
  pin.fixed = false;
  pin.qx = x + drag_off_x_;
  pin.qy = y + drag_off_y_;
}

void WexoPinWarpSession::pointerUp() { drag_pin_ = -1; }

std::map<std::string, double> WexoPinWarpSession::filterArguments() const {
  std::map<std::string, double> out;
  const photodoc::filters::FilterSpec* spec = photodoc::filters::find_filter("pin_warp");
  if (spec == nullptr) return out;
  out = photodoc::filters::default_args(*spec).values;
  out["mode"] = mode_;
  out["alpha"] = alpha_;
  out["edge"] = edge_;
  out["pin_count"] = static_cast<double>(pins_.size());
  // Percentages do not depend on the resolution: x = 50 in a 200-pixel picture is 25 at full size
  // and in the reduced preview alike. The minimum of 1 avoids dividing by zero before a picture is
  // loaded.
  const double w = std::max(cols_, 1), h = std::max(rows_, 1);
  for (std::size_t i = 0; i < pins_.size(); ++i) {
    const std::string stem = "pin" + std::to_string(i) + "_";
    out[stem + "px"] = pins_[i].px * 100 / w;
    out[stem + "py"] = pins_[i].py * 100 / h;
    out[stem + "qx"] = pins_[i].qx * 100 / w;
    out[stem + "qy"] = pins_[i].qy * 100 / h;
    out[stem + "fixed"] = pins_[i].fixed ? 1 : 0;
  }
  return out;
}

std::int32_t WexoPinWarpSession::previewFactor() const {
  return static_cast<std::int64_t>(cols_) * rows_ <= 4000000 ? 2 : 4;
}

bool WexoPinWarpSession::renderPreview(std::vector<std::uint8_t>* rgba, std::int32_t* width, std::int32_t* height,
                                       std::string* error) const {
  if (rgba == nullptr || !hasPicture()) {
    platform::set_error(error, "There is no Pin Warp picture.");
    return false;
  }
  const std::int32_t f = previewFactor();
  // Integer division drops leftover edge pixels: 5 columns at factor 2 give 2, and the fifth is
  // not sampled. A side shorter than the factor still gives 1, which is when the bounds tests
  // below matter.
  const std::int32_t w = std::max(1, cols_ / f), h = std::max(1, rows_ / f);
  // Box-averaged planes of the reduced picture.
  std::vector<std::vector<std::uint8_t>> planes(4, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h));
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) {
      std::uint32_t sum[4] = {0, 0, 0, 0}, n = 0;
      for (std::int32_t dy = 0; dy < f && y * f + dy < rows_; ++dy)
        for (std::int32_t dx = 0; dx < f && x * f + dx < cols_; ++dx, ++n) {
          const std::uint8_t* p = &picture_[(static_cast<std::size_t>(y * f + dy) * cols_ + (x * f + dx)) * 4];
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives 3.
      for (int c = 0; c < 4; ++c)
        planes[static_cast<std::size_t>(c)][static_cast<std::size_t>(y) * w + x] =
            static_cast<std::uint8_t>((sum[c] + n / 2) / std::max(n, 1u));
    }
  // Starting from a copy means that without a live preview the reduced picture comes out unwarped.
  std::vector<std::vector<std::uint8_t>> warped = planes;
  const photodoc::filters::FilterSpec* spec = photodoc::filters::find_filter("pin_warp");
  if (previewIsLive() && spec != nullptr && !pins_.empty()) {
    photodoc::filters::FilterArgs args;
    args.values = filterArguments();
    const photodoc::fast::PinWarpArgs pin_args = photodoc::filters::pin_warp_args(*spec, args, w, h);
    for (int c = 0; c < 4; ++c) {
      auto& src = planes[static_cast<std::size_t>(c)];
      auto& dst = warped[static_cast<std::size_t>(c)];
      const photodoc::fast::View8 s{src.data(), w, h, w}, d{dst.data(), w, h, w};
      // The kernel reads one buffer and writes another, plane by plane. A failure returns before
      // any output is touched.
      if (!photodoc::fast::pin_warp_u8(s, d, {0, 0, h, w}, pin_args, error)) return false;
    }
  }
  rgba->resize(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t k = 0; k < static_cast<std::size_t>(w) * h; ++k)
    for (std::size_t c = 0; c < 4; ++c) (*rgba)[4 * k + c] = warped[c][k];
  if (width) *width = w;
  if (height) *height = h;
  return true;
}

std::string WexoPinWarpSession::pinsLabel() const {
  return pins_.size() == 1 ? std::string("1 pin") : std::to_string(pins_.size()) + " pins";
}

std::string WexoPinWarpSession::commitFailureText(const std::string& message) {
  return "Pin Warp: " + (message.empty() ? std::string("the filter could not be applied") : message);
}

}  // namespace brenlow
