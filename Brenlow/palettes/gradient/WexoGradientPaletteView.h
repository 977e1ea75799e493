#pragma once

// The Gradient palette's content for one document window: paint target,
// kind buttons, the stop bar with the selected stop's row and the stop
// commands, presets, angle, conical radii and focus, spread, the mesh
// editor and Apply. Edits go through the palette's sync; a new window gets
// a new view (fresh target and bookkeeping) over the same model. Without a
// window the view is disabled. Main thread.

#include <QPointer>
#include <QWidget>

#include <memory>

#include "Brenlow/models/gradients/WexoGradientPaletteSync.h"
#include "Brenlow/palettes/WexoDeferredRefresh.h"
#include "Brenlow/palettes/gradient/WexoGradientWindowLink.h"

class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class QToolButton;

namespace brenlow {

class SVGInfoPanelVM;
class WexoWindowSession;
class WexoGradientBarView;
class WexoGradientMeshControls;
class WexoGradientPresetList;
class WexoPaletteManager;

class WexoGradientPaletteView : public QWidget {
 public:
  WexoGradientPaletteView(WexoPaletteManager& manager, WexoGradientVM& vm, std::shared_ptr<WexoWindowSession> window,
                          QWidget* parent = nullptr);
  ~WexoGradientPaletteView() override;

  WexoGradientPaletteSync& sync() { return sync_; }
  WexoGradientPresetList* presets() const { return presets_; }
  void importGradients();
  void exportGradients();
  void addCurrentGradientAsPreset();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QWidget* buildValueRow(QGridLayout* grid, int row, const QString& label, double lo, double hi, const char* unit,
                         QSlider** slider, QSpinBox** field);
  void refresh();
  void readSelection();
  void armLiveApply();
  void edited();
  void editStopColor(const std::string& id);
  void editMeshCorner(int row, int col);
  void reapplyMeshIfPresent();
  void fillOptionsMenu();
  std::optional<WexoGradientSelection> currentSelection() const;

  WexoPaletteManager& manager_;
  WexoGradientVM& vm_;
  std::weak_ptr<WexoWindowSession> window_;
  std::shared_ptr<SVGInfoPanelVM> info_;
  WexoGradientWindowLink link_;
  WexoGradientPaletteSync sync_;
  WexoDeferredRefresh refresh_;
  std::uint64_t vmObserver_ = 0;
  std::uint64_t infoObserver_ = 0;
  std::string lastSelectionKey_;
  bool menuFilled_ = false;

  QButtonGroup* targets_ = nullptr;
  QButtonGroup* kinds_ = nullptr;
  QButtonGroup* spreads_ = nullptr;
  QWidget* rampBlock_ = nullptr;
  WexoGradientBarView* bar_ = nullptr;
  QWidget* stopRow_ = nullptr;
  QToolButton* stopColor_ = nullptr;
  QSpinBox* stopPosition_ = nullptr;
  QSpinBox* stopAlpha_ = nullptr;
  QToolButton* previous_ = nullptr;
  QToolButton* next_ = nullptr;
  QLabel* stopCount_ = nullptr;
  QToolButton* deleteStop_ = nullptr;
  WexoGradientPresetList* presets_ = nullptr;
  QWidget* meshBlock_ = nullptr;
  QWidget* meshStrip_ = nullptr;
  WexoGradientMeshControls* meshControls_ = nullptr;
  QWidget* angleRow_ = nullptr;
  QSlider* angleSlider_ = nullptr;
  QSpinBox* angleField_ = nullptr;
  QWidget* conicalRows_[3] = {};
  QSlider* conicalSliders_[3] = {};
  QSpinBox* conicalFields_[3] = {};
  QWidget* spreadRow_ = nullptr;
  QLabel* note_ = nullptr;
  QPushButton* apply_ = nullptr;
  QTimer* liveTimer_ = nullptr;
};

}  // namespace brenlow
