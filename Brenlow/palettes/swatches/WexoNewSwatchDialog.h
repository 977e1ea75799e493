#pragma once

// The New Swatch dialog's content over its Qt-free model: the colour-model
// picker, then the CMYK/RGB pane (name and colour picker, which brings its
// own OK and Cancel), the Tint pane (base, percentage, preview) or the Spot
// pane (library, find, colour list), the last two with Cancel and OK. It
// hands one result to `onCreate`, or calls `onCancel`. Main thread only.

#include <QWidget>

#include <functional>
#include <memory>

#include "Brenlow/models/window-controller/WexoNewSwatchDialogModel.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace brenlow {

// A label of the swatch dialogs' panes: 12 points, in the placeholder
// colour when `secondary`.
QLabel* swatchPaneLabel(const QString& text, QWidget* parent, bool secondary = false);

class WexoColorPickerWidget;

class WexoNewSwatchDialog : public QWidget {
 public:
  WexoNewSwatchDialog(std::unique_ptr<WexoNewSwatchDialogModel> model, std::function<void()> onCancel,
                      std::function<void(const WexoNewSwatchResult&)> onCreate, std::function<void()> onContentResize,
                      QWidget* parent = nullptr);
  ~WexoNewSwatchDialog() override;

  WexoNewSwatchDialogModel& model() const { return *model_; }
  void chooseModel(WexoNewSwatchModel model);
  // The buttons of the Tint and Spot panes, and Return and Escape there.
  void cancel();
  void confirm();

  QLineEdit* nameField() const { return name_; }
  WexoColorPickerWidget* picker() const { return picker_; }
  QComboBox* tintBaseMenu() const { return tint_base_; }
  QSlider* tintSlider() const { return tint_slider_; }
  QLabel* tintPreviewName() const { return tint_name_; }
  QListWidget* spotList() const { return spot_list_; }
  QLineEdit* spotFindField() const { return spot_find_; }
  QPushButton* okButton() const { return ok_; }

 private:
  void buildPane();
  void buildColourPane(QVBoxLayout& pane);
  void buildTintPane(QVBoxLayout& pane);
  void buildSpotPane(QVBoxLayout& pane);
  void showTint();
  void fillSpotList();
  void create(const std::string& hex, const std::optional<WexoCMYKPercent>& cmyk);

  std::unique_ptr<WexoNewSwatchDialogModel> model_;
  std::function<void()> on_cancel_;
  std::function<void(const WexoNewSwatchResult&)> on_create_;
  std::function<void()> on_content_resize_;
  QButtonGroup* modes_ = nullptr;
  QWidget* pane_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QLabel* picker_title_ = nullptr;
  QLineEdit* name_ = nullptr;
  WexoColorPickerWidget* picker_ = nullptr;
  QComboBox* tint_base_ = nullptr;
  QSlider* tint_slider_ = nullptr;
  QLabel* tint_percent_ = nullptr;
  QWidget* tint_preview_ = nullptr;
  QLabel* tint_name_ = nullptr;
  QComboBox* spot_source_ = nullptr;
  QLineEdit* spot_find_ = nullptr;
  QListWidget* spot_list_ = nullptr;
  QPushButton* ok_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
