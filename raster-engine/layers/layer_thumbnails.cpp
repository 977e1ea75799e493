/*
 * Makes small RGBA previews of a pixel layer or a layer mask by averaging at most two samples per
 * axis for each output pixel, so the sampling work follows the preview's size and not the
 * source's. Both entry functions reject unusable input before touching `out`, then build a
 * SampleGrid, which fits the area into the maximum and works out the sample offsets once per row
 * and column. Its fill visits the output pixels and lets a callback average the samples. Layer
 * colours are weighted by alpha; masks become opaque grey.
 */
#include "raster-engine/layers/layer_thumbnails.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"
#include "platform/perf_log.h"
#include "raster-engine/layers/layer_tree_queries.h"

namespace photodoc {

namespace {

// The sample offsets of every output column (or row), computed once.
struct SampleAxis {
  std::vector<std::int32_t> first;
  std::vector<std::int32_t> second;  // equals first when one sample
  std::vector<std::int32_t> count;

  // With `out` 0 the loop does not run, which lets SampleGrid build empty placeholder axes.
  SampleAxis(std::int32_t out, std::int32_t source) : first(out), second(out), count(out) {
    for (std::int32_t i = 0; i < out; ++i) {
      std::int32_t offsets[2];
      count[i] = thumbnail_samples(i, out, source, offsets);
      first[i] = offsets[0];
      // With one sample this reads offsets[0], so the unset second element is never touched.
      second[i] = offsets[count[i] - 1];
    }
  }
};

// Calls `sample(row, col)` for each sample of output pixel (y, x) and
// returns how many there were.
template <class Sample>
std::int32_t for_each_sample(const SampleAxis& rows, const SampleAxis& cols, std::int32_t y, std::int32_t x,
                             Sample&& sample) {
  // Combines the row and column samples, giving 1, 2 or 4 calls. The returned count includes
  // samples the callback chose to skip, which the alpha average depends on.
  for (std::int32_t a = 0; a < rows.count[y]; ++a) {
    const std::int32_t r = a == 0 ? rows.first[y] : rows.second[y];
    for (std::int32_t b = 0; b < cols.count[x]; ++b) sample(r, b == 0 ? cols.first[x] : cols.second[x]);
  }
  return rows.count[y] * cols.count[x];
}

// The output size and sample offsets of one area fitted into a maximum.
struct SampleGrid {
  std::int32_t width = 0;
  std::int32_t height = 0;
  SampleAxis rows;
  SampleAxis cols;

  SampleGrid(const IRect& area, std::int32_t max_width, std::int32_t max_height)
      : rows(0, 1), cols(0, 1) {
    // The size must be known before the axes can be built, hence the placeholders above. The area
    // must not be empty, as its sides are divisors; both callers test that first.
    thumbnail_size(area, max_width, max_height, &width, &height);
    rows = SampleAxis(height, area.height());
    cols = SampleAxis(width, area.width());
  }

  // `out` as width x height RGBA pixels, cleared, each handed to
  // `pixel(samples, o)`: o its four bytes, samples(sample) the
  // for_each_sample of its place.
  template <class Pixel>
  void fill(std::vector<std::uint8_t>& out, Pixel&& pixel) const {
    // Clearing first means a callback that returns early leaves a fully transparent pixel,
    // whatever the buffer held before.
    out.assign(static_cast<std::size_t>(width) * height * 4, 0);
    for (std::int32_t y = 0; y < height; ++y) {
      for (std::int32_t x = 0; x < width; ++x) {
        const auto samples = [&](auto&& sample) { return for_each_sample(rows, cols, y, x, sample); };
        pixel(samples, out.data() + (static_cast<std::size_t>(y) * width + x) * 4);
      }
    }
  }
};

}  // namespace

void thumbnail_size(const IRect& area, std::int32_t max_width, std::int32_t max_height, std::int32_t* width,
                    std::int32_t* height) {
  // The tighter side decides and 1.0 forbids enlarging. An area 4000 wide and 3000 high into 256 x
  // 256 gives s = 0.064 and 256 x 192. A strip 5000 x 4 into 100 x 100 would round to height 0 and
  // is kept at 1.
  const double s = std::min({static_cast<double>(max_height) / area.height(),
                             static_cast<double>(max_width) / area.width(), 1.0});
  *width = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::round(s * area.width())));
  *height = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::round(s * area.height())));
}

std::int32_t thumbnail_samples(std::int32_t i, std::int32_t out, std::int32_t source, std::int32_t offsets[2]) {
  // Output cell i covers source offsets r0 up to but not including r1. The product is taken in 64
  // bits because i * source can exceed 32.
  const auto r0 = static_cast<std::int32_t>(static_cast<std::int64_t>(i) * source / out);
  const auto r1 = static_cast<std::int32_t>(static_cast<std::int64_t>(i + 1) * source / out);
  // At least one source position is used even if the cell is empty, as when `out` is larger than
  // `source`.
  const std::int32_t n = std::max(r1, r0 + 1) - r0;
  if (n == 1) {
    offsets[0] = r0;
    return 1;
  }
  // The samples sit about a quarter and three quarters into the cell. With 100 source pixels on 10
  // outputs, cell 0 spans 0 to 9 and reads 2 and 7. For n = 2 they are 0 and 1, so they stay
  // distinct and inside the cell.
  offsets[0] = r0 + n / 4;
  offsets[1] = r0 + 3 * n / 4;
  return 2;
}

