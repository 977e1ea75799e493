#pragma once

// The canvas's Edit menu as first responder: undo and redo past an open pen
// path, the clipboard commands routed to the raster document, the text being
// typed or the window, and the titles and enabled states of their menu rows.
// Main thread only.

#include <optional>
#include <string>
#include <string_view>

namespace skiabridge {

class CanvasSelection;
class WexoSkiaView;

class CanvasEditCommands {
 public:
  // Reads the view's tool, scene and raster document and its Edit blocks;
  // doUndo and doRedo write its selection through `selection`.
  CanvasEditCommands(WexoSkiaView& view, CanvasSelection& selection) : view_(view), selection_(selection) {}
  CanvasEditCommands(const CanvasEditCommands&) = delete;
  CanvasEditCommands& operator=(const CanvasEditCommands&) = delete;

  // An open pen path takes undo back anchor by anchor and refuses redo;
  // otherwise the window's history steps.
  void undo();
  void redo();
  bool penConsumeUndo();
  // Undo or redo on the shown scene itself; nothing without a step.
  void doUndo();
  void doRedo();
  // "copy", "cut", "paste" or "delete": a bound raster document's command,
  // else the window's editor action.
  void editCommand(const std::string& action);
  bool divuzEditAction(const std::string& action);
  bool divuzEditValidate(const std::string& action) const;
  bool wexoPasteboardHasSVG() const;
  // SVG, a picture or a PDF.
  bool wexoPasteboardHasPasteable() const;
  struct MenuItemState {
    bool enabled = true;
    std::optional<std::string> title;  // none: the row keeps its title
  };
  // The title and enabled state of a menu row by its action ("undo:",
  // "redo:", "cut:", "copy:", "paste:", "delete:", the zoom actions).
  MenuItemState validateMenuItem(std::string_view action) const;

 private:
  void stepScene(bool redo);

  WexoSkiaView& view_;
  CanvasSelection& selection_;
};

}  // namespace skiabridge
