#pragma once

// The Hatch palette: hatch the selected shapes in one click with a built-in
// pattern preset or a classic figure in a chosen colour, tile size and
// optional background; Apply and Remove. Its state is the hatch store's and
// the palette model's (user defaults); the widgets only show it. Disabled
// while no document window is active. Main thread only.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Brenlow/models/hatches/WexoHatchPaletteModel.h"
#include "Brenlow/palettes/WexoDeferredRefresh.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace brenlow {

class WexoPaletteManager;
class WexoPatternCell;
class WexoPatternFillsGrid;
class WexoPatternSwatch;

class WexoHatchPaletteView : public QWidget {
 public:
  explicit WexoHatchPaletteView(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoHatchPaletteView() override;

  WexoHatchPaletteModel& model() { return model_; }
  void pickColour(bool background);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refreshLater();
  void refresh();
  void commitSizeText();

  WexoPaletteManager& manager_;
  WexoHatchPaletteModel model_;
  WexoPatternFillsGrid* presets_ = nullptr;
  std::vector<std::pair<std::string, WexoPatternCell*>> figures_;
  QPushButton* colour_ = nullptr;
  QLineEdit* size_ = nullptr;
  QPushButton* apply_ = nullptr;
  QCheckBox* use_background_ = nullptr;
  QPushButton* background_ = nullptr;
  WexoPatternSwatch* preview_ = nullptr;
  QLabel* help_ = nullptr;
  QLabel* refusal_ = nullptr;
  std::uint64_t store_observer_ = 0;
  std::uint64_t beta_observer_ = 0;
  std::uint64_t manager_observer_ = 0;
  WexoDeferredRefresh refresh_soon_{[this] { refresh(); }};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The hatch fill controls shown under the Hatch Fill row of the Beta Tools
// palette: the motif from the selection, spacing, size and angle (one
// re-apply per gesture), Apply and Remove.
class WexoHatchFillControlsView : public QWidget {
 public:
  explicit WexoHatchFillControlsView(WexoHatchStore& store, QWidget* parent = nullptr);
  ~WexoHatchFillControlsView() override;

 private:
  void refreshLater();
  void refresh();

  WexoHatchStore& store_;
  QLabel* summary_ = nullptr;
  struct Slider;
  std::vector<std::unique_ptr<Slider>> sliders_;
  QPushButton* apply_ = nullptr;
  QLabel* help_ = nullptr;
  QLabel* refusal_ = nullptr;
  std::uint64_t observer_ = 0;
  WexoDeferredRefresh refresh_soon_{[this] { refresh(); }};
};

}  // namespace brenlow
