/*
 * Draws the picture into an offscreen surface, converts the surface's bytes in place and paints
 * the result back at its place in points. draw settles the device rectangle first, then the
 * surface, then the transform, and redoes the pixels only when the key differs from the last one
 * drawn. valid_ falls before anything that can spoil the pixels and rises only after the whole
 * chain has run, so a frame that fails midway is never taken for a finished one.
 */
#include "Brenlow/camera-raw/HeskProfilePass.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/worker_pool.h"
#include "raw/tables/display_lut.h"

namespace brenlow {

// icc_ is filled only once the transform exists, so bytes that failed are tried again on the next
// call. Clearing valid_ here is what forces a redraw for a new profile, since Key does not hold
// the profile.
bool HeskProfilePass::ensureTransform(const std::vector<std::uint8_t>& icc) {
  if (transform_ && icc == icc_) return true;
  icc_.clear();
  valid_ = false;
  transform_ = photodoc::color::RgbaToSrgb(icc);
  if (!transform_) return false;
  icc_ = icc;
  return true;
}

void HeskProfilePass::drop() {
  surface_ = QImage();
  transform_ = {};
  icc_.clear();
  valid_ = false;
}

bool HeskProfilePass::draw(QPainter& g, const Frame& frame) {
  if (!frame.icc || frame.icc->empty() || !frame.picture || frame.picture->isNull()) return false;
  const QRectF r = frame.dst & frame.clip;
  if (r.isEmpty()) return true;
  const double s = frame.scale > 0 ? frame.scale : 1;
  // Rounds outward to whole device pixels: at s = 2, a span from 10.3 to 50.2 points becomes 20 to
  // 101, a surface 81 pixels wide.
  const double left = std::floor(s * r.left()), top = std::floor(s * r.top());
  const double right = std::ceil(s * r.right()), bottom = std::ceil(s * r.bottom());
  const double w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0) return true;
  if (w > kMaxSide || h > kMaxSide) return false;
  const QSize size{int(w), int(h)};
  if (surface_.size() != size) {
    valid_ = false;
    surface_ = QImage(size, QImage::Format_RGBA8888);
    if (surface_.isNull()) return false;
  }
  if (!ensureTransform(*frame.icc)) return false;

  // The lattice is compared by pointer; the copy held in drawn_ keeps the old one alive, so a new
  // lattice cannot reuse its address and pass for it.
  const Key key{frame.picture->cacheKey(), frame.dst, frame.clip, s, frame.lattice, frame.latticeSize};
  if (!valid_ || !(key == drawn_)) {
    valid_ = false;
    surface_.fill(Qt::transparent);
    {
      QPainter p(&surface_);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.setRenderHint(QPainter::Antialiasing);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.translate(-left, -top);
      p.scale(s, s);
      p.setClipRect(r);
      p.drawImage(frame.dst, *frame.picture);
    }
    // The develop's numbers taken in the profile, shown on the display.
    const photodoc::color::RgbaToSrgb& transform = transform_;
    const int width = size.width();
    std::uint8_t* bits = surface_.bits();
    const std::size_t stride = std::size_t(surface_.bytesPerLine());
    platform::parallel_for(
        0, size.height(),
        [&](int y0, int y1) {
          for (int y = y0; y < y1; ++y) {
            std::uint8_t* row = bits + std::size_t(y) * stride;
            transform.convert(row, std::uint32_t(width));
          }
        },
        16);
    const std::size_t n = std::size_t(std::max(frame.latticeSize, 0));
    if (frame.lattice && n > 0 && frame.lattice->size() >= n * n * n * 3)
      korvi::raw::HeskApplyDisplayLUT(bits, width, size.height(), stride, frame.lattice->data(), frame.latticeSize);
    drawn_ = key;
    valid_ = true;
  }
  g.save();
  g.setRenderHint(QPainter::Antialiasing, false);
  g.setRenderHint(QPainter::SmoothPixmapTransform);
  g.drawImage(QRectF(left / s, top / s, w / s, h / s), surface_);
  g.restore();
  return true;
}

}  // namespace brenlow
