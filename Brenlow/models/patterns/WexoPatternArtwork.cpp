/*
 * Flattens SVG text into self-contained shape rows in one streaming pass. read wraps the markup in
 * a root element and runs expat over it, and the callbacks reach a Sink through the user-data
 * pointer. The Sink keeps a stack of open containers and a skip counter, and a shape's start folds
 * the whole stack into one row, so start and end events must stay paired. Rows, image reference
 * and refused names gather in one Result, which read takes once parsing ends.
 */
#include "Brenlow/models/patterns/WexoPatternArtwork.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include <expat.h>

#include "platform/numbers.h"
#include "vector-engine/geometry/number_format.h"

namespace brenlow::WexoPatternArtwork {

namespace {

// Container attributes a shape may inherit; one not listed here is dropped with its container.
// Opacity and transform stay out because they combine down the nesting instead of replacing one
// another.
constexpr const char* kPresentation[] = {
    "fill",           "fill-opacity",   "fill-rule",         "stroke",           "stroke-opacity", "stroke-width",
    "stroke-linecap", "stroke-linejoin", "stroke-dasharray", "stroke-dashoffset", "stroke-miterlimit", "color",
    "paint-order",    "vector-effect",  "shape-rendering",   "mix-blend-mode"};

bool isPresentation(std::string_view name) {
  return std::find(std::begin(kPresentation), std::end(kPresentation), name) != std::end(kPresentation);
}

bool isShape(std::string_view n) {
  return n == "rect" || n == "circle" || n == "ellipse" || n == "line" || n == "path" || n == "polygon" ||
         n == "polyline";
}
bool isContainer(std::string_view n) { return n == "g" || n == "a" || n == "svg" || n == "switch"; }

std::string trimmed(std::string_view text) {
  const char* blanks = " \t\n\r\f\v";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

// The declarations of a style text, in order; a later one of a name wins.
std::vector<std::pair<std::string, std::string>> declarations(std::string_view style) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t start = 0;
  while (start < style.size()) {
    std::size_t end = style.find(';', start);
    if (end == std::string_view::npos) end = style.size();
    const std::string_view piece = style.substr(start, end - start);
    // The first colon splits, so a value keeps its own: fill:url(a:b) gives url(a:b). Pieces
    // without a colon, or blank on either side of it, are dropped.
    const std::size_t colon = piece.find(':');
    if (colon != std::string_view::npos) {
      std::string name = trimmed(piece.substr(0, colon));
      std::string value = trimmed(piece.substr(colon + 1));
      if (!name.empty() && !value.empty()) out.emplace_back(std::move(name), std::move(value));
    }
    start = end + 1;
  }
  return out;
}

struct Frame {
  std::string transform;
  std::map<std::string, std::string> attrs;
  double opacity = 1;
};

class Sink {
 public:
  Sink(double x, double y) {
    // A corner within 0.0001 of the origin on both axes adds no transform. Otherwise the signs
    // flip: a corner at 10, 20 moves the shapes by -10, -20.
    if (std::abs(x) > 0.0001 || std::abs(y) > 0.0001)
      prefix_ = "translate(" + svgscene::format_number(-x) + "," + svgscene::format_number(-y) + ")";
  }

  // False ends the read: the nesting went past its bound.
  bool start(std::string_view qname, const XML_Char** attributes) {
    // Inside a skipped element only depth is counted, so its closing tag can be told from those of
    // its descendants: an image holding a title goes 1, 2, 1, 0.
    if (skip_depth_ >= 1) {
      ++skip_depth_;
      return true;
    }
    const std::string n = localName(qname);
    std::vector<std::pair<std::string, std::string>> attrs;
    for (const XML_Char** a = attributes; a && a[0]; a += 2) attrs.emplace_back(a[0], a[1]);
    if (isContainer(n)) {
      // The root that read adds takes a frame as well, which leaves 255 for the markup's own
      // nesting.
      if (stack_.size() >= kMaxContainerDepth) return false;
      Frame frame;
      for (const auto& [name, value] : attrs) {
        if (name == "transform") frame.transform = value;
        else if (name == "opacity") frame.opacity = number(value, 1);
        else if (isPresentation(name)) frame.attrs[name] = value;
      }
      // Container style properties join the inherited ones, over the
      // container's own attributes.
      for (const auto& [name, value] : attrs)
        if (name == "style")
          for (auto& [property, v] : declarations(value)) frame.attrs[property] = v;
      stack_.push_back(std::move(frame));
      return true;
    }
    if (n == "image") {
      // The first non-empty reference wins, and xlink:href is tried before plain href.
      if (result.imageHref.empty()) {
        for (const auto& [name, value] : attrs)
          if (name == "xlink:href") result.imageHref = value;
        if (result.imageHref.empty())
          for (const auto& [name, value] : attrs)
            if (name == "href") result.imageHref = value;
      }
      skip_depth_ = 1;
      return true;
    }
    // A shape starts no skip, so its children come through start as elements of their own: a title
    // inside a rect is listed in refused.
    if (isShape(n)) {
      shapeRow(n, std::move(attrs));
      return true;
    }
    if (std::find(result.refused.begin(), result.refused.end(), n) == result.refused.end()) result.refused.push_back(n);
    skip_depth_ = 1;
    return true;
  }

  void end(std::string_view qname) {
    if (skip_depth_ >= 1) {
      --skip_depth_;
      return;
    }
    // Only containers pushed a frame, so a shape's closing tag must leave the stack alone.
    if (isContainer(localName(qname)) && !stack_.empty()) stack_.pop_back();
  }

