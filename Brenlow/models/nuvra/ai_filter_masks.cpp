/*
 * Turns encoded mask pictures into byte planes of the picture's size, and reads or formats small
 * values around a job. The three plane functions share one path: check the size, decode, allocate,
 * fill, with nullopt at the first step that fails. One fills by a two-pass cubic stretch; the
 * other two copy nearest pixels and differ in the byte they pick and in what an empty box means.
 * No state is kept between calls.
 */
#include "Brenlow/models/nuvra/ai_filter_masks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

#include "SkiaBridge/raster-facade/smart_objects.h"
#include "platform/worker_pool.h"

namespace brenlow::nuvra {

namespace {

struct DecodedMask {
  // Four bytes per pixel with rows packed, which the index arithmetic in drawNearest and
  // maskPlaneFromPNG relies on.
  std::vector<std::uint8_t> rgba;  // premultiplied
  std::int32_t width = 0, height = 0;
};

std::optional<DecodedMask> decodeMask(const std::string& png, std::uint64_t maxPixels) {
  if (png.empty()) return std::nullopt;
  DecodedMask out;
  std::string why;
  const std::vector<std::uint8_t> bytes(png.begin(), png.end());
  if (!skiabridge::SmartObjects::decodeImagePixels(bytes, maxPixels, &out.rgba, &out.width, &out.height, &why))
    return std::nullopt;
  // Both sides must be at least 1, since later code clamps to side - 1 and scales by the side.
  if (out.width < 1 || out.height < 1) return std::nullopt;
  return out;
}

// Rec. 601 luma of the premultiplied colour: a mask drawn on black.
std::uint8_t greyOf(const std::uint8_t* p) {
  // The weights add up to 1000 and the 500 rounds to nearest: white gives 255500 / 1000 = 255,
  // pure red 76745 / 1000 = 76. A fully transparent pixel has premultiplied colour 0 and so counts
  // as black.
  return static_cast<std::uint8_t>((299u * p[0] + 587u * p[1] + 114u * p[2] + 500u) / 1000u);
}

bool planeSizeOK(std::int64_t width, std::int64_t height) {
  // At most 1048576 per side, so the product stays within 2^40 and each side fits the 32-bit ints
  // used for the row loops.
  return width >= 1 && height >= 1 && width <= 1 << 20 && height <= 1 << 20;
}

std::optional<std::string> allocatePlane(std::int64_t width, std::int64_t height, char fill) {
  try {
    return std::string(static_cast<std::size_t>(std::uint64_t(width) * std::uint64_t(height)), fill);
  } catch (const std::bad_alloc&) {
    // A plane that memory cannot hold becomes an ordinary failure instead of an exception.
    return std::nullopt;
  }
}

// Pixels of `plane` whose centres lie in `box` take the nearest source byte.
template <class Pick>
void drawNearest(std::string& plane, std::int64_t width, std::int64_t height, const DecodedMask& mask,
                 const WexoNvrRect& box, const Pick& pick) {
  // Written as a negated test so that a NaN size also leaves the plane untouched.
  if (!(box.width > 0) || !(box.height > 0)) return;
  // First pixel whose centre lies at or past the edge: 2.3 gives ceil(1.8) = 2, 2.6 gives
  // ceil(2.1) = 3. The far edge follows the same rule and is excluded, so two boxes that touch
  // share no pixel.
  const auto first = [](double edge) { return static_cast<std::int64_t>(std::ceil(edge - 0.5)); };
  const std::int64_t x0 = std::max<std::int64_t>(0, first(box.x)), x1 = std::min<std::int64_t>(width, first(box.x + box.width));
  const std::int64_t y0 = std::max<std::int64_t>(0, first(box.y)), y1 = std::min<std::int64_t>(height, first(box.y + box.height));
  for (std::int64_t y = y0; y < y1; ++y) {
    // Maps the pixel centre back into the mask. With box y 10, box height 20 and a mask 5 high, y
    // = 14 gives 4.5 * 5 / 20 = 1.125, so row 1.
    const double sy = (double(y) + 0.5 - box.y) * mask.height / box.height;
    // The clamp keeps the index in the mask when rounding lands on or just past its border.
    const auto row = static_cast<std::size_t>(std::clamp<double>(std::floor(sy), 0, mask.height - 1));
    for (std::int64_t x = x0; x < x1; ++x) {
      const double sx = (double(x) + 0.5 - box.x) * mask.width / box.width;
      const auto col = static_cast<std::size_t>(std::clamp<double>(std::floor(sx), 0, mask.width - 1));
      plane[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
          static_cast<char>(pick(mask.rgba.data() + (row * std::size_t(mask.width) + col) * 4));
    }
  }
}

// Mitchell–Netravali (B = C = 1/3), the smooth cubic that stretching a
// mask calls for: no ringing at hard edges.
double mitchell(double x) {
  // The kernel is 8/9 at 0 and 1/18 at distance 1, so even an unscaled pass mixes in the
  // neighbours. Between 1 and 2 it dips below zero, about -0.035 at 1.5, which is why stretchPass
  // has to clamp.
  x = std::fabs(x);
  constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
  if (x < 1) return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6;
  if (x < 2) return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6;
  return 0;
}

// For every destination sample: the first source sample and the normalised
// weights of its taps, pixel centres aligned.
struct Axis {
  std::vector<std::int32_t> first;
  // Taps really used; fewer than `taps` near the borders, with the unused weights left at 0.
  std::vector<std::int32_t> count;
  std::vector<float> weights;  // `taps` per destination sample
  std::int32_t taps = 0;
};

// Precomputes the taps for one direction, so that stretchPass only multiplies and adds. Both sizes
// must be at least 1.
Axis axisFor(std::int32_t source, std::int64_t destination) {
  Axis axis;
  const double scale = double(source) / double(destination);
  const double stretch = std::max(1.0, scale);  // shrinking widens the kernel
  const double support = 2 * stretch;
  // An interval of length 2 * support holds at most that many whole samples plus one: halving
  // gives stretch 2, support 4 and 9 taps.
  axis.taps = static_cast<std::int32_t>(std::ceil(2 * support)) + 1;
  axis.first.resize(std::size_t(destination));
  axis.count.resize(std::size_t(destination));
  axis.weights.assign(std::size_t(destination) * std::size_t(axis.taps), 0.0f);
  for (std::int64_t d = 0; d < destination; ++d) {
    // Going from 4 samples to 8, d = 0 has its centre at 0.5 * 0.5 - 0.5 = -0.25. Its reach of
    // -2.25 to 1.75 is cut to samples 0 and 1.
    const double centre = (double(d) + 0.5) * scale - 0.5;
    const auto lo = static_cast<std::int32_t>(std::max(0.0, std::ceil(centre - support)));
    const auto hi = static_cast<std::int32_t>(std::min(double(source - 1), std::floor(centre + support)));
    double sum = 0;
    std::int32_t n = 0;
    for (std::int32_t s = lo; s <= hi && n < axis.taps; ++s, ++n) {
      const double w = mitchell((double(s) - centre) / stretch);
      axis.weights[std::size_t(d) * axis.taps + n] = static_cast<float>(w);
      sum += w;
    }
    // Makes the weights add up to 1 again after taps were cut off at a border; otherwise the
    // plane's rim would change brightness.
    if (sum != 0)
      for (std::int32_t k = 0; k < n; ++k) axis.weights[std::size_t(d) * axis.taps + k] /= static_cast<float>(sum);
    axis.first[std::size_t(d)] = lo;
    axis.count[std::size_t(d)] = n;
  }
  return axis;
}

// One pass along rows (`alongRows`) or columns of a w × h float plane;
// values kept to the byte range between passes, as ImageMagick does.
std::vector<float> stretchPass(const std::vector<float>& in, std::int64_t w, std::int64_t h, const Axis& axis,
                               bool alongRows, std::int64_t length) {
  const std::int64_t ow = alongRows ? length : w, oh = alongRows ? h : length;
  std::vector<float> out(std::size_t(ow) * std::size_t(oh));
  // Workers share the input and write only their own output rows, so no locking is needed.
  platform::parallel_for(0, static_cast<int>(oh), [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      float* o = out.data() + std::size_t(y) * std::size_t(ow);
      for (std::int64_t x = 0; x < ow; ++x) {
        // A row pass picks its taps by x; a column pass uses the same taps for the whole output
        // row.
        const std::int64_t d = alongRows ? x : y;
        const float* wt = axis.weights.data() + std::size_t(d) * axis.taps;
        const std::int32_t first = axis.first[std::size_t(d)];
        float v = 0;
        for (std::int32_t k = 0; k < axis.count[std::size_t(d)]; ++k) {
          const std::size_t at = alongRows ? std::size_t(y) * std::size_t(w) + std::size_t(first + k)
                                           : std::size_t(first + k) * std::size_t(w) + std::size_t(x);
          v += wt[k] * in[at];
        }
        // Without this, overshoot would feed the second pass and could leave the byte range before
        // the final cast.
        o[x] = std::clamp(v, 0.0f, 255.0f);
      }
    }
  }, 8);
  return out;
}

// The grey source stretched to width × height, rows packed; the cheaper
// pass order first, as ImageMagick picks it.
bool stretchGrey(const std::vector<std::uint8_t>& grey, std::int32_t sw, std::int32_t sh, std::int64_t width,
                 std::int64_t height, std::string& out) {
  const Axis ax = axisFor(sw, width), ay = axisFor(sh, height);
  try {
    std::vector<float> plane(grey.begin(), grey.end());
    const bool rowsFirst = double(width) * double(sh + height) > double(height) * double(sw + width);
    if (rowsFirst) {
      plane = stretchPass(plane, sw, sh, ax, true, width);
      // The first pass changed only the width, so the plane is now width × sh; the other branch
      // hands on sw × height in the same way.
      plane = stretchPass(plane, width, sh, ay, false, height);
    } else {
      plane = stretchPass(plane, sw, sh, ay, false, height);
      plane = stretchPass(plane, sw, height, ax, true, width);
    }
    // `out` must already hold width × height bytes, as nothing here resizes it.
    platform::parallel_for(0, static_cast<int>(height), [&](int begin, int end) {
      const std::size_t last = std::size_t(end) * std::size_t(width);
      for (std::size_t i = std::size_t(begin) * std::size_t(width); i < last; ++i)
        out[i] = static_cast<char>(static_cast<std::uint8_t>(std::lround(plane[i])));
    }, 16);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

// Sizes are rounded on their own and not as far edges: (10.7, 4.2, 0.3, 5.5) gives [10, 4, 11,
// 10]. The minimum of 1 keeps a very thin selection from becoming an empty box.
std::vector<std::int64_t> segmentBox(double x, double y, double width, double height) {
  const auto left = static_cast<std::int64_t>(std::floor(x));
  const auto top = static_cast<std::int64_t>(std::floor(y));
  const std::int64_t w = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::round(width)));
  const std::int64_t h = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::round(height)));
  return {left, top, left + w, top + h};
}

