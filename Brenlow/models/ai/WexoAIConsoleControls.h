#pragma once

// What the AI console palette shows of its model: which controls work, the
// placeholder and help texts, the first-use hint, the busy row's text, the
// base-prompt menu, and the Stop command. Plain values the palette's
// widgets are set from; main thread only.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/ai/WexoAIConsoleVM.h"
#include "Brenlow/models/ai/WexoPromptPresetStore.h"

namespace brenlow::ai {

struct WexoAIConsoleControls {
  bool attach = false;  // Attach and Paste
  bool base_prompt_menu = false;
  bool input_field = false;
  bool send = false;
  bool speed_row_shown = false;
  bool speed_row = false;
  bool busy_row = false;
  bool stop_shown = false;
  bool stop = false;
  bool hint = false;
  std::string placeholder;
  std::string send_help;
  // "n/4" under the attachments, empty when none wait.
  std::string counter;
};

inline constexpr std::size_t kMaxAttachments = 4;

WexoAIConsoleControls ai_console_controls(const WexoAIConsoleVM& vm);
// The phrase (the status, else the phrase of the 5-second slot, else
// "Elaborating"), "… " and the whole seconds since the request started.
std::string ai_busy_row_text(const WexoAIConsoleVM& vm, std::chrono::system_clock::time_point now);
// The Stop button: only while the agent loop runs.
void ai_stop_agent(WexoAIConsoleVM& vm);

struct WexoAIPromptMenuItem {
  std::optional<std::string> id;  // none for "Default (built-in)"
  std::string title;
  bool checked = false;
};
struct WexoAIPromptMenu {
  WexoAIPromptMenuItem default_item;
  std::vector<WexoAIPromptMenuItem> builtin;
  std::vector<WexoAIPromptMenuItem> user;  // the "Your prompts" section, when not empty
};
WexoAIPromptMenu ai_base_prompt_menu(const WexoPromptPresetStore& store);

// A transcript line's inline Markdown: code spans, strong and emphasis; a
// link shows its text. Anything unmatched stays as written.
struct WexoAIInlineSpan {
  std::string text;
  bool strong = false;
  bool emphasis = false;
  bool code = false;
  bool operator==(const WexoAIInlineSpan&) const = default;
};
std::vector<WexoAIInlineSpan> ai_inline_markdown(const std::string& text);

}  // namespace brenlow::ai