bool layer_thumbnail(const DivuzDocument& document, std::uint64_t layer_id, std::int32_t max_width,
                     std::int32_t max_height, std::vector<std::uint8_t>& out, std::int32_t* out_width,
                     std::int32_t* out_height, bool canvas_area) {
  const Layer* found = document.layers.find(layer_id);
  if (found == nullptr || !found->is_pixel() || max_width <= 0 || max_height <= 0) return false;
  const auto& layer = static_cast<const PixelLayer&>(*found);
  if (layer.planes.empty()) return false;
  // The canvas area shows the layer where it sits in the document; its own bounds show just the
  // layer, fitted to the preview.
  const IRect area = canvas_area ? IRect{0, 0, document.height, document.width} : layer.bounds;
  if (area.empty()) return false;
  const double start = platform::now_ms();

  const SampleGrid grid(area, max_width, max_height);
  const std::int32_t width = grid.width;
  const std::int32_t height = grid.height;
  grid.fill(out, [&](const auto& samples, std::uint8_t* o) {
    std::uint64_t sum_a = 0, sum_r = 0, sum_g = 0, sum_b = 0;
    const std::int32_t k = samples([&](std::int32_t r, std::int32_t c) {
      // Turns an offset in the area into one in the layer's planes: canvas row 50 of a layer whose
      // top is 30 is plane row 20. Samples off the layer are skipped here but still counted in k,
      // so they act as transparent.
      const std::int32_t row = area.top + r - layer.bounds.top;
      const std::int32_t col = area.left + c - layer.bounds.left;
      if (row < 0 || col < 0 || row >= layer.bounds.height() || col >= layer.bounds.width()) return;
      std::uint8_t px[4];
      layer_pixel_rgba(document, layer, row, col, px);
      sum_a += px[3];
      // Weighting by alpha keeps the hidden colour of transparent pixels out of the result.
      sum_r += static_cast<std::uint64_t>(px[3]) * px[0];
      sum_g += static_cast<std::uint64_t>(px[3]) * px[1];
      sum_b += static_cast<std::uint64_t>(px[3]) * px[2];
    });
    // Nothing visible was sampled: the pixel stays cleared, and the divisions by sum_a below are
    // avoided.
    if (sum_a == 0) return;
    o[0] = static_cast<std::uint8_t>((sum_r + sum_a / 2) / sum_a);
    o[1] = static_cast<std::uint8_t>((sum_g + sum_a / 2) / sum_a);
    o[2] = static_cast<std::uint8_t>((sum_b + sum_a / 2) / sum_a);
    // Alpha is divided by all samples, colour by alpha alone. Two opaque samples and two off the
    // layer give (510 + 2) / 4 = 128 with the colour undimmed; adding half the divisor rounds to
    // nearest.
    o[3] = static_cast<std::uint8_t>((sum_a + static_cast<std::uint64_t>(k) / 2) / static_cast<std::uint64_t>(k));
  });
  if (out_width) *out_width = width;
  if (out_height) *out_height = height;
  if (platform::perf_log_enabled()) {
    // Four samples per output pixel is an upper bound, since a source that is not reduced on an
    // axis takes just one there.
    platform::perf_log("  layer_thumbnail " + std::to_string(width) + "x" + std::to_string(height) + " from " +
                       std::to_string(area.width()) + "x" + std::to_string(area.height()) + " (~" +
                       platform::format_fixed(static_cast<double>(width) * height * 4 / 1e6, 3) + " Mpx sampled, was " +
                       platform::format_fixed(static_cast<double>(area.width()) * area.height() / 1e6, 1) + ") " +
                       platform::perf_ms(platform::now_ms() - start) + " ms");
  }
  return true;
}

namespace layer_ops {

bool mask_thumbnail(const DivuzDocument& document, std::uint64_t layer_id, std::int32_t max_width,
                    std::int32_t max_height, std::vector<std::uint8_t>& out, std::int32_t* out_width,
                    std::int32_t* out_height) {
  const Layer* layer = document.layers.find(layer_id);
  if (layer == nullptr || !layer->mask || !layer->mask->plane.has_data() || max_width <= 0 || max_height <= 0)
    return false;
  // The preview always covers the whole canvas, so r and c are document coordinates and go to
  // value_at unchanged, also where they lie outside the mask's bounds.
  const IRect area{0, 0, document.height, document.width};
  if (area.empty()) return false;
  const LayerMask& mask = *layer->mask;
  const SampleGrid grid(area, max_width, max_height);
  grid.fill(out, [&](const auto& samples, std::uint8_t* o) {
    std::uint32_t sum = 0;
    const std::int32_t k = samples([&](std::int32_t r, std::int32_t c) { sum += mask.value_at(r, c); });
    // A rounded plain mean: samples 255, 255, 0 and 0 give (510 + 2) / 4 = 128.
    const auto grey = static_cast<std::uint8_t>((sum + static_cast<std::uint32_t>(k) / 2) / k);
    o[0] = o[1] = o[2] = grey;
    o[3] = 255;
  });
  if (out_width) *out_width = grid.width;
  if (out_height) *out_height = grid.height;
  return true;
}

}  // namespace layer_ops

}  // namespace photodoc