std::optional<std::string> maskPlaneFromPNG(const std::string& png, std::int64_t width, std::int64_t height,
                                            std::uint64_t maxPixels) {
  // Checked before the decode, so that an impossible size costs no work.
  if (!planeSizeOK(width, height)) return std::nullopt;
  std::optional<DecodedMask> mask = decodeMask(png, maxPixels);
  if (!mask) return std::nullopt;
  std::vector<std::uint8_t> grey(std::size_t(mask->width) * std::size_t(mask->height));
  for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = greyOf(mask->rgba.data() + i * 4);
  std::optional<std::string> out = allocatePlane(width, height, 0);
  if (!out) return std::nullopt;
  // A mask of the picture's own size is taken as it is.
  if (mask->width == width && mask->height == height) {
    // Copying matters beyond speed: the cubic would soften the mask even at equal size.
    std::copy(grey.begin(), grey.end(), out->begin());
    return out;
  }
  if (!stretchGrey(grey, mask->width, mask->height, width, height, *out)) return std::nullopt;
  return out;
}

std::optional<std::string> maskPlaneInBox(const std::string& png, std::int64_t width, std::int64_t height,
                                          const WexoNvrRect& box, std::uint64_t maxPixels) {
  if (!planeSizeOK(width, height)) return std::nullopt;
  std::optional<DecodedMask> mask = decodeMask(png, maxPixels);
  if (!mask) return std::nullopt;
  std::optional<std::string> out = allocatePlane(width, height, 0);
  if (!out) return std::nullopt;
  // An empty box means the whole plane here, while alphaPlaneFromLayerPNG falls back to the mask's
  // own size.
  const WexoNvrRect area = box.width > 0 && box.height > 0 ? box : WexoNvrRect{0, 0, double(width), double(height)};
  drawNearest(*out, width, height, *mask, area, greyOf);
  return out;
}

