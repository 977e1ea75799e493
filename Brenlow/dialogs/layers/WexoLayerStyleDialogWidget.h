#pragma once

// The Layer Style dialog on screen: the reorderable effect list with a check
// box per row, the Corner Radius row beneath it and the Add and Delete
// Filter Effect controls; the selected row's panel; Preview, Cancel and OK.
// Every value lives in WexoLayerStyleDialogView; this widget binds controls
// to it and rebuilds the panel when the selection changes. Colour wells
// open the system colour dialog.

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "Brenlow/models/dialogs/WexoLayerStyleDialogView.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace brenlow {

class WexoLayerStyleDialogWidget : public QWidget {
 public:
  explicit WexoLayerStyleDialogWidget(std::shared_ptr<WexoLayerStyleDialogView> model, QWidget* parent = nullptr);
  ~WexoLayerStyleDialogWidget() override;

  WexoLayerStyleDialogView& model() { return *model_; }
  QListWidget* list() const { return list_; }
  // Shows the model's values again; rebuilds the list and the panel when
  // their rows changed.
  void refresh();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void rebuildList();
  void rebuildPanel();

  std::shared_ptr<WexoLayerStyleDialogView> model_;
  QListWidget* list_ = nullptr;
  QCheckBox* corner_box_ = nullptr;
  QWidget* corner_row_ = nullptr;
  QToolButton* remove_ = nullptr;
  QLabel* panel_title_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QCheckBox* preview_ = nullptr;
  std::vector<WexoLayerStyleDialogView::FxRow> shown_rows_;
  std::optional<WexoLayerStyleDialogView::FxRow> shown_panel_;
  // The panel's controls show the model again through these.
  std::vector<std::function<void()>> panel_refreshers_;
  bool rebuilding_ = false;
};

}  // namespace brenlow
