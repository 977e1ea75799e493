#pragma once

// The palette manager as the windows below the palettes reach it: handing
// the keys back to the document, hiding the palettes around a panel and
// running file panels. The last manager made that is still alive answers.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QFileDialog;
class QWidget;

namespace brenlow {

class WexoDocManager;

class WexoPaletteHost {
 public:
  // Null before the first palette manager is made and after the last is gone.
  static WexoPaletteHost* current();
  // The current host; the palette manager makes the first one when none is
  // alive, so it is defined beside the manager.
  static WexoPaletteHost& shared();

  // The document window the palettes follow; null when there is none.
  virtual std::shared_ptr<WexoDocManager> activeDoc() const = 0;
  virtual void setActiveDoc(const std::shared_ptr<WexoDocManager>& doc) = 0;
  virtual bool isPaletteVisible(const std::string& name) const = 0;
  virtual void showPalette(const std::string& name, QWidget* window = nullptr) = 0;
  virtual void hidePalette(const std::string& name) = 0;
  // Runs a palette row of the Window menu ("x_toggle_…"); false when none answers.
  virtual bool performMenuAction(std::string_view action) = 0;
  // Picks the active document again from the windows on screen, leaving out
  // `excluding` (a window that is closing); true when it changed.
  virtual bool resyncActiveDocument(const std::string& reason, const WexoDocManager* excluding = nullptr) = 0;
  // A new tool in the active raster window brings the Control Palette up,
  // unless the user closed it.
  virtual void showOptionsBarIfAllowed() = 0;

  virtual void handKeyboardToDocument() = 0;
  // Runs the panel as a sheet of the document window, else free-standing,
  // with the palettes hidden; `completion` gets the panel's result once.
  virtual void runFilePanel(QFileDialog* panel, QWidget* window, std::function<void(int)> completion) = 0;
  virtual void beginHidingForPanel() = 0;
  virtual void endHidingForPanel(QWidget* window = nullptr) = 0;

 protected:
  WexoPaletteHost() = default;
  virtual ~WexoPaletteHost() = default;
  // The manager enters itself when it is made and leaves when it goes.
  static void enter(WexoPaletteHost* host);
  static void leave(WexoPaletteHost* host);
};

// Marks the palettes' own windows, which the dialogs never take for a
// document window.
class WexoPaletteWindow {
 public:
  virtual ~WexoPaletteWindow() = default;
};

// Runs a file panel the way the palette manager does (see runFilePanel).
using WexoFilePanelRunner = std::function<void(QFileDialog* panel, QWidget* window, std::function<void(int)> completion)>;

}  // namespace brenlow
