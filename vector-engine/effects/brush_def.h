#pragma once

// The definition of a vector brush: the art stamped along a path and how
// the stamps are spaced, sized, turned, faded and varied. Definitions come
// from documents, brush libraries and clipboards, so their markup is checked
// and their cost bounded before anything is built from them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace svgscene {

struct BrushDef {
  std::string markup;  // SVG elements without an enclosing svg element
  double spacing = 0;  // document units; not above 0 means automatic
  double scale = 1;    // not above 0 counts as 1
  bool follow = true;  // stamps turn with the path
  std::vector<std::string> markups;  // variants; non-empty entries replace `markup`
  std::int32_t spaceType = 0;
  std::int32_t count = 12;
  double adjustFit = 0;  // percent
  std::int32_t cycleMode = 0;
  double fadeStart = 1;
  double fadeEnd = 1;
  std::int32_t rotStyle = 0;
  double rotStep = 0;     // degrees per stamp
  double rotJitter = 0;   // ± degrees
  double rotCenterX = 50;  // percent of the box width from its left edge
  double rotCenterY = 50;  // percent of the box height from its bottom edge
  double offsetJitter = 0;
  double scaleJitter = 0;    // ± percent
  double opacityJitter = 0;  // ± percent
  double sizeVelocity = 0;
  double opacityVelocity = 0;
  double spacingVelocity = 0;
  std::uint32_t seed = 0;  // 0 means 2654435769
};

// The stamping refuses layouts with more stamps than this, in every mode.
inline constexpr std::size_t kMaxBrushStamps = 100000;
// Nodes one stroke group may hold (stamps times their art); beyond it the
// build refuses rather than allocate.
inline constexpr std::size_t kMaxBrushStrokeNodes = 500000;
// Bytes of one art markup text.
inline constexpr std::size_t kMaxBrushMarkupBytes = 1 << 20;
// Art variants one definition may carry.
inline constexpr std::size_t kMaxBrushVariants = 256;

// Keyword tables: the whole text, case-sensitive and untrimmed; anything
// else is 0. The names are the first keyword of each value ("" for 0).
std::int32_t parse_brush_spacing_mode(std::string_view text);
std::int32_t parse_brush_variation(std::string_view text);
std::int32_t parse_brush_orientation(std::string_view text);
std::string_view brush_spacing_mode_name(std::int32_t value);
std::string_view brush_variation_name(std::int32_t value);
std::string_view brush_orientation_name(std::int32_t value);

// The non-empty `markups` in order, else `markup` alone when it is not
// empty, else nothing.
std::vector<std::string> brush_markups(const BrushDef& def);

// Whether art markup may be stamped into a document: drawing elements only
// (no script, foreignObject, style sheets or links), no "on…" event
// attributes, references only to "#id" or "data:" addresses, at most
// kMaxBrushMarkupBytes. False with a sentence in `err` otherwise.
bool check_brush_markup(std::string_view markup, std::string* err = nullptr);

}  // namespace svgscene