std::optional<std::string> alphaPlaneFromLayerPNG(const std::string& png, std::int64_t width, std::int64_t height,
                                                  const std::optional<WexoNvrRect>& box, std::uint64_t maxPixels) {
  if (!planeSizeOK(width, height)) return std::nullopt;
  std::optional<DecodedMask> mask = decodeMask(png, maxPixels);
  if (!mask) return std::nullopt;
  std::optional<std::string> out = allocatePlane(width, height, 0);
  if (!out) return std::nullopt;
  // At its own size the scale is 1, so each pixel maps to itself; a 300 × 200 result on a larger
  // plane fills only the top left corner, and a larger one is cut at the plane's edges.
  const WexoNvrRect area = box && box->width > 0 && box->height > 0
                               ? *box
                               : WexoNvrRect{0, 0, double(mask->width), double(mask->height)};
  drawNearest(*out, width, height, *mask, area, [](const std::uint8_t* p) { return p[3]; });
  return out;
}

std::optional<std::int64_t> intArgument(const nlohmann::json& arguments, const char* key) {
  if (!arguments.is_object()) return std::nullopt;
  const auto it = arguments.find(key);
  if (it == arguments.end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_float()) {
    const double v = it->get<double>();
    // The bound lies just inside the 64-bit range, so the cast below is defined. Fractions are cut
    // toward zero: 3.9 gives 3 and -3.9 gives -3.
    if (!std::isfinite(v) || v >= 9.2e18 || v <= -9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(v);
  }
  if (!it->is_string()) return std::nullopt;
  std::string text = it->get<std::string>();
  std::size_t start = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    start = 1;
  }
  if (start >= text.size()) return std::nullopt;
  // from_chars accepts a minus of its own, so without this test "--5" would pass and come out as
  // 5.
  if (text[start] < '0' || text[start] > '9') return std::nullopt;
  std::int64_t value = 0;
  const char* begin = text.data() + start;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // Refuses trailing text such as "12px" as well as overflow. As the sign is already gone, the
  // lowest 64-bit value overflows too and is refused.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return negative ? -value : value;
}

std::string layerNameOf(const std::string& resultName) {
  // Exact and case-sensitive: ".PNG" stays, and a name that is just ".png" becomes empty.
  if (resultName.size() >= 4 && resultName.compare(resultName.size() - 4, 4, ".png") == 0)
    return resultName.substr(0, resultName.size() - 4);
  return resultName;
}

std::string percentText(double share) {
  char text[32];
  // Rounds to a whole number: 0.256 gives "26 %".
  std::snprintf(text, sizeof text, "%.0f %%", share * 100);
  return text;
}

}  // namespace brenlow::nuvra
