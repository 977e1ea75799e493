// Creating shapes and text in a layer of the master (vector-facade/create).

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/create.h"

namespace skiabridge {

// The creation calls hold no logic of their own: names, layer and sizes go to the creation job as
// given, an absent layer included, so range checks and the choice of a default layer do not happen
// here.
std::optional<std::string> WexoSkiaModel::masterCreateShape(std::string_view shape,
                                                            std::optional<std::string_view> layer, double x, double y,
                                                            double w, double h) {
  return create_->createShape(shape, layer, x, y, w, h);
}

std::optional<std::string> WexoSkiaModel::masterCreateLine(std::optional<std::string_view> layer, double x1, double y1,
                                                           double x2, double y2) {
  return create_->createLine(layer, x1, y1, x2, y2);
}

// Five arguments select this overload, which leaves the number of sides to the job. A fifth value
// of 6 is therefore a rotation of 6 radians, not six sides; a caller that wants a hexagon must use
// the six-argument form.
std::optional<std::string> WexoSkiaModel::masterCreatePolygon(std::optional<std::string_view> layer, double cx,
                                                              double cy, double r, double rot) {
  return create_->createPolygon(layer, cx, cy, r, rot);
}

std::optional<std::string> WexoSkiaModel::masterCreatePolygon(std::optional<std::string_view> layer, double cx,
                                                              double cy, double r, std::int64_t sides, double rot) {
  return create_->createPolygon(layer, cx, cy, r, sides, rot);
}

std::optional<std::string> WexoSkiaModel::masterCreateStar(std::optional<std::string_view> layer, double cx, double cy,
                                                           double r, double rot) {
  return create_->createStar(layer, cx, cy, r, rot);
}

// The two radii go on in the order given, neither sorted nor compared here. The five-argument
// overload takes one radius and leaves the second one and the number of points to the job.
std::optional<std::string> WexoSkiaModel::masterCreateStar(std::optional<std::string_view> layer, double cx, double cy,
                                                           double r1, double r2, std::int64_t points, double rot) {
  return create_->createStar(layer, cx, cy, r1, r2, points, rot);
}

std::optional<std::string> WexoSkiaModel::masterCreateRoundedRect(std::optional<std::string_view> layer, double x,
                                                                  double y, double w, double h, double rx) {
  return create_->createRoundedRect(layer, x, y, w, h, rx);
}

// The position comes first and the layer last here, unlike the shape calls above.
std::optional<std::string> WexoSkiaModel::masterCreateTextAt(double x, double y,
                                                             std::optional<std::string_view> layer) {
  return create_->createTextAt(x, y, layer);
}

// The nid names the element that already exists and is to carry the text; the nid answered is that
// of the new text.
std::optional<std::string> WexoSkiaModel::masterCreateTextOnPathForNid(std::string_view nid,
                                                                       std::optional<std::string_view> layer) {
  return create_->createTextOnPathForNid(nid, layer);
}

}  // namespace skiabridge
