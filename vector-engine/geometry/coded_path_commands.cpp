/*
 * Reads path text into numbered commands and writes them back, with one table giving each code its
 * letter and its count of numbers. The tokenizer takes a letter, or repeats the command before it,
 * then reads as many numbers as the table asks for; the writer picks a layout by code. Reading
 * stops at the first error, and what was appended by then stays in the output.
 */
#include "vector-engine/geometry/coded_path_commands.h"

#include "platform/numbers.h"
#include "vector-engine/geometry/number_format.h"

namespace svgscene {

namespace {

// The table's order must match the kCoded constants, since a code is used directly as the index
// and a shifted row would change both letter and argument count.
struct CodeInfo {
  char letter;
  int count;
};

// Index = code; code 0 is unused.
constexpr CodeInfo kCodes[] = {
    {0, 0},   {'z', 0}, {'M', 2}, {'m', 2}, {'L', 2}, {'l', 2}, {'C', 6}, {'c', 6}, {'Q', 4}, {'q', 4},
    {'A', 7}, {'a', 7}, {'H', 1}, {'h', 1}, {'V', 1}, {'v', 1}, {'S', 4}, {'s', 4}, {'T', 2}, {'t', 2},
};
constexpr int kCodeCount = static_cast<int>(sizeof kCodes / sizeof kCodes[0]);

int code_of_letter(char c) {
  // The table lists only 'z', so the capital is mapped here and both forms are written back as
  // 'z'.
  if (c == 'Z') return kCodedClose;
  for (int code = 1; code < kCodeCount; ++code) {
    if (kCodes[code].letter == c) return code;
  }
  return 0;
}

bool is_separator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ',';
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void skip_separators(const char** p, const char* end) {
  while (*p != end && is_separator(**p)) ++*p;
}

bool read_number(const char** p, const char* end, double* out) {
  skip_separators(p, end);
  const char* stop = platform::parse_double_prefix(*p, end, out);
  // On failure the position stays after the skipped separators; on success it moves just past the
  // number, so "10-5" can be read as two numbers without a separator.
  if (stop == nullptr) return false;
  *p = stop;
  return true;
}

void append_pair(std::string& out, double x, double y) {
  out += format_number(x);
  out += ',';
  out += format_number(y);
}

}  // namespace

char coded_path_letter(int code) { return code >= 1 && code < kCodeCount ? kCodes[code].letter : 0; }

bool read_arc_flag(const char** pos, const char* end, double* out) {
  skip_separators(pos, end);
  // A flag takes a single character, so "01" is two flags, where a number reader would take it as
  // one.
  if (*pos == end || (**pos != '0' && **pos != '1')) return false;
  *out = **pos == '1' ? 1 : 0;
  ++*pos;
  return true;
}

bool tokenize_coded_path(std::string_view text, std::vector<CodedPathCmd>& out) {
  const char* p = text.data();
  const char* const end = p + text.size();
  int current = 0;
  bool appended = false;
  while (true) {
    skip_separators(&p, end);
    if (p == end) break;
    int code = 0;
    if (is_ascii_letter(*p)) {
      code = code_of_letter(*p);
      if (code == 0) return false;
      ++p;
    } else {
      // A close takes no numbers, so repeating it would consume nothing and the loop would never
      // end. Numbers before the first letter have no command to repeat.
      if (current == 0 || current == kCodedClose) return false;
      // Further pairs after a move are lines of the same kind: "M1,2 3,4" gives an M and an L, and
      // the L is then what repeats.
      code = current == kCodedMoveAbs ? kCodedLineAbs : current == kCodedMoveRel ? kCodedLineRel : current;
    }
    CodedPathCmd cmd{code, {}};
    const int count = kCodes[code].count;
    cmd.args.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      const bool is_flag = (code == kCodedArcAbs || code == kCodedArcRel) && (i == 3 || i == 4);
      const bool ok = is_flag ? read_arc_flag(&p, end, &cmd.args[i]) : read_number(&p, end, &cmd.args[i]);
      if (!ok) return false;
    }
    out.push_back(std::move(cmd));
    appended = true;
    current = code;
  }
  // `out` may hold commands from earlier calls, so success rests on this flag and not on `out`
  // being filled. Empty text gives false.
  return appended;
}

std::string write_coded_path(const std::vector<CodedPathCmd>& cmds) {
  std::string out;
  out.reserve(cmds.size() * 16);
  for (const CodedPathCmd& c : cmds) {
    const char letter = coded_path_letter(c.code);
    if (letter == 0) continue;
    out += letter;
    // Arguments absent from a short list are written as 0 instead of being read out of bounds.
    auto a = [&c](std::size_t i) { return i < c.args.size() ? c.args[i] : 0.0; };
    switch (c.code) {
      case kCodedClose:
        break;
      case kCodedMoveAbs: case kCodedMoveRel: case kCodedLineAbs: case kCodedLineRel:
      case kCodedSmoothQuadAbs: case kCodedSmoothQuadRel:
        append_pair(out, a(0), a(1));
        out += ' ';
        break;
      case kCodedCubicAbs: case kCodedCubicRel:
        append_pair(out, a(0), a(1));
        out += ' ';
        append_pair(out, a(2), a(3));
        out += ' ';
        append_pair(out, a(4), a(5));
        out += ' ';
        break;
      case kCodedQuadAbs: case kCodedQuadRel: case kCodedSmoothAbs: case kCodedSmoothRel:
        append_pair(out, a(0), a(1));
        out += ' ';
        append_pair(out, a(2), a(3));
        out += ' ';
        break;
      case kCodedHorizAbs: case kCodedHorizRel: case kCodedVertAbs: case kCodedVertRel:
        out += format_number(a(0));
        out += ' ';
        break;
      case kCodedArcAbs: case kCodedArcRel:
        append_pair(out, a(0), a(1));
        out += ' ';
        out += format_number(a(2));
        out += a(3) != 0 ? " 1 " : " 0 ";
        out += a(4) != 0 ? "1 " : "0 ";
        append_pair(out, a(5), a(6));
        out += ' ';
        break;
      default:
        break;
    }
  }
  return out;
}

bool is_single_number(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  double value = 0;
  if (!read_number(&p, end, &value)) return false;
  // In "10 20" the position stops at the 2, short of the end, so the text is refused.
  skip_separators(&p, end);
  return p == end;
}

}  // namespace svgscene
