#pragma once

// The structure tensor Oil Paint steers its neighbourhoods by, blurred, made
// a stripe of rows at a time: the whole-area planes of the tensor and of the
// blur's intermediate pass never exist, and each stripe recomputes only the
// blur's reach above and below it. The sums are those of gauss_blur_f over
// the whole work area, done in the same order, so the samples are the same.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/filters/plane_f.h"
#include "raster-engine/filters/stylize_frame.h"

namespace photodoc::fast {

class OilTensorStripes {
 public:
  // `work` is the area the tensor and its blur cover (its borders cut the
  // blur off), `need` the pixels whose blurred tensor is asked for, inside
  // `work`. Stripes are at most `stripe_rows` rows; with `keep_all` every
  // stripe's rows stay, so the whole of `need` can be read at the end. The
  // message of a failure starts with `name`.
  bool prepare(const View8* sources, std::int32_t count, const IRect& work, const IRect& need, double sigma,
               std::int32_t stripe_rows, bool keep_all, std::string* error, const char* name);

  // Stripe i covers rows [need.top + i * stripe_rows, + stripe_rows) of
  // `need`. Its tensor is made by the horizontal pass's rows
  // 0 .. across_rows(i) - 1, then by the vertical pass's rows, one per row
  // of the stripe; each row may run on its own thread, the vertical ones
  // once the horizontal ones are done. The rows of stripes i and i + 1 are
  // kept apart (or, with keep_all, all of them), so stripe i can be read
  // while stripe i + 1 is made.
  std::int32_t stripes() const { return (need_.height() + stripe_rows_ - 1) / stripe_rows_; }
  std::int32_t stripe_top(std::int32_t i) const { return need_.top + i * stripe_rows_; }
  std::int32_t stripe_bottom(std::int32_t i) const { return std::min(need_.bottom, stripe_top(i) + stripe_rows_); }
  std::int32_t across_rows(std::int32_t i) const { return across_bottom(i) - across_top(i); }
  void across(std::int32_t i, std::int32_t row);
  void down(std::int32_t i, std::int32_t row);
  // Both passes of stripe i on the worker pool.
  void make(std::int32_t i);

  // Exx, Exy and Eyy of stripe i, sample (0, 0) at source
  // (origin_top(i), need.left).
  const PlaneF& xx(std::int32_t i) const { return slot(i)[0].plane; }
  const PlaneF& xy(std::int32_t i) const { return slot(i)[1].plane; }
  const PlaneF& yy(std::int32_t i) const { return slot(i)[2].plane; }
  std::int32_t origin_top(std::int32_t i) const { return keep_all_ ? need_.top : stripe_top(i); }

 private:
  std::int32_t across_top(std::int32_t i) const { return std::max(work_.top, stripe_top(i) - radius_); }
  std::int32_t across_bottom(std::int32_t i) const { return std::min(work_.bottom, stripe_bottom(i) + radius_); }
  const OwnedPlaneF* slot(std::int32_t i) const { return kept_[keep_all_ ? 0 : i % 2]; }

  const View8* src_ = nullptr;
  std::int32_t count_ = 0;
  IRect work_{}, need_{};
  std::int32_t radius_ = 0;
  bool keep_all_ = false;
  // The columns (of the work area) whose raw tensor the blur reaches.
  std::int32_t raw_lo_ = 0, raw_hi_ = 0;
  std::vector<double> weight_, norm_x_, norm_y_;
  std::int32_t stripe_rows_ = 1;
  // The horizontal pass's rows of one stripe: source row across_top + i,
  // three planes stacked in one block.
  OwnedPlaneF across_;
  std::int32_t across_height_ = 0;
  // Exx, Exy, Eyy of even and of odd stripes.
  OwnedPlaneF kept_[2][3];
};

}  // namespace photodoc::fast
