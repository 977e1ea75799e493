#pragma once

// The Character palette on screen: the rows of `WexoCharacterPaletteVM`
// (family and style, size and leading, tracking and kerning, scales,
// baseline shift, the style toggles, the Middle Eastern options with the
// ligatures, and the variable-font axes) over the active document window.
// It reads the selection's attributes again whenever the window's selection
// panel or the shared text selection tick changes, and is dimmed and
// disabled while no text is selected or edited. Every control shows a
// field of the model and calls one of its operations. Main thread only.

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Brenlow/models/text/WexoCharacterPaletteVM.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace brenlow {

class SVGInfoPanelVM;
class WexoEditorEngine;
class WexoFontFamilyPicker;
class WexoNumberBoxWidget;
class WexoPaletteManager;
class WexoTextPaletteFollower;

class WexoCharacterPaletteView : public QWidget {
 public:
  explicit WexoCharacterPaletteView(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoCharacterPaletteView() override;

  WexoCharacterPaletteVM& model() { return *vm_; }
  // Shows the model's state now instead of on the next main-queue turn.
  void syncNow();

  WexoFontFamilyPicker* familyPicker() const { return family_; }
  QComboBox* stylePopup() const { return style_; }
  WexoNumberBoxWidget* sizeBox() const { return size_; }
  QLineEdit* leadingField() const { return leading_; }
  WexoNumberBoxWidget* trackingBox() const { return tracking_; }
  QComboBox* kerningPopup() const { return kerning_; }
  WexoNumberBoxWidget* scaleBox(bool vertical) const { return vertical ? vscale_ : hscale_; }
  WexoNumberBoxWidget* baselineBox() const { return baseline_; }
  QToolButton* toggleButton(WexoCharacterToggle toggle) const;
  QComboBox* digitsPopup() const { return digits_; }
  QToolButton* directionButton(bool rtl) const { return rtl ? rtl_ : ltr_; }
  QCheckBox* ligatureBox(bool discretionary) const { return discretionary ? dlig_ : liga_; }
  // Null while the shown family has no axes.
  QWidget* axesSection() const { return axes_section_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  void rebuild_axes();
  void sync_axes();

  std::unique_ptr<WexoCharacterPaletteVM> vm_;
  std::unique_ptr<WexoTextPaletteFollower> follower_;
  std::uint64_t vm_observer_ = 0;
  std::uint64_t recents_observer_ = 0;
  std::vector<std::string> shown_families_;
  std::string shown_preview_;
  std::string shown_family_;
  std::weak_ptr<WexoEditorEngine> shown_bridge_;
  // Style name and PostScript name per row of the style list; a blank first row when mixed.
  std::vector<std::pair<std::string, std::string>> shown_styles_;

  WexoFontFamilyPicker* family_ = nullptr;
  QComboBox* style_ = nullptr;
  WexoNumberBoxWidget* size_ = nullptr;
  QLineEdit* leading_ = nullptr;
  WexoNumberBoxWidget* tracking_ = nullptr;
  QComboBox* kerning_ = nullptr;
  WexoNumberBoxWidget* hscale_ = nullptr;
  WexoNumberBoxWidget* vscale_ = nullptr;
  WexoNumberBoxWidget* baseline_ = nullptr;
  std::array<QToolButton*, 8> toggles_{};
  QComboBox* digits_ = nullptr;
  QToolButton* ltr_ = nullptr;
  QToolButton* rtl_ = nullptr;
  QCheckBox* liga_ = nullptr;
  QCheckBox* dlig_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QWidget* axes_section_ = nullptr;
  struct AxisRow;
  std::vector<std::unique_ptr<AxisRow>> axis_rows_;
  QLabel* axes_mixed_ = nullptr;
  QToolButton* axes_reset_ = nullptr;
  std::string axes_family_;
};

}  // namespace brenlow
