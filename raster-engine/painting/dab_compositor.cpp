// The paint dab: every pixel is recomputed from the stroke's snapshot and
// its accumulated coverage, so overlapping dabs of one stroke never pass
// the stroke's opacity. Modes other than Normal, Darken, Lighten and Color
// Only blend through the layer compositor's kernels, so a dab in a mode
// gives the colour a layer in that mode would.

#include <algorithm>
#include <mutex>

#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/compositor/plane_blend.h"
#include "raster-engine/painting/dab_engine.h"

namespace photodoc {

namespace {

// Product of two bytes taken as fractions of 255, rounded to nearest. 255 leaves the other factor
// unchanged and 0 gives 0.
inline std::uint32_t mul(std::uint32_t x, std::uint32_t y) { return (x * y + 127) / 255; }
// Weighted mean with w out of 255: 0 returns orig exactly and 255 returns target exactly. It
// serves 16-bit values as well, since 255 * 65535 + 127 still fits in 32 bits.
inline std::uint32_t mix(std::uint32_t orig, std::uint32_t target, std::uint32_t w) {
  return ((255 - w) * orig + w * target + 127) / 255;
}

// Share of the new colour when alpha a is laid over alpha b.
const std::uint8_t* over_weight_table() {
  // Indexed by a * 256 + b and built on first use; call_once lets several threads ask at the same
  // time. With a = b = 128 the joint alpha n is 192 and the new colour's share 170. Over an opaque
  // pixel the share is a itself, over an empty one it is 255 for any a above 0.
  static std::uint8_t table[256 * 256];
  static std::once_flag once;
  std::call_once(once, [] {
    for (std::uint32_t a = 0; a < 256; ++a) {
      for (std::uint32_t b = 0; b < 256; ++b) {
        const std::uint32_t n = (255 * a + b * (255 - a) + 127) / 255;
        table[a * 256 + b] = n == 0 ? 0 : static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (255 * a + n / 2) / n));
      }
    }
  });
  return table;
}

}  // namespace

void DabEngine::dab_paint(const IRect& rect, const BrushTip& tip, std::int32_t row0, std::int32_t col0,
                          const DabParams& dab) {
  const std::int32_t n = static_cast<std::int32_t>(planes_.size());
  const bool colour_mode = params_.mode == BrushPaintMode::color && params_.rgb_planes && n == 3;
  if (colour_mode) {
    // The table holds the blended colour for each of the 256 greys and depends on the dab colour
    // alone, so it is rebuilt only when the packed colour differs from the last one.
    const std::int32_t key = dab.colour[0] * 65536 + dab.colour[1] * 256 + dab.colour[2];
    if (key != colour_key_) {
      colour_key_ = key;
      for (std::uint32_t j = 0; j < 256; ++j) {
        const std::uint8_t grey[3] = {static_cast<std::uint8_t>(j), static_cast<std::uint8_t>(j),
                                      static_cast<std::uint8_t>(j)};
        blend::color_u8(grey, dab.colour, colour_table_ + j * 3);
      }
    }
  }
  // The stroke buffers are cells of 256 columns: the rectangle is painted
  // in slices that stay inside one cell, and for the clone stamp inside one
  // cell of the source (or wholly off the plane) as well.
  const bool fast = solid_tip_ && dab.dab_alpha == 255 && &tip == &params_.tip;
  const bool clone = params_.tool == PaintTool::clone_stamp;
  const std::int32_t dc = params_.clone_col_offset;
  for (std::int32_t x = rect.left; x < rect.right;) {
    // Each limit below lies beyond x, so the loop moves on every time. With a clone offset of -100
    // and a wide rectangle from column 0, the slices are 0 to 100 (source off the plane), 100 to
    // 256 (end of the own cell) and 256 to 356 (end of the source cell).
    std::int32_t next = std::min(rect.right, (x / kSnapshotCellCols + 1) * kSnapshotCellCols);
    if (clone) {
      const std::int32_t sx = x + dc;
      if (sx < 0) {
        next = std::min(next, x - sx);
      } else if (sx < cols_) {
        next = std::min(next, x + (std::min(cols_, (sx / kSnapshotCellCols + 1) * kSnapshotCellCols) - sx));
      }
    }
    paint_slice({rect.top, x, rect.bottom, next}, tip, row0, col0, dab, colour_mode, fast);
    x = next;
  }
}

