#pragma once

// The vector face of the Layers palette: one row per layer and, for each
// open layer, a tree of object rows with eye, lock, disclosure, thumbnail,
// name, colour and target, a footer (new, delete, up, down), drag among
// siblings, the palette's menu and Layer Options on a double click. It
// shows the active document window's `WexoLayersVM` (a spare one, disabled,
// without a window) and keeps no state of its own beyond the row size and
// previews switch in the user defaults. Main thread only.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Brenlow/models/palettes/WexoLayer.h"
#include "Brenlow/models/palettes/WexoLayersRowSize.h"
#include "Brenlow/palettes/WexoDeferredRefresh.h"

class QMenu;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace brenlow {

class WexoLayersVM;
class WexoPaletteManager;
struct WexoLayer;

class WexoLayersPaletteView : public QWidget {
 public:
  explicit WexoLayersPaletteView(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoLayersPaletteView() override;

  // The active window's model, else the spare one.
  WexoLayersVM& model() const;
  WexoPaletteManager& manager() const { return manager_; }
  WexoLayersRowSize rowSize() const;
  bool showPreviews() const;
  // The palette's menu rows, in order.
  void addOptionsMenuRows(QMenu& menu);
  // Layer Options for the layer, on the next main-queue turn.
  void openLayerOptions(const WexoLayer& layer);
  // Opens the groups around the first selected object and brings its row
  // into view.
  void locateObject();
  // Builds the rows from the model now.
  void rebuild();
  QWidget* rowWithId(const std::string& scroll_id) const;
  QToolButton* newButton() const { return new_; }
  QToolButton* deleteButton() const { return delete_; }
  QToolButton* upButton() const { return up_; }
  QToolButton* downButton() const { return down_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void bind();
  void attach_options_menu();
  void footerMove(bool up);

  WexoPaletteManager& manager_;
  WexoLayersVM* bound_ = nullptr;
  std::shared_ptr<WexoLayersVM> bound_keep_;
  std::uint64_t vm_observer_ = 0;
  std::uint64_t manager_observer_ = 0;
  QScrollArea* scroll_ = nullptr;
  QWidget* rows_ = nullptr;
  QVBoxLayout* rows_layout_ = nullptr;
  QToolButton* new_ = nullptr;
  QToolButton* delete_ = nullptr;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  QMenu* options_menu_ = nullptr;
  QMenu* option_rows_ = nullptr;
  // What the rows were made from; they read the selection and the drop
  // target when they paint.
  struct RowsMadeFrom {
    const WexoLayersVM* model = nullptr;
    std::vector<WexoLayer> layers;
    std::set<std::string> expanded;
    std::set<std::string> expanded_objects;
    WexoLayersRowSize size = WexoLayersRowSize::medium;
    bool operator==(const RowsMadeFrom&) const = default;
  };
  std::optional<RowsMadeFrom> rows_made_from_;
  WexoDeferredRefresh rebuild_soon_{[this] { rebuild(); }};
  WexoDeferredRefresh bind_soon_{[this] { bind(); }};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
