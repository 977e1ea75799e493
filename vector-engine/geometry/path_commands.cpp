/*
 * Turns path-data text into command records and prints them back as absolute or relative text. One
 * token reader walks the text and hands each complete command to a callback. The absolute list and
 * the normalized text sit on a layer that resolves those tokens against the current point, while
 * the relative writer takes the tokens directly and keeps its own current point and subpath start.
 * Both written forms share one command printer, which fixes separators and rounding.
 */
#include "vector-engine/geometry/path_commands.h"

#include <cmath>

#include "platform/numbers.h"
#include "vector-engine/geometry/number_format.h"

namespace svgscene {

namespace {

// Commas count as plain white space and runs are skipped whole, so "1,,2" reads as 1 and 2.
bool is_separator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ',';
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// Cursor over path-data text.
struct Reader {
  const char* p;
  const char* end;

  void skip_separators() {
    while (p != end && is_separator(*p)) ++p;
  }

  // The cursor lands where the number's text ends, so numbers need no separator: "10-5" gives 10
  // and then -5. On failure only separators have been consumed.
  bool number(double* out) {
    skip_separators();
    const char* stop = platform::parse_double_prefix(p, end, out);
    if (stop == nullptr) return false;
    p = stop;
    return true;
  }

  // A flag is the one character '0' or '1', so "1110,10" holds two flags and
  // a number; anything else ("-1", "7") is an error in the path.
  bool flag(double* out) {
    skip_separators();
    if (p == end || (*p != '0' && *p != '1')) return false;
    *out = *p == '1' ? 1 : 0;
    ++p;
    return true;
  }
};

// Z is missing here because read_tokens deals with it before asking; −1 marks letters that are not
// path commands.
int arg_count(char upper) {
  switch (upper) {
    case 'A': return 7;
    case 'C': return 6;
    case 'Q': case 'S': return 4;
    case 'L': case 'M': case 'T': return 2;
    case 'H': case 'V': return 1;
    default: return -1;
  }
}

void append_coord5(std::string& out, double v) { out += format_coord5(v); }

void append_point5(std::string& out, double x, double y) {
  append_coord5(out, x);
  out += ',';
  append_coord5(out, y);
}

void append_flag(std::string& out, double v) { out += v != 0 ? '1' : '0'; }

// A command short of numbers is printed with zeros in their place instead of being read past its
// end.
double arg_or_zero(const PathCmd& c, std::size_t i) { return i < c.args.size() ? c.args[i] : 0.0; }

// One command in the engine's written form; the letter's case is kept, so the
// same text serves the absolute and the relative writer.
void append_cmd(std::string& out, char letter, const double* a) {
  switch (to_upper(letter)) {
    case 'M': case 'L': case 'T':
      out += letter;
      append_point5(out, a[0], a[1]);
      break;
    case 'C':
      out += letter;
      append_point5(out, a[0], a[1]);
      out += ' ';
      append_point5(out, a[2], a[3]);
      out += ' ';
      append_point5(out, a[4], a[5]);
      break;
    case 'Q': case 'S':
      out += letter;
      append_point5(out, a[0], a[1]);
      out += ' ';
      append_point5(out, a[2], a[3]);
      break;
    case 'A':
      out += letter;
      append_point5(out, a[0], a[1]);
      out += ' ';
      // The rotation is an angle, not a coordinate, so it is not put through the five-decimal
      // rounding.
      out += format_number(a[2]);
      out += ' ';
      append_flag(out, a[3]);
      out += ' ';
      append_flag(out, a[4]);
      out += ' ';
      append_point5(out, a[5], a[6]);
      break;
    case 'Z':
      // A close carries no numbers and means the same in either case, so both forms write it in
      // lower case.
      out += 'z';
      break;
    default:
      break;
  }
}

}  // namespace

namespace {

// Reads the commands as written and hands each to `sink`(letter, numbers);
// numbers holds exactly as many values as the letter takes.
template <class Sink>
void read_tokens(std::string_view text, Sink&& sink) {
  Reader r{text.data(), text.data() + text.size()};
  char current = 0;
  double args[7] = {};
  while (true) {
    r.skip_separators();
    if (r.p == r.end) break;
    if (is_ascii_letter(*r.p)) {
      current = *r.p++;
    } else if (current == 0) {
      // With no command in force, characters are passed over one by one until a letter turns up.
      ++r.p;
      continue;
    }
    const char upper = to_upper(current);
    if (upper == 'Z') {
      sink(current, args, 0);
      // A close does not repeat. If the letter stayed in force, a digit after the z would produce
      // closes forever, as nothing would advance the cursor.
      current = 0;
      continue;
    }
    const int count = arg_count(upper);
    if (count < 0) {
      current = 0;
      if (r.p != r.end) ++r.p;
      continue;
    }
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
      ok = (upper == 'A' && (i == 3 || i == 4)) ? r.flag(&args[i]) : r.number(&args[i]);
    }
    // The command that failed is dropped whole, even when some of its numbers were read.
    if (!ok) break;
    sink(current, args, count);
    // Further pairs after a move are implied lines, so "m1,1 2,2 3,3" is handed on as m, l, l.
    if (current == 'M') current = 'L';
    if (current == 'm') current = 'l';
  }
}

}  // namespace

