#pragma once

// The raster facade's image geometry commands: Image Size, resolution,
// Canvas Size, Crop, Flip and the quarter and arbitrary rotations. Each ends
// a live preview, runs one geometry operation of the engine as one history
// step and turns a refusal into a sentence ("<label> failed." when the engine
// gave none). Interpolation 0 nearest, 1 bilinear, 2 bicubic, 3 automatic,
// 4 Lanczos; other values act as 2.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "raster-engine/geometry/canvas_size.h"

namespace photodoc {
class DivuzDocument;
class History;
}  // namespace photodoc

namespace skiabridge {

class RasterSession;

class ImageGeometry {
 public:
  using Block = std::function<bool(photodoc::DivuzDocument&, photodoc::History&, std::string&)>;

  explicit ImageGeometry(RasterSession& session);
  ImageGeometry(const ImageGeometry&) = delete;
  ImageGeometry& operator=(const ImageGeometry&) = delete;

  // `block` gets the document, the history and the engine's sentence.
  bool runGeometry(const std::string& label, std::string* error, const Block& block);
  bool resampleToRows(std::int64_t rows, std::int64_t cols, std::int64_t interp, double dpi, std::string* error);
  bool setResolution(double dpi, std::string* error);
  // Anchor 0…8 row by row (the engine clamps others); colours are 0xRRGGBB.
  bool resizeCanvasRows(std::int64_t rows, std::int64_t cols, std::int64_t anchor, std::uint32_t backgroundRGB,
                        std::string* error);
  bool cropToRect(double x, double y, double width, double height, std::uint32_t backgroundRGB, std::string* error);
  // 1 vertical, anything else horizontal.
  bool flip(std::int64_t axis, std::string* error);
  // 1 90° counter-clockwise, 2 180°, anything else 90° clockwise.
  bool rotate(std::int64_t kind, std::string* error);
  bool rotateArbitrary(double degrees, std::int64_t interp, std::uint32_t backgroundRGB, std::string* error);
  // The crop tool's box (centre and half sizes in document pixels) turned
  // by `degrees` against the image: the image turns by −degrees as a step
  // "Rotate" (bicubic), then is cropped, and resampled as `finish` asks, as
  // a step "Crop"; a box off the image is refused unturned.
  bool cropTurnedBox(double degrees, double cx, double cy, double halfWidth, double halfHeight,
                     std::uint32_t backgroundRGB, std::string* error,
                     const photodoc::geometry_ops::CropFinish& finish = {});
  // Turns by `degrees` and crops to the largest level rectangle, one step
  // "Straighten" (bicubic).
  bool straightenBy(double degrees, std::uint32_t backgroundRGB, std::string* error);

  // The document's plane bytes for a packed RGB: 1, 3 or 4 bytes by mode;
  // empty without a document.
  std::vector<std::uint8_t> planeColorFromRGB(std::uint32_t rgb) const;
  // {x, y, width, height} the corner effects start from; zeros when none.
  std::array<double, 4> effectSourceRect() const;
  // [rows, cols] of the canvas turned by `degrees`; empty past the largest
  // document or for what rotatedCanvas refuses.
  // [rows, cols] of the canvas turned by `degrees` (tenths); empty for a bad
  // size or angle, or a result beyond 32767 rows or 30720 columns.
  static std::vector<std::int32_t> rotatedCanvas(std::int64_t rows, std::int64_t cols, double degrees);
  static std::vector<std::int64_t> rotatedCanvasRows(std::int64_t rows, std::int64_t cols, double degrees);

 private:
  RasterSession& session_;
};

}  // namespace skiabridge
