#include "SkiaBridge/canvas-tools/path_tokens.h"

#include <cctype>
#include <cmath>
#include <cstddef>

#include "platform/numbers.h"

namespace skiabridge {

namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; }

// Arguments per command letter; -1 for letters that name no command.
int argument_count(char letter) {
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'A': return 7;
    case 'C': return 6;
    case 'H':
    case 'V': return 1;
    case 'L':
    case 'M':
    case 'T': return 2;
    case 'Q':
    case 'S': return 4;
    case 'Z': return 0;
    default: return -1;
  }
}

// Index of the end point's x (or of the single coordinate of H and V) and
// how many numbers the command needs; -1 when it has no end point.
int end_index(char upper, std::size_t* needed) {
  switch (upper) {
    case 'A': *needed = 7; return 5;
    case 'C': *needed = 6; return 4;
    case 'Q':
    case 'S': *needed = 4; return 2;
    case 'M':
    case 'L':
    case 'T': *needed = 2; return 0;
    case 'H':
    case 'V': *needed = 1; return 0;
    default: return -1;
  }
}

char edit_end(RawSeg& token, double x, double y, bool offset) {
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(token.letter)));
  std::size_t needed = 0;
  const int index = end_index(upper, &needed);
  if (index < 0 || token.numbers.size() < needed) return upper;
  const auto i = static_cast<std::size_t>(index);
  if (upper == 'H') {
    token.numbers[i] = offset ? token.numbers[i] + x : x;
  } else if (upper == 'V') {
    token.numbers[i] = offset ? token.numbers[i] + y : y;
  } else {
    token.numbers[i] = offset ? token.numbers[i] + x : x;
    token.numbers[i + 1] = offset ? token.numbers[i + 1] + y : y;
  }
  return upper;
}

}  // namespace

std::vector<RawSeg> tokenize_path_data(std::string_view text) {
  std::vector<RawSeg> out;
  const char* p = text.data();
  const char* end = p + text.size();
  char current = 0;
  auto skip = [&] {
    while (p < end && is_separator(*p)) ++p;
  };
  while (true) {
    skip();
    if (p >= end) break;
    const char c = *p;
    if (std::isalpha(static_cast<unsigned char>(c))) {
      ++p;
      current = argument_count(c) >= 0 ? c : 0;
      if (current == 0) continue;
    } else if (current == 0) {
      ++p;
      continue;
    }
    const int count = argument_count(current);
    if (count == 0) {
      out.push_back({current, {}});
      current = 0;
      continue;
    }
    RawSeg seg{current, {}};
    for (int i = 0; i < count; ++i) {
      skip();
      double value = 0;
      const char* next = p < end ? platform::parse_double_prefix(p, end, &value) : nullptr;
      if (next == nullptr) return out;
      seg.numbers.push_back(value);
      p = next;
    }
    out.push_back(std::move(seg));
    if (current == 'M') current = 'L';
    if (current == 'm') current = 'l';
  }
  return out;
}

char set_path_command_end(RawSeg& token, double x, double y) { return edit_end(token, x, y, false); }

char offset_path_command_end(RawSeg& token, double dx, double dy) { return edit_end(token, dx, dy, true); }

int subpath_start_before_close(const std::vector<RawSeg>& tokens, int index) {
  if (index < 0 || index + 1 >= static_cast<int>(tokens.size())) return -1;
  const char next = tokens[static_cast<std::size_t>(index) + 1].letter;
  if (next != 'Z' && next != 'z') return -1;
  int move = -1;
  for (int i = index; i >= 0; --i) {
    const char letter = tokens[static_cast<std::size_t>(i)].letter;
    if (letter == 'M' || letter == 'm') {
      move = i;
      break;
    }
  }
  if (move < 0 || move == index) return -1;
  // Absolute end points up to the token.
  double x = 0, y = 0, start_x = 0, start_y = 0, move_x = 0, move_y = 0;
  for (int i = 0; i <= index; ++i) {
    const RawSeg& t = tokens[static_cast<std::size_t>(i)];
    const bool relative = std::islower(static_cast<unsigned char>(t.letter)) != 0;
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(t.letter)));
    std::size_t needed = 0;
    const int end = end_index(upper, &needed);
    if (upper == 'Z') {
      x = start_x;
      y = start_y;
    } else if (end >= 0 && t.numbers.size() >= needed) {
      const auto e = static_cast<std::size_t>(end);
      if (upper == 'H') {
        x = relative ? x + t.numbers[e] : t.numbers[e];
      } else if (upper == 'V') {
        y = relative ? y + t.numbers[e] : t.numbers[e];
      } else {
        x = relative ? x + t.numbers[e] : t.numbers[e];
        y = relative ? y + t.numbers[e + 1] : t.numbers[e + 1];
      }
      if (upper == 'M') {
        start_x = x;
        start_y = y;
      }
    }
    if (i == move) {
      move_x = x;
      move_y = y;
    }
  }
  return std::fabs(x - move_x) < 1e-6 && std::fabs(y - move_y) < 1e-6 ? move : -1;
}

}  // namespace skiabridge
