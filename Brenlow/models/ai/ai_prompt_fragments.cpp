/*
 * Builds the text that goes to the model and reads what comes back. There are two routes:
 * aiSystemPrompt() sets up a session that draws by calling tools, while single_reply_prompt() and
 * single_reply_user_message() ask for one JSON object, which parseAIAction() takes apart. The long
 * prompts are local statics, built at first use and handed out by reference, whereas the
 * preferences are read again on each call. The SVG helpers scan the markup as plain text, without
 * an XML parser, and give an empty result when they cannot find what they need.
 */
#include "Brenlow/models/ai/ai_prompt_fragments.h"

#include <algorithm>
#include <cmath>
#include <regex>

#include <nlohmann/json.hpp>

#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"

namespace brenlow::ai {

namespace {

// Keywords are matched as substrings, not words, so a stem such as "nuvol" finds both "nuvola" and
// "nuvole". They must be in lower case, because busyPhrases() lowers the request before it
// searches.
struct PhraseGroup {
  std::vector<const char*> keywords;
  const char* phrase;
};

// The order of the groups is the order in which their phrases appear. The phrases are kept
// untranslated here and localized when a list is made.
const std::vector<PhraseGroup>& phraseGroups() {
  static const std::vector<PhraseGroup> groups = {
      {{"color", "colore", "colori", "palette"}, "looking for the perfect colors"},
      {{"tramonto", "sunset"}, "mixing the colors of the sunset"},
      {{"cielo", "sky", "nuvol", "cloud"}, "painting the sky"},
      {{"notte", "night", "luna", "moon"}, "lighting up the stars"},
      {{"stella", "star"}, "working out the star's points"},
      {{"mare", "sea", "acqua", "water", "ocean"}, "rippling the water"},
      {{"citt\u00e0", "city", "palazz", "skyline"}, "raising the skyline"},
      {{"fiore", "flower", "petal"}, "opening the petals"},
      {{"albero", "tree", "bosco", "forest"}, "branching out the trees"},
      {{"testo", "text", "scritta", "lettering", "font"}, "tending to the letterforms"},
      {{"logo", "icona", "icon"}, "balancing the proportions"},
      {{"gradiente", "gradient", "sfumatur"}, "laying down the gradients"},
  };
  return groups;
}

// These follow the matched phrases whatever the request says, so the list from busyPhrases() is
// never empty.
constexpr const char* kGeneralPhrases[] = {
    "studying the composition",    "picking the right palette",   "tracing the first B\u00e9zier curves",
    "arranging light and shadow",  "aligning the anchor points",  "giving the scene some depth",
    "refining the details",        "one last touch on the gradients"};

// Only a stored JSON boolean counts. A missing key, a number such as 1 or the string "true" gives
// the fallback.
bool defaultsSwitch(const char* key, bool fallback) {
  platform::UserDefaults& d = *WexoAIPrefs::stores().defaults;
  const nlohmann::json value = d.get_json(key);
  return value.is_boolean() ? value.get<bool>() : fallback;
}

// The root svg element's start tag: the first "<svg" element outside
// comments, processing instructions and declarations, to its closing ">"
// (quoted values may hold ">"); empty when there is none.
std::string_view rootStartTag(std::string_view svg) {
  std::size_t at = 0;
  while ((at = svg.find('<', at)) != std::string_view::npos) {
    const std::string_view rest = svg.substr(at);
    // Moves past the next end mark. The search starts after the two opening characters, so the "?"
    // of "<?" cannot also serve as the start of "?>". With no end mark the position goes to the
    // end of the text, which ends the outer loop.
    const auto skip_past = [&](std::string_view end) {
      const std::size_t found = svg.find(end, at + 2);
      at = found == std::string_view::npos ? svg.size() : found + end.size();
    };
    // Comments have to be tested before the general "<!" case, which they also match: that case
    // stops at the first ">", which may lie inside the comment.
    if (rest.starts_with("<!--")) {
      skip_past("-->");
      continue;
    }
    if (rest.starts_with("<?")) {
      skip_past("?>");
      continue;
    }
    if (rest.starts_with("<!")) {
      skip_past(">");
      continue;
    }
    // Four is the length of "<svg". The character after it must end the element name, so "<svgfoo"
    // and "<svg:g" are passed over.
    const std::size_t after = at + 4;
    if (!rest.starts_with("<svg") ||
        (after < svg.size() && std::string_view(" \t\r\n>/").find(svg[after]) == std::string_view::npos)) {
      at += 1;
      continue;
    }
    // Holds the quote character that is open, or 0 outside a value. In <svg id="a>b" width="5">
    // the first ">" is skipped as part of the value, and an apostrophe between double quotes does
    // not close it.
    char quote = 0;
    for (std::size_t i = after; i < svg.size(); ++i) {
      const char c = svg[i];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        // The result is a view into the caller's text, closing ">" included, and is valid only as
        // long as that text.
        return svg.substr(at, i + 1 - at);
      }
    }
    // A root tag that never closes ends the search; no later element is tried.
    return {};
  }
  return {};
}

// The number after `name="` (digits and points), as the console reads a
// root attribute: only a whole attribute name counts, so "stroke-width" is
// never read as "width".
}  // namespace

