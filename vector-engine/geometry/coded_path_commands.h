#pragma once

// Path data read as coded commands that keep the letters they were written
// with (relative stays relative, H/V/S/T stay), so that geometry rewriting can
// change numbers in place and write the text back in the author's form.

#include <string>
#include <string_view>
#include <vector>

namespace svgscene {

// Codes: 1 close (z), then absolute/relative pairs M m 2/3, L l 4/5, C c 6/7,
// Q q 8/9, A a 10/11, H h 12/13, V v 14/15, S s 16/17, T t 18/19. Even codes
// from 2 are absolute, odd codes from 3 relative.
struct CodedPathCmd {
  int code = 0;
  std::vector<double> args;  // as read, in SVG order; arcs: rx ry rotation large sweep x y
};

enum : int {
  kCodedClose = 1,
  kCodedMoveAbs = 2, kCodedMoveRel = 3,
  kCodedLineAbs = 4, kCodedLineRel = 5,
  kCodedCubicAbs = 6, kCodedCubicRel = 7,
  kCodedQuadAbs = 8, kCodedQuadRel = 9,
  kCodedArcAbs = 10, kCodedArcRel = 11,
  kCodedHorizAbs = 12, kCodedHorizRel = 13,
  kCodedVertAbs = 14, kCodedVertRel = 15,
  kCodedSmoothAbs = 16, kCodedSmoothRel = 17,
  kCodedSmoothQuadAbs = 18, kCodedSmoothQuadRel = 19,
};

// The command's letter as written back ('z' for the close), 0 for a code
// outside 1..19.
char coded_path_letter(int code);

// Appends the commands of `text` to `out`. True only when the whole text was
// read and at least one command appended; on false `out` may hold a part of
// the commands, which callers discard.
bool tokenize_coded_path(std::string_view text, std::vector<CodedPathCmd>& out);

// "M10,20 L30,40 z": numbers by format_number, a space after every command
// that has numbers.
std::string write_coded_path(const std::vector<CodedPathCmd>& cmds);

// Reads one arc flag at *pos: a lone '0' or '1'. Moves *pos past it; false
// for anything else ("-1", "7", "0.5"), which puts the path data in error.
bool read_arc_flag(const char** pos, const char* end, double* out);

// True when the text is exactly one number, separators (white space and
// commas) before and after it allowed.
bool is_single_number(std::string_view text);

}  // namespace svgscene
