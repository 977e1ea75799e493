/*
 * Edits the end point of a single path command in place and finds the move-to that a closing
 * subpath returns to. Both jobs rely on one table that tells where a command keeps its end point
 * and how many numbers it needs, so short or unknown commands are passed over alike. The edits
 * work on the numbers as written, while the search adds up relative commands into absolute
 * positions.
 */
#include "SkiaBridge/canvas-tools/path_tokens.h"

#include <cctype>
#include <cmath>
#include <cstddef>

namespace skiabridge {

namespace {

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

// The upper-case letter comes back even when nothing was changed, so it is no sign of success.
// Adding an offset suits both cases of letter: l 5 0 offset by 2 in x becomes l 7 0.
char edit_end(RawSeg& token, double x, double y, bool offset) {
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(token.cmd)));
  std::size_t needed = 0;
  const int index = end_index(upper, &needed);
  if (index < 0 || token.args.size() < needed) return upper;
  const auto i = static_cast<std::size_t>(index);
  if (upper == 'H') {
    token.args[i] = offset ? token.args[i] + x : x;
  } else if (upper == 'V') {
    token.args[i] = offset ? token.args[i] + y : y;
  } else {
    token.args[i] = offset ? token.args[i] + x : x;
    token.args[i + 1] = offset ? token.args[i + 1] + y : y;
  }
  return upper;
}

}  // namespace

// For a relative command the values are stored as they are, so they count from the previous end
// point.
char set_path_command_end(RawSeg& token, double x, double y) { return edit_end(token, x, y, false); }

char offset_path_command_end(RawSeg& token, double dx, double dy) { return edit_end(token, dx, dy, true); }

int subpath_start_before_close(const std::vector<RawSeg>& tokens, int index) {
  if (index < 0 || index + 1 >= static_cast<int>(tokens.size())) return -1;
  const char next = tokens[static_cast<std::size_t>(index) + 1].cmd;
  if (next != 'Z' && next != 'z') return -1;
  int move = -1;
  for (int i = index; i >= 0; --i) {
    const char letter = tokens[static_cast<std::size_t>(i)].cmd;
    if (letter == 'M' || letter == 'm') {
      move = i;
      break;
    }
  }
  if (move < 0 || move == index) return -1;
  // Absolute end points up to the token.
  double x = 0, y = 0, start_x = 0, start_y = 0, move_x = 0, move_y = 0;
  // Starts at the first token rather than at the move-to, because a relative m depends on
  // everything before it.
  for (int i = 0; i <= index; ++i) {
    const RawSeg& t = tokens[static_cast<std::size_t>(i)];
    const bool relative = std::islower(static_cast<unsigned char>(t.cmd)) != 0;
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(t.cmd)));
    std::size_t needed = 0;
    const int end = end_index(upper, &needed);
    if (upper == 'Z') {
      // Closing returns the current point to the subpath's start, from which later relative
      // commands count.
      x = start_x;
      y = start_y;
    } else if (end >= 0 && t.args.size() >= needed) {
      const auto e = static_cast<std::size_t>(end);
      if (upper == 'H') {
        x = relative ? x + t.args[e] : t.args[e];
      } else if (upper == 'V') {
        y = relative ? y + t.args[e] : t.args[e];
      } else {
        x = relative ? x + t.args[e] : t.args[e];
        y = relative ? y + t.args[e + 1] : t.args[e + 1];
      }
      if (upper == 'M') {
        start_x = x;
        start_y = y;
      }
    }
    // Taken after the token is applied, so this is the move-to's own position.
    if (i == move) {
      move_x = x;
      move_y = y;
    }
  }
  // The tolerance absorbs rounding from summed relative steps. M 0 0 L 10 0 L 0 0 Z with index 2
  // gives 0; ending at 0 5 instead gives -1.
  return std::fabs(x - move_x) < 1e-6 && std::fabs(y - move_y) < 1e-6 ? move : -1;
}

}  // namespace skiabridge
