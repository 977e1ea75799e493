#pragma once

// The options bar, the raster face of the Control Palette: a one-line strip
// with the tool's icon and title, a divider and the tool's row of options.
// It redraws once per main-queue turn after the tool options announce a
// change, refits the palette when the row changes, and takes the keyboard
// focus on every focus request. Main thread only.

#include <QScrollArea>

#include <cstdint>
#include <memory>

#include "Brenlow/models/controls/options_bar_rows.h"

#include "Brenlow/palettes/WexoDeferredRefresh.h"

class QLabel;

namespace utilities {
class CRPrefUIObj;
}

namespace brenlow {

class WexoOptionsBarFocus;
class WexoOptionsRowView;
class WexoPaletteManager;

class WexoOptionsBarView : public QScrollArea {
 public:
  WexoOptionsBarView(WexoPaletteManager& manager, WexoToolOptionsModel& opts, WexoOptionsBarFocus& focus,
                     utilities::CRPrefUIObj& pref, QWidget* parent = nullptr);
  ~WexoOptionsBarView() override;

  // A new tool: the label and, when its row differs, a new row and a refit.
  void setTool(wexo_tool tool);
  wexo_tool tool() const { return tool_; }
  WexoOptionsBarRow row() const { return row_; }
  WexoOptionsRowView* rowView() const { return row_view_; }
  QWidget* toolLabel() const { return label_; }
  // How many refits of the palette the bar asked for.
  int refits() const { return refits_; }
  // Redraws after option changes, one per main-queue turn.
  int redraws() const { return redraws_; }

 protected:
  void showEvent(QShowEvent* event) override;
  // A row wider than the palette scrolls sideways with the wheel.
  void wheelEvent(QWheelEvent* event) override;

 private:
  void show_label();
  void redraw_soon();
  void redraw_rows();
  void refit_control_palette();
  void act(WexoOptionsButtonAction action);

  WexoPaletteManager& manager_;
  WexoToolOptionsModel& opts_;
  WexoOptionsBarFocus& focus_;
  wexo_tool tool_ = wexo_tool::tool_selection;
  WexoOptionsBarRow row_ = WexoOptionsBarRow::none;
  QWidget* label_ = nullptr;
  QLabel* icon_ = nullptr;
  QLabel* title_ = nullptr;
  WexoOptionsRowView* row_view_ = nullptr;
  bool appeared_ = false;
  // Told before the value is stored: redraw after it is.
  WexoDeferredRefresh redraw_soon_{[this] { redraw_rows(); }};
  int refits_ = 0;
  int redraws_ = 0;
  std::uint64_t opts_observer_ = 0;
  std::uint64_t focus_observer_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
