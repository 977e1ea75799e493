// Image geometry: each command is one history step of the geometry engine
// behind runGeometry.
#include "SkiaBridge/raster-facade/image_geometry.h"

#include <algorithm>

#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/interface_rects.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/geometry/canvas_size.h"
#include "raster-engine/geometry/document_size.h"
#include "raster-engine/geometry/image_size.h"
#include "raster-engine/geometry/orientation.h"

namespace skiabridge {

namespace {

namespace ops = photodoc::geometry_ops;

// The range test comes before the cast, so only 0 to 4 is ever converted. The match is by number
// alone, so ops::Interp must keep the numbering that callers pass in.
ops::Interp engine_interp(std::int64_t interp) {
  return interp >= 0 && interp <= 4 ? static_cast<ops::Interp>(interp) : ops::Interp::Bicubic;
}

// Saturates instead of wrapping: 4294967297 becomes 2147483647, where a bare cast would give 1 and
// pass for a valid size.
std::int32_t clamp_int32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

ImageGeometry::ImageGeometry(RasterSession& session) : session_(session) {}

// The block's return value alone decides the outcome, and a message left behind on success is
// dropped. The label serves only the fallback sentence; naming the history step is up to the
// block.
bool ImageGeometry::runGeometry(const std::string& label, std::string* error, const Block& block) {
  if (!session_.hasDocument()) return photodoc::refuse(error, "There is no raster document.");
  // The preview is cleared before the block runs, so the operation never works under a live one.
  // It stays cleared even when the block then fails.
  session_.tonal().clearPreview();
  std::string message;
  if (block(*session_.divuzDocument(), session_.history(), message)) return true;
  return photodoc::refuse(error, message.empty() ? label + " failed." : message);
}

bool ImageGeometry::resampleToRows(std::int64_t rows, std::int64_t cols, std::int64_t interp, double dpi,
                                   std::string* error) {
  const ops::Interp kind = engine_interp(interp);
  // Fetched before runGeometry checks for a document, so geometryFollower is called even when
  // there is none. The lambda holds its own copy, and runGeometry calls it before returning.
  const ops::StepFollower follow = session_.pathsJob().geometryFollower();
  return runGeometry("Image Size", error, [=](photodoc::DivuzDocument& d, photodoc::History& h, std::string& m) {
    return ops::resample(d, h, rows, cols, kind, &m, dpi, follow);
  });
}

// Hands over the resolution alone, with no size, interpolation or follower. It shares its label
// with resampleToRows, so both give the same fallback sentence.
bool ImageGeometry::setResolution(double dpi, std::string* error) {
  return runGeometry("Image Size", error, [=](photodoc::DivuzDocument& d, photodoc::History& h, std::string& m) {
    return ops::image_size_meta(d, h, dpi, &m);
  });
}

bool ImageGeometry::resizeCanvasRows(std::int64_t rows, std::int64_t cols, std::int64_t anchor,
                                     std::uint32_t backgroundRGB, std::string* error) {
  // Without a document this fill is empty, but runGeometry then refuses before the engine sees it.
  // The other commands with a background colour rely on the same order.
  const std::vector<std::uint8_t> fill = planeColorFromRGB(backgroundRGB);
  // Narrowing keeps a bad anchor bad: -1 and 9 lie just outside 0 to 8, so 4294967296 arrives as 9
  // for the engine to handle, where a bare cast would turn it into the valid anchor 0.
  const auto clamped = static_cast<std::int32_t>(std::clamp<std::int64_t>(anchor, -1, 9));
  const ops::StepFollower follow = session_.pathsJob().geometryFollower();
  return runGeometry("Canvas Size", error, [=](photodoc::DivuzDocument& d, photodoc::History& h, std::string& m) {
    return ops::resize_canvas(d, h, rows, cols, clamped, fill, &m, follow);
  });
}

bool ImageGeometry::cropToRect(double x, double y, double width, double height, std::uint32_t backgroundRGB,
                               std::string* error) {
  const photodoc::IRect rect = irect_from_interface(x, y, width, height);
  const std::vector<std::uint8_t> fill = planeColorFromRGB(backgroundRGB);
  const ops::StepFollower follow = session_.pathsJob().geometryFollower();
  return runGeometry("Crop", error, [=](photodoc::DivuzDocument& d, photodoc::History& h, std::string& m) {
    return ops::crop(d, h, rect, fill, &m, follow);
  });
}

bool ImageGeometry::flip(std::int64_t axis, std::string* error) {
  const ops::FlipAxis engine_axis = axis == 1 ? 1 : 0;
  const ops::StepFollower follow = session_.pathsJob().geometryFollower();
  return runGeometry("Flip", error, [=](photodoc::DivuzDocument& d, photodoc::History& h, std::string& m) {
    return ops::flip(d, h, engine_axis, &m, follow);
  });
}

bool ImageGeometry::rotate(std::int64_t kind, std::string* error) {
  // Only 1 and 2 reach the cast, so it cannot lose bits; a kind of 3 becomes 0.
  const std::int32_t type = kind == 1 || kind == 2 ? static_cast<std::int32_t>(kind) : 0;
  const ops::StepFollower follow = session_.pathsJob().geometryFollower();
  return runGeometry("Rotate", error, [=](photodoc::DivuzDocument& d, photodoc::History& h, std::string& m) {
    return ops::rotate_quarter_cmd(d, h, type, &m, follow);
  });
}

bool ImageGeometry::rotateArbitrary(double degrees, std::int64_t interp, std::uint32_t backgroundRGB,
                                    std::string* error) {
  const ops::Interp kind = engine_interp(interp);
  const std::vector<std::uint8_t> fill = planeColorFromRGB(backgroundRGB);
  const ops::StepFollower follow = session_.pathsJob().geometryFollower();
  return runGeometry("Rotate", error, [=](photodoc::DivuzDocument& d, photodoc::History& h, std::string& m) {
    // The angle keeps its sign, unlike in cropTurnedBox. "Rotate" is passed again because
    // runGeometry does not hand its label to the block.
    return ops::rotate_arbitrary(d, h, degrees, kind, fill, &m, "Rotate", follow);
  });
}

bool ImageGeometry::cropTurnedBox(double degrees, double cx, double cy, double halfWidth, double halfHeight,
                                  std::uint32_t backgroundRGB, std::string* error, const ops::CropFinish& finish) {
  const std::vector<std::uint8_t> fill = planeColorFromRGB(backgroundRGB);
  const ops::StepFollower follow = session_.pathsJob().geometryFollower();
  return runGeometry("Crop", error, [=](photodoc::DivuzDocument& d, photodoc::History& h, std::string& m) {
    // The sign flips because the box is given as turned against the image: for a box turned by 10
    // degrees the image turns by -10, which brings the box level before the crop.
    return ops::rotate_and_crop(d, h, -degrees, ops::Interp::Bicubic, fill, cx, cy, halfWidth, halfHeight, &m,
                                follow, finish);
  });
}

bool ImageGeometry::straightenBy(double degrees, std::uint32_t backgroundRGB, std::string* error) {
  const std::vector<std::uint8_t> fill = planeColorFromRGB(backgroundRGB);
  const ops::StepFollower follow = session_.pathsJob().geometryFollower();
  return runGeometry("Straighten", error, [=](photodoc::DivuzDocument& d, photodoc::History& h, std::string& m) {
    // No box is passed, as the engine works out the crop rectangle from the angle.
    return ops::straighten(d, h, degrees, ops::Interp::Bicubic, fill, &m, follow);
  });
}

std::vector<std::int32_t> ImageGeometry::rotatedCanvas(std::int64_t rows, std::int64_t cols, double degrees) {
  photodoc::RowsCols turned;
  // The sign test runs on the full 64-bit values before they are clamped, and `turned` is read
  // only after rotated_canvas_size has succeeded.
  if (rows <= 0 || cols <= 0 || !photodoc::rotated_canvas_size(clamp_int32(rows), clamp_int32(cols), degrees, &turned))
    return {};
  return {turned.rows, turned.cols};
}

std::vector<std::int64_t> ImageGeometry::rotatedCanvasRows(std::int64_t rows, std::int64_t cols, double degrees) {
  // Limits the size before turning, which rotatedCanvas itself leaves to the engine call.
  if (rows > photodoc::kMaxDocumentHeight || cols > photodoc::kMaxDocumentWidth) return {};
  const std::vector<std::int32_t> size = rotatedCanvas(rows, cols, degrees);
  // The iterator pair selects the range constructor, which widens each value; an empty result
  // stays empty.
  return {size.begin(), size.end()};
}

std::vector<std::uint8_t> ImageGeometry::planeColorFromRGB(std::uint32_t rgb) const {
  const photodoc::DivuzDocument* const doc = session_.divuzDocument();
  if (!doc) return {};
  std::uint8_t bytes[4] = {};
  // The mask drops the top byte, so 0xFF336699 and 0x336699 give the same colour. The buffer's
  // four bytes fit the longest case, CMYK.
  photodoc::plane_color_from_rgb(doc->mode, doc->color_table, rgb & 0xFFFFFFu, bytes);
  // Modes not named below use one plane byte. The count must match the document's mode, since the
  // engine receives the fill as a bare vector.
  std::size_t count = 1;
  if (doc->mode == photodoc::Mode::RGB || doc->mode == photodoc::Mode::Lab) count = 3;
  if (doc->mode == photodoc::Mode::CMYK) count = 4;
  return {bytes, bytes + count};
}

std::array<double, 4> ImageGeometry::effectSourceRect() const {
  const photodoc::DivuzDocument* const doc = session_.divuzDocument();
  if (!doc) return {};
  // Passing null discards the reason for a refusal; callers see only the zeros, so a width of 0
  // means there is no source.
  const std::uint64_t layer = session_.activePixelLayerIdOrError(nullptr);
  if (layer == 0) return {};
  const photodoc::IRect rect = photodoc::effect_source_rect(*doc, layer);
  if (rect.empty()) return {};
  return {static_cast<double>(rect.left), static_cast<double>(rect.top), static_cast<double>(rect.width()),
          static_cast<double>(rect.height())};
}

}  // namespace skiabridge
