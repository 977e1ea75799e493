#pragma once

// The Pattern palette: fill or stroke the vector selection with a user
// pattern, a built-in preset or a classic tile in any ink, size and
// background; in a raster window the choice fills the selection and becomes
// the defined pattern, shown in a section at the top. The root owns the
// model for as long as it lives and gives each active window a view of its
// own over it. Main thread only.

#include <QWidget>

#include <memory>
#include <string>

#include "Brenlow/models/patterns/WexoPatternVM.h"
#include "Brenlow/palettes/WexoPaletteFacesRoot.h"
#include "platform/notification_center.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QButtonGroup;
class QVBoxLayout;

namespace brenlow {

class WexoWindowSession;
class WexoPaletteManager;
class WexoPatternCell;
class WexoPatternFillsGrid;
class WexoPatternSwatch;
class WexoUserPatternsGrid;


class WexoPatternPaletteView : public QWidget {
 public:
  WexoPatternPaletteView(WexoPaletteManager& manager, WexoPatternVM& vm, std::shared_ptr<WexoWindowSession> doc,
                         QWidget* parent = nullptr);
  ~WexoPatternPaletteView() override;

  // `force`: the explicit actions (a tile, a preset, Apply); raster windows
  // fill only then.
  void applyPattern(bool force);
  std::string target() const { return target_; }
  void setTarget(std::string target);
  void pickColour(bool background);
  void loadImagePattern(const std::string& path);
  void applyImagePattern(bool force);

  WexoPatternFillsGrid* presetsGrid() const { return presets_; }
  WexoUserPatternsGrid* userGrid() const { return user_grid_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  void rebuildRasterSection();
  QWidget* buildRasterSection();

  WexoPaletteManager& manager_;
  WexoPatternVM& vm_;
  std::weak_ptr<WexoWindowSession> doc_;
  bool raster_ = false;
  std::string target_ = "fill";
  QVBoxLayout* raster_box_ = nullptr;
  WexoUserPatternsGrid* user_grid_ = nullptr;
  WexoPatternFillsGrid* presets_ = nullptr;
  std::vector<std::pair<std::string, WexoPatternCell*>> classic_;
  QPushButton* colour_ = nullptr;
  QPushButton* background_button_ = nullptr;
  QCheckBox* use_background_ = nullptr;
  QDoubleSpinBox* size_ = nullptr;
  WexoPatternSwatch* preview_ = nullptr;
  QLabel* image_thumb_ = nullptr;
  QWidget* image_row_ = nullptr;
  QDoubleSpinBox* image_width_ = nullptr;
  QLabel* image_height_ = nullptr;
  std::string thumb_href_;
  std::uint64_t vm_observer_ = 0;
  platform::ObserverToken pattern_changed_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class WexoPatternPaletteRoot : public WexoPaletteFacesRoot {
 public:
  explicit WexoPatternPaletteRoot(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoPatternPaletteRoot() override;

  WexoPatternVM& model() { return vm_; }
  WexoPatternPaletteView* view() const { return view_; }

 protected:
  void makeFaces(const std::shared_ptr<WexoWindowSession>& doc) override;
  void dropFaces() override {
    view_ = nullptr;
    page_ = nullptr;
  }
  QWidget* chosenFace() const override;

 private:
  WexoPaletteManager& manager_;
  WexoPatternVM vm_;
  WexoPatternPaletteView* view_ = nullptr;
  QScrollArea* page_ = nullptr;
};

}  // namespace brenlow
