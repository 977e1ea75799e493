#pragma once

// The Swatches palette: Fill/Stroke and tint on the header row, the find
// row, the swatch list, and a status line, over the active document
// window's swatches model (a spare one, disabled, without a window). Its
// selection, tint and find text live in a palette model made afresh for
// each window's swatches model. Main thread only.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/palettes/WexoDeferredRefresh.h"

class QComboBox;
class QMenu;
class QLabel;
class QLineEdit;
class QToolButton;

namespace brenlow {

class SVGInfoPanelVM;
class WexoWindowSession;
class WexoPaletteManager;
class WexoSwatchesListHost;
class WexoSwatchesPaletteModel;
class WexoSwatchesSecondList;
class WexoSwatchesSecondListView;
class WexoSwatchesVM;

class WexoSwatchesPaletteView : public QWidget {
 public:
  explicit WexoSwatchesPaletteView(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoSwatchesPaletteView() override;

  WexoSwatchesPaletteModel& palette() const { return *palette_; }
  WexoSwatchesListHost& listHost() const { return *host_; }
  // The list of plain widgets shown instead while "WexoSwatchesSwiftUI" is on.
  WexoSwatchesSecondListView& secondList() const { return *second_; }
  QComboBox& tintPicker() const { return *tint_; }
  QLineEdit& findField() const { return *find_; }
  QLabel& statusLine() const { return *status_; }
  // The list presentation: 0 names, 1 small chips, 2 large chips.
  std::int64_t viewMode() const;
  void setShowFind(bool shown);
  // Puts the message on the status line for 4 seconds.
  void showStatus(const std::string& message);
  // Rows and controls from the models now.
  void rebuild();
  // The palette menu's rows, in order.
  void addOptionsMenuRows(QMenu& menu);
  // Runs a menu or button row's command; `swatch` is the swatch a context
  // menu was opened for.
  void runCommand(const std::string& command, const std::string& swatch = {});
  QToolButton* barButton(int index) const { return bar_[index]; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void bind();
  void unbind();
  std::string paintHex() const;
  void paintChanged();
  void syncControls();
  void attachOptionsMenu();
  QMenu* menuOf(const std::vector<struct WexoSwatchMenuRow>& rows, const std::string& swatch, QWidget* parent);
  void promptNewGroup(bool fromSelection);
  // The dialogs open on the next turn, once the menu or click is done.
  void newSwatchFromPalette();
  void openSwatchOptions(const std::string& id);

  WexoPaletteManager& manager_;
  WexoSwatchesVM* vm_ = nullptr;
  SVGInfoPanelVM* info_ = nullptr;
  std::shared_ptr<WexoWindowSession> doc_;
  std::unique_ptr<WexoSwatchesPaletteModel> palette_;
  // Over palette_, so it goes first.
  std::unique_ptr<WexoSwatchesSecondList> second_model_;
  QToolButton* fill_ = nullptr;
  QToolButton* stroke_ = nullptr;
  QComboBox* tint_ = nullptr;
  QWidget* find_row_ = nullptr;
  QLineEdit* find_ = nullptr;
  QToolButton* clear_find_ = nullptr;
  WexoSwatchesListHost* host_ = nullptr;
  WexoSwatchesSecondListView* second_ = nullptr;
  QWidget* status_rule_ = nullptr;
  QLabel* status_ = nullptr;
  QToolButton* bar_[4] = {};
  QMenu* options_menu_ = nullptr;
  QMenu* option_rows_ = nullptr;
  // The token of the last unused-swatch answer applied.
  std::int64_t unused_seen_ = 0;
  std::int64_t status_token_ = 0;
  std::uint64_t manager_observer_ = 0;
  std::uint64_t vm_observer_ = 0;
  std::uint64_t info_observer_ = 0;
  bool syncing_controls_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  WexoDeferredRefresh rebuild_soon_{[this] { rebuild(); }};
  WexoDeferredRefresh paint_soon_{[this] { paintChanged(); }};
  WexoDeferredRefresh bind_soon_{[this] { bind(); }};
};

}  // namespace brenlow
