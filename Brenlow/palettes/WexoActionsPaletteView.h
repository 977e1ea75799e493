#pragma once

// The Actions palette: the drawn list of sets, actions and steps (or a
// short help text while the library is empty), a footer of Stop, Record,
// Play, New Set, New Action and Delete, its rows of the frame's options
// menu, and the list's context menu. It holds no state of its own: it shows
// the palette model and the player and hands every command to them.
// Main thread only.

#include <QWidget>

#include <cstdint>

#include "Brenlow/palettes/WexoDeferredRefresh.h"

class QLabel;
class QMenu;
class QScrollArea;
class QStackedLayout;
class QToolButton;

namespace brenlow {

class WexoActionsListView;
class WexoActionsPaletteVM;
class WexoActionsPlayer;
class WexoPaletteManager;

class WexoActionsPaletteView : public QWidget {
 public:
  explicit WexoActionsPaletteView(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoActionsPaletteView() override;

  WexoActionsListView* list() const { return list_; }
  QToolButton* stopButton() const { return stop_; }
  QToolButton* recordButton() const { return record_; }
  QToolButton* playButton() const { return play_; }
  QToolButton* newSetButton() const { return new_set_; }
  QToolButton* newActionButton() const { return new_action_; }
  QToolButton* deleteButton() const { return delete_; }
  bool showsEmptyState() const;
  // The options menu rows, in order, enabled as the moment allows.
  void addOptionsMenuRows(QMenu& menu);
  // The list's menu for a row of action `action` (below 0: a set row).
  QMenu* contextMenu(std::int64_t action);
  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void attach_options_menu();
  void fit_list();

  WexoActionsPaletteVM& vm_;
  WexoActionsPlayer& player_;
  QStackedLayout* stack_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  WexoActionsListView* list_ = nullptr;
  QWidget* empty_ = nullptr;
  QToolButton* stop_ = nullptr;
  QToolButton* record_ = nullptr;
  QToolButton* play_ = nullptr;
  QToolButton* new_set_ = nullptr;
  QToolButton* new_action_ = nullptr;
  QToolButton* delete_ = nullptr;
  QMenu* options_menu_ = nullptr;
  QMenu* option_rows_ = nullptr;
  QMenu* context_menu_ = nullptr;
  std::uint64_t vm_observer_ = 0;
  std::uint64_t player_observer_ = 0;
  WexoDeferredRefresh refresh_soon_;
};

}  // namespace brenlow
