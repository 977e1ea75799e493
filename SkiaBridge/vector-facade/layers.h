#pragma once

// The layers of the vector facade, addressed by name (the bottom-most of
// equal names): the records the Layers palette lists, the current layer that
// new objects go to, and the layer commands, each one undo step of the
// master. Also the side document, a parsed text without history whose layers
// the palette can list too. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace svgscene {
class Scene;
struct Document;
}  // namespace svgscene

namespace skiabridge {

class VectorSession;

class VectorLayers {
 public:
  explicit VectorLayers(VectorSession& session);
  ~VectorLayers();
  VectorLayers(const VectorLayers&) = delete;
  VectorLayers& operator=(const VectorLayers&) = delete;

  // The master's layers as JSON records, top first; `current` names the
  // one marked current.
  std::optional<std::string> masterLayersJSON(std::string_view current) const;
  // Replaces the side document with the parsed text; false for none.
  bool ingestSideDocument(std::optional<std::string_view> svg);
  std::optional<std::string> sideLayersJSON(std::string_view current) const;

  // The name new objects go to; empty until a layer is made current.
  const std::string& currentLayer() const { return currentLayer_; }
  // The display name of the layer the current name resolves to.
  std::optional<std::string> currentLayerName() const;
  bool setCurrentLayer(std::string_view name);

  // An empty name becomes "Layer N" with the smallest free N.
  bool create(std::string_view name);
  bool remove(std::string_view name);
  bool rename(std::string_view name, std::string_view new_name);
  bool setVisible(std::string_view name, bool visible);
  bool setLocked(std::string_view name, bool locked);
  bool setColor(std::string_view name, std::string_view hex);
  bool setOptions(std::string_view name, std::string_view new_name, std::string_view hex, bool visible, bool locked);
  // A positive delta moves the layer towards the front.
  bool move(std::string_view name, std::int64_t delta);
  bool clone(std::string_view name, std::string_view new_name);
  bool mergeDown(std::string_view name);
  bool mergeAll();
  bool reverse();

 private:
  svgscene::Scene* master() const;
  void closePreview();

  VectorSession& session_;
  std::unique_ptr<svgscene::Document> sideDocument_;
  std::string currentLayer_;
};

}  // namespace skiabridge
