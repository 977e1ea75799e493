#pragma once

// What the Text Pencil writes and how: the text and its font, where the
// next stroke goes on in the text, how letters are placed, and the size and
// colour that follow the drawing speed. The canvas keeps one for its window
// (the options reach it from the window); the tool reads it at each stroke
// and moves the cursor. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace skiabridge {

struct TextPencilSettings {
  std::string text;
  std::string fontFamily;  // empty: Helvetica
  double fontSize = 24;    // world units; not positive: 24
  std::int64_t start = 0;  // negative counts as 0
  std::uint64_t cursor = 0;
  bool perWord = false;
  bool naturalSpacing = false;
  bool autoAdvance = true;
  bool sizeBySpeed = false;
  bool colorBySpeed = false;
  double speedMinScale = 0.6;
  double speedMaxScale = 2.5;
  double speedRef = 400;  // view points per second
  std::optional<std::string> fillHex;
  std::string slowColorHex = "#000000";
  std::string fastColorHex = "#FF3B30";

  // A different text starts again at `start` and is measured anew.
  void setText(const std::string& value);
  void setStart(std::int64_t value);
  void resetCursor() { cursor = startIndex(); }
  std::uint64_t startIndex() const { return start > 0 ? static_cast<std::uint64_t>(start) : 0; }
  const std::string& family() const;
  double size() const { return fontSize > 0 ? fontSize : 24; }
  // The fill colour token trimmed; none when empty.
  std::optional<std::string> fillToken() const;
};

// One written stroke as the window turns it into text on a path: the
// fitted path data (world units), the slice's text, its runs (texts, size
// factors, colour tokens, empty for none), the font, the fill token and the
// letter spacing.
struct TextPencilCommit {
  std::string pathData;
  std::string text;
  std::vector<std::string> runTexts;
  std::vector<double> runScales;
  std::vector<std::string> runColours;
  std::string fontFamily;
  std::optional<std::string> fillToken;
  double fontSize = 24;
  double letterSpacing = 0;
};

}  // namespace skiabridge
