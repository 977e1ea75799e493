#pragma once

// The commands a shown vector scene takes from the keyboard and from its
// right-click menu; none on a raster document but the keys of text being
// typed. Main thread only.

#include <string_view>

#include "SkiaBridge/canvas-tools/canvas_context_menu.h"
#include "SkiaBridge/canvas-tools/vector_keys.h"

namespace skiabridge {

class CanvasToolSeat;
class WexoSkiaView;

class CanvasVectorCommands {
 public:
  // The cursor shows through `seat`.
  CanvasVectorCommands(WexoSkiaView& view, CanvasToolSeat& seat) : view_(view), seat_(seat) {}
  CanvasVectorCommands(const CanvasVectorCommands&) = delete;
  CanvasVectorCommands& operator=(const CanvasVectorCommands&) = delete;

  // Keys of a shown vector scene (no raster document): a Command chord, then
  // a plain key; true when the canvas took it. `vectorKeyTaken` asks
  // without acting, so the window's shortcuts leave the canvas its chords.
  bool vectorKeyEquivalent(const VectorKeyEvent& event);
  bool vectorKeyDown(const VectorKeyEvent& event);
  bool vectorKeyTaken(const VectorKeyEvent& event) const;
  // The right-click menu of a shown vector scene (none on a raster
  // document): what its entries' enabling reads, and an entry run; false
  // when the entry is disabled or nothing took it. `value` is the
  // Transparency entry's percent.
  CanvasMenuState contextMenuState() const;
  bool runContextCommand(std::string_view command, int value = 0);

 private:
  VectorKeyContext vectorKeyContext() const;
  bool runVectorKey(const VectorKeyAction& action);

  WexoSkiaView& view_;
  CanvasToolSeat& seat_;
};

}  // namespace skiabridge
