// Image geometry commands: the facade's names for the geometry job's.
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/image_geometry.h"

namespace skiabridge {

// Passes image geometry commands to the geometry_ job with sizes, codes and colours unconverted,
// so range checks and the meaning of the integer codes belong to the job. Commands return a bool
// and report the reason through the error pointer. This first method is the general way in: the
// caller supplies a label and a block that receives the document, its history and a string for the
// reason, while the named commands below it cover fixed operations.
bool WexoDivuzModel::runGeometry(
    const std::string& label, std::string* error,
    const std::function<bool(photodoc::DivuzDocument&, photodoc::History&, std::string&)>& block) {
  return geometry_->runGeometry(label, error, block);
}

bool WexoDivuzModel::resampleToRows(std::int64_t rows, std::int64_t cols, std::int64_t interp, double dpi,
                                    std::string* error) {
  return geometry_->resampleToRows(rows, cols, interp, dpi, error);
}

bool WexoDivuzModel::setResolution(double dpi, std::string* error) { return geometry_->setResolution(dpi, error); }

bool WexoDivuzModel::resizeCanvasRows(std::int64_t rows, std::int64_t cols, std::int64_t anchor,
                                      std::uint32_t backgroundRGB, std::string* error) {
  return geometry_->resizeCanvasRows(rows, cols, anchor, backgroundRGB, error);
}

bool WexoDivuzModel::cropToRect(double x, double y, double width, double height, std::uint32_t backgroundRGB,
                                std::string* error) {
  return geometry_->cropToRect(x, y, width, height, backgroundRGB, error);
}

bool WexoDivuzModel::flip(std::int64_t axis, std::string* error) { return geometry_->flip(axis, error); }

bool WexoDivuzModel::rotate(std::int64_t kind, std::string* error) { return geometry_->rotate(kind, error); }

bool WexoDivuzModel::rotateArbitrary(double degrees, std::int64_t interp, std::uint32_t backgroundRGB,
                                     std::string* error) {
  return geometry_->rotateArbitrary(degrees, interp, backgroundRGB, error);
}

// Works from plain numbers through an ImageGeometry static, so a dialog can show the size a
// rotation would give without a document and without changing one.
std::vector<std::int64_t> WexoDivuzModel::rotatedCanvasRows(std::int64_t rows, std::int64_t cols, double degrees) {
  return ImageGeometry::rotatedCanvasRows(rows, cols, degrees);
}

std::vector<std::uint8_t> WexoDivuzModel::planeColorFromRGB(std::uint32_t rgb) const {
  return geometry_->planeColorFromRGB(rgb);
}

// Read from the job at the time of the call and returned by value, so ask again after a geometry
// command.
std::array<double, 4> WexoDivuzModel::effectSourceRect() const { return geometry_->effectSourceRect(); }

}  // namespace skiabridge
