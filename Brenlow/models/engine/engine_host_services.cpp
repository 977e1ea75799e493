/*
 * Answers tool requests from an editor page and supplies the value, markup and symbol helpers
 * around them. A request is parsed, sent by tool name to the window's colours or its raster
 * callback, and returned as JSON text, with failures taking the same form as an error reply. The
 * loose JSON readers turn wrongly typed input into an empty or default value instead of throwing.
 * The symbol listing parses the SVG into a tree, gathers definitions, use counts and symbols in
 * one walk, and then builds the entries from them.
 */
#include "Brenlow/models/engine/engine_host_services.h"

#include <cmath>
#include <map>

#include "Brenlow/models/controls/paint_hex.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/scene/svg_writer.h"

namespace brenlow {

namespace {

// Takes four bits at a time from the top: 0x1A2B3C gives "#1a2b3c". Bits above the lowest 24 are
// ignored.
std::string hex6(std::uint32_t rgb) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "#";
  for (int shift = 20; shift >= 0; shift -= 4) out += kDigits[(rgb >> shift) & 0xF];
  return out;
}

nlohmann::json error_reply(const std::string& sentence) { return {{"ok", false}, {"error", sentence}}; }

// Compact JSON text; none when the value cannot be written (invalid UTF-8).
std::optional<std::string> compact(const nlohmann::json& value) {
  try {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

// The fixed text needs no encoding, so the caller gets valid JSON even when the error reply itself
// cannot be written.
std::string serialised_or_last_resort(const nlohmann::json& reply) {
  return compact(reply).value_or(R"({"ok":false,"error":"the error could not be encoded"})");
}

}  // namespace

// Every path returns the text of a JSON object. The window is tested before the request is parsed,
// so a closed document gets its own message whatever was asked.
std::string referenceDOMHostReply(const WexoHostWindow* window, std::string_view request) {
  if (!window) return serialised_or_last_resort(error_reply("the document is no longer open"));
  nlohmann::json parsed = nlohmann::json::parse(request, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("tool") || !parsed["tool"].is_string()) {
    return serialised_or_last_resort(error_reply("malformed reference-editor DOM host request"));
  }
  const std::string tool = parsed["tool"].get<std::string>();
  // Missing or non-object arguments become an empty object, so a raster tool can count on
  // receiving one.
  nlohmann::json args = parsed.contains("args") && parsed["args"].is_object() ? parsed["args"] : nlohmann::json::object();
  nlohmann::json reply;
  if (tool == "ps_host_env") {
    reply = {{"ok", true},
             {"foreground", hex6(hex_to_rgb_default_black(window->fill_hex))},
             {"background", hex6(hex_to_rgb_default_white(window->stroke_hex))}};
  } else if (tool.starts_with("bq_")) {
    // The callback gets the full tool name, prefix included. A window without a callback answers
    // with an error.
    reply = window->raster_tool ? window->raster_tool(tool, args) : error_reply("this window holds no raster document.");
  } else {
    reply = error_reply("unknown host tool: " + tool);
  }
  // A raster reply that is no object, or that cannot be encoded, falls through to the error below.
  if (reply.is_object()) {
    if (std::optional<std::string> text = compact(reply)) return *text;
  }
  return serialised_or_last_resort(error_reply(tool + ": the result could not be encoded"));
}

// Booleans count as 1 and 0, and strings must parse as numbers. A null pointer, JSON null, an
// array or an object gives none.
std::optional<double> anyToDouble(const nlohmann::json* value) {
  if (!value) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
  if (value->is_number()) return value->get<double>();
  if (value->is_string()) {
    double number = 0;
    const std::string& text = value->get_ref<const std::string&>();
    if (platform::parse_double(text, &number)) return number;
  }
  return std::nullopt;
}

std::optional<bool> anyToBool(const nlohmann::json* value) {
  if (!value) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0;
  if (value->is_string()) {
    const std::string& text = value->get_ref<const std::string&>();
    // Only the empty string, "0" and "false" are false; other texts, "no" and "0.0" among them,
    // are true.
    return !(text.empty() || text == "0" || text == "false");
  }
  return std::nullopt;
}

std::string numberText(double value) {
  // Whole numbers lose their decimal point: 3.0 gives "3", and -0.0 gives "0" through the cast.
  // The bound keeps the value well inside long long and in the range where a double holds each
  // integer exactly.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  // Plain decimals: an exponent is no SVG length or CSS number to every reader.
  return svgscene::format_number(value);
}

std::string svgNumberString(double value) { return numberText(value); }

// Escapes what matters inside a double-quoted attribute; ">" and the apostrophe stay as they are.
// Text already escaped is escaped again, "&lt;" becoming "&amp;lt;", so pass raw text.
std::string markupAttributeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

// The match is exact and case-sensitive; a mode outside this list counts as a shape.
std::string paintContextKind(std::string_view mode) {
  for (std::string_view text : {"text", "textparagraph", "textparagraphskia", "textpath", "textedit", "textpencil"}) {
    if (mode == text) return "text";
  }
  return "shape";
}

// Reads "0 0 24 16" as 24 by 16. Exactly four numbers are needed, and both sizes must be above
// zero.
std::optional<std::pair<double, double>> viewBoxSize(std::string_view view_box) {
  std::vector<double> numbers;
  std::size_t start = 0;
  while (start <= view_box.size()) {
    std::size_t end = view_box.find_first_of(" ,", start);
    if (end == std::string_view::npos) end = view_box.size();
    double v = 0;
    // The empty piece between a comma and a following space is skipped, so "0, 0, 24, 16" reads
    // the same as the form with spaces.
    if (end > start && platform::parse_double(view_box.substr(start, end - start), &v)) numbers.push_back(v);
    // At the last piece end is the text's size, so start passes it and the loop stops.
    start = end + 1;
  }
  if (numbers.size() == 4 && numbers[2] > 0 && numbers[3] > 0) return std::pair{numbers[2], numbers[3]};
  return std::nullopt;
}

std::string transformUndoLabel(std::string_view kind) {
  if (kind == "rotate") return "Rotate";
  if (kind == "scale") return "Scale";
  if (kind == "reflect") return "Reflect";
  if (kind == "shear") return "Shear";
  return "Transform";
}

// Each key is taken only when it has the expected type; otherwise the request keeps its default
// for that field.
WexoGradientRequest gradientRequest(const nlohmann::json& d) {
  WexoGradientRequest request;
  if (!d.is_object()) return request;
  auto text = [&d](const char* key, std::string& out) {
    if (auto it = d.find(key); it != d.end() && it->is_string()) out = it->get<std::string>();
  };
  text("target", request.target);
  text("type", request.kind);
  text("spreadMethod", request.spreadMethod);
  if (auto it = d.find("angle"); it != d.end() && it->is_number()) request.angle = it->get<double>();
  // One element that is no object rejects the whole list, while an empty array is accepted.
  if (auto it = d.find("stops"); it != d.end() && it->is_array() &&
      std::all_of(it->begin(), it->end(), [](const nlohmann::json& stop) { return stop.is_object(); })) {
    request.stops = *it;
  }
  std::vector<std::pair<std::string, double>> params;
  for (const char* key : {"startRadius", "endRadius", "focusOffset"}) {
    if (auto it = d.find(key); it != d.end() && it->is_number()) params.emplace_back(key, it->get<double>());
  }
  // Assigned only when at least one of the three keys held a number, in the fixed order of the
  // list above.
  if (!params.empty()) request.params = std::move(params);
  return request;
}

// Cuts out the first element of that name, tags included: for "title", "<title>A</title><path/>"
// becomes "<path/>". Text without the element, or without its end tag, comes back unchanged.
std::string removingFirstElement(std::string_view name, std::string_view text) {
  const std::string open = "<" + std::string(name);
  std::size_t at = text.find(open);
  if (at == std::string_view::npos) return std::string(text);
  std::size_t gt = text.find('>', at);
  // A self-closing element has no end tag to look for, so only the tag itself is removed.
  if (gt != std::string_view::npos && gt > at && text[gt - 1] == '/') {
    return std::string(text.substr(0, at)) + std::string(text.substr(gt + 1));
  }
  const std::string close = "</" + std::string(name) + ">";
  std::size_t end = text.find(close, at + open.size());
  if (end == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, at)) + std::string(text.substr(end + close.size()));
}

namespace {

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The characters between an element's start and end tags, as written.
std::string inner_text(const svgscene::Node& element) {
  std::string text;
  for (const svgscene::Node& child : element.children) svgscene::write_xml(child, text);
  return text;
}

// An element that reached its end tag, or closed itself; one the text left
// open is not read as a symbol or defs.
bool closed(const svgscene::Node& node) { return node.self_closing || !node.end_tag.empty(); }

// The value of the attribute written `qname`, the last of repeats; none
// when missing.
const svgscene::Attr* attribute(const svgscene::Node& element, std::string_view qname) {
  // Runs through all attributes without stopping, which is what makes the last repeat win.
  const svgscene::Attr* found = nullptr;
  for (const svgscene::Attr& attr : element.attrs)
    if (attr.qname == qname) found = &attr;
  return found;
}

// The target of a use element: "href", else "xlink:href".
std::string use_target(const svgscene::Node& use) {
  const svgscene::Attr* href = attribute(use, "href");
  if (href == nullptr) href = attribute(use, "xlink:href");
  return href != nullptr ? href->value : std::string();
}

// The first title element below `element`, trimmed and decoded; none when
// missing or blank.
std::optional<std::string> title_below(const svgscene::Node& element) {
  for (const svgscene::Node& child : element.children) {
    if (child.type != svgscene::NodeType::element) continue;
    if (child.tag == "title") {
      const std::string inner = inner_text(child);
      std::string_view text = inner;
      while (!text.empty() && is_xml_space(text.front())) text.remove_prefix(1);
      while (!text.empty() && is_xml_space(text.back())) text.remove_suffix(1);
      // A blank title ends the search among its own siblings; a call one level up takes this as
      // not found and goes on with its next child.
      if (text.empty()) return std::nullopt;
      return svgscene::decode_xml_entities(text);
    }
    if (std::optional<std::string> title = title_below(child)) return title;
  }
  return std::nullopt;
}

// Gathered in one walk. The symbol pointers lead into the parsed tree, so the document must
// outlive the scan.
struct SymbolScan {
  std::map<std::string, int> uses;
  std::string defs;
  std::vector<const svgscene::Node*> symbols;

