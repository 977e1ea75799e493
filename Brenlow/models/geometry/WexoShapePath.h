#pragma once

// SVG path data of the shape library, read as far as the library needs:
// tokens, subpaths with their start points and end-point boxes, and the frame
// test that drops a square outline drawn around a small glyph, so that the
// shape placed is the glyph alone. Pure functions; nothing fails, malformed
// data gives fewer or shorter subpaths.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/geometry/WexoRect.h"

namespace brenlow {

class WexoShapePath {
 public:
  WexoShapePath() = delete;

  struct Token {
    enum class Kind { cmd, num };
    Kind kind = Kind::num;
    char command = 0;
    double number = 0;
    bool operator==(const Token&) const = default;
    static Token cmd(char c) { return {Kind::cmd, c, 0}; }
    static Token num(double v) { return {Kind::num, 0, v}; }
  };

  struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
  };

  struct Subpath {
    // Absolute, where the subpath's first move went.
    Point start;
    std::string text;
    // Bounds of the segment end points (control points left out).
    WexoRect box;

    // The text with its first move rewritten as "M<x>,<y>" at `start` (five
    // decimals, locale-free); text before that move is dropped.
    std::string absoluteText() const;
  };

  // Command letters and numbers, by user-perceived character; a number run
  // that does not read (a lone sign, "0.5.5") counts 0.
  static std::vector<Token> tokenize(std::string_view data);
  // One subpath per "M" or "m"; the current point carries over.
  static std::vector<Subpath> subpaths(std::string_view data);
  static std::optional<WexoRect> unionBox(const std::vector<WexoRect>& boxes);
  // The data without a nearly square first outline that encloses a small
  // drawing; the input itself when there is no such frame.
  static std::string stripFrame(std::string_view data);
};

}  // namespace brenlow
