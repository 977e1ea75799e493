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
const std::string& aiOneShotPrompt();
const std::string& aiOutputRule();
const std::string& aiLanguageRule();

std::vector<std::string> busyPhrases(std::string_view request);
// The phrase shown `seconds` after the request started.
const std::string& busyPhraseAt(const std::vector<std::string>& phrases, double seconds);
std::string aiSystemPrompt();
std::string withOutputRules(std::string prompt);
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
// True when the overlay's SVG text holds no element.
bool isEmptyContextSVG(std::string_view overlaySVG);

}  // namespace brenlow::ai
