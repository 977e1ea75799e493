#pragma once

// The Edit and View menu commands of a vector window that reach its native
// engine: Copy, Cut and Paste of artwork (Paste centred on the visible
// canvas), Paste in Front and in Back, Select All, Deselect All, Make and
// Clear Guides, Edit Original. Each answers whether it can run, so the menu row is enabled
// only then; a window without a vector document can run none.
// Main thread only.

#include <optional>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace brenlow {

class WexoDocManager;
struct WexoLinkItem;

class WexoVectorEditRoads {
 public:
  // The menu rows this job answers, by action.
  static WexoMenuRowCommands menuCommands();

  explicit WexoVectorEditRoads(WexoDocManager& manager) : manager_(manager) {}
  WexoVectorEditRoads(const WexoVectorEditRoads&) = delete;
  WexoVectorEditRoads& operator=(const WexoVectorEditRoads&) = delete;

  // The window shows a vector document.
  bool applies() const;
  // A vector document with something selected.
  bool hasSelection() const;
  // The pasteboard holds artwork a vector paste reads.
  bool canPaste() const;

  void copy();
  void cut();
  void paste();
  void pasteInFront();
  void pasteInBack();
  void selectAll();
  void deselectAll();
  void makeGuides();
  void clearGuides();
  // Edit Original: the selected image's link, looked up by the element's
  // id among the Links rows; only a linked, present file qualifies.
  const WexoLinkItem* originalLink() const;
  bool canEditOriginal() const { return originalLink() != nullptr; }
  void editOriginal();

  // The midpoint of the visible canvas in document coordinates; none
  // without a canvas or when it has no area.
  std::optional<WexoSkiaEngine::DocumentPoint> visibleCentre() const;

 private:
  WexoSkiaEngine* engine() const;

  WexoDocManager& manager_;
};

}  // namespace brenlow
