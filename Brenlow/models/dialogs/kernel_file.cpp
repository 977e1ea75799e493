/*
 * Writes a 5 x 5 kernel with its scale and offset as text, and reads such text back. Reading cuts
 * the text at line breaks, hands each non-empty line to read_line, and collects everything in one
 * KernelFileContents. Numbers are simply appended in order, so the row layout has no meaning on
 * the way in, and the caller checks holdsKernel to learn whether enough were found.
 */
#include "Brenlow/models/dialogs/kernel_file.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"

namespace brenlow {

namespace {

// NaN and infinities are written as 0. The clamp keeps huge values within long long, where the
// cast would otherwise be undefined.
std::string whole_number_text(double value) {
  double rounded = std::round(value);
  if (!std::isfinite(rounded)) rounded = 0;
  rounded = std::clamp(rounded, -9.0e18, 9.0e18);
  return std::to_string(static_cast<long long>(rounded));
}

// Length of the line break starting at `i`, or 0.
std::size_t break_length(std::string_view text, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  // "\r\n" has to count as one break of two bytes; a lone "\r" is a break of its own.
  if (c == '\r') return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
  if (c == '\n' || c == '\v' || c == '\f') return 1;
  // The multi-byte breaks are matched as UTF-8: C2 85 is U+0085, and E2 80 A8 or A9 is U+2028 or
  // U+2029. Each length test comes before the byte it guards.
  if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) return 2;
  if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
    unsigned char last = static_cast<unsigned char>(text[i + 2]);
    if (last == 0xA8 || last == 0xA9) return 3;
  }
  return 0;
}

// A whole decimal number with an optional sign, saturated to -999 ... 999.
std::optional<std::int32_t> whole_number(std::string_view token) {
  std::size_t i = 0;
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    i = 1;
  }
  if (i == token.size()) return std::nullopt;
  long long value = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return std::nullopt;
    // Capping at 1000 on every step stops long digit runs from overflowing while still marking
    // them as out of range: "12345" goes 1, 12, 123, 1000, 1000 and ends as 999.
    value = std::min<long long>(value * 10 + (token[i] - '0'), 1000);
  }
  return static_cast<std::int32_t>(std::clamp<long long>(negative ? -value : value, -999, 999));
}

std::optional<double> decimal_number(std::string_view token) {
  // One plus is dropped here, and the test below refuses a second one, so "++1" is no number.
  if (!token.empty() && token[0] == '+') token.remove_prefix(1);
  double value = 0;
  if (token.empty() || token[0] == '+' || !platform::parse_double(token, &value)) return std::nullopt;
  return value;
}

void read_line(std::string_view line, KernelFileContents& out) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == '\t' || line[i] == ' ' || line[i] == ',')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != '\t' && line[i] != ' ' && line[i] != ',') ++i;
    // Runs of separators yield no empty tokens: "1,,2" gives two numbers, with no 0 between them.
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
  if (tokens.empty()) return;
  // The keywords match in lower case only, and a later line replaces an earlier value. If the
  // second token is no number, the line falls through to the loop below, so "scale x 5" adds 5 to
  // the kernel numbers.
  if ((tokens[0] == "scale" || tokens[0] == "offset") && tokens.size() >= 2) {
    if (std::optional<double> value = decimal_number(tokens[1])) {
      (tokens[0] == "scale" ? out.scale : out.offset) = *value;
      return;
    }
  }
  // Tokens that are not whole numbers are skipped without leaving a gap: "1 2.5 3" adds 1 and 3,
  // and later numbers move up one cell.
  for (std::string_view token : tokens)
    if (std::optional<std::int32_t> number = whole_number(token)) out.numbers.push_back(*number);
}

}  // namespace

std::string kernelFileText(const std::vector<std::int32_t>& kernel, double scale, double offset) {
  std::string text;
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 5; ++column) {
      std::size_t index = static_cast<std::size_t>(row * 5 + column);
      if (column) text += '\t';
      text += std::to_string(index < kernel.size() ? kernel[index] : 0);
    }
    text += '\n';
  }
  text += "scale\t" + whole_number_text(scale) + "\n";
  text += "offset\t" + whole_number_text(offset);
  return text;
}

KernelFileContents readKernelFileText(std::string_view text) {
  KernelFileContents out;
  std::size_t start = 0;
  // The index runs one past the last byte, where a break of length 1 is assumed, so a last line
  // without a line break is read too.
  for (std::size_t i = 0; i <= text.size();) {
    std::size_t length = i < text.size() ? break_length(text, i) : 1;
    if (length == 0) {
      ++i;
      continue;
    }
    if (i > start) read_line(text.substr(start, i - start), out);
    i += length;
    start = i;
  }
  return out;
}

}  // namespace brenlow
