#pragma once

// The Beta Tools palette: every experimental tool with its explanation, a
// checkbox where the tool has a switch, the tool's own panel under its row
// while it is on (the hatch fill controls), and a relaunch offer when a
// switch that takes effect at launch changed since the palette was shown.
// Main thread only.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Brenlow/models/hatches/WexoBetaTools.h"
#include "Brenlow/palettes/WexoDeferredRefresh.h"

class QCheckBox;
class QVBoxLayout;

namespace brenlow {

class WexoPaletteManager;

class WexoBetaToolsPaletteView : public QWidget {
 public:
  explicit WexoBetaToolsPaletteView(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoBetaToolsPaletteView() override;

  // The application's relaunch (quit through the review of unsaved
  // documents, then start anew); set once at start-up.
  static std::function<void()>& relaunchRoad();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refreshLater();
  void refresh();

  WexoBetaToolsState& state_;
  struct Entry {
    const WexoBetaTool* tool = nullptr;
    QCheckBox* toggle = nullptr;
    QWidget* panel = nullptr;
  };
  std::vector<Entry> entries_;
  QWidget* relaunch_row_ = nullptr;
  std::uint64_t observer_ = 0;
  WexoDeferredRefresh refresh_soon_{[this] { refresh(); }};
};

}  // namespace brenlow