Point command_end(const PathCmd& cmd) {
  const std::size_t n = cmd.args.size();
  if (n < 2) return {};
  return {cmd.args[n - 2], cmd.args[n - 1]};
}

// Expects a list of absolute commands: a lower-case z is not recognised as a close here. `i` may
// equal the list's size, which gives the point where an appended command would start.
Point command_start(const PathCmds& cmds, std::size_t i) {
  if (i == 0 || i > cmds.size()) return {};
  if (cmds[i - 1].cmd != 'Z') return command_end(cmds[i - 1]);
  // The first index looked at is i − 2, the one before the Z. Testing before the decrement takes
  // effect keeps the unsigned counter from wrapping at 0.
  for (std::size_t j = i - 1; j-- > 0;) {
    if (cmds[j].cmd == 'M') return command_end(cmds[j]);
  }
  return {};
}

PathCmds tokenize_path_cmds(std::string_view text) {
  PathCmds cmds;
  read_tokens(text, [&cmds](char letter, const double* args, int count) {
    cmds.push_back(PathCmd{letter, std::vector<double>(args, args + count)});
  });
  return cmds;
}

namespace {

// Resolves the tokens to absolute commands and hands each to
// `sink`(letter, numbers, count) with an upper-case letter.
template <class Sink>
void resolve_tokens(std::string_view text, Sink&& sink) {
  double cx = 0, cy = 0;
  double sx = 0, sy = 0;
  bool moved = false;
  read_tokens(text, [&](char letter, const double* t, int count) {
    const char upper = to_upper(letter);
    // The base is the current point for a relative letter and zero for an absolute one, so the
    // sums below serve both.
    const double ox = is_lower(letter) ? cx : 0;
    const double oy = is_lower(letter) ? cy : 0;
    double a[7] = {};
    int n = count;
    switch (upper) {
      // The missing coordinate comes from the current point: at (3, 4), "h5" becomes a line to (8,
      // 4).
      case 'H':
        a[0] = t[0] + ox;
        a[1] = cy;
        n = 2;
        break;
      case 'V':
        a[0] = cx;
        a[1] = t[0] + oy;
        n = 2;
        break;
      case 'A':
        // Radii, rotation and flags are not positions; only the end point is shifted.
        for (int i = 0; i < 5; ++i) a[i] = t[i];
        a[5] = t[5] + ox;
        a[6] = t[6] + oy;
        break;
      case 'Z':
        sink('Z', a, 0);
        // After a close, relative commands count from the subpath's start. Without any move there
        // is no such start, and the current point stays.
        if (moved) {
          cx = sx;
          cy = sy;
        }
        return;
      default:
        // Values alternate between x and y, and control points count from the command's start as
        // well: at (10, 20), "c1,2 3,4 5,6" becomes 11,22 13,24 15,26. The current point may
        // therefore change only after the switch.
        for (int i = 0; i < count; ++i) a[i] = t[i] + (i % 2 == 0 ? ox : oy);
        break;
    }
    if (upper == 'M') {
      sx = a[0];
      sy = a[1];
      moved = true;
    }
    // Each command that gets here holds at least one pair, H and V having been widened to two
    // numbers above.
    cx = a[n - 2];
    cy = a[n - 1];
    sink(upper == 'H' || upper == 'V' ? 'L' : upper, a, n);
  });
}

}  // namespace