  // Elements in document order; a defs inside a defs is part of the outer one.
  void walk(const svgscene::Node& node, bool in_defs) {
    for (const svgscene::Node& child : node.children) {
      if (child.type != svgscene::NodeType::element) continue;
      bool inside_defs = in_defs;
      if (child.tag == "use") {
        const std::string href = use_target(child);
        // Only references within the document count: "#a" adds one to "a", while "other.svg#a" is
        // ignored.
        if (href.starts_with("#")) ++uses[href.substr(1)];
      } else if (child.tag == "defs" && !in_defs && closed(child)) {
        // The content is wrapped in a plain defs tag, so attributes of the original element are
        // not carried over.
        defs += "<defs>" + inner_text(child) + "</defs>";
        inside_defs = true;
      } else if (child.tag == "symbol" && closed(child)) {
        symbols.push_back(&child);
      }
      // Descends into every element, so symbols inside defs are found and uses inside symbols are
      // counted. The flag only stops a nested defs from being copied twice.
      walk(child, inside_defs);
    }
  }
};

}  // namespace

// The whole document is walked before an entry is built, because a use or a defs may stand after
// the symbol it concerns.
std::vector<WexoDocumentSymbol> documentSymbols(std::string_view svg) {
  const svgscene::Document document = svgscene::parse_svg(svg);
  SymbolScan scan;
  scan.walk(document.root, false);
  std::vector<WexoDocumentSymbol> symbols;
  for (const svgscene::Node* node : scan.symbols) {
    const svgscene::Attr* id = attribute(*node, "id");
    // Uses refer to a symbol by its id, so one without an id is left out of the list.
    if (id == nullptr) continue;
    WexoDocumentSymbol symbol;
    symbol.id = id->value;
    if (const svgscene::Attr* box = attribute(*node, "viewBox")) symbol.viewBox = box->value;
    symbol.title = title_below(*node).value_or(symbol.id);
    // The title is already in its own field, so it is taken out of the markup. All defs go in
    // front, so that references to them resolve in the preview.
    symbol.markup = scan.defs + removingFirstElement("title", inner_text(*node));
    if (auto count = scan.uses.find(symbol.id); count != scan.uses.end()) symbol.useCount = count->second;
    symbols.push_back(std::move(symbol));
  }
  return symbols;
}

// Builds an id from letters, digits, "_" and "-", with other characters replaced. A space and a
// two-byte "é" each give one "_", so "Arrow é" becomes "wexo_libsym_Arrow__".
std::string librarySymbolId(std::string_view name) {
  std::string id;
  for (char c : name) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    // A multi-byte character becomes one "_": only its lead byte counts.
    if (keep) {
      // Bytes of the form 10xxxxxx continue a UTF-8 character and add nothing, since its lead byte
      // already gave the "_".
      id += c;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      id += '_';
    }
  }
  if (id.empty()) id = "glyph";
  return "wexo_libsym_" + id;
}

// A missing setting reads as 0, so it gives none just like a stored zero or negative width, and
// the caller picks its own default.
std::optional<double> savedBrushWidth(bool spray) {
  double width = platform::UserDefaults::shared().get_double(spray ? "WexoSpraySize" : "WexoEraserSize", 0);
  if (width > 0) return width;
  return std::nullopt;
}

}  // namespace brenlow