// Starts with a line break because withOutputRules() appends it straight to a prompt. It contains
// "action" in quotes, the mark that function looks for, so it is not added a second time.
const std::string& aiOutputRule() {
  static const std::string rule =
      "\n- OUTPUT (CRITICAL): we need an SVG image back. Answer ONLY with a single JSON object, no markdown fences, "
      "in this exact shape: {\"action\": \"insert\" | \"replace\" | \"none\", \"svg\": \"<svg ...>...</svg>\", "
      "\"message\": \"short human summary\"}. \"insert\" = new artwork as a self-contained <svg> fragment; "
      "\"replace\" = the FULL edited document; \"none\" = nothing to draw (answer in \"message\" only).";
  return rule;
}

// withOutputRules() searches for this exact text, and the long prompts splice it in from here, so
// rewording it keeps them all in step. It has no line break at either end; whoever joins it adds
// them.
const std::string& aiLanguageRule() {
  static const std::string rule =
      "- LANGUAGE (CRITICAL): \"message\" MUST be written in the SAME LANGUAGE as the user's request. Detect the "
      "language of the user's prompt and reply in exactly that language: Italian prompt \u2192 Italian message; "
      "English prompt \u2192 English message; French prompt \u2192 French message. NEVER answer in a different "
      "language than the user's \u2014 in particular never default to English or Spanish when the request was "
      "written in another language. This applies to every \"message\", including errors, refusals and requests "
      "for clarification.";
  return rule;
}

