// Blur, sharpen and smudge dabs: they work on the current pixels, so their
// effect builds up with every dab.

#include <algorithm>

#include "raster-engine/kernels/conv3x3.h"
#include "raster-engine/painting/dab_engine.h"

namespace photodoc {

namespace {

// Scales one byte weight by another, rounding to nearest: 255 leaves the other unchanged and 0
// clears it. For example, 128 and 200 give 25727 / 255 = 100.
inline std::uint32_t mul(std::uint32_t x, std::uint32_t y) { return (x * y + 127) / 255; }
// Moves from a to b by w/255, hitting a exactly at 0 and b exactly at 255. It also takes 16-bit
// samples, since 255 * 65535 + 127 still fits in 32 bits.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  return ((255 - w) * a + w * b + 127) / 255;
}

}  // namespace

// Filters each plane under the dab into a scratch buffer, then mixes the result back by tip,
// strength and selection. row0 and col0 place the tip's first cell on the plane. The rectangle
// must lie within the plane, the tip and any mask, because the row pointers are offset from it
// unchecked.
void DabEngine::dab_retouch(const IRect& rect, const BrushTip& tip, std::int32_t row0, std::int32_t col0) {
  const bool sharpen = params_.tool == PaintTool::sharpen;
  const fast::Conv3x3 kind = sharpen ? fast::Conv3x3::sharpen : fast::Conv3x3::blur;
  const std::int32_t width = rect.width();
  const std::int32_t height = rect.height();
  const std::size_t area = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (deep_) {
    // Grows but never shrinks, so later dabs of the same size or smaller reuse the buffer.
    if (scratch16_.size() < area) scratch16_.resize(area);
  } else if (scratch8_.size() < area) {
    scratch8_.resize(area);
  }
  const std::int32_t count = plane_count_with_alpha();
  std::uint8_t* c = row_c_.data();
  for (std::int32_t k = 0; k < count; ++k) {
    // The index just past the colour planes stands for alpha.
    const PaintPlane& p = k < static_cast<std::int32_t>(planes_.size()) ? planes_[static_cast<std::size_t>(k)] : alpha_;
    bool ok = false;
    if (deep_) {
      const fast::View16 src{p.data16, cols_, rows_, p.stride16};
      // The source view spans the whole plane while the output is packed to the dab's width.
      // Filtering in place would let pixels already changed feed their neighbours' results.
      const fast::View16 dst{scratch16_.data(), width, height, width};
      ok = fast::conv3x3_u16(src, dst, rect, kind, 0, false, nullptr);
    } else {
      const fast::View8 src{p.data, cols_, rows_, p.stride};
      const fast::View8 dst{scratch8_.data(), width, height, width};
      ok = fast::conv3x3_u8(src, dst, rect, kind, 0, false, nullptr);
    }
    if (!ok) continue;
    for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
      const std::uint8_t* t = tip.bytes.data() + static_cast<std::size_t>(y - row0) * tip.cols + (rect.left - col0);
      const std::uint8_t* m = mask_ == nullptr ? nullptr
                                               : mask_ + static_cast<std::ptrdiff_t>(y - mask_rect_.top) * mask_stride_ +
                                                     (rect.left - mask_rect_.left);
      for (std::int32_t i = 0; i < width; ++i) {
        std::uint32_t v = t[i];
        if (params_.strength != 255) v = mul(params_.strength, v);
        // Sharpening runs at half weight, rounded up: 255 becomes 128, and 1 stays 1 instead of
        // vanishing.
        if (sharpen) v = (v + 1) / 2;
        if (m != nullptr) v = mul(m[i], v);
        c[i] = static_cast<std::uint8_t>(v);
      }
      const std::size_t off = static_cast<std::size_t>(y - rect.top) * static_cast<std::size_t>(width);
      std::uint8_t* p8 = p.data + static_cast<std::ptrdiff_t>(y) * p.stride + rect.left;
      if (deep_) {
        std::uint16_t* p16 = p.data16 + static_cast<std::ptrdiff_t>(y) * p.stride16 + rect.left;
        const std::uint16_t* f = scratch16_.data() + off;
        for (std::int32_t i = 0; i < width; ++i) {
          const std::uint32_t v = mix(p16[i], f[i], c[i]);
          p16[i] = static_cast<std::uint16_t>(v);
          // The 8-bit plane mirrors the high byte of the 16-bit one, so both must be written
          // together.
          p8[i] = static_cast<std::uint8_t>(v >> 8);
        }
      } else {
        const std::uint8_t* f = scratch8_.data() + off;
        for (std::int32_t i = 0; i < width; ++i) p8[i] = static_cast<std::uint8_t>(mix(p8[i], f[i], c[i]));
      }
    }
  }
}

