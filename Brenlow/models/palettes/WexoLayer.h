#pragma once

// The rows of the vector Layers palette: a layer as the editor engine
// reports it (a JSON object per layer, read leniently), with the objects and
// thumbnails the palette's own reading of the document text adds.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace brenlow {

// One element of a layer. Thumbnails are standalone SVG documents.
struct WexoLayerObject {
  std::string id;  // never empty
  std::string tag;  // the qualified name as written
  std::string thumb_svg;
  bool isGroup = false;
  std::vector<WexoLayerObject> children;  // topmost first
  // A group's name, or "Area Text"; none lets the view name the row.
  std::optional<std::string> label;
  // An area text's frame shape.
  std::optional<std::string> pair_id;
  bool visible = true;
  bool parent_hidden = false;
  bool locked = false;
  bool parent_locked = false;
  bool operator==(const WexoLayerObject&) const = default;

  // The canvas ids the row stands for: its id, its pair, then each child's.
  std::vector<std::string> allIds() const;
};

struct WexoLayer {
  std::string name;
  bool visible = true;
  bool current = false;
  std::string color = "#4F80FF";
  bool locked = false;
  std::vector<WexoLayerObject> objects;  // topmost first
  std::string thumb_svg;
  bool operator==(const WexoLayer&) const = default;

  // Each member of its own type, else its default.
  static WexoLayer from_dict(const nlohmann::json& dict);
  // A JSON list of layer objects; the empty list for unreadable text or a
  // list holding anything but objects.
  static std::vector<WexoLayer> list_from_json(std::string_view text);
};

}  // namespace brenlow
