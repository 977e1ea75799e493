/*
 * Shrinks a layer's colour planes and alpha by a whole-number factor for previewing. A caller can
 * get the factor from the longer side and a size limit, and the reduction turns it into output
 * sides that round up, so a partial block at the edge still gets a pixel. Each colour plane is
 * averaged with alpha as the weight, then alpha is averaged by itself. Results are handed over
 * only once they are all complete.
 */
#include "raster-engine/filters/gallery_reduction.h"

#include <algorithm>

#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::filters {

std::int64_t gallery_reduction_factor(std::int32_t width, std::int32_t height, std::int64_t max_dim) {
  const std::int64_t side = std::max(width, height);
  if (max_dim < 1 || max_dim >= side) return 1;
  // Rounding up keeps the reduced side within the limit: 1000 against 300 gives 1299 / 300 = 4 and
  // a side of 250, where a factor of 3 would give 334.
  return (side + max_dim - 1) / max_dim;
}

std::int32_t gallery_reduced_side(std::int32_t side, std::int64_t factor) {
  if (factor < 1) factor = 1;
  return static_cast<std::int32_t>(std::max<std::int64_t>(1, (side + factor - 1) / factor));
}

namespace {

// Each output sample: Σ(w·v) / Σw rounded half up over its block, w the
// weight plane's byte (255 everywhere when null); 0 where Σw is 0.
void reduce_plane(const Plane8& source, const Plane8* weights, std::int32_t f, Plane8& out) {
  fast::parallel_bands({0, 0, out.rows, out.cols}, 0, [&](const IRect& band) {
    for (std::int32_t oy = band.top; oy < band.bottom; ++oy) {
      const std::int32_t y0 = oy * f, y1 = std::min(source.rows, y0 + f);
      std::uint8_t* d = out.row(oy);
      for (std::int32_t ox = 0; ox < out.cols; ++ox) {
        const std::int32_t x0 = ox * f, x1 = std::min(source.cols, x0 + f);
        // The sums are 64-bit because a 300 x 300 block of full values at full weight already
        // passes 32 bits.
        std::uint64_t sum = 0, weight = 0;
        for (std::int32_t y = y0; y < y1; ++y) {
          const std::uint8_t* s = source.row(y);
          const std::uint8_t* w = weights != nullptr ? weights->row(y) : nullptr;
          for (std::int32_t x = x0; x < x1; ++x) {
            const std::uint32_t a = w != nullptr ? w[x] : 255u;
            sum += std::uint64_t{a} * s[x];
            weight += a;
          }
        }
        // Adding half the weight rounds to nearest: values 200 and 90 with alpha 255 and 0 give
        // (51000 + 127) / 255 = 200, so the transparent 90 leaves no trace.
        d[ox] = weight == 0 ? std::uint8_t{0} : static_cast<std::uint8_t>((sum + weight / 2) / weight);
      }
    }
  });
}

}  // namespace

bool reduce_for_gallery(const std::vector<Plane8>& planes, const Plane8* alpha, std::int64_t factor,
                        std::vector<Plane8>& out_planes, std::optional<Plane8>& out_alpha) {
  out_planes.clear();
  out_alpha.reset();
  if (planes.empty() || !planes[0].has_data()) return false;
  const std::int32_t rows = planes[0].rows, cols = planes[0].cols;
  // Alpha of another size is dropped rather than refused: colour is then weighted evenly and
  // out_alpha stays empty.
  if (alpha != nullptr && (alpha->rows != rows || alpha->cols != cols)) alpha = nullptr;
  // A factor beyond the longer side would change nothing, since one block already covers the
  // plane; the clamp also makes the narrowing to 32 bits lossless.
  const std::int32_t f = static_cast<std::int32_t>(std::clamp<std::int64_t>(factor, 1, std::max(rows, cols)));
  const std::int32_t out_rows = gallery_reduced_side(rows, f), out_cols = gallery_reduced_side(cols, f);
  auto reduced = [&](const Plane8& source, const Plane8* weights) {
    // Cloning keeps the colour under fully transparent pixels, which the weighted mean would turn
    // to 0.
    if (f == 1) return source.clone();
    Plane8 out = Plane8::allocate(out_rows, out_cols);
    if (out.has_data()) reduce_plane(source, weights, f, out);
    return out;
  };
  // Planes collect here so that a failure midway leaves out_planes empty instead of partly filled.
  std::vector<Plane8> result;
  for (const Plane8& p : planes) {
    if (p.rows != rows || p.cols != cols) return false;
    result.push_back(reduced(p, alpha));
    if (!result.back().has_data()) return false;
  }
  if (alpha != nullptr) {
    out_alpha = reduced(*alpha, nullptr);
    if (!out_alpha->has_data()) {
      out_alpha.reset();
      return false;
    }
  }
  out_planes = std::move(result);
  return true;
}

}  // namespace photodoc::filters
