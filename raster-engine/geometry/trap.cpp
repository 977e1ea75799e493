/*
 * Spreads three ink plates under black by replacing bytes with a minimum over a square window. The
 * square is split into a pass along the rows, kept in a buffer, and a pass down the columns, after
 * which only pixels under heavy black are written back. The column pass has two routes, chosen by
 * window height. The document-level entry checks the layer, records the planes in a history
 * transaction, runs the kernel on views of them, and commits or rolls back.
 */
#include "raster-engine/geometry/trap.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc::fast {

// Cuts the line into blocks of one window length, so that a full window is either a block or the
// end of one and the start of the next. Two running minima then answer it with one comparison. The
// destination must not overlap the source, because windows cut short at a line end read source
// samples after earlier results are written.
void min_filter_line_u8(const std::uint8_t* source, std::ptrdiff_t source_step, std::uint8_t* destination,
                        std::ptrdiff_t destination_step, int count, int radius, std::uint8_t* scratch1,
                        std::uint8_t* scratch2) {
  if (count <= 0) return;
  const int r = std::max(0, radius);
  const int w = 2 * r + 1;
  // Forward minimum from each block's start, backward minimum to its end.
  for (int i = 0; i < count; ++i) {
    const std::uint8_t v = source[i * source_step];
    scratch1[i] = i % w == 0 ? v : std::min(scratch1[i - 1], v);
  }
  for (int i = count - 1; i >= 0; --i) {
    const std::uint8_t v = source[i * source_step];
    // The last block may be shorter than w, so the backward run also starts at the final sample.
    scratch2[i] = (i + 1) % w == 0 || i == count - 1 ? v : std::min(scratch2[i + 1], v);
  }
  for (int i = 0; i < count; ++i) {
    const int lo = std::max(i - r, 0), hi = std::min(i + r, count - 1);
    std::uint8_t m;
    // With radius 1, the window 2 to 4 crosses from block 0 to block 1: scratch2[2] covers sample
    // 2 and scratch1[4] covers 3 and 4.
    if (lo / w != hi / w) {
      m = std::min(scratch1[hi], scratch2[lo]);
    } else if (lo % w == 0 && hi - lo + 1 == w) {
      m = scratch1[hi];
    } else {
      // Reached only by a clamped window that lies inside one block without filling it, such as
      // samples 0 to 2 at radius 2, so neither running minimum fits it exactly.
      m = source[lo * source_step];
      for (int j = lo + 1; j <= hi; ++j) m = std::min(m, source[j * source_step]);
    }
    destination[i * destination_step] = m;
  }
}

void trap_parallel_for(int count, const std::function<void(int first, int end)>& band) {
  if (count <= 0) return;
  platform::parallel_bands(count, 64, 0, band);
}

namespace {

bool usable(const GeoPlane<const std::uint8_t>& v) { return v.valid(); }

// Windows up to this many rows are taken row by row, whole rows at a time;
// taller ones go down the columns at constant cost per sample.
constexpr int kDirectRows = 41;

// The minimum over [x - r, x + r] of one row, clamped at its ends, by
// doubling: plain loops over whole rows that the compiler vectorises.
// `a` and `b` hold count + 2r samples.
void row_min_u8(const std::uint8_t* source, int count, int r, std::uint8_t* __restrict a, std::uint8_t* __restrict b,
                std::uint8_t* __restrict out) {
  const int length = count + 2 * r;
  // Repeating the end samples clamps the window without branches: the copies equal a sample
  // already inside it, so the minimum doesn't change. The row needs at least one sample.
  std::fill(a, a + r, source[0]);
  std::copy(source, source + count, a + r);
  std::fill(a + r + count, a + length, source[count - 1]);
  const int w = 2 * r + 1;
  int span = 1;
  // Each round makes a[i] cover twice as many samples, stopping at the largest power of two within
  // w. For r = 2, w is 5 and span ends at 4.
  while (2 * span <= w) {
    const int n = length - span;
    for (int i = 0; i < n; ++i) b[i] = std::min(a[i], a[i + span]);
    std::copy(a + n, a + length, b + n);  // the last span: nothing beyond to take
    std::swap(a, b);
    span *= 2;
  }
  // a[i] is now the minimum over [i, i + span); two such spans cover w.
  const int tail = w - span;
  // The two spans may overlap, which a minimum allows: with w = 5, they start at i and i + 1 and
  // cover five samples. The padding of r puts that window's centre on source[i].
  for (int i = 0; i < count; ++i) out[i] = std::min(a[i], a[i + tail]);
}

// The minimum of rows lo…hi (inclusive) of a cols-wide image.
void column_min_u8(const std::uint8_t* image, int cols, int lo, int hi, std::uint8_t* __restrict out) {
  const auto at = [&](int y) { return image + static_cast<std::size_t>(y) * cols; };
  std::copy(at(lo), at(lo) + cols, out);
  for (int y = lo + 1; y <= hi; ++y) {
    const std::uint8_t* __restrict line = at(y);
    for (int x = 0; x < cols; ++x) out[x] = std::min(out[x], line[x]);
  }
}

void select_under_black(std::uint8_t* __restrict plate, const std::uint8_t* __restrict black,
                        const std::uint8_t* __restrict spread, int cols) {
  // Bytes below 128 are the heavier half of the black. A window holds its own pixel, so a plate
  // byte can only fall, adding ink; other pixels keep theirs.
  for (int x = 0; x < cols; ++x) plate[x] = black[x] < 128 ? spread[x] : plate[x];
}

}  // namespace

