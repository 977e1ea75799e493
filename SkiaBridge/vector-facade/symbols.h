#pragma once

// The document symbols and the shape library behind the Symbols palette:
// delete, duplicate and rename a symbol, break the link of instances, and
// place a library shape as a path or as a new symbol with one instance,
// scaled and centred on the page. Each change is one undo step; a refusal
// answers false, nothing or an empty list. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/geometry/mat3.h"

namespace svgscene {
class Scene;
}

namespace skiabridge {

class VectorSession;

// The node id of the "symbol" element whose "id" is `symbol_id`; 0 when the
// first element with that id is no symbol, or there is none.
std::uint64_t wexo_find_symbol(const svgscene::Scene& scene, std::string_view symbol_id);
// Scales the box uniformly so that its larger side becomes `size` (150 when
// not above 0) and centres it on the page (200, 200 for a side not above 0).
svgscene::Mat3 wexo_place_transform(const svgscene::Rect& box, double size, double page_width, double page_height);
// Quotes, ampersands and angle brackets as entities; apostrophes stay.
std::string wexo_xml_escape(std::string_view text);

class VectorSymbols {
 public:
  explicit VectorSymbols(VectorSession& session) : session_(session) {}
  VectorSymbols(const VectorSymbols&) = delete;
  VectorSymbols& operator=(const VectorSymbols&) = delete;

  bool symbolDelete(std::string_view symbol_id);
  // The copy's new id; an empty title titles it by that id.
  std::optional<std::string> symbolDuplicate(std::string_view symbol_id, std::string_view title);
  bool symbolRename(std::string_view symbol_id, std::string_view title);
  // The nids of the groups that replace the instances.
  std::vector<std::string> breakLinkToSymbol(const std::vector<std::string>& nids);
  // The new path's nid.
  std::optional<std::string> placeShapePath(std::string_view d, double size, double page_width, double page_height,
                                            std::optional<std::string_view> layer);
  // A proposed id already in use is replaced by a fresh one. Answers the new
  // instance's nid.
  std::vector<std::string> placeLibrarySymbol(std::string_view d, std::string_view symbol_id, std::string_view title,
                                              double size, double page_width, double page_height,
                                              std::optional<std::string_view> layer);

 private:
  svgscene::Scene* master() const;

  VectorSession& session_;
};

}  // namespace skiabridge