// Computes for one row the colour each pixel would have under full paint, on the scale 0 to 255 or
// 0 to 65535, into one array per plane. Coverage is left out on purpose: paint_slice mixes these
// targets with the snapshot by weight, and that is what makes them reusable between dabs. From
// rect only the left edge and width are used; the row is y.
void DabEngine::kernel_targets(const IRect& rect, std::int32_t y, const DabParams& dab, bool src_ok, std::int32_t sy,
                               std::int32_t valid_left, std::int32_t valid_right, std::uint16_t* const* out) {
  const std::int32_t n = static_cast<std::int32_t>(planes_.size());
  const std::int32_t width = rect.width();
  const bool rgb = params_.rgb_planes && n == 3;
  const bool clone = params_.tool == PaintTool::clone_stamp;
  const bool source_rows = clone && src_ok && valid_left < valid_right;
  // The same unit scale as the compositor's unpacking, so that results agree.
  const float full = deep_ ? 65535.0F : 255.0F;
  const float unit = 1.0F / full;
  const float byte_unit = 1.0F / 255.0F;
  const std::uint8_t* a8 = has_alpha_ ? snapshot_at(n, y, rect.left) : nullptr;
  const std::uint16_t* a16 = has_alpha_ && deep_ ? snapshot16_at(n, y, rect.left) : nullptr;
  float* src = blend_src_.data();
  float* dst = blend_dst_.data();
  // RGB planes blend as one pixel; any other plane alone, as the grey it is.
  const std::int32_t groups = rgb ? 1 : n;
  for (std::int32_t g = 0; g < groups; ++g) {
    const std::uint8_t* o8[3];
    const std::uint16_t* o16[3];
    const std::uint8_t* s8[3] = {};
    const std::uint16_t* s16[3] = {};
    float colour[3];
    for (std::int32_t c = 0; c < 3; ++c) {
      const std::int32_t k = rgb ? c : g;
      o8[c] = snapshot_at(k, y, rect.left);
      o16[c] = deep_ ? snapshot16_at(k, y, rect.left) : nullptr;
      if (source_rows) {
        // The pointer is moved back so that index i counts from rect.left, as it does for the
        // other arrays. It may be read only for columns from valid_left up to valid_right, and the
        // source run must stay in one cell, which the slicing in dab_paint sees to.
        s8[c] = snapshot_at(k, sy, valid_left + params_.clone_col_offset) - (valid_left - rect.left);
        if (deep_) s16[c] = snapshot16_at(k, sy, valid_left + params_.clone_col_offset) - (valid_left - rect.left);
      }
      colour[c] = static_cast<float>(dab.colour[k]) * byte_unit;
    }
    for (std::int32_t i = 0; i < width; ++i) {
      const std::int32_t x = rect.left + i;
      const bool inside = source_rows && x >= valid_left && x < valid_right;
      float* s = src + static_cast<std::size_t>(i) * 4;
      float* d = dst + static_cast<std::size_t>(i) * 4;
      for (std::int32_t c = 0; c < 3; ++c) {
        d[c] = static_cast<float>(deep_ ? o16[c][i] : o8[c][i]) * unit;
        if (!clone) {
          s[c] = colour[c];
        } else {
          // Outside the source the pixel is blended with itself to have a defined value. It has no
          // effect on the result, as paint_slice sets the alpha to 0 there.
          s[c] = inside ? static_cast<float>(deep_ ? s16[c][i] : s8[c][i]) * unit : d[c];
        }
      }
      s[3] = 1.0F;
      d[3] = a16 != nullptr ? static_cast<float>(a16[i]) / 65535.0F
                            : (a8 != nullptr ? static_cast<float>(a8[i]) * byte_unit : 1.0F);
    }
    blend_span_straight(static_cast<int>(params_.mode), src, nullptr, dst, width);
    for (std::int32_t c = 0; c < (rgb ? 3 : 1); ++c) {
      std::uint16_t* t = out[rgb ? c : g];
      for (std::int32_t i = 0; i < width; ++i) {
        // Clamped before scaling because a kernel result outside 0 to 1 would not fit the unsigned
        // 16-bit target.
        const float v = std::clamp(dst[static_cast<std::size_t>(i) * 4 + static_cast<std::size_t>(c)], 0.0F, 1.0F);
        t[i] = static_cast<std::uint16_t>(v * full + 0.5F);
      }
    }
  }
}

