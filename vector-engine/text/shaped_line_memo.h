#pragma once

// Lines the shaper shaped lately, kept so that the next request for the same
// bytes in the same font replays them instead of shaping again. A keystroke
// into a long text measures it, draws it in several row bands at once and
// outlines it: one shaping serves them all, and the lines of a frame the
// keystroke did not change are not shaped again. The least recently used
// lines go first, within a bound of lines and bytes. Safe from several
// threads at once: a thread asking for a line another is shaping waits for
// it instead of shaping it too.

#include <hb.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vector-engine/text/font.h"
#include "vector-engine/text/text_shaper.h"

namespace svgscene {

// One shaping's runs in visual order with their glyphs; positions relative
// to the run's pen, as the shaper hands them out before adding the point.
struct ShapedLine {
  std::vector<ShapedRunInfo> runs;
  std::vector<std::size_t> first;  // per run: its first glyph below
  std::vector<std::uint16_t> glyphs;
  std::vector<Point> positions;
  std::vector<std::uint32_t> clusters;

  std::size_t bytes() const;
};

class ShapedLineMemo {
 public:
  // Shorter lines shape about as fast as they are looked up and copied.
  static constexpr std::size_t kMinBytes = 48;
  static constexpr std::size_t kMaxLines = 512;
  static constexpr std::size_t kMaxBytes = 4u << 20;

  using ShapeFn = std::function<std::shared_ptr<const ShapedLine>()>;

  static bool worth_keeping(std::string_view utf8) { return utf8.size() >= kMinBytes; }

  // The kept line when one was shaped from exactly these inputs; otherwise
  // `shape`'s, which is kept. Null only when `shape` gave null.
  std::shared_ptr<const ShapedLine> get_or_shape(std::string_view utf8, const Font& font,
                                                 const wexofont::FontStyle& style, std::uint8_t bidi_level,
                                                 const std::vector<hb_feature_t>& features, const ShapeFn& shape);
  std::size_t size() const;

 private:
  using Line = std::shared_future<std::shared_ptr<const ShapedLine>>;
  struct Entry {
    std::string key;
    TypefaceRef face;  // keeps the typeface the key names alive
    Line line;
    std::size_t bytes = 0;  // 0 while the line is being shaped
  };

  void trim();

  mutable std::mutex lock_;
  std::list<Entry> recency_;  // most recently used first
  std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
  std::size_t bytes_ = 0;
};

}  // namespace svgscene
