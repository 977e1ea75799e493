#pragma once

// The hand-drawn outline of the Actions palette: sets, their actions, the
// actions' steps and, for an unfolded step, one line of its parameters. It
// reads the recorded-actions store directly, rebuilds its rows on every
// store change, and edits the store itself for check boxes, dialog switches
// and disclosure; selection, double-clicks and menus go to the palette
// through the delegate. Main thread only.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Brenlow/models/actions/WexoActionsStore.h"
#include "Brenlow/views/list_pointer.h"
#include "Brenlow/views/panel_drawing.h"
#include "platform/notification_center.h"

class QMenu;

namespace brenlow {

struct ActRow {
  enum Kind : std::uint8_t { set = 0, action = 1, step = 2, parameters = 3 };
  Kind rowKind = set;
  std::int64_t setIndex = -1;
  std::int64_t actionIndex = -1;
  std::int64_t stepIndex = -1;
  bool operator==(const ActRow&) const = default;
};

struct WexoActionsListDelegate {
  std::function<void()> selectionChanged;
  std::function<void(std::int64_t set, std::int64_t action, std::int64_t step)> doubleClick;
  std::function<QMenu*(std::int64_t set, std::int64_t action, std::int64_t step)> contextMenu;
};

class WexoActionsListView : public QWidget {
 public:
  static constexpr double kRowHeight = 22;

  // Reads `store` (the shared one unless given); it must outlive the view.
  explicit WexoActionsListView(QWidget* parent = nullptr, WexoActionsStore* store = nullptr);

  void reload();
  const std::vector<ActRow>& rows() const { return rows_; }
  double contentHeight() const { return static_cast<double>(rows_.size()) * kRowHeight; }

  void selectSet(std::int64_t set, std::int64_t action, std::int64_t step);
  void setPlaying(std::int64_t set, std::int64_t action, std::int64_t step);
  std::int64_t selectedSet() const { return selSet_; }
  std::int64_t selectedAction() const { return selAction_; }
  std::int64_t selectedStep() const { return selStep_; }

  static PanelRect checkRectForRow(std::int64_t row);
  static PanelRect dialogRectForRow(std::int64_t row);
  static PanelRect expandRectForRow(std::int64_t row, ActRow::Kind kind);
  // 0 outside the rows (*row −1), 1 a parameters line or the row body,
  // 2 check box, 3 dialog switch, 4 chevron.
  int hitAt(double x, double y, std::int64_t* row) const;

  // The parameters line of a step's argument text; "(no parameters)" when it
  // is not a non-empty object.
  static std::string parametersText(std::string_view args);
  // "Ctrl+Shift+F5" and the like; empty outside F1 to F12.
  static std::string shortcutText(std::int32_t fkey, bool shift, bool command);

  void setDelegate(WexoActionsListDelegate delegate) { delegate_ = std::move(delegate); }

  void mouseDownAt(const ListPointer& pointer);
  QMenu* menuAt(const ListPointer& pointer);
  void paintRows(cairo_t* cr, const PanelRect& dirty, const PanelColours& colours) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void paintRow(cairo_t* cr, const ActRow& row, std::int64_t index, const PanelColours& colours) const;
  WexoActionsStore& store() const { return *store_; }

  WexoActionsStore* store_;
  std::vector<ActRow> rows_;
  std::int64_t selSet_ = -1, selAction_ = -1, selStep_ = -1;
  std::int64_t playSet_ = -1, playAction_ = -1, playStep_ = -1;
  WexoActionsListDelegate delegate_;
  platform::ObserverToken storeObserver_;
};

}  // namespace brenlow
