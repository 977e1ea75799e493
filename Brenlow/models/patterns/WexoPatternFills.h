#pragma once

// The 49 built-in pattern fills, kept as data: a square tile and a few
// simple inks, each a shape and a tone. From one preset come the element
// rows the engine turns into a pattern, the swatch previews and the hatch
// motif artwork. A preset is named elsewhere by "pf:" and its id. The table
// is built once on first use and never changes. Main thread only.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace brenlow {

// One element as it travels to the vector engine: its name and its
// attributes in order, all text, unescaped.
struct WexoPatternRow {
  std::string element;
  std::vector<std::pair<std::string, std::string>> attributes;
  bool operator==(const WexoPatternRow&) const = default;
  // The attribute's value; empty when it is absent.
  std::string attribute(std::string_view name) const;
};
using WexoPatternRows = std::vector<WexoPatternRow>;

// A drawing path in tile units: straight segments only, as the preset table
// needs.
struct WexoPatternPath {
  struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
  };
  struct Subpath {
    std::vector<Point> points;
    bool closed = false;
    bool operator==(const Subpath&) const = default;
  };
  std::vector<Subpath> subpaths;
  bool operator==(const WexoPatternPath&) const = default;
};

namespace WexoPatternFills {

enum class Group { circles, dots, stripes, other };

inline constexpr Group kAllGroups[] = {Group::circles, Group::dots, Group::stripes, Group::other};

std::string_view rawValue(Group group);
std::optional<Group> groupFromRawValue(std::string_view raw);
// The section title, localizable: "Circles", "Dots", "Stripes", "Textures".
std::string title(Group group);

struct Tone {
  enum class Kind { shade, ink, paper };
  Kind kind = Kind::ink;
  // Used by `shade` only; clamped to 0-1 when painted.
  double opacity = 1;
  bool operator==(const Tone& other) const {
    return kind == other.kind && (kind != Kind::shade || opacity == other.opacity);
  }
  static Tone shade(double opacity) { return {Kind::shade, opacity}; }
  static Tone ink() { return {Kind::ink, 1}; }
  static Tone paper() { return {Kind::paper, 1}; }
};

// All numbers in tile units; the tile spans 0 to `tile` both ways.
struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};
struct Circle {
  double cx = 0, cy = 0, r = 0;
  bool operator==(const Circle&) const = default;
};
// The path stroked, not filled.
struct Stroke {
  std::string d;
  double width = 0;
  bool operator==(const Stroke&) const = default;
};
// The path filled and stroked in the same paint.
struct FillStroke {
  std::string d;
  double width = 0;
  bool operator==(const FillStroke&) const = default;
};

struct Ink {
  std::variant<Rect, Circle, Stroke, FillStroke> kind;
  Tone tone;
  bool operator==(const Ink&) const = default;
};

struct Preset {
  std::string id;
  std::string label;
  Group group = Group::other;
  double tile = 10;
  // Painted in order, later over earlier.
  std::vector<Ink> ink;

  // The element rows in tile units for three colour texts as the palette
  // holds them, each possibly empty: a tile-sized background rect unless
  // `background` is empty or "none", then one row per ink. The caller states
  // `tile` as the pattern cell.
  WexoPatternRows children(std::string_view color, std::string_view paper, std::string_view background) const;
  // "pf:" and the id.
  std::string key() const { return "pf:" + id; }
};

const std::vector<Preset>& all();
// Keyed by id, without the "pf:" prefix.
const std::map<std::string, const Preset*, std::less<>>& byId();
// The preset a "pf:" key names; none for any other text.
const Preset* presetForKey(std::string_view key);
std::vector<const Preset*> presets(Group group);

}  // namespace WexoPatternFills

// For use inside a double-quoted XML attribute: & < > and " become
// entities; the apostrophe stays.
std::string xmlEscaped(std::string_view text);

// The straight-line subset of SVG path data the preset table uses (M L H V Z,
// either case); other commands' numbers are dropped and draw nothing.
WexoPatternPath pathFromSVGPathData(std::string_view data);

}  // namespace brenlow