// Loads one tip-sized grid of samples per plane, replacing what an earlier stroke carried. It must
// run before dab_smudge, which does nothing while the grids are empty. Cells off the plane keep
// -1, meaning no colour yet.
void DabEngine::smudge_pickup(std::int32_t row, std::int32_t col) {
  const BrushTip& tip = params_.tip;
  const std::int32_t count = plane_count_with_alpha();
  const std::size_t cells = static_cast<std::size_t>(tip.rows) * static_cast<std::size_t>(tip.cols);
  pickup_.assign(static_cast<std::size_t>(count), std::vector<std::int32_t>(cells, -1));
  const std::int32_t n = static_cast<std::int32_t>(planes_.size());
  for (std::int32_t k = 0; k < count; ++k) {
    std::vector<std::int32_t>& cell = pickup_[static_cast<std::size_t>(k)];
    for (std::int32_t i = 0; i < tip.rows; ++i) {
      const std::int32_t y = row + i - tip.centre_row;
      if (y < 0 || y >= rows_) continue;
      for (std::int32_t j = 0; j < tip.cols; ++j) {
        const std::int32_t x = col + j - tip.centre_col;
        if (x < 0 || x >= cols_) continue;
        std::int32_t v;
        if (params_.finger_painting) {
          const std::int32_t full = k == n ? 255 : planes_[static_cast<std::size_t>(k)].foreground;
          // Multiplying by 257 spreads a byte over the full 16-bit range, so 255 becomes 65535.
          v = deep_ ? full * 257 : full;
        } else {
          v = deep_ ? plane16_row(k, y)[x] : plane_row(k, y)[x];
        }
        cell[static_cast<std::size_t>(i) * tip.cols + j] = v;
      }
    }
  }
}

// Blends the carried colour with each pixel by strength, stores that blend for the next dab, and
// paints it through the tip weight. With pixel 100, carried 200, and strength and weight both 128,
// the cell keeps 150 and the pixel becomes 125. Strength 255 carries the first colour on
// unchanged; strength 0 leaves pixels as they were.
void DabEngine::dab_smudge(const IRect& rect, std::int32_t row, std::int32_t col) {
  if (pickup_.empty()) return;
  const BrushTip& tip = params_.tip;
  const std::int32_t count = plane_count_with_alpha();
  const std::int32_t row0 = row - tip.centre_row;
  const std::int32_t col0 = col - tip.centre_col;
  const std::uint32_t strength = params_.strength;
  for (std::int32_t k = 0; k < count; ++k) {
    std::vector<std::int32_t>& cells = pickup_[static_cast<std::size_t>(k)];
    for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
      const std::uint8_t* t = tip.bytes.data() + static_cast<std::size_t>(y - row0) * tip.cols + (rect.left - col0);
      const std::uint8_t* m = mask_ == nullptr ? nullptr
                                               : mask_ + static_cast<std::ptrdiff_t>(y - mask_rect_.top) * mask_stride_ +
                                                     (rect.left - mask_rect_.left);
      std::int32_t* cell = cells.data() + static_cast<std::size_t>(y - row0) * tip.cols + (rect.left - col0);
      std::uint8_t* p8 = plane_row(k, y) + rect.left;
      std::uint16_t* p16 = deep_ ? plane16_row(k, y) + rect.left : nullptr;
      for (std::int32_t i = 0; i < rect.width(); ++i) {
        std::uint32_t w = t[i];
        if (m != nullptr) w = mul(m[i], w);
        // Skipping here also keeps the carried colour, so it survives passing over unselected
        // pixels.
        if (w == 0) continue;
        const std::uint32_t p = deep_ ? p16[i] : p8[i];
        // An empty cell borrows the pixel itself, so this dab leaves the pixel alone and the cell
        // starts carrying its colour.
        const std::uint32_t carried = cell[i] < 0 ? p : static_cast<std::uint32_t>(cell[i]);
        const std::uint32_t next = mix(p, carried, strength);
        const std::uint32_t v = mix(p, next, w);
        if (deep_) {
          p16[i] = static_cast<std::uint16_t>(v);
          p8[i] = static_cast<std::uint8_t>(v >> 8);
        } else {
          p8[i] = static_cast<std::uint8_t>(v);
        }
        // Keeps the blend before tip weighting, so a soft edge thins what is painted but not what
        // is carried.
        cell[i] = static_cast<std::int32_t>(next);
      }
    }
  }
}

}  // namespace photodoc