bool trap_cmy_under_black_u8(const GeoPlane<std::uint8_t>* plates, const GeoPlane<const std::uint8_t>& black,
                             int width, std::string* error) {
  if (!usable(black)) return refuse(error, "Trap: the black plate is empty");
  if (plates == nullptr) return refuse(error, "Trap: the ink plates do not share one geometry");
  // Every refusal comes before the first write, so a failed call leaves all plates as they were.
  for (int p = 0; p < 3; ++p)
    if (!plates[p].valid() || plates[p].rows != black.rows || plates[p].cols != black.cols)
      return refuse(error, "Trap: the ink plates do not share one geometry");
  if (width <= 0) return true;
  const int rows = black.rows, cols = black.cols;
  // A window past the image's edge adds nothing: the line ends clamp it.
  const int rh = std::min(width, cols - 1), rv = std::min(width, rows - 1);
  const std::size_t area = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  // Holds the row minima of one plate at a time. It is filled completely before that plate is
  // written, so spreading works from the original ink and not from pixels already spread.
  std::vector<std::uint8_t> across(area);
  for (int p = 0; p < 3; ++p) {
    const GeoPlane<std::uint8_t>& plate = plates[p];
    trap_parallel_for(rows, [&](int first, int end) {
      // Scratch rows belong to one band, since bands may run at the same time.
      std::vector<std::uint8_t> a(static_cast<std::size_t>(cols + 2 * rh)), b(a.size());
      for (int y = first; y < end; ++y)
        row_min_u8(plate.row(y), cols, rh, a.data(), b.data(), across.data() + static_cast<std::size_t>(y) * cols);
    });
    // Up to rv = 20 the window is at most 41 rows and is scanned directly. trap() allows 10
    // pixels, at most 21 rows, so it stays on this route.
    if (2 * rv + 1 <= kDirectRows) {
      trap_parallel_for(rows, [&](int first, int end) {
        std::vector<std::uint8_t> spread(static_cast<std::size_t>(cols));
        for (int y = first; y < end; ++y) {
          const int lo = std::max(0, y - rv), hi = std::min(rows - 1, y + rv);
          column_min_u8(across.data(), cols, lo, hi, spread.data());
          select_under_black(plate.row(y), black.row(y), spread.data(), cols);
        }
      });
      continue;
    }
    std::vector<std::uint8_t> down(area);
    // Bands are split over columns here, each read and written with a step of `cols`, so no two
    // bands touch the same samples of `down`.
    trap_parallel_for(cols, [&](int first, int end) {
      std::vector<std::uint8_t> s1(static_cast<std::size_t>(rows)), s2(static_cast<std::size_t>(rows));
      for (int x = first; x < end; ++x)
        min_filter_line_u8(across.data() + x, cols, down.data() + x, cols, rows, rv, s1.data(), s2.data());
    });
    // Write-back waits until every column is done, because each row needs samples from all of the
    // column bands.
    trap_parallel_for(rows, [&](int first, int end) {
      for (int y = first; y < end; ++y)
        select_under_black(plate.row(y), black.row(y), down.data() + static_cast<std::size_t>(y) * cols, cols);
    });
  }
  return true;
}

}  // namespace photodoc::fast

namespace photodoc::geometry_ops {

bool trap(DivuzDocument& document, History& history, std::uint64_t layer_id, int width, std::string* error) {
  if (document.mode != Mode::CMYK) return refuse(error, "Trap works only in CMYK Color mode.");
  // Returns before the transaction opens, so a zero width leaves no history step; the colour mode
  // is still checked first.
  if (width < 1) return true;
  if (width > 10) return refuse(error, "Trap width must be from 1 to 10 pixels.");
  if (history.open) return refuse(error, "a history step is already open");
  Layer* found = document.layers.find(layer_id);
  if (found == nullptr || !found->is_pixel()) return refuse(error, "the active layer is not a pixel layer");
  auto& layer = static_cast<PixelLayer&>(*found);
  if (layer.planes.size() < 4) return refuse(error, "the layer does not have four CMYK ink planes");
  for (int p = 0; p < 4; ++p)
    if (!layer.planes[static_cast<std::size_t>(p)].has_data())
      return refuse(error, "the layer does not have four CMYK ink planes");
  PixelTx tx(history, document, "Trap", error);
  if (!tx.is_open()) return false;
  // The three ink planes are recorded before the kernel overwrites them. Black is only read and
  // needs no record.
  for (int p = 0; p < 3; ++p) tx.touch_plane_rect(layer_id, make_edit_target(kColourPlaneTarget, p), layer.bounds);
  fast::GeoPlane<std::uint8_t> plates[3];
  for (int p = 0; p < 3; ++p) plates[p] = fast::to_view(layer.planes[static_cast<std::size_t>(p)]);
  const fast::View8 k = fast::to_view(layer.planes[3]);
  const fast::GeoPlane<const std::uint8_t> black{k.data, k.cols, k.rows, k.stride};
  // The kernel can still refuse here, for example when a plate's size differs from the black
  // one's, and the open step is then rolled back.
  if (!fast::trap_cmy_under_black_u8(plates, black, width, error)) {
    tx.rollback();
    return false;
  }
  tx.mark_dirty(layer_id, layer.bounds);
  tx.commit();
  return true;
}

}  // namespace photodoc::geometry_ops
