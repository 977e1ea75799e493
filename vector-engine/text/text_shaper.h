#pragma once

// Shaping one line of UTF-8 text into positioned glyphs: the text is cut into
// runs of one bidi level, one script and one typeface (characters the
// requested typeface lacks fall back per character through the font
// manager), each run is shaped with HarfBuzz, and the runs are handed to a
// run handler in visual order, left to right, without wrapping.

#include <hb.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "vector-engine/text/font.h"
#include "vector-engine/text/webkit_compat_font_mgr.h"

namespace svgscene {

class ShapedLineMemo;

struct ShapedRunInfo {
  Font font;  // the requested font, or the fallback the run fell back to
  std::uint8_t bidi_level = 0;
  Point advance;  // pixels; y down
  std::size_t glyph_count = 0;
  std::size_t utf8_begin = 0;  // the run's bytes in the shaped text
  std::size_t utf8_end = 0;
};

// Receives the runs of one shaping call. The shaper calls begin_line, then
// run_info for every run and commit_run_info, then run_buffer and
// commit_run_buffer for every run, then commit_line.
class RunHandler {
 public:
  // Arrays of the run's glyph count that the shaper fills. Positions are in
  // pixels, y down, relative to `point`, which the shaper adds to each.
  // Clusters are byte offsets into the shaped text; null when not wanted.
  struct Buffer {
    std::uint16_t* glyphs = nullptr;
    Point* positions = nullptr;
    std::uint32_t* clusters = nullptr;
    Point point;
  };

  virtual ~RunHandler() = default;
  virtual void begin_line() {}
  virtual void run_info(const ShapedRunInfo&) {}
  virtual void commit_run_info() {}
  virtual Buffer run_buffer(const ShapedRunInfo& info) = 0;
  virtual void commit_run_buffer(const ShapedRunInfo& info) = 0;
  virtual void commit_line() {}
};

class TextShaper {
 public:
  // `fallback` finds typefaces for characters the requested one lacks; null
  // shapes everything with the requested typeface.
  explicit TextShaper(std::shared_ptr<const wexofont::WebKitCompatFontMgr> fallback);
  ~TextShaper();

  // Shapes the whole text as one line. `bidi_level` is the paragraph level
  // (its lowest bit: right to left); `style` is the requested style that
  // fallback typefaces should have. Features apply to byte ranges of the
  // text. Safe from several threads at once.
  void shape(std::string_view utf8, const Font& font, const wexofont::FontStyle& style, std::uint8_t bidi_level,
             const std::vector<hb_feature_t>& features, RunHandler& handler) const;

 private:
  std::shared_ptr<const wexofont::WebKitCompatFontMgr> fallback_;
  // Lines shaped lately: a replay is what shaping the line again gives.
  std::unique_ptr<ShapedLineMemo> memo_;
};

}  // namespace svgscene