// The reply shape described here is the one parseAIAction() reads, with the keys "action", "svg"
// and "message", so the two have to change together. The text already holds the output shape and
// the language rule, and withOutputRules() therefore returns it unchanged.
const std::string& ai_json_system_prompt() {
  static const std::string prompt = std::string(
      "You are an assistant embedded in an SVG vector graphics editor. You receive the current SVG document"
      " and a user request, and you answer ONLY with a single JSON object, no markdown fences, in this exact"
      " shape:\n"
      "{\"action\": \"insert\" | \"replace\" | \"none\", \"svg\": \"<svg ...>...</svg>\", \"message\": \"short"
      " human summary\"}\n"
      "Rules:\n"
      "- \"insert\": svg is a self-contained fragment (<svg> root with the new elements) merged into the canvas."
      " Use it to CREATE new artwork.\n"
      "- \"replace\": svg is the FULL document (based on the current one, with the requested edits applied)."
      " Use it to EDIT existing artwork. Preserve every element, attribute (including se:* attributes) and id"
      " you were not asked to change.\n"
      "- \"none\": nothing to draw; put the answer in \"message\".\n"
) +
      aiLanguageRule() + "\n" +
      std::string(
      "- Use plain presentation attributes (fill, stroke, stroke-width). Coordinates fit the document's width/height.\n"
      "- Do NOT restrict yourself to basic shapes. Prefer <path> with B\u00e9zier curves (C/S cubic, Q/T quadratic,"
      " A arcs) for anything organic, curved or complex (leaves, logos, characters, letterforms, smooth outlines)."
      " Combine multiple <path> elements, use <polygon>/<polyline> for angular shapes, and group related parts"
      " in <g>. Build genuinely vector artwork from curves \u2014 not just circles and rectangles. Keep paths"
      " clean and closed (Z) where appropriate.\n"
      "- Draw ONLY what the request asks for. Do NOT add stock decorative filler the user did not request \u2014"
      " flying birds, clouds, sun rays, sparkles, lens flares, ground lines, generic scenic backdrops.\n"
      "- LAYERS: layers are <g class=\"layer\"><title>Layer N</title>\u2026</g> groups that are DIRECT children"
      " of the root <svg>. When the user asks for art on a specific or NEW layer (e.g. \"a house on layer 2\"),"
      " use action \"replace\" and return the FULL document, adding the target layer group if it does not exist"
      " and placing the new art INSIDE that layer's <g>. Preserve all existing layers, their <title>, ids and"
      " se:* attributes. Only use \"insert\" when the layer is not specified.\n"
      "HELP \u2014 the user may ASK HOW TO USE THE APP or a specific tool/feature. Such a question is NOT a"
      " drawing request: answer with action \"none\" and a short, concrete explanation in \"message\" (name"
      " the tool, the menu path, and the keyboard shortcut; give the steps). Do NOT return SVG for a how-to"
      " question. What the app offers:\n"
      "- TOOLS (toolbox / press the key): Selection V (move/resize/rotate whole objects), Direct Selection A"
      " (edit individual anchor points and handles), Pen P (draw/edit paths; + adds an anchor, \u2212 deletes"
      " one, \u21e7C converts a corner\u2194smooth), Rectangle M, Ellipse L, Type T (click for point text, drag"
      " for an area-text box), Pencil/Freehand, Zoom Z, Hand H (pan), Eyedropper I (sample a fill), Scissors"
      " C (cut a path). - MENUS: Object \u25b8 Transform (Move/Scale/Rotate/Reflect/Shear), Arrange (bring forward/send"
      " back), Group \u2318G, Path (Join, Outline Stroke, Offset Path, Round Selected Corners, Add/Subdivide"
      " anchors), Pathfinder (Unite/Minus/Intersect/Exclude/Divide), Compound Paths, Clipping Mask; Type (Change"
      " Case, alignment, Area Type Options, Create Outlines); Filter (Adjust Colors, Grayscale, Invert, Drop"
      " Shadow, Round Corners). - PALETTES (Window menu): Swatches, Gradient (linear/radial/sweep/conical +"
      " Spread), Brushes, Symbols, Stroke (weight/cap/join/dash/arrowheads), Transparency (blend mode/opacity/blur),"
      " Character & Paragraph (font/size/tracking/leading/alignment), Align, Layers, Links. - FILE: New \u2318N,"
      " Open \u2318O, Save \u2318S, Export PNG/PDF/TIFF, Place Image \u2318K, Image Trace (raster\u2192vector)."
      " - VIEW: Zoom In/Out, Fit \u23180-style, Outline \u2318Y, Rulers, Grid, Smart Guides, Snap. If you are"
      " unsure a feature exists, say so briefly rather than inventing a menu path.");
  return prompt;
}

