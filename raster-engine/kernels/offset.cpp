/*
 * Shifts a plane by copying whole runs of samples instead of computing each pixel. For each
 * destination row the source row is settled first by the edge mode, then the row is assembled from
 * at most a left fill, one copied run and a right fill, or from two copied runs when wrapping.
 * Rows do not depend on one another, so bands may run in any order.
 */
#include "raster-engine/kernels/offset.h"

#include <algorithm>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

// The remainder of v by n (n > 0) in 0..n-1.
std::int64_t wrapped(std::int64_t v, std::int64_t n) { return ((v % n) + n) % n; }

}  // namespace

template <typename View>
bool offset_impl(const View& source, const View& destination, const IRect& rect, int down, int right, OffsetEdge edge,
                 typename SampleTraits<View>::Sample background, std::string* error) {
  using Sample = typename SampleTraits<View>::Sample;
  if (!check_views(source, destination, rect, error)) return false;
  // The unsigned cast also rejects negative values.
  if (static_cast<std::uint32_t>(edge) > 2) return refuse(error, "unknown Offset edge mode");
  const std::int64_t w = rect.width();
  const std::int64_t rows = source.rows, cols = source.cols;
  parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      Sample* out = destination.row(i);
      // 64-bit arithmetic keeps a large shift from overflowing before it is wrapped or clamped.
      std::int64_t s = static_cast<std::int64_t>(rect.top) + i - down;
      if (edge == OffsetEdge::wrap) {
        s = wrapped(s, rows);
      } else if (edge == OffsetEdge::repeat) {
        s = std::clamp<std::int64_t>(s, 0, rows - 1);
      } else if (s < 0 || s >= rows) {
        std::fill_n(out, w, background);
        continue;
      }
      const Sample* in = source.row(static_cast<std::int32_t>(s));
      std::int64_t p = static_cast<std::int64_t>(rect.left) - right;
      if (edge == OffsetEdge::wrap) {
        const std::int64_t o = wrapped(p, cols);
        // The run up to the right edge, then the rest from column 0: with 10 columns, w = 10 and
        // right = 3, p = -3, o = 7, so columns 7..9 come first and 0..6 follow. One wrap suffices
        // while the rect is no wider than the source.
        const std::int64_t first = std::min(cols - o, w);
        std::copy_n(in + o, first, out);
        std::copy_n(in, w - first, out + first);
        continue;
      }
      const Sample left_fill = edge == OffsetEdge::repeat ? in[0] : background;
      const Sample right_fill = edge == OffsetEdge::repeat ? in[cols - 1] : background;
      std::int64_t k = 0;
      if (p < 0) {
        k = std::min(w, -p);
        std::fill_n(out, k, left_fill);
        p = 0;
      }
      // Zero when the shift moves the rect wholly past either side; the fills then cover the row.
      // With 10 columns, w = 10 and right = -3, p is 3, 7 samples are copied and 3 are filled.
      const std::int64_t copied = p < cols ? std::min(w - k, cols - p) : 0;
      if (copied > 0) std::copy_n(in + p, copied, out + k);
      std::fill(out + k + copied, out + w, right_fill);
    }
  });
  return true;
}

// The template body is visible only here, so a further view type needs its own instantiation.
template bool offset_impl<View8>(const View8&, const View8&, const IRect&, int, int, OffsetEdge, std::uint8_t,
                                 std::string*);
template bool offset_impl<View16>(const View16&, const View16&, const IRect&, int, int, OffsetEdge, std::uint16_t,
                                  std::string*);

}  // namespace photodoc::fast
