/*
 * Picks a tab's title from the first source that has text, and cuts its detail steps from what
 * follows that title in the window title.
 */
#include "Brenlow/models/window-state/document_tab_titles.h"

namespace brenlow {

namespace {

std::string_view tab_text_trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\v\f";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

std::string document_tab_title(std::string_view display_name, const std::filesystem::path& file) {
  if (std::string_view name = tab_text_trimmed(display_name); !name.empty()) return std::string(name);
  if (!file.empty()) {
    // A path ending in a separator has an empty filename and falls through to "Untitled".
    std::string last = file.filename().string();
    if (!last.empty()) return last;
  }
  return "Untitled";
}

std::vector<std::string> document_tab_detail_steps(std::string_view title, std::string_view window_title) {
  std::vector<std::string> steps;
  // The empty title is refused explicitly because every text starts with it.
  if (title.empty() || !window_title.starts_with(title)) return steps;
  const std::string_view rest = tab_text_trimmed(window_title.substr(title.size()));
  if (rest.empty()) return steps;
  steps.emplace_back(rest);
  // The last "(" opens the list, so earlier parentheses stay in the prefix.
  const std::size_t open = rest.rfind('(');
  if (rest.back() != ')' || open == std::string_view::npos) return steps;
  const std::string_view prefix = rest.substr(0, open);
  std::string_view inner = rest.substr(open + 1, rest.size() - open - 2);
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t comma = inner.find(", ");
    // Text without ", " still gives one part, so n is at least 1.
    parts.push_back(inner.substr(0, comma));
    if (comma == std::string_view::npos) break;
    inner.remove_prefix(comma + 2);
  }
  const std::size_t n = parts.size();
  auto wrapped = [&prefix](const std::string& inside) { return std::string(prefix) + "(" + inside + ")"; };
  if (n >= 3) {
    std::string joined;
    for (std::size_t i = 0; i + 1 < n; ++i) joined += (i ? ", " : "") + std::string(parts[i]);
    steps.push_back(wrapped(joined));
  }
  // A rest of "(X, Y, Z)" has already given "(X, Y)" and now gives "(Y)"; "(X, Y)" gives just
  // "(Y)", and a single part adds nothing.
  if (n >= 2) steps.push_back(wrapped(std::string(n == 2 ? parts[1] : parts[n - 2])));
  return steps;
}

}  // namespace brenlow
