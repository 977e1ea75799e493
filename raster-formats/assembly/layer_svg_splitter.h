#pragma once

// A vector document's SVG text cut into standalone SVG documents, one per
// document layer (a `g` directly under the root) or one per object, for the
// layered exports that render each piece on its own. A small tag scanner over
// the UTF-8 bytes, not an XML parser: the elements kept are copied byte for
// byte, so namespaces, entities, path data and embedded images reach the
// pieces unchanged. Every piece repeats the root's opening tag (same size and
// viewBox) and carries every `defs` and `style` block of the document.
// Pure functions; any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace phototiff {

struct WexoLayerSVGSplitter {
  WexoLayerSVGSplitter() = delete;

  struct LayerPiece {
    std::string name;
    bool visible = true;
    double opacity = 1;  // 0 to 1
    std::string renderSVG;
  };
  struct ObjectPiece {
    std::string name;
    std::string renderSVG;
    // Those of the layer the object sits in (an object outside layers is
    // visible and opaque), so that a hidden layer's objects stay hidden.
    bool visible = true;
    double opacity = 1;
  };

  // None when the text has no `svg` root, no "</svg", or no piece; never an
  // empty list. A layer piece renders visible and opaque: its visibility
  // and opacity travel in its fields.
  static std::optional<std::vector<LayerPiece>> splitByLayer(std::string_view svg);
  // Objects of hidden or translucent layers render visible and opaque,
  // wrapped in their layer's opening tag.
  static std::optional<std::vector<ObjectPiece>> splitByObject(std::string_view svg);

  // The scanner's parts the tests reach directly.
  static double layerOpacity(std::string_view group);
  static bool isHiddenLayer(std::string_view group);
  static std::optional<std::string> layerTitle(std::string_view group);
  static std::string stripDisplayAndOpacity(std::string_view group);
};

}  // namespace phototiff
