/*
 * Turns a small table of shapes and tones into the element rows a pattern is drawn from.
 * buildTable fills the table on the first call to all; byId, presetForKey and presets hand out
 * pointers into it, so it must stay put once built. Preset::children then maps each ink to one
 * row, with paintFor choosing colour and opacity from the caller's palette texts. Apart from the
 * table, pathFromSVGPathData reads straight-line path text into points, and xmlEscaped prepares
 * values for quoting.
 */
#include "Brenlow/models/patterns/WexoPatternFills.h"

#include <algorithm>
#include <cctype>

#include "packages/utilities/foundation/extensions.h"
#include "platform/numbers.h"
#include "vector-engine/geometry/number_format.h"

namespace brenlow {

std::string WexoPatternRow::attribute(std::string_view name) const {
  for (const auto& [key, value] : attributes)
    if (key == name) return value;
  return {};
}

namespace WexoPatternFills {

namespace {

// The middle segment runs from corner to corner of a 10-unit tile. The short ones cross the
// corners at 0,0 and 10,10, drawing the parts of a thick stripe that spill over from the
// neighbouring tiles' diagonals, so the stripe joins up across the seams.
constexpr const char* kDiagonalStripe = "M-1,1 l2,-2 M0,10 l10,-10 M9,11 l2,-2";

std::string number(double value) { return svgscene::format_number(value); }

// One digit is appended to both texts, so n has to lie in 0 to 9: dots- and 3 give dots-3 and Dots
// 3.
Preset family(std::string_view stem, std::string_view label, Group group, int n, std::vector<Ink> ink) {
  const std::string digit(1, static_cast<char>('0' + n));
  return Preset{std::string(stem) + digit, std::string(label) + digit, group, 10, std::move(ink)};
}

std::vector<Preset> buildTable() {
  std::vector<Preset> table;
  // 42 numbered presets from the six loops and 7 named ones. Table order is also the order presets
  // returns within a group.
  table.reserve(49);
  const Tone ink = Tone::ink();
  for (int n = 1; n <= 9; ++n) {
    // Centre and radius are equal, so the circle keeps touching the tile's top and left edges as
    // it grows: n = 1 gives radius 1, and n = 9 gives 5, which spans the whole tile.
    const double r = (n + 1) / 2.0;
    table.push_back(family("circles-", "Circles ", Group::circles, n, {{Circle{r, r, r}, ink}}));
  }
  for (int n = 1; n <= 3; ++n)
    table.push_back(family("diagonal-stripe-", "Diagonal Stripe ", Group::stripes, n,
                           {{Stroke{kDiagonalStripe, static_cast<double>(n)}, ink}}));
  // From 4 on the roles swap: ink fills the tile and a paper stripe narrows over it, 3 units wide
  // at n = 4 and 1 at n = 6, so ink coverage keeps growing.
  for (int n = 4; n <= 6; ++n)
    table.push_back(family("diagonal-stripe-", "Diagonal Stripe ", Group::stripes, n,
                           {{Rect{0, 0, 10, 10}, ink}, {Stroke{kDiagonalStripe, 7.0 - n}, Tone::paper()}}));
  for (int n = 1; n <= 9; ++n)
    table.push_back(family("dots-", "Dots ", Group::dots, n, {{Rect{0, 0, double(n), double(n)}, ink}}));
  for (int n = 1; n <= 9; ++n)
    table.push_back(
        family("horizontal-stripe-", "Horizontal Stripe ", Group::stripes, n, {{Rect{0, 0, 10, double(n)}, ink}}));
  for (int n = 1; n <= 9; ++n)
    table.push_back(
        family("vertical-stripe-", "Vertical Stripe ", Group::stripes, n, {{Rect{0, 0, double(n), 10}, ink}}));

  const Tone third = Tone::shade(0.3333);
  table.push_back({"crosshatch", "Crosshatch (light)", Group::other, 8, {{Stroke{"M0 0L8 8ZM8 0L0 8Z", 0.5}, third}}});
  table.push_back({"houndstooth",
                   "Houndstooth",
                   Group::other,
                   10,
                   {{FillStroke{"M0 0L4 4", 1}, third},
                    {FillStroke{"M2.5 0L5 2.5L5 5L9 9L5 5L10 5L10 0", 1}, third},
                    {FillStroke{"M5 10L5 7.5L7.5 10", 1}, third}}});
  table.push_back({"lightstripe",
                   "Light Stripe",
                   Group::other,
                   5,
                   {{Stroke{"M0 5L5 0ZM6 4L4 6ZM-1 1L1 -1Z", 1}, Tone::shade(0.4667)}}});
  table.push_back({"smalldot", "Small Dot", Group::other, 5, {{Rect{0, 0, 1, 1}, Tone::shade(0.2)}}});
  table.push_back({"subtle-patch", "Subtle Patch", Group::other, 5, {{Rect{2, 2, 1, 1}, ink}}});
  table.push_back(
      {"verticalstripe", "Vertical Stripe (thin)", Group::other, 6, {{Rect{3, 0, 1, 6}, Tone::shade(0.2)}}});
  // Each 3-unit block is painted twice below its first unit, and the overlapping shades build up:
  // 0.1529 over 0.098 gives about 0.236.
  table.push_back({"whitecarbon",
                   "White Carbon",
                   Group::other,
                   6,
                   {{Rect{0, 0, 3, 3}, Tone::shade(0.098)},
                    {Rect{0, 1, 3, 2}, Tone::shade(0.1529)},
                    {Rect{3, 3, 3, 3}, Tone::shade(0.098)},
                    {Rect{3, 4, 3, 2}, Tone::shade(0.1529)}}});
  return table;
}

struct Paint {
  std::string colour;
  double opacity = 1;
};

// Only shade carries its own opacity; ink and paper are painted solid. An empty palette text falls
// back to black for ink and shade, and to white for paper.
Paint paintFor(const Tone& tone, std::string_view color, std::string_view paper) {
  switch (tone.kind) {
    case Tone::Kind::paper:
      return {paper.empty() ? "#ffffff" : std::string(paper), 1};
    case Tone::Kind::ink:
      return {color.empty() ? "#000000" : std::string(color), 1};
    case Tone::Kind::shade:
      break;
  }
  return {color.empty() ? "#000000" : std::string(color), std::clamp(tone.opacity, 0.0, 1.0)};
}

}  // namespace

// groupFromRawValue inverts this by searching kAllGroups, so a new group needs an entry in both
// places. Titles are localized, and other is shown as Textures, so they cannot stand in for these
// texts.
std::string_view rawValue(Group group) {
  switch (group) {
    case Group::circles: return "circles";
    case Group::dots: return "dots";
    case Group::stripes: return "stripes";
    case Group::other: return "other";
  }
  return "other";
}

std::optional<Group> groupFromRawValue(std::string_view raw) {
  for (Group group : kAllGroups)
    if (rawValue(group) == raw) return group;
  return std::nullopt;
}

std::string title(Group group) {
  switch (group) {
    case Group::circles: return utilities::localized("Circles");
    case Group::dots: return utilities::localized("Dots");
    case Group::stripes: return utilities::localized("Stripes");
    case Group::other: return utilities::localized("Textures");
  }
  return {};
}

WexoPatternRows Preset::children(std::string_view color, std::string_view paper,
                                 std::string_view background) const {
  WexoPatternRows rows;
  const std::string side = number(tile);
  // The background row goes first because later rows paint over earlier ones. The paper argument
  // colours only paper-toned inks and never adds this rect.
  if (!background.empty() && background != "none")
    rows.push_back({"rect",
                    {{"x", "0"}, {"y", "0"}, {"width", side}, {"height", side}, {"fill", std::string(background)}}});
  for (const Ink& element : ink) {
    const Paint paint = paintFor(element.tone, color, paper);
    const bool translucent = paint.opacity < 1;
    const std::string opacity = number(paint.opacity);
    WexoPatternRow row;
    if (const auto* rect = std::get_if<Rect>(&element.kind)) {
      row = {"rect",
             {{"x", number(rect->x)},
              {"y", number(rect->y)},
              {"width", number(rect->w)},
              {"height", number(rect->h)},
              {"fill", paint.colour}}};
      if (translucent) row.attributes.emplace_back("fill-opacity", opacity);
    } else if (const auto* circle = std::get_if<Circle>(&element.kind)) {
      row = {"circle",
             {{"cx", number(circle->cx)}, {"cy", number(circle->cy)}, {"r", number(circle->r)}, {"fill", paint.colour}}};
      if (translucent) row.attributes.emplace_back("fill-opacity", opacity);
    } else if (const auto* stroke = std::get_if<Stroke>(&element.kind)) {
      // SVG fills a path black unless told otherwise, so a stroke-only path has to state none.
      row = {"path",
             {{"d", stroke->d}, {"fill", "none"}, {"stroke", paint.colour}, {"stroke-width", number(stroke->width)}}};
      if (translucent) row.attributes.emplace_back("stroke-opacity", opacity);
    } else if (const auto* both = std::get_if<FillStroke>(&element.kind)) {
      row = {"path",
             {{"d", both->d},
              {"fill", paint.colour},
              {"stroke", paint.colour},
              {"stroke-width", number(both->width)}}};
      if (translucent) {
        row.attributes.emplace_back("fill-opacity", opacity);
        row.attributes.emplace_back("stroke-opacity", opacity);
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

const std::vector<Preset>& all() {
  static const std::vector<Preset> table = buildTable();
  return table;
}

// The pointers stay valid because the table is static and not resized after building. The
// transparent comparator lets a string_view be looked up without making a string.
const std::map<std::string, const Preset*, std::less<>>& byId() {
  static const auto index = [] {
    std::map<std::string, const Preset*, std::less<>> map;
    for (const Preset& preset : all()) map.emplace(preset.id, &preset);
    return map;
  }();
  return index;
}

const Preset* presetForKey(std::string_view key) {
  // substr clamps its length, so a key shorter than three characters compares unequal instead of
  // throwing.
  if (key.substr(0, 3) != "pf:") return nullptr;
  auto found = byId().find(key.substr(3));
  return found == byId().end() ? nullptr : found->second;
}

std::vector<const Preset*> presets(Group group) {
  std::vector<const Preset*> list;
  for (const Preset& preset : all())
    if (preset.group == group) list.push_back(&preset);
  return list;
}

}  // namespace WexoPatternFills

std::string xmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // The input is read once, so an ampersand added here is not escaped again, but text that arrives
  // already escaped is escaped a second time.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Numbers are gathered until the next letter or the end, then execute applies them to the command
// before it. Tracing M-1,1 l2,-2: the l runs the move to -1,1, and the end of the text runs the
// relative line to 1,-1.
WexoPatternPath pathFromSVGPathData(std::string_view data) {
  WexoPatternPath path;
  WexoPatternPath::Point current, start;
  bool started = false;
  char command = 0;
  std::vector<double> numbers;

  auto lineTo = [&](WexoPatternPath::Point p) {
    if (!started) {
      // A line before any move starts its own subpath at the current point.
      path.subpaths.push_back({{current}, false});
      start = current;
      started = true;
    }
    path.subpaths.back().points.push_back(p);
    current = p;
  };
  // Closing returns the current point to the subpath's start, so in M1 1L5 1Zm2 0 the next subpath
  // begins at 3,1.
  auto close = [&] {
    if (!started) return;
    path.subpaths.back().closed = true;
    current = start;
  };
  auto execute = [&] {
    const bool relative = std::islower(static_cast<unsigned char>(command)) != 0;
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
    const auto at = [&](double x, double y) {
      return relative ? WexoPatternPath::Point{current.x + x, current.y + y} : WexoPatternPath::Point{x, y};
    };
    if (upper == 'M') {
      // Pairs after the first are lines, as SVG has it, and a lone trailing number is ignored.
      for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
        const WexoPatternPath::Point p = at(numbers[i], numbers[i + 1]);
        if (i == 0) {
          path.subpaths.push_back({{p}, false});
          start = current = p;
          started = true;
        } else {
          lineTo(p);
        }
      }
    } else if (upper == 'L') {
      for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) lineTo(at(numbers[i], numbers[i + 1]));
    } else if (upper == 'H') {
      for (double x : numbers) lineTo({relative ? current.x + x : x, current.y});
    } else if (upper == 'V') {
      for (double y : numbers) lineTo({current.x, relative ? current.y + y : y});
    }
    numbers.clear();
  };

  std::size_t i = 0;
  while (i < data.size()) {
    const char c = data[i];
    if (std::isalpha(static_cast<unsigned char>(c))) {
      // Runs the pending command while its letter is still stored; setting command first would
      // apply the numbers to the wrong one.
      execute();
      command = c;
      if (c == 'Z' || c == 'z') close();
      ++i;
    } else if (c == ' ' || c == ',' || c == '\n' || c == '\t') {
      ++i;
    } else {
      std::size_t end = i;
      // A sign is taken only at the start of a number, so 10-5 splits into 10 and -5 without a
      // separator.
      if (data[end] == '-' || data[end] == '+') ++end;
      while (end < data.size() && (std::isdigit(static_cast<unsigned char>(data[end])) || data[end] == '.')) ++end;
      double value = 0;
      std::string_view text = data.substr(i, end - i);
      if (!text.empty() && text.front() == '+') text.remove_prefix(1);
      if (end > i && platform::parse_double(text, &value)) {
        numbers.push_back(value);
        i = end;
      } else {
        // Stepping over the unreadable character keeps the loop advancing.
        ++i;
      }
    }
  }
  execute();
  return path;
}

}  // namespace brenlow
