#pragma once

// The colouring and the line commands of the script editor, apart from its
// widgets. Positions and lengths count UTF-16 code units, as the editor's
// text does.

#include <cstdint>
#include <string>
#include <vector>

namespace brenlow {

enum class WexoJSTokenClass { string, templateLiteral, comment, directive, number, keyword };

struct WexoJSToken {
  std::size_t start = 0, length = 0;
  WexoJSTokenClass kind = WexoJSTokenClass::string;
  bool operator==(const WexoJSToken&) const = default;
};

// What is open at the end of a scanned range: a block comment or a template
// literal runs on into the next line.
enum class WexoJSOpen { none, blockComment, templateLiteral };

struct WexoJSScan {
  std::vector<WexoJSToken> tokens;
  WexoJSOpen open = WexoJSOpen::none;
};

// Scans [begin, end) of `text`; `open` is what the text before `begin`
// left open. A "#" directive counts only after nothing but blanks on its
// line.
WexoJSScan scan_javascript(const std::u16string& text, std::size_t begin, std::size_t end,
                           WexoJSOpen open = WexoJSOpen::none);

bool is_javascript_keyword(std::u16string_view word);

// ⌘/ on the whole lines `block`: comments them at their smallest
// indentation, or uncomments them when every non-blank line is commented.
// Returns the new text (equal to `block` when nothing changes).
std::u16string toggle_line_comments(const std::u16string& block);

// The version gate of a text the owner pushes into the editor: whether the
// view's text is to be replaced.
struct WexoJSTextGate {
  std::int64_t version = INT64_MIN;
  bool apply(std::int64_t pushed_version, const std::u16string& pushed, const std::u16string& current);
};

}  // namespace brenlow
