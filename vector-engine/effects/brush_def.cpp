/*
 * Translates brush keywords to numbers and back, chooses the markup texts a definition uses, and
 * decides whether such a text is acceptable as art. The check parses the text inside a wrapping
 * svg and walks the resulting nodes with a stack, stopping at the first refusal, whose sentence
 * goes out through fail.
 */
#include "vector-engine/effects/brush_def.h"

#include <array>
#include <string>
#include <utility>

#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/scene/svg_reader.h"

namespace svgscene {

namespace {

struct Keyword {
  std::string_view text;
  std::int32_t value;
};

// The numbers match the cases of the switch in the stamp layout, so both must change together. No
// entry may use 0, which parse_keyword returns for unknown text.
constexpr std::array kSpacingModes = {Keyword{"count", 1}, Keyword{"fit", 2}, Keyword{"scale", 3},
                                      Keyword{"fit-rand", 4}, Keyword{"scale-rand", 5}};
constexpr std::array kVariations = {Keyword{"random", 1}, Keyword{"cycle", 2}};
// Two words share each value, and keyword_name returns the first match, so the order matters:
// "vibrate" reads as 2, and 2 is written back as "vibra".
constexpr std::array kOrientations = {Keyword{"rotate", 1}, Keyword{"step", 1}, Keyword{"vibra", 2},
                                      Keyword{"vibrate", 2}};

template <std::size_t N>
std::int32_t parse_keyword(const std::array<Keyword, N>& table, std::string_view text) {
  for (const Keyword& k : table) {
    if (k.text == text) return k.value;
  }
  return 0;
}

template <std::size_t N>
std::string_view keyword_name(const std::array<Keyword, N>& table, std::int32_t value) {
  for (const Keyword& k : table) {
    if (k.value == value) return k.text;
  }
  return {};
}

// Drawing elements and the definitions they use. Everything else (script,
// foreignObject, style, a, iframe, unknown markup) is refused.
constexpr std::array<std::string_view, 29> kArtTags = {
    "svg",      "g",        "path",           "rect",           "circle",  "ellipse",     "line",
    "polyline", "polygon",  "text",           "tspan",          "textPath", "use",        "image",
    "defs",     "symbol",   "linearGradient", "radialGradient", "stop",    "pattern",     "clipPath",
    "mask",     "marker",   "title",          "desc",           "filter",  "meshgradient", "meshrow",
    "meshpatch"};

// Case-sensitive: "linearGradient" passes and "lineargradient" does not.
bool is_art_tag(std::string_view local) {
  for (std::string_view tag : kArtTags) {
    if (tag == local) return true;
  }
  // Filter primitives: feGaussianBlur, feOffset, feFuncR, ...
  return local.size() > 2 && local[0] == 'f' && local[1] == 'e';
}

// The result is false in every case, so a caller can set the sentence and return in one statement.
// A null err drops the sentence.
bool fail(std::string* err, std::string sentence) {
  if (err != nullptr) *err = std::move(sentence);
  return false;
}

}  // namespace

std::int32_t parse_brush_spacing_mode(std::string_view text) { return parse_keyword(kSpacingModes, text); }
std::int32_t parse_brush_variation(std::string_view text) { return parse_keyword(kVariations, text); }
std::int32_t parse_brush_orientation(std::string_view text) { return parse_keyword(kOrientations, text); }
std::string_view brush_spacing_mode_name(std::int32_t value) { return keyword_name(kSpacingModes, value); }
std::string_view brush_variation_name(std::int32_t value) { return keyword_name(kVariations, value); }
std::string_view brush_orientation_name(std::int32_t value) { return keyword_name(kOrientations, value); }

// Positions in the result are what variant numbers refer to, so skipped empty entries leave no
// gap: {"", "A"} gives "A" as number 0.
std::vector<std::string> brush_markups(const BrushDef& def) {
  std::vector<std::string> out;
  for (const std::string& m : def.markups) {
    if (!m.empty()) out.push_back(m);
  }
  if (out.empty() && !def.markup.empty()) out.push_back(def.markup);
  return out;
}

bool check_brush_markup(std::string_view markup, std::string* err) {
  // Tested before parsing, so an oversized text costs no parse. The wrapper is not counted, and a
  // text of exactly 1048576 bytes passes.
  if (markup.size() > kMaxBrushMarkupBytes) {
    return fail(err, "The brush art is larger than " + std::to_string(kMaxBrushMarkupBytes) + " bytes.");
  }
  // The wrapper gives loose sibling elements one root and the SVG namespace. The walk below visits
  // it too, so "svg" has to stay in kArtTags or all art would be refused.
  std::string wrapped = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
  wrapped += markup;
  wrapped += "</svg>";
  const Document doc = parse_svg(wrapped);
  if (doc.report.depth_limited) return fail(err, "The brush art is nested too deeply.");
  std::vector<const Node*> stack;
  for (const Node& child : doc.root.children) stack.push_back(&child);
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    if (node->type == NodeType::declaration || node->type == NodeType::unparsed ||
        node->type == NodeType::instruction) {
      return fail(err, "The brush art holds markup that is not drawing: " + node->text.substr(0, 40));
    }
    // Remaining non-element nodes are accepted as they are and not descended into.
    if (node->type != NodeType::element) continue;
    const std::string_view local = local_name(node->tag);
    if (!is_art_tag(local)) return fail(err, "The brush art may not hold a \"" + std::string(local) + "\" element.");
    for (const Attr& attr : node->attrs) {
      const std::string_view name = local_name(attr.qname);
      // The first two letters decide, in either case, so no list of event names has to be kept up.
      if (name.size() >= 2 && (name[0] == 'o' || name[0] == 'O') && (name[1] == 'n' || name[1] == 'N')) {
        return fail(err, "The brush art may not carry the event attribute \"" + attr.qname + "\".");
      }
      if (name == "href") {
        // Trimmed and lower-cased for the comparison alone: " DATA:image/png" is accepted as
        // "data:image/png" and the attribute keeps its text. An empty target passes. Matching the
        // local name covers "xlink:href" as well as "href".
        const std::string target = trim_lower(attr.value);
        if (!target.empty() && target[0] != '#' && target.rfind("data:", 0) != 0) {
          return fail(err, "The brush art may refer only to its own document or to data: addresses.");
        }
      }
    }
    for (const Node& child : node->children) stack.push_back(&child);
  }
  // On success err keeps what it held before the call.
  return true;
}

}  // namespace svgscene
