#pragma once

// Exact Euclidean distance transforms (lower envelope of parabolas,
// Felzenszwalb and Huttenlocher): one pass along every row, one along every
// column of a transposed copy. Distances are in pixels between pixel
// centres, from every pixel to the nearest feature pixel. Outputs are dense
// (width values per row), owned by the caller. The passes run on the worker pool in
// bands; no shared state.
//
// Feature pixels: value >= threshold, or value < threshold with
// `to_below`. Byte-plane transforms need width^2 + height^2 < 2^30.

#include <cstdint>
#include <string>

namespace photodoc::fast {

// Squared distance; 2^30 everywhere when there is no feature pixel.
bool distance_transform(const std::uint8_t* src, std::int32_t width, std::int32_t height, std::int64_t row_bytes,
                        std::uint8_t threshold, bool to_below, std::int32_t* out, std::string* error);
// Distance; 32768 where there is no feature pixel.
bool distance_transform_rows(const std::uint8_t* src, std::int32_t width, std::int32_t height,
                             std::int64_t row_bytes, std::uint8_t threshold, bool to_below, float* out,
                             std::string* error);
// Positive outside the shape (value < threshold), negative inside; never 0.
bool signed_distance_transform(const std::uint8_t* src, std::int32_t width, std::int32_t height,
                               std::int64_t row_bytes, std::uint8_t threshold, float* out, std::string* error);
// A linear ramp over the signed distance crossing 128 at the edge and
// reaching 255 and 0 at feather_width inside and outside; a width not above
// 0 thresholds.
bool distance_feather(const std::uint8_t* src, std::int32_t width, std::int32_t height, std::int64_t row_bytes,
                      std::uint8_t threshold, std::uint8_t* out, std::int64_t out_row_bytes, double feather_width,
                      std::string* error);
// min over q of |p - q|^2 + f(q); f must be finite. No size limit.
bool distance_transform_f32(const float* f, std::int32_t width, std::int32_t height, std::int64_t stride, float* out,
                            std::string* error);

// The one-dimensional passes, in place over `count` consecutive rows of
// `length` values; d, v hold `length` entries and z `length` + 1.
void edt_pass_i32(std::int32_t* values, std::int32_t length, std::int32_t count, std::int32_t* d, std::int32_t* v,
                  double* z);
void edt_pass_f32(float* values, std::int32_t length, std::int32_t count, float* d, std::int32_t* v, double* z,
                  float cap);

}  // namespace photodoc::fast