PathCmds parse_path_cmds(std::string_view text) {
  PathCmds out;
  resolve_tokens(text, [&out](char cmd, const double* a, int count) {
    out.push_back(PathCmd{cmd, std::vector<double>(a, a + count)});
  });
  return out;
}

std::string write_path_cmds(const PathCmds& cmds) {
  std::string out;
  out.reserve(cmds.size() * 16);
  for (const PathCmd& c : cmds) {
    if (is_lower(c.cmd)) continue;  // parsed lists hold upper-case letters only
    double a[7] = {};
    for (std::size_t i = 0; i < 7; ++i) a[i] = arg_or_zero(c, i);
    append_cmd(out, c.cmd, a);
  }
  return out;
}

// Gives the text that parsing and writing would give, but prints each command as it is resolved
// instead of building the list.
std::string normalize_path_data(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  resolve_tokens(text, [&out](char cmd, const double* a, int) { append_cmd(out, cmd, a); });
  return out;
}

std::string relative_path_data(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  double cx = 0, cy = 0;
  double sx = 0, sy = 0;
  bool moved = false;
  read_tokens(text, [&](char letter, const double* t, int count) {
    const char upper = to_upper(letter);
    const bool rel = is_lower(letter);
    // Offsets from the exact current point; radii, rotation and flags as read.
    double a[7] = {};
    for (int i = 0; i < count; ++i) a[i] = t[i];
    // An absolute number becomes an offset from the current point; a relative one is an offset
    // already.
    auto offset = [&](int i, bool is_x) {
      if (!rel) a[i] -= is_x ? cx : cy;
    };
    char out_letter = static_cast<char>(upper - 'A' + 'a');
    switch (upper) {
      case 'H':
        offset(0, true);
        a[1] = 0;
        out_letter = 'l';
        break;
      case 'V':
        // The offset has to be taken while the value is still in slot 0, before it moves to the y
        // slot. From (3, 4), "V10" becomes "l0,6".
        offset(0, false);
        a[1] = a[0];
        a[0] = 0;
        out_letter = 'l';
        break;
      case 'A':
        offset(5, true);
        offset(6, false);
        break;
      case 'Z':
        out += 'z';
        if (moved) {
          cx = sx;
          cy = sy;
        }
        return;
      default:
        for (int i = 0; i < count; ++i) offset(i, i % 2 == 0);
        break;
    }
    append_cmd(out, out_letter, a);
    // H and V now hold their pair in slots 0 and 1 while `count` is still 1, so count − 2 would
    // point before the array.
    const int end = upper == 'H' || upper == 'V' ? 0 : count - 2;
    // The unrounded offsets are summed, so the rounding in the written text does not feed into
    // later offsets.
    cx += a[end];
    cy += a[end + 1];
    if (upper == 'M') {
      sx = cx;
      sy = cy;
      moved = true;
    }
  });
  return out;
}

std::string format_coord5(double v) {
  if (!std::isfinite(v)) return "0";
  // Doubles of 1e16 and above are whole numbers: five decimals change nothing.
  if (std::fabs(v) >= 1e16) return format_number(v);
  // Below 1e9 a double resolves far finer than 1e-5, so the five-decimal text
  // less its trailing zeros is already the shortest text of the value it
  // reads back to.
  if (std::fabs(v) < 1e9) return platform::format_trimmed(v, 5);
  // From 1e9 up to 1e16 doubles lie too far apart for the fixed text to be the shortest (0.125
  // near 1e15), so it is read back and the resulting double is printed.
  double rounded = v;
  platform::parse_double(platform::format_fixed(v, 5), &rounded);
  return format_number(rounded);
}

std::string format_point5(double x, double y) {
  std::string out = format_coord5(x);
  out += ',';
  out += format_coord5(y);
  return out;
}

}  // namespace svgscene
