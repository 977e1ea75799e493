/*
 * Derives what the console palette displays from the view model's current state, and holds the
 * Stop command and a small Markdown scanner. The control values are computed afresh on each call
 * and nothing is cached here, so a caller has to ask again after the model changes. Only
 * ai_stop_agent() writes to the model.
 */
#include "Brenlow/models/ai/WexoAIConsoleControls.h"

#include <algorithm>
#include <cctype>

#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "Brenlow/models/ai/ai_prompt_fragments.h"
#include "packages/utilities/foundation/extensions.h"

namespace brenlow::ai {

namespace {

// True for an empty text too; a line break counts as content.
bool blank_of_spaces(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

WexoAIConsoleControls ai_console_controls(const WexoAIConsoleVM& vm) {
  WexoAIConsoleControls c;
  const bool busy = vm.busy(), no_key = vm.needs_key();
  const std::size_t pending = vm.pending().size();
  c.attach = !busy && !no_key && pending < kMaxAttachments;
  c.base_prompt_menu = !busy && !no_key;
  c.input_field = !busy && !no_key;
  // An attachment alone is enough to send, even with a blank prompt.
  c.send = !busy && !no_key && (!blank_of_spaces(vm.prompt()) || pending > 0);
  c.speed_row_shown = vm.native_engine() && vm.speed_options().size() > 1;
  c.speed_row = !busy;
  c.busy_row = busy;
  c.stop_shown = vm.agent_running();
  // After a stop request the button stays shown while the agent runs, but no longer works.
  c.stop = !vm.stop_requested();
  const bool user_line = std::any_of(vm.lines().begin(), vm.lines().end(),
                                     [](const WexoAIConsoleLine& l) { return l.role == WexoAIConsoleLine::Role::user; });
  // The hint needs a completely empty prompt, so a single space hides it, and so does any user
  // line in the transcript.
  c.hint = !busy && !no_key && vm.prompt().empty() && !user_line;
  const std::string add_key =
      "Add your " + WexoAIPrefs::title(WexoAIPrefs::provider()) + " API key in Settings \u25b8 AI to send";
  c.placeholder = no_key ? add_key : std::string("Create or edit shapes\u2026 (or attach an image)");
  c.send_help = no_key ? add_key : std::string("Send");
  if (pending > 0) c.counter = std::to_string(pending) + "/" + std::to_string(kMaxAttachments);
  return c;
}

std::string ai_busy_row_text(const WexoAIConsoleVM& vm, std::chrono::system_clock::time_point now) {
  long long seconds = 0;
  if (const auto started = vm.busy_started()) {
    seconds = std::chrono::duration_cast<std::chrono::seconds>(now - *started).count();
    // The system clock can be set back during a request, which would otherwise show negative
    // seconds.
    if (seconds < 0) seconds = 0;
  }
  std::string phrase;
  if (vm.busy_status()) {
    phrase = *vm.busy_status();
  } else if (!vm.busy_phrases.empty()) {
    phrase = busyPhraseAt(vm.busy_phrases, double(seconds));
  } else {
    phrase = utilities::localized("Elaborating");
  }
  return phrase + "\u2026 " + std::to_string(seconds) + "s";
}

void ai_stop_agent(WexoAIConsoleVM& vm) {
  if (!vm.agent_running()) return;
  // This only raises a flag; perform_tool_call() reads it before running a tool, so a tool already
  // running is not interrupted here.
  vm.stop_requested.set(true);
  vm.busy_status.set("stopping\u2026");
}

WexoAIPromptMenu ai_base_prompt_menu(const WexoPromptPresetStore& store) {
  WexoAIPromptMenu menu;
  const std::optional<std::string> active = store.activePresetID();
  menu.default_item = {std::nullopt, "Default (built-in)", !active};
  const auto item = [&](const WexoPromptPreset& p) {
    // An absent active id equals no preset id, so the default item alone is checked then; an
    // active id that matches no preset leaves everything unchecked.
    return WexoAIPromptMenuItem{p.id, p.name.empty() ? std::string("Untitled") : p.name, active == p.id};
  };
  for (const WexoPromptPreset& p : WexoPromptPresetStore::builtins()) menu.builtin.push_back(item(p));
  for (const WexoPromptPreset& p : store.userPresets()) menu.user.push_back(item(p));
  return menu;
}

// Scans once from left to right, gathering ordinary characters in `plain` and flushing them before
// each styled span to keep the order. Text inside a span is copied as it is, so marks do not nest.
// A mark that fails its test falls through to the end of the loop and is kept as a character.
std::vector<WexoAIInlineSpan> ai_inline_markdown(const std::string& text) {
  std::vector<WexoAIInlineSpan> out;
  WexoAIInlineSpan plain;
  const auto flush = [&] {
    if (!plain.text.empty()) out.push_back(plain);
    plain = {};
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    // An escaped mark goes straight into the plain text, so \*a\* shows its asterisks; a backslash
    // before other characters stays.
    if (c == '\\' && i + 1 < text.size() && std::string_view("\\`*_[]()").find(text[i + 1]) != std::string_view::npos) {
      plain.text += text[i + 1];
      i += 2;
      continue;
    }
    if (c == '`') {
      const std::size_t end = text.find('`', i + 1);
      if (end != std::string::npos && end > i + 1) {
        flush();
        out.push_back({text.substr(i + 1, end - i - 1), false, false, true});
        i = end + 1;
        continue;
      }
    }
    // Double marks are tried before single ones, so **a** becomes one strong span.
    if ((c == '*' || c == '_') && i + 1 < text.size() && text[i + 1] == c) {
      const std::string mark(2, c);
      const std::size_t end = text.find(mark, i + 2);
      if (end != std::string::npos && end > i + 2 && text[i + 2] != ' ') {
        flush();
        out.push_back({text.substr(i + 2, end - i - 2), true, false, false});
        i = end + 2;
        continue;
      }
    }
    // An underscore after a letter or digit opens nothing, which keeps snake_case whole. The cast
    // is needed because isalnum is undefined for negative char values.
    if (c == '*' || (c == '_' && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1]))))) {
      const std::size_t end = text.find(c, i + 1);
      // Spaces just inside the marks rule out emphasis, so 2 * 3 * 4 stays as written. With no
      // line feed ahead, find returns npos, which is greater than any `end`.
      if (end != std::string::npos && end > i + 1 && text[i + 1] != ' ' && text[end - 1] != ' ' &&
          text.find('\n', i) > end) {
        flush();
        out.push_back({text.substr(i + 1, end - i - 1), false, true, false});
        i = end + 1;
        continue;
      }
    }
    if (c == '[') {
      const std::size_t close = text.find("](", i + 1);
      const std::size_t end = close == std::string::npos ? close : text.find(')', close + 2);
      if (close != std::string::npos && end != std::string::npos && text.find('\n', i) > end) {
        // The label joins the surrounding plain run instead of forming its own span: see [a](b)
        // yields "see a".
        plain.text += text.substr(i + 1, close - i - 1);
        i = end + 1;
        continue;
      }
    }
    plain.text += c;
    ++i;
  }
  flush();
  return out;
}

}  // namespace brenlow::ai
