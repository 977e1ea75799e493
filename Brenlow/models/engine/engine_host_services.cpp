#include "Brenlow/models/engine/engine_host_services.h"

#include <cmath>

#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/engine/WexoXMLScan.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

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

std::string serialised_or_last_resort(const nlohmann::json& reply) {
  return compact(reply).value_or(R"({"ok":false,"error":"the error could not be encoded"})");
}

}  // namespace

std::string referenceDOMHostReply(const WexoHostWindow* window, std::string_view request) {
  if (!window) return serialised_or_last_resort(error_reply("the document is no longer open"));
  nlohmann::json parsed = nlohmann::json::parse(request, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("tool") || !parsed["tool"].is_string()) {
    return serialised_or_last_resort(error_reply("malformed reference-editor DOM host request"));
  }
  const std::string tool = parsed["tool"].get<std::string>();
  nlohmann::json args = parsed.contains("args") && parsed["args"].is_object() ? parsed["args"] : nlohmann::json::object();
  nlohmann::json reply;
  if (tool == "ps_host_env") {
    reply = {{"ok", true},
             {"foreground", hex6(hex_to_rgb_default_black(window->fill_hex))},
             {"background", hex6(hex_to_rgb_default_white(window->stroke_hex))}};
  } else if (tool.starts_with("bq_")) {
    reply = window->raster_tool ? window->raster_tool(tool, args) : error_reply("this window holds no raster document.");
  } else {
    reply = error_reply("unknown host tool: " + tool);
  }
  if (reply.is_object()) {
    if (std::optional<std::string> text = compact(reply)) return *text;
  }
  return serialised_or_last_resort(error_reply(tool + ": the result could not be encoded"));
}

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
    return !(text.empty() || text == "0" || text == "false");
  }
  return std::nullopt;
}

std::string numberText(double value) {
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  return platform::format_shortest(value);
}

std::string svgNumberString(double value) { return numberText(value); }

std::string paintContextKind(std::string_view mode) {
  for (std::string_view text : {"text", "textparagraph", "textparagraphskia", "textpath", "textedit", "textpencil"}) {
    if (mode == text) return "text";
  }
  return "shape";
}

std::string transformUndoLabel(std::string_view kind) {
  if (kind == "rotate") return "Rotate";
  if (kind == "scale") return "Scale";
  if (kind == "reflect") return "Reflect";
  if (kind == "shear") return "Shear";
  return "Transform";
}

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
  if (auto it = d.find("stops"); it != d.end() && it->is_array() &&
      std::all_of(it->begin(), it->end(), [](const nlohmann::json& stop) { return stop.is_object(); })) {
    request.stops = *it;
  }
  std::vector<std::pair<std::string, double>> params;
  for (const char* key : {"startRadius", "endRadius", "focusOffset"}) {
    if (auto it = d.find(key); it != d.end() && it->is_number()) params.emplace_back(key, it->get<double>());
  }
  if (!params.empty()) request.params = std::move(params);
  return request;
}

std::string removingFirstElement(std::string_view name, std::string_view text) {
  const std::string open = "<" + std::string(name);
  std::size_t at = text.find(open);
  if (at == std::string_view::npos) return std::string(text);
  std::size_t gt = text.find('>', at);
  if (gt != std::string_view::npos && gt > at && text[gt - 1] == '/') {
    return std::string(text.substr(0, at)) + std::string(text.substr(gt + 1));
  }
  const std::string close = "</" + std::string(name) + ">";
  std::size_t end = text.find(close, at + open.size());
  if (end == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, at)) + std::string(text.substr(end + close.size()));
}

std::vector<WexoDocumentSymbol> documentSymbols(std::string_view svg) {
  std::map<std::string, int> uses;
  for (const auto& attrs : WexoXMLScan::startTags("use", svg)) {
    auto href = attrs.find("href");
    if (href == attrs.end()) href = attrs.find("xlink:href");
    if (href != attrs.end() && href->second.starts_with("#")) ++uses[href->second.substr(1)];
  }
  std::string defs;
  for (const WexoXMLScan::Block& block : WexoXMLScan::blocks("defs", svg)) defs += "<defs>" + block.inner + "</defs>";
  std::vector<WexoDocumentSymbol> symbols;
  for (const WexoXMLScan::Block& block : WexoXMLScan::blocks("symbol", svg)) {
    auto id = block.attrs.find("id");
    if (id == block.attrs.end()) continue;
    WexoDocumentSymbol symbol;
    symbol.id = id->second;
    if (auto box = block.attrs.find("viewBox"); box != block.attrs.end()) symbol.viewBox = box->second;
    symbol.title = WexoXMLScan::title(block.inner).value_or(symbol.id);
    symbol.markup = defs + removingFirstElement("title", block.inner);
    if (auto count = uses.find(symbol.id); count != uses.end()) symbol.useCount = count->second;
    symbols.push_back(std::move(symbol));
  }
  return symbols;
}

std::string librarySymbolId(std::string_view name) {
  std::string id;
  for (char c : name) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    // A multi-byte character becomes one "_": only its lead byte counts.
    if (keep) {
      id += c;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      id += '_';
    }
  }
  if (id.empty()) id = "glyph";
  return "wexo_libsym_" + id;
}

std::optional<double> savedBrushWidth(bool spray) {
  double width = platform::UserDefaults::shared().get_double(spray ? "WexoSpraySize" : "WexoEraserSize", 0);
  if (width > 0) return width;
  return std::nullopt;
}

}  // namespace brenlow
