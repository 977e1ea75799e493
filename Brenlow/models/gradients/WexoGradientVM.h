#pragma once

// The one gradient the Gradient palette shows and edits: its kind, colour
// stops and selected stop, angle and spread, the radii and focus of a
// two-point conical gradient and the corner grid of a mesh. It loads from
// the editor engine's descriptions and holds no document. Main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Brenlow/models/observable/WexoObservableObject.h"

namespace brenlow {

struct WexoGradientStop {
  std::string id;
  double offset = 0;
  // "#RRGGBB", upper case.
  std::string color;
  double opacity = 1;
  bool operator==(const WexoGradientStop&) const = default;
};

class WexoGradientVM : public WexoObservableObject {
 public:
  static constexpr int kMaxMeshSide = 20;

  WexoGradientVM();

  // "linear", "radial", "sweep", "conical" or "mesh".
  const std::string& kind() const { return kind_; }
  // Not in ramp order: new stops are appended and drags move them in place.
  const std::vector<WexoGradientStop>& stops() const { return stops_; }
  const std::optional<std::string>& selected() const { return selected_; }
  // Degrees.
  double angle() const { return angle_; }
  // "pad", "reflect" or "repeat".
  const std::string& spreadMethod() const { return spreadMethod_; }
  // Percentages of the object's size.
  double conicalInner() const { return conicalInner_; }
  double conicalOuter() const { return conicalOuter_; }
  double conicalFocus() const { return conicalFocus_; }
  int meshRows() const { return meshRows_; }
  int meshCols() const { return meshCols_; }
  // meshRows + 1 rows of meshCols + 1 "#RRGGBB", top to bottom, left to right.
  const std::vector<std::vector<std::string>>& meshColors() const { return meshColors_; }
  // True while a stop is dragged on the bar; the palette does not reload then.
  bool stopDragActive = false;

  void setKind(std::string kind);
  void setAngle(double degrees);
  void setSpreadMethod(std::string spread);
  void setConical(double inner, double outer, double focus);
  void setMeshSize(int rows, int cols);
  void setMeshColor(int row, int col, std::string hex);
  void select(std::optional<std::string> id);
  // The first stop with the id; nothing changes when it already has these.
  void setStopOffset(const std::string& id, double offset);
  void setStopColor(const std::string& id, std::string hex, double opacity);

  // The engine's gradient description of the selection's fill or stroke.
  void loadGradient(const nlohmann::json& description);
  static WexoGradientStop makeStop(const nlohmann::json& record);
  // Keeps the stops (and their ids) when the new ones are the same; else
  // keeps the selection by its rank along the ramp.
  void replaceStops(std::vector<WexoGradientStop> stops);
  void loadMesh(const nlohmann::json& description);
  void resizeMeshColors();
  static std::vector<std::vector<std::string>> defaultMeshColors(int rows, int cols);

  std::optional<std::size_t> selectedStopIndex() const;
  // Colour text and opacity (not clamped) of the ramp at a position.
  std::pair<std::string, double> sampleColor(double at) const;
  std::string addStop(double at);
  // Refused while fewer than three stops exist.
  void removeStop(const std::string& id);

  // A stable copy by offset, the ramp order.
  std::vector<WexoGradientStop> sortedStops() const;

 private:
  std::string kind_ = "linear";
  std::vector<WexoGradientStop> stops_;
  std::optional<std::string> selected_;
  double angle_ = 0;
  std::string spreadMethod_ = "pad";
  double conicalInner_ = 0;
  double conicalOuter_ = 50;
  double conicalFocus_ = 0;
  int meshRows_ = 2;
  int meshCols_ = 2;
  std::vector<std::vector<std::string>> meshColors_;
};

// A loaded angle in 0 ≤ angle < 360, rounded to four decimals first.
double wexoNormalizedGradientAngle(double degrees);

}  // namespace brenlow