// Under this prompt an answer without a tool call ends the session. The JSON object it allows as a
// last resort has the same keys as the single reply, so parseAIAction() can read it too.
const std::string& aiAgentPrompt() {
  static const std::string prompt =
      "You are an agent embedded in an SVG vector graphics editor. You edit the user's OPEN document by CALLING TOOLS \u2014 SVG markup in your answer is only the last-resort fallback described below.\n"
      "Work like a designer: plan, draw, inspect, correct, iterate.\n"
      "Rules:\n"
      "- The deliverable is always the ARTWORK ITSELF \u2014 an SVG image in the user's document, never just a text description of what could be drawn. If the drawing tools are unavailable, keep erroring on this engine, or cannot express what the user asked for, FALL BACK to ending the session with ONE JSON object (no markdown fences, no tool call): {\"action\": \"insert\" | \"replace\", \"svg\": \"<svg ...>...</svg>\", \"message\": \"short human summary\"} \u2014 \"insert\" for NEW artwork (a self-contained fragment holding ONLY the new elements), \"replace\" ONLY when editing existing artwork (the FULL document with the edits applied). NEVER return the whole document under \"insert\": that stacks a duplicate of every element onto the canvas. For a question with nothing to draw, answer in plain text and draw nothing.\n"
      "- Draw ONLY what the request asks for. Do NOT add stock decorative filler the user did not request \u2014 flying birds, clouds, sun rays, sparkles, lens flares, drop shadows, ground lines. A \"classic elements of X\" request means the iconic subjects of X, not a generic scenic backdrop.\n"
      "- Coordinates are SVG user units, origin top-left, y grows DOWN.\n"
      "- Creation tools (svg_create_shape, svg_create_shape_ex, svg_create_path, svg_create_text) return the new element id. Styling, transform and boolean tools act on the SELECTION: call svg_select {ids:[...]} first.\n"
      "- Prefer svg_create_path with real B\u00e9zier curves (C/S/Q/T/A) for anything organic, curved or complex; use groups and layers to keep the artwork tidy.\n"
      "- Read the document back with svg_list_elements (ids + bounds) or svg_get_document when you need to check your work; verify before claiming the result is done.\n"
      "- svg_run_jsx is the escape hatch for anything the dedicated tools do not cover (raw ExtendScript over the Illustrator DOM; on the webview engine `main` and `svgCanvas` are reachable too).\n"
      "- SCRIPTS: when the user asks you to WRITE or SAVE a script (rather than to perform the edit now), use svg_save_script \u2014 it stores a .jsx file in the Scripts palette's user library, where the user can select it and press Run. The source must be standalone ES5 ExtendScript against the app's Illustrator API (app.activeDocument, pathItems/textFrames, RGBColor, app.redraw(), $.writeln for the palette's log) \u2014 no let/const/arrow functions. svg_list_scripts and svg_read_script inspect the library (demo + imported), e.g. to follow the demo scripts' conventions or to modify an existing script and save it back with overwrite:true.\n"
      "- Every result carries \"ok\" and \"engine\": on the GPU/skia engine the webview-only tools return an explicit error \u2014 adapt instead of retrying the same call.\n"
      "- Each tool call is one undo step for the user, so keep calls meaningful.\n"
      "- When the work is done, answer with a SHORT summary and no tool call. That text ends the session.\n" +
      aiLanguageRule();
  return prompt;
}

const std::string& aiBuiltInPrompt() { return aiAgentPrompt(); }

// A matching group adds its phrase once, however many of its keywords occur, and the eight general
// phrases follow. For "A sunset over the sea" the sunset and water phrases come first, which makes
// ten in all.
std::vector<std::string> busyPhrases(std::string_view request) {
  const std::string low = utilities::ascii_lowercased(request);
  std::vector<std::string> out;
  for (const PhraseGroup& g : phraseGroups())
    if (std::any_of(g.keywords.begin(), g.keywords.end(),
                    [&](const char* k) { return low.find(k) != std::string::npos; }))
      out.push_back(utilities::localized(g.phrase));
  for (const char* p : kGeneralPhrases) out.push_back(utilities::localized(p));
  return out;
}

// Moves on every five seconds and starts over at the end: with ten phrases, 52 seconds gives 52 /
// 5 = 10, and 10 % 10 = 0 is the first phrase again. The returned reference points into the
// caller's list, which must outlive it, or to a static empty string when the list is empty.
const std::string& busyPhraseAt(const std::vector<std::string>& phrases, double seconds) {
  static const std::string none;
  if (phrases.empty()) return none;
  // Negative and NaN times both fail the comparison and count as 0, so the index cannot go below
  // zero.
  const long long s = seconds > 0 ? static_cast<long long>(seconds) : 0;
  return phrases[static_cast<std::size_t>((s / 5) % static_cast<long long>(phrases.size()))];
}

// With the system prompt switched off, the user's base prompt is the whole result, even when it is
// empty. Otherwise the agent prompt comes first and the user's text is added beneath it.
std::string aiSystemPrompt() {
  const std::string u = WexoAIPrefs::aiBasePrompt("");
  if (!WexoAIPrefs::aiUseSystemPrompt()) return u;
  std::string out = aiAgentPrompt();
  // A base prompt that is one of the built-in prompts adds nothing (the
  // agent text would otherwise travel twice, its language rule with it).
  const std::string t = utilities::trimmed(u);
  // Trimming serves the comparisons only; the user's text is added as it was stored.
  if (!t.empty() && t != utilities::trimmed(ai_json_system_prompt()) && t != utilities::trimmed(aiAgentPrompt()))
    out += "\n\nAdditional instructions from the user's preferences:\n" + u;
  return out;
}