  Result result;

 private:
  // Builds one row from the open containers and the shape's own attributes. Frames are walked
  // outermost first, so an inner value overwrites an outer one and the shape's own overwrites
  // both. Opacity multiplies instead: a group at 0.5 around a shape at 50% gives 0.25.
  void shapeRow(const std::string& n, std::vector<std::pair<std::string, std::string>> own) {
    std::map<std::string, std::string> map;
    double opacity = 1;
    for (const Frame& frame : stack_) {
      for (const auto& [name, value] : frame.attrs) map[name] = value;
      opacity *= frame.opacity;
    }
    std::stable_sort(own.begin(), own.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string style, transform;
    for (const auto& [name, value] : own) {
      if (name == "transform") {
        transform = value;
      } else if (!isCopyableAttribute(name)) {
        continue;
      } else if (name == "style") {
        if (!value.empty()) style = value;
      } else if (name == "opacity") {
        // NaN marks an unreadable opacity, which leaves the inherited product as it is.
        const double own_opacity = number(value, std::nan(""));
        if (std::isfinite(own_opacity)) opacity *= own_opacity;
      } else {
        map[name] = value;
      }
    }
    WexoPatternRow row{n, {}};
    // The map hands attributes over in name order, so the order they had in the source text does
    // not reach the row.
    for (const auto& [name, value] : map) row.attributes.emplace_back(name, value);
    if (!style.empty()) row.attributes.emplace_back("style", style);
    if (std::abs(opacity - 1) > 0.0001)
      row.attributes.emplace_back("opacity", svgscene::format_number(std::clamp(opacity, 0.0, 1.0)));
    // In an SVG transform list the leftmost entry is outermost. The corner move therefore comes
    // first, then the containers from the outside in, then the shape's own, which acts on the
    // points first.
    std::string moves = prefix_;
    const auto join = [&](const std::string& t) {
      if (t.empty()) return;
      if (!moves.empty()) moves += ' ';
      moves += t;
    };
    for (const Frame& frame : stack_) join(frame.transform);
    join(transform);
    if (!moves.empty()) row.attributes.emplace_back("transform", moves);
    if (!row.attributes.empty()) result.rows.push_back(std::move(row));
  }

  std::string prefix_;
  std::vector<Frame> stack_;
  int skip_depth_ = 0;
};

struct ParserFree {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

struct Run {
  Sink* sink;
  XML_Parser parser;
};

void onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  Run* run = static_cast<Run*>(data);
  // XML_FALSE makes the stop final rather than a pause, so XML_Parse reports an error; rows
  // gathered before it remain in the sink.
  if (!run->sink->start(name, attributes)) XML_StopParser(run->parser, XML_FALSE);
}

void onEnd(void* data, const XML_Char* name) { static_cast<Run*>(data)->sink->end(name); }

// Internal entity declarations are refused outright: captured artwork has
// none, and they are the road to entity expansion attacks.
void onEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
              const XML_Char*, const XML_Char*) {
  XML_StopParser(static_cast<Run*>(data)->parser, XML_FALSE);
}

}  // namespace

std::string localName(std::string_view name) {
  std::string_view last;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find(':', start);
    if (end == std::string_view::npos) end = name.size();
    if (end > start) last = name.substr(start, end - start);
    start = end + 1;
  }
  std::string out(last);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool isCopyableAttribute(std::string_view name) {
  if (name.empty() || name == "id" || name.substr(0, 5) == "data-") return false;
  // isalnum may accept more than ASCII in some locales, so the second test holds the range below
  // 0x80. A colon fails the first, which keeps prefixed names such as xlink:href out of the rows.
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-'; }) &&
         std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

double number(std::string_view text, double fallback) {
  const std::string t = trimmed(text);
  if (t.empty()) return fallback;
  double value = 0;
  if (t.back() == '%' && platform::parse_double(std::string_view(t).substr(0, t.size() - 1), &value))
    return value / 100;
  if (platform::parse_double(t, &value)) return value;
  return fallback;
}

Result read(std::string_view markup, double x, double y) {
  Result empty;
  if (markup.empty()) return empty;
  if (markup.size() > kMaxMarkupBytes) {
    empty.parsed = false;
    return empty;
  }
  const std::string text =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "xmlns:se=\"http://svg-edit.googlecode.com\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
      "xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\">" +
      std::string(markup) + "</svg>";
  Sink sink(x, y);
  // Created without namespace handling, so the callbacks get names with their prefixes; localName
  // strips those, and the xlink:href test relies on them.
  std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate("UTF-8"));
  if (!parser) {
    empty.parsed = false;
    return empty;
  }
  Run run{&sink, parser.get()};
  XML_SetUserData(parser.get(), &run);
  XML_SetElementHandler(parser.get(), onStart, onEnd);
  XML_SetEntityDeclHandler(parser.get(), onEntity);
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  const bool ok = XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
  Result result = std::move(sink.result);
  // A read that broke off still counts as parsed once it has produced a row, so the result may
  // hold only the leading part of the artwork.
  result.parsed = ok || !result.rows.empty();
  return result;
}

std::string rowMarkup(const WexoPatternRow& row) {
  std::string out = "<" + row.element;
  for (const auto& [name, value] : row.attributes) out += " " + name + "=\"" + xmlEscaped(value) + "\"";
  return out + "/>";
}

}  // namespace brenlow::WexoPatternArtwork
