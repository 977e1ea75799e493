#pragma once

// The pattern palette's commands of the vector facade: the selection
// filled or stroked with a built-in tile, an image tile or a cell of simple
// shapes (one undo step, "Fill Color" or "Stroke Color"), the markup of a
// built-in tile for its swatches, and the selection described as
// self-contained pattern artwork. Main thread only.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace svgscene {
class Scene;
}

namespace skiabridge {

class VectorSession;

// The kind of a tile name; none for a name of no tile.
std::optional<int> wexo_tile_kind(std::string_view tile);

class VectorPatterns {
 public:
  explicit VectorPatterns(VectorSession& session) : session_(session) {}
  VectorPatterns(const VectorPatterns&) = delete;
  VectorPatterns& operator=(const VectorPatterns&) = delete;

  // Target "stroke" paints the stroke, anything else the fill. An unknown
  // or absent tile is "dots"; a size of 0 or less is 12; no colour is
  // "#000000". An image tile refers only to a data: URI or to a file the
  // user chose (chooseImageFile).
  bool setPattern(const std::vector<std::string>& nids, std::optional<std::string_view> target,
                  std::optional<std::string_view> tile, std::optional<std::string_view> color,
                  std::optional<std::string_view> background, double size, std::optional<std::string_view> href,
                  double image_width, double image_height);
  // `children`: one array per tile element, [tag, name 1, value 1, ...],
  // tags "rect", "circle", "ellipse", "line", "path", "polygon" and
  // "polyline", names of letters, digits and '-' other than "id". One bad
  // child refuses them all. `definitions`: markup of what the children name
  // by url(#id), brought into the document under fresh ids.
  bool setPatternChildren(const nlohmann::json& children, const std::vector<std::string>& nids,
                          std::optional<std::string_view> target, double cell_width, double cell_height,
                          std::optional<std::string_view> pattern_transform, std::string_view definitions = {});
  // The elements of a built-in tile ("dots" for none or an empty name),
  // written one after the other; none for other names or a size that is not
  // a positive number.
  static std::optional<std::string> patternTileMarkup(std::optional<std::string_view> tile,
                                                      std::optional<std::string_view> color,
                                                      std::optional<std::string_view> background, double size);
  // The selection definition of the named elements (else the selection)
  // with symbol instances expanded and text as outlines, worked out on a
  // copy of the document: neither it nor its history changes.
  std::optional<std::string> definePatternJSON(const std::vector<std::string>& nids) const;

  // A picture file the user picked in an open panel; image tiles may then
  // refer to it.
  void chooseImageFile(std::string path) { chosen_images_.insert(std::move(path)); }

 private:
  svgscene::Scene* master() const;
  bool imageReferenceAllowed(std::string_view href) const;

  VectorSession& session_;
  std::set<std::string> chosen_images_;
};

}  // namespace skiabridge
