#pragma once

// The Brushes palette owns its window: made on first show with the palette
// chrome around the faces, its frame and visibility kept under
// "WexoPalette.Brushes" and "WexoPaletteVisible.Brushes", and registered
// with the palette manager as the self-managed "Brushes". A palette stored
// as open comes back when the first window of a launch becomes main, and it
// steps aside while an open or save panel has the keyboard. Main thread only.

#include <QObject>
#include <QPointer>

class QFileDialog;
class QWidget;

namespace brenlow {

class WexoPaletteManager;
class WexoPalettePanel;

class WexoBrushesPaletteWindow : public QObject {
 public:
  // Lives as long as the manager, its parent.
  explicit WexoBrushesPaletteWindow(WexoPaletteManager& manager);

  WexoPalettePanel* ensurePanel();
  void showPalette();
  void hidePalette();

  // What the window system reports; tests without one call these.
  // A document window became main: a pending return shows the palette.
  void windowBecameMain(QWidget* window);
  // An open or save panel became key: the shown palette steps aside until
  // that panel closes.
  void windowBecameKey(QWidget* window);

  bool restorePending() const { return restore_pending_; }
  bool hiddenForOpenPanel() const { return hidden_for_open_panel_; }
  WexoPalettePanel* panel() const { return panel_; }

 private:
  void filePanelClosing();

  WexoPaletteManager& manager_;
  QPointer<WexoPalettePanel> panel_;
  bool restore_pending_ = false;
  bool hidden_for_open_panel_ = false;
  QPointer<QFileDialog> file_panel_;
};

// Registers the window's roads with the manager.
void installBrushesPaletteWindow(WexoPaletteManager& manager);

}  // namespace brenlow
