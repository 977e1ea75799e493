#pragma once

// The develop preview through the selected output profile: the developed
// picture is drawn offscreen at device pixels, its numbers are taken as
// being in the profile, and they are converted from there to the display's
// sRGB (then through the host's display lattice), so the preview shows what
// the profile does to the develop. The offscreen surface lives from frame
// to frame and is replaced when the device size changes; a frame whose
// inputs are those of the last one draws the surface again. Main thread.

#include <QImage>
#include <QRectF>
#include <QSize>

#include <cstdint>
#include <memory>
#include <vector>

#include "raster-colour/rgb_profile_view.h"

class QPainter;

namespace brenlow {

class HeskProfilePass {
 public:
  // The largest device side the pass draws; past it the caller draws the
  // picture without the profile.
  static constexpr int kMaxSide = 16384;

  struct Frame {
    // The developed picture, without the host's lattice.
    const QImage* picture = nullptr;
    // Where the picture goes and what of it shows, in the painter's points.
    QRectF dst, clip;
    // Device pixels a point.
    double scale = 1;
    // The output profile's bytes; empty draws nothing.
    const std::vector<std::uint8_t>* icc = nullptr;
    // The host's display lattice (N³ RGB, red fastest), applied after the
    // conversion; none without one.
    std::shared_ptr<const std::vector<float>> lattice;
    int latticeSize = 0;
  };

  // False tells the caller to draw the picture itself without the profile:
  // no profile or picture, a device side past kMaxSide, a surface or a
  // transform that cannot be made. True, drawing nothing, for an empty
  // area.
  bool draw(QPainter& g, const Frame& frame);
  // The profile changed: the surface and the transform go.
  void drop();
  // The surface's size in device pixels, empty with none.
  QSize surfaceSize() const { return surface_.size(); }

 private:
  bool ensureTransform(const std::vector<std::uint8_t>& icc);

  QImage surface_;
  std::vector<std::uint8_t> icc_;
  photodoc::color::RgbaToSrgb transform_;
  // What the surface holds now; a frame asking the same draws it again.
  struct Key {
    qint64 picture = 0;
    QRectF dst, clip;
    double scale = 0;
    std::shared_ptr<const std::vector<float>> lattice;
    int latticeSize = 0;
    bool operator==(const Key&) const = default;
  };
  Key drawn_;
  bool valid_ = false;
};

}  // namespace brenlow