// Adds only what is absent, so a second pass changes nothing. A prompt that already mentions
// "action" in double quotes is taken to describe its own reply shape and gets no output rule.
// "Draw a cat" gets both rules.
std::string withOutputRules(std::string prompt) {
  if (prompt.find("\"action\"") == std::string::npos) prompt += aiOutputRule();
  if (prompt.find(aiLanguageRule()) == std::string::npos) prompt += "\n" + aiLanguageRule();
  return prompt;
}

// The agent loop runs unless a stored false turns it off, while prompt dumping needs a stored
// true.
bool aiAgentLoopEnabled() { return defaultsSwitch("WexoAIAgentLoop", true); }
bool aiDebugPromptEnabled() { return defaultsSwitch("WexoAIDebugPrompt", false); }

// The limit counts characters as the user sees them, not bytes, and the note about the cut comes
// on top of it. With a limit of 100, a text of 130 characters becomes its first 100 and a note
// saying +30.
std::string clippedForTranscript(std::string_view text, std::size_t limit) {
  const std::string t = utilities::trimmed(text);
  // A cluster takes at least one byte: a short text is never counted.
  if (t.size() <= limit) return t;
  // Counting is left until the byte length exceeds the limit, since it has to walk the whole text.
  const std::size_t count = utilities::user_character_count(t);
  if (count <= limit) return t;
  return utilities::first_characters(t, limit) + "\n\u2026[+" + std::to_string(count - limit) +
         " chars \u2014 type /prompt for the full system prompt]";
}

// Does not look at aiDebugPromptEnabled(), so the caller has to. The system prompt is written out
// in full, whatever its length.
void dumpPrompt(std::string_view system, std::string_view payload, std::string_view model, std::string_view label) {
  const std::size_t n = utilities::user_character_count(system);
  const std::size_t m = utilities::user_character_count(payload);
  // A long payload is shown by its ends, never copied whole.
  std::string shown = m > 2000 ? std::string() : std::string(payload);
  // The two ends add up to 1400 + 600 = 2000 characters, which is why the omitted count is m -
  // 2000. A payload of 2500 reports 500 omitted, and one of exactly 2000 is shown whole.
  if (m > 2000)
    shown = utilities::first_characters(payload, 1400) + "\n\u2026[" + std::to_string(m - 2000) + " chars omitted]\u2026\n" +
            utilities::last_characters(payload, 600);
  platform::log(platform::LogLevel::Debug, "",
                "AI \u25b8 " + std::string(label) + " \u00b7 " + std::string(model) + " \u00b7 system " +
                    std::to_string(n) + " chars \u00b7 user " + std::to_string(m) + " chars");
  platform::log(platform::LogLevel::Debug, "", "AI \u25b8 SYSTEM PROMPT:\n" + std::string(system));
  platform::log(platform::LogLevel::Debug, "", "AI \u25b8 USER PAYLOAD:\n" + shown);
}

