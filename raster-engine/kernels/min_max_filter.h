#pragma once

// Maximum (grey-level dilation) and Minimum (erosion) of one channel plane:
// every rect sample becomes the largest or smallest sample within the
// radius, over a square or an octagon approximating a disc. Each pass is a
// van Herk / Gil-Werman line pass, three comparisons per sample whatever the
// radius; the octagon is a smaller square followed by two diagonal passes.
// The neighbourhood reaches into the plane beyond the rect and repeats the
// plane's edge samples past its border. Works in two padded planes of
// (width + 2 radius) x (height + 2 radius) samples held for the call.

#include <cstdint>
#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

enum class MinMaxShape : std::int32_t { square = 0, round = 1 };

// How the round shape splits radius r: a square pass of radius `square`
// then two diagonal passes of radius `diagonal`, square + 2 diagonal = r.
// The square shape is (r, 0).
struct MinMaxSplit {
  std::int32_t square = 0;
  std::int32_t diagonal = 0;
};
MinMaxSplit min_max_split(std::int32_t radius, MinMaxShape shape);

// One line pass in place: samples first..end-1 of `line` become the
// maximum (minimum) over first-g..end-1+g, where samples at or past `length`
// count as absent; first must be at least g. `forward` and `backward` hold
// ((end - first) + 4g) / (2g + 1) * (2g + 1) samples each.
void min_max_line_pass(std::uint8_t* line, std::int32_t length, std::int32_t g, std::int32_t first, std::int32_t end,
                       bool maximum, std::uint8_t* forward, std::uint8_t* backward);

// maximum true: Maximum, false: Minimum. Radius 0 copies the rect; above
// 500 or below 0 fails with "the Maximum / Minimum radius must be 0…500";
// "could not allocate the Maximum / Minimum working buffers" leaves the
// destination untouched.
template <typename View>
bool min_or_max_vhgw_impl(const View& source, const View& destination, const IRect& rect, int radius, bool maximum,
                          MinMaxShape shape, std::string* error);

extern template bool min_or_max_vhgw_impl<View8>(const View8&, const View8&, const IRect&, int, bool, MinMaxShape,
                                                 std::string*);
extern template bool min_or_max_vhgw_impl<View16>(const View16&, const View16&, const IRect&, int, bool, MinMaxShape,
                                                  std::string*);

}  // namespace photodoc::fast
