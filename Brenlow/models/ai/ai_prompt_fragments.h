#pragma once

// The small text pieces of the AI console's requests: progress phrases, the
// system prompt and its output rules, the switches, the prompt dump, and the
// reading of a one-shot answer.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brenlow::ai {

struct WexoAIAction {
  std::string action;
  std::optional<std::string> svg;
  std::optional<std::string> message;
};

struct StoredLine {
  std::string role;
  std::string text;
  static std::optional<StoredLine> decode(std::string_view json);
};

// The console's built-in prompts.
const std::string& aiAgentPrompt();
// The built-in single-reply prompt: one JSON action per answer.
const std::string& ai_json_system_prompt();
const std::string& aiOutputRule();
const std::string& aiLanguageRule();

std::vector<std::string> busyPhrases(std::string_view request);
// The phrase shown `seconds` after the request started.
const std::string& busyPhraseAt(const std::vector<std::string>& phrases, double seconds);
std::string aiSystemPrompt();
// The rule step of a single-reply prompt: the output rule, then a newline
// and the language rule, each only when the prompt lacks it.
std::string withOutputRules(std::string prompt);
// The single-reply system prompt and whether it departs from the built-in
// one (the native server is told).
struct WexoAISingleReplyPrompt {
  std::string text;
  bool custom = false;
};
WexoAISingleReplyPrompt single_reply_prompt();
// The notice before a raster document's overlay, newline included.
const std::string& raster_overlay_notice();
// The request when only images are sent, and the sentence appended to every
// request that carries images.
const std::string& ai_image_default_request();
const std::string& ai_image_sentence();
// The single reply's user message: the raster notice for a raster document,
// then the document and the request.
std::string single_reply_user_message(std::string_view svg, std::string_view request, bool raster);
bool aiAgentLoopEnabled();
// Off unless the user turned it on: the dump holds the whole prompt.
bool aiDebugPromptEnabled();
std::string clippedForTranscript(std::string_view text, std::size_t limit);
// The dump goes to the logger at DEBUG level only, never to the log file
// that feedback reports attach.
void dumpPrompt(std::string_view system, std::string_view payload, std::string_view model, std::string_view label);
std::optional<WexoAIAction> parseAIAction(std::string_view answer);
std::string wrapSVGFragment(std::string_view text);
struct SVGPixelSize {
  long width = 0;
  long height = 0;
};
std::optional<SVGPixelSize> svgPixelSize(std::string_view svg);
// The number a quoted attribute `name` starts with, read from its first
// occurrence (no spaces around "=", no sign); none when it does not parse.
std::optional<double> svg_number_attribute(std::string_view name, std::string_view markup);
// True when the overlay's SVG text holds no element.
bool isEmptyContextSVG(std::string_view overlaySVG);

}  // namespace brenlow::ai
