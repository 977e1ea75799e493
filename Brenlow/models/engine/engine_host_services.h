#pragma once

// Synchronous services and value helpers of the native vector engine: the
// answers to host requests of scripts run against a raster document, loose
// option values, number and colour texts, undo labels, gradient requests,
// and readers of symbols out of SVG text. No state; main thread.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace brenlow {

// What a host request may learn of its window.
struct WexoHostWindow {
  // The info panel's fill and stroke texts: the raster foreground and
  // background colours.
  std::string fill_hex;
  std::string stroke_hex;
  // The window's raster tool dispatcher for tools named "bq_…".
  std::function<nlohmann::json(const std::string& tool, const nlohmann::json& args)> raster_tool;
};

// The compact JSON reply to one host request text ({"tool", "args"}).
// `window` null: the window went away during the run.
std::string referenceDOMHostReply(const WexoHostWindow* window, std::string_view request);

// Loose values: a number, a boolean or a text.
std::optional<double> anyToDouble(const nlohmann::json* value);
std::optional<bool> anyToBool(const nlohmann::json* value);

// An integral value below 10^15 as a plain integer, otherwise the shortest
// plain decimal text (no exponent) that reads back to the same double.
// Locale-free.
std::string numberText(double value);
std::string svgNumberString(double value);
// An attribute value of markup the engine builds: "&", then "<", then the
// double quote become their entities; nothing else changes.
std::string markupAttributeText(std::string_view text);

// The width and height of a viewBox text: split at spaces and commas, the
// pieces that read as numbers counted; exactly four with the third and the
// fourth above 0 give (third, fourth), anything else none.
std::optional<std::pair<double, double>> viewBoxSize(std::string_view view_box);

// "text" for the text tools' editor modes, "shape" for every other mode.
std::string paintContextKind(std::string_view editor_mode);
std::string transformUndoLabel(std::string_view kind);

struct WexoGradientRequest {
  std::string target = "fill";
  std::string kind = "linear";
  double angle = 0;
  std::string spreadMethod = "pad";
  nlohmann::json stops = nlohmann::json::array();
  // "startRadius", "endRadius", "focusOffset" where given as numbers.
  std::optional<std::vector<std::pair<std::string, double>>> params;
};
WexoGradientRequest gradientRequest(const nlohmann::json& dictionary);

// The text without the first element named `name` (self-closing, or up to
// its close tag); unchanged when there is none.
std::string removingFirstElement(std::string_view name, std::string_view text);

// A symbol of a document: its id, its inner markup with the document's defs,
// and how many use elements point at it.
struct WexoDocumentSymbol {
  std::string id;
  std::string title;
  std::string viewBox;
  std::string markup;
  int useCount = 0;
};
std::vector<WexoDocumentSymbol> documentSymbols(std::string_view svg_text);

// "wexo_libsym_" and the name with every character but ASCII letters,
// digits, "_" and "-" made "_" ("glyph" for an empty name).
std::string librarySymbolId(std::string_view name);

// The brush width saved for the spray tool (else the eraser); none when 0 or less.
std::optional<double> savedBrushWidth(bool spray);

}  // namespace brenlow