// Accepts prose around the object by cutting from the first "{" to the last "}": in 'Sure:
// {"action":"none"} Bye' only the object is parsed. A stray brace in the prose spoils the cut and
// gives none. The action is returned as written, not checked against the three known names, so the
// caller has to handle others.
std::optional<WexoAIAction> parseAIAction(std::string_view answer) {
  std::string t = utilities::trimmed(answer);
  // Fence marks are removed throughout the text, the longer one first, since removing the bare
  // marks first would leave the word "json" behind. An answer with prose before its fence skips
  // this step and relies on the brace cut below.
  if (t.starts_with("```")) {
    for (std::size_t at; (at = t.find("```json")) != std::string::npos;) t.erase(at, 7);
    for (std::size_t at; (at = t.find("```")) != std::string::npos;) t.erase(at, 3);
    t = utilities::trimmed(t);
  }
  const std::size_t first = t.find('{');
  const std::size_t last = t.rfind('}');
  // The order check covers a text such as "} {", where the length computed below would otherwise
  // wrap around.
  if (first == std::string::npos || last == std::string::npos || last < first) return std::nullopt;
  // The last argument turns exceptions off, so broken JSON comes back as a discarded value.
  nlohmann::json json = nlohmann::json::parse(t.substr(first, last - first + 1), nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  auto action = json.find("action");
  if (action == json.end() || !action->is_string()) return std::nullopt;
  WexoAIAction out{action->get<std::string>(), std::nullopt, std::nullopt};
  // The slots point at the fields of the result. A missing or null key leaves its field empty, but
  // a value of another type, such as "svg": 5, rejects the whole reply.
  for (auto [name, slot] : {std::pair{"svg", &out.svg}, std::pair{"message", &out.message}}) {
    auto it = json.find(name);
    if (it == json.end() || it->is_null()) continue;
    if (!it->is_string()) return std::nullopt;
    *slot = it->get<std::string>();
  }
  return out;
}

// Both keys must be there as strings, though either may be empty. Other keys are ignored.
std::optional<StoredLine> StoredLine::decode(std::string_view text) {
  nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  auto role = json.find("role");
  auto line = json.find("text");
  if (role == json.end() || !role->is_string() || line == json.end() || !line->is_string()) return std::nullopt;
  return StoredLine{role->get<std::string>(), line->get<std::string>()};
}

// Text with "<svg" anywhere in it is only trimmed. Bare elements such as <rect/> get a root that
// declares both namespaces, since without the second one an xlink:href inside them would have an
// unbound prefix.
std::string wrapSVGFragment(std::string_view text) {
  std::string t = utilities::trimmed(text);
  if (t.find("<svg") != std::string::npos) return t;
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">" + t + "</svg>";
}

// Reads the leading digits and points of the value, so width="100px" gives 100. No spaces are
// accepted around "=". The first usable match anywhere in the markup counts, which is why
// svgPixelSize() passes the root tag alone.
std::optional<double> svg_number_attribute(std::string_view name, std::string_view markup) {
  // Whole attribute names only: "width" is not read out of "stroke-width".
  if (name.empty()) return std::nullopt;
  for (std::size_t from = 0; (from = markup.find(name, from)) != std::string_view::npos; ++from) {
    // The name must follow white space; in "stroke-width" it follows a hyphen and is skipped.
    // Testing for position 0 first also keeps the look at the previous character inside the text.
    if (from == 0 || std::string_view(" \t\r\n").find(markup[from - 1]) == std::string_view::npos) continue;
    const std::size_t at = from + name.size();
    // The bound covers both characters read after it, the "=" and the opening quote.
    if (at + 1 >= markup.size() || markup[at] != '=' || (markup[at + 1] != '"' && markup[at + 1] != '\'')) continue;
    const std::size_t start = at + 2;
    std::size_t end = start;
    while (end < markup.size() && ((markup[end] >= '0' && markup[end] <= '9') || markup[end] == '.')) ++end;
    // A value that does not start with a digit or point, such as "auto" or "-5", is passed over
    // and the search goes on.
    if (end == start) continue;
    // The first match decides: a value such as 1.2.3 gives none.
    double value = 0;
    if (platform::parse_double(markup.substr(start, end - start), &value)) return value;
    return std::nullopt;
  }
  return std::nullopt;
}

// Width and height win when both are present and above 0; otherwise the third and fourth viewBox
// numbers are used. Fractions are cut off, not rounded: 120.9 becomes 120.
std::optional<SVGPixelSize> svgPixelSize(std::string_view text) {
  const std::string_view svg = rootStartTag(text);
  const std::optional<double> w = svg_number_attribute("width", svg);
  const std::optional<double> h = svg_number_attribute("height", svg);
  if (w && h && *w > 0 && *h > 0) return SVGPixelSize{static_cast<long>(*w), static_cast<long>(*h)};
  // Compiled once. The value may hold only digits, points and spaces, so a viewBox with commas or
  // a minus sign does not match and the result is none.
  static const std::regex viewBox("\\sviewBox=[\"'][0-9. ]+[\"']");
  // The match type is spelled out because the standard short names cover only std::string and
  // character pointers, not a string_view's iterators.
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_search(svg.begin(), svg.end(), match, viewBox)) return std::nullopt;
  const std::string found = match.str();
  std::vector<double> numbers;
  std::string piece;
  auto flush = [&] {
    double v = 0;
    if (!piece.empty() && platform::parse_double(piece, &v)) numbers.push_back(v);
    piece.clear();
  };
  // The letters of "viewBox" count as separators along with the quotes, "=" and space, so the
  // whole match can be fed through: viewBox="0 0 24 32" leaves 0, 0, 24 and 32, which gives 24 by
  // 32.
  for (char c : found) {
    if (std::string_view(" \"'=viewBox").find(c) != std::string_view::npos)
      flush();
    else
      piece += c;
  }
  flush();
  if (numbers.size() < 4 || !(numbers[2] > 0) || !(numbers[3] > 0)) return std::nullopt;
  return SVGPixelSize{static_cast<long>(numbers[2]), static_cast<long>(numbers[3])};
}

