#pragma once

// Area text reflow: breaks a story into lines inside a frame (or a chain of
// threaded frames), around wrap exclusions, with per-paragraph settings, and
// positions them. A pure computation over the records, a measuring callback
// and optional per-character style hooks; it touches no scene. All text
// positions are byte offsets into the UTF-8 text reflowed.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vector-engine/text/area_attrs.h"

namespace svgscene {

// The advance width of a string in a font, in user units.
using AreaMeasureFn = std::function<double(const std::string&, const AreaFont&)>;

// A measure over a byte range [begin, end) of the story, with its character
// styles applied to the given font.
using AreaRangeFn = std::function<double(std::uint64_t begin, std::uint64_t end, const AreaFont&)>;

// Per-character styling of the story. Used only when both callables are set;
// `base` is added to both range ends before either is called.
struct AreaStyleHooks {
  AreaRangeFn width;     // width of the range with its styles
  AreaRangeFn max_size;  // largest font size in the range, at least the font's
  std::uint64_t base = 0;
};

struct AreaLine {
  double x = 0;  // anchor x
  double y = 0;  // baseline, baseline shift already subtracted
  std::string anchor;  // "" (start), "middle" or "end": the "text-anchor" to write
  std::string text;    // the line's characters, "-" appended when hyphenated
  // Byte range in the reflowed text: `end` is where the next line of the
  // paragraph starts, or the paragraph's end on its last line.
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  double font_size = 0;
  double line_height = 0;
  double justify_width = 0;  // above 0: stretch the line to this width
  bool hyphenated = false;
};

struct AreaReflow {
  std::vector<AreaLine> lines;
  // The text length when everything fits, else the begin of the first line
  // that did not.
  std::uint64_t fit_end = 0;
  bool overflow = false;
  bool placeholder = false;  // the lines are the one empty caret line of a frame that shows nothing
};

// One frame of a chain: the text it was given (the story from its first
// character) and its reflow.
struct AreaFrameFlow {
  std::string text;
  std::vector<AreaLine> lines;
  std::uint64_t fit_end = 0;
  bool overflow = false;
  bool placeholder = false;
};

struct AreaThreadReflow {
  std::vector<AreaFrameFlow> frames;
  bool overflow = false;  // text is left after the last frame
};

// A replacement layout for frames whose attrs ask for the paragraph engine.
// Returns true when it filled the reflow record; false leaves the standard
// reflow to run.
using AreaParagraphEngine = std::function<bool(const std::string& text, const AreaFrame& frame,
                                               const AreaAttrs& attrs, const AreaMeasureFn& measure,
                                               const AreaStyleHooks* hooks, AreaReflow* out)>;

// Process-wide, main thread only. An empty engine clears the slot.
void set_area_paragraph_engine(AreaParagraphEngine engine);
bool has_area_paragraph_engine();

// Never fails: a frame that shows nothing gets one placeholder line, and text
// that does not fit is reported through fit_end and overflow. Terminates for
// every input, whatever the leading.
AreaReflow reflow_area_text(const std::string& text, const AreaFrame& frame, const AreaAttrs& attrs,
                            const AreaMeasureFn& measure, const AreaStyleHooks* hooks);

// Frame i takes what frame i - 1 did not fit; frames and attrs are parallel
// lists (the shorter decides). The hooks apply to the first frame only.
AreaThreadReflow reflow_area_thread(const std::string& text, const std::vector<AreaFrame>& frames,
                                    const std::vector<AreaAttrs>& attrs, const AreaMeasureFn& measure,
                                    const AreaStyleHooks* hooks);

}  // namespace svgscene
