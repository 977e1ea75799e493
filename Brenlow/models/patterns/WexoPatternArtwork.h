#pragma once

// Captured SVG artwork as pattern element rows: containers are flattened
// into the shapes inside them (their presentation attributes, style
// properties, opacity and transforms folded in), every shape moved so the
// box corner is the tile origin, the first placed image remembered by its
// reference, and any other element skipped with its content and named.
// Read with expat, without DTDs' external entities; input is bounded before
// it is parsed. Pure; any thread.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/patterns/WexoPatternFills.h"

namespace brenlow {

namespace WexoPatternArtwork {

struct Result {
  WexoPatternRows rows;
  std::string imageHref;
  // Skipped element names, each once, first met first.
  std::vector<std::string> refused;
  bool parsed = true;
  bool operator==(const Result&) const = default;
};

// Markup past this is refused unread; containers nested past the depth end
// the read there.
inline constexpr std::size_t kMaxMarkupBytes = 64u << 20;
inline constexpr std::size_t kMaxContainerDepth = 256;

// `x`, `y`: the bounding box's top-left corner in document units.
Result read(std::string_view markup, double x, double y);

// After the last non-empty colon-separated piece, lower-cased.
std::string localName(std::string_view name);
// Not empty, not "id", not "data-…", only ASCII letters, digits and "-".
bool isCopyableAttribute(std::string_view name);
// Trimmed; empty gives `fallback`; "50%" gives 0.5.
double number(std::string_view text, double fallback);

// The row, in tile units, as SVG markup (the hatch motif and the tests).
std::string rowMarkup(const WexoPatternRow& row);

}  // namespace WexoPatternArtwork

}  // namespace brenlow
