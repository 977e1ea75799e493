#pragma once

// Artwork as SVG text between the master and the clipboard or an importer:
// Copy writes the selection with the definitions it uses as one standalone
// document, Cut does the same and deletes it in one step, and Paste fits any
// SVG text's coordinate system to the document, gives every pasted element
// fresh ids and inserts it in one step. Main thread only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SkiaBridge/vector-facade/facade_names.h"
#include "vector-engine/geometry/mat3.h"

namespace skiabridge {

// A length in points: the leading number and a unit of none, "pt", "px",
// "in", "mm", "cm" or "pc"; none for any other unit or no number.
std::optional<double> wexo_parse_length_pt(std::string_view text);
// Removes the "script" elements and the event-handler ("on…") attributes of
// the subtree: pasted markup runs nothing.
void wexo_strip_scripts(svgscene::Node& node);

class VectorClipboard {
 public:
  explicit VectorClipboard(VectorSession& session) : session_(session) {}
  VectorClipboard(const VectorClipboard&) = delete;
  VectorClipboard& operator=(const VectorClipboard&) = delete;

  std::optional<std::string> copySelectionSVG(const std::vector<std::string>& nids);
  std::optional<std::string> cutSelectionSVG(const std::vector<std::string>& nids);
  // place "front" or "back" next to the anchor, "back" at the bottom of the
  // layer, anything else on top; with place "top", centred on `center`.
  // Answers the nids of the inserted top-level elements.
  std::vector<std::string> pasteSVG(std::string_view svg, std::optional<std::string_view> layer,
                                    std::optional<std::string_view> place, std::optional<std::string_view> anchor_nid,
                                    std::optional<svgscene::Point> center, std::optional<std::string_view> label);
  // The whole document swapped, in one step `label`, for a page of width ×
  // height holding what `svg` brings in its own coordinates (its viewBox
  // kept): its layers stay layers, everything else goes into a new layer. Answers the nids of the inserted
  // top-level elements, selected; empty, the document untouched, when `svg`
  // brings nothing or the size is not positive.
  std::vector<std::string> replaceDocumentWithSVG(std::string_view svg, double width, double height,
                                                  std::string_view label);

 private:
  svgscene::Scene* master() const;

  VectorSession& session_;
};

}  // namespace skiabridge