// The first ">" is taken as the end of the root's start tag, so the overlay must begin with that
// tag. A root holding only white space counts as empty, and so does text without a ">".
bool isEmptyContextSVG(std::string_view overlaySVG) {
  const std::size_t close = overlaySVG.find('>');
  if (close == std::string_view::npos) return true;
  return utilities::trimmed(overlaySVG.substr(close + 1)) == "</svg>";
}

// With the system prompt switched off, the base prompt goes out alone, without the output rules,
// and is marked custom even when empty. Otherwise a base prompt of the user's own gets whichever
// rules it lacks, and an empty or unchanged one gives the JSON prompt.
WexoAISingleReplyPrompt single_reply_prompt() {
  const std::string base = WexoAIPrefs::aiBasePrompt("");
  if (!WexoAIPrefs::aiUseSystemPrompt()) return {base, true};
  const bool custom = !base.empty() && base != ai_json_system_prompt();
  return {withOutputRules(custom ? base : ai_json_system_prompt()), custom};
}

// Says how to decline under both routes, with action "none" for a single reply and plain text in
// the agent loop. It ends with a line break because the document heading follows it directly.
const std::string& raster_overlay_notice() {
  static const std::string notice =
      "IMPORTANT \u2014 this document is a RASTER PHOTOGRAPH (a pixel image), not vector artwork. The SVG below is ONLY its transparent vector OVERLAY drawn on top of the photo (its width/height = the photo's pixel size). The photograph's pixels are NOT in the SVG, you cannot see them, and they CANNOT be changed by returning SVG. If the user asks to edit the photo itself (brighten, darken, colours, sky, exposure, retouching, removing or blurring something in the picture, filters, background removal, \u2026), do NOT draw anything: answer with action \"none\" (in the agent loop: plain text, no tool call) and explain in the message that this console only adds vector shapes and text ON TOP of the photo, and that photo edits live in the Image \u25b8 Adjustments and Filter menus. Never cover the photograph with background rectangles or full-canvas gradients the user did not explicitly ask to draw.\n";
  return notice;
}

const std::string& ai_image_default_request() {
  static const std::string text = "Create SVG vector artwork inspired by the attached image.";
  return text;
}

// Begins with a blank line so that it can be added to the end of a request.
const std::string& ai_image_sentence() {
  static const std::string text =
      "\n\nAn image is attached. Create SVG vector artwork inspired by the attached image \u2014 reproduce its "
      "subject, composition, shapes and colors as clean vector paths (do NOT embed the raster image; redraw it as "
      "vectors).";
  return text;
}

// The raster notice goes first, so the model learns that the SVG is only an overlay before it
// reads it. The request comes last, after the document.
std::string single_reply_user_message(std::string_view svg, std::string_view request, bool raster) {
  std::string out;
  // The extra 1024 bytes are room for the headings and the notice; should they need more, the
  // string simply grows.
  out.reserve(svg.size() + request.size() + 1024);
  if (raster) out += raster_overlay_notice();
  out += "Current SVG document:\n";
  out += svg;
  out += "\n\nUser request: ";
  out += request;
  return out;
}

}  // namespace brenlow::ai
