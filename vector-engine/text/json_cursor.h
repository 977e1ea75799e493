#pragma once

// The token reader under the text editor's JSON records ("data-wexo-para",
// "data-wexo-charstyles"). It reads what standard JSON writers produce, and
// is lenient where older records were: an unknown escape stands for the
// character after the backslash, and an integer is any run of digits and
// minus signs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace svgscene {

class JsonCursor {
 public:
  explicit JsonCursor(std::string_view json) : text(json) {}

  std::string_view text;  // not owned
  std::size_t position = 0;  // byte offset of the next character
  bool ok = true;            // false after the first failed read, for good

  // A JSON string after optional white space (space, tab, line feed, carriage
  // return). Escapes: \" \\ \/ \b \f \n \r \t, \uXXXX with surrogate pairs
  // joined (a lone surrogate gives U+FFFD); any other escaped character stands
  // for itself, as does a backslash at the very end. No opening quote: fails,
  // returns empty and leaves the position. The text ending before the closing
  // quote: fails and returns what was collected.
  std::string read_string();

  // The longest run of '-' and digits after optional white space, read as the
  // C library reads a decimal integer: "12-3" gives 12, "--5" gives 0 (a
  // success), values beyond 64 bits are clamped. An empty run fails, returns 0
  // and leaves the position.
  std::int64_t read_int();

  void skip_space();
  // After optional white space: consumes `c` when it is next.
  bool eat(char c);
  // After optional white space: consumes `word` when it comes next.
  bool eat_word(std::string_view word);
  bool at_end() const { return position >= text.size(); }
};

}  // namespace svgscene
