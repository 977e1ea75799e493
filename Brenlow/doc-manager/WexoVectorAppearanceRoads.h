#pragma once

// The commands that change the selection's outline or colour (Object ▸ Path's
// Outline Stroke and Offset Path…, the Effect menu's others): Outline
// Stroke, Invert Colors, Convert to Grayscale and the three Blend
// Colors, and the rows of Offset Path, Add Arrowheads, Adjust Colors,
// Saturate, Image Effects and Drop Shadow, whose dialogs the transform job
// opens. Each runs one engine step in a task on the main queue that holds
// the window weakly, after the menu returned; a change is one undo step.
// A refusal the engine reports shows its sentence. The job keeps no state:
// it is made where it is used. Main thread only.

#include <string_view>

#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace brenlow {

class WexoWindowSession;

class WexoVectorAppearanceRoads {
 public:
  static WexoMenuRowCommands menuCommands();

  explicit WexoVectorAppearanceRoads(WexoWindowSession& manager) : manager_(manager) {}

  bool applies() const;
  void outlineStroke();
  // `kind` "invert" inverts; "adjust" and "saturate" open their dialog;
  // "grayscale" (or any other kind) turns grey.
  void filterColors(std::string_view kind);
  // "frontback", "horizontal" or "vertical".
  void blendColors(std::string_view axis);

  static constexpr const char* kOutlineRefusal =
      "Outline Stroke: only straight-segment strokes (lines, polylines, polygons, un-rounded rectangles) are "
      "supported in this version.";
  static constexpr const char* kBlendRefusal =
      "Blend Colors: select at least three objects with a solid fill or stroke colour.";

 private:
  WexoWindowSession& manager_;
};

}  // namespace brenlow
