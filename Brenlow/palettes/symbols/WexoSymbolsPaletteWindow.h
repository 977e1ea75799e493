#pragma once

// The Symbols palette owns its window: made on first show with the palette
// chrome around its view, its frame and visibility kept under
// "WexoPalette.Symbols" and "WexoPaletteVisible.Symbols", and registered
// with the palette manager as the self-managed "Symbols". A palette stored
// as open comes back when the first window of a launch becomes main; every
// window that becomes main has its symbols listed. Main thread only.

#include <QObject>
#include <QPointer>

class QWidget;

namespace brenlow {

class WexoPaletteManager;
class WexoPalettePanel;

class WexoSymbolsPaletteWindow : public QObject {
 public:
  explicit WexoSymbolsPaletteWindow(WexoPaletteManager& manager);

  WexoPalettePanel* ensurePanel();
  void showPalette();
  void hidePalette();
  void windowBecameMain(QWidget* window);
  WexoPalettePanel* panel() const { return panel_; }

 private:
  WexoPaletteManager& manager_;
  QPointer<WexoPalettePanel> panel_;
  bool restore_pending_ = false;
};

void installSymbolsPaletteWindow(WexoPaletteManager& manager);

}  // namespace brenlow
