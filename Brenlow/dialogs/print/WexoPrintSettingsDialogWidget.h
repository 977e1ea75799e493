#pragma once

// The Print Settings dialog on screen: the settings column (preset,
// printer, copies and layout, colour handling with plate previews,
// position and size, marks) with Cancel, Done and Print, beside the page
// preview. The rules live in WexoPrintSettingsDialog.

#include <QWidget>

#include <memory>
#include <vector>

#include "Brenlow/models/dialogs/WexoPrintSettingsDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace brenlow {

class WexoPrintPreviewWidget;
class WexoStdNumberFieldWidget;

class WexoPrintSettingsDialogWidget : public QWidget {
 public:
  explicit WexoPrintSettingsDialogWidget(std::shared_ptr<WexoPrintSettingsDialog> model, QWidget* parent = nullptr);
  ~WexoPrintSettingsDialogWidget() override;
  void refresh();

  WexoPrintPreviewWidget* preview() const { return preview_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct NumberField {
    WexoStdNumberFieldWidget* widget;
    bool byUnit;
  };
  void rebuildPresetMenu();
  void refreshPreviewImage();

  std::shared_ptr<WexoPrintSettingsDialog> model_;
  bool shown_ = false;
  std::uint64_t image_serial_ = ~std::uint64_t{0};
  int decimals_ = -1;
  QComboBox* presets_ = nullptr;
  QComboBox* printers_ = nullptr;
  QPushButton* portrait_ = nullptr;
  QPushButton* landscape_ = nullptr;
  QCheckBox* convert16_ = nullptr;
  QCheckBox* cmyk_ = nullptr;
  QWidget* cmyk_part_ = nullptr;
  QLabel* plate_caption_ = nullptr;
  std::vector<QPushButton*> plates_;
  QCheckBox* center_ = nullptr;
  QWidget* position_row_ = nullptr;
  QWidget* size_rows_ = nullptr;
  QCheckBox* fit_ = nullptr;
  QLabel* resolution_ = nullptr;
  QLabel* clipped_ = nullptr;
  QComboBox* units_ = nullptr;
  QCheckBox* crop_ = nullptr;
  QCheckBox* registration_ = nullptr;
  QCheckBox* labels_ = nullptr;
  QLabel* size_label_ = nullptr;
  std::vector<NumberField> fields_;
  WexoPrintPreviewWidget* preview_ = nullptr;
};

}  // namespace brenlow