// Returns the targets of plane 0 at (y, x), with plane k found k * plane_step further on. They
// depend on the snapshot, the mode and the dab colour but not on coverage, so overlapping dabs of
// one colour reuse them. Not for the clone stamp, whose source is not part of the key. On null
// plane_step is left unset.
const std::uint16_t* DabEngine::cell_targets(std::int32_t y, std::int32_t x, const DabParams& dab,
                                             std::size_t* plane_step) {
  const std::int32_t band = y / kSnapshotBandRows;
  const std::int32_t cb = x / kSnapshotCellCols;
  const std::int32_t y0 = band * kSnapshotBandRows;
  const std::int32_t x0 = cb * kSnapshotCellCols;
  // Cells at the bottom and right edges are cut to the plane, so w, not the full cell width, is
  // the row step inside the cell's targets.
  const std::int32_t h = std::min(y0 + kSnapshotBandRows, rows_) - y0;
  const std::int32_t w = std::min(x0 + kSnapshotCellCols, cols_) - x0;
  const std::size_t area = static_cast<std::size_t>(h) * static_cast<std::size_t>(w);
  Cell& cell = cells_[static_cast<std::size_t>(band) * static_cast<std::size_t>(cell_cols_) + static_cast<std::size_t>(cb)];
  std::uint64_t key = 0;
  for (const std::uint8_t c : dab.colour) key = key << 8 | c;
  const std::int32_t n = static_cast<std::int32_t>(planes_.size());
  if (!cell.targets) {
    try {
      cell.targets = std::make_unique<std::uint16_t[]>(area * static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
      // Running out of memory costs only speed: paint_slice then computes the row into its own
      // buffer.
      return nullptr;
    }
    cell.target_rows = 0;
  }
  // A new colour makes all stored rows stale. Clearing the row bits is enough, as each row is
  // computed again when next asked for.
  if (cell.target_key != key) {
    cell.target_key = key;
    cell.target_rows = 0;
  }
  const std::int32_t row = y - y0;
  // One bit of target_rows stands for each row of the band, so a band may not have more rows than
  // the 32 bits that the shift allows.
  if ((cell.target_rows >> row & 1U) == 0) {
    std::uint16_t* out[kMaxPaintPlanes];
    for (std::int32_t k = 0; k < n; ++k)
      out[k] = cell.targets.get() + area * static_cast<std::size_t>(k) + static_cast<std::size_t>(row) * w;
    // The whole width of the cell is computed, not just the slice asked for, because the bit
    // vouches for the full row.
    kernel_targets({y, x0, y + 1, x0 + w}, y, dab, false, 0, 0, 0, out);
    cell.target_rows |= 1U << row;
  }
  *plane_step = area;
  return cell.targets.get() + static_cast<std::size_t>(y - y0) * w + static_cast<std::size_t>(x - x0);
}

// Paints one slice row by row: stroke coverage S is raised, the alpha A of this result is derived
// from it, transparency is written and gives the colour weight W, and the colour planes are mixed
// by W. The slice must lie in one cell, since the row pointers are only followed within a cell.
// Inputs come from the snapshot, outputs go to the planes, so a repeated dab does not compound its
// own result.
void DabEngine::paint_slice(const IRect& rect, const BrushTip& tip, std::int32_t row0, std::int32_t col0,
                            const DabParams& dab, bool colour_mode, bool fast) {
  const std::int32_t n = static_cast<std::int32_t>(planes_.size());
  const bool eraser = params_.tool == PaintTool::eraser;
  const bool erase_alpha = eraser && has_alpha_ && params_.erase_to_transparency;
  const bool clone = params_.tool == PaintTool::clone_stamp;
  const std::int32_t width = rect.width();
  std::int32_t valid_left = rect.left;
  std::int32_t valid_right = rect.right;
  if (clone) {
    // The columns whose source lies on the plane. With an offset of 10 and 500 columns the last
    // usable one is 489. Using valid_left as the lower bound of the second clamp keeps the range
    // empty, not reversed, when nothing overlaps.
    valid_left = std::clamp(-params_.clone_col_offset, rect.left, rect.right);
    valid_right = std::clamp(cols_ - params_.clone_col_offset, valid_left, rect.right);
  }
  const std::uint8_t* over = over_weight_table();
  // Normal, Darken, Lighten and the Color Only table are integer roads of
  // their own; every other mode, and any mode of the clone stamp, takes its
  // targets from the layer kernels.
  const BrushPaintMode mode = params_.mode;
  const bool kernel = !eraser && mode != BrushPaintMode::normal &&
                      (clone || (mode != BrushPaintMode::darken && mode != BrushPaintMode::lighten &&
                                 mode != BrushPaintMode::color));
  const std::uint32_t opacity = dab.opacity;
  const std::uint32_t dab_alpha = static_cast<std::uint32_t>(dab.dab_alpha);
  std::uint8_t* A = row_a_.data();
  std::uint8_t* W = row_w_.data();
  const std::int32_t ak = n;  // the transparency plane's snapshot index

  for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
    std::uint8_t* S = coverage_at(y, rect.left);
    // 1-3: coverage and alpha.
    if (fast) {
      std::fill_n(S, width, std::uint8_t{255});
      // Coverage is full here, so alpha is the opacity itself, the same as mul(opacity, 255)
      // below.
      std::fill_n(A, width, static_cast<std::uint8_t>(opacity));
    } else {
      // Row 0 and column 0 of the tip lie at row0 and col0, so the rectangle must already be cut
      // to the tip's extent.
      const std::uint8_t* t = tip.bytes.data() + static_cast<std::size_t>(y - row0) * tip.cols + (rect.left - col0);
      // Straight passes without branches, so that each runs in vector lanes.
      std::uint8_t* C = row_c_.data();
      if (params_.hard_edge) {
        // The threshold comes before the dab alpha, so a hard-edged pixel contributes either
        // nothing or the whole dab alpha.
        const std::uint8_t thr = dab.threshold;
        for (std::int32_t i = 0; i < width; ++i) C[i] = t[i] >= thr ? 255 : 0;
      } else {
        std::copy_n(t, width, C);
      }
      if (dab_alpha != 255) {
        for (std::int32_t i = 0; i < width; ++i) C[i] = static_cast<std::uint8_t>(mul(dab_alpha, C[i]));
      }
      // Each dab fills a share of what is still uncovered: two dabs of 128 give 128 and then 192.
      // The added part is at most 255 - S, so the byte cannot overflow.
      for (std::int32_t i = 0; i < width; ++i) S[i] = static_cast<std::uint8_t>(S[i] + mul(C[i], 255u - S[i]));
      if (opacity == 255) {
        std::copy_n(S, width, A);
      } else {
        // Opacity scales the accumulated coverage, not the single dab. At opacity 128 the result
        // climbs with S but stops at 128, however often the stroke crosses the pixel.
        for (std::int32_t i = 0; i < width; ++i) A[i] = static_cast<std::uint8_t>(mul(opacity, S[i]));
      }
    }
    // 4: selection.
    if (mask_ != nullptr) {
      // The mask acts on A and leaves S alone, so stored coverage does not depend on the
      // selection. The slice must lie inside mask_rect_ for this pointer to be valid.
      const std::uint8_t* m = mask_ + static_cast<std::ptrdiff_t>(y - mask_rect_.top) * mask_stride_ +
                              (rect.left - mask_rect_.left);
      for (std::int32_t i = 0; i < width; ++i) A[i] = static_cast<std::uint8_t>(mul(m[i], A[i]));
    }
    // 5: clone source inside the plane.
    const std::int32_t sy = y + params_.clone_row_offset;
    if (clone) {
      // With alpha 0 a pixel whose source is off the plane gets its snapshot value back. This has
      // to come before transparency and colour, which both start from A.
      if (sy < 0 || sy >= rows_) {
        std::fill_n(A, width, std::uint8_t{0});
      } else {
        std::fill(A, A + (valid_left - rect.left), std::uint8_t{0});
        std::fill(A + (valid_right - rect.left), A + width, std::uint8_t{0});
      }
    }
    const bool src_ok = clone && sy >= 0 && sy < rows_;
    // 6: transparency.
    const std::uint8_t* a0 = has_alpha_ ? snapshot_at(ak, y, rect.left) : nullptr;
    if (has_alpha_) {
      std::uint8_t* a8 = plane_row(ak, y) + rect.left;
      const std::uint16_t* a016 = deep_ ? snapshot16_at(ak, y, rect.left) : nullptr;
      std::uint16_t* a16 = deep_ ? plane16_row(ak, y) + rect.left : nullptr;
      if (erase_alpha) {
        // Erasing to transparency scales the snapshot alpha by what A leaves and then skips the
        // colour planes, so the colours under the erased part stay.
        for (std::int32_t i = 0; i < width; ++i) {
          if (deep_) {
            const std::uint32_t v = ((255u - A[i]) * a016[i] + 127) / 255;
            a16[i] = static_cast<std::uint16_t>(v);
            // At 16 bits the 8-bit plane is kept in step as the high byte of the same result. All
            // deep branches below do this too, and both planes must be written together.
            a8[i] = static_cast<std::uint8_t>(v >> 8);
          } else {
            a8[i] = static_cast<std::uint8_t>(mul(255u - A[i], a0[i]));
          }
        }
        continue;
      }
      if (clone) {
        const std::uint8_t* as = src_ok && valid_left < valid_right ? snapshot_at(ak, sy, valid_left + params_.clone_col_offset) - (valid_left - rect.left) : nullptr;
        const std::uint16_t* as16 = src_ok && deep_ && valid_left < valid_right ? snapshot16_at(ak, sy, valid_left + params_.clone_col_offset) - (valid_left - rect.left) : nullptr;
        for (std::int32_t i = 0; i < width; ++i) {
          const std::int32_t x = rect.left + i;
          const bool inside = src_ok && x >= valid_left && x < valid_right;
          const std::uint32_t s8 = inside ? as[i] : 0;
          const std::uint32_t a = A[i];
          // The clone stamp moves alpha towards the source's own alpha, so cloning from a
          // transparent area makes the target more transparent.
          const std::uint32_t alpha = (a * s8 + (255 - a) * a0[i] + 127) / 255;
          if (deep_) {
            const std::uint32_t s16 = inside ? as16[i] : 0;
            const std::uint32_t v = (a * s16 + (255 - a) * a016[i] + 127) / 255;
            a16[i] = static_cast<std::uint16_t>(v);
            a8[i] = static_cast<std::uint8_t>(v >> 8);
          } else {
            a8[i] = static_cast<std::uint8_t>(alpha);
          }
          W[i] = alpha == 0 ? 0 : static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (255 * a + alpha / 2) / alpha));
        }
      } else {
        if (deep_) {
          for (std::int32_t i = 0; i < width; ++i) {
            const std::uint32_t a = A[i];
            // Paint is opaque, so alpha moves towards full by A: an empty pixel with A = 64 ends
            // at 64 in 8 bits.
            const std::uint32_t v = (a * 65535 + (255 - a) * a016[i] + 127) / 255;
            a16[i] = static_cast<std::uint16_t>(v);
            a8[i] = static_cast<std::uint8_t>(v >> 8);
          }
        } else {
          for (std::int32_t i = 0; i < width; ++i) a8[i] = static_cast<std::uint8_t>(mix(a0[i], 255, A[i]));
        }
        // Uses the alpha from before the stroke. On an empty pixel any A above 0 gives weight 255:
        // the colour is taken whole and the faintness lives in alpha alone. Mixing by A there
        // would drag in a colour nobody could see.
        for (std::int32_t i = 0; i < width; ++i) W[i] = over[A[i] * 256u + a0[i]];
      }
    } else {
      // Without a transparency plane every pixel counts as opaque, and the weight is simply the
      // alpha.
      std::copy_n(A, width, W);
    }
    // 7: colour planes.
    if (kernel) {
      // The clone source changes with every dab, the dab colour rarely.
      std::size_t step = 0;
      const std::uint16_t* cached = clone ? nullptr : cell_targets(y, rect.left, dab, &step);
      if (cached == nullptr) {
        std::uint16_t* out[kMaxPaintPlanes];
        for (std::int32_t k = 0; k < n; ++k) out[k] = targets_.data() + static_cast<std::size_t>(k) * kSnapshotCellCols;
        kernel_targets(rect, y, dab, src_ok, sy, valid_left, valid_right, out);
      }
      for (std::int32_t k = 0; k < n; ++k) {
        // Both sources start at rect.left but differ in their plane step: the cell's area in the
        // cache, one cell width in the row buffer.
        const std::uint16_t* t = cached != nullptr ? cached + step * static_cast<std::size_t>(k)
                                                   : targets_.data() + static_cast<std::size_t>(k) * kSnapshotCellCols;
        std::uint8_t* p8 = plane_row(k, y) + rect.left;
        if (deep_) {
          std::uint16_t* p16 = plane16_row(k, y) + rect.left;
          const std::uint16_t* o16 = snapshot16_at(k, y, rect.left);
          for (std::int32_t i = 0; i < width; ++i) {
            const std::uint32_t v = mix(o16[i], t[i], W[i]);
            p16[i] = static_cast<std::uint16_t>(v);
            p8[i] = static_cast<std::uint8_t>(v >> 8);
          }
        } else {
          const std::uint8_t* o8 = snapshot_at(k, y, rect.left);
          for (std::int32_t i = 0; i < width; ++i) p8[i] = static_cast<std::uint8_t>(mix(o8[i], t[i], W[i]));
        }
      }
      continue;
    }
    if (colour_mode) {
      // The grey comes from the snapshot, as the planes already hold this stroke's earlier dabs.
      // Reading them would shift the result with each overlap.
      const std::uint8_t* r0 = snapshot_at(0, y, rect.left);
      const std::uint8_t* g0 = snapshot_at(1, y, rect.left);
      const std::uint8_t* b0 = snapshot_at(2, y, rect.left);
      for (std::int32_t k = 0; k < 3; ++k) {
        std::uint8_t* p8 = plane_row(k, y) + rect.left;
        const std::uint8_t* o8 = snapshot_at(k, y, rect.left);
        std::uint16_t* p16 = deep_ ? plane16_row(k, y) + rect.left : nullptr;
        const std::uint16_t* o16 = deep_ ? snapshot16_at(k, y, rect.left) : nullptr;
        for (std::int32_t i = 0; i < width; ++i) {
          // The weights add up to 256, so white gives exactly 255 and the table index stays in
          // range. The 8-bit snapshot serves deep images too.
          const std::uint32_t grey = (77u * r0[i] + 151u * g0[i] + 28u * b0[i] + 128) / 256;
          // A pixel that was fully transparent has no visible grey to keep, so it takes the plain
          // dab colour.
          const std::uint32_t target = (a0 != nullptr && a0[i] == 0) ? dab.colour[k] : colour_table_[grey * 3 + k];
          if (deep_) {
            // Multiplying by 257 spreads a byte over the full 16-bit range: 255 becomes 65535, and
            // the high byte of the product is the original byte.
            const std::uint32_t v = mix(o16[i], target * 257, W[i]);
            p16[i] = static_cast<std::uint16_t>(v);
            p8[i] = static_cast<std::uint8_t>(v >> 8);
          } else {
            p8[i] = static_cast<std::uint8_t>(mix(o8[i], target, W[i]));
          }
        }
      }
      continue;
    }
    for (std::int32_t k = 0; k < n; ++k) {
      std::uint8_t* p8 = plane_row(k, y) + rect.left;
      const std::uint8_t* o8 = snapshot_at(k, y, rect.left);
      std::uint16_t* p16 = deep_ ? plane16_row(k, y) + rect.left : nullptr;
      const std::uint16_t* o16 = deep_ ? snapshot16_at(k, y, rect.left) : nullptr;
      // Only Normal mode gets here for the clone stamp, as its other modes went through the
      // kernels. Outside the source the target is the snapshot itself, which leaves the pixel
      // unchanged at any weight.
      if (clone) {
        const std::uint8_t* s8 = src_ok && valid_left < valid_right ? snapshot_at(k, sy, valid_left + params_.clone_col_offset) - (valid_left - rect.left) : nullptr;
        const std::uint16_t* s16 = src_ok && deep_ && valid_left < valid_right ? snapshot16_at(k, sy, valid_left + params_.clone_col_offset) - (valid_left - rect.left) : nullptr;
        for (std::int32_t i = 0; i < width; ++i) {
          const std::int32_t x = rect.left + i;
          const bool inside = src_ok && x >= valid_left && x < valid_right;
          if (deep_) {
            const std::uint32_t target = inside ? s16[i] : o16[i];
            const std::uint32_t v = mix(o16[i], target, W[i]);
            p16[i] = static_cast<std::uint16_t>(v);
            p8[i] = static_cast<std::uint8_t>(v >> 8);
          } else {
            const std::uint32_t target = inside ? s8[i] : o8[i];
            p8[i] = static_cast<std::uint8_t>(mix(o8[i], target, W[i]));
          }
        }
        continue;
      }
      // An eraser that does not erase to transparency paints each plane's background value.
      const std::uint32_t b = eraser ? planes_[static_cast<std::size_t>(k)].background : dab.colour[k];
      // Color Only arrives here when the planes are not three RGB ones and there is no table to
      // use; it then paints like Normal.
      if (mode == BrushPaintMode::normal || mode == BrushPaintMode::color) {
        if (deep_) {
          const std::uint32_t b16 = b * 257;
          for (std::int32_t i = 0; i < width; ++i) {
            const std::uint32_t v = mix(o16[i], b16, W[i]);
            p16[i] = static_cast<std::uint16_t>(v);
            p8[i] = static_cast<std::uint8_t>(v >> 8);
          }
        } else {
          for (std::int32_t i = 0; i < width; ++i) p8[i] = static_cast<std::uint8_t>(mix(o8[i], b, W[i]));
        }
        continue;
      }
      // Darken and lighten; a transparent pixel before the stroke takes the colour.
      const bool dark = mode == BrushPaintMode::darken;
      if (deep_) {
        const std::uint32_t b16 = b * 257;
        for (std::int32_t i = 0; i < width; ++i) {
          const std::uint32_t o = o16[i];
          // Chosen for each plane on its own. With dab value 100 over 180 in 8 bits, darken aims
          // at 100, while lighten keeps 180 and so changes nothing.
          std::uint32_t target = dark ? std::min(b16, o) : std::max(b16, o);
          if (a0 != nullptr && a0[i] == 0) target = b16;
          const std::uint32_t v = mix(o, target, W[i]);
          p16[i] = static_cast<std::uint16_t>(v);
          p8[i] = static_cast<std::uint8_t>(v >> 8);
        }
      } else {
        for (std::int32_t i = 0; i < width; ++i) {
          const std::uint32_t o = o8[i];
          std::uint32_t target = dark ? std::min(b, o) : std::max(b, o);
          if (a0 != nullptr && a0[i] == 0) target = b;
          p8[i] = static_cast<std::uint8_t>(mix(o, target, W[i]));
        }
      }
    }
  }
}

}  // namespace photodoc
