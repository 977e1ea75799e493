#pragma once

// The TIFF Options dialog: image compression with its JPEG quality, pixel
// order, byte order, the pyramid, transparency and the layers' compression.
// The dialog edits its own copy of the options; OK stores them in the user
// defaults and hands them to `onOK`, Cancel leaves the defaults alone.
// Main thread only.

#include <QDialog>

#include <functional>
#include <optional>

#include "Brenlow/models/settings/WexoTIFFOptions.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QSlider;
class QSpinBox;
class QWidget;

namespace brenlow {

class WexoAdjustDialogFooterWidget;

class WexoTIFFOptionsDialog : public QDialog {
 public:
  WexoTIFFOptionsDialog(bool hasLayers, bool hasTransparency, WexoTIFFOptions opts, std::function<void()> onCancel,
                        std::function<void(const WexoTIFFOptions&)> onOK, QWidget* parent = nullptr);

  const WexoTIFFOptions& options() const { return opts_; }
  // The quality typed or slid: clamped to 0 to 12, controls in step.
  void setJpegQuality(long long level);
  void setCompression(WexoTIFFOptions::Compression compression);

  QButtonGroup* compressionGroup() const { return compression_; }
  QButtonGroup* pixelOrderGroup() const { return pixel_order_; }
  QButtonGroup* byteOrderGroup() const { return byte_order_; }
  QButtonGroup* layerGroup() const { return layers_; }
  QWidget* qualityBlock() const { return quality_block_; }
  QWidget* layerCard() const { return layer_card_; }
  QAbstractButton* transparencyToggle() const { return transparency_; }
  QAbstractButton* pyramidToggle() const { return pyramid_; }
  QSpinBox* qualityField() const { return quality_field_; }
  QSlider* qualitySlider() const { return quality_slider_; }
  QLabel* qualityName() const { return quality_name_; }
  WexoAdjustDialogFooterWidget* footer() const { return footer_; }

  // Modal: the options on OK, none on Cancel. Replaceable so that roads run
  // headless in tests.
  static std::function<std::optional<WexoTIFFOptions>(QWidget* parent, bool hasLayers, bool hasTransparency)> ask;
  static void reset();

 private:
  void refresh();

  const bool has_layers_;
  const bool has_transparency_;
  WexoTIFFOptions opts_;
  std::function<void()> on_cancel_;
  std::function<void(const WexoTIFFOptions&)> on_ok_;
  QButtonGroup* compression_ = nullptr;
  QButtonGroup* pixel_order_ = nullptr;
  QButtonGroup* byte_order_ = nullptr;
  QButtonGroup* layers_ = nullptr;
  QWidget* quality_block_ = nullptr;
  QWidget* layer_card_ = nullptr;
  QAbstractButton* pyramid_ = nullptr;
  QAbstractButton* transparency_ = nullptr;
  QSpinBox* quality_field_ = nullptr;
  QSlider* quality_slider_ = nullptr;
  QLabel* quality_name_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
  bool refreshing_ = false;
};

}  // namespace brenlow
