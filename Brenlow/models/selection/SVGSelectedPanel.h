#pragma once

// The description of the vector selection that the Control, Info, Stroke,
// Colors and Swatches palettes and the menus read. It is made from one JSON
// object of the editor engine; reading never fails: a key whose value has an
// unexpected type counts as missing for its field, and every other field is
// still read. Key names match exactly, case included.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Brenlow/models/geometry/WexoRect.h"
#include "Brenlow/models/selection/SVGElement.h"
#include "Brenlow/models/selection/WexoPPoint.h"
#include "Brenlow/models/selection/WexoPaintBoxModel.h"
#include "Brenlow/models/selection/WexoPaintPreview.h"

namespace brenlow {

class SVGSelectedPanel {
 public:
  // Element trees deeper than this keep their deeper children empty, so a
  // hostile description cannot exhaust the stack.
  static constexpr int kMaxElementDepth = 64;

  // The model of one JSON object already parsed; every field first takes its
  // empty value.
  static SVGSelectedPanel apply(const nlohmann::json& object);
  // Parses the engine's text; none when it is not JSON or its top level is
  // not an object.
  static std::optional<SVGSelectedPanel> from_json_text(std::string_view text);
  // One element as `apply` reads its JSON form, from the engine's record of
  // it: the local tag, the shown attributes' raw texts by their JSON keys and
  // the shape box (x, y, width, height) as the JSON form writes it.
  static SVGElement element_of_record(std::string_view tag,
                                      const std::vector<std::pair<std::string_view, std::string_view>>& attributes,
                                      const std::optional<WexoRect>& box);

  std::optional<std::string> nodeName;
  std::optional<double> blur = 0;
  std::optional<std::string> currentLayerName;
  std::optional<std::map<std::string, std::string>> strokeStyles;
  long long multiselected = 0;
  std::optional<std::string> currentMode;
  std::optional<double> angle = 0;
  std::optional<std::string> tagName;
  std::optional<double> opacity = 100;
  bool opacity_mixed = false;
  bool stroke_width_mixed = false;
  bool stroke_miterlimit_mixed = false;
  std::optional<double> stroke_width_multi;
  std::optional<std::string> blend;
  std::optional<bool> knockout;
  std::optional<bool> knockout_group;
  std::optional<std::string> strokeStyle;
  std::optional<std::string> strokeLinecap;
  std::optional<std::string> strokeLinejoin;
  std::optional<double> strokeMiterlimit;
  std::optional<std::string> strokeAlign;
  std::optional<bool> strokeAlignClosed;
  std::optional<bool> nonScalingStroke;
  std::optional<std::string> markerStart;
  std::optional<std::string> markerEnd;
  std::optional<double> markerScale;
  bool markerScaleMixed = false;
  std::optional<bool> markerEligible;
  std::optional<WexoPaintBoxModel> paintbox;
  std::optional<WexoPaintPreview> fill_paint;
  std::optional<WexoPaintPreview> stroke_paint;
  std::optional<SVGElement> svgElement;
  std::vector<SVGElement> svgMultiElements;
  std::optional<WexoRect> svgMultiElementsFrame;
  std::optional<WexoRect> svgElementFrame;
  bool pathEdit = false;
  bool has_selection = false;
  bool fill_mixed = false;
  bool stroke_mixed = false;
  std::optional<WexoPPoint> ep_point;
  std::optional<std::string> text_content;
  std::optional<long long> path_x;
  std::optional<long long> path_y;

  bool operator==(const SVGSelectedPanel&) const = default;

  bool isMultiselected() const { return multiselected > 0; }
  bool isPath() const { return tagName == "path"; }
  bool isEditPath() const { return tagName == "edit_path"; }
  bool isText() const { return tagName == "text"; }
  // The selected element's id attribute.
  std::optional<std::string> elementId() const;
  // The element's box; a path's origin is (path_x, path_y).
  WexoRect selectionFrame() const;
  double strokeWidthValue() const;
  // The paint box's solid colour, else the element's attribute, else "".
  std::string fillHexString() const;
  std::string strokeHexString() const;
};

}  // namespace brenlow
