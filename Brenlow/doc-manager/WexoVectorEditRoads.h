#pragma once

// The Edit and View menu commands of a vector window that reach its native
// engine: Copy, Cut and Paste of artwork (Paste centred on the visible
// canvas), Paste in Front and in Back, Select All, Deselect All, Edit
// Original of the one selected linked image, Make and Clear Guides. Each answers whether it can run, so the menu row is enabled
// only then; a window without a vector document can run none.
// Main thread only.

#include <optional>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace brenlow {

class WexoWindowSession;

class WexoVectorEditRoads {
 public:
  // The menu rows this job answers, by action.
  static WexoMenuRowCommands menuCommands();

  explicit WexoVectorEditRoads(WexoWindowSession& manager) : manager_(manager) {}
  WexoVectorEditRoads(const WexoVectorEditRoads&) = delete;
  WexoVectorEditRoads& operator=(const WexoVectorEditRoads&) = delete;

  // The window shows a vector document.
  bool applies() const;
  // A vector document with something selected.
  bool hasSelection() const;
  // The pasteboard holds artwork a vector paste reads: SVG text, another
  // program's PDF or picture, or a link to an SVG file.
  bool canPaste() const;
  // The pasteboard holds SVG text, which alone pastes in front or in back.
  bool canPasteInPlace() const;

  void copy();
  void cut();
  void paste();
  void pasteInFront();
  void pasteInBack();
  void selectAll();
  void deselectAll();
  // One selected image that is linked to a file.
  bool hasLinkedImageSelected() const;
  // Its file in its default application, or the Links palette's word that
  // it is missing.
  void editOriginal();
  void makeGuides();
  void clearGuides();

  // The midpoint of the visible canvas in document coordinates; none
  // without a canvas or when it has no area.
  std::optional<WexoSkiaEngine::DocumentPoint> visibleCentre() const;

 private:
  WexoSkiaEngine* engine() const;

  WexoWindowSession& manager_;
};

}  // namespace brenlow
