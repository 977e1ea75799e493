#pragma once

// Type layers of the raster facade: text is typed as a live `text` element in
// the document's paths scene and frozen into a smart-object layer whose SVG
// source holds that one element (marked "data-wexo-type-layer"); a type layer
// is reopened into the paths scene to be edited again, and area type is laid
// out anew when its layer is scaled. Scripts and outside clients create and
// edit a type layer in one call. The viewBox of a type layer's SVG is in
// document pixels, whatever the resolution. Reaches the document, the History
// and the paths scene only through the session. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "raster-engine/document/irect.h"
#include "vector-engine/geometry/mat3.h"

namespace photodoc {
class SmartObjectLayer;
}

namespace svgscene {
struct Node;
class Scene;
class Transaction;
}  // namespace svgscene

namespace skiabridge {

class RasterSession;

// A source holding the marker bytes anywhere (no parsing).
bool wexo_is_type_layer_svg(const std::vector<std::uint8_t>& source);
// The element's characters, entities decoded, white space folded, at most
// 31 bytes cut on a character boundary; "Type" when nothing is left.
std::string wexo_type_layer_name(const svgscene::Node& text);
// One more than the largest "data-wexo-nid" in the scene.
std::int64_t wexo_paths_next_nid(const svgscene::Scene& scene);
// The type-layer SVG around the element's XML with the viewBox X Y W H.
std::string wexo_type_layer_svg(const std::string& textXml, double x, double y, double w, double h);
// The element's ink box mapped through its own transform; false without a
// text measure or for an empty box.
bool wexo_text_ink_box(const svgscene::Node& root, const svgscene::Node& text, svgscene::Rect* out);

// Caller-given attributes, applied in this order.
using WexoTypeAttributes = std::vector<std::pair<std::string, std::string>>;

// What a type layer reads as, in document pixels: its characters
// (references decoded; a line of area type after the first begins with
// '\r'), where its first baseline starts (the text's anchor on it), and the
// one-call attributes its element sets, in the order they are listed.
struct WexoTypeLayerText {
  std::string text;
  double x = 0, y = 0;
  WexoTypeAttributes attributes;
  bool area = false;
};
// The text of a smart-object layer that is a type layer, in a document of
// `dpi`; none for any other layer.
std::optional<WexoTypeLayerText> wexo_type_layer_text(const photodoc::SmartObjectLayer& layer, double dpi);

// What the text palettes read of a type layer's text: the attribute report
// of its element (the vector facade's keys) and the character report over
// all of its characters (short keys, " mixed" where runs differ).
struct WexoTypeLayerStyle {
  nlohmann::json attributes;
  std::map<std::string, std::string> characters;
};

class TypeLayersJob {
 public:
  explicit TypeLayersJob(RasterSession& session);
  TypeLayersJob(const TypeLayersJob&) = delete;
  TypeLayersJob& operator=(const TypeLayersJob&) = delete;

  // ---- live text in the paths scene ----
  // A point text with the sample at (x, y), selected; one step "Type".
  bool createPointTextAt(double x, double y);
  // An area text laid out in the box (at least 1 × 1); one step "Type".
  bool createAreaTextAt(double x, double y, double width, double height);
  // Takes the paths scene's text element `nodeId` (ink box in document
  // pixels) out of the scene as a type layer placed as new layers are; one
  // step "Type". The layer's id, 0 when nothing was done.
  std::uint64_t createTypeLayerFromPathsText(std::uint64_t nodeId, double x0, double y0, double x1, double y1);

  // ---- type layers ----
  // The topmost visible type layer whose bounds hold the pixel; 0 when none.
  std::uint64_t typeLayerAt(double x, double y) const;
  // The layer goes and its element comes back into the paths scene at the
  // same pixels, selected; one step "Edit Type". The element's node id, 0
  // when nothing was done.
  std::uint64_t reopenTypeLayerForEditing(std::uint64_t layerId);
  // Area type laid out again to fill `box` with the margin it had; one step
  // "Resize Type Box". True also when it already fits the box unchanged.
  bool reflowAreaTypeLayer(std::uint64_t layerId, const photodoc::IRect& box);

  // ---- in one call (messages begin lower-case) ----
  // A type layer of `text` with its baseline starting at (x, y) document
  // pixels; the new layer's id, 0 with a sentence.
  std::uint64_t createTypeLayerWithText(const std::string& text, double x, double y,
                                        const WexoTypeAttributes& attributes, std::string* error);
  // The layer's text (unless empty) and attributes replaced; the id of the
  // layer that replaces it, which keeps its parent and place; 0 with a
  // sentence.
  std::uint64_t editTypeLayer(std::uint64_t layerId, const std::string& text, const WexoTypeAttributes& attributes,
                              std::string* error);

  // The type layer's text as it is now; none for another layer.
  std::optional<WexoTypeLayerText> typeLayerText(std::uint64_t layerId) const;

  // ---- the styles of a type layer's text ----
  // None for another layer.
  std::optional<WexoTypeLayerStyle> typeLayerStyle(std::uint64_t layerId) const;
  // All of the layer's text restyled where it stands, the layer keeping its
  // id and place, as one step named after the change: the character options
  // of the text palettes, text attributes (no value removes one), or a
  // paragraph alignment code. False, with no step, when nothing changed or
  // the layer is locked or no type layer.
  bool setTypeLayerCharacter(std::uint64_t layerId, const nlohmann::json& options);
  bool setTypeLayerAttributes(std::uint64_t layerId,
                              const std::vector<std::pair<std::string, std::optional<std::string>>>& values);
  bool setTypeLayerAlignment(std::uint64_t layerId, const std::string& code);

  // The attribute names the one-call commands accept.
  static bool isTypeAttribute(const std::string& name);

 private:
  // Runs `edit` on the text of the layer in a scene of its own and puts the
  // result back as one step labelled by the edit's transaction.
  bool restyleTypeLayer(std::uint64_t layerId,
                        const std::function<void(svgscene::Scene&, svgscene::Transaction&, std::uint64_t text)>& edit);

  RasterSession& session_;
};

}  // namespace skiabridge
