#pragma once

// What the text tools ask of the canvas: new text made on the master,
// area-text threads, the edit in place's notices and commands, a text on a
// path's placement and a raster image's type layers. Main thread only.

#include <cstdint>
#include <string>

#include "SkiaBridge/values/WexoPoint.h"
#include "vector-engine/geometry/mat3.h"

namespace skiabridge {

// A command for the text being edited that the window applies through its
// engine: "metric" (`name` "size", "tracking" or "leading" changed by
// `delta`), "resetTracking", "align" (`name` a paragraph alignment code)
// or "style" (`name` "bold" or "italic" toggled). `nid` names the text.
struct TextEditCommand {
  std::string kind;
  std::string nid;
  std::string name;
  double delta = 0;
};

// What the window hears of an edit in place: it began (with the caret),
// the content changed (with the whole text and the caret; only where no
// master takes the edit itself) or it ended. The caret counts UTF-16 units.
struct TextEditNotice {
  enum class Kind { began, changed, ended };
  Kind kind = Kind::began;
  std::string nid;
  std::string text;
  std::int64_t caret = 0;
};

// The selection of the text being edited, in characters (grapheme
// clusters): whether a range is selected, the text's length and the
// selection's ends, start not after end.
struct TextSelectionReport {
  bool hasRange = false;
  std::uint64_t length = 0;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool operator==(const TextSelectionReport&) const = default;
};

// A bracket drag's result for a text on a path, one undo step `label`:
// the start offset (set when `setStart`), the end offset (-1 for none, set
// when `setEnd`) and the side (set when `setFlip`).
struct TextPathPlacement {
  bool setStart = false;
  double startOffset = 0;
  bool setEnd = false;
  double endOffset = -1;
  bool setFlip = false;
  bool flip = false;
  std::string label;
};

class ToolTextHost {
 public:
  virtual ~ToolTextHost() = default;

  // New text made on the master as one undo step and selected: point text
  // at a world point, area text in a world box (with the paragraph engine
  // when asked), text along the path with that nid. The new text's node id,
  // or 0 when refused.
  virtual std::uint64_t createTextAt(WexoPoint /*world*/) { return 0; }
  virtual std::uint64_t createAreaText(const svgscene::Rect& /*box*/, bool /*paragraphEngine*/) { return 0; }
  virtual std::uint64_t createTextOnPath(const std::string& /*pathNid*/) { return 0; }
  // The area text with nid `from` threads into the one with nid `to`, or
  // into a new empty frame at a world box; each one step, false when refused.
  virtual bool threadLink(const std::string& /*from*/, const std::string& /*to*/) { return false; }
  virtual bool threadNewAreaBox(const std::string& /*from*/, double /*x*/, double /*y*/, double /*w*/, double /*h*/) {
    return false;
  }
  virtual void textEditCommand(const TextEditCommand& /*command*/) {}
  // Applies a bracket drag to the text on a path with that nid; false when
  // refused.
  virtual bool placeTextOnPath(const std::string& /*nid*/, const TextPathPlacement& /*placement*/) { return false; }
  // A raster image's type layer under the world point goes back into the
  // edited scene as live text: its node id, 0 when there is none.
  virtual std::uint64_t reopenTypeLayerAt(WexoPoint /*world*/) { return 0; }
  // The edit of a kept text ended; a raster image freezes it into a type
  // layer.
  virtual void textEditEnded(std::uint64_t /*node*/) {}
  virtual void textEditNotice(const TextEditNotice& /*notice*/) {}
  // The edited text's selection or length changed since the last report.
  virtual void textSelectionChanged(const TextSelectionReport& /*report*/) {}
  // Untyped sample text is kept when its edit ends (a raster image's Type
  // click makes a type layer of it).
  virtual bool keepsUntypedSample() const { return false; }
};

}  // namespace skiabridge
