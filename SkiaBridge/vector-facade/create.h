#pragma once

// The creation commands of the vector facade: new shapes, lines and text in
// a layer of the master, each one undo step that selects the new element,
// and the paint and type defaults they are made with. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "SkiaBridge/vector-facade/vector_session.h"

namespace skiabridge {

class VectorCreate {
 public:
  explicit VectorCreate(VectorSession& session) : session_(session) {}
  VectorCreate(const VectorCreate&) = delete;
  VectorCreate& operator=(const VectorCreate&) = delete;

  // ---- paint and type defaults of new objects (no master needed) ----
  // Each side is trimmed; an absent or blank side keeps the old value.
  void setCurrentShapePaint(std::optional<std::string_view> fill, std::optional<std::string_view> stroke);
  void setCurrentTextPaint(std::optional<std::string_view> fill, std::optional<std::string_view> stroke);
  // 0 or a positive finite width; anything else is ignored.
  void setCurrentShapeStrokeWidth(double width);
  std::optional<double> currentShapeStrokeWidth() const { return shapeStrokeWidth_; }
  // Kept unless empty.
  void setCurrentTextFontFamily(std::string_view family);
  const std::string& currentTextFontFamily() const { return textFontFamily_; }
  // Positive finite sizes only.
  void setCurrentTextFontSize(double size);
  std::optional<double> currentTextFontSize() const { return textFontSize_; }
  // Family exactly "text" gives the text paint, anything else the shape paint.
  VectorSession::Paint currentPaintForFamily(std::optional<std::string_view> family) const;

  // ---- creation: each answers the new element's nid ----
  // The end of every creation command, placing included: inserts `element`
  // on top of the layer in one step, after the changes `before` records,
  // selects it and answers its nid.
  std::optional<std::string> insertCreated(std::uint64_t layer, svgscene::Node element, std::string label,
                                           const std::function<void(svgscene::Transaction&)>& before = {});
  // shape "ellipse", "roundedrect", anything else a rectangle.
  std::optional<std::string> createShape(std::string_view shape, std::optional<std::string_view> layer, double x,
                                         double y, double w, double h);
  std::optional<std::string> createLine(std::optional<std::string_view> layer, double x1, double y1, double x2,
                                        double y2);
  // Angles in radians.
  // Six sides.
  std::optional<std::string> createPolygon(std::optional<std::string_view> layer, double cx, double cy, double r,
                                           double rot);
  std::optional<std::string> createPolygon(std::optional<std::string_view> layer, double cx, double cy, double r,
                                           std::int64_t sides, double rot);
  // Five points, the inner radius half the outer.
  std::optional<std::string> createStar(std::optional<std::string_view> layer, double cx, double cy, double r,
                                        double rot);
  std::optional<std::string> createStar(std::optional<std::string_view> layer, double cx, double cy, double r1,
                                        double r2, std::int64_t points, double rot);
  std::optional<std::string> createRoundedRect(std::optional<std::string_view> layer, double x, double y, double w,
                                               double h, double rx);
  std::optional<std::string> createTextAt(double x, double y, std::optional<std::string_view> layer);
  std::optional<std::string> createTextOnPathForNid(std::string_view nid, std::optional<std::string_view> layer);

 private:
  std::optional<std::string> createPathShape(std::optional<std::string_view> layer, std::string d,
                                             std::string label);
  svgscene::Scene* master() const { return session_.masterScene(); }

  VectorSession& session_;
  std::string shapeFill_ = "#fff";
  std::string shapeStroke_ = "#000";
  std::string textFill_ = "#000000";
  std::string textStroke_ = "#000";
  std::optional<double> shapeStrokeWidth_;
  std::string textFontFamily_ = "Helvetica";
  std::optional<double> textFontSize_;
};

}  // namespace skiabridge
