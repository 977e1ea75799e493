/*
 * Runs float colour filters over packed ARGB32 pixels and chains two filters into one. The packed
 * path unpacks a chunk into a stack buffer, calls the virtual filter_rgba on it and packs the
 * result over the same pixels, so a row of 600 reaches the filter as 256, 256 and 88.
 */
#include "raster-engine/compositor/color_filter.h"

#include <algorithm>

namespace photodoc {

void ColorFilter::filter_argb32(Argb32* pixels, int count) const {
  constexpr int kChunk = 256;
  float buffer[kChunk * 4];
  for (int start = 0; start < count; start += kChunk) {
    const int n = std::min(kChunk, count - start);
    Argb32* p = pixels + start;
    for (int i = 0; i < n; ++i) {
      buffer[i * 4 + 0] = static_cast<float>(argb_red(p[i])) * (1.0f / 255.0f);
      buffer[i * 4 + 1] = static_cast<float>(argb_green(p[i])) * (1.0f / 255.0f);
      buffer[i * 4 + 2] = static_cast<float>(argb_blue(p[i])) * (1.0f / 255.0f);
      buffer[i * 4 + 3] = static_cast<float>(argb_alpha(p[i])) * (1.0f / 255.0f);
    }
    filter_rgba(buffer, n);
    for (int i = 0; i < n; ++i) {
      const std::uint32_t a = unit_to_byte(buffer[i * 4 + 3]);
      // Premultiplied colour may not exceed alpha, so each channel is capped at the rounded alpha:
      // red 103 under alpha 100 is stored as 100.
      p[i] = make_argb(a, std::min(unit_to_byte(buffer[i * 4 + 0]), a),
                       std::min(unit_to_byte(buffer[i * 4 + 1]), a),
                       std::min(unit_to_byte(buffer[i * 4 + 2]), a));
    }
  }
}

namespace {

class ComposedFilter final : public ColorFilter {
 public:
  ComposedFilter(ColorFilterRef first, ColorFilterRef second)
      : first_(std::move(first)), second_(std::move(second)) {}
  void filter_rgba(float* pixels, int count) const override {
    first_->filter_rgba(pixels, count);
    second_->filter_rgba(pixels, count);
  }

 private:
  ColorFilterRef first_, second_;
};

}  // namespace

ColorFilterRef compose_filters(ColorFilterRef first, ColorFilterRef second) {
  // Two nulls give null; a ComposedFilter is made only when both exist, so it calls them
  // unchecked.
  if (!first) return second;
  if (!second) return first;
  return std::make_shared<ComposedFilter>(std::move(first), std::move(second));
}

}  // namespace photodoc
