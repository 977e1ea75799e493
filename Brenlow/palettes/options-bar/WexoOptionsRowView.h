#pragma once

// One row of the options bar on screen: the controls of
// `options_row_controls`, left to right, 10 points apart, each bound to its
// tool option through the shared model. A change of the options that keeps
// the row's make-up refreshes the controls in place (a field being typed in
// keeps its focus); one that changes it (the marquee's W and H coming or
// going) builds the row again. Main thread only.

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "Brenlow/models/controls/options_bar_rows.h"

class QFrame;
class QHBoxLayout;

namespace utilities {
class CRPrefUIObj;
}

namespace brenlow {

// The thin vertical rule between groups of an options row (of the Control
// palette's rows too, taller there).
QFrame* optionsRowDivider(QWidget* parent, int height = 18);

class WexoOptionsRowView : public QWidget {
 public:
  // `act` runs a view button's action on the active document window;
  // `make_type_row` makes the Type tools' row widget.
  WexoOptionsRowView(WexoToolOptionsModel& opts, utilities::CRPrefUIObj& pref,
                     std::function<void(WexoOptionsButtonAction)> act,
                     std::function<QWidget*(QWidget* parent)> make_type_row, QWidget* parent = nullptr);

  // Shows the row for the tool as the options stand now.
  void show_row(WexoOptionsBarRow row, wexo_tool tool);
  // The options changed: the same row again.
  void refresh();

  const std::vector<WexoOptionsControl>& controls() const { return controls_; }
  // The widget of each control, in order.
  const std::vector<QWidget*>& control_widgets() const { return widgets_; }
  // How many times the row was built; refreshes in place do not count.
  int builds() const { return builds_; }

 private:
  void build();
  QWidget* make_control(const WexoOptionsControl& control);
  void update_control(QWidget* widget, const WexoOptionsControl& control);
  // What decides the row's widgets: kinds, options, units and limits.
  static std::string make_up(const std::vector<WexoOptionsControl>& controls);

  WexoToolOptionsModel& opts_;
  utilities::CRPrefUIObj& pref_;
  std::function<void(WexoOptionsButtonAction)> act_;
  std::function<QWidget*(QWidget* parent)> make_type_row_;
  QHBoxLayout* layout_ = nullptr;
  WexoOptionsBarRow row_ = WexoOptionsBarRow::none;
  wexo_tool tool_ = wexo_tool::tool_selection;
  std::vector<WexoOptionsControl> controls_;
  std::vector<QWidget*> widgets_;
  int builds_ = 0;
};

}  // namespace brenlow
