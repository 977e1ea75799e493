#pragma once

// The brackets of a selected text on a path: start, middle and end marks
// standing on the path that a selection tool drags to slide the text along
// it, flip it to the other side or end it early. The drag shows a preview
// in the scene (never committed) and commits one undo step on release.
// Main thread only.

#include <cairo.h>

#include <cstdint>
#include <optional>

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/tool_roles.h"
#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/transaction.h"
#include "vector-engine/text/text_on_path.h"

namespace skiabridge {


// The brackets of a text on a path in its own user space; `valid` false
// when it cannot be laid out.
svgscene::TextPathBrackets te_text_path_brackets(const svgscene::Node& root, svgscene::TextEngine& engine,
                                                 std::uint64_t text);

class TextPathBracketDrag {
 public:
  explicit TextPathBracketDrag(ToolRoles canvas) : canvas_(canvas) {}
  ~TextPathBracketDrag();
  TextPathBracketDrag(const TextPathBracketDrag&) = delete;
  TextPathBracketDrag& operator=(const TextPathBracketDrag&) = delete;

  // The one selected text on a path that shows brackets; 0 for none.
  std::uint64_t bracketSelection() const;
  // The bracket under a view point: 0 start, 1 middle, 2 end, -1 none.
  int hitAtView(WexoPoint view) const;
  // A press: true when it starts a bracket drag (grips of the cage go
  // first).
  bool pointerDown(const ToolPointer& pointer);
  // Ctrl held slides the middle bracket without flipping.
  void pointerDragged(const ToolPointer& pointer);
  void pointerUp();
  // Ends the drag without a change.
  void cancel();
  bool active() const { return active_; }
  void draw(cairo_t* cr, const cairo_matrix_t& camera) const;

 private:
  struct Geometry {
    svgscene::Point root[3];
    svgscene::Point tip[3];
  };
  bool deviceGeometry(std::uint64_t text, Geometry* out) const;
  void dropPreview();
  void reset();

  ToolRoles canvas_;
  bool active_ = false;
  int kind_ = 0;
  std::uint64_t text_ = 0;
  std::uint64_t textPath_ = 0;
  bool moved_ = false;
  double start_ = 0;
  double end_ = -1;
  bool flip_ = false;
  double origStart_ = 0;
  double origEnd_ = -1;
  bool origFlip_ = false;
  std::optional<svgscene::Transaction> preview_;
};

}  // namespace skiabridge
