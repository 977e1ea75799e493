#pragma once

// The structure tensor Oil Paint steers its neighbourhoods by, blurred, made
// a stripe of rows at a time: the whole-area planes of the tensor and of the
// blur's intermediate pass never exist, and each stripe recomputes only the
// blur's reach above and below it. The sums are those of gauss_blur_f over
// the whole work area, done in the same order, so the samples are the same.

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

  // Makes the blurred tensor of source rows [top, bottom) of `need`, on the
  // worker pool.
  void make(std::int32_t top, std::int32_t bottom);

  // Exx, Exy and Eyy, sample (0, 0) at source (origin_top(), need.left).
  const PlaneF& xx() const { return xx_.plane; }
  const PlaneF& xy() const { return xy_.plane; }
  const PlaneF& yy() const { return yy_.plane; }
  std::int32_t origin_top() const { return origin_top_; }

 private:
  void across_row(std::int32_t y, std::vector<float>& raw, std::vector<double>& acc);
  void down_row(std::int32_t y, std::vector<double>& acc);

  const View8* src_ = nullptr;
  std::int32_t count_ = 0;
  IRect work_{}, need_{};
  std::int32_t radius_ = 0;
  bool keep_all_ = false;
  // The columns (of the work area) whose raw tensor the blur reaches.
  std::int32_t raw_lo_ = 0, raw_hi_ = 0;
  std::vector<double> weight_, norm_x_, norm_y_;
  // The horizontal pass's rows: source row across_top_ + i, three planes
  // stacked in one block.
  OwnedPlaneF across_;
  std::int32_t across_top_ = 0, across_rows_ = 0;
  OwnedPlaneF xx_, xy_, yy_;
  std::int32_t origin_top_ = 0;
};

}  // namespace photodoc::fast
